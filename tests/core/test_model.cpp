// Parameter list records: defaults, clear, mesh names, bone slots, copies,
// the derived counts and the attribute role table.
#include "model/attribute_roles.h"
#include "model/parameter_list.h"

#include <set>
#include <string>

#include <QtTest>

// Checks the parameter list records and the attribute role table by building small values in each
// slot and comparing them after one operation. The slots share no state, so they can run in any
// order or alone. Where a check has many cases, a function ending in _data lists them as rows, and
// Qt Test runs the slot of the same name once per row, which fetches the columns by name. Expected
// values are written out as plain numbers, so a change in enum order, rounding or bounds handling
// shows up here.
class TestModel : public QObject {
    Q_OBJECT
private slots:
    void newListHasDefaults();
    void clearEmptiesEverySource();
    void meshNamesOutOfRange();
    void boneSlots();
    void copiesAreDeep();
    void derivedCounts_data();
    void derivedCounts();
    void dataTypeMeansDifferentTypesPerKind();
    void roleTableRowsReachTheirRecords();
    void roleTablePresence_data();
    void roleTablePresence();
};

void TestModel::newListHasDefaults()
{
    ParameterList list;
    QVERIFY(!list.IsBigEndian);
    QVERIFY(!list.IsMultiSource);
    QVERIFY(list.SharedSource.isEmpty());
    // A source that starts non-empty would look like a chosen file, so the whole array is walked
    // rather than one entry.
    for (const QString &s : list.SourceFiles)
        QVERIFY(s.isEmpty());
    QVERIFY(list.Materials.empty());
    QVERIFY(list.MeshParamSets.empty());
    QVERIFY(list.BoneNodeList.empty());

    const VertexParamSet set;
    QCOMPARE(set.DataType, 1);
    QVERIFY(!set.PositionRec);
    const PolygonParamSet polygons;
    QCOMPARE(polygons.DataType, IndexType::UINT16);
    QCOMPARE(polygons.MaterialGroupInfoType, MaterialGroupInfoType::None);
    const MaterialInfo material;
    // White and, below, a scale of one are neutral values; zero-initialised fields would give
    // black and a mesh collapsed to a point.
    QCOMPARE(material.Color, (std::array<int, 3>{255, 255, 255}));
    const MeshParamSet mesh;
    QCOMPARE(mesh.Scaling, (Vec3{1, 1, 1}));
    const TextureMapInfo map;
    // UV sets count from 0, so -1 cannot be mistaken for the first set.
    QCOMPARE(map.UVSet, -1);
}

void TestModel::clearEmptiesEverySource()
{
    ParameterList list;
    list.setIsMultiSource(true);
    list.setIsBigEndian(true);
    // Each source gets a name made from its own number, so a source that clear() forgets, or two
    // sources sharing one place, can be told apart.
    for (int k = 0; k < kSourceCount; ++k)
        list.setSourceFile(static_cast<SourceKind>(k), QStringLiteral("file%1").arg(k));
    // The same storage is read by slot and by kind. BlendIndex has kind number 8 and so yields
    // file8; the texcoord slot and the VertexTexcoord kind must both land on file3.
    QCOMPARE(list.sourceFile(SourceSlot::BlendIndex), QStringLiteral("file8"));
    QCOMPARE(list.sourceFile(SourceKind::VertexTexcoord), QStringLiteral("file3"));
    QCOMPARE(list.sourceFile(SourceSlot::Texcoord), QStringLiteral("file3"));
    list.Materials.emplace_back();
    list.MeshParamSets.emplace_back();
    // Passing a BoneNode makes an occupied slot, so clear() has real content to drop here.
    list.BoneNodeList.emplace_back(BoneNode{});
    list.clear();
    // Comparing with a fresh list covers the flags and the containers at once, as far as the
    // equality operator compares them.
    QVERIFY(list == ParameterList());
}

void TestModel::meshNamesOutOfRange()
{
    ParameterList list;
    // Two meshes make 0 and 1 the valid indices, so -1 and 2 below are the nearest ones outside on
    // either side.
    list.MeshParamSets.resize(2);
    list.MeshParamSets[1].MeshName = QStringLiteral("Body");
    QCOMPARE(list.meshName(1), QStringLiteral("Body"));
    QVERIFY(list.meshName(-1).isEmpty());
    QVERIFY(list.meshName(2).isEmpty());
    // A refused rename reports false and must not grow the list.
    QVERIFY(!list.renameMesh(-1, QStringLiteral("x")));
    QVERIFY(!list.renameMesh(2, QStringLiteral("x")));
    QVERIFY(list.renameMesh(0, QStringLiteral("Head")));
    QCOMPARE(list.meshName(0), QStringLiteral("Head"));
    // The neighbour is read again to show that renaming mesh 0 touched that mesh alone.
    QCOMPARE(list.meshName(1), QStringLiteral("Body"));
}

