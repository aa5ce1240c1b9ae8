/*
 * Turns the pay rows of the user's employees over a range of months into report lines and stores
 * them in p_hist1 under the user's id. DM_ReportCreate has to run first: it checks the range,
 * opens the transaction and deletes the user's old lines. ProcessHistoryFile then makes one pass,
 * or two for a comparison, in which each employee's rows are opened before builder_ works from
 * them and the lines gather in TableP_Hist1. Old and new lines change places in a single commit at
 * the end. An error drops the transaction, while a cancel by the user still commits what was
 * built.
 */
#include "distribution/DM_Report.h"

#include "platform/db/Dialect.h"
#include "platform/db/Transaction.h"
#include "shell/DbHelpers.h"
#include "shell/UserEmployees.h"

#include <QRegularExpression>


namespace {

// A period is four digits of year followed by a month from 01 to 12, so 202413 and 20241 are
// refused. The fixed width is what lets the rest of the module compare periods as text.
bool IsPeriod(const QString& period)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    return pattern.match(period).hasMatch();
}

// Counts months on one scale so that a difference works across a year end: 202311 gives 24287 and
// 202402 gives 24290, three months apart. It expects text that has already passed IsPeriod.
int MonthNumber(const QString& period) { return period.left(4).toInt() * 12 + period.mid(4, 2).toInt(); }

// The unit separator keeps the three parts apart, so that two different triples do not run
// together into the same key. Whoever fills a lookup and whoever asks it must both build the key
// here, with the parts in this order.
QString PayRowKey(const QString& empCode, const QString& period, const QString& cycle)
{
    return empCode + QLatin1Char('\x1f') + period + QLatin1Char('\x1f') + cycle;
}

} // namespace

// The line queries get their SQL here because it does not depend on the run. The texts of
// QueryEmp, QueryP_HTRX, QueryYTDEMPL and QueryHeadCount follow later, since they are rebuilt from
// the context or for each pass.
TDM_Report::TDM_Report(db::Connection& connection, const shell::WorkingContext& context,
                       const PayHistoryOptions& dialog, RunFeedback& feedback)
    : QueryEmp(connection),
      QueryP_HTRX(connection),
      QueryYTDEMPL(connection),
      QueryHeadCount(connection),
      QueryP_HTRXBONUS(connection),
      AdsQueryYTD(connection),
      AdsQuerySQL(connection),
      adsqryAWISP(connection),
      adsqryAW(connection),
      AdsQueryLEAVE(connection),
      TableDTrxAW(connection),
      TableDTrxNPLDay(connection),
      TableDtrxNPLHour(connection),
      TableDtrxAbsent(connection),
      TableDTrxOT(connection),
      TableDtrxSF(connection),
      TableDtrxRestDay(connection),
      conn_(connection),
      context_(context),
      dialog_(dialog),
      feedback_(feedback),
      builder_(*this)
{
    PrepareLineQueries();
}

TDM_Report::~TDM_Report()
{
    DM_ReportDestroy();
}

// The queries are closed before the transaction object goes. After a finished or failed run the
// transaction has already been released, and the reset then does nothing.
void TDM_Report::DM_ReportDestroy()
{
    QueryEmp.close();
    QueryP_HTRX.close();
    QueryYTDEMPL.close();
    QueryHeadCount.close();
    for (db::Query* q : {&QueryP_HTRXBONUS, &AdsQueryYTD, &AdsQuerySQL, &adsqryAWISP, &adsqryAW, &AdsQueryLEAVE,
                         &TableDTrxAW, &TableDTrxNPLDay, &TableDtrxNPLHour, &TableDtrxAbsent, &TableDTrxOT,
                         &TableDtrxSF, &TableDtrxRestDay})
        q->close();
    run_.reset();
}

bool TDM_Report::IsPeriodText(const QString& period)
{
    return IsPeriod(period);
}

// An empty text means that the range is accepted. Both ends are checked for their form first,
// because the text comparison orders periods correctly only at equal width; a range of one month,
// with equal ends, passes.
QString TDM_Report::CheckPeriodRange(const PayHistoryOptions& dialog)
{
    if (!IsPeriod(dialog.FromPeriod) || !IsPeriod(dialog.ToPeriod) || dialog.FromPeriod > dialog.ToPeriod)
        return QStringLiteral("Invalid Period Range ! ");
    return {};
}

// Lines still held in memory are thrown away together with the transaction, so nothing of a broken
// run can be written later. With run_ empty, ProcessHistoryFile refuses to work until
// DM_ReportCreate has succeeded again.
RunResult TDM_Report::Fail(const QString& message)
{
    TableP_Hist1.Clear();
    run_.reset();
    return RunResult::Failure(message);
}

