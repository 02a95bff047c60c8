// quarrion-viewer as the window starts it: a separate process, on an X
// server this test starts itself (Xvfb picks a free display and reports it
// through -displayfd, so parallel runs never race for a display number),
// judged by the pixels of its screenshots and by its exit codes and messages.
#include "viewer_test_support.h"

#include "render/scene_renderer.h"
#include "render/viewer_channel.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace viewertest;

// The tests share one exported sample, one X server and one temporary folder, so each test picks
// its own file names through temp(). The server is started by the first test that calls ensure();
// tests that need no display leave it alone.
class TestViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void screenshotCoversMesh();
    void pointCloudDrawsFewPixels();
    void frontGridDrawsGrid();
    void faceNormalsShadeFacesApart();
    void vectorLinesFollowOptions_data();
    void vectorLinesFollowOptions();
    void boneNamesAreDrawn();
    void unreadableFileFails_data();
    void unreadableFileFails();
    void usageAndHelp();
    void windowStaysUp();
    void runningViewerReloads();
    void reloadRequestForm();

private:
    QString temp(const QString &name) const { return m_dir.filePath(name); }
    // Waits for the process to end, so it suits only calls that exit by themselves. The two tests
    // that keep a viewer open run their own QProcess.
    Run viewer(const QStringList &args, bool withDisplay = true) const;
    // Runs the viewer for a screenshot; fails the test when it does not work.
    QImage screenshot(const QString &file, const QStringList &options, const QSize &size = QSize(400, 300));

    QTemporaryDir m_dir;
    // Both ends of the reload channel have to use this folder, so runningViewerReloads also sets
    // it in the test's own environment.
    QTemporaryDir m_runtimeDir;  // XDG_RUNTIME_DIR of the viewer processes
    QString m_demo;  // the sample, exported
    QString m_layout;  // the sample's texture layout
    XServer m_server;
};

void TestViewer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_runtimeDir.isValid());
    m_demo = temp(QStringLiteral("demo.fbx"));
    m_layout = temp(QStringLiteral("layout.fbx"));
    // Exports the sample twice, first as the plain mesh and then as its texture layout. An empty
    // string means success; otherwise the text becomes the failure message and no test runs on a
    // broken sample.
    for (const bool layout : {false, true}) {
        const QString error = exportSample(layout ? m_layout : m_demo, layout);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
}

void TestViewer::cleanupTestCase() { m_server.stop(); }

Run TestViewer::viewer(const QStringList &args, bool withDisplay) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The display variables of the desktop are taken out first. Otherwise a run without a display
    // would still find the user's session, and a run with one could open its window there.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (withDisplay) {
        env.insert(QStringLiteral("DISPLAY"), m_server.display());
        // Names the platform plugin outright, so Qt does not choose another one by itself.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUARRION_VIEWER), args);
    Run run;
    // After a minute the viewer is killed and the Run goes back as it was constructed, without an
    // exit code or any messages read from the process.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash has no meaningful exit code, so it is turned into -2, a value that none of the tests
    // expects.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QImage TestViewer::screenshot(const QString &file, const QStringList &options, const QSize &size)
{
    if (!m_server.ensure()) {
        // QVERIFY returns without a value and cannot be used in a function that returns an image.
        // The failure is therefore recorded directly and a null image returned, which callers
        // check with isNull().
        QTest::qFail(qPrintable(m_server.error()), __FILE__, __LINE__);
        return QImage();
    }
    static int counter = 0;
    // A new name for each shot, so a picture left by an earlier run of the viewer cannot pass for
    // the result of this one.
    const QString png = temp(QStringLiteral("shot%1.png").arg(++counter));
    const Run run = viewer(QStringList{file} + options +
                           QStringList{QStringLiteral("--screenshot"), png, QStringLiteral("--size"),
                                       QStringLiteral("%1x%2").arg(size.width()).arg(size.height())});
    if (run.exitCode != 0) {
        QTest::qFail(qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)), __FILE__, __LINE__);
        return QImage();
    }
    QImage image(png);
    // A file that is missing or cannot be loaded gives a null image of size 0 x 0, so this check
    // catches that case too.
    if (image.size() != size) {
        QTest::qFail("the screenshot does not have the asked size", __FILE__, __LINE__);
        return QImage();
    }
    // One fixed format without alpha, so the colour tests compare plain RGB values whatever the
    // PNG was stored as.
    return image.convertToFormat(QImage::Format_RGB32);
}
// ---- the program ------------------------------------------------------------------------

