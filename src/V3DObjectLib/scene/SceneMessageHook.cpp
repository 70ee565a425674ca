/*
 * Keeps the one installed message hook behind a mutex and lends it out as copies, so one thread
 * can replace it while another shows a message.
 */
#include "SceneMessageHook.h"

#include "VLOG.h"

#include <mutex>
#include <utility>

namespace {

std::mutex sceneMessageHookMutex;
SceneMessage::Hook installedSceneMessageHook;

const char *sceneMessageIconName(SceneMessage::Icon icon)
{
    switch (icon) {
    case SceneMessage::Information: return "information";
    case SceneMessage::Warning: return "warning";
    case SceneMessage::Critical: return "critical";
    case SceneMessage::Question: return "question";
    // Leaves the switch to share the fallback name with numbers outside the enum, so the result is
    // never null.
    case SceneMessage::NoIcon: break;
    }
    return "message";
}

SceneMessage::Hook currentSceneMessageHook()
{
    std::lock_guard<std::mutex> lock(sceneMessageHookMutex);
    return installedSceneMessageHook;
}

} // namespace

namespace SceneMessage {

void installHook(Hook hook)
{
    std::lock_guard<std::mutex> lock(sceneMessageHookMutex);
    // An empty hook is stored like any other; show() then tests it as false and takes the logging
    // path.
    installedSceneMessageHook = std::move(hook);
}

Button show(Icon icon, const QString &text, Buttons buttons, Button defaultButton)
{
    // Called on a copy, outside the lock: the hook may block until the user answers.
    if (const Hook hook = currentSceneMessageHook())
        return hook(icon, text, buttons, defaultButton);
    VLOG_AT(VLOG::Warn).noquote() << QStringLiteral("Message (%1), no window to show it: %2")
                                         .arg(QLatin1String(sceneMessageIconName(icon)), text);
    return defaultButton;
}

} // namespace SceneMessage
