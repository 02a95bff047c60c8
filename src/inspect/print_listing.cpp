/*
 * Turns decoded vertex and polygon values into the two texts of a print: the listing, line by
 * line, and a digest with counts, addresses and value ranges. The vertex and polygon formatters
 * compile their line templates before the loop, while the corner listing writes its columns
 * directly; both append to a ListingBuffer, which looks after the size limit, progress, cancelling
 * and streaming to a sink. A formatter asks hasRoom() and go() as it adds lines and calls finish()
 * once after its loop. Digests come from the values, not from the lines, so a cut-off listing
 * still has a complete digest. Blend arrays hold a varying number of values per vertex and are
 * walked through runs built from the mesh's vertex sets.
 */
#include "inspect/print_listing.h"

#include "extract/corner_attributes.h"

#include "common/listing_format.h"
#include "inspect/listing_template.h"

#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>

namespace {

// Callers passing a literal through a variable or parameter mark it with QT_TRANSLATE_NOOP,
// because lupdate collects texts from the source and cannot see what `text` will hold here.
QString mw(const char *text) { return QCoreApplication::translate("MainWindow", text); }

// Hands over the source text beside its translation, since compile() needs the source to compare
// the conversions and to fall back on. `width` has no effect on a template without "%1", which is
// why the bounds lines pass 0.
ListingTemplate lineTemplate(const char *source, int width)
{
    return ListingTemplate::compile(source, mw(source), width);
}

// A negative address keeps its sign in front of the digits of its magnitude: -1 gives "-1", where
// a plain cast to unsigned would give sixteen f digits.
QString addressText(qint64 address)
{
    if (address < 0)
        return QLatin1Char('-') + listfmt::hexDigits(static_cast<std::uint64_t>(-address));
    return listfmt::hexDigits(static_cast<std::uint64_t>(address));
}

void appendAddressLines(QString &digest, AddressSpan range)
{
    digest += mw(QT_TRANSLATE_NOOP("MainWindow", "start address: 0x%1\n")).arg(addressText(range.start));
    digest += mw(QT_TRANSLATE_NOOP("MainWindow", "end address: 0x%1\n")).arg(addressText(range.end));
}

// Builds the listing text in one UTF-8 buffer and converts it once; with a
// sink, hands the buffer over whenever it holds a chunk and keeps no more.
class ListingBuffer {
public:
    // `linesWanted` is just the total shown with the progress; finish() takes its own counts.
    // `sink` and `progress` are borrowed and must outlive the buffer.
    ListingBuffer(std::size_t expectedBytes, Progress *progress, std::int64_t linesWanted,
                  const ListingSink *sink = nullptr)
        : m_sink(sink), m_progress(progress), m_linesWanted(linesWanted)
    {
        // Room beyond the limit or chunk size is reserved because fullness is tested before text
        // is added, so the last addition may run past it. The estimate need not be exact: the
        // string grows when lines turn out longer.
        m_text.reserve(m_sink ? kListingChunkBytes + 4096 : std::min(expectedBytes, kMaxListingBytes) + 256);
    }
    std::string &text() { return m_text; }
    // False once the buffer is full; the caller stops adding lines then.
    // Streaming, always true: a full chunk goes to the sink here, between lines.
    bool hasRoom()
    {
        // This query has a side effect when streaming: it may empty the buffer. A formatter that
        // calls it inside a line can therefore send a chunk that ends in mid-line; the chunks
        // still join up to the same text.
        if (m_sink) {
            if (m_text.size() >= kListingChunkBytes)
                handOver();
            return true;
        }
        return m_text.size() < kMaxListingBytes;
    }
    // Before line `line`: reports every few thousand lines; false once the
    // work is cancelled (the caller stops adding lines then).
    bool go(std::int64_t line)
    {
        if (m_cancelled)
            return false;
        if (line % kLinesPerReport != 0 || progressUpdate(m_progress, line, m_linesWanted))
            return true;
        // The cancel is remembered so that later calls refuse at once, whatever line number they
        // pass.
        m_cancelled = true;
        return false;
    }
    bool cancelled() const { return m_cancelled; }
    // Call once, after the last line. `linesWritten` below `linesWanted` marks the listing as cut
    // off, so both must count the same kind of line.
    void finish(Listing &listing, std::int64_t linesWritten, std::int64_t linesWanted)
    {
        // Progress is asked once more because a cancel may have come after the last multiple of
        // 4096 that go() looked at.
        if (m_cancelled || progressCancelled(m_progress)) {
            // What is still buffered is not handed to a sink: a cancelled
            // listing ends where the work stopped.
            listing.cancelled = true;
            // Assigning a new string, rather than clearing, lets go of the large allocation as
            // well.
            m_text = std::string();
            return;
        }
        progressUpdate(m_progress, linesWanted, linesWanted);
        // A streamed listing returns before the cut-off test: its text stays empty, and it is not
        // marked truncated, as hasRoom() never refuses a line there.
        if (m_sink) {
            handOver();
            return;
        }
        // The second test catches a listing whose last line was begun but filled the buffer
        // midway: the line counts then match although values were left out.
        if (linesWritten < linesWanted || !hasRoom()) {
            listing.truncated = true;
            m_text += mw(QT_TRANSLATE_NOOP("MainWindow", "(listing cut off after %1 of %2 lines)\n"))
                          .arg(listfmt::decimal(linesWritten), listfmt::decimal(linesWanted))
                          .toStdString();
        }
        // Lines were gathered as UTF-8, so translated template text with non-ASCII letters
        // survives this single conversion.
        listing.text = QString::fromUtf8(m_text.data(), static_cast<int>(m_text.size()));
    }

private:
    void handOver()
    {
        if (!m_text.empty())
            (*m_sink)(std::string_view(m_text.data(), m_text.size()));
        // clear() empties the same string object, so a reference a formatter got from text() stays
        // valid across a hand-over.
        m_text.clear();
    }

