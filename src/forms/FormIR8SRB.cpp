/*
 * Produces the IR8S form, one page per employee who passes the filter, either printed through the
 * preview or as one PDF per employee. A run first reads the parameters and the year's side tables
 * into maps keyed by employee number, then loads the employee rows through a filter that consults
 * those maps, and finally assembles each page from them just before its detail band prints. That
 * order is binding, since an unfilled map looks the same as an employee without data. The PDF runs
 * first narrow the list of employees and read figures for those alone; forms on further
 * connections copy the prepared data instead of reading it again.
 */
#include "FormIR8SRB.h"

#include "FormQueries.h"
#include "FormQueryRows.h"
#include "common/RunFeedback.h"
#include "platform/db/Query.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

namespace {

Currency money(const QVariant& v) {
    return Currency::fromVariant(v);
}

// Copies the current row into a map, so it can be kept after the query moves on. The names are put
// in upper case because the lookups in this form use upper case, whatever case the database
// reports.
QVariantMap rowOf(const db::Query& q) {
    QVariantMap row;
    for (const QString& field : q.fieldNames())
        row.insert(field.toUpper(), q.value(field));
    return row;
}

} // namespace

TFormIR8SRB::TFormIR8SRB(db::Connection& connection, const shell::WorkingContext& context,
                         const FormRunOptions& options, RunFeedback& feedback)
    : FormReportHost(connection, context, options), feedback_(feedback) {
    // The layout has to exist before SetCaptions() can find its elements by name, so it is built
    // with the form and later only gets new captions.
    BuildLayout();
}

QString TFormIR8SRB::RowText(const char* field) const {
    return rows_.text(QString::fromLatin1(field));
}

QString TFormIR8SRB::CompanyValue(const char* field) const {
    return company_.value(QString::fromLatin1(field)).toString();
}

QString TFormIR8SRB::IrdxText(const char* field) const {
    return pageIrdx_.value(QString::fromLatin1(field)).toString();
}

// Reads the figures behind Section A for the listed employees only. The PDF runs use it in place
// of the load in LoadRunRows(), and it must have run before the first page, which takes its cells
// from source_.
RunResult TFormIR8SRB::LoadFiguresOf(const QStringList& employees) {
    QString error;
    if (!source_.Load(conn_, context_.IncomeYear, context_.AssessmentYear(), employees, &error))
        return RunResult::Failure(error);
    return RunResult::Success();
}

