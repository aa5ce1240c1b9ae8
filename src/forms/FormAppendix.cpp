/*
 * Prints, stores and exports the Appendix 8A statements. A run starts with ReportSetUp, which
 * fills the captions and the employer's rows; a query built here is then read by LoadRows into
 * rows_, and the layout prints from rows_ record by record. The print run reads its whole range
 * with one query, while the PDF runs first collect the employees who have a record in
 * pdfEmployees_ and then render one employee at a time through the callbacks of a PdfDocument.
 * Render workers get a form and connection of their own, because rows_, Values and ppReport1
 * change with the employee being rendered.
 */
#include "FormAppendix.h"

#include "FormQueryRows.h"
#include "FormQueries.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QDir>
#include <QFile>

namespace {

const QString EmployeeColumns = QStringLiteral(
    "SELECT EMPLOYEE.COST_CENTRE_CODE, EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.INCOME_TAX_AC_NO, "
    "EMPLOYEE.NEW_IC, EMPLOYEE.SECTION_CODE, EMPLOYEE.EMP_PASS_AC_NO, EMPLOYEE.DEPARTMENT_CODE, "
    "EMPLOYEE.CATEGORY_CODE, IR8AR.VALUEINKIND, EMPLOYEE.TERMINATION_DATE, EMPLOYEE.HIRED_DATE, IRDX8A.*");
// EmployeeColumns names columns of both joined tables, so the two constants belong in the same
// statement. The joins are inner: an employee without a row in IRDX8A or in IR8AR drops out of the
// result.
const QString RecordJoins = QStringLiteral("INNER JOIN IRDX8A ON IRDX8A.EMPCODE = EMPLOYEE.EMP_NO "
                                           "INNER JOIN IR8AR ON IR8AR.EMPCODE = EMPLOYEE.EMP_NO");

// The sort order of the dialog; a second residence follows the first of its employee.
QString SortClause(int index) {
    // Indexes 0 to 7 pass through and others fall back to 6, so -1 or 8 sorts like 6. The appended
    // columns begin with a comma and therefore need the employee clause in front of them.
    return forms::EmployeeSortClause(index >= 0 && index < 8 ? index : 6) +
           QStringLiteral(",IRDX8A.REC_COUNT_ID,IRDX8A.REC_ID");
}

PdfRunResult SetUpFailed(const RunResult& set) {
    PdfRunResult failed;
    // Assigns the base part alone, so the error comes across while the fields PdfRunResult adds,
    // such as Count and Lines, keep their defaults.
    static_cast<RunResult&>(failed) = set;
    return failed;
}

} // namespace

TFormAppendix::TFormAppendix(db::Connection& connection, const shell::WorkingContext& context,
                             const FormRunOptions& options)
    : FormReportHost(connection, context, options), RoundDown(options.RoundDown),
      BatchLetter(options.BatchLetter), BatchRevision(options.BatchRevision) {
    // The layout is built once per form. Its handlers read rows_, Values and the employer maps
    // when a page prints, so the same layout serves one employee after another.
    BuildLayout();
}

QVariant TFormAppendix::Row(const char* field) const {
    return rows_.value(QString::fromLatin1(field));
}
QString TFormAppendix::RowText(const char* field) const {
    return Row(field).toString();
}
QString TFormAppendix::EmployerText(const char* field) const {
    return company_.value(QString::fromLatin1(field)).toString();
}

// A batch letter of "Z" selects records whose DOCUMENT is "O", and other letters are used as they
// stand. AppendDocument tests this result, so "Z" adds no revision condition, while "A" with
// BatchRevision 2 also asks for REVISION 2.
QString TFormAppendix::DocumentLetter() const {
    return BatchLetter == QLatin1String("Z") ? QStringLiteral("O") : BatchLetter;
}

