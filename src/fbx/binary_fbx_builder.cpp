#include "fbx/binary_fbx_builder.h"

#include "fbx/ascii_fbx_builder.h"
#include "fbx/fbx_deflate.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace CompactFbxBuilder {

namespace {

constexpr std::string_view kMagic("Kaydara FBX Binary  \x00\x1a\x00", 23);
constexpr std::size_t kNullRecord = 13;
// The file id, creation time and footer code readers accept together.
constexpr std::string_view kFileId("\x28\xb3\x2a\xeb\xb6\x24\xcc\xc2\xbf\xc8\xb0\x2a\xa9\x2b\xfc\xf1", 16);
constexpr std::string_view kCreationTime = "1970-01-01 10:00:00:000";
constexpr std::string_view kFooterId("\xfa\xbc\xab\x09\xd0\xc8\xd4\x66\xb1\x76\xfb\x83\x1c\xf7\x26\x7e", 16);
constexpr std::string_view kFooterMagic("\xf8\x5a\x8c\x6a\xde\xf5\xd9\x7e\xec\xe9\x0c\xe3\x75\x8f\x29\x0b", 16);

struct AxisProperties {
    int UpAxis, UpAxisSign, FrontAxis, FrontAxisSign, CoordAxis, CoordAxisSign;
};

// The same tables as the text form.
AxisProperties axisPropertiesOf(int code)
{
    switch (code) {
    case 0:
    case 3:
        return {2, 1, 1, -1, 0, 1};
    case 5:
    case 6:
        return {1, 1, 2, 1, 0, -1};
    default:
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

std::string_view relativeFileName(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind('\\');
    return slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
}

template <typename T>
std::string_view littleEndian(T v, char (&out)[sizeof(T)])
{
    qToLittleEndian(v, out);
    return std::string_view(out, sizeof(T));
}

}  // namespace

// ---- records --------------------------------------------------------------------

void CBinaryFbxBuilder::Put32(std::uint32_t v)
{
    char bytes[4];
    m_stream.put(littleEndian(v, bytes));
}

void CBinaryFbxBuilder::Begin(std::string_view name)
{
    if (!m_frames.empty()) {
        CloseProperties();
        m_frames.back().HasChildren = true;
    }
    Frame frame;
    frame.Start = m_stream.pos();
    // End offset, property count and property bytes, filled in by End.
    m_stream.put(std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0", 12));
    const std::size_t length = std::min<std::size_t>(name.size(), 255);
    m_stream.put(static_cast<char>(length));
    m_stream.put(name.substr(0, length));
    frame.PropertiesStart = m_stream.pos();
    m_frames.push_back(frame);
}

void CBinaryFbxBuilder::CloseProperties()
{
    Frame &frame = m_frames.back();
    if (frame.PropertiesClosed)
        return;
    const std::int64_t bytes = m_stream.pos() - frame.PropertiesStart;
    if (bytes > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        m_stream.markFailed();
    frame.PropertyBytes = static_cast<std::uint32_t>(bytes);
    frame.PropertiesClosed = true;
}

void CBinaryFbxBuilder::End()
{
    if (m_frames.empty()) {
        m_stream.markFailed();
        return;
    }
    CloseProperties();
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    if (frame.HasChildren || frame.PropertyCount == 0)
        m_stream.put(std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0", kNullRecord));
    const std::int64_t end = m_stream.pos();
    if (end > std::int64_t(std::numeric_limits<std::uint32_t>::max())) {
        m_stream.markFailed();
        return;
    }
    char header[12];
    qToLittleEndian(static_cast<std::uint32_t>(end), header);
    qToLittleEndian(frame.PropertyCount, header + 4);
    qToLittleEndian(frame.PropertyBytes, header + 8);
    m_stream.patch(frame.Start, std::string_view(header, sizeof header));
}

void CBinaryFbxBuilder::PropI(std::int32_t v)
{
    char bytes[4];
    m_stream.put('I');
    m_stream.put(littleEndian(v, bytes));
    ++m_frames.back().PropertyCount;
}

void CBinaryFbxBuilder::PropL(std::int64_t v)
{
    char bytes[8];
    m_stream.put('L');
    m_stream.put(littleEndian(v, bytes));
    ++m_frames.back().PropertyCount;
}

void CBinaryFbxBuilder::PropD(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char bytes[8];
    m_stream.put('D');
    m_stream.put(littleEndian(bits, bytes));
    ++m_frames.back().PropertyCount;
}

void CBinaryFbxBuilder::PropC(bool v)
{
    m_stream.put('C');
    m_stream.put(v ? '\x01' : '\x00');
    ++m_frames.back().PropertyCount;
}

void CBinaryFbxBuilder::PropS(std::string_view text)
{
    m_stream.put('S');
    Put32(static_cast<std::uint32_t>(text.size()));
    m_stream.put(text);
    ++m_frames.back().PropertyCount;
}

void CBinaryFbxBuilder::PropR(std::string_view bytes)
{
    m_stream.put('R');
    Put32(static_cast<std::uint32_t>(bytes.size()));
    m_stream.put(bytes);
    ++m_frames.back().PropertyCount;
}

void CBinaryFbxBuilder::PropName(std::string_view prefix, std::string_view name)
{
    if (prefix.empty()) {
        PropS(name);
        return;
    }
    std::string text;
    text.reserve(name.size() + 2 + prefix.size());
    text.append(name);
    text.append("\x00\x01", 2);
    text.append(prefix);
    PropS(text);
}

void CBinaryFbxBuilder::PropArray(char type, const void *values, std::size_t count, std::size_t elementSize)
{
    if (count > std::numeric_limits<std::uint32_t>::max() / elementSize) {
        m_stream.markFailed();
        return;
    }
    const std::size_t bytes = count * elementSize;
    m_stream.put(type);
    Put32(static_cast<std::uint32_t>(count));
    const bool deflated = bytes >= kDeflateThreshold;
    Put32(deflated ? 1u : 0u);
    const std::int64_t lengthAt = m_stream.pos();
    Put32(static_cast<std::uint32_t>(bytes));
    ++m_frames.back().PropertyCount;
    if (bytes == 0)
        return;

    // The values as little-endian bytes.
    const auto *source = static_cast<const unsigned char *>(values);
    std::vector<unsigned char> swapped;
    auto block = [&](std::size_t offset, std::size_t size) -> const unsigned char * {
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
            return source + offset;
        swapped.assign(source + offset, source + offset + size);
        for (std::size_t i = 0; i < size; i += elementSize)
            std::reverse(swapped.begin() + static_cast<std::ptrdiff_t>(i),
                         swapped.begin() + static_cast<std::ptrdiff_t>(i + elementSize));
        return swapped.data();
    };

    if (!deflated) {
        m_stream.put(std::string_view(reinterpret_cast<const char *>(block(0, bytes)), bytes));
        return;
    }

    // Big-endian hosts deflate the swapped copy.
    const unsigned char *input = source;
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        input = block(0, bytes);
    std::uint64_t written = 0;
    const bool ok = deflateBlocks(input, bytes, m_deflateLevel, m_deflateThreads,
                                  [&](const unsigned char *data, std::size_t size) {
                                      m_stream.put(std::string_view(reinterpret_cast<const char *>(data), size));
                                      written += size;
                                  });
    if (!ok || written > std::numeric_limits<std::uint32_t>::max()) {
        m_stream.markFailed();
        return;
    }
    char length[4];
    m_stream.patch(lengthAt, littleEndian(static_cast<std::uint32_t>(written), length));
}

// ---- text-form shapes -------------------------------------------------------------

void CBinaryFbxBuilder::KeyI(std::string_view key, std::int32_t v)
{
    Begin(key);
    PropI(v);
    End();
}

void CBinaryFbxBuilder::KeyL(std::string_view key, std::int64_t v)
{
    Begin(key);
    PropL(v);
    End();
}

void CBinaryFbxBuilder::KeyD(std::string_view key, double v)
{
    Begin(key);
    PropD(v);
    End();
}

void CBinaryFbxBuilder::KeyS(std::string_view key, std::string_view v)
{
    Begin(key);
    PropS(v);
    End();
}

void CBinaryFbxBuilder::KeyName(std::string_view key, std::string_view prefix, std::string_view v)
{
    Begin(key);
    PropName(prefix, v);
    End();
}

void CBinaryFbxBuilder::Empty(std::string_view key)
{
    Begin(key);
    End();
}

void CBinaryFbxBuilder::DoubleArray(std::string_view key, const double *values, std::size_t count)
{
    Begin(key);
    PropDoubles(values, count);
    End();
}

void CBinaryFbxBuilder::IntArray(std::string_view key, const std::int32_t *values, std::size_t count)
{
    Begin(key);
    PropInts(values, count);
    End();
}

void CBinaryFbxBuilder::ObjectHeader(std::string_view cls, std::uint64_t id, std::string_view prefix,
                                     std::string_view name, std::string_view subclass)
{
    Begin(cls);
    PropL(static_cast<std::int64_t>(id));
    PropName(prefix, name);
    PropS(subclass);
}

void CBinaryFbxBuilder::PropertyHead(std::string_view name, std::string_view type, std::string_view label,
                                     std::string_view flags)
{
    Begin("P");
    PropS(name);
    PropS(type);
    PropS(label);
    PropS(flags);
}

void CBinaryFbxBuilder::PropertyVector(std::string_view name, std::string_view type, std::string_view label,
                                       std::string_view flags, const Vector3 &v)
{
    PropertyHead(name, type, label, flags);
    for (const double component : v)
        PropD(component);
    End();
}

void CBinaryFbxBuilder::PropertyDouble(std::string_view name, std::string_view type, std::string_view label,
                                       std::string_view flags, double v)
{
    PropertyHead(name, type, label, flags);
    PropD(v);
    End();
}

void CBinaryFbxBuilder::PropertyInt(std::string_view name, std::string_view type, std::string_view label,
                                    std::string_view flags, std::int32_t v)
{
    PropertyHead(name, type, label, flags);
    PropI(v);
    End();
}

void CBinaryFbxBuilder::PropertyText(std::string_view name, std::string_view type, std::string_view label,
                                     std::string_view flags, std::string_view text)
{
    PropertyHead(name, type, label, flags);
    PropS(text);
    End();
}

void CBinaryFbxBuilder::PropertyNone(std::string_view name, std::string_view type, std::string_view label,
                                     std::string_view flags)
{
    PropertyHead(name, type, label, flags);
    End();
}

void CBinaryFbxBuilder::CountPlaceholder(std::int64_t *position)
{
    Begin("Count");
    // The value's four bytes follow its type code.
    *position = m_stream.pos() + 1;
    PropI(0);
    End();
}

void CBinaryFbxBuilder::Definition(std::string_view type, std::int64_t *placeholder, bool close)
{
    Begin("ObjectType");
    PropS(type);
    CountPlaceholder(placeholder);
    if (close)
        End();
}

void CBinaryFbxBuilder::PatchCount(std::int64_t position, int count)
{
    if (position < 0) {
        m_stream.markFailed();
        return;
    }
    char bytes[4];
    m_stream.patch(position, littleEndian(static_cast<std::int32_t>(count), bytes));
}

// ---- document frame ---------------------------------------------------------------

bool CBinaryFbxBuilder::BeginDocument()
{
    if (m_stream.isOpen() || !m_stream.open(m_outputPath))
        return false;

    m_stream.put(kMagic);
    Put32(kVersion);

    const TimeStamp stamp = GetTimeStamp();
    Begin("FBXHeaderExtension");
    KeyI("FBXHeaderVersion", 1003);
    KeyI("FBXVersion", static_cast<std::int32_t>(kVersion));
    Begin("CreationTimeStamp");
    KeyI("Version", 1000);
    KeyI("Year", stamp.Year);
    KeyI("Month", stamp.Month);
    KeyI("Day", stamp.Day);
    KeyI("Hour", stamp.Hour);
    KeyI("Minute", stamp.Minute);
    KeyI("Second", stamp.Second);
    KeyI("Millisecond", stamp.Millisecond);
    End();
    KeyS("Creator", creatorBanner());
    End();
    // The records a binary file carries besides the text form's header.
    Begin("FileId");
    PropR(kFileId);
    End();
    KeyS("CreationTime", kCreationTime);
    KeyS("Creator", creatorBanner());

    const AxisProperties axes = axisPropertiesOf(m_axisSystem);
    Begin("GlobalSettings");
    KeyI("Version", 1000);
    Begin("Properties70");
    PropertyInt("UpAxis", "int", "Integer", "", axes.UpAxis);
    PropertyInt("UpAxisSign", "int", "Integer", "", axes.UpAxisSign);
    PropertyInt("FrontAxis", "int", "Integer", "", axes.FrontAxis);
    PropertyInt("FrontAxisSign", "int", "Integer", "", axes.FrontAxisSign);
    PropertyInt("CoordAxis", "int", "Integer", "", axes.CoordAxis);
    PropertyInt("CoordAxisSign", "int", "Integer", "", axes.CoordAxisSign);
    PropertyInt("OriginalUpAxis", "int", "Integer", "", 2);
    PropertyInt("OriginalUpAxisSign", "int", "Integer", "", 1);
    PropertyDouble("UnitScaleFactor", "double", "Number", "", unitScaleFactorOf(m_unitCode));
    PropertyDouble("OriginalUnitScaleFactor", "double", "Number", "", 1);
    PropertyVector("AmbientColor", "ColorRGB", "Color", "", Vector3{0, 0, 0});
    PropertyText("DefaultCamera", "KString", "", "", m_defaultCamera);
    End();
    End();

    Begin("Documents");
    KeyI("Count", 1);
    Begin("Document");
    PropL(static_cast<std::int64_t>(kDocumentId));
    PropS("Scene");
    PropS("");
    Begin("Properties70");
    PropertyNone("SourceObject", "object", "", "");
    PropertyText("ActiveAnimStackName", "KString", "", "", "");
    End();
    KeyL("RootNode", 0);
    End();
    End();

    Empty("References");

    Begin("Definitions");
    KeyI("Version", 100);
    CountPlaceholder(&m_placeholders.Total);
    Begin("ObjectType");
    PropS("GlobalSettings");
    KeyI("Count", 1);
    End();
    Definition("Model", &m_placeholders.Model);
    Definition("Geometry", &m_placeholders.Geometry);
    Definition("Material", &m_placeholders.Material);
    if (m_writeTextures) {
        Definition("Texture", &m_placeholders.Texture);
        Definition("Video", &m_placeholders.Video);
    }
    if (m_writeSkeleton) {
        Definition("NodeAttribute", &m_placeholders.NodeAttribute, false);
        Begin("PropertyTemplate");
        PropS("FbxSkeleton");
        Begin("Properties70");
        PropertyVector("Color", "ColorRGB", "Color", "", m_skeletonColor);
        PropertyDouble("Size", "double", "Number", "", 100);
        PropertyDouble("LimbLength", "double", "Number", "H", 1);
        End();
        End();
        End();
    }
    if (m_writeDeformers) {
        Definition("Deformer", &m_placeholders.Deformer);
        Definition("Pose", &m_placeholders.Pose);
    }
    End();

    Begin("Objects");
    return true;
}

bool CBinaryFbxBuilder::EndDocument()
{
    if (!m_stream.isOpen())
        return false;
    End();  // Objects
    WriteConnections();
    if (!m_frames.empty())
        m_stream.markFailed();

    m_deformerCount = m_skinCount + m_clusterCount;
    m_totalCount += m_modelCount + m_geometryCount + m_materialCount + m_textureCount + m_videoCount +
                    m_nodeAttributeCount + m_deformerCount + m_poseCount;
    PatchCounts();

    // The end of the top level, then the footer: its id, four zero bytes,
    // padding to a 16-byte boundary (16 bytes when already there), the
    // version, 120 zero bytes and the closing magic.
    m_stream.put(std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0", kNullRecord));
    m_stream.put(kFooterId);
    m_stream.put(std::string_view("\0\0\0\0", 4));
    const std::int64_t at = m_stream.pos();
    std::int64_t pad = ((at + 15) & ~std::int64_t(15)) - at;
    if (pad == 0)
        pad = 16;
    m_stream.put(std::string(static_cast<std::size_t>(pad), '\0'));
    Put32(kVersion);
    m_stream.put(std::string(120, '\0'));
    m_stream.put(kFooterMagic);
    if (m_stream.pos() > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        m_stream.markFailed();
    return m_stream.finish();
}

void CBinaryFbxBuilder::PatchCounts()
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

void CBinaryFbxBuilder::WriteConnections()
{
    Begin("Connections");
    for (const std::vector<ConnectionRecord> *list :
         {&m_hierarchyLinks, &m_geometryLinks, &m_deformerLinks, &m_materialLinks, &m_videoLinks, &m_textureLinks})
        for (const ConnectionRecord &record : *list)
            WriteConnection(record);
    End();
}

void CBinaryFbxBuilder::WriteConnection(const ConnectionRecord &record)
{
    Begin("C");
    PropS(record.Type);
    PropL(static_cast<std::int64_t>(record.Child));
    PropL(static_cast<std::int64_t>(record.Parent));
    if (!record.Property.empty())
        PropS(record.Property);
    End();
}

// ---- objects ----------------------------------------------------------------------

void CBinaryFbxBuilder::LayerElement(std::string_view element, int index, std::string_view name,
                                     std::string_view mapping, std::string_view reference,
                                     std::string_view arrayName, const double *values, std::size_t count,
                                     std::string_view indexName, const std::int32_t *indices, std::size_t indexCount)
{
    Begin(element);
    PropI(index);
    KeyI("Version", 101);
    KeyS("Name", name);
    KeyS("MappingInformationType", mapping);
    KeyS("ReferenceInformationType", reference);
    DoubleArray(arrayName, values, count);
    if (indices)
        IntArray(indexName, indices, indexCount);
    End();
}

void CBinaryFbxBuilder::LayerEntry(std::string_view element, int typedIndex)
{
    Begin("LayerElement");
    KeyS("Type", element);
    KeyI("TypedIndex", typedIndex);
    End();
}

void CBinaryFbxBuilder::WriteGeometry(GeometrySource &source)
{
    using Array = GeometrySource::Array;
    const SceneGeometry &geometry = source.geometry();
    ObjectHeader("Geometry", ObjectId(ObjectKind::Geometry, geometry.Index), "Geometry", "", "Mesh");
    Begin("Properties70");
    PropertyVector("Color", "ColorRGB", "Color", "", geometry.Color);
    End();
    if (const ArrayValues<double> v = source.doubles(Array::Vertices); !v.empty())
        DoubleArray("Vertices", v.Data, v.Count);
    if (const ArrayValues<std::int32_t> v = source.ints(Array::PolygonVertexIndex); !v.empty())
        IntArray("PolygonVertexIndex", v.Data, v.Count);
    KeyI("GeometryVersion", 124);

    const GeometryLayers layers = WriteLayerElements(source);

    // Taken first: the source settles the mapping with the indices.
    const ArrayValues<std::int32_t> materials = source.ints(Array::Materials);
    Begin("LayerElementMaterial");
    PropI(0);
    KeyI("Version", 101);
    KeyS("Name", "");
    KeyS("MappingInformationType", geometry.MaterialMapping);
    KeyS("ReferenceInformationType", "IndexToDirect");
    static const std::int32_t kSlotZero = 0;
    if (materials.empty())
        IntArray("Materials", &kSlotZero, 1);
    else
        IntArray("Materials", materials.Data, materials.Count);
    End();

    Begin("Layer");
    PropI(0);
    KeyI("Version", 100);
    WriteFirstLayerEntries(layers);
    End();
    for (std::size_t s = 1; s < layers.UVSets.size(); ++s) {
        Begin("Layer");
        PropI(static_cast<std::int32_t>(s));
        KeyI("Version", 100);
        LayerEntry("LayerElementUV", static_cast<int>(s));
        End();
    }
    End();
    ++m_geometryCount;
}

void CBinaryFbxBuilder::WriteModel(const SceneNode &node, bool isLimb)
{
    ObjectHeader("Model", ObjectId(isLimb ? ObjectKind::BoneModel : ObjectKind::MeshModel, node.Index), "Model",
                 node.Name, node.TypeName);
    KeyI("Version", 232);
    Begin("Properties70");
    PropertyInt("InheritType", "enum", "", "", 1);
    PropertyVector("ScalingMax", "Vector3D", "Vector", "", Vector3{0, 0, 0});
    PropertyInt("DefaultAttributeIndex", "int", "Integer", "", 0);
    PropertyVector("Lcl Translation", "Lcl Translation", "", "A", node.Translation);
    PropertyVector("Lcl Rotation", "Lcl Rotation", "", "A", node.Rotation);
    PropertyVector("Lcl Scaling", "Lcl Scaling", "", "A", node.Scaling);
    End();
    Begin("Shading");
    PropC(true);
    End();
    KeyS("Culling", "CullingOff");
    End();
    ++m_modelCount;
}

void CBinaryFbxBuilder::WriteLimbNodeAttribute(const SceneNode &node)
{
    ObjectHeader("NodeAttribute", ObjectId(ObjectKind::BoneAttribute, node.Index), "NodeAttribute", "",
                 "LimbNode");
    Begin("Properties70");
    PropertyDouble("Size", "double", "Number", "", node.LimbSize);
    End();
    KeyS("TypeFlags", "Skeleton");
    End();
    ++m_nodeAttributeCount;
}

void CBinaryFbxBuilder::WriteMaterial(const SceneMaterial &material)
{
    ObjectHeader("Material", ObjectId(ObjectKind::Material, material.Index), "Material", material.Name, "");
    KeyI("Version", 102);
    KeyS("ShadingModel", "phong");
    KeyI("MultiLayer", 0);
    Begin("Properties70");
    PropertyText("ShadingModel", "KString", "", "", "phong");
    PropertyDouble("EmissiveFactor", "Number", "", "A", 0);
    PropertyVector("AmbientColor", "Color", "", "A", Vector3{0, 0, 0});
    PropertyVector("DiffuseColor", "Color", "", "A", material.DiffuseColor);
    PropertyDouble("BumpFactor", "double", "Number", "", 0.3);
    PropertyVector("TransparentColor", "Color", "", "A", Vector3{1, 1, 1});
    PropertyVector("SpecularColor", "Color", "", "A", Vector3{0.9, 0.9, 0.9});
    PropertyDouble("SpecularFactor", "Number", "", "A", 0);
    PropertyDouble("ShininessExponent", "Number", "", "A", 2);
    // The plain vectors are the colours above times their factors (1 where
    // none is written): readers that take these before the colours show
    // the same material.
    PropertyVector("Emissive", "Vector3D", "Vector", "", Vector3{0, 0, 0});
    PropertyVector("Ambient", "Vector3D", "Vector", "", Vector3{0, 0, 0});
    PropertyVector("Diffuse", "Vector3D", "Vector", "", material.DiffuseColor);
    PropertyVector("Specular", "Vector3D", "Vector", "", Vector3{0, 0, 0});
    PropertyDouble("Shininess", "double", "Number", "", 2);
    PropertyDouble("Opacity", "double", "Number", "", 1);
    PropertyDouble("Reflectivity", "double", "Number", "", 1);
    End();
    End();
}

void CBinaryFbxBuilder::WriteTexture(const SceneTexture &texture)
{
    const std::string_view relative = texture.RelativeFileName.empty() ? relativeFileName(texture.FileName)
                                                                       : std::string_view(texture.RelativeFileName);

    ObjectHeader("Video", ObjectId(ObjectKind::Video, m_videoCount), "Video", texture.TypeName, "Clip");
    KeyS("Type", "Clip");
    Begin("Properties70");
    PropertyText("Path", "KString", "XRefUrl", "", texture.FileName);
    End();
    KeyI("UseMipMap", texture.UseMipMap);
    KeyS("Filename", texture.FileName);
    KeyS("RelativeFilename", relative);
    End();
    ++m_videoCount;

    ObjectHeader("Texture", ObjectId(ObjectKind::Texture, m_textureCount), "Texture", texture.TypeName, "");
    KeyS("Type", "TextureVideoClip");
    KeyI("Version", 202);
    KeyName("TextureName", "Texture", texture.TypeName);
    Begin("Properties70");
    PropertyInt("PremultiplyAlpha", "bool", "", "", texture.PremultiplyAlpha ? 1 : 0);
    if (!texture.UVSetName.empty())
        PropertyText("UVSet", "KString", "", "", texture.UVSetName);
    PropertyInt("UseMaterial", "bool", "", "", 1);
    End();
    KeyName("Media", "Video", texture.TypeName);
    KeyS("FileName", texture.FileName);
    KeyS("RelativeFilename", relative);
    Begin("ModelUVTranslation");
    PropD(0);
    PropD(0);
    End();
    Begin("ModelUVScaling");
    PropD(1);
    PropD(1);
    End();
    KeyS("Texture_Alpha_Source", texture.AlphaSource);
    Begin("Cropping");
    for (int i = 0; i < 4; ++i)
        PropI(0);
    End();
    End();
    ++m_textureCount;
}

void CBinaryFbxBuilder::WriteSkinDeformer(int meshIndex)
{
    ObjectHeader("Deformer", ObjectId(ObjectKind::SkinDeformer, meshIndex), "Deformer", "", "Skin");
    KeyI("Version", 101);
    KeyD("Link_DeformAcuracy", 50);
    End();
    ++m_skinCount;
}

void CBinaryFbxBuilder::WriteCluster(const ClusterRecord &record)
{
    ObjectHeader("Deformer", ObjectId(ObjectKind::Cluster, record.ClusterIndex), "SubDeformer", "", "Cluster");
    KeyI("Version", 100);
    Begin("UserData");
    PropS("");
    PropS("");
    End();
    const std::size_t n = std::min(record.VertexIndices.size(), record.Weights.size());
    static_assert(sizeof(int) == sizeof(std::int32_t), "cluster indices are 32-bit");
    IntArray("Indexes", reinterpret_cast<const std::int32_t *>(record.VertexIndices.data()), n);
    DoubleArray("Weights", record.Weights.data(), n);
    DoubleArray("Transform", record.Transform.data(), record.Transform.size());
    DoubleArray("TransformLink", record.TransformLink.data(), record.TransformLink.size());
    End();
    ++m_clusterCount;
}

void CBinaryFbxBuilder::WriteBindPose()
{
    ObjectHeader("Pose", ObjectId(ObjectKind::BindPose, 0), "Pose", "BIND_POSES", "BindPose");
    KeyS("Type", "BindPose");
    KeyI("Version", 100);
    KeyI("NbPoseNodes", static_cast<std::int32_t>(m_bonePoseNodes.size() + m_meshPoseNodes.size()));
    for (const PoseNodeRecord &record : m_bonePoseNodes)
        WritePoseNode(record);
    for (const PoseNodeRecord &record : m_meshPoseNodes)
        WritePoseNode(record);
    End();
    ++m_poseCount;
}

void CBinaryFbxBuilder::WritePoseNode(const PoseNodeRecord &record)
{
    Begin("PoseNode");
    KeyL("Node", static_cast<std::int64_t>(
                     ObjectId(record.IsBone ? ObjectKind::BoneModel : ObjectKind::MeshModel, record.NodeIndex)));
    DoubleArray("Matrix", record.Matrix.data(), record.Matrix.size());
    End();
}

}  // namespace CompactFbxBuilder
