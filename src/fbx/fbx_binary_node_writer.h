// The FBX 7.4 binary form of the node tree.
//
// Layout: the 27-byte header ("Kaydara FBX Binary  ", 0x00 0x1A 0x00, the
// version 7400 as 32-bit little-endian), then node records: end offset,
// property count and property list length (32 bits each, as 7400 has them),
// the name length (one byte) and name, the typed properties, the nested
// records and, for a record with nested records or without properties, a
// 13-byte null record. The top level ends with a null record and the footer
// that readers look for. Properties: 'I' int, 'L' int64, 'D' double, 'C'
// bool, 'S' text (an object name is "Name\x00\x01Class"), 'R' raw bytes;
// arrays 'i', 'l', 'd', 'f', deflated as zlib streams when they hold at
// least kDeflateThreshold bytes (in blocks, on every core: fbx_deflate.h;
// the file is written while the array is deflated).
// A count slot is an 'I' written as 0 and overwritten at the end. A file
// whose size would pass the 32-bit offsets fails.
#pragma once

#include "fbx/fbx_deflate.h"
#include "fbx/fbx_node_writer.h"

#include <memory>

#include <vector>

namespace CompactFbxBuilder {

class FbxBinaryNodeWriter final : public FbxNodeWriter {
public:
    static constexpr std::int32_t kVersion = 7400;
    // Arrays of at least this many bytes are deflated.
    static constexpr std::size_t kDeflateThreshold = 128;

    explicit FbxBinaryNodeWriter(FbxOutputStream &stream) : m_stream(stream) {}

    // Deflate level of the arrays (1 fastest .. 9 smallest; see deflateBlocks).
    void setDeflateLevel(int level) { m_deflateLevel = level; }
    // Threads deflating one array at once (0: as the machine allows).
    void setDeflateThreads(unsigned threads)
    {
        m_deflateThreads = threads;
        m_deflater.reset();
    }

    Form form() const override { return Form::Binary; }
    std::int32_t version() const override { return kVersion; }
    void beginFile() override;
    void endFile() override;
    void beginNode(std::string_view name) override;
    void endNode() override;
    void propInt(std::int32_t v) override;
    void propInt64(std::int64_t v) override;
    void propDouble(double v) override;
    void propBool(bool v) override;
    void propString(std::string_view text) override;
    void propName(std::string_view cls, std::string_view name) override;
    void propRaw(std::string_view bytes) override;
    void propArray(const std::int32_t *values, std::size_t count) override;
    void propArray(const std::int64_t *values, std::size_t count) override;
    void propArray(const double *values, std::size_t count) override;
    void propArray(const float *values, std::size_t count) override;
    int propCountSlot() override;
    bool patchCount(int slot, std::int32_t value) override;

private:
    struct Frame {
        std::int64_t Start = 0;  // position of the record's end offset
        std::int64_t PropertiesStart = 0;
        std::uint32_t PropertyCount = 0;
        std::uint32_t PropertyBytes = 0;
        bool PropertiesClosed = false;
        bool HasChildren = false;
    };

    // The innermost record, ready for one more property; null (the stream
    // marked failed) outside every record or after its first nested record.
    Frame *propertyFrame();
    void closeProperties();
    void put32(std::uint32_t v);
    void sized(char type, std::string_view bytes);
    void array(char type, const void *values, std::size_t count, std::size_t elementSize);

    FbxOutputStream &m_stream;
    std::vector<Frame> m_frames;
    std::vector<std::int64_t> m_slots;  // positions of the slots' four bytes; -1 when not written
    int m_deflateLevel = 1;
    unsigned m_deflateThreads = 0;
    // Made at the first deflated array, kept for the file's others (its
    // threads and buffers), dropped when the file ends.
    std::unique_ptr<Deflater> m_deflater;
};

}  // namespace CompactFbxBuilder
