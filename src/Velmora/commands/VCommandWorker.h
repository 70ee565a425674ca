#pragma once

#include <QObject>

class QThread;
class VCommand;

// Runs one command's compute step on a thread of its own, so that it does not occupy the
// thread manager, then deletes itself and its thread. The command is never the worker's:
// it goes to the receiver of runCommandFinished, or, when compute threw, is deleted on the
// GUI thread and never executed.
class VCommandWorker : public QObject
{
    Q_OBJECT

public:
    // Without a parent; the worker deletes itself once started.
    explicit VCommandWorker(VCommand *command);

    // Starts the compute step; runCommandFinished goes to `slot` of `receiver` (a member
    // of it, or a functor run in its thread), queued to the receiver's thread. False without
    // a command: no thread is made, and the caller still owns the worker.
    template <class Receiver, class Slot>
    bool start(const Receiver *receiver, Slot slot)
    {
        if (!m_command)
            return false;
        connect(this, &VCommandWorker::runCommandFinished, receiver, slot);
        launch();
        return true;
    }

public slots:
    void process();

signals:
    void finished();
    void runCommandFinished(VCommand *command);

private:
    void launch();

    VCommand *m_command;
};
