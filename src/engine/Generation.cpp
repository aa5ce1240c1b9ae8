#include "Generation.h"

#include "Adjustments.h"
#include "Appendix8AStore.h"
#include "BonusPass.h"
#include "ClaimBenefits.h"
#include "DataModule3.h"
#include "EmployeeMerge.h"
#include "GenerationLog.h"
#include "GenerationModules.h"
#include "RecordCompletion.h"
#include "RecordOperations.h"
#include "ResidenceApply.h"
#include "ShareOptionGains.h"
#include "TaxLineMapping.h"
#include "common/RunFeedback.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QHash>
#include <QSet>

namespace {

struct GenerationEmployee {
    QString EMP_NO;
    QString IS_SOCSO_OLD;
    QString COMPANY_CODE;
    QString FUND_CLASS;
    QString SOCSO_CLASS;
    QDate HIRED_DATE;
    QDate TERMINATION_DATE;
    QDate LAST_PAYMENT_DATE;
};

// The year's pay figures of the run, read once and looked up per employee.
struct RunData {
    QHash<QString, Currency> payCpfEmpee;  // employees with pay history in the periods
    QHash<QString, std::pair<Currency, Currency>> ytdVoluntary;
    QHash<QString, std::vector<RefundRow>> refunds;
    QSet<QString> ir21;
    QHash<QString, std::vector<ShareGainRow>> shares;  // by employee
    std::vector<ClaimBenefitCode> claimCodes;
    bool taxLineNine = false;
    TaxLineRunData taxLines;
    AdjustmentIndex adjustments;
    QSet<QString> negativeLogged;  // employees with the user's logged negative items when the run began
};

bool fail(const db::Query& q, QString* error)
{
    *error = q.lastError();
    return false;
}

// The employees of the run: the user's employees (work rows, selection, access and hide-wage
// filters) within the option's range, by employee number. The one statement that selects them.
bool SelectGenerationEmployees(TDataModule3& dm, const std::optional<EmployeeRange>& range,
                               std::vector<GenerationEmployee>& employees, QString* error)
{
    const shell::WorkingContext& context = dm.Context();
    db::Query q(dm.Connection());
    q.addLine(QStringLiteral("SELECT EMPLOYEE.IS_SOCSO_OLD, EMPLOYEE.NATIONAL_CODE AS NATIONALITY, EMPSERV.OLD_COMPANY AS "
                             "COMPANY_CODE, EMPLOYEE.EMP_NAME, EMPLOYEE.DOB, EMPLOYEE.PR_APPROVE_DATE, EMPLOYEE.FUND_LEVY, "
                             "EMPLOYEE.SOCSO_CLASS, EMPLOYEE.NEW_IC, EMPLOYEE.FUND_CLASS, EMPLOYEE.EMP_NO, "
                             "EMPLOYEE.PAY_GROUP, EMPLOYEE.HIRED_DATE, EMPLOYEE.LAST_PAYMENT_DATE, "
                             "EMPLOYEE.TERMINATION_DATE, EMPLOYEE.INCOME_TAX_AC_NO"));
    shell::UserEmployeeFilters filters;
    filters.selection = !(context.MultiCompany && !dm.FCompanyCode.isEmpty());
    shell::AppendUserEmployees(q, context, filters);
    if (range) {
        q.addLine(QStringLiteral("and employee.emp_no >= :empno1 and employee.emp_no <= :empno2"));
        q.bind(QStringLiteral("empno1"), range->first);
        q.bind(QStringLiteral("empno2"), range->last);
    }
    q.addLine(QStringLiteral("order by employee.emp_no"));
    if (!q.open())
        return fail(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        employees.push_back({q.asString(QStringLiteral("EMP_NO")), q.asString(QStringLiteral("IS_SOCSO_OLD")).trimmed(),
                             q.asString(QStringLiteral("COMPANY_CODE")).trimmed(),
                             q.asString(QStringLiteral("FUND_CLASS")).trimmed(),
                             q.asString(QStringLiteral("SOCSO_CLASS")).trimmed(), q.asDate(QStringLiteral("HIRED_DATE")),
                             q.asDate(QStringLiteral("TERMINATION_DATE")),
                             q.asDate(QStringLiteral("LAST_PAYMENT_DATE"))});
    }
    return true;
}

// The pay detail joined to its pay-history row of the company, in multi-company mode.
QString companyJoin(const TDataModule3& dm, const QString& table)
{
    if (dm.FCompanyCode.isEmpty())
        return {};
    return QStringLiteral(" JOIN P_HTRX ON P_HTRX.EMPCODE = %1.EMPCODE AND P_HTRX.CYCLE = %1.CYCLE AND "
                          "P_HTRX.PERIOD = %1.PERIOD AND P_HTRX.COMPANY = :COMPANY")
        .arg(table);
}

bool LoadRunData(TDataModule3& dm, const Appendix8AStore& store, RunData& data, QStringList& problems, QString* error)
{
    db::Connection& conn = dm.Connection();
    const bool company = !dm.FCompanyCode.isEmpty();

    db::Query q(conn);
    q.addLine(QStringLiteral("SELECT EMPCODE, SUM(CPFEMPEE) AS CPFEMPEE FROM P_HTRX WHERE PERIOD >= :PERIOD1 AND "
                             "PERIOD <= :PERIOD2"));
    if (company)
        q.addLine(QStringLiteral("AND COMPANY = :COMPANY"));
    q.addLine(QStringLiteral("GROUP BY EMPCODE ORDER BY EMPCODE"));
    q.bind(QStringLiteral("PERIOD1"), dm.FPeriod1);
    q.bind(QStringLiteral("PERIOD2"), dm.FPeriod2);
    if (company)
        q.bind(QStringLiteral("COMPANY"), dm.FCompanyCode);
    if (!q.open())
        return fail(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.payCpfEmpee.insert(q.asString(QStringLiteral("EMPCODE")), Currency::fromVariant(q.value(1)));

    q.setSql(QStringLiteral("SELECT YTDEMPL.EMPCODE, SUM(YTDEMPL.NSPDAILY) AS VOLEMPEE, SUM(YTDEMPL.NSPRATE) AS VOLEMPER "
                            "FROM YTDEMPL") +
             companyJoin(dm, QStringLiteral("YTDEMPL")) +
             QStringLiteral(" WHERE YTDEMPL.PERIOD >= :PERIOD1 AND YTDEMPL.PERIOD <= :PERIOD2 GROUP BY YTDEMPL.EMPCODE"));
    q.bind(QStringLiteral("PERIOD1"), dm.FPeriod1);
    q.bind(QStringLiteral("PERIOD2"), dm.FPeriod2);
    if (company)
        q.bind(QStringLiteral("COMPANY"), dm.FCompanyCode);
    if (!q.open())
        return fail(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.ytdVoluntary.insert(q.asString(QStringLiteral("EMPCODE")),
                                 {Currency::fromVariant(q.value(1)), Currency::fromVariant(q.value(2))});

    q.setSql(QStringLiteral("SELECT EMPCODE, EE_REFUND, ER_REFUND FROM IRREFUND WHERE YEAR1 = :YEAR ORDER BY EMPCODE, RECNO"));
    q.bind(QStringLiteral("YEAR"), dm.FYear);
    if (!q.open())
        return fail(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.refunds[q.asString(QStringLiteral("EMPCODE"))].push_back(
            {Currency::fromVariant(q.value(1)), Currency::fromVariant(q.value(2))});

    q.setSql(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('EMPMISC') WHERE UPPER(name) = 'IR21'"));
    if (!q.open())
        return fail(q, error);
    if (q.value(0).toInt() > 0) {
        q.setSql(QStringLiteral("SELECT EMP_NO FROM EMPMISC WHERE IR21 = 'T'"));
        if (!q.open())
            return fail(q, error);
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            data.ir21.insert(q.value(0).toString());
    }

    std::vector<ShareGainRow> shares;
    if (!LoadShareGains(conn, dm.FYear, dm.FCompanyCode, shares, error))
        return false;
    for (const ShareGainRow& row : shares)
        data.shares[row.EMP_NO].push_back(row);
    if (!LoadClaimBenefitCodes(conn, store, data.claimCodes, problems, error))
        return false;

    // Pay codes whose BFIELD names the Appendix 8A column they feed.
    static const QStringList benefitFields{
        QStringLiteral("INTEREST_PAYMENT"),   QStringLiteral("LIFE_INSURANCE"),     QStringLiteral("FREE_HOLIDAY"),
        QStringLiteral("DRIVER"),             QStringLiteral("AV/RENT_EMPLOYEE"),   QStringLiteral("EDUCATIOANL_EXPENSE"),
        QStringLiteral("NON_MONETORY_AWARD"), QStringLiteral("CLUD_FEE"),           QStringLiteral("ASSET_GAIN"),
        QStringLiteral("VEHICLE_COST"),       QStringLiteral("CAR_BENEFIT"),        QStringLiteral("OTHER_BENEFIT"),
        QStringLiteral("HOME_LEAVE_PASSAGE")};
    q.setSql(QStringLiteral("SELECT ALLOW_CODE, BFIELD FROM ALLOWNCE WHERE YEAR = :YEAR AND COALESCE(BFIELD, '') <> '' "
                            "ORDER BY ALLOW_CODE"));
    q.bind(QStringLiteral("YEAR"), dm.FYear);
    if (!q.open())
        return fail(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString field = q.asString(QStringLiteral("BFIELD")).trimmed().toUpper();
        // HOME_LEAVE_PASSAGE may be missing from the table; the mapping then writes nothing for it.
        const bool known = benefitFields.contains(field) &&
                           (store.HasColumn(field) || field == QLatin1String("HOME_LEAVE_PASSAGE"));
        if (!known)
            problems << QStringLiteral("Pay code %1 names the benefit column %2, which is not an Appendix 8A column.")
                            .arg(q.asString(QStringLiteral("ALLOW_CODE")).trimmed(), field);
    }

    q.setSql(QStringLiteral("SELECT DISTINCT EMPCODE FROM P_HIST1 WHERE USERID = :USERID"));
    q.bind(QStringLiteral("USERID"), dm.Context().UserId);
    if (!q.open())
        return fail(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.negativeLogged.insert(q.value(0).toString());

    data.taxLineNine = HasTaxLineNineAllowance(conn, dm.FYear, error);
    return error->isEmpty() && data.adjustments.Load(conn, dm.FYear, error);
}

// The employee's record completion inputs read from the store and the run's data.
bool CompleteEmployee(GenerationModules& modules, Appendix8AStore& store, const RunData& data,
                      const GenerationEmployee& employee, const std::optional<Appendix8ARow>& mainRow,
                      const EmployeeTaxLines& lines, QString* error)
{
    TDataModule3& dm = modules.DataModule3();
    db::Connection& conn = dm.Connection();
    const QString& empNo = employee.EMP_NO;
    CompletionInput in;
    if (data.ytdVoluntary.contains(empNo))
        in.ytdVoluntary = data.ytdVoluntary.value(empNo);
    in.mainRow = mainRow;
    in.hasHomeLeaveColumn = store.HasColumn(QStringLiteral("HOME_LEAVE_PASSAGE"));
    in.finalRun = dm.FRequestedBatch == QLatin1String("Z");
    if (in.finalRun && !store.AmendmentRows(empNo, in.amendmentRows, error))
        return false;
    if (!FillMedicalBenefits(conn, store, data.claimCodes, empNo, dm.Context().IncomeYearNo(), dm.FCompanyCode, error))
        return false;
    in.mainRowAfterClaims = store.FindMain(empNo, error);
    if (!error->isEmpty() || !store.DocumentRows(empNo, in.documentRows, error))
        return false;
    in.refunds = data.refunds.value(empNo);
    CpfVariance variance;
    if (modules.CpfVarianceOf(empNo, variance))
        in.cpfVariance = variance;
    if (data.payCpfEmpee.contains(empNo))
        in.payCpfEmpee = data.payCpfEmpee.value(empNo);
    in.FUND_CLASS = employee.FUND_CLASS;
    in.IS_SOCSO_OLD = employee.IS_SOCSO_OLD;
    in.ISINCPREFIXS = dm.PAYPARA1().Text(QStringLiteral("ISINCPREFIXS"));
    in.line10Total = lines.totals.Total(LineTotal::Line10);
    in.supplementaryBonus = lines.supplementaryBonus;
    in.medisaveMode = dm.FMedisaveMode;
    in.roundDown = dm.FRoundDown;
    const CompletionResult done = CompleteEmployeeRecord(dm.Records(), empNo, in);
    if (!data.negativeLogged.contains(empNo) && !lines.negativeLogged)
        return true;
    for (const QString& line : done.clearedNegativeLines) {
        if (!DeleteNegativeLog(conn, dm.Context().UserId, empNo, line, error))
            return false;
    }
    return true;
}

// One employee's record from pay: the tax-line mapping (with its transfer of line totals and the
// gross salary) fills the columns before and after the share options; the completion closes it.
bool MapEmployeeTaxLines(GenerationModules& modules, Appendix8AStore& store, const RunData& data,
                         const GenerationEmployee& employee, RunFeedback& feedback, QString* error)
{
    TDataModule3& dm = modules.DataModule3();
    EmployeeTaxLines lines;
    if (!MapEmployeePayItems(dm, store, data.taxLines, feedback, lines, error))
        return false;
    const std::optional<Appendix8ARow> mainRow = store.FindMain(employee.EMP_NO, error);
    if (!error->isEmpty())
        return false;
    if (dm.FCompanyCode.isEmpty() || employee.COMPANY_CODE == dm.FCompanyCode) {
        const bool idNosE = mainRow && mainRow->Text(QStringLiteral("ID_NOS")) == QLatin1String("E");
        AddShareOptionGains(dm.Records().FindOrAppend(employee.EMP_NO, QStringLiteral("C")),
                            data.shares.value(employee.EMP_NO), idNosE, dm.FRoundDown);
    }
    const auto history = data.taxLines.history.constFind(employee.EMP_NO);
    TransferLineTotals(dm.Records().FindOrAppend(employee.EMP_NO, QStringLiteral("C")), lines,
                       FixedAllowanceOf(dm, employee.SOCSO_CLASS, employee.HIRED_DATE, employee.TERMINATION_DATE),
                       history == data.taxLines.history.constEnd() ? std::nullopt : std::optional(*history),
                       dm.FRoundDown, dm.FNoRoundFund);
    return CompleteEmployee(modules, store, data, employee, mainRow, lines, error);
}

void ApplyOptions(TDataModule3& dm, const GenerationOptions& options)
{
    const shell::WorkingContext& context = dm.Context();
    dm.FYear = context.IncomeYear;
    dm.FPeriod1 = options.Period1.isEmpty() ? context.FirstPeriod() : options.Period1;
    dm.FPeriod2 = options.Period2.isEmpty() ? context.LastPeriod() : options.Period2;
    dm.FBatch = options.Batch;
    dm.FBatchFilter = options.Batch;
    dm.FRevision = options.Revision;
    dm.FExcludeIR21 = options.ExcludeIR21;
    dm.FRoundDown = options.RoundDown;
    dm.FNoRoundFund = options.NoRoundFund;
    dm.FGlobalZero = options.GlobalZero;
    dm.FRunPostPasses = options.RunPostPasses;
    dm.FFormE = options.FormE;
    dm.FMedisaveMode = options.MedisaveMode;
}

GenerationResult Failed(const QString& message, RunFeedback& feedback)
{
    feedback.EndProgress();
    GenerationResult result;
    result.Status = RunStatus::Error;
    result.Message = message;
    result.Lines = feedback.Messages();
    return result;
}

} // namespace

GenerationResult RunGeneration(GenerationModules& modules, const GenerationOptions& options, RunFeedback& feedback)
{
    if (!modules.Created().IsOk()) {
        GenerationResult refused;
        refused.Status = RunStatus::Error;
        refused.Message = modules.Created().Message;
        return refused;
    }
    TDataModule3& dm = modules.DataModule3();
    db::Connection& conn = dm.Connection();
    const shell::WorkingContext& context = dm.Context();
    ApplyOptions(dm, options);

    feedback.ClearMessages();
    dm.FRequestedBatch = dm.FBatch;
    if (dm.FBatch == QLatin1String("Z"))
        dm.FBatch = QStringLiteral("O");

    QString error;
    Appendix8AStore store(conn, {dm.FYear, dm.FBatch, dm.FRevision, context.MultiCompany, dm.FCompanyCode});
    RunData data;
    QStringList problems;
    feedback.BeginProgress(5, QStringLiteral("Opening file in progress,please wait !"));
    if (!store.Open(&error) || !store.KeepRows(&error) || !LoadRunData(dm, store, data, problems, &error))
        return Failed(error, feedback);

    std::vector<GenerationEmployee> employees;
    feedback.SetProgressText(QStringLiteral("Opening file wwQueryEmployee in progress,please wait !"));
    if (!SelectGenerationEmployees(dm, options.Employees, employees, &error))
        return Failed(error, feedback);
    if (!LoadTaxLineRunData(dm, store, data.taxLines, &error))
        return Failed(error, feedback);
    QStringList empNos;
    for (const GenerationEmployee& employee : employees)
        empNos << employee.EMP_NO;
    problems << TaxLineSetupProblems(data.taxLines, empNos);
    if (!problems.isEmpty())
        return Failed(problems.join(QLatin1Char('\n')), feedback);

    db::Transaction tx(conn);
    if (!tx.isOpen())
        return Failed(conn.lastError(), feedback);
    if (!WriteDiagnosticHeader(conn, &error))
        return Failed(error, feedback);
    dm.Records().Clear();
    dm.IR21Count = 0;
    BonusData bonuses;
    if (!LoadBonusData(conn, {dm.FYear, dm.FPeriod1, dm.FPeriod2, dm.FCompanyCode}, bonuses, &error))
        return Failed(error, feedback);
    std::vector<BonusEmployee> bonusEmployees;

    const QDate yearStart(context.IncomeYearNo(), 1, 1);
    bool cancelled = false;
    feedback.BeginProgress(static_cast<int>(employees.size()), QStringLiteral("Printing in progress"));
    for (const GenerationEmployee& employee : employees) {
        // An employee paid last before the year is taken only with pay in the run's periods.
        if (employee.LAST_PAYMENT_DATE.isValid() && employee.LAST_PAYMENT_DATE < yearStart &&
            !data.payCpfEmpee.contains(employee.EMP_NO))
            continue;
        bonusEmployees.push_back({employee.EMP_NO, employee.COMPANY_CODE});
        if (cancelled)
            continue;
        if (!feedback.StepProgress()) {
            cancelled = true;
            continue;
        }
        const QString& empNo = employee.EMP_NO;
        dm.FEmpNo = empNo;
        feedback.SetProgressText(QStringLiteral("Process IR8A Record for Employee : ") + empNo);
        if (!ResetBenefitFields(store, empNo, data.taxLineNine, &error) && !error.isEmpty())
            return Failed(error, feedback);

        if (dm.FBatchFilter == QLatin1String("O") || dm.FBatchFilter == QLatin1String("A")) {
            const bool adjusted = data.adjustments.Has(
                {dm.FYear, dm.FBatchFilter, empNo, dm.FRevision, context.MultiCompany, dm.FCompanyCode});
            if (dm.FBatchFilter == QLatin1String("O") && adjusted) {
                if (!WriteAdjustmentAsRecord(dm.Records(), store, empNo, QStringLiteral("C"), dm.FBatch,
                                             QStringLiteral("O"), &error))
                    return Failed(error, feedback);
                ++dm.AdjustmentAsOriginalCount;
                continue;
            }
            if (dm.FBatchFilter == QLatin1String("A") && !adjusted)
                continue;
        }

        if (data.ir21.contains(empNo) && dm.FExcludeIR21) {
            if (!context.MultiCompany || data.payCpfEmpee.contains(empNo)) {
                ++dm.IR21Count;
                feedback.AddMessage(Ir21SkippedLine(empNo));
            }
            continue;
        }

        // The income-year bonus joins here; the row exists from this point for every employee taken.
        dm.Records().AddBonusAndCpf(
            empNo, QStringLiteral("C"),
            IncomeYearBonus(bonuses.payItems.value(empNo), bonuses.isTax, bonuses.parameters), Currency());
        if (!MapEmployeeTaxLines(modules, store, data, employee, feedback, &error))
            return Failed(error, feedback);
        // Until the next-year loop exists, the residence values follow the record's completion here.
        if (!ApplyEmployeeResidence(dm, store, feedback, &error))
            return Failed(error, feedback);
    }

    if (!RunNextYearPass(dm, store, bonuses, bonusEmployees, data.ir21, feedback, cancelled, &error))
        return Failed(error, feedback);
    SettleBonusAndCpf(dm.Records(), dm.FRoundDown);
    const QList<QString> paid = data.payCpfEmpee.keys();
    if (dm.FRunPostPasses &&
        !MergeEmployees(dm, store, QSet<QString>(paid.cbegin(), paid.cend()), feedback, &error))
        return Failed(error, feedback);
    if (!ApplyRunAdjustments(dm, options.Employees, &error))
        return Failed(error, feedback);
    if (!dm.Records().Write(conn, &error))
        return Failed(error, feedback);
    if (!tx.commit())
        return Failed(conn.lastError(), feedback);
    feedback.EndProgress();

    GenerationResult result;
    if (cancelled)
        result.Status = RunStatus::Cancelled;
    const int logged = CountUserHistoryRows(conn, context.UserId, &error);
    result.NegativeItemsLogged = logged > 0;
    result.OriginalCount = dm.OriginalCount;
    result.AmendmentCount = dm.AmendmentCount;
    result.AdjustmentAsOriginalCount = dm.AdjustmentAsOriginalCount;
    result.IR21Count = dm.IR21Count;
    result.Lines = feedback.Messages();
    feedback.ShowMessages(GenerationMessageTitle());
    return result;
}
