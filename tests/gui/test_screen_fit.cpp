// The window and every dialog fit the screens people use: 1366x768 and
// 1920x1080, at the platform's font and at 1.5 times its size (what a 1.5x
// display scale does to the text and hence to every layout). A form fits
// when its smallest size, with a usual window frame around it, lies inside
// the screen's area less a task bar; the main window must also open inside
// that area, keep a restored geometry there and leave the preview and the
// panel most of its height.
#include "app/screen_fit.h"
#include "form_catalog.h"
#include "fixtures/scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QDockWidget>
#include <QFontMetrics>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using formcatalog::kFormCount;
using formcatalog::kForms;

// A title bar and borders as the usual desktops draw them, and a task bar.
const QMargins kFrame(8, 32, 8, 8);
constexpr int kTaskBar = 40;

}  // namespace

class TestScreenFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void fits_data();
    void fits();
    void previewAndPanelKeepTheirHeight_data();
    void previewAndPanelKeepTheirHeight();
    void keptOnScreen_data();
    void keptOnScreen();
    void layoutSavedAndRestored();

private:
    QFont m_defaultFont;
};

void TestScreenFit::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_defaultFont = QApplication::font();
}

void TestScreenFit::cleanup() { QApplication::setFont(m_defaultFont); }

void TestScreenFit::fits_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");
    for (int i = 0; i < kFormCount; ++i)
        for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080)})
            for (const double scale : {1.0, 1.5})
                QTest::addRow("%s on %dx%d at %gx", kForms[i].name, screen.width(), screen.height(), scale)
                    << i << screen << scale;
}

void TestScreenFit::fits()
{
    QFETCH(int, form);
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    QFont font = m_defaultFont;
    font.setPointSizeF(m_defaultFont.pointSizeF() * scale);
    QApplication::setFont(font);

    QTemporaryDir appDir;
    ScriptedPrompter prompts;
    std::unique_ptr<QWidget> window = kForms[form].make(appDir.path());
    window->ensurePolished();
    if (window->layout())
        window->layout()->activate();
    // A 1.5x font on the screen's pixels stands for a 1.5x display scale
    // (the text, and every layout made around it, grows by half).
    const QSize area(screen.width(), screen.height() - kTaskBar);
    const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QSize framed = smallest.grownBy(kFrame);
    QVERIFY2(framed.width() <= area.width() && framed.height() <= area.height(),
             qPrintable(QStringLiteral("needs %1x%2 with its frame, the screen offers %3x%4")
                            .arg(framed.width())
                            .arg(framed.height())
                            .arg(area.width())
                            .arg(area.height())));
    if (form == 0) {
        // It opens inside the area too, frame included.
        const QRect opened = windowFrameOnScreen(QRect(QPoint(0, 0), window->size()).marginsAdded(kFrame),
                                                 QRect(QPoint(0, 0), area));
        QVERIFY(QRect(QPoint(0, 0), area).contains(opened));
    }
}

void TestScreenFit::previewAndPanelKeepTheirHeight_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");
    for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080)})
        for (const double scale : {1.0, 1.5})
            QTest::addRow("%dx%d at %gx", screen.width(), screen.height(), scale) << screen << scale;
}

void TestScreenFit::previewAndPanelKeepTheirHeight()
{
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    QFont font = m_defaultFont;
    font.setPointSizeF(m_defaultFont.pointSizeF() * scale);
    QApplication::setFont(font);
    QTemporaryDir appDir;
    ScriptedPrompter prompts;
    MainWindow w(appDir.path());
    const QSize area(screen.width(), screen.height() - kTaskBar);
    w.resize(area.shrunkBy(kFrame));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    // The bottom docks scroll rather than take the room of the preview and
    // the panel: both keep more than two fifths of the window's height,
    // whatever the docks below them hold.
    auto *panel = w.findChild<QDockWidget *>(QStringLiteral("dockWidgetPanel"));
    auto *hex = w.findChild<QDockWidget *>(QStringLiteral("dockWidgetHexView"));
    auto *listing = w.findChild<QDockWidget *>(QStringLiteral("dockWidgetListing"));
    QVERIFY(panel && hex && listing);
    const int least = w.height() * 2 / 5;
    QVERIFY2(w.centralWidget()->height() > least && panel->height() > least,
             qPrintable(QStringLiteral("preview %1 px, panel %2 px high in a window of %3")
                            .arg(w.centralWidget()->height())
                            .arg(panel->height())
                            .arg(w.height())));
    QVERIFY(hex->minimumSizeHint().height() < least && listing->minimumSizeHint().height() < least);
    // And the bottom docks still show a few lines.
    QVERIFY2(listing->height() >= 4 * QFontMetrics(font).lineSpacing(), qPrintable(QString::number(listing->height())));
}

void TestScreenFit::keptOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("kept");
    const QRect small(0, 0, 1366, 728);
    QTest::newRow("inside stays") << QRect(10, 10, 800, 600) << small << QRect(10, 10, 800, 600);
    QTest::newRow("larger shrinks") << QRect(0, 0, 1920, 1080) << small << small;
    QTest::newRow("off the right moves back") << QRect(1200, 0, 800, 600) << small << QRect(566, 0, 800, 600);
    QTest::newRow("above the top moves down") << QRect(10, -40, 800, 600) << small << QRect(10, 0, 800, 600);
    QTest::newRow("second screen") << QRect(1366, 0, 3000, 2000) << QRect(1366, 0, 1920, 1040)
                                   << QRect(1366, 0, 1920, 1040);
}

void TestScreenFit::keptOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, kept);
    QCOMPARE(windowFrameOnScreen(frame, available), kept);
}

void TestScreenFit::layoutSavedAndRestored()
{
    QTemporaryDir appDir;
    ScriptedPrompter prompts;
    QSize savedSize;
    {
        MainWindow w(appDir.path());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *digest = w.findChild<QDockWidget *>(QStringLiteral("dockWidgetDigest"));
        auto *listing = w.findChild<QDockWidget *>(QStringLiteral("dockWidgetListing"));
        QVERIFY(digest && listing);
        // Move the digest beside the panel and close the listing.
        w.addDockWidget(Qt::LeftDockWidgetArea, digest);
        listing->close();
        QCoreApplication::processEvents();
        w.resize(w.minimumSizeHint() + QSize(20, 10));
        QCoreApplication::processEvents();
        savedSize = w.size();
        w.close();
    }
    {
        MainWindow w(appDir.path());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *digest = w.findChild<QDockWidget *>(QStringLiteral("dockWidgetDigest"));
        auto *listing = w.findChild<QDockWidget *>(QStringLiteral("dockWidgetListing"));
        QCOMPARE(w.dockWidgetArea(digest), Qt::LeftDockWidgetArea);
        QVERIFY(!listing->isVisible());
        // The size comes back as far as the screen (800x600 offscreen) has room.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(w.geometry().left() >= available.left() && w.geometry().top() >= available.top());
        if (w.minimumSizeHint().width() <= available.width())
            QVERIFY(w.geometry().right() <= available.right());
        QCOMPARE(w.height(), savedSize.height());
        // View > Reset Layout brings every dock back.
        w.findChild<QAction *>(QStringLiteral("actionResetLayout"))->trigger();
        QCoreApplication::processEvents();
        QVERIFY(listing->isVisible());
        QCOMPARE(w.dockWidgetArea(digest), Qt::BottomDockWidgetArea);
    }
}

QTEST_MAIN(TestScreenFit)
#include "test_screen_fit.moc"
