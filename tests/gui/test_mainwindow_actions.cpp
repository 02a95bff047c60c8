// The data prints of the main window: listings and digests, their
// preconditions and check failures, "From Parameter Sets", the theoretical
// vertex count with "Calculated", and the polygon vertex index dump.
#include "test_mainwindow_actions_support.h"

#include <QElapsedTimer>

#include <cstring>

using Button = QMessageBox::StandardButton;

namespace {

// 12 vertices: positions at 0x000 (x = i, y = i + 0.5, z = 10 - i), normals
// at 0x100, tangents at 0x200, binormals at 0x300 (all (i, 0, 1)), texcoords
// at 0x400 (channel 0: (i, 0.25)) and 0x500 (channel 1: (0.5, i)), colours
// at 0x600 (0.1, 0.2, 0.3, 0.4), blend weights at 0x700 (1, 0) and blend
// indices at 0x800 (i, i + 1), 2 per vertex.
ByteFixture &vertexData(ByteFixture &b, int count = 12)
{
    // The blocks start 0x100 apart, so they stay separate for up to 16 vertices: the widest,
    // colours at 16 bytes, then ends at 0x600 + 256 = 0x700. A larger count would let one block
    // run into the next.
    for (int i = 0; i < count; ++i) {
        const float f = float(i);
        b.at(0x000 + 12 * i).f32({f, f + 0.5f, 10.0f - f});
        b.at(0x100 + 12 * i).f32({f, 0.0f, 1.0f});
        b.at(0x200 + 12 * i).f32({f, 0.0f, 1.0f});
        b.at(0x300 + 12 * i).f32({f, 0.0f, 1.0f});
        b.at(0x400 + 8 * i).f32({f, 0.25f});
        b.at(0x500 + 8 * i).f32({0.5f, f});
        b.at(0x600 + 16 * i).f32({0.1f, 0.2f, 0.3f, 0.4f});
        b.at(0x700 + 8 * i).f32({1.0f, 0.0f});
        b.at(0x800 + 8 * i).i32({i, i + 1});
    }
    return b;
}

// The panel rows that describe vertexData, every attribute switched on.
void describeVertexData(ActionsFixture &f, int count = 12)
{
    // The strides match the packing of vertexData, and two bones per vertex match its 8-byte
    // weight and index records. Only texcoord channel 0 is described; the channel at 0x500 is left
    // to the test that needs it.
    f.setValue("spinBoxVertexCount", count);
    f.row("Position", 0x000, 12);
    f.row("Normal", 0x100, 12);
    f.row("Tangent", 0x200, 12);
    f.row("Binormal", 0x300, 12);
    f.row("Texcoord", 0x400, 8);
    f.row("Color", 0x600, 16);
    f.check("groupBoxSkinningInfo", true);
    f.check("groupBoxMappingBoneIndices", false);
    f.setValue("spinBoxPerVertexBoneCount", 2);
    f.row("BlendWeight", 0x700, 8);
    f.setText("comboBoxBlendIndexType", QStringLiteral("INT32"));
    f.setValue("spinBoxBlendIndexAddress", 0x800);
    f.setValue("spinBoxBlendIndexStride", 8);
}

Preferences hidingWeightless()
{
    Preferences p;
    p.HideWeightlessBoneIndices = true;
    return p;
}

}  // namespace

// A slot named with _data supplies the rows for the slot of the same name without it, which Qt
// Test then runs once per row. Each test builds its own window: usually the bytes come first, then
// the source path, the panel rows and the click. Where a print should succeed, the prompts are
// usually checked before the listing and digest, so that a refused print is reported with its own
// message.
class TestMainWindowActions : public QObject {
    Q_OBJECT

private slots:
    void positionColumnWidth_data();
    void positionColumnWidth();
    void positionDigest();
    void positionScalingDivisor();
    void vectorPrints_data();
    void vectorPrints();
    void texcoordsFromPanel();
    void texcoordsFromStoredSets();
    void colors_data();
    void colors();
    void blendWeights();
    void blendIndices();
    void blendIndicesHideWeightless();
    void boneIdListLines_data();
    void boneIdListLines();
    void multiSourceBlendPrintsCarryBothFiles();
    void panelPreconditions_data();
    void panelPreconditions();
    void storedSetPreconditions_data();
    void storedSetPreconditions();
    void fromParameterSetsWithoutStoredSets();
    void checkFailureIsAnError_data();
    void checkFailureIsAnError();
    void polygonPrint();
    void polygonPrintMarksRepeatedIndices();
    void polygonPrintFromStoredSets();
    void theoreticalVertexCountAndCalculated();
    void theoreticalVertexCountClamped();
    void dumpWritesIndices();
    void dumpCheckedBeforeDialog();
    void dumpCancelledAndFailed();
    void printOfAMillionPositions();
};

// ---- positions --------------------------------------------------------------------

void TestMainWindowActions::positionColumnWidth_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("lastLine");
    // The number column is as wide as the digits of the count, so 9 vertices need one place and 12
    // need two, which pads vertex 0 to ' 0'. The last lines follow from the data: vertex 11 has x
    // = 11, y = 11 + 0.5 and z = 10 - 11 = -1.
    QTest::newRow("9 vertices, width 1") << 9 << QStringLiteral("0:  0.000000  0.500000  10.000000")
                                         << QStringLiteral("8:  8.000000  8.500000  2.000000");
    QTest::newRow("12 vertices, width 2") << 12 << QStringLiteral(" 0:  0.000000  0.500000  10.000000")
                                          << QStringLiteral("11:  11.000000  11.500000  -1.000000");
}

