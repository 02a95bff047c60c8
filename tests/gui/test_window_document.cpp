// The window as a user meets it: what the live preview shows is what F5,
// Export and Add take from the same panel; Texcoords off removes the
// attribute everywhere; a change of sources reaches the docks; the hex
// legend belongs to the decode it shows; textures resolve against the list's
// folder from any working folder; the wheel changes a field only when the
// field has the focus; Escape closes every dialog.
#include "test_mainwindow_actions_support.h"

#include "document/layout_document.h"
#include "form_catalog.h"
#include "workspace/workspace.h"
#include "workspace/workspace_docks.h"

#include <QDir>
#include <QLabel>
#include <QWheelEvent>

namespace {

struct DocumentFixture : ActionsFixture {
    CWorkspace *ws = nullptr;
    ByteFixture bytes;

    DocumentFixture() { ws = &w().workspace(); }
    const PreviewModel *model() { return ws->previewDock()->view()->model(); }
    void settle()
    {
        ws->decodeNow();
        QTRY_VERIFY_WITH_TIMEOUT(!ws->decodePending(), 10000);
    }
    // The bundled sample with its textures, copied so that the test may
    // change the working folder freely.
    QString demoList()
    {
        const QString from = QFileInfo(QFINDTESTDATA("../../samples/demo/demo.plc")).absolutePath();
        const QString to = appDir.filePath(QStringLiteral("demo"));
        QDir().mkpath(to + QStringLiteral("/textures"));
        for (const QString &name : QDir(from).entryList(QDir::Files))
            QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
        for (const QString &name : QDir(from + QStringLiteral("/textures")).entryList(QDir::Files))
            QFile::copy(from + QStringLiteral("/textures/") + name, to + QStringLiteral("/textures/") + name);
        return to + QStringLiteral("/demo.plc");
    }
};

// Four vertices (positions, then two UV channels' worth of floats) and two
// triangles at 0x80.
void writeQuadWithUVs(ByteFixture &f)
{
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (int v = 0; v < 4; ++v)
        f.at(v * 20).f32({p[v][0], p[v][1], p[v][2], p[v][0], p[v][1]});
    f.at(0x80).u16({0, 1, 2, 2, 1, 3});
}

}  // namespace

class TestWindowDocument : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void previewComposesAsExport_data();
    void previewComposesAsExport();
    void texcoordsOffEverywhere();
    void sourcesReachTheDocks();
    void legendAfterOneDecode();
    void texturesFromAnyWorkingFolder();
    void emptyPanelShowsAHint();
    void wheelOnlyWithFocus();
    void escapeClosesEveryDialog();
};

void TestWindowDocument::previewComposesAsExport_data()
{
    QTest::addColumn<int>("mesh");
    QTest::newRow("Body") << 0;
    QTest::newRow("Cloth") << 1;
    QTest::newRow("Paint") << 2;
}

void TestWindowDocument::previewComposesAsExport()
{
    QFETCH(int, mesh);
    DocumentFixture f;
    QVERIFY(f.w().openParameterList(f.demoList()));
    f.get<QComboBox>("comboBoxParamList")->setCurrentIndex(mesh);
    f.click("pushButtonParamLoad");
    f.settle();
    // The preview's list is the one Export and Add compose, and it passes
    // the same checks (the Body's normal map uses its second UV channel).
    const OneMeshList exported = f.w().composeOneMeshListFromPanel();
    QVERIFY(exported.meshComposed);
    QVERIFY(f.ws->lastComposedList() == exported.list);
    QVERIFY2(f.ws->lastResult().FullCheckPassed, qPrintable(f.ws->lastResult().Message));
    QCOMPARE(f.model()->Message, QString());
    // Export writes it; F5 takes the same panel without a complaint.
    const QString path = f.appDir.filePath(QStringLiteral("mesh.fbx"));
    f.prompts.fileNames.enqueue(path);
    f.trigger("actionExport");
    QVERIFY2(f.digest().startsWith(QStringLiteral("Export done.")), qPrintable(f.digest()));
    f.prompts.clear();
    f.click("pushButtonPreview");
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.isEmpty() ? QString() : f.prompts.last().text));
    QCOMPARE(f.starts.size(), 1);
}

