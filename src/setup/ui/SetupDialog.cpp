#include "setup/ui/SetupDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

void SetupDialog::watchGridKeys(QWidget* grid)
{
    grid_ = grid;
    grid->installEventFilter(this);
}

bool SetupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F4) {
            gridDeleteKey();
            return true;
        }
        if (key == Qt::Key_Insert) {
            gridInsertKey();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SetupDialog::closeEvent(QCloseEvent* event)
{
    if (closing_ || FormCloseQuery()) {
        closing_ = true;
        event->accept();
        QDialog::reject();
    } else {
        event->ignore();
    }
}

void SetupDialog::reject()
{
    if (closing_ || FormCloseQuery()) {
        closing_ = true;
        QDialog::reject();
    }
}
