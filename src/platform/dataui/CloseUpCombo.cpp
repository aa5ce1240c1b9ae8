#include "platform/dataui/CloseUpCombo.h"

#include <QTimer>

namespace dataui {

CloseUpCombo::CloseUpCombo(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (listOpen_ && index >= 0 && closedUp)
            closedUp(itemText(index));
    });
}

void CloseUpCombo::showPopup()
{
    listOpen_ = true;
    QComboBox::showPopup();
}

void CloseUpCombo::hidePopup()
{
    QComboBox::hidePopup();
    // The pick that closes the list is told after or before the list hides, depending on how it was
    // made (mouse or key); it still counts once the list has gone, until control returns to the loop.
    QTimer::singleShot(0, this, [this] { listOpen_ = false; });
}

} // namespace dataui
