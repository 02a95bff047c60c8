/*
 * Turns a failed check into the sentence a user sees, and runs two of the checks themselves. A
 * failure travels as an ExtractError holding a kind, a source slot and a place; one layer words
 * the kind, and a second puts the mesh, set and UV numbers in front. Numeric check codes are first
 * converted back into such an error, so both forms share the same wording. The list is passed
 * along because errors hold indices, while the texts show bone, material and mesh names. One check
 * resolves the list before the engine runs over it; the other decodes every mesh's polygons and
 * compares their highest index with the vertex count.
 */
#include "extract/check_param_list.h"

#include "resolve/resolve_list.h"
#include "extract/corner_attributes.h"

#include <QCoreApplication>

#include <algorithm>


namespace {

// The texts of the checks belong to the main window, which shows them; this
// class only lends its translation context.
class Texts {
    // The macro supplies the static tr() used below, with "MainWindow" as its lookup context. The
    // English texts are the lookup keys, so an edited text no longer matches its existing
    // translation entries.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    // The capitalised and lower-case forms are separate translation entries: the first opens a
    // sentence, the second is inserted in the middle of one. A value outside the listed slots
    // gives an empty string.
    static QString sourceWord(SourceSlot slot, bool capital)
    {
        switch (slot) {
        case SourceSlot::PolygonVertexIndex: return capital ? tr("Index") : tr("index");
        case SourceSlot::Position: return capital ? tr("Position") : tr("position");
        case SourceSlot::Normal: return capital ? tr("Normal") : tr("normal");
        case SourceSlot::Tangent: return capital ? tr("Tangent") : tr("tangent");
        case SourceSlot::Binormal: return capital ? tr("Binormal") : tr("binormal");
        case SourceSlot::Texcoord: return capital ? tr("Texcoord") : tr("texcoord");
        case SourceSlot::Color: return capital ? tr("Color") : tr("color");
        case SourceSlot::BlendWeight: return capital ? tr("Blend weight") : tr("blend weight");
        case SourceSlot::BlendIndex: return capital ? tr("Blend index") : tr("blend index");
        }
        return QString();
    }

    // Channel 1 is the normal channel; every other number reads as the diffuse channel.
    static QString channel(int channel) { return channel == 1 ? tr("normal channel") : tr("diffuse channel"); }

    // The texts of an attribute stored per corner or with its own index stream.
    static QString mapped(const ExtractError &error, const ParameterList &list);
    // The bare sentence for an error, without any place in front; compose() is the one that adds
    // the prefix.
    static QString message(const ExtractError &error, const ParameterList &list);
    static QString compose(const ExtractError &error, const ParameterList &list, const CheckOptions &options);
};

// Gives an empty name for a slot out of range and also for a slot that holds no bone, so a message
// can be built even when the index itself is what failed.
QString boneName(const ParameterList &list, int slot)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= list.BoneNodeList.size())
        return QString();
    const std::optional<BoneNode> &node = list.BoneNodeList[static_cast<std::size_t>(slot)];
    return node ? node->NodeName : QString();
}

QString materialName(const ParameterList &list, int id)
{
    if (id < 0 || static_cast<std::size_t>(id) >= list.Materials.size())
        return QString();
    return list.Materials[static_cast<std::size_t>(id)].MaterialName;
}

// The pointer refers into the list's own vector, so it stays valid only while MeshParamSets is not
// resized. Callers must handle null; the texts below then use an empty name and a count of 0.
const MeshParamSet *meshOf(const ParameterList &list, int mesh)
{
    return mesh >= 0 && static_cast<std::size_t>(mesh) < list.MeshParamSets.size()
               ? &list.MeshParamSets[static_cast<std::size_t>(mesh)]
               : nullptr;
}

// The role the per-corner texts name for an attribute's source.
std::optional<AttributeRole> roleOf(SourceSlot field)
{
    for (const AttributeRoleTraits &traits : attributeRoleTable())
        if (traits.Slot == field)
            return traits.Role;
    return std::nullopt;
}

