// Statistics and parameter checks of CMeshExtractor.
//
// The checks stand between hand-typed parameters and the readers: every
// address, stride and count of a list is measured against its source file
// before anything is decoded, and the first fault ends the run with its code
// (the codes are listed in check_param_list.h).
//
// All size arithmetic is 64-bit. A run of n vertices of b bytes, s bytes
// apart, from address a fits its file of S bytes when a + b + s * (n - 1) <= S;
// with 32-bit int fields every term stays far below 2^63, so nothing wraps.
// Beyond the plain bounds the checks refuse what would make a reader or the
// decoder size an array from a count nothing vouches for:
//   - negative vertex counts, strides and bone counts, and element types
//     outside their kind's list (the stride code: no stride holds them);
//   - a mesh whose vertex sets add up to more than 2^31 - 1 vertices (27), an
//     implicit mesh whose generated index count would pass 2^31 - 1 (28), a
//     mesh with more than 2^31 - 1 skin influences (0x01000022);
//   - a mapping table in the source that the blend index reader will read,
//     even when a stale user table is also present (0x01000024/25);
//   - polygon sets whose decoded index count, or the mesh's running total of
//     it, would pass 2^31 - 1, and implicit polygon sets that would use more
//     vertices than the mesh has (0x02000000, the count is what is wrong);
//   - a negative polygon index address (0x02000002); encodings and index
//     types outside their lists (0x02000004, nothing can decode them);
//   - material group descriptions the resolver cannot follow safely: a group
//     range list that is not as long as its material ids or names an end
//     outside the set's polygons, and a set with no group type in a mesh that
//     has material groups (0x02000005);
//   - a texture map on a UV set the mesh has no label for (24);
//   - skeletons whose parent links form a cycle (20, like a bone that is its
//     own parent), and empty bone slots (21).
// Excess bytes of a polygon set take room only when the decoder skips them
// (HasExcessBytes with at least one count above 0).
#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "extract/corner_attributes.h"
#include "extract/vertex_layout.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <optional>

using namespace CheckCode;

namespace {

using VertexLayout::kMaxCount;

// Measures one source file: a regular file that opens for reading. Special
// files (pipes, devices) are refused, so measuring never blocks.
std::optional<qint64> measureFile(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.size();
}

// Where a vertex run fails against its file, as an offset from the
// attribute's base code: address, stride or run; nothing when it fits.
std::optional<std::uint32_t> runFault(qint64 address, bool known, qint64 bytes, qint64 stride, qint64 count,
                                      qint64 size)
{
    switch (VertexLayout::runFault(address, known, bytes, stride, count, size)) {
    case VertexLayout::RunFault::None: return std::nullopt;
    case VertexLayout::RunFault::AddressOutOfFile: return AddressOutOfFile;
    case VertexLayout::RunFault::StrideTooShort: return StrideTooShort;
    case VertexLayout::RunFault::RunTooLong: return RunTooLong;
    }
    return RunTooLong;
}

using VertexLayout::attributeAddress;
using VertexLayout::attributeStride;
using VertexLayout::blendAddress;

bool validIndexType(int type) { return type >= 0 && type <= 2; }

// One of the attributes with five codes (normal, tangent, binormal, texcoord,
// colour): missing record, relative address past the file, address, stride, run.
std::uint32_t checkAttribute(const VertexParamSet &set, const AttributeRecord *rec, std::uint32_t base,
                             AttributeKind kind, int components, qint64 size)
{
    if (!rec)
        return base + MissingRecord;
    if (set.RelativeAddress >= size)
        return base + RelativeAddressPastFile;
    const bool known = elementTypeOf(kind, rec->DataType).has_value();
    if (!rec->plainPerVertex()) {
        // Values per corner, in an array of their own, or with spread
        // components: the address and type here, the whole run against the
        // decoded polygons once they are known (checkMappedAttributes).
        if (attributeAddress(set, *rec) < 0 || attributeAddress(set, *rec) >= size)
            return base + AddressOutOfFile;
        if (!known || attributeStride(set, *rec) < 0)
            return base + StrideTooShort;
        return Ok;
    }
    const qint64 bytes = bytesPerVertex(kind, rec->DataType, components);
    if (const auto fault =
            runFault(attributeAddress(set, *rec), known, bytes, attributeStride(set, *rec), set.VertexCount, size))
        return base + *fault;
    return Ok;
}

// Blend weights and indices: address, stride, run (their codes have no
// relative address step, and they always use the record's own stride).
std::uint32_t checkBlendRun(const VertexParamSet &set, const AttributeRecord &rec, std::uint32_t base, bool known,
                            qint64 width, qint64 size)
{
    const qint64 bytes = width * set.PerVertexBoneCount;
    if (const auto fault = runFault(blendAddress(set, rec), known, bytes, rec.Stride, set.VertexCount, size))
        return base + *fault - 1;  // AddressOutOfFile is base + 1, and so on
    return Ok;
}

}  // namespace

