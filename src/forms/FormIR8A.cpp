/*
 * Selects the employees of a run with their yearly tax records and turns them into a printout with
 * preview, an Excel export or one PDF per employee. One statement builder serves both paths: the
 * print run loads the whole selection into rows_ at once, while the PDF runs load one employee
 * after another through a kept statement. Layouts, rows and page amounts belong to the form
 * object, so render workers get a twin form on a connection of their own. A caller applies the
 * heading first and then starts a run, which calls PrepareRun before it loads or renders anything.
 */
#include "FormIR8A.h"

#include "FormQueries.h"
#include "Ir8aCellRules.h"
#include "Ir8aPageData.h"
#include "Ir8aRecordCells.h"
#include "common/RunFeedback.h"
#include "platform/db/Query.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QTemporaryDir>

using report::mm;

namespace {

// The employee query's columns: EMPLOYEE and EMPSERV columns, then the record table's.
const char* const EmployeeColumns[] = {"EMPLOYEE.EMP_NO",
                                       "EMPLOYEE.ADDR1",
                                       "EMPLOYEE.SECTION_CODE",
                                       "EMPLOYEE.ADDR2",
                                       "EMPLOYEE.ADDR3",
                                       "EMPLOYEE.COMPANY_CODE",
                                       "EMPLOYEE.POSTAL_CODE",
                                       "EMPLOYEE.PAY_GROUP",
                                       "EMPLOYEE.INCOME_TAX_AC_NO",
                                       "EMPLOYEE.PR_APPROVE_DATE",
                                       "EMPLOYEE.EMP_PASS_AC_NO",
                                       "EMPLOYEE.FUND_AC_NO",
                                       "EMPLOYEE.PASSPORT_NO",
                                       "EMPLOYEE.NEW_IC",
                                       "EMPLOYEE.TERMINATION_DATE",
                                       "EMPLOYEE.LAST_PAYMENT_DATE",
                                       "EMPLOYEE.HIRED_DATE",
                                       "EMPLOYEE.NATIONAL_CODE AS NATIONALITY",
                                       "EMPLOYEE.EMP_NAME",
                                       "EMPLOYEE.DOB",
                                       "EMPLOYEE.MARITAL_STATUS",
                                       "EMPSERV.OCCUPATION AS OCCUPATION_CODE",
                                       "EMPSERV.LEN_OF_SVS_YRS",
                                       "EMPSERV.LEN_OF_SVS_MTH",
                                       "EMPLOYEE.SEX",
                                       "EMPLOYEE.CATEGORY_CODE",
                                       "EMPLOYEE.COST_CENTRE_CODE",
                                       "EMPLOYEE.DEPARTMENT_CODE",
                                       "EMPLOYEE.ORIGINAL_HIRED_DATE"};
// These names carry no table because the table is chosen at run time: BuildEmployeeSql puts
// RecordTable() in front, so "BONUS" becomes "IR8AR.BONUS" or "IR8AR_FINAL.BONUS".
const char* const RecordColumns[] = {"BONUS",
                                     "GROSSWAGE",
                                     "ENTERAMT",
                                     "TRANSAMT",
                                     "OTHERAMT",
                                     "FUNDAMT",
                                     "ISSINDA",
                                     "ISCDAC",
                                     "ISMOSQ",
                                     "MOSQ",
                                     "ISEUCF",
                                     "ISCOMC",
                                     "OTHER_FUND",
                                     "NSPAMT",
                                     "GRATUITYAMT",
                                     "LIPD",
                                     "GRATUITY1",
                                     "GRATUITY2",
                                     "GRATUITY3",
                                     "GRATUITY4",
                                     "GRATUITY5",
                                     "RETIREAMT",
                                     "PENSIONAMT",
                                     "COMMISSIONAMT",
                                     "TOTAL",
                                     "VALUEINKIND",
                                     "PAIDCPF",
                                     "DIRECTORFEE",
                                     "VARIANCE",
                                     "CPFEE",
                                     "FOOD",
                                     "PAYMENT_IN_LIEU",
                                     "PROFIT_BEFORE_2003",
                                     "LEAVEPAY",
                                     "VOLEMPEE",
                                     "VOLEMPER",
                                     "PROFIT",
                                     "TYPE",
                                     "BATCH_IND"};

// Indexed by options_.SortIndex, so the order of the entries is fixed by the dialog's values. The
// bound 8 in BuildEmployeeSql must follow the number of entries here.
const char* const SortOrders[] = {" employee.emp_no",
                                  " employee.emp_name",
                                  " employee.department_code,employee.emp_name",
                                  " employee.category_code,employee.emp_name",
                                  " employee.new_ic",
                                  " employee.INCOME_TAX_AC_NO",
                                  "employee.cost_centre_code,employee.emp_name",
                                  "employee.section_code,employee.emp_name"};

// The elements the heading options switch between the form's instructions and the statement.
const char* const HeadingElements[] = {"ppLabel66", "ppLabel67", "ppLabel4",   "ppLabel91", "ppLabel92",
                                       "ppLabel93", "ppLabel68", "ppLabel305", "ppLine6"};

} // namespace

