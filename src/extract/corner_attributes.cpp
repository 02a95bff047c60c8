/*
 * Reads one vertex attribute (normal, tangent, binormal, colour or texture coordinate) of a mesh
 * into doubles, with the spans of file bytes it occupies. readAttribute calls readAttributeOf and
 * adds the place to a failure. A role whose records are all plain goes to readPerVertex, which
 * joins the runs of several vertex sets; a mapped role needs a single vertex set and is laid out
 * per vertex, per corner or through an index stream. Both routes describe the layout in a
 * ValuePlan and the storage in a ValueCodec, test it against the file, and only then let
 * decodeValues and applyPostSteps fill the values.
 */
#include "extract/corner_attributes.h"

#include "extract/source_file.h"
#include "extract/vertex_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using VertexLayout::kMaxCount;

// The element kind of each mappable role; the rest comes from the model's row.
AttributeRoleTraits traitsOf(AttributeRole role, AttributeKind kind)
{
    // Slot and component count are taken from the model's table, so only the element kind is
    // decided here.
    const AttributeRoleInfo &row = roleInfo(role);
    return {role, kind, row.Slot, row.Components};
}

const std::vector<AttributeRoleTraits> &roles()
{
    // Built on the first call and kept for the life of the program, so references to its entries
    // stay valid. Normal stands first and is what attributeRoleTraits falls back to.
    static const std::vector<AttributeRoleTraits> table = {
        traitsOf(AttributeRole::Normal, AttributeKind::Tbn),
        traitsOf(AttributeRole::Tangent, AttributeKind::Tbn),
        traitsOf(AttributeRole::Binormal, AttributeKind::Tbn),
        traitsOf(AttributeRole::Color, AttributeKind::Color),
        traitsOf(AttributeRole::Texcoord, AttributeKind::Texcoord),
    };
    return table;
}

// Components the source stores per value.
int storedComponents(const MeshParamSet &mesh, AttributeRole role)
{
    // This is the count in the file, which can be smaller than OutComponents: a colour without
    // alpha stores 3 components and is given out with 4.
    switch (role) {
    case AttributeRole::Color: return mesh.HasAlphaChannel ? 4 : 3;
    case AttributeRole::Texcoord: return 2;
    default: return 3;
    }
}

// Where each decoded corner lies: its polygon and its place in the polygon.
struct CornerPlace {
    qint64 Polygon = 0;
    qint64 Corner = 0;
};

// The index stream of a polygon set as int32 values (widened, in host order)
// from `address`, skipping excess bytes as the polygon decoder does. Nothing
// when the stream does not lie wholly inside the file.
std::optional<std::vector<std::int32_t>> readIndexStream(SourceFile &file, qint64 address, qint64 count,
                                                         IndexType type, bool hasExcess,
                                                         const std::array<int, 3> &excessBytes,
                                                         PolygonEncoding encoding, bool bigEndian,
                                                         std::vector<ReadSpan> *spans)
{
    // A type with no width cannot be stepped through, and a negative count or address would lead
    // outside the file, so these are refused before any arithmetic.
    const qint64 width = indexTypeWidth(type);
    if (width == 0 || count < 0 || address < 0)
        return std::nullopt;
    const bool excess =
        hasExcess && std::any_of(excessBytes.begin(), excessBytes.end(), [](int e) { return e > 0; });
    // Once one gap is positive, a negative one beside it is refused, because it could move the
    // read position backwards.
    if (excess && std::any_of(excessBytes.begin(), excessBytes.end(), [](int e) { return e < 0; }))
        return std::nullopt;
    const bool perCorner = encoding == PolygonEncoding::Triangle;
    // skip[i] is the gap after the index at place i of a triple. Strips and n-gons repeat the
    // first gap, so the loop can use o % 3 for each encoding. With triangles, width 2 and gaps 2,
    // 0, 4, six indices lie at 0, 4, 6, 12, 16 and 18 and need 20 bytes: 6 x 12 / 3, less the
    // final gap of 4.
    const std::array<qint64, 3> skip = {excess ? excessBytes[0] : 0,
                                        excess ? (perCorner ? excessBytes[1] : excessBytes[0]) : 0,
                                        excess ? (perCorner ? excessBytes[2] : excessBytes[0]) : 0};
    // The extent as the polygon checks compute it: nothing after the last index.
    const qint64 need = perCorner ? count * (3 * width + skip[0] + skip[1] + skip[2]) / 3 - skip[(count + 2) % 3]
                                  : count * (width + skip[0]) - skip[0];
    // An empty stream is accepted at any non-negative address, even one past the end of the file,
    // since nothing is read from it.
    if (count == 0)
        return std::vector<std::int32_t>();
    // The room left is found by subtraction, so a large address plus need cannot overflow; the
    // address test before it keeps that difference positive.
    if (address >= file.size() || need > file.size() - address)
        return std::nullopt;
    std::vector<std::int32_t> out(static_cast<std::size_t>(count));
    unsigned char word[4];
    qint64 at = address;
    for (qint64 o = 0; o < count; ++o) {
        // Viewed one index at a time, because gaps may separate the indices.
        const unsigned char *p = file.view(at, width);
        if (!p)
            return std::nullopt;
        // Copied out first, so the byte swap works on this local word and not on the file's view,
        // which is const and may be unaligned.
        std::memcpy(word, p, static_cast<std::size_t>(width));
        if (bigEndian)
            swapElementBytes(word, static_cast<int>(width), 1);
        widenIndices(&out[static_cast<std::size_t>(o)], word, 1, type);
        at += width + skip[static_cast<std::size_t>(o % 3)];
    }
    // The spans tell the caller which bytes were read; they are added only after the whole stream
    // has been read, so a refused stream leaves the list as it was.
    if (spans) {
        if (!excess) {
            spans->push_back(ReadSpan{address, width, count, width});
        } else if (!perCorner) {
            spans->push_back(ReadSpan{address, width + skip[0], count, width});
        } else {
            // The three gaps may differ, so one stride cannot describe the stream. Each corner
            // place gets its own span, with the length of a whole triangle as its stride.
            const qint64 period = 3 * width + skip[0] + skip[1] + skip[2];
            qint64 start = address;
            for (qint64 c = 0; c < 3 && c < count; ++c) {
                // The count is the number of triangles that reach corner c. Seven indices give 3,
                // 2 and 2, which add up to seven again.
                spans->push_back(ReadSpan{start, period, (count - c + 2) / 3, width});
                start += width + skip[static_cast<std::size_t>(c)];
            }
        }
    }
    return out;
}

