// Builds parameter lists for the export tests together with the source file
// they describe: each mesh's attributes are written as little-endian floats
// (colours as bytes, blend indices and material indices as UINT8, polygon
// indices as UINT16) one after another into one ByteFixture, and the list
// records where they lie.
#pragma once

#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "fbx/fbx_export.h"
#include "fixtures/byte_fixture.h"
#include "model/parameter_list.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace fbxtest {

struct MeshData {
    QString name = QStringLiteral("Mesh");
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;        // empty: none
    std::vector<std::vector<std::array<float, 2>>> uvSets;
    QStringList uvLabels;                              // one per UV set
    std::vector<std::array<int, 4>> colors;            // RGBA bytes; empty: none
    std::vector<int> triangles;                        // 3 per triangle, plain vertex indices
    // Polygons of any size in the FBX form (each one's last index
    // complemented) as INT32; used instead of `triangles` when not empty.
    std::vector<int> polygons;
    // Skin: per vertex, PerVertexBoneCount bone indices and weights.
    int bonesPerVertex = 0;
    std::vector<int> blendIndices;
    std::vector<float> blendWeights;
    // Material groups: ranges (ends, material ids), or one material id per triangle.
    std::vector<int> rangeEnds;
    std::vector<int> rangeMaterials;
    std::vector<int> triangleMaterials;
    Vec3 translation{0, 0, 0};
    Vec3 rotation{0, 0, 0};
    Vec3 scaling{1, 1, 1};
};

class SceneFixture {
public:
    SceneFixture() { m_list.SharedSource = QString(); }

    ParameterList &list() { return m_list; }

    void addMaterial(const QString &name, std::array<int, 3> color, const QString &diffuse = QString(),
                     int diffuseUV = -1, const QString &normal = QString(), int normalUV = -1)
    {
        MaterialInfo material;
        material.MaterialName = name;
        material.Color = color;
        if (!diffuse.isEmpty())
            material.DiffuseMap = TextureMapInfo{diffuse, diffuseUV};
        if (!normal.isEmpty())
            material.NormalMap = TextureMapInfo{normal, normalUV};
        m_list.Materials.push_back(material);
    }

    void addBone(const QString &name, int index, int parent, Vec3 translation, Vec3 rotation = {0, 0, 0},
                 Vec3 scaling = {1, 1, 1})
    {
        BoneNode bone;
        bone.NodeName = name;
        bone.NodeIndex = index;
        bone.ParentIndex = parent;
        bone.Translation = translation;
        bone.Rotation = rotation;
        bone.Scaling = scaling;
        if (static_cast<std::size_t>(index) >= m_list.BoneNodeList.size())
            m_list.BoneNodeList.resize(static_cast<std::size_t>(index) + 1);
        m_list.BoneNodeList[static_cast<std::size_t>(index)] = bone;
    }