void TestMainWindowActions::positionColumnWidth()
{
    QFETCH(int, count);
    QFETCH(QString, firstLine);
    QFETCH(QString, lastLine);
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(vertexData(b, count).path());
    f.positionsOnly(count);
    f.click("pushButtonPrintPositions");
    // A refused print leaves a prompt, and its text becomes the failure message. value(0) gives a
    // default entry for an empty list, where first() would not be allowed.
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    const QStringList lines = f.listing().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), count + 1);  // every line ends with a line break
    QCOMPARE(lines.first(), firstLine);
    QCOMPARE(lines.at(count - 1), lastLine);
    QCOMPARE(lines.last(), QString());
}

void TestMainWindowActions::positionDigest()
{
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(vertexData(b).path());
    f.positionsOnly(12);
    f.click("pushButtonPrintPositions");
    // The end address is one past the last byte: 12 vertices of 12 bytes are 144 = 0x90. The
    // bounding lines are the minimum and maximum, with z running from 10 - 11 = -1 to 10, and the
    // pivot is their middle, for example (0.5 + 11.5) / 2 = 6.
    QCOMPARE(f.digest(), QStringLiteral("12 vertices read.\n"
                                        "start address: 0x0\n"
                                        "end address: 0x90\n"
                                        "bounding:\n"
                                        " 0.000000   0.500000  -1.000000\n"
                                        " 11.000000   11.500000   10.000000\n"
                                        "pivot:\n"
                                        " 5.500000   6.000000   4.500000\n"));
}

void TestMainWindowActions::positionScalingDivisor()
{
    // The bounding box at 0xA00: minimum (0, -2, -4) and maximum (8, 2, 4).
    ByteFixture b;
    // The six floats go behind the last vertexData block, which ends at 0x860 for 12 vertices, so
    // no attribute is touched.
    vertexData(b).at(0xA00).f32({0.0f, -2.0f, -4.0f, 8.0f, 2.0f, 4.0f});
    ActionsFixture f;
    f.w().setSharedSource(b.path());
    f.positionsOnly(12);
    f.check("groupBoxBoundingBox", true);
    f.setValue("spinBoxBoundingBox", 0xA00);
    f.click("pushButtonPrintPositions");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    const QStringList digest = f.digest().split(QLatin1Char('\n'));
    // Eight lines come before it: the count, two addresses, the bounding heading with two lines,
    // and the pivot heading with one. The size 11 is those eight, the divisor heading, its one
    // line of values and the empty piece after the final line break.
    QCOMPARE(digest.value(8), QStringLiteral("scaling divisor:"));
    QCOMPARE(digest.size(), 11);

    f.check("groupBoxBoundingBox", false);
    f.click("pushButtonPrintPositions");
    QVERIFY(!f.digest().contains(QStringLiteral("scaling divisor")));
}

// ---- normals, tangents, binormals, texcoords, colours -----------------------------------

void TestMainWindowActions::vectorPrints_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("address");
    QTest::newRow("normals") << QStringLiteral("pushButtonPrintNormals") << QStringLiteral("normals") << 0x100;
    QTest::newRow("tangents") << QStringLiteral("pushButtonPrintTantgents") << QStringLiteral("tangents") << 0x200;
    QTest::newRow("binormals") << QStringLiteral("pushButtonPrintBinormals") << QStringLiteral("binormals")
                               << 0x300;
}

void TestMainWindowActions::vectorPrints()
{
    QFETCH(QString, button);
    QFETCH(QString, word);
    QFETCH(int, address);
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(vertexData(b).path());
    describeVertexData(f);
    // The temporary byte array lives until the end of the whole statement, so the pointer stays
    // valid while get() looks the button up.
    f.get<QPushButton>(button.toLatin1().constData())->click();
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    const QStringList lines = f.listing().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 13);
    // x, y, z and the squared length.
    QCOMPARE(lines.at(0), QStringLiteral(" 0:  0.000000  0.000000  1.000000 -> 1.000000"));
    // The figure after the arrow is not square-rooted: 3 * 3 + 0 + 1 * 1 = 10. Since x grows with
    // the vertex, a line taken from another vertex would differ.
    QCOMPARE(lines.at(3), QStringLiteral(" 3:  3.000000  0.000000  1.000000 -> 10.000000"));
    // The vectors take 12 * 12 = 144 bytes, so normals run from 0x100 to 0x190. QString::number
    // writes lower-case hex digits while the digest uses capitals elsewhere, which matters only
    // for addresses with letters; the ones here have none.
    QCOMPARE(f.digest(), QStringLiteral("12 %1 read.\nstart address: 0x%2\nend address: 0x%3\n"
                                        "bounding:\n"
                                        " 0.000000   0.000000   1.000000\n"
                                        " 11.000000   0.000000   1.000000\n"
                                        "pivot:\n"
                                        " 5.500000   0.000000   1.000000\n")
                             .arg(word, QString::number(address, 16), QString::number(address + 144, 16)));
}

void TestMainWindowActions::texcoordsFromPanel()
{
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(vertexData(b).path());
    describeVertexData(f);
    f.click("pushButtonPrintTexcoords");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.listing().section(QLatin1Char('\n'), 2, 2), QStringLiteral(" 2:  2.000000  0.250000"));
    // Two floats per vertex make 12 * 8 = 96 bytes, which is 0x60, so the range ends at 0x460.
    // Bounding and pivot have two columns here.
    QCOMPARE(f.digest(), QStringLiteral("12 texcoords read.\nstart address: 0x400\nend address: 0x460\n"
                                        "bounding:\n"
                                        " 0.000000   0.250000\n"
                                        " 11.000000   0.250000\n"
                                        "pivot:\n"
                                        " 5.500000   0.250000\n"));
}

