/*
 * Carries out a generation run. RunGeneration copies the options into the data module, and
 * RunIR8AGeneration takes an IR8AGenerationRun through its stages inside one transaction:
 * year-wide data is loaded once, the employees are selected and their setup checked, a record is
 * built in memory for each, and the later passes finish the records and write them. The stages
 * share the run's members and depend on what earlier ones filled, so they work only in this order.
 * A stage that returns false has left an error text or the cancelled flag, and the whole run is
 * then rolled back with its counters.
 */
#include "Generation.h"

#include "Adjustments.h"
#include "Appendix8AStore.h"
#include "BonusPass.h"
#include "ClaimBenefits.h"
#include "DataModule3.h"
#include "EmployeeMerge.h"
#include "EmployeeSums.h"
#include "GenerationLog.h"
#include "GenerationModules.h"
#include "RecordCompletion.h"
#include "RecordOperations.h"
#include "ResidenceApply.h"
#include "RowAmounts.h"
#include "RoundTotals.h"
#include "ShareOptionGains.h"
#include "TaxLineMapping.h"
#include "common/RunFeedback.h"
#include "platform/db/Admin.h"
#include "platform/db/Dialect.h"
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
    // Being in this map is what marks an employee as paid, even when the sum is 0.
    QHash<QString, Currency> payCpfEmpee;  // employees with pay history in the periods
    // The sums of NSPDAILY and NSPRATE, in that order.
    QHash<QString, std::pair<Currency, Currency>> ytdVoluntary;
    QHash<QString, std::vector<RefundRow>> refunds;
    // Stays empty when EMPMISC has no IR21 column.
    QSet<QString> ir21;
    QHash<QString, std::vector<ShareGainRow>> shares;  // by employee
    std::vector<ClaimBenefitCode> claimCodes;
    bool taxLineNine = false;
    TaxLineRunData taxLines;
    AdjustmentIndex adjustments;
    QSet<QString> negativeLogged;  // employees with the user's logged negative items when the run began
};

// Gives false in every case, so a failed read can end its function with `return fail(q, error)`.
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
    // A multi-company run for one company does not apply the user's selection.
    filters.selection = !(context.MultiCompany && !dm.FCompanyCode.isEmpty());
    shell::AppendUserEmployees(q, context, filters);
    if (range) {
        // Both ends belong to the range. The line starts with AND and so relies on the WHERE
        // clause appended above.
        q.addLine(QStringLiteral("and employee.emp_no >= :empno1 and employee.emp_no <= :empno2"));
        q.bind(QStringLiteral("empno1"), range->first);
        q.bind(QStringLiteral("empno2"), range->last);
    }
    q.addLine(QStringLiteral("order by employee.emp_no"));
    // The columns by their places in the select list above.
    const bool read = q.readEach([&](const db::Row& row) {
        // The values follow the fields of GenerationEmployee, not the select list: column 14,
        // TERMINATION_DATE, comes before column 13, LAST_PAYMENT_DATE. A column inserted in the
        // list shifts these numbers. EMP_NO is kept as stored because it serves as the key of
        // later look-ups; the other texts are trimmed.
        employees.push_back({row.toString(10), row.toString(0).trimmed(), row.toString(2).trimmed(),
                             row.toString(9).trimmed(), row.toString(7).trimmed(), row.toDate(12), row.toDate(14),
                             row.toDate(13)});
        return true;
    });
    return read || fail(q, error);
}

// The pay detail joined to its pay-history row of the company, in multi-company mode.
QString companyJoin(const TDataModule3& dm, const QString& table)
{
    // Without a company there is no join and no :COMPANY in the statement, so callers bind that
    // name only when the code is filled.
    if (dm.FCompanyCode.isEmpty())
        return {};
    // CYCLE belongs to the join: matching on the period alone could pair a detail row with several
    // pay cycles and add its amounts more than once.
    return QStringLiteral(" JOIN P_HTRX ON P_HTRX.EMPCODE = %1.EMPCODE AND P_HTRX.CYCLE = %1.CYCLE AND "
                          "P_HTRX.PERIOD = %1.PERIOD AND P_HTRX.COMPANY = :COMPANY")
        .arg(table);
}

