#pragma once
// What the IR8S figures of an income year are made from, read once for all employees: the IR8S
// form's own monthly rows, the payroll's YTDEMPL sums per employee and month, and the EMPBONUS rows
// from the income year up to December of the assessment year. The IR8S file and the IR8S form both
// take their rows from here.
#include "common/Currency.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace db {
class Connection;
}

// The six Section A amounts of one month of one employee.
struct Ir8sMonthAmounts {
    Currency CPFOWWAGE, OWCPFEMPER, OWCPFEMPEE, CPFAWWAGE, AWCPFEMPER, AWCPFEMPEE;

    // The amount column of that name (case-insensitive); null for any other name.
    const Currency* Column(const QString& column) const;
};

// One IR8S row of one employee and month.
struct Ir8sMonthRow : Ir8sMonthAmounts {
    QString EMPCODE;
    QString PERIOD;
};

struct EmployeeBonusRow {
    QString EMPCODE;
    QString PERIOD;
    QString CYCLE;
    Currency BONUS;
    QString BONUSP; // "T": the bonus is already in its month's additional wages (the IR8S form's rule)
};

class Ir8sSourceRows {
public:
    // Reads the rows of the income year (periods year + "01" to year + "12") and the bonuses up to
    // assessmentYear + "12". False with `error` when a table cannot be read; the set is then empty.
    bool Load(db::Connection& conn, const QString& incomeYear, const QString& assessmentYear, QString* error);
    // The same rows of the listed employees alone (numbers as the employee table has them), for a run
    // that prints a few employees' forms of a large company. A long list, or a number outside ASCII
    // (whose case the database would fold otherwise than the figures do), reads every employee's rows.
    bool Load(db::Connection& conn, const QString& incomeYear, const QString& assessmentYear,
              const QStringList& employees, QString* error);

    // The employee's IR8S row of the period, or null.
    const Ir8sMonthRow* Ir8sRow(const QString& empNo, const QString& period) const;
    // Whether the employee has an IR8S row for January of the year: the figures then come from IR8S.
    bool HasIr8sJanuary(const QString& empNo) const;
    // The employee's YTDEMPL sums of the period, or null. The employee number is compared without
    // regard to case.
    const Ir8sMonthAmounts* YtdSums(const QString& empNo, const QString& period) const;
    // The employee's EMPBONUS rows in period (then cycle) order.
    const std::vector<EmployeeBonusRow>& Bonuses(const QString& empNo) const;

    const QString& IncomeYear() const { return year_; }

private:
    bool LoadRows(db::Connection& conn, const QString& incomeYear, const QString& assessmentYear,
                  const QStringList* employees, QString* error);

    using MonthKey = std::pair<QString, QString>;
    QString year_;
    // A month of the YTDEMPL sums: its period is the place of its text in periods_, which the months
    // of all employees share.
    struct YtdMonth {
        Ir8sMonthAmounts amounts;
        int period = 0;
    };
    std::map<MonthKey, Ir8sMonthRow> ir8s_;
    // By employee number upper-cased, each employee's months in a short list: the rows are many.
    QHash<QString, std::vector<YtdMonth>> ytd_;
    std::vector<QString> periods_;
    QHash<QString, std::vector<EmployeeBonusRow>> bonuses_;
};
