#pragma once

#include "WindowServices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The main window as the commands, the worker threads and the object table see it, for
// tests: it records every call in the order the window would see it, and answers questions
// from a script. While it lives it is the process-wide window services, the progress sink
// (bound to updateProgressDialog, as the window binds it) and the scene's message hook.
//
// A call from another thread crosses to the GUI thread and blocks until it is served there,
// as the window's progress dialog and message boxes do; so a test whose GUI thread waits on a
// worker that calls the window hangs, as the program would.
class RecordingWindow : public QObject, public WindowServices
{
    Q_OBJECT

public:
    struct Call
    {
        QString text;
        // Where the caller was, before the call crossed.
        bool fromGuiThread;
    };

    RecordingWindow();
    ~RecordingWindow() override;

    // The calls as "name(arguments)", for example "updateProgressDialog(0, 23, part)" (empty
    // trailing texts left out), "setMainViewUpdatesEnabled(false)",
    // "showStatusMessage(Saved., 1000)", "message(2, 0x4400, 0x4000): Go on?".
    QStringList calls() const;
    QList<Call> callRecords() const { return m_calls; }
    // How many calls begin with the text.
    int countOf(const QString &start) const;
    void clearCalls() { m_calls.clear(); }

    void setThreadManager(ThreadManager *threads) { m_threadManager = threads; }
    void setMainView(ObjectView *view) { m_mainView = view; }
    // The answer to askContinueAnyway; yes clears the command manager's history, as the
    // window does.
    void setContinueAnyway(bool answer) { m_continueAnyway = answer; }
    // The buttons the next message boxes of the scene's hook are answered with, in order;
    // once they are used up every box is answered with its default button.
    void scriptMessageAnswers(const QList<int> &pressed) { m_messageAnswers = pressed; }

    // Freezes not yet released; 0 when the main view updates. Negative after a release
    // without its freeze.
    int mainViewFreezes() const { return m_viewFreezes; }

    void updateProgressDialog(int value, unsigned task, const std::wstring &text1, const std::wstring &text2,
                              const std::wstring &text3) override;
    bool askContinueAnyway(bool lowMemory) override;
    void updateUndoRedoActions() override;
    void addRecentObjectFile(const QStringList &files) override;
    void setMainViewUpdatesEnabled(bool enabled) override;
    void showStatusMessage(const QString &text, int milliseconds) override;
    ThreadManager *threadManager() override { return m_threadManager; }
    ObjectView *mainView() override { return m_mainView; }

private:
    // Runs the call on the GUI thread, blocking a caller on another thread until it ran.
    void onGuiThread(const std::function<void()> &call);
    Q_INVOKABLE void serveCall(void *call);
    void record(const QString &text, bool fromGuiThread);
    bool onOwnThread() const;
    // The scene's message hook: a modal box with the icon, text, buttons and default button,
    // answered with the pressed button. Any thread.
    int showMessage(int icon, const QString &text, int buttons, int defaultButton);

    QList<Call> m_calls;
    ThreadManager *m_threadManager = nullptr;
    ObjectView *m_mainView = nullptr;
    bool m_continueAnyway = false;
    QList<int> m_messageAnswers;
    int m_viewFreezes = 0;
};
