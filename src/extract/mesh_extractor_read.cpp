// Vertex attribute readers of CMeshExtractor.
//
// Normals, tangents, binormals, texture coordinates and colours go through
// the table-driven reader (extract/corner_attributes.h); the engine only
// notes its runs. Positions (unit divisor, bounding box) and the skinning
// records (implicit weights, bone index mapping tables) keep readers of their
// own here, on the same road: test the arguments, open the source, plan each
// vertex set's run against the file, allocate the whole output once, then
// read, convert and transform set by set.
//
// Output sizes come from the list itself (the sum over the vertex sets of
// VertexCount x components, in 64-bit arithmetic), never from the engine's
// statistics. A plan is refused when a count or an address is negative, a
// stride is shorter than the data of one vertex, the data of a set would be
// larger than its whole file (it cannot be there, whatever the address) or the
// output would exceed the 32-bit counts of the model.
#include "extract/mesh_extractor.h"

#include "extract/corner_attributes.h"
#include "extract/vertex_layout.h"

#include "extract/source_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using VertexLayout::attributeAddress;
using VertexLayout::attributeStride;
using VertexLayout::blendAddress;
using VertexLayout::kMaxCount;
using VertexLayout::meshAt;

// Marks a read as failed: its values are dropped, the runs read so far kept.
template <typename Read>
Read refusedRead(Read &read, ErrorKind fault, qint64 address = -1, int set = -1)
{
    read.Error.Kind = fault;
    read.Error.Address = address;
    read.Error.Where.Set = set;
    return std::move(read);
}

// One vertex set's run of one attribute in its source.
struct SetRun {
    qint64 start = 0;
    int vertexCount = 0;
    int stride = 0;
    int width = 0;       // bytes of one element (the storage word of a packed type)
    int components = 0;  // elements per vertex in the source
    std::size_t bytes = 0;  // vertexCount x width x components

    bool empty() const { return bytes == 0; }
};

// Shapes a run and tests it against a file of `fileSize` bytes.
std::optional<SetRun> planRun(qint64 start, int vertexCount, qint64 stride, int width, int components,
                              qint64 fileSize)
{
    if (start < 0 || vertexCount < 0 || width <= 0 || components < 0)
        return std::nullopt;
    qint64 runBytes = 0;
    qint64 payload = 0;
    if (__builtin_mul_overflow(static_cast<qint64>(width), static_cast<qint64>(components), &runBytes) ||
        __builtin_mul_overflow(runBytes, static_cast<qint64>(vertexCount), &payload))
        return std::nullopt;
    if (payload > fileSize)
        return std::nullopt;
    if (vertexCount > 1 && payload > 0 && stride < runBytes)
        return std::nullopt;
    if (stride > std::numeric_limits<int>::max())
        return std::nullopt;
    SetRun run;
    run.start = start;
    run.vertexCount = vertexCount;
    run.stride = static_cast<int>(stride);
    run.width = width;
    run.components = components;
    run.bytes = static_cast<std::size_t>(payload);
    return run;
}

// A vertex run of an attribute, refused by the rule the checks use (it must
// lie inside the file), then shaped like any run.
std::optional<SetRun> planVertexRun(qint64 start, int vertexCount, qint64 stride, int width, int components,
                                    qint64 fileSize)
{
    const qint64 bytes = static_cast<qint64>(width) * components;
    if (VertexLayout::runFault(start, true, bytes, stride, vertexCount, fileSize) != VertexLayout::RunFault::None)
        return std::nullopt;
    return planRun(start, vertexCount, stride, width, components, fileSize);
}

// Reads a set's run through a buffer of about kBlockBytes, handing each block
// to consume(raw, vertexCount), so the raw bytes of a large set are never held
// at once and each block is converted while it is still in the cache. The
// stream ends where one read of the whole run would have left it. False when
// a read is refused.
constexpr std::size_t kBlockBytes = 64 * 1024;

