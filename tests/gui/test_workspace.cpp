// The workspace docks in the main window: the live preview follows panel
// edits (drawn, out-of-range and degenerate counts, the failing check's
// message), the hex view colours exactly the readers' byte runs, follows the
// address fields, writes addresses back through its context menu and steps
// by element and stride; a listing line carries the byte address of its
// vertex and shows it.
#include "test_mainwindow_actions_support.h"

#include "workspace/workspace.h"
#include "workspace/workspace_docks.h"
#include "workspace/preview_widget.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// Each test builds its own fixture, so no window, source file or edit carries over from one test
// to the next. The usual order is to fill bytes, set the window's fields, call useFile() once, and
// then pair every later edit with settle() before reading model().
struct WorkspaceFixture : ActionsFixture {
    CWorkspace *ws = nullptr;
    // The constructor's flag reaches only the bytes written here. A test that passes true must
    // also check radioButtonEndianBig, as hexSpansAreTheReadersRuns does, so that the window reads
    // in the order in which the file was written.
    ByteFixture bytes;

    explicit WorkspaceFixture(bool bigEndian = false) : bytes(bigEndian)
    {
        // The lookup goes by type and object name and gives null when no child matches. The
        // accessors below and settle() all go through ws, so a renamed widget shows up here first.
        ws = window->findChild<CWorkspace *>(QStringLiteral("workspace"));
    }
    CHexView *hex() { return ws->hexDock()->view(); }
    // Ask for the model again after each settle() instead of keeping the pointer; the tests then
    // do not depend on whether a decode replaces the model or refills it.
    const PreviewModel *model() { return ws->previewDock()->view()->model(); }
    // Writes the file, makes it the source and waits for the decode.
    void useFile()
    {
        w().setSharedSource(bytes.path());
        settle();
    }
    void settle()
    {
        // An edit does not decode at once, so the decode is started here and the event loop runs
        // until nothing is pending, at most ten seconds. The QTRY macro returns from settle()
        // alone on a timeout: the failure is recorded, but the calling test goes on to its next
        // statement.
        ws->decodeNow();
        QTRY_VERIFY_WITH_TIMEOUT(!ws->decodePending(), 10000);
    }
};

// Four vertices (x, y, z floats) and indices at 0x80 and 0x90.
void writeQuad(ByteFixture &f, int base, int stride)
{
    // The corners of a unit square in the plane z = 0. Vertex 1 has x = 1, which
    // hexFollowsAddressFieldAndSteps reads back as a value.
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Each vertex takes 12 bytes, so a stride of 12 packs them and a larger one leaves a gap after
    // each. The last vertex has to end at or before 0x80, where the indices begin: base 0x10 and
    // stride 24 put it at 0x58 to 0x63.
    for (int v = 0; v < 4; ++v)
        f.at(base + v * stride).f32({p[v][0], p[v][1], p[v][2]});
    // Six 16-bit indices fill 0x80 to 0x8B and make the triangles (0, 1, 2) and (2, 1, 3). Only
    // the last index names vertex 3, so lowering the vertex count to three breaks exactly one
    // triangle.
    f.at(0x80).u16({0, 1, 2, 2, 1, 3});
    // The same first triangle, then one that names vertex 1 twice. It fills 0x90 to 0x9B, and its
    // four-byte distance from the first list lets a test notice when a run is coloured too far.
    f.at(0x90).u16({0, 1, 2, 1, 1, 3});
    // Fixes the file's length at 160 bytes, so 0x1000 lies well past the end in
    // failingCheckShowsMessage.
    f.resize(0xA0);
}

}  // namespace

class TestWorkspace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void previewFollowsEdits();
    void failingCheckShowsMessage();
    void hexSpansAreTheReadersRuns_data();
    void hexSpansAreTheReadersRuns();
    void contextActionSetsField_data();
    void contextActionSetsField();
    void hexFollowsAddressFieldAndSteps();
    void hexSelection();
    void listingLineAddress_data();
    void listingLineAddress();
    void newerEditWins();
    void diffuseTextureOnlyFromImages();
    void previewGeometryMarksFaults_data();
    void previewGeometryMarksFaults();
};

