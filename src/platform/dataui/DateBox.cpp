#include "platform/dataui/DateBox.h"

#include "platform/dataui/BoundControls.h"
#include "platform/ui/Ui.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace dataui {

DateBox::DateBox(QWidget* parent) : QLineEdit(parent)
{
    QAction* button = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    button->setObjectName(QStringLiteral("calendarButton"));
    button->setToolTip(QStringLiteral("Calendar"));
    connect(button, &QAction::triggered, this, &DateBox::showCalendar);

    popup_ = new QFrame(this, Qt::Popup);
    popup_->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(0, 0, 0, 0);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setObjectName(QStringLiteral("calendar"));
    layout->addWidget(calendar_);
    connect(calendar_, &QCalendarWidget::clicked, this, &DateBox::pick);
    connect(calendar_, &QCalendarWidget::activated, this, &DateBox::pick);

    connect(this, &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(this, &QLineEdit::editingFinished, this, [this] { take(); });
}

void DateBox::setDateFormat(const QString& format)
{
    format_ = format;
    showDate();
}

void DateBox::setDate(const QDate& date)
{
    const QDate shown = date.isValid() ? date : QDate();
    typed_ = false;
    const bool changed = shown != date_;
    date_ = shown;
    showDate();
    if (changed)
        emit dateChanged(date_);
}

bool DateBox::take()
{
    if (!typed_)
        return true;
    // Cleared first: the error box takes the focus, which would take the text again.
    typed_ = false;
    QString error;
    std::optional<QDate> read = readDate(text(), format_, &error);
    if (read && !read->isValid() && !emptyAllowed_) {
        error = QStringLiteral("Please type a date.");
        read.reset();
    }
    if (!read) {
        showDate();
        ui::showError(error);
        return false;
    }
    setDate(*read);
    return true;
}

void DateBox::showDate()
{
    setText(date_.isValid() ? date_.toString(fourDigitYearFormat(format_)) : QString());
}

void DateBox::showCalendar()
{
    if (!take())
        return;
    calendar_->setSelectedDate(date_.isValid() ? date_ : QDate::currentDate());
    // Sized once polished, as its fonts and style give it; under the box, or above it where the
    // screen ends below.
    calendar_->ensurePolished();
    popup_->ensurePolished();
    // The calendar's own size hint leaves its sixth week half cut: room for its navigation bar and seven
    // rows of text (the day names and six weeks) with a little space around each.
    QSize size = calendar_->sizeHint();
    if (const QWidget* bar = calendar_->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar")))
        size.setHeight(std::max(size.height(), bar->sizeHint().height() + 7 * (calendar_->fontMetrics().height() + 6)));
    const int frame = 2 * popup_->frameWidth();
    popup_->resize(size + QSize(frame, frame));
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* shown = screen()) {
        const QRect room = shown->availableGeometry();
        if (at.y() + popup_->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
        at.setX(std::max(room.left(), std::min(at.x(), room.right() - popup_->width())));
    }
    popup_->move(at);
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DateBox::pick(const QDate& date)
{
    popup_->hide();
    setDate(date);
    selectAll();
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_F4 || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    // A refused date keeps the window where it is: Return does not go on to the default button.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !take()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateBox::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // A click on the date shown selects all of it, so that a date typed after it replaces it whole;
    // a click into text being typed places the caret to mend it, and a dragged selection stays.
    if (event->button() == Qt::LeftButton && !typed_ && !hasSelectedText())
        selectAll();
}

} // namespace dataui
