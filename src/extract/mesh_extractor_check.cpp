// Statistics and parameter checks, and CMeshExtractor's check operations
// over them.
//
// The checks stand between hand-typed parameters and the readers: every
// address, stride and count of a list is measured against its source file
// before anything is decoded, and the first fault ends the run with an
// ExtractError that says what and where (the engine's codes of each are in
// check_param_list.h). The checks keep nothing between calls: the statistics
// of a run are the caller's value.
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
#include <tuple>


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

// Where a vertex run fails against its file; None when it fits.
ErrorKind runFault(qint64 address, bool known, qint64 bytes, qint64 stride, qint64 count, qint64 size)
{
    switch (VertexLayout::runFault(address, known, bytes, stride, count, size)) {
    case VertexLayout::RunFault::None: return ErrorKind::None;
    case VertexLayout::RunFault::AddressOutOfFile: return ErrorKind::AddressOutOfFile;
    case VertexLayout::RunFault::StrideTooShort: return ErrorKind::StrideTooShort;
    case VertexLayout::RunFault::RunTooLong: return ErrorKind::RunTooLong;
    }
    return ErrorKind::RunTooLong;
}

using VertexLayout::attributeAddress;
using VertexLayout::attributeStride;
using VertexLayout::blendAddress;

bool validIndexType(int type) { return type >= 0 && type <= 2; }

// One of the attributes with a record per vertex set (normal, tangent,
// binormal, texcoord, colour, position): missing record, relative address
// past the file, address, stride, run.
ErrorKind checkAttribute(const VertexParamSet &set, const AttributeRecord *rec, AttributeKind kind, int components,
                         qint64 size)
{
    if (!rec)
        return ErrorKind::MissingRecord;
    if (set.RelativeAddress >= size)
        return ErrorKind::RelativeAddressPastFile;
    const bool known = elementTypeOf(kind, rec->DataType).has_value();
    if (!rec->plainPerVertex()) {
        // Values per corner, in an array of their own, or with spread
        // components: the address and type here, the whole run against the
        // decoded polygons once they are known (checkListMappedAttributes).
        if (attributeAddress(set, *rec) < 0 || attributeAddress(set, *rec) >= size)
            return ErrorKind::AddressOutOfFile;
        if (!known || attributeStride(set, *rec) < 0)
            return ErrorKind::StrideTooShort;
        return ErrorKind::None;
    }
    const qint64 bytes = bytesPerVertex(kind, rec->DataType, components);
    return runFault(attributeAddress(set, *rec), known, bytes, attributeStride(set, *rec), set.VertexCount, size);
}

// Blend weights and indices: address, stride, run (they always use the
// record's own stride).
ErrorKind checkBlendRun(const VertexParamSet &set, const AttributeRecord &rec, bool known, qint64 width, qint64 size)
{
    const qint64 bytes = width * set.PerVertexBoneCount;
    return runFault(blendAddress(set, rec), known, bytes, rec.Stride, set.VertexCount, size);
}

}  // namespace

CheckStatistics gatherStatistics(ParameterList &list, double unitDivisor)
{
    CheckStatistics m_stats;
    m_stats.UnitDivisor = unitDivisor;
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
    return m_stats;
}

ExtractError measureListSources(const ParameterList &list, CheckStatistics &m_stats)
{
    m_stats.SourceAvailable.fill(false);
    m_stats.SourceSize.fill(0);
    if (!list.IsMultiSource) {
        const std::optional<qint64> size = measureFile(list.SharedSource);
        if (!size)
            return ExtractError::of(ErrorKind::SharedSourceNotFound);
        m_stats.SourceAvailable.fill(true);
        m_stats.SourceSize.fill(*size);
        return ExtractError();
    }
    for (int slot = 0; slot < kSourceCount; ++slot) {
        const QString &name = list.SourceFiles[static_cast<std::size_t>(slot)];
        if (name.isEmpty())
            continue;
        const std::optional<qint64> size = measureFile(name);
        if (!size)
            return ExtractError::of(ErrorKind::SourceNotFound, static_cast<SourceSlot>(slot));
        m_stats.SourceAvailable[static_cast<std::size_t>(slot)] = true;
        m_stats.SourceSize[static_cast<std::size_t>(slot)] = *size;
    }
    return ExtractError();
}