// Does the work that is needed once per run, however many passes follow. A refused range returns
// directly and not through Fail, as no transaction of this call exists yet and nothing has been
// changed.
RunResult TDM_Report::DM_ReportCreate()
{
    // Refused before the old lines go.
    if (const QString refusal = CheckPeriodRange(dialog_); !refusal.isEmpty())
        return RunResult::Failure(refusal);
    ExcludeIr21 = IncludeNextYearBonus = IncludeNextYearBonusCpf = false;
    feedback_.BeginProgress(1, QStringLiteral("Opening Table TableEmpBank"));
    feedback_.SetProgressText(QStringLiteral("release Datasource"));

    db::Query q(conn_);
    // Several companies can share one registration and year; the order makes LIMIT 1 pick the
    // first COMPANY_CODE each time. Without a row both bonus flags keep the false set above, and a
    // value other than T also counts as false.
    q.setSql(QStringLiteral("SELECT BONUS_PAID_1999, INCLUDE2 FROM IR8APARA WHERE \"YEAR\" = :YEAR AND "
                            "CO_REG = :CO_REG ORDER BY \"YEAR\", CO_REG, COMPANY_CODE LIMIT 1"));
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    q.bind(QStringLiteral("CO_REG"), context_.CoReg);
    if (!q.open()) {
        feedback_.EndProgress();
        return Fail(q.lastError());
    }
    if (!q.eof()) {
        IncludeNextYearBonus = q.asString(QStringLiteral("BONUS_PAID_1999")).trimmed() == QLatin1String("T");
        IncludeNextYearBonusCpf = q.asString(QStringLiteral("INCLUDE2")).trimmed() == QLatin1String("T");
    }
    feedback_.SetProgressText(QStringLiteral("binding Datasource"));
    feedback_.EndProgress();

    // Opened before the delete, so that removing the old lines and adding the new ones belong to
    // the same transaction. It stays open after this method returns and is committed by
    // ProcessHistoryFile.
    run_ = std::make_unique<db::Transaction>(conn_);
    if (!run_->isOpen())
        return Fail(conn_.lastError());
    q.setSql(QStringLiteral("Delete from p_hist1 where USERID=:USERID"));
    q.bind(QStringLiteral("USERID"), context_.UserId);
    if (!q.exec())
        return Fail(q.lastError());

    // The employee code also decides whether ReadDetailPayRows looks for ISP rows at all: when it
    // is empty, that read is left out.
    IspEmployeeCode = shell::GetCustomParameter(q, QStringLiteral("ISP"), QStringLiteral("ISPEE"));
    IspEmployerCode = shell::GetCustomParameter(q, QStringLiteral("ISP"), QStringLiteral("ISPER"));

    // EMPMISC is read once for the IR21 test of every employee.
    q.setSql(QStringLiteral("SELECT EMP_NO FROM EMPMISC WHERE TRIM(IR21) = 'T'"));
    if (!q.open())
        return Fail(q.lastError());
    ir21_.clear();
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        ir21_.insert(q.asString(QStringLiteral("EMP_NO")));

    // Yields one row per employee and period with the cycles added together, so cycles 1 and 2 of
    // 202401 become one row. Pay rows whose listed amounts are all zero are left out before the
    // grouping. Only the text is made here; ProcessPayHistory binds the periods and the user and
    // opens it for each pass.
    QueryHeadCount.clear();
    for (const char* line :
         {"SELECT PERIOD,EMPCODE,SUM(P_HTRX.GROSS_WAGE) AS GROSS_WAGE , SUM(TOTAL_DEDUCTION) AS DEDUCTION ,SUM(SDF) AS "
          "SDF ,SUM(FWL) AS FWL,SUM(TOTAL_CPF) AS TOTAL_CPF  ",
          "FROM P_HTRX,EMPSERV    ", "WHERE P_HTRX.EMPCODE=EMPSERV.EMP_NO AND           ",
          "(P_HTRX.PERIOD >= :PERIOD1 AND  P_HTRX.PERIOD <= :PERIOD2) AND EMPSERV.USERID=:USERID AND    ",
          "(P_HTRX.BASIC <> 0 OR P_HTRX.GROSS_WAGE <> 0  OR NETT_WAGE <>0  OR SDF <> 0 OR FWL <>0 or    ",
          "TOTAL_CPF <> 0  OR  TOTAL_ALLOWANCE <> 0 OR TOTAL_DEDUCTION <> 0)                            "})
        QueryHeadCount.addLine(QString::fromLatin1(line));
    // This condition has to be added before the GROUP BY line. The company is the same for every
    // pass, so it is bound here once.
    if (context_.MultiCompany && !context_.SelectedCompany.isEmpty()) {
        QueryHeadCount.addLine(QStringLiteral("and (P_HTRX.COMPANY=:COMPANY_CODE)"));
        QueryHeadCount.bind(QStringLiteral("COMPANY_CODE"), context_.SelectedCompany);
    }
    QueryHeadCount.addLine(QStringLiteral("GROUP BY PERIOD,EMPCODE  "));
    QueryHeadCount.addLine(QStringLiteral("ORDER BY EMPCODE,PERIOD  "));
    return RunResult::Success();
}

