#pragma once

#include <atomic>
#include <functional>
#include <string>

// The process-wide progress sink through which long mesh passes report to the one
// progress display of the application without knowing about it. The main window
// installs the sink at start-up; the mesh library never installs or removes it.
//
// value: 0 to 100 is the percentage of the current task, -1 closes the display, -2
// starts a task (selects its message and keeps the percentage). task selects the
// message, 0 keeps the current one. The texts fill the message's %1, %2 and %3; an
// empty text keeps the previous argument.
using ProgressSink = std::function<void(int value, unsigned task, const std::wstring &text1,
                                        const std::wstring &text2, const std::wstring &text3)>;

// An empty sink removes the installed one.
void installProgressSink(ProgressSink sink);

// The percentage the progress display shows now, asked by passes that report on top of
// it. The main window installs the query beside the sink; an empty one removes it.
using ProgressValueQuery = std::function<int()>;
void installProgressValueQuery(ProgressValueQuery query);
// The installed query's answer; 0 without one. Any thread.
int currentProgressValue();

// True at start. The user interface clears it around work whose progress it shows
// itself. Read by worker threads while the GUI thread writes it.
extern std::atomic<bool> progressEnabled;

// One character of code 0: shows as nothing, but being non-empty replaces the
// display's previous argument.
extern const std::wstring blankProgressText;

// Calls the sink when one is installed and progressEnabled is set; nothing otherwise.
void callProgressSink(int value, unsigned task, const std::wstring &text1 = std::wstring(),
                      const std::wstring &text2 = std::wstring(), const std::wstring &text3 = std::wstring());

// Reports element current of total as a percentage; a negative current closes the
// display. Called once per element, so it costs one flag test while reports are off.
// The result carries no meaning.
int reportProgress(int current, int total);

// Closes the progress display.
void reportProgressDone();