template <typename Consume>
bool readRunBlocks(SourceFile &file, const SetRun &run, bool bigEndian,
                   std::vector<unsigned char> &raw, Consume &&consume)
{
    if (run.empty())
        return true;
    const std::size_t runBytes = static_cast<std::size_t>(run.width) * static_cast<std::size_t>(run.components);
    const auto vertices = static_cast<std::size_t>(run.vertexCount);
    const std::size_t perBlock = std::min(vertices, std::max<std::size_t>(1, kBlockBytes / runBytes));
    raw.resize(perBlock * runBytes);
    for (std::size_t first = 0; first < vertices; first += perBlock) {
        const std::size_t count = std::min(perBlock, vertices - first);
        const qint64 start = run.start + static_cast<qint64>(first) * run.stride;
        const qint64 end = start + static_cast<qint64>(count - 1) * run.stride + static_cast<qint64>(runBytes);
        if (end > file.size())
            std::memset(raw.data(), 0, count * runBytes);  // bytes past the end of the file read as 0
        file.seek(start);
        if (!CMeshExtractor::readStridedElements(raw.data(), count * runBytes, static_cast<int>(count), run.stride, run.width,
                                        run.components, file, bigEndian))
            return false;
        consume(raw.data(), count);
    }
    return true;
}

// Reads one set's run and appends it, converted, to `out` (whose capacity the
// caller reserved for the whole mesh), `outComponents` values per vertex.
template <typename T, typename Convert>
bool appendRun(SourceFile &file, const SetRun &run, bool bigEndian, std::size_t outComponents,
               std::vector<T> &out, std::vector<unsigned char> &raw, Convert &&convert)
{
    return readRunBlocks(file, run, bigEndian, raw, [&](unsigned char *data, std::size_t count) {
        const std::size_t at = out.size();
        out.resize(at + count * outComponents);
        convert(out.data() + at, data, count);
    });
}

bool appendConverted(SourceFile &file, const SetRun &run, bool bigEndian, ElementType type,
                     AttributeKind kind, double divisor, int outComponents, std::vector<double> &out,
                     std::vector<unsigned char> &raw)
{
    return appendRun(file, run, bigEndian, static_cast<std::size_t>(outComponents), out, raw,
                     [&](double *dst, const unsigned char *data, std::size_t count) {
                         convertElements(dst, data, count, outComponents, type, kind, divisor);
                     });
}

// Adds count x components to a running total; false once the total leaves
// the 32-bit range.
bool addValues(qint64 &total, int count, int components)
{
    if (count < 0 || components < 0)
        return false;
    total += static_cast<qint64>(count) * components;
    return total <= kMaxCount;
}

// Mesh-wide vertex indices are 32-bit: the vertex total must fit.
bool vertexTotalFits(const MeshParamSet &mesh)
{
    qint64 total = 0;
    for (const VertexParamSet &set : mesh.VertexParamSets)
        if (!addValues(total, set.VertexCount, 1))
            return false;
    return true;
}

// One vertex set's run of an attribute and its element type.
struct AttributePlan {
    SetRun run;
    ElementType type;
};

// Every set has a record of the attribute (`recordOf` gives it, or null) with a
// type of `kind`.
template <typename RecordOf>
bool recordsKnown(const MeshParamSet &mesh, AttributeKind kind, RecordOf recordOf)
{
    for (const VertexParamSet &set : mesh.VertexParamSets) {
        const AttributeRecord *rec = recordOf(set);
        // Values per corner or with spread components are read by readAttribute.
        if (!rec || !rec->plainPerVertex() || !elementTypeOf(kind, rec->DataType))
            return false;
    }
    return true;
}

// Plans the run of every set (`stored` components per vertex, one word for
// packed types) and counts the output, `outComponents` values per vertex.
// Nothing when a run does not fit its file or the output leaves the 32-bit
// range. Call after recordsKnown.
template <typename RecordOf>
std::optional<std::vector<AttributePlan>> planAttribute(const MeshParamSet &mesh, AttributeKind kind, int stored,
                                                        int outComponents, qint64 fileSize, qint64 &total,
                                                        RecordOf recordOf)
{
    std::vector<AttributePlan> plans;
    plans.reserve(mesh.VertexParamSets.size());
    total = 0;
    for (const VertexParamSet &set : mesh.VertexParamSets) {
        const AttributeRecord &rec = *recordOf(set);
        const ElementType type = *elementTypeOf(kind, rec.DataType);
        const std::optional<SetRun> run =
            planVertexRun(attributeAddress(set, rec), set.VertexCount, attributeStride(set, rec), elementWidth(type),
                    isPackedType(type) ? 1 : stored, fileSize);
        if (!run || !addValues(total, set.VertexCount, outComponents))
            return std::nullopt;
        plans.push_back(AttributePlan{*run, type});
    }
    return plans;
}

