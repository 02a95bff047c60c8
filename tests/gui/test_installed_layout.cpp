// Where the installed programs find their parts: the translation below
// share/quarrion, the viewer beside the window in bin.
#include "app/app_start.h"
#include "app/viewer_launcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("qm") == 2);
}

}  // namespace

class TestInstalledLayout : public QObject {
    Q_OBJECT
private slots:
    void translationBelowShare();
    void viewerBesideTheWindow();
};

void TestInstalledLayout::translationBelowShare()
{
    QTemporaryDir prefix;
    QTemporaryDir current;
    QVERIFY(prefix.isValid() && current.isValid());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(findTranslationFile(current.path(), bin).isEmpty());

    const QString installed = prefix.filePath(QStringLiteral("share/quarrion/translations/lang.qm"));
    writeFile(installed);
    QCOMPARE(findTranslationFile(current.path(), bin), installed);
    // A folder name with a trailing slash finds it too.
    QCOMPARE(findTranslationFile(current.path(), bin + QLatin1Char('/')), installed);

    // The file beside the executable, and then the one in the current
    // folder, still come first.
    const QString beside = bin + QStringLiteral("/translations/lang.qm");
    writeFile(beside);
    QCOMPARE(findTranslationFile(current.path(), bin), beside);
    const QString inCurrent = current.filePath(QStringLiteral("translations/lang.qm"));
    writeFile(inCurrent);
    QCOMPARE(findTranslationFile(current.path(), bin), inCurrent);

    // No application folder: only the current folder is looked at.
    QVERIFY(QFile::remove(inCurrent));
    QVERIFY(findTranslationFile(current.path(), QString()).isEmpty());
}

void TestInstalledLayout::viewerBesideTheWindow()
{
    const ViewerCommand command = composeViewerCommand(ViewerPlatform::Other, QStringLiteral("/usr/bin"),
                                                       QStringLiteral("/home/u/.cache/quarrion/Preview.FBX"),
                                                       ViewerSettings(), {QStringLiteral("-dn")});
    QCOMPARE(command.program, QStringLiteral("/usr/bin/quarrion-viewer"));
    QCOMPARE(command.arguments,
             (QStringList{QStringLiteral("/home/u/.cache/quarrion/Preview.FBX"), QStringLiteral("-dn")}));
}

QTEST_MAIN(TestInstalledLayout)
#include "test_installed_layout.moc"