void TestWindowDocument::texcoordsOffEverywhere()
{
    DocumentFixture f;
    writeQuadWithUVs(f.bytes);
    f.positionsOnly(4, 0, 20);
    f.triangles(6, 0x80);
    f.w().setSharedSource(f.bytes.path());
    f.check("checkBoxTexcoords", true);
    f.row("Texcoord", 12, 20);
    answerTextInput(QStringLiteral("UV0"));
    f.click("pushButtonUVSetAdd");
    answerTextInput(QStringLiteral("UV1"));
    f.click("pushButtonUVSetAdd");
    QCOMPARE(f.w().panelSets().uvRecords.size(), size_t(2));
    f.settle();
    const auto hasTexcoordSpans = [&f] {
        for (const AttributeSpans &s : f.ws->lastResult().Spans)
            if (s.Kind == SpanKind::Texcoords && !s.Runs.empty())
                return true;
        return false;
    };
    QVERIFY(hasTexcoordSpans());

    f.check("checkBoxTexcoords", false);
    f.settle();
    QVERIFY(!hasTexcoordSpans());
    QVERIFY(f.ws->lastComposedList().MeshParamSets.front().VertexParamSets.front().TexcoordRecs.empty());
    QVERIFY(f.w().composeOneMeshListFromPanel().list.MeshParamSets.front().VertexParamSets.front().TexcoordRecs.empty());
    f.click("pushButtonParamAdd");
    QCOMPARE(f.w().parameterList().MeshParamSets.size(), size_t(1));
    QVERIFY(!f.w().parameterList().MeshParamSets.front().HasTexcoord);
    QVERIFY(f.w().parameterList().MeshParamSets.front().VertexParamSets.front().TexcoordRecs.empty());
}

void TestWindowDocument::sourcesReachTheDocks()
{
    DocumentFixture f;
    ByteFixture other;
    writeQuadWithUVs(f.bytes);
    writeQuadWithUVs(other);
    f.positionsOnly(4, 0, 20);
    f.triangles(6, 0x80);
    f.w().setSharedSource(f.bytes.path());
    f.settle();
    QCOMPARE(f.ws->hexDock()->view()->fileName(), f.bytes.path());
    const quint64 before = f.ws->decodesStarted();

    // File > Multi Sources: the docks hear of it without any text written.
    std::array<QString, kSourceCount> files;
    files[size_t(SourceKind::VertexPosition)] = other.path();
    files[size_t(SourceKind::PolygonVertexIndex)] = other.path();
    f.w().setMultiSources(files);
    QCOMPARE(f.ws->hexDock()->view()->fileName(), other.path());
    QVERIFY(f.ws->decodePending());
    QTRY_VERIFY_WITH_TIMEOUT(!f.ws->decodePending(), 10000);
    QVERIFY(f.ws->decodesStarted() > before);
    QCOMPARE(f.ws->lastComposedList().sourceFile(SourceKind::VertexPosition), other.path());
    QCOMPARE(f.model()->DrawnTriangles, qint64(2));
}

void TestWindowDocument::legendAfterOneDecode()
{
    DocumentFixture f;
    writeQuadWithUVs(f.bytes);
    f.positionsOnly(4, 0, 20);
    f.triangles(6, 0x80);
    f.w().setSharedSource(f.bytes.path());
    f.settle();
    auto *legend = f.ws->hexDock()->findChild<QLabel *>(QStringLiteral("labelHexLegend"));
    QVERIFY(legend);
    QVERIFY2(legend->text().contains(QStringLiteral("Positions")), qPrintable(legend->text()));
    QVERIFY(!legend->text().contains(QStringLiteral("Normals")));
    // One decode later the legend and the value type are those of that decode.
    f.check("checkBoxNormals", true);
    f.row("Normal", 0, 20, QStringLiteral("Half-float"));
    f.settle();
    QVERIFY2(legend->text().contains(QStringLiteral("Normals")), qPrintable(legend->text()));
    f.w().document().setCurrentAttribute(SpanKind::Normals);
    QVERIFY2(f.ws->hexDock()->valuesText().contains(QStringLiteral("Half-float")), qPrintable(f.ws->hexDock()->valuesText()));
}