// Fills the maps that the filter and the pages share. With withFigures false, source_ is left
// alone and LoadFiguresOf() has to follow. The first failing read ends the method, and the maps
// after it then keep their former content, so a failed result must stop the run.
RunResult TFormIR8SRB::LoadRunRows(bool withFigures) {
    QString error;
    if (withFigures && !source_.Load(conn_, context_.IncomeYear, context_.AssessmentYear(), &error))
        return RunResult::Failure(error);

    // Runs one query and hands each row to the callback as a map with upper-case names. The inner
    // lambda returns true to go on to the next row, so the whole result is read.
    const auto each = [this](const QString& sql, const QVariantMap& binds,
                             const std::function<void(const QVariantMap&)>& row) {
        db::Query q(conn_);
        q.setSql(sql);
        q.bindAll(binds);
        if (!q.openEach([&] {
                row(rowOf(q));
                return true;
            }))
            return RunResult::Failure(q.lastError());
        return RunResult::Success();
    };
    const QString empCode = QStringLiteral("EMPCODE");
    sectionB_.clear();
    RunResult read =
        each(QStringLiteral("SELECT EMPCODE, VARIANCE, PAYMENT_IN_LIEU, VOLEMPEE FROM IR8AR "
                            "WHERE USERID = :USERID AND TYPE = :TYPE ORDER BY EMPCODE"),
             {{QStringLiteral("USERID"), context_.UserId}, {QStringLiteral("TYPE"), QStringLiteral("C")}},
             [&](const QVariantMap& r) {
                 // One row per employee is kept: the first that arrives. Further rows of the same
                 // employee are ignored, not added up.
                 if (!sectionB_.contains(r.value(empCode).toString()))
                     sectionB_.insert(r.value(empCode).toString(), r);
             });
    if (!read.IsOk())
        return read;
    // The first row in key order, so the page and the filter read the same row on every run.
    irdx_.clear();
    read =
        each(QStringLiteral("SELECT EMPCODE, OVERSEA_CONT_EE, PR_CONT_STATUS, RENOUNCEMENT_SPR, REMARK FROM "
                            "IRDX8A WHERE \"YEAR\" = :YEAR ORDER BY EMPCODE, REC_ID, DOCUMENT, REC_COUNT_ID, "
                            "REVISION"),
             {{QStringLiteral("YEAR"), ReportYear}}, [&](const QVariantMap& r) {
                 if (!irdx_.contains(r.value(empCode).toString()))
                     irdx_.insert(r.value(empCode).toString(), r);
             });
    if (!read.IsOk())
        return read;
    refunds_.clear();
    // Unlike the maps above, this one keeps all rows of an employee, in the order of RECNO, and
    // the page passes them to Section C in that order. Indexing with [] creates the empty list
    // when an employee's first row arrives.
    read = each(QStringLiteral("SELECT * FROM IRREFUND WHERE YEAR1 = :YEAR ORDER BY EMPCODE, YEAR1, RECNO"),
                {{QStringLiteral("YEAR"), ReportYear}}, [&](const QVariantMap& r) {
                    Ir8sRefundRow refund;
                    refund.ADD_WAGES = money(r.value(QStringLiteral("ADD_WAGES")));
                    refund.ER_REFUND = money(r.value(QStringLiteral("ER_REFUND")));
                    refund.ER_INT = money(r.value(QStringLiteral("ER_INT")));
                    refund.EE_REFUND = money(r.value(QStringLiteral("EE_REFUND")));
                    refund.EE_INT = money(r.value(QStringLiteral("EE_INT")));
                    refund.ADD_FROM_DATE = Ir8sDateValue(r.value(QStringLiteral("ADD_FROM_DATE")));
                    refund.ADD_TO_DATE = Ir8sDateValue(r.value(QStringLiteral("ADD_TO_DATE")));
                    refund.ADD_PAY_DATE = Ir8sDateValue(r.value(QStringLiteral("ADD_PAY_DATE")));
                    refund.REFUND_ER_DATE = Ir8sDateValue(r.value(QStringLiteral("REFUND_ER_DATE")));
                    refund.REFUND_EE_DATE = Ir8sDateValue(r.value(QStringLiteral("REFUND_EE_DATE")));
                    refunds_[r.value(empCode).toString()].push_back(refund);
                });
    if (!read.IsOk())
        return read;
    merged_.clear();
    // Maps the number in EMP_NO2 to its HIRED_DATE. Rows without that number are skipped, and
    // where it occurs more than once the row with the lowest EMP_NO1 wins.
    return each(QStringLiteral("SELECT EMP_NO2, HIRED_DATE FROM EMPMERGE ORDER BY EMP_NO1"), {},
                [&](const QVariantMap& r) {
                    const QString empNo = r.value(QStringLiteral("EMP_NO2")).toString();
                    if (!empNo.isEmpty() && !merged_.contains(empNo))
                        merged_.insert(empNo, r.value(QStringLiteral("HIRED_DATE")));
                });
}