void TestMainWindowActions::texcoordsFromStoredSets()
{
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(vertexData(b).path());
    describeVertexData(f);
    // Two UV channels, then one stored vertex set holding both.
    f.row("Texcoord", 0x400, 8);
    answerTextInput(QStringLiteral("Base"));
    f.click("pushButtonUVSetAdd");
    f.row("Texcoord", 0x500, 8);
    answerTextInput(QStringLiteral("Detail"));
    f.click("pushButtonUVSetAdd");
    f.click("pushButtonVertexParamSetAdd");
    QCOMPARE(f.w().panelSets().vertexSets.size(), size_t(1));
    f.check("checkBoxReferenceFromList", true);
    // The panel row now points elsewhere: the stored set is what is printed.
    f.row("Texcoord", 0x000, 8);

    // Channel 1 is the one at 0x500 with (0.5, i), so vertex 3 reads 0.5 and 3. Channel 0 would
    // give 3 and 0.25, and the panel row, now at address 0 with stride 8, would give 2 and 2.5
    // from the positions.
    f.get<QComboBox>("comboBoxUVSets")->setCurrentIndex(1);
    f.click("pushButtonPrintTexcoords");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.listing().section(QLatin1Char('\n'), 3, 3), QStringLiteral(" 3:  0.500000  3.000000"));
    QVERIFY(f.digest().startsWith(QStringLiteral("12 texcoords read.\nstart address: 0x500\n")));

    // A channel the stored set does not have.
    f.w().loadVertexSetIntoPanel(f.w().panelSets().vertexSets.front());
    // Index -1 clears the selection, so the print has no channel to take. The request is refused
    // with a notice, and the listing of the previous print must stay.
    f.get<QComboBox>("comboBoxUVSets")->setCurrentIndex(-1);
    f.prompts.clear();
    const QString before = f.listing();
    f.click("pushButtonPrintTexcoords");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Notification"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Selected channel is not available!"));
    QCOMPARE(f.listing(), before);
}

void TestMainWindowActions::colors_data()
{
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("end");  // without alpha the last vertex is read as far as its blue
    // With alpha the 12 records of 16 bytes end at 0x600 + 0xC0 = 0x6C0. Without it the last
    // vertex starts at 0x6B0 and only 12 of its bytes are read, so the end is 0x6BC.
    QTest::newRow("with alpha") << true << QStringLiteral(" 0:  0.100000  0.200000  0.300000  0.400000")
                                << QStringLiteral("6C0");
    QTest::newRow("without alpha") << false << QStringLiteral(" 0:  0.100000  0.200000  0.300000")
                                   << QStringLiteral("6BC");
}

void TestMainWindowActions::colors()
{
    QFETCH(bool, alpha);
    QFETCH(QString, line);
    QFETCH(QString, end);
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(vertexData(b).path());
    describeVertexData(f);
    f.check("checkBoxColorAlpha", alpha);
    f.click("pushButtonPrintColors");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    const QStringList lines = f.listing().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 13);
    // The vertices share one colour, so after cutting the two-place number column the lines must
    // be equal to the expected one.
    for (int i = 0; i < 12; ++i)
        QCOMPARE(lines.at(i).mid(2), line.mid(2));
    QCOMPARE(lines.first(), line);
    QCOMPARE(f.digest(), QStringLiteral("12 colors read.\nstart address: 0x600\nend address: 0x%1\n").arg(end));
}

// ---- blend weights and indices ------------------------------------------------------------

void TestMainWindowActions::blendWeights()
{
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(vertexData(b).path());
    describeVertexData(f);
    f.click("pushButtonPrintBlendWeights");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.listing().section(QLatin1Char('\n'), 0, 0), QStringLiteral(" 0:  1.000000  0.000000 -> 1.000000"));
    QCOMPARE(f.digest(), QStringLiteral("12 blend weights read.\nstart address: 0x700\nend address: 0x760\n"));

    // One implicit weight per vertex: nothing is read.
    f.setValue("spinBoxPerVertexBoneCount", 1);
    // The weight row still points at 0x700, where each vertex begins with 1 as well. The listing
    // alone therefore cannot tell generated weights from read ones; the word 'generated' in the
    // digest does.
    f.check("checkBoxImplicitWeight", true);
    f.click("pushButtonPrintBlendWeights");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.listing().section(QLatin1Char('\n'), 0, 0), QStringLiteral(" 0:  1.000000 -> 1.000000"));
    QVERIFY(f.digest().startsWith(QStringLiteral("12 blend weights generated.\n")));
}

void TestMainWindowActions::blendIndices()
{
    // Three vertices with one index each: 5, 3, 1.
    ByteFixture b;
    // The three blocks do not overlap: positions take 36 bytes up to 0x24, indices 12 bytes up to
    // 0x4C, and weights start at 0x60. The indices run downwards so that the ascending bone ID
    // list proves sorting.
    b.at(0).f32({0, 0, 0, 0, 0, 0, 0, 0, 0}).at(0x40).i32({5, 3, 1}).at(0x60).f32({1, 1, 1});
    ActionsFixture f;
    f.w().setSharedSource(b.path());
    f.positionsOnly(3);
    f.check("groupBoxSkinningInfo", true);
    f.check("groupBoxMappingBoneIndices", false);
    f.setValue("spinBoxPerVertexBoneCount", 1);
    f.row("BlendWeight", 0x60, 4);
    f.setText("comboBoxBlendIndexType", QStringLiteral("INT32"));
    f.setValue("spinBoxBlendIndexAddress", 0x40);
    f.setValue("spinBoxBlendIndexStride", 4);
    f.click("pushButtonPrintBlendIndices");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.listing(), QStringLiteral("0:  5\n1:  3\n2:  1\n"));
    // The possible bone count is the highest index plus one, 5 + 1 = 6, not the number of
    // different indices, which is 3.
    QCOMPARE(f.digest(), QStringLiteral("3 blend indices read.\nstart address: 0x40\nend address: 0x4C\n"
                                        "min value: 1 | max value: 5\n"
                                        "possible bone count: 6\n"
                                        "bone ID list: \n"
                                        "1 3 5\n"));
}