bool CMeshExtractor::buildStatistics(ParameterList &list)
{
    m_stats.InfluenceCounts.assign(list.MeshParamSets.size(), 0);
    bool anySkinned = false;
    for (std::size_t m = 0; m < list.MeshParamSets.size(); ++m) {
        MeshParamSet &mesh = list.MeshParamSets[m];
        computeDerivedCounts(mesh);
        if (!mesh.HasSkinningInfo)
            continue;
        anySkinned = true;
        qint64 influences = 0;
        for (const VertexParamSet &set : mesh.VertexParamSets)
            influences += static_cast<qint64>(set.VertexCount) * set.PerVertexBoneCount;
        // Out-of-range totals are refused by checkMesh; the figure only has to stay representable.
        m_stats.InfluenceCounts[m] = static_cast<int>(std::clamp<qint64>(influences, 0, kMaxCount));
    }
    m_stats.HasSkeleton = !list.BoneNodeList.empty();
    m_stats.ExportSkin = m_stats.HasSkeleton && anySkinned;
    m_stats.HasTextures = std::any_of(list.Materials.begin(), list.Materials.end(), [](const MaterialInfo &material) {
        return material.DiffuseMap.has_value() || material.NormalMap.has_value();
    });
    m_stats.NeedsDefaultMaterial = std::any_of(list.MeshParamSets.begin(), list.MeshParamSets.end(),
                                         [](const MeshParamSet &mesh) { return !mesh.HasMaterialGroups; });
    m_stats.MaterialUVLabels.resize(list.Materials.size());
    return true;
}

std::uint32_t CMeshExtractor::measureSources(const ParameterList &list)
{
    m_stats.SourceAvailable.fill(false);
    m_stats.SourceSize.fill(0);
    if (!list.IsMultiSource) {
        const std::optional<qint64> size = measureFile(list.SharedSource);
        if (!size)
            return SharedSourceNotFound;
        m_stats.SourceAvailable.fill(true);
        m_stats.SourceSize.fill(*size);
        return Ok;
    }
    for (int slot = 0; slot < kSourceCount; ++slot) {
        const QString &name = list.SourceFiles[static_cast<std::size_t>(slot)];
        if (name.isEmpty())
            continue;
        const std::optional<qint64> size = measureFile(name);
        if (!size)
            return SourceNotFoundBase + static_cast<std::uint32_t>(slot);
        m_stats.SourceAvailable[static_cast<std::size_t>(slot)] = true;
        m_stats.SourceSize[static_cast<std::size_t>(slot)] = *size;
    }
    return Ok;
}

