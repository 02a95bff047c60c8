#include "fbx/ascii_fbx_builder.h"

#include "common/number_format.h"

#include <algorithm>
#include <string>
#include <vector>

#ifndef QUARRION_FBX_CREDIT
#define QUARRION_FBX_CREDIT ""
#endif

namespace CompactFbxBuilder {

namespace {

constexpr std::string_view kEol = "\r\n";
// Eight spaces, overwritten by the count when the file is finished.
constexpr std::string_view kPlaceholder = "        ";

struct AxisProperties {
    int UpAxis, UpAxisSign, FrontAxis, FrontAxisSign, CoordAxis, CoordAxisSign;
};

AxisProperties axisPropertiesOf(int code)
{
    switch (code) {
    case 0:
    case 3:
        return {2, 1, 1, -1, 0, 1};
    case 5:
    case 6:
        return {1, 1, 2, 1, 0, -1};
    default:  // 1, 2, 4 and anything else
        return {1, 1, 2, 1, 0, 1};
    }
}

double unitScaleFactorOf(int code)
{
    static const double kFactors[] = {0.1, 1, 10, 100, 1000, 2.54, 30.48, 91.44, 160934.4};
    if (code >= 0 && code < static_cast<int>(sizeof kFactors / sizeof kFactors[0]))
        return kFactors[code];
    return 100;
}

// The part of a file name after its last backslash.
std::string_view relativeFileName(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind('\\');
    return slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace

std::string creatorBanner()
{
    std::string banner = "ASCII FBX Builder version 2020.10";
    const std::string credit = QUARRION_FBX_CREDIT;
    if (!credit.empty()) {
        banner += ' ';
        banner += credit;
    }
    return banner;
}

// ---- line forms -----------------------------------------------------------------

void CAsciiFbxBuilder::EndLine() { m_stream.put(kEol); }

void CAsciiFbxBuilder::Line(int depth, std::string_view text)
{
    m_stream.putTabs(depth);
    m_stream.put(text);
    EndLine();
}

void CAsciiFbxBuilder::Open(int depth, std::string_view text)
{
    m_stream.putTabs(depth);
    m_stream.put(text);
    m_stream.put(" {");
    EndLine();
}

void CAsciiFbxBuilder::Close(int depth)
{
    m_stream.putTabs(depth);
    m_stream.put('}');
    EndLine();
}

void CAsciiFbxBuilder::ObjectHeader(std::string_view cls, std::uint64_t id, std::string_view prefix,
                                    std::string_view name, std::string_view subclass)
{
    m_stream.put('\t');
    m_stream.put(cls);
    m_stream.put(": ");
    m_stream.putUInt(id);
    m_stream.put(", \"");
    if (!prefix.empty()) {
        m_stream.put(prefix);
        m_stream.put("::");
    }
    m_stream.putName(name);
    m_stream.put("\", \"");
    m_stream.putName(subclass);
    m_stream.put("\" {");
    EndLine();
}

void CAsciiFbxBuilder::PropertyHead(int depth, std::string_view name, std::string_view type,
                                    std::string_view label, std::string_view flags)
{
    m_stream.putTabs(depth);
    m_stream.put("P: \"");
    m_stream.put(name);
    m_stream.put("\", \"");
    m_stream.put(type);
    m_stream.put("\", \"");
    m_stream.put(label);
    m_stream.put("\", \"");
    m_stream.put(flags);
    m_stream.put('"');
}

void CAsciiFbxBuilder::PropertyVector(int depth, std::string_view name, std::string_view type,
                                      std::string_view label, std::string_view flags, const Vector3 &v)
{
    PropertyHead(depth, name, type, label, flags);
    for (const double component : v) {
        m_stream.put(',');
        m_stream.putDouble(component);
    }
    EndLine();
}

void CAsciiFbxBuilder::PropertyDouble(int depth, std::string_view name, std::string_view type,
                                      std::string_view label, std::string_view flags, double v)
{
    PropertyHead(depth, name, type, label, flags);
    m_stream.put(", ");
    m_stream.putDouble(v);
    EndLine();
}

void CAsciiFbxBuilder::PropertyInt(int depth, std::string_view name, std::string_view type,
                                   std::string_view label, std::string_view flags, std::int64_t v)
{
    PropertyHead(depth, name, type, label, flags);
    m_stream.put(", ");
    m_stream.putInt(v);
    EndLine();
}

void CAsciiFbxBuilder::PropertyText(int depth, std::string_view name, std::string_view type,
                                    std::string_view label, std::string_view flags, std::string_view text)
{
    PropertyHead(depth, name, type, label, flags);
    m_stream.put(", \"");
    m_stream.putName(text);
    m_stream.put('"');
    EndLine();
}

void CAsciiFbxBuilder::KeyInt(int depth, std::string_view key, std::int64_t v)
{
    m_stream.putTabs(depth);
    m_stream.put(key);
    m_stream.put(": ");
    m_stream.putInt(v);
    EndLine();
}

void CAsciiFbxBuilder::KeyName(int depth, std::string_view key, std::string_view prefix, std::string_view value)
{
    m_stream.putTabs(depth);
    m_stream.put(key);
    m_stream.put(": \"");
    if (!prefix.empty()) {
        m_stream.put(prefix);
        m_stream.put("::");
    }
    m_stream.putName(value);
    m_stream.put('"');
    EndLine();
}

void CAsciiFbxBuilder::ArrayHeader(int depth, std::string_view name, std::size_t count)
{
    m_stream.putTabs(depth);
    m_stream.put(name);
    m_stream.put(": *");
    m_stream.putUInt(count);
    m_stream.put(" {");
    EndLine();
    m_stream.putTabs(depth + 1);
    m_stream.put("a: ");
}

void CAsciiFbxBuilder::DoubleArray(int depth, std::string_view name, const double *values, std::size_t count)
{
    ArrayHeader(depth, name, count);
    m_stream.putDoubles(values, count);
    EndLine();
    Close(depth);
}

void CAsciiFbxBuilder::IntArray(int depth, std::string_view name, const std::int32_t *values, std::size_t count)
{
    ArrayHeader(depth, name, count);
    m_stream.putInts(values, count);
    EndLine();
    Close(depth);
}

void CAsciiFbxBuilder::Placeholder(std::int64_t *position)
{
    *position = m_stream.pos();
    m_stream.put(kPlaceholder);
}

void CAsciiFbxBuilder::Definition(std::string_view type, std::int64_t *placeholder, bool close)
{
    m_stream.put("\tObjectType: \"");
    m_stream.put(type);
    m_stream.put("\" {");
    EndLine();
    m_stream.put("\t\tCount: ");
    Placeholder(placeholder);
    EndLine();
    if (close)
        Close(1);
}

// ---- document frame ---------------------------------------------------------------

bool CAsciiFbxBuilder::BeginDocument()
{
    if (m_stream.isOpen() || !m_stream.open(m_outputPath))
        return false;

    const TimeStamp stamp = GetTimeStamp();
    Line(0, "; FBX 7.1.0 project file");
    Line(0, "; ----------------------------------------------------");
    EndLine();
    Line(0, "FBXHeaderExtension:  {");
    Line(1, "FBXHeaderVersion: 1003");
    Line(1, "FBXVersion: 7100");
    Line(1, "CreationTimeStamp: {");
    Line(2, "Version: 1000");
    KeyInt(2, "Year", stamp.Year);
    KeyInt(2, "Month", stamp.Month);
    KeyInt(2, "Day", stamp.Day);
    KeyInt(2, "Hour", stamp.Hour);
    KeyInt(2, "Minute", stamp.Minute);
    KeyInt(2, "Second", stamp.Second);
    KeyInt(2, "Millisecond", stamp.Millisecond);
    Close(1);
    KeyName(1, "Creator", std::string_view(), creatorBanner());
    Close(0);
    EndLine();

    const AxisProperties axes = axisPropertiesOf(m_axisSystem);
    Line(0, "GlobalSettings:  {");
    Line(1, "Version: 1000");
    Line(1, "Properties70: {");
    PropertyInt(2, "UpAxis", "int", "Integer", "", axes.UpAxis);
    PropertyInt(2, "UpAxisSign", "int", "Integer", "", axes.UpAxisSign);
    PropertyInt(2, "FrontAxis", "int", "Integer", "", axes.FrontAxis);
    PropertyInt(2, "FrontAxisSign", "int", "Integer", "", axes.FrontAxisSign);
    PropertyInt(2, "CoordAxis", "int", "Integer", "", axes.CoordAxis);
    PropertyInt(2, "CoordAxisSign", "int", "Integer", "", axes.CoordAxisSign);
    PropertyInt(2, "OriginalUpAxis", "int", "Integer", "", 2);
    PropertyInt(2, "OriginalUpAxisSign", "int", "Integer", "", 1);
    PropertyDouble(2, "UnitScaleFactor", "double", "Number", "", unitScaleFactorOf(m_unitCode));
    PropertyDouble(2, "OriginalUnitScaleFactor", "double", "Number", "", 1);
    PropertyVector(2, "AmbientColor", "ColorRGB", "Color", "", Vector3{0, 0, 0});
    PropertyText(2, "DefaultCamera", "KString", "", "", m_defaultCamera);
    Close(1);
    Close(0);
    EndLine();

    Line(0, "Documents:  {");
    Line(1, "Count: 1");
    m_stream.put("\tDocument: ");
    m_stream.putUInt(kDocumentId);
    m_stream.put(", \"Scene\", \"\" {");
    EndLine();
    Line(2, "Properties70: {");
    Line(3, "P: \"SourceObject\", \"object\", \"\", \"\"");
    Line(3, "P: \"ActiveAnimStackName\", \"KString\", \"\", \"\", \"\"");
    Close(2);
    Line(2, "RootNode: 0");
    Close(1);
    Close(0);
    EndLine();

    Line(0, "References:  {");
    Close(0);
    EndLine();

    Line(0, "Definitions:  {");
    Line(1, "Version: 100");
    m_stream.put("\tCount: ");
    Placeholder(&m_placeholders.Total);
    EndLine();
    Line(1, "ObjectType: \"GlobalSettings\" {");
    Line(2, "Count: 1");
    Close(1);
    Definition("Model", &m_placeholders.Model);
    Definition("Geometry", &m_placeholders.Geometry);
    Definition("Material", &m_placeholders.Material);
    if (m_writeTextures) {
        Definition("Texture", &m_placeholders.Texture);
        Definition("Video", &m_placeholders.Video);
    }
    if (m_writeSkeleton) {
        Definition("NodeAttribute", &m_placeholders.NodeAttribute, false);
        Line(2, "PropertyTemplate: \"FbxSkeleton\" {");
        Line(3, "Properties70: {");
        PropertyVector(4, "Color", "ColorRGB", "Color", "", m_skeletonColor);
        PropertyDouble(4, "Size", "double", "Number", "", 100);
        PropertyDouble(4, "LimbLength", "double", "Number", "H", 1);
        Close(3);
        Close(2);
        Close(1);
    }
    if (m_writeDeformers) {
        Definition("Deformer", &m_placeholders.Deformer);
        Definition("Pose", &m_placeholders.Pose);
    }
    Close(0);
    EndLine();

    Line(0, "Objects:  {");
    return true;
}

bool CAsciiFbxBuilder::EndDocument()
{
    if (!m_stream.isOpen())
        return false;
    Close(0);
    EndLine();
    WriteConnections();

    m_deformerCount = m_skinCount + m_clusterCount;
    m_totalCount += m_modelCount + m_geometryCount + m_materialCount + m_textureCount + m_videoCount +
                    m_nodeAttributeCount + m_deformerCount + m_poseCount;
    PatchCounts();
    return m_stream.finish();
}

void CAsciiFbxBuilder::PatchCount(std::int64_t position, int count)
{
    char digits[24];
    const char *end = numfmt::formatInt(digits, count);
    const auto length = static_cast<std::size_t>(end - digits);
    // A count wider than its placeholder would overwrite the line end.
    if (position < 0 || length > kPlaceholder.size()) {
        m_stream.markFailed();
        return;
    }
    m_stream.patch(position, std::string_view(digits, length));
}

void CAsciiFbxBuilder::PatchCounts()
{
    PatchCount(m_placeholders.Total, m_totalCount);
    PatchCount(m_placeholders.Model, m_modelCount);
    PatchCount(m_placeholders.Geometry, m_geometryCount);
    PatchCount(m_placeholders.Material, m_materialCount);
    if (m_writeTextures) {
        PatchCount(m_placeholders.Texture, m_textureCount);
        PatchCount(m_placeholders.Video, m_videoCount);
    }
    if (m_writeSkeleton)
        PatchCount(m_placeholders.NodeAttribute, m_nodeAttributeCount);
    if (m_writeDeformers) {
        PatchCount(m_placeholders.Deformer, m_deformerCount);
        PatchCount(m_placeholders.Pose, m_poseCount);
    }
}

void CAsciiFbxBuilder::WriteConnections()
{
    Line(0, "Connections: {");
    for (const std::vector<ConnectionRecord> *list :
         {&m_hierarchyLinks, &m_geometryLinks, &m_deformerLinks, &m_materialLinks, &m_videoLinks, &m_textureLinks})
        for (const ConnectionRecord &record : *list)
            WriteConnection(record);
    Line(0, "}");
}

void CAsciiFbxBuilder::WriteConnection(const ConnectionRecord &record)
{
    m_stream.put("\tC: \"");
    m_stream.putName(record.Type);
    m_stream.put("\",");
    m_stream.putUInt(record.Child);
    m_stream.put(',');
    m_stream.putUInt(record.Parent);
    if (!record.Property.empty()) {
        m_stream.put(", \"");
        m_stream.putName(record.Property);
        m_stream.put('"');
    }
    EndLine();
}

// ---- objects ----------------------------------------------------------------------

void CAsciiFbxBuilder::LayerElement(std::string_view element, int index, std::string_view name,
                                    std::string_view mapping, std::string_view reference,
                                    std::string_view arrayName, const double *values, std::size_t count,
                                    std::string_view indexName, const std::int32_t *indices, std::size_t indexCount)
{
    m_stream.put("\t\t");
    m_stream.put(element);
    m_stream.put(": ");
    m_stream.putInt(index);
    m_stream.put(" {");
    EndLine();
    Line(3, "Version: 101");
    KeyName(3, "Name", std::string_view(), name);
    KeyName(3, "MappingInformationType", std::string_view(), mapping);
    KeyName(3, "ReferenceInformationType", std::string_view(), reference);
    DoubleArray(3, arrayName, values, count);
    if (indices)
        IntArray(3, indexName, indices, indexCount);
    Close(2);
}

void CAsciiFbxBuilder::LayerEntry(std::string_view element, int typedIndex)
{
    Line(3, "LayerElement:  {");
    KeyName(4, "Type", std::string_view(), element);
    KeyInt(4, "TypedIndex", typedIndex);
    Close(3);
}

void CAsciiFbxBuilder::WriteGeometry(GeometrySource &source)
{
    using Array = GeometrySource::Array;
    const SceneGeometry &geometry = source.geometry();
    ObjectHeader("Geometry", ObjectId(ObjectKind::Geometry, geometry.Index), "Geometry", "", "Mesh");
    Line(2, "Properties70: {");
    PropertyVector(3, "Color", "ColorRGB", "Color", "", geometry.Color);
    Close(2);
    if (const ArrayValues<double> v = source.doubles(Array::Vertices); !v.empty())
        DoubleArray(2, "Vertices", v.Data, v.Count);
    if (const ArrayValues<std::int32_t> v = source.ints(Array::PolygonVertexIndex); !v.empty())
        IntArray(2, "PolygonVertexIndex", v.Data, v.Count);
    Line(2, "GeometryVersion: 124");

    const GeometryLayers layers = WriteLayerElements(source);

    // Taken first: the source settles the mapping with the indices.
    const ArrayValues<std::int32_t> materials = source.ints(Array::Materials);
    Line(2, "LayerElementMaterial: 0 {");
    Line(3, "Version: 101");
    Line(3, "Name: \"\"");
    KeyName(3, "MappingInformationType", std::string_view(), geometry.MaterialMapping);
    Line(3, "ReferenceInformationType: \"IndexToDirect\"");
    static const std::int32_t kSlotZero = 0;
    if (materials.empty())
        IntArray(3, "Materials", &kSlotZero, 1);
    else
        IntArray(3, "Materials", materials.Data, materials.Count);
    Close(2);

    Line(2, "Layer: 0 {");
    Line(3, "Version: 100");
    WriteFirstLayerEntries(layers);
    Close(2);
    for (std::size_t s = 1; s < layers.UVSets.size(); ++s) {
        m_stream.put("\t\tLayer: ");
        m_stream.putUInt(s);
        m_stream.put(" {");
        EndLine();
        Line(3, "Version: 100");
        LayerEntry("LayerElementUV", static_cast<int>(s));
        Close(2);
    }
    Close(1);
    ++m_geometryCount;
}

void CAsciiFbxBuilder::WriteModel(const SceneNode &node, bool isLimb)
{
    ObjectHeader("Model", ObjectId(isLimb ? ObjectKind::BoneModel : ObjectKind::MeshModel, node.Index), "Model",
                 node.Name, node.TypeName);
    Line(2, "Version: 232");
    Line(2, "Properties70: {");
    Line(3, "P: \"InheritType\", \"enum\", \"\", \"\", 1");
    Line(3, "P: \"ScalingMax\", \"Vector3D\", \"Vector\", \"\",0,0,0");
    Line(3, "P: \"DefaultAttributeIndex\", \"int\", \"Integer\", \"\", 0");
    PropertyVector(3, "Lcl Translation", "Lcl Translation", "", "A", node.Translation);
    PropertyVector(3, "Lcl Rotation", "Lcl Rotation", "", "A", node.Rotation);
    PropertyVector(3, "Lcl Scaling", "Lcl Scaling", "", "A", node.Scaling);
    Close(2);
    Line(2, "Shading: T");
    Line(2, "Culling: \"CullingOff\"");
    Close(1);
    ++m_modelCount;
}

void CAsciiFbxBuilder::WriteLimbNodeAttribute(const SceneNode &node)
{
    ObjectHeader("NodeAttribute", ObjectId(ObjectKind::BoneAttribute, node.Index), "NodeAttribute", "",
                 "LimbNode");
    Line(2, "Properties70: {");
    PropertyDouble(3, "Size", "double", "Number", "", node.LimbSize);
    Close(2);
    Line(2, "TypeFlags: \"Skeleton\"");
    Close(1);
    ++m_nodeAttributeCount;
}

void CAsciiFbxBuilder::WriteMaterial(const SceneMaterial &material)
{
    ObjectHeader("Material", ObjectId(ObjectKind::Material, material.Index), "Material", material.Name, "");
    Line(2, "Version: 102");
    Line(2, "ShadingModel: \"phong\"");
    Line(2, "MultiLayer: 0");
    Line(2, "Properties70: {");
    Line(3, "P: \"ShadingModel\", \"KString\", \"\", \"\", \"phong\"");
    Line(3, "P: \"EmissiveFactor\", \"Number\", \"\", \"A\", 0");
    Line(3, "P: \"AmbientColor\", \"Color\", \"\", \"A\",0,0,0");
    PropertyVector(3, "DiffuseColor", "Color", "", "A", material.DiffuseColor);
    Line(3, "P: \"BumpFactor\", \"double\", \"Number\", \"\", 0.3");
    Line(3, "P: \"TransparentColor\", \"Color\", \"\", \"A\",1,1,1");
    Line(3, "P: \"SpecularColor\", \"Color\", \"\", \"A\",0.9,0.9,0.9");
    Line(3, "P: \"SpecularFactor\", \"Number\", \"\", \"A\", 0");
    Line(3, "P: \"ShininessExponent\", \"Number\", \"\", \"A\", 2");
    // The plain vectors are the colours above times their factors (1 where
    // none is written): readers that take these before the colours show
    // the same material.
    Line(3, "P: \"Emissive\", \"Vector3D\", \"Vector\", \"\",0,0,0");
    Line(3, "P: \"Ambient\", \"Vector3D\", \"Vector\", \"\",0,0,0");
    PropertyVector(3, "Diffuse", "Vector3D", "Vector", "", material.DiffuseColor);
    Line(3, "P: \"Specular\", \"Vector3D\", \"Vector\", \"\",0,0,0");
    Line(3, "P: \"Shininess\", \"double\", \"Number\", \"\", 2");
    Line(3, "P: \"Opacity\", \"double\", \"Number\", \"\", 1");
    Line(3, "P: \"Reflectivity\", \"double\", \"Number\", \"\", 1");
    Close(2);
    Close(1);
}

void CAsciiFbxBuilder::WriteTexture(const SceneTexture &texture)
{
    const std::string_view relative =
        texture.RelativeFileName.empty() ? relativeFileName(texture.FileName) : std::string_view(texture.RelativeFileName);

    ObjectHeader("Video", ObjectId(ObjectKind::Video, m_videoCount), "Video", texture.TypeName, "Clip");
    Line(2, "Type: \"Clip\"");
    Line(2, "Properties70: {");
    PropertyText(3, "Path", "KString", "XRefUrl", "", texture.FileName);
    Close(2);
    KeyInt(2, "UseMipMap", texture.UseMipMap);
    KeyName(2, "Filename", std::string_view(), texture.FileName);
    KeyName(2, "RelativeFilename", std::string_view(), relative);
    Close(1);
    ++m_videoCount;

    ObjectHeader("Texture", ObjectId(ObjectKind::Texture, m_textureCount), "Texture", texture.TypeName, "");
    Line(2, "Type: \"TextureVideoClip\"");
    Line(2, "Version: 202");
    KeyName(2, "TextureName", "Texture", texture.TypeName);
    Line(2, "Properties70: {");
    PropertyInt(3, "PremultiplyAlpha", "bool", "", "", texture.PremultiplyAlpha ? 1 : 0);
    if (!texture.UVSetName.empty())
        PropertyText(3, "UVSet", "KString", "", "", texture.UVSetName);
    Line(3, "P: \"UseMaterial\", \"bool\", \"\", \"\", 1");
    Close(2);
    KeyName(2, "Media", "Video", texture.TypeName);
    KeyName(2, "FileName", std::string_view(), texture.FileName);
    KeyName(2, "RelativeFilename", std::string_view(), relative);
    Line(2, "ModelUVTranslation: 0,0");
    Line(2, "ModelUVScaling: 1,1");
    KeyName(2, "Texture_Alpha_Source", std::string_view(), texture.AlphaSource);
    Line(2, "Cropping: 0,0,0,0");
    Close(1);
    ++m_textureCount;
}

void CAsciiFbxBuilder::WriteSkinDeformer(int meshIndex)
{
    ObjectHeader("Deformer", ObjectId(ObjectKind::SkinDeformer, meshIndex), "Deformer", "", "Skin");
    Line(2, "Version: 101");
    m_stream.put("\t\tLink_DeformAcuracy: ");
    m_stream.putDouble(50);
    EndLine();
    Close(1);
    ++m_skinCount;
}

void CAsciiFbxBuilder::WriteCluster(const ClusterRecord &record)
{
    ObjectHeader("Deformer", ObjectId(ObjectKind::Cluster, record.ClusterIndex), "SubDeformer", "", "Cluster");
    Line(2, "Version: 100");
    Line(2, "UserData: \"\", \"\"");
    // The two arrays are parallel; a record that breaks that is written with
    // the common length so that every index keeps its weight.
    const std::size_t n = std::min(record.VertexIndices.size(), record.Weights.size());
    IntArray(2, "Indexes", record.VertexIndices.data(), n);
    DoubleArray(2, "Weights", record.Weights.data(), n);
    DoubleArray(2, "Transform", record.Transform.data(), record.Transform.size());
    DoubleArray(2, "TransformLink", record.TransformLink.data(), record.TransformLink.size());
    Close(1);
    ++m_clusterCount;
}

void CAsciiFbxBuilder::WriteBindPose()
{
    ObjectHeader("Pose", ObjectId(ObjectKind::BindPose, 0), "Pose", "BIND_POSES", "BindPose");
    Line(2, "Type: \"BindPose\"");
    Line(2, "Version: 100");
    m_stream.put("\t\tNbPoseNodes: ");
    m_stream.putUInt(m_bonePoseNodes.size() + m_meshPoseNodes.size());
    EndLine();
    for (const PoseNodeRecord &record : m_bonePoseNodes)
        WritePoseNode(record);
    for (const PoseNodeRecord &record : m_meshPoseNodes)
        WritePoseNode(record);
    Close(1);
    ++m_poseCount;
}

void CAsciiFbxBuilder::WritePoseNode(const PoseNodeRecord &record)
{
    Line(2, "PoseNode: {");
    m_stream.put("\t\t\tNode: ");
    m_stream.putUInt(ObjectId(record.IsBone ? ObjectKind::BoneModel : ObjectKind::MeshModel, record.NodeIndex));
    EndLine();
    DoubleArray(3, "Matrix", record.Matrix.data(), record.Matrix.size());
    Close(2);
}

}  // namespace CompactFbxBuilder
