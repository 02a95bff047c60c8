// Composing records from the panel's values: vertex sets, polygon sets,
// meshes and the one-mesh list, with their omit options; the type name
// tables, texture name resolution and the mapping bone index parser.
#include "document/panel_compose.h"

#include <QtTest>

// Calls the compose functions directly, without a window. A test fills a PanelWidgetState with
// what the widgets would hold and a PanelSets with stored UV channels, vertex sets and polygon
// sets, may narrow the result through ComposeOptions, and compares the records that come back. The
// tests climb from single vertex and polygon sets to composeMesh, which holds such sets, and to
// composeOneMeshList, which adds source files, bones and materials of the current list. The
// metatype declaration lets a table column carry a vector of int.
Q_DECLARE_METATYPE(std::vector<int>)

class TestMainWindowCompose : public QObject {
    Q_OBJECT

private slots:
    void typeTables_data();
    void typeTables();
    void defaultVertexSet();
    void sharedStrideAndTypeReachEveryRecord();
    void relativeAddressOnlyWhenRelative();
    void texcoordsFromChannelsOrRow();
    void skinningParts();
    void vertexOmitOptions_data();
    void vertexOmitOptions();
    void polygonSetFields();
    void polygonSetMaterialGroups();
    void meshPolygonPart();
    void meshFromStoredSets();
    void meshLabelsAndOptions();
    void oneMeshListSources();
    void oneMeshListMaterials();
    void textureNames_data();
    void textureNames();
    void mappingIndices_data();
    void mappingIndices();
};

void TestMainWindowCompose::typeTables_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("bits");
    // An index is a position within one type list, so it doesn't identify a type by itself: Int21
    // and Char are both 5, Double and UINT8 both 0. An unknown name gives -1 and 0 bits, and the
    // lower-case "float" row shows that case matters.
    const struct {
        const char *text;
        int index;
        int bits;
    } rows[] = {{"Double", 0, 64}, {"Float", 1, 32},  {"Half-float", 2, 16}, {"Short", 3, 16}, {"Word", 4, 16},
                {"Int21", 5, 21},  {"UInt21", 6, 21}, {"Char", 5, 8},        {"Byte", 6, 8},   {"Int10", 7, 10},
                {"UInt10", 8, 10}, {"UINT8", 0, 8},   {"UINT16", 1, 16},     {"INT32", 2, 32}, {"float", -1, 0},
                {"", -1, 0}};
    for (const auto &row : rows)
        QTest::newRow(row.text[0] ? row.text : "empty") << QString::fromLatin1(row.text) << row.index << row.bits;
}

void TestMainWindowCompose::typeTables()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(int, bits);
    QCOMPARE(typeIndexOfName(text), index);
    QCOMPARE(typeBitsOfName(text), bits);
}

// Pins what untouched widget values compose to. A record reads address, stride, type; the strides
// fit tightly packed 4-byte values: 12 for three, 16 for four and 8 for the two of a texture
// coordinate.
void TestMainWindowCompose::defaultVertexSet()
{
    const VertexParamSet s = composeVertexSet(PanelWidgetState(), PanelSets());
    QCOMPARE(s.VertexCount, 0);
    QVERIFY(!s.IsRelative && !s.IsSameStride && !s.IsSameType);
    QCOMPARE(s.PositionRec, std::optional<AttributeRecord>(AttributeRecord{0, 12, 1}));
    QCOMPARE(s.NormalRec, std::optional<AttributeRecord>(AttributeRecord{0, 12, 1}));
    QCOMPARE(s.TangentRec, std::optional<AttributeRecord>(AttributeRecord{0, 12, 1}));
    QCOMPARE(s.BinormalRec, std::optional<AttributeRecord>(AttributeRecord{0, 12, 1}));
    QCOMPARE(s.ColorRec, std::optional<AttributeRecord>(AttributeRecord{0, 16, 1}));
    // With no stored UV channel, the single texcoord row of the panel supplies one record.
    QCOMPARE(s.TexcoordRecs, (std::vector<AttributeRecord>{{0, 8, 1}}));
    QCOMPARE(s.UVFactors, (std::vector<UVFactor>{UVFactor::Auto}));
    QCOMPARE(s.PerVertexBoneCount, 4);
    QVERIFY(!s.HasImplicitWeight);
    QCOMPARE(s.BlendWeightRec, std::optional<AttributeRecord>(AttributeRecord{0, 16, 1}));
    QCOMPARE(s.BlendIndexRec, std::optional<AttributeRecord>(AttributeRecord{0, 16, int(IndexType::INT32)}));
    QVERIFY(s.HasBoneIndexMapping && !s.UseUserDefinedIndices);
    QCOMPARE(s.MappingBoneIndexRec, std::optional<IndexStreamRecord>(IndexStreamRecord{0, 0, IndexType::INT32}));
}

