#include "platform/dataui/CloseUpCombo.h"

#include <QAbstractItemView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

namespace dataui {

namespace {

bool withCommandModifier(const QKeyEvent& key)
{
    return key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool movesInList(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

CloseUpCombo::CloseUpCombo(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (listOpen_ && index >= 0 && closedUp)
            closedUp(itemText(index));
    });
    // Before the list's own handling (the filter installed last runs first), so that Qt's search never
    // sees a typed letter.
    view()->installEventFilter(this);
}

void CloseUpCombo::showPopup()
{
    listOpen_ = true;
    typed_.clear();
    QComboBox::showPopup();
}

void CloseUpCombo::hidePopup()
{
    QComboBox::hidePopup();
    // The pick that closes the list is told after or before the list hides, depending on how it was
    // made (mouse or key); it still counts once the list has gone, until control returns to the loop.
    QTimer::singleShot(0, this, [this] { listOpen_ = false; });
}

void CloseUpCombo::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool opensList = ((key == Qt::Key_Up || key == Qt::Key_Down) && (event->modifiers() & Qt::AltModifier))
                           || key == Qt::Key_F4 || key == Qt::Key_Space;
    if (isEditable() || opensList || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if (movesInList(key)) {
        event->accept();
        return;
    }
    if (!event->text().isEmpty()) {
        // A letter is taken here; a shortcut goes on to the window.
        if (withCommandModifier(*event))
            event->ignore();
        else
            event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CloseUpCombo::wheelEvent(QWheelEvent* event)
{
    if (isEditable())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void CloseUpCombo::inputMethodEvent(QInputMethodEvent* event)
{
    if (isEditable())
        QComboBox::inputMethodEvent(event);
    else
        event->accept();
}

bool CloseUpCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view() || event->type() != QEvent::KeyPress)
        return QComboBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (movesInList(key->key())) {
        typed_.clear();
        return false;
    }
    if (key->key() == Qt::Key_Backspace && !withCommandModifier(*key)) {
        typed_.chop(1);
        highlightTyped();
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || withCommandModifier(*key) || !text.at(0).isPrint())
        return false;
    typeInList(text);
    return true;
}

void CloseUpCombo::typeInList(const QString& text)
{
    const auto startsSomeCode = [this](const QString& prefix) {
        for (int i = 0; i < count(); ++i)
            if (itemText(i).trimmed().startsWith(prefix, Qt::CaseInsensitive))
                return true;
        return false;
    };
    // A letter that cannot go on the code typed so far starts a new one, so that a wrong code need not
    // be rubbed out letter by letter.
    if (!startsSomeCode(typed_ + text) && startsSomeCode(text))
        typed_ = text;
    else
        typed_ += text;
    highlightTyped();
}

void CloseUpCombo::highlightTyped()
{
    QAbstractItemView* list = view();
    for (int i = 0; i < count(); ++i) {
        if (!typed_.isEmpty() && itemText(i).trimmed().compare(typed_, Qt::CaseInsensitive) == 0) {
            const QModelIndex item = model()->index(i, modelColumn(), rootModelIndex());
            list->setCurrentIndex(item);
            list->scrollTo(item);
            return;
        }
    }
    list->selectionModel()->clearCurrentIndex();
    list->clearSelection();
}

} // namespace dataui
