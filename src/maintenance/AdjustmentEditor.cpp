/*
 * Supplies the adjustment editor with amounts and decides under which revision a new row is
 * stored. Amounts come either from a submitted API record or from a generation run for one
 * employee, and both pass through AdjustmentCopy so that the derived columns follow one rule. The
 * revision is worked out from the rows already in IR8A_ADJ. Database errors come back as a failed
 * result or through an error pointer, which must not be null. In multi-company mode the IR8A_ADJ
 * and API lookups are also limited to the selected company.
 */
#include "maintenance/AdjustmentEditor.h"

#include "common/Currency.h"
#include "common/RunFeedback.h"
#include "engine/Generation.h"
#include "engine/GenerationModules.h"
#include "maintenance/AdjustmentList.h"
#include "platform/db/Query.h"
#include "shell/UserEmployees.h"

namespace maintenance {

namespace {

// The columns taken over one to one. GRATUITYAMT, PROFIT_AFTER_2003 and NSPAMT are missing here
// because AdjustmentCopy sets them separately.
QStringList copiedColumns()
{
    return {QStringLiteral("GROSSWAGE"), QStringLiteral("BONUS"),       QStringLiteral("ENTERAMT"),
            QStringLiteral("TRANSAMT"),  QStringLiteral("OTHERAMT"),    QStringLiteral("FUNDAMT"),
            QStringLiteral("MOSQ"),      QStringLiteral("COMMISSIONAMT"), QStringLiteral("VALUEINKIND"),
            QStringLiteral("VARIANCE"),  QStringLiteral("PENSIONAMT"),  QStringLiteral("DIRECTORFEE"),
            QStringLiteral("GRATUITY1"), QStringLiteral("GRATUITY2"),   QStringLiteral("GRATUITY3"),
            QStringLiteral("GRATUITY4"), QStringLiteral("GRATUITY5"),   QStringLiteral("PROFIT"),
            QStringLiteral("PROFIT_BEFORE_2003"), QStringLiteral("CPFEE"), QStringLiteral("TOTAL"),
            QStringLiteral("LIPD")};
}

// The statement must already carry AdjustmentCompanyCondition, which goes with the Company_Code
// bound in multi-company mode. The batch is the stored letter, so "B" has to be mapped by
// StoredBatch beforehand.
void bindKey(db::Query& q, const shell::WorkingContext& context, const QString& empNo, const QString& batch)
{
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("IRYEAR"), context.IncomeYear);
    q.bind(QStringLiteral("BATCH_IND"), batch);
    if (context.MultiCompany)
        q.bind(QStringLiteral("Company_Code"), context.SelectedCompany);
}

// Counts the rows that match; -1 (with the error) when the statement fails.
int countRows(db::Query& q, QString* error)
{
    if (!q.open()) {
        *error = q.lastError();
        return -1;
    }
    // Reads whichever aggregate the statement names N, so it serves the MAX query as well as the
    // counts. Callers take a negative value as failure.
    return q.first() ? q.asInt(QStringLiteral("N")) : 0;
}

} // namespace

// TOTAL and GRATUITYAMT are not in this list although AdjustmentCopy fills them, so the two sets
// of columns are not interchangeable.
QStringList AdjustmentAmountColumns()
{
    return {QStringLiteral("GROSSWAGE"),  QStringLiteral("BONUS"),     QStringLiteral("DIRECTORFEE"),
            QStringLiteral("TRANSAMT"),   QStringLiteral("ENTERAMT"),  QStringLiteral("OTHERAMT"),
            QStringLiteral("COMMISSIONAMT"), QStringLiteral("PENSIONAMT"), QStringLiteral("GRATUITY1"),
            QStringLiteral("GRATUITY2"),  QStringLiteral("GRATUITY3"), QStringLiteral("GRATUITY4"),
            QStringLiteral("GRATUITY5"),  QStringLiteral("VARIANCE"),  QStringLiteral("PROFIT"),
            QStringLiteral("PROFIT_BEFORE_2003"), QStringLiteral("PROFIT_AFTER_2003"), QStringLiteral("VALUEINKIND"),
            QStringLiteral("CPFEE"),      QStringLiteral("FUNDAMT"),   QStringLiteral("MOSQ"),
            QStringLiteral("LIPD"),       QStringLiteral("NSPAMT")};
}

