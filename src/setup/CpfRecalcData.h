#pragma once
// What the CPF recalculation reads of a company, held in memory for a range of the run's employees
// and the run's months, and the write of what it changed.
#include "common/Currency.h"
#include "engine/CpfRateTable.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Connection;
}

namespace setup {

// (PERIOD, CYCLE) of an employee's payroll rows.
using PayKey = std::pair<QString, QString>;

struct CpfRecalcEmployee {
    QString EMP_NO;
    QDate DOB;
    QDate PR_APPROVE_DATE;  // invalid when empty
    QDate HIRED_DATE;
    QDate TERMINATION_DATE;
    QDate LAST_PAYMENT_DATE;
    QString FUND_LEVY;
    QString CATEGORY;
    QString PAY_GROUP;
    QString IS_SEMI_MTH;
    Currency::Rate ER_VOLNTRY_FUND;  // percent
    Currency::Rate EE_VOLNTRY_FUND;
};

struct PayItem {
    QString code;  // ALLW_DED_CODE, OTTYPE or SHIFT_STATUS; empty for rest days
    Currency amount;
};

// A P_HTRX row with its detail items.
struct PayHeader {
    Currency BASIC, TOTAL_NPL, SHIFTAMT, OTAMT, RESTAMT, CPF_WAGE, CPFEMPEE, CPFEMPER;
    std::vector<PayItem> allowances, overtime, shifts, restDays;
};

struct YtdRow {
    Currency CPFOWWAGE, CPFAWWAGE, ACTUAL_AW_PAID, EMPLOYEECPF, EMPLOYERCPF, NSPDAILY, NSPRATE, BONUSP, BONUSPEE,
        BONUSPER, OWCPFEMPEE, OWCPFEMPER, AWCPFEMPEE, AWCPFEMPER;
    unsigned nulls = 0;  // columns read as null, one bit each in the order above; a changed row stores them as 0
};

struct BonusRow {
    Currency BONUS;
    QString BONUSP;
    Currency ACT_AWCPFEMPEE, ACT_AWCPFEMPER;
};

struct CpfPaidLater {
    QString PPERIOD;
    QString PERIOD;
    Currency CPFWAGE, CPFEE, CPFER;
};

struct VoluntaryRates {
    Currency::Rate EE_VOL;  // percent
    Currency::Rate ER_VOL;
};

// One employee's rows of the run's months; the engine changes ytd, bonus, headers' CPF_WAGE and memo.
struct CpfRecalcRows {
    CpfRecalcEmployee employee;
    std::map<PayKey, PayHeader> headers;
    std::map<PayKey, YtdRow> ytd;
    std::map<PayKey, BonusRow> bonus;
    std::map<QString, VoluntaryRates> voluntary;  // EMPVOL by PERIOD
    std::vector<CpfPaidLater> paidLater;          // CPFTRX
    std::optional<QString> memo;                  // the employee's MEMO text
};

// The part of an employee's rows that a recalculation may change, kept to restore a step or to
// find what the run changed. Kept for every employee of a run, the rows are held flat, in key order.
struct CpfRecalcChangeable {
    template <typename Row>
    using Kept = std::vector<std::pair<PayKey, Row>>;
    Kept<YtdRow> ytd;
    Kept<BonusRow> bonus;
    Kept<Currency> cpfWages;  // the headers' CPF_WAGE
    std::optional<QString> memo;

    static CpfRecalcChangeable Of(const CpfRecalcRows& rows);
    void RestoreInto(CpfRecalcRows& rows) const;
    void KeepBonus(const PayKey& key, const BonusRow& row);
};

struct PayGroupDates {
    QDate START_DATE, MID_DATE, END_DATE;
};

struct Ir8aParaRow {
    QString YEAR, CO_REG, COMPANY_CODE;
    QString IS_CONVERTED, CONVERTPERIOD, PAID_1997_1998, BONUS_PERIOD;
};

struct PayrollYearRow {
    QString RESTDAY_FUND;
    QString Deduct_MID_CPF;
};

// The company's set-up, shared by every employee.
struct CpfRecalcParameters {
    std::map<QString, PayrollYearRow> payrollYears;               // PAYPARA1 by YEAR
    std::map<std::pair<QString, QString>, QString> overtimeFund;  // PPARA_OT (YEAR, OTTYPE) -> IS_FUND
    std::map<QString, QString> firstOvertimeFund;                 // the year's first PPARA_OT row
    std::map<std::pair<QString, QString>, QString> shiftFund;     // PPARA_SF (YEAR, SHIFT_STATUS)
    std::map<QString, QString> firstShiftFund;
    std::map<std::pair<QString, QString>, QString> allowanceFund;  // ALLOWNCE (ALLOW_CODE, YEAR)
    std::map<std::pair<QString, QString>, PayGroupDates> payGroups;  // PGRP_TRX (PAY_GROUP, PERIOD)
    std::vector<Ir8aParaRow> ir8aPara;                           // in YEAR;CO_REG;COMPANY_CODE order
    std::map<PayKey, QString> cycleFlags;                          // CYCLE (Period, Cycle) -> FLAG
    CpfRateTables rates;
};

// The company's set-up of the run's periods, from `firstPeriod` to `lastPeriod`.
bool LoadCpfRecalcParameters(db::Connection& conn, const QString& firstPeriod, const QString& lastPeriod,
                             CpfRecalcParameters& parameters, QString* error);

// The employees asked for that exist, in EMP_NO order.
bool LoadCpfRecalcEmployees(db::Connection& conn, const QStringList& employees, std::vector<CpfRecalcEmployee>& staff,
                            QString* error);

// The rows of the periods from `firstPeriod` to `lastPeriod` of the employees of `rows` (each given
// its employee, in EMP_NO order), read for the employee codes from `from` up to, not including,
// `before` (no bound where one is empty); rows of codes that are none of them are passed over. A
// run reads its employees a range at a time, so that it never holds the whole year's rows.
bool LoadCpfRecalcRows(db::Connection& conn, const QString& firstPeriod, const QString& lastPeriod, const QString& from,
                       const QString& before, std::vector<CpfRecalcRows>& rows, QString* error);

// Writes what differs between an employee's rows before and after the engine: deleted, added and
// changed rows of YTDEMPL and EMPBONUS (only the changed columns), P_HTRX's CPF_WAGE and a new MEMO
// row. Amounts are stored rounded to cents. Runs inside the caller's transaction.
bool WriteCpfRecalcChanges(db::Connection& conn, const CpfRecalcChangeable& before, const CpfRecalcRows& after,
                           QString* error);

} // namespace setup