ExtractError checkListMesh(ParameterList &list, int meshIndex, CheckStatistics &m_stats, const CheckOptions &options)
{
    const bool allowFewVertices = options.allowFewVertices;
    const bool allowMissingRecords = options.allowMissingRecords;
    const bool allowPartialTriangles = options.allowPartialTriangles;
    // Where the check stands; a failure is reported there.
    ErrorLocation where;
    where.Mesh = meshIndex;
    const auto fail = [&where](ErrorKind kind, SourceSlot field = SourceSlot::PolygonVertexIndex) {
        ExtractError error = ExtractError::of(kind, field);
        error.Where = where;
        return error;
    };
    // A caller's mistake; no mesh is a mesh without vertices.
    if (meshIndex < 0 || static_cast<std::size_t>(meshIndex) >= list.MeshParamSets.size())
        return fail(ErrorKind::InvalidVertexCount);
    MeshParamSet &mesh = list.MeshParamSets[static_cast<std::size_t>(meshIndex)];
    const auto available = [&m_stats](SourceSlot slot) { return m_stats.SourceAvailable[slotIndex(slot)]; };
    const auto sizeOf = [&m_stats](SourceSlot slot) { return m_stats.SourceSize[slotIndex(slot)]; };

    // 1. Sources.
    if (!mesh.IsImplicit && !available(SourceSlot::PolygonVertexIndex))
        return fail(ErrorKind::SourceUnavailable, SourceSlot::PolygonVertexIndex);
    if (!available(SourceSlot::Position) && !allowMissingRecords)
        return fail(ErrorKind::SourceUnavailable, SourceSlot::Position);
    const std::pair<bool, SourceSlot> needed[] = {
        {mesh.HasNormal, SourceSlot::Normal},       {mesh.HasTangent, SourceSlot::Tangent},
        {mesh.HasBinormal, SourceSlot::Binormal},   {mesh.HasTexcoord, SourceSlot::Texcoord},
        {mesh.HasColor, SourceSlot::Color},         {mesh.HasSkinningInfo, SourceSlot::BlendWeight},
        {mesh.HasSkinningInfo, SourceSlot::BlendIndex},
    };
    for (const auto &[wanted, slot] : needed)
        if (wanted && !available(slot))
            return fail(ErrorKind::SourceUnavailable, slot);

    // 2. Vertex counts, taken afresh from the sets (the decoder sizes its
    // array with the estimates). The sets must add up to a count the arrays
    // can hold, whatever the caller relaxes.
    computeDerivedCounts(mesh);
    qint64 vertexTotal = 0;
    for (const VertexParamSet &set : mesh.VertexParamSets) {
        if (set.VertexCount < 0)
            return fail(ErrorKind::InvalidVertexCount);
        vertexTotal += set.VertexCount;
    }
    if (vertexTotal > kMaxCount || mesh.VertexCount < 0)
        return fail(ErrorKind::InvalidVertexCount);
    if (mesh.VertexCount < 3 && !allowFewVertices)
        return fail(ErrorKind::InvalidVertexCount);
    if (mesh.IsImplicit) {
        const qint64 n = mesh.VertexCount;
        const bool strip = mesh.ImplicitStorageMethod == ImplicitStorageMethod::TriangleStrip;
        const qint64 generated = strip ? 3 * n - 6 : (n + 2) / 3 * 3;
        if (n < 3 || generated > kMaxCount)
            return fail(ErrorKind::InvalidImplicitVertexCount);
        if (!strip && n % 3 != 0 && !allowPartialTriangles)
            return fail(ErrorKind::InvalidImplicitVertexCount);
    }

    // 3. Vertex sets.
    qint64 influenceTotal = 0;
    for (std::size_t s = 0; s < mesh.VertexParamSets.size(); ++s) {
        const VertexParamSet &set = mesh.VertexParamSets[s];
        where.Set = static_cast<int>(s);
        if (set.RelativeAddress < 0)
            return fail(ErrorKind::InvalidRelativeAddress);

        if (set.PositionRec) {
            const qint64 size = sizeOf(SourceSlot::Position);
            if (const ErrorKind fault = checkAttribute(set, &*set.PositionRec, AttributeKind::Position, 3, size);
                fault != ErrorKind::None)
                return fail(fault, SourceSlot::Position);
            if (set.BoundingConstraint &&
                (set.BoundingBoxAddress < 0 || set.BoundingBoxAddress > size - 24))
                return fail(ErrorKind::InvalidBoundingBoxAddress);
        } else if (!allowMissingRecords) {
            return fail(ErrorKind::MissingRecord, SourceSlot::Position);
        }

        const auto optionalRec = [](const std::optional<AttributeRecord> &rec) -> const AttributeRecord * {
            return rec ? &*rec : nullptr;
        };
        const std::tuple<bool, const std::optional<AttributeRecord> *, SourceSlot> vectors[] = {
            {mesh.HasNormal, &set.NormalRec, SourceSlot::Normal},
            {mesh.HasTangent, &set.TangentRec, SourceSlot::Tangent},
            {mesh.HasBinormal, &set.BinormalRec, SourceSlot::Binormal},
        };
        for (const auto &[wanted, rec, slot] : vectors)
            if (wanted)
                if (const ErrorKind fault = checkAttribute(set, optionalRec(*rec), AttributeKind::Tbn, 3, sizeOf(slot));
                    fault != ErrorKind::None)
                    return fail(fault, slot);

        if (mesh.HasTexcoord) {
            for (int u = 0; u < mesh.UVSetCount; ++u) {
                where.UV = u;
                const AttributeRecord *rec = static_cast<std::size_t>(u) < set.TexcoordRecs.size()
                                                 ? &set.TexcoordRecs[static_cast<std::size_t>(u)]
                                                 : nullptr;
                if (const ErrorKind fault =
                        checkAttribute(set, rec, AttributeKind::Texcoord, 2, sizeOf(SourceSlot::Texcoord));
                    fault != ErrorKind::None)
                    return fail(fault, SourceSlot::Texcoord);
            }
        }

        if (mesh.HasColor)
            if (const ErrorKind fault = checkAttribute(set, optionalRec(set.ColorRec), AttributeKind::Color,
                                                       mesh.HasAlphaChannel ? 4 : 3, sizeOf(SourceSlot::Color));
                fault != ErrorKind::None)
                return fail(fault, SourceSlot::Color);

        if (mesh.HasSkinningInfo) {
            if (set.BlendWeightRec) {
                const AttributeRecord &rec = *set.BlendWeightRec;
                const std::optional<ElementType> type = elementTypeOf(AttributeKind::BlendWeight, rec.DataType);
                if (const ErrorKind fault = checkBlendRun(set, rec, type.has_value(), type ? elementWidth(*type) : 0,
                                                          sizeOf(SourceSlot::BlendWeight));
                    fault != ErrorKind::None)
                    return fail(fault, SourceSlot::BlendWeight);
            } else if (!set.HasImplicitWeight && !allowMissingRecords) {
                return fail(ErrorKind::MissingRecord, SourceSlot::BlendWeight);
            }

            const qint64 blendIndexSize = sizeOf(SourceSlot::BlendIndex);
            if (set.BlendIndexRec) {
                const AttributeRecord &rec = *set.BlendIndexRec;
                const bool known = validIndexType(rec.DataType);
                const qint64 width = known ? indexTypeWidth(static_cast<IndexType>(rec.DataType)) : 0;
                if (const ErrorKind fault = checkBlendRun(set, rec, known, width, blendIndexSize);
                    fault != ErrorKind::None)
                    return fail(fault, SourceSlot::BlendIndex);
            } else if (!allowMissingRecords) {
                return fail(ErrorKind::MissingRecord, SourceSlot::BlendIndex);
            }
            // The influence arrays of the mesh are 32-bit counted.
            influenceTotal += static_cast<qint64>(set.VertexCount) * std::max(set.PerVertexBoneCount, 0);
            if (influenceTotal > kMaxCount)
                return fail(ErrorKind::RunTooLong, SourceSlot::BlendIndex);

            // The user's table when there is one; the table in the source
            // whenever the blend index reader will read it.
            if (!set.MappingBoneIndices.empty()) {
                for (int index : set.MappingBoneIndices)
                    if (index < 0 || index > 65535)
                        return fail(ErrorKind::InvalidMappingBoneIndex);
            }
            const bool readsTable = set.HasBoneIndexMapping && !set.UseUserDefinedIndices;
            if (set.MappingBoneIndexRec && (set.MappingBoneIndices.empty() || readsTable)) {
                const IndexStreamRecord &table = *set.MappingBoneIndexRec;
                if (table.Address < 0 || table.Address >= blendIndexSize)
                    return fail(ErrorKind::InvalidMappingAddress);
                const qint64 width = indexTypeWidth(table.DataType);
                if (width == 0 || table.Count < 0 ||
                    static_cast<qint64>(table.Address) + static_cast<qint64>(table.Count) * width > blendIndexSize)
                    return fail(ErrorKind::InvalidMappingCount);
            }
        }
    }

    // 4. Polygon sets.
    const qint64 indexSourceSize = sizeOf(SourceSlot::PolygonVertexIndex);
    qint64 decodedTotal = 0;
    for (std::size_t s = 0; s < mesh.PolygonParamSets.size(); ++s) {
        const PolygonParamSet &set = mesh.PolygonParamSets[s];
        where.Set = static_cast<int>(s);
        const qint64 count = set.PolygonVertexIndexCount;
        if (count < 3)
            return fail(ErrorKind::InvalidPolygonIndexCount);
        if (set.Encoding == PolygonEncoding::Triangle && count % 3 != 0)
            return fail(ErrorKind::PolygonCountNotTriangles);
        const int encoding = static_cast<int>(set.Encoding);
        if (encoding < 0 || encoding > 2)
            return fail(ErrorKind::PolygonDataCorrupted);
        const bool strip = set.Encoding == PolygonEncoding::TriangleStrip;
        decodedTotal += strip ? 3 * count - 6 : count;
        if (decodedTotal > kMaxCount)
            return fail(ErrorKind::InvalidPolygonIndexCount);
        if (set.IsImplicit) {
            // Consecutive vertices of this mesh; there cannot be more of them than it has.
            if (count > mesh.VertexCount)
                return fail(ErrorKind::InvalidPolygonIndexCount);
            continue;
        }
        if (!validIndexType(static_cast<int>(set.DataType)))
            return fail(ErrorKind::PolygonDataCorrupted);
        if (set.Address < 0 || set.Address >= indexSourceSize)
            return fail(ErrorKind::InvalidPolygonIndexAddress);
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
            return fail(ErrorKind::PolygonIndexFileTooSmall);
    }

    // 5. Decode.
    const PolygonDecode decode = decodeMeshPolygons(list, meshIndex);
    if (!decode.ok())
        return fail(ErrorKind::PolygonDataCorrupted);
    // The checked list carries the decoded counts.
    storeDecodedCounts(list.MeshParamSets[static_cast<std::size_t>(meshIndex)], decode);
    const std::vector<std::int32_t> *corners = &decode.Indices;
    const int cornerCount = decode.IndexCount;

    // 5a. Attributes per corner or with their own index stream, against the
    // decoded corners.
    if (meshHasMappedAttributes(mesh))
        if (ExtractError error = checkListMappedAttributes(
                list, meshIndex, corners->data(),
                std::min(corners->size(), static_cast<std::size_t>(std::max(cornerCount, 0))));
            !error.ok())
            return error;

    if (!mesh.HasMaterialGroups)
        return ExtractError();

    // 6. Material group descriptions against the decoded counts.
    for (std::size_t s = 0; s < mesh.PolygonParamSets.size(); ++s) {
        const PolygonParamSet &set = mesh.PolygonParamSets[s];
        where.Set = static_cast<int>(s);
        const qint64 decoded = set.DecodedPolygonCount;
        switch (set.MaterialGroupInfoType) {
        case MaterialGroupInfoType::ByPolygonRange: {
            const std::size_t groups = set.MaterialIDs.size();
            if (groups == 0 || set.PolygonRange.size() != groups)
                return fail(ErrorKind::InconsistentMaterialGroups);
            // Every end must lie in the set, or the groups would spill into the next set's polygons.
            for (std::size_t g = 0; g + 1 < groups; ++g)
                if (set.PolygonRange[g] < 0 || set.PolygonRange[g] > decoded)
                    return fail(ErrorKind::InconsistentMaterialGroups);
            const qint64 lastEnd = set.PolygonRange[groups - 1];
            if (lastEnd != decoded && !(groups == 1 && lastEnd == 1))
                return fail(ErrorKind::LastRangeMismatch);
            break;
        }
        case MaterialGroupInfoType::ByPolygonMaterialIndex: {
            if (!set.PolygonMaterialIndex)
                return fail(ErrorKind::InconsistentMaterialGroups);
            const IndexStreamRecord &stream = *set.PolygonMaterialIndex;
            if (stream.Count != decoded)
                return fail(ErrorKind::MaterialIndexCountMismatch);
            if (stream.Address < 0 || stream.Address >= indexSourceSize)
                return fail(ErrorKind::InvalidMaterialIndexAddress);
            const qint64 width = indexTypeWidth(stream.DataType);
            if (width == 0)
                return fail(ErrorKind::InconsistentMaterialGroups);
            if (static_cast<qint64>(stream.Address) + stream.Count * width > indexSourceSize)
                return fail(ErrorKind::MaterialIndexFileTooSmall);
            break;
        }
        default:
            // A set without a group would leave its polygons without a material.
            return fail(ErrorKind::InconsistentMaterialGroups);
        }
    }

    // 7. The materials the mesh uses, and the UV sets their maps name.
    std::vector<int> used;
    const MaterialGroupRead groups = resolveMeshMaterialGroups(list, meshIndex);
    if (!groups.ok())
        return fail(ErrorKind::InconsistentMaterialGroups);
    used = groups.Used;
    if (m_stats.MaterialUVLabels.size() < list.Materials.size())
        m_stats.MaterialUVLabels.resize(list.Materials.size());
    for (int id : used) {
        where.Material = id;
        if (id < 0 || static_cast<std::size_t>(id) >= list.Materials.size())
            return fail(ErrorKind::InvalidMaterialIndex);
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
            where.UV = map->UVSet;
            where.Channel = channel;
            // A UV set without a label is not a UV set the mesh can name.
            if (map->UVSet >= mesh.UVSetCount || map->UVSet >= mesh.UVSetLabels.size())
                return fail(ErrorKind::UVSetOutOfRange);
            const QString &meshLabel = mesh.UVSetLabels[map->UVSet];
            QString &label = *channels[channel].second;
            if (label.isEmpty())
                label = meshLabel;
            else if (label != meshLabel)
                return fail(ErrorKind::UVSetLabelConflict);
        }
    }
    return ExtractError();
}