std::uint32_t CMeshExtractor::checkMesh(ParameterList &list, int meshIndex, bool allowFewVertices,
                                        bool allowMissingRecords, bool allowPartialTriangles)
{
    // A caller's mistake; no mesh is a mesh without vertices.
    if (meshIndex < 0 || static_cast<std::size_t>(meshIndex) >= list.MeshParamSets.size())
        return InvalidVertexCount;
    MeshParamSet &mesh = list.MeshParamSets[static_cast<std::size_t>(meshIndex)];
    const auto available = [this](SourceSlot slot) { return m_stats.SourceAvailable[slotIndex(slot)]; };
    const auto sizeOf = [this](SourceSlot slot) { return m_stats.SourceSize[slotIndex(slot)]; };

    // 1. Sources.
    if (!mesh.IsImplicit && !available(SourceSlot::PolygonVertexIndex))
        return SourceUnavailableBase + slotIndex(SourceSlot::PolygonVertexIndex);
    if (!available(SourceSlot::Position) && !allowMissingRecords)
        return SourceUnavailableBase + slotIndex(SourceSlot::Position);
    const std::pair<bool, SourceSlot> needed[] = {
        {mesh.HasNormal, SourceSlot::Normal},       {mesh.HasTangent, SourceSlot::Tangent},
        {mesh.HasBinormal, SourceSlot::Binormal},   {mesh.HasTexcoord, SourceSlot::Texcoord},
        {mesh.HasColor, SourceSlot::Color},         {mesh.HasSkinningInfo, SourceSlot::BlendWeight},
        {mesh.HasSkinningInfo, SourceSlot::BlendIndex},
    };
    for (const auto &[wanted, slot] : needed)
        if (wanted && !available(slot))
            return SourceUnavailableBase + slotIndex(slot);

    // 2. Vertex counts, taken afresh from the sets (the decoder sizes its
    // array with the estimates). The sets must add up to a count the arrays
    // can hold, whatever the caller relaxes.
    computeDerivedCounts(mesh);
    qint64 vertexTotal = 0;
    for (const VertexParamSet &set : mesh.VertexParamSets) {
        if (set.VertexCount < 0)
            return InvalidVertexCount;
        vertexTotal += set.VertexCount;
    }
    if (vertexTotal > kMaxCount || mesh.VertexCount < 0)
        return InvalidVertexCount;
    if (mesh.VertexCount < 3 && !allowFewVertices)
        return InvalidVertexCount;
    if (mesh.IsImplicit) {
        const qint64 n = mesh.VertexCount;
        const bool strip = mesh.ImplicitStorageMethod == ImplicitStorageMethod::TriangleStrip;
        const qint64 generated = strip ? 3 * n - 6 : (n + 2) / 3 * 3;
        if (n < 3 || generated > kMaxCount)
            return InvalidImplicitVertexCount;
        if (!strip && n % 3 != 0 && !allowPartialTriangles)
            return InvalidImplicitVertexCount;
    }

    // 3. Vertex sets.
    qint64 influenceTotal = 0;
    for (std::size_t s = 0; s < mesh.VertexParamSets.size(); ++s) {
        const VertexParamSet &set = mesh.VertexParamSets[s];
        m_errorLocation.Set = static_cast<int>(s);
        if (set.RelativeAddress < 0)
            return InvalidRelativeAddress;

        if (set.PositionRec) {
            const qint64 size = sizeOf(SourceSlot::Position);
            if (const std::uint32_t code =
                    checkAttribute(set, &*set.PositionRec, PositionBase, AttributeKind::Position, 3, size))
                return code;
            if (set.BoundingConstraint &&
                (set.BoundingBoxAddress < 0 || set.BoundingBoxAddress > size - 24))
                return InvalidBoundingBoxAddress;
        } else if (!allowMissingRecords) {
            return PositionBase + MissingRecord;
        }

        const auto optionalRec = [](const std::optional<AttributeRecord> &rec) {
            return rec ? &*rec : nullptr;
        };
        if (mesh.HasNormal)
            if (const std::uint32_t code = checkAttribute(set, optionalRec(set.NormalRec), NormalBase,
                                                          AttributeKind::Tbn, 3, sizeOf(SourceSlot::Normal)))
                return code;
        if (mesh.HasTangent)
            if (const std::uint32_t code = checkAttribute(set, optionalRec(set.TangentRec), TangentBase,
                                                          AttributeKind::Tbn, 3, sizeOf(SourceSlot::Tangent)))
                return code;
        if (mesh.HasBinormal)
            if (const std::uint32_t code = checkAttribute(set, optionalRec(set.BinormalRec), BinormalBase,
                                                          AttributeKind::Tbn, 3, sizeOf(SourceSlot::Binormal)))
                return code;

        if (mesh.HasTexcoord) {
            for (int u = 0; u < mesh.UVSetCount; ++u) {
                m_errorLocation.UV = u;
                const AttributeRecord *rec = static_cast<std::size_t>(u) < set.TexcoordRecs.size()
                                                 ? &set.TexcoordRecs[static_cast<std::size_t>(u)]
                                                 : nullptr;
                if (const std::uint32_t code = checkAttribute(set, rec, TexcoordBase, AttributeKind::Texcoord, 2,
                                                              sizeOf(SourceSlot::Texcoord)))
                    return code;
            }
        }

        if (mesh.HasColor)
            if (const std::uint32_t code =
                    checkAttribute(set, optionalRec(set.ColorRec), ColorBase, AttributeKind::Color,
                                   mesh.HasAlphaChannel ? 4 : 3, sizeOf(SourceSlot::Color)))
                return code;

        if (mesh.HasSkinningInfo) {
            if (set.BlendWeightRec) {
                const AttributeRecord &rec = *set.BlendWeightRec;
                const std::optional<ElementType> type = elementTypeOf(AttributeKind::BlendWeight, rec.DataType);
                if (const std::uint32_t code =
                        checkBlendRun(set, rec, BlendWeightBase, type.has_value(), type ? elementWidth(*type) : 0,
                                      sizeOf(SourceSlot::BlendWeight)))
                    return code;
            } else if (!set.HasImplicitWeight && !allowMissingRecords) {
                return BlendWeightBase;
            }

            const qint64 blendIndexSize = sizeOf(SourceSlot::BlendIndex);
            if (set.BlendIndexRec) {
                const AttributeRecord &rec = *set.BlendIndexRec;
                const bool known = validIndexType(rec.DataType);
                const qint64 width = known ? indexTypeWidth(static_cast<IndexType>(rec.DataType)) : 0;
                if (const std::uint32_t code =
                        checkBlendRun(set, rec, BlendIndexBase, known, width, blendIndexSize))
                    return code;
            } else if (!allowMissingRecords) {
                return BlendIndexBase;
            }
            // The influence arrays of the mesh are 32-bit counted.
            influenceTotal += static_cast<qint64>(set.VertexCount) * std::max(set.PerVertexBoneCount, 0);
            if (influenceTotal > kMaxCount)
                return BlendIndexBase + 3;

            // The user's table when there is one; the table in the source
            // whenever the blend index reader will read it.
            if (!set.MappingBoneIndices.empty()) {
                for (int index : set.MappingBoneIndices)
                    if (index < 0 || index > 65535)
                        return InvalidMappingBoneIndex;
            }
            const bool readsTable = set.HasBoneIndexMapping && !set.UseUserDefinedIndices;
            if (set.MappingBoneIndexRec && (set.MappingBoneIndices.empty() || readsTable)) {
                const IndexStreamRecord &table = *set.MappingBoneIndexRec;
                if (table.Address < 0 || table.Address >= blendIndexSize)
                    return InvalidMappingAddress;
                const qint64 width = indexTypeWidth(table.DataType);
                if (width == 0 || table.Count < 0 ||
                    static_cast<qint64>(table.Address) + static_cast<qint64>(table.Count) * width > blendIndexSize)
                    return InvalidMappingCount;
            }
        }
    }

    // 4. Polygon sets.
    const qint64 indexSourceSize = sizeOf(SourceSlot::PolygonVertexIndex);
    qint64 decodedTotal = 0;
    for (std::size_t s = 0; s < mesh.PolygonParamSets.size(); ++s) {
        const PolygonParamSet &set = mesh.PolygonParamSets[s];
        m_errorLocation.Set = static_cast<int>(s);
        const qint64 count = set.PolygonVertexIndexCount;
        if (count < 3)
            return InvalidPolygonIndexCount;
        if (set.Encoding == PolygonEncoding::Triangle && count % 3 != 0)
            return PolygonCountNotTriangles;
        const int encoding = static_cast<int>(set.Encoding);
        if (encoding < 0 || encoding > 2)
            return PolygonDataCorrupted;
        const bool strip = set.Encoding == PolygonEncoding::TriangleStrip;
        decodedTotal += strip ? 3 * count - 6 : count;
        if (decodedTotal > kMaxCount)
            return InvalidPolygonIndexCount;
        if (set.IsImplicit) {
            // Consecutive vertices of this mesh; there cannot be more of them than it has.
            if (count > mesh.VertexCount)
                return InvalidPolygonIndexCount;
            continue;
        }
        if (!validIndexType(static_cast<int>(set.DataType)))
            return PolygonDataCorrupted;
        if (set.Address < 0 || set.Address >= indexSourceSize)
            return InvalidPolygonIndexAddress;
        // Excess bytes count only when the decoder skips them.
        const bool excess = set.HasExcessBytes &&
                            std::any_of(set.ExcessBytes.begin(), set.ExcessBytes.end(), [](int e) { return e > 0; });
        const qint64 w = indexTypeWidth(set.DataType);
        const qint64 e0 = excess ? set.ExcessBytes[0] : 0;
        const qint64 e1 = excess ? set.ExcessBytes[1] : 0;
        const qint64 e2 = excess ? set.ExcessBytes[2] : 0;
        const qint64 need = set.Encoding == PolygonEncoding::Triangle ? count * (3 * w + e0 + e1 + e2) / 3 - e2
                                                                       : count * (w + e0) - e0;
        if (set.Address + need > indexSourceSize)
            return PolygonIndexFileTooSmall;
    }

    // 5. Decode.
    const std::optional<PolygonDecode> decode = decodeMeshPolygons(list, meshIndex);
    if (!decode)
        return PolygonDataCorrupted;
    // The checked list carries the decoded counts.
    storeDecodedCounts(list.MeshParamSets[static_cast<std::size_t>(meshIndex)], *decode);
    const std::vector<std::int32_t> *corners = &decode->Indices;
    const int cornerCount = decode->IndexCount;

    // 5a. Attributes per corner or with their own index stream, against the
    // decoded corners.
    if (meshHasMappedAttributes(mesh))
        if (const std::uint32_t code = checkMappedAttributes(
                list, meshIndex, corners->data(),
                std::min(corners->size(), static_cast<std::size_t>(std::max(cornerCount, 0)))))
            return code;

    if (!mesh.HasMaterialGroups)
        return Ok;

    // 6. Material group descriptions against the decoded counts.
    for (std::size_t s = 0; s < mesh.PolygonParamSets.size(); ++s) {
        const PolygonParamSet &set = mesh.PolygonParamSets[s];
        m_errorLocation.Set = static_cast<int>(s);
        const qint64 decoded = set.DecodedPolygonCount;
        switch (set.MaterialGroupInfoType) {
        case MaterialGroupInfoType::ByPolygonRange: {
            const std::size_t groups = set.MaterialIDs.size();
            if (groups == 0 || set.PolygonRange.size() != groups)
                return InconsistentMaterialGroups;
            // Every end must lie in the set, or the groups would spill into the next set's polygons.
            for (std::size_t g = 0; g + 1 < groups; ++g)
                if (set.PolygonRange[g] < 0 || set.PolygonRange[g] > decoded)
                    return InconsistentMaterialGroups;
            const qint64 lastEnd = set.PolygonRange[groups - 1];
            if (lastEnd != decoded && !(groups == 1 && lastEnd == 1))
                return LastRangeMismatch;
            break;
        }
        case MaterialGroupInfoType::ByPolygonMaterialIndex: {
            if (!set.PolygonMaterialIndex)
                return InconsistentMaterialGroups;
            const IndexStreamRecord &stream = *set.PolygonMaterialIndex;
            if (stream.Count != decoded)
                return MaterialIndexCountMismatch;
            if (stream.Address < 0 || stream.Address >= indexSourceSize)
                return InvalidMaterialIndexAddress;
            const qint64 width = indexTypeWidth(stream.DataType);
            if (width == 0)
                return InconsistentMaterialGroups;
            if (static_cast<qint64>(stream.Address) + stream.Count * width > indexSourceSize)
                return MaterialIndexFileTooSmall;
            break;
        }
        default:
            // A set without a group would leave its polygons without a material.
            return InconsistentMaterialGroups;
        }
    }

    // 7. The materials the mesh uses, and the UV sets their maps name.
    std::vector<int> used;
    if (!resolveMaterialGroups(list, meshIndex, nullptr, &used))
        return InconsistentMaterialGroups;
    if (m_stats.MaterialUVLabels.size() < list.Materials.size())
        m_stats.MaterialUVLabels.resize(list.Materials.size());
    for (int id : used) {
        m_errorLocation.Material = id;
        if (id < 0 || static_cast<std::size_t>(id) >= list.Materials.size())
            return InvalidMaterialIndex;
        const MaterialInfo &material = list.Materials[static_cast<std::size_t>(id)];
        MaterialUVLabel &labels = m_stats.MaterialUVLabels[static_cast<std::size_t>(id)];
        const std::pair<const std::optional<TextureMapInfo> *, QString *> channels[] = {
            {&material.DiffuseMap, &labels.Diffuse},
            {&material.NormalMap, &labels.Normal},
        };
        for (int channel = 0; channel < 2; ++channel) {
            const std::optional<TextureMapInfo> &map = *channels[channel].first;
            if (!map || map->UVSet <= 0)
                continue;
            m_errorLocation.UV = map->UVSet;
            m_errorLocation.Channel = channel;
            // A UV set without a label is not a UV set the mesh can name.
            if (map->UVSet >= mesh.UVSetCount || map->UVSet >= mesh.UVSetLabels.size())
                return UVSetOutOfRange;
            const QString &meshLabel = mesh.UVSetLabels[map->UVSet];
            QString &label = *channels[channel].second;
            if (label.isEmpty())
                label = meshLabel;
            else if (label != meshLabel)
                return UVSetLabelConflict;
        }
    }
    return Ok;
}

