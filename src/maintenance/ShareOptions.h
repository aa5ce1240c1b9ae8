#pragma once
// The Appendix 8B share-option rows (APPD8B): the gain computation of a row, the blank groups of 13
// rows, the list's deletion and the recalculation.
#include "common/Currency.h"
#include "common/RunFeedback.h"
#include "common/RunResult.h"
#include "shell/WorkingContext.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Connection;
class Query;
class RecordSet;
}

namespace maintenance {

// The list "Stock Option Data": one line per employee and company code of the year's rows, over the
// user's employees, ordered by employee number.
bool OpenShareList(db::Query& query, const shell::WorkingContext& context);

struct ShareEmployee {
    QString empNo;
    QString name;
};
// The entry form's employees: the user's employees paid in or after the year's start (or never),
// with rows of the year (`withRows`) or without any (a new employee), employed in the year.
QList<ShareEmployee> ShareEmployees(db::Connection& connection, const shell::WorkingContext& context, bool withRows,
                                    QString* error = nullptr);
// The statement of that list before the employed-in-year check, with the look-up's columns EMP_NO,
// EMP_NAME, LAST_PAYMENT_DATE, TERMINATION_DATE and HIRED_DATE; IsShareEmployee is the check.
void PrepareShareEmployeeQuery(db::Query& query, const shell::WorkingContext& context, bool withRows);
bool IsShareEmployee(const db::Query& query, const shell::WorkingContext& context);

// The plan-line kinds of a group, in the order of its rows (three of each, then the remark row).
QStringList SharePlanKinds();
inline const QString kRemarkKind = QStringLiteral("REM");

// cents((minuend - subtrahend) x shares): the prices taken at five decimals (half away from zero),
// the exact product rounded to four decimals (ties to even) and then cut toward zero to cents.
// Nothing when the amount does not fit a currency value.
std::optional<Currency> ShareCents(double minuend, double subtrahend, double shares);

struct ShareAmounts {
    QString exemptColumn;  // "EESOP", "CSOP" or "ERIS"; empty for "A_ESOP"
    Currency exempt;
    Currency grossNqte;
    Currency grossSog;
    // Set when an amount does not fit a currency value: nothing above may be stored then.
    QString error;
};

// The amounts of a plan line from its stored prices and shares; nothing for "REM" and unknown kinds.
std::optional<ShareAmounts> ComputeShareAmounts(const QString& type, double price, double marketAtGrant,
                                                double marketAtExercise, double shares);

// Before a row is stored: the prices rounded to five decimals and the amounts computed by its kind.
// "Invalid Blank Share Type!" (and nothing changed) for shares without a share type.
QString ComputeShareRow(db::RecordSet& row);
// The same on the values a row is about to receive, by column, for a row of that TYPE.
QString ComputeShareValues(const QString& type, QVariantMap& values);

// Values a new row of a group receives beyond its key, and the warnings met while finding them.
struct ShareRowDefaults {
    QString rcbNo;
    QString companyName;
    QString companyCode;
    QStringList warnings;
};
// With "Populate RCB No": the year's PAYPARA1 company, in multi-company mode the selected PAYPARA2
// company; "Unable to locate Company!" and "<code> RCB Company is empty!" are the warnings.
ShareRowDefaults ShareDefaults(db::Connection& connection, const shell::WorkingContext& context, bool populateRcb);

// The 13 rows of a group (employee, year, page number), stored in their order, all or none.
RunResult AppendBlankShareRows(db::Connection& connection, const QString& empNo, const QString& year, int groupId,
                               const ShareRowDefaults& defaults);

// Whether the group already has its "A_ESOP" rows ("&New" adds nothing then).
bool ShareGroupExists(db::Connection& connection, const QString& empNo, const QString& year, int groupId);

// "&New": the group's 13 rows unless it has its "A_ESOP" rows, the look and the rows under one write
// lock, so that a group another user made meanwhile (or before a New that met a lock is tried
// again) is not made twice.
RunResult NewShareGroupRows(db::Connection& connection, const QString& empNo, const QString& year, int groupId,
                            const ShareRowDefaults& defaults);

// Every row of the group, remark row included, in one transaction.
RunResult DeleteShareGroup(db::Connection& connection, const QString& empNo, const QString& year, int groupId);

// The list's "&Delete": every row of the year of the employees, all companies, in one transaction.
RunResult DeleteYearShares(db::Connection& connection, const QString& year, const QStringList& empNos);

// The list's "&Recalculate": every plan row of pages 1 to 30 of the employees stored again with its
// amounts recomputed, in one transaction; "Process Recalculation Done !" is the caller's to show.
RunResult RecalculateShares(db::Connection& connection, const QString& year, const QString& companyCode,
                            const QStringList& empNos, RunFeedback& feedback);

} // namespace maintenance
