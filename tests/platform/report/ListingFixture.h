#pragma once
// A listing layout shared by the render and output tests: a page header with the page-set
// description, a group per department with its sum and count, one detail line per employee, a page
// footer and a grand-total summary, over rows whose amounts are known in cents.
#include "platform/report/Report.h"

#include <memory>

namespace report_testing {

struct Listing {
    report::MemoryDataSource rows;
    report::Layout layout;
    std::vector<qint64> cents;  // AMOUNT of each row in cents
    QStringList depts;          // DEPT of each row
};

// `rowCount` rows in three departments (40 %, 30 %, 30 %), Letter portrait, margins 6.35 mm.
std::unique_ptr<Listing> makeListing(int rowCount);

// Cents as "#,##0.00" would write them, built without the format library.
QString money(qint64 cents);

} // namespace report_testing
