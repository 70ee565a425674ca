/*
 * Runs imports, support generation and commands one at a time on a worker thread. The GUI thread
 * fills m_next; startPrepared copies it to m_running, freezes the view if the kind needs it and
 * starts the thread, whose run hands the copy to dispatch. Results come back as signals, and the
 * queued finished() leads to onRunFinished, which releases the view and begins a postponed resume.
 * Since that call is queued, a new run can start before the previous one's has been served, so the
 * frozen windows are kept in a queue.
 */
#include "ThreadManager.h"

#include "ImportJobs.h"
#include "ObjectEx.h"
#include "OperationGuard.h"
#include "ToolCommandRunner.h"
#include "VCommand.h"
#include "VLOG.h"
#include "WindowServices.h"

#include <QCoreApplication>

namespace {

// Task texts of the progress display.
const unsigned PreparingImportTask = 10;
const unsigned ContinueImportTask = 12;

// How often the destructor looks whether the job has ended, between serving its calls.
const unsigned long DestructorPollMilliseconds = 10;

bool jobFreezesView(int kind)
{
    return kind == ThreadManager::GenerateSupportJob || kind == ThreadManager::RegenerateSupportJob ||
           kind == ThreadManager::CommandJob;
}

// The object's own generation run, which reports its progress and closes the display.
void generateObjectSupports(ObjectEx &object)
{
    object.generateSlaSupport(true);
}

} // namespace

ThreadManager::ThreadManager()
{
    // runCommandFinished is emitted on the worker thread, and a queued connection can carry the
    // pointer only if its type is registered.
    qRegisterMetaType<VCommand *>("VCommand*");
    m_next.supportRun = generateObjectSupports;
    // Queued: finished() is emitted on the worker thread, this object lives on the GUI one.
    connect(this, &QThread::finished, this, &ThreadManager::onRunFinished);
}

ThreadManager::~ThreadManager()
{
    // Dropped first, so that a finished() served by the loop below does not start the stored
    // resume.
    m_resumeAfterRun.reset();
    while (!wait(DestructorPollMilliseconds))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A finished() still queued is no longer delivered once this object is gone, so the remaining
    // entries are released directly.
    while (!m_frozenByRun.empty())
        onRunFinished();
}

void ThreadManager::setMainWindow(WindowServices *window)
{
    m_next.window = window;
}

void ThreadManager::setImportJobs(ImportJobs *jobs)
{
    m_next.importJobs = jobs;
}

void ThreadManager::setObject(ObjectEx *object)
{
    m_next.object = object;
}

void ThreadManager::setJobKind(const int &kind)
{
    m_next.kind = kind;
}

void ThreadManager::setSupportRun(SupportRun run)
{
    m_next.supportRun = std::move(run);
}

bool ThreadManager::startJob()
{
    if (isRunning())
        return false;
    return startPrepared();
}

bool ThreadManager::importFiles(const QStringList &files)
{
    if (isRunning())
        return false;
    m_next.files = files;
    if (m_next.window)
        m_next.window->addRecentObjectFile(files);
    m_next.kind = ImportFilesJob;
    return startPrepared();
}

void ThreadManager::resumeImport(int index)
{
    if (isRunning()) {
        // Only one index is kept: a second call during the same run replaces the first.
        m_resumeAfterRun = index;
        return;
    }
    // The file list is not set here: the resumed import uses the one that the last importFiles
    // left in m_next.
    m_next.resumeIndex = index;
    m_next.kind = ResumeImportJob;
    startPrepared();
}

bool ThreadManager::runCommand(VCommand *command)
{
    if (!command || isRunning())
        return false;
    m_next.command = command;
    m_next.kind = CommandJob;
    return startPrepared();
}

// The command goes with its run: a later start of the same kind must not compute it again.
bool ThreadManager::startPrepared()
{
    m_running = m_next;
    m_next.command = nullptr;
    freezeViewFor(m_running);
    start(InheritPriority);
    return true;
}

void ThreadManager::freezeViewFor(const Job &job)
{
    WindowServices *frozen = jobFreezesView(job.kind) ? job.window : nullptr;
    if (frozen)
        frozen->setMainViewUpdatesEnabled(false);
    // Null is pushed too, so that each finished() takes exactly the entry of its own run.
    m_frozenByRun.push_back(frozen);
}

void ThreadManager::onRunFinished()
{
    if (!m_frozenByRun.empty()) {
        WindowServices *frozen = m_frozenByRun.front();
        m_frozenByRun.pop_front();
        if (frozen)
            frozen->setMainViewUpdatesEnabled(true);
    }
    if (m_resumeAfterRun) {
        // Copied and cleared before the call, because resumeImport stores the index again if
        // another run has started meanwhile; clearing afterwards would lose it.
        const int index = *m_resumeAfterRun;
        m_resumeAfterRun.reset();
        resumeImport(index);
    }
}

void ThreadManager::run()
{
    const Job &job = m_running;
    const bool failed = runGuarded(VELMORA_GUARD_SITE("ThreadManager exception"), [this, &job] { dispatch(job); });
    // A compute that throws skips runCommandFinished, so no receiver takes the command over and it
    // has to be disposed of here.
    if (failed && job.kind == CommandJob)
        ToolCommandRunner::discardFailed(job.command);
}

void ThreadManager::dispatch(const Job &job)
{
    switch (job.kind) {
    case ImportFilesJob:
    case ResumeImportJob:
        runImportJob(job);
        break;
    case GenerateSupportJob:
    case RegenerateSupportJob:
        runSupportJob(job);
        break;
    case CommandJob:
        if (job.command) {
            job.command->runCompute();
            emit runCommandFinished(job.command);
        }
        break;
    // The initial kind, -1, ends here: the thread starts and finishes without doing any work.
    default:
        break;
    }
}

void ThreadManager::runImportJob(const Job &job)
{
    const bool resuming = job.kind == ResumeImportJob;
    const std::wstring none;
    if (job.window)
        job.window->updateProgressDialog(resuming ? 1 : 0, resuming ? ContinueImportTask : PreparingImportTask,
                                         none, none, none);
    if (job.importJobs) {
        if (resuming)
            job.importJobs->importObjects(job.files, job.resumeIndex);
        else
            job.importJobs->runImport(job.files);
    }
    // Skipped when the import throws; reportCaughtException then closes the display instead.
    if (job.window)
        job.window->updateProgressDialog(-1, 0, none, none, none);
}

void ThreadManager::runSupportJob(const Job &job)
{
    if (!job.object)
        return;
    const bool regenerating = job.kind == RegenerateSupportJob;
    job.object->setSupportEditing(true);
    VLOG_AT(VLOG::Info) << (regenerating ? "#### REGENERATE SUPPORT STARTED ####" : "#### GENERATE SUPPORT STARTED ####");
    if (job.supportRun)
        job.supportRun(*job.object);
    VLOG_AT(VLOG::Info) << (regenerating ? "#### REGENERATE SUPPORT COMPLETED ####"
                                         : "#### GENERATE SUPPORT COMPLETED ####");
    emit supportGenerated();
}