// BatchLetter, BatchRevision and RoundDown start from the options but are public fields that may
// be changed afterwards, which is why ThreadedDocument copies them to each twin.
TFormIR8A::TFormIR8A(db::Connection& connection, const shell::WorkingContext& context,
                     const FormRunOptions& options)
    : FormReportHost(connection, context, options), BatchLetter(options.BatchLetter),
      BatchRevision(options.BatchRevision), RoundDown(options.RoundDown),
      cells_(connection, context, options, rows_, ir8aPara_, irdx_, readError_) {
    ReadYearParameters();
    BuildLayout();
    BuildFormE();
    BuildMedisave();
    BuildRemuneration();
    BuildCustomization();
}

// Returns one of two literals, so the name can be spliced into the statement text, where a bound
// value could not stand.
QString TFormIR8A::RecordTable() const {
    // The final records of the suite's other program take the batch value "qq".
    return options_.BatchValue == QLatin1String("qq") ? QStringLiteral("IR8AR_FINAL")
                                                      : QStringLiteral("IR8AR");
}

// Builds two shapes of one statement. An empty oneEmployee gives the number range with the grid
// selections and an order; a filled one gives that single employee, with neither. The selected
// columns are the same in both, so the layouts can read either result.
void TFormIR8A::BuildEmployeeSql(db::Query& q, const QString& oneEmployee, bool typeFilterAlways) const {
    const QString table = RecordTable();
    QStringList columns;
    for (const char* c : EmployeeColumns)
        columns << QString::fromLatin1(c);
    for (const char* c : RecordColumns)
        columns << table + QLatin1Char('.') + QString::fromLatin1(c);
    q.addLine(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")));
    shell::AppendUserEmployees(q, context_, {oneEmployee.isEmpty(), false},
                               QStringLiteral("INNER JOIN %1 ON %1.EMPCODE = EMPLOYEE.EMP_NO").arg(table));
    q.addLine(QStringLiteral("AND (%1.USERID=:USERID)").arg(table));
    if (!oneEmployee.isEmpty()) {
        q.addLine(QStringLiteral("AND (EMPLOYEE.EMP_NO =:EMP_NO)"));
        q.bind(QStringLiteral("EMP_NO"), oneEmployee);
    } else {
        // Both ends belong to the range: with EmpNo1 equal to EmpNo2 the run covers just that
        // employee.
        q.addLine(QStringLiteral("AND (EMPLOYEE.EMP_NO >=:EMPNO1 AND EMPLOYEE.EMP_NO <=:EMPNO2)"));
        q.bind(QStringLiteral("EMPNO1"), options_.EmpNo1);
        q.bind(QStringLiteral("EMPNO2"), options_.EmpNo2);
        forms::AddGridSelections(q, options_);
    }
    // The record type goes unfiltered only for report mode 99 on IR8AR when typeFilterAlways is
    // false. Mode 99 with the batch value "qq" reads IR8AR_FINAL and is filtered again. The
    // supplement box wins when both boxes are ticked; with neither ticked, records of every type
    // stay in.
    if (typeFilterAlways || options_.ReportMode != 99 || table != QLatin1String("IR8AR")) {
        if (options_.CheckBoxSuppOnly.TickedAndVisible())
            q.addLine(QStringLiteral(" AND ( %1.TYPE = 'L'  )").arg(table));
        else if (options_.chkIR8A.TickedAndVisible())
            q.addLine(QStringLiteral(" AND ( %1.TYPE = 'C'  )").arg(table));
    }
    // The entries of SortOrders are employee columns, which are equal on all rows of one employee,
    // so they could not order this result.
    if (!oneEmployee.isEmpty())
        return;
    // Mode 99 puts its own keys before the chosen sort. With MultiCompany and SortIndex 1 the keys
    // are company, department, then employee name, which keeps the rows of one company and
    // department together for the groups of ppReport4.
    QString order = QStringLiteral("order by ");
    if (options_.ReportMode == 99)
        order += context_.MultiCompany ? QStringLiteral(" EMPLOYEE.COMPANY_CODE,EMPLOYEE.DEPARTMENT_CODE,")
                                       : QStringLiteral(" %1.TYPE ,").arg(table);
    // An index outside 0 to 7 falls back to entry 0, the employee number, instead of reading past
    // the array.
    const int sort = options_.SortIndex >= 0 && options_.SortIndex < 8 ? options_.SortIndex : 0;
    order += QString::fromLatin1(SortOrders[sort]);
    q.addLine(order);
}

RunResult TFormIR8A::LoadRows(db::Query& q) {
    return LoadQueryRows(q, rows_);
}

// The returned function owns the query through a shared pointer, so its copies use one and the
// same statement. It also captures this, so it must not outlive the form. Each call loads the
// given employee's rows into rows_.
std::function<RunResult(const QString& empNo)> TFormIR8A::EmployeeLoader(bool typeFilterAlways) {
    auto q = std::make_shared<db::Query>(conn_);
    q->setKeepPrepared(true);
    return [this, q, typeFilterAlways](const QString& empNo) {
        // The text is built on the first call only; later calls just bind another EMP_NO. The
        // first number must not be empty, because BuildEmployeeSql would then build the range
        // statement and that would be kept for the whole run.
        if (q->lines().isEmpty())
            BuildEmployeeSql(*q, empNo, typeFilterAlways);
        q->bind(QStringLiteral("EMP_NO"), empNo);
        return LoadRows(*q);
    };
}

// The statement text is kept before the load, so it is available after a failed load too.
// NumberEmployees works whatever the outcome, and the load's own result is returned last.
RunResult TFormIR8A::OpenEmployeeQuery() {
    db::Query q(conn_);
    BuildEmployeeSql(q, {}, false);
    employeeSql_ = q.sql();
    const RunResult loaded = LoadRows(q);
    NumberEmployees();
    return loaded;
}

// The loop also sets ppLabel68, so removeStatement has to be applied after it; the other way
// round, a plain heading would show that line again.
void TFormIR8A::ApplyHeading(bool ir8eHeading, bool removeStatement) {
    for (const char* name : HeadingElements)
        ppReport1.element(QString::fromLatin1(name)).setVisible(!ir8eHeading);
    ppReport1.element(QStringLiteral("ppLabelIR8E")).setVisible(ir8eHeading);
    if (removeStatement)
        ppReport1.element(QStringLiteral("ppLabel68")).setVisible(false);
}

// With the first argument true the loop already hides ppLabel68, so the second argument makes no
// difference here.
void TFormIR8A::ApplyStatementLayout() {
    ApplyHeading(true, false);
}

// Writes the captions that depend on the year and settles the company row. An assessment year of
// "2024" gives "IR8A(1/2024)" in ppLabel91. The electronic flag changes only the wording of
// ppLabel4.
void TFormIR8A::PrepareRun(bool electronic) {
    const QString assessment = context_.AssessmentYear();
    ppReport1.element(QStringLiteral("ppLabel91"))
        .setCaption(QStringLiteral("IR8A(1/") + assessment + QLatin1Char(')'));
    ppReport1.element(QStringLiteral("ppLabel4"))
        .setCaption(
            electronic
                ? QStringLiteral("Fill in this form and give it to your employee BY 1 MAR ") + assessment
                : QStringLiteral("Fill in this form and give it to your employee by 1 Mar ") + assessment);
    ppReport1.element(QStringLiteral("ppLabel25"))
        .setCaption(QStringLiteral("(non-contractual bonus paid in ") + context_.IncomeYear +
                    QStringLiteral(" and/or contractual bonus)"));
    ppReport1.element(QStringLiteral("ppLabelBRAXEL")).setVisible(false);
    ppReport1.element(QStringLiteral("ppDBTextBRAXEL")).setVisible(false);
    // Starts again from the year's row, so a company chosen in an earlier run on this form does
    // not linger when ApplyChosenCompany has nothing to replace.
    company_ = payPara1_;
    ApplyChosenCompany(conn_, context_, company_, Messages, readError_);
    ppReport1.element(QStringLiteral("ppLabelIR8E")).setVisible(options_.CheckBoxIR8E.ticked);
    ReportYear = context_.IncomeYear;
}

// Returns a reference to a member, so callers can adjust the layout in place and compare its
// address. chkCustomEA counts only in the default branch; modes 50, 99 and 100 ignore it.
report::Layout& TFormIR8A::ChosenLayout() {
    switch (options_.ReportMode) {
    case 100:
        return ppReport4;
    case 99:
        return context_.MultiCompany ? ppReport4 : ppReport2;
    case 50:
        return ppReport3;
    default:
        return options_.chkCustomEA.ticked ? ppReportCustomization : ppReport1;
    }
}

// A failed query returns before any layout is touched or printed. The heading is not set here, so
// ApplyHeading must have run before.
ReportStepResult TFormIR8A::ButtonPrintClick() {
    PrepareRun(false);
    const RunResult opened = OpenEmployeeQuery();
    if (!opened.IsOk())
        return ReportStepResult::From(opened);
    if (options_.ReportMode == 100) {
        // The plain listing: no company pages, no department headings.
        ppReport4.group(QStringLiteral("ppGroup4"))->setBreakField({});
        ppReport4.group(QStringLiteral("ppGroup6"))->setBreakField({});
    } else if (options_.ReportMode == 99 && context_.MultiCompany) {
        // Here the same layout keeps its two groups' break fields, and their headers are shown.
        ppReport4.group(QStringLiteral("ppGroup4"))->header().setVisible(true);
        ppReport4.group(QStringLiteral("ppGroup6"))->header().setVisible(true);
    }
    report::Layout& layout = ChosenLayout();
    // Only the customised form needs this extra step, and the address tells it apart without
    // testing the mode and the tick box a second time.
    if (&layout == &ppReportCustomization)
        PrepareCustomization();
    ReportStepResult done = PrintAndPreview(layout);
    if (options_.chkExportExcel.ticked) {
        // A failed export replaces the result of the print; a successful one appends its lines and
        // hands over its file name.
        const ReportStepResult exported = Button1Click();
        if (!exported.IsOk())
            return exported;
        done.Lines += exported.Lines;
        done.ExcelFile = exported.ExcelFile;
    }
    return done;
}

namespace {

// The document side of the PDF runs: the list of the user's employees with records, and one
// employee's pages written as a PDF.
PdfDocument Ir8aDocument(TFormIR8A& form, db::Connection& conn, const shell::WorkingContext& context,
                         const FormRunOptions& options,
                         const std::function<RunResult(const QString&)>& loadEmployee) {
    // The functions stored here hold form, connection, context and options by reference, so all
    // four must outlive the document. loadEmployee is held by value and keeps its prepared
    // statement alive.
    PdfDocument document;
    // Lists from IR8AR without the type filter or the number range, so an employee on the list may
    // still load no rows in Render. An empty result leaves the list as it was and counts as
    // success.
    document.Employees = [&conn, &context, &options](QStringList& employees) {
        db::Query q(conn);
        q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO"));
        shell::AppendUserEmployees(q, context, {true, false},
                                   QStringLiteral("INNER JOIN IR8AR ON IR8AR.EMPCODE = EMPLOYEE.EMP_NO"));
        q.addLine(QStringLiteral("AND IR8AR.USERID = :USERID"));
        forms::AddGridSelections(q, options);
        q.addLine(QStringLiteral("order by employee.emp_no"));
        if (!q.open())
            return RunResult::Failure(q.lastError());
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            employees << q.asString(QStringLiteral("EMP_NO"));
        return RunResult::Success();
    };
    // Replaces the form's rows with one employee's and writes ppReport1, whatever the report mode.
    // As the rows are the form's own, one form can render only one employee at a time.
    document.Render = [&form, loadEmployee](const QString& empNo, const QString& path, QByteArray& pdf) {
        const RunResult loaded = loadEmployee(empNo);
        if (!loaded.IsOk())
            return loaded;
        // An employee without a record of the run (the supplement export) gets no file.
        if (form.RowCount() == 0)
            return RunResult::Success();
        const report::WriteResult written = report::writePdf(form.ppReport1, pdf, path);
        // Cells may run statements of their own while the pages are written, so their failure can
        // be asked for only after writing. A write error takes precedence.
        return written.ok ? form.ReadFailure() : RunResult::Failure(written.error);
    };
    return document;
}

} // namespace

// The document works on this form directly, and OnConnection makes an equal one for another
// connection. It captures this, so the form must outlive the document.
PdfDocument TFormIR8A::ThreadedDocument(bool typeFilterAlways) {
    PdfDocument document = Ir8aDocument(*this, conn_, context_, options_, EmployeeLoader(typeFilterAlways));
    document.OnConnection = [this, typeFilterAlways](db::Connection& connection, PdfDocument& copy) {
        auto twin = std::make_shared<TFormIR8A>(connection, context_, options_);
        twin->BatchLetter = BatchLetter;
        twin->BatchRevision = BatchRevision;
        twin->RoundDown = RoundDown;
        // Heading before PrepareRun, the same order the registered steps follow for the first
        // form, so the copies of all workers look alike.
        twin->ApplyStatementLayout();
        twin->PrepareRun(true);
        // Ir8aDocument only refers to *twin. The shared pointer therefore goes to KeptWith
        // together with the document; without an owner the twin would be destroyed when this
        // function returns.
        copy = KeptWith(twin, Ir8aDocument(*twin, connection, context_, options_, twin->EmployeeLoader(typeFilterAlways)));
        return RunResult::Success();
    };
    return document;
}

PdfRunResult TFormIR8A::StoreIr8aPdfs(RunFeedback& feedback, PdfRunDiagnostics* diagnostics) {
    PrepareRun(true);
    // The stored copy holds every record of the employee.
    const PdfDocument document = ThreadedDocument(false);
    const PdfDocumentKind kind{QStringLiteral("1"), QStringLiteral("IR8A"),
                               QStringLiteral(" IR8A Documents generated."), true};
    PdfRunResult result = StoreEmployeePdfs(conn_, context_, document, kind, feedback, diagnostics);
    // The messages of the form, such as a year without parameter rows, come before the lines of
    // the run.
    result.Lines = Messages + result.Lines;
    return result;
}

PdfRunResult TFormIR8A::ExportIr8aPdfs(const QString& folder, const QString& fileTemplate,
                                       const QString& reportName, RunFeedback& feedback,
                                       PdfRunDiagnostics* diagnostics) {
    PrepareRun(true);
    const PdfDocument document = ThreadedDocument(true);
    // The name is compared exactly and with case: "EIR8A" gives 1, any other name gives 4.
    const int order = reportName == QLatin1String("EIR8A") ? 1 : 4;
    PdfRunResult result = ExportEmployeePdfs(conn_, context_, document, folder, fileTemplate, reportName,
                                             order, feedback, diagnostics);
    result.Lines = Messages + result.Lines;
    return result;
}

// Each step creates its form inside the function and drops it on return, so no layout state passes
// from one run to the next.
void RegisterIr8aFormSteps(ReportStepFactory& factory) {
    factory.Register(ReportStep::PrintIr8aForms, [](const ReportStepInput& in) {
        TFormIR8A form(in.connection, in.context, in.options);
        form.ApplyHeading(in.options.CheckBoxIR8E.ticked, in.options.chkStatement.ticked);
        return form.ButtonPrintClick();
    });
    factory.Register(ReportStep::StoreIr8aPdfs, [](const ReportStepInput& in) {
        TFormIR8A form(in.connection, in.context, in.options);
        form.ApplyStatementLayout();
        const PdfRunResult stored = form.StoreIr8aPdfs(in.feedback, in.diagnostics);
        return ReportStepResult::From(stored, stored.Count);
    });
    factory.Register(ReportStep::ExportIr8aPdfs, [](const ReportStepInput& in) {
        TFormIR8A form(in.connection, in.context, in.options);
        form.ApplyStatementLayout();
        const PdfRunResult exported =
            form.ExportIr8aPdfs(in.options.ArchiveFolder, in.options.ArchiveFileTemplate,
                                in.options.ArchiveReportName, in.feedback, in.diagnostics);
        return ReportStepResult::From(exported, exported.Count);
    });
}
