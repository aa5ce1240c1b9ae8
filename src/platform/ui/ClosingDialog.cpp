#include "ClosingDialog.h"

#include <QEvent>
#include <QPointer>

namespace ui {

void ClosingDialog::reject()
{
    // QDialog::closeEvent ends an agreed close with reject(); a hidden dialog has nobody to ask and
    // only takes its result.
    if (inCloseEvent_ || !isVisible()) {
        QDialog::reject();
        return;
    }
    close();
}

bool ClosingDialog::event(QEvent* event)
{
    if (event->type() != QEvent::Close)
        return QDialog::event(event);
    inCloseEvent_ = true;
    const QPointer<ClosingDialog> alive(this);
    const bool handled = QDialog::event(event);
    if (alive)
        inCloseEvent_ = false;
    return handled;
}

} // namespace ui