    static constexpr std::int64_t kLinesPerReport = 4096;
    // Null means the text is collected for Listing::text; otherwise the buffer holds what has not
    // been handed over yet.
    const ListingSink *m_sink;
    std::string m_text;
    Progress *m_progress;
    std::int64_t m_linesWanted;
    bool m_cancelled = false;
};

// Per-axis minimum and maximum over `count` vectors of `n` components.
struct Bounds {
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
};

// `values` must hold at least count * n numbers, vector after vector. With no vectors the bounds
// stay 0, and with two components the third axis stays 0.
Bounds computeBounds(const std::vector<double> &values, std::size_t count, std::size_t n)
{
    Bounds b;
    for (std::size_t i = 0; i < count; ++i) {
        const double *v = values.data() + i * n;
        for (std::size_t a = 0; a < n; ++a) {
            // The first vector sets both bounds, so the initial zeros never count: values 5 and 7
            // give a minimum of 5, not 0.
            if (i == 0 || v[a] < b.min[a])
                b.min[a] = v[a];
            if (i == 0 || v[a] > b.max[a])
                b.max[a] = v[a];
        }
    }
    return b;
}

// "bounding:", minimum, maximum, "pivot:", centre, with n values per line.
void appendBoundsPart(QString &digest, const Bounds &b, int n)
{
    // The space flag in "% f" leaves a column for the sign, so positive and negative numbers line
    // up.
    const char *source = n == 2 ? QT_TRANSLATE_NOOP("MainWindow", "% f  % f\n")
                                : QT_TRANSLATE_NOOP("MainWindow", "% f  % f  % f\n");
    const ListingTemplate line = lineTemplate(source, 0);
    std::string text;
    auto appendLine = [&](const double *v) {
        if (n == 2)
            line.append(text, {v[0], v[1]});
        else
            line.append(text, {v[0], v[1], v[2]});
    };
    // The pivot is the middle of the bounding box, not the average of the vertices: x from -1 to 3
    // gives 1 however the vertices are spread.
    const double centre[3] = {(b.min[0] + b.max[0]) * 0.5, (b.min[1] + b.max[1]) * 0.5,
                              (b.min[2] + b.max[2]) * 0.5};
    digest += mw(QT_TRANSLATE_NOOP("MainWindow", "bounding:\n"));
    appendLine(b.min);
    appendLine(b.max);
    digest += QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    // The buffer is emptied so the centre line does not bring the two bounds lines along a second
    // time.
    text.clear();
    digest += mw(QT_TRANSLATE_NOOP("MainWindow", "pivot:\n"));
    appendLine(centre);
    digest += QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The number of lines is the smaller of what the array holds and what the mesh states, so the
// loops cannot read past the array. Ten numbers at three per vertex are 3 whole vectors; with a
// vertexCount of 5 that lists 3 lines. A negative vertexCount lists none.
std::size_t listedCount(std::size_t available, int vertexCount)
{
    return std::min(available, vertexCount > 0 ? static_cast<std::size_t>(vertexCount) : std::size_t(0));
}

// The per-vertex value runs of a blend array, walked vertex by vertex
// without reading past the array.
template <typename Visit>
std::int64_t walkRuns(const std::vector<InfluenceRun> &layout, std::size_t arraySize, int vertexCount,
                      Visit &&visit)
{
    std::size_t offset = 0;
    std::int64_t vertex = 0;
    for (const InfluenceRun &run : layout) {
        // A negative count is taken as 0, so the vertex is still visited, with an empty range.
        const std::size_t per = run.valuesPerVertex > 0 ? static_cast<std::size_t>(run.valuesPerVertex) : 0;
        for (int k = 0; k < run.vertexCount && vertex < vertexCount; ++k, ++vertex) {
            // Both ends are clamped, so a vertex beyond a short array gets an empty or partial
            // range instead of an overrun, and still gets its line.
            const std::size_t begin = std::min(offset, arraySize);
            const std::size_t end = std::min(offset + per, arraySize);
            if (!visit(vertex, begin, end))
                return vertex;
            offset += per;
        }
    }
    return vertex;
}

}  // namespace

// The stream is borrowed: it must stay open while the sink is in use, and it is neither flushed
// nor closed here. A write error shows in the stream's own error indicator.
ListingSink fileListingSink(std::FILE *file)
{
    return [file](std::string_view chunk) { std::fwrite(chunk.data(), 1, chunk.size(), file); };
}

// The device must outlive the returned sink, which keeps just its address, and must already be
// open for writing.
ListingSink deviceListingSink(QIODevice &device)
{
    QIODevice *target = &device;
    return [target](std::string_view chunk) { target->write(chunk.data(), static_cast<qint64>(chunk.size())); };
}

std::vector<InfluenceRun> blendWeightLayout(const MeshParamSet &mesh)
{
    // An implicit-weight set reads as 1.0 followed by zeros, one weight per
    // influence, so weights and indices always pair up.
    std::vector<InfluenceRun> layout;
    // One run per vertex set, in the order of the sets; the weight array has to be laid out set
    // after set in that same order.
    layout.reserve(mesh.VertexParamSets.size());
    for (const VertexParamSet &set : mesh.VertexParamSets)
        layout.push_back({set.VertexCount, set.PerVertexBoneCount});
    return layout;
}

// Gives the same runs as blendWeightLayout. Hiding weightless indices relies on entry k of a
// vertex meaning the same influence in both arrays, so a change to one layout has to be weighed
// against the other.
std::vector<InfluenceRun> blendIndexLayout(const MeshParamSet &mesh)
{
    std::vector<InfluenceRun> layout;
    layout.reserve(mesh.VertexParamSets.size());
    for (const VertexParamSet &set : mesh.VertexParamSets)
        layout.push_back({set.VertexCount, set.PerVertexBoneCount});
    return layout;
}

// Splits the polygon vertex indices into those stored in the file and those made up by the reader.
// A stored set of 300 and an implicit set of 60 give read 300 and generated 60.
PolygonIndexCounts polygonIndexCounts(const MeshParamSet &mesh)
{
    PolygonIndexCounts counts;
    // An implicit mesh gets one generated index per vertex, and its polygon sets are not looked
    // at.
    if (mesh.IsImplicit) {
        counts.generated = mesh.VertexCount;
        return counts;
    }
    for (const PolygonParamSet &set : mesh.PolygonParamSets) {
        if (set.IsImplicit)
            counts.generated += set.PolygonVertexIndexCount;
        else
            counts.read += set.PolygonVertexIndexCount;
    }
    return counts;
}

Listing formatPositionListing(const std::vector<double> &xyz, int vertexCount, AddressSpan range,
                              const Vec3 *scalingDivisor, Progress *progress, const ListingSink *sink)
{
    Listing result;
    // Lines and bounds both go by this count, while the digest's "vertices read" states
    // vertexCount as given.
    const std::size_t count = listedCount(xyz.size() / 3, vertexCount);
    const ListingTemplate line =
        lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "%%1d:  %f  %f  %f\n"), listfmt::decimalWidth(vertexCount));
    ListingBuffer buffer(count * 48, progress, static_cast<std::int64_t>(count), sink);
    std::size_t i = 0;
    // hasRoom() comes before go(), so a full buffer ends the loop without another progress report.
    // `i` is then the number of lines written.
    for (; i < count && buffer.hasRoom() && buffer.go(static_cast<std::int64_t>(i)); ++i) {
        const double *v = xyz.data() + 3 * i;
        line.append(buffer.text(), {static_cast<std::int64_t>(i), v[0], v[1], v[2]});
    }
    buffer.finish(result, static_cast<std::int64_t>(i), static_cast<std::int64_t>(count));

    result.digest = mw(QT_TRANSLATE_NOOP("MainWindow", "%1 vertices read.\n")).arg(listfmt::decimal(vertexCount));
    appendAddressLines(result.digest, range);
    // Bounds take in `count` vectors, not `i`, so they also cover the vertices whose lines were
    // cut off.
    appendBoundsPart(result.digest, computeBounds(xyz, count, 3), 3);
    // Null leaves this part out of the digest altogether.
    if (scalingDivisor) {
        result.digest += mw(QT_TRANSLATE_NOOP("MainWindow", "scaling divisor:\n"));
        std::string text;
        lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "% f  % f  % f\n"), 0)
            .append(text, {(*scalingDivisor)[0], (*scalingDivisor)[1], (*scalingDivisor)[2]});
        result.digest += QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    }
    return result;
}