// Shared settings must win over both the panel's own rows and the stored UV channels, while each
// record keeps its address.
void TestMainWindowCompose::sharedStrideAndTypeReachEveryRecord()
{
    PanelWidgetState w;
    w.sameStride = true;
    w.sameStrideValue = 40;
    w.sameType = true;
    w.sameTypeText = QStringLiteral("Half-float");
    // Differs from the shared type on purpose: the normal record has to come out as type 2 all the
    // same.
    w.normal.type = QStringLiteral("Char");
    PanelSets sets;
    sets.uvRecords = {{4, 8, 1}, {8, 4, 2}};
    sets.uvFactors = {UVFactor::Auto, UVFactor::F1k};
    sets.uvLabels = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    const VertexParamSet s = composeVertexSet(w, sets);
    QCOMPARE(s.Stride, 40);
    QCOMPARE(s.DataType, 2);
    for (const auto &rec : {s.PositionRec, s.NormalRec, s.TangentRec, s.BinormalRec, s.ColorRec}) {
        // The record is dereferenced next, so a missing one has to stop the test here.
        QVERIFY(rec);
        QCOMPARE(rec->Stride, 40);
        QCOMPARE(rec->DataType, 2);
    }
    // The stored strides 8 and 4 and types 1 and 2 are all replaced; the addresses 4 and 8 stay.
    QCOMPARE(s.TexcoordRecs, (std::vector<AttributeRecord>{{4, 40, 2}, {8, 40, 2}}));
    // Blend records keep their own stride and type.
    QCOMPARE(s.BlendWeightRec->Stride, 16);
    QCOMPARE(s.BlendWeightRec->DataType, 1);
}

void TestMainWindowCompose::relativeAddressOnlyWhenRelative()
{
    PanelWidgetState w;
    w.relativeAddress = 0x100;
    // The number is still in the state but not marked as relative, so it must not reach the
    // record.
    QCOMPARE(composeVertexSet(w, {}).RelativeAddress, 0);
    w.isRelative = true;
    w.blendRelative = true;
    QCOMPARE(composeVertexSet(w, {}).RelativeAddress, 0x100);
    QVERIFY(!composeVertexSet(w, {}).IsBlendInfoAddressRelative);  // its check box is disabled
    w.blendRelativeEnabled = true;
    QVERIFY(composeVertexSet(w, {}).IsBlendInfoAddressRelative);
}

// Follows the order of choice for texture coordinates: all stored channels, one of them by number,
// or the panel's row when widgetsOnly is set. Unticking texcoords overrides them all.
void TestMainWindowCompose::texcoordsFromChannelsOrRow()
{
    PanelWidgetState w;
    w.texcoord.address = 0x30;
    w.unitFactor = int(UVFactor::F4k);
    PanelSets sets;
    sets.uvRecords = {{4, 8, 1}, {8, 4, 2}, {12, 8, 3}};
    sets.uvFactors = {UVFactor::Auto, UVFactor::F1k, UVFactor::F64k};
    sets.uvLabels = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

    VertexParamSet s = composeVertexSet(w, sets);
    QCOMPARE(s.TexcoordRecs, sets.uvRecords);
    QCOMPARE(s.UVFactors, sets.uvFactors);

    ComposeOptions one;
    // Channels count from 0, so 1 selects the record {8, 4, 2} together with its own factor F1k.
    one.uvChannel = 1;
    s = composeVertexSet(w, sets, one);
    QCOMPARE(s.TexcoordRecs, (std::vector<AttributeRecord>{{8, 4, 2}}));
    QCOMPARE(s.UVFactors, (std::vector<UVFactor>{UVFactor::F1k}));

    // A number past the end gives no record at all instead of falling back to another channel.
    one.uvChannel = 7;  // no such channel
    QVERIFY(composeVertexSet(w, sets, one).TexcoordRecs.empty());

    ComposeOptions widgets;
    // Now the three stored channels are ignored: address 0x30 and factor F4k come from the row,
    // with its default stride 8 and type 1.
    widgets.widgetsOnly = true;
    s = composeVertexSet(w, sets, widgets);
    QCOMPARE(s.TexcoordRecs, (std::vector<AttributeRecord>{{0x30, 8, 1}}));
    QCOMPARE(s.UVFactors, (std::vector<UVFactor>{UVFactor::F4k}));

    // Texcoords unticked: no texture coordinates, whatever the channel list holds.
    w.texcoord.checked = false;
    QVERIFY(composeVertexSet(w, {}).TexcoordRecs.empty());
    QVERIFY(composeVertexSet(w, sets).TexcoordRecs.empty());
    QVERIFY(composeVertexSet(w, sets).UVFactors.empty());
}

