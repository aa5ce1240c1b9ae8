#pragma once
// Closes a modal dialog as a person would: a click on its button, Esc, or the window manager's close,
// delivered to its window through the window system's path. Qt drops such input for a window that
// another modal window blocks, where an event sent to the widget itself would still arrive.
#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QDialog;
class QModelIndex;
class QPoint;
class QString;
class QWidget;

namespace testing_support {

enum class CloseBy { Button, Esc, WindowClose };

// Shows the top-level `window` and makes it the active one, as the program's own show leaves it, so
// that the clicks and keys below reach it; false when it never came on screen.
bool ShowActive(QWidget& window);
// A click on `control` of the shown top-level `window` (a button, a box, an edit; `at` a point of the
// control, its middle when not given), or Esc, through that window's own path.
void ClickThroughWindow(QWidget& window, QWidget& control);
void ClickThroughWindow(QWidget& window, QWidget& control, const QPoint& at);
void PressEscThroughWindow(QWidget& window);
// Return pressed on the keyboard: to the focused control of the shown top-level `window`.
void PressReturnThroughWindow(QWidget& window);
// A click on the first characters of the box `box` (the day of a date shown), then `text` typed: what
// an officer does to type over what a box shows.
void TypeAtTheStartThroughWindow(QWidget& window, QWidget& box, const QString& text);
// Text typed on the keyboard, a key a character: to the focused control of the shown `window` (or to
// the drop-down it has open).
void TypeThroughWindow(QWidget& window, const QString& text);
// A key pressed on the keyboard, the same way.
void PressKeyThroughWindow(QWidget& window, int key);
// The mouse wheel turned `notches` notches with the pointer over `control` of the shown top-level
// `window` (its middle), as the window system hands it over: down the page for a positive count.
void TurnWheelThroughWindow(QWidget& window, QWidget& control, int notches);
// Closes the shown top-level `window` by `how` (`button` for CloseBy::Button), in whatever loop runs.
void CloseThroughWindow(QWidget& window, QAbstractButton* button, CloseBy how);
// A click on the grid's cell at `index`, `text` typed and, when `confirm`, Return: a cell edited as a
// person edits it, or left with the text still in its editor.
void TypeIntoCellThroughWindow(QAbstractItemView& grid, const QModelIndex& index, const QString& text,
                               bool confirm = true);

// Runs the dialog's own modal loop; once it is up, calls `whileOpen`, then closes it by `how`
// (`button` for CloseBy::Button). True when that closed it; false when the input was lost or refused,
// the dialog then being ended after a while so that the test goes on.
bool ExecAndCloseThroughWindow(QDialog& dialog, QAbstractButton* button, CloseBy how,
                               const std::function<void()>& whileOpen = {});

} // namespace testing_support