// Runs the passes, writes the remaining lines and commits. The transaction is used up by this, so
// another run needs DM_ReportCreate again. A cancelled run returns the Cancelled status along with
// the counts of what was written and built.
PayHistoryResult TDM_Report::ProcessHistoryFile()
{
    PayHistoryResult result;
    // Overwrites only the RunResult part of the result; the counts keep whatever they held at that
    // moment.
    const auto failed = [&](const RunResult& failure) {
        static_cast<RunResult&>(result) = failure;
        return result;
    };
    if (!run_)
        return failed(RunResult::Failure(QStringLiteral("The pay-history module was not created.")));
    // Must be set before the passes, since the employee loop tests it to skip those found in the
    // IR21 set.
    ExcludeIr21 = dialog_.CheckBoxZero;
    // The user's old lines went with the delete at creation; the window shows the step all the same.
    feedback_.BeginProgress(0, QStringLiteral("Process History file"));
    feedback_.EndProgress();

    FromEmployee = dialog_.FromEmployee;
    ToEmployee = dialog_.ToEmployee;
    FromPeriod = dialog_.FromPeriod;
    ToPeriod = dialog_.ToPeriod;
    BuildSlotPeriods();
    cancelled_ = false;
    builtEmployees_ = 0;
    // The comparison kinds put the two end periods side by side: one pass for each.
    ComparisonMode = context_.PayHistoryKind.startsWith(QLatin1String("VAR-"));
    // ComparisonColumn has to be set before each pass starts. The lines of the first pass stay in
    // TableP_Hist1 until both are done, because ProcessPayHistory does not write as it goes in
    // this mode.
    if (ComparisonMode) {
        ComparisonColumn = QStringLiteral("YTD01");
        if (const RunResult run = ProcessPayHistory(FromPeriod, FromPeriod); run.IsError())
            return failed(run);
        ComparisonColumn = QStringLiteral("YTD02");
        if (const RunResult run = ProcessPayHistory(ToPeriod, ToPeriod); run.IsError())
            return failed(run);
    } else if (const RunResult run = ProcessPayHistory(FromPeriod, ToPeriod); run.IsError()) {
        return failed(run);
    }

    QString error;
    // Writes what the passes left in memory: the last employee's lines for a landscape report,
    // otherwise all of them. Both steps must come before the commit, or these lines would not be
    // part of it.
    if (!TableP_Hist1.Flush(conn_, context_.UserId, &error) || !TableP_Hist1.FinishWrite(&error))
        return failed(Fail(error));
    result.Lines = TableP_Hist1.Written();
    result.Employees = builtEmployees_;
    if (!run_->commit())
        return failed(Fail(conn_.lastError()));
    run_.reset();
    if (cancelled_)
        result.Status = RunStatus::Cancelled;
    return result;
}

// Fills every slot with consecutive months from the first period on, including those beyond the
// last period; PeriodCount tells how many are in the range. From 202311 to 202402 the slots begin
// 202311, 202312, 202401, 202402 and PeriodCount is 4.
void TDM_Report::BuildSlotPeriods()
{
    int month = dialog_.FromPeriod.mid(4, 2).toInt();
    int year = dialog_.FromPeriod.left(4).toInt();
    for (QString& slot : SlotPeriods) {
        // The month passes 12 at the end of the previous round and is rolled over here, so 202312
        // is followed by 202401.
        if (month > 12) {
            month = 1;
            ++year;
        }
        slot = QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
        ++month;
    }
    PeriodCount = MonthNumber(dialog_.ToPeriod) - MonthNumber(dialog_.FromPeriod) + 1;
}

