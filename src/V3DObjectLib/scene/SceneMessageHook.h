#pragma once

#include <QFlags>
#include <QString>

#include <functional>

// The scene layer's one way to put a message in front of the user. Scene objects run on
// the GUI thread, on command workers and on their calculation threads, and this library
// has no widgets: it hands the box to whoever installed the hook, which shows it on the
// GUI thread and answers the button pressed. The main window installs itself at start-up.
// Until then (and after installing an empty hook) the text is logged at warning level and
// the default button is the answer.
//
// The values equal the message box's own icons and standard buttons, so a window casts
// them across unchanged.
namespace SceneMessage {

enum Icon { NoIcon = 0, Information = 1, Warning = 2, Critical = 3, Question = 4 };

enum Button {
    NoButton = 0x00000000,
    Ok = 0x00000400,
    Yes = 0x00004000,
    No = 0x00010000,
    Cancel = 0x00400000,
};
Q_DECLARE_FLAGS(Buttons, Button)

using Hook = std::function<Button(Icon icon, const QString &text, Buttons buttons, Button defaultButton)>;

// Safe from any thread, also while another thread shows a message: that call finishes
// with the hook it started with.
void installHook(Hook hook);

// Shows the message through the installed hook and answers the button pressed; from any
// thread. The hook decides how a worker's message reaches the GUI thread and waits for it.
Button show(Icon icon, const QString &text, Buttons buttons, Button defaultButton);

} // namespace SceneMessage

Q_DECLARE_OPERATORS_FOR_FLAGS(SceneMessage::Buttons)