// Has to succeed before a query is loaded: it sets DaysInYear, which ComputeValues uses, and the
// captions and maps the layout prints. A row that is not found adds a line to Messages and the run
// goes on; a database error skips the reads after it and fails the set-up.
RunResult TFormAppendix::ReportSetUp(bool electronic) {
    Messages.clear();
    DaysInYear = quint16(Appendix8aDaysInYear(context_.IncomeYearNo()));
    const QString assessment = context_.AssessmentYear();
    ppReport1.element(QStringLiteral("ppLabel145")).setCaption(assessment);
    ppReport1.element(QStringLiteral("ppLabel1"))
        .setCaption((electronic ? QStringLiteral("Value of benefits-in-Kind for the Year Ended 31 Dec ")
                                : QStringLiteral("Value of Benefits-in-Kind for the Year Ended 31 Dec ")) +
                    context_.IncomeYear);
    ppReport1.element(QStringLiteral("ppLabel138"))
        .setCaption(QStringLiteral("IR8A(A/1/") + assessment + ')');
    ppReport1.element(QStringLiteral("ppLabeltitle"))
        .setCaption(
            QStringLiteral("(Fill in this form if applicable and give it to your employee by 1 Mar ") +
            assessment + ')');

    // A missing row leaves its cells empty: another year's or company's would print a wrong employer.
    QString error;
    // With MultiCompany on but no company selected, the employer comes from PAYPARA1 as in a
    // single-company run.
    const bool ofCompany = context_.MultiCompany && !context_.SelectedCompany.isEmpty();
    QVariantMap company;
    if (ofCompany) {
        company = ReadRow(QStringLiteral("SELECT * FROM PAYPARA2 WHERE CODE = :CODE"),
                          {{QStringLiteral("CODE"), context_.SelectedCompany}}, error);
        if (company.isEmpty() && error.isEmpty())
            Messages << QStringLiteral("Company Name not found !");
    }
    // Read even when PAYPARA2 supplies the employer, because the telephone number in the
    // declaration is taken from payPara1_.
    if (error.isEmpty()) {
        payPara1_ = ReadRow(QStringLiteral("SELECT * FROM PAYPARA1 WHERE \"YEAR\" = :YEAR LIMIT 1"),
                            {{QStringLiteral("YEAR"), context_.IncomeYear}}, error);
        if (payPara1_.isEmpty() && error.isEmpty())
            Messages << QStringLiteral("COMPANY Year NOT FOUND!");
    }
    if (error.isEmpty()) {
        // Several rows can share a year and CO_REG; the ORDER BY makes LIMIT 1 pick the first by
        // COMPANY_CODE instead of an arbitrary one.
        ir8aPara_ = ReadRow(
            QStringLiteral("SELECT * FROM IR8APARA WHERE \"YEAR\" = :YEAR AND CO_REG = :CO_REG "
                           "ORDER BY \"YEAR\", CO_REG, COMPANY_CODE LIMIT 1"),
            {{QStringLiteral("YEAR"), context_.IncomeYear}, {QStringLiteral("CO_REG"), context_.CoReg}},
            error);
        if (ir8aPara_.isEmpty() && error.isEmpty())
            Messages << QStringLiteral("IR8Apara Year NOT FOUND!");
    }
    company_ = ofCompany ? company : payPara1_;
    return error.isEmpty() ? RunResult::Success() : RunResult::Failure(error);
}

void TFormAppendix::ComputeAppendix8aValues() {
    QVariantMap record;
    // Rebuilds the current row as a map, so that printing and loading compute their amounts
    // through the same ComputeValues.
    for (const QString& field : rows_.fieldNames())
        record.insert(field, rows_.value(field));
    ComputeValues(record);
}

void TFormAppendix::ComputeValues(const QVariantMap& record) {
    CurrentEmpNo = record.value(QStringLiteral("EMP_NO")).toString();
    // The leading :: is needed: inside the class the plain name finds the member without
    // parameters, which hides the free function. DaysInYear and RoundDown must be final before the
    // first record is computed.
    Values = ::ComputeAppendix8aValues(record, DaysInYear, RoundDown);
}

void TFormAppendix::AppendDocument(db::Query& q) const {
    // The documents of the run's batch, not every document the employee ever had. Only an amendment
    // has its revision: the original records the editors keep carry none.
    q.addLine(QStringLiteral("AND IRDX8A.DOCUMENT = :DOCUMENT"));
    q.bind(QStringLiteral("DOCUMENT"), DocumentLetter());
    if (DocumentLetter() == QLatin1String("A")) {
        q.addLine(QStringLiteral("AND IRDX8A.REVISION = :REVISION"));
        q.bind(QStringLiteral("REVISION"), BatchRevision);
    }
}

void TFormAppendix::AppendSelection(db::Query& q) const {
    // The sort clause has to be the last line, as conditions added after it would break the
    // statement.
    forms::AddGridSelections(q, options_);
    q.addLine(SortClause(options_.SortIndex));
}