// Makes the text of the pay row query but opens only the employee query. The periods of
// QueryP_HTRX are bound by ProcessPayHistory and its employee by OpenEmployeeRows, so both have to
// follow this call.
RunResult TDM_Report::BuildPayHistoryQueries()
{
    // In multi-company mode the chosen company is tested per pay row, so the employees are those of
    // the stored query alone.
    shell::WorkingContext employees = context_;
    if (context_.MultiCompany && !context_.SelectedCompany.isEmpty())
        employees.SelectionFilter = context_.QueryFilter;

    QueryP_HTRX.clear();
    for (const char* line : {"SELECT P_HTRX.\"EMPCODE\" , P_HTRX.\"PERIOD\", P_HTRX.\"CYCLE\",P_HTRX.COMPANY, ",
                             " SUM( P_HTRX.\"BASIC\" ) AS BASIC , ",
                             " SUM( P_HTRX.\"ANLV_BAL\" ) AS ANLV_BAL , ",
                             " SUM( P_HTRX.\"TOTAL_NPL\" ) AS TOTAL_NPL, ",
                             " SUM( P_HTRX.\"CPFEMPEE\" ) AS CPFEMPEE, ",
                             " SUM( P_HTRX.\"CPFEMPER\" ) AS CPFEMPER, ",
                             " SUM( P_HTRX.\"VOLCPFEE\" ) AS VOLCPFEE, ",
                             " SUM( P_HTRX.\"VOLCPFER\" ) AS VOLCPFER, ",
                             " SUM( P_HTRX.\"FWL\" ) AS FWL, ",
                             " SUM( P_HTRX.\"SDF\" ) AS SDF, SUM(P_HTRX.\"NVC\") AS NVC, SUM(P_HTRX.\"BASICNVC\") AS "
                             "BASICNVC, ",
                             " SUM( P_HTRX.\"GROSS_WAGE\" ) AS GROSS_WAGE , ",
                             " SUM( P_HTRX.\"CPF_WAGE\" ) AS CPF_WAGE, ",
                             " SUM( P_HTRX.\"NETT_WAGE\" ) AS NETT_WAGE, ",
                             " SUM( P_HTRX.\"OTAMT\" ) AS OTAMT, ",
                             " SUM( P_HTRX.\"SHIFTAMT\" ) AS SHIFTAMT, ",
                             " SUM( P_HTRX.\"RESTAMT\" ) AS RESTAMT, ",
                             " SUM( P_HTRX.\"TOTAL_ALLOWANCE\" ) AS TOTAL_ALLOWANCE, ",
                             " SUM( P_HTRX.\"TOTAL_DEDUCTION\" ) AS TOTAL_DEDUCTION, ",
                             " SUM( P_HTRX.\"TOTAL_CPF\" ) AS TOTAL_CPF, ",
                             " SUM( P_HTRX.\"SICKLV_CUR\" ) AS SICKLV_CUR, ",
                             " SUM( P_HTRX.\"ANLV_CUR\" ) AS ANLV_CUR "})
        QueryP_HTRX.addLine(QString::fromLatin1(line));
    // The select list above has no FROM; AppendUserEmployees supplies it with the user's own
    // conditions, and the AND that follows extends them. The same restrictions therefore hold for
    // the pay rows as for the employee list.
    shell::AppendUserEmployees(QueryP_HTRX, employees, {true, false},
                               QStringLiteral("INNER JOIN P_HTRX ON ( Employee.EMP_NO = P_HTRX.EMPCODE ) AND "
                                              "(P_HTRX.PERIOD >=:PERIOD1 AND P_HTRX.PERIOD <=:PERIOD2)"));
    // Read per employee: the whole company's pay rows are never held at once.
    QueryP_HTRX.addLine(QStringLiteral(" AND P_HTRX.EMPCODE = :EMPCODE "));
    // The company is part of the group, so an employee paid by two companies in the same period
    // and cycle gets two rows, not one mixed sum. The test for the chosen company depends on this.
    QueryP_HTRX.addLine(QStringLiteral("GROUP BY "));
    QueryP_HTRX.addLine(QStringLiteral(" P_HTRX.\"EMPCODE\",P_HTRX.\"PERIOD\",P_HTRX.\"CYCLE\",P_HTRX.COMPANY "));
    QueryP_HTRX.addLine(QStringLiteral("ORDER BY "));
    // The company as the last key keeps the order of a period's rows fixed and spares a second sort.
    QueryP_HTRX.addLine(QStringLiteral(" P_HTRX.\"EMPCODE\",P_HTRX.\"PERIOD\",P_HTRX.\"CYCLE\",P_HTRX.COMPANY "));

    // Both ends of the employee range are included. The order by number matters beyond the
    // display: it keeps repeated rows of one employee next to each other, which the writing in
    // ProcessPayHistory relies on.
    QueryEmp.clear();
    QueryEmp.addLine(QStringLiteral(" SELECT Employee.\"EMP_NO\" , Empserv.DEPARTMENT,Empserv.effective_date, "));
    QueryEmp.addLine(QStringLiteral("Employee.\"EMP_NAME\" , Empserv.\"USERID\" , Employee.\"pay_group\" "));
    shell::AppendUserEmployees(QueryEmp, employees, {true, false});
    QueryEmp.addLine(QStringLiteral(" and (EMPLOYEE.\"EMP_NO\" >= :EMPNO1"));
    QueryEmp.addLine(QStringLiteral(" and EMPLOYEE.\"EMP_NO\" <= :EMPNO2)"));
    QueryEmp.addLine(QStringLiteral("ORDER BY "));
    QueryEmp.addLine(QStringLiteral("Employee.\"EMP_NO\" "));
    QueryEmp.bind(QStringLiteral("EMPNO1"), FromEmployee);
    QueryEmp.bind(QStringLiteral("EMPNO2"), ToEmployee);
    if (!QueryEmp.open())
        return RunResult::Failure(QStringLiteral("Invalid Query String Found ! ") + QueryEmp.sql());
    return RunResult::Success();
}

