// The window's document: everything the window edits, as values, and one
// signal for each kind of change.
//
//   - the parameter list (meshes, materials, bones, sources, byte order);
//   - the mesh being edited in the panel (a MeshDraft: the panel's fields and
//     its working set lists);
//   - the attribute whose bytes the hex view shows, and its selection;
//   - the list's file name and whether it has unsaved changes.
//
// Every change goes through a method here; the method announces it. Views
// (the panel binder, the workspace docks, the dialogs, the action objects)
// read the document and listen to its signals; none of them reads another
// view's widgets. Everything runs on the GUI thread; a worker that decodes
// for a view gets a copy of what it needs (compose() returns a value).
#pragma once

#include "document/panel_compose.h"
#include "extract/check_param_list.h"
#include "model/parameter_list.h"
#include "scene/live_decode.h"

#include <QFlags>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

// The mesh being edited: the panel's field values and its working lists of
// vertex sets, polygon sets and UV channels.
struct MeshDraft {
    PanelWidgetState fields;
    PanelSets sets;
};

// What part of a draft differs between two drafts.
enum class DraftPart : unsigned {
    Vertex = 1u << 0,       // vertex count, addressing, the attribute rows, skinning
    Polygon = 1u << 1,      // polygon count, address, index type, encoding, material groups
    MeshOptions = 1u << 2,  // TBN / colour options, axis, transform
    ByteOrder = 1u << 3,
    SetLists = 1u << 4,     // the working vertex / polygon sets and UV channels
    UVChannel = 1u << 5,    // the current UV channel
    PrintSource = 1u << 6,  // whether the prints read the stored sets
};
Q_DECLARE_FLAGS(DraftParts, DraftPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(DraftParts)
constexpr unsigned kAllDraftParts = 0x7f;
DraftParts draftDifference(const MeshDraft &a, const MeshDraft &b);

// Who composes the draft, and with which options. Export, Add, the live
// preview and the print of the whole mesh all take WholeMesh: every UV
// channel, the set lists, the list's materials and skeleton.
enum class ComposeUse { WholeMesh };
ComposeOptions composeOptionsFor(ComposeUse use);

// The hide flags of a check of the draft's mesh: the mesh always; the set
// and UV channel numbers when `hideAll` or when no set list is in use.
CheckOptions draftCheckOptions(const MeshDraft &draft, bool hideAll);

// The panel attribute row of a vertex span kind; nullptr for the polygon kinds.
PanelRow *draftRow(PanelWidgetState &fields, SpanKind kind);
const PanelRow *draftRow(const PanelWidgetState &fields, SpanKind kind);

class LayoutDocument : public QObject {
    Q_OBJECT
public:
    explicit LayoutDocument(QObject *parent = nullptr);

    // ---- the parameter list -------------------------------------------------
    const ParameterList &list() const { return m_list; }
    // A list read from `fileName` (empty: a new list) replaces the current one;
    // it is saved as it is.
    void replaceList(ParameterList list, const QString &fileName);
    // Stores `mesh` at `replacing` (or appends it when out of range).
    void storeMesh(MeshParamSet mesh, int replacing);
    // Renames mesh `index`. A new name alone is not an unsaved change.
    void renameMesh(int index, const QString &name);
    // Removes mesh `index`; -1 removes every mesh.
    void removeMeshes(int index);
    void setBones(std::vector<std::optional<BoneNode>> bones);
    void setMaterials(std::vector<MaterialInfo> materials);
    // Any other edit of the list's records (a dialog that edits them in
    // place): `edit` runs on the list, then the change is announced.
    template <typename Edit> void editList(Edit &&edit)
    {
        edit(m_list);
        announceListEdit();
    }

    // The skeleton as the bone nodes dialog edits it, in place while it is
    // open; the window announces the edit (editList) when the dialog is done.
    std::vector<std::optional<BoneNode>> &bonesEditedInPlace() { return m_list.BoneNodeList; }

    // ---- sources --------------------------------------------------------------
    void setSharedSource(const QString &path);
    // One file per kind (indexed by SourceKind; empty: no file for that kind).
    void setMultiSources(const std::array<QString, kSourceCount> &files);

    // ---- the draft -------------------------------------------------------------
    const MeshDraft &draft() const { return m_draft; }
    // Takes `draft`; announces the parts that differ (nothing when none does).
    void setDraft(const MeshDraft &draft);
    // Takes the draft's working set lists (and their rules); announces
    // SetLists when a list differs.
    void setDraftSets(PanelSets sets);
    void setBigEndian(bool big);
    bool isBigEndian() const { return m_draft.fields.bigEndian; }
    // The draft composed as `use` composes it, with this list's sources,
    // materials and skeleton.
    OneMeshList compose(ComposeUse use) const { return compose(composeOptionsFor(use)); }
    OneMeshList compose(const ComposeOptions &options) const;
    // The folder relative texture names are resolved against (the list file's;
    // empty when the list has no file yet and no folder was set).
    QString listFolder() const;
    // The folder used while the list has no file (the Open dialog's last one).
    void setFallbackFolder(const QString &folder);
    // The unit divisor of fixed-point positions (from the preferences).
    double unitDivisor() const { return m_unitDivisor; }
    void setUnitDivisor(double divisor);
    // The unit the exports take for a list that states none (from the
    // preferences; never written into the list).
    const std::optional<SourceUnit> &defaultUnit() const { return m_defaultUnit; }
    void setDefaultUnit(const std::optional<SourceUnit> &unit) { m_defaultUnit = unit; }
    // `list` with the default unit when it states none.
    ParameterList withDefaultUnit(ParameterList list) const
    {
        if (!list.Unit)
            list.Unit = m_defaultUnit;
        return list;
    }

    // ---- view state ------------------------------------------------------------
    SpanKind currentAttribute() const { return m_currentAttribute; }
    void setCurrentAttribute(SpanKind kind);
    // The hex view's selection: first byte and length (0: none).
    qint64 selectionStart() const { return m_selectionStart; }
    qint64 selectionLength() const { return m_selectionLength; }
    void setSelection(qint64 start, qint64 length);
    // The vertex a listing line names, drawn highlighted (-1: none).
    int highlightedVertex() const { return m_highlight; }
    void setHighlightedVertex(int vertex);
    // The absolute file offset the field of `kind` names (its relative base
    // added); nothing for a kind without an address field.
    std::optional<qint64> absoluteAddress(SpanKind kind) const;
    // Writes the address of `kind` so that it names `offset`; false with
    // `why` set when the field cannot hold it.
    bool setAbsoluteAddress(SpanKind kind, qint64 offset, QString *why = nullptr);

    // ---- file state --------------------------------------------------------------
    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &fileName);
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // ---- computed fields of the draft ---------------------------------------------
    // Expressions of the draft's fields by their paths in the composed mesh
    // ("VertexCount", "VertexParamSets[0].PositionRec.Address"), and its
    // mesh table keys. compose() hands them to the composed mesh, so every
    // check, print, preview and export of the draft resolves them first.
    const MeshParamSet &draftComputed() const { return m_computed; }
    // Sets (text not empty) or removes the expression of a field; false with
    // `why` when the text does not parse or names no field of the draft.
    bool setDraftExpression(const QString &path, const QString &text, QString *why = nullptr);
    bool setDraftTable(const QString &repeat, const QString &base, const QString &next, QString *why = nullptr);
    // Takes the computed fields of a stored mesh (Load) or drops them all.
    void setDraftComputed(const MeshParamSet &mesh);
    // The value of each computed field on the current sources (table entry
    // 0); false with `why` when one does not evaluate.
    bool evaluateDraft(std::vector<std::pair<QString, qint64>> &values, QString *why = nullptr) const;
    // The field path of an address or count the hex view's reads can fill:
    // "Vertex Count" (-1), "Polygon Vertex Index Count" (-2), or the address
    // of an attribute kind (>= 0).
    QString draftFieldPath(int target) const;

signals:
    void computedChanged();
    void listChanged();
    void sourcesChanged();
    void draftChanged(DraftParts parts);
    void currentAttributeChanged(SpanKind kind);
    void selectionChanged(qint64 start, qint64 length);
    void highlightChanged(int vertex);
    void fileNameChanged(const QString &fileName);
    void modifiedChanged(bool modified);
    void unitDivisorChanged();

private:
    void announceListEdit();

    // Checks `computed` against the composed draft; empty when it fits.
    QString computedProblem(const MeshParamSet &computed) const;
    void takeComputed(MeshParamSet computed);
    // Hands the draft's computed fields to a mesh composed from it.
    void attachComputed(MeshParamSet &mesh) const;

    ParameterList m_list;
    MeshDraft m_draft;
    MeshParamSet m_computed;  // only its Expressions and table keys are used
    SpanKind m_currentAttribute = SpanKind::Positions;
    qint64 m_selectionStart = 0;
    qint64 m_selectionLength = 0;
    int m_highlight = -1;
    QString m_fileName;
    QString m_fallbackFolder;
    bool m_modified = false;
    double m_unitDivisor = 4096.0;
    std::optional<SourceUnit> m_defaultUnit;
};