std::uint32_t CMeshExtractor::checkMappedAttributes(const ParameterList &list, int meshIndex,
                                                   const std::int32_t *corners, std::size_t cornerCount)
{
    const MeshParamSet &mesh = list.MeshParamSets[static_cast<std::size_t>(meshIndex)];
    for (const AttributeRoleTraits &traits : attributeRoleTable()) {
        const int sets = traits.Role == AttributeRole::Texcoord ? std::max(mesh.UVSetCount, 0) : 1;
        for (int u = 0; u < sets; ++u) {
            if (!roleIsMapped(mesh, traits.Role, u))
                continue;
            m_errorLocation.Set = 0;
            if (traits.Role == AttributeRole::Texcoord)
                m_errorLocation.UV = u;
            const AttributeRead read = readAttribute(list, meshIndex, traits.Role, u, corners, cornerCount, false);
            m_errorLocation.Index = read.Index;
            switch (read.Fault) {
            case AttributeFault::None: break;
            case AttributeFault::NeedsOneVertexSet: return traits.MappedBase + MappedNeedsOneVertexSet;
            case AttributeFault::NeedsOnePolygonSet: return traits.MappedBase + MappedNeedsOnePolygonSet;
            case AttributeFault::AddressOutOfFile: return traits.MappedBase + MappedAddressOutOfFile;
            case AttributeFault::RunPastFile: return traits.MappedBase + MappedRunPastFile;
            case AttributeFault::IndexStreamOutOfFile: return traits.MappedBase + MappedIndexStreamOutOfFile;
            case AttributeFault::IndexPastArray: return traits.MappedBase + MappedIndexPastArray;
            case AttributeFault::StrideZero: return traits.MappedBase + MappedStrideZero;
            case AttributeFault::StrideTooShort: return traits.MappedBase + MappedRunPastFile;
            case AttributeFault::NotPresent:
            case AttributeFault::Unreadable: return SourceUnavailableBase + slotIndex(traits.Slot);
            }
        }
    }
    return Ok;
}

