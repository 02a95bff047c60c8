/*
 * Holds the parameter list, the draft being edited, the draft's computed fields and the view
 * state, and announces their changes through signals. Edits of the draft go through setDraft,
 * which works out what differs, stores the new draft and emits the changed parts. Computed fields
 * are kept apart from the draft: they are checked against a composed mesh before
 * setDraftExpression or setDraftTable takes them, and are attached again when a mesh is composed
 * or stored. Signals are emitted after the member they report has been set, so a listener can read
 * the new value back.
 */
#include "document/layout_document.h"

#include "resolve/field_paths.h"
#include "resolve/resolve_list.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <climits>
#include <tuple>

namespace {

// std::tie holds references into the row, so nothing is copied, but the tuple must not outlive the
// row. The row is therefore taken by reference.
auto rowKey(const PanelRow &r) { return std::tie(r.checked, r.enabled, r.address, r.stride, r.type, r.mapping); }

bool sameRows(const PanelRow &a, const PanelRow &b) { return rowKey(a) == rowKey(b); }

// Compares the plain fields first and then the attribute rows. A new vertex field must be added to
// the key or to the row table, otherwise an edit of it alone counts as no change and setDraft
// drops it.
bool sameVertex(const PanelWidgetState &a, const PanelWidgetState &b)
{
    const auto key = [](const PanelWidgetState &s) {
        return std::tie(s.vertexCount, s.isRelative, s.relativeAddress, s.sameStride, s.sameStrideValue, s.sameType,
                        s.sameTypeText, s.boundingBox, s.boundingBoxAddress, s.unitFactor, s.skinning,
                        s.perVertexBoneCount, s.implicitWeight, s.blendRelativeEnabled, s.blendRelative,
                        s.boneIndexMapping, s.userDefinedIndices, s.mappingText, s.mappingCount, s.mappingAddress,
                        s.mappingType);
    };
    if (key(a) != key(b))
        return false;
    // Pointers to members let one loop compare the same row in both states.
    const PanelRow PanelWidgetState::*rows[] = {&PanelWidgetState::position, &PanelWidgetState::normal,
                                                &PanelWidgetState::texcoord, &PanelWidgetState::tangent,
                                                &PanelWidgetState::binormal, &PanelWidgetState::color,
                                                &PanelWidgetState::blendWeight, &PanelWidgetState::blendIndex};
    for (auto row : rows)
        if (!sameRows(a.*row, b.*row))
            return false;
    return true;
}

bool sameGroups(const MaterialGroupDescription &a, const MaterialGroupDescription &b)
{
    return a.kind == b.kind && a.rangeEnds == b.rangeEnds && a.materialIds == b.materialIds &&
           a.indexRecord == b.indexRecord;
}

// The material group description is compared by sameGroups, member by member, and the remaining
// polygon fields through the tuple.
bool samePolygon(const PanelWidgetState &a, const PanelWidgetState &b)
{
    const auto key = [](const PanelWidgetState &s) {
        return std::tie(s.vertexIndexCount, s.vertexIndexAddress, s.implicitStorageEnabled, s.implicitStorage,
                        s.excessBytesEnabled, s.excessBytes, s.excess, s.indexType, s.encoding, s.restartFlag,
                        s.zeroCalibration, s.zeroAccumulation, s.reverseWinding, s.materialGroups, s.materialGroupTypeEnabled,
                        s.materialGroupTypeCount, s.materialGroupTypeCurrent);
    };
    return key(a) == key(b) && sameGroups(a.materialGroupDescription, b.materialGroupDescription);
}

bool sameOptions(const PanelWidgetState &a, const PanelWidgetState &b)
{
    const auto key = [](const PanelWidgetState &s) {
        return std::tie(s.inverseTBN, s.colorAlpha, s.inverseColorStorage, s.flipUV, s.invertAxis, s.translation,
                        s.rotation, s.scaling);
    };
    return key(a) == key(b);
}

bool sameSets(const PanelSets &a, const PanelSets &b)
{
    return a.vertexSets == b.vertexSets && a.polygonSets == b.polygonSets && a.uvRecords == b.uvRecords &&
           a.uvFactors == b.uvFactors && a.uvLabels == b.uvLabels;
}

bool isBlendKind(SpanKind kind) { return kind == SpanKind::BlendWeights || kind == SpanKind::BlendIndices; }

}  // namespace

