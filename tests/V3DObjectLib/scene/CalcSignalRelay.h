#pragma once

#include "ObjectCalcThread.h"

#include <QObject>
#include <QSignalSpy>

#include <vector>

// A calculation slot's signals handed on by an object of the test's thread, so that a
// QSignalSpy on the relay records on the test's thread only: those the slot's thread emits
// arrive through the event loop, those the starting thread emits at once. With direct set
// every signal is handed on at once, for a slot driven on the test's own thread.
class CalcSignalRelay : public QObject
{
    Q_OBJECT

public:
    explicit CalcSignalRelay(ObjectCalcThread *slot, bool direct = false)
    {
        const Qt::ConnectionType type = direct ? Qt::DirectConnection : Qt::AutoConnection;
        connect(slot, &ObjectCalcThread::calcCompleted, this, &CalcSignalRelay::calcCompleted, type);
        connect(slot, &ObjectCalcThread::importCalcCompleted, this, &CalcSignalRelay::importCalcCompleted, type);
        connect(slot, &ObjectCalcThread::repairCompleted, this, &CalcSignalRelay::repairCompleted, type);
    }

signals:
    void calcCompleted();
    void importCalcCompleted(quintptr object);
    void repairCompleted(int value);
};

// Waits on the test's event loop until the spy holds count signals, each wait at most
// timeoutMs; false when one timed out.
inline bool waitForSignals(QSignalSpy &spy, int count, int timeoutMs = 10000)
{
    while (spy.count() < count)
        if (!spy.wait(timeoutMs))
            return spy.count() >= count;
    return true;
}

// The first int argument of each recorded signal.
inline std::vector<int> intArguments(const QSignalSpy &spy)
{
    std::vector<int> values;
    for (const QList<QVariant> &arguments : spy)
        values.push_back(arguments.at(0).toInt());
    return values;
}
