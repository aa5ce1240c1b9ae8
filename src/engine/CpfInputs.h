#pragma once
// Reading what the CPF modules compute from: the rate tables, the user's employees with their months
// of the income year, every employee record of the company with its months (for shared CPF
// accounts), and the user's work rows. Each is one statement over the whole employee set.
#include "CpfMerge.h"
#include "CpfYear.h"
#include "shell/WorkingContext.h"

#include <QString>
#include <map>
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

// Employees with their months of the year, the months held in blocks.
struct CpfEmployeeSet {
    std::vector<CpfEmployee> employees;
    std::vector<std::span<const CpfMonth>> months;  // by employee, in period order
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