// Each group of fields that differs adds its own flag, so one edit can report several parts. An
// empty result means the drafts count as equal, which setDraft uses to skip the update.
DraftParts draftDifference(const MeshDraft &a, const MeshDraft &b)
{
    DraftParts parts;
    if (!sameVertex(a.fields, b.fields))
        parts |= DraftPart::Vertex;
    if (!samePolygon(a.fields, b.fields))
        parts |= DraftPart::Polygon;
    if (!sameOptions(a.fields, b.fields))
        parts |= DraftPart::MeshOptions;
    if (a.fields.bigEndian != b.fields.bigEndian)
        parts |= DraftPart::ByteOrder;
    if (!sameSets(a.sets, b.sets))
        parts |= DraftPart::SetLists;
    if (a.fields.currentUVChannel != b.fields.currentUVChannel)
        parts |= DraftPart::UVChannel;
    if (a.fields.referenceFromList != b.fields.referenceFromList)
        parts |= DraftPart::PrintSource;
    return parts;
}

ComposeOptions composeOptionsFor(ComposeUse use)
{
    ComposeOptions options;
    switch (use) {
    case ComposeUse::WholeMesh: break;  // every channel, the set lists, materials and skeleton
    }
    return options;
}

// Decides which numbers a check message leaves out. The mesh number is hidden in either case;
// hideAll also hides the set and UV numbers, whatever lists the draft has.
CheckOptions draftCheckOptions(const MeshDraft &draft, bool hideAll)
{
    CheckOptions options;
    options.hideMesh = true;
    // A set number means something only while a set list is in use; the
    // number of a failing polygon set is shown as well as that of a vertex set.
    const bool noSetLists = draft.sets.polygonSets.empty() && draft.sets.vertexSets.empty();
    options.hideVertexSet = hideAll || noSetLists;
    options.hideSet = hideAll || noSetLists;
    options.hideUV = hideAll || draft.sets.uvRecords.empty();
    return options;
}

// Returns a pointer into the given state, valid only as long as that state. Polygon and material
// indices have no attribute row and give null, so callers must test the result.
PanelRow *draftRow(PanelWidgetState &fields, SpanKind kind)
{
    switch (kind) {
    case SpanKind::Positions: return &fields.position;
    case SpanKind::Normals: return &fields.normal;
    case SpanKind::Texcoords: return &fields.texcoord;
    case SpanKind::Tangents: return &fields.tangent;
    case SpanKind::Binormals: return &fields.binormal;
    case SpanKind::Colors: return &fields.color;
    case SpanKind::BlendWeights: return &fields.blendWeight;
    case SpanKind::BlendIndices: return &fields.blendIndex;
    case SpanKind::PolygonIndices:
    case SpanKind::MaterialIndices: return nullptr;
    }
    return nullptr;
}

const PanelRow *draftRow(const PanelWidgetState &fields, SpanKind kind)
{
    // Casting const away is acceptable here because the other overload only takes an address and
    // writes nothing, and the result is const again.
    return draftRow(const_cast<PanelWidgetState &>(fields), kind);
}

LayoutDocument::LayoutDocument(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("layoutDocument")); }

// ---- the list ------------------------------------------------------------------------

void LayoutDocument::replaceList(ParameterList list, const QString &fileName)
{
    // The draft and its computed fields are left alone. The list signals go out before the file
    // name and the modified flag are updated, so their listeners still read the old values of
    // those two.
    m_list = std::move(list);
    emit listChanged();
    emit sourcesChanged();
    setFileName(fileName);
    setModified(false);
}

// Replaces the mesh at the given index, or appends when the index is negative or past the end.
// With 3 meshes, 2 replaces the last one, while -1 and 3 both append.
void LayoutDocument::storeMesh(MeshParamSet mesh, int replacing)
{
    // The panel's mesh keeps the draft's computed fields (those it has).
    if (!mesh.isComputed())
        attachComputed(mesh);
    if (replacing >= 0 && static_cast<size_t>(replacing) < m_list.MeshParamSets.size())
        m_list.MeshParamSets[static_cast<size_t>(replacing)] = std::move(mesh);
    else
        m_list.MeshParamSets.push_back(std::move(mesh));
    // The byte order belongs to the list and not to the mesh, so storing one mesh sets it for the
    // whole list.
    m_list.setIsBigEndian(m_draft.fields.bigEndian);
    announceListEdit();
}

void LayoutDocument::renameMesh(int index, const QString &name)
{
    m_list.renameMesh(index, name);
    emit listChanged();
}

