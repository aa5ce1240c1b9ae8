#pragma once
// Windows open at a size that shows their content, whether or not a window manager places them.
class QHeaderView;
class QPoint;
class QSize;
class QWidget;

namespace ui {

constexpr int GridRowsShown = 10;

// Called before a window is shown. A maximised window covers the screen's available area, its frame
// included (without a window manager nobody else maximises it, and one that frames it without
// maximising it would put its title bar above the screen); any other window grows to at least its
// layout's size hint within that area. Every grid in it gets column titles that are whole, room for
// its first GridRowsShown rows (all when fewer) while the window still fits the screen, and is sized
// to its content on first show and scrolled to its first columns, so the key columns are in view.
// Once a window manager has framed the window, its frame (title bar and all) is brought onto the
// screen.
void fitWindow(QWidget& window);

// The width that shows a column's title whole, also when the style draws it bold.
int columnTitleWidth(const QHeaderView& header, int logical);

// Where a pop-up of `size` (a button's menu, a box's calendar) opens for the control `anchor`: at its
// lower-left corner where it fits below, else above it, else beside it, within the screen's available
// area; never over the control, where a click meant for the control would land on the pop-up.
QPoint popupPlace(const QWidget& anchor, const QSize& size);

// The same rule for the drop-down lists: a combo box's list opens below the box, or above it where the
// screen ends, never over it (where a click held a moment chooses the item under the pointer). The
// program installs it at its start and the windows' tests in their main; installing it again changes
// nothing.
void installPopupRule();

// Hides a window that may have been shown a moment ago (a progress window whose run ended at once).
// On X11 the window is hidden from the event loop, once the window manager has mapped it and handled
// that map to its end, however late that is: a manager (twm) that gets the withdrawal before maps the
// window all the same, leaving it undrawn over the windows below and taking their clicks, or destroys
// it with its frame, so that it never shows again. Until then the window stays shown to the program
// and takes no input; nothing waits. Elsewhere, and where the manager has iconified it, it is hidden
// at once.
void hideWindow(QWidget& window);

// Whether a hide of hideWindow waits for the window manager.
bool hiding(const QWidget& window);

// Drops a hide that waits for the window manager, so that the window stays for the next run: true
// when there was one. A window is never hidden and shown again while the manager has yet to handle it.
bool takeBackHide(QWidget& window);

} // namespace ui