// The two kinds reported by employee do without head-count lines, so for them QueryHeadCount is
// not opened at all.
bool TDM_Report::UsesHeadCount() const
{
    return context_.PayHistoryKind != QLatin1String("Pay-History-ByEmp") &&
           context_.PayHistoryKind != QLatin1String("VAR-BYEMP");
}

// Builds the lines of all selected employees for one span of periods. The queries are made anew
// for each pass and the periods are bound once; after that only the employee changes from one
// round to the next.
RunResult TDM_Report::ProcessPayHistory(const QString& fromPeriod, const QString& toPeriod)
{
    if (const RunResult built = BuildPayHistoryQueries(); !built.IsOk())
        return Fail(built.Message);

    if (const RunResult read = ReadDetailPayRows(fromPeriod, toPeriod); !read.IsOk())
        return Fail(read.Message);

    QueryYTDEMPL.clear();
    for (const char* line :
         {"SELECT sum( YTDEMPL.\"CPFOWWAGE\" ) AS CPFOWWAGE, PERIOD,CYCLE,EMPCODE, ",
          "sum( YTDEMPL.\"CPFAWWAGE\" ) AS CPFAWWAGE, sum( YTDEMPL.\"ACTUAL_AW_PAID\" ) AS ACTUAL_AW_PAID, ",
          "sum( YTDEMPL.\"NSPRATE\" ) AS VOLER ", "FROM YTDEMPL ",
          "WHERE PERIOD >= :PERIOD1 AND PERIOD <= :PERIOD2 AND EMPCODE >= :EMPNO1 AND EMPCODE <= :EMPNO2 ",
          "GROUP BY EMPCODE, PERIOD, CYCLE ", "ORDER BY EMPCODE, PERIOD, CYCLE "})
        QueryYTDEMPL.addLine(QString::fromLatin1(line));
    // The periods stay fixed for the pass, while OpenEmployeeRows binds the employee each time.
    // Keeping the statement prepared spares compiling it again for every employee.
    QueryYTDEMPL.bind(QStringLiteral("PERIOD1"), fromPeriod);
    QueryYTDEMPL.bind(QStringLiteral("PERIOD2"), toPeriod);
    QueryYTDEMPL.setKeepPrepared(true);
    QueryP_HTRX.bind(QStringLiteral("PERIOD1"), fromPeriod);
    QueryP_HTRX.bind(QStringLiteral("PERIOD2"), toPeriod);
    QueryP_HTRX.setKeepPrepared(true);

    if (UsesHeadCount()) {
        QueryHeadCount.bind(QStringLiteral("PERIOD1"), fromPeriod);
        QueryHeadCount.bind(QStringLiteral("PERIOD2"), toPeriod);
        QueryHeadCount.bind(QStringLiteral("USERID"), context_.UserId);
        if (!QueryHeadCount.open())
            return Fail(QueryHeadCount.lastError());
        firstHeadCountRow_.clear();
        // Walks backwards so that the earliest row is inserted last and replaces the others. An
        // employee with rows 4, 5 and 6 ends up with 4, from which the periods can be read
        // forwards.
        for (int row = QueryHeadCount.recordCount() - 1; row >= 0; --row) {
            QueryHeadCount.seek(row);
            firstHeadCountRow_.insert(QueryHeadCount.asString(QStringLiteral("EMPCODE")), row);
        }
    }

    // One landscape pass touches only the employee it builds: the lines of those before are written
    // as it goes, so the whole company's lines are never held at once.
    const bool writeAsBuilt = dialog_.Landscape() && !ComparisonMode;
    QString previous;
    const int employees = QueryEmp.recordCount();
    for (bool more = QueryEmp.first(); more && !QueryEmp.eof(); more = QueryEmp.next()) {
        const QString empNo = QueryEmp.asString(QStringLiteral("EMP_NO"));
        const QString text = QStringLiteral("Process Trx Record : ") + empNo;
        if (QueryEmp.recNo() == 0)
            feedback_.BeginProgress(employees, text);
        else
            feedback_.SetProgressText(text);
        // The stop comes before this employee is touched, so no employee is left half built. It
        // leaves only the loop: the steps below still run, and the finished lines are written and
        // committed.
        if (!feedback_.StepProgress()) {
            cancelled_ = true;
            break;
        }
        if (ExcludeIr21 && IsIr21Employee(empNo))
            continue;
        QString error;
        // Writes the lines of the employees before this one. When successive rows carry the same
        // number nothing is written, so that employee's lines stay in memory until the number
        // changes.
        if (writeAsBuilt && empNo != previous && !TableP_Hist1.Flush(conn_, context_.UserId, &error)) {
            feedback_.EndProgress();
            return Fail(error);
        }
        previous = empNo;
        // Has to precede the builder, because FirstPayRow and FindYtdRow answer only for the
        // employee whose rows were opened last.
        if (const RunResult opened = OpenEmployeeRows(empNo); !opened.IsOk()) {
            feedback_.EndProgress();
            return Fail(opened.Message);
        }
        if (!builder_.BuildEmployeePayHistory() || (UsesHeadCount() && !builder_.AddHeadCountLines())) {
            feedback_.EndProgress();
            return Fail(builder_.LastError());
        }
        ++builtEmployees_;
    }
    feedback_.EndProgress();

    // Portrait lines are split only when all employees are through, which is why they are not
    // written during the loop. A stop during the split counts as a cancel of the run.
    if (!dialog_.Landscape() && !ComparisonMode && !SplitHalfYearLines())
        cancelled_ = true;

    QueryP_HTRX.close();
    QueryHeadCount.close();
    QueryEmp.close();
    return RunResult::Success();
}

