// What an FBX file holds, node by node: the builder's objects written through
// its node writer, the same for the text and the binary form.
#include "fbx/fbx_builder_base.h"

#include <algorithm>

namespace CompactFbxBuilder {

namespace {

// The file id, creation time and footer code readers of the binary form
// accept together.
constexpr std::string_view kFileId("\x28\xb3\x2a\xeb\xb6\x24\xcc\xc2\xbf\xc8\xb0\x2a\xa9\x2b\xfc\xf1", 16);
// A fixed text, so this node does not follow the time that WriteHeader puts into the
// CreationTimeStamp fields.
constexpr std::string_view kCreationTime = "1970-01-01 10:00:00:000";

// The part of a file name after its last backslash.
std::string_view relativeFileName(std::string_view fileName)
{
    // Just the backslash separates: "C:\tex\a.png" gives "a.png", while "tex/a.png" comes back
    // whole and a name ending in a backslash gives an empty view. The result points into the
    // argument, so it may not outlive that string.
    const std::size_t slash = fileName.rfind('\\');
    return slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace

// ---- node shapes ------------------------------------------------------------------

void CFbxBuilderBase::KeyInt(std::string_view key, std::int32_t v)
{
    // Each Node needs exactly one End, since nodes opened in between become its children. The Key
    // helpers close what they open, so they can be called anywhere inside an open node.
    Node(key);
    m_writer->propInt(v);
    End();
}

void CFbxBuilderBase::KeyInt64(std::string_view key, std::int64_t v)
{
    // Object ids take this form. They are unsigned where they are made and are cast to the signed
    // 64-bit property by the callers.
    Node(key);
    m_writer->propInt64(v);
    End();
}

void CFbxBuilderBase::KeyDouble(std::string_view key, double v)
{
    Node(key);
    m_writer->propDouble(v);
    End();
}

void CFbxBuilderBase::KeyString(std::string_view key, std::string_view v)
{
    Node(key);
    m_writer->propString(v);
    End();
}

// Class and name go to the writer as two parts, so joining them is left to the writer and callers
// must not join them themselves.
void CFbxBuilderBase::KeyName(std::string_view key, std::string_view cls, std::string_view v)
{
    Node(key);
    m_writer->propName(cls, v);
    End();
}

void CFbxBuilderBase::KeyEmpty(std::string_view key)
{
    Node(key);
    End();
}

// The count is in elements, not bytes. A count of 0 still writes the node with an empty array, so
// callers that want an empty array left out have to test for it first, as WriteGeometry does.
template <typename T>
void CFbxBuilderBase::KeyArray(std::string_view key, const T *values, std::size_t count)
{
    Node(key);
    m_writer->propArray(values, count);
    End();
}

// Leaves the node open: the caller adds the object's children and then calls End itself. The three
// properties are positional (id, name with its class, subclass), so their order is part of the
// format.
void CFbxBuilderBase::ObjectNode(std::string_view cls, std::uint64_t id, std::string_view prefix,
                                 std::string_view name, std::string_view subclass)
{
    Node(cls);
    m_writer->propInt64(static_cast<std::int64_t>(id));
    m_writer->propName(prefix, name);
    m_writer->propString(subclass);
}

// Writes the four leading strings of a property entry and leaves the node open, because the number
// and type of the values that follow differ. The caller adds the values, if there are any, and
// must call End.
void CFbxBuilderBase::Property(std::string_view name, std::string_view type, std::string_view label,
                               std::string_view flags)
{
    Node("P");
    m_writer->propString(name);
    m_writer->propString(type);
    m_writer->propString(label);
    m_writer->propString(flags);
}

void CFbxBuilderBase::PropertyInt(std::string_view name, std::string_view type, std::string_view label,
                                  std::string_view flags, std::int32_t v)
{
    Property(name, type, label, flags);
    m_writer->propInt(v);
    End();
}

void CFbxBuilderBase::PropertyDouble(std::string_view name, std::string_view type, std::string_view label,
                                     std::string_view flags, double v)
{
    Property(name, type, label, flags);
    m_writer->propDouble(v);
    End();
}

void CFbxBuilderBase::PropertyVector(std::string_view name, std::string_view type, std::string_view label,
                                     std::string_view flags, const Vector3 &v)
{
    // The components become separate values of the same P node, after its four strings, not an
    // array.
    Property(name, type, label, flags);
    for (const double component : v)
        m_writer->propDouble(component);
    End();
}

void CFbxBuilderBase::PropertyText(std::string_view name, std::string_view type, std::string_view label,
                                   std::string_view flags, std::string_view text)
{
    Property(name, type, label, flags);
    m_writer->propString(text);
    End();
}

// ---- document frame ---------------------------------------------------------------

bool CFbxBuilderBase::BeginDocument()
{
    // The open test comes first, so a second call during a document returns false without opening
    // the path again and disturbing the output already under way.
    if (m_stream.isOpen() || !m_stream.open(m_outputPath))
        return false;
    m_writer->beginFile();
    WriteHeader();
    WriteGlobalSettings();

    // The file describes a single document, hence the literal count of 1, which needs no later
    // patching.
    Node("Documents");
    KeyInt("Count", 1);
    Node("Document");
    m_writer->propInt64(static_cast<std::int64_t>(kDocumentId));
    m_writer->propString("Scene");
    m_writer->propString("");
    Node("Properties70");
    // This entry has no value, so Property is closed directly instead of going through one of the
    // typed helpers.
    Property("SourceObject", "object", "", "");
    End();
    PropertyText("ActiveAnimStackName", "KString", "", "", "");
    End();
    // Id 0 stands for the scene's root in FBX. No object is written for it; top-level models refer
    // to it as their parent in the connections.
    KeyInt64("RootNode", 0);
    End();
    End();

    KeyEmpty("References");
    // The definitions come before the objects they count, so they are written with slots in place
    // of numbers, and EndDocument fills the slots in.
    WriteDefinitions();
    // Left open on purpose: the object writers called after this add their nodes as children of
    // Objects, and EndDocument closes it. A caller that gets true therefore has to finish with
    // EndDocument.
    Node("Objects");
    return true;
}

void CFbxBuilderBase::WriteHeader()
{
    // Read once, so that all the fields below belong to the same moment and cannot straddle a
    // change of second or day.
    const TimeStamp stamp = GetTimeStamp();
    Node("FBXHeaderExtension");
    KeyInt("FBXHeaderVersion", 1003);
    // Asked of the writer, so that the version named here agrees with the form being written.
    KeyInt("FBXVersion", m_writer->version());
    Node("CreationTimeStamp");
    KeyInt("Version", 1000);
    KeyInt("Year", stamp.Year);
    KeyInt("Month", stamp.Month);
    KeyInt("Day", stamp.Day);
    KeyInt("Hour", stamp.Hour);
    KeyInt("Minute", stamp.Minute);
    KeyInt("Second", stamp.Second);
    KeyInt("Millisecond", stamp.Millisecond);
    End();
    KeyString("Creator", creatorBanner());
    End();
    // These are top-level nodes, written after FBXHeaderExtension is closed. The text form goes
    // without them, so Creator appears twice in a binary file and once in a text file.
    if (m_writer->form() == FbxNodeWriter::Form::Binary) {
        Node("FileId");
        m_writer->propRaw(kFileId);
        End();
        KeyString("CreationTime", kCreationTime);
        KeyString("Creator", creatorBanner());
    }
}

void CFbxBuilderBase::WriteGlobalSettings()
{
    const FbxGlobalSettings &g = m_globalSettings;
    Node("GlobalSettings");
    KeyInt("Version", 1000);
    Node("Properties70");
    PropertyInt("UpAxis", "int", "Integer", "", g.UpAxis);
    PropertyInt("UpAxisSign", "int", "Integer", "", g.UpAxisSign);
    PropertyInt("FrontAxis", "int", "Integer", "", g.FrontAxis);
    PropertyInt("FrontAxisSign", "int", "Integer", "", g.FrontAxisSign);
    PropertyInt("CoordAxis", "int", "Integer", "", g.CoordAxis);
    PropertyInt("CoordAxisSign", "int", "Integer", "", g.CoordAxisSign);
    PropertyInt("OriginalUpAxis", "int", "Integer", "", g.OriginalUpAxis);
    PropertyInt("OriginalUpAxisSign", "int", "Integer", "", g.OriginalUpAxisSign);
    PropertyDouble("UnitScaleFactor", "double", "Number", "", g.UnitScaleFactor);
    PropertyDouble("OriginalUnitScaleFactor", "double", "Number", "", g.OriginalUnitScaleFactor);
    PropertyVector("AmbientColor", "ColorRGB", "Color", "", Vector3{0, 0, 0});
    // Unlike the fixed ambient colour above, the camera's name comes from a member, which must be
    // set before BeginDocument because nothing returns to this node later.
    PropertyText("DefaultCamera", "KString", "", "", m_defaultCamera);
    End();
    End();
}

// Reserves the type's count and hands its place back through slot, which PatchCounts needs later.
// With close false the ObjectType node stays open for further children, and the caller owes the
// final End.
void CFbxBuilderBase::WriteDefinition(std::string_view type, int *slot, bool close)
{
    Node("ObjectType");
    m_writer->propString(type);
    Node("Count");
    *slot = m_writer->propCountSlot();
    End();
    if (close)
        End();
}

void CFbxBuilderBase::WriteDefinitions()
{
    Node("Definitions");
    KeyInt("Version", 100);
    // The total over all types, also a slot because it is known only once the last object has been
    // written.
    Node("Count");
    m_slots.Total = m_writer->propCountSlot();
    End();
    Node("ObjectType");
    m_writer->propString("GlobalSettings");
    // There is one GlobalSettings node in every document, so its count is written outright and
    // takes no slot.
    KeyInt("Count", 1);
    End();
    WriteDefinition("Model", &m_slots.Model);
    WriteDefinition("Geometry", &m_slots.Geometry);
    WriteDefinition("Material", &m_slots.Material);
    // The optional types get a slot only if their flag is set, and PatchCounts tests the same
    // flags. The flags must therefore keep their values from BeginDocument to EndDocument, or a
    // count would be patched into a slot that was not reserved.
    if (m_writeTextures) {
        WriteDefinition("Texture", &m_slots.Texture);
        WriteDefinition("Video", &m_slots.Video);
    }
    if (m_writeSkeleton) {
        // Kept open so that the property template with the skeleton defaults can go inside the
        // same ObjectType. The three Ends below close Properties70, PropertyTemplate and
        // ObjectType in that order.
        WriteDefinition("NodeAttribute", &m_slots.NodeAttribute, false);
        Node("PropertyTemplate");
        m_writer->propString("FbxSkeleton");
        Node("Properties70");
        PropertyVector("Color", "ColorRGB", "Color", "", m_skeletonColor);
        PropertyDouble("Size", "double", "Number", "", 100);
        PropertyDouble("LimbLength", "double", "Number", "H", 1);
        End();
        End();
        End();
    }
    if (m_writeDeformers) {
        WriteDefinition("Deformer", &m_slots.Deformer);
        WriteDefinition("Pose", &m_slots.Pose);
    }
    End();
}

bool CFbxBuilderBase::EndDocument()
{
    // Without an open stream there is no document to close, and calling End or patching slots
    // would have nothing to act on.
    if (!m_stream.isOpen())
        return false;
    End();  // Objects
    WriteConnections();

    // Skins and clusters are both Deformer objects in the file and share one definition: 2 skins
    // with 30 clusters give a count of 32.
    m_deformerCount = m_skinCount + m_clusterCount;
    // Adds to whatever the total already holds, so this sum must run once per document; a second
    // pass would count every object twice.
    m_totalCount += m_modelCount + m_geometryCount + m_materialCount + m_textureCount + m_videoCount +
                    m_nodeAttributeCount + m_deformerCount + m_poseCount;
    // The counts have to be patched after the last object is counted and before the file is ended.
    PatchCounts();
    m_writer->endFile();
    return m_stream.finish();
}

void CFbxBuilderBase::PatchCount(int slot, int count) { m_writer->patchCount(slot, count); }

void CFbxBuilderBase::PatchCounts()
{
    PatchCount(m_slots.Total, m_totalCount);
    PatchCount(m_slots.Model, m_modelCount);
    PatchCount(m_slots.Geometry, m_geometryCount);
    PatchCount(m_slots.Material, m_materialCount);
    // The same conditions as in WriteDefinitions, so that only slots reserved there are patched.
    if (m_writeTextures) {
        PatchCount(m_slots.Texture, m_textureCount);
        PatchCount(m_slots.Video, m_videoCount);
    }
    if (m_writeSkeleton)
        PatchCount(m_slots.NodeAttribute, m_nodeAttributeCount);
    if (m_writeDeformers) {
        PatchCount(m_slots.Deformer, m_deformerCount);
        PatchCount(m_slots.Pose, m_poseCount);
    }
}

void CFbxBuilderBase::WriteConnections()
{
    Node("Connections");
    // The links were gathered in separate lists, and this fixed sequence of lists sets their order
    // in the file, whatever the order in which objects were written. Inside a list the recorded
    // order is kept.
    for (const std::vector<ConnectionRecord> *list :
         {&m_hierarchyLinks, &m_geometryLinks, &m_deformerLinks, &m_materialLinks, &m_videoLinks, &m_textureLinks})
        for (const ConnectionRecord &record : *list)
            WriteConnection(record);
    End();
}

void CFbxBuilderBase::WriteConnection(const ConnectionRecord &record)
{
    // The child's id comes before the parent's; swapping them would reverse the link.
    Node("C");
    m_writer->propString(record.Type);
    m_writer->propInt64(static_cast<std::int64_t>(record.Child));
    m_writer->propInt64(static_cast<std::int64_t>(record.Parent));
    // A link to a whole object has three values. One that targets a named property of the parent
    // has that name as a fourth, and an empty name must not be written in its place.
    if (!record.Property.empty())
        m_writer->propString(record.Property);
    End();
}

// ---- geometry ---------------------------------------------------------------------

void CFbxBuilderBase::WriteLayerElement(GeometrySource &source, GeometrySource::Array array, std::size_t uvSet,
                                        std::string_view element, int index, std::string_view name,
                                        std::string_view arrayName, std::string_view indexName,
                                        const ArrayValues<double> &v)
{
    // Per vertex, or per polygon vertex: directly, or through an index with
    // one entry per polygon vertex.
    const GeometrySource::LayerMapping map = source.mapping(array, uvSet);
    // The index tells apart several elements of the same kind, and WriteLayerEntry refers to it as
    // TypedIndex.
    Node(element);
    m_writer->propInt(index);
    KeyInt("Version", 101);
    KeyString("Name", name);
    KeyString("MappingInformationType", map.ByPolygonVertex ? "ByPolygonVertex" : "ByVertice");
    // An index counts only together with per-polygon-vertex mapping. The reference type written
    // here and the index array below depend on this one flag, so they cannot disagree.
    const bool indexed = map.ByPolygonVertex && !map.Index.empty();
    KeyString("ReferenceInformationType", indexed ? "IndexToDirect" : "Direct");
    // Values supplied by the mapping replace the plain ones, as they are what the index refers to.
    // A cube with one normal per face then needs 6 normals (18 numbers) and 24 index entries in
    // place of 24 normals (72 numbers).
    const ArrayValues<double> values = map.Values.empty() ? v : map.Values;
    KeyArray(arrayName, values.Data, values.Count);
    if (indexed)
        KeyArray(indexName, map.Index.Data, map.Index.Count);
    End();
}

CFbxBuilderBase::GeometryLayers CFbxBuilderBase::WriteLayerElements(GeometrySource &source)
{
    // A set without values is left out, like every other empty array; the
    // sets written are numbered without gaps.
    const SceneGeometry &geometry = source.geometry();
    // Collects what was really written, as role bits and UV sets, so that WriteLayer refers only
    // to elements that exist. The UV entries are pointers into geometry.UVSets, which must not
    // change while the result is in use.
    GeometryLayers layers;
    const std::string_view firstUVSet =
        geometry.UVSets.empty() ? std::string_view() : std::string_view(geometry.UVSets.front().Name);
    for (const AttributeRole r : fbxLayerRoles()) {
        const AttributeRoleInfo &role = roleInfo(r);
        const GeometrySource::Array array = GeometrySource::arrayOf(r);
        if (role.Multiple) {
            for (std::size_t s = 0; s < geometry.UVSets.size(); ++s) {
                const ArrayValues<double> v = source.doubles(array, s);
                if (v.empty())
                    continue;
                // Added before the call, so that size minus one is this set's number. If the
                // second of three sets is empty, the third is written as element 1, while s, still
                // 2, goes on selecting its data in the source.
                layers.UVSets.push_back(&geometry.UVSets[s]);
                WriteLayerElement(source, array, s, role.FbxLayer, static_cast<int>(layers.UVSets.size() - 1),
                                  geometry.UVSets[s].Name, role.FbxValues, role.FbxIndex, v);
            }
            continue;
        }
        if (const ArrayValues<double> v = source.doubles(array); !v.empty()) {
            // The bit makes WriteLayer list this element. Roles with several sets do not get one,
            // since they are tracked through UVSets.
            layers.Roles |= roleBit(r);
            WriteLayerElement(source, array, 0, role.FbxLayer, 0, role.FbxNamesUVSet ? firstUVSet : "",
                              role.FbxValues, role.FbxIndex, v);
        }
    }
    return layers;
}

// Refers to an element by its kind and by the index written as that element's first property; the
// pair must match an element of the same geometry.
void CFbxBuilderBase::WriteLayerEntry(std::string_view element, int typedIndex)
{
    Node("LayerElement");
    KeyString("Type", element);
    KeyInt("TypedIndex", typedIndex);
    End();
}

// A non-null first marks layer 0. Null marks a further layer, whose number is also the number of
// its UV element: with three UV sets written, layer 2 refers to UV element 2.
void CFbxBuilderBase::WriteLayer(int index, const GeometryLayers *first)
{
    Node("Layer");
    m_writer->propInt(index);
    KeyInt("Version", 100);
    const char *uvLayer = roleInfo(AttributeRole::Texcoord).FbxLayer;
    if (!first) {
        WriteLayerEntry(uvLayer, index);
    } else {
        // Layer 0 holds every element: the single arrays' elements, the
        // material's, then the first UV set's; the further layers one UV set
        // each.
        for (const AttributeRole r : fbxLayerRoles())
            if (first->Roles & roleBit(r))
                WriteLayerEntry(roleInfo(r).FbxLayer, 0);
        // Needs no test, because WriteGeometry writes a material element for every geometry.
        WriteLayerEntry("LayerElementMaterial", 0);
        if (!first->UVSets.empty())
            WriteLayerEntry(uvLayer, 0);
    }
    End();
}

void CFbxBuilderBase::WriteGeometry(GeometrySource &source)
{
    using Array = GeometrySource::Array;
    // Packing is settled below before the first array is requested, as it decides how the source
    // may deliver the layer values.
    const SceneGeometry &geometry = source.geometry();
    // The text form spends its time on formatting numbers, so values
    // repeated per polygon vertex are worth writing once; the binary form's
    // deflate takes the repeats out itself, and an index would cost more
    // than it saves.
    source.allowPacking(m_writer->form() == FbxNodeWriter::Form::Text);
    ObjectNode("Geometry", ObjectId(ObjectKind::Geometry, geometry.Index), "Geometry", "", "Mesh");
    Node("Properties70");
    PropertyVector("Color", "ColorRGB", "Color", "", geometry.Color);
    End();
    // An empty array leaves its node out altogether, here and for the indices below.
    if (const ArrayValues<double> v = source.doubles(Array::Vertices); !v.empty())
        KeyArray("Vertices", v.Data, v.Count);
    if (const ArrayValues<std::int32_t> v = source.ints(Array::PolygonVertexIndex); !v.empty())
        KeyArray("PolygonVertexIndex", v.Data, v.Count);
    KeyInt("GeometryVersion", 124);

    const GeometryLayers layers = WriteLayerElements(source);

    // Taken first: the source settles the mapping with the indices.
    const ArrayValues<std::int32_t> materials = source.ints(Array::Materials);
    Node("LayerElementMaterial");
    m_writer->propInt(0);
    KeyInt("Version", 101);
    KeyString("Name", "");
    // Read from the geometry only after the indices were taken above; reading it earlier could
    // give a mapping that does not fit them.
    KeyString("MappingInformationType", geometry.MaterialMapping);
    KeyString("ReferenceInformationType", "IndexToDirect");
    static const std::int32_t kSlotZero = 0;
    // Without indices the element still gets one entry, slot 0, so the material entry in layer 0
    // refers to a complete element.
    if (materials.empty())
        KeyArray("Materials", &kSlotZero, 1);
    else
        KeyArray("Materials", materials.Data, materials.Count);
    End();

    WriteLayer(0, &layers);
    // Starts at 1 because layer 0 already carries the first UV set. With no set or one set the
    // loop does not run.
    for (std::size_t s = 1; s < layers.UVSets.size(); ++s)
        WriteLayer(static_cast<int>(s), nullptr);
    End();
    ++m_geometryCount;
}

// ---- models, materials, textures ----------------------------------------------------

void CFbxBuilderBase::WriteModel(const SceneNode &node, bool isLimb)
{
    // Bones and meshes have separate id kinds, so a bone and a mesh with the same index do not
    // collide. WritePoseNode picks the kind by the same rule, and the two must stay in step or the
    // pose would name models that do not exist.
    ObjectNode("Model", ObjectId(isLimb ? ObjectKind::BoneModel : ObjectKind::MeshModel, node.Index), "Model",
               node.Name, node.TypeName);
    KeyInt("Version", 232);
    Node("Properties70");
    PropertyInt("InheritType", "enum", "", "", 1);
    PropertyVector("ScalingMax", "Vector3D", "Vector", "", Vector3{0, 0, 0});
    PropertyInt("DefaultAttributeIndex", "int", "Integer", "", 0);
    PropertyVector("Lcl Translation", "Lcl Translation", "", "A", node.Translation);
    PropertyVector("Lcl Rotation", "Lcl Rotation", "", "A", node.Rotation);
    PropertyVector("Lcl Scaling", "Lcl Scaling", "", "A", node.Scaling);
    End();
    Node("Shading");
    m_writer->propBool(true);
    End();
    KeyString("Culling", "CullingOff");
    End();
    ++m_modelCount;
}

void CFbxBuilderBase::WriteLimbNodeAttribute(const SceneNode &node)
{
    // Shares the bone's index with its model but uses its own kind, which gives the attribute an
    // id distinct from the model's.
    ObjectNode("NodeAttribute", ObjectId(ObjectKind::BoneAttribute, node.Index), "NodeAttribute", "", "LimbNode");
    Node("Properties70");
    // The node's own size, which takes precedence over the default of 100 in the skeleton
    // template.
    PropertyDouble("Size", "double", "Number", "", node.LimbSize);
    End();
    KeyString("TypeFlags", "Skeleton");
    End();
    ++m_nodeAttributeCount;
}

void CFbxBuilderBase::WriteMaterial(const SceneMaterial &material)
{
    ObjectNode("Material", ObjectId(ObjectKind::Material, material.Index), "Material", material.Name, "");
    KeyInt("Version", 102);
    KeyString("ShadingModel", "phong");
    KeyInt("MultiLayer", 0);
    Node("Properties70");
    PropertyText("ShadingModel", "KString", "", "", "phong");
    PropertyDouble("EmissiveFactor", "Number", "", "A", 0);
    PropertyVector("AmbientColor", "Color", "", "A", Vector3{0, 0, 0});
    // Written again as the plain Diffuse vector below; both have to come from the same colour for
    // readers of either to agree.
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
    // Worked out from the entries above: SpecularColor 0.9 times SpecularFactor 0 is 0. Changing
    // the factor means changing this vector too.
    PropertyVector("Specular", "Vector3D", "Vector", "", Vector3{0, 0, 0});
    PropertyDouble("Shininess", "double", "Number", "", 2);
    PropertyDouble("Opacity", "double", "Number", "", 1);
    PropertyDouble("Reflectivity", "double", "Number", "", 1);
    End();
    End();
}

void CFbxBuilderBase::WriteTexture(const SceneTexture &texture)
{
    // A relative name given with the texture wins; otherwise the bare file name is used, so
    // "D:\maps\wood.png" yields "wood.png".
    const std::string_view relative = texture.RelativeFileName.empty() ? relativeFileName(texture.FileName)
                                                                       : std::string_view(texture.RelativeFileName);

    // The id comes from the running count, not from an index in the texture, so code that links to
    // this object must number textures in the order they are written. The count may be raised only
    // after the id is taken.
    ObjectNode("Video", ObjectId(ObjectKind::Video, m_videoCount), "Video", texture.TypeName, "Clip");
    KeyString("Type", "Clip");
    Node("Properties70");
    PropertyText("Path", "KString", "XRefUrl", "", texture.FileName);
    End();
    KeyInt("UseMipMap", texture.UseMipMap);
    KeyString("Filename", texture.FileName);
    KeyString("RelativeFilename", relative);
    End();
    ++m_videoCount;

    // Each call writes one Video and one Texture, so the two counts advance together and a pair
    // shares its number under different kinds.
    ObjectNode("Texture", ObjectId(ObjectKind::Texture, m_textureCount), "Texture", texture.TypeName, "");
    KeyString("Type", "TextureVideoClip");
    KeyInt("Version", 202);
    KeyName("TextureName", "Texture", texture.TypeName);
    Node("Properties70");
    PropertyInt("PremultiplyAlpha", "bool", "", "", texture.PremultiplyAlpha ? 1 : 0);
    // A texture without a named UV set gets no entry at all rather than an empty name.
    if (!texture.UVSetName.empty())
        PropertyText("UVSet", "KString", "", "", texture.UVSetName);
    PropertyInt("UseMaterial", "bool", "", "", 1);
    End();
    // Names the clip by the same class and name as the Video object above, so the two have to be
    // changed together.
    KeyName("Media", "Video", texture.TypeName);
    // The key is spelled FileName in a Texture but Filename in a Video; the format has both
    // spellings, so they must not be unified.
    KeyString("FileName", texture.FileName);
    KeyString("RelativeFilename", relative);
    // Translation 0 and scaling 1 leave the UV coordinates as they are.
    Node("ModelUVTranslation");
    m_writer->propDouble(0);
    m_writer->propDouble(0);
    End();
    Node("ModelUVScaling");
    m_writer->propDouble(1);
    m_writer->propDouble(1);
    End();
    KeyString("Texture_Alpha_Source", texture.AlphaSource);
    Node("Cropping");
    for (int i = 0; i < 4; ++i)
        m_writer->propInt(0);
    End();
    End();
    ++m_textureCount;
}

// ---- deformers and poses ------------------------------------------------------------

void CFbxBuilderBase::WriteSkinDeformer(int meshIndex)
{
    // The id is derived from the mesh's index, which allows one skin per mesh; a second for the
    // same mesh would repeat the id.
    ObjectNode("Deformer", ObjectId(ObjectKind::SkinDeformer, meshIndex), "Deformer", "", "Skin");
    KeyInt("Version", 101);
    KeyDouble("Link_DeformAcuracy", 50);
    End();
    ++m_skinCount;
}

void CFbxBuilderBase::WriteCluster(const ClusterRecord &record)
{
    // Clusters are Deformer nodes like skins, told apart by the SubDeformer class in the name and
    // the Cluster subclass.
    ObjectNode("Deformer", ObjectId(ObjectKind::Cluster, record.ClusterIndex), "SubDeformer", "", "Cluster");
    KeyInt("Version", 100);
    Node("UserData");
    m_writer->propString("");
    m_writer->propString("");
    End();
    // The two arrays are parallel; a record that breaks that is written with
    // the common length so that every index keeps its weight.
    const std::size_t n = std::min(record.VertexIndices.size(), record.Weights.size());
    // Guards the pointer cast below, which reads the int array as 32-bit values without converting
    // it.
    static_assert(sizeof(int) == sizeof(std::int32_t), "cluster indices are 32-bit");
    KeyArray("Indexes", reinterpret_cast<const std::int32_t *>(record.VertexIndices.data()), n);
    KeyArray("Weights", record.Weights.data(), n);
    KeyArray("Transform", record.Transform.data(), record.Transform.size());
    KeyArray("TransformLink", record.TransformLink.data(), record.TransformLink.size());
    End();
    ++m_clusterCount;
}

void CFbxBuilderBase::WriteBindPose()
{
    // The fixed index 0 means that a document can hold one bind pose; a second call would write
    // the same id again.
    ObjectNode("Pose", ObjectId(ObjectKind::BindPose, 0), "Pose", "BIND_POSES", "BindPose");
    KeyString("Type", "BindPose");
    KeyInt("Version", 100);
    // Must equal the number of PoseNode children that the two loops below write.
    KeyInt("NbPoseNodes", static_cast<std::int32_t>(m_bonePoseNodes.size() + m_meshPoseNodes.size()));
    for (const PoseNodeRecord &record : m_bonePoseNodes)
        WritePoseNode(record);
    for (const PoseNodeRecord &record : m_meshPoseNodes)
        WritePoseNode(record);
    End();
    ++m_poseCount;
}

void CFbxBuilderBase::WritePoseNode(const PoseNodeRecord &record)
{
    Node("PoseNode");
    // Refers to the model by the id that WriteModel gave it, so NodeIndex has to be the index of
    // the same scene node.
    KeyInt64("Node", static_cast<std::int64_t>(
                         ObjectId(record.IsBone ? ObjectKind::BoneModel : ObjectKind::MeshModel, record.NodeIndex)));
    KeyArray("Matrix", record.Matrix.data(), record.Matrix.size());
    End();
}

}  // namespace CompactFbxBuilder