// The position in the polygon set's index stream of every corner the decoder
// makes of it: the corner itself for triangles and n-gons; for strips the
// stored index each kept window's corner came from (the decoder's windows,
// windings and restarts, found again from the stored position indices).
std::optional<std::vector<qint64>> cornerSources(const ParameterList &list, const PolygonParamSet &set,
                                                 std::size_t cornerCount)
{
    std::vector<qint64> sources;
    if (set.Encoding != PolygonEncoding::TriangleStrip) {
        // Fewer corners than stored indices are accepted, but each corner must have an index of
        // its own to point at.
        if (static_cast<qint64>(cornerCount) > set.PolygonVertexIndexCount)
            return std::nullopt;
        sources.resize(cornerCount);
        for (std::size_t c = 0; c < cornerCount; ++c)
            sources[c] = static_cast<qint64>(c);
        return sources;
    }
    // Only strips need the position indices: which windows were dropped as degenerate can be told
    // from their values alone.
    SourceFile file;
    if (!file.open(list.sourcePathFor(SourceSlot::PolygonVertexIndex)))
        return std::nullopt;
    const std::optional<std::vector<std::int32_t>> raw =
        readIndexStream(file, set.Address, set.PolygonVertexIndexCount, set.DataType, set.HasExcessBytes,
                        set.ExcessBytes, set.Encoding, list.IsBigEndian, nullptr);
    if (!raw)
        return std::nullopt;
    const std::vector<std::int32_t> &v = *raw;
    const auto n = static_cast<qint64>(v.size());
    const std::int32_t restart = restartValue(set.DataType);
    sources.reserve(cornerCount);
    qint64 first = 0;
    // One pass per strip. A tail of fewer than three indices cannot form a triangle and ends the
    // loop.
    while (first + 2 < n) {
        qint64 last = n;
        // The search begins at the fourth index of the strip, so a strip always keeps at least one
        // window. Without a restart flag the whole stream is one strip.
        if (set.HasRestartFlag)
            for (qint64 p = first + 3; p < n; ++p)
                if (v[static_cast<std::size_t>(p)] == restart) {
                    last = p;
                    break;
                }
        for (qint64 k = first; k + 2 < last; ++k) {
            const qint64 a = k, b = k + 1, c = k + 2;
            const std::int32_t va = v[static_cast<std::size_t>(a)], vb = v[static_cast<std::size_t>(b)],
                               vc = v[static_cast<std::size_t>(c)];
            // A window with a repeated index makes no triangle. It is skipped but still counts for
            // the winding, because the parity below comes from k and not from the number of
            // triangles kept.
            if (va == vb || vb == vc || va == vc)
                continue;
            // More triangles than the caller has corners means the two do not describe the same
            // polygons; stopping here also keeps sources within its reserved size.
            if (static_cast<std::size_t>(sources.size()) + 3 > cornerCount)
                return std::nullopt;
            // Odd windows swap their first two corners to keep the facing of the strip. Four
            // distinct indices give the positions 0, 1, 2 and then 2, 1, 3. Counting from first
            // starts the winding afresh after each restart.
            if (((k - first) & 1) == 0) {
                sources.push_back(a);
                sources.push_back(b);
            } else {
                sources.push_back(b);
                sources.push_back(a);
            }
            sources.push_back(c);
        }
        // Steps over the restart value itself; when none was found, last is n and the loop ends.
        first = last + 1;
    }
    // Too few corners are as much a mismatch as too many: the result is used corner by corner, so
    // the counts have to agree exactly.
    if (sources.size() != cornerCount)
        return std::nullopt;
    return sources;
}

