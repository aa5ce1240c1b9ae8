#pragma once
// The per-employee CPF set-up the recalculation reads: the actual fund class (EMPLOYEE.CATEGORY,
// used in place of the paid class FUND_LEVY when not empty) and the voluntary CPF rates per period
// (EMPVOL, percent, seeded from the employee record's standing rates). Every change is one
// transaction; a database error rolls it back and is returned with the driver's message.
#include "common/Currency.h"
#include "common/RunResult.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace setup {

// One employee of the fund class list.
struct FundClassEmployee {
    QString EMP_NO;
    QString EMP_NAME;
    QDate HIRED_DATE;
    QDate TERMINATION_DATE;
    QString FUND_LEVY;
    QString CATEGORY;
};

// A class of the year's FW_LEVY list.
struct FundClass {
    QString CLASS;
    QString DESC;
    QString CATEGORY;
};

// The employees the user may see (access filter, not the selection) still employed on or after
// 1 January of the income year, with one of the twelve CPF fund classes, by number.
std::optional<std::vector<FundClassEmployee>> FundClassEmployees(db::Connection& conn,
                                                                 const shell::WorkingContext& context, QString* error);
// The classes of the income year.
std::optional<std::vector<FundClass>> FundClassesOfYear(db::Connection& conn, const QString& year, QString* error);

inline const char* const InvalidClassCodeText = "Invalid Class Code !";

// Stores the employee's actual class: one of the year's classes, or empty to clear it. Another value
// fails with "Invalid Class Code !" and stores nothing.
RunResult StoreFundClass(db::Connection& conn, const QString& year, const QString& empNo, const QString& category);

// The 24 periods of the voluntary year: the income year's months and the next year's.
QStringList VoluntaryPeriods(const QString& incomeYear);

// One employee of the voluntary set-up's list.
struct VoluntaryEmployee {
    QString EMP_NO;
    QString EMP_NAME;
    Currency ER_VOLNTRY_FUND;
    Currency EE_VOLNTRY_FUND;
    QString PAY_GROUP;
    QDate HIRED_DATE;
    QDate TERMINATION_DATE;
    QDate LAST_PAYMENT_DATE;
};

struct VoluntaryEmployeeQuery {
    // The rebuilt list (entering a look-up): only employees paid on or after 1 January of the year,
    // with standing rates when `contributorsOnly`, ordered by name or number.
    bool rebuilt = false;
    bool contributorsOnly = false;
    bool byName = false;
};

// The user's employees (access and selection filters).
std::optional<std::vector<VoluntaryEmployee>> VoluntaryEmployees(db::Connection& conn,
                                                                 const shell::WorkingContext& context,
                                                                 const VoluntaryEmployeeQuery& how, QString* error);

// One EMPVOL row: rates in percent.
struct PeriodVoluntaryRates {
    QString PERIOD;
    Currency EE_VOL;
    Currency ER_VOL;
};

// The employee's rows of the 24 periods, in period order.
std::optional<std::vector<PeriodVoluntaryRates>> VoluntaryRatesOf(db::Connection& conn, const QString& incomeYear,
                                                            const QString& empNo, QString* error);
inline const char* const InvalidVoluntaryRateText = "Voluntary rate must be from 0 to 100 % !";

// Changes the rates of one existing row. A rate below 0 or above 100 fails with
// "Voluntary rate must be from 0 to 100 % !" and stores nothing.
RunResult StoreVoluntaryRates(db::Connection& conn, const QString& empNo, const PeriodVoluntaryRates& rates);

// "Add": appends the missing periods of the 24 with the employee's standing rates; rows already
// there keep theirs. A standing rate outside 0 to 100 fails, naming the employee, and stores nothing.
RunResult SeedVoluntaryPeriods(db::Connection& conn, const QString& incomeYear, const QString& empNo);
// "Delete": the employee's rows of the 24 periods; rows of other periods stay.
RunResult DeleteVoluntaryPeriods(db::Connection& conn, const QString& incomeYear, const QString& empNo);

struct [[nodiscard]] AddAllResult : RunResult {
    int Seeded = 0;
    int Skipped = 0;
};

// "&Add All": every employee the user may see (access filter, not the selection) with a standing
// rate gets the 24 periods anew at the standing rates, unless the last payment precedes the start
// of the pay group's January or the hire follows the end of its December (the employee's own pay
// group, else "STD", else 1 January and 31 December). One transaction: a standing rate outside 0 to
// 100 fails it, naming the employee.
AddAllResult UpdateAllVolEmp(db::Connection& conn, const shell::WorkingContext& context);

} // namespace setup
