/*
 * Shows a month calendar and keeps the day that the user activates, which the caller reads after
 * the dialog closes.
 */
#include "shell/ui/FormCalendar.h"

#include "platform/dataui/DateBox.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

TFormCalendar::TFormCalendar(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calendar"));
    auto* layout = new QVBoxLayout(this);
    Calendar = new QCalendarWidget(this);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    dataui::keepToReadableDays(Calendar);
    Calendar->setSelectedDate(QDate::currentDate());
    // Today keeps the look of any other day.
    Calendar->setDateTextFormat(QDate::currentDate(), QTextCharFormat());
    // Measured after the week-number column is switched on, as that column takes up width too.
    Calendar->setMinimumSize(dataui::wholeMonthSize(*Calendar));
    layout->addWidget(Calendar);
    // Qt sends activated for Enter on the selected day as well as for a double-click.
    connect(Calendar, &QCalendarWidget::activated, this, &TFormCalendar::CalendarDblClick);
}

void TFormCalendar::CalendarDblClick(const QDate& date)
{
    chosen_ = date;
    accept();
}