void TestMainWindowActions::blendIndicesHideWeightless()
{
    // Indices (3, 9) with weights (1, 0) at every vertex: 9 is left out everywhere.
    ByteFixture b;
    b.at(0).f32({0, 0, 0, 0, 0, 0, 0, 0, 0}).at(0x40).i32({3, 9, 3, 9, 3, 9}).at(0x60).f32({1, 0, 1, 0, 1, 0});
    const Preferences hide = hidingWeightless();
    ActionsFixture f(&hide);
    QVERIFY(f.w().preferences().HideWeightlessBoneIndices);
    f.w().setSharedSource(b.path());
    f.positionsOnly(3);
    f.check("groupBoxSkinningInfo", true);
    f.check("groupBoxMappingBoneIndices", false);
    f.setValue("spinBoxPerVertexBoneCount", 2);
    f.row("BlendWeight", 0x60, 8);
    f.setText("comboBoxBlendIndexType", QStringLiteral("INT32"));
    f.setValue("spinBoxBlendIndexAddress", 0x40);
    f.setValue("spinBoxBlendIndexStride", 8);
    f.click("pushButtonPrintBlendIndices");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    // Index 9 has weight 0, so it is missing from each line and from the statistics in the digest:
    // the highest index is 3 and the bone count 4, where 9 would have made it 10. The end address
    // still covers the left-out indices, 0x40 + 3 * 8 = 0x58.
    QCOMPARE(f.listing(), QStringLiteral("0:  3\n1:  3\n2:  3\n"));
    // The address range is that of the indices, read after the weights.
    QCOMPARE(f.digest(), QStringLiteral("3 blend indices read.\nstart address: 0x40\nend address: 0x58\n"
                                        "min value: 3 | max value: 3\n"
                                        "possible bone count: 4\n"
                                        "bone ID list: \n"
                                        "3\n"));

    // Without the preference the weightless index is listed.
    ActionsFixture all;
    all.w().setSharedSource(b.path());
    all.positionsOnly(3);
    all.check("groupBoxSkinningInfo", true);
    all.check("groupBoxMappingBoneIndices", false);
    all.setValue("spinBoxPerVertexBoneCount", 2);
    all.row("BlendWeight", 0x60, 8);
    all.setText("comboBoxBlendIndexType", QStringLiteral("INT32"));
    all.setValue("spinBoxBlendIndexAddress", 0x40);
    all.setValue("spinBoxBlendIndexStride", 8);
    all.click("pushButtonPrintBlendIndices");
    QCOMPARE(all.listing(), QStringLiteral("0:  3  9\n1:  3  9\n2:  3  9\n"));
}

void TestMainWindowActions::boneIdListLines_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("list");
    // A line holds ten IDs. The eleventh starts a new line, and a full tenth place does not leave
    // an empty line behind.
    QTest::newRow("ten entries, one line") << 10 << QStringLiteral("0 1 2 3 4 5 6 7 8 9\n");
    QTest::newRow("eleven entries, two lines") << 11 << QStringLiteral("0 1 2 3 4 5 6 7 8 9\n10\n");
}

void TestMainWindowActions::boneIdListLines()
{
    QFETCH(int, count);
    QFETCH(QString, list);
    ByteFixture b;
    // The checked mesh includes positions: 11 vertices need 132 bytes from address 0, which the
    // resized file covers and which end below the indices at 0x100.
    b.resize(0x200);
    // The indices count down, 10 to 0 for eleven entries, so the ascending list comes from sorting
    // and not from file order.
    for (int i = 0; i < count; ++i)
        b.at(0x100 + 4 * i).i32({count - 1 - i});
    ActionsFixture f;
    f.w().setSharedSource(b.path());
    f.positionsOnly(count);
    f.check("groupBoxSkinningInfo", true);
    f.check("groupBoxMappingBoneIndices", false);
    f.setValue("spinBoxPerVertexBoneCount", 1);
    f.check("checkBoxImplicitWeight", true);
    f.setText("comboBoxBlendIndexType", QStringLiteral("INT32"));
    f.setValue("spinBoxBlendIndexAddress", 0x100);
    f.setValue("spinBoxBlendIndexStride", 4);
    f.click("pushButtonPrintBlendIndices");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QVERIFY2(f.digest().endsWith(QStringLiteral("bone ID list: \n") + list), qPrintable(f.digest()));
}