// Copies n values of `bytes` bytes, `stride` apart, side by side; the usual
// sizes with a fixed-size copy each.
template <std::size_t Bytes>
void copyFixed(unsigned char *dst, const unsigned char *src, std::size_t n, qint64 stride)
{
    for (std::size_t i = 0; i < n; ++i, src += stride, dst += Bytes)
        std::memcpy(dst, src, Bytes);
}

void copyRegular(unsigned char *dst, const unsigned char *src, std::size_t n, qint64 stride, std::size_t bytes)
{
    // Values without gaps between them form one block and need a single copy.
    if (stride == static_cast<qint64>(bytes)) {
        std::memcpy(dst, src, n * bytes);
        return;
    }
    // A size known at compile time lets the compiler replace the memcpy call with plain moves; the
    // default branch gives the same result for other sizes.
    switch (bytes) {
    case 4: copyFixed<4>(dst, src, n, stride); return;
    case 6: copyFixed<6>(dst, src, n, stride); return;
    case 8: copyFixed<8>(dst, src, n, stride); return;
    case 12: copyFixed<12>(dst, src, n, stride); return;
    case 16: copyFixed<16>(dst, src, n, stride); return;
    case 24: copyFixed<24>(dst, src, n, stride); return;
    default:
        for (std::size_t i = 0; i < n; ++i, src += stride, dst += bytes)
            std::memcpy(dst, src, bytes);
    }
}

// The byte offsets of the values to read, in reading order: every corner's,
// or the array's entries.
struct ValuePlan {
    std::vector<qint64> Offsets;  // empty for a regular run (Start + i x Stride)
    qint64 Start = 0;
    qint64 Stride = 0;
    qint64 Count = 0;
    qint64 offset(qint64 i) const
    {
        // An empty Offsets therefore always means a regular run, and a plan with no values at all
        // counts as one too.
        return Offsets.empty() ? Start + i * Stride : Offsets[static_cast<std::size_t>(i)];
    }
};

// How the values of one record are stored and what they become.
struct ValueCodec {
    ElementType Type = ElementType::Float;
    AttributeKind Kind = AttributeKind::Tbn;
    int Stored = 0;              // components stored per value
    int Out = 0;                 // components given per value
    qint64 Width = 0;            // bytes of one element (of the word, for packed types)
    qint64 ComponentStep = 0;    // bytes from one component to the next
    bool Packed = false;
    qint64 Extent = 0;           // bytes one value spans in the file
    std::size_t ValueBytes = 0;  // bytes of one value with its components side by side
    double Divisor = 1.0;
    bool BigEndian = false;
    bool Reverse = false;        // colours stored A, B, G, R (or B, G, R)
};

ValueCodec makeCodec(const ParameterList &list, const MeshParamSet &mesh, const VertexParamSet &set,
                     const AttributeRecord &rec, const AttributeRoleTraits &traits, ElementType type, int uvSet)
{
    ValueCodec codec;
    codec.Type = type;
    codec.Kind = traits.Kind;
    codec.Stored = storedComponents(mesh, traits.Role);
    codec.Out = traits.OutComponents;
    codec.Packed = isPackedType(type);
    codec.Width = elementWidth(type);
    // A step of zero or less stands for components that follow each other directly.
    codec.ComponentStep = rec.ComponentStep > 0 ? rec.ComponentStep : codec.Width;
    // Extent counts the gaps between components and ValueBytes does not. Three 4-byte components 8
    // bytes apart span 2 x 8 + 4 = 20 bytes in the file but take 12 once gathered. A packed value
    // is a single word, so both equal its width.
    codec.Extent = codec.Packed ? codec.Width : (codec.Stored - 1) * codec.ComponentStep + codec.Width;
    codec.ValueBytes = static_cast<std::size_t>(codec.Packed ? codec.Width : codec.Stored * codec.Width);
    // Other roles keep the divisor of 1.
    if (traits.Role == AttributeRole::Texcoord)
        codec.Divisor = uvFactorDivisor(uvFactorOf(set, uvSet), type);
    codec.BigEndian = list.IsBigEndian;
    codec.Reverse = traits.Role == AttributeRole::Color && mesh.InverseColorStorage;
    return codec;
}

