// Preview, Preview All in List and Preview Skeleton, as one group working on
// the document: it owns the three actions, composes what the preview choice
// needs from the draft (or takes the whole list, or the skeleton alone),
// checks it, writes the preview file and starts the viewer on it. What it
// needs from the window beside the document comes through a PreviewView.
#pragma once

#include "document/layout_document.h"
#include "extract/checked_list.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CMeshExtractor;
class QAction;
class QWidget;
struct Preferences;

// What the panel's preview group asks for.
struct PreviewChoice {
    // The items of comboBoxPreviewAttributes, in form order.
    enum Attributes {
        Positions = 0,
        Normals,
        Texcoords,
        PositionsTexcoords,
        NormalsTangents,
        NormalsBinormals,
        Tbn,
    };
    int attributes = Positions;
    bool pointCloud = false;  // the point cloud mode, when the mode can be chosen
    bool colors = false;      // vertex colours, when they can be chosen
};

// What the previews need from the window beside the document.
struct PreviewView {
    QWidget *window = nullptr;  // the parent of messages and the progress dialog
    // Brings the draft up to date with the panel before a preview reads it.
    std::function<void()> syncDraft;
    // The preview group's current choice.
    std::function<PreviewChoice()> choice;
    // The file every preview writes.
    std::function<QString()> previewFile;
    // Starts the viewer on the preview file with these arguments.
    std::function<void(const QStringList &arguments)> launchViewer;
    // A line for the digest (a check that failed, a file not written).
    std::function<void(const QString &text)> showDigest;
};

class PreviewActions : public QObject {
    Q_OBJECT
public:
    PreviewActions(LayoutDocument &document, CMeshExtractor &engine, const Preferences &preferences,
                   PreviewView view, QObject *parent = nullptr);

    // "actionPreview", "actionPreviewAll" and "actionPreviewSkeleton", in menu order.
    QList<QAction *> actions() const { return {m_preview, m_previewAll, m_previewSkeleton}; }

    // The draft's mesh as the preview choice shows it (F5, and the panel's
    // Preview button).
    void previewDraft();
    // Every mesh of the list with everything it holds.
    void previewList();
    // The list's skeleton alone.
    void previewSkeleton();

private:
    // Whether the draft (or, with Reference From List, its stored sets)
    // holds what the choice shows; a message says what is missing.
    bool available(bool fromList, const PreviewChoice &choice);
    CheckResult check(ParameterList list, const CheckOptions &options);

    LayoutDocument &m_doc;
    CMeshExtractor &m_engine;
    const Preferences &m_preferences;
    PreviewView m_view;
    QAction *m_preview = nullptr;          // children of the group
    QAction *m_previewAll = nullptr;
    QAction *m_previewSkeleton = nullptr;
};