void TestWorkspace::previewFollowsEdits()
{
    WorkspaceFixture f;
    writeQuad(f.bytes, 0, 12);
    f.positionsOnly(4);
    f.triangles(6, 0x80);
    // Called once the fields are set, so the first decode already sees the four vertices and six
    // indices.
    f.useFile();
    QVERIFY(f.model());
    QCOMPARE(f.model()->Message, QString());
    QCOMPARE(f.model()->DrawnTriangles, qint64(2));
    QCOMPARE(f.model()->DrawnVertices, qint64(4));
    QCOMPARE(f.model()->OutOfRange, qint64(0));
    // The flag is false only while triangles are drawn; the points button below sets it, and so
    // does the failed check in failingCheckShowsMessage.
    QVERIFY(!f.model()->View.PointCloud);

    // Three vertices: index 3 is out of range, its triangle is marked, not drawn.
    f.setValue("spinBoxVertexCount", 3);
    f.settle();
    // The count is of indices, not of faces: in 0, 1, 2, 2, 1, 3 only the final 3 is not below the
    // vertex count of 3.
    QCOMPARE(f.model()->OutOfRange, qint64(1));
    QCOMPARE(f.model()->DrawnTriangles, qint64(1));
    QCOMPARE(f.model()->DrawnVertices, qint64(3));
    QVERIFY(f.ws->previewDock()->view()->statusText().contains(QStringLiteral("1 indices out of range")));

    // The second index list holds the degenerate triangle (1, 1, 3).
    f.setValue("spinBoxVertexCount", 4);
    f.setValue("spinBoxVertexIndexAddress", 0x90);
    f.settle();
    // The vertex count is back at four, so index 3 is valid again and the triangle is faulty only
    // because it names vertex 1 twice. One of the two triangles is left to draw.
    QCOMPARE(f.model()->Degenerate, qint64(1));
    QCOMPARE(f.model()->DrawnTriangles, qint64(1));
    QVERIFY(f.ws->previewDock()->view()->statusText().contains(QStringLiteral("1 degenerate triangles")));

    // The points tool button draws the vertices alone.
    f.ws->previewDock()->action(QStringLiteral("actionPreviewPoints"))->trigger();
    f.settle();
    // The index address is still 0x90 here. Points mode draws all four vertices whatever the index
    // list says, and the triangle count falls to zero.
    QVERIFY(f.model()->View.PointCloud);
    QCOMPARE(f.model()->DrawnVertices, qint64(4));
    QCOMPARE(f.model()->DrawnTriangles, qint64(0));
}

void TestWorkspace::failingCheckShowsMessage()
{
    WorkspaceFixture f;
    writeQuad(f.bytes, 0, 12);
    f.positionsOnly(4);
    f.triangles(6, 0x80);
    f.useFile();
    // Indices past the end of the file: the check fails; the positions stay as points.
    f.setValue("spinBoxVertexIndexAddress", 0x1000);
    f.settle();
    QVERIFY(!f.model()->Message.isEmpty());
    QVERIFY(f.model()->View.PointCloud);
    // The positions were read before the indices came into question, so a bad index address costs
    // the faces but not the view of the vertices.
    QCOMPARE(f.model()->DrawnVertices, qint64(4));
    // The same message the Preview button shows in its box.
    f.prompts.calls.clear();
    // The recorded prompts were emptied just before, so the warning found next can only come from
    // this click.
    f.click("pushButtonPreview");
    QVERIFY(f.prompted(QStringLiteral("warning"), QStringLiteral("Error"), f.model()->Message));
}

void TestWorkspace::hexSpansAreTheReadersRuns_data()
{
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("normalOffset");  // from the position of the same vertex
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("relative");
    // With stride 24 and offset 12 the two attributes alternate: vertex 0 has its position at 0x10
    // and its normal at 0x1C, vertex 1 at 0x28 and 0x34.
    QTest::newRow("interleaved, little") << 24 << 12 << false << false;
    QTest::newRow("interleaved, big") << 24 << 12 << true << false;
    // Here the attributes are two packed blocks, positions at 0x10 to 0x3F and normals at 0x50 to
    // 0x7F. The normals end right where the indices start, so a run one byte too long would be
    // seen.
    QTest::newRow("separate, little") << 12 << 0x40 << false << false;
    QTest::newRow("separate, big, relative") << 12 << 0x40 << true << true;
    QTest::newRow("interleaved, little, relative") << 24 << 12 << false << true;
}

