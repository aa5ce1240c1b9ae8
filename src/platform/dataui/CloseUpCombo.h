#pragma once
// A code box whose choice is made by closing its drop-down list on an item (or by the caller, from a
// look-up dialog). A closed Qt combo box also "activates" the item that a typed letter or an arrow key
// moves to; where choosing writes rows, the first letters of a code would choose the first employee
// they match, so those moves only show the item and choose nothing.
#include <QComboBox>

#include <functional>

namespace dataui {

class CloseUpCombo : public QComboBox {
public:
    explicit CloseUpCombo(QWidget* parent = nullptr);

    // Called with the item's text when the drop-down list closes on an item the user picked.
    std::function<void(const QString&)> closedUp;

    void showPopup() override;
    void hidePopup() override;

private:
    bool listOpen_ = false;
};

} // namespace dataui
