// The window's application object: an event handler that runs out of memory
// ends its action, the program and its windows go on, and the handler that
// tells the user runs once the failed handler has unwound.
#include "app/guarded_application.h"

#include <QEvent>
#include <QtTest>

#include <new>

namespace {

class Greedy : public QObject {
public:
    int handled = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::bad_alloc();
        if (e->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
};

}  // namespace

class TestGuardedApplication : public QObject {
    Q_OBJECT
private slots:
    void outOfMemoryEndsTheActionOnly();
};

void TestGuardedApplication::outOfMemoryEndsTheActionOnly()
{
    auto *app = static_cast<GuardedApplication *>(QCoreApplication::instance());
    int reported = 0;
    app->setOutOfMemoryHandler([&reported] { ++reported; });
    Greedy greedy;
    QEvent failing(QEvent::User);
    QVERIFY(QCoreApplication::sendEvent(&greedy, &failing));
    QCOMPARE(reported, 0);  // not from inside the failed handler
    QCoreApplication::processEvents();
    QCOMPARE(reported, 1);
    // Events after it are handled as before.
    QEvent next(QEvent::Type(QEvent::User + 1));
    QCoreApplication::sendEvent(&greedy, &next);
    QCOMPARE(greedy.handled, 1);
    app->setOutOfMemoryHandler(nullptr);
}

int main(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    TestGuardedApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_guarded_application.moc"
