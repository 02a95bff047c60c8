/*
 * Adds, loads, updates and deletes the entries of five lists: meshes and materials in the
 * document's list, and vertex sets, polygon sets and UV channels in the draft. Adding or updating
 * from the panel first syncs the draft with it, then composes an entry, checks it where the kind
 * has rules, stores it and reports through the view. The draft's sets are changed on a copy that
 * goes back to the document whole, so a refused entry leaves them as they were. The deletions
 * share one loop, which follows the entry shown in the view. Indexes are zero-based, and -1 stands
 * for no entry or for appending.
 */
#include "app/list_actions.h"

#include "app/action_support.h"
#include "document/panel_compose.h"
#include "extract/mesh_extractor.h"
#include "widgets/prompter.h"

#include <QCoreApplication>

#include <algorithm>

// Returns exactly count names, cutting extra ones and filling gaps with the position as number:
// {"Body"} with a count of 3 gives "Body", "Parameter Set 1", "Parameter Set 2". Callers use it to
// line up a name list that is shorter than its sets.
QStringList setListNames(QStringList names, int count)
{
    names = names.mid(0, count);
    while (names.size() < count)
        names << windowText("Parameter Set %1").arg(names.size());
    return names;
}

ListActions::ListActions(LayoutDocument &document, CMeshExtractor &engine, ListView view, QObject *parent)
    : QObject(parent), m_doc(document), m_engine(engine), m_view(std::move(view))
{
}

// ---- shared steps -----------------------------------------------------------------

int ListActions::shownOrFirst(ListKind kind, int count) const
{
    // Falls back to entry 0 when the view shows nothing or an index out of range. The result is a
    // valid index only when count is above 0, so callers run notEmpty() first.
    const int shown = m_view.current(kind);
    return shown >= 0 && shown < count ? shown : 0;
}

// The text arrives untranslated and is translated here, so callers pass the plain literal.
bool ListActions::notEmpty(int count, const char *emptyText)
{
    if (count > 0)
        return true;
    prompter().information(m_view.window, windowText("Notification"), windowText(emptyText));
    return false;
}