// Writes the years of the working context into the captions of a layout already built. The
// electronic flag changes the wording of ppLabel98 alone. Each form object has its own layout, so
// this has to run for every form that prints, copies for other connections included.
void TFormIR8SRB::SetCaptions(bool electronic) {
    const QString assessment = context_.AssessmentYear();
    const QString income = context_.IncomeYear;
    ppReport1.element(QStringLiteral("ppLabel95")).setCaption(assessment);
    ppReport1.element(QStringLiteral("ppLabel96"))
        .setCaption(QStringLiteral(
                        "DETAILS OF EMPLOYER'S / EMPLOYEE'S CONTRIBUTION TO CPF FOR THE YEAR ENDED 31 DEC ") +
                    income);
    ppReport1.element(QStringLiteral("ppLabel98"))
        .setCaption(
            electronic
                ? QStringLiteral("Fill in this form, if applicable and give to your employee BY 1 MAR ") +
                      assessment
                : QStringLiteral("Fill in this form, if applicable and give it to your employee by 1 Mar ") +
                      assessment);
    ppReport1.element(QStringLiteral("ppLabel171"))
        .setCaption(
            QStringLiteral("   SECTION C :       Details of Refund claimed/to be claimed on excess CPF "
                           "contributions made in ") +
            income + QStringLiteral("(See Explanatory Note 4)"));
    // The electronic copies print the years too: a PDF of this year never names 2012 and 2013.
    ppReport1.element(QStringLiteral("plbl2"))
        .setCaption(
            QStringLiteral("^  Interest from the refund of employee's contribution is assessable under "
                           "S10(1)(d) of the Income Tax Act(for example, if the date of refund is in the "
                           "year ") +
            income + QStringLiteral(",interest will"));
    ppReport1.element(QStringLiteral("plbl3"))
        .setCaption(
            QStringLiteral("  be taxable in the Year of Assessment ") + assessment +
            QStringLiteral("). Employees are required to declare the interest amount in their income tax "
                           "return."));
    ppReport1.element(QStringLiteral("ppLabel92"))
        .setCaption(QStringLiteral("IR8S(1/") + assessment + QLatin1Char(')'));
    // The PR heading names the date its value rule uses.
    ppReport1.element(QStringLiteral("lblPrGranted4"))
        .setCaption(QStringLiteral("1 Jan ") + QString::number(context_.IncomeYearNo() - 2) +
                    QLatin1Char(')'));
}

// Takes over what PrepareRun() and the figure load of another form have read, so that this form
// can print without repeating those queries. A member newly filled during preparation has to be
// added here, or the copies print without it. The figures are copied as they stand at the moment
// of the call, so the other form must have loaded them by then. Connection, context and options
// are not copied; they come with the constructor.
void TFormIR8SRB::PrepareLike(const TFormIR8SRB& prepared, bool electronic) {
    Messages = prepared.Messages;
    payPara1_ = prepared.payPara1_;
    ir8aPara_ = prepared.ir8aPara_;
    company_ = prepared.company_;
    switches_ = prepared.switches_;
    ReportYear = prepared.ReportYear;
    ceiling_ = prepared.ceiling_;
    source_ = prepared.source_;
    sectionB_ = prepared.sectionB_;
    irdx_ = prepared.irdx_;
    refunds_ = prepared.refunds_;
    merged_ = prepared.merged_;
    SetCaptions(electronic);
}