void TestWindowDocument::texturesFromAnyWorkingFolder()
{
    DocumentFixture f;
    const QString list = f.demoList();
    const QString start = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QDir::rootPath()));
    QVERIFY(f.w().openParameterList(list));
    f.ws->previewDock()->action(QStringLiteral("actionPreviewTexture"))->setChecked(true);
    f.settle();
    QDir::setCurrent(start);
    QVERIFY(f.model());
    QVERIFY2(f.model()->TextureNote.isEmpty(), qPrintable(f.model()->TextureNote));
    QVERIFY(!f.model()->Scene.Texture.isNull());

    // A texture that is not there is reported as missing.
    QVERIFY(QFile::remove(QFileInfo(list).absolutePath() + QStringLiteral("/textures/skin_diffuse.png")));
    f.settle();
    QVERIFY2(f.model()->TextureNote.contains(QStringLiteral("cannot be found")), qPrintable(f.model()->TextureNote));
}

void TestWindowDocument::emptyPanelShowsAHint()
{
    DocumentFixture f;
    f.settle();
    QVERIFY(f.model());
    QCOMPARE(f.model()->Message, QString());
    QVERIFY(f.model()->Hint.contains(QStringLiteral("Open a source file")));
    f.w().setSharedSource(f.bytes.path());
    f.settle();
    QVERIFY(f.model()->Hint.contains(QStringLiteral("vertex count")));
}

void TestWindowDocument::wheelOnlyWithFocus()
{
    DocumentFixture f;
    f.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    // Focus lives in the active window; without a window manager (a bare
    // X server) nothing activates it, so the test does.
    QApplication::setActiveWindow(&f.w());
    QCOMPARE(QApplication::activeWindow(), &f.w());
    auto *count = f.get<QSpinBox>("spinBoxVertexCount");
    count->setValue(45);
    auto *type = f.get<QComboBox>("comboBoxPositionType");
    const int typeIndex = type->currentIndex();
    const auto wheel = [](QWidget *target) {
        const QPoint at = target->rect().center();
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    f.get<QWidget>("spinBoxRelativeAddress")->setFocus();
    wheel(count);
    wheel(type);
    QCOMPARE(count->value(), 45);
    QCOMPARE(type->currentIndex(), typeIndex);
    count->setFocus();
    QTRY_VERIFY(count->hasFocus());
    wheel(count);
    QCOMPARE(count->value(), 46);
}

void TestWindowDocument::escapeClosesEveryDialog()
{
    ScriptedPrompter prompts;
    QTemporaryDir folder;
    std::vector<std::unique_ptr<QWidget>> forms;
    for (int i = 1; i < formcatalog::kFormCount; ++i)  // every form but the main window
        forms.push_back(formcatalog::kForms[i].make(folder.path()));
    for (const auto &form : forms) {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Escape is a shortcut of the active window; without a window
        // manager nothing activates the form, so the test does.
        QApplication::setActiveWindow(form.get());
        QCOMPARE(QApplication::activeWindow(), form.get());
        QWidget *target = form->focusWidget() ? form->focusWidget() : form.get();
        QTest::keyClick(target, Qt::Key_Escape);
        QTRY_VERIFY2(!form->isVisible(), form->metaObject()->className());
    }
}

QTEST_MAIN(TestWindowDocument)
#include "test_window_document.moc"
