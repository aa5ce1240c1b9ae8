#pragma once
// Medical and subsidy benefits that reach the Appendix 8A main row through approved claims: the
// codes of the categories "MED" and "SUB" whose APY_MSG names an IRDX8A column and that no pay code
// maps, each filled with the employer's share of the employee's approved claims of the year.
#include "common/Currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Connection;
}
class Appendix8AStore;

struct ClaimRow {
    QDate MEDICAL_DATE;
    Currency AMOUNT;  // the employer's share
};

struct ClaimBenefitCode {
    QString category;  // "MED" or "SUB"
    QString CODE;
    QString BENEFIT_IN_KIND;  // the IRDX8A column, checked
    // The code's approved claims of the store's year by employee; a medical claim with a subsidy
    // code counts under that subsidy code only.
    QHash<QString, std::vector<ClaimRow>> claims;
};

// The Appendix 8A columns a benefit code may name: the benefit pairs, the rent the employee paid,
// home leave, and the furniture and fittings items.
bool IsAppendix8ABenefitColumn(const QString& column);

// The taking-part codes of both categories ("MED" first), with their claims of the store's year read
// in one statement. A code naming a column that is not an Appendix 8A benefit column of the table is
// a setup problem: a line naming the code goes to `problems` and the code is left out.
bool LoadClaimBenefitCodes(db::Connection& conn, const Appendix8AStore& store, std::vector<ClaimBenefitCode>& codes,
                           QStringList& problems, QString* error);

struct CareerRow {
    QDate PAY_EFFECTIVE_DATE;
    int ID = 0;
    QString COMPANY;
};

// The employee's company at a claim date: the first career row effective on or after the date, or,
// when there is none, the last one; empty when the employee has no career rows. `career` is the
// employee's rows in (PAY_EFFECTIVE_DATE, ID) order.
QString CompanyAtClaimDate(const std::vector<CareerRow>& career, const QDate& claimDate);

// FillMedicalBenefits for one employee: every taking-part column of the main row is zeroed (when the
// row exists), then each code's claim sum is added (appending the row when needed). In multi-company
// mode (a company given) a claim counts only when the employee's company at its date is that company.
bool FillMedicalBenefits(db::Connection& conn, Appendix8AStore& store, const std::vector<ClaimBenefitCode>& codes,
                         const QString& empNo, int year, const QString& companyCode, QString* error);
