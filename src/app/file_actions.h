// The file actions as one group working on the document: Open (the shared
// source), Multi Sources, Open / Save / Save As of parameter list files and
// the Recent Parameter Lists menu. The group owns those actions and the menu;
// it reads a list file into a list of its own and hands it to the document
// only when the read succeeds, and it writes the document's list. What it
// needs from the window beside the document comes through a FileView.
#pragma once

#include "document/layout_document.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;
struct Preferences;

// What the file actions need from the window beside the document.
struct FileView {
    QWidget *window = nullptr;  // the parent of messages, file dialogs and the recent menu
    // Before a list read from a file replaces the current one (the bone
    // nodes dialog lets go of the old skeleton).
    std::function<void()> listReplacing;
    // After it did (the window refills its lists and loads the first mesh).
    std::function<void()> listReplaced;
    // The multi sources dialog on the list's sources: the files chosen, one
    // per kind; nothing when it was cancelled.
    std::function<std::optional<std::array<QString, kSourceCount>>(const ParameterList &list)> askMultiSources;
    std::function<void(const QString &text)> showDigest;
    // The settings file the recent lists are kept in: read from, written to.
    std::function<QString()> settingsReadPath;
    std::function<QString()> settingsWritePath;
};

class FileActions : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRecentFiles = 8;

    FileActions(LayoutDocument &document, const Preferences &preferences, FileView view, QObject *parent = nullptr);

    // "actionOpen" and "actionMultiSources"; "actionOpenParameterList", the
    // recent lists menu ("menuRecentParameterLists"), "actionSaveParameterList"
    // and "actionSaveParameterListAs", in menu order.
    QList<QAction *> sourceActions() const { return {m_open, m_multiSources}; }
    QList<QAction *> listActions() const;
    QMenu *recentMenu() const { return m_recentMenu; }

    // Open: asks for a source file and makes it the shared source.
    void openSource();
    // Shared-source mode with `path` as the one source file.
    void setSharedSource(const QString &path);
    // Multi Sources: the dialog, then one file per kind.
    void chooseMultiSources();

    // Asks for a list file and opens it.
    void openList();
    // Reads a list file into a new list and takes it only when the read
    // succeeds and unsaved changes were dealt with; a failure is reported
    // and changes nothing. True when the list was taken.
    bool openList(const QString &path);
    // Save: to the current file when there is one, otherwise as Save As.
    bool save();
    // Save As: asks for a name (".plc" added to a name without an extension)
    // and makes it the current file.
    bool saveAs();
    // The question before unsaved changes go (Yes / No / Cancel, Yes the
    // default); false when the user cancelled, or a save was wanted and did
    // not happen.
    bool offerToSave();

    // The recently opened or saved lists, the latest first.
    const QStringList &recentFiles() const { return m_recentFiles; }
    // Reads them from the settings file (at start).
    void readRecentFiles();

private:
    bool writeTo(const QString &path);
    void rememberRecentFile(const QString &path);
    void writeRecentFiles() const;
    void refreshRecentMenu();
    void setOpenFolder(const QString &folder);

    LayoutDocument &m_doc;
    const Preferences &m_preferences;
    FileView m_view;
    QAction *m_open = nullptr;  // children of the group
    QAction *m_multiSources = nullptr;
    QAction *m_openList = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveAs = nullptr;
    QMenu *m_recentMenu = nullptr;  // a child of the view's window; its entries are the group's
    QStringList m_recentFiles;
    QString m_sourceOpenPath;  // the file the Open dialog chose last
    QString m_listOpenFolder;  // the folder the Open PLC dialog chose last
    QString m_listSaveFolder;  // the folder the Save PLC dialog chose last
};
