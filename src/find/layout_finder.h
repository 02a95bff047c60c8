// The layout finder: suggests where a mesh's vertex positions and polygon
// vertex indices lie in a file whose layout nobody documented.
//
// One call scans a file (or a byte range of it) in the list's byte order and
// returns three lists, each best first:
//   - vertex position streams: runs of three components of Double, Float,
//     Half-float, Short or Word at a stride from the position size (the
//     position record's stride minimum) up to 256 bytes, at any alignment;
//   - index streams: UINT8, UINT16 and INT32 runs read as triangle lists (also
//     with per-triangle padding, expressed as excess bytes {0, 0, P}) and as
//     triangle strips with and without restart values;
//   - mesh suggestions: a vertex stream and an index stream that fit each
//     other, the best of them with their vertices' normals and texture
//     coordinates (inside the record or as arrays of their own, judged by
//     their triangles).
// A second call looks for the other attributes of a chosen position stream
// inside its stride (normals of unit length, texture coordinates in a
// plausible range) when there is no index stream to judge them by.
//
// Safe for untrusted input: any bytes, any size. The file is read once,
// through the source reader's bounded windows, into a private copy (a file
// that shrinks or changes meanwhile gives an error, never a fault; the
// holes of a sparse file stay unread pages, and blocks of zeros are not
// scanned); the scan's own memory stays bounded (a few MiB per worker
// thread) whatever the file holds, and every loop ends at the range's end. The scan runs on
// `threads` workers and can be cancelled from another thread.
#pragma once

#include "extract/element_types.h"
#include "model/parameter_list.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace find {

struct FindOptions {
    bool bigEndian = false;
    // Byte range [start, end); end < 0 means the end of the file.
    qint64 start = 0;
    qint64 end = -1;
    // Entries a caller means to show of each list. The scan does not depend
    // on it: every list holds the same candidates (up to 50) whatever it is.
    int top = 10;
    // Worker threads; 0 means one per core.
    int threads = 0;
    // Bytes of one unit of work (0: chunks of 256 KiB, the vertex scan in
    // parts of them sized by the range).
    qint64 chunkBytes = 0;
    // Set from any thread to stop the scan; the result then says cancelled.
    const std::atomic<bool> *cancel = nullptr;
    // Called from the worker threads with the fraction done (0 to 1); must be
    // thread-safe and cheap.
    std::function<void(double)> progress;
};

// One term of a candidate's score: its name, the factor it applied (the
// first term of a card is the base value the others multiply), and why, as
// a text with %1 for `value` and %2 for the address `at` (both optional).
// The terms and their constants are named in find/score_terms.h.
struct ScoreTerm {
    const char *term = "";
    double factor = 1;
    const char *why = "";
    double value = 0;
    qint64 at = -1;
};
using ScoreCard = std::vector<ScoreTerm>;

struct VertexStream {
    qint64 address = 0;
    int stride = 0;
    ElementType type = ElementType::Float;
    qint64 count = 0;
    double score = 0;
    // Bounding box of the run (decoded values: integers as stored).
    std::array<double, 3> minimum{};
    std::array<double, 3> maximum{};
    // Address of a 16- or 32-bit integer equal to `count` just before the
    // stream or in the range's first bytes; -1 when there is none.
    qint64 countField = -1;
    // Addresses of the stream's further animation frames: arrays of the
    // same layout and count right after it (and after one another) whose
    // vertices move little from one to the next. Empty for a still mesh.
    std::vector<qint64> frames;
    ScoreCard card;
};

struct IndexStream {
    qint64 address = 0;
    IndexType type = IndexType::UINT16;
    PolygonEncoding encoding = PolygonEncoding::Triangle;
    std::array<int, 3> excessBytes{0, 0, 0};
    bool restart = false;  // strip restart values in use
    qint64 indexCount = 0;
    qint64 maxIndex = 0;
    qint64 triangleCount = 0;
    double score = 0;
    // Address of a 16- or 32-bit integer equal to the triangle or index
    // count just before the stream or in the range's first bytes; -1 when
    // there is none.
    qint64 countField = -1;
    // The run cut at that count field (it went on into other data).
    bool countVariant = false;
    ScoreCard card;
};

enum class AttributeRole { Normal, Texcoord };

// Another attribute of a mesh's vertices: inside the position's record
// (`stride` the position's, `offset` its place after the position) or an
// array of its own (`separate`, `stride` the array's, `offset` 0).
struct AttributeSuggestion {
    AttributeRole role = AttributeRole::Normal;
    qint64 address = 0;  // of the first vertex's attribute
    int offset = 0;      // bytes after the position within the stride
    ElementType type = ElementType::Float;
    double score = 0;    // fraction of vertices that fit, 0 to 1
    int stride = 0;      // mesh attributes: the attribute's stride
    bool separate = false;
};

struct MeshSuggestion {
    int vertexStream = 0;  // index into FindResult::vertexStreams
    int indexStream = 0;   // index into FindResult::indexStreams
    double score = 0;
    ScoreCard card;
    // The vertices' normals and texture coordinates, best first: each of
    // the vertex count, continuous over the index stream's triangles (the
    // corners of a triangle have near values); one row per column of bytes.
    std::vector<AttributeSuggestion> attributes;
};

struct FindResult {
    bool ok = false;
    bool cancelled = false;
    QString error;  // why the scan could not run (file, range)
    qint64 fileSize = 0;
    qint64 start = 0;  // the range actually scanned
    qint64 end = 0;
    int threads = 0;
    std::vector<VertexStream> vertexStreams;
    std::vector<IndexStream> indexStreams;
    std::vector<MeshSuggestion> meshes;
};

// Scans the file. Errors (cannot open, bad range, a file that changed while
// it was read) come back in `error` with ok false; a cancelled scan has ok
// false and cancelled true.
FindResult findLayout(const QString &path, const FindOptions &options);
// Tests only: called after each window of the file is read, with the bytes
// read so far (to change the file between two reads).
void setReadHookForTesting(std::function<void(qint64)> hook);
// The same over bytes in memory (data[0] is address 0).
FindResult findLayoutInMemory(const unsigned char *data, qint64 size, const FindOptions &options);

// ---- second step: the other attributes of a position stream ----------------

// Looks inside the stride of `positions` (the bytes that are not the position
// itself) for normals (three components of unit length) and texture
// coordinates (two components in -4 to 4, not constant), best first.
std::vector<AttributeSuggestion> findAttributes(const QString &path, const VertexStream &positions,
                                                bool bigEndian, QString *error = nullptr);
std::vector<AttributeSuggestion> findAttributesInMemory(const unsigned char *data, qint64 size,
                                                        const VertexStream &positions, bool bigEndian);

// ---- names and reports -------------------------------------------------------

QString attributeRoleName(AttributeRole role);
// The JSON object of the command (one line, best first, `top` entries each).
// With `explain`, each entry also holds its score card as "card": [{"term",
// "factor", "why"}, ...]. A stream with a count field holds its address as
// "countField"; a vertex stream with animation frames, their addresses as
// "frames": [...].
QString layoutJson(const FindResult &result, int top, bool explain = false);
// A readable table of the same lists.
QString layoutTable(const FindResult &result, int top);
// The score card of every listed candidate (`top` entries each): one line
// per term, "V0 score 12.5 = run 4.2 (...) × surface 2.98 (...)".
QString layoutExplanation(const FindResult &result, int top);
// One card as text: "term factor (why), ...".
QString scoreCardText(const ScoreCard &card);

}  // namespace find