Listing formatVectorListing(VectorKind kind, const std::vector<double> &xyz, int vertexCount, AddressSpan range, Progress *progress,
                            const ListingSink *sink)
{
    Listing result;
    const std::size_t count = listedCount(xyz.size() / 3, vertexCount);
    const ListingTemplate line = lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "%%1d:  %f  %f  %f -> %f\n"),
                                              listfmt::decimalWidth(vertexCount));
    ListingBuffer buffer(count * 56, progress, static_cast<std::int64_t>(count), sink);
    std::size_t i = 0;
    for (; i < count && buffer.hasRoom() && buffer.go(static_cast<std::int64_t>(i)); ++i) {
        const double *v = xyz.data() + 3 * i;
        // The value after the arrow is the squared length, without a square root: a unit vector
        // such as (0.6, 0.8, 0) shows 1, while (0, 0, 2) shows 4.
        line.append(buffer.text(),
                    {static_cast<std::int64_t>(i), v[0], v[1], v[2], v[0] * v[0] + v[1] * v[1] + v[2] * v[2]});
    }
    buffer.finish(result, static_cast<std::int64_t>(i), static_cast<std::int64_t>(count));

    // The literals are marked for translation here and looked up after the choice, so a new kind
    // needs its own marked literal; a kind not tested below reads as normals.
    const char *readText = QT_TRANSLATE_NOOP("MainWindow", "%1 normals read.\n");
    if (kind == VectorKind::Tangent)
        readText = QT_TRANSLATE_NOOP("MainWindow", "%1 tangents read.\n");
    else if (kind == VectorKind::Binormal)
        readText = QT_TRANSLATE_NOOP("MainWindow", "%1 binormals read.\n");
    result.digest = mw(readText).arg(listfmt::decimal(vertexCount));
    appendAddressLines(result.digest, range);
    appendBoundsPart(result.digest, computeBounds(xyz, count, 3), 3);
    return result;
}