QString StoredBatch(const QString& indicator)
{
    return indicator == QLatin1String("B") ? QStringLiteral("A") : indicator;
}

QVariantMap AdjustmentCopy(const std::function<QVariant(const QString&)>& source, bool withNsp)
{
    QVariantMap values;
    for (const QString& column : copiedColumns())
        values.insert(column, Currency::fromVariant(source(column)).toVariant());
    // Reads from the values copied above, not from the source, so the loop has to run first.
    const auto amount = [&](const char* column) { return Currency::fromVariant(values.value(QLatin1String(column))); };
    // With GRATUITY1 1000, GRATUITY2 5000, GRATUITY3 200, GRATUITY4 0 and GRATUITY5 300,
    // GRATUITYAMT becomes 1500; the 5000 stays in its own column only.
    values.insert(QStringLiteral("GRATUITYAMT"),
                  (amount("GRATUITY1") + amount("GRATUITY3") + amount("GRATUITY4") + amount("GRATUITY5")).toVariant());
    values.insert(QStringLiteral("PROFIT_AFTER_2003"), amount("PROFIT").toVariant());
    // Without the flag the source is not asked for NSPAMT and the key is absent from the map,
    // rather than present with zero.
    if (withNsp)
        values.insert(QStringLiteral("NSPAMT"), Currency::fromVariant(source(QStringLiteral("NSPAMT"))).toVariant());
    return values;
}

void PrepareAdjustmentEmployeeQuery(db::Query& query, const shell::WorkingContext& context, const QString& empNo)
{
    query.clear();
    query.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.LAST_PAYMENT_DATE, "
                                 "EMPLOYEE.TERMINATION_DATE, EMPLOYEE.HIRED_DATE, EMPLOYEE.PAY_GROUP, "
                                 "EMPLOYEE.DEPARTMENT_CODE, EMPLOYEE.ADDR1, EMPLOYEE.ADDR2, EMPLOYEE.ADDR3, "
                                 "EMPLOYEE.POSTAL_CODE"));
    // Has to come between the column list and the conditions below: it supplies the FROM part and
    // an open WHERE that the "AND" lines continue.
    shell::AppendUserEmployees(query, context);
    // The payment date limits only the full list. A named employee is found even when the last
    // payment was before the income year.
    if (empNo.isEmpty()) {
        query.addLine(QStringLiteral("AND ( (LAST_PAYMENT_DATE IS NULL) OR LAST_PAYMENT_DATE >=:DATE1 )"));
        query.bind(QStringLiteral("DATE1"), context.YearStart());
    } else {
        query.addLine(QStringLiteral("AND EMPLOYEE.EMP_NO =:EMPCODE"));
        query.bind(QStringLiteral("EMPCODE"), empNo);
    }
    query.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
}

// An empty list means either no pay history or a failed query. Only the failure sets error, so the
// caller should clear it beforehand and check it afterwards.
QStringList AdjustmentCompanies(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                                QString* error)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT COMPANY FROM P_HTRX WHERE EMPCODE =:EMPCODE AND PERIOD>=:PERIOD1 AND "
                            "PERIOD<=:PERIOD2  GROUP BY COMPANY ORDER BY COMPANY"));
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("PERIOD1"), context.FirstPeriod());
    q.bind(QStringLiteral("PERIOD2"), context.LastPeriod());
    QStringList companies;
    if (!q.open()) {
        *error = q.lastError();
        return companies;
    }
    for (bool more = q.first(); more; more = q.next())
        companies << q.asString(QStringLiteral("COMPANY"));
    return companies;
}

