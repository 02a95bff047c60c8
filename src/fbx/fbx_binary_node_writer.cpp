/*
 * Writes FBX node records in binary form to a seekable output stream, patching in sizes once they
 * are known. beginNode() leaves room for a header and pushes a frame, the prop functions append
 * typed values and count them in that frame, and endNode() pops it and fills in the header. The
 * calls must nest, with a node's properties before its children. A breach or an overflowing 32-bit
 * field marks the stream failed instead of returning an error, so callers check the stream at the
 * end.
 */
#include "fbx/fbx_binary_node_writer.h"

#include "fbx/fbx_output_stream.h"

#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace CompactFbxBuilder {

namespace {

// The length is spelled out because the text holds zero bytes, where a C string would end.
constexpr std::string_view kMagic("Kaydara FBX Binary  \x00\x1a\x00", 23);
// The size of a record header with an empty name: three 32-bit fields and one byte for the name
// length.
constexpr std::size_t kNullRecordSize = 13;
constexpr std::string_view kNullRecord("\0\0\0\0\0\0\0\0\0\0\0\0\0", kNullRecordSize);
constexpr std::string_view kFooterId("\xfa\xbc\xab\x09\xd0\xc8\xd4\x66\xb1\x76\xfb\x83\x1c\xf7\x26\x7e", 16);
constexpr std::string_view kFooterMagic("\xf8\x5a\x8c\x6a\xde\xf5\xd9\x7e\xec\xe9\x0c\xe3\x75\x8f\x29\x0b", 16);
// End offsets are stored as unsigned 32-bit values, which bounds the whole file.
constexpr std::int64_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();

// The returned view points into the caller's buffer, so the buffer must live until the bytes have
// been put.
template <typename T>
std::string_view littleEndian(T v, char (&out)[sizeof(T)])
{
    qToLittleEndian(v, out);
    return std::string_view(out, sizeof(T));
}

}  // namespace

void FbxBinaryNodeWriter::put32(std::uint32_t v)
{
    char bytes[4];
    m_stream.put(littleEndian(v, bytes));
}

void FbxBinaryNodeWriter::beginFile()
{
    m_stream.put(kMagic);
    put32(static_cast<std::uint32_t>(kVersion));
}

void FbxBinaryNodeWriter::endFile()
{
    // A frame left here means a beginNode() without its endNode(), whose header was never filled
    // in.
    if (!m_frames.empty())
        m_stream.markFailed();
    // The end of the top level, then the footer: its id, four zero bytes,
    // padding to a 16-byte boundary (16 bytes when already there), the
    // version, 120 zero bytes and the closing magic.
    m_stream.put(kNullRecord);
    m_stream.put(kFooterId);
    m_stream.put(std::string_view("\0\0\0\0", 4));
    const std::int64_t at = m_stream.pos();
    // At position 100 the next boundary is 112, so pad is 12; at 96 the sum gives 0, which becomes
    // 16.
    std::int64_t pad = ((at + 15) & ~std::int64_t(15)) - at;
    if (pad == 0)
        pad = 16;
    m_stream.put(std::string(static_cast<std::size_t>(pad), '\0'));
    put32(static_cast<std::uint32_t>(kVersion));
    m_stream.put(std::string(120, '\0'));
    m_stream.put(kFooterMagic);
    if (m_stream.pos() > kMaxOffset)
        m_stream.markFailed();
    m_deflater.reset();  // its threads sleep until destroyed
}

