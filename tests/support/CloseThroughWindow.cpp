#include "CloseThroughWindow.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace testing_support {

void ClickThroughWindow(QWidget& window, QAbstractButton& button)
{
    if (QWindow* handle = window.windowHandle())
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, button.mapTo(&window, button.rect().center()));
}

void PressEscThroughWindow(QWidget& window)
{
    if (QWindow* handle = window.windowHandle())
        QTest::keyClick(handle, Qt::Key_Escape);
}

void PressReturnThroughWindow(QWidget& window)
{
    if (QWindow* handle = window.windowHandle())
        QTest::keyClick(handle, Qt::Key_Return);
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
        stuck.start(1000);
        if (whileOpen)
            whileOpen();
        if (how == CloseBy::Button && button)
            ClickThroughWindow(dialog, *button);
        else if (how == CloseBy::WindowClose && dialog.windowHandle())
            dialog.windowHandle()->close();
        else
            PressEscThroughWindow(dialog);
    });
    start.start(0);
    dialog.exec();
    return !lost;
}

} // namespace testing_support