void TestMainWindowActions::multiSourceBlendPrintsCarryBothFiles()
{
    // Weights and indices in files of their own; each print checks the
    // skinned mesh, which needs both files.
    ByteFixture positions, weights, indices;
    positions.at(0).f32({0, 0, 0, 1, 1, 1, 2, 2, 2});
    weights.at(0).f32({0.25f, 0.75f, 1.0f});
    indices.at(0).i32({4, 7, 2});
    ActionsFixture f;
    // The array is indexed by SourceKind, hence the casts. Kinds not assigned here keep an empty
    // path, and the assignments have to be complete before the window is given the array.
    std::array<QString, kSourceCount> files;
    files[size_t(SourceKind::PolygonVertexIndex)] = positions.path();
    files[size_t(SourceKind::VertexPosition)] = positions.path();
    files[size_t(SourceKind::VertexBlendWeight)] = weights.path();
    files[size_t(SourceKind::VertexBlendIndex)] = indices.path();
    f.w().setMultiSources(files);
    f.positionsOnly(3);
    f.check("groupBoxSkinningInfo", true);
    f.check("groupBoxMappingBoneIndices", false);
    f.setValue("spinBoxPerVertexBoneCount", 1);
    // Weights and indices both start at address 0, each in its own file. If a print read the wrong
    // file, it would show other numbers, since no two of the files begin alike.
    f.row("BlendWeight", 0, 4);
    f.setText("comboBoxBlendIndexType", QStringLiteral("INT32"));
    f.setValue("spinBoxBlendIndexAddress", 0);
    f.setValue("spinBoxBlendIndexStride", 4);

    f.click("pushButtonPrintBlendWeights");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    // A single weight is repeated after the arrow as it is, 0.75 -> 0.75; unlike in the vector
    // prints it is not squared, which would give 0.5625.
    QCOMPARE(f.listing(), QStringLiteral("0:  0.250000 -> 0.250000\n1:  0.750000 -> 0.750000\n2:  1.000000 -> 1.000000\n"));
    f.click("pushButtonPrintBlendIndices");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.listing(), QStringLiteral("0:  4\n1:  7\n2:  2\n"));
}

// ---- preconditions and check failures ------------------------------------------------------

void TestMainWindowActions::panelPreconditions_data()
{
    // Two rows turn off a different switch: without texcoords the tangents become unavailable, and
    // without tangents the binormals do, although the test does not touch their own boxes. The
    // notice is the same as for an unchecked box.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("off");  // the switch turned off
    const struct {
        const char *name;
        const char *button;
        const char *off;
    } rows[] = {
        {"normals", "pushButtonPrintNormals", "checkBoxNormals"},
        {"tangents unchecked", "pushButtonPrintTantgents", "checkBoxTangents"},
        {"tangents disabled", "pushButtonPrintTantgents", "checkBoxTexcoords"},
        {"binormals unchecked", "pushButtonPrintBinormals", "checkBoxBinormals"},
        {"binormals disabled", "pushButtonPrintBinormals", "checkBoxTangents"},
        {"texcoords", "pushButtonPrintTexcoords", "checkBoxTexcoords"},
        {"colors", "pushButtonPrintColors", "checkBoxColors"},
        {"blend weights", "pushButtonPrintBlendWeights", "groupBoxSkinningInfo"},
        {"blend indices", "pushButtonPrintBlendIndices", "groupBoxSkinningInfo"},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.button) << QString::fromLatin1(r.off);
}

void TestMainWindowActions::panelPreconditions()
{
    QFETCH(QString, button);
    QFETCH(QString, off);
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(vertexData(b).path());
    describeVertexData(f);
    // Marker texts stand in both views before the click. A refused print must leave them as they
    // are, so clearing the views too early would fail here.
    f.get<QPlainTextEdit>("plainTextEditDataInterpretation")->setPlainText(QStringLiteral("listing"));
    f.get<QPlainTextEdit>("plainTextEditDigest")->setPlainText(QStringLiteral("digest"));
    // The switch goes off only after describeVertexData, which turns skinning on itself and would
    // undo an earlier change.
    f.check(off.toLatin1().constData(), false);
    f.get<QPushButton>(button.toLatin1().constData())->click();
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Notification"));
    QCOMPARE(f.prompts.last().text, QStringLiteral("Attribute is disabled!"));
    QCOMPARE(f.listing(), QStringLiteral("listing"));
    QCOMPARE(f.digest(), QStringLiteral("digest"));
}

void TestMainWindowActions::storedSetPreconditions_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("off");
    // The blend index case runs once more with the preference on, where the weights are needed as
    // well. The message has to name the blend index record in that case too.
    QTest::addColumn<bool>("hideWeightless");
    QTest::addColumn<QString>("text");
    const struct {
        const char *name;
        const char *button;
        const char *off;
        bool hide;
        const char *text;
    } rows[] = {
        {"normal", "pushButtonPrintNormals", "checkBoxNormals", false, "No normal record in vertex param sets!"},
        {"tangent", "pushButtonPrintTantgents", "checkBoxTangents", false, "No tangent record in vertex param sets!"},
        {"binormal", "pushButtonPrintBinormals", "checkBoxBinormals", false,
         "No binormal record in vertex param sets!"},
        {"texcoord", "pushButtonPrintTexcoords", "checkBoxTexcoords", false,
         "No texcoord record in vertex param sets!"},
        {"color", "pushButtonPrintColors", "checkBoxColors", false, "No color record in vertex param sets!"},
        {"blend weight", "pushButtonPrintBlendWeights", "groupBoxSkinningInfo", false,
         "No blend weight record in vertex param sets!"},
        {"blend index", "pushButtonPrintBlendIndices", "groupBoxSkinningInfo", false,
         "No blend index record in vertex param sets!"},
        {"blend index hiding weightless", "pushButtonPrintBlendIndices", "groupBoxSkinningInfo", true,
         "No blend index record in vertex param sets!"},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.button) << QString::fromLatin1(r.off) << r.hide
                              << QString::fromLatin1(r.text);
}