// Reads what all employees of a run share. A failed query ends it with an error, whereas a missing
// parameter row only adds a line to Messages and the run goes on with empty values. Progress is
// started here and not ended, on success or on failure, so each caller has to call EndProgress().
RunResult TFormIR8SRB::PrepareRun(bool electronic, bool withFigures) {
    Messages.clear();
    feedback_.BeginProgress(10, QStringLiteral("Opening EmpMerge Table..."));
    for (const char* text : {"Opening TableEMPBONUS Table...", "Opening wwTableIR8S Table...",
                             "Opening wwTablePara Table...", "Opening wwTableIR8Apara Table..."})
        feedback_.SetProgressText(QString::fromLatin1(text));
    QString error;
    payPara1_ = ReadRow(QStringLiteral("SELECT * FROM PAYPARA1 WHERE \"YEAR\" = :YEAR LIMIT 1"),
                        {{QStringLiteral("YEAR"), context_.IncomeYear}}, error);
    // An empty row alone does not tell a failed read from a missing record, so the error text is
    // checked first.
    if (!error.isEmpty())
        return RunResult::Failure(error);
    if (payPara1_.isEmpty())
        Messages << QStringLiteral("Unable to locate Company Year Database!");
    // Several companies can share one CO_REG; the sort makes the record with the lowest
    // COMPANY_CODE the one that counts.
    ir8aPara_ = ReadRow(
        QStringLiteral("SELECT * FROM IR8APARA WHERE \"YEAR\" = :YEAR AND CO_REG = :CO_REG "
                       "ORDER BY \"YEAR\", CO_REG, COMPANY_CODE LIMIT 1"),
        {{QStringLiteral("YEAR"), context_.IncomeYear}, {QStringLiteral("CO_REG"), context_.CoReg}}, error);
    if (!error.isEmpty())
        return RunResult::Failure(error);
    if (ir8aPara_.isEmpty())
        Messages << QStringLiteral("Unable to locate IR8Apara Year Database!");
    // Filled by position, so the order must follow the members of the structure. Without an
    // IR8APARA row all three are empty texts.
    switches_ = {ir8aPara_.value(QStringLiteral("PAID_1997_1998")).toString(),
                 ir8aPara_.value(QStringLiteral("BONUS_PERIOD")).toString(),
                 ir8aPara_.value(QStringLiteral("BONUS_PAID_1999")).toString()};
    for (const char* text :
         {"Opening wwTableir8a Table...", "Opening IR8A Table...", "Opening Refund Table..."})
        feedback_.SetProgressText(QString::fromLatin1(text));

    SetCaptions(electronic);

    // The company data come from PAYPARA1 unless a single company is selected in a multi-company
    // setup. Then the PAYPARA2 row replaces them entirely: if that code is not found, company_
    // ends up empty and does not fall back to PAYPARA1.
    company_ = payPara1_;
    if (context_.MultiCompany && !context_.SelectedCompany.isEmpty()) {
        feedback_.SetProgressText(QStringLiteral("Opening Company Table..."));
        company_ = ReadRow(QStringLiteral("SELECT * FROM PAYPARA2 WHERE CODE = :CODE"),
                           {{QStringLiteral("CODE"), context_.SelectedCompany}}, error);
        if (!error.isEmpty())
            return RunResult::Failure(error);
        if (company_.isEmpty())
            Messages << QStringLiteral("Company Name not found !");
    }
    // Must be set before the two calls that depend on it: the ceiling is looked up for this year,
    // and LoadRunRows() binds it in the IRDX8A and IRREFUND queries.
    ReportYear = context_.IncomeYear;
    ceiling_ = GetIr8sAnnualCeiling(ReportYear);
    feedback_.SetProgressText(QStringLiteral("Opening APDX8A Table..."));
    feedback_.SetProgressText(QStringLiteral("Opening YTDEMPL Table..."));
    return LoadRunRows(withFigures);
}

// Gathers what the filter needs to know about one employee: the year's wage sums from the caller,
// the rest from the maps of LoadRunRows(). Both the quick scan of a range and the load of the page
// rows go through here, so they judge an employee by the same facts.
Ir8sFilterFacts TFormIR8SRB::FilterFacts(const QString& empNo, Currency ow, Currency aw) const {
    Ir8sFilterFacts facts;
    facts.CPFOWWAGE = ow;
    facts.CPFAWWAGE = aw;
    facts.OVERSEA_CONT_EE = money(irdx_.value(empNo).value(QStringLiteral("OVERSEA_CONT_EE")));
    const auto b = sectionB_.constFind(empNo);
    // Kept as a flag of its own, because a row whose three amounts are zero is not the same as
    // having no row.
    facts.HasSectionBRow = b != sectionB_.constEnd();
    if (facts.HasSectionBRow) {
        facts.VARIANCE = money(b->value(QStringLiteral("VARIANCE")));
        facts.PAYMENT_IN_LIEU = money(b->value(QStringLiteral("PAYMENT_IN_LIEU")));
        facts.VOLEMPEE = money(b->value(QStringLiteral("VOLEMPEE")));
    }
    facts.Refunds = refunds_.value(empNo);
    return facts;
}

