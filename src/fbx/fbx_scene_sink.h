// The FBX writer as a scene sink: turns the decoded scene into the builder's
// records and feeds them to a CFbxBuilderBase, the text builder by default.
//
// Object order in the file: bone node attributes and models in NodeIndex
// order; per mesh its geometry and model, then its skin deformer and
// clusters; the bind pose; the materials, each followed by its videos and
// textures.
//
// Model names are unique within the file: a bone or mesh whose name an
// earlier model already has gets the first free suffix "_2", "_3", ...
// Texture records give the texture's absolute path (Filename) and its path
// relative to the folder of the written file (RelativeFilename).
#pragma once

#include "fbx/fbx_builder_base.h"
#include "scene/decoded_scene.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace CompactFbxBuilder {

// Makes the builder for one file. The flags say which optional object types
// the file declares.
using FbxBuilderFactory = std::function<std::unique_ptr<CFbxBuilderBase>(
    const QString &path, int axisSystem, int unitCode, bool writeSkeleton, bool writeDeformers, bool writeTextures)>;

// The text builder (CAsciiFbxBuilder).
FbxBuilderFactory asciiFbxBuilderFactory();

class FbxSceneSink : public SceneSink {
public:
    explicit FbxSceneSink(const QString &path, FbxBuilderFactory factory = asciiFbxBuilderFactory());
    ~FbxSceneSink() override;

    // For tests: a fixed creation time.
    void setTimeStampOverride(const std::optional<TimeStamp> &stamp) { m_stamp = stamp; }
    // The axes and unit the file's global settings state (default: Y up,
    // centimetres, as globalSettingsOf(4, 1) has them).
    void setGlobalSettings(const FbxGlobalSettings &settings) { m_globalSettings = settings; }

    bool begin(const Scene::SceneInfo &info) override;
    bool mesh(Scene::Mesh &mesh) override;
    // Takes each array from `arrays` just before it is written and frees it
    // right after, so the export holds one array at a time.
    bool streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays) override;
    bool finish() override;
    QString errorString() const override { return m_error; }

private:
    std::string uniqueModelName(const std::string &name);

    QString m_path;
    FbxBuilderFactory m_factory;
    std::optional<TimeStamp> m_stamp;
    FbxGlobalSettings m_globalSettings = globalSettingsOf(4, 1);
    std::unique_ptr<CFbxBuilderBase> m_builder;
    std::vector<SceneMaterial> m_materials;
    bool m_writesSkin = false;
    QString m_error;
    std::unordered_set<std::string> m_modelNames;
};

}  // namespace CompactFbxBuilder
