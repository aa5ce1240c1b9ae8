#pragma once
// The value pick of a query line: which list (or the calendar) a line's field offers, the statement
// that fills the list and the column whose value the line takes. Employee lists keep only those
// employed in the income year by their pay group's dates.
#include "platform/db/Query.h"
#include "shell/Notices.h"
#include "shell/LookupColumn.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <vector>

namespace shell {

struct ValuePick {
    enum class Kind { None, Calendar, List, PayGroup, EmployeesByNo, EmployeesByName, FundClass, Bank, Code };
    Kind kind = Kind::None;
    QString key;          // the LIST type or the CODE category
    QString resultField;  // the column the line's VALUE takes
};

// The pick for a line's field and value type; Kind::None leaves the value as it is.
ValuePick ValuePickFor(const QString& field, const QString& type);

// The look-up's caption-free columns for the pick.
std::vector<LookupColumn> ValuePickColumns(const ValuePick& pick);

// Sets the pick's statement on `query`, binds and opens it (not for None or Calendar).
bool OpenValuePick(db::Query& query, const ValuePick& pick, const WorkingContext& context);

// The pay-group year filter of the employee lists and the query listing: an employee counts unless
// the last payment lies before the start of the pay group's first period of the year or the hire
// after the end of its last period. A pay group without a first period is named in a notice each time
// it is met; the caller shows them once the rows are filtered.
class PayGroupYearFilter {
public:
    PayGroupYearFilter(db::Connection& conn, const WorkingContext& context);
    bool accepts(const QString& empNo, const QString& payGroup, const QDate& hired, const QDate& lastPayment) const;
    // Over a row with EMP_NO, PAY_GROUP, HIRED_DATE and LAST_PAYMENT_DATE.
    bool accepts(const db::Query& employee) const;
    Notices TakeNotices() { return notices_.Take(); }

private:
    QHash<QString, QDate> starts_;
    QHash<QString, QDate> ends_;
    // Filtering is a read of the rows; naming what it met does not change the filter.
    mutable Notices notices_;
};

} // namespace shell
