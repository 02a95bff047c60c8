/*
 * Adds one thing to the shared FBX builder, the factory through which the base class gets a node
 * writer that emits text; the scene itself is built in the base.
 */
#include "fbx/ascii_fbx_builder.h"

#include "fbx/fbx_text_node_writer.h"

namespace CompactFbxBuilder {

namespace {

std::unique_ptr<FbxNodeWriter> makeTextWriter(FbxOutputStream &stream)
{
    return std::make_unique<FbxTextNodeWriter>(stream);
}

}  // namespace

CAsciiFbxBuilder::CAsciiFbxBuilder(const QString &outputPath, int axisSystem, int unitCode, bool writeSkeleton,
                                   bool writeDeformers, bool writeTextures)
    : CFbxBuilderBase(makeTextWriter, outputPath, axisSystem, unitCode, writeSkeleton, writeDeformers,
                      writeTextures)
{
}

}  // namespace CompactFbxBuilder