void invertAxis(std::vector<double> &xyz, InvertAxis axis)
{
    const int a = static_cast<int>(axis) - 1;
    if (a < 0 || a > 2)
        return;
    for (std::size_t i = static_cast<std::size_t>(a); i < xyz.size(); i += 3)
        xyz[i] = -xyz[i];
}

// Maps each axis of `count` decoded vertices onto the box A..B (lower end of
// the values onto the lower corner) and stores the per-axis divisors. An axis
// whose values are all equal has no scale: it goes to the lower corner with
// divisor 1.
void applyBoundingBox(double *xyz, std::size_t count, const float box[6], Vec3 &divisor)
{
    for (int axis = 0; axis < 3; ++axis) {
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
        for (std::size_t v = 0; v < count; ++v) {
            const double x = xyz[3 * v + static_cast<std::size_t>(axis)];
            if (x < lo)
                lo = x;
            if (x > hi)
                hi = x;
        }
        const double a = box[axis];
        const double b = box[axis + 3];
        const auto at = static_cast<std::size_t>(axis);
        if (hi == lo) {
            const double corner = std::min(a, b);
            for (std::size_t v = 0; v < count; ++v)
                xyz[3 * v + at] = corner;
            divisor[at] = 1.0;
            continue;
        }
        double scale = (b - a) / (hi - lo);
        double base = a;
        if (scale < 0) {
            scale = -scale;
            base = b;
        }
        const double offset = base - scale * lo;
        divisor[at] = 1.0 / scale;
        for (std::size_t v = 0; v < count; ++v) {
            double &x = xyz[3 * v + at];
            x = x * scale + offset;
        }
    }
}

}  // namespace

// ---- positions -------------------------------------------------------------------

static PositionRead readPositionsOf(const ParameterList &list, int mesh, double unitDivisor)
{
    PositionRead read;
    const MeshParamSet *m = meshAt(list, mesh);
    if (!m)
        return refusedRead(read, ErrorKind::NotPresent);
    const auto recordOf = [](const VertexParamSet &set) { return set.PositionRec ? &*set.PositionRec : nullptr; };
    if (!recordsKnown(*m, AttributeKind::Position, recordOf))
        return refusedRead(read, ErrorKind::NotPresent);

    SourceFile file;
    if (!file.open(list.sourcePathFor(SourceSlot::Position)))
        return refusedRead(read, ErrorKind::Unreadable);
    for (std::size_t s = 0; s < m->VertexParamSets.size(); ++s)
        if (const VertexParamSet &set = m->VertexParamSets[s]; set.BoundingConstraint && set.BoundingBoxAddress < 0)
            return refusedRead(read, ErrorKind::AddressOutOfFile, set.BoundingBoxAddress, static_cast<int>(s));
    qint64 total = 0;
    const std::optional<std::vector<AttributePlan>> plans =
        planAttribute(*m, AttributeKind::Position, 3, 3, file.size(), total, recordOf);
    if (!plans)
        return refusedRead(read, ErrorKind::RunPastFile);

    std::vector<double> &out = read.Values;
    out.reserve(static_cast<std::size_t>(total));
    std::vector<unsigned char> raw;
    for (std::size_t s = 0; s < plans->size(); ++s) {
        const VertexParamSet &set = m->VertexParamSets[s];
        const AttributePlan &plan = (*plans)[s];
        double divisor = 1.0;
        const bool integer = plan.type != ElementType::Double && plan.type != ElementType::Float &&
                             plan.type != ElementType::HalfFloat;
        if (integer) {
            divisor = set.BoundingConstraint ? 1.0 : unitDivisor;
            read.ScalingDivisor = Vec3{divisor, divisor, divisor};
        }
        // A set without vertices has nothing to read and no box to fit.
        if (plan.run.empty())
            continue;
        const auto count = static_cast<std::size_t>(plan.run.vertexCount);
        const std::size_t base = out.size();
        if (!appendConverted(file, plan.run, list.IsBigEndian, plan.type, AttributeKind::Position, divisor, 3,
                             out, raw))
            return refusedRead(read, ErrorKind::Unreadable, plan.run.start, static_cast<int>(s));
        read.Runs.note(plan.run.start, file.pos(), plan.run.stride, plan.run.vertexCount,
                static_cast<qint64>(plan.run.width) * plan.run.components);

        if (set.BoundingConstraint) {
            float box[6] = {};
            file.seek(set.BoundingBoxAddress);
            readElements(box, sizeof box, 4, 6, file, list.IsBigEndian);
            Vec3 fitted = read.ScalingDivisor.value_or(Vec3{0, 0, 0});
            applyBoundingBox(out.data() + base, count, box, fitted);
            read.ScalingDivisor = fitted;
        }
    }
    invertAxis(out, m->InvertAxis);
    return read;
}

