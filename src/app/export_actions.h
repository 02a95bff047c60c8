// Export and Export from List, as one group working on the document: it owns
// the two QActions, asks for the file (remembering each action's folder and
// the file type chosen last), composes the draft's mesh or takes the whole
// list, checks it and writes it. What it needs from the window beside the
// document comes through an ExportView, so the group runs on a document alone.
#pragma once

#include "document/layout_document.h"
#include "extract/checked_list.h"
#include "extract/scene_export.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CMeshExtractor;
class QAction;
class QWidget;

// What the exports need from the window beside the document.
struct ExportView {
    QWidget *window = nullptr;  // the parent of messages, file dialogs and the progress dialog
    // Brings the draft up to date with the panel before an export reads it.
    std::function<void()> syncDraft;
    // The outcome of an export ("Export done." and the file, or why not).
    std::function<void(const QString &text)> showDigest;
};

class ExportActions : public QObject {
    Q_OBJECT
public:
    ExportActions(LayoutDocument &document, CMeshExtractor &engine, ExportView view, QObject *parent = nullptr);

    // "actionExport" and "actionExportFromList", in menu order.
    QAction *exportAction() const { return m_export; }
    QAction *exportFromListAction() const { return m_exportFromList; }
    QList<QAction *> actions() const;

    // The draft's mesh with everything the panel holds: all channels, the
    // set lists, the list's sources, skeleton and materials.
    void exportDraft();
    // The whole list as it is stored.
    void exportList();

private:
    struct Target {
        QString path;  // with the chosen type's extension when the name had none
        SceneFormat format = SceneFormat::FbxText;
    };
    std::optional<Target> askTarget(QString &folder);
    CheckResult check(ParameterList list, const CheckOptions &options);
    QString write(const CheckedList &checked, const Target &target);

    LayoutDocument &m_doc;
    CMeshExtractor &m_engine;
    ExportView m_view;
    QAction *m_export = nullptr;          // a child of the group
    QAction *m_exportFromList = nullptr;  // a child of the group
    QString m_draftFolder;  // the folder Export chose last
    QString m_listFolder;   // the folder Export from List chose last
    QString m_filter;       // the file type chosen last in either dialog
};