AmountsResult LoadIRASAPISubmittedOrginalRecord(db::Connection& connection, const shell::WorkingContext& context,
                                                const QString& empNo, const QString& yearType, const QString& indicator)
{
    AmountsResult result;
    db::Query q(connection);
    q.addLine(QStringLiteral("select IRASAPI_DTL.* from IRASAPI_DTL , IRASAPI  where IRASAPI_DTL.Recordid = IRASAPI.Recordid "));
    q.addLine(QStringLiteral("and IRASAPI.DOCUMENTID =:DOCUMENTID and IRASAPI.SUB_STATUS =:SUB_STATUS and "
                             "IRASAPI.DOCUMENT_IND =:DOCUMENT_IND"));
    q.addLine(QStringLiteral("and EMPCODE =:EMPCODE and IRASAPI.YEAR =:Year AND IRASAPI.IR8ATYPE=:IR8ATYPE"));
    if (context.MultiCompany) {
        // COALESCE lets records with a null company match an empty selected company.
        q.addLine(QStringLiteral("and COALESCE(IRASAPI.Company_Code, '') =:Company_Code "));
        q.bind(QStringLiteral("Company_Code"), context.SelectedCompany);
    }
    q.addLine(QStringLiteral("ORDER BY IRASAPI_DTL.AUTO_INC"));
    q.bind(QStringLiteral("DOCUMENTID"), QStringLiteral("IR8A"));
    q.bind(QStringLiteral("SUB_STATUS"), QStringLiteral("Y"));
    // The indicator is compared as given, without the mapping of "B" to "A" that StoredBatch
    // makes.
    q.bind(QStringLiteral("DOCUMENT_IND"), indicator);
    q.bind(QStringLiteral("IR8ATYPE"), yearType);
    q.bind(QStringLiteral("Year"), context.IncomeYear);
    q.bind(QStringLiteral("EMPCODE"), empNo);
    if (!q.open())
        return {RunResult::Failure(q.lastError()), std::nullopt};
    // The order by AUTO_INC makes this the row with the lowest number when several match. With no
    // row the result carries no amounts and no error, so callers must test Amounts as well as the
    // status.
    if (q.first())
        result.Amounts = AdjustmentCopy([&q](const QString& column) { return q.value(column); }, false);
    return result;
}

// Runs the normal generation into IR8AR, reads the employee's row back and then removes the user's
// rows. The delete goes by user alone, so it also takes rows of other employees that an earlier
// run left under the same user.
AmountsResult PopulateFromGeneration(db::Connection& connection, const shell::WorkingContext& context,
                                     const QString& empNo, const QString& storedBatch, RunFeedback& feedback)
{
    AmountsResult result;
    {
        feedback.ClearMessages();
        GenerationModules modules(connection, context, feedback);
        GenerationOptions options;
        options.RunPostPasses = false;
        options.Batch = storedBatch;
        options.RoundDown = false;
        options.NoRoundFund = true;
        options.Revision = 1;
        // First and last employee are the same, which narrows the run to one person.
        options.Employees = EmployeeRange{empNo, empNo};
        if (modules.Created().IsOk()) {
            const GenerationResult run = RunGeneration(modules, options, feedback);
            result.Status = run.Status;
            result.Message = run.Message;
            result.Lines = run.Lines;
            result.NegativeItemsLogged = run.NegativeItemsLogged;
        } else {
            // Creation failure is recorded instead of returned, so that the delete below still
            // runs.
            result.Status = RunStatus::Error;
            result.Message = modules.Created().Message;
        }
    }
    db::Query q(connection);
    if (result.IsOk()) {
        q.setSql(QStringLiteral("SELECT * FROM IR8AR WHERE USERID =:USERID AND EMPCODE =:EMPCODE AND TYPE =:TYPE"));
        q.bind(QStringLiteral("USERID"), context.UserId);
        q.bind(QStringLiteral("EMPCODE"), empNo);
        q.bind(QStringLiteral("TYPE"), QStringLiteral("C"));
        if (!q.open())
            return {RunResult::Failure(q.lastError()), std::nullopt};
        // The amounts are copied into the map here, before the same query object is reused for the
        // delete.
        if (q.first())
            result.Amounts = AdjustmentCopy([&q](const QString& column) { return q.value(column); }, true);
    }
    // The computed rows served only this editor; nobody else reads them.
    q.setSql(QStringLiteral("DELETE FROM Ir8ar WHERE USERID=:USERID"));
    q.bind(QStringLiteral("USERID"), context.UserId);
    // A failed delete replaces a good result and drops its amounts. After a failed or cancelled
    // run the earlier message is kept instead.
    if (!q.exec() && result.IsOk())
        return {RunResult::Failure(q.lastError()), std::nullopt};
    return result;
}