std::optional<std::vector<double>> CMeshExtractor::readPositions(const ParameterList &list, int mesh)
{
    PositionRead read = readMeshPositions(list, mesh, m_stats.UnitDivisor);
    if (read.ScalingDivisor)
        m_stats.ScalingDivisor = *read.ScalingDivisor;
    if (!adoptRuns(read))
        return std::nullopt;
    return std::move(read.Values);
}

// ---- normals, tangents, binormals, texture coordinates, colours ----------------

std::optional<std::vector<double>> CMeshExtractor::readVertexAttribute(const ParameterList &list, int mesh,
                                                                       AttributeRole role, int uvSet)
{
    const MeshParamSet *m = meshAt(list, mesh);
    // Values per corner or with an index stream of their own follow the
    // decoded polygons: readAttribute takes them with the corners.
    if (!m || roleIsMapped(*m, role, uvSet))
        return std::nullopt;
    AttributeRead read = readAttribute(list, mesh, role, uvSet, nullptr, 0);
    // A caller's mistake (an absent attribute) touches nothing.
    if (read.Error.Kind == ErrorKind::NotPresent)
        return std::nullopt;
    resetAddressRange();
    if (!read.Values)
        return std::nullopt;
    for (const ReadSpan &span : read.Values->Spans)
        noteRun(span.Start, span.end(), span.Stride, span.Count, span.Bytes);
    return std::move(read.Values->Values);
}

std::optional<std::vector<double>> CMeshExtractor::readTbnVectors(const ParameterList &list, int mesh, int which)
{
    static constexpr AttributeRole kRoles[3] = {AttributeRole::Normal, AttributeRole::Tangent,
                                                AttributeRole::Binormal};
    if (which < 0 || which > 2)
        return std::nullopt;
    return readVertexAttribute(list, mesh, kRoles[which], 0);
}

std::optional<std::vector<double>> CMeshExtractor::readTexcoords(const ParameterList &list, int mesh, int uvSet)
{
    return readVertexAttribute(list, mesh, AttributeRole::Texcoord, uvSet);
}

std::optional<std::vector<double>> CMeshExtractor::readColors(const ParameterList &list, int mesh)
{
    return readVertexAttribute(list, mesh, AttributeRole::Color, 0);
}

// ---- skinning ----------------------------------------------------------------------

