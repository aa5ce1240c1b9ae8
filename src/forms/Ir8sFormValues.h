#pragma once
// Form IR8S's figures of one employee as plain functions: Section A's 78 cells from the run's IR8S,
// YTDEMPL and EMPBONUS rows, the Section B/C filter and Section C's refund rows. The form keeps its
// own rules (cents of four-decimal sums, signed additional wages, the bonus switches); the IR8S file
// reads the same rows with rules of its own.
#include "FormRunOptions.h"
#include "common/Currency.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <array>
#include <vector>

class Ir8sSourceRows;

// The six Section A columns in the form's order.
extern const std::array<QString, 6> Ir8sSectionAColumns;

// The annual CPF wage ceiling (ordinary plus additional wages) of the income year.
Currency GetIr8sAnnualCeiling(const QString& incomeYear);

// IR8APARA's bonus switches; all off without a parameter row.
struct Ir8sBonusSwitches {
    QString PAID_1997_1998;  // "T" = on
    QString BONUS_PERIOD;    // "YYYYMM"
    QString BONUS_PAID_1999; // "T" = on
};

// One employee's Section A over the run's loaded rows.
class Ir8sSectionA {
public:
    Ir8sSectionA(const Ir8sSourceRows& rows, const QString& empNo, const QString& assessmentYear,
                 const Ir8sBonusSwitches& switches);

    // The EMPBONUS walk of a month's additional wages (January to November: the month's own rows;
    // December: December's and the following year's).
    Currency Ir8sFormBonusAdjustment(const QString& period) const;
    // A month cell: "#,##0.00"; the absolute value except for additional wages.
    QString FormatIr8sMonthCell(const QString& period, const QString& column) const;
    // A total cell: the absolute value of the signed year sum, except for additional wages.
    QString FormatIr8sYearTotal(const QString& column) const;

    // The 78 cells in element order: the 72 month cells ppLabel5..ppLabel76, then the 6 totals.
    std::vector<QString> Cells() const;

private:
    Currency MonthAmount(const QString& period, const QString& column) const;

    const Ir8sSourceRows& rows_;
    QString empNo_;
    QString assessmentYear_;
    Ir8sBonusSwitches switches_;
    bool fromIr8s_;
};

// An IRREFUND row; an invalid date is one that is not set.
struct Ir8sRefundRow {
    Currency ADD_WAGES, ER_REFUND, ER_INT, EE_REFUND, EE_INT;
    QDate ADD_FROM_DATE, ADD_TO_DATE, ADD_PAY_DATE, REFUND_ER_DATE, REFUND_EE_DATE;

    bool HasAmount() const;
};

// What the Section B/C filter reads of one employee.
struct Ir8sFilterFacts {
    Currency CPFOWWAGE, CPFAWWAGE; // year sums of the employee query
    Currency OVERSEA_CONT_EE;      // the employee's first IRDX8A row of the year; 0 without
    bool HasSectionBRow = false;   // the user's IR8AR row of TYPE "C"
    Currency VARIANCE, PAYMENT_IN_LIEU, VOLEMPEE;
    std::vector<Ir8sRefundRow> Refunds; // IRREFUND rows of the income year, in RECNO order
};

// Whether the employee's page prints: always unless CheckBox1 is ticked and visible; then only with an
// overseas contribution, wages at or above the ceiling, or a Section B or C amount.
bool wwQueryEmployeeFilterRecord(const Ir8sFilterFacts& facts, const CheckState& checkBox1, Currency ceiling);

// One printed Section C row.
struct Ir8sSectionCRow {
    QString Amt, PeriodFm, Paid, ContER, ErInt, ErDate, EeCon, EeInt, EeDate;
};

// The three Section C rows: the first three refunds; unused rows show "0.00" amounts and no dates.
std::array<Ir8sSectionCRow, 3> Ir8sSectionC(const std::vector<Ir8sRefundRow>& refunds);

// A stored date (a date or its ISO text); invalid when empty. Its text "dd/mm/yyyy", empty when not set.
QDate Ir8sDateValue(const QVariant& value);
QString Ir8sDateText(const QDate& date);

// The identity number of the form: the NRIC when NEW_IC begins with "S" or "T", else the income-tax
// number, then the first non-blank of the pass, income-tax and passport numbers.
QString Ir8sIdentityNumber(const QString& newIc, const QString& incomeTaxAcNo, const QString& empPassAcNo,
                           const QString& passportNo);
// NEW_IC's first character is an upper-case "S" or "T" (a blank or lower case is not an NRIC).
bool Ir8sIsNric(const QString& newIc);
