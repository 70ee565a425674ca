/*
 * Stands in for the program's window services and turns calls into lines of text in m_calls. An
 * entry point notes whether its caller is on the object's thread, then hands a closure to
 * onGuiThread, which runs it directly or sends it to serveCall and blocks. The closures thus touch
 * the call list, scripted answers and freeze count on one thread, without a lock.
 */
#include "RecordingWindow.h"

#include "CommandManager.h"
#include "Progress.h"
#include "SceneMessageHook.h"

#include <QMetaObject>
#include <QThread>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#include <sanitizer/tsan_interface.h>
#define RECORDING_WINDOW_TSAN 1
#endif
#endif

namespace {

// A blocked caller resumes through Qt's own semaphore, which ThreadSanitizer cannot see:
// tell it that the call was served before the caller goes on.
void announceCallServed(const void *call)
{
#ifdef RECORDING_WINDOW_TSAN
    __tsan_release(const_cast<void *>(call));
#else
    (void)call;
#endif
}

void awaitCallServed(const void *call)
{
#ifdef RECORDING_WINDOW_TSAN
    __tsan_acquire(const_cast<void *>(call));
#else
    (void)call;
#endif
}

QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString hexText(int value)
{
    return QStringLiteral("0x") + QString::number(value, 16);
}

// An empty text before a filled one stays, so positions remain readable: 5, 2 with texts "", "b",
// "" gives updateProgressDialog(5, 2, , b).
QString progressCallText(int value, unsigned task, const std::wstring &text1, const std::wstring &text2,
                         const std::wstring &text3)
{
    QStringList arguments{QString::number(value), QString::number(task)};
    QStringList texts{QString::fromStdWString(text1), QString::fromStdWString(text2),
                      QString::fromStdWString(text3)};
    while (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast();
    arguments += texts;
    return QStringLiteral("updateProgressDialog(") + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

RecordingWindow::RecordingWindow()
{
    WindowServices::install(this);
    installProgressSink([this](int value, unsigned task, const std::wstring &text1, const std::wstring &text2,
                               const std::wstring &text3) { updateProgressDialog(value, task, text1, text2, text3); });
    SceneMessage::installHook([this](SceneMessage::Icon icon, const QString &text, SceneMessage::Buttons buttons,
                                     SceneMessage::Button defaultButton) {
        return static_cast<SceneMessage::Button>(showMessage(icon, text, int(buttons), defaultButton));
    });
}

// The installed hooks capture this, so they must be gone before the members are. progressEnabled
// is process-wide: setting it keeps a false value from reaching the next test.
RecordingWindow::~RecordingWindow()
{
    SceneMessage::installHook(nullptr);
    installProgressSink(nullptr);
    progressEnabled = true;
    WindowServices::install(nullptr);
}

QStringList RecordingWindow::calls() const
{
    QStringList texts;
    for (const Call &call : m_calls)
        texts << call.text;
    return texts;
}

int RecordingWindow::countOf(const QString &start) const
{
    int count = 0;
    for (const Call &call : m_calls)
        count += call.text.startsWith(start) ? 1 : 0;
    return count;
}

bool RecordingWindow::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

// Through a slot, not a functor: Qt would free a functor's copy on the calling thread after
// the GUI thread ran it, where ThreadSanitizer sees no order between the two.
void RecordingWindow::onGuiThread(const std::function<void()> &call)
{
    // A blocking queued call to the object's own thread would deadlock, so here the closure runs
    // directly.
    if (onOwnThread()) {
        call();
        return;
    }
    // The closure's address can cross threads because the blocking call keeps the caller's frame
    // alive until serveCall returns.
    QMetaObject::invokeMethod(this, "serveCall", Qt::BlockingQueuedConnection,
                              Q_ARG(void *, const_cast<std::function<void()> *>(&call)));
    awaitCallServed(&call);
}

void RecordingWindow::serveCall(void *call)
{
    (*static_cast<const std::function<void()> *>(call))();
    // The closure's address is the key that pairs this release with the acquire in onGuiThread.
    announceCallServed(call);
}

// The caller passes fromGuiThread in, since inside the lambda onOwnThread would be true whoever
// called.
void RecordingWindow::record(const QString &text, bool fromGuiThread)
{
    onGuiThread([this, &text, fromGuiThread] { m_calls.append({text, fromGuiThread}); });
}

int RecordingWindow::showMessage(int icon, const QString &text, int buttons, int defaultButton)
{
    const bool fromGui = onOwnThread();
    int pressed = defaultButton;
    onGuiThread([&] {
        // The last three strings go into one arg call, so a %1 inside the message text stays as it
        // is.
        m_calls.append({QStringLiteral("message(%1, %2, %3): %4")
                            .arg(icon)
                            .arg(hexText(buttons), hexText(defaultButton), text),
                        fromGui});
        // takeFirst needs a filled list. With one scripted answer the first box takes it, and the
        // second returns its default button, still in pressed.
        if (!m_messageAnswers.isEmpty())
            pressed = m_messageAnswers.takeFirst();
    });
    return pressed;
}

void RecordingWindow::updateProgressDialog(int value, unsigned task, const std::wstring &text1,
                                           const std::wstring &text2, const std::wstring &text3)
{
    const bool fromGui = onOwnThread();
    onGuiThread([&] {
        m_calls.append({progressCallText(value, task, text1, text2, text3), fromGui});
        // Done inside the closure, so a worker that reports -1 finds the flag set when its call
        // returns.
        if (value == -1)
            progressEnabled = true;
    });
}

// The question is recorded whatever the answer; the history is then cleared on the caller's
// thread, not through onGuiThread.
bool RecordingWindow::askContinueAnyway(bool lowMemory)
{
    record(QStringLiteral("askContinueAnyway(%1)").arg(boolText(lowMemory)), onOwnThread());
    if (m_continueAnyway)
        CommandManager::instance()->clear();
    return m_continueAnyway;
}

void RecordingWindow::updateUndoRedoActions()
{
    record(QStringLiteral("updateUndoRedoActions()"), onOwnThread());
}

void RecordingWindow::addRecentObjectFile(const QStringList &files)
{
    record(QStringLiteral("addRecentObjectFile(%1)").arg(files.join(QStringLiteral(", "))), onOwnThread());
}

void RecordingWindow::setMainViewUpdatesEnabled(bool enabled)
{
    const bool fromGui = onOwnThread();
    onGuiThread([&] {
        m_calls.append({QStringLiteral("setMainViewUpdatesEnabled(%1)").arg(boolText(enabled)), fromGui});
        // False counts up and true counts down: two freezes and one release leave 1.
        m_viewFreezes += enabled ? -1 : 1;
    });
}

void RecordingWindow::showStatusMessage(const QString &text, int milliseconds)
{
    record(QStringLiteral("showStatusMessage(%1, %2)").arg(text).arg(milliseconds), onOwnThread());
}