void TFormAppendix::BuildEmployeeSql(db::Query& q) const {
    q.addLine(EmployeeColumns);
    // The conditions that follow begin with AND, so this call must come before them: it supplies
    // the part of the statement they continue.
    shell::AppendUserEmployees(q, context_, {true, false}, RecordJoins);
    AppendDocument(q);
    q.addLine(QStringLiteral("AND EMPLOYEE.EMP_NO >= :EMPNO1 AND EMPLOYEE.EMP_NO <= :EMPNO2"));
    q.addLine(QStringLiteral("AND IRDX8A.\"YEAR\" = :YEAR"));
    // A record with REC_ID "O" is taken with or without an address, one with "P" only when ADDR1
    // is filled. Unlike the PDF statements, this one does not ask for a non-zero VALUEINKIND.
    q.addLine(QStringLiteral(
        "AND (IRDX8A.REC_ID = 'O' OR (IRDX8A.REC_ID = 'P' AND COALESCE(IRDX8A.ADDR1, '') <> ''))"));
    q.addLine(QStringLiteral("AND IR8AR.TYPE = 'C'"));
    q.addLine(QStringLiteral("AND IR8AR.USERID = :USERID"));
    q.bind(QStringLiteral("EMPNO1"), options_.EmpNo1);
    q.bind(QStringLiteral("EMPNO2"), options_.EmpNo2);
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    AppendSelection(q);
}

// Shares AppendPdfRecords with BuildPdfEmployeesSql. The two must select the same records, since
// an employee absent from that list is skipped before this statement is read.
void TFormAppendix::BuildPdfSql(db::Query& q, const QString& empNo, bool store) const {
    q.addLine(EmployeeColumns);
    shell::AppendUserEmployees(q, context_, {true, false}, RecordJoins);
    q.addLine(QStringLiteral("AND EMPLOYEE.EMP_NO = :EMPNO1"));
    q.bind(QStringLiteral("EMPNO1"), empNo);
    AppendPdfRecords(q, store);
    AppendSelection(q);
}

// DISTINCT folds an employee's several records into one number. No sort is added because the
// numbers go into a set, which has no order of its own.
void TFormAppendix::BuildPdfEmployeesSql(db::Query& q, bool store) const {
    q.addLine(QStringLiteral("SELECT DISTINCT EMPLOYEE.EMP_NO"));
    shell::AppendUserEmployees(q, context_, {true, false}, RecordJoins);
    q.addLine(QStringLiteral("AND EMPLOYEE.EMP_NO >= :EMPNO1 AND EMPLOYEE.EMP_NO <= :EMPNO2"));
    q.bind(QStringLiteral("EMPNO1"), options_.EmpNo1);
    q.bind(QStringLiteral("EMPNO2"), options_.EmpNo2);
    AppendPdfRecords(q, store);
    forms::AddGridSelections(q, options_);
}

void TFormAppendix::AppendPdfRecords(db::Query& q, bool store) const {
    q.addLine(QStringLiteral("AND COALESCE(IR8AR.VALUEINKIND, 0) <> 0"));
    // Only the user's current-year record: a supplementary one would print every page twice.
    q.addLine(QStringLiteral("AND IR8AR.USERID = :USERID AND IR8AR.TYPE = 'C'"));
    q.addLine(QStringLiteral("AND IRDX8A.\"YEAR\" = :YEAR"));
    AppendDocument(q);
    // A second residence with an address but a RESIDENCE_VALUE of 0 is left out of the store, yet
    // selected for the archive, where LoadRows still puts it through the record filter.
    q.addLine(store
                  ? QStringLiteral("AND ((IRDX8A.REC_COUNT_ID = 1) OR (IRDX8A.REC_COUNT_ID = 2 AND "
                                   "COALESCE(IRDX8A.ADDR1, '') <> '' AND COALESCE(IRDX8A.RESIDENCE_VALUE, 0) "
                                   "<> 0))")
                  : QStringLiteral("AND ((IRDX8A.REC_COUNT_ID = 1) OR (IRDX8A.REC_COUNT_ID = 2 AND "
                                   "COALESCE(IRDX8A.ADDR1, '') <> ''))"));
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
}

