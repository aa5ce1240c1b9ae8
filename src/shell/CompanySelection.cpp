/*
 * Restricts the working context to one company of a shared payroll database and checks
 * registration numbers against it. ApplyCompanySelection is the centre: it strips the old company
 * condition from SelectionFilter, stamps the new company on the user's EMPSERV rows, then rebuilds
 * the filter, names and caption in the context. SetCoReg stores the registration number that
 * CheckSameCoReg later compares with the companies of the selected employees, so CoReg has to be
 * set before that check. Database errors come back through Notices or a plain false or Missing
 * result.
 */
#include "shell/CompanySelection.h"

#include "platform/db/Query.h"
#include "shell/SqlText.h"
#include "shell/UserEmployees.h"

namespace shell {

// The leading " and " lets the text be appended straight to an existing condition. SelectionBase
// later finds it by exact comparison, so the same text must stay in CompanyFilter and at the end
// of SelectionFilter.
QString CompanyFilterFor(const QString& code)
{
    return QStringLiteral(" and EMPSERV.\"COMPANY\" = ") + QuoteSqlText(code);
}

QString SelectionBase(const WorkingContext& context)
{
    const QString& filter = context.SelectionFilter;
    // A selection chosen since the last company change no longer ends with the company filter and
    // is returned whole. An empty CompanyFilter is ruled out first because every string ends with
    // the empty string.
    if (!context.CompanyFilter.isEmpty() && filter.endsWith(context.CompanyFilter))
        return filter.left(filter.size() - context.CompanyFilter.size());
    return filter;
}

bool UpdateEmpServCompany(db::Connection& conn, const WorkingContext& context, const QString& code, Notices& notices)
{
    db::Query q(conn);
    // P_HTRX supplies the periods and the company paid, matched to the work rows by employee
    // number. The USERID condition keeps other users' work rows out of the update.
    q.setSql(QStringLiteral("UPDATE EMPSERV SET COMPANY=:COMPANY FROM P_HTRX WHERE PERIOD>=:PERIOD1 AND "
                            "PERIOD<=:PERIOD2 AND P_HTRX.COMPANY=:COMPANY "));
    q.addLine(QStringLiteral("AND EMPCODE=EMP_NO AND EMPSERV.USERID=:USERID  "));
    q.bind(QStringLiteral("COMPANY"), code);
    q.bind(QStringLiteral("PERIOD1"), context.FirstPeriod());
    q.bind(QStringLiteral("PERIOD2"), context.LastPeriod());
    q.bind(QStringLiteral("USERID"), context.UserId);
    if (q.exec())
        return true;
    notices.Error(q.lastError() + QStringLiteral(" SQL : ") + q.sql());
    return false;
}

QString MainWindowCaption(const WorkingContext& context, const QString& companyName)
{
    return context.AssessmentYear() + QStringLiteral(" ASSESSMENT") + QStringLiteral(" FOR YEAR ") + context.IncomeYear
           + QStringLiteral(" INCOME. ") + QStringLiteral(" [") + companyName + QLatin1Char(']');
}

bool ReadYearCompany(db::Connection& conn, const WorkingContext& context, QString* name, QString* coReg)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT COMPANY, CO_REG FROM PAYPARA1 WHERE \"YEAR\" = :YEAR"));
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    // A failed query and a year without a row both return false and leave the caller's strings
    // untouched; SetCoReg then stores an empty number.
    if (!q.open() || q.eof())
        return false;
    if (name)
        *name = q.asString(QStringLiteral("COMPANY")).trimmed();
    if (coReg)
        *coReg = q.asString(QStringLiteral("CO_REG")).trimmed();
    return true;
}

QString SetCoReg(db::Connection& conn, WorkingContext& context, const QString& coReg)
{
    QString reg = coReg;
    if (reg.isEmpty())
        ReadYearCompany(conn, context, nullptr, &reg);
    context.CoReg = reg;
    return QStringLiteral("Company Registration No. : ") + context.CoReg;
}