void TestMainWindowActions::storedSetPreconditions()
{
    QFETCH(QString, button);
    QFETCH(QString, off);
    QFETCH(bool, hideWeightless);
    QFETCH(QString, text);
    ByteFixture b;
    Preferences preferences;
    preferences.HideWeightlessBoneIndices = hideWeightless;
    ActionsFixture f(&preferences);
    f.w().setSharedSource(vertexData(b).path());
    describeVertexData(f);
    // The stored set lacks the attribute; the panel has it again.
    f.check(off.toLatin1().constData(), false);
    // The order matters: the switch is off while the set is stored and on again before the print.
    // With the panel complete, 'Attribute is disabled!' is ruled out, and the notice can come from
    // the stored set alone.
    f.click("pushButtonVertexParamSetAdd");
    QCOMPARE(f.w().panelSets().vertexSets.size(), size_t(1));
    f.check(off.toLatin1().constData(), true);
    f.check("checkBoxReferenceFromList", true);
    f.prompts.clear();
    f.get<QPushButton>(button.toLatin1().constData())->click();
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().title, QStringLiteral("Notification"));
    QCOMPARE(f.prompts.last().text, text);
}

void TestMainWindowActions::fromParameterSetsWithoutStoredSets()
{
    ByteFixture b;
    ActionsFixture f;
    f.w().setSharedSource(vertexData(b).path());
    describeVertexData(f);
    // The box is ticked but no set is stored, so the print falls back to the panel. The panel's
    // rule then applies as well: with the normals off, the notice is 'Attribute is disabled!' and
    // not the one about vertex param sets.
    f.check("checkBoxReferenceFromList", true);
    f.click("pushButtonPrintNormals");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QVERIFY(f.digest().startsWith(QStringLiteral("12 normals read.\n")));

    f.check("checkBoxNormals", false);
    f.click("pushButtonPrintNormals");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().text, QStringLiteral("Attribute is disabled!"));
}

void TestMainWindowActions::checkFailureIsAnError_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    // The test compares this row's name to choose the missing file, so the two strings have to
    // change together. Each expected text is a fixed first line followed by the reason found by
    // the check.
    QTest::newRow("no source file") << QStringLiteral("pushButtonPrintPositions")
                                    << QStringLiteral("Error occured while checking params:\n"
                                                      "Source data file is not found!");
    QTest::newRow("more vertices than the file") << QStringLiteral("pushButtonPrintPositions")
                                     << QStringLiteral("Error occured while checking params:\n"
                                                       "Invalid vertex count for position!");
    QTest::newRow("polygon indices") << QStringLiteral("pushButtonPrintVertexIndices")
                                     << QStringLiteral("Error occured while checking params:\n"
                                                       "Polygon vertex index count not evenly divisible by 3!");
}

void TestMainWindowActions::checkFailureIsAnError()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    ByteFixture b;
    ActionsFixture f;
    // Comparing with a QByteArray compares the characters; two plain C strings would be compared
    // by address.
    if (QTest::currentDataTag() == QByteArray("no source file"))
        f.w().setSharedSource(f.folder() + QStringLiteral("missing.bin"));
    else
        f.w().setSharedSource(vertexData(b).path());
    // More vertices than the file holds; a polygon count that is no multiple of 3.
    f.positionsOnly(100000);
    // Both settings are wrong in each row: 100000 vertices need 1200000 bytes, while vertexData
    // writes up to 0x860, and 4 is not a multiple of 3. The expected text thus also fixes what
    // each button reports first, and that a missing file comes before the vertex count.
    f.triangles(4, 0);
    f.get<QPlainTextEdit>("plainTextEditDataInterpretation")->setPlainText(QStringLiteral("listing"));
    f.get<QPlainTextEdit>("plainTextEditDigest")->setPlainText(QStringLiteral("digest"));
    f.get<QPushButton>(button.toLatin1().constData())->click();
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QCOMPARE(f.prompts.last().text, text);
    QCOMPARE(f.listing(), QStringLiteral("listing"));
    QCOMPARE(f.digest(), QStringLiteral("digest"));
}

// ---- polygon vertex indices ----------------------------------------------------------------

void TestMainWindowActions::polygonPrint()
{
    ByteFixture b;
    // Six 16-bit indices take 12 bytes, from 0x20 to 0x2C, and make two triangles. The highest is
    // 3, so the theoretical vertex count is 3 + 1 = 4.
    b.at(0x20).u16({0, 1, 2, 2, 1, 3});
    ActionsFixture f;
    f.w().setSharedSource(b.path());
    f.positionsOnly(4);
    f.triangles(6, 0x20);
    f.click("pushButtonPrintVertexIndices");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.listing(), QStringLiteral("0:  0  1  2\n1:  2  1  3\n"));
    QCOMPARE(f.digest(), QStringLiteral("6 polygon vertex indices read.\n"
                                        "start address: 0x20\n"
                                        "end address: 0x2C\n"
                                        "2 polygons decoded.\n"
                                        "min value: 0 | max value: 3\n"
                                        "theoretical vertex count: 4\n"));

    // Implicit storage: generated, nothing read.
    f.check("checkBoxImplicitStorage", true);
    // Three implicit indices are simply 0, 1, 2. The digest then has no address lines, and its
    // first line says 'generated' although the panel was last given address 0x20.
    f.setValue("spinBoxVertexIndexCount", 3);
    f.click("pushButtonPrintVertexIndices");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QCOMPARE(f.listing(), QStringLiteral("0:  0  1  2\n"));
    QCOMPARE(f.digest(), QStringLiteral("3 polygon vertex indices generated.\n"
                                        "1 polygons decoded.\n"
                                        "min value: 0 | max value: 2\n"
                                        "theoretical vertex count: 3\n"));
}