bool LoadRunData(TDataModule3& dm, const Appendix8AStore& store, RunData& data, QStringList& problems, QString* error)
{
    db::Connection& conn = dm.Connection();
    const bool company = !dm.FCompanyCode.isEmpty();

    // The pay-history sums of the periods: the employees paid in them with their CPF, and the
    // tax-line mapping's gross-salary inputs, from one pass over P_HTRX.
    db::Query q(conn);
    const QString period = db::scanTerm(conn, QStringLiteral("PERIOD"));
    q.addLine(QStringLiteral("SELECT EMPCODE, BASIC, TOTAL_NPL, CPFEMPEE FROM P_HTRX WHERE %1 >= :PERIOD1 AND %1 <= "
                             ":PERIOD2")
                  .arg(period));
    if (company)
        q.addLine(QStringLiteral("AND COMPANY = :COMPANY"));
    q.bind(QStringLiteral("PERIOD1"), dm.FPeriod1);
    q.bind(QStringLiteral("PERIOD2"), dm.FPeriod2);
    if (company)
        q.bind(QStringLiteral("COMPANY"), dm.FCompanyCode);
    EmployeeSums<PayHistorySums> history;
    const bool historyRead = q.readEach([&](const db::Row& row) {
        PayHistorySums& sums = history.Of(row, 0);
        sums.BASIC += RowAmount(row, 1);
        sums.TOTAL_NPL += RowAmount(row, 2);
        sums.CPFEMPEE += RowAmount(row, 3);
        return true;
    });
    if (!historyRead)
        return fail(q, error);
    for (const auto& [empCode, sums] : history.TakeInEmployeeOrder()) {
        // The two maps differ in their keys: this one takes the employee code as stored, the
        // tax-line history takes it trimmed.
        data.payCpfEmpee.insert(empCode, sums.CPFEMPEE);
        data.taxLines.history.insert(empCode.trimmed(), sums);
    }

    q.setSql(QStringLiteral("SELECT YTDEMPL.EMPCODE, SUM(YTDEMPL.NSPDAILY) AS VOLEMPEE, SUM(YTDEMPL.NSPRATE) AS VOLEMPER "
                            "FROM YTDEMPL") +
             companyJoin(dm, QStringLiteral("YTDEMPL")) +
             QStringLiteral(" WHERE YTDEMPL.PERIOD >= :PERIOD1 AND YTDEMPL.PERIOD <= :PERIOD2 GROUP BY YTDEMPL.EMPCODE"));
    q.bind(QStringLiteral("PERIOD1"), dm.FPeriod1);
    q.bind(QStringLiteral("PERIOD2"), dm.FPeriod2);
    if (company)
        q.bind(QStringLiteral("COMPANY"), dm.FCompanyCode);
    const bool voluntaryRead = q.readEach([&](const db::Row& row) {
        data.ytdVoluntary.insert(row.toString(0), {RowAmount(row, 1), RowAmount(row, 2)});
        return true;
    });
    if (!voluntaryRead)
        return fail(q, error);

    q.setSql(QStringLiteral("SELECT EMPCODE, EE_REFUND, ER_REFUND FROM IRREFUND WHERE YEAR1 = :YEAR ORDER BY EMPCODE, RECNO"));
    q.bind(QStringLiteral("YEAR"), dm.FYear);
    if (!q.open())
        return fail(q, error);
    // The rows come in RECNO order, and each employee's list keeps it.
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.refunds[q.asString(QStringLiteral("EMPCODE"))].push_back(
            {Currency::fromVariant(q.value(1)), Currency::fromVariant(q.value(2))});

    // A separate text tells a failed read of the column names from a table that merely lacks the
    // column looked for.
    QString why;
    const QStringList miscColumns = db::columnNames(conn, QStringLiteral("EMPMISC"), &why);
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    // The column is optional; without it no employee is treated as an IR21 case.
    if (miscColumns.contains(QStringLiteral("IR21"), Qt::CaseInsensitive)) {
        q.setSql(QStringLiteral("SELECT EMP_NO FROM EMPMISC WHERE IR21 = 'T'"));
        if (!q.open())
            return fail(q, error);
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            data.ir21.insert(q.value(0).toString());
    }

    std::vector<ShareGainRow> shares;
    if (!LoadShareGains(conn, dm.FYear, dm.FCompanyCode, shares, error))
        return false;
    // Grouped once here, so the employee loop finds the gains by number without a query.
    for (const ShareGainRow& row : shares)
        data.shares[row.EMP_NO].push_back(row);
    // `problems` gathers setup faults to be shown together once the employees are known, whereas
    // `error` ends the run at once.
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
        // Trimmed and in capitals, so that spacing and case in the setup do not count as an
        // unknown column.
        const QString field = q.asString(QStringLiteral("BFIELD")).trimmed().toUpper();
        // HOME_LEAVE_PASSAGE may be missing from the table; the mapping then writes nothing for it.
        const bool known = benefitFields.contains(field) &&
                           (store.HasColumn(field) || field == QLatin1String("HOME_LEAVE_PASSAGE"));
        // Only noted here: SelectEmployees refuses the run later if the list is not empty.
        if (!known)
            problems << QStringLiteral("Pay code %1 names the benefit column %2, which is not an Appendix 8A column.")
                            .arg(q.asString(QStringLiteral("ALLOW_CODE")).trimmed(), field);
    }

    // Known in advance, this spares CompleteEmployee the deletes for employees who have nothing
    // logged.
    q.setSql(QStringLiteral("SELECT DISTINCT EMPCODE FROM P_HIST1 WHERE USERID = :USERID"));
    q.bind(QStringLiteral("USERID"), dm.Context().UserId);
    if (!q.open())
        return fail(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.negativeLogged.insert(q.value(0).toString());

    // The result cannot show a failed read, so the error text is tested before the adjustments are
    // loaded.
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
    // Filled only when the employee has such rows; otherwise the input keeps its default.
    if (data.ytdVoluntary.contains(empNo))
        in.ytdVoluntary = data.ytdVoluntary.value(empNo);
    in.mainRow = mainRow;
    in.hasHomeLeaveColumn = store.HasColumn(QStringLiteral("HOME_LEAVE_PASSAGE"));
    // FBatch cannot answer this, as "Z" has become "O" in it before the run starts.
    in.finalRun = dm.FRequestedBatch == QLatin1String("Z");
    if (in.finalRun && !store.AmendmentRows(empNo, in.amendmentRows, error))
        return false;
    if (!FillMedicalBenefits(conn, store, data.claimCodes, empNo, dm.Context().IncomeYearNo(), dm.FCompanyCode, error))
        return false;
    // Read again after the medical benefits were filled in: the completion receives the main row
    // as it was before the claims and as it is after them.
    in.mainRowAfterClaims = store.FindMain(empNo, error);
    if (!error->isEmpty() || !store.DocumentRows(empNo, in.documentRows, error))
        return false;
    in.refunds = data.refunds.value(empNo);
    CpfVariance variance;
    if (modules.CpfVarianceOf(empNo, variance))
        in.cpfVariance = variance;
    // Like the voluntary amounts, this is set only for an employee with pay in the periods.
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
    // With nothing logged before the run and nothing logged by the mapping of this employee, there
    // is no log row to delete.
    if (!data.negativeLogged.contains(empNo) && !lines.negativeLogged)
        return true;
    // The completion cleared these negative lines, so their log rows go as well.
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
    // The call takes no employee number of its own; FirstLoopEmployee has set dm.FEmpNo before it
    // comes here.
    if (!MapEmployeePayItems(dm, store, data.taxLines, feedback, lines, error))
        return false;
    // Read after the mapping, which is handed the store, and before the claims that
    // CompleteEmployee adds.
    const std::optional<Appendix8ARow> mainRow = store.FindMain(employee.EMP_NO, error);
    if (!error->isEmpty())
        return false;
    // In a company run the gains go only to employees whose own company it is. Someone with
    // COMPANY_CODE "A" who is also paid in "B" gets them in the run for "A" alone.
    if (dm.FCompanyCode.isEmpty() || employee.COMPANY_CODE == dm.FCompanyCode) {
        const bool idNosE = mainRow && mainRow->Text(QStringLiteral("ID_NOS")) == QLatin1String("E");
        AddShareOptionGains(dm.Records().FindOrAppend(employee.EMP_NO, QStringLiteral("C")),
                            data.shares.value(employee.EMP_NO), idNosE, dm.FRoundDown);
    }
    // Missing pay history is passed on as no value, not as sums of 0, so the transfer can tell the
    // two apart.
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
    // An empty period falls back to the first or last period of the context, each end by itself.
    dm.FPeriod1 = options.Period1.isEmpty() ? context.FirstPeriod() : options.Period1;
    dm.FPeriod2 = options.Period2.isEmpty() ? context.LastPeriod() : options.Period2;
    dm.FBatch = options.Batch;
    // Both start equal but part later. With "Z" as the option, RunIR8AGeneration turns FBatch into
    // "O" and keeps "Z" in FRequestedBatch, while FBatchFilter stays "Z" and so skips the
    // adjustment rules of the first loop.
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

// One run of RunIR8AGeneration: every step works inside the run's one transaction; a step that
// fails says so in `error`, a step the user stopped sets `cancelled`, and the run then rolls back.
class IR8AGenerationRun {
public:
    IR8AGenerationRun(GenerationModules& modules, const std::optional<EmployeeRange>& range, RunFeedback& feedback)
        : modules_(modules), dm_(modules.DataModule3()), conn_(dm_.Connection()), context_(dm_.Context()),
          range_(range), feedback_(feedback),
          store_(conn_, {dm_.FYear, dm_.FBatch, dm_.FRevision, context_.MultiCompany, dm_.FCompanyCode})
    {
    }

    bool OpenFiles();
    bool SelectEmployees();
    bool FirstLoop();
    bool NextYearLoop();
    bool PostPasses();

    QString error;
    bool cancelled = false;

private:
    // Once the user has stopped the run, no later call gives true again, so every stage ends at
    // its next step.
    bool step()
    {
        if (!feedback_.StepProgress())
            cancelled = true;
        return !cancelled;
    }
    // Loop 1 for one employee; false only when the run must end.
    bool FirstLoopEmployee(const GenerationEmployee& employee);

    GenerationModules& modules_;
    TDataModule3& dm_;
    db::Connection& conn_;
    const shell::WorkingContext& context_;
    // Only a reference: the caller's range has to outlive the run.
    const std::optional<EmployeeRange>& range_;
    RunFeedback& feedback_;
    // Has to stay declared after dm_, conn_ and context_. Members are built in the order of
    // declaration, and the store's arguments are read from those three.
    Appendix8AStore store_;
    RunData data_;
    // Filled by LoadRunData and then by the setup check, and read once in SelectEmployees.
    QStringList problems_;
    BonusData bonuses_;
    QSet<QString> mergedOldNumbers_;
    std::vector<GenerationEmployee> employees_;
    // The employees that the first loop took up, for the next-year pass; those passed over for
    // lack of recent pay are not among them.
    std::vector<BonusEmployee> loopEmployees_;
};

// Steps 3 to 8: the diagnostic log, the pay totals and tables of the year, the user's old records.
bool IR8AGenerationRun::OpenFiles()
{
    if (!WriteDiagnosticHeader(conn_, &error))
        return false;
    // The 5 matches the step() calls of this method, so a new load with its own step needs a
    // higher number.
    feedback_.BeginProgress(5, QStringLiteral("Opening file in progress,please wait !"));
    if (!step())
        return false;
    feedback_.SetProgressText(QStringLiteral("Opening file wwQueryHTRX in progress,please wait !"));
    // The store is opened first because LoadRunData asks it which columns exist. The step between
    // them lets the user stop before the pay history is read.
    if (!store_.Open(&error) || !store_.KeepRows(&error) || !step() || !LoadRunData(dm_, store_, data_, problems_, &error) || !step())
        return false;
    feedback_.SetProgressText(QStringLiteral("Opening file wwQueryOT in progress,please wait !"));
    if (context_.IncomeYearNo() >= 2018)
        feedback_.SetProgressText(QStringLiteral("Opening file wwQueryRD in progress,please wait !"));
    feedback_.SetProgressText(QStringLiteral("Opening file wwQueryShift in progress,please wait !"));
    if (!LoadTaxLineRunData(dm_, store_, data_.taxLines, &error) || !step())
        return false;
    feedback_.SetProgressText(QStringLiteral("Clearing Temp Record,please wait !"));
    // Records of an earlier run must not mix with those built from here on.
    dm_.Records().Clear();
    feedback_.SetProgressText(QStringLiteral("Opening file wwQueryYTDEMPL in progress,please wait !"));
    // The allowances are part of the tax-line data handed to LoadTaxLineRunData above, so the two
    // loads keep this order.
    if (!LoadBonusData(conn_, {dm_.FYear, dm_.FPeriod1, dm_.FPeriod2, dm_.FCompanyCode}, bonuses_,
                       data_.taxLines.allowances, &error) ||
        !LoadMergedOldNumbers(conn_, mergedOldNumbers_, &error) || !step())
        return false;
    return true;
}

// Step 9, and the setup check before the first employee: the benefit columns named by pay codes and
// the setup of every code the employees' items use, all problems listed at once.
bool IR8AGenerationRun::SelectEmployees()
{
    feedback_.SetProgressText(QStringLiteral("Opening file wwQueryEmployee in progress,please wait !"));
    if (!SelectGenerationEmployees(dm_, range_, employees_, &error))
        return false;
    QStringList empNos;
    for (const GenerationEmployee& employee : employees_)
        empNos << employee.EMP_NO;
    // Checks all selected employees, including some whom the first loop may pass over.
    problems_ << TaxLineSetupProblems(data_.taxLines, empNos);
    // Any setup problem ends the run before a single record is built, with one problem to a line.
    if (!problems_.isEmpty())
        error = problems_.join(QLatin1Char('\n'));
    return problems_.isEmpty();
}

// Steps 11 and 12.
bool IR8AGenerationRun::FirstLoop()
{
    // This counter starts at 0 in each run, whereas the other three go on from the values in `dm`.
    dm_.IR21Count = 0;
    const QDate yearStart(context_.IncomeYearNo(), 1, 1);
    feedback_.BeginProgress(static_cast<int>(employees_.size()), QStringLiteral("Printing in progress"));
    for (const GenerationEmployee& employee : employees_) {
        // An employee paid last before the year is taken only with pay in the run's periods.
        if (employee.LAST_PAYMENT_DATE.isValid() && employee.LAST_PAYMENT_DATE < yearStart &&
            !data_.payCpfEmpee.contains(employee.EMP_NO))
            continue;
        // Entered before the employee is processed, so one who leaves the loop early, such as an
        // IR21 case, still reaches the next-year pass.
        loopEmployees_.push_back({employee.EMP_NO, employee.COMPANY_CODE});
        if (!step() || !FirstLoopEmployee(employee))
            return false;
    }
    return true;
}

bool IR8AGenerationRun::FirstLoopEmployee(const GenerationEmployee& employee)
{
    const QString& empNo = employee.EMP_NO;
    // The mapping gets `dm` but no employee number, so this has to be set before anything else is
    // done for the employee.
    dm_.FEmpNo = empNo;
    feedback_.SetProgressText(QStringLiteral("Process IR8A Record for Employee : ") + empNo);
    // False without an error text is not a failure here, and the employee is processed as usual.
    if (!ResetBenefitFields(store_, empNo, data_.taxLineNine, &error) && !error.isEmpty())
        return false;

    // An original run takes an adjusted employee's record from the adjustment row and reads no pay
    // for it. An amendment run passes over everyone without such a row and builds the others from
    // pay. With "Z" in the filter neither rule applies.
    if (dm_.FBatchFilter == QLatin1String("O") || dm_.FBatchFilter == QLatin1String("A")) {
        const bool adjusted = data_.adjustments.Has(
            {dm_.FYear, dm_.FBatchFilter, empNo, dm_.FRevision, context_.MultiCompany, dm_.FCompanyCode});
        if (dm_.FBatchFilter == QLatin1String("O") && adjusted) {
            if (!WriteAdjustmentAsRecord(dm_.Records(), store_, empNo, QStringLiteral("C"), dm_.FBatch,
                                         QStringLiteral("O"), &error))
                return false;
            // Counted here because DropEmptyAndCount leaves out adjusted employees in a run
            // requested as "O".
            ++dm_.AdjustmentAsOriginalCount;
            return true;
        }
        if (dm_.FBatchFilter == QLatin1String("A") && !adjusted)
            return true;
    }

    // Comes after the batch rules, so an adjusted employee in an original run is taken even when
    // marked for IR21.
    if (data_.ir21.contains(empNo) && dm_.FExcludeIR21) {
        // In multi-company mode the line and the count need pay in the periods read for this run,
        // so an employee is not reported for a company that paid nothing.
        if (!context_.MultiCompany || data_.payCpfEmpee.contains(empNo)) {
            ++dm_.IR21Count;
            feedback_.AddMessage(Ir21SkippedLine(empNo));
        }
        return true;
    }

    // Has to precede the mapping, so that the stored link already carries the earlier hire date
    // when the record is built.
    if (mergedOldNumbers_.contains(empNo) && !StoreEarlierHireDate(conn_, empNo, &error))
        return false;

    // The income-year bonus joins here; the row exists from this point for every employee taken.
    dm_.Records().AddBonusAndCpf(
        empNo, QStringLiteral("C"),
        IncomeYearBonus(bonuses_.payItems.value(empNo), bonuses_.isTax, bonuses_.parameters), Currency());
    return MapEmployeeTaxLines(modules_, store_, data_, employee, feedback_, &error);
}

// Step 13: the next-year pass over the employees of loop 1, with the residence values.
bool IR8AGenerationRun::NextYearLoop()
{
    // A stop by the user is tested apart from the result, so it ends the run whatever the pass
    // returns.
    return RunNextYearPass(dm_, store_, bonuses_, loopEmployees_, data_.ir21, feedback_, cancelled, &error) &&
           !cancelled;
}

// Steps 14 to 18 and the write of the user's records.
bool IR8AGenerationRun::PostPasses()
{
    SettleBonusAndCpf(dm_.Records(), dm_.FRoundDown);
    const QList<QString> paid = data_.payCpfEmpee.keys();
    // With this option off, old and new numbers stay separate, empty records are kept and
    // MergeEmployees adds nothing to the counters.
    if (dm_.FRunPostPasses &&
        !MergeEmployees(dm_, store_, QSet<QString>(paid.cbegin(), paid.cend()), feedback_, &error))
        return false;
    if (!ApplyRunAdjustments(dm_, range_, &error))
        return false;
    // Rounding follows the merge and the adjustments, so it works on final sums rather than on
    // parts that are still to be added together.
    if (RoundTotals(dm_.Records(), dm_.FRoundDown, feedback_).cancelled) {
        cancelled = true;
        return false;
    }
    // The records live only in memory up to here; a run that ends earlier has not replaced the
    // user's stored ones.
    return dm_.Records().Write(conn_, &error);
}

GenerationResult Ended(RunStatus status, const QString& message, TDataModule3& dm, RunFeedback& feedback)
{
    feedback.EndProgress();
    GenerationResult result;
    result.Status = status;
    result.Message = message;
    // The messages gathered so far are handed back for an unfinished run too, though the message
    // window is opened only after success.
    result.Lines = feedback.Messages();
    // The records in memory belong to the rolled-back run; the table holds the previous ones.
    dm.Records().Clear();
    return result;
}

} // namespace