// A set with implicit weights reads nothing: each of its vertices has one
// influence of weight 1.0, followed by PerVertexBoneCount - 1 zero weights so
// that the weights always pair one to one with the set's blend indices.
static BlendWeightRead readMeshBlendWeightsOf(const ParameterList &list, int mesh)
{
    BlendWeightRead read;
    const MeshParamSet *m = meshAt(list, mesh);
    if (!m || !m->HasSkinningInfo)
        return refusedRead(read, ErrorKind::NotPresent);
    for (const VertexParamSet &set : m->VertexParamSets)
        if (!set.HasImplicitWeight &&
            (!set.BlendWeightRec || !elementTypeOf(AttributeKind::BlendWeight, set.BlendWeightRec->DataType)))
            return refusedRead(read, ErrorKind::NotPresent);

    SourceFile file;
    if (!file.open(list.sourcePathFor(SourceSlot::BlendWeight)))
        return refusedRead(read, ErrorKind::Unreadable);

    struct Plan {
        SetRun run;
        ElementType type = ElementType::Float;
    };
    std::vector<Plan> plans;
    plans.reserve(m->VertexParamSets.size());
    qint64 total = 0;
    for (const VertexParamSet &set : m->VertexParamSets) {
        if (!addValues(total, set.VertexCount, set.PerVertexBoneCount))
            return refusedRead(read, ErrorKind::RunPastFile);
        Plan plan;
        if (!set.HasImplicitWeight) {
            const AttributeRecord &rec = *set.BlendWeightRec;
            plan.type = *elementTypeOf(AttributeKind::BlendWeight, rec.DataType);
            const std::optional<SetRun> run = planVertexRun(blendAddress(set, rec), set.VertexCount, rec.Stride,
                                                      elementWidth(plan.type), set.PerVertexBoneCount, file.size());
            if (!run)
                return refusedRead(read, ErrorKind::RunPastFile, blendAddress(set, rec),
                                   static_cast<int>(plans.size()));
            plan.run = *run;
        }
        plans.push_back(plan);
    }

    std::vector<double> &out = read.Values;
    out.reserve(static_cast<std::size_t>(total));
    std::vector<unsigned char> raw;
    for (std::size_t s = 0; s < plans.size(); ++s) {
        const VertexParamSet &set = m->VertexParamSets[s];
        const Plan &plan = plans[s];
        const auto vertices = static_cast<std::size_t>(set.VertexCount);
        const auto perVertex = static_cast<std::size_t>(set.PerVertexBoneCount);
        if (set.HasImplicitWeight) {
            const std::size_t base = out.size();
            out.resize(base + vertices * perVertex);
            if (perVertex > 0)
                for (std::size_t v = 0; v < vertices; ++v)
                    out[base + v * perVertex] = 1.0;
        } else if (!plan.run.empty()) {
            if (!appendConverted(file, plan.run, list.IsBigEndian, plan.type, AttributeKind::BlendWeight, 1.0,
                                 set.PerVertexBoneCount, out, raw))
                return refusedRead(read, ErrorKind::Unreadable, plan.run.start, static_cast<int>(s));
            read.Runs.note(plan.run.start, file.pos(), plan.run.stride, plan.run.vertexCount,
                static_cast<qint64>(plan.run.width) * plan.run.components);
        }
    }
    return read;
}

std::optional<std::vector<double>> CMeshExtractor::readBlendWeights(const ParameterList &list, int mesh, int *count)
{
    if (count)
        *count = 0;
    BlendWeightRead read = readMeshBlendWeights(list, mesh);
    if (!adoptRuns(read))
        return std::nullopt;
    if (count)
        *count = static_cast<int>(read.Values.size());
    return std::move(read.Values);
}