void TestModel::boneSlots()
{
    ParameterList list;
    // Resizing gives three empty slots; a slot's position is its bone number, so gaps have to stay
    // in place.
    list.BoneNodeList.resize(3);
    BoneNode a;
    a.NodeName = QStringLiteral("a");
    BoneNode b;
    b.NodeName = QStringLiteral("b");
    QVERIFY(list.placeBoneNode(1, a));
    // A taken slot is not an error: the later node replaces the earlier one, which is why slot 1
    // ends as b.
    QVERIFY(list.placeBoneNode(1, b));
    QVERIFY(!list.placeBoneNode(-1, a));
    // 3 is one past the last slot. Placing refuses it instead of extending the list.
    QVERIFY(!list.placeBoneNode(3, a));
    QCOMPARE(list.BoneNodeList[1]->NodeName, QStringLiteral("b"));
    QVERIFY(!list.BoneNodeList[0]);
    QVERIFY(!list.BoneNodeList[2]);
}

void TestModel::copiesAreDeep()
{
    VertexParamSet set;
    set.PositionRec = AttributeRecord{16, 32, 1};
    set.TexcoordRecs = {AttributeRecord{4, 32, 2}};
    set.MappingBoneIndices = {3, 4};
    VertexParamSet copy = set;
    // One value is changed in each kind of member: the single record, the record list and the
    // plain index list. If the copy shared storage with the original in one of them, the matching
    // check below would fail.
    copy.PositionRec->Address = 99;
    copy.TexcoordRecs[0].Stride = 8;
    copy.MappingBoneIndices[0] = 7;
    QCOMPARE(set.PositionRec->Address, 16);
    QCOMPARE(set.TexcoordRecs[0].Stride, 32);
    QCOMPARE(set.MappingBoneIndices[0], 3);
    QVERIFY(set != copy);
}

void TestModel::derivedCounts_data()
{
    QTest::addColumn<bool>("implicit");
    QTest::addColumn<int>("method");  // implicit method, or the encoding of every set
    QTest::addColumn<QList<int>>("setCounts");
    QTest::addColumn<int>("vertexCount");
    QTest::addColumn<int>("decoded");
    QTest::addColumn<int>("polygons");
    // A strip of n corners holds n - 2 triangles: 10 gives 8 polygons, which unroll to 8 * 3 = 24
    // indices.
    QTest::newRow("implicit strip of 10") << true << 1 << QList<int>{} << 10 << 24 << 8;
    // Loose triangles are not unrolled, so the decoded count stays 10; the polygon count is 10 / 3
    // rounded down to 3.
    QTest::newRow("implicit triangles of 10") << true << 0 << QList<int>{} << 10 << 10 << 3;
    // The sets add up: 6 + 9 = 15 indices and 5 triangles. The vertex count of 4 has no part in
    // it.
    QTest::newRow("two triangle sets") << false << 0 << QList<int>{6, 9} << 4 << 15 << 5;
    QTest::newRow("strip set of 10") << false << 1 << QList<int>{10} << 4 << 24 << 8;
    // N-gon indices are taken as stored, and the polygon count is still a division by three: 7 / 3
    // gives 2.
    QTest::newRow("n-gon set counts as stored") << false << 2 << QList<int>{7} << 4 << 7 << 2;
}

void TestModel::derivedCounts()
{
    QFETCH(bool, implicit);
    QFETCH(int, method);
    QFETCH(QList<int>, setCounts);
    QFETCH(int, vertexCount);
    QFETCH(int, decoded);
    QFETCH(int, polygons);
    MeshParamSet mesh;
    mesh.IsImplicit = implicit;
    // The same number also sets the encoding of the polygon sets below; IsImplicit decides which
    // of the two counts.
    mesh.ImplicitStorageMethod = static_cast<ImplicitStorageMethod>(method);
    mesh.VertexParamSets.resize(2);
    // The vertices are split over two sets, 10 becoming 9 and 1, so a count taken from the first
    // set alone would be wrong.
    mesh.VertexParamSets[0].VertexCount = vertexCount - 1;
    mesh.VertexParamSets[1].VertexCount = 1;
    for (int count : setCounts) {
        PolygonParamSet set;
        set.PolygonVertexIndexCount = count;
        set.Encoding = static_cast<PolygonEncoding>(method);
        mesh.PolygonParamSets.push_back(set);
    }
    computeDerivedCounts(mesh);
    QCOMPARE(mesh.VertexCount, vertexCount);
    QCOMPARE(mesh.DecodedIndexCount, decoded);
    QCOMPARE(mesh.PolygonCount, polygons);
}

void TestModel::dataTypeMeansDifferentTypesPerKind()
{
    // A type number has meaning only together with its attribute: 5 is Int21 for positions but
    // Char for normals' and colours' tables. Looking a number up in the wrong table gives a wrong
    // type without an error.
    QCOMPARE(positionTypeNames().at(5), QStringLiteral("Int21"));
    QCOMPARE(tbnTypeNames().at(5), QStringLiteral("Char"));
    QCOMPARE(colorTypeNames().at(5), QStringLiteral("Char"));
    QCOMPARE(texcoordTypeNames().size(), 5);
}

