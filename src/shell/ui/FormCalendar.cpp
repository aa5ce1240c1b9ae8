#include "shell/ui/FormCalendar.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

TFormCalendar::TFormCalendar(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calendar"));
    auto* layout = new QVBoxLayout(this);
    Calendar = new QCalendarWidget(this);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    Calendar->setSelectedDate(QDate::currentDate());
    // Today keeps the look of any other day.
    Calendar->setDateTextFormat(QDate::currentDate(), QTextCharFormat());
    layout->addWidget(Calendar);
    connect(Calendar, &QCalendarWidget::activated, this, &TFormCalendar::CalendarDblClick);
}

void TFormCalendar::CalendarDblClick(const QDate& date)
{
    chosen_ = date;
    accept();
}