RunResult TFormIR8SRB::OpenEmployeeQuery(const QString& oneEmployee) {
    db::Query q(conn_);
    return OpenEmployeeQuery(oneEmployee, q);
}

namespace {
// Shared by the page query and the range scan, so that the filter sees the same sums under the
// same names in both.
const QString WageSums =
    QStringLiteral("SUM(YTDEMPL.CPFOWWAGE) AS CPFOWWAGE, SUM(YTDEMPL.CPFAWWAGE) AS CPFAWWAGE");
} // namespace

RunResult TFormIR8SRB::OpenEmployeeQuery(const QString& oneEmployee, db::Query& q) {
    // A query that already has lines comes from an earlier call: only the employee number is bound
    // anew, while the text, the periods and the other selections stay. This works if that first
    // call was for one employee, since the text for a range has no :emp_no parameter.
    if (!q.lines().isEmpty()) {
        q.bind(QStringLiteral("emp_no"), oneEmployee);
        return LoadEmployeeRows(q);
    }
    // Every employee column is grouped on as well: one employee is one group either way, and a
    // database server takes no column outside the GROUP BY.
    const QString employeeColumns = QStringLiteral(
        "EMPLOYEE.COST_CENTRE_CODE, EMPLOYEE.HIRED_DATE, EMPLOYEE.TERMINATION_DATE, "
        "EMPLOYEE.LAST_PAYMENT_DATE, EMPLOYEE.INCOME_TAX_AC_NO, EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, "
        "EMPLOYEE.NEW_IC, EMPLOYEE.EMP_PASS_AC_NO, EMPLOYEE.PASSPORT_NO, EMPLOYEE.FUND_AC_NO, "
        "EMPLOYEE.SECTION_CODE, EMPLOYEE.DOB, EMPLOYEE.PR_APPROVE_DATE, EMPLOYEE.SEX, "
        "EMPLOYEE.CATEGORY_CODE, EMPLOYEE.DEPARTMENT_CODE");
    q.addLine(QStringLiteral("SELECT ") + employeeColumns + QStringLiteral(", ") + WageSums);
    AppendEmployeeYear(q, oneEmployee);
    q.addLine(QStringLiteral("group by ") + employeeColumns);
    const int sort = options_.SortIndex;
    // Sort choices 0 to 7 are passed on; anything else, such as -1 for no choice, becomes 6.
    q.addLine(forms::EmployeeSortClause(sort >= 0 && sort < 8 ? sort : 6));
    employeeSql_ = q.sql();
    return LoadEmployeeRows(q);
}

// Adds the tables and conditions between the column list and the GROUP BY, so it has to be called
// between those two. The lines that follow AppendUserEmployees() begin with "and": they continue
// its WHERE condition and cannot come before it.
void TFormIR8SRB::AppendEmployeeYear(db::Query& q, const QString& oneEmployee) const {
    // The form prints twelve months of wages: the hide-wage filter holds as on every form of wages.
    shell::AppendUserEmployees(q, context_, {},
                               QStringLiteral("INNER JOIN YTDEMPL ON YTDEMPL.EMPCODE = EMPLOYEE.EMP_NO"));
    AppendEmployeeRange(q, oneEmployee);
    q.addLine(QStringLiteral("and YTDEMPL.period >= :period1 and YTDEMPL.period <= :period2"));
    BindYear(q);
    forms::AddGridSelections(q, options_);
}

