// The FBX 7.4 binary writer: the same scene as CAsciiFbxBuilder (the same
// objects, ids, properties and connections, in the same order), written in
// the binary node-record form.
//
// Layout: the 27-byte header ("Kaydara FBX Binary  ", 0x00 0x1A 0x00, the
// version 7400 as 32-bit little-endian), then node records: end offset,
// property count and property list length (32 bits each, as 7400 has them),
// the name length (one byte) and name, the typed properties, the nested
// records and, for a record with nested records or without properties, a
// 13-byte null record. The top level ends with a null record and the footer
// that readers look for. Every text line "Key: values" of the text form is a
// record "Key" with typed values; "Class::Name" names become
// "Name\x00\x01Class". Integer values are 'I' (32-bit), ids 'L' (64-bit),
// real numbers 'D', "T" flags 'C', texts 'S'; the "a:" arrays are 'd' or 'i'
// arrays, deflated as zlib streams when they hold at least kDeflateThreshold
// bytes (in blocks, on every core: fbx_deflate.h).
//
// The definitions' counts are written as 0 and overwritten at the end, like
// the text form's placeholders. A file whose size would pass the 32-bit
// offsets fails (EndDocument returns false; the old file stays).
#pragma once

#include "fbx/fbx_builder_base.h"

#include <string_view>
#include <vector>

namespace CompactFbxBuilder {

class CBinaryFbxBuilder : public CFbxBuilderBase {
public:
    static constexpr std::uint32_t kVersion = 7400;
    // Arrays of at least this many bytes are deflated.
    static constexpr std::size_t kDeflateThreshold = 128;

    using CFbxBuilderBase::CFbxBuilderBase;

    bool BeginDocument() override;
    bool EndDocument() override;
    void WriteBindPose() override;
    using CFbxBuilderBase::WriteGeometry;
    void WriteGeometry(GeometrySource &source) override;
    void WriteModel(const SceneNode &node, bool isLimb) override;
    void WriteLimbNodeAttribute(const SceneNode &node) override;
    void WritePoseNode(const PoseNodeRecord &record) override;
    void WriteSkinDeformer(int meshIndex) override;
    void WriteCluster(const ClusterRecord &record) override;
    void WriteMaterial(const SceneMaterial &material) override;
    void WriteTexture(const SceneTexture &texture) override;
    void WriteConnections() override;
    void WriteConnection(const ConnectionRecord &record) override;
    void PatchCounts() override;

    // Deflate level of the arrays (1 fastest .. 9 smallest; see deflateBlocks).
    void SetDeflateLevel(int level) { m_deflateLevel = level; }
    // Threads deflating one array at once (0: as the machine allows).
    void SetDeflateThreads(unsigned threads) { m_deflateThreads = threads; }

private:
    // ---- records ----
    void Begin(std::string_view name);
    void End();
    void CloseProperties();
    void PropI(std::int32_t v);
    void PropL(std::int64_t v);
    void PropD(double v);
    void PropC(bool v);
    void PropS(std::string_view text);
    void PropR(std::string_view bytes);
    void PropName(std::string_view prefix, std::string_view name);  // "name\0\1prefix", or name
    void PropArray(char type, const void *values, std::size_t count, std::size_t elementSize);
    void PropDoubles(const double *values, std::size_t count) { PropArray('d', values, count, 8); }
    void PropInts(const std::int32_t *values, std::size_t count) { PropArray('i', values, count, 4); }

    // ---- text-form shapes ----
    void KeyI(std::string_view key, std::int32_t v);
    void KeyL(std::string_view key, std::int64_t v);
    void KeyD(std::string_view key, double v);
    void KeyS(std::string_view key, std::string_view v);
    void KeyName(std::string_view key, std::string_view prefix, std::string_view v);
    void Empty(std::string_view key);  // a record with neither values nor nested records
    void DoubleArray(std::string_view key, const double *values, std::size_t count);
    void IntArray(std::string_view key, const std::int32_t *values, std::size_t count);
    void ObjectHeader(std::string_view cls, std::uint64_t id, std::string_view prefix, std::string_view name,
                      std::string_view subclass);
    void PropertyHead(std::string_view name, std::string_view type, std::string_view label, std::string_view flags);
    void PropertyVector(std::string_view name, std::string_view type, std::string_view label, std::string_view flags,
                        const Vector3 &v);
    void PropertyDouble(std::string_view name, std::string_view type, std::string_view label, std::string_view flags,
                        double v);
    void PropertyInt(std::string_view name, std::string_view type, std::string_view label, std::string_view flags,
                     std::int32_t v);
    void PropertyText(std::string_view name, std::string_view type, std::string_view label, std::string_view flags,
                      std::string_view text);
    void PropertyNone(std::string_view name, std::string_view type, std::string_view label, std::string_view flags);
    void LayerElement(std::string_view element, int index, std::string_view name, std::string_view mapping,
                      std::string_view reference, std::string_view arrayName, const double *values,
                      std::size_t count, std::string_view indexName, const std::int32_t *indices,
                      std::size_t indexCount) override;
    void LayerEntry(std::string_view element, int typedIndex) override;
    void Definition(std::string_view type, std::int64_t *placeholder, bool close = true);
    void CountPlaceholder(std::int64_t *position);
    void PatchCount(std::int64_t position, int count);

    void Put32(std::uint32_t v);

    struct Frame {
        std::int64_t Start = 0;  // position of the record's end offset
        std::int64_t PropertiesStart = 0;
        std::uint32_t PropertyCount = 0;
        std::uint32_t PropertyBytes = 0;
        bool PropertiesClosed = false;
        bool HasChildren = false;
    };
    std::vector<Frame> m_frames;
    int m_deflateLevel = 1;
    unsigned m_deflateThreads = 0;
};

}  // namespace CompactFbxBuilder
