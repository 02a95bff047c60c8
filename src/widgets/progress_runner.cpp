/*
 * Runs a work function on its own thread while a local event loop keeps the GUI thread alive. The
 * worker reports through Progress into one atomic number, a timer copies that number to the
 * dialog, and Cancel travels the other way through progress.cancel(). The thread uses locals of
 * run() by reference, so run() must not return before the thread has ended.
 */
#include "widgets/progress_runner.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

namespace {

ProgressRunner::Observer &observer()
{
    static ProgressRunner::Observer instance;
    return instance;
}

}  // namespace

void ProgressRunner::setObserver(Observer o) { observer() = std::move(o); }

bool ProgressRunner::run(QWidget *parent, const QString &label, const std::function<void(Progress &)> &work)
{
    return run(parent, label, work, Options());
}

bool ProgressRunner::run(QWidget *parent, const QString &label, const std::function<void(Progress &)> &work,
                         const Options &options)
{
    // The worker only stores numbers; the GUI thread reads them on its timer.
    std::atomic<int> permille{0};
    Progress progress([&permille](std::int64_t done, std::int64_t total) {
        // Scales to the dialog's range of 0 to 1000: 1 of 3 gives 333, and a total of 0 counts as
        // complete. The long double keeps done * 1000 from overflowing for large counts.
        permille.store(total > 0 ? static_cast<int>(static_cast<long double>(done) * 1000 / total) : 1000,
                       std::memory_order_relaxed);
    });

    QProgressDialog dialog(label, tr("Cancel"), 0, 1000, parent);
    dialog.setObjectName(QStringLiteral("progressDialogLongWork"));
    dialog.setWindowTitle(QCoreApplication::applicationName());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Shown by the timer below, not by QProgressDialog's own estimate.
    dialog.setMinimumDuration(24 * 3600 * 1000);
    dialog.setValue(0);
    dialog.hide();
    QObject::connect(&dialog, &QProgressDialog::canceled, [&progress, &dialog] {
        progress.cancel();
        dialog.setLabelText(tr("Cancelling…"));
    });

    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&work, &progress] { work(progress); }));
    // The queued call waits in the GUI thread's event queue, so a thread that ends between the
    // isFinished check and exec() still ends the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);

    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &dialog, [&dialog] { dialog.show(); });
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &dialog, [&dialog, &permille] {
        if (!dialog.wasCanceled())
            dialog.setValue(permille.load(std::memory_order_relaxed));
    });

    // Runs before the thread starts, so an observer can cancel before the work takes its first
    // step.
    if (observer())
        observer()(dialog, progress);
    thread->start();
    show.start(options.showDelayMs);
    refresh.start(options.refreshMs);
    if (!thread->isFinished())
        loop.exec();
    // The loop also ends when the application quits; the work must not
    // outlive what it works on.
    if (!thread->isFinished())
        progress.cancel();
    thread->wait();
    show.stop();
    refresh.stop();
    dialog.hide();
    return progress.isCancelled();
}