void TestWorkspace::hexSpansAreTheReadersRuns()
{
    QFETCH(int, stride);
    QFETCH(int, normalOffset);
    QFETCH(bool, bigEndian);
    QFETCH(bool, relative);
    WorkspaceFixture f(bigEndian);
    // The base is not zero, so that absolute and relative fields hold different numbers for the
    // same bytes; with zero the relative rows would prove nothing.
    const int base = 0x10;
    writeQuad(f.bytes, base, stride);
    for (int v = 0; v < 4; ++v)
        f.bytes.at(base + normalOffset + v * stride).f32({0, 0, 1});
    f.positionsOnly(4);
    f.check("checkBoxNormals", true);
    f.triangles(6, 0x80);
    if (bigEndian)
        f.get<QRadioButton>("radioButtonEndianBig")->setChecked(true);
    // What is subtracted from a file offset to get the field's value. In the separate, relative
    // row the position field becomes 0 and the normal field 0x40, yet the bytes expected below
    // stay at 0x10 and 0x50.
    const int fieldBase = relative ? base : 0;
    if (relative) {
        f.get<QRadioButton>("radioButtonRelativeAddress")->setChecked(true);
        f.setValue("spinBoxRelativeAddress", base);
    }
    f.row("Position", base - fieldBase, stride);
    f.row("Normal", base + normalOffset - fieldBase, stride);
    f.useFile();
    // Checked before the colours, with the message as the output, so that a decode that failed is
    // not mistaken for wrong spans.
    QVERIFY2(f.model()->Message.isEmpty(), qPrintable(f.model()->Message));
    QCOMPARE(f.model()->DrawnTriangles, qint64(2));

    // Byte by byte: a position byte, a normal byte, an index byte, or none.
    for (qint64 o = 0; o < 0xA0; ++o) {
        int want = -1;
        for (int v = 0; v < 4; ++v) {
            if (o >= base + v * stride && o < base + v * stride + 12)
                want = int(SpanKind::Positions);
            if (o >= base + normalOffset + v * stride && o < base + normalOffset + v * stride + 12)
                want = int(SpanKind::Normals);
        }
        // Only the list in use counts: its six 16-bit indices end at 0x8B. The second list at 0x90
        // is in the file but has to stay uncoloured.
        if (o >= 0x80 && o < 0x8C)
            want = int(SpanKind::PolygonIndices);
        QCOMPARE(f.hex()->kindAt(o), want);
    }

    // And the runs are those the position print reports as its range.
    f.click("pushButtonPrintPositions");
    const AttributeSpans *positions = nullptr;
    for (const AttributeSpans &s : f.hex()->spans())
        if (s.Kind == SpanKind::Positions)
            positions = &s;
    QVERIFY(positions);
    // One run covers all four vertices even when they are interleaved. Its start and end therefore
    // enclose normal bytes as well, which kindAt() above still tells apart.
    QCOMPARE(positions->Runs.size(), std::size_t(1));
    // Only the digits are made upper case; the 0x prefix stands outside the conversion, as in the
    // printed text.
    const QString range = QStringLiteral("start address: 0x%1\nend address: 0x%2\n")
                              .arg(QString::number(positions->Runs.front().Start, 16).toUpper(),
                                   QString::number(positions->Runs.front().end(), 16).toUpper());
    QVERIFY2(f.digest().contains(range), qPrintable(f.digest()));
}

void TestWorkspace::contextActionSetsField_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("expected");  // the field's value for the byte at 0x30 (base 0x10)
    // An absolute field takes the byte's offset as it is. A field that follows the base takes the
    // difference, 0x30 - 0x10 = 0x20.
    QTest::newRow("positions") << int(SpanKind::Positions) << "spinBoxPositionAddress" << false << 0x30;
    QTest::newRow("positions, relative") << int(SpanKind::Positions) << "spinBoxPositionAddress" << true << 0x20;
    QTest::newRow("normals, relative") << int(SpanKind::Normals) << "spinBoxNormalAddress" << true << 0x20;
    QTest::newRow("texcoords") << int(SpanKind::Texcoords) << "spinBoxTexcoordAddress" << false << 0x30;
    QTest::newRow("tangents") << int(SpanKind::Tangents) << "spinBoxTangentAddress" << false << 0x30;
    QTest::newRow("binormals") << int(SpanKind::Binormals) << "spinBoxBinormalAddress" << false << 0x30;
    QTest::newRow("colors, relative") << int(SpanKind::Colors) << "spinBoxColorAddress" << true << 0x20;
    // Blend data follows the base only with its own relative box.
    QTest::newRow("blend weights, relative") << int(SpanKind::BlendWeights) << "spinBoxBlendWeightAddress" << true
                                             << 0x30;
    QTest::newRow("blend indices") << int(SpanKind::BlendIndices) << "spinBoxBlendIndexAddress" << false << 0x30;
    // Polygon indices are always absolute.
    QTest::newRow("polygon indices, relative") << int(SpanKind::PolygonIndices) << "spinBoxVertexIndexAddress"
                                               << true << 0x30;
}