void TestViewer::screenshotCoversMesh()
{
    const QImage image = screenshot(m_demo, {});
    QVERIFY(!image.isNull());
    // The sample stands in the middle: a narrow column down the centre is
    // all mesh (or bone), the corners are all background.
    const QRect centre(image.width() * 45 / 100, image.height() * 30 / 100, image.width() / 10,
                       image.height() * 40 / 100);
    // At 400 x 300 the rectangle is 40 by 120 pixels, 4800 in all, of which 4560 must differ from
    // the background. The remaining 5 percent leave room for small gaps.
    const int covered = countPixels(image, centre, [](QRgb c) { return !isBackground(c); });
    QVERIFY2(covered >= centre.width() * centre.height() * 95 / 100,
             qPrintable(QStringLiteral("%1 of %2").arg(covered).arg(centre.width() * centre.height())));
    for (const QRect &corner : corners(image))
        QCOMPARE(countPixels(image, corner, isBackground), corner.width() * corner.height());
}

void TestViewer::pointCloudDrawsFewPixels()
{
    // The window's point-cloud preview: vertices without polygons.
    const QString cloud = temp(QStringLiteral("cloud_preview.fbx"));
    QByteArray text = readAll(m_demo);
    int from = 0;
    // Cuts each index block from its header to the end of its closing line; the 5 is the length of
    // two tabs, a brace, CR and LF. The position stays where the cut was made, so the next search
    // goes on with the text that has moved up.
    while ((from = text.indexOf("\t\tPolygonVertexIndex: *", from)) >= 0)
        text.remove(from, text.indexOf("\t\t}\r\n", from) + 5 - from);
    // Makes sure that the cutting worked; with polygons left in the file the first comparison
    // would not test a cloud without faces.
    QVERIFY(!text.contains("PolygonVertexIndex"));
    QVERIFY(writeBytes(cloud, text));

    const QImage shaded = screenshot(m_demo, {"-fn"});
    const QImage points = screenshot(cloud, {"-pc", "-fn"});
    QVERIFY(!shaded.isNull() && !points.isNull());
    const int meshPixels = countPixels(shaded, shaded.rect(), isMesh);
    const int pointPixels = countPixels(points, points.rect(), isMesh);
    // Two bounds: more than 50 pixels shows that something was drawn, and less than a fifth of the
    // shaded picture shows that it was not the faces.
    QVERIFY2(pointPixels > 50, qPrintable(QString::number(pointPixels)));
    QVERIFY2(pointPixels * 5 < meshPixels, qPrintable(QStringLiteral("%1 vs %2").arg(pointPixels).arg(meshPixels)));

    // "-pc" on a file with polygons also shows only the points.
    const QImage forced = screenshot(m_demo, {"-pc"});
    const int forcedPixels = countPixels(forced, forced.rect(), isMesh);
    QVERIFY2(forcedPixels > 50 && forcedPixels * 5 < meshPixels, qPrintable(QString::number(forcedPixels)));
}

void TestViewer::frontGridDrawsGrid()
{
    // Both shades count, since a corner may hold minor lines, major lines or both.
    const auto isGrid = [](QRgb c) {
        return near(c, rgbOf(viewer::colors::kGridMinor)) || near(c, rgbOf(viewer::colors::kGridMajor));
    };
    const QImage grid = screenshot(m_layout, {"-fn", "-gf"});
    QVERIFY(!grid.isNull());
    // Grid lines around the layout, in every corner.
    for (const QRect &corner : corners(grid))
        QVERIFY2(countPixels(grid, corner, isGrid) >= corner.width(), qPrintable(QString::number(countPixels(grid, corner, isGrid))));
    // The layout itself fills the middle.
    const QRect centre(grid.width() * 2 / 5, grid.height() * 2 / 5, grid.width() / 5, grid.height() / 5);
    QVERIFY(countPixels(grid, centre, isMesh) > centre.width() * centre.height() / 2);

    const QImage plain = screenshot(m_layout, {"-fn"});
    // The control picture: the same file without the option must not have a single pixel in a grid
    // colour. Otherwise the counts above could come from the mesh.
    QCOMPARE(countPixels(plain, plain.rect(), isGrid), 0);
}