// Holds the fixed SQL of the lookups made per employee or pay row. Only the text is set here;
// values must be bound before each opening.
void TDM_Report::PrepareLineQueries()
{
    QueryP_HTRXBONUS.setSql(QStringLiteral(
        "SELECT EMPCODE, PERIOD, SUM(BONUS) AS BONUS FROM EMPBONUS WHERE PERIOD >= :PERIOD1 AND PERIOD <= :PERIOD2 "
        "AND EMPCODE = :EMPCODE GROUP BY EMPCODE, PERIOD ORDER BY EMPCODE, PERIOD"));
    AdsQueryYTD.setSql(QStringLiteral(
        "SELECT EMPCODE, PERIOD, SUM(BONUSPEE) AS EMPLOYEECPF FROM YTDEMPL WHERE PERIOD >= :PERIOD1 AND "
        "PERIOD <= :PERIOD2 AND EMPCODE = :EMPCODE GROUP BY EMPCODE, PERIOD ORDER BY EMPCODE, PERIOD"));
    // PERIOD1 and PERIOD2 are compared with the date of the leave here, not with a yyyymm period
    // as in the two queries above. Leave that is not approved is left out.
    AdsQueryLEAVE.setSql(QStringLiteral(
        "SELECT \"DATE\", \"DAY\" FROM LEAV_TRX WHERE LEAVE_CODE = :LEAVE_CODE AND EMPCODE = :EMPCODE AND "
        "\"DATE\" >= :PERIOD1 AND \"DATE\" <= :PERIOD2 AND APPROVED = 1 ORDER BY \"DATE\""));
    // Adds the amounts of up to three codes into one sum. Employee and period are fixed, so there
    // is at most one row, and none when no code matches. Binding the same code twice does not
    // count an amount twice.
    adsqryAW.setSql(QStringLiteral(
        "SELECT EMPCODE, PERIOD, SUM(AMOUNT) AS AMOUNT FROM P_DTRXAW WHERE (ALLW_DED_CODE = :ALLW1 OR ALLW_DED_CODE = "
        ":ALLW2 OR ALLW_DED_CODE = :ALLW3) AND PERIOD = :PERIOD AND CYCLE = :CYCLE AND EMPCODE = :EMPCODE "
        "GROUP BY EMPCODE, PERIOD"));
    // Within the leading columns, the rows in the order they were added.
    const auto detail = [](db::Query& table, const char* columns, const char* from, const char* leading) {
        // The leading columns are joined directly to the insertion order, so a non-empty list must
        // end with a comma and a space.
        const QString order = QLatin1String(leading) + db::insertionOrder(table.connection());
        table.setSql(QStringLiteral("SELECT PERIOD, %1 FROM %2 WHERE PERIOD = :PERIOD AND CYCLE = :CYCLE AND "
                                    "EMPCODE = :EMPCODE ORDER BY %3")
                         .arg(QLatin1String(columns), QLatin1String(from), order));
    };
    detail(TableDTrxAW, "ALLW_DED_CODE, AMOUNT", "P_DTRXAW", "ALLW_DED_CODE, NO, ");
    detail(TableDTrxNPLDay, "NPL_DAY_TYPE, FREQUENCY", "P_DTRXND", "");
    detail(TableDtrxNPLHour, "NPL_HOUR_TYPE, FREQUENCY", "P_DTRXNH", "");
    detail(TableDtrxAbsent, "ABSENT_TYPE, FREQUENCY", "P_DTRXAS", "");
    detail(TableDTrxOT, "OT_DESC, OTHRS", "P_DTRXOT", "");
    detail(TableDtrxSF, "SHIFT_DESC, SHIFT_NO", "P_DTRXSF", "");
    detail(TableDtrxRestDay, "RESTDAY_TYPE, FREQUENCY", "P_DTRXRD", "");
    // Each runs once or more for every pay row: compiled once for the run.
    for (db::Query* q : {&QueryP_HTRXBONUS, &AdsQueryYTD, &AdsQueryLEAVE, &adsqryAW, &TableDTrxAW, &TableDTrxNPLDay,
                         &TableDtrxNPLHour, &TableDtrxAbsent, &TableDTrxOT, &TableDtrxSF, &TableDtrxRestDay})
        q->setKeepPrepared(true);
}