void TestWorkspace::contextActionSetsField()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(bool, relative);
    QFETCH(int, expected);
    WorkspaceFixture f;
    writeQuad(f.bytes, 0, 12);
    f.useFile();
    if (relative) {
        // Relative mode and the base are set before the menu action runs, since the action turns
        // the offset into a field value by the mode that holds at that moment.
        f.get<QRadioButton>("radioButtonRelativeAddress")->setChecked(true);
        f.setValue("spinBoxRelativeAddress", 0x10);
    }
    f.hex()->setFile(f.bytes.path());
    f.hex()->goTo(0x30);
    // Without an argument the menu is for the cursor, which goTo() has just put on 0x30. The
    // caller owns the menu, so it has to stay alive until the chosen action has been triggered.
    const std::unique_ptr<QMenu> menu = f.hex()->createContextMenu();
    QVERIFY(menu);
    QAction *chosen = nullptr;
    // The first entry holds the submenu of attributes, and each choice is found by the span kind
    // in its data, so the test does not depend on the visible text.
    for (QAction *a : menu->actions().front()->menu()->actions())
        if (a->data().toInt() == kind)
            chosen = a;
    QVERIFY(chosen);
    // The menu is never shown; triggering the action runs the same handler that a click would.
    chosen->trigger();
    QCOMPARE(f.get<QSpinBox>(field.toLatin1().constData())->value(), expected);

    // Picks the rows in which the base really applies. Blend weights and polygon indices also run
    // in relative mode but keep 0x30, so an offset below the base says nothing about them.
    if (relative && expected != 0x30) {
        // A byte before the base cannot be a relative address: refused, unchanged.
        f.hex()->goTo(0x4);
        // 0x4 - 0x10 is negative, so the call returns false, and the field has to keep the value
        // set by the menu.
        QVERIFY(!f.ws->setAddressFromOffset(static_cast<SpanKind>(kind), 0x4));
        QCOMPARE(f.get<QSpinBox>(field.toLatin1().constData())->value(), expected);
    }
}