// Several texts are built in two steps, each translated on its own: "normal" goes into "per-corner
// %1", and that into "Invalid %1 address!", giving "Invalid per-corner normal address!".
QString Texts::mapped(const ExtractError &error, const ParameterList &list)
{
    const QString what = sourceWord(error.Field, false);
    switch (error.Kind) {
    case ErrorKind::NeedsOneVertexSet: return tr("Per-corner %1 data needs a mesh of one vertex set!").arg(what);
    case ErrorKind::NeedsOnePolygonSet:
        return tr("Indexed %1 data needs a mesh of one polygon set read from the file!").arg(what);
    case ErrorKind::AddressOutOfFile: return tr("Invalid %1 address!").arg(tr("per-corner %1").arg(what));
    case ErrorKind::RunPastFile:
    case ErrorKind::StrideTooShort:
    case ErrorKind::RunTooLong:
        return tr("File too small for required size of %1 data!").arg(tr("per-corner %1").arg(what));
    case ErrorKind::IndexStreamOutOfFile:
        return tr("File too small for required size of %1 data!").arg(tr("%1 index stream").arg(what));
    case ErrorKind::StrideZero: return tr("Invalid %1 stride!").arg(tr("per-corner %1").arg(what));
    case ErrorKind::IndexPastArray: {
        // Stays -1 in the text when the mesh, the role, a vertex set or the attribute's record
        // cannot be found.
        qint64 count = -1;
        const std::optional<AttributeRole> role = roleOf(error.Field);
        // The count comes from the mesh's first vertex set, in line with the one-vertex-set
        // requirement worded above. A negative UV number is raised to 0 before the record is
        // looked up.
        if (const MeshParamSet *mesh = meshOf(list, error.Where.Mesh); mesh && role && !mesh->VertexParamSets.empty())
            if (const AttributeRecord *rec =
                    attributeRecord(mesh->VertexParamSets.front(), *role, std::max(error.Where.UV, 0)))
                count = rec->Count;
        return tr("Invalid %1 index(%2) in data, past the %3 values!")
            .arg(what, QString::number(error.Detail), QString::number(count));
    }
    default: return tr("Unknown check failure (code 0x%1)!").arg(checkCode(error), 8, 16, QLatin1Char('0'));
    }
}

QString Texts::message(const ExtractError &error, const ParameterList &list)
{
    // This must come before the switch, because some kinds occur in both functions with different
    // words: StrideTooShort on a normal is "Invalid normal stride!" below, but a "File too small"
    // text for per-corner data.
    if (error.Mapped)
        return mapped(error, list);
    const ErrorLocation &where = error.Where;
    const QString what = sourceWord(error.Field, false);
    switch (error.Kind) {
    case ErrorKind::None: return QString();
    // These two kinds bring their own finished text, which is passed on unchanged.
    case ErrorKind::Unresolved:
    case ErrorKind::Refused: return error.Message;
    case ErrorKind::SharedSourceNotFound: return tr("Source data file is not found!");
    case ErrorKind::SourceNotFound: return tr("%1 data file is not found!").arg(sourceWord(error.Field, true));
    case ErrorKind::SourceUnavailable:
    case ErrorKind::NotPresent:
    case ErrorKind::Unreadable: return tr("Invalid %1 source!").arg(what);
    case ErrorKind::InvalidParentBone: return tr("Invalid parent bone index of bone [%1]!").arg(boneName(list, where.Bone));
    case ErrorKind::InvalidBoneIndex: return tr("Invalid bone index!");
    case ErrorKind::DuplicateBoneIndex: return tr("Duplicate bone index!");
    case ErrorKind::InvalidMaterialIndex: return tr("Invalid polygon material index(%1) in data!").arg(where.Material);
    // The multi-argument arg() fills all places in one pass, so a material name that itself
    // contains "%3" is not substituted again. That overload takes strings, hence the
    // QString::number calls.
    case ErrorKind::UVSetOutOfRange:
        return tr("Out of range UV set(%1) bound to material[%2] at %3!")
            .arg(QString::number(where.UV), materialName(list, where.Material), channel(where.Channel));
    case ErrorKind::UVSetLabelConflict:
        return tr("Conflicting label of UV set(%1) bound to material[%2] at %3!")
            .arg(QString::number(where.UV), materialName(list, where.Material), channel(where.Channel));
    case ErrorKind::InvalidVertexCount: return tr("Invalid vertex count!");
    case ErrorKind::InvalidImplicitVertexCount: return tr("Invalid vertex count for %1!").arg(tr("implicit storage"));
    case ErrorKind::InvalidRelativeAddress: return tr("Invalid %1 address!").arg(tr("relative"));
    case ErrorKind::MissingRecord: return tr("Missing %1 record!").arg(what);
    case ErrorKind::RelativeAddressPastFile: return tr("Invalid relative address for %1!").arg(what);
    case ErrorKind::AddressOutOfFile: return tr("Invalid %1 address!").arg(what);
    case ErrorKind::StrideTooShort: return tr("Invalid %1 stride!").arg(what);
    case ErrorKind::RunTooLong:
    case ErrorKind::RunPastFile: return tr("Invalid vertex count for %1!").arg(what);
    case ErrorKind::InvalidBoundingBoxAddress: return tr("Invalid %1 address!").arg(tr("position BBox"));
    case ErrorKind::InvalidMappingBoneIndex: return tr("Invalid mapping bone index!");
    case ErrorKind::InvalidMappingAddress: return tr("Invalid %1 address!").arg(tr("mapping bone index"));
    case ErrorKind::InvalidMappingCount: return tr("Invalid %1 count!").arg(tr("mapping bone index"));
    case ErrorKind::InvalidPolygonIndexCount: return tr("Invalid %1 count!").arg(tr("polygon vertex index"));
    case ErrorKind::PolygonCountNotTriangles: return tr("Polygon vertex index count not evenly divisible by 3!");
    case ErrorKind::InvalidPolygonIndexAddress: return tr("Invalid %1 address!").arg(tr("polygon vertex index"));
    case ErrorKind::PolygonIndexFileTooSmall:
        return tr("File too small for required size of %1 data!").arg(tr("polygon vertex index"));
    case ErrorKind::PolygonDataCorrupted: return tr("The polygon data is corrupted!");
    case ErrorKind::InconsistentMaterialGroups: return tr("Inconsistent material group info!");
    case ErrorKind::LastRangeMismatch:
        return tr("The last material group range does not match with actual polygon count!");
    case ErrorKind::MaterialIndexCountMismatch:
        return tr("Polygon material index count does not match with actual polygon count!");
    case ErrorKind::InvalidMaterialIndexAddress: return tr("Invalid %1 address!").arg(tr("polygon material index"));
    case ErrorKind::MaterialIndexFileTooSmall:
        return tr("File too small for required size of %1 data!").arg(tr("polygon material index"));
    case ErrorKind::MeshPolygonsCorrupted: {
        const MeshParamSet *mesh = meshOf(list, where.Mesh);
        return tr("Mesh \"%1\": %2").arg(mesh ? mesh->MeshName : QString(), tr("The polygon data is corrupted!"));
    }
    case ErrorKind::PolygonIndexOutOfRange: {
        const MeshParamSet *mesh = meshOf(list, where.Mesh);
        return tr("Mesh \"%1\": polygon vertex index %2 is out of range (vertex count %3)!")
            .arg(mesh ? mesh->MeshName : QString(), QString::number(error.Detail),
                 QString::number(mesh ? mesh->VertexCount : 0));
    }
    default: break;
    }
    // Reached by kinds with no case above, among them IndexPastArray when the error is not marked
    // as mapped. The code is padded to eight hex digits, as in 0x01000007.
    return tr("Unknown check failure (code 0x%1)!").arg(checkCode(error), 8, 16, QLatin1Char('0'));
}