// The condition does not name the revision, so a row of the same employee, year, batch and type
// matches whatever its revision. Each parameter in the text needs its entry in Binds, the
// company's included.
AdjustmentRecordRows AdjustmentRecordKey(const shell::WorkingContext& context, const QString& empNo,
                                         const QString& storedBatch, const QString& yearType)
{
    AdjustmentRecordRows rows;
    rows.Condition = QStringLiteral("EMPCODE =:EMPCODE AND IRYEAR =:IRYEAR AND BATCH_IND=:BATCH_IND AND TYPE=:TYPE") +
                     AdjustmentCompanyCondition(context);
    rows.Binds = {{QStringLiteral("EMPCODE"), empNo},
                  {QStringLiteral("IRYEAR"), context.IncomeYear},
                  {QStringLiteral("BATCH_IND"), storedBatch},
                  {QStringLiteral("TYPE"), yearType}};
    if (context.MultiCompany)
        rows.Binds.insert(QStringLiteral("Company_Code"), context.SelectedCompany);
    return rows;
}

// An original has the fixed revision 1 and is refused once a row of that revision has a Recordid
// above 0; inserting plays no part there. An amendment is numbered from the highest stored
// revision. TYPE is not part of these queries, so rows of different year types share one
// numbering.
NewAdjustmentRevision DecideNewAdjustmentRevision(db::Connection& connection, const shell::WorkingContext& context,
                                                  const QString& empNo, const QString& storedBatch, bool inserting)
{
    NewAdjustmentRevision decision;
    const QString company = AdjustmentCompanyCondition(context);
    db::Query q(connection);
    QString error;
    if (storedBatch == QLatin1String("O")) {
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM IR8A_ADJ WHERE EMPCODE =:EMPCODE AND IRYEAR =:IRYEAR AND "
                                "BATCH_IND=:BATCH_IND AND Revision = 1 AND Recordid > 0") +
                 company);
        bindKey(q, context, empNo, storedBatch);
        const int submitted = countRows(q, &error);
        if (submitted < 0)
            return {RunResult::Failure(error), std::nullopt};
        if (submitted > 0)
            return {RunResult::Failure(QStringLiteral("Fail to save original record . There is existing original record "
                                                      "had submitted to IRAS API .")),
                    std::nullopt};
        decision.Revision = 1;
        return decision;
    }
    q.setSql(QStringLiteral("SELECT MAX(Revision) as N FROM IR8A_ADJ WHERE EMPCODE =:EMPCODE AND IRYEAR =:IRYEAR and "
                            "BATCH_IND=:BATCH_IND") +
             company);
    bindKey(q, context, empNo, storedBatch);
    const int maxRevision = countRows(q, &error);
    if (maxRevision < 0)
        return {RunResult::Failure(error), std::nullopt};
    // Looks only at the highest revision: a row with Recordid 0 under a lower one does not count.
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM IR8A_ADJ WHERE EMPCODE =:EMPCODE AND IRYEAR =:IRYEAR and "
                            "BATCH_IND=:BATCH_IND AND Recordid = 0 AND Revision =:Revision") +
             company);
    bindKey(q, context, empNo, storedBatch);
    q.bind(QStringLiteral("Revision"), maxRevision);
    const int unsubmitted = countRows(q, &error);
    if (unsubmitted < 0)
        return {RunResult::Failure(error), std::nullopt};
    // With highest revision 2, a new row gets 3. A row already stored gets 3 only when no row of
    // revision 2 has Recordid 0; otherwise Revision stays unset and the caller leaves the row's
    // number alone.
    if (unsubmitted == 0 || inserting)
        decision.Revision = maxRevision + 1;
    return decision;
}

} // namespace maintenance
