// The command-line tool's progress line.
//
// While long work runs, standard error shows one line, rewritten in place:
// "<label> 42%". It is shown only when standard error is a terminal and the
// work has run for a moment (quick runs print nothing); otherwise nothing is
// written at all, so redirected output and scripts see no progress bytes.
// The line is erased when the work ends.
//
// While a TerminalProgress exists, the first interrupt (Ctrl+C) cancels its
// work instead of ending the process, so the work can drop the file it was
// writing and leave the old one in place; a second interrupt ends the
// process as usual.
#pragma once

#include "common/progress.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

class TerminalProgress {
public:
    // `stream` receives the line; `terminal` says whether it is a terminal
    // (by default: whether stderr is one).
    explicit TerminalProgress(QString label);
    TerminalProgress(QString label, std::FILE *stream, bool terminal);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    Progress &progress() { return m_progress; }
    // Whether the work was cancelled by an interrupt.
    bool interrupted() const { return m_progress.isCancelled(); }

    // Time before the line first appears.
    static constexpr qint64 kDelayMs = 300;

    static bool stderrIsTerminal();

private:
    void show(std::int64_t done, std::int64_t total);
    void erase();

    QString m_label;
    std::FILE *m_stream;
    bool m_terminal;
    bool m_shown = false;
    int m_width = 0;
    QElapsedTimer m_clock;
    Progress m_progress;
};