    void addMesh(const MeshData &data)
    {
        MeshParamSet mesh;
        mesh.MeshName = data.name;
        mesh.Translation = data.translation;
        mesh.Rotation = data.rotation;
        mesh.Scaling = data.scaling;
        VertexParamSet set;
        set.VertexCount = static_cast<int>(data.positions.size());

        set.PositionRec = AttributeRecord{place(), 12, 1};
        for (const auto &p : data.positions)
            m_file.f32({p[0]}).f32({p[1]}).f32({p[2]});
        if (!data.normals.empty()) {
            mesh.HasNormal = true;
            set.NormalRec = AttributeRecord{place(), 12, 1};
            for (const auto &n : data.normals)
                m_file.f32({n[0]}).f32({n[1]}).f32({n[2]});
        }
        if (!data.uvSets.empty()) {
            mesh.HasTexcoord = true;
            mesh.UVSetCount = static_cast<int>(data.uvSets.size());
            mesh.UVSetLabels = data.uvLabels;
            for (const auto &uvs : data.uvSets) {
                set.TexcoordRecs.push_back(AttributeRecord{place(), 8, 1});
                for (const auto &uv : uvs)
                    m_file.f32({uv[0]}).f32({uv[1]});
            }
        }
        if (!data.colors.empty()) {
            mesh.HasColor = true;
            mesh.HasAlphaChannel = true;
            set.ColorRec = AttributeRecord{place(), 4, 6};  // Byte RGBA
            for (const auto &c : data.colors)
                m_file.u8({c[0]}).u8({c[1]}).u8({c[2]}).u8({c[3]});
        }
        if (data.bonesPerVertex > 0) {
            mesh.HasSkinningInfo = true;
            set.PerVertexBoneCount = data.bonesPerVertex;
            set.BlendWeightRec = AttributeRecord{place(), 4 * data.bonesPerVertex, 1};
            for (const float w : data.blendWeights)
                m_file.f32({w});
            set.BlendIndexRec = AttributeRecord{place(), data.bonesPerVertex, 0};
            for (const int i : data.blendIndices)
                m_file.u8({i});
        }
        mesh.VertexParamSets = {set};

        PolygonParamSet polygons;
        if (data.polygons.empty()) {
            polygons.PolygonVertexIndexCount = static_cast<int>(data.triangles.size());
            polygons.Encoding = PolygonEncoding::Triangle;
            polygons.DataType = IndexType::UINT16;
            polygons.Address = place();
            for (const int i : data.triangles)
                m_file.u16({i});
        } else {
            polygons.PolygonVertexIndexCount = static_cast<int>(data.polygons.size());
            polygons.Encoding = PolygonEncoding::FbxNgon;
            polygons.DataType = IndexType::INT32;
            polygons.Address = place();
            for (const int i : data.polygons)
                m_file.i32({i});
        }
        if (!data.rangeMaterials.empty()) {
            mesh.HasMaterialGroups = true;
            polygons.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
            polygons.PolygonRange.assign(data.rangeEnds.begin(), data.rangeEnds.end());
            polygons.MaterialIDs = data.rangeMaterials;
        } else if (!data.triangleMaterials.empty()) {
            mesh.HasMaterialGroups = true;
            polygons.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
            polygons.PolygonMaterialIndex =
                IndexStreamRecord{static_cast<int>(data.triangleMaterials.size()), place(), IndexType::UINT8};
            for (const int id : data.triangleMaterials)
                m_file.u8({id});
        }
        mesh.PolygonParamSets = {polygons};
        computeDerivedCounts(mesh);
        m_list.MeshParamSets.push_back(mesh);
    }

    // Writes the source file and points the list at it.
    QString writeSource()
    {
        m_file.resize(m_file.size() + 16);
        m_list.SharedSource = m_file.path();
        return m_list.SharedSource;
    }

private:
    // The next free offset, 16-byte aligned.
    int place()
    {
        const qint64 at = (m_file.size() + 15) / 16 * 16;
        m_file.resize(at);
        m_file.at(at);
        return static_cast<int>(at);
    }

    ParameterList m_list;
    ByteFixture m_file;
};

// The one export path every caller uses (::checkAndExport). Empty message on
// success; a check failure's message, or "export failed: " and the reason.
inline QString checkAndExport(CMeshExtractor &engine, const ParameterList &list, const QString &path,
                              bool uvLayout = false, bool withSkin = true, const QString &listFolder = QString())
{
    SceneOptions options;
    options.UVLayout = uvLayout;
    options.WithSkin = withSkin;
    const ExportOutcome outcome = ::checkAndExport(engine, list, CheckOptions(), path, options, listFolder);
    if (outcome.Result == ExportOutcome::Stage::CheckFailed)
        return QStringLiteral("check: ") + outcome.Message;
    if (outcome.Result == ExportOutcome::Stage::WriteFailed)
        return QStringLiteral("export failed: ") + outcome.Message;
    return QString();
}

}  // namespace fbxtest
