#include "WheelRule.h"
#include "ApplicationRule.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>

namespace ui {

namespace {

bool holdsAValue(const QObject& widget)
{
    return qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget);
}

class WheelRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!holdsAValue(*watched))
            return false;
        auto* box = static_cast<QWidget*>(watched);
        // Qt gives a box of wheel focus the focus before the box sees the wheel, so that a box under a
        // passing wheel would always look chosen: a click or Tab is what chooses one.
        if (event->type() == QEvent::Polish && box->focusPolicy() == Qt::WheelFocus)
            box->setFocusPolicy(Qt::StrongFocus);
        if (event->type() != QEvent::Wheel || box->hasFocus())
            return false;
        // Refused here, the wheel goes on to the widgets the box lies in: the page scrolls.
        event->ignore();
        return true;
    }
};

} // namespace

void installWheelRule() { installApplicationRule<WheelRule>(QStringLiteral("WheelRule")); }

} // namespace ui
