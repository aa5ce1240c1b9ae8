#pragma once
// A dialog whose closeEvent decides whether it closes (asks to save, posts, refuses). Since Qt 6.3 a
// dialog ended by reject() gets no close event, so Esc, or a Cancel wired to reject(), would close
// it past that rule; here reject() of a shown dialog goes through close(), and every way of closing
// (its Close button, Esc, the window manager's close, reject()) meets the same closeEvent. A window
// where Esc does something else takes the key in its own keyPressEvent, as before.
#include <QDialog>

namespace ui {

class ClosingDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    void reject() override;

protected:
    bool event(QEvent* event) override;

private:
    bool inCloseEvent_ = false;
};

} // namespace ui
