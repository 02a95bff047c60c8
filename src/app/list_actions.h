// The list operations as one group working on the document: Add, Load,
// Update and Delete of the list's meshes and materials and of the draft's
// vertex sets, polygon sets and UV channels. The records live in the
// document (the list, and the draft's set lists); each list's combo box
// follows them, and which entry it shows comes through a ListView, as does
// everything else the group needs from the window, so the group runs on a
// document alone. A refused operation changes nothing.
#pragma once

#include "document/layout_document.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CMeshExtractor;
class QWidget;

// The lists the group works on, one combo box each.
enum class ListKind { Meshes, VertexSets, PolygonSets, UVChannels, Materials };

// The names a set list shows for `count` sets: those given, then each by
// its place ("Parameter Set <n>").
QStringList setListNames(QStringList names, int count);

// What the list operations need from the window beside the document.
struct ListView {
    QWidget *window = nullptr;  // the parent of messages and dialogs
    // Brings the draft up to date with the panel before an operation reads it.
    std::function<void()> syncDraft;
    // The entry a list's combo box shows (-1: none), and making one shown.
    std::function<int(ListKind)> current;
    std::function<void(ListKind, int)> select;
    // The panel takes stored records (Load).
    std::function<void(int mesh)> loadMesh;
    std::function<void(const VertexParamSet &)> loadVertexSet;
    std::function<void(const PolygonParamSet &)> loadPolygonSet;
    std::function<void(const AttributeRecord &, UVFactor)> loadUVChannel;
    // A label asked for ("Set channel label:"); nothing when cancelled.
    std::function<std::optional<QString>(const QString &title, const QString &label, const QString &text)> askText;
    // Update's question: the new name and whether the panel's record
    // replaces the stored one; nothing when cancelled.
    std::function<std::optional<std::pair<QString, bool>>(const QString &title, const QString &label,
                                                          const QString &text)>
        askUpdate;
    // The material dialog on a copy of `material` (nullptr: a new one); the
    // material as the dialog left it, nothing when cancelled.
    std::function<std::optional<MaterialInfo>(const MaterialInfo *material)> editMaterial;
    std::function<void(const QString &text)> showDigest;
};

class ListActions : public QObject {
    Q_OBJECT
public:
    ListActions(LayoutDocument &document, CMeshExtractor &engine, ListView view, QObject *parent = nullptr);

    // Meshes of the list: Add stores the draft's mesh as "Mesh_<n>", Load
    // puts the shown one into the panel, Update renames it or replaces it by
    // the draft's, Delete removes it (all: every mesh) after a question that
    // names it.
    void addMesh();
    void loadMesh();
    void updateMesh();
    void deleteMeshes(bool all);
    // The draft's vertex sets and polygon sets.
    void addVertexSet();
    void loadVertexSet();
    void updateVertexSet();
    void deleteVertexSets(bool all);
    void addPolygonSet();
    void loadPolygonSet();
    void updatePolygonSet();
    void deletePolygonSets(bool all);
    // The draft's UV channels: the texcoord row with the unit factor and a label.
    void addUVChannel();
    void loadUVChannel();
    void updateUVChannel();
    void deleteUVChannels(bool all);
    // Materials of the list (the material dialog edits one).
    void addMaterial();
    void updateMaterial();
    void deleteMaterials(bool all);

private:
    struct DeleteTexts {
        const char *empty;     // the list is empty
        const char *title;     // question before deleting one entry
        const char *titleAll;  // question before deleting all entries
        const char *done;      // one entry deleted, %1 its index
        const char *doneAll;   // all entries deleted
    };
    // The delete rule: after the question, one entry (the shown one, or the
    // last when none is shown) or all of them go. `name` gives an entry's
    // name for the question; `remove` removes entries [first, first + count).
    // The last index deleted, or -1 when nothing was.
    int deleteEntries(ListKind kind, int count, bool all, const DeleteTexts &texts,
                      const std::function<QString(int)> &name, const std::function<void(int)> &remove);
    // deleteEntries on one of the draft's set lists and its names.
    template <typename Set>
    void deleteSets(ListKind kind, bool all, const DeleteTexts &texts, std::vector<Set> PanelSets::*list,
                    QStringList PanelSets::*names);
    // The entry an operation works on: the shown one, the first when none is.
    int shownOrFirst(ListKind kind, int count) const;
    bool notEmpty(int count, const char *emptyText);
    bool confirm(const QString &title, const QString &subject = QString());
    bool sourcePresent();
    bool vertexSetStorable(const VertexParamSet &set, int replacing, PanelSets &sets);
    bool polygonSetStorable(int replacing, std::optional<PolygonParamSet> &set, PanelSets &sets);
    bool texcoordsOn();
    AttributeRecord texcoordRecord() const;
    std::optional<MeshParamSet> composeMesh();
    void storeMesh(MeshParamSet mesh, int replacing);
    void refineMeshCounts(int mesh);
    void editSets(const std::function<void(PanelSets &)> &edit);

    LayoutDocument &m_doc;
    CMeshExtractor &m_engine;
    ListView m_view;
};