CompanySelectionOutcome ApplyCompanySelection(db::Connection& conn, WorkingContext& context,
                                              const std::optional<PayCompanyRow>& company)
{
    // Must run before CompanyFilter is cleared. With the filter "X and EMPSERV."COMPANY" = 'A'" it
    // yields "X"; after clearing, the condition for A would stay in and the one for B would be
    // added behind it.
    const QString base = SelectionBase(context);
    context.SelectedCompany.clear();
    context.CompanyFilter.clear();
    context.SelectedCompanyName.clear();
    CompanySelectionOutcome outcome;
    if (company) {
        if (!UpdateEmpServCompany(conn, context, company->code, outcome.notices)) {
            outcome.ok = false;
            // The old company is already cleared here, so the context falls back to the
            // unrestricted selection instead of keeping a filter that no longer matches
            // CompanyFilter.
            context.SelectionFilter = base;
            return outcome;
        }
        context.SelectedCompany = company->code;
        context.ActiveCompanyCode = company->code;
        context.CompanyFilter = CompanyFilterFor(company->code);
        context.SelectedCompanyName = company->name;
        // The number is only handed back to the caller; context.CoReg is changed by SetCoReg, not
        // here.
        outcome.rememberedCoReg = company->coReg;
        outcome.caption = MainWindowCaption(context, company->name);
        context.CompanyName = company->name;
    } else {
        QString name;
        ReadYearCompany(conn, context, &name, nullptr);
        outcome.caption = MainWindowCaption(context, name);
        context.CompanyName = name;
    }
    context.SelectionFilter = base + context.CompanyFilter;
    return outcome;
}

IrasParameterState CheckIrasParameter(db::Connection& conn, const QString& year, const QString& coReg)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT AUTHORISED_PERSON, DESIGNATION, EMAIL_ADDR FROM IR8APARA "
                            "WHERE \"YEAR\" = :YEAR AND CO_REG = :CO_REG ORDER BY \"YEAR\", CO_REG, COMPANY_CODE"));
    q.bind(QStringLiteral("YEAR"), year);
    q.bind(QStringLiteral("CO_REG"), coReg);
    // A failed query also counts as Missing, without a message. When several company codes share
    // the number, the first in COMPANY_CODE order is the one examined.
    if (!q.open() || q.eof())
        return IrasParameterState::Missing;
    // One filled field out of the three is enough for Defined; blanks alone count as empty.
    const bool noContact = q.asString(QStringLiteral("AUTHORISED_PERSON")).trimmed().isEmpty()
                           && q.asString(QStringLiteral("DESIGNATION")).trimmed().isEmpty()
                           && q.asString(QStringLiteral("EMAIL_ADDR")).trimmed().isEmpty();
    return noContact ? IrasParameterState::NoContact : IrasParameterState::Defined;
}

bool CheckSameCoReg(db::Connection& conn, const WorkingContext& context, Notices& notices)
{
    db::Query a(conn);
    a.setSql(QStringLiteral("SELECT CODE FROM PAYPARA2 WHERE CO_REG = :CO_REG"));
    a.bind(QStringLiteral("CO_REG"), context.CoReg);
    db::Query b(conn);
    b.setSql(QStringLiteral("SELECT DISTINCT COMPANY"));
    AppendUserEmployees(b, context, {true, false});
    // Hired on the year's last day still counts in the year.
    b.addLine(QStringLiteral("AND EMPLOYEE.HIRED_DATE <= :YEAREND AND (EMPLOYEE.LAST_PAYMENT_DATE IS NULL OR "
                             "EMPLOYEE.LAST_PAYMENT_DATE >= :YEARSTART)"));
    b.bind(QStringLiteral("YEAREND"), context.YearEnd());
    b.bind(QStringLiteral("YEARSTART"), context.YearStart());
    // The second query is not opened when the first fails, so the message comes from whichever
    // query stopped the check.
    if (!a.open() || !b.open()) {
        notices.Error(a.lastError().isEmpty() ? b.lastError() : a.lastError());
        return false;
    }
    QStringList sameReg;
    for (bool on = a.first(); on && !a.eof(); on = a.next())
        sameReg << a.asString(QStringLiteral("CODE"));
    QStringList others;
    for (bool on = b.first(); on && !b.eof(); on = b.next()) {
        const QString company = b.asString(QStringLiteral("COMPANY"));
        // The comparison is exact, including case and blanks, so a company code missing from
        // PAYPARA2 is reported as well.
        if (!sameReg.contains(company))
            others << company;
    }
    if (others.isEmpty())
        return true;
    notices.Message(QStringLiteral("Company : ") + others.join(QStringLiteral(", "))
                    + QStringLiteral(" with different company registration number") + QLatin1Char('\n')
                    + QStringLiteral("Please check your Query Selected!"));
    return false;
}

} // namespace shell