void TestMainWindowActions::polygonPrintMarksRepeatedIndices()
{
    ByteFixture b;
    b.at(0).u16({4, 4, 7});
    ActionsFixture f;
    f.w().setSharedSource(b.path());
    f.positionsOnly(8);
    f.triangles(3, 0);
    f.click("pushButtonPrintVertexIndices");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    // A triangle that uses an index twice is listed with a mark at the end of its line; it does
    // not stop the print, as the empty prompt list shows.
    QCOMPARE(f.listing(), QStringLiteral("0:  4  4  7  -> error\n"));
}

void TestMainWindowActions::polygonPrintFromStoredSets()
{
    // Two stored polygon sets; the box alone selects them, with or without
    // stored vertex sets.
    ByteFixture b;
    b.at(0).u16({0, 1, 2}).at(0x10).u16({2, 1, 3, 3, 1, 4});
    ActionsFixture f;
    f.w().setSharedSource(b.path());
    f.positionsOnly(5);
    f.triangles(3, 0);
    f.click("pushButtonPolygonParamSetAdd");
    f.triangles(6, 0x10);
    f.click("pushButtonPolygonParamSetAdd");
    QCOMPARE(f.w().panelSets().polygonSets.size(), size_t(2));
    // The panel gets a third description, the first triangle at 0x10, which matches neither stored
    // set. The listing therefore shows which source was used.
    f.triangles(3, 0x10);
    f.prompts.clear();

    f.click("pushButtonPrintVertexIndices");
    QCOMPARE(f.listing(), QStringLiteral("0:  2  1  3\n"));
    f.check("checkBoxReferenceFromList", true);
    f.click("pushButtonPrintVertexIndices");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    // The stored sets are printed in the order they were added, and the polygon number runs on
    // across them: 3 + 6 = 9 indices make polygons 0 to 2.
    QCOMPARE(f.listing(), QStringLiteral("0:  0  1  2\n1:  2  1  3\n2:  3  1  4\n"));
    QVERIFY(f.digest().startsWith(QStringLiteral("9 polygon vertex indices read.\n")));
}

void TestMainWindowActions::theoreticalVertexCountAndCalculated()
{
    ByteFixture b;
    // The indices 0 to 99 sit two bytes apart and end at byte 200, where the two extra ones
    // follow: 102 indices, 34 triangles. The highest index 99 gives 99 + 1 = 100.
    for (int i = 0; i < 100; ++i)
        b.at(2 * i).u16({i});
    b.at(200).u16({0, 0});  // two more keep the count a multiple of 3
    ActionsFixture f;
    f.w().setSharedSource(b.path());
    // The vertex count of 3 is far below the indices, which does not stop the polygon print. It
    // also makes the later change to 100 by the button visible.
    f.positionsOnly(3);
    f.triangles(102, 0);
    f.click("pushButtonPrintVertexIndices");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QVERIFY(f.digest().endsWith(QStringLiteral("theoretical vertex count: 100\n")));
    QCOMPARE(f.w().theoreticalVertexCount(), 100);
    // A vertex print leaves it alone.
    f.click("pushButtonPrintPositions");
    QCOMPARE(f.w().theoreticalVertexCount(), 100);
    f.click("pushButtonCalculatedVertexCount");
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexCount")->value(), 100);
}

void TestMainWindowActions::theoreticalVertexCountClamped()
{
    // The highest INT32 index: highest + 1 does not fit 32 bits.
    ByteFixture b;
    // The digest shows the true sum 2147483648, while the window's own count stops at 2147483647,
    // the highest 32-bit int. The button can therefore put it into the spin box without a wrap to
    // a negative number.
    b.at(0).i32({0, 1, 2147483647});
    ActionsFixture f;
    f.w().setSharedSource(b.path());
    f.positionsOnly(3);
    f.triangles(3, 0);
    f.setText("comboBoxVertexIndexDataType", QStringLiteral("INT32"));
    f.click("pushButtonPrintVertexIndices");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QVERIFY(f.digest().endsWith(QStringLiteral("theoretical vertex count: 2147483648\n")));
    QCOMPARE(f.w().theoreticalVertexCount(), 2147483647);
    f.click("pushButtonCalculatedVertexCount");
    QCOMPARE(f.get<QSpinBox>("spinBoxVertexCount")->value(), 2147483647);
}

// ---- dump ----------------------------------------------------------------------------------------