void FbxBinaryNodeWriter::beginNode(std::string_view name)
{
    // The first child ends the parent's property list. HasChildren later makes endNode() close the
    // nested list with a null record.
    if (!m_frames.empty()) {
        closeProperties();
        m_frames.back().HasChildren = true;
    }
    Frame frame;
    frame.Start = m_stream.pos();
    // End offset, property count and property bytes, filled in by endNode.
    m_stream.put(std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0", 12));
    // The name length is stored in a single byte, so a longer name is cut at 255 bytes.
    const std::size_t length = std::min<std::size_t>(name.size(), 255);
    m_stream.put(static_cast<char>(length));
    m_stream.put(name.substr(0, length));
    frame.PropertiesStart = m_stream.pos();
    m_frames.push_back(frame);
}

void FbxBinaryNodeWriter::closeProperties()
{
    // Only the first call measures; later ones return early, so the bytes of child records never
    // count as property bytes.
    Frame &frame = m_frames.back();
    if (frame.PropertiesClosed)
        return;
    const std::int64_t bytes = m_stream.pos() - frame.PropertiesStart;
    if (bytes > kMaxOffset)
        m_stream.markFailed();
    frame.PropertyBytes = static_cast<std::uint32_t>(bytes);
    frame.PropertiesClosed = true;
}

void FbxBinaryNodeWriter::endNode()
{
    if (m_frames.empty()) {
        m_stream.markFailed();
        return;
    }
    closeProperties();
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    // A node with neither properties nor children gets the null record too. It is written before
    // the end position is taken, so the end offset includes it.
    if (frame.HasChildren || frame.PropertyCount == 0)
        m_stream.put(kNullRecord);
    const std::int64_t end = m_stream.pos();
    if (end > kMaxOffset) {
        m_stream.markFailed();
        return;
    }
    char header[12];
    qToLittleEndian(static_cast<std::uint32_t>(end), header);
    qToLittleEndian(frame.PropertyCount, header + 4);
    qToLittleEndian(frame.PropertyBytes, header + 8);
    // For example, a node "A" starting at 27 with one propInt has its properties at 41 and ends at
    // 46, so the header holds 46, 1 and 5.
    m_stream.patch(frame.Start, std::string_view(header, sizeof header));
}

// Counts the property before its bytes are written, so each caller must ask exactly once per
// property and write nothing when it gets null.
FbxBinaryNodeWriter::Frame *FbxBinaryNodeWriter::propertyFrame()
{
    if (m_frames.empty() || m_frames.back().PropertiesClosed) {
        m_stream.markFailed();  // properties come before nested records
        return nullptr;
    }
    Frame *frame = &m_frames.back();
    ++frame->PropertyCount;
    return frame;
}

void FbxBinaryNodeWriter::propInt(std::int32_t v)
{
    if (!propertyFrame())
        return;
    char bytes[4];
    m_stream.put('I');
    m_stream.put(littleEndian(v, bytes));
}

void FbxBinaryNodeWriter::propInt64(std::int64_t v)
{
    if (!propertyFrame())
        return;
    char bytes[8];
    m_stream.put('L');
    m_stream.put(littleEndian(v, bytes));
}

void FbxBinaryNodeWriter::propDouble(double v)
{
    if (!propertyFrame())
        return;
    // The bits are moved to an integer so that the byte order is applied to a plain 64-bit value.
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char bytes[8];
    m_stream.put('D');
    m_stream.put(littleEndian(bits, bytes));
}

void FbxBinaryNodeWriter::propBool(bool v)
{
    if (!propertyFrame())
        return;
    m_stream.put('C');
    m_stream.put(v ? '\x01' : '\x00');
}

// Layout: type code, 32-bit byte length, then the bytes with no terminator, so they may contain
// zeros.
void FbxBinaryNodeWriter::sized(char type, std::string_view bytes)
{
    if (!propertyFrame())
        return;
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        m_stream.markFailed();
        return;
    }
    m_stream.put(type);
    put32(static_cast<std::uint32_t>(bytes.size()));
    m_stream.put(bytes);
}

void FbxBinaryNodeWriter::propString(std::string_view text) { sized('S', text); }

void FbxBinaryNodeWriter::propRaw(std::string_view bytes) { sized('R', bytes); }

void FbxBinaryNodeWriter::propName(std::string_view cls, std::string_view name)
{
    if (cls.empty()) {
        sized('S', name);
        return;
    }
    // The name comes before the class, parted by the bytes 0 and 1: name "Cube" with class "Model"
    // gives 4 + 2 + 5 = 11 bytes.
    std::string text;
    text.reserve(name.size() + 2 + cls.size());
    text.append(name.data(), name.size());
    text.append("\x00\x01", 2);
    text.append(cls.data(), cls.size());
    sized('S', text);
}

