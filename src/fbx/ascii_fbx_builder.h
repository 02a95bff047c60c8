// The FBX 7.1 text builder: the scene of CFbxBuilderBase in the text form
// (FbxTextNodeWriter: CR LF lines, "%.6g" doubles, escaped names).
#pragma once

#include "fbx/fbx_builder_base.h"

namespace CompactFbxBuilder {

class CAsciiFbxBuilder : public CFbxBuilderBase {
public:
    CAsciiFbxBuilder(const QString &outputPath, int axisSystem, int unitCode, bool writeSkeleton,
                     bool writeDeformers, bool writeTextures);
};

}  // namespace CompactFbxBuilder