void TestMainWindowActions::dumpWritesIndices()
{
    // Three triangles of UINT16: 36 bytes of 32-bit little-endian indices.
    ByteFixture b;
    // The source is big-endian and the dump little-endian, so byte order and width both change:
    // 258 is 01 02 in the file and becomes 02 01 00 00. 65535 becomes ff ff 00 00, which shows
    // that the upper half is filled with zeros and not with the sign bit.
    b.bigEndian(true).at(0x10).u16({0, 1, 2, 2, 1, 3, 258, 1, 65535});
    ActionsFixture f;
    f.w().setSharedSource(b.path());
    // The reading order has to match the fixture's; 258 read the other way round would be 513.
    f.get<QRadioButton>("radioButtonEndianBig")->setChecked(true);
    f.positionsOnly(4);
    f.triangles(9, 0x10);
    // The dump does not create folders, as the failing case further down shows, so the target
    // folder is made first.
    QDir().mkpath(f.folder() + QStringLiteral("dumps"));
    const QString path = f.folder() + QStringLiteral("dumps/indices.bin");
    f.prompts.fileNames.enqueue(path);
    f.trigger("actionDumpPolygonVertexIndices");
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("save"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Dump Polygon Vertex Indices"));
    QCOMPARE(f.prompts.dialogFilters.last(), QStringLiteral("All Files (*.*)"));
    QCOMPARE(f.prompts.dialogFolders.last(), QDir::currentPath());
    QCOMPARE(f.digest(), QStringLiteral("Dump saved."));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = QByteArray::fromHex("000000000100000002000000"
                                                    "020000000100000003000000"
                                                    "0201000001000000ffff0000");
    QCOMPARE(file.readAll(), expected);

    // The next dump starts in the folder of this one.
    f.trigger("actionDumpPolygonVertexIndices");
    // No file name is queued for this second dialog, so it is cancelled; the folder it was opened
    // with is still recorded.
    QCOMPARE(f.prompts.dialogFolders.last(), f.folder() + QStringLiteral("dumps"));
}

void TestMainWindowActions::dumpCheckedBeforeDialog()
{
    ActionsFixture f;
    f.w().setSharedSource(f.folder() + QStringLiteral("missing.bin"));
    f.positionsOnly(3);
    f.triangles(3, 0);
    f.trigger("actionDumpPolygonVertexIndices");
    // The single call is the error notice. Had the dialog been opened first, a 'save' call would
    // have been recorded as well.
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    QCOMPARE(f.prompts.last().text,
             QStringLiteral("Error occured while checking params:\nSource data file is not found!"));
}

void TestMainWindowActions::dumpCancelledAndFailed()
{
    ByteFixture b;
    b.at(0).u16({0, 1, 2});
    ActionsFixture f;
    f.w().setSharedSource(b.path());
    f.positionsOnly(3);
    f.triangles(3, 0);
    f.get<QPlainTextEdit>("plainTextEditDigest")->setPlainText(QStringLiteral("digest"));

    f.trigger("actionDumpPolygonVertexIndices");  // cancelled
    // Cancelling is silent: the one call is the dialog itself, and the digest stays.
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.digest(), QStringLiteral("digest"));
    QCOMPARE(f.prompts.dialogFolders.size(), 1);

    const QString missing = f.folder() + QStringLiteral("no/such/folder/dump.bin");
    f.prompts.fileNames.enqueue(missing);
    f.trigger("actionDumpPolygonVertexIndices");
    // Three calls in total: the cancelled dialog, the second dialog and the warning.
    QCOMPARE(f.prompts.calls.size(), 3);
    QCOMPARE(f.prompts.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.prompts.last().title, QStringLiteral("Error"));
    // The message carries the path and the system's own reason, so the expected text depends on
    // the platform's wording of the error.
    QCOMPARE(f.prompts.last().text, QStringLiteral("Failed to save dump!\ncannot create %1: No such file or directory")
                                        .arg(f.folder() + QStringLiteral("no/such/folder/dump.bin")));
    QCOMPARE(f.digest(), QStringLiteral("digest"));
}

// ---- performance ---------------------------------------------------------------------------------

void TestMainWindowActions::printOfAMillionPositions()
{
    // Measured, not asserted: the time from the click to the shown text, for
    // a first print and for one that replaces it.
    constexpr int kCount = 1000000;
    QByteArray bytes(kCount * 12, Qt::Uninitialized);
    for (int i = 0; i < kCount; ++i) {
        // Values up to 999999 are exact in a float, which holds whole numbers exactly up to
        // 16777216. For i = 0 the product -0.5 * 0 is a negative zero, which the listing shows as
        // -0.000000.
        const float v[3] = {float(i), float(i % 1000), -0.5f * float(i % 4096)};
        std::memcpy(bytes.data() + 12 * i, v, 12);
    }
    ByteFixture b;
    b.raw(bytes);
    ActionsFixture f;
    f.w().setSharedSource(b.path());
    f.positionsOnly(kCount);
    // The window has to be on screen, otherwise the repaint below would have nothing to paint and
    // the time would leave it out.
    f.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));

    auto *view = f.get<QPlainTextEdit>("plainTextEditDataInterpretation");
    // The second round replaces a million lines that are already in the view, which includes the
    // work of dropping them.
    for (const char *round : {"first", "second"}) {
        QElapsedTimer timer;
        timer.start();
        f.click("pushButtonPrintPositions");
        // Pending events are handled first and repaint() then paints at once instead of queueing
        // an update, so the painting falls inside the measured time.
        QCoreApplication::processEvents();
        view->repaint();
        const qint64 elapsed = timer.elapsed();
        qInfo("%s print of %d positions: %lld ms from the click to the shown text", round, kCount, elapsed);
    }
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QVERIFY(f.digest().startsWith(QStringLiteral("1000000 vertices read.\n")));

    // Every line is there, as plain lines.
    const QString text = f.listing();
    QCOMPARE(text.count(QLatin1Char('\n')), kCount);
    QVERIFY(!text.contains(QChar::LineSeparator));
    // The column is as wide as the count, 1000000: seven digits.
    QVERIFY(text.startsWith(QStringLiteral("      0:  0.000000  0.000000  -0.000000\n"
                                           "      1:  1.000000  1.000000  -0.500000\n")));
    // Vertex 12345 checks both wraps: 12345 % 1000 = 345, and 12345 % 4096 = 57, which times -0.5
    // is -28.5. For 999999 the remainders are 999 and 575, giving -287.5.
    QVERIFY(text.contains(QStringLiteral("\n  12345:  12345.000000  345.000000  -28.500000\n")));
    QVERIFY(text.endsWith(QStringLiteral("\n 999999:  999999.000000  999.000000  -287.500000\n")));

    // A short listing keeps one text block per line.
    f.positionsOnly(3);
    f.click("pushButtonPrintPositions");
    // Three lines and the empty block after the last line break make four.
    QCOMPARE(view->blockCount(), 4);
}

QTEST_MAIN(TestMainWindowActions)
#include "test_mainwindow_actions.moc"
