#include "WheelRule.h"
#include "ApplicationRule.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusEvent>

namespace ui {

namespace {

bool holdsAValue(const QObject& widget)
{
    return qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget);
}

// Marked on a box the officer chose: clicked, or tabbed into, when it last took the focus.
constexpr const char* Chosen = "kovraWheelChosen";

// Whether the box is chosen after `event`, a click on it or its taking the focus: a click or Tab
// chooses it; a window putting the focus there itself (the first box of a window that opens, a focus
// set by code) does not; the focus coming back from another window or from the box's own drop-down
// leaves it as it was.
bool chosenAfter(const QWidget& box, const QEvent& event)
{
    if (event.type() == QEvent::MouseButtonPress)
        return true;
    switch (static_cast<const QFocusEvent&>(event).reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        return box.property(Chosen).toBool();
    default:
        return false;
    }
}

class WheelRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // A click on the text of a box one may type into lands on the box's own line edit.
        if (type == QEvent::MouseButtonPress && watched->parent() && holdsAValue(*watched->parent()))
            watched = watched->parent();
        if (!holdsAValue(*watched))
            return false;
        auto* box = static_cast<QWidget*>(watched);
        // Qt gives a box of wheel focus the focus before the box sees the wheel, so that a box under a
        // passing wheel would always look chosen: a click or Tab is what chooses one.
        if (type == QEvent::Polish && box->focusPolicy() == Qt::WheelFocus)
            box->setFocusPolicy(Qt::StrongFocus);
        if (type == QEvent::MouseButtonPress || type == QEvent::FocusIn)
            box->setProperty(Chosen, chosenAfter(*box, *event));
        if (type != QEvent::Wheel)
            return false;
        if (box->hasFocus() && box->property(Chosen).toBool())
            return false;
        // Refused here, the wheel goes on to the widgets the box lies in: the page scrolls.
        event->ignore();
        return true;
    }
};

} // namespace

void installWheelRule() { installApplicationRule<WheelRule>(QStringLiteral("WheelRule")); }

} // namespace ui