// Switches parts of the skinning group off one after another on the same state, so later steps
// also prove that values left over from earlier ones are ignored.
void TestMainWindowCompose::skinningParts()
{
    PanelWidgetState w;
    w.implicitWeight = true;  // ignored unless one bone per vertex
    QVERIFY(composeVertexSet(w, {}).BlendWeightRec);
    QVERIFY(!composeVertexSet(w, {}).HasImplicitWeight);
    // With one bone per vertex the weight can be implied, so its record goes while the bone index
    // record stays.
    w.perVertexBoneCount = 1;
    VertexParamSet s = composeVertexSet(w, {});
    QVERIFY(s.HasImplicitWeight);
    QVERIFY(!s.BlendWeightRec);
    QVERIFY(s.BlendIndexRec);

    w.userDefinedIndices = true;
    // The typed list replaces the mapping record; the empty part between the two commas is
    // skipped, which leaves 3, 1 and 7.
    w.mappingText = QStringLiteral("3, 1,,7");
    s = composeVertexSet(w, {});
    QVERIFY(!s.MappingBoneIndexRec);
    QCOMPARE(s.MappingBoneIndices, (std::vector<int>{3, 1, 7}));

    // userDefinedIndices and the text are still set, but without mapping neither may appear in the
    // result.
    w.boneIndexMapping = false;
    s = composeVertexSet(w, {});
    QVERIFY(!s.HasBoneIndexMapping && !s.UseUserDefinedIndices && s.MappingBoneIndices.empty());

    // The whole group off wins over the bone count of 1 and the implicit weight that the state
    // still holds.
    w.skinning = false;
    s = composeVertexSet(w, {});
    QCOMPARE(s.PerVertexBoneCount, 0);
    QVERIFY(!s.BlendWeightRec && !s.BlendIndexRec && !s.HasImplicitWeight);

    PanelWidgetState tangents;
    // A disabled row counts as absent even though its check mark is still set.
    tangents.tangent.enabled = false;  // normals or texcoords off
    tangents.binormal.enabled = false;
    s = composeVertexSet(tangents, {});
    QVERIFY(!s.TangentRec && !s.BinormalRec);
}

