/*
 * Applies one parameter list to many sources in parallel. Names are first expanded to files and
 * paired with outputs, then worker threads take each job through resolving, checking, a winding
 * survey and, if it has an output, the export. Two objects are shared by the workers: a memory
 * budget that holds back the decoding stages until there is room, and a reorder buffer that passes
 * results on in job order. A job's failure becomes its result, so the remaining jobs go on.
 */
#include "batch/batch_run.h"

#include "common/progress.h"
#include "common/safe_output.h"
#include "common/worker_pool.h"
#include "extract/checked_list.h"
#include "extract/memory_estimate.h"
#include "extract/mesh_extractor.h"
#include "model/list_views.h"
#include "resolve/resolve_list.h"
#include "scene/winding_survey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <condition_variable>
#include <map>
#include <mutex>

#include <unistd.h>

namespace batch {

namespace {

// Used for texts of the batch's own; messages looked up under "MainWindow" below use the
// translations of that context.
QString tr(const char *text) { return QCoreApplication::translate("Batch", text); }

// The memory the running exports may hold together.
class MemoryBudget {
public:
    explicit MemoryBudget(qint64 total) : m_total(total) {}

    // Waits until `bytes` fit beside what runs; false (at once) when they
    // do not fit even alone.
    bool acquire(qint64 bytes)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (bytes > m_total)
            return false;
        // With a total of 8 and 5 in use, a request for 4 waits while one for 3 goes ahead.
        // Requests above the total were turned away before, so a waiting one fits at the latest
        // when nothing else runs.
        m_room.wait(lock, [&] { return m_used == 0 || m_used + bytes <= m_total; });
        m_used += bytes;
        return true;
    }
    void release(qint64 bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_used -= bytes;
        }
        // Wakes all waiters because they ask for different amounts: a single one woken might still
        // not fit while another would.
        m_room.notify_all();
    }
    qint64 total() const { return m_total; }

private:
    std::mutex m_mutex;
    std::condition_variable m_room;
    qint64 m_total;
    qint64 m_used = 0;
};

// Hands results to `report` in job order, as soon as all earlier ones are in.
class OrderedReport {
public:
    // Keeps a reference and no copy, so the function passed in must outlive this object.
    explicit OrderedReport(const std::function<void(std::size_t, const FileResult &)> &report) : m_report(report) {}
    void put(std::size_t job, FileResult result)
    {
        // The lock is held while the report runs, which keeps reports from overlapping. A slow
        // report therefore also holds up workers that want to hand in a result.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.emplace(job, std::move(result));
        // If jobs finish in the order 2, 0, 1, then 2 is stored, 0 is reported at once, and 1
        // brings out both 1 and 2.
        while (!m_pending.empty() && m_pending.begin()->first == m_next) {
            m_report(m_next, m_pending.begin()->second);
            m_pending.erase(m_pending.begin());
            ++m_next;
        }
    }

private:
    const std::function<void(std::size_t, const FileResult &)> &m_report;
    std::mutex m_mutex;
    std::map<std::size_t, FileResult> m_pending;
    std::size_t m_next = 0;
};

FileResult refused(const QString &message) { return FileResult{Outcome::Refused, message, {}}; }
FileResult fileError(const QString &message) { return FileResult{Outcome::FileError, message, {}}; }

