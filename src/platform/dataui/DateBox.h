#pragma once
// A date box that is not bound to a record (the parameter window's dates, the login's print date).
// The officer types the whole date, read by the rule of the record editors' date box (readDate), or
// picks it in the calendar. A click on a box showing its date selects the whole date, so what is
// typed replaces it wherever the box was clicked; the text is taken when the box is left or Return
// is pressed, and a text that is no date is refused in words while the box shows its earlier date.
// A date typed while its calendar is open is the box's too: the calendar closes and the box reads it.
#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;

namespace dataui {

// A month calendar as the program's windows keep it: on the days a date box reads back (years 0001 to
// 9999), with typed digits never read as a date by the desktop's format; arrows and Page Up/Down move in
// it, and Return or a click takes the day shown.
void keepToReadableDays(QCalendarWidget* calendar);
// The size that shows the calendar's whole month, all six weeks of it.
QSize wholeMonthSize(QCalendarWidget& calendar);

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // A Qt date format, "dd/MM/yyyy" unless told; a two-digit year of it is shown with its century.
    void setDateFormat(const QString& format);
    // Whether the box may be emptied (no date); it may not unless told.
    void setEmptyAllowed(bool allowed) { emptyAllowed_ = allowed; }

    // The date taken; invalid when the box holds none.
    QDate date() const { return date_; }
    // Shows `date` (none when invalid), dropping what was typed; dateChanged when it differs.
    void setDate(const QDate& date);
    // Takes the typed text; false, after saying why, when it is refused (the earlier date stays).
    bool take();

    // Opens the calendar under the box (its button, F4 or Alt+Down), on the box's date or today.
    void showCalendar();
    // The calendar of the box, for its popup and the windows' tests.
    QCalendarWidget* calendar() const { return calendar_; }

signals:
    void dateChanged(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showDate();
    void pick(const QDate& date);

    QString format_ = QStringLiteral("dd/MM/yyyy");
    QDate date_;
    bool emptyAllowed_ = false;
    bool typed_ = false;
    QFrame* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

} // namespace dataui