// Each row leaves out one part, except "blend", which leaves out weights and indices together
// because that pair also changes the bone count and the mesh's skinning flag.
void TestMainWindowCompose::vertexOmitOptions_data()
{
    QTest::addColumn<QString>("omit");
    for (const char *name : {"positions", "normals", "texcoords", "tangents", "binormals", "colors", "weights",
                             "indices", "blend"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainWindowCompose::vertexOmitOptions()
{
    QFETCH(QString, omit);
    PanelWidgetState w;
    // Gives the set a bounding constraint, so the checks can show that it disappears along with
    // the positions.
    w.boundingBox = true;
    w.boundingBoxAddress = 0x40;
    ComposeOptions o;
    o.omitPositions = omit == QLatin1String("positions");
    o.omitNormals = omit == QLatin1String("normals");
    o.omitTexcoords = omit == QLatin1String("texcoords");
    o.omitTangents = omit == QLatin1String("tangents");
    o.omitBinormals = omit == QLatin1String("binormals");
    o.omitColors = omit == QLatin1String("colors");
    o.omitBlendWeights = omit == QLatin1String("weights") || omit == QLatin1String("blend");
    o.omitBlendIndices = omit == QLatin1String("indices") || omit == QLatin1String("blend");

    // From the widgets and from a stored set the same parts go.
    PanelSets sets;
    // Stored without the options, so composeMesh itself has to remove the parts from it.
    sets.vertexSets.push_back(composeVertexSet(w, {}));
    const VertexParamSet fromWidgets = composeVertexSet(w, {}, o);
    const std::optional<MeshParamSet> mesh = composeMesh(w, sets, o);
    QVERIFY(mesh);
    const VertexParamSet &fromSets = mesh->VertexParamSets.front();
    // The pointers avoid copying the sets; fromSets refers into the mesh, which lives until the
    // end of the test.
    for (const VertexParamSet *s : {&fromWidgets, &fromSets}) {
        QCOMPARE(bool(s->PositionRec), !o.omitPositions);
        QCOMPARE(s->BoundingConstraint, !o.omitPositions);
        QCOMPARE(bool(s->NormalRec), !o.omitNormals);
        QCOMPARE(s->TexcoordRecs.empty(), o.omitTexcoords);
        QCOMPARE(s->UVFactors.empty(), o.omitTexcoords);
        QCOMPARE(bool(s->TangentRec), !o.omitTangents);
        QCOMPARE(bool(s->BinormalRec), !o.omitBinormals);
        QCOMPARE(bool(s->ColorRec), !o.omitColors);
        QCOMPARE(bool(s->BlendWeightRec), !o.omitBlendWeights);
        QCOMPARE(bool(s->BlendIndexRec), !o.omitBlendIndices);
        // The mapping translates bone indices, so it goes with them and not with the weights.
        QCOMPARE(bool(s->MappingBoneIndexRec), !o.omitBlendIndices);
    }
    // A stored set loses its bone count with both blend parts; the widgets
    // always give theirs while the skinning box is checked.
    QCOMPARE(fromSets.PerVertexBoneCount, o.omitBlendWeights && o.omitBlendIndices ? 0 : 4);
    QCOMPARE(fromWidgets.PerVertexBoneCount, 4);
    // Either blend part alone keeps the flag set; of the rows above, only "blend" clears it.
    QCOMPARE(mesh->HasSkinningInfo, !(o.omitBlendWeights && o.omitBlendIndices));
}

// Changes one state step by step: a value must be dropped where the encoding or storage has no use
// for it or its control is disabled, although the state keeps holding it.
void TestMainWindowCompose::polygonSetFields()
{
    PanelWidgetState w;
    w.vertexIndexCount = 30;
    w.vertexIndexAddress = 0x200;
    w.excessBytes = true;
    w.excess = {1, 2, 3};
    w.restartFlag = true;  // only strips carry it
    w.zeroCalibration = true;
    w.zeroAccumulation = true;
    std::optional<PolygonParamSet> p = composePolygonSet(w);
    QVERIFY(p);
    QVERIFY(!p->IsImplicit);
    QCOMPARE(p->PolygonVertexIndexCount, 30);
    QCOMPARE(p->Address, 0x200);
    QCOMPARE(p->Encoding, PolygonEncoding::Triangle);
    QVERIFY(p->HasExcessBytes);
    QCOMPARE(p->ExcessBytes, (std::array<int, 3>{1, 2, 3}));
    QCOMPARE(p->DataType, IndexType::UINT16);
    QVERIFY(!p->HasRestartFlag);
    QVERIFY(p->EnableZeroCalibration && p->EnableZeroAccumulation);
    QCOMPARE(p->MaterialGroupInfoType, MaterialGroupInfoType::None);

    // Same state, other encoding: the restart flag that Triangle dropped now comes through.
    w.encoding = QStringLiteral("Triangle Strip");
    QVERIFY(composePolygonSet(w)->HasRestartFlag);
    // The box is still ticked, but a disabled one doesn't count.
    w.excessBytesEnabled = false;
    QVERIFY(!composePolygonSet(w)->HasExcessBytes);

    // Implicit storage reads no index stream, so the address 0x200, the restart flag and the zero
    // calibration are dropped. Zero accumulation is kept.
    w.implicitStorage = true;
    p = composePolygonSet(w);
    QVERIFY(p->IsImplicit);
    QCOMPARE(p->Address, 0);
    QVERIFY(!p->HasRestartFlag && !p->EnableZeroCalibration && !p->HasExcessBytes);
    QVERIFY(p->EnableZeroAccumulation);
    // A disabled storage box makes the set explicit again, although it is still ticked.
    w.implicitStorageEnabled = false;
    QVERIFY(!composePolygonSet(w)->IsImplicit);

    PanelWidgetState ngon;
    ngon.encoding = QStringLiteral("FBX N-gon");
    ngon.indexType = QStringLiteral("INT32");
    QCOMPARE(composePolygonSet(ngon)->Encoding, PolygonEncoding::FbxNgon);
    QCOMPARE(composePolygonSet(ngon)->DataType, IndexType::INT32);
}

// Covers the ways a set gets its material groups, and the failure when they are asked for but none
// is chosen, which reaches the caller as an empty optional.
void TestMainWindowCompose::polygonSetMaterialGroups()
{
    PanelWidgetState w;
    w.materialGroups = true;
    QVERIFY(!composePolygonSet(w));  // box checked, no group type
    ComposeOptions omit;
    // Leaving the groups out avoids that failure, since the missing group type is then no longer
    // needed.
    omit.omitMaterialGroups = true;
    QCOMPARE(composePolygonSet(w, omit)->MaterialGroupInfoType, MaterialGroupInfoType::None);

    // One group type in the list and the first one current: the least that makes the description
    // below usable.
    w.materialGroupTypeCount = 1;
    w.materialGroupTypeCurrent = 0;
    // Kind 1 describes groups by polygon ranges; range ends and material IDs run in parallel and
    // are taken over unchanged.
    w.materialGroupDescription.kind = 1;
    w.materialGroupDescription.rangeEnds = {10, 25};
    w.materialGroupDescription.materialIds = {1, 0};
    std::optional<PolygonParamSet> p = composePolygonSet(w);
    QCOMPARE(p->MaterialGroupInfoType, MaterialGroupInfoType::ByPolygonRange);
    QCOMPARE(p->PolygonRange, (std::vector<std::int64_t>{10, 25}));
    QCOMPARE(p->MaterialIDs, (std::vector<int>{1, 0}));

    // Kind 2 points to one material index per polygon instead. The range ends set above are still
    // in the description, and the last check shows that they don't leak into the result.
    w.materialGroupDescription.kind = 2;
    w.materialGroupDescription.indexRecord = {12, 0x80, IndexType::UINT8};
    p = composePolygonSet(w);
    QCOMPARE(p->MaterialGroupInfoType, MaterialGroupInfoType::ByPolygonMaterialIndex);
    QCOMPARE(p->PolygonMaterialIndex, std::optional<IndexStreamRecord>(IndexStreamRecord{12, 0x80, IndexType::UINT8}));
    QVERIFY(p->PolygonRange.empty());

    // A mesh whose polygon part fails is not composed.
    w.materialGroupTypeCount = 0;
    w.materialGroupTypeCurrent = -1;
    QVERIFY(!composeMesh(w, {}));
}

// Shows when the mesh itself is implicit and when it holds a polygon set, and where its counts
// come from in each case.
void TestMainWindowCompose::meshPolygonPart()
{
    PanelWidgetState w;
    w.vertexCount = 9;
    w.vertexIndexCount = 12;
    std::optional<MeshParamSet> m = composeMesh(w, {});
    QVERIFY(m);
    QCOMPARE(m->MeshName, QStringLiteral("Mesh"));
    QVERIFY(!m->IsImplicit);
    QCOMPARE(m->PolygonParamSets.size(), size_t(1));
    QCOMPARE(m->VertexCount, 9);
    // Twelve triangle indices make 12 / 3 = 4 polygons.
    QCOMPARE(m->PolygonCount, 4);
    QCOMPARE(m->DecodedIndexCount, 12);
    QVERIFY(!m->HasMaterialGroups);

    // Implicit storage without groups makes the mesh itself implicit.
    w.implicitStorage = true;
    w.encoding = QStringLiteral("Triangle Strip");
    m = composeMesh(w, {});
    QVERIFY(m->IsImplicit);
    QVERIFY(m->PolygonParamSets.empty());
    QCOMPARE(m->ImplicitStorageMethod, ImplicitStorageMethod::TriangleStrip);
    // A strip over 9 vertices has 7 triangles, which decode to 21 indices, the same as 3 * 9 - 6.
    QCOMPARE(m->DecodedIndexCount, 3 * 9 - 6);
    ComposeOptions noVertices;
    // Without a vertex set the count of 9 is not used; VertexCount becomes the 12 given as vertex
    // index count.
    noVertices.omitVertexData = true;
    m = composeMesh(w, {}, noVertices);
    QVERIFY(m->VertexParamSets.empty());
    QCOMPARE(m->VertexCount, 12);

    // With groups an implicit polygon set is stored instead.
    w.materialGroups = true;
    w.materialGroupTypeCount = 1;
    w.materialGroupTypeCurrent = 0;
    w.materialGroupDescription.kind = 1;
    w.materialGroupDescription.rangeEnds = {1};
    w.materialGroupDescription.materialIds = {0};
    m = composeMesh(w, {});
    QVERIFY(!m->IsImplicit);
    QVERIFY(m->HasMaterialGroups);
    QCOMPARE(m->PolygonParamSets.size(), size_t(1));
    QVERIFY(m->PolygonParamSets.front().IsImplicit);

    ComposeOptions noPolygons;
    // Wins over the state, which still asks for a strip with groups: the mesh becomes an implicit
    // triangle list without them.
    noPolygons.omitPolygons = true;
    m = composeMesh(w, {}, noPolygons);
    QVERIFY(m->IsImplicit);
    QCOMPARE(m->ImplicitStorageMethod, ImplicitStorageMethod::Triangle);
    QVERIFY(!m->HasMaterialGroups);
}

// Stored sets take the place of the widgets' values. The state w stays at its defaults, and the
// stored sets differ from it, so each check tells which of the two was used.
void TestMainWindowCompose::meshFromStoredSets()
{
    PanelWidgetState w;
    PanelSets sets;
    PanelWidgetState first;
    first.vertexCount = 5;
    first.normal.checked = false;
    first.tangent.enabled = false;
    first.binormal.enabled = false;
    first.skinning = false;
    sets.vertexSets.push_back(composeVertexSet(first, {}));
    // The second set differs only in its count; the mesh adds them up, 5 + 7 = 12.
    first.vertexCount = 7;
    sets.vertexSets.push_back(composeVertexSet(first, {}));
    PolygonParamSet a;
    a.PolygonVertexIndexCount = 6;
    a.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
    a.PolygonRange = {2};
    a.MaterialIDs = {0};
    // Both sets hold 6 indices, so only the encoding makes their polygon counts differ.
    PolygonParamSet b = a;
    b.Encoding = PolygonEncoding::TriangleStrip;
    sets.polygonSets = {a, b};

    std::optional<MeshParamSet> m = composeMesh(w, sets);
    QCOMPARE(m->VertexParamSets.size(), size_t(2));
    QCOMPARE(m->VertexCount, 12);
    QCOMPARE(m->PolygonParamSets.size(), size_t(2));
    QVERIFY(m->HasMaterialGroups);
    // Six indices are 2 separate triangles, but 6 - 2 = 4 triangles in a strip.
    QCOMPARE(m->PolygonCount, 2 + 4);
    QCOMPARE(m->PolygonParamSets[1].DecodedPolygonCount, 4);
    // The flags follow the first stored set, not the widgets.
    QVERIFY(!m->HasNormal && !m->HasTangent && !m->HasSkinningInfo);
    QVERIFY(m->HasTexcoord && m->HasColor);

    ComposeOptions omit;
    // Group data is removed from every stored set, while the rest, such as the index count, stays
    // as it was.
    omit.omitMaterialGroups = true;
    m = composeMesh(w, sets, omit);
    QVERIFY(!m->HasMaterialGroups);
    for (const PolygonParamSet &set : m->PolygonParamSets) {
        QCOMPARE(set.MaterialGroupInfoType, MaterialGroupInfoType::None);
        QVERIFY(set.PolygonRange.empty() && set.MaterialIDs.empty());
        QCOMPARE(set.PolygonVertexIndexCount, 6);
    }

    ComposeOptions widgets;
    // The two stored vertex sets and two polygon sets are passed over for one of each from the
    // widgets, so normals and skinning are back.
    widgets.widgetsOnly = true;
    m = composeMesh(w, sets, widgets);
    QCOMPARE(m->VertexParamSets.size(), size_t(1));
    QCOMPARE(m->PolygonParamSets.size(), size_t(1));
    QVERIFY(m->HasNormal && m->HasSkinningInfo);
}

// Covers the mesh fields that come from the panel's options, and the rule that UV labels match the
// UV sets in number.
void TestMainWindowCompose::meshLabelsAndOptions()
{
    PanelWidgetState w;
    w.inverseTBN = true;
    w.colorAlpha = false;
    w.inverseColorStorage = true;
    w.flipUV = true;
    w.invertAxis = InvertAxis::Y;
    w.translation = {1, 2, 3};
    w.rotation = {0, 90, 180};
    w.scaling = {2, 2, 2};
    std::optional<MeshParamSet> m = composeMesh(w, {});
    QCOMPARE(m->UVSetCount, 1);
    // The single texcoord row has no name of its own, so it gets one made from its position.
    QCOMPARE(m->UVSetLabels, QStringList{QStringLiteral("UV0")});
    QVERIFY(m->InverseTBNStorage && !m->HasAlphaChannel && m->InverseColorStorage && m->FlipUV);
    QCOMPARE(m->InvertAxis, InvertAxis::Y);
    QCOMPARE(m->Translation, (Vec3{1, 2, 3}));
    QCOMPARE(m->Rotation, (Vec3{0, 90, 180}));
    QCOMPARE(m->Scaling, (Vec3{2, 2, 2}));

    PanelSets sets;
    sets.uvRecords = {{0, 8, 1}, {8, 8, 1}};
    sets.uvFactors = {UVFactor::Auto, UVFactor::Auto};
    sets.uvLabels = QStringList{QStringLiteral("Diffuse"), QStringLiteral("Light")};
    m = composeMesh(w, sets);
    QCOMPARE(m->UVSetCount, 2);
    QCOMPARE(m->UVSetLabels, sets.uvLabels);
    ComposeOptions one;
    // The label must follow the chosen channel: "Light" belongs to channel 1, not to the first
    // place in the result.
    one.uvChannel = 1;
    m = composeMesh(w, sets, one);
    QCOMPARE(m->UVSetLabels, QStringList{QStringLiteral("Light")});

    // Stored sets with more channels than labels left: every UV set still gets a label.
    PanelSets stale;
    // The stored set carries two texcoord records but just one label is given; the missing one is
    // built from its position, "UV" and 1.
    stale.vertexSets.push_back(composeVertexSet(w, sets));
    stale.uvLabels = QStringList{QStringLiteral("Diffuse")};
    m = composeMesh(w, stale);
    QCOMPARE(m->UVSetLabels, (QStringList{QStringLiteral("Diffuse"), QStringLiteral("UV1")}));

    // Options of absent attributes stay at their defaults.
    w.normal.checked = false;
    w.color.checked = false;
    w.texcoord.checked = false;
    m = composeMesh(w, {});
    QVERIFY(!m->InverseTBNStorage && !m->InverseColorStorage && !m->FlipUV && !m->HasAlphaChannel);
    QCOMPARE(m->UVSetCount, 0);
    QVERIFY(m->UVSetLabels.isEmpty());
}

// Follows the source files of the current list into the new one: they are dropped for parts that
// are left out, except when all parts read from one shared file.
void TestMainWindowCompose::oneMeshListSources()
{
    ParameterList current;
    current.IsMultiSource = true;
    const SourceKind kinds[] = {SourceKind::PolygonVertexIndex, SourceKind::VertexPosition,
                                SourceKind::VertexNormal,       SourceKind::VertexTexcoord,
                                SourceKind::VertexTangent,      SourceKind::VertexBinormal,
                                SourceKind::VertexColor,        SourceKind::VertexBlendWeight,
                                SourceKind::VertexBlendIndex};
    for (SourceKind kind : kinds)
        current.setSourceFile(kind, QStringLiteral("/src/%1.bin").arg(int(kind)));
    current.BoneNodeList.push_back(BoneNode{QStringLiteral("root"), 0, -1, {}, {}, {1, 1, 1}});
    PanelWidgetState w;
    w.bigEndian = true;

    OneMeshList all = composeOneMeshList(w, {}, current);
    QVERIFY(all.meshComposed);
    QVERIFY(all.list.IsBigEndian && all.list.IsMultiSource);
    QCOMPARE(all.list.SourceFiles, current.SourceFiles);
    QCOMPARE(all.list.BoneNodeList.size(), size_t(1));
    QCOMPARE(all.list.MeshParamSets.size(), size_t(1));

    ComposeOptions o;
    // Mixes a polygon part, two vertex parts and the skeleton, to show that each loses just its
    // own entry; the blend index source stays when only the weights go.
    o.omitPolygons = true;
    o.omitNormals = true;
    o.omitBlendWeights = true;
    o.omitSkeleton = true;
    OneMeshList part = composeOneMeshList(w, {}, current, o);
    QVERIFY(part.list.sourceFile(SourceKind::PolygonVertexIndex).isEmpty());
    QVERIFY(part.list.sourceFile(SourceKind::VertexNormal).isEmpty());
    QVERIFY(part.list.sourceFile(SourceKind::VertexBlendWeight).isEmpty());
    QCOMPARE(part.list.sourceFile(SourceKind::VertexPosition), current.sourceFile(SourceKind::VertexPosition));
    QCOMPARE(part.list.sourceFile(SourceKind::VertexBlendIndex), current.sourceFile(SourceKind::VertexBlendIndex));
    QVERIFY(part.list.BoneNodeList.empty());

    ComposeOptions noVertices;
    noVertices.omitVertexData = true;
    part = composeOneMeshList(w, {}, current, noVertices);
    // One comparison covers both directions: the polygon index file must remain and each of the
    // eight vertex files must be gone.
    for (SourceKind kind : kinds)
        QCOMPARE(part.list.sourceFile(kind).isEmpty(), kind != SourceKind::PolygonVertexIndex);

    ParameterList shared;
    // A shared file can't be dropped for single parts, since the remaining ones are still read
    // from it; the same options as above leave it alone.
    shared.SharedSource = QStringLiteral("/data/model.bin");
    part = composeOneMeshList(w, {}, shared, o);
    QVERIFY(!part.list.IsMultiSource);
    QCOMPARE(part.list.SharedSource, shared.SharedSource);

    // The failure of the mesh doesn't lose the list: it is returned without a mesh, and
    // meshComposed tells the caller.
    w.materialGroups = true;  // without a group type: no mesh
    part = composeOneMeshList(w, {}, shared);
    QVERIFY(!part.meshComposed);
    QVERIFY(part.list.MeshParamSets.empty());
}

// With all channels the materials pass unchanged. With one channel, only texture maps using that
// channel survive; they are renumbered to 0, as it is now the mesh's sole UV set, and their names
// are resolved against the source file's folder.
void TestMainWindowCompose::oneMeshListMaterials()
{
    ParameterList current;
    current.SharedSource = QStringLiteral("/data/models/body.bin");
    MaterialInfo skin;
    skin.MaterialName = QStringLiteral("Skin");
    // The number after the name is the UV channel that the map uses; -1 means that none is given.
    skin.DiffuseMap = TextureMapInfo{QStringLiteral("./skin.png"), 1};
    skin.NormalMap = TextureMapInfo{QStringLiteral("skin_n.png"), 0};
    MaterialInfo cloth;
    cloth.MaterialName = QStringLiteral("Cloth");
    cloth.DiffuseMap = TextureMapInfo{QStringLiteral("C:/tex/cloth.png"), -1};
    current.Materials = {skin, cloth};

    PanelWidgetState w;
    PanelSets sets;
    sets.uvRecords = {{0, 8, 1}, {8, 8, 1}};
    sets.uvFactors = {UVFactor::Auto, UVFactor::Auto};
    sets.uvLabels = QStringList{QStringLiteral("UV0"), QStringLiteral("UV1")};

    // All channels: materials as they are.
    OneMeshList all = composeOneMeshList(w, sets, current);
    // Unchanged includes the names: "./skin.png" is still relative here.
    QCOMPARE(all.list.Materials, current.Materials);

    ComposeOptions one;
    one.oneUVChannel = true;
    w.currentUVChannel = 1;
    OneMeshList second = composeOneMeshList(w, sets, current, one);
    QCOMPARE(second.list.MeshParamSets.front().UVSetCount, 1);
    // The map used channel 1, the current one, and now uses 0; its name has lost "./" and gained
    // the folder of body.bin.
    QCOMPARE(second.list.Materials[0].DiffuseMap,
             std::optional<TextureMapInfo>(TextureMapInfo{QStringLiteral("/data/models/skin.png"), 0}));
    // The normal map uses channel 0, which this list doesn't contain.
    QVERIFY(!second.list.Materials[0].NormalMap);
    QVERIFY(!second.list.Materials[1].DiffuseMap);  // not given: the first channel

    w.currentUVChannel = -1;  // none current: channel 0
    OneMeshList first = composeOneMeshList(w, sets, current, one);
    QVERIFY(!first.list.Materials[0].DiffuseMap);
    QCOMPARE(first.list.Materials[0].NormalMap,
             std::optional<TextureMapInfo>(TextureMapInfo{QStringLiteral("/data/models/skin_n.png"), 0}));
    // A map without a channel counts as using the first one, so it is kept here and gets an
    // explicit 0; its drive path is left as it is.
    QCOMPARE(first.list.Materials[1].DiffuseMap,
             std::optional<TextureMapInfo>(TextureMapInfo{QStringLiteral("C:/tex/cloth.png"), 0}));

    ComposeOptions noGroups;
    // Without groups the list carries no materials at all, not merely unused ones.
    noGroups.omitMaterialGroups = true;
    QVERIFY(composeOneMeshList(w, sets, current, noGroups).list.Materials.empty());
}

// A texture name is resolved only if it is relative and the source has a drive or a root;
// otherwise it is returned as given.
void TestMainWindowCompose::textureNames_data()
{
    QTest::addColumn<QString>("texture");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("drive texture stays") << "D:/t/a.png" << "C:/data/m.bin" << "D:/t/a.png";
    QTest::newRow("rooted texture stays") << "/t/a.png" << "C:/data/m.bin" << "/t/a.png";
    QTest::newRow("drive source folder") << "a.png" << "C:/data/m.bin" << "C:/data/a.png";
    QTest::newRow("leading dot slash dropped") << "./sub/a.png" << "C:/data/m.bin" << "C:/data/sub/a.png";
    QTest::newRow("rooted source folder") << "a.png" << "/home/u/m.bin" << "/home/u/a.png";
    QTest::newRow("source at the root") << "a.png" << "/m.bin" << "/a.png";
    // The folder keeps its backslashes and the name is joined with a forward slash, so the result
    // mixes the two.
    QTest::newRow("backslash drive source") << "a.png" << "C:\\data\\m.bin" << "C:\\data/a.png";
    QTest::newRow("relative source leaves it") << "a.png" << "data/m.bin" << "a.png";
    // A letter and a colon alone don't make a drive path, so the name is still treated as
    // relative.
    QTest::newRow("two-character name is not a drive") << "a:" << "C:/data/m.bin" << "C:/data/a:";
    QTest::newRow("no source") << "a.png" << "" << "a.png";
    QTest::newRow("empty texture") << "" << "C:/data/m.bin" << "";
}

void TestMainWindowCompose::textureNames()
{
    QFETCH(QString, texture);
    QFETCH(QString, source);
    QFETCH(QString, resolved);
    QCOMPARE(resolveTextureName(texture, source), resolved);
}

// One bad part makes the whole text invalid, and no numbers before it are returned. Empty parts
// are skipped, but a text that isn't empty must contain at least one number.
void TestMainWindowCompose::mappingIndices_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<std::vector<int>>("values");
    // Differs from the rows with only commas or only spaces below, where something was typed but
    // no number came out.
    QTest::newRow("empty is valid") << "" << true << std::vector<int>{};
    QTest::newRow("spaces and an empty part") << "1, 2,,3" << true << std::vector<int>{1, 2, 3};
    // Spaces are removed before the text is read, so "1 0" becomes 10 and not two numbers.
    QTest::newRow("spaces inside numbers") << " 1 0 ,4" << true << std::vector<int>{10, 4};
    QTest::newRow("trailing comma") << "5," << true << std::vector<int>{5};
    // The largest 32-bit int; the overflow row goes one higher and is refused instead of wrapping
    // to a negative index.
    QTest::newRow("large but 32-bit") << "2147483647" << true << std::vector<int>{2147483647};
    QTest::newRow("negative") << "1,-2" << false << std::vector<int>{};
    QTest::newRow("letter") << "1,a" << false << std::vector<int>{};
    QTest::newRow("plus sign") << "+1" << false << std::vector<int>{};
    QTest::newRow("only commas") << ",," << false << std::vector<int>{};
    QTest::newRow("only spaces") << "   " << false << std::vector<int>{};
    QTest::newRow("overflow") << "2147483648" << false << std::vector<int>{};
    QTest::newRow("other separator") << "1;2" << false << std::vector<int>{};
}

void TestMainWindowCompose::mappingIndices()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(std::vector<int>, values);
    const std::optional<std::vector<int>> parsed = parseMappingBoneIndices(text);
    QCOMPARE(parsed.has_value(), valid);
    // For invalid texts the values column is only a filler, and the optional must not be
    // dereferenced.
    if (valid) {
        QCOMPARE(*parsed, values);
        // Joining and parsing again has to give the same list. This also holds for the empty list,
        // because the empty text is valid.
        QCOMPARE(parseMappingBoneIndices(joinMappingBoneIndices(*parsed)), parsed);
    }
}

QTEST_MAIN(TestMainWindowCompose)
#include "test_mainwindow_compose.moc"
