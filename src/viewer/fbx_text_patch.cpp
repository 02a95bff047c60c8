/*
 * Rewrites FBX text for import by collecting byte edits and applying them in one pass. Meshes with
 * vertices but no polygons gain one-vertex polygons, and binormal layers are renamed to tangent
 * layers where a geometry has no tangents. scanElements first builds a flat vector of elements
 * linked by index, whose offsets and keys refer to the input, so that buffer must stay alive and
 * unchanged until the patch is built. An array declaring more values than fit ends the run with
 * Error set; when nothing is edited, Text stays empty.
 */
#include "viewer/fbx_text_patch.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace viewer {

namespace {

// One "Key: properties { children }" element of the text; positions are byte
// offsets into the file.
struct Element {
    // A view into the scanned text, not a copy.
    std::string_view Key;
    int Parent = -1;
    qint64 KeyBegin = 0;
    qint64 PropsBegin = 0;  // after the colon
    qint64 PropsEnd = 0;  // the '{', the '}' of the parent or the next key
    qint64 Open = -1;  // the '{' of the element's block, -1: none
    qint64 Close = -1;  // its '}'
    std::vector<int> Children;
};

QString tr(const char *text) { return QCoreApplication::translate("FbxTextPatch", text); }

bool isIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdentifierChar(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9'); }

// The element tree of the text, or nullopt when the braces or quotes do not
// pair up.
std::optional<std::vector<Element>> scanElements(const char *data, qint64 size)
{
    std::vector<Element> elements;
    std::vector<int> open;  // elements whose block is open
    int current = -1;  // the element whose properties are being read
    qint64 pos = 0;
    while (pos < size) {
        const char c = data[pos];
        // Comments are skipped to the end of the line, so braces and quotes inside them do not
        // upset the pairing.
        if (c == ';') {
            const void *end = std::memchr(data + pos, '\n', static_cast<std::size_t>(size - pos));
            pos = end ? static_cast<const char *>(end) - data + 1 : size;
        } else if (c == '"') {
            // A string ends at the very next quote; a backslash has no special meaning here.
            const void *end = std::memchr(data + pos + 1, '"', static_cast<std::size_t>(size - pos - 1));
            if (!end)
                return std::nullopt;
            pos = static_cast<const char *>(end) - data + 1;
        } else if (c == '{') {
            // A block must belong to a key that is still reading its properties, so a brace with
            // no key before it, or a second block after the first, rejects the text.
            if (current < 0)
                return std::nullopt;
            elements[static_cast<std::size_t>(current)].Open = pos;
            elements[static_cast<std::size_t>(current)].PropsEnd = pos;
            open.push_back(current);
            current = -1;
            ++pos;
        } else if (c == '}') {
            if (open.empty())
                return std::nullopt;
            // The last child may have no block of its own; its properties then end at the parent's
            // brace.
            if (current >= 0)
                elements[static_cast<std::size_t>(current)].PropsEnd = pos;
            current = -1;
            elements[static_cast<std::size_t>(open.back())].Close = pos;
            open.pop_back();
            ++pos;
        } else if (isIdentifierStart(c)) {
            const qint64 begin = pos;
            while (pos < size && isIdentifierChar(data[pos]))
                ++pos;
            // An identifier without a colon is a bare property value, as T in "Shading: T", and is
            // simply passed over.
            if (pos < size && data[pos] == ':') {
                if (current >= 0)
                    elements[static_cast<std::size_t>(current)].PropsEnd = begin;
                Element element;
                element.Key = std::string_view(data + begin, static_cast<std::size_t>(pos - begin));
                element.Parent = open.empty() ? -1 : open.back();
                element.KeyBegin = begin;
                element.PropsBegin = pos + 1;
                // Provisional: the next brace or key shortens it, and it stays only for a last
                // element that runs to the end of the text.
                element.PropsEnd = size;
                current = static_cast<int>(elements.size());
                // Links are indices, because the push_back below may move the vector's elements
                // and would leave pointers dangling. `current` is already the index the new
                // element is about to get.
                if (element.Parent >= 0)
                    elements[static_cast<std::size_t>(element.Parent)].Children.push_back(current);
                elements.push_back(std::move(element));
                ++pos;
            }
        } else {
            ++pos;
        }
    }
    if (!open.empty())
        return std::nullopt;
    return elements;
}

// A Length of 0 is a pure insertion before the byte at At.
struct Edit {
    qint64 At = 0;
    qint64 Length = 0;  // bytes replaced
    QByteArray Text;
};

struct QuotedString {
    qint64 Begin = 0;  // first byte inside the quotes
    qint64 End = 0;  // the closing quote
};

// Positions are offsets into the whole text, not into the range, so they can be used directly in
// edits. A string left open at `end` is dropped.
std::vector<QuotedString> quotedStrings(const char *data, qint64 begin, qint64 end)
{
    std::vector<QuotedString> strings;
    qint64 pos = begin;
    while (pos < end) {
        if (data[pos] != '"') {
            ++pos;
            continue;
        }
        const void *close = std::memchr(data + pos + 1, '"', static_cast<std::size_t>(end - pos - 1));
        if (!close)
            break;
        const qint64 closeAt = static_cast<const char *>(close) - data;
        strings.push_back({pos + 1, closeAt});
        pos = closeAt + 1;
    }
    return strings;
}

// A reversed range gives an empty view instead of a huge length.
std::string_view textOf(const char *data, qint64 begin, qint64 end)
{
    return std::string_view(data + begin, static_cast<std::size_t>(std::max<qint64>(end - begin, 0)));
}

// The N of an array element's "*N" properties, or -1.
qint64 arrayCount(const char *data, const Element &element, qint64 size)
{
    std::string_view props = textOf(data, element.PropsBegin, element.PropsEnd);
    while (!props.empty() && (props.front() == ' ' || props.front() == '\t'))
        props.remove_prefix(1);
    if (props.empty() || props.front() != '*')
        return -1;
    props.remove_prefix(1);
    qint64 count = 0;
    std::size_t digits = 0;
    while (digits < props.size() && props[digits] >= '0' && props[digits] <= '9') {
        // The limit is tested after every digit, which also keeps the multiplication from
        // overflowing on long digit runs.
        count = count * 10 + (props[digits] - '0');
        if (count > size)  // more values than bytes: not a real count
            return -1;
        ++digits;
    }
    return digits == 0 ? -1 : count;
}

// Looks at direct children only and returns them in file order.
std::vector<int> childrenNamed(const std::vector<Element> &elements, const Element &parent, std::string_view key)
{
    std::vector<int> found;
    for (int child : parent.Children)
        if (elements[static_cast<std::size_t>(child)].Key == key)
            found.push_back(child);
    return found;
}

// "PolygonVertexIndex: *N { a: -1,-2,... }" for `vertices` one-vertex polygons.
QByteArray pointPolygons(qint64 vertices)
{
    QByteArray text;
    // Nine bytes cover a minus, seven digits and a comma; longer numbers just make the array grow.
    // The cap keeps the value within int.
    text.reserve(static_cast<int>(std::min<qint64>(vertices * 9 + 64, 1 << 30)));
    text += "\n\t\tPolygonVertexIndex: *";
    text += QByteArray::number(vertices);
    text += " {\n\t\t\ta: ";
    for (qint64 v = 0; v < vertices; ++v) {
        if (v > 0)
            text += ',';
        // FBX marks the last index of a polygon by storing its bitwise complement, -(v + 1). With
        // one vertex per polygon every index is a last one, so three vertices give "-1,-2,-3".
        text += QByteArray::number(-(v + 1));
    }
    text += "\n\t\t}";
    return text;
}

// The first "*N" array that declares more values than its block can hold, as
// a message; empty when there is none.
QString checkArrayCounts(const char *data, qint64 size, const std::vector<Element> &elements)
{
    for (const Element &element : elements) {
        if (element.Open < 0 || element.Close < 0)
            continue;
        // The limit here only guards against overflow: a count up to a sixteenth of the maximum
        // can take one more digit and still fit. Passing the file size would turn an excessive
        // count into -1 and hide it from this check.
        const qint64 declared = arrayCount(data, element, std::numeric_limits<qint64>::max() / 16);
        if (declared < 0)
            continue;
        // Every value takes at least one character and every one but the last a comma.
        const qint64 room = (element.Close - element.Open) / 2 + 1;
        // N values need at least 2N - 1 characters, so a block that really holds them is not
        // reported. For "{1,2,3}" the braces are 6 apart and room is 6 / 2 + 1 = 4, enough for the
        // 3 values.
        if (declared <= room)
            continue;
        const qint64 line = 1 + std::count(data, data + std::min(element.KeyBegin, size), '\n');
        return tr("line %1: the array %2 declares %3 values, more than its text holds")
            .arg(line)
            .arg(QString::fromLatin1(element.Key.data(), static_cast<int>(element.Key.size())))
            .arg(declared);
    }
    return QString();
}

}  // namespace

FbxTextPatch patchFbxTextForAssimp(const char *data, qint64 size)
{
    FbxTextPatch patch;
    static constexpr std::string_view kBinaryMagic = "Kaydara FBX Binary";
    // Binary FBX files start with this text and have no braces or keys to scan, so they are left
    // alone.
    if (size <= 0 || textOf(data, 0, std::min<qint64>(size, kBinaryMagic.size())) == kBinaryMagic)
        return patch;
    const std::optional<std::vector<Element>> scanned = scanElements(data, size);
    if (!scanned)
        return patch;
    const std::vector<Element> &elements = *scanned;
    patch.Error = checkArrayCounts(data, size, elements);
    if (!patch.Error.isEmpty())
        return patch;
    // Vertex counts become polygon index text; keep what that can add bounded.
    if (size > (qint64(1) << 28))
        return patch;

    std::vector<Edit> edits;
    int pointGeometries = 0;
    int binormalGeometries = 0;
    for (const Element &objects : elements) {
        if (objects.Parent != -1 || objects.Key != "Objects")
            continue;
        for (int g : childrenNamed(elements, objects, "Geometry")) {
            const Element &geometry = elements[static_cast<std::size_t>(g)];
            const std::vector<QuotedString> strings = quotedStrings(data, geometry.PropsBegin, geometry.PropsEnd);
            // The strings of a Geometry are its name and, last, its class. Requiring two ensures
            // that the first really is the name, and comparing the last keeps out other classes
            // such as "Shape".
            if (strings.size() < 2 || textOf(data, strings.back().Begin, strings.back().End) != "Mesh" ||
                geometry.Open < 0)
                continue;

            const std::vector<int> vertices = childrenNamed(elements, geometry, "Vertices");
            // Any existing PolygonVertexIndex, even an empty one, leaves the geometry as it is.
            if (vertices.size() == 1 && childrenNamed(elements, geometry, "PolygonVertexIndex").empty()) {
                const Element &array = elements[static_cast<std::size_t>(vertices.front())];
                const qint64 values = arrayCount(data, array, size);
                // Three values make a vertex and a remainder is ignored, so "*7" yields 2
                // polygons. The new element goes right behind the closing brace of Vertices,
                // making it a sibling.
                if (array.Close >= 0 && values >= 3) {
                    edits.push_back({array.Close + 1, 0, pointPolygons(values / 3)});
                    ++pointGeometries;
                }
            }

            const std::vector<int> binormalLayers = childrenNamed(elements, geometry, "LayerElementBinormal");
            // With real tangents present, the renamed layers would clash with them.
            if (binormalLayers.empty() || !childrenNamed(elements, geometry, "LayerElementTangent").empty())
                continue;
            for (int l : binormalLayers) {
                const Element &layer = elements[static_cast<std::size_t>(l)];
                edits.push_back({layer.KeyBegin, static_cast<qint64>(layer.Key.size()), "LayerElementTangent"});
                for (int child : layer.Children) {
                    const Element &entry = elements[static_cast<std::size_t>(child)];
                    // Replacing only the eight-letter prefix keeps the rest of the key:
                    // "BinormalsIndex" becomes "TangentsIndex".
                    if (entry.Key.substr(0, 8) == "Binormal")
                        edits.push_back({entry.KeyBegin, 8, "Tangent"});
                }
            }
            // Layer entries refer to layer elements by type name, so these strings must follow the
            // rename or they would point at a type that is gone.
            for (int l : childrenNamed(elements, geometry, "Layer")) {
                for (int e : childrenNamed(elements, elements[static_cast<std::size_t>(l)], "LayerElement")) {
                    for (int t : childrenNamed(elements, elements[static_cast<std::size_t>(e)], "Type")) {
                        const Element &type = elements[static_cast<std::size_t>(t)];
                        for (const QuotedString &s : quotedStrings(data, type.PropsBegin, type.PropsEnd))
                            if (textOf(data, s.Begin, s.End) == "LayerElementBinormal")
                                edits.push_back({s.Begin, s.End - s.Begin, "LayerElementTangent"});
                    }
                }
            }
            const QuotedString &name = strings.front();
            // The marker goes behind the "Geometry::" prefix so that the prefix stays intact:
            // "Geometry::Cube" gets it directly before "Cube".
            const qint64 markerAt =
                textOf(data, name.Begin, name.End).substr(0, 10) == "Geometry::" ? name.Begin + 10 : name.Begin;
            edits.push_back({markerAt, 0, QByteArray(kBinormalsAsTangentsMarker)});
            ++binormalGeometries;
        }
    }
    if (edits.empty())
        return patch;

    // Edits are gathered out of file order, for example the name marker after the layers behind
    // it, but the copy below needs ascending positions. Stability matters when an insertion and a
    // rename share one offset, as in "}LayerElementBinormal": the insertion was added first and
    // must stay first, or `pos` would already lie past it.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.At < b.At; });
    qint64 grown = size;
    for (const Edit &edit : edits)
        grown += edit.Text.size() - edit.Length;
    // Bounds the result to 1.5 GiB, so the int casts below cannot overflow. The counters are
    // stored only afterwards, so a patch given up here reports no changed geometries.
    if (grown > (qint64(1) << 30) + (qint64(1) << 29))
        return patch;
    patch.PointGeometries = pointGeometries;
    patch.BinormalGeometries = binormalGeometries;
    patch.Text.reserve(static_cast<int>(grown));
    qint64 pos = 0;
    // Each round copies the untouched bytes up to the edit, adds the new text and skips the
    // replaced bytes; the tail after the last edit follows separately.
    for (const Edit &edit : edits) {
        patch.Text.append(data + pos, static_cast<int>(edit.At - pos));
        patch.Text.append(edit.Text);
        pos = edit.At + edit.Length;
    }
    patch.Text.append(data + pos, static_cast<int>(size - pos));
    return patch;
}

}  // namespace viewer
