// Long work off the GUI thread, with a progress dialog and Cancel.
//
// run() starts the work on a thread of its own and waits for it in a local
// event loop, so the window keeps repainting and answering while it runs. A
// window-modal QProgressDialog (object name "progressDialogLongWork") shows
// after a short delay, so quick work shows nothing; it follows the work's
// Progress reports and its Cancel button cancels the Progress, which the
// work sees at its next update. Modality keeps the user from starting other
// work on the same data meanwhile. run() returns once the work has ended,
// also when the application is asked to quit during it (the work is then
// cancelled first).
#pragma once

#include "common/progress.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

class ProgressRunner {
    Q_DECLARE_TR_FUNCTIONS(ProgressRunner)

public:
    struct Options {
        int showDelayMs = 400;  // the dialog appears only when the work takes longer
        int refreshMs = 50;     // how often the dialog follows the reports
    };

    // Runs `work` with a Progress and returns whether it was cancelled.
    static bool run(QWidget *parent, const QString &label, const std::function<void(Progress &)> &work);
    static bool run(QWidget *parent, const QString &label, const std::function<void(Progress &)> &work,
                    const Options &options);

    // Called on the GUI thread with the dialog and the Progress of every run,
    // just before its work starts (tests cancel or watch through it). An
    // empty observer removes it.
    using Observer = std::function<void(QProgressDialog &dialog, Progress &progress)>;
    static void setObserver(Observer observer);
};