Listing formatTexcoordListing(const std::vector<double> &uv, int vertexCount, AddressSpan range, Progress *progress,
                              const ListingSink *sink)
{
    Listing result;
    const std::size_t count = listedCount(uv.size() / 2, vertexCount);
    const ListingTemplate line =
        lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "%%1d:  %f  %f\n"), listfmt::decimalWidth(vertexCount));
    ListingBuffer buffer(count * 32, progress, static_cast<std::int64_t>(count), sink);
    std::size_t i = 0;
    for (; i < count && buffer.hasRoom() && buffer.go(static_cast<std::int64_t>(i)); ++i) {
        const double *v = uv.data() + 2 * i;
        line.append(buffer.text(), {static_cast<std::int64_t>(i), v[0], v[1]});
    }
    buffer.finish(result, static_cast<std::int64_t>(i), static_cast<std::int64_t>(count));

    result.digest = mw(QT_TRANSLATE_NOOP("MainWindow", "%1 texcoords read.\n")).arg(listfmt::decimal(vertexCount));
    appendAddressLines(result.digest, range);
    // Two components, so the bounds and pivot lines carry two numbers each.
    appendBoundsPart(result.digest, computeBounds(uv, count, 2), 2);
    return result;
}

// Lists one line per polygon corner: corner number, polygon.place, vertex, the value number for
// indexed data, then the values. Corners use the end-mark coding, in which the last corner of a
// polygon is stored as ~index. For corners 0, 1, -3, 3 the lines read 0.0 v0, 0.1 v1, 0.2 v2 and
// 1.0 v3.
Listing formatCornerListing(const AttributeValues &values, const std::int32_t *corners, std::size_t cornerCount,
                            bool byteAddresses, Progress *progress, const ListingSink *sink)
{
    Listing result;
    // At least 1, because the next line divides by it.
    const auto components = static_cast<std::size_t>(std::max(values.Components, 1));
    const std::size_t valueCount = values.Values.size() / components;
    const bool indexed = values.Mapping == AttributeMapping::Indexed;
    // Without corners no lines are written, but the digest still reports the values.
    const std::size_t count = corners ? cornerCount : 0;
    qint64 highest = 0;
    for (const ReadSpan &run : values.Spans)
        highest = std::max(highest, run.end());
    // Taken from the highest end address of the runs, so the column keeps one width over the
    // listing; it has at least 8 digits, as in withByteAddresses.
    const int addressWidth = std::max<int>(8, listfmt::hexDigits(static_cast<std::uint64_t>(highest)).size());
    const int width = listfmt::decimalWidth(static_cast<std::int64_t>(count));
    ListingBuffer buffer(count * (24 + 12 * components), progress, static_cast<std::int64_t>(count), sink);
    std::int64_t polygon = 0;
    std::int64_t place = 0;
    std::size_t c = 0;
    for (; c < count && buffer.hasRoom() && buffer.go(static_cast<std::int64_t>(c)); ++c) {
        const std::int32_t vertex = corners[c] < 0 ? ~corners[c] : corners[c];
        // The corner's own number is the value number unless the mapping is per vertex or indexed.
        std::size_t value = c;
        if (values.Mapping == AttributeMapping::PerVertex)
            value = static_cast<std::size_t>(vertex);
        else if (indexed)
            value = c < values.Indices.size() ? static_cast<std::size_t>(values.Indices[c]) : valueCount;
        std::string &text = buffer.text();
        if (byteAddresses) {
            const qint64 address = value < valueCount ? values.valueAddress(value) : -1;
            // Dashes of the full column width stand where there is no address, so the columns
            // after it stay aligned.
            const QString hex = address < 0 ? QString(addressWidth, QLatin1Char('-'))
                                            : listfmt::hexDigits(static_cast<std::uint64_t>(address))
                                                  .rightJustified(addressWidth, QLatin1Char('0'));
            text += hex.toStdString();
            text += "  ";
        }
        listfmt::appendDecimal(text, static_cast<std::int64_t>(c), width);
        text += ":  ";
        listfmt::appendDecimal(text, polygon);
        text += '.';
        listfmt::appendDecimal(text, place);
        text += "  v";
        listfmt::appendDecimal(text, vertex);
        if (indexed) {
            text += "  #";
            listfmt::appendDecimal(text, static_cast<std::int64_t>(value));
        }
        // A value number out of range leaves the values off but keeps the line, so corner
        // numbering has no gaps.
        if (value < valueCount)
            for (std::size_t k = 0; k < components; ++k) {
                text += "  ";
                listfmt::appendFixed(text, values.Values[value * components + k]);
            }
        text += '\n';
        // The end mark belongs to the corner just listed, so the polygon advances after its line
        // is complete.
        if (corners[c] < 0) {
            ++polygon;
            place = 0;
        } else {
            ++place;
        }
    }
    buffer.finish(result, static_cast<std::int64_t>(c), static_cast<std::int64_t>(count));

    result.digest = mw(QT_TRANSLATE_NOOP("MainWindow", "%1 corners read, %2 values.\n"))
                        .arg(listfmt::decimal(static_cast<std::int64_t>(count)),
                             listfmt::decimal(static_cast<std::int64_t>(valueCount)));
    AddressSpan range;
    for (const ReadSpan &run : values.Spans) {
        if (run.Count <= 0)
            continue;
        // Joins the runs into one span from the lowest start to the highest end, and a negative
        // start means none was taken yet. Runs 0x100 to 0x140 and 0x80 to 0xC0 give 0x80 to 0x140,
        // including the gap in between.
        range.start = range.start < 0 ? run.Start : std::min(range.start, run.Start);
        range.end = std::max(range.end, run.end());
    }
    appendAddressLines(result.digest, range);
    appendBoundsPart(result.digest, computeBounds(values.Values, valueCount, components), static_cast<int>(components));
    return result;
}