static BlendIndexRead readMeshBlendIndicesOf(const ParameterList &list, int mesh)
{
    BlendIndexRead read;
    const MeshParamSet *m = meshAt(list, mesh);
    if (!m || !m->HasSkinningInfo)
        return refusedRead(read, ErrorKind::NotPresent);
    const auto validIndexType = [](int t) { return t >= 0 && t <= 2; };
    const auto readsTable = [](const VertexParamSet &set) {
        return set.HasBoneIndexMapping && !set.UseUserDefinedIndices && set.MappingBoneIndexRec;
    };
    for (const VertexParamSet &set : m->VertexParamSets) {
        if (!set.BlendIndexRec || !validIndexType(set.BlendIndexRec->DataType))
            return refusedRead(read, ErrorKind::NotPresent);
        if (readsTable(set) && !validIndexType(static_cast<int>(set.MappingBoneIndexRec->DataType)))
            return refusedRead(read, ErrorKind::NotPresent);
    }

    SourceFile file;
    if (!file.open(list.sourcePathFor(SourceSlot::BlendIndex)))
        return refusedRead(read, ErrorKind::Unreadable);

    struct Plan {
        SetRun run;
        IndexType type;
        std::optional<SetRun> table;  // mapping table read from the source
    };
    std::vector<Plan> plans;
    plans.reserve(m->VertexParamSets.size());
    qint64 total = 0;
    for (const VertexParamSet &set : m->VertexParamSets) {
        const AttributeRecord &rec = *set.BlendIndexRec;
        const auto type = static_cast<IndexType>(rec.DataType);
        const std::optional<SetRun> run = planVertexRun(blendAddress(set, rec), set.VertexCount, rec.Stride,
                                                  indexTypeWidth(type), set.PerVertexBoneCount, file.size());
        if (!run || !addValues(total, set.VertexCount, set.PerVertexBoneCount))
            return refusedRead(read, ErrorKind::RunPastFile, blendAddress(set, rec),
                               static_cast<int>(plans.size()));
        Plan plan{*run, type, std::nullopt};
        if (readsTable(set)) {
            // One contiguous stream of Count elements at an absolute address.
            const IndexStreamRecord &table = *set.MappingBoneIndexRec;
            plan.table = planRun(table.Address, 1, 0, indexTypeWidth(table.DataType), table.Count, file.size());
            if (!plan.table)
                return refusedRead(read, ErrorKind::IndexStreamOutOfFile, table.Address,
                                   static_cast<int>(plans.size()));
        }
        plans.push_back(plan);
    }

    std::vector<std::int32_t> &out = read.Values;
    out.reserve(static_cast<std::size_t>(total));
    std::vector<unsigned char> raw;
    std::vector<std::int32_t> mapping;
    for (std::size_t s = 0; s < plans.size(); ++s) {
        const VertexParamSet &set = m->VertexParamSets[s];
        const Plan &plan = plans[s];
        if (plan.run.empty())
            continue;
        const std::size_t base = out.size();
        const auto perVertex = static_cast<std::size_t>(plan.run.components);
        const bool ok = appendRun(file, plan.run, list.IsBigEndian, perVertex, out, raw,
                                  [&](std::int32_t *dst, const unsigned char *data, std::size_t vertices) {
                                      widenIndices(dst, data, vertices * perVertex, plan.type);
                                  });
        if (!ok)
            return refusedRead(read, ErrorKind::Unreadable, plan.run.start, static_cast<int>(s));
        read.Runs.note(plan.run.start, file.pos(), plan.run.stride, plan.run.vertexCount,
                static_cast<qint64>(plan.run.width) * plan.run.components);
        std::int32_t *indices = out.data() + base;
        const std::size_t values = out.size() - base;

        if (set.HasBoneIndexMapping) {
            const std::int32_t *table = nullptr;
            std::size_t tableSize = 0;
            if (set.UseUserDefinedIndices) {
                table = set.MappingBoneIndices.data();
                tableSize = set.MappingBoneIndices.size();
            } else if (plan.table) {
                const SetRun &t = *plan.table;
                const auto entries = static_cast<std::size_t>(t.components);
                raw.assign(t.bytes, 0);
                file.seek(t.start);
                readElements(raw.data(), raw.size(), t.width, entries, file, list.IsBigEndian);
                mapping.assign(entries, 0);
                widenIndices(mapping.data(), raw.data(), entries, set.MappingBoneIndexRec->DataType);
                table = mapping.data();
                tableSize = mapping.size();
            }
            for (std::size_t i = 0; i < values; ++i) {
                const std::int32_t index = indices[i];
                if (index >= 0 && static_cast<std::size_t>(index) < tableSize)
                    indices[i] = table[index];
            }
        }
    }
    return read;
}

std::optional<std::vector<std::int32_t>> CMeshExtractor::readBlendIndices(const ParameterList &list, int mesh,
                                                                          int *count)
{
    if (count)
        *count = 0;
    BlendIndexRead read = readMeshBlendIndices(list, mesh);
    if (!adoptRuns(read))
        return std::nullopt;
    if (count)
        *count = static_cast<int>(read.Values.size());
    return std::move(read.Values);
}