// Which parts of the place a message names besides the mesh.
struct Scope {
    bool set = false;
    bool setIsVertexSet = false;  // governed by hideVertexSet rather than hideSet
    bool uv = false;
};

// Decides which numbers the prefix may show; the hide options are applied later, in compose().
Scope scopeOf(const ExtractError &error)
{
    if (error.Kind == ErrorKind::UnknownCode) {
        // A code of no kind: its range says where it lies.
        const auto code = static_cast<std::uint32_t>(error.Detail);
        // For example, 0x01050000 names a set and a UV set, 0x02000010 a set only, and 0x30
        // neither.
        return Scope{code >= 0x00010000u, code < 0x01000000u, code >= 0x01010000u && code <= 0x01FFFFFFu};
    }
    // The tests compare positions in the ErrorKind enumeration, so its order matters: a new vertex
    // set or polygon set kind has to be declared between the matching end points, or its message
    // loses the set number.
    const auto k = static_cast<int>(error.Kind);
    const bool vertexSet = error.Mapped || (k >= static_cast<int>(ErrorKind::InvalidRelativeAddress) &&
                                            k <= static_cast<int>(ErrorKind::StrideZero));
    const bool polygonSet = k >= static_cast<int>(ErrorKind::InvalidPolygonIndexCount) &&
                            k <= static_cast<int>(ErrorKind::MaterialIndexFileTooSmall);
    // The UV set is named for texture coordinate records (the record's
    // codes lie among the UV set codes).
    return Scope{vertexSet || polygonSet, false, vertexSet && error.Field == SourceSlot::Texcoord};
}

