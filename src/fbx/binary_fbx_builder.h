// The FBX 7.4 binary builder: the scene of CFbxBuilderBase in the binary
// node-record form (FbxBinaryNodeWriter), the same nodes and properties as
// the text form. The records a binary file carries besides them: FileId,
// CreationTime and a second Creator after the header extension.
#pragma once

#include "fbx/fbx_binary_node_writer.h"
#include "fbx/fbx_builder_base.h"

namespace CompactFbxBuilder {

class CBinaryFbxBuilder : public CFbxBuilderBase {
public:
    static constexpr std::uint32_t kVersion = FbxBinaryNodeWriter::kVersion;
    static constexpr std::size_t kDeflateThreshold = FbxBinaryNodeWriter::kDeflateThreshold;

    CBinaryFbxBuilder(const QString &outputPath, int axisSystem, int unitCode, bool writeSkeleton,
                      bool writeDeformers, bool writeTextures);

    // Deflate level of the arrays (1 fastest .. 9 smallest; see deflateBlocks).
    void SetDeflateLevel(int level) { binaryWriter().setDeflateLevel(level); }
    // Threads deflating one array at once (0: as the machine allows).
    void SetDeflateThreads(unsigned threads) { binaryWriter().setDeflateThreads(threads); }

private:
    FbxBinaryNodeWriter &binaryWriter() { return static_cast<FbxBinaryNodeWriter &>(writer()); }
};

}  // namespace CompactFbxBuilder
