#pragma once

#include "CommandFixtures.h"
#include "CommandManager.h"
#include "ImportJobs.h"
#include "RecordingWindow.h"
#include "ThreadManager.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

namespace CommandFixtures {

// Re-emits a worker thread's signal on the GUI thread, where a QSignalSpy may watch it.
class SignalRelay : public QObject
{
    Q_OBJECT

signals:
    void relayed();
};

// The object table's import work, as a script: it notes its calls and, when asked to,
// raises a question on the GUI thread and holds the job until the gate opens.
class ScriptedImport : public QObject, public ImportJobs
{
    Q_OBJECT

public:
    explicit ScriptedImport(Journal &journal) : m_journal(journal) {}

    Gate *holdAfterQuestion = nullptr;
    bool throwInRunImport = false;
    std::atomic<bool> holdTimedOut{false};

    bool runImport(const QStringList &files) override
    {
        m_journal.add("runImport(" + files.join(QStringLiteral(", ")).toStdString() + ")");
        if (throwInRunImport)
            throw std::runtime_error("cannot read");
        if (holdAfterQuestion) {
            emit questionRaised();
            if (!holdAfterQuestion->waitOpen())
                holdTimedOut = true;
        }
        return !files.isEmpty();
    }
    bool importObjects(const QStringList &files, int index) override
    {
        m_journal.add("importObjects(" + files.join(QStringLiteral(", ")).toStdString() + ", " +
                      std::to_string(index) + ")");
        emit resumed();
        return true;
    }

signals:
    void questionRaised();
    void resumed();

private:
    Journal &m_journal;
};

// A thread manager as the main window sets it up, with the window recording (and installed
// as the process-wide one) and the stand-in for the table's completion slot receiving the
// computed commands. Ends with no command manager.
struct WiredThreadManager
{
    WiredThreadManager()
    {
        threads->setMainWindow(&window);
        window.setThreadManager(threads.get());
        QObject::connect(threads.get(), &ThreadManager::runCommandFinished, &receiver,
                         &CommandReceiver::commandThreadFinished);
    }
    ~WiredThreadManager()
    {
        threads.reset();
        for (VCommand *command : receiver.commands)
            delete command;
        CommandManager::destroyInstance();
    }

    Journal journal;
    RecordingWindow window;
    CommandReceiver receiver;
    std::unique_ptr<ThreadManager> threads = std::make_unique<ThreadManager>();
    RunEnds ends{*threads};
};

} // namespace CommandFixtures
