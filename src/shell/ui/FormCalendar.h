#pragma once
// "Calendar": the date pick of a query line. A double-click on a day chooses it and closes the
// dialog; closing it otherwise chooses nothing.
#include <QDate>
#include <QDialog>

class QCalendarWidget;

class TFormCalendar : public QDialog {
    Q_OBJECT
public:
    explicit TFormCalendar(QWidget* parent = nullptr);

    void CalendarDblClick(const QDate& date);
    // The chosen day; null when none was chosen.
    QDate chosenDate() const { return chosen_; }

    QCalendarWidget* Calendar;

private:
    QDate chosen_;
};