GenerationResult RunIR8AGeneration(GenerationModules& modules, const std::optional<EmployeeRange>& range,
                                   RunFeedback& feedback)
{
    TDataModule3& dm = modules.DataModule3();
    db::Connection& conn = dm.Connection();
    // The requested batch is saved before "Z" is replaced. FBatch keeps "O" afterwards, so it must
    // be set anew before each run, as RunGeneration does through ApplyOptions.
    dm.FRequestedBatch = dm.FBatch;
    if (dm.FBatch == QLatin1String("Z"))
        dm.FBatch = QStringLiteral("O");

    // The whole run is one write: another user's run waits here for this one, or this one for it.
    db::Transaction tx(conn);
    // No counter has changed yet, so nothing needs restoring and Ended is called directly.
    if (!tx.isOpen())
        return Ended(RunStatus::Error, TDataModule3::WriteRefusedMessage(conn), dm, feedback);
    // A rolled-back run counts nothing: the counters go back with the rows.
    const int originalCount = dm.OriginalCount;
    const int amendmentCount = dm.AmendmentCount;
    const int adjustmentAsOriginalCount = dm.AdjustmentAsOriginalCount;
    const qint16 ir21Count = dm.IR21Count;
    // Every failure after the transaction has opened goes through here, so the counters and the
    // rows cannot drift apart.
    auto rolledBack = [&](RunStatus status, const QString& message) {
        dm.OriginalCount = originalCount;
        dm.AmendmentCount = amendmentCount;
        dm.AdjustmentAsOriginalCount = adjustmentAsOriginalCount;
        dm.IR21Count = ir21Count;
        return Ended(status, message, dm, feedback);
    };
    // Built only now because its constructor passes FBatch to the store, which must get "O" and
    // not "Z".
    IR8AGenerationRun run(modules, range, feedback);
    const bool done =
        run.OpenFiles() && run.SelectEmployees() && run.FirstLoop() && run.NextYearLoop() && run.PostPasses();
    if (!done) {
        tx.rollback();
        // A stop by the user takes precedence over an error text when both are present.
        return rolledBack(run.cancelled ? RunStatus::Cancelled : RunStatus::Error, run.error);
    }
    // A refused commit leaves no new rows either, so it restores the counters like any other
    // failure.
    if (!tx.commit())
        return rolledBack(RunStatus::Error, conn.lastError());
    // The table holds the records now, and every later step reads them from there: the copy in
    // memory would only add its size to whatever follows the run.
    dm.Records().Clear();
    feedback.EndProgress();

    GenerationResult result;
    QString error;
    // The run is committed by now, so a problem with this count does not turn it into a failed
    // one.
    const int logged = CountUserHistoryRows(conn, dm.Context().UserId, &error);
    result.NegativeItemsLogged = logged > 0;
    result.OriginalCount = dm.OriginalCount;
    result.AmendmentCount = dm.AmendmentCount;
    result.AdjustmentAsOriginalCount = dm.AdjustmentAsOriginalCount;
    result.IR21Count = dm.IR21Count;
    result.Lines = feedback.Messages();
    if (!result.Lines.isEmpty())
        feedback.ShowMessages(GenerationMessageTitle());
    return result;
}

GenerationResult RunGeneration(GenerationModules& modules, const GenerationOptions& options, RunFeedback& feedback)
{
    // Refused before the options are applied, so a module that failed to open keeps its settings
    // and no transaction is started.
    if (!modules.Created().IsOk()) {
        GenerationResult refused;
        refused.Status = RunStatus::Error;
        refused.Message = modules.Created().Message;
        return refused;
    }
    // Must come first: the run reads its batch, periods and switches from the data module, and
    // only the employee range is passed on directly.
    ApplyOptions(modules.DataModule3(), options);
    return RunIR8AGeneration(modules, options.Employees, feedback);
}
