#include "cli/terminal_progress.h"

#include <atomic>
#include <csignal>

#include <unistd.h>

namespace {

// The work an interrupt cancels; null when none runs.
std::atomic<Progress *> g_interruptible{nullptr};

extern "C" void onInterrupt(int signal)
{
    // Only async-signal-safe steps: a lock-free atomic store, and the default
    // action back for the next interrupt.
    std::signal(signal, SIG_DFL);
    if (Progress *progress = g_interruptible.load())
        progress->cancel();
}

}  // namespace

bool TerminalProgress::stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

TerminalProgress::TerminalProgress(QString label) : TerminalProgress(std::move(label), stderr, stderrIsTerminal())
{
}

TerminalProgress::TerminalProgress(QString label, std::FILE *stream, bool terminal)
    : m_label(std::move(label)), m_stream(stream), m_terminal(terminal)
{
    m_clock.start();
    if (m_terminal)
        m_progress.setCallback([this](std::int64_t done, std::int64_t total) { show(done, total); });
    // The pointer is set before the handler is installed; in the other order an early interrupt
    // would find null and be lost.
    g_interruptible.store(&m_progress);
    std::signal(SIGINT, onInterrupt);
}

TerminalProgress::~TerminalProgress()
{
    // The work is over, its file committed or dropped: an interrupt from now
    // on changes nothing and must not make the exit code say otherwise.
    // After a first interrupt the default action stays, so a second one
    // still ends the process at once.
    if (!m_progress.isCancelled())
        std::signal(SIGINT, SIG_IGN);
    g_interruptible.store(nullptr);
    erase();
}

void TerminalProgress::show(std::int64_t done, std::int64_t total)
{
    if (!m_shown && m_clock.elapsed() < kDelayMs)
        return;
    // 21 of 50 gives 42; a total of zero or less counts as finished and avoids dividing by zero.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    const QByteArray line = QStringLiteral("\r%1 %2%").arg(m_label).arg(percent).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), m_stream);
    std::fflush(m_stream);
    m_shown = true;
    // Keeps the longest line so far, in UTF-8 bytes, so that erase() blanks enough.
    m_width = std::max(m_width, static_cast<int>(line.size()));
}

void TerminalProgress::erase()
{
    if (!m_shown)
        return;
    const QByteArray blank = "\r" + QByteArray(m_width, ' ') + "\r";
    std::fwrite(blank.constData(), 1, static_cast<std::size_t>(blank.size()), m_stream);
    std::fflush(m_stream);
    m_shown = false;
}
