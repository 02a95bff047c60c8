/*
 * Gives the shared FBX builder a factory for binary node writers.
 */
#include "fbx/binary_fbx_builder.h"

namespace CompactFbxBuilder {

namespace {

// Must return an FbxBinaryNodeWriter: binaryWriter() casts the base's writer to that type without
// a check.
std::unique_ptr<FbxNodeWriter> makeBinaryWriter(FbxOutputStream &stream)
{
    return std::make_unique<FbxBinaryNodeWriter>(stream);
}

}  // namespace

CBinaryFbxBuilder::CBinaryFbxBuilder(const QString &outputPath, int axisSystem, int unitCode, bool writeSkeleton,
                                     bool writeDeformers, bool writeTextures)
    : CFbxBuilderBase(makeBinaryWriter, outputPath, axisSystem, unitCode, writeSkeleton, writeDeformers,
                      writeTextures)
{
}

}  // namespace CompactFbxBuilder
