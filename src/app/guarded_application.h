// The window's application object: every event is one boundary at which an
// allocation that fails all the same (the estimates refuse what cannot fit
// before it starts) ends the action that ran out, not the program. The window
// and its unsaved list stay; the handler tells the user.
#pragma once

#include <QApplication>

#include <functional>

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

    // Called (outside the failed handler) after an event handler ran out of memory.
    void setOutOfMemoryHandler(std::function<void()> handler) { m_outOfMemory = std::move(handler); }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::function<void()> m_outOfMemory;
};
