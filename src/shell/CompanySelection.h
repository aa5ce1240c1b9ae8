#pragma once
// Multi-company selection: one company database holding the payroll of several companies (PAYPARA2,
// each with its registration number). Restricting the work to one company, the registration number
// whose IRAS parameters apply, and the check that the selected employees share it.
#include "platform/db/Connection.h"
#include "shell/Notices.h"
#include "shell/WorkingContext.h"

#include <QString>
#include <optional>

namespace shell {

struct PayCompanyRow {
    QString code;
    QString name;
    QString coReg;
};

// " and EMPSERV."COMPANY" = '<code>'", the code as a quoted literal.
QString CompanyFilterFor(const QString& code);

// The selection a company restriction is added to: the last chosen selection of Query Selection,
// the query generator or Adhoc Query, that is SelectionFilter without the company filter it ends with.
QString SelectionBase(const WorkingContext& context);

// Gives every employee of the user who was paid by the company in some period of the income year
// that company in EMPSERV.COMPANY; other rows keep theirs. False with the error in `notices` when it
// fails.
bool UpdateEmpServCompany(db::Connection& conn, const WorkingContext& context, const QString& code, Notices& notices);

// AssessmentYear + " ASSESSMENT FOR YEAR " + IncomeYear + " INCOME.  [" + company + "]".
QString MainWindowCaption(const WorkingContext& context, const QString& companyName);

// The income year's PAYPARA1 row: company name and registration number (false when there is none).
bool ReadYearCompany(db::Connection& conn, const WorkingContext& context, QString* name, QString* coReg);

// CoReg := the number, or the PAYPARA1 number of the year when it is empty. Returns status panel 4.
QString SetCoReg(db::Connection& conn, WorkingContext& context, const QString& coReg);

struct CompanySelectionOutcome {
    bool ok = true;        // false when the work rows could not be updated
    QString caption;       // the main window's new caption
    QString rememberedCoReg;  // the chosen company's number; empty for all companies
    Notices notices;          // why the work rows could not be updated
};

// Select Company after the look-up: a company restricts the selection to it (work rows updated
// first); none means all companies. SelectionFilter is rebuilt from the last chosen selection and
// the new company filter.
CompanySelectionOutcome ApplyCompanySelection(db::Connection& conn, WorkingContext& context,
                                              const std::optional<PayCompanyRow>& company);

enum class IrasParameterState { Missing, NoContact, Defined };

// The year's IRAS parameter row of the registration number: missing, present without any of the
// contact person, designation and e-mail, or defined.
IrasParameterState CheckIrasParameter(db::Connection& conn, const QString& year, const QString& coReg);

// True when every company of the user's selected employees of the year has the registration number
// CoReg. Otherwise `notices` names the other companies (or holds the query's error).
bool CheckSameCoReg(db::Connection& conn, const WorkingContext& context, Notices& notices);

} // namespace shell
