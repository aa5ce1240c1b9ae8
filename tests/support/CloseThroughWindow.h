#pragma once
// Closes a modal dialog as a person would: a click on its button, or Esc, delivered to its window
// through the window system's path. Qt drops such input for a window that another modal window
// blocks, where an event sent to the widget itself would still arrive.
#include <functional>

class QAbstractButton;
class QDialog;

namespace testing_support {

enum class CloseBy { Button, Esc };

// Runs the dialog's own modal loop; once it is up, calls `whileOpen`, then closes it by `how`
// (`button` for CloseBy::Button). True when that closed it; false when the input was lost, the
// dialog then being rejected after a while so that the test goes on.
bool ExecAndCloseThroughWindow(QDialog& dialog, QAbstractButton* button, CloseBy how,
                               const std::function<void()>& whileOpen = {});

} // namespace testing_support