void LayoutDocument::removeMeshes(int index)
{
    // A negative index removes all meshes. An index past the end returns early, so the list is not
    // marked as modified for nothing.
    if (index < 0)
        m_list.MeshParamSets.clear();
    else if (static_cast<size_t>(index) < m_list.MeshParamSets.size())
        m_list.MeshParamSets.erase(m_list.MeshParamSets.begin() + index);
    else
        return;
    announceListEdit();
}

void LayoutDocument::setBones(std::vector<std::optional<BoneNode>> bones)
{
    m_list.BoneNodeList = std::move(bones);
    announceListEdit();
}

void LayoutDocument::setMaterials(std::vector<MaterialInfo> materials)
{
    m_list.Materials = std::move(materials);
    announceListEdit();
}

void LayoutDocument::announceListEdit()
{
    emit listChanged();
    setModified(true);
}

// ---- sources ---------------------------------------------------------------------------

void LayoutDocument::setSharedSource(const QString &path)
{
    m_list.setIsMultiSource(false);
    // The per-kind names are cleared so that files from an earlier multi-source setup do not
    // linger beside the shared one.
    for (QString &name : m_list.SourceFiles)
        name.clear();
    m_list.setSharedSource(path);
    emit sourcesChanged();
}

// The counterpart of setSharedSource: the shared path is emptied and each kind takes the file at
// its own position, so the array must follow the numbering of SourceKind.
void LayoutDocument::setMultiSources(const std::array<QString, kSourceCount> &files)
{
    m_list.setIsMultiSource(true);
    m_list.setSharedSource(QString());
    for (int kind = 0; kind < kSourceCount; ++kind)
        m_list.setSourceFile(static_cast<SourceKind>(kind), files[size_t(kind)]);
    emit sourcesChanged();
}

// ---- the draft -------------------------------------------------------------------------

void LayoutDocument::setDraft(const MeshDraft &draft)
{
    // The difference has to be taken before m_draft is overwritten. An equal draft returns without
    // a signal, which also ends the loop when a listener writes the same draft back.
    const DraftParts parts = draftDifference(m_draft, draft);
    if (!parts)
        return;
    m_draft = draft;
    emit draftChanged(parts);
}

void LayoutDocument::setBigEndian(bool big)
{
    MeshDraft draft = m_draft;
    draft.fields.bigEndian = big;
    setDraft(draft);
}

OneMeshList LayoutDocument::compose(const ComposeOptions &options) const
{
    OneMeshList composed = composeOneMeshList(m_draft.fields, m_draft.sets, m_list, options);
    // Computed fields describe the draft's own mesh, so they are attached only when composing gave
    // exactly one.
    if (composed.meshComposed && composed.list.MeshParamSets.size() == 1)
        attachComputed(composed.list.MeshParamSets.front());
    return composed;
}

// Appends to the expressions the mesh already has, so callers pass a mesh without computed fields;
// storeMesh tests for that first.
void LayoutDocument::attachComputed(MeshParamSet &mesh) const
{
    if (!m_computed.isComputed())
        return;
    // A field the mesh does not have (a print of positions alone leaves the
    // others out) loses its expression with it.
    MeshParamSet probe = mesh;
    // Fields are looked up in the copy while the expressions are added to the mesh itself, so the
    // lookups see the mesh as it was on entry.
    for (const auto &entry : m_computed.Expressions)
        if (!resolve::integerField(probe, entry.first).isNull())
            mesh.Expressions.push_back(entry);
    mesh.Repeat = m_computed.Repeat;
    mesh.Base = m_computed.Base;
    mesh.Next = m_computed.Next;
}

// ---- computed fields ------------------------------------------------------------------------

QString LayoutDocument::computedProblem(const MeshParamSet &computed) const
{
    // Composes directly rather than through compose, which would attach the current computed
    // fields. The candidate's fields are put in instead, and an empty mesh stands in when
    // composing gives none. An empty result string means no problem.
    OneMeshList composed = composeOneMeshList(m_draft.fields, m_draft.sets, m_list, ComposeOptions());
    MeshParamSet mesh = composed.meshComposed && !composed.list.MeshParamSets.empty()
                            ? composed.list.MeshParamSets.front()
                            : MeshParamSet();
    mesh.Expressions = computed.Expressions;
    mesh.Repeat = computed.Repeat;
    mesh.Base = computed.Base;
    mesh.Next = computed.Next;
    return resolve::checkMeshExpressions(mesh);
}