// An empty oneEmployee stands for the whole range of the options, both ends included. The two
// forms use different parameter names, and a kept query can rebind only the one for a single
// employee.
void TFormIR8SRB::AppendEmployeeRange(db::Query& q, const QString& oneEmployee) const {
    if (oneEmployee.isEmpty()) {
        q.addLine(QStringLiteral("and employee.emp_no >= :empno1 and employee.emp_no <= :empno2"));
        q.bind(QStringLiteral("empno1"), options_.EmpNo1);
        q.bind(QStringLiteral("empno2"), options_.EmpNo2);
    } else {
        q.addLine(QStringLiteral("and employee.emp_no = :emp_no"));
        q.bind(QStringLiteral("emp_no"), oneEmployee);
    }
}

// Periods are the year followed by the month, so income year 2020 covers 202001 to 202012, both
// included.
void TFormIR8SRB::BindYear(db::Query& q) const {
    q.bind(QStringLiteral("period1"), context_.IncomeYear + QStringLiteral("01"));
    q.bind(QStringLiteral("period2"), context_.IncomeYear + QStringLiteral("12"));
}

// Reduces the list to the employees for whom the filter would let a page through. It needs the
// maps and the ceiling from PrepareRun(), and uses the same user selection, range and grid
// selections as the page query, so that the two agree.
RunResult TFormIR8SRB::KeepEmployeesWithPages(QStringList& employees) {
    // The employee query's rows and filter with only what the filter reads: grouping the whole range on
    // every column that a page prints costs ten times the read, and the pages read their rows anew.
    // The year's wages are summed in one pass over their table before the join (an employee's rows
    // lie together in its key), not looked up employee by employee; the sums are the same.
    db::Query q(conn_);
    q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO, W.CPFOWWAGE, W.CPFAWWAGE"));
    // As an inner join, this drops employees without a wage row in the year, as the join in the
    // page query does.
    shell::AppendUserEmployees(
        q, context_, {},
        QStringLiteral("INNER JOIN (SELECT EMPCODE, ") + WageSums +
            QStringLiteral(" FROM YTDEMPL WHERE PERIOD >= :period1 AND PERIOD <= :period2 GROUP BY EMPCODE) W "
                           "ON W.EMPCODE = EMPLOYEE.EMP_NO"));
    BindYear(q);
    AppendEmployeeRange(q, {});
    forms::AddGridSelections(q, options_);
    QSet<QString> withPage;
    // Values are read by position here: 0 is EMP_NO, 1 the ordinary and 2 the additional sum, in
    // the order of the SELECT above. A change to WageSums that reorders its columns would swap the
    // two without an error.
    if (!q.readEach([&](const db::Row& row) {
            const QString empNo = row.toString(0);
            if (wwQueryEmployeeFilterRecord(FilterFacts(empNo, money(row.value(1)), money(row.value(2))),
                                            options_.CheckBox1, ceiling_))
                withPage.insert(empNo);
            return true;
        }))
        return RunResult::Failure(q.lastError());
    // Removing in place keeps the remaining employees in the order of the list. After a failed
    // read this line is not reached and the list is unchanged.
    employees.removeIf([&withPage](const QString& empNo) { return !withPage.contains(empNo); });
    return RunResult::Success();
}

// Filters while loading, so rows_ holds just the employees who get a page, and a row count of zero
// after a one-employee query means that there is nothing to print. The cursor is set to the first
// row afterwards.
RunResult TFormIR8SRB::LoadEmployeeRows(db::Query& q) {
    const RunResult loaded = LoadQueryRows(q, rows_, [this](const QVariantMap& row) {
        const Ir8sFilterFacts facts = FilterFacts(row.value(QStringLiteral("EMP_NO")).toString(),
                                                  money(row.value(QStringLiteral("CPFOWWAGE"))),
                                                  money(row.value(QStringLiteral("CPFAWWAGE"))));
        return wwQueryEmployeeFilterRecord(facts, options_.CheckBox1, ceiling_);
    });
    rows_.first();
    return loaded;
}

