// The data prints and the polygon index dump, as one group working on the
// document: it owns their QActions (the Print menu and Tools' dump entry);
// the mesh being edited (its draft) picks what is printed and from where,
// the engine runs the print, and the results go to the listing and the
// digest through a PrintView. The window's print buttons only forward here.
#pragma once

#include "document/layout_document.h"
#include "inspect/data_print.h"
#include "model/parameter_list.h"

#include <QObject>
#include <QString>

#include <functional>

class CMeshExtractor;
class QAction;
class QWidget;
struct Preferences;

// What the prints need from the window beside the document.
struct PrintView {
    QWidget *window = nullptr;  // the parent of messages, file dialogs and the progress dialog
    // Brings the draft up to date with the panel before a print reads it.
    std::function<void()> syncDraft;
    // Whether listing lines start with byte addresses (the listing's toggle).
    std::function<bool()> byteAddresses;
    // A finished print: the listing text and its digest.
    std::function<void(QString listing, const QString &digest)> showListing;
    // A line for the digest alone (a cancelled print, a dump written).
    std::function<void(const QString &text)> showDigest;
};

class PrintActions : public QObject {
    Q_OBJECT
public:
    PrintActions(LayoutDocument &document, CMeshExtractor &engine, const Preferences &preferences, PrintView view,
                 QObject *parent = nullptr);

    // The Print menu's actions, "actionPrintPositions" (Ctrl+1) to
    // "actionPrintVertexIndices" (Ctrl+9), in menu order; each prints its
    // attribute.
    const QList<QAction *> &printActions() const { return m_printActions; }
    // "actionDumpPolygonVertexIndices" (Ctrl+D).
    QAction *dumpAction() const { return m_dump; }

    // Prints `attribute` of the draft's mesh (or of its first stored vertex
    // set with Reference From List); every refusal is a message.
    void print(PrintAttribute attribute);
    // Checks the draft's polygon part, asks for a file and writes the
    // decoded polygon vertex indices to it.
    void dumpPolygonVertexIndices();

    // Highest decoded polygon vertex index + 1 of the last polygon print;
    // "Calculated" copies it into the vertex count.
    int theoreticalVertexCount() const { return m_theoreticalVertexCount; }
    void setTheoreticalVertexCount(int count) { m_theoreticalVertexCount = count; }

private:
    bool precondition(PrintAttribute attribute, bool fromStoredSets, const PrintOptions &options);
    // The one-mesh context of a print (and of the dump).
    ParameterList context(PrintAttribute attribute, bool fromStoredSets, const PrintOptions &options) const;

    LayoutDocument &m_doc;
    CMeshExtractor &m_engine;
    const Preferences &m_preferences;
    PrintView m_view;
    QList<QAction *> m_printActions;  // children of the group
    QAction *m_dump = nullptr;        // a child of the group
    int m_theoreticalVertexCount = 0;
    QString m_dumpFolder;  // the folder the dump dialog chose last
};
