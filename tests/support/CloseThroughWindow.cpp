/*
 * Sends mouse, key, wheel and close input to the QWindow behind a top-level widget, so that Qt
 * itself picks the receiving control. Clicks map a point of the control into the window's
 * coordinates; keys carry no target and go where the focus is, so a click or a focus change comes
 * first. With no window handle the input helpers send nothing and report nothing.
 * ExecAndCloseThroughWindow works inside a dialog's exec() by two timers, one that acts and one
 * that ends a dialog left open.
 */
#include "CloseThroughWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <qpa/qwindowsysteminterface.h>

namespace testing_support {

bool ShowActive(QWidget& window)
{
    window.show();
    const bool exposed = QTest::qWaitForWindowExposed(&window);
    QApplication::setActiveWindow(&window);
    return exposed;
}

void ClickThroughWindow(QWidget& window, QWidget& control)
{
    ClickThroughWindow(window, control, control.rect().center());
}

void ClickThroughWindow(QWidget& window, QWidget& control, const QPoint& at)
{
    if (QWindow* handle = window.windowHandle())
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, control.mapTo(&window, at));
}

void TypeAtTheStartThroughWindow(QWidget& window, QWidget& box, const QString& text)
{
    ClickThroughWindow(window, box, QPoint(box.contentsRect().left() + 6, box.height() / 2));
    TypeThroughWindow(window, text);
}

void PressEscThroughWindow(QWidget& window)
{
    if (QWindow* handle = window.windowHandle())
        QTest::keyClick(handle, Qt::Key_Escape);
}

void PressReturnThroughWindow(QWidget& window)
{
    PressKeyThroughWindow(window, Qt::Key_Return);
}

void PressKeyThroughWindow(QWidget& window, int key)
{
    if (QWindow* handle = window.windowHandle())
        QTest::keyClick(handle, Qt::Key(key));
}

void TypeThroughWindow(QWidget& window, const QString& text)
{
    if (QWindow* handle = window.windowHandle()) {
        // toLatin1() gives 0 for a character outside Latin-1, so `text` has to keep to that set.
        for (const QChar c : text)
            QTest::keyClick(handle, c.toLatin1());
    }
}

void TurnWheelThroughWindow(QWidget& window, QWidget& control, int notches)
{
    QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    const QPoint at = control.rect().center();
    // One notch a turn, as a mouse sends it; Qt gives the focus by the wheel as it does for the
    // window system's own.
    for (int i = 0; i < std::abs(notches); ++i) {
        // The sign picks the direction and the count the number of events: 3 sends three of -120,
        // -2 sends two of +120, 0 sends none.
        QWindowSystemInterface::handleWheelEvent(handle, control.mapTo(&window, at), control.mapToGlobal(at), QPoint(),
                                                 QPoint(0, notches > 0 ? -120 : 120));
        QWindowSystemInterface::flushWindowSystemEvents();
    }
}

void CloseThroughWindow(QWidget& window, QAbstractButton* button, CloseBy how)
{
    // Esc is also the fallback: CloseBy::Button with a null `button` ends there, as does
    // CloseBy::WindowClose without a window handle.
    if (how == CloseBy::Button && button)
        ClickThroughWindow(window, *button);
    else if (how == CloseBy::WindowClose && window.windowHandle())
        window.windowHandle()->close();
    else
        PressEscThroughWindow(window);
}

void TypeIntoCellThroughWindow(QAbstractItemView& grid, const QModelIndex& index, const QString& text, bool confirm)
{
    QWidget* window = grid.window();
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    // Scrolling comes before the rectangle is read: the centre of a cell out of view would lie
    // outside the viewport and the click would miss it.
    grid.scrollTo(index);
    // visualRect() is in the viewport's coordinates, so the mapping starts there; starting from
    // the grid would be off by its headers and frame.
    const QPoint cell = grid.viewport()->mapTo(window, grid.visualRect(index).center());
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, cell);
    TypeThroughWindow(*window, text);
    if (confirm)
        PressReturnThroughWindow(*window);
}

bool ExecAndCloseThroughWindow(QDialog& dialog, QAbstractButton* button, CloseBy how,
                               const std::function<void()>& whileOpen)
{
    bool lost = false;
    // Input that Qt dropped or the dialog refused leaves it open: it is ended here, past any refusal
    // of its own, and the test told.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, &dialog, [&] {
        if (dialog.isVisible()) {
            lost = true;
            dialog.done(QDialog::Rejected);
        }
    });
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, &dialog, [&] {
        // The second counts from before `whileOpen`, so a `whileOpen` that runs an event loop of
        // its own can have the dialog ended under it.
        stuck.start(1000);
        if (whileOpen)
            whileOpen();
        CloseThroughWindow(dialog, button, how);
    });
    // Started before exec(), which blocks until the dialog ends; the zero timeout is delivered by
    // the loop that exec() runs.
    start.start(0);
    dialog.exec();
    return !lost;
}

} // namespace testing_support