// Sets up the data of one page from the current row. It has to run before the texts of the band
// are fetched, as they read these members. An employee missing from a map gets an empty value from
// value(), which also clears what the page before had left.
void TFormIR8SRB::ppDetailBand2BeforePrint() {
    CurrentEmpNo = RowText("EMP_NO");
    cells_ = Ir8sSectionA(source_, CurrentEmpNo, context_.AssessmentYear(), switches_).Cells();
    sectionC_ = Ir8sSectionC(refunds_.value(CurrentEmpNo));
    pageIrdx_ = irdx_.value(CurrentEmpNo);
    pageSectionB_ = sectionB_.value(CurrentEmpNo);
}

// The paper run: prepare, load the rows of the whole range, then show them. Progress begun in
// PrepareRun() is ended on both ways out, after a failure as well as after the preview.
ReportStepResult TFormIR8SRB::ButtonPrintClick() {
    RunResult ready = PrepareRun(false);
    if (ready.IsOk()) {
        feedback_.SetProgressText(QStringLiteral("Opening wwQueryEmployee Query..."));
        ready = OpenEmployeeQuery();
    }
    if (!ready.IsOk()) {
        feedback_.EndProgress();
        return ReportStepResult::From(ready);
    }
    feedback_.SetProgressText(QStringLiteral("Preparing Report...."));
    ReportStepResult done = PrintAndPreview(ppReport1);
    feedback_.EndProgress();
    return done;
}

namespace {

// The PDF runs' document: the range list AdsQueryEmp, and one employee's page when the one-employee
// query (with the user's selection and the filter) yields it.
PdfDocument Ir8sDocument(TFormIR8SRB& form, db::Connection& conn, const FormRunOptions& options) {
    PdfDocument document;
    document.ProgressText = QStringLiteral("Generating PDF file for: ");
    // The lambdas hold form, conn and options by reference, so these must outlive the document.
    // The order inside matters: list first, then narrow, then load figures for those who remain.
    document.Employees = [&form, &conn, &options](QStringList& employees) {
        RunResult listed = EmployeesInRange(conn, options.EmpNo1, options.EmpNo2, employees);
        // One read of the range finds the few employees with a page; the support account's lookup and
        // messages still go through every employee.
        if (listed.IsOk() && !IsSupportAccount(form.Context()))
            listed = form.KeepEmployeesWithPages(employees);
        // The figures of the employees the run goes through, read before any page: in a large company
        // these few employees' rows cost far less than the whole year's, which the run reads before
        // its render workers can start.
        if (listed.IsOk())
            listed = form.LoadFiguresOf(employees);
        return listed;
    };
    // Held by a shared pointer, so that copies of the Render function use the same prepared query.
    // The first employee builds its text; each later one only binds another number. It belongs to
    // one connection, which is why every connection gets a document of its own.
    auto kept = std::make_shared<db::Query>(conn);
    kept->setKeepPrepared(true);
    document.Render = [&form, kept](const QString& empNo, const QString& path, QByteArray& pdf) {
        const RunResult opened = form.OpenEmployeeQuery(empNo, *kept);
        if (!opened.IsOk())
            return opened;
        // An employee whom the filter leaves out is not an error: the result is a success and pdf
        // stays as it was passed in.
        if (form.RowCount() == 0)
            return RunResult::Success();
        const report::WriteResult written = report::writePdf(form.ppReport1, pdf, path);
        return written.ok ? RunResult::Success() : RunResult::Failure(written.error);
    };
    return document;
}

} // namespace

PdfRunResult TFormIR8SRB::btnPrintPDFClick(PdfRunDiagnostics* diagnostics) {
    return StoreIr8sPdfs(diagnostics);
}