void TestModel::roleTableRowsReachTheirRecords()
{
    // Rows in the order of the enum and of the source kinds (the file's
    // order), keys unique, and every row's record pointer reaching the
    // record of its own role.
    const std::vector<AttributeRoleInfo> &rows = attributeRoles();
    QCOMPARE(static_cast<int>(rows.size()), kAttributeRoleCount);
    std::set<std::string> keys;
    VertexParamSet set;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AttributeRoleInfo &row = rows[i];
        QCOMPARE(static_cast<std::size_t>(row.Role), i);
        // Role numbers start at 0 and their source kinds at 1, so the two differ by one all the
        // way down the table.
        QCOMPARE(static_cast<int>(row.Kind), static_cast<int>(i) + 1);
        QCOMPARE(sourceSlotOf(row.Kind), row.Slot);
        // insert() reports false for a key already present, and the failure message then names the
        // repeated key.
        QVERIFY2(keys.insert(row.RecordKey).second, row.RecordKey);
        // A role with several records has no single record to point at, so its pointer must be
        // null, and a role with one record must have a pointer.
        QVERIFY(row.Multiple == (row.Record == nullptr));
        if (row.Record) {
            AttributeRecord rec;
            // The address carries the row number, so a row whose pointer reaches another role's
            // record leaves a wrong value there.
            rec.Address = 100 + static_cast<std::int64_t>(i);
            *roleRecordSlot(set, row.Role) = rec;
        } else {
            // Texcoords live in a list. Marking the second entry shows later that the UV set
            // number really picks the entry.
            set.TexcoordRecs.resize(2);
            set.TexcoordRecs[1].Address = 77;
        }
    }
    QCOMPARE(set.PositionRec->Address, std::int64_t{100});
    QCOMPARE(set.NormalRec->Address, std::int64_t{101});
    // 102 is skipped because row 2 is Texcoord, which was written to the list instead.
    QCOMPARE(set.TangentRec->Address, std::int64_t{103});
    QCOMPARE(set.BinormalRec->Address, std::int64_t{104});
    QCOMPARE(set.ColorRec->Address, std::int64_t{105});
    QCOMPARE(set.BlendWeightRec->Address, std::int64_t{106});
    QCOMPARE(set.BlendIndexRec->Address, std::int64_t{107});
    QCOMPARE(roleRecord(set, AttributeRole::Texcoord, 1)->Address, std::int64_t{77});
    // The list has two entries, so 2 and -1 fall outside; the lookup answers null rather than
    // reading past the end.
    QVERIFY(!roleRecord(set, AttributeRole::Texcoord, 2));
    QVERIFY(!roleRecord(set, AttributeRole::Texcoord, -1));
    // The FBX layers: normals, binormals, tangents, colours, then the UV sets.
    const std::vector<AttributeRole> layers = {AttributeRole::Normal, AttributeRole::Binormal, AttributeRole::Tangent,
                                               AttributeRole::Color, AttributeRole::Texcoord};
    // This order differs from the table's, with binormals before tangents, so it is compared
    // element by element.
    QVERIFY(fbxLayerRoles() == layers);
}

void TestModel::roleTablePresence_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("uvSet");
    QTest::addColumn<bool>("has");
    QTest::addColumn<int>("records");
    // The mesh: normals, two UV sets, no colours, skinned.
    QTest::newRow("position") << int(AttributeRole::Position) << 0 << true << 1;
    QTest::newRow("normal") << int(AttributeRole::Normal) << 0 << true << 1;
    QTest::newRow("uv set 1") << int(AttributeRole::Texcoord) << 1 << true << 2;
    // Presence is asked for one UV set, while the record count is for the role as a whole: set 2
    // is absent, yet the count stays 2.
    QTest::newRow("uv set past the count") << int(AttributeRole::Texcoord) << 2 << false << 2;
    QTest::newRow("negative uv set") << int(AttributeRole::Texcoord) << -1 << false << 2;
    QTest::newRow("colour off") << int(AttributeRole::Color) << 0 << false << 0;
    QTest::newRow("blend weights with skin") << int(AttributeRole::BlendWeight) << 0 << true << 1;
}

void TestModel::roleTablePresence()
{
    QFETCH(int, role);
    QFETCH(int, uvSet);
    QFETCH(bool, has);
    QFETCH(int, records);
    MeshParamSet mesh;
    // The colour flag is left at its default, which the row with colour off relies on.
    mesh.HasNormal = true;
    mesh.HasTexcoord = true;
    mesh.UVSetCount = 2;
    mesh.HasSkinningInfo = true;
    QCOMPARE(meshHasRole(mesh, static_cast<AttributeRole>(role), uvSet), has);
    QCOMPARE(roleRecordCount(mesh, static_cast<AttributeRole>(role)), records);
    // Blend roles have no flag of their own here; they follow the skinning flag, so clearing it on
    // the same mesh must remove them.
    mesh.HasSkinningInfo = false;
    QVERIFY(!meshHasRole(mesh, AttributeRole::BlendIndex));
}

// The guiless main starts a core application, so the test needs no display. The moc include after
// it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