// Replaces the open rows of the previous employee, so row numbers obtained for that one no longer
// hold. An employee without pay rows is not an error; FirstPayRow then returns -1.
RunResult TDM_Report::OpenEmployeeRows(const QString& empNo)
{
    QueryYTDEMPL.bind(QStringLiteral("EMPNO1"), empNo);
    QueryYTDEMPL.bind(QStringLiteral("EMPNO2"), empNo);
    if (!QueryYTDEMPL.open())
        return RunResult::Failure(QueryYTDEMPL.lastError());
    // Maps each key to a row number in the result just opened. The query groups by the same three
    // columns, so a key occurs once.
    ytdRows_.clear();
    for (int row = 0; row < QueryYTDEMPL.recordCount(); ++row) {
        QueryYTDEMPL.seek(row);
        ytdRows_.insert(PayRowKey(QueryYTDEMPL.asString(QStringLiteral("EMPCODE")),
                                  QueryYTDEMPL.asString(QStringLiteral("PERIOD")),
                                  QueryYTDEMPL.asString(QStringLiteral("CYCLE"))),
                        row);
    }
    QueryP_HTRX.bind(QStringLiteral("EMPCODE"), empNo);
    if (!QueryP_HTRX.open())
        return RunResult::Failure(QueryP_HTRX.lastError());
    // Set only after the opening succeeded, so that FirstPayRow does not accept this employee
    // while the query holds another's rows.
    payRowsOf_ = empNo;
    return RunResult::Success();
}

// Most pay rows have nothing in these tables, so the keys that do are read once per pass with one
// query for each table. The builder can then ask MayHaveDetailRows and spare a lookup that would
// find nothing. The keys cover all employees in the span, not just the selected ones.
RunResult TDM_Report::ReadDetailPayRows(const QString& fromPeriod, const QString& toPeriod)
{
    detailPayRows_.clear();
    // The ISP items are as sparse among the allowance rows, and asked for on every pay row.
    const QString isp = QStringLiteral(" AND (ALLW_DED_CODE = :ALLW1 OR ALLW_DED_CODE = :ALLW2)");
    const bool withIsp = !IspEmployeeCode.isEmpty();
    for (const auto& [table, name] : {std::pair{&TableDTrxNPLDay, "P_DTRXND"}, std::pair{&TableDtrxNPLHour, "P_DTRXNH"},
                                      std::pair{&TableDtrxAbsent, "P_DTRXAS"}, std::pair{&TableDTrxOT, "P_DTRXOT"},
                                      std::pair{&TableDtrxSF, "P_DTRXSF"}, std::pair{&TableDtrxRestDay, "P_DTRXRD"},
                                      std::pair{&adsqryAWISP, "P_DTRXAW"}}) {
        const bool isIsp = table == &adsqryAWISP;
        if (isIsp && !withIsp)
            continue;
        db::Query q(conn_);
        q.setSql(QStringLiteral("SELECT DISTINCT EMPCODE, PERIOD, CYCLE FROM %1 WHERE PERIOD >= :PERIOD1 AND "
                                "PERIOD <= :PERIOD2%2")
                     .arg(QLatin1String(name), isIsp ? isp : QString()));
        q.bind(QStringLiteral("PERIOD1"), fromPeriod);
        q.bind(QStringLiteral("PERIOD2"), toPeriod);
        // These two placeholders exist in the SQL only for the ISP read.
        if (isIsp) {
            q.bind(QStringLiteral("ALLW1"), IspEmployeeCode);
            q.bind(QStringLiteral("ALLW2"), IspEmployerCode);
        }
        // The entry is created before reading, even if no row follows. An empty set means that the
        // table has nothing for this span, whereas a missing entry means that it was not read.
        QSet<QString>& keys = detailPayRows_[table];
        if (!q.openEach([&] {
                keys.insert(PayRowKey(q.asString(QStringLiteral("EMPCODE")), q.asString(QStringLiteral("PERIOD")),
                                      q.asString(QStringLiteral("CYCLE"))));
                return true;
            }))
            return RunResult::Failure(q.lastError());
    }
    return RunResult::Success();
}

