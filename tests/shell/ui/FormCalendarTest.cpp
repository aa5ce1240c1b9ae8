#include "shell/ui/FormCalendar.h"

#include "platform/dataui/DateBox.h"
#include "support/CloseThroughWindow.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The query line's calendar takes the day it shows: digits typed into it are no date of the desktop's
// format, and only its own keys move it.
TEST(FormCalendarTest, ReturnTakesTheDayShownWhateverDigitsWereTyped)
{
    struct Case {
        std::vector<int> keys;
        const char* typed;
        int monthsMoved;
        int daysMoved;
    };
    const std::array<Case, 3> cases{{
        {{}, "15/03/2022", 0, 0},
        {{Qt::Key_PageUp}, "4/1/2023", -1, 0},
        {{Qt::Key_Left, Qt::Key_Left}, "", 0, -2},
    }};
    for (const Case& c : cases) {
        TFormCalendar calendar;
        const QDate shown = calendar.Calendar->selectedDate();
        ASSERT_TRUE(testing_support::ShowActive(calendar));
        for (int key : c.keys)
            testing_support::PressKeyThroughWindow(calendar, key);
        testing_support::TypeThroughWindow(calendar, QString::fromLatin1(c.typed));
        testing_support::PressReturnThroughWindow(calendar);
        EXPECT_EQ(calendar.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(calendar.chosenDate().toString(Qt::ISODate).toStdString(),
                  shown.addMonths(c.monthsMoved).addDays(c.daysMoved).toString(Qt::ISODate).toStdString())
            << c.typed;
    }
}

// Whether every day of the month grid (six weeks) lies whole in the calendar's view.
bool ShowsTheWholeMonth(QCalendarWidget& calendar)
{
    auto* view = calendar.findChild<QTableView*>();
    if (!view || !view->model())
        return false;
    const QAbstractItemModel& days = *view->model();
    const QModelIndex last = days.index(days.rowCount() - 1, days.columnCount() - 1);
    return view->viewport()->rect().contains(view->visualRect(last));
}

// A month shows all six of its weeks, in the query line's calendar and in a date box's.
TEST(FormCalendarTest, EveryCalendarShowsItsSixthWeekWhole)
{
    TFormCalendar query;
    // A month that spans six weeks.
    query.Calendar->setSelectedDate(QDate(2022, 10, 1));
    ASSERT_TRUE(testing_support::ShowActive(query));
    EXPECT_TRUE(ShowsTheWholeMonth(*query.Calendar));

    QDialog host;
    auto* box = new dataui::DateBox(&host);
    (new QVBoxLayout(&host))->addWidget(box);
    box->setDate(QDate(2022, 10, 1));
    ASSERT_TRUE(testing_support::ShowActive(host));
    testing_support::ClickThroughWindow(host, *box);
    testing_support::PressKeyThroughWindow(host, Qt::Key_F4);
    ASSERT_TRUE(box->calendar()->isVisible());
    EXPECT_TRUE(ShowsTheWholeMonth(*box->calendar()));
}

} // namespace
