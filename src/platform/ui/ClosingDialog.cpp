#include "ClosingDialog.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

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
    // A cell or box still being typed in is taken as a click on the Close button takes it: the focus
    // leaves it, so its text reaches the row before the close rule looks at the row. The window
    // manager's close moves no focus of its own.
    const QPointer<QWidget> focused = focusWidget();
    if (focused)
        focused->clearFocus();
    inCloseEvent_ = true;
    const QPointer<ClosingDialog> alive(this);
    const bool handled = QDialog::event(event);
    if (!alive)
        return handled;
    inCloseEvent_ = false;
    // A close refused leaves the officer where they were.
    if (isVisible() && focused)
        focused->setFocus(Qt::OtherFocusReason);
    return handled;
}

} // namespace ui
