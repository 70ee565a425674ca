#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The base library's log file as the tests read it: the program's own log under the data
// folder of the current home (see PrivateHome).
namespace TestLog {

QString path();
// Closed and removed, as before a new run: the next line starts the file afresh.
void restart();
// What the log holds, or "<unreadable>" when there is no log.
QByteArray text();
// Its lines without their line ends.
QList<QByteArray> lines();
// How many of its lines hold the word.
int linesWith(const char *word);

} // namespace TestLog