// The frame around both PDF runs, which differ only in the function that takes the document. It
// prepares with electronic captions and without figures, because the document's Employees step
// loads those once the list is known. If preparation fails, run is not called.
PdfRunResult TFormIR8SRB::PdfRun(const std::function<PdfRunResult(const PdfDocument&)>& run) {
    const RunResult ready = PrepareRun(true, false);
    feedback_.EndProgress();
    PdfRunResult result;
    if (!ready.IsOk()) {
        // The cast assigns just the RunResult part, so success state and error are taken over and
        // the other members keep their defaults.
        static_cast<RunResult&>(result) = ready;
        return result;
    }
    PdfDocument threaded = Ir8sDocument(*this, conn_, options_);
    threaded.OnConnection = [this](db::Connection& connection, PdfDocument& copy) {
        // A worker's form reports its preparation to no one.
        struct Twin {
            Twin(db::Connection& c, const shell::WorkingContext& context, const FormRunOptions& options)
                : form(c, context, options, feedback) {}
            // Declared before form because members are built in this order and destroyed in
            // reverse: the form receives a reference to feedback and must not outlive it.
            SilentRunFeedback feedback;
            TFormIR8SRB form;
        };
        auto twin = std::make_shared<Twin>(connection, context_, options_);
        // Copies source_ as well, so the Employees step of the main form has to be finished before
        // a worker's document is made; otherwise its pages would lack their figures.
        twin->form.PrepareLike(*this, true);
        // The document's lambdas refer to twin->form by plain reference, so the shared pointer is
        // handed over along with them to keep the form alive while the copy is in use.
        copy = KeptWith(twin, Ir8sDocument(twin->form, connection, options_));
        return RunResult::Success();
    };
    result = run(threaded);
    // Messages from the preparation, such as a missing company record, come before the lines of
    // the run itself.
    result.Lines = Messages + result.Lines;
    return result;
}

PdfRunResult TFormIR8SRB::StoreIr8sPdfs(PdfRunDiagnostics* diagnostics) {
    const PdfDocumentKind kind{QStringLiteral("2"), QStringLiteral("IR8S"),
                               QStringLiteral(" IR8S Documents generated."), false};
    // Capturing kind and the parameters by reference is fine here because PdfRun() calls the
    // lambda before it returns and does not keep it.
    return PdfRun([&](const PdfDocument& document) {
        return StoreEmployeePdfs(conn_, context_, document, kind, feedback_, diagnostics);
    });
}

// Runs the same pages as the store run through PdfRun(), but hands them to the export with a
// folder, file name template and report name.
PdfRunResult TFormIR8SRB::ExportIr8sPdfs(const QString& folder, const QString& fileTemplate,
                                         const QString& reportName, PdfRunDiagnostics* diagnostics) {
    return PdfRun([&](const PdfDocument& document) {
        return ExportEmployeePdfs(conn_, context_, document, folder, fileTemplate, reportName, 2, feedback_,
                                  diagnostics);
    });
}

// Each step creates its own form, so no rows, captions or messages carry over from one step to the
// next. The form lives until the step's result has been made.
void RegisterIr8sFormSteps(ReportStepFactory& factory) {
    factory.Register(ReportStep::PrintIr8sReport, [](const ReportStepInput& in) {
        TFormIR8SRB form(in.connection, in.context, in.options, in.feedback);
        return form.ButtonPrintClick();
    });
    factory.Register(ReportStep::StoreIr8sPdfs, [](const ReportStepInput& in) {
        TFormIR8SRB form(in.connection, in.context, in.options, in.feedback);
        const PdfRunResult stored = form.btnPrintPDFClick(in.diagnostics);
        // The count is passed separately so that the step result carries the number of documents
        // as well as success or error.
        return ReportStepResult::From(stored, stored.Count);
    });
    factory.Register(ReportStep::ExportIr8sPdfs, [](const ReportStepInput& in) {
        TFormIR8SRB form(in.connection, in.context, in.options, in.feedback);
        const PdfRunResult exported =
            form.ExportIr8sPdfs(in.options.ArchiveFolder, in.options.ArchiveFileTemplate,
                                in.options.ArchiveReportName, in.diagnostics);
        return ReportStepResult::From(exported, exported.Count);
    });
}