RunResult TFormAppendix::LoadPdfEmployees(bool store) {
    // Cleared first, so a query that fails to open leaves an empty list and not the employees of
    // an earlier run.
    pdfEmployees_.clear();
    db::Query q(conn_);
    BuildPdfEmployeesSql(q, store);
    if (!q.open())
        return RunResult::Failure(q.lastError());
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        pdfEmployees_.insert(q.asString(QStringLiteral("EMP_NO")));
    return RunResult::Success();
}

RunResult TFormAppendix::LoadRows(db::Query& q, bool filtered) {
    // The amounts are computed before the filter is asked, since Appendix8aRecordPrints judges the
    // computed Values and not the raw record. After loading, Values belongs to the last record
    // read, whether or not it was kept.
    return LoadQueryRows(q, rows_, [this, filtered](const QVariantMap& record) {
        ComputeValues(record);
        return !filtered || Appendix8aRecordPrints(Values);
    });
}

void TFormAppendix::SaveStatement(const QString& fileName, const QString& sql) const {
    const QString folder = context_.WorkFolder.trimmed().isEmpty()
                               ? QDir::tempPath()
                               : paths::mapWindowsPath(context_.WorkFolder);
    QDir().mkpath(folder);
    QFile file(paths::join(folder, fileName));
    // Truncate replaces the statement saved before. When the file cannot be opened nothing is
    // written and no error is returned, so this diagnostic output does not stop a run.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        file.write(sql.toUtf8());
}

RunResult TFormAppendix::OpenEmployeeQuery() {
    db::Query q(conn_);
    BuildEmployeeSql(q);
    // The text is kept in a member because the query ends with this method, while ButtonPrintClick
    // saves the statement afterwards.
    employeeSql_ = q.sql();
    return LoadRows(q, true);
}

ReportStepResult TFormAppendix::ButtonPrintClick(PdfRunDiagnostics* diagnostics) {
    const RunResult set = ReportSetUp(false);
    const RunResult opened = set.IsOk() ? OpenEmployeeQuery() : set;
    if (!opened.IsOk()) {
        ReportStepResult failed = ReportStepResult::From(opened);
        failed.Lines = Messages;
        return failed;
    }
    if (IsSupportAccount(context_)) {
        SaveStatement(QStringLiteral("wwQueryEmployee.txt"), employeeSql_);
        if (diagnostics) {
            QStringList employees;
            for (int i = 0; i < rows_.rowCount(); ++i)
                employees << rows_.valueAt(i, QStringLiteral("EMP_NO")).toString();
            // The lookup only lists the rows; the print goes on whatever is chosen.
            (void)diagnostics->ChooseStart(employees);
        }
    }
    return PrintAndPreview(ppReport1);
}

PdfDocument TFormAppendix::Document(bool store, PdfRunDiagnostics* diagnostics) {
    PdfDocument document;
    document.ProgressText = QStringLiteral("Generating PDF file for: ");
    // Must run before Render, which consults the pdfEmployees_ filled here. Both callbacks capture
    // this, so the form has to outlive the document.
    document.Employees = [this, store](QStringList& employees) {
        const RunResult listed = LoadPdfEmployees(store);
        // The support account's lookup and messages still go through every employee of the range.
        if (!listed.IsOk() || IsSupportAccount(context_))
            return listed.IsOk() ? EmployeesInRange(conn_, options_.EmpNo1, options_.EmpNo2, employees) : listed;
        // The set's iteration order is arbitrary; sorting gives the run a stable sequence of
        // employees.
        employees = SortedEmployees(pdfEmployees_);
        return listed;
    };
    document.Render = [this, store, diagnostics](const QString& empNo, const QString& path, QByteArray& pdf) {
        db::Query q(conn_);
        BuildPdfSql(q, empNo, store);
        const bool support = IsSupportAccount(context_);
        // Saved ahead of the membership check, so the support account also gets the statement of
        // an employee who has no record.
        if (support)
            SaveStatement(QStringLiteral("sql.txt"), q.sql());
        // Most employees have no record: one read of the range spares each of them a statement.
        if (!pdfEmployees_.contains(empNo))
            return RunResult::Success();
        // The store keeps every selected record; the archive only those with something to show.
        const RunResult loaded = LoadRows(q, !store);
        if (!loaded.IsOk())
            return loaded;
        // No rows is a success that leaves pdf unfilled, for instance when the archive's filter
        // has rejected each record of the employee.
        if (rows_.rowCount() == 0)
            return RunResult::Success();
        const report::WriteResult written = report::writePdf(ppReport1, pdf, path);
        if (!written.ok)
            return RunResult::Failure(written.error);
        if (store && support && diagnostics)
            diagnostics->Tell(QStringLiteral("preparing PDF : ") + path);
        return RunResult::Success();
    };
    return document;
}

