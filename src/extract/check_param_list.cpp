#include "extract/check_param_list.h"

#include "resolve/resolve_list.h"
#include "extract/corner_attributes.h"

#include <QCoreApplication>

#include <algorithm>

using namespace CheckCode;

namespace {

// The texts of the checks belong to the main window, which shows them; this
// class only lends its translation context.
class Texts {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    // The five texts of an attribute's record, relative address, address,
    // stride and run checks, with the attribute's word in place of %1.
    static QString attribute(std::uint32_t step, const char *word)
    {
        const QString what = tr(word);
        switch (step) {
        case MissingRecord: return tr("Missing %1 record!").arg(what);
        case RelativeAddressPastFile: return tr("Invalid relative address for %1!").arg(what);
        case AddressOutOfFile: return tr("Invalid %1 address!").arg(what);
        case StrideTooShort: return tr("Invalid %1 stride!").arg(what);
        case RunTooLong: return tr("Invalid vertex count for %1!").arg(what);
        default: return QString();
        }
    }

    // The texts of an attribute stored per corner or with its own index stream.
    static QString mapped(std::uint32_t step, const AttributeRoleTraits &traits, const ErrorLocation &location,
                          const ParameterList &list)
    {
        const QString what = tr(traits.Word);
        switch (step) {
        case MappedNeedsOneVertexSet: return tr("Per-corner %1 data needs a mesh of one vertex set!").arg(what);
        case MappedNeedsOnePolygonSet:
            return tr("Indexed %1 data needs a mesh of one polygon set read from the file!").arg(what);
        case MappedAddressOutOfFile: return tr("Invalid %1 address!").arg(tr("per-corner %1").arg(what));
        case MappedRunPastFile:
            return tr("File too small for required size of %1 data!").arg(tr("per-corner %1").arg(what));
        case MappedIndexStreamOutOfFile:
            return tr("File too small for required size of %1 data!").arg(tr("%1 index stream").arg(what));
        case MappedStrideZero: return tr("Invalid %1 stride!").arg(tr("per-corner %1").arg(what));
        case MappedIndexPastArray: {
            qint64 count = -1;
            if (location.Mesh >= 0 && static_cast<std::size_t>(location.Mesh) < list.MeshParamSets.size()) {
                const MeshParamSet &mesh = list.MeshParamSets[static_cast<std::size_t>(location.Mesh)];
                if (!mesh.VertexParamSets.empty())
                    if (const AttributeRecord *rec =
                            attributeRecord(mesh.VertexParamSets.front(), traits.Role, std::max(location.UV, 0)))
                        count = rec->Count;
            }
            return tr("Invalid %1 index(%2) in data, past the %3 values!")
                .arg(what, QString::number(location.Index), QString::number(count));
        }
        default: return QString();
        }
    }