Listing formatColorListing(const std::vector<double> &rgba, int vertexCount, AddressSpan range, bool withAlpha, Progress *progress,
                           const ListingSink *sink)
{
    Listing result;
    const std::size_t count = listedCount(rgba.size() / 4, vertexCount);
    const int width = listfmt::decimalWidth(vertexCount);
    // Without alpha the template has one conversion fewer; the values are still stepped over in
    // fours, so the flag changes what is shown and not how the array is read.
    const ListingTemplate line = withAlpha ? lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "%%1d:  %f  %f  %f  %f\n"), width)
                                           : lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "%%1d:  %f  %f  %f\n"), width);
    ListingBuffer buffer(count * 48, progress, static_cast<std::int64_t>(count), sink);
    std::size_t i = 0;
    for (; i < count && buffer.hasRoom() && buffer.go(static_cast<std::int64_t>(i)); ++i) {
        const double *v = rgba.data() + 4 * i;  // the reader always gives four components
        if (withAlpha)
            line.append(buffer.text(), {static_cast<std::int64_t>(i), v[0], v[1], v[2], v[3]});
        else
            line.append(buffer.text(), {static_cast<std::int64_t>(i), v[0], v[1], v[2]});
    }
    buffer.finish(result, static_cast<std::int64_t>(i), static_cast<std::int64_t>(count));

    result.digest = mw(QT_TRANSLATE_NOOP("MainWindow", "%1 colors read.\n")).arg(listfmt::decimal(vertexCount));
    appendAddressLines(result.digest, range);
    return result;
}