void TestViewer::faceNormalsShadeFacesApart()
{
    // Flat shading lights every face by its own plane: the sample's faces,
    // turned many ways, show many shades of the one material colour, where
    // a face without a usable normal would be lit evenly.
    const QImage image = screenshot(m_demo, {"-fn"});
    QVERIFY(!image.isNull());
    // A set keeps each exact colour once, so its size is the number of different shades on the
    // mesh and does not grow with the covered area.
    QSet<QRgb> shades;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isMesh(image.pixel(x, y)))
                shades.insert(image.pixel(x, y));
    QVERIFY2(shades.size() >= 8, qPrintable(QString::number(shades.size())));

    // The layout view starts with the wireframe drawn over the faces.
    const QImage layout = screenshot(m_layout, {"-fn", "-gf"});
    QVERIFY(!layout.isNull());
    const QRgb wire = rgbOf(viewer::colors::kWireframe);
    // More pixels than the picture is wide, so one stray line straight across would not be enough.
    const int wirePixels = countPixels(layout, layout.rect(), [&](QRgb c) { return near(c, wire); });
    QVERIFY2(wirePixels > layout.width(), qPrintable(QString::number(wirePixels)));
}

void TestViewer::vectorLinesFollowOptions_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("which");  // 0 normal, 1 tangent, 2 binormal
    QTest::newRow("-dn normals") << "-dn" << 0;
    QTest::newRow("-dt tangents") << "-dt" << 1;
    QTest::newRow("-db binormals") << "-db" << 2;
}

void TestViewer::vectorLinesFollowOptions()
{
    QFETCH(QString, option);
    QFETCH(int, which);
    // The order has to match the numbers in the column named which.
    const float *const colors[] = {viewer::colors::kNormal, viewer::colors::kTangent, viewer::colors::kBinormal};
    const QRgb color = rgbOf(colors[which]);
    const auto isLine = [color](QRgb c) { return near(c, color); };

    const QImage with = screenshot(m_demo, {option});
    // The control has only flat shading, so the line colour must be absent there; that ties the
    // pixels of the first picture to the option.
    const QImage without = screenshot(m_demo, {"-fn"});
    QVERIFY(!with.isNull() && !without.isNull());
    QVERIFY2(countPixels(with, with.rect(), isLine) > 30, qPrintable(QString::number(countPixels(with, with.rect(), isLine))));
    QCOMPARE(countPixels(without, without.rect(), isLine), 0);
}

void TestViewer::boneNamesAreDrawn()
{
    const QString path = temp(QStringLiteral("skeleton_preview.fbx"));
    // There is no mesh, only joints given by name, parent index and offset from the parent; -1
    // marks the root. Each joint sits one unit above the one before, so the bones form a vertical
    // line in the middle of the picture.
    QVERIFY(writeFbx(path, {}, {{"Hips", -1, {0, 0, 0}}, {"Chest", 0, {0, 1, 0}}, {"Neck", 1, {0, 1, 0}}}));
    const auto isBone = [](QRgb c) { return near(c, kBone); };

    const QImage bones = screenshot(path, {});
    const QImage named = screenshot(path, {"-nn"});
    QVERIFY(!bones.isNull() && !named.isNull());
    // The skeleton is drawn either way; the names add their letters.
    const int bonePixels = countPixels(bones, bones.rect(), isBone);
    QVERIFY2(bonePixels > 100, qPrintable(QString::number(bonePixels)));
    const int namedPixels = countPixels(named, named.rect(), isBone);
    // Letters share the colour of the bones, so they can only be seen as extra pixels; the margin
    // of 20 keeps tiny differences in drawing from passing as text.
    QVERIFY2(namedPixels > bonePixels + 20, qPrintable(QStringLiteral("%1 vs %2").arg(namedPixels).arg(bonePixels)));
    // Letters sit to the right of the joints, where the bones are not.
    const QRect right(named.width() / 2 + 4, 0, named.width() / 2 - 4, named.height());
    // The strip starts four pixels right of the middle to leave out the bones' own thickness. It
    // must be empty without names, so whatever appears in it with names is text.
    QCOMPARE(countPixels(bones, right, [](QRgb c) { return !isBackground(c); }), 0);
    QVERIFY(countPixels(named, right, [](QRgb c) { return !isBackground(c); }) > 20);
}

