/*
 * Fills in geometry and material records by storing UV sets by position and appending each
 * material map as a texture plus the property it feeds.
 */
#include "fbx/scene_records.h"

#include "common/number_format.h"

#include <utility>

namespace CompactFbxBuilder {

bool SceneGeometry::SetUVSet(std::vector<double> values, int index, const std::string &name)
{
    // With two sets, 0 to 2 pass and 3 is refused, so the list never gets gaps.
    if (index < 0 || static_cast<std::size_t>(index) > UVSets.size())
        return false;
    if (static_cast<std::size_t>(index) == UVSets.size())
        UVSets.emplace_back();
    // Taken only after the append, which may reallocate the list.
    SceneUVSet &set = UVSets[static_cast<std::size_t>(index)];
    set.Values = std::move(values);
    if (name.empty()) {
        char digits[24];
        // Widened before adding so the largest int cannot overflow; index 0 gives "UVChannel_1".
        char *end = numfmt::formatInt(digits, static_cast<std::int64_t>(index) + 1);
        set.Name = "UVChannel_" + std::string(digits, static_cast<std::size_t>(end - digits));
    } else {
        set.Name = name;
    }
    return true;
}

namespace {

SceneTexture makeTexture(const char *typeName, const std::string &fileName, const std::string &uvSetName)
{
    // RelativeFileName stays empty here.
    SceneTexture texture;
    texture.TypeName = typeName;
    texture.FileName = fileName;
    texture.UVSetName = uvSetName;
    return texture;
}

}  // namespace

void SceneMaterial::AddDiffuseMap(const std::string &fileName, const std::string &uvSetName)
{
    // Both lists must grow together, since entry i of one describes entry i of the other.
    Textures.push_back(makeTexture("Diffuse", fileName, uvSetName));
    TextureProperties.emplace_back("DiffuseColor");
}

void SceneMaterial::AddNormalMap(const std::string &fileName, const std::string &uvSetName)
{
    Textures.push_back(makeTexture("Normal", fileName, uvSetName));
    TextureProperties.emplace_back("NormalMap");
}

}  // namespace CompactFbxBuilder