Listing formatBlendWeightListing(const std::vector<double> &weights, const std::vector<InfluenceRun> &layout,
                                 int vertexCount, AddressSpan range, Progress *progress, const ListingSink *sink)
{
    Listing result;
    const int width = listfmt::decimalWidth(vertexCount);
    // The line is put together from three templates because the number of weights differs from
    // vertex to vertex.
    const ListingTemplate head = lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "%%1d:"), width);
    const ListingTemplate item = lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "  %f"), width);
    const ListingTemplate tail = lineTemplate(QT_TRANSLATE_NOOP("MainWindow", " -> %f\n"), width);
    std::int64_t wanted = 0;
    // A first walk counts the vertices the runs really cover, which may be fewer than vertexCount,
    // so that finish() does not take a short layout for a cut-off listing.
    walkRuns(layout, weights.size(), vertexCount, [&](std::int64_t, std::size_t, std::size_t) {
        ++wanted;
        return true;
    });
    ListingBuffer buffer(weights.size() * 11 + static_cast<std::size_t>(std::max(vertexCount, 0)) * 24, progress,
                         wanted, sink);
    // The walk ends at the first refused vertex, so its return value is the number of lines
    // written.
    const std::int64_t written =
        walkRuns(layout, weights.size(), vertexCount, [&](std::int64_t vertex, std::size_t begin, std::size_t end) {
            if (!buffer.hasRoom() || !buffer.go(vertex))
                return false;
            head.append(buffer.text(), {vertex});
            double sum = 0.0;
            for (std::size_t k = begin; k < end; ++k) {
                if (buffer.hasRoom())
                    item.append(buffer.text(), {weights[k]});
                // Added up even when the buffer has no room for the item, so the total after the
                // arrow is that of the vertex's whole run.
                sum += weights[k];
            }
            tail.append(buffer.text(), {sum});
            return true;
        });
    buffer.finish(result, written, wanted);

    // Without a valid address range the weights did not come from the file; the digest then says
    // "generated" and leaves the addresses out.
    const bool nothingRead = range.start < 0 || range.end < 1;
    result.digest = nothingRead
                        ? mw(QT_TRANSLATE_NOOP("MainWindow", "%1 blend weights generated.\n")).arg(listfmt::decimal(vertexCount))
                        : mw(QT_TRANSLATE_NOOP("MainWindow", "%1 blend weights read.\n")).arg(listfmt::decimal(vertexCount));
    if (!nothingRead)
        appendAddressLines(result.digest, range);
    return result;
}

