#include "platform/dataui/DateBox.h"

#include "platform/dataui/BoundControls.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowFit.h"

#include <QAction>
#include <QCoreApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace dataui {

namespace {

const QDate firstReadable(1, 1, 1);
const QDate lastReadable(9999, 12, 31);

} // namespace

void keepToReadableDays(QCalendarWidget* calendar)
{
    calendar->setDateEditEnabled(false);
    calendar->setDateRange(firstReadable, lastReadable);
}

QSize wholeMonthSize(QCalendarWidget& calendar)
{
    // Sized once polished, as its fonts and style give it. Its own size hint leaves the sixth week half
    // cut: room for its navigation bar and seven rows of text (the day names and six weeks) with a little
    // space around each.
    calendar.ensurePolished();
    QSize size = calendar.sizeHint();
    if (const QWidget* bar = calendar.findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar")))
        size.setHeight(std::max(size.height(), bar->sizeHint().height() + 7 * (calendar.fontMetrics().height() + 6)));
    return size;
}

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
    keepToReadableDays(calendar_);
    // Keys reach the calendar's day grid, its focus proxy.
    (calendar_->focusProxy() ? calendar_->focusProxy() : calendar_)->installEventFilter(this);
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
    popup_->ensurePolished();
    const int frame = 2 * popup_->frameWidth();
    popup_->resize(wholeMonthSize(*calendar_) + QSize(frame, frame));
    popup_->move(ui::popupPlace(*this, popup_->size()));
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DateBox::pick(const QDate& date)
{
    popup_->hide();
    if (date < firstReadable || date > lastReadable) {
        ui::showError(QStringLiteral("'%1' is not a valid date.").arg(date.toString(fourDigitYearFormat(format_))));
        return;
    }
    setDate(date);
    selectAll();
}

bool DateBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QLineEdit::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (popup_->isVisible()) {
        const QString text = key->text();
        const bool typing = !text.isEmpty() && text.at(0).isPrint() &&
                            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!typing)
            return false;
        // A date typed into the open calendar replaces the box's date and is read whole by the box's rule
        // when taken, as if typed into the box.
        popup_->hide();
        setFocus(Qt::PopupFocusReason);
        clear();
        typed_ = true;
    }
    // Keys still on their way to the closed calendar are the box's, so that a Return typed after a date
    // takes the date typed, not the day the calendar shows.
    QCoreApplication::sendEvent(this, key);
    return true;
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