ExtractError checkListMappedAttributes(const ParameterList &list, int meshIndex, const std::int32_t *corners,
                                       std::size_t cornerCount)
{
    const MeshParamSet &mesh = list.MeshParamSets[static_cast<std::size_t>(meshIndex)];
    for (const AttributeRoleTraits &traits : attributeRoleTable()) {
        const int sets = traits.Role == AttributeRole::Texcoord ? std::max(mesh.UVSetCount, 0) : 1;
        for (int u = 0; u < sets; ++u) {
            if (!roleIsMapped(mesh, traits.Role, u))
                continue;
            const AttributeRead read = readAttribute(list, meshIndex, traits.Role, u, corners, cornerCount, false);
            if (read.ok())
                continue;
            // The reader's error with its place; the check's message is
            // the mapped data's, and names the one vertex set.
            ExtractError error = read.Error;
            error.Mapped = true;
            error.Where.Set = 0;
            return error;
        }
    }
    return ExtractError();
}

ExtractError checkListBones(const ParameterList &list)
{
    ErrorLocation where;
    const auto fail = [&where](ErrorKind kind) {
        ExtractError error = ExtractError::of(kind);
        error.Where = where;
        return error;
    };
    const std::size_t n = list.BoneNodeList.size();
    std::vector<bool> seen(n, false);
    std::vector<int> slotOfNode(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        where.Bone = static_cast<int>(i);
        const std::optional<BoneNode> &node = list.BoneNodeList[i];
        // An empty slot is a node index nobody holds.
        if (!node)
            return fail(ErrorKind::InvalidBoneIndex);
        const qint64 p = node->ParentIndex;
        const qint64 k = node->NodeIndex;
        if (p < -1 || p >= static_cast<qint64>(n) || p == k)
            return fail(ErrorKind::InvalidParentBone);
        if (k < 0 || k >= static_cast<qint64>(n))
            return fail(ErrorKind::InvalidBoneIndex);
        if (seen[static_cast<std::size_t>(k)])
            return fail(ErrorKind::DuplicateBoneIndex);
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
                where.Bone = static_cast<int>(slot);
                return fail(ErrorKind::InvalidParentBone);
            }
        }
        for (std::size_t visited : path)
            state[visited] = Settled;
    }
    return ExtractError();
}

