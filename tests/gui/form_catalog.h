// Every top-level form of the window: the main window, each dialog and the
// data reorganizer, made as a test shows them (a long source name, a
// selection, a long material name where a form shows one).
#pragma once

#include "app/mainwindow.h"
#include "dialogs/dlg_about.h"
#include "dialogs/dlg_bone_nodes.h"
#include "dialogs/dlg_material.h"
#include "dialogs/dlg_material_groups.h"
#include "dialogs/dlg_multi_sources.h"
#include "dialogs/dlg_polygon_ranges.h"
#include "dialogs/dlg_preference.h"
#include "dialogs/input_and_switch_dialog.h"
#include "tools/dlg_data_reorganizer.h"
#include "workspace/layout_finder_dialog.h"

#include <functional>
#include <memory>

namespace formcatalog {

using FormFactory = std::function<std::unique_ptr<QWidget>(const QString &appFolder)>;

// One catalog entry: a name for messages or lookup and the factory that builds the form.
struct Form {
    const char *name;
    // Builds a new widget on each call and hands its ownership to the caller. The argument is the
    // application folder, which most entries ignore.
    FormFactory make;
};

// The table holds functions, not widgets, so it can be initialized before a QApplication exists; a
// form is built only when its make is called. Being inline, it is one object for all files that
// include this header.
inline const Form kForms[] = {
    {"MainWindow", [](const QString &folder) { return std::make_unique<MainWindow>(folder); }},
    {"DlgAbout", [](const QString &) { return std::make_unique<DlgAbout>(); }},
    {"DlgBoneNodes", [](const QString &) { return std::make_unique<DlgBoneNodes>(); }},
    {"DlgMaterial", [](const QString &) { return std::make_unique<DlgMaterial>(); }},
    {"DlgMaterialGroups", [](const QString &) { return std::make_unique<DlgMaterialGroups>(); }},
    {"DlgMultiSources", [](const QString &) { return std::make_unique<DlgMultiSources>(); }},
    {"DlgPolygonRanges",
     [](const QString &) {
         return std::make_unique<DlgPolygonRanges>(nullptr, 0, 100,
                                                   QStringList{QStringLiteral("Material_Long_Name_0")}, 0);
     }},
    {"DlgPreference", [](const QString &) { return std::make_unique<DlgPreference>(); }},
    {"CInputAndSwitchDialog",
     [](const QString &) {
         return std::make_unique<CInputAndSwitchDialog>(nullptr, QStringLiteral("Update Mesh Parameter Set"),
                                                        QStringLiteral("Mesh name:"), QStringLiteral("Mesh_0"));
     }},
    {"DlgDataReorganizer", [](const QString &) { return std::make_unique<DlgDataReorganizer>(); }},
    {"DlgLayoutFinder",
     [](const QString &folder) {
         // Kept as a DlgLayoutFinder so that setSelection can be called; the pointer becomes a
         // QWidget one on return through FormFactory.
         auto dialog = std::make_unique<DlgLayoutFinder>(folder + QStringLiteral("/Some_Long_Source_Name.bin"), true);
         // Large values, nine digits each in decimal, fill the selection texts.
         dialog->setSelection(0x12345678, 0x7654321);
         return dialog;
     }},
};
// Follows the table by itself when an entry is added or removed.
constexpr int kFormCount = int(sizeof kForms / sizeof kForms[0]);

}  // namespace formcatalog