std::uint32_t CMeshExtractor::checkBones(const ParameterList &list)
{
    const std::size_t n = list.BoneNodeList.size();
    std::vector<bool> seen(n, false);
    std::vector<int> slotOfNode(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        m_errorLocation.Bone = static_cast<int>(i);
        const std::optional<BoneNode> &node = list.BoneNodeList[i];
        // An empty slot is a node index nobody holds.
        if (!node)
            return InvalidBoneIndex;
        const qint64 p = node->ParentIndex;
        const qint64 k = node->NodeIndex;
        if (p < -1 || p >= static_cast<qint64>(n) || p == k)
            return InvalidParentBone;
        if (k < 0 || k >= static_cast<qint64>(n))
            return InvalidBoneIndex;
        if (seen[static_cast<std::size_t>(k)])
            return DuplicateBoneIndex;
        seen[static_cast<std::size_t>(k)] = true;
        slotOfNode[static_cast<std::size_t>(k)] = static_cast<int>(i);
    }

    // Node indices are now exactly 0 .. n-1 and every parent is one of them.
    // A longer loop of parents is as wrong as a bone being its own parent: the
    // hierarchy written from it would have no root. Each walk goes up until it
    // meets a bone already settled, so the whole pass is linear.
    enum : unsigned char { Unvisited, OnPath, Settled };
    std::vector<unsigned char> state(n, Unvisited);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t slot = i;
        std::vector<std::size_t> path;
        while (state[slot] == Unvisited) {
            state[slot] = OnPath;
            path.push_back(slot);
            const int parent = list.BoneNodeList[slot]->ParentIndex;
            if (parent < 0)
                break;
            slot = static_cast<std::size_t>(slotOfNode[static_cast<std::size_t>(parent)]);
            if (state[slot] == OnPath) {
                m_errorLocation.Bone = static_cast<int>(slot);
                return InvalidParentBone;
            }
        }
        for (std::size_t visited : path)
            state[visited] = Settled;
    }
    return Ok;
}

std::uint32_t CMeshExtractor::checkParams(ParameterList &list, bool allowFewVertices, bool allowMissingRecords,
                                          bool allowPartialTriangles)
{
    if (const std::uint32_t code = measureSources(list))
        return code;
    for (std::size_t m = 0; m < list.MeshParamSets.size(); ++m) {
        m_errorLocation.Mesh = static_cast<int>(m);
        if (const std::uint32_t code =
                checkMesh(list, static_cast<int>(m), allowFewVertices, allowMissingRecords, allowPartialTriangles))
            return code;
    }
    return checkBones(list);
}
