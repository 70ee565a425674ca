#pragma once

#include <QStringList>
#include <QThread>

#include <deque>
#include <functional>
#include <optional>

class ImportJobs;
class ObjectEx;
class VCommand;
class WindowServices;

// The project's worker thread: each start runs one job, chosen by its kind, off the GUI
// thread. The object itself lives on the GUI thread, so its signals reach GUI receivers
// queued.
//
// One job runs at a time: a start while a job runs returns false and changes nothing. The
// setters prepare the next start only; a running job keeps the settings it started with.
// Support and command jobs freeze the main 3D view from their start to their thread's
// finished(), both on the GUI thread; import jobs leave it updating.
class ThreadManager : public QThread
{
    Q_OBJECT

public:
    enum JobKind : int {
        ImportFilesJob = 0,
        ResumeImportJob = 1,
        GenerateSupportJob = 2,
        RegenerateSupportJob = 3,
        CommandJob = 4,
    };

    // Generates the supports of one object on the worker thread; by default the object's own
    // generation run, closing the progress display at its end.
    using SupportRun = std::function<void(ObjectEx &object)>;

    ThreadManager();
    // Waits for a running job, serving the calls it makes to the GUI thread meanwhile (its
    // progress reports and message boxes), and releases the view it froze.
    ~ThreadManager() override;

    // The window whose main view is frozen and which shows progress and recent files; none
    // by default. Not owned.
    void setMainWindow(WindowServices *window);
    // What jobs 0 and 1 run; none by default. Not owned.
    void setImportJobs(ImportJobs *jobs);
    // The object of jobs 2 and 3. Not owned.
    void setObject(ObjectEx *object);
    void setJobKind(const int &kind);
    // Replaces the support generation of jobs 2 and 3 (tests put a scripted one here).
    void setSupportRun(SupportRun run);

    // Starts the job that the setters prepared; false while a job runs.
    bool startJob();
    // Job 0: hands the list to the window's recent files and imports it; false while a job
    // runs (nothing then changes).
    bool importFiles(const QStringList &files);
    // Job 1: goes on with the import at `index`. While the previous run still ends it starts
    // from that run's finished(), so the GUI thread never waits on a job that may be
    // calling it.
    void resumeImport(int index);
    // Job 4: runs the command's compute and hands it back with runCommandFinished. False for
    // no command or while a job runs; the caller then keeps the command. A compute that
    // throws is logged, the command deleted on the GUI thread and never handed back.
    bool runCommand(VCommand *command);

signals:
    void supportGenerated();
    void runCommandFinished(VCommand *command);

protected:
    void run() override;

private:
    // Everything a run reads, so that the GUI thread never writes what the worker reads.
    struct Job
    {
        int kind = -1;
        VCommand *command = nullptr;
        ObjectEx *object = nullptr;
        QStringList files;
        int resumeIndex = 0;
        WindowServices *window = nullptr;
        ImportJobs *importJobs = nullptr;
        SupportRun supportRun;
    };

    bool startPrepared();
    void freezeViewFor(const Job &job);
    void onRunFinished();
    void dispatch(const Job &job);
    void runImportJob(const Job &job);
    void runSupportJob(const Job &job);

    // GUI thread: the settings of the next start.
    Job m_next;
    // Written on the GUI thread before the thread starts, read by run only.
    Job m_running;
    // One entry per started run, oldest first: the window it froze, or null. Released at
    // each run's finished(), so overlapping runs release at the last end.
    std::deque<WindowServices *> m_frozenByRun;
    std::optional<int> m_resumeAfterRun;
};