static SkinInfluenceRead readMeshSkinInfluencesOf(const ParameterList &list, int mesh)
{
    SkinInfluenceRead read;
    const MeshParamSet *m = meshAt(list, mesh);
    if (!m || !m->HasSkinningInfo)
        return refusedRead(read, ErrorKind::NotPresent);
    // Mesh-wide vertex indices are 32-bit.
    if (!vertexTotalFits(*m))
        return refusedRead(read, ErrorKind::RunPastFile);
    BlendWeightRead weightRead = readMeshBlendWeights(list, mesh);
    if (!weightRead.ok()) {
        read.Runs = std::move(weightRead.Runs);
        read.Error = std::move(weightRead.Error);
        return read;
    }
    BlendIndexRead indexRead = readMeshBlendIndices(list, mesh);
    // The runs the influences report are the indices' (read last).
    read.Runs = std::move(indexRead.Runs);
    if (!indexRead.ok()) {
        read.Error = std::move(indexRead.Error);
        return read;
    }
    const std::vector<double> *weights = &weightRead.Values;
    const std::vector<std::int32_t> *indices = &indexRead.Values;
    if (indices->size() != weights->size())
        return refusedRead(read, ErrorKind::RunPastFile);

    std::vector<SkinInfluence> &out = read.Influences;
    out.reserve(weights->size());
    std::int32_t vertexBase = 0;
    std::size_t next = 0;
    std::int64_t highest = -1;  // negative indices never raise the bone count
    for (const VertexParamSet &set : m->VertexParamSets) {
        const int perVertex = std::max(set.PerVertexBoneCount, 0);
        for (int v = 0; v < set.VertexCount && perVertex > 0; ++v) {
            for (int k = 0; k < perVertex; ++k, ++next) {
                const double weight = (*weights)[next];
                const std::int32_t bone = (*indices)[next];
                out.push_back(SkinInfluence{vertexBase + v, bone, weight});
                if (weight != 0.0 && bone > highest)
                    highest = bone;
            }
        }
        vertexBase += std::max(set.VertexCount, 0);
    }
    read.BoneCount = static_cast<int>(std::min<std::int64_t>(highest + 1, kMaxCount));
    return read;
}

std::optional<std::vector<SkinInfluence>> CMeshExtractor::readSkinInfluences(const ParameterList &list, int mesh,
                                                                             int *boneCount)
{
    if (boneCount)
        *boneCount = 0;
    SkinInfluenceRead read = readMeshSkinInfluences(list, mesh);
    if (!adoptRuns(read))
        return std::nullopt;
    if (boneCount)
        *boneCount = read.BoneCount;
    return std::move(read.Influences);
}

// The public readers: the place of a fault is the mesh and the attribute.
template <typename Read>
Read placed(Read read, int mesh, SourceSlot field)
{
    if (!read.ok()) {
        read.Error.Where.Mesh = mesh;
        read.Error.Field = field;
    }
    return read;
}

PositionRead readMeshPositions(const ParameterList &list, int mesh, double unitDivisor)
{
    return placed(readPositionsOf(list, mesh, unitDivisor), mesh, SourceSlot::Position);
}

BlendWeightRead readMeshBlendWeights(const ParameterList &list, int mesh)
{
    return placed(readMeshBlendWeightsOf(list, mesh), mesh, SourceSlot::BlendWeight);
}

BlendIndexRead readMeshBlendIndices(const ParameterList &list, int mesh)
{
    return placed(readMeshBlendIndicesOf(list, mesh), mesh, SourceSlot::BlendIndex);
}

// An influence read fails where its weights or its indices do: the field is
// the one they named.
SkinInfluenceRead readMeshSkinInfluences(const ParameterList &list, int mesh)
{
    SkinInfluenceRead read = readMeshSkinInfluencesOf(list, mesh);
    if (!read.ok() && read.Error.Field == SourceSlot::PolygonVertexIndex)
        return placed(std::move(read), mesh, SourceSlot::BlendIndex);
    read.Error.Where.Mesh = mesh;
    return read;
}
