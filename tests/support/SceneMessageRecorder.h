#pragma once

#include "SceneMessageHook.h"

#include <QString>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Takes the scene message hook for as long as it lives: records every message, from
// whichever thread, and answers it with `answer` (NoButton: the message's default button).
// Removes the hook again when it goes.
class SceneMessageRecorder
{
public:
    struct Message
    {
        SceneMessage::Icon icon;
        QString text;
        SceneMessage::Buttons buttons;
        SceneMessage::Button defaultButton;
        std::thread::id thread;
    };

    explicit SceneMessageRecorder(SceneMessage::Button answer = SceneMessage::NoButton)
    {
        SceneMessage::installHook([this, answer](SceneMessage::Icon icon, const QString &text,
                                                 SceneMessage::Buttons buttons, SceneMessage::Button defaultButton) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.push_back({icon, text, buttons, defaultButton, std::this_thread::get_id()});
            return answer == SceneMessage::NoButton ? defaultButton : answer;
        });
    }
    ~SceneMessageRecorder() { SceneMessage::installHook({}); }
    SceneMessageRecorder(const SceneMessageRecorder &) = delete;
    SceneMessageRecorder &operator=(const SceneMessageRecorder &) = delete;

    std::vector<Message> messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
};
