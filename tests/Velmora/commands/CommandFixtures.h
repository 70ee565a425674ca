#pragma once

#include "CapturedLog.h"
#include "QtTestPrinters.h"
#include "VCommand.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

// Commands whose steps do what a test scripts, and what the thread tests wait on.
namespace CommandFixtures {

// How a step of a scripted command ends.
enum class Outcome { Succeeds, ReturnsFalse, ThrowsBadAlloc, ThrowsRunTime, ThrowsLogic, ThrowsNonStandard };

// Throws as the outcome says; otherwise true unless it is ReturnsFalse.
inline bool act(Outcome outcome)
{
    switch (outcome) {
    case Outcome::ThrowsBadAlloc:
        throw std::bad_alloc();
    case Outcome::ThrowsRunTime:
        throw std::runtime_error("disk gone");
    case Outcome::ThrowsLogic:
        throw std::logic_error("bad order");
    case Outcome::ThrowsNonStandard:
        throw 7;
    case Outcome::ReturnsFalse:
        return false;
    case Outcome::Succeeds:
        break;
    }
    return true;
}

// The caught log as one text, a line each, for failure messages.
inline std::string logText(const CapturedLog &log)
{
    std::string text;
    for (const QString &line : log.lines)
        text += line.toStdString() + "\n";
    return text;
}

// The first caught line that holds the text, or an empty one.
inline std::string logLineWith(const CapturedLog &log, const std::string &text)
{
    for (const QString &line : log.lines)
        if (line.contains(QString::fromStdString(text)))
            return line.toStdString();
    return std::string();
}

inline bool onGuiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// What the commands did, in order, from any thread: "execute A", "undo A", "redo A",
// "compute A", "delete A" (with " off the GUI thread" where that is so for a compute or
// a deletion).
class Journal
{
public:
    void add(const std::string &entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<std::string> entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    int count(const std::string &entry) const
    {
        int n = 0;
        for (const std::string &e : entries())
            n += e == entry ? 1 : 0;
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Opened once by one thread, waited on by another; a wait gives up after its timeout, so
// that a fault shows as a failed test and not as a hang.
class Gate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool waitOpen(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Passed only when `parties` threads are inside at once.
class Rendezvous
{
public:
    explicit Rendezvous(int parties) : m_parties(parties) {}
    bool arriveAndWait(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        return m_changed.wait_for(lock, timeout, [this] { return m_arrived >= m_parties; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const int m_parties;
    int m_arrived = 0;
};

class ScriptedCommand : public VCommand
{
public:
    ScriptedCommand(std::string name, Journal &journal) : m_name(std::move(name)), m_journal(journal) {}
    ~ScriptedCommand() override { m_journal.add("delete " + m_name + threadNote()); }

    Outcome onExecute = Outcome::Succeeds;
    Outcome onUndo = Outcome::Succeeds;
    Outcome onRedo = Outcome::Succeeds;
    // The base's redo (execute again, result ignored) in place of onRedo.
    bool baseRedo = false;
    Outcome onCompute = Outcome::Succeeds;
    // Waited on inside compute, when set.
    Gate *computeGate = nullptr;
    Rendezvous *computeMeeting = nullptr;
    // Set when compute's wait on the gate or the meeting timed out.
    std::atomic<bool> computeWaitTimedOut{false};

    void compute() override
    {
        m_journal.add("compute " + m_name + threadNote());
        if (computeGate && !computeGate->waitOpen())
            computeWaitTimedOut = true;
        if (computeMeeting && !computeMeeting->arriveAndWait())
            computeWaitTimedOut = true;
        act(onCompute);
    }

protected:
    bool doExecute() override
    {
        m_journal.add("execute " + m_name);
        return act(onExecute);
    }
    void doUndo() override
    {
        m_journal.add("undo " + m_name);
        act(onUndo);
    }
    void doRedo() override
    {
        m_journal.add("redo " + m_name);
        if (baseRedo)
            VCommand::doRedo();
        else
            act(onRedo);
    }

private:
    static std::string threadNote() { return onGuiThread() ? std::string() : std::string(" off the GUI thread"); }

    std::string m_name;
    Journal &m_journal;
};

// Stands in for the object table's completion slot: it takes the commands that come back
// from worker threads on the GUI thread and lists them for the test to delete, or, when
// asked to, executes each through the command manager (deleting a refused one) and reports
// it to the tool command runner.
class CommandReceiver : public QObject
{
    Q_OBJECT

public:
    bool executeAndComplete = false;
    std::vector<VCommand *> commands;
    std::vector<bool> receivedOnGuiThread;

public slots:
    void commandThreadFinished(VCommand *command);

signals:
    void received(VCommand *command);
};

// Counts the ends of a thread's runs on the GUI thread, after the thread manager's own
// handling of each end (it connects first).
class RunEnds : public QObject
{
    Q_OBJECT

public:
    explicit RunEnds(QThread &thread)
    {
        connect(&thread, &QThread::finished, this, [this] { ++count; }, Qt::QueuedConnection);
    }
    bool waitFor(int ends, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return count >= ends; }, timeoutMs);
    }
    int count = 0;
};

} // namespace CommandFixtures