// False is certain, true only means that a lookup is needed. A table that was not read, such as
// the ISP query without an employee code, gives true, so its rows are not missed by mistake.
bool TDM_Report::MayHaveDetailRows(const db::Query& table, const QString& empCode, const QString& period,
                                   const QString& cycle) const
{
    const auto keys = detailPayRows_.find(&table);
    return keys == detailPayRows_.end() || keys->second.contains(PayRowKey(empCode, period, cycle));
}

// The open result holds a single employee, so the first pay row is row 0. Any other employee, or
// one without pay rows, gives -1.
int TDM_Report::FirstPayRow(const QString& empNo) const
{
    return empNo == payRowsOf_ && QueryP_HTRX.recordCount() > 0 ? 0 : -1;
}

int TDM_Report::FirstHeadCountRow(const QString& empNo) const { return firstHeadCountRow_.value(empNo, -1); }

// Returns a row to seek in QueryYTDEMPL, or -1 when there is none. It is valid only until
// OpenEmployeeRows moves on to the next employee.
int TDM_Report::FindYtdRow(const QString& empCode, const QString& period, const QString& cycle) const
{
    return ytdRows_.value(PayRowKey(empCode, period, cycle), -1);
}

bool TDM_Report::IsIr21Employee(const QString& empNo) const { return ir21_.contains(empNo); }

// Completes the portrait layout, where a line with ID 1 holds the first six months, one with ID 2
// the next six, and column 7 the running total. The gathered pointers are used across Insert, so
// TableP_Hist1 must not move its lines when it grows.
bool TDM_Report::SplitHalfYearLines()
{
    // The first halves are gathered before the walk adds second halves beside them.
    std::vector<PayHistoryLine*> firsts;
    TableP_Hist1.ForEach([&](PayHistoryLine& line) {
        if (line.ID == QLatin1String("1"))
            firsts.push_back(&line);
    });
    feedback_.BeginProgress(static_cast<int>(firsts.size()), QStringLiteral("Processing Period History"));
    const int n = PeriodCount;
    bool stopped = false;
    for (PayHistoryLine* line : firsts) {
        if (!feedback_.StepProgress()) {
            stopped = true;
            break;
        }
        // Labels only the months inside the range: with four periods, columns 2 to 4 get one and 5
        // and 6 do not. Column 1 is left as it is.
        for (int column = 2; column <= 6; ++column)
            if (n > column - 1)
                line->SetLabel(column, PortraitMonthLabel(false, column));
        line->SetLabel(7, QStringLiteral("Y-T-D"));
        const Currency firstHalf = line->YtdSum(1, 6);
        line->SetYtd(7, firstHalf);
        if (n <= 6)
            continue;
        // A line without a partner for the later months gets one here, so that its running total
        // also appears in the second half.
        PayHistoryLine* second = TableP_Hist1.Find(line->EMPCODE, QStringLiteral("2"), line->ALW_CODE, line->DESC01);
        if (!second) {
            second = &TableP_Hist1.Insert(line->EMPCODE, QStringLiteral("2"), line->ALW_CODE, line->DESC01);
            second->ALW_DESC = line->ALW_DESC;
        }
        // Column 2 of the second half is the eighth month, hence the shift by six. With nine
        // periods the test passes for columns 2 and 3, months eight and nine, and fails from
        // column 4 on.
        for (int column = 2; column <= 6; ++column)
            if (n > column + 5)
                second->SetLabel(column, PortraitMonthLabel(true, column));
        second->SetLabel(7, QStringLiteral("Y-T-D"));
        // The total runs on from the first half: 600 there and 300 in these columns give 900.
        second->SetYtd(7, second->YtdSum(1, 6) + firstHalf);
    }
    feedback_.EndProgress();
    // After a stop the lines not yet reached keep their unsplit form; the caller only marks the
    // run as cancelled.
    return !stopped;
}