FileResult runJob(const ParameterList &list, const BatchJob &job, const BatchOptions &options, MemoryBudget &budget)
{
    if (progressCancelled(options.Cancel))
        return FileResult{Outcome::Cancelled, QCoreApplication::translate("MainWindow", "Cancelled."), {}};
    QString reason;
    // Opened only to learn whether the source can be read, so that an unreadable file ends as a
    // file error with its reason and not as a refusal from a later stage.
    const int fd = safeio::openRegularForReading(job.Source, &reason);
    if (fd < 0)
        return fileError(reason);
    ::close(fd);

    // The list is shared by all workers; each job changes a copy of its own.
    ParameterList subject = list;
    useSharedSource(subject, job.Source);
    if (std::optional<resolve::ResolveFailure> failure = resolve::resolveList(subject))
        return refused(failure->Message);
    if (const QString shortfall = listMemoryShortfall(subject); !shortfall.isEmpty())
        return refused(shortfall);
    CMeshExtractor engine;
    engine.setUnitDivisor(options.UnitDivisor);
    CheckResult checked = checkListForExport(engine, std::move(subject));
    if (!checked)
        return refused(checked.message());
    const bool exporting = !job.Output.isEmpty();
    // Tested before the export begins, since writing over the list or the source would destroy an
    // input.
    if (exporting) {
        const QString overInput = safeio::outputOverInputReason(job.Output, {options.ListPath, job.Source});
        if (!overInput.isEmpty())
            return fileError(QCoreApplication::translate("MainWindow", "Export failed: %1").arg(overInput));
        if (!options.ListPath.isEmpty())
            checked.value().setListFolder(QFileInfo(options.ListPath).absolutePath());
    }
    // The winding survey decodes the meshes as the export does: both run
    // within the memory budget. A file too large for it is refused for an
    // export; its check stands without the survey.
    const qint64 need = std::max<qint64>(estimateListMemory(checked->list()), 1);
    if (!budget.acquire(need))
        return exporting ? refused(memoryShortfallText(need, budget.total())) : FileResult{};
    // Gives the memory back on every way out, exceptions included. Without that, jobs waiting in
    // acquire could wait forever.
    struct Held {
        MemoryBudget &budget;
        qint64 bytes;
        ~Held() { budget.release(bytes); }
    } held{budget, need};

    // The batch's cancel reaches the survey and the export through a
    // progress of their own.
    Progress progress;
    // Cancelling is polled: the batch's flag is looked at whenever the survey or the export
    // reports progress, and is then passed on to this job's own progress.
    progress.setCallback([&](std::int64_t, std::int64_t) {
        if (progressCancelled(options.Cancel))
            progress.cancel();
    });
    FileResult result;
    result.Warnings = windingWarnings(surveyWinding(checked.value(), &progress));
    // A cancelled survey may have seen only part of the meshes, so its warnings are dropped.
    if (progress.isCancelled())
        return FileResult{Outcome::Cancelled, QCoreApplication::translate("MainWindow", "Cancelled."), {}};
    if (!exporting)
        return result;

    SceneOptions scene = options.Scene;
    scene.ProgressReport = &progress;
    QString error;
    const bool written = exportSceneFile(checked.value(), job.Output, options.Format, scene, &error);
    // Asked before the export's return value, so that a cancelled export is not reported as a file
    // error.
    if (progress.isCancelled())
        return FileResult{Outcome::Cancelled, QCoreApplication::translate("MainWindow", "Cancelled."), {}};
    if (!written)
        return fileError(error.isEmpty() ? QCoreApplication::translate("MainWindow", "Export failed.")
                                         : QCoreApplication::translate("MainWindow", "Export failed: %1").arg(error));
    return result;
}

}  // namespace

QStringList expandSources(const QStringList &names)
{
    QStringList sources;
    for (const QString &name : names) {
        const QFileInfo info(name);
        if (!info.isDir()) {
            sources << name;
            continue;
        }
        const QFileInfoList files =
            QDir(name).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        // A parameter list kept beside its models is no model.
        for (const QFileInfo &file : files)
            if (file.suffix().compare(QLatin1String("plc"), Qt::CaseInsensitive) != 0)
                sources << file.filePath();
    }
    return sources;
}

std::optional<std::vector<BatchJob>> planOutputs(const QStringList &sources, const QString &folder,
                                                 SceneFormat format, QString *error)
{
    std::vector<BatchJob> jobs;
    std::map<QString, QString> taken;  // output -> the source that gives it
    const QDir dir(folder);
    for (const QString &source : sources) {
        BatchJob job;
        job.Source = source;
        if (!folder.isEmpty()) {
            // Only the last extension is removed: hero.v2.bin keeps hero.v2. Sources a/x.bin and
            // b/x.dat both become x and collide.
            job.Output = dir.filePath(QFileInfo(source).completeBaseName() + sceneFormatExtension(format));
            // emplace leaves an existing entry alone, so on a collision the message can name the
            // first source as well as the second.
            const auto [at, fresh] = taken.emplace(job.Output, source);
            if (!fresh) {
                if (error)
                    *error = tr("%1 and %2 would both be written to %3; nothing was written.")
                                 .arg(at->second, source, job.Output);
                return std::nullopt;
            }
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

void runBatch(const ParameterList &list, const std::vector<BatchJob> &jobs, const BatchOptions &options,
              const std::function<void(std::size_t, const FileResult &)> &report)
{
    // Measured once, before the workers start; the budget does not follow later changes in free
    // memory.
    MemoryBudget budget(availableMemory());
    OrderedReport ordered(report);
    workers::parallelFor(options.Threads, jobs.size(), [&](std::size_t i) {
        FileResult result;
        // Running out of memory becomes this job's refusal, so a result is still put. A job
        // without one would keep all later results waiting in the ordered report.
        try {
            result = runJob(list, jobs[i], options, budget);
        } catch (const std::bad_alloc &) {
            result = refused(tr("Not enough memory for this operation."));
        }
        ordered.put(i, std::move(result));
    });
}

}  // namespace batch