void TestViewer::unreadableFileFails_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("withScreenshot");
    QTest::addColumn<bool>("withDisplay");

    const QString garbage = temp(QStringLiteral("noise.fbx"));
    QByteArray noise(2048, '\0');
    // A formula instead of random numbers: the file starts 13, 151 and is the same on each run, so
    // a failure can be repeated.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    writeBytes(garbage, noise);
    const QString missing = temp(QStringLiteral("no such file.FBX"));

    QTest::newRow("garbage, screenshot") << garbage << true << true;
    QTest::newRow("garbage, window") << garbage << false << true;
    QTest::newRow("missing, screenshot") << missing << true << true;
    QTest::newRow("missing, window") << missing << false << true;
    // Still expects exit code 1: the file is read before a display is needed. The readable sample
    // without a display ends with 3 in usageAndHelp.
    QTest::newRow("garbage, no display at all") << garbage << false << false;
}

void TestViewer::unreadableFileFails()
{
    QFETCH(QString, file);
    QFETCH(bool, withScreenshot);
    QFETCH(bool, withDisplay);
    if (withDisplay)
        QVERIFY2(m_server.ensure(), qPrintable(m_server.error()));
    const QString png = temp(QStringLiteral("never.png"));
    QStringList args{file, QStringLiteral("-fn")};
    if (withScreenshot)
        args << QStringLiteral("--screenshot") << png;
    const Run run = viewer(args, withDisplay);
    // The same code for noise and for a missing file, with or without a screenshot.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("Cannot read %1: ").arg(QDir::toNativeSeparators(file))), qPrintable(run.err));
    // A failed run must not leave a picture behind. The rows share this name, so a file written by
    // one row would also fail the later ones.
    QVERIFY(!QFile::exists(png));
}

void TestViewer::usageAndHelp()
{
    QProcess help;
    // Started directly, because viewer() keeps only the error output and the help goes to standard
    // output.
    help.start(QStringLiteral(QUARRION_VIEWER), {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(30000));
    QCOMPARE(help.exitCode(), 0);
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
    for (const char *option : {"-pc", "-fn", "-dn", "-gf", "-dt", "-db", "-vc", "-nn", "--screenshot", "--size"})
        QVERIFY2(text.contains(QLatin1String(option)), option);

    const Run wrong = viewer({m_demo, QStringLiteral("--size"), QStringLiteral("tiny")}, false);
    // Each kind of failure has its own code: 2 for a wrong command line, 1 for a file that cannot
    // be read and 3 for no display.
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY2(wrong.err.contains(QStringLiteral("--help")), qPrintable(wrong.err));

    // A readable file but nowhere to show it: a message, not an abort.
    const Run nowhere = viewer({m_demo}, false);
    QCOMPARE(nowhere.exitCode, 3);
    QVERIFY2(nowhere.err.contains(QStringLiteral("No display")), qPrintable(nowhere.err));

    // Unknown options are warnings; the frame is still rendered.
    QVERIFY2(m_server.ensure(), qPrintable(m_server.error()));
    const QString png = temp(QStringLiteral("warned.png"));
    // The unknown option stands between the file and a valid option, so this also shows that the
    // options after it still take effect.
    const Run warned = viewer({m_demo, QStringLiteral("-zz"), QStringLiteral("--screenshot"), png});
    QCOMPARE(warned.exitCode, 0);
    QVERIFY2(warned.err.contains(QStringLiteral("Ignoring the unknown option '-zz'.")), qPrintable(warned.err));
    // No size was given, so this fixes the default of 800 by 600.
    QCOMPARE(QImage(png).size(), QSize(800, 600));
}

void TestViewer::windowStaysUp()
{
    QVERIFY2(m_server.ensure(), qPrintable(m_server.error()));
    // viewer() would wait for the process to end, which here is just what must not happen, so the
    // environment is set up again by hand.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_server.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
    process.setProcessEnvironment(env);
    // As the window starts it: a relative path from the working folder.
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(QUARRION_VIEWER), {QStringLiteral("demo.fbx"), QStringLiteral("-fn"), QStringLiteral("-nn")});
    QVERIFY(process.waitForStarted(10000));
    // Here a timeout is the success: after two and a half seconds the viewer must still be
    // running.
    QVERIFY2(!process.waitForFinished(2500), process.readAllStandardError().constData());
    process.terminate();
    // Asks first and kills only when the viewer does not leave within five seconds, so that no
    // process outlives the test.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    // Only messages with the program's own prefix count as failures; other output, such as that of
    // Qt or the X libraries, is ignored.
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(!err.contains(QStringLiteral("quarrion-viewer:")), qPrintable(err));
}