PdfDocument TFormAppendix::ThreadedDocument(bool store, PdfRunDiagnostics* diagnostics) {
    PdfDocument document = Document(store, diagnostics);
    document.OnConnection = [this, store](db::Connection& connection, PdfDocument& copy) {
        // The twin brings its own rows, values and layout, so workers do not overwrite each
        // other's current record. The three settings are copied because they are public and may
        // have changed since the constructor took them from the options.
        auto twin = std::make_shared<TFormAppendix>(connection, context_, options_);
        twin->RoundDown = RoundDown;
        twin->BatchLetter = BatchLetter;
        twin->BatchRevision = BatchRevision;
        if (const RunResult set = twin->ReportSetUp(true); !set.IsOk())
            return set;
        // Copied from this form, so the list must be loaded before a worker's document is made;
        // with an empty set the twin's Render would skip each employee. KeptWith then ties the
        // twin's lifetime to the copy, whose callbacks point into it.
        twin->pdfEmployees_ = pdfEmployees_;
        copy = KeptWith(twin, twin->Document(store, nullptr));
        return RunResult::Success();
    };
    return document;
}

PdfRunResult TFormAppendix::btnPrintPDFClick(RunFeedback& feedback, PdfRunDiagnostics* diagnostics) {
    return StoreAppendix8aPdfs(feedback, diagnostics);
}

PdfRunResult TFormAppendix::StoreAppendix8aPdfs(RunFeedback& feedback, PdfRunDiagnostics* diagnostics) {
    if (const RunResult set = ReportSetUp(true); !set.IsOk())
        return SetUpFailed(set);
    const PdfDocumentKind kind{QStringLiteral("3"), QStringLiteral("A8A"),
                               QStringLiteral(" Appendix Documents generated."), false};
    PdfRunResult result = StoreEmployeePdfs(conn_, context_, ThreadedDocument(true, diagnostics), kind, feedback, diagnostics);
    // Set-up messages go in front of the lines of the run, in the order they arose.
    result.Lines = Messages + result.Lines;
    return result;
}

PdfRunResult TFormAppendix::ExportAppendix8aPdfs(const QString& folder, const QString& fileTemplate,
                                                 const QString& reportName, RunFeedback& feedback,
                                                 PdfRunDiagnostics* diagnostics) {
    if (const RunResult set = ReportSetUp(true); !set.IsOk())
        return SetUpFailed(set);
    PdfRunResult result = ExportEmployeePdfs(conn_, context_, ThreadedDocument(false, diagnostics), folder,
                                             fileTemplate, reportName, 3, feedback, diagnostics);
    result.Lines = Messages + result.Lines;
    return result;
}

void RegisterAppendix8aFormSteps(ReportStepFactory& factory) {
    // Each step builds a fresh form on the stack that lives until its run returns, so no rows or
    // messages pass from one step to the next.
    factory.Register(ReportStep::PrintAppendix8aReport, [](const ReportStepInput& in) {
        TFormAppendix form(in.connection, in.context, in.options);
        return form.ButtonPrintClick(in.diagnostics);
    });
    factory.Register(ReportStep::StoreAppendix8aPdfs, [](const ReportStepInput& in) {
        TFormAppendix form(in.connection, in.context, in.options);
        const PdfRunResult stored = form.btnPrintPDFClick(in.feedback, in.diagnostics);
        return ReportStepResult::From(stored, stored.Count);
    });
    factory.Register(ReportStep::ExportAppendix8aPdfs, [](const ReportStepInput& in) {
        TFormAppendix form(in.connection, in.context, in.options);
        const PdfRunResult exported =
            form.ExportAppendix8aPdfs(in.options.ArchiveFolder, in.options.ArchiveFileTemplate,
                                      in.options.ArchiveReportName, in.feedback, in.diagnostics);
        return ReportStepResult::From(exported, exported.Count);
    });
}
