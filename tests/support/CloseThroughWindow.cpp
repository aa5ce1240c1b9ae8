#include "CloseThroughWindow.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace testing_support {

bool ExecAndCloseThroughWindow(QDialog& dialog, QAbstractButton* button, CloseBy how,
                               const std::function<void()>& whileOpen)
{
    bool lost = false;
    // Input that Qt dropped leaves the dialog open: it is closed here, and the test told.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, &dialog, [&] {
        if (dialog.isVisible()) {
            lost = true;
            dialog.reject();
        }
    });
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, &dialog, [&] {
        stuck.start(1000);
        if (whileOpen)
            whileOpen();
        QWindow* window = dialog.windowHandle();
        if (!window)
            return;
        if (how == CloseBy::Button && button)
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, button->mapTo(&dialog, button->rect().center()));
        else
            QTest::keyClick(window, Qt::Key_Escape);
    });
    start.start(0);
    dialog.exec();
    return !lost;
}

} // namespace testing_support