// Decodes the plan's values into dst (codec.Out per value): each value's
// components gathered side by side a block at a time, then converted. Gives
// the address of a read the file refused, or -1. The caller has tested every
// value against the file.
qint64 decodeValues(SourceFile &file, const ValuePlan &plan, const ValueCodec &codec, double *dstBase,
                    std::vector<unsigned char> &raw, std::vector<double> &converted)
{
    const auto count = static_cast<std::size_t>(plan.Count);
    // Returns before file.view is asked for anything; the block length below relies on at least
    // one value.
    if (count == 0)
        return -1;
    const int stored = codec.Stored;
    const int out = codec.Out;
    // Values per block: 4096, fewer where the records are long, so that one
    // block stays inside the file's read window.
    const std::size_t kBlock = static_cast<std::size_t>(std::clamp<qint64>(
        (SourceFile::kWindowBytes - codec.Extent) / std::max<qint64>(plan.Stride, 1), 1, 4096));
    // Sized for the largest block and reused for the rest: 5000 values with a block of 4096 are
    // done as 4096 and then 904. Both buffers belong to the caller, so readPerVertex can carry
    // them from one vertex set to the next.
    raw.resize(std::min(kBlock, count) * codec.ValueBytes);
    if (stored != out)
        converted.resize(std::min(kBlock, count) * static_cast<std::size_t>(stored));
    // The components of a packed value share one word, so there is nothing to gather whatever
    // ComponentStep says.
    const bool sideBySide = codec.Packed || codec.ComponentStep == codec.Width;
    for (std::size_t first = 0; first < count; first += kBlock) {
        const std::size_t n = std::min(kBlock, count - first);
        // A regular run is viewed a block at a time, the values of a
        // polygon record one by one.
        const unsigned char *block = nullptr;
        if (plan.Offsets.empty()) {
            const qint64 at = plan.offset(static_cast<qint64>(first));
            // The last value adds only its extent, not a full stride. Otherwise a run that ends
            // exactly at the end of the file would be refused.
            block = file.view(at, static_cast<qint64>(n - 1) * plan.Stride + codec.Extent);
            if (!block)
                return at;
        }
        if (block && sideBySide) {
            copyRegular(raw.data(), block, n, plan.Stride, codec.ValueBytes);
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                // Without a block, which is the case for listed offsets, p stays null and each
                // value is viewed on its own just below.
                const unsigned char *p = block ? block + static_cast<qint64>(i) * plan.Stride : nullptr;
                if (!p) {
                    const qint64 at = plan.offset(static_cast<qint64>(first + i));
                    p = file.view(at, codec.Extent);
                    if (!p)
                        return at;
                }
                unsigned char *dst = raw.data() + i * codec.ValueBytes;
                if (sideBySide) {
                    std::memcpy(dst, p, codec.ValueBytes);
                } else {
                    // Closes the gaps between components, so that the swap and the conversion
                    // below can treat raw as one dense array.
                    for (int k = 0; k < stored; ++k)
                        std::memcpy(dst + static_cast<std::size_t>(k * codec.Width), p + k * codec.ComponentStep,
                                    static_cast<std::size_t>(codec.Width));
                }
            }
        }
        // Byte order is a matter of the stored word: a packed value is swapped once as a whole, an
        // unpacked one component by component.
        const std::size_t words = codec.Packed ? n : n * static_cast<std::size_t>(stored);
        if (codec.BigEndian)
            swapElementBytes(raw.data(), static_cast<int>(codec.Width), words);
        // Must come before the conversion, so that alpha, when stored, is last and the fourth
        // output is alpha in either storage order.
        if (codec.Reverse)
            reverseComponents(raw.data(), n, stored, static_cast<int>(codec.Width));
        double *dst = dstBase + first * static_cast<std::size_t>(out);
        // When the counts agree the doubles go straight to their place; otherwise they pass
        // through converted, which is spaced by the stored count and not by the output count.
        if (stored == out) {
            convertElements(dst, raw.data(), n, stored, codec.Type, codec.Kind, codec.Divisor);
        } else {
            // Colours without alpha: r, g, b, then alpha 1.
            convertElements(converted.data(), raw.data(), n, stored, codec.Type, codec.Kind, codec.Divisor);
            for (std::size_t i = 0; i < n; ++i) {
                for (int k = 0; k < stored; ++k)
                    dst[i * static_cast<std::size_t>(out) + static_cast<std::size_t>(k)] =
                        converted[i * static_cast<std::size_t>(stored) + static_cast<std::size_t>(k)];
                dst[i * static_cast<std::size_t>(out) + static_cast<std::size_t>(out - 1)] = 1.0;
            }
        }
    }
    return -1;
}