    static QString sourceWord(int slot, bool capital)
    {
        switch (static_cast<SourceSlot>(slot)) {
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

    static QString channel(int channel) { return channel == 1 ? tr("normal channel") : tr("diffuse channel"); }

    static QString message(std::uint32_t code, const ErrorLocation &location, const ParameterList &list);
    static QString compose(std::uint32_t code, const ErrorLocation &location, const ParameterList &list,
                           const CheckOptions &options);
    static QString indexOutOfRange(const QString &mesh, std::int32_t index, int vertexCount)
    {
        return tr("Mesh \"%1\": polygon vertex index %2 is out of range (vertex count %3)!")
            .arg(mesh, QString::number(index), QString::number(vertexCount));
    }
    static QString corruptedMesh(const QString &mesh)
    {
        return tr("Mesh \"%1\": %2").arg(mesh, tr("The polygon data is corrupted!"));
    }
};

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

// Attributes with the five codes from their base, and the words that name them.
struct AttributeCodes {
    std::uint32_t base;
    const char *word;
};
const AttributeCodes kAttributeCodes[] = {
    {PositionBase, QT_TRANSLATE_NOOP("MainWindow", "position")},
    {NormalBase, QT_TRANSLATE_NOOP("MainWindow", "normal")},
    {TangentBase, QT_TRANSLATE_NOOP("MainWindow", "tangent")},
    {BinormalBase, QT_TRANSLATE_NOOP("MainWindow", "binormal")},
    {ColorBase, QT_TRANSLATE_NOOP("MainWindow", "color")},
    {TexcoordBase, QT_TRANSLATE_NOOP("MainWindow", "texcoord")},
};
// Blend weights and indices: missing record, address, stride, run.
const AttributeCodes kBlendCodes[] = {
    {BlendWeightBase, QT_TRANSLATE_NOOP("MainWindow", "blend weight")},
    {BlendIndexBase, QT_TRANSLATE_NOOP("MainWindow", "blend index")},
};

QString Texts::message(std::uint32_t code, const ErrorLocation &location, const ParameterList &list)
{
    if (code == SharedSourceNotFound)
        return tr("Source data file is not found!");
    if (code >= SourceNotFoundBase && code < SourceNotFoundBase + kSourceCount)
        return tr("%1 data file is not found!").arg(sourceWord(static_cast<int>(code - SourceNotFoundBase), true));
    if (code >= SourceUnavailableBase && code < SourceUnavailableBase + kSourceCount)
        return tr("Invalid %1 source!").arg(sourceWord(static_cast<int>(code - SourceUnavailableBase), false));

    switch (code) {
    case InvalidParentBone: return tr("Invalid parent bone index of bone [%1]!").arg(boneName(list, location.Bone));
    case InvalidBoneIndex: return tr("Invalid bone index!");
    case DuplicateBoneIndex: return tr("Duplicate bone index!");
    case InvalidMaterialIndex: return tr("Invalid polygon material index(%1) in data!").arg(location.Material);
    case UVSetOutOfRange:
        return tr("Out of range UV set(%1) bound to material[%2] at %3!")
            .arg(QString::number(location.UV), materialName(list, location.Material), channel(location.Channel));
    case UVSetLabelConflict:
        return tr("Conflicting label of UV set(%1) bound to material[%2] at %3!")
            .arg(QString::number(location.UV), materialName(list, location.Material), channel(location.Channel));
    case InvalidVertexCount: return tr("Invalid vertex count!");
    case InvalidImplicitVertexCount: return tr("Invalid vertex count for %1!").arg(tr("implicit storage"));
    case InvalidRelativeAddress: return tr("Invalid %1 address!").arg(tr("relative"));
    case InvalidBoundingBoxAddress: return tr("Invalid %1 address!").arg(tr("position BBox"));
    case InvalidMappingBoneIndex: return tr("Invalid mapping bone index!");
    case InvalidMappingAddress: return tr("Invalid %1 address!").arg(tr("mapping bone index"));
    case InvalidMappingCount: return tr("Invalid %1 count!").arg(tr("mapping bone index"));
    case InvalidPolygonIndexCount: return tr("Invalid %1 count!").arg(tr("polygon vertex index"));
    case PolygonCountNotTriangles: return tr("Polygon vertex index count not evenly divisible by 3!");
    case InvalidPolygonIndexAddress: return tr("Invalid %1 address!").arg(tr("polygon vertex index"));
    case PolygonIndexFileTooSmall:
        return tr("File too small for required size of %1 data!").arg(tr("polygon vertex index"));
    case PolygonDataCorrupted: return tr("The polygon data is corrupted!");
    case InconsistentMaterialGroups: return tr("Inconsistent material group info!");
    case LastRangeMismatch: return tr("The last material group range does not match with actual polygon count!");
    case MaterialIndexCountMismatch:
        return tr("Polygon material index count does not match with actual polygon count!");
    case InvalidMaterialIndexAddress: return tr("Invalid %1 address!").arg(tr("polygon material index"));
    case MaterialIndexFileTooSmall:
        return tr("File too small for required size of %1 data!").arg(tr("polygon material index"));
    default: break;
    }

    for (const AttributeCodes &a : kAttributeCodes)
        if (code >= a.base && code <= a.base + RunTooLong)
            return attribute(code - a.base, a.word);
    for (const AttributeRoleTraits &traits : attributeRoleTable())
        if (code >= traits.MappedBase && code < traits.MappedBase + MappedCodeCount)
            return mapped(code - traits.MappedBase, traits, location, list);
    for (const AttributeCodes &b : kBlendCodes)
        if (code >= b.base && code <= b.base + 3)
            return attribute(code == b.base ? MissingRecord : code - b.base + 1, b.word);

    return tr("Unknown check failure (code 0x%1)!").arg(code, 8, 16, QLatin1Char('0'));
}

QString Texts::compose(std::uint32_t code, const ErrorLocation &location, const ParameterList &list,
                       const CheckOptions &options)
{
    QString text = tr("Error occured while checking params");
    if (!options.hideMesh)
        text += tr(", mesh %1").arg(location.Mesh);
    if (code >= 0x00010000u) {
        // Only vertex and polygon set codes lie above 0x00FFFFFF.
        const bool hidden = code < 0x01000000u ? options.hideVertexSet : options.hideSet;
        if (!hidden)
            text += tr(", set %1").arg(location.Set);
    }
    if (code >= 0x01010000u && code <= 0x01FFFFFFu && !options.hideUV)
        text += tr(", uv %1").arg(location.UV);
    text += tr(":\n");
    text += message(code, location, list);
    return text;
}

}  // namespace

QString checkCodeMessage(std::uint32_t code, const ErrorLocation &location, const ParameterList &list)
{
    return Texts::message(code, location, list);
}

QString composeCheckMessage(std::uint32_t code, const ErrorLocation &location, const ParameterList &list,
                            const CheckOptions &options)
{
    return Texts::compose(code, location, list, options);
}

bool checkParamList(CMeshExtractor &engine, ParameterList &list, QString &message, const CheckOptions &options)
{
    if (std::optional<resolve::ResolveFailure> unresolved = resolve::resolveList(list)) {
        message = unresolved->Message;
        return false;
    }
    engine.reset();
    engine.buildStatistics(list);
    const std::uint32_t code =
        engine.checkParams(list, options.allowFewVertices, options.allowMissingRecords, options.allowPartialTriangles);
    if (code == Ok)
        return true;
    message = Texts::compose(code, engine.errorLocation(), list, options);
    return false;
}

bool checkPolygonIndexRange(CMeshExtractor &, ParameterList &list, QString &message)
{
    for (std::size_t m = 0; m < list.MeshParamSets.size(); ++m) {
        const std::optional<PolygonDecode> decoded = decodeMeshPolygons(list, static_cast<int>(m));
        const MeshParamSet &mesh = list.MeshParamSets[m];
        if (!decoded) {
            message = Texts::corruptedMesh(mesh.MeshName);
            return false;
        }
        // Only the first indexCount entries are decoded; the decoded index of
        // an end mark e is ~e, never negative.
        const std::vector<std::int32_t> &indices = decoded->Indices;
        const std::size_t valid = std::min(indices.size(), static_cast<std::size_t>(std::max(decoded->IndexCount, 0)));
        if (valid == 0)
            continue;
        std::int32_t highest = 0;
        for (std::size_t i = 0; i < valid; ++i) {
            const std::int32_t e = indices[i];
            highest = std::max(highest, e >= 0 ? e : ~e);
        }
        if (static_cast<qint64>(highest) >= mesh.VertexCount) {
            message = Texts::indexOutOfRange(mesh.MeshName, highest, mesh.VertexCount);
            return false;
        }
    }
    return true;
}