void LayoutDocument::takeComputed(MeshParamSet computed)
{
    // Unchanged fields emit nothing. Otherwise computedChanged comes first, followed by a
    // draftChanged although m_draft itself is the same.
    if (computed.Expressions == m_computed.Expressions && computed.Repeat == m_computed.Repeat &&
        computed.Base == m_computed.Base && computed.Next == m_computed.Next)
        return;
    m_computed = std::move(computed);
    emit computedChanged();
    // The previews and the checks of the draft follow.
    emit draftChanged(DraftPart::Vertex | DraftPart::Polygon);
}

// Tries the expression on a copy of the computed fields. If the check finds a problem, m_computed
// stays as it was and the reason goes to why, when given.
bool LayoutDocument::setDraftExpression(const QString &path, const QString &text, QString *why)
{
    MeshParamSet computed = m_computed;
    computed.setExpression(path, text.trimmed());
    if (const QString problem = computedProblem(computed); !problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    takeComputed(std::move(computed));
    return true;
}

bool LayoutDocument::setDraftTable(const QString &repeat, const QString &base, const QString &next, QString *why)
{
    MeshParamSet computed = m_computed;
    computed.Repeat = repeat.trimmed();
    // Base and next mean something only with a repeat. A repeat of blanks trims to nothing, so a
    // base of 16 passed with it is dropped and all three are stored empty.
    computed.Base = computed.Repeat.isEmpty() ? QString() : base.trimmed();
    computed.Next = computed.Repeat.isEmpty() ? QString() : next.trimmed();
    if (const QString problem = computedProblem(computed); !problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    takeComputed(std::move(computed));
    return true;
}

// Copies just the computed members of the mesh, so its other data never reaches m_computed. Unlike
// the setters above, it takes them without a check.
void LayoutDocument::setDraftComputed(const MeshParamSet &mesh)
{
    MeshParamSet computed;
    computed.Expressions = mesh.Expressions;
    computed.Repeat = mesh.Repeat;
    computed.Base = mesh.Base;
    computed.Next = mesh.Next;
    takeComputed(std::move(computed));
}

// Nothing computed counts as success with an empty list, so true does not promise any values. The
// list is cleared first, so results of an earlier call never remain.
bool LayoutDocument::evaluateDraft(std::vector<std::pair<QString, qint64>> &values, QString *why) const
{
    values.clear();
    if (!m_computed.isComputed())
        return true;
    const OneMeshList composed = compose(ComposeOptions());
    if (!composed.meshComposed || composed.list.MeshParamSets.empty())
        return false;
    std::vector<resolve::FieldValue> fields;
    if (std::optional<resolve::ResolveFailure> failure =
            resolve::evaluateMesh(composed.list, composed.list.MeshParamSets.front(), fields)) {
        // Drops the first line of the message: in "A\nB" the break is at 1, so the text from 2 on,
        // "B", is kept. Without a break indexOf gives -1, and the text from 0 on is kept whole.
        if (why)
            *why = failure->Message.mid(failure->Message.indexOf(QLatin1Char('\n')) + 1);
        return false;
    }
    for (const resolve::FieldValue &f : fields)
        values.emplace_back(f.Path, f.Value);
    return true;
}

// One number covers three ranges: -1 and -2 are the counts, 0 up to kAttributeRoleCount - 1 are
// attribute roles, and anything else is read as a SpanKind. Roles are tested first, so the kinds
// handled after them must be numbered from kAttributeRoleCount up.
QString LayoutDocument::draftFieldPath(int target) const
{
    const QString set = QStringLiteral("VertexParamSets[0].");
    switch (target) {
    case -1: return QStringLiteral("VertexCount");
    case -2: return QStringLiteral("PolygonParamSets[0].PolygonVertexIndexCount");
    default: break;
    }
    if (target >= 0 && target < kAttributeRoleCount) {
        // A role's record in the first vertex set (the current UV channel's).
        const AttributeRoleInfo &role = roleInfo(static_cast<AttributeRole>(target));
        // A negative current channel falls back to the first record: -1 gives [0], while 2 gives
        // [2].
        if (role.Multiple)
            return set + QLatin1String(role.RecordKey) +
                   QStringLiteral("[%1].Address").arg(std::max(0, m_draft.fields.currentUVChannel));
        return set + QLatin1String(role.RecordKey) + QStringLiteral(".Address");
    }
    switch (static_cast<SpanKind>(target)) {
    case SpanKind::PolygonIndices: return QStringLiteral("PolygonParamSets[0].Address");
    case SpanKind::MaterialIndices: return QStringLiteral("PolygonParamSets[0].PolygonMaterialIndex.Address");
    default: break;
    }
    // A target without a path gives a null string, which callers can test with isEmpty.
    return QString();
}

QString LayoutDocument::listFolder() const
{
    // The saved list's own folder wins; the fallback serves only while the list has no file name.
    return m_fileName.isEmpty() ? m_fallbackFolder : QFileInfo(m_fileName).absolutePath();
}

void LayoutDocument::setFallbackFolder(const QString &folder) { m_fallbackFolder = folder; }

void LayoutDocument::setUnitDivisor(double divisor)
{
    if (divisor == m_unitDivisor)
        return;
    m_unitDivisor = divisor;
    emit unitDivisorChanged();
}

// ---- view state --------------------------------------------------------------------------

void LayoutDocument::setCurrentAttribute(SpanKind kind)
{
    if (kind == m_currentAttribute)
        return;
    m_currentAttribute = kind;
    emit currentAttributeChanged(kind);
}

void LayoutDocument::setSelection(qint64 start, qint64 length)
{
    // Start and length are compared together, so a new length at the same start is still
    // announced.
    if (start == m_selectionStart && length == m_selectionLength)
        return;
    m_selectionStart = start;
    m_selectionLength = length;
    emit selectionChanged(start, length);
}

void LayoutDocument::setHighlightedVertex(int vertex)
{
    if (vertex == m_highlight)
        return;
    m_highlight = vertex;
    emit highlightChanged(vertex);
}

namespace {

// The base a field's address is counted from, as the readers count it.
qint64 fieldBase(const PanelWidgetState &f, SpanKind kind)
{
    // Polygon and material indices count from the start of the file even in relative mode.
    if (kind == SpanKind::PolygonIndices || kind == SpanKind::MaterialIndices || !f.isRelative)
        return 0;
    // Blend rows need both of their own flags besides isRelative. With a relative address of 0x100
    // and blendRelative off, normals count from 0x100 and blend weights from 0.
    if (isBlendKind(kind) && !(f.blendRelativeEnabled && f.blendRelative))
        return 0;
    return f.relativeAddress;
}

}  // namespace

// Adds the base to the stored address: 0x20 in a row relative to 0x100 gives 0x120. Material
// indices have no row and give nullopt.
std::optional<qint64> LayoutDocument::absoluteAddress(SpanKind kind) const
{
    const PanelWidgetState &f = m_draft.fields;
    if (kind == SpanKind::PolygonIndices)
        return qint64(f.vertexIndexAddress);
    const PanelRow *row = draftRow(f, kind);
    if (!row)
        return std::nullopt;
    return fieldBase(f, kind) + row->address;
}

// The inverse of absoluteAddress: with a base of 0x100, offset 0x120 is stored as 0x20. Offset
// 0x80 would give -0x80 and is refused with a reason, before the document or the current attribute
// changes.
bool LayoutDocument::setAbsoluteAddress(SpanKind kind, qint64 offset, QString *why)
{
    MeshDraft draft = m_draft;
    PanelWidgetState &f = draft.fields;
    const qint64 base = fieldBase(f, kind);
    const qint64 value = offset - base;
    // Points into the local copy, so writing through it does not touch m_draft until setDraft
    // takes the copy over.
    std::int64_t *field = kind == SpanKind::PolygonIndices ? &f.vertexIndexAddress : nullptr;
    if (PanelRow *row = draftRow(f, kind))
        field = &row->address;
    if (!field)
        return false;
    if (value < 0) {
        if (why)
            *why = tr("0x%1 lies before the relative address 0x%2; it cannot be the %3 address.")
                       .arg(QString::number(offset, 16).toUpper(), QString::number(base, 16).toUpper(),
                            QCoreApplication::translate("SpanKind", spanKindName(kind)));
        return false;
    }
    *field = value;
    // The attribute is switched before the draft is stored, so listeners of
    // currentAttributeChanged still read the old address, and those of draftChanged already find
    // the new attribute current.
    setCurrentAttribute(kind);
    setDraft(draft);
    return true;
}

// ---- file state -------------------------------------------------------------------------------

void LayoutDocument::setFileName(const QString &fileName)
{
    if (fileName == m_fileName)
        return;
    m_fileName = fileName;
    emit fileNameChanged(fileName);
}

void LayoutDocument::setModified(bool modified)
{
    // Only a real switch between modified and unmodified is announced, so a run of edits emits the
    // signal once.
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}