// The role's post-steps over the whole mesh's values: FlipUV for texture
// coordinates; stored z, y, x order and axis inversion for the TBN vectors;
// absolute values for colours.
void applyPostSteps(const MeshParamSet &mesh, AttributeKind kind, std::vector<double> &v)
{
    switch (kind) {
    case AttributeKind::Texcoord:
        // Values come in pairs, so the odd entries are the second coordinates: 0.25 becomes 0.75.
        if (mesh.FlipUV)
            for (std::size_t i = 1; i < v.size(); i += 2)
                v[i] = 1.0 - v[i];
        break;
    case AttributeKind::Tbn: {
        // Done before the inversion, so that InvertAxis refers to the x, y, z order given out and
        // not to the stored order.
        if (mesh.InverseTBNStorage)
            for (std::size_t i = 0; i + 2 < v.size(); i += 3)
                std::swap(v[i], v[i + 2]);
        // Values 1, 2 and 3 select x, y and z as entries 0, 1 and 2 of each triple; any other
        // value leaves the vectors as they are.
        const int axis = static_cast<int>(mesh.InvertAxis) - 1;
        if (axis >= 0 && axis <= 2)
            for (std::size_t i = static_cast<std::size_t>(axis); i < v.size(); i += 3)
                v[i] = -v[i];
        break;
    }
    case AttributeKind::Color:
        for (double &x : v)
            x = std::fabs(x);
        break;
    default: break;
    }
}

AttributeRead failedRead(ErrorKind fault, qint64 address = -1, int set = -1)
{
    // Values stays unset. An address or set of -1 says that the fault has no such place.
    AttributeRead result;
    result.Error.Kind = fault;
    result.Error.Address = address;
    result.Error.Where.Set = set;
    return result;
}

// Values one per vertex, each vertex set with its own run, element type and
// UV factor; the runs are refused by the rule the checks use.
AttributeRead readPerVertex(const ParameterList &list, const MeshParamSet &mesh, const AttributeRoleTraits &traits,
                            int uvSet, bool valuesToo)
{
    // Every set gets its plan and codec before any value is decoded, so a bad run in a late set is
    // found before memory is taken for the values.
    struct SetPlan {
        ValuePlan Plan;
        ValueCodec Codec;
    };
    std::vector<const AttributeRecord *> records;
    std::vector<ElementType> types;
    records.reserve(mesh.VertexParamSets.size());
    types.reserve(mesh.VertexParamSets.size());
    for (const VertexParamSet &set : mesh.VertexParamSets) {
        const AttributeRecord *rec = attributeRecord(set, traits.Role, uvSet);
        const std::optional<ElementType> type = rec ? elementTypeOf(traits.Kind, rec->DataType) : std::nullopt;
        // Each set passed so far has added one record, so records.size() is the index of the set
        // being looked at.
        if (!type)
            return failedRead(ErrorKind::NotPresent, -1, static_cast<int>(records.size()));
        records.push_back(rec);
        types.push_back(*type);
    }
    SourceFile file;
    if (!file.open(list.sourcePathFor(traits.Slot)))
        return failedRead(ErrorKind::Unreadable);
    const qint64 fileSize = file.size();

    AttributeValues values;
    values.Mapping = AttributeMapping::PerVertex;
    values.Components = traits.OutComponents;
    std::vector<SetPlan> plans;
    plans.reserve(mesh.VertexParamSets.size());
    // Counts doubles, not vertices, over all the sets.
    qint64 total = 0;
    for (std::size_t s = 0; s < mesh.VertexParamSets.size(); ++s) {
        const VertexParamSet &set = mesh.VertexParamSets[s];
        SetPlan plan;
        plan.Codec = makeCodec(list, mesh, set, *records[s], traits, types[s], uvSet);
        const qint64 address = VertexLayout::attributeAddress(set, *records[s]);
        const qint64 stride = VertexLayout::attributeStride(set, *records[s]);
        // Tests the run by the codec's extent, so gaps between components count towards what has
        // to fit in the file.
        switch (VertexLayout::runFault(address, true, plan.Codec.Extent, stride, set.VertexCount, fileSize)) {
        case VertexLayout::RunFault::None: break;
        case VertexLayout::RunFault::AddressOutOfFile:
            return failedRead(ErrorKind::AddressOutOfFile, address, static_cast<int>(s));
        case VertexLayout::RunFault::StrideTooShort:
            return failedRead(ErrorKind::StrideTooShort, address, static_cast<int>(s));
        case VertexLayout::RunFault::RunTooLong:
            return failedRead(ErrorKind::RunPastFile, address, static_cast<int>(s));
        }
        // Added up and tested set by set, since sets that are each within the limit may exceed it
        // together; the sum later sizes the output.
        total += static_cast<qint64>(set.VertexCount) * traits.OutComponents;
        if (total > kMaxCount)
            return failedRead(ErrorKind::RunPastFile, address, static_cast<int>(s));
        plan.Plan.Start = address;
        plan.Plan.Stride = stride;
        plan.Plan.Count = set.VertexCount;
        // Start and stride describe the first set only; where the other sets lie can be seen from
        // the spans.
        if (s == 0) {
            values.ValueStart = address;
            values.ValueStride = stride;
        }
        // An empty set reads no bytes and adds no span, so the position of a span need not be the
        // number of its set.
        if (set.VertexCount > 0)
            values.Spans.push_back(ReadSpan{address, stride, set.VertexCount, plan.Codec.Extent});
        plans.push_back(std::move(plan));
    }
    AttributeRead result;
    // Without valuesToo the caller gets the mapping, spans and addresses of runs that passed the
    // tests, but no decoded values.
    if (valuesToo) {
        values.Values.resize(static_cast<std::size_t>(total));
        std::vector<unsigned char> raw;
        std::vector<double> converted;
        std::size_t at = 0;
        for (std::size_t s = 0; s < plans.size(); ++s) {
            const SetPlan &plan = plans[s];
            if (const qint64 refused = decodeValues(file, plan.Plan, plan.Codec, values.Values.data() + at, raw,
                                                    converted);
                refused >= 0)
                return failedRead(ErrorKind::Unreadable, refused, static_cast<int>(s));
            // The sets follow one another in the output: after a set of 10 vertices with 3
            // components the next one starts at entry 30.
            at += static_cast<std::size_t>(plan.Plan.Count) * static_cast<std::size_t>(traits.OutComponents);
        }
        // Runs once over the joined values, after all sets are decoded; a second run would undo
        // the flips and swaps.
        applyPostSteps(mesh, traits.Kind, values.Values);
    }
    result.Values = std::move(values);
    return result;
}

}  // namespace

