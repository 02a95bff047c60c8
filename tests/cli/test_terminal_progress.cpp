// The command-line progress line: shown on a terminal once the work has run
// for a moment and erased at the end; never a byte when the stream is not a
// terminal.
#include "cli/terminal_progress.h"

#include <QThread>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

QByteArray contents(std::FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray bytes;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, static_cast<int>(n));
    return bytes;
}

// Runs 100 steps on a TerminalProgress writing to `f`, past its delay.
void work(std::FILE *f, bool terminal)
{
    TerminalProgress line(QStringLiteral("Working"), f, terminal);
    QVERIFY(line.progress().update(0, 100));
    QThread::msleep(TerminalProgress::kDelayMs + 50);
    for (int done = 1; done <= 100; ++done)
        QVERIFY(line.progress().update(done, 100));
    QVERIFY(!line.interrupted());
}

}  // namespace

class TestTerminalProgress : public QObject {
    Q_OBJECT
private slots:
    void terminalShowsAndErasesTheLine();
    void otherStreamsGetNothing();
    void quickWorkShowsNothing();
};

void TestTerminalProgress::terminalShowsAndErasesTheLine()
{
    File f(std::tmpfile());
    QVERIFY(f);
    work(f.get(), true);
    const QByteArray bytes = contents(f.get());
    QVERIFY2(bytes.startsWith("\rWorking 1%"), bytes.constData());
    QVERIFY(bytes.contains("\rWorking 50%"));
    QVERIFY(bytes.contains("\rWorking 100%"));
    QVERIFY(!bytes.contains('\n'));
    // Erased: blanks over the longest line, then back to its start.
    QVERIFY(bytes.endsWith("\r" + QByteArray(int(qstrlen("\rWorking 100%")), ' ') + "\r"));
}

void TestTerminalProgress::otherStreamsGetNothing()
{
    File f(std::tmpfile());
    QVERIFY(f);
    work(f.get(), false);
    QCOMPARE(contents(f.get()), QByteArray());
}

void TestTerminalProgress::quickWorkShowsNothing()
{
    File f(std::tmpfile());
    QVERIFY(f);
    {
        TerminalProgress line(QStringLiteral("Working"), f.get(), true);
        for (int done = 0; done <= 100; ++done)
            QVERIFY(line.progress().update(done, 100));
    }
    QCOMPARE(contents(f.get()), QByteArray());
}

QTEST_GUILESS_MAIN(TestTerminalProgress)
#include "test_terminal_progress.moc"