void TestWorkspace::hexFollowsAddressFieldAndSteps()
{
    WorkspaceFixture f;
    writeQuad(f.bytes, 0, 24);
    f.positionsOnly(4, 0, 24);
    f.triangles(6, 0x80);
    f.useFile();
    f.setValue("spinBoxPositionAddress", 0x4);
    // There is no settle() in between: the cursor has to follow the address field in the edit
    // itself, without waiting for a decode.
    QCOMPARE(f.hex()->cursor(), qint64(0x4));
    QCOMPARE(f.hex()->currentKind(), SpanKind::Positions);
    f.setValue("spinBoxPositionAddress", 0x0);
    // Lets the decode catch up with address 0 before the keys are tried, so the steps start from
    // the layout of the quad.
    f.settle();
    QCOMPARE(f.hex()->cursor(), qint64(0));
    f.hex()->setFocus();
    QTest::keyClick(f.hex(), Qt::Key_Right, Qt::ControlModifier);
    // Ctrl with an arrow moves by the layout and a plain arrow by the display: one component of 4
    // bytes, then one stride of 24, then one row of 16, which leads from 0 over 4 and 28 to 44.
    QCOMPARE(f.hex()->cursor(), qint64(4));  // one Float
    QTest::keyClick(f.hex(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(f.hex()->cursor(), qint64(4 + 24));  // one stride
    QTest::keyClick(f.hex(), Qt::Key_Down);
    QCOMPARE(f.hex()->cursor(), qint64(4 + 24 + 16));  // one row
    // The value column reads the current attribute's type at the cursor.
    f.hex()->goTo(24);
    // Offset 24 is the start of vertex 1, whose x is 1.
    QVERIFY2(f.ws->hexDock()->valuesText().contains(QStringLiteral("Float: 1")),
             qPrintable(f.ws->hexDock()->valuesText()));
}

void TestWorkspace::hexSelection()
{
    WorkspaceFixture f;
    // The contents do not matter here. The length does: 0x400 gives enough rows to drag over and a
    // round end for the clamping checks.
    f.bytes.resize(0x400);
    f.useFile();
    CHexView *hex = f.hex();
    hex->setFile(f.bytes.path());
    QLabel *status = f.ws->hexDock()->findChild<QLabel *>(QStringLiteral("labelHexSelection"));
    QVERIFY(status);
    QSignalSpy changed(hex, &CHexView::selectionChanged);
    f.window->show();
    // The mouse positions below refer to the viewport, so the window must be on the screen and
    // laid out before the first press.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    hex->goTo(0);
    QVERIFY(!hex->hasSelection());
    QCOMPARE(status->text(), QString());

    // The byte at (row, column) of the rows shown.
    const QFontMetrics metrics(hex->font());
    // The point is computed from the view's own font, so the test holds for any font size as long
    // as the layout in characters is the same.
    const int cw = metrics.horizontalAdvance(QLatin1Char('0'));
    const auto point = [&](int row, int column) {
        // The address column takes 12 characters and each byte three. Row 1, column 2 gives x = 12
        // + 6 + 1 = 19 characters, inside the byte at 0x12; the half height keeps y in the middle
        // of the row.
        return QPoint(cw * 12 + column * 3 * cw + cw, row * metrics.height() + metrics.height() / 2);
    };
    QWidget *view = hex->viewport();
    // A drag from row 1, column 2 to row 3, column 5 selects both ends.
    QTest::mousePress(view, Qt::LeftButton, {}, point(1, 2));
    // A press only sets the anchor; until the mouse moves there is no selection, not even of one
    // byte.
    QVERIFY(!hex->hasSelection());
    // Built by hand so that the event carries the left button as held, which is what makes a move
    // a drag.
    QMouseEvent move(QEvent::MouseMove, point(3, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, point(3, 5));
    QVERIFY(hex->hasSelection());
    QCOMPARE(hex->selectionStart(), qint64(0x12));
    // Both ends count, hence the 1: 0x35 - 0x12 + 1 = 36 bytes.
    QCOMPARE(hex->selectionLength(), qint64(0x35 - 0x12 + 1));
    QCOMPARE(status->text(), QStringLiteral("Selection: 0x12, 36 bytes (0x24)"));
    QCOMPARE(changed.last().at(0).toLongLong(), qint64(0x12));
    QCOMPARE(changed.last().at(1).toLongLong(), qint64(36));

    // Shift + arrow keys extend from the cursor, also backwards past the anchor.
    hex->setFocus();
    QTest::keyClick(hex, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(hex->selectionLength(), qint64(35));
    QTest::keyClick(hex, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(hex, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(hex, Qt::Key_Up, Qt::ShiftModifier);
    // From 0x34, three rows up lead to 0x04, which lies before the anchor at 0x12. The selection
    // turns round there: the cursor is now its start and the anchor byte its last, 15 bytes in
    // all.
    QCOMPARE(hex->cursor(), qint64(0x34 - 0x30));
    QCOMPARE(hex->selectionStart(), qint64(0x04));
    QCOMPARE(hex->selectionLength(), qint64(0x12 - 0x04 + 1));

    // A right-click inside keeps it (its menu can scan it), outside ends it.
    QTest::mousePress(view, Qt::RightButton, {}, point(0, 9));
    QTest::mouseRelease(view, Qt::RightButton, {}, point(0, 9));
    // Row 0, column 9 is the byte 0x09, inside 0x04 to 0x12, so the right button leaves the
    // selection as it was.
    QCOMPARE(hex->selectionLength(), qint64(0x12 - 0x04 + 1));
    const std::unique_ptr<QMenu> menu = hex->createContextMenu(0x09);
    QCOMPARE(menu->actions().front()->text(), QStringLiteral("Set 0x9 as Address of"));
    QVERIFY(menu->findChild<QAction *>(QStringLiteral("actionHexFindLayout")));
    QTest::mousePress(view, Qt::RightButton, {}, point(2, 9));
    QVERIFY(!hex->hasSelection());
    // Outside the selection the right button also moves the cursor, so the menu made next is for
    // the byte under the mouse. That menu has no layout search, because the search needs a
    // selection.
    QCOMPARE(hex->cursor(), qint64(0x29));
    QVERIFY(!hex->createContextMenu()->findChild<QAction *>(QStringLiteral("actionHexFindLayout")));
    hex->setSelection(0x04, 0x12 - 0x04 + 1);
    QVERIFY(hex->hasSelection());
    // A plain click ends it; Shift + click selects from the cursor.
    QTest::mouseClick(view, Qt::LeftButton, {}, point(0, 8));
    QVERIFY(!hex->hasSelection());
    QCOMPARE(status->text(), QString());
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, point(2, 0));
    QCOMPARE(hex->selectionStart(), qint64(0x08));
    // The cursor was left at 0x08 by the plain click and the target is 0x20. With both ends
    // included that is 25 bytes, the same as 0x21 - 0x08.
    QCOMPARE(hex->selectionLength(), qint64(0x21 - 0x08));
    // Escape and a plain key end it too.
    QTest::keyClick(hex, Qt::Key_Escape);
    QVERIFY(!hex->hasSelection());
    hex->setSelection(0x100, 0x40);
    // setSelection() leaves the cursor on the last selected byte, 0x100 + 0x40 - 1, and not one
    // past it.
    QCOMPARE(hex->cursor(), qint64(0x13F));
    QTest::keyClick(hex, Qt::Key_Right);
    QVERIFY(!hex->hasSelection());

    // Clamped to the file; a new file ends it.
    hex->setSelection(0x3F0, 0x7FFFFFFFFFFFFFFF);
    // The length is the largest signed 64-bit number, so start plus length does not fit in that
    // type. The clamp has to give the 0x10 bytes left between 0x3F0 and 0x400.
    QCOMPARE(hex->selectionLength(), qint64(0x10));
    // 0x400 is one past the last byte, so nothing is left to select and the result is no selection
    // instead of an empty one.
    hex->setSelection(0x400, 4);
    QVERIFY(!hex->hasSelection());
    hex->setSelection(0x10, 4);
    hex->setFile(QString());
    QVERIFY(!hex->hasSelection());
    QCOMPARE(status->text(), QString());
}

void TestWorkspace::listingLineAddress_data()
{
    QTest::addColumn<int>("vertexCount");
    QTest::addColumn<int>("line");
    QTest::newRow("one line per block") << 4 << 2;
    // A listing of some 60000 lines is shown with several lines per text
    // block: the clicked line is still the one under the cursor.
    QTest::newRow("several lines per block") << 60000 << 50001;
}

void TestWorkspace::listingLineAddress()
{
    QFETCH(int, vertexCount);
    QFETCH(int, line);
    WorkspaceFixture f;
    if (vertexCount == 4) {
        writeQuad(f.bytes, 0x10, 20);
        f.triangles(6, 0x80);
    } else {
        // x = the vertex number; the triangle fan indices follow the vertices.
        for (int v = 0; v < vertexCount; ++v)
            f.bytes.at(0x10 + 20 * v).f32({float(v), 0, 0});
        f.bytes.at(0x10 + 20 * vertexCount).u16({0, 1, 2});
        f.triangles(3, 0x10 + 20 * vertexCount);
    }
    f.positionsOnly(vertexCount, 0x10, 20);
    f.useFile();
    f.get<QCheckBox>("checkBoxListingAddresses")->setChecked(true);
    f.click("pushButtonPrintPositions");
    const QStringList lines = f.listing().split(QLatin1Char('\n'));
    QVERIFY(lines.size() > line);
    for (int v : {0, line}) {
        const QString address = QStringLiteral("%1  ").arg(0x10 + 20 * v, 8, 16, QLatin1Char('0')).toUpper();
        QVERIFY2(lines[v].startsWith(address) &&
                     lines[v].mid(address.size()).trimmed().startsWith(QStringLiteral("%1:").arg(v)),
                 qPrintable(lines[v]));
    }
    // A click on the line moves the hex view to its vertex and highlights
    // it, without composing or decoding anything again.
    f.ws->decodeNow();
    QTRY_VERIFY_WITH_TIMEOUT(!f.ws->decodePending(), 10000);
    const quint64 decodes = f.ws->decodesStarted();
    const PreviewModel *model = f.model();
    auto *listing = f.get<QPlainTextEdit>("plainTextEditDataInterpretation");
    int position = 1;  // inside the line, not at its start
    for (int i = 0; i < line; ++i)
        position += lines[i].size() + 1;
    QTextCursor cursor(listing->document());
    cursor.setPosition(position);
    listing->setTextCursor(cursor);
    QCOMPARE(f.hex()->cursor(), qint64(0x10 + 20 * line));
    QCOMPARE(f.ws->previewDock()->view()->highlight(), line);
    QCOMPARE(f.w().document().highlightedVertex(), line);
    QTest::qWait(CWorkspace::kDebounceMs + 50);
    QCOMPARE(f.ws->decodesStarted(), decodes);
    QVERIFY(!f.ws->decodePending());
    QCOMPARE(f.model(), model);

    // The marker is drawn over the kept frame: the scene is not drawn again
    // for it, but is for a new size.
    CPreviewWidget *view = f.ws->previewDock()->view();
    view->resize(320, 240);
    view->grab();
    const int scenes = view->scenesDrawn();
    for (int v : {0, 1, line})
        view->setHighlight(v);
    view->grab();
    QCOMPARE(view->highlight(), line);
    QCOMPARE(view->scenesDrawn(), scenes);
    view->resize(300, 200);
    view->grab();
    QCOMPARE(view->scenesDrawn(), scenes + 1);
}

void TestWorkspace::newerEditWins()
{
    WorkspaceFixture f;
    writeQuad(f.bytes, 0, 12);
    f.positionsOnly(4);
    f.triangles(6, 0x80);
    f.useFile();
    f.setValue("spinBoxVertexCount", 3);
    // Deliberately not followed by a wait, so this decode may still be running when the next edit
    // starts another one.
    f.ws->decodeNow();
    f.setValue("spinBoxVertexCount", 4);
    f.ws->decodeNow();
    QTRY_VERIFY_WITH_TIMEOUT(!f.ws->decodePending(), 10000);
    // A late result of the first edit would show here as one index out of range and one triangle,
    // the numbers that a count of three gives.
    QCOMPARE(f.model()->OutOfRange, qint64(0));
    QCOMPARE(f.model()->DrawnTriangles, qint64(2));
}

void TestWorkspace::diffuseTextureOnlyFromImages()
{
    QTemporaryDir dir;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("diffuse.png"));
    QVERIFY(image.save(png));
    const QString fake = dir.filePath(QStringLiteral("fake.png"));
    {
        // The block closes the file before buildPreviewModel opens it, so the text is on disk by
        // then.
        QFile file(fake);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an image at all");
    }
    Scene::Mesh mesh;
    mesh.Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // FaceStarts has one entry more than there are faces; each pair of neighbours bounds the
    // corners of one face, here 0 to 3.
    mesh.FaceStarts = {0, 3};
    mesh.FaceVertices = {0, 1, 2};
    Scene::UVSet uv;
    uv.Values = {0, 0, 1, 0, 0, 1};
    mesh.UVSets.push_back(uv);
    PreviewToggles toggles;
    toggles.Texture = true;

    const auto shown = buildPreviewModel(mesh, true, QString(), toggles, {}, {}, png, 0);
    QCOMPARE(shown->TextureNote, QString());
    QVERIFY(!shown->Scene.Texture.isNull());
    QVERIFY(shown->View.DiffuseTexture);
    QCOMPARE(shown->Geometry.Triangles.size(), std::size_t(3));
    // The second corner of the triangle is vertex 1, whose texture coordinate is (1, 0), so a U of
    // 1 shows that the values reached the right corner.
    const viewer::LitVertex &corner = shown->Geometry.Vertices.at(shown->Geometry.Triangles.at(1));
    QCOMPARE(corner.Texcoord[0], 1.0f);
    // The third component tells whether the texture applies to the vertex: 1 here, and 0 below
    // where the image was refused.
    QCOMPARE(corner.Texcoord[2], 1.0f);

    const auto refused = buildPreviewModel(mesh, true, QString(), toggles, {}, {}, fake, 0);
    QVERIFY(refused->Scene.Texture.isNull());
    QVERIFY(!refused->View.DiffuseTexture);
    // The note names the file without its folder, and the model is still built, only untextured.
    QCOMPARE(refused->TextureNote, QStringLiteral("fake.png is not an image of a known format"));
    QCOMPARE(refused->Geometry.Vertices.at(refused->Geometry.Triangles.at(1)).Texcoord[2], 0.0f);
}

void TestWorkspace::previewGeometryMarksFaults_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("triangleIndices");
    QTest::addColumn<int>("edgeIndices");
    QTest::addColumn<int>("points");
    QTest::addColumn<qint64>("drawnVertices");
    // The eight points are the marks: two valid corners of the out-of-range triangle and three
    // corners for each of the two degenerate ones.
    QTest::newRow("shaded: one triangle, the faults as points") << int(PreviewMode::Shaded) << 3 << 0 << 8 << qint64(3);
    // Edges are stored as pairs of indices, so three edges make six entries.
    QTest::newRow("wireframe: its three edges as well") << int(PreviewMode::Wireframe) << 3 << 6 << 8 << qint64(3);
    // Thirteen points are the five vertices of the mesh and the eight marks; only the five count
    // as drawn vertices.
    QTest::newRow("points: every vertex, marks included") << int(PreviewMode::Points) << 0 << 0 << 13 << qint64(5);
}

void TestWorkspace::previewGeometryMarksFaults()
{
    QFETCH(int, mode);
    QFETCH(int, triangleIndices);
    QFETCH(int, edgeIndices);
    QFETCH(int, points);
    QFETCH(qint64, drawnVertices);
    // Five vertices; one good triangle, one naming vertex 7, one naming a
    // vertex twice and one whose corners lie on a line.
    Scene::Mesh mesh;
    mesh.Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 2, 0};
    mesh.FaceStarts = {0, 3, 6, 9, 12};
    // Read in threes: (0, 1, 2) is good, (1, 3, 7) names a vertex that does not exist, (0, 0, 3)
    // repeats one, and (0, 3, 4) joins points that all lie on y = x and so has no area.
    mesh.FaceVertices = {0, 1, 2, 1, 3, 7, 0, 0, 3, 0, 3, 4};
    PreviewToggles toggles;
    toggles.Mode = PreviewMode(mode);

    const auto model = buildPreviewModel(mesh, true, QString(), toggles, {}, {});
    QCOMPARE(model->OutOfRange, qint64(1));
    QCOMPARE(model->Degenerate, qint64(2));
    QCOMPARE(model->DrawnTriangles, mode == int(PreviewMode::Points) ? qint64(0) : qint64(1));
    QCOMPARE(model->DrawnVertices, drawnVertices);

    // Each vertex once: the mesh's five, the two valid corners of the
    // out-of-range triangle and the six corners of the degenerate ones.
    const viewer::RenderGeometry &g = model->Geometry;
    QCOMPARE(g.Vertices.size(), std::size_t(5 + 2 + 6));
    QCOMPARE(int(g.Triangles.size()), triangleIndices);
    if (triangleIndices > 0) {
        // The good triangle keeps the mesh's own indices, which shows that the marks are added
        // after the mesh's vertices and do not shift them.
        QCOMPARE(g.Triangles, (std::vector<quint32>{0, 1, 2}));
        QCOMPARE(g.FaceRanges.size(), std::size_t(1));
        QVERIFY(g.FaceRanges.front().FaceNormals);  // the mesh has no normals
    }
    QCOMPARE(int(g.Edges.size()), edgeIndices);
    if (edgeIndices > 0)
        QCOMPARE(g.Edges, (std::vector<quint32>{0, 1, 1, 2, 2, 0}));
    QCOMPARE(int(g.Points.size()), points);
    // The marks are told apart by colour alone, so the lambda reads the colour stored in the
    // vertex that a point index refers to.
    const auto colorOf = [&](quint32 index) {
        const viewer::LitVertex &v = g.Vertices.at(index);
        return QVector3D(v.Color[0], v.Color[1], v.Color[2]);
    };
    const QVector3D red(previewcolors::kOutOfRange[0], previewcolors::kOutOfRange[1], previewcolors::kOutOfRange[2]);
    const QVector3D orange(previewcolors::kDegenerate[0], previewcolors::kDegenerate[1], previewcolors::kDegenerate[2]);
    int reds = 0, oranges = 0;
    for (quint32 index : g.Points) {
        QVERIFY(index < g.Vertices.size());
        reds += colorOf(index) == red ? 1 : 0;
        oranges += colorOf(index) == orange ? 1 : 0;
    }
    // Vertex 7 has no position to draw, so only corners 1 and 3 of its triangle are marked.
    QCOMPARE(reds, 2);
    QCOMPARE(oranges, 6);
    const viewer::LitVertex &marked = g.Vertices.at(5);  // vertex 1 of the out-of-range triangle
    QCOMPARE(QVector3D(marked.Position[0], marked.Position[1], marked.Position[2]), QVector3D(1, 0, 0));
}

// Makes a full application object before the tests run, which the widgets need. The class is
// declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestWorkspace)
#include "test_workspace.moc"