bool ListActions::confirm(const QString &title, const QString &subject)
{
    QString text = windowText("This operation cannot be undone. Would you like to proceed?");
    if (!subject.isEmpty())
        text = windowText("%1 will be deleted.").arg(subject) + QLatin1Char('\n') + text;
    // No is the default button, so pressing Enter by habit does not destroy anything.
    return prompter().question(m_view.window, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

bool ListActions::sourcePresent()
{
    const ParameterList &list = m_doc.list();
    // In multi-source mode this passes without looking at any file, because which kinds are needed
    // depends on the entry; the checks on storing look at them one by one.
    if (list.IsMultiSource || !list.SharedSource.isEmpty())
        return true;
    prompter().information(m_view.window, windowText("Error"), windowText("Source file is missing!"));
    return false;
}

void ListActions::editSets(const std::function<void(PanelSets &)> &edit)
{
    // Works on a copy and hands it back in one call, so the document does not see sets and names
    // that are halfway through a change.
    PanelSets sets = m_doc.draft().sets;
    edit(sets);
    m_doc.setDraftSets(std::move(sets));
}

// Common course of the deletions: the empty check, the question, the removal and the digest.
// Returns the index removed last, or -1 when the list was empty or the user declined, so the
// caller can tell whether anything changed. The remove function must take out exactly one entry,
// since the loop counts down on its own.
int ListActions::deleteEntries(ListKind kind, int count, bool all, const DeleteTexts &texts,
                               const std::function<QString(int)> &name, const std::function<void(int)> &remove)
{
    if (!notEmpty(count, texts.empty))
        return -1;
    // With nothing shown the last entry is the target, unlike shownOrFirst(), which takes the
    // first. The question and the removal both use this rule, so the entry named is the entry
    // deleted.
    const auto target = [&](int entries) {
        const int shown = m_view.current(kind);
        return shown >= 0 && shown < entries ? shown : entries - 1;
    };
    // A single entry is named in the question: the one the combo box shows.
    QString subject;
    if (!all) {
        subject = name(target(count));
        if (!subject.isEmpty())
            subject = QStringLiteral("\u201C%1\u201D").arg(subject);
    }
    if (!confirm(windowText(all ? texts.titleAll : texts.title), subject))
        return -1;
    // One entry goes, or (all) the shown one again and again until none is
    // left; the combo box then shows the entry that took the removed one's
    // place, or the new last one.
    int last = -1;
    // For a single deletion entries == count holds in the first pass only, which ends the loop
    // after one removal. Deleting all of three with entry 1 shown, and a view that keeps its
    // index, removes 1, then 1 again, selects 0, removes 0 and selects -1 for none.
    for (int entries = count; entries > 0 && (all || entries == count); --entries) {
        last = target(entries);
        remove(last);
        // After a removal the highest valid index is entries - 2, so a view still pointing beyond
        // it is moved there. Removing entry 2 of three selects entry 1.
        if (m_view.current(kind) >= entries - 1)
            m_view.select(kind, entries - 2);
    }
    // The text for one entry has a place for its index; the text for all has none.
    m_view.showDigest(all ? windowText(texts.doneAll) : windowText(texts.done).arg(last));
    return last;
}

// Vertex and polygon sets differ just in which members of PanelSets hold them, so those members
// are passed as pointers and the code is shared.
template <typename Set>
void ListActions::deleteSets(ListKind kind, bool all, const DeleteTexts &texts, std::vector<Set> PanelSets::*list,
                             QStringList PanelSets::*names)
{
    const int count = int((m_doc.draft().sets.*list).size());
    deleteEntries(
        kind, count, all, texts, [&](int i) { return setListNames(m_doc.draft().sets.*names, count).value(i); },
        [&](int i) {
            // The names are filled up to the number of sets before anything is removed, so index i
            // exists in both lists. Sets named {"A"} plus two unnamed ones become "A", "Parameter
            // Set 1", "Parameter Set 2"; deleting entry 1 leaves "A" and "Parameter Set 2", which
            // keeps its old number.
            editSets([&](PanelSets &sets) {
                // Every set keeps its name; the one deleted takes its own along.
                sets.*names = setListNames(sets.*names, int((sets.*list).size()));
                (sets.*list).erase((sets.*list).begin() + i);
                (sets.*names).removeAt(i);
            });
        });
}

// ---- storing checks ----------------------------------------------------------------

bool ListActions::vertexSetStorable(const VertexParamSet &set, int replacing, PanelSets &sets)
{
    // Tells whether the set may be stored, reporting the first obstacle to the user. The sets
    // argument is the caller's working copy: for a set without others beside it the fixed
    // attributes are rewritten there, and they take effect once the caller stores that copy.
    // Replacing is the index to be overwritten, or -1 for a new set.
    if (!sourcePresent())
        return false;
    const ParameterList &list = m_doc.list();
    const PanelWidgetState &f = m_doc.draft().fields;
    if (list.IsMultiSource) {
        auto missing = [&](SourceKind kind) { return list.sourceFile(kind).isEmpty(); };
        // Each row pairs whether the panel uses an attribute with whether its file is missing.
        // Positions are needed in any case, tangents and binormals count only when their rows are
        // both enabled and checked, and skinning needs the weight file as well as the index file.
        const struct {
            bool needed;
            bool absent;
            const char *name;
        } needs[] = {
            {true, missing(SourceKind::VertexPosition), QT_TR_NOOP("positions")},
            {f.normal.checked, missing(SourceKind::VertexNormal), QT_TR_NOOP("normals")},
            {f.texcoord.checked, missing(SourceKind::VertexTexcoord), QT_TR_NOOP("texcoords")},
            {f.tangent.enabled && f.tangent.checked, missing(SourceKind::VertexTangent), QT_TR_NOOP("tangents")},
            {f.binormal.enabled && f.binormal.checked, missing(SourceKind::VertexBinormal), QT_TR_NOOP("binormals")},
            {f.color.checked, missing(SourceKind::VertexColor), QT_TR_NOOP("colors")},
            {f.skinning, missing(SourceKind::VertexBlendWeight) || missing(SourceKind::VertexBlendIndex),
             QT_TR_NOOP("skinning info")},
        };
        for (const auto &need : needs) {
            if (need.needed && need.absent) {
                prompter().information(m_view.window, windowText("Error"),
                                       windowText("Source file for %1 is NOT specified!").arg(windowText(need.name)));
                return false;
            }
        }
    }

    const VertexSetAttributes has = attributesOf(set);
    // The set being replaced does not count as another one. With one set stored, replacing it
    // gives 1 > 1, false, so its attributes may change freely; adding a second gives 1 > 0, true,
    // so it must match.
    const bool others = sets.vertexSets.size() > (replacing >= 0 ? 1u : 0u);
    if (!others) {
        // A set that stands alone decides which attributes those added later must have.
        sets.fixedAttributes = has;
        return true;
    }
    const VertexSetAttributes &fixed = sets.fixedAttributes;
    const struct {
        bool fixed;
        bool has;
        const char *name;
    } attributes[] = {
        {fixed.normals, has.normals, QT_TR_NOOP("normals")},
        {fixed.texcoords, has.texcoords, QT_TR_NOOP("texcoords")},
        {fixed.tangents, has.tangents, QT_TR_NOOP("tangents")},
        {fixed.binormals, has.binormals, QT_TR_NOOP("binormals")},
        {fixed.colors, has.colors, QT_TR_NOOP("colors")},
        {fixed.skinning, has.skinning, QT_TR_NOOP("skinning info")},
    };
    // The match must be exact both ways: an attribute the others have may not be missing, and one
    // they lack may not be added. Positions are not compared, since they are not optional.
    for (const auto &a : attributes) {
        if (a.fixed && !a.has) {
            prompter().information(m_view.window, windowText("Error"),
                                   windowText("Vertex %1 are required for existing parameter sets!")
                                       .arg(windowText(a.name)));
            return false;
        }
        if (!a.fixed && a.has) {
            prompter().information(m_view.window, windowText("Error"),
                                   windowText("Vertex %1 are NOT allowed for existing parameter sets!")
                                       .arg(windowText(a.name)));
            return false;
        }
    }
    return true;
}

// The counterpart of vertexSetStorable() that also composes the set. The set can hold a value even
// when the result is false, so callers use it only after true. On success without other sets, the
// material group rule in the caller's copy is rewritten.
bool ListActions::polygonSetStorable(int replacing, std::optional<PolygonParamSet> &set, PanelSets &sets)
{
    if (!sourcePresent())
        return false;
    const PanelWidgetState &f = m_doc.draft().fields;
    set = composePolygonSet(f, ComposeOptions());
    if (!set) {
        prompter().warning(m_view.window, windowText("Error"), windowText("Invalid Material Group Parameters!"));
        return false;
    }
    const ParameterList &list = m_doc.list();
    if (list.IsMultiSource && list.sourceFile(SourceKind::PolygonVertexIndex).isEmpty()) {
        // Implicit polygons need no index file, unless their material groups come from a material
        // index per polygon.
        const bool needsNoFile =
            set->IsImplicit && set->MaterialGroupInfoType != MaterialGroupInfoType::ByPolygonMaterialIndex;
        if (!needsNoFile) {
            prompter().information(
                m_view.window, windowText("Error"),
                windowText("Source file for %1 is NOT specified!").arg(windowText("polygon vertex indices")));
            return false;
        }
    }

    // Whether the set has material groups is read from the panel, not from the composed set: the
    // group type must be enabled and its count above zero.
    const bool carries = f.materialGroupTypeEnabled && f.materialGroupTypeCount > 0;
    // As with vertex sets, the one being replaced is left out of the count, so a lone set may
    // change its mind about material groups.
    const bool others = sets.polygonSets.size() > (replacing >= 0 ? 1u : 0u);
    if (!others) {
        sets.fixedMaterialGroups = carries;
        return true;
    }
    if (sets.fixedMaterialGroups && !carries) {
        prompter().information(m_view.window, windowText("Error"),
                               windowText("Material groups are required for existing parameter sets!"));
        return false;
    }
    if (!sets.fixedMaterialGroups && carries) {
        prompter().information(m_view.window, windowText("Error"),
                               windowText("Material groups are NOT allowed for existing parameter sets!"));
        return false;
    }
    return true;
}

// ---- meshes -----------------------------------------------------------------------

std::optional<MeshParamSet> ListActions::composeMesh()
{
    // The leading :: calls the free function; without it the name would find this method. The
    // warning is given here, so callers just return on an empty result.
    std::optional<MeshParamSet> mesh =
        ::composeMesh(m_doc.draft().fields, m_doc.draft().sets, composeOptionsFor(ComposeUse::WholeMesh));
    if (!mesh)
        prompter().warning(m_view.window, windowText("Error"), windowText("Invalid Material Group Parameters!"));
    return mesh;
}

void ListActions::refineMeshCounts(int meshIndex)
{
    // Only strips, N-gon streams and restarts decode to other counts than the
    // estimate. A failure here is silent: the mesh stays stored as it is.
    const MeshParamSet &mesh = m_doc.list().MeshParamSets[size_t(meshIndex)];
    // An implicit mesh is left with the counts it was stored with, and no source is opened.
    if (mesh.IsImplicit)
        return;
    // One explicit set with another encoding is enough to need the decode. A mesh without polygon
    // sets counts as exact, because all_of is true for an empty range.
    const bool estimateExact = std::all_of(mesh.PolygonParamSets.begin(), mesh.PolygonParamSets.end(),
                                           [](const PolygonParamSet &set) {
                                               return set.IsImplicit || set.Encoding == PolygonEncoding::Triangle;
                                           });
    if (estimateExact)
        return;
    // The engine is reset and given one default label per material of the current list, so the
    // check does not start from the state of an earlier mesh.
    m_engine.reset();
    m_engine.materialUVLabels().assign(m_doc.list().Materials.size(), MaterialUVLabel{});
    // The mesh check writes the derived counts its decode finds into the list.
    m_doc.editList([&](ParameterList &list) {
        // A non-zero result means the sources could not be measured, and the check is skipped.
        if (m_engine.measureSources(list) != 0)
            return;
        m_engine.checkMesh(list, meshIndex, true, false, false);
    });
}

// Appends the mesh when replacing is negative, otherwise overwrites that entry. The counts are
// refined after storing, because the engine works on the entry inside the list, and selecting
// waits until the new entry exists.
void ListActions::storeMesh(MeshParamSet mesh, int replacing)
{
    if (replacing < 0) {
        const int index = int(m_doc.list().MeshParamSets.size());
        // The size before appending is the index of the new entry, so with two meshes stored the
        // third becomes Mesh_2. An updated mesh keeps the name its caller gave it.
        mesh.MeshName = QStringLiteral("Mesh_%1").arg(index);
        m_doc.storeMesh(std::move(mesh), -1);
        refineMeshCounts(index);
        m_view.select(ListKind::Meshes, index);
        m_view.showDigest(windowText("Added mesh parameter set %1.").arg(index));
    } else {
        m_doc.storeMesh(std::move(mesh), replacing);
        refineMeshCounts(replacing);
        m_view.showDigest(windowText("Updated mesh parameter set %1.").arg(replacing));
    }
    m_doc.setModified(true);
}

void ListActions::addMesh()
{
    if (!sourcePresent())
        return;
    // Composing reads the draft, not the widgets, so edits made since the last sync would be left
    // out without this.
    m_view.syncDraft();
    std::optional<MeshParamSet> mesh = composeMesh();
    if (!mesh)
        return;
    storeMesh(std::move(*mesh), -1);
}

void ListActions::loadMesh()
{
    const int count = int(m_doc.list().MeshParamSets.size());
    if (!notEmpty(count, "No mesh parameter in list!"))
        return;
    const int index = shownOrFirst(ListKind::Meshes, count);
    m_view.loadMesh(index);
    m_view.showDigest(windowText("Loaded mesh parameter set %1.").arg(index));
}

void ListActions::updateMesh()
{
    const int count = int(m_doc.list().MeshParamSets.size());
    if (!notEmpty(count, "No mesh parameter in list!"))
        return;
    const int index = shownOrFirst(ListKind::Meshes, count);
    // The answer holds the name and whether the panel's values should replace the stored ones; an
    // empty answer means cancelled.
    const std::optional<std::pair<QString, bool>> answer = m_view.askUpdate(
        windowText("Update Mesh Parameter Set"), windowText("Mesh name:"), m_doc.list().meshName(index));
    if (!answer)
        return;
    const auto &[name, fromPanel] = *answer;
    // Renaming alone leaves before the panel is composed, so invalid values there do not get in
    // its way.
    if (!fromPanel) {
        m_doc.renameMesh(index, name);
        return;
    }
    m_view.syncDraft();
    std::optional<MeshParamSet> mesh = composeMesh();
    if (!mesh)
        return;
    // The composed mesh is a new object, so it takes the name from the answer before it replaces
    // the stored entry.
    mesh->MeshName = name;
    storeMesh(std::move(*mesh), index);
}

void ListActions::deleteMeshes(bool all)
{
    // The table holds the untranslated texts, merely marked for the translation tools;
    // deleteEntries() translates them when they are shown, so a static table does not freeze a
    // language.
    static const DeleteTexts texts{QT_TR_NOOP("No mesh parameter in list!"), QT_TR_NOOP("Delete Mesh"),
                                   QT_TR_NOOP("Delete All Meshes"), QT_TR_NOOP("Deleted mesh parameter set %1."),
                                   QT_TR_NOOP("Deleted all mesh parameter sets.")};
    // The meshes go one at a time through the document, also when all are deleted, so the view can
    // follow each step.
    const int last = deleteEntries(
        ListKind::Meshes, int(m_doc.list().MeshParamSets.size()), all, texts,
        [this](int i) { return m_doc.list().meshName(i); }, [this](int i) { m_doc.removeMeshes(i); });
    // A list without meshes has nothing left to save.
    if (last >= 0)
        m_doc.setModified(!m_doc.list().MeshParamSets.empty());
}

// ---- vertex parameter sets --------------------------------------------------------------

namespace {

// `names` with one for the new last set, number `index`.
QStringList withNewSetName(const QStringList &names, int index)
{
    // The names are first lined up with the sets already there, so the new one lands at its own
    // index even if earlier sets had no names.
    return setListNames(names, index) << windowText("Parameter Set %1").arg(index);
}

}  // namespace

void ListActions::addVertexSet()
{
    m_view.syncDraft();
    const VertexParamSet set = composeVertexSet(m_doc.draft().fields, m_doc.draft().sets, ComposeOptions());
    // The check may rewrite the fixed attributes, so it gets a copy; returning early drops that
    // copy and leaves the draft alone.
    PanelSets sets = m_doc.draft().sets;
    if (!vertexSetStorable(set, -1, sets))
        return;
    const int index = int(sets.vertexSets.size());
    sets.vertexSets.push_back(set);
    sets.vertexSetNames = withNewSetName(sets.vertexSetNames, index);
    m_doc.setDraftSets(std::move(sets));
    // Selected after the sets are stored, when the index exists.
    m_view.select(ListKind::VertexSets, index);
    m_view.showDigest(windowText("Added vertex parameter set %1.").arg(index));
}

void ListActions::loadVertexSet()
{
    const int count = int(m_doc.draft().sets.vertexSets.size());
    if (!notEmpty(count, "No vertex parameter set in list!"))
        return;
    const int index = shownOrFirst(ListKind::VertexSets, count);
    // Taken as a copy, so a change to the draft while the panel is being filled cannot alter the
    // set being loaded.
    const VertexParamSet set = m_doc.draft().sets.vertexSets[size_t(index)];
    m_view.loadVertexSet(set);
    m_view.showDigest(windowText("Loaded vertex parameter set %1.").arg(index));
}

void ListActions::updateVertexSet()
{
    const int count = int(m_doc.draft().sets.vertexSets.size());
    if (!notEmpty(count, "No vertex parameter set in list!"))
        return;
    if (!confirm(windowText("Update Vertex Parameter Set")))
        return;
    // The index is settled before the sync and used for both the check and the replacement, so the
    // rules are applied to the same entry that is overwritten. The set keeps its name.
    const int index = shownOrFirst(ListKind::VertexSets, count);
    m_view.syncDraft();
    const VertexParamSet set = composeVertexSet(m_doc.draft().fields, m_doc.draft().sets, ComposeOptions());
    PanelSets sets = m_doc.draft().sets;
    if (!vertexSetStorable(set, index, sets))
        return;
    sets.vertexSets[size_t(index)] = set;
    m_doc.setDraftSets(std::move(sets));
    m_view.showDigest(windowText("Updated vertex parameter set %1.").arg(index));
}

void ListActions::deleteVertexSets(bool all)
{
    static const DeleteTexts texts{QT_TR_NOOP("No vertex parameter set in list!"),
                                   QT_TR_NOOP("Delete Vertex Parameter Set"),
                                   QT_TR_NOOP("Delete All Vertex Parameter Sets"),
                                   QT_TR_NOOP("Deleted vertex parameter set %1."),
                                   QT_TR_NOOP("Deleted all vertex parameter sets.")};
    // The two member pointers must belong together: sets and names are cut at the same index.
    deleteSets(ListKind::VertexSets, all, texts, &PanelSets::vertexSets, &PanelSets::vertexSetNames);
}

// ---- polygon parameter sets ---------------------------------------------------------------

void ListActions::addPolygonSet()
{
    m_view.syncDraft();
    // Copied after the sync, so the panel's latest state is included.
    PanelSets sets = m_doc.draft().sets;
    std::optional<PolygonParamSet> set;
    if (!polygonSetStorable(-1, set, sets))
        return;
    const int index = int(sets.polygonSets.size());
    // The optional certainly holds a set here, because polygonSetStorable() returns true only
    // after composing one.
    sets.polygonSets.push_back(std::move(*set));
    sets.polygonSetNames = withNewSetName(sets.polygonSetNames, index);
    m_doc.setDraftSets(std::move(sets));
    m_view.select(ListKind::PolygonSets, index);
    m_view.showDigest(windowText("Added polygon parameter set %1.").arg(index));
}

void ListActions::loadPolygonSet()
{
    const int count = int(m_doc.draft().sets.polygonSets.size());
    if (!notEmpty(count, "No polygon parameter set in list!"))
        return;
    const int index = shownOrFirst(ListKind::PolygonSets, count);
    // A copy for the same reason as in loadVertexSet(): filling the panel must not depend on the
    // draft staying put.
    const PolygonParamSet set = m_doc.draft().sets.polygonSets[size_t(index)];
    m_view.loadPolygonSet(set);
    m_view.showDigest(windowText("Loaded polygon parameter set %1.").arg(index));
}

void ListActions::updatePolygonSet()
{
    const int count = int(m_doc.draft().sets.polygonSets.size());
    if (!notEmpty(count, "No polygon parameter set in list!"))
        return;
    if (!confirm(windowText("Update Polygon Parameter Set")))
        return;
    const int index = shownOrFirst(ListKind::PolygonSets, count);
    m_view.syncDraft();
    PanelSets sets = m_doc.draft().sets;
    std::optional<PolygonParamSet> set;
    // Passing the index excludes the old version of this set from the comparison with the others.
    if (!polygonSetStorable(index, set, sets))
        return;
    sets.polygonSets[size_t(index)] = std::move(*set);
    m_doc.setDraftSets(std::move(sets));
    m_view.showDigest(windowText("Updated polygon parameter set %1.").arg(index));
}

void ListActions::deletePolygonSets(bool all)
{
    static const DeleteTexts texts{QT_TR_NOOP("No polygon parameter set in list!"),
                                   QT_TR_NOOP("Delete Polygon Parameter Set"),
                                   QT_TR_NOOP("Delete All Polygon Parameter Sets"),
                                   QT_TR_NOOP("Deleted polygon parameter set %1."),
                                   QT_TR_NOOP("Deleted all polygon parameter sets.")};
    deleteSets(ListKind::PolygonSets, all, texts, &PanelSets::polygonSets, &PanelSets::polygonSetNames);
}

// ---- UV channels ----------------------------------------------------------------------------

bool ListActions::texcoordsOn()
{
    // The sync is part of the contract: the UV channel methods read the draft's texcoord row after
    // this call and do not sync again.
    m_view.syncDraft();
    if (m_doc.draft().fields.texcoord.checked)
        return true;
    prompter().information(m_view.window, windowText("Error"), windowText("Texcoord attribute is disabled!"));
    return false;
}

AttributeRecord ListActions::texcoordRecord() const
{
    const PanelRow &row = m_doc.draft().fields.texcoord;
    const int type = typeIndexOfName(row.type);
    // A type name that is not found gives a negative index, and type 1 is used instead. The
    // panel's mapping is then applied on top of address, stride and type.
    AttributeRecord record{row.address, row.stride, type < 0 ? 1 : type};
    applyPanelMapping(row.mapping, record);
    return record;
}

void ListActions::addUVChannel()
{
    if (!texcoordsOn())
        return;
    const ParameterList &list = m_doc.list();
    // Multi-source mode asks for the texcoord file, shared mode for the one source file.
    const bool sourceMissing =
        list.IsMultiSource ? list.sourceFile(SourceKind::VertexTexcoord).isEmpty() : list.SharedSource.isEmpty();
    if (sourceMissing) {
        prompter().information(m_view.window, windowText("Error"), windowText("Texcoord source is missing!"));
        return;
    }
    const int index = int(m_doc.draft().sets.uvRecords.size());
    const QString fallback = QStringLiteral("UVChannel_%1").arg(index);
    std::optional<QString> label = m_view.askText(windowText("UV Set"), windowText("Set channel label:"), fallback);
    if (!label)
        return;
    // Cancelling returned above; an emptied label is accepted and replaced by the suggested one,
    // such as UVChannel_0 for the first channel.
    if (label->isEmpty())
        label = fallback;
    const AttributeRecord record = texcoordRecord();
    // A negative unit factor from the panel is raised to 0 before the cast, so it cannot become an
    // enumerator value below the first.
    const auto factor = static_cast<UVFactor>(std::max(m_doc.draft().fields.unitFactor, 0));
    // Record, factor and label are three parallel lists joined by index, so a channel is added to
    // them in the same edit.
    editSets([&](PanelSets &sets) {
        sets.uvRecords.push_back(record);
        sets.uvFactors.push_back(factor);
        sets.uvLabels.append(*label);
    });
    m_view.select(ListKind::UVChannels, index);
    m_view.showDigest(windowText("Added UV channel %1.").arg(index));
}

void ListActions::loadUVChannel()
{
    const PanelSets &sets = m_doc.draft().sets;
    const int count = int(sets.uvRecords.size());
    if (!notEmpty(count, "No UV channel in list!"))
        return;
    if (!texcoordsOn())
        return;
    const int index = shownOrFirst(ListKind::UVChannels, count);
    // Read from the document again because texcoordsOn() has synced the draft in the meantime. The
    // factor list may be shorter than the records, in which case Auto stands in.
    const AttributeRecord record = m_doc.draft().sets.uvRecords[size_t(index)];
    const std::vector<UVFactor> &factors = m_doc.draft().sets.uvFactors;
    const UVFactor factor = size_t(index) < factors.size() ? factors[size_t(index)] : UVFactor::Auto;
    m_view.loadUVChannel(record, factor);
    m_view.showDigest(windowText("Loaded UV channel %1.").arg(index));
}

void ListActions::updateUVChannel()
{
    const int count = int(m_doc.draft().sets.uvRecords.size());
    if (!notEmpty(count, "No UV channel in list!"))
        return;
    if (!texcoordsOn())
        return;
    const int index = shownOrFirst(ListKind::UVChannels, count);
    // value() gives an empty text when the channel has no label, where plain indexing would go out
    // of range.
    const std::optional<std::pair<QString, bool>> answer = m_view.askUpdate(
        windowText("Update UV Set"), windowText("Channel label:"), m_doc.draft().sets.uvLabels.value(index));
    if (!answer)
        return;
    const auto &[label, fromPanel] = *answer;
    const AttributeRecord record = texcoordRecord();
    const auto factor = static_cast<UVFactor>(std::max(m_doc.draft().fields.unitFactor, 0));
    editSets([&](PanelSets &sets) {
        // Labels and factors may be fewer than records, so each is checked before it is written.
        // Without the panel's values the edit ends after the label, and no digest is shown.
        if (index < sets.uvLabels.size())
            sets.uvLabels[index] = label;
        if (!fromPanel)
            return;
        sets.uvRecords[size_t(index)] = record;
        if (size_t(index) < sets.uvFactors.size())
            sets.uvFactors[size_t(index)] = factor;
    });
    if (fromPanel)
        m_view.showDigest(windowText("Updated UV channel %1.").arg(index));
}

void ListActions::deleteUVChannels(bool all)
{
    static const DeleteTexts texts{QT_TR_NOOP("No UV channel in list!"), QT_TR_NOOP("Delete UV Parameter Set"),
                                   QT_TR_NOOP("Delete All UV Parameter Sets"),
                                   QT_TR_NOOP("Deleted UV parameter set %1."),
                                   QT_TR_NOOP("Deleted all UV parameter sets.")};
    deleteEntries(
        ListKind::UVChannels, int(m_doc.draft().sets.uvRecords.size()), all, texts,
        [this](int i) { return m_doc.draft().sets.uvLabels.value(i); },
        [this](int i) {
            editSets([i](PanelSets &sets) {
                // The count came from the records, so index i exists there; factors and labels are
                // cut only if they reach that far.
                sets.uvRecords.erase(sets.uvRecords.begin() + i);
                if (size_t(i) < sets.uvFactors.size())
                    sets.uvFactors.erase(sets.uvFactors.begin() + i);
                if (i < sets.uvLabels.size())
                    sets.uvLabels.removeAt(i);
            });
        });
}

// ---- materials ------------------------------------------------------------------------------

void ListActions::addMaterial()
{
    // A null pointer asks for a new material, while updateMaterial() passes the one to edit.
    const std::optional<MaterialInfo> material = m_view.editMaterial(nullptr);
    if (!material)
        return;
    // Materials are saved with the list: a new one is an unsaved change.
    m_doc.editList([&](ParameterList &list) { list.Materials.push_back(*material); });
    m_view.select(ListKind::Materials, int(m_doc.list().Materials.size()) - 1);
}

void ListActions::updateMaterial()
{
    // There is no fall back to the first entry here: with nothing shown the user is told, instead
    // of a material being edited that was not chosen.
    const int index = m_view.current(ListKind::Materials);
    if (index < 0 || size_t(index) >= m_doc.list().Materials.size()) {
        prompter().information(m_view.window, windowText("Info"), windowText("No material in list!"));
        return;
    }
    const MaterialInfo before = m_doc.list().Materials[size_t(index)];
    const std::optional<MaterialInfo> edited = m_view.editMaterial(&before);
    // An edit that changes nothing stops here, so the list does not become modified by opening and
    // confirming the dialog.
    if (!edited || *edited == before)
        return;
    m_doc.editList([&](ParameterList &list) { list.Materials[size_t(index)] = *edited; });
}

void ListActions::deleteMaterials(bool all)
{
    static const DeleteTexts texts{QT_TR_NOOP("No material in list!"), QT_TR_NOOP("Delete Material"),
                                   QT_TR_NOOP("Delete All Materials"), QT_TR_NOOP("Deleted material %1."),
                                   QT_TR_NOOP("Deleted all materials.")};
    const int last = deleteEntries(
        ListKind::Materials, int(m_doc.list().Materials.size()), all, texts,
        [this](int i) { return m_doc.list().Materials[size_t(i)].MaterialName; },
        [this](int i) {
            // Materials live in the document's list, not in the draft, so they are removed through
            // editList() instead of editSets().
            m_doc.editList([i](ParameterList &list) { list.Materials.erase(list.Materials.begin() + i); });
        });
    if (last >= 0)
        m_doc.setModified(!m_doc.list().MeshParamSets.empty());
}