ExtractError checkListParams(ParameterList &list, CheckStatistics &statistics, const CheckOptions &options)
{
    if (ExtractError error = measureListSources(list, statistics); !error.ok())
        return error;
    for (std::size_t m = 0; m < list.MeshParamSets.size(); ++m)
        if (ExtractError error = checkListMesh(list, static_cast<int>(m), statistics, options); !error.ok())
            return error;
    // A skeleton failure is told at the last mesh the run visited, as the
    // messages have always named it.
    ExtractError error = checkListBones(list);
    error.Where.Mesh = static_cast<int>(list.MeshParamSets.size()) - 1;
    return error;
}

// ---- the engine's check operations -------------------------------------------

bool CMeshExtractor::buildStatistics(ParameterList &list)
{
    m_stats = gatherStatistics(list, m_stats.UnitDivisor);
    return true;
}

std::uint32_t CMeshExtractor::noteCheck(const ExtractError &error)
{
    m_errorLocation = error.Where;
    return checkCode(error);
}

std::uint32_t CMeshExtractor::measureSources(const ParameterList &list)
{
    return checkCode(measureListSources(list, m_stats));
}

std::uint32_t CMeshExtractor::checkMesh(ParameterList &list, int mesh, bool allowFewVertices,
                                        bool allowMissingRecords, bool allowPartialTriangles)
{
    CheckOptions options;
    options.allowFewVertices = allowFewVertices;
    options.allowMissingRecords = allowMissingRecords;
    options.allowPartialTriangles = allowPartialTriangles;
    return noteCheck(checkListMesh(list, mesh, m_stats, options));
}

std::uint32_t CMeshExtractor::checkMappedAttributes(const ParameterList &list, int mesh, const std::int32_t *corners,
                                                   std::size_t cornerCount)
{
    return noteCheck(checkListMappedAttributes(list, mesh, corners, cornerCount));
}

std::uint32_t CMeshExtractor::checkBones(const ParameterList &list) { return noteCheck(checkListBones(list)); }

ExtractError CMeshExtractor::runCheck(ParameterList &list, const CheckOptions &options)
{
    reset();
    buildStatistics(list);
    ExtractError error = checkListParams(list, m_stats, options);
    noteCheck(error);
    return error;
}

std::uint32_t CMeshExtractor::checkParams(ParameterList &list, bool allowFewVertices, bool allowMissingRecords,
                                          bool allowPartialTriangles)
{
    CheckOptions options;
    options.allowFewVertices = allowFewVertices;
    options.allowMissingRecords = allowMissingRecords;
    options.allowPartialTriangles = allowPartialTriangles;
    return noteCheck(checkListParams(list, m_stats, options));
}
