// The window's long work: prints, exports and reorganizer runs that are
// large enough run off the GUI thread under a progress dialog with Cancel
// (widgets/progress_runner.h); smaller ones run directly, as before. The
// result is the core operation's own.
#pragma once

#include "extract/checked_list.h"
#include "extract/mesh_extractor.h"
#include "extract/scene_export.h"
#include "inspect/data_print.h"
#include "model/parameter_list.h"
#include "reorganize/data_reorganizer.h"
#include "scene/decode_scene.h"

#include <QCoreApplication>

#include <cstdint>

class QWidget;

// From what size on the work shows progress; tests lower them.
struct LongWorkThresholds {
    std::int64_t printLines = kPrintProgressLines;           // lines of a print listing
    std::int64_t exportItems = 1000000;                      // vertices and polygon vertex indices of an export
    std::int64_t reorganizeBytes = kReorganizeProgressBytes;  // bytes a reorganizer run reads and writes
};
LongWorkThresholds &longWorkThresholds();

// Vertices and polygon vertex indices of every mesh of `list`.
std::int64_t exportWorkItems(const ParameterList &list);

// runPrint; a cancelled print comes back with `cancelled` set.
PrintResult printInWindow(QWidget *window, CMeshExtractor &engine, ParameterList &context, PrintAttribute attribute,
                          PrintOptions options);

enum class ExportRun { Written, Failed, Cancelled };
// exportSceneFile on a checked list (`error` receives why a write failed); a
// cancelled export leaves the old file as it was.
ExportRun exportInWindow(QWidget *window, const CheckedList &checked, const QString &path, SceneFormat format,
                         SceneOptions options, QString *error = nullptr);

// reorganizeData; a cancelled run comes back as ReorganizeStatus::Cancelled.
ReorganizeResult reorganizeInWindow(QWidget *window, const ReorganizeParams &params,
                                    ReorganizeInterpretation interpretation);