void TestViewer::runningViewerReloads()
{
    QVERIFY2(m_server.ensure(), qPrintable(m_server.error()));
    // The request below is sent from this process, so it must look for the channel in the same
    // runtime folder as the viewer that was just given it.
    qputenv("XDG_RUNTIME_DIR", m_runtimeDir.path().toLocal8Bit());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_server.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUARRION_VIEWER), {m_demo});
    QVERIFY(process.waitForStarted(10000));
    // The running viewer takes the next preview file itself.
    bool reloaded = false;
    // A started process need not be listening yet, so the request is repeated up to 50 times with
    // 200 ms between tries, about ten seconds in all. The loop ends at the first success, so the
    // file is loaded only once.
    for (int attempt = 0; attempt < 50 && !reloaded; ++attempt) {
        reloaded = viewer::requestViewerReload(m_layout, {QStringLiteral("-gf")});
        if (!reloaded)
            QTest::qWait(200);
    }
    QVERIFY(reloaded);
    // A file it cannot read is refused; the viewer goes on.
    QVERIFY(!viewer::requestViewerReload(temp(QStringLiteral("missing.fbx")), {}));
    // The refusal must not end the program, so the process is looked at before it is asked to
    // stop.
    QCOMPARE(process.state(), QProcess::Running);
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    // The variable belongs to the whole test process, so it is removed before the next test runs.
    qunsetenv("XDG_RUNTIME_DIR");
}

void TestViewer::reloadRequestForm()
{
    const QByteArray line = viewer::encodeReloadRequest(QStringLiteral("/tmp/a b.fbx"), {QStringLiteral("-pc")});
    // Fields are separated by tabs and the request ends with a newline, so the space in the path
    // needs no quoting and comes back unchanged.
    QCOMPARE(line, QByteArray("reload\t/tmp/a b.fbx\t-pc\n"));
    QCOMPARE(*viewer::decodeReloadRequest(line), (QStringList{QStringLiteral("/tmp/a b.fbx"), QStringLiteral("-pc")}));
    QVERIFY(!viewer::decodeReloadRequest("reload\trelative.fbx\n"));  // only absolute files
    QVERIFY(!viewer::decodeReloadRequest("delete\t/tmp/a.fbx\n"));    // nothing but reload
    QVERIFY(!viewer::decodeReloadRequest("reload\t/tmp/a.fbx"));       // incomplete
    // The command alone, without a file, is not a request either.
    QVERIFY(!viewer::decodeReloadRequest("reload\n"));
    // The path is absolute and the newline is there, so only the length can be the reason to
    // refuse it: the filler alone reaches the limit, and the command and the newline go beyond it.
    QVERIFY(!viewer::decodeReloadRequest("reload\t/" + QByteArray(viewer::kMaxRequestBytes, 'a') + "\n"));
}

// Makes only a core application, so the test program itself needs no display; the windows belong
// to the viewer processes, and loading and reading a QImage works without a GUI.
QTEST_GUILESS_MAIN(TestViewer)
#include "test_viewer.moc"