// Ten ids to a line. The last id always ends with a line break, and a list of exactly ten gets one
// break, not two. An empty list gives an empty text.
QString formatBoneIdList(const std::vector<std::int32_t> &ascendingIds)
{
    std::string text;
    text.reserve(ascendingIds.size() * 6);
    for (std::size_t i = 0; i < ascendingIds.size(); ++i) {
        listfmt::appendDecimal(text, ascendingIds[i], 0);
        const bool last = i + 1 == ascendingIds.size();
        text += (last || (i + 1) % 10 == 0) ? '\n' : ' ';
    }
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

// Goes on through the indices after the listing is full, because the bone ids, minimum and maximum
// need them. Indices hidden for their zero weight are left out of these figures too, not just out
// of the lines.
BlendIndexListing formatBlendIndexListing(const std::vector<std::int32_t> &indices,
                                          const std::vector<InfluenceRun> &layout, int vertexCount,
                                          AddressSpan range, const std::vector<double> *weights,
                                          const std::vector<InfluenceRun> *weightLayout, Progress *progress,
                                          const ListingSink *sink)
{
    BlendIndexListing result;
    const int width = listfmt::decimalWidth(vertexCount);
    const ListingTemplate head = lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "%%1d:"), width);
    const ListingTemplate item = lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "  %d"), width);

    // Where each vertex's weights start, for hiding weightless indices: the
    // weight of index k of a vertex is entry k of its weight run (an index
    // without a weight entry is shown).
    std::vector<std::pair<std::size_t, std::size_t>> weightRuns;
    // Both the weights and their layout are needed; if either is missing, weightRuns stays empty
    // and no index is hidden.
    if (weights && weightLayout) {
        weightRuns.reserve(static_cast<std::size_t>(std::max(vertexCount, 0)));
        walkRuns(*weightLayout, weights->size(), vertexCount, [&](std::int64_t, std::size_t begin, std::size_t end) {
            weightRuns.emplace_back(begin, end);
            return true;
        });
    }
    auto hidden = [&](std::int64_t vertex, std::size_t k) {
        if (weightRuns.empty() || vertex >= static_cast<std::int64_t>(weightRuns.size()))
            return false;
        const auto &run = weightRuns[static_cast<std::size_t>(vertex)];
        const std::size_t w = run.first + k;
        // With weights [8,10) for a vertex, index 1 looks at weight 9, while index 2 would be
        // entry 10, past the run, and is shown. The comparison is exact: a weight of 0.0000001
        // keeps its index although it would print as 0.000000.
        return w < run.second && (*weights)[w] == 0.0;
    };

    ListingBuffer buffer(indices.size() * 5 + static_cast<std::size_t>(std::max(vertexCount, 0)) * 8, progress,
                         std::max<std::int64_t>(vertexCount, 0), sink);
    std::vector<std::int32_t> listed;
    listed.reserve(indices.size());
    std::int64_t wanted = 0;
    std::int64_t written = 0;
    walkRuns(layout, indices.size(), vertexCount, [&](std::int64_t vertex, std::size_t begin, std::size_t end) {
        // go() is asked before hasRoom() here: a cancel must end the walk, a full buffer must not.
        if (!buffer.go(vertex))
            return false;
        ++wanted;
        // Decided once per line, so a line that was begun also gets its line break, even if the
        // buffer fills up among its items.
        const bool writeLine = buffer.hasRoom();
        if (writeLine) {
            ++written;
            head.append(buffer.text(), {vertex});
        }
        for (std::size_t k = begin; k < end; ++k) {
            if (hidden(vertex, k - begin))
                continue;
            const std::int32_t index = indices[k];
            listed.push_back(index);
            result.minValue = std::min<std::int64_t>(result.minValue, index);
            result.maxValue = std::max<std::int64_t>(result.maxValue, index);
            if (writeLine && buffer.hasRoom())
                item.append(buffer.text(), {static_cast<std::int64_t>(index)});
        }
        if (writeLine)
            buffer.text() += '\n';
        return true;
    });
    buffer.finish(result, written, wanted);
    // After a cancel the ids are incomplete, so neither the id list nor the digest is built.
    if (result.cancelled)
        return result;

    // unique() drops equal neighbours only, so the sort has to come first: 3, 1, 3, 0 becomes 0,
    // 1, 3. It also gives formatBoneIdList its ascending order.
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    result.boneIds = std::move(listed);

    result.digest = mw(QT_TRANSLATE_NOOP("MainWindow", "%1 blend indices read.\n")).arg(listfmt::decimal(vertexCount));
    appendAddressLines(result.digest, range);
    result.digest += mw(QT_TRANSLATE_NOOP("MainWindow", "min value: %1 | max value: %2\n"))
                         .arg(listfmt::decimal(result.minValue), listfmt::decimal(result.maxValue));
    // Highest index plus one, as ids count from 0. Ids 0, 1 and 3 give 4, though 2 is not used.
    result.digest += mw(QT_TRANSLATE_NOOP("MainWindow", "possible bone count: %1\n"))
                         .arg(listfmt::decimal(result.maxValue + 1));
    result.digest += mw(QT_TRANSLATE_NOOP("MainWindow", "bone ID list: \n"));
    result.digest += formatBoneIdList(result.boneIds);
    return result;
}

namespace {

// True when the decoded indices of one polygon name a vertex twice.
bool hasRepeatedIndex(const std::int32_t *begin, const std::int32_t *end, std::vector<std::int32_t> &scratch)
{
    // Needed because the last index carries the end mark: in 5, 7, -6 the raw numbers all differ,
    // yet -6 decodes to 5 and repeats the first.
    auto decoded = [](std::int32_t e) { return e < 0 ? ~e : e; };
    const std::size_t n = static_cast<std::size_t>(end - begin);
    // Up to 16 indices, at most 120 pairs are compared in place; longer polygons are copied and
    // sorted, which avoids quadratic work.
    if (n <= 16) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                if (decoded(begin[i]) == decoded(begin[j]))
                    return true;
        return false;
    }
    scratch.clear();
    for (const std::int32_t *p = begin; p != end; ++p)
        scratch.push_back(decoded(*p));
    std::sort(scratch.begin(), scratch.end());
    return std::adjacent_find(scratch.begin(), scratch.end()) != scratch.end();
}

}  // namespace