// Reserves an integer whose value is known only later; the returned slot goes to patchCount().
// Where no property is allowed, the slot holds -1 and patchCount() refuses it.
int FbxBinaryNodeWriter::propCountSlot()
{
    const int slot = static_cast<int>(m_slots.size());
    // The value's four bytes follow its type code.
    m_slots.push_back(m_frames.empty() || m_frames.back().PropertiesClosed ? -1 : m_stream.pos() + 1);
    propInt(0);
    return slot;
}

bool FbxBinaryNodeWriter::patchCount(int slot, std::int32_t value)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_slots.size() || m_slots[std::size_t(slot)] < 0) {
        m_stream.markFailed();
        return false;
    }
    char bytes[4];
    // The new value has the same four-byte width as the placeholder, so no recorded offset or size
    // shifts.
    return m_stream.patch(m_slots[std::size_t(slot)], littleEndian(value, bytes));
}

void FbxBinaryNodeWriter::propArray(const std::int32_t *values, std::size_t count) { array('i', values, count, 4); }
void FbxBinaryNodeWriter::propArray(const std::int64_t *values, std::size_t count) { array('l', values, count, 8); }
void FbxBinaryNodeWriter::propArray(const double *values, std::size_t count) { array('d', values, count, 8); }
void FbxBinaryNodeWriter::propArray(const float *values, std::size_t count) { array('f', values, count, 4); }

void FbxBinaryNodeWriter::array(char type, const void *values, std::size_t count, std::size_t elementSize)
{
    if (!propertyFrame())
        return;
    // Dividing avoids overflow in the product below and keeps the byte length within 32 bits: with
    // 8-byte elements the largest count is 536870911.
    if (count > std::numeric_limits<std::uint32_t>::max() / elementSize) {
        m_stream.markFailed();
        return;
    }
    const std::size_t bytes = count * elementSize;
    m_stream.put(type);
    put32(static_cast<std::uint32_t>(count));
    const bool deflated = bytes >= kDeflateThreshold;
    put32(deflated ? 1u : 0u);
    const std::int64_t lengthAt = m_stream.pos();
    // This length is final for plain arrays; for deflated ones it is a placeholder, overwritten at
    // lengthAt once the compressed size is known.
    put32(static_cast<std::uint32_t>(bytes));
    // An empty array still has its type code and its three header fields.
    if (bytes == 0)
        return;

    // The values as little-endian bytes: big-endian hosts write (and
    // deflate) a swapped copy.
    const auto *input = static_cast<const unsigned char *>(values);
    std::vector<unsigned char> swapped;
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        swapped.assign(input, input + bytes);
        for (std::size_t i = 0; i < bytes; i += elementSize)
            std::reverse(swapped.begin() + static_cast<std::ptrdiff_t>(i),
                         swapped.begin() + static_cast<std::ptrdiff_t>(i + elementSize));
        input = swapped.data();
    }

    if (!deflated) {
        m_stream.put(std::string_view(reinterpret_cast<const char *>(input), bytes));
        return;
    }
    // Created at the first array large enough to deflate and reused for later ones, so a file of
    // small arrays never makes one.
    if (!m_deflater)
        m_deflater = std::make_unique<Deflater>(m_deflateThreads);
    std::uint64_t written = 0;
    // A block of compressed bytes goes to the file as it is (putBlock copies
    // only the small ones), while the next blocks are compressed.
    const bool ok = m_deflater->deflate(input, bytes, m_deflateLevel, [&](const unsigned char *data, std::size_t size) {
        m_stream.putBlock(std::string_view(reinterpret_cast<const char *>(data), size));
        written += size;
    });
    // The compressed size is checked separately, since it must also fit the 32-bit length field.
    if (!ok || written > std::numeric_limits<std::uint32_t>::max()) {
        m_stream.markFailed();
        return;
    }
    char length[4];
    m_stream.patch(lengthAt, littleEndian(static_cast<std::uint32_t>(written), length));
}

}  // namespace CompactFbxBuilder
