#pragma once
// The print dates a logon may choose, each with what a form's declaration prints for it: dates that
// are not today (a form dated by the clock shows it), and a context without one.
#include <QDate>
#include <QString>

namespace form_test {

struct PrintDateCase {
    const char* name;
    QDate printDate;
    const char* printed;
};

inline const PrintDateCase PrintDateCases[] = {
    {"a date of the income year", QDate(2022, 11, 3), "03/11/2022"},
    {"a leap day of a later year", QDate(2024, 2, 29), "29/02/2024"},
    {"no print date", QDate(), ""},
};

} // namespace form_test
