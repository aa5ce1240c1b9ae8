#pragma once
// A code box whose choice is made by closing its drop-down list on an item (or by the caller, from a
// look-up dialog), where choosing writes rows. The closed box shows the chosen item and nothing else:
// Qt's letters, arrow keys and wheel would move it to another item without choosing it, so that the
// box named one employee while the window worked on another; here they change nothing. In the open
// list the arrows move the highlight, and typed letters highlight the item whose whole code they
// spell, or nothing: Qt's own search would highlight the next code that begins with the last letter,
// which is another employee's when the typed one is not listed. Return chooses the highlighted item
// and does nothing while none is.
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typeInList(const QString& text);
    void highlightTyped();

    bool listOpen_ = false;
    // What was typed in the open list since it opened or the arrows last moved.
    QString typed_;
};

} // namespace dataui
