#pragma once
// Reading what the CPF modules compute from: the rate tables, the user's employees with their months
// of the income year, every employee record of the company with its months (for shared CPF
// accounts), and the user's work rows. Each is one pass over the whole employee set (an employee
// whose pay rows lie apart in the table is read again alone).
#include "CpfMerge.h"
#include "CpfYear.h"
#include "shell/WorkingContext.h"

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace db {
class Connection;
}

// Which employees a CPF module works on: the user's employees of the working context (with the
// hide-wage filter when `hideWage`), optionally one employee.
struct CpfSelection {
    shell::WorkingContext context;
    int incomeYear = 0;
    bool hideWage = false;
    QString empNo;            // empty: every selected employee
};

struct CpfEmployeeYear {
    CpfEmployee employee;
    std::vector<CpfMonth> months;  // in period order
};

// One employee and, once computed, the year's figures (a row of the current module's wwQuery1): no
// figures when the employee's data was incomplete (`issues` says what is missing). The months are
// not kept: what is needed of them later is taken while they are read.
struct CpfMaxRow {
    CpfEmployee employee;
    std::optional<CpfYearFigures> figures;
    QList<EngineIssue> issues;
    QString awPeriod;  // FindAwPeriod of the employee's months
};

// All rows of CPF, CPFNEW and CPFNEW2 in their index order.
bool LoadCpfRateTables(db::Connection& conn, CpfRateTables& rates, QString* error);

// The selected employees with pay-to-date rows in the income year, in EMP_NO order, with their EMPVOL
// rates of the year. Months come from YTDEMPL, or from the user's work rows when `fromWorkRows`
// (then only employees that have work rows are returned).
bool LoadSelectedCpfEmployees(db::Connection& conn, const CpfSelection& selection, bool fromWorkRows,
                              std::vector<CpfEmployeeYear>& employees, QString* error);

// The same employees into `rows` (CpfEmployeeYear or CpfMaxRow), each employee's months handed to
// `use` as they are read (in period order, one a period) instead of kept: a year of every employee's
// months is never held at once. The rows of an employee not stored together are handed again, all of
// them, once the others are read, so `use` keeps what its last call gave.
template <typename Row>
bool ReadCpfEmployeeMonths(db::Connection& conn, const CpfSelection& selection, bool fromWorkRows,
                           std::vector<Row>& rows, const std::function<void(Row&, std::span<const CpfMonth>)>& use,
                           QString* error);

// Every employee record of the company with its months of the income year from YTDEMPL: the other
// records of a shared account are not limited to the user's selection.
bool LoadCompanyAccountRecords(db::Connection& conn, int incomeYear, std::vector<CpfAccountRecord>& records,
                               QString* error);
