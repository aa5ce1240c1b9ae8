#pragma once
// Reading what the CPF modules compute from: the rate tables, the user's employees with their months
// of the income year, every employee record of the company with its months (for shared CPF
// accounts), and the user's work rows. Each is one statement over the whole employee set.
#include "CpfMerge.h"
#include "CpfYear.h"
#include "shell/WorkingContext.h"

#include <QString>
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

// Months of many employees in a few large blocks, each employee's months together: one allocation
// per block instead of one per employee. Months added stay where they are until the list is freed.
class CpfMonthBlocks {
public:
    // Moves the months into the list; returns where they now are.
    std::span<CpfMonth> add(std::span<CpfMonth> months);

private:
    std::vector<std::vector<CpfMonth>> blocks_;  // each filled only up to its reserved size
};

// One employee with the year's months and, once computed, the year's figures (a row of the current
// module's wwQuery1): no figures when the employee's data was incomplete (the message list says what
// is missing).
struct CpfMaxRow {
    CpfEmployee employee;
    std::span<const CpfMonth> months;  // in period order, within the blocks of the set read
    std::optional<CpfYearFigures> figures;
};

// Employees with their months of the year, the months held in blocks. The rows are read as the
// module keeps them, so they are not copied after the read.
struct CpfEmployeeSet {
    std::vector<CpfMaxRow> rows;
    CpfMonthBlocks blocks;
};

// All rows of CPF, CPFNEW and CPFNEW2 in their index order.
bool LoadCpfRateTables(db::Connection& conn, CpfRateTables& rates, QString* error);

// The selected employees with pay-to-date rows in the income year, in EMP_NO order, with their EMPVOL
// rates of the year. Months come from YTDEMPL, or from the user's work rows when `fromWorkRows`
// (then only employees that have work rows are returned).
bool LoadSelectedCpfEmployees(db::Connection& conn, const CpfSelection& selection, bool fromWorkRows,
                              std::vector<CpfEmployeeYear>& employees, QString* error);
// The same, the months in one list.
bool LoadCpfEmployeeSet(db::Connection& conn, const CpfSelection& selection, bool fromWorkRows, CpfEmployeeSet& set,
                        QString* error);

// Every employee record of the company with its months of the income year from YTDEMPL: the other
// records of a shared account are not limited to the user's selection.
bool LoadCompanyAccountRecords(db::Connection& conn, int incomeYear, std::vector<CpfAccountRecord>& records,
                               QString* error);
