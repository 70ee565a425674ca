#pragma once

#include <QString>
#include <QStringList>

#include <string>

class ObjectView;
class ThreadManager;

// What the commands, the worker threads and the object table ask of the main window. The
// window installs itself as the process-wide services; until it exists (and in headless
// runs) a default stands in that does nothing and answers false or null.
//
// updateProgressDialog may be called from any thread (the window crosses to the GUI thread
// itself); the other calls come from the GUI thread. Message boxes do not go through here:
// they go through the scene's message hook.
class WindowServices
{
public:
    virtual ~WindowServices();

    // The installed services, else the headless default. Any thread.
    static WindowServices &current();
    // The services the window offers from now on; null brings the headless default back.
    // The caller keeps ownership and uninstalls before deleting them.
    static void install(WindowServices *services);

    // The progress display: value 0 to 100 the percentage of the task text `task` filled
    // with the three texts, -1 closes it (and switches progress reports on again).
    virtual void updateProgressDialog(int value, unsigned task, const std::wstring &text1,
                                      const std::wstring &text2, const std::wstring &text3) = 0;
    // Asks whether to go on without undo; on yes the history is cleared. True on yes.
    virtual bool askContinueAnyway(bool lowMemory) = 0;
    // Enables Undo and Redo as the command manager allows.
    virtual void updateUndoRedoActions() = 0;
    virtual void addRecentObjectFile(const QStringList &files) = 0;
    // Counted: every false is paired with a true, and the main 3D view updates again only
    // when the last freeze is released.
    virtual void setMainViewUpdatesEnabled(bool enabled) = 0;
    virtual void showStatusMessage(const QString &text, int milliseconds) = 0;
    // The thread manager of the project, or null.
    virtual ThreadManager *threadManager() = 0;
    // The main 3D view, or null.
    virtual ObjectView *mainView() = 0;
};