// Writes one line per polygon and gathers the index range on the way. The indices 0, 1, -3, 3, 4,
// 5, -7 give the polygons 0 1 2 and 3 4 5 6, a maximum of 6 and a theoretical vertex count of 7.
PolygonListing formatPolygonListing(const std::vector<std::int32_t> &indices, int indexCount, int polygonCount,
                                    const PolygonIndexCounts &counts, AddressSpan range, Progress *progress, const ListingSink *sink)
{
    PolygonListing result;
    const std::size_t n = std::min(indices.size(), indexCount > 0 ? static_cast<std::size_t>(indexCount) : 0);
    const int width = listfmt::decimalWidth(polygonCount);
    const ListingTemplate head = lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "%%1d:"), width);
    const ListingTemplate item = lineTemplate(QT_TRANSLATE_NOOP("MainWindow", "  %%1d"), width);
    // Translated and converted once, before the loop, since it is appended as raw UTF-8 bytes.
    const QByteArray errorMark = mw(QT_TRANSLATE_NOOP("MainWindow", "  -> error")).toUtf8();

    ListingBuffer buffer(n * (static_cast<std::size_t>(width) + 2) + static_cast<std::size_t>(std::max(polygonCount, 0)) * 8,
                         progress, std::max<std::int64_t>(polygonCount, 0), sink);
    std::vector<std::int32_t> scratch;
    std::int64_t polygon = 0;
    std::int64_t written = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Asked at the first index of a polygon only, since go() counts polygons; asking at each
        // index would report the same polygon several times.
        if (first == i && !buffer.go(polygon))
            break;
        const std::int32_t e = indices[i];
        // The complement, unlike a minus sign, can also mark index 0: ~0 is -1.
        const std::int32_t d = e < 0 ? ~e : e;
        // The range is updated before the room test below, so it also covers polygons that are no
        // longer listed.
        if (i == 0 || d < result.minValue)
            result.minValue = d;
        if (i == 0 || d > result.maxValue)
            result.maxValue = d;
        // A polygon ends at an end mark; indices after the last end mark are
        // listed as one more line.
        if (e >= 0 && i + 1 < n)
            continue;
        // A full buffer skips the text but not the counting after it, so `polygon` ends as the
        // number of lines wanted.
        if (buffer.hasRoom()) {
            std::string &text = buffer.text();
            head.append(text, {polygon});
            for (std::size_t k = first; k <= i && buffer.hasRoom(); ++k)
                item.append(text, {static_cast<std::int64_t>(indices[k] < 0 ? ~indices[k] : indices[k])});
            if (hasRepeatedIndex(indices.data() + first, indices.data() + i + 1, scratch))
                text.append(errorMark.constData(), static_cast<std::size_t>(errorMark.size()));
            text += '\n';
            ++written;
        }
        ++polygon;
        first = i + 1;
    }
    // The total is the number of polygons met in the indices, including an unfinished last one,
    // and not the polygonCount passed in.
    buffer.finish(result, written, polygon);
    if (result.cancelled)
        return result;
    result.theoreticalVertexCount = result.maxValue + 1;

    QString &digest = result.digest;
    if (counts.read > 0)
        digest += mw(QT_TRANSLATE_NOOP("MainWindow", "%1 polygon vertex indices read.\n")).arg(listfmt::decimal(counts.read));
    if (counts.generated > 0)
        digest += mw(QT_TRANSLATE_NOOP("MainWindow", "%1 polygon vertex indices generated.\n"))
                      .arg(listfmt::decimal(counts.generated));
    // When the indices were all generated there is no range to show, so the address lines are left
    // out.
    if (range.start >= 0 && range.end > 0)
        appendAddressLines(digest, range);
    digest += mw(QT_TRANSLATE_NOOP("MainWindow", "%1 polygons decoded.\n")).arg(listfmt::decimal(polygonCount));
    digest += mw(QT_TRANSLATE_NOOP("MainWindow", "min value: %1 | max value: %2\n"))
                  .arg(listfmt::decimal(result.minValue), listfmt::decimal(result.maxValue));
    digest += mw(QT_TRANSLATE_NOOP("MainWindow", "theoretical vertex count: %1\n"))
                  .arg(listfmt::decimal(result.theoreticalVertexCount));
    return result;
}
