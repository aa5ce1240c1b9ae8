#include "DefaultButton.h"
#include "ApplicationRule.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

namespace ui {

namespace {

bool isStockDialog(const QWidget& window)
{
    static const char* const stock[] = {"QMessageBox",   "QFileDialog",         "QInputDialog",     "QColorDialog",
                                        "QFontDialog",   "QProgressDialog",     "QErrorMessage",    "QWizard",
                                        "QPageSetupDialog", "QAbstractPrintDialog", "QPrintPreviewDialog"};
    return std::any_of(std::begin(stock), std::end(stock), [&](const char* name) { return window.inherits(name); });
}

// The program's dialog that `widget` lies in, or null.
QDialog* ruledDialog(const QWidget& widget)
{
    auto* dialog = qobject_cast<QDialog*>(widget.window());
    return dialog && !isStockDialog(*dialog) ? dialog : nullptr;
}

bool isPlainWindow(const QWidget& window) { return !qobject_cast<const QDialog*>(&window); }

// Qt's auto-default moves a window's default mark with the focus: in a dialog onto a button nobody
// marked (and, as the dialog shows, onto its first button), outside a dialog off the marked button
// once a click gave it the focus and the focus moved on. So no button of the rule's windows is
// auto-default but a dialog's marked one, which its dialog keeps marked.
void keepDefaultAsMarked(QPushButton& button)
{
    const bool dialogsMarked = button.isDefault() && !isPlainWindow(*button.window());
    if (button.autoDefault() && !dialogsMarked)
        button.setAutoDefault(false);
}

bool isReturn(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QPushButton* markedDefault(const QWidget& window)
{
    const auto buttons = window.findChildren<QPushButton*>();
    const auto it = std::find_if(buttons.begin(), buttons.end(),
                                 [](const QPushButton* b) { return b->isDefault() && b->isVisible(); });
    return it == buttons.end() ? nullptr : *it;
}

bool pressFor(QWidget& receiver, const QKeyEvent& key)
{
    if (!isReturn(key) || isStockDialog(*receiver.window()))
        return false;
    // A focused button that is not the default would otherwise pass Return on to the window's
    // default button.
    if (auto* button = qobject_cast<QPushButton*>(&receiver); button && !button->autoDefault()) {
        if (button->isEnabled())
            button->click();
        return true;
    }
    // A dialog presses its marked default itself; a plain window does not, so Return that no control
    // took reaches the window and presses its marked default here.
    if (receiver.isWindow() && isPlainWindow(receiver)) {
        QPushButton* button = markedDefault(receiver);
        if (!button)
            return false;
        if (button->isEnabled())
            button->click();
        return true;
    }
    return false;
}

class DefaultButtonRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // A button as it comes into a window, also into one already shown.
            if (auto* button = qobject_cast<QPushButton*>(watched);
                button && (ruledDialog(*button) || isPlainWindow(*button->window())))
                keepDefaultAsMarked(*button);
            break;
        case QEvent::Show:
            // A dialog as it shows, before Qt picks a default; a button box marks its accept button
            // default before this, and that one stays.
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow() && ruledDialog(*dialog))
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    keepDefaultAsMarked(*button);
            break;
        case QEvent::KeyPress:
            if (watched->isWidgetType())
                return pressFor(*static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void installDefaultButtonRule() { installApplicationRule<DefaultButtonRule>(QStringLiteral("DefaultButtonRule")); }

} // namespace ui
