// The FBX 7.1 text writer: the only concrete builder.
//
// Every line ends with CR LF; doubles are written in the "%.6g" form and
// integers in decimal, independent of the process locale. Names are UTF-8,
// with the bytes a quoted string cannot hold escaped (fbx_names.h).
#pragma once

#include "fbx/fbx_builder_base.h"

#include <string_view>

namespace CompactFbxBuilder {

// "ASCII FBX Builder version 2020.10", followed by a space and the build's
// maker credit when it has one.
std::string creatorBanner();

class CAsciiFbxBuilder : public CFbxBuilderBase {
public:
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

private:
    void Line(int depth, std::string_view text);
    void EndLine();
    void Open(int depth, std::string_view text);  // "text {"
    void Close(int depth);
    void ObjectHeader(std::string_view cls, std::uint64_t id, std::string_view prefix, std::string_view name,
                      std::string_view subclass);
    void PropertyHead(int depth, std::string_view name, std::string_view type, std::string_view label,
                      std::string_view flags);
    void PropertyVector(int depth, std::string_view name, std::string_view type, std::string_view label,
                        std::string_view flags, const Vector3 &v);
    void PropertyDouble(int depth, std::string_view name, std::string_view type, std::string_view label,
                        std::string_view flags, double v);
    void PropertyInt(int depth, std::string_view name, std::string_view type, std::string_view label,
                     std::string_view flags, std::int64_t v);
    void PropertyText(int depth, std::string_view name, std::string_view type, std::string_view label,
                      std::string_view flags, std::string_view text);
    void KeyInt(int depth, std::string_view key, std::int64_t v);
    void KeyName(int depth, std::string_view key, std::string_view prefix, std::string_view value);
    void ArrayHeader(int depth, std::string_view name, std::size_t count);
    void DoubleArray(int depth, std::string_view name, const double *values, std::size_t count);
    void IntArray(int depth, std::string_view name, const std::int32_t *values, std::size_t count);
    void LayerElement(std::string_view element, int index, std::string_view name, std::string_view mapping,
                      std::string_view reference, std::string_view arrayName, const double *values,
                      std::size_t count, std::string_view indexName, const std::int32_t *indices,
                      std::size_t indexCount) override;
    void LayerEntry(std::string_view element, int typedIndex) override;
    void Definition(std::string_view type, std::int64_t *placeholder, bool close = true);
    void Placeholder(std::int64_t *position);
    void PatchCount(std::int64_t position, int count);
};

}  // namespace CompactFbxBuilder