QString Texts::compose(const ExtractError &error, const ParameterList &list, const CheckOptions &options)
{
    // These kinds skip the prefix. The two polygon kinds already name their mesh in the sentence,
    // and the resolve texts are complete as they are.
    switch (error.Kind) {
    case ErrorKind::None: return QString();
    case ErrorKind::Unresolved:
    case ErrorKind::Refused:
    case ErrorKind::MeshPolygonsCorrupted:
    case ErrorKind::PolygonIndexOutOfRange: return message(error, list);
    default: break;
    }
    // With hideSet on and hideMesh off, a colour stride error in mesh 2 becomes "Error occured
    // while checking params, mesh 2:", a line break, then "Invalid color stride!".
    const Scope scope = scopeOf(error);
    QString text = tr("Error occured while checking params");
    if (!options.hideMesh)
        text += tr(", mesh %1").arg(error.Where.Mesh);
    if (scope.set && !(scope.setIsVertexSet ? options.hideVertexSet : options.hideSet))
        text += tr(", set %1").arg(error.Where.Set);
    if (scope.uv && !options.hideUV)
        text += tr(", uv %1").arg(error.Where.UV);
    text += tr(":\n");
    text += message(error, list);
    return text;
}

}  // namespace

QString errorText(const ExtractError &error, const ParameterList &list) { return Texts::message(error, list); }

QString composeErrorMessage(const ExtractError &error, const ParameterList &list, const CheckOptions &options)
{
    return Texts::compose(error, list, options);
}

QString checkCodeMessage(std::uint32_t code, const ErrorLocation &location, const ParameterList &list)
{
    // Going through errorFromCheckCode keeps a single table of texts for codes and errors alike.
    return Texts::message(errorFromCheckCode(code, location), list);
}

QString composeCheckMessage(std::uint32_t code, const ErrorLocation &location, const ParameterList &list,
                            const CheckOptions &options)
{
    return Texts::compose(errorFromCheckCode(code, location), list, options);
}

bool checkParamList(CMeshExtractor &engine, ParameterList &list, QString &message, const CheckOptions &options)
{
    // Resolving comes first, and a failure there ends the run before the engine is touched. Its
    // message is handed over without the prefix or a place.
    if (std::optional<resolve::ResolveFailure> unresolved = resolve::resolveList(list)) {
        message = unresolved->Message;
        return false;
    }
    const ExtractError error = engine.runCheck(list, options);
    if (error.ok())
        return true;
    message = Texts::compose(error, list, options);
    return false;
}

// Stops at the first failing mesh, in list order. An error with its default kind is returned when
// every mesh passes.
ExtractError checkPolygonIndexRange(const ParameterList &list)
{
    for (std::size_t m = 0; m < list.MeshParamSets.size(); ++m) {
        const PolygonDecode decoded = decodeMeshPolygons(list, static_cast<int>(m));
        const MeshParamSet &mesh = list.MeshParamSets[m];
        ExtractError error;
        // The place is set before any text is composed, since the message looks up the mesh name
        // through it.
        error.Where.Mesh = static_cast<int>(m);
        if (!decoded.ok()) {
            error.Kind = ErrorKind::MeshPolygonsCorrupted;
            error.Message = Texts::message(error, list);
            return error;
        }
        // Only the first indexCount entries are decoded; the decoded index of
        // an end mark e is ~e, never negative.
        const std::vector<std::int32_t> &indices = decoded.Indices;
        // A negative IndexCount is raised to 0 first; cast directly to std::size_t it would become
        // a huge number and no longer limit anything.
        const std::size_t valid = std::min(indices.size(), static_cast<std::size_t>(std::max(decoded.IndexCount, 0)));
        // A mesh without decoded indices passes. Without this line, the starting value 0 of the
        // maximum would count as an index and reject an empty mesh whose vertex count is 0.
        if (valid == 0)
            continue;
        std::int32_t highest = 0;
        for (std::size_t i = 0; i < valid; ++i) {
            const std::int32_t e = indices[i];
            // The complement recovers the index from an end mark: -1 is vertex 0 and -25 is vertex
            // 24. Unlike negation, it cannot overflow for the lowest 32-bit value.
            highest = std::max(highest, e >= 0 ? e : ~e);
        }
        // Valid indices run from 0 to VertexCount - 1, so with 24 vertices the entries 0, 5, -25
        // give a highest index of 24 and fail. Checking the maximum covers the whole mesh, and the
        // message reports that maximum rather than the first index out of range.
        if (static_cast<qint64>(highest) >= mesh.VertexCount) {
            error.Kind = ErrorKind::PolygonIndexOutOfRange;
            error.Detail = highest;
            error.Message = Texts::message(error, list);
            return error;
        }
    }
    return ExtractError();
}

// The result depends on the list alone, so the engine parameter has no name. On success `message`
// keeps its previous content.
bool checkPolygonIndexRange(CMeshExtractor &, ParameterList &list, QString &message)
{
    ExtractError error = checkPolygonIndexRange(list);
    if (error.ok())
        return true;
    message = std::move(error.Message);
    return false;
}