const std::vector<AttributeRoleTraits> &attributeRoleTable() { return roles(); }

const AttributeRoleTraits &attributeRoleTraits(AttributeRole role)
{
    for (const AttributeRoleTraits &traits : roles())
        if (traits.Role == role)
            return traits;
    return roles().front();  // a role the reader does not take; callers pass mappable roles only
}

bool roleIsMapped(const MeshParamSet &mesh, AttributeRole role, int uvSet)
{
    if (!meshHasRole(mesh, role, uvSet))
        return false;
    // A single record that is not plain makes the role mapped for the whole mesh, even when the
    // other sets store theirs plainly.
    for (const VertexParamSet &set : mesh.VertexParamSets)
        if (const AttributeRecord *rec = attributeRecord(set, role, uvSet); rec && !rec->plainPerVertex())
            return true;
    return false;
}

bool meshHasMappedAttributes(const MeshParamSet &mesh)
{
    for (const AttributeRoleTraits &traits : roles()) {
        // A negative UV set count is taken as none. The other roles are looked at once, with set
        // index 0.
        const int sets = traits.Role == AttributeRole::Texcoord ? std::max(mesh.UVSetCount, 0) : 1;
        for (int u = 0; u < sets; ++u)
            if (roleIsMapped(mesh, traits.Role, u))
                return true;
    }
    return false;
}

