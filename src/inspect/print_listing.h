// The listings and digests of the data prints, built from decoded arrays.
//
// These functions only format: they take what a reader returned (plus the
// address range it touched) and give the two texts the window shows, one line
// per vertex or polygon in the listing and a short summary in the digest.
// Every number goes through std::to_chars (listing_format.h): the process
// locale never changes a byte. Line templates and digest texts are
// translatable in the "MainWindow" context; see listing_template.h for how a
// translated line template is used.
//
// Arrays shorter than the counts they come with are listed as far as they
// go; nothing is read past their end.
//
// Every listing takes an optional Progress: it reports the lines built so
// far and stops when the work is cancelled; the listing is then empty and
// marked cancelled (a sink keeps only the chunks it was given before).
//
// Streaming form: given a ListingSink, a function hands the listing text to
// it in chunks of about kListingChunkBytes as it is built (in order, each
// chunk ending after a whole value, so no UTF-8 sequence is split) instead of
// collecting it: Listing::text stays
// empty, nothing is cut off, and memory holds one chunk whatever the count.
// The digest is built as always.
#pragma once

#include "common/progress.h"
#include "model/parameter_list.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

class QIODevice;

using ListingSink = std::function<void(std::string_view chunk)>;
constexpr std::size_t kListingChunkBytes = std::size_t(1) << 20;
// Sinks writing each chunk to a C stream or to an open device (write errors
// show in ferror / the device's state).
ListingSink fileListingSink(std::FILE *file);
ListingSink deviceListingSink(QIODevice &device);

// Lowest start and highest end byte offset a reader touched; -1 when nothing
// was read.
struct AddressSpan {
    qint64 start = -1;
    qint64 end = -1;
};

struct Listing {
    QString text;    // the listing, one line per vertex or polygon
    QString digest;  // the summary
    // The listing stopped early because it grew past kMaxListingBytes; the
    // digest still covers every value.
    bool truncated = false;
    // The progress was cancelled: text is empty.
    bool cancelled = false;
};

// Bytes of listing text built at most (the rest is cut off with a note).
constexpr std::size_t kMaxListingBytes = std::size_t(1) << 28;

enum class VectorKind { Normal, Tangent, Binormal };

// One vertex set's share of a blend array: vertexCount vertices with
// valuesPerVertex values each, in vertex set order.
struct InfluenceRun {
    int vertexCount = 0;
    int valuesPerVertex = 0;
};
// Weights: PerVertexBoneCount per vertex, one for a set with HasImplicitWeight.
std::vector<InfluenceRun> blendWeightLayout(const MeshParamSet &mesh);
// Indices: PerVertexBoneCount per vertex.
std::vector<InfluenceRun> blendIndexLayout(const MeshParamSet &mesh);

// Polygon vertex index counts of the digest: stored indices of the
// non-implicit sets; generated ones of an implicit mesh (its VertexCount) or
// of the implicit sets.
struct PolygonIndexCounts {
    qint64 read = 0;
    qint64 generated = 0;
};
PolygonIndexCounts polygonIndexCounts(const MeshParamSet &mesh);

// `vertexCount` is the mesh's vertex count: the "%1" of the digest, the
// number of lines and the source of the index column width.

// x, y, z per vertex. `scalingDivisor` adds the scaling divisor part (the
// window passes it when its bounding box option is on).
Listing formatPositionListing(const std::vector<double> &xyz, int vertexCount, AddressSpan range,
                              const Vec3 *scalingDivisor, Progress *progress = nullptr,
                              const ListingSink *sink = nullptr);
// x, y, z per vertex, with the squared length.
Listing formatVectorListing(VectorKind kind, const std::vector<double> &xyz, int vertexCount, AddressSpan range,
                            Progress *progress = nullptr, const ListingSink *sink = nullptr);
// u, v per vertex.
Listing formatTexcoordListing(const std::vector<double> &uv, int vertexCount, AddressSpan range,
                              Progress *progress = nullptr, const ListingSink *sink = nullptr);
// r, g, b, a per vertex (the reader's form); alpha is listed only `withAlpha`.
// Values stored per corner or indexed: one line per polygon corner, "corner:
// polygon.place  vertex  [#entry]  values" (the entry for indexed values),
// with each value's byte address in front when `byteAddresses` is set.
// `corners` are the decoded polygons in FBX form. The digest counts corners
// and values, with the address range and the bounds.
struct AttributeValues;
Listing formatCornerListing(const AttributeValues &values, const std::int32_t *corners, std::size_t cornerCount,
                            bool byteAddresses, Progress *progress, const ListingSink *sink);

Listing formatColorListing(const std::vector<double> &rgba, int vertexCount, AddressSpan range, bool withAlpha,
                           Progress *progress = nullptr, const ListingSink *sink = nullptr);
// Weights per vertex as `layout` describes them, with their sum.
Listing formatBlendWeightListing(const std::vector<double> &weights, const std::vector<InfluenceRun> &layout,
                                 int vertexCount, AddressSpan range, Progress *progress = nullptr,
                                 const ListingSink *sink = nullptr);

struct BlendIndexListing : Listing {
    std::int64_t minValue = 100000;   // smallest listed index (100000 when none)
    std::int64_t maxValue = -100000;  // largest listed index (-100000 when none)
    std::vector<std::int32_t> boneIds;  // each listed index once, ascending
};
// Indices per vertex as `layout` describes them. With `weights` (and their
// layout), an index whose weight is exactly 0 is left out of its line, of the
// bounds and of the bone ID list.
BlendIndexListing formatBlendIndexListing(const std::vector<std::int32_t> &indices,
                                          const std::vector<InfluenceRun> &layout, int vertexCount,
                                          AddressSpan range, const std::vector<double> *weights = nullptr,
                                          const std::vector<InfluenceRun> *weightLayout = nullptr,
                                          Progress *progress = nullptr, const ListingSink *sink = nullptr);
// The bone ID list: entries separated by a blank, a line break instead of the
// blank after every tenth entry, a line break after the last (empty for none).
QString formatBoneIdList(const std::vector<std::int32_t> &ascendingIds);

struct PolygonListing : Listing {
    std::int64_t minValue = 0;
    std::int64_t maxValue = -1;
    // Highest decoded index + 1 (0 when there is no index).
    std::int64_t theoreticalVertexCount = 0;
};
// Polygon vertex indices in end-marked form (the last index of a polygon
// stored as its complement); the first `indexCount` entries are used. A
// polygon that names one vertex twice gets "  -> error" at the end of its line.
PolygonListing formatPolygonListing(const std::vector<std::int32_t> &indices, int indexCount, int polygonCount,
                                    const PolygonIndexCounts &counts, AddressSpan range,
                                    Progress *progress = nullptr, const ListingSink *sink = nullptr);