namespace {

AttributeRead readAttributeOf(const ParameterList &list, int meshIndex, AttributeRole role, int uvSet,
                              const std::int32_t *corners, std::size_t cornerCount, bool valuesToo)
{
    AttributeRead result;
    // Fills the error and drops any values gathered so far. It leaves Error.Detail and Where.Index
    // alone, so a caller may set them beforehand.
    const auto fault = [&result](ErrorKind f, qint64 address = -1) {
        result.Error.Kind = f;
        result.Error.Address = address;
        // A mapped record is the one vertex set's: its faults lie there.
        result.Error.Where.Set = address >= 0 || f == ErrorKind::IndexPastArray ? 0 : -1;
        result.Values.reset();
        return result;
    };
    const MeshParamSet *mesh = VertexLayout::meshAt(list, meshIndex);
    if (!mesh || !meshHasRole(*mesh, role, uvSet))
        return fault(ErrorKind::NotPresent);
    const AttributeRoleTraits &traits = attributeRoleTraits(role);
    // Plain roles leave here, before the test for a single vertex set, because readPerVertex can
    // take several.
    if (!roleIsMapped(*mesh, role, uvSet))
        return readPerVertex(list, *mesh, traits, uvSet, valuesToo);
    if (mesh->VertexParamSets.empty())
        return fault(ErrorKind::NotPresent);
    const VertexParamSet &set = mesh->VertexParamSets.front();
    const AttributeRecord *rec = attributeRecord(set, role, uvSet);
    if (!rec)
        return fault(ErrorKind::NotPresent);
    // The corners (and this reader's one run) count over the whole mesh.
    if (mesh->VertexParamSets.size() != 1)
        return fault(ErrorKind::NeedsOneVertexSet);
    const std::optional<ElementType> type = elementTypeOf(traits.Kind, rec->DataType);
    if (!type)
        return fault(ErrorKind::NotPresent);
    // With no corner array the count must not be trusted to index it; zero keeps the loops below
    // from touching the null pointer.
    if (corners == nullptr)
        cornerCount = 0;

    SourceFile file;
    if (!file.open(list.sourcePathFor(traits.Slot)))
        return fault(ErrorKind::Unreadable);
    const qint64 fileSize = file.size();

    const ValueCodec codec = makeCodec(list, *mesh, set, *rec, traits, *type, uvSet);
    const qint64 extent = codec.Extent;  // bytes of one value
    const qint64 address = VertexLayout::attributeAddress(set, *rec);
    const qint64 stride = VertexLayout::attributeStride(set, *rec);
    // Applies even when no values are asked for, so the record of a mapped attribute must point
    // inside the file.
    if (address < 0 || address >= fileSize)
        return fault(ErrorKind::AddressOutOfFile, address);
    // With a stride of zero or more the last value of a regular run is also the furthest one,
    // which the single end test further down relies on.
    if (stride < 0)
        return fault(ErrorKind::RunPastFile, address);

    AttributeValues values;
    values.Mapping = rec->Mapping;
    values.Components = traits.OutComponents;
    ValuePlan plan;
    plan.Start = address;
    plan.Stride = stride;

    switch (rec->Mapping) {
    case AttributeMapping::PerVertex:
        plan.Count = set.VertexCount;
        break;
    case AttributeMapping::PerCorner:
        plan.Count = static_cast<qint64>(cornerCount);
        // A corner step means that each polygon has a record of its own. With address 100, stride
        // 40 and step 12, the third corner of the second polygon lies at 100 + 40 + 24 = 164.
        // Without a step the corners simply follow each other by stride.
        if (rec->CornerStep > 0) {
            plan.Offsets.resize(cornerCount);
            CornerPlace place;
            qint64 highest = -1;
            std::vector<qint64> reach;  // polygons with more than k corners, per k
            for (std::size_t c = 0; c < cornerCount; ++c) {
                const qint64 at = address + place.Polygon * stride + place.Corner * rec->CornerStep;
                plan.Offsets[c] = at;
                // The furthest offset need not be the last one, as a long polygon can reach past
                // the start of the next record, so the maximum is kept for the test against the
                // file.
                highest = std::max(highest, at);
                // The corner place grows by one at a time, so one new entry is always enough. A
                // triangle followed by a quad leaves the counts 2, 2, 2, 1.
                if (static_cast<qint64>(reach.size()) <= place.Corner)
                    reach.push_back(0);
                ++reach[static_cast<std::size_t>(place.Corner)];
                // A negative entry marks the last corner of its polygon; the corner after it
                // starts the next record at place 0.
                if (corners[c] < 0) {
                    ++place.Polygon;
                    place.Corner = 0;
                } else {
                    ++place.Corner;
                }
            }
            if (highest >= 0 && highest + extent > fileSize)
                return fault(ErrorKind::RunPastFile, highest);
            // One run per corner place, as many polygons long as reach it.
            for (std::size_t k = 0; k < reach.size(); ++k)
                values.Spans.push_back(ReadSpan{address + static_cast<qint64>(k) * rec->CornerStep, stride,
                                                reach[k], extent});
        }
        break;
    case AttributeMapping::Indexed: {
        // The array has its own length, independent of the number of corners; the corners reach it
        // through Indices.
        plan.Count = rec->Count;
        if (mesh->IsImplicit || mesh->PolygonParamSets.size() != 1 || mesh->PolygonParamSets.front().IsImplicit ||
            !rec->IndexRec)
            return fault(ErrorKind::NeedsOnePolygonSet);
        const PolygonParamSet &polygons = mesh->PolygonParamSets.front();
        const CornerIndexRecord &indexRec = *rec->IndexRec;
        // The attribute's indices run parallel to the position indices, hence the polygon set's
        // count and encoding, but they have an address, type and gaps of their own. They are read
        // from the attribute's file, and their spans are recorded.
        const std::optional<std::vector<std::int32_t>> stream =
            readIndexStream(file, indexRec.Address, polygons.PolygonVertexIndexCount, indexRec.DataType,
                            indexRec.HasExcessBytes, indexRec.ExcessBytes, polygons.Encoding, list.IsBigEndian,
                            &values.Spans);
        if (!stream)
            return fault(ErrorKind::IndexStreamOutOfFile, indexRec.Address);
        // The stream is in stored order while the corners are in decoded order. For strips the two
        // differ, so each corner is led back to the stored position it came from.
        const std::optional<std::vector<qint64>> sources = cornerSources(list, polygons, cornerCount);
        if (!sources)
            return fault(ErrorKind::Unreadable);
        values.Indices.resize(cornerCount);
        for (std::size_t c = 0; c < cornerCount; ++c) {
            // A position beyond the stream gives -1, which the range test below then refuses.
            const qint64 from = (*sources)[c];
            const std::int32_t index = from < static_cast<qint64>(stream->size())
                                           ? (*stream)[static_cast<std::size_t>(from)]
                                           : -1;
            // With a count of 5 the indices 0 to 4 are accepted. Refusing the others here lets
            // users of Indices look up values without a test of their own.
            if (index < 0 || index >= rec->Count) {
                result.Error.Detail = result.Error.Where.Index = index;
                return fault(ErrorKind::IndexPastArray, indexRec.Address);
            }
            values.Indices[c] = index;
        }
        break;
    }
    }

    // Listed offsets were tested against the file where they were made, so only regular runs are
    // tested here.
    if (plan.Offsets.empty()) {
        // Counts stay within 32 bits and strides within int, so the product cannot overflow.
        if (plan.Count < 0 || plan.Count > kMaxCount)
            return fault(ErrorKind::RunPastFile, address);
        // Values one after another: then the file bounds their count (and
        // what the reader allocates for them).
        if (plan.Count > 1 && stride <= 0 && rec->Mapping != AttributeMapping::PerCorner)
            return fault(ErrorKind::StrideZero, address);
        // With address 100, stride 12, extent 12 and 3 values, the last one starts at 124 and the
        // file must hold 136 bytes.
        const qint64 last = plan.Count > 0 ? address + (plan.Count - 1) * stride : address;
        if (plan.Count > 0 && last + extent > fileSize)
            return fault(ErrorKind::RunPastFile, last);
        // Goes to the front because an indexed attribute has already added its index spans; the
        // values' span comes first.
        if (plan.Count > 0)
            values.Spans.insert(values.Spans.begin(), ReadSpan{address, stride, plan.Count, extent});
    }
    // The limit applies to the doubles given out, so the components are counted in. This covers
    // plans with listed offsets too, and comes before the memory is taken.
    if (static_cast<qint64>(plan.Count) * traits.OutComponents > kMaxCount)
        return fault(ErrorKind::RunPastFile, address);

    values.ValueStart = plan.Start;
    values.ValueStride = plan.Stride;
    if (valuesToo) {
        values.Values.resize(static_cast<std::size_t>(plan.Count) * static_cast<std::size_t>(codec.Out));
        std::vector<unsigned char> raw;
        std::vector<double> converted;
        // The plan has passed the tests above, so a refusal here means that the read itself
        // failed; the address tells where.
        if (const qint64 refused = decodeValues(file, plan, codec, values.Values.data(), raw, converted); refused >= 0)
            return fault(ErrorKind::Unreadable, refused);
        applyPostSteps(*mesh, traits.Kind, values.Values);
        // Moved only now, since decodeValues reads the offsets from the plan. For a regular run
        // the list is empty, and start and stride tell the same.
        values.ValueOffsets = std::move(plan.Offsets);
    }
    result.Values = std::move(values);
    return result;
}

}  // namespace

AttributeRead readAttribute(const ParameterList &list, int meshIndex, AttributeRole role, int uvSet,
                            const std::int32_t *corners, std::size_t cornerCount, bool valuesToo)
{
    AttributeRead read = readAttributeOf(list, meshIndex, role, uvSet, corners, cornerCount, valuesToo);
    // Success returns untouched; only a failure is given its place, in one spot for both the
    // mapped and the per-vertex route.
    if (!read.ok()) {
        // The place of the fault: the mesh, the attribute and its UV set.
        ExtractError &error = read.Error;
        error.Where.Mesh = meshIndex;
        error.Field = attributeRoleTraits(role).Slot;
        if (role == AttributeRole::Texcoord)
            error.Where.UV = uvSet;
        // The mesh may be the very thing that was not found, so Mapped is filled in only when
        // there is one to ask.
        if (const MeshParamSet *mesh = VertexLayout::meshAt(list, meshIndex))
            error.Mapped = roleIsMapped(*mesh, role, uvSet);
    }
    return read;
}
