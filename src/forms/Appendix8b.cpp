/*
 * Runs the Appendix 8B statement on one row set, rows_, which the layout reads: a screen run loads
 * a range of employees into it, a PDF run reloads it for one employee at a time. The constructor
 * reads the company and parameter rows; a failure stays in readError_, and the later row loads
 * return it before they query. The screen run loads the rows, checks them for duplicates and
 * previews either the error listing or the statement. The PDF runs collect the employees that have
 * rows and then render them through callbacks, with a separate report object for a worker's
 * connection.
 */
#include "Appendix8b.h"

#include "FormQueries.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QSet>

namespace {

// Pairs an APPD8B TYPE with the text logged for its duplicates. The text starts with a blank
// because it is joined straight onto the employee number, as in "Employee No E01 Section A ...".
struct Section {
    const char* type;
    const char* message;
};
const Section Sections[] = {
    {"A_ESOP",
     " Section A (EEBR) - Duplicate sub-record exists. Please combine the same transaction in one record."},
    {"B_EESOP",
     " Section B (ERIS) - Duplicate sub-record exists. Please combine the same transaction in one record."},
    {"C_CSOP",
     " Section C (ERIS) - Duplicate sub-record exists. Please combine the same transaction in one record."},
    {"D_ERIS",
     " Section D (ERIS) - Duplicate sub-record exists. Please combine the same transaction in one record."},
};

// The first column of the PDF runs' order, by the dialog's sort choice.
const char* const SortColumns[] = {
    "employee.emp_no", "employee.emp_name",         "employee.department_code",  "employee.category_code",
    "employee.new_ic", "employee.INCOME_TAX_AC_NO", "employee.cost_centre_code", "employee.section_code"};

// Builds one SELECT per section, in which records equal in all the grouped columns fall into one
// row with their count; three equal records give one row with NOOFREC 3. GRPID only filters and is
// not grouped, so equal records in groups 1 and 2 count as duplicates of each other. Records with
// zero or NULL shares are left out. UNION loses nothing here, since the branches differ in TYPE.
QString duplicateSql() {
    QStringList selects;
    for (const Section& s : Sections)
        selects << QStringLiteral("SELECT EMP_NO, SHARE_TYPE, COMPY_NAME, \"TYPE\", "
                                  "RCB_NO, PRICE_SO, MKT_VAL_ESO, MKT_VAL_SOG, "
                                  "DATE_ESO, DATE_SOG, NUM_SHARE_ACQ, COUNT(*) AS NOOFREC "
                                  "FROM APPD8B "
                                  "WHERE APPD8B.\"TYPE\" = '%1' "
                                  "AND APPD8B.\"YEAR\"=:YEAR "
                                  "AND NUM_SHARE_ACQ  <> 0 "
                                  "AND GRPID >=:ID1  AND GRPID <=:ID2 "
                                  "GROUP BY EMP_NO, SHARE_TYPE, COMPY_NAME, "
                                  "RCB_NO, PRICE_SO, MKT_VAL_ESO, MKT_VAL_SOG, "
                                  "DATE_ESO, DATE_SOG, NUM_SHARE_ACQ, \"TYPE\" "
                                  "HAVING COUNT(*) > 1 ")
                       .arg(QLatin1String(s.type));
    // An ORDER BY after a UNION sorts the combined result, so it is added once behind the joined
    // branches and can name only their output columns.
    return selects.join(QStringLiteral(" UNION "))
           + QStringLiteral(" ORDER BY EMP_NO, SHARE_TYPE, COMPY_NAME, \"TYPE\", RCB_NO, PRICE_SO, MKT_VAL_ESO, "
                            "MKT_VAL_SOG, DATE_ESO, DATE_SOG, NUM_SHARE_ACQ, NOOFREC");
}

} // namespace

Appendix8bReport::Appendix8bReport(db::Connection& connection, const shell::WorkingContext& context)
    : conn_(connection), context_(context) {
    company_ =
        ReadRow(QStringLiteral("select co_reg,company,ctel_no from paypara1 where paypara1.\"year\" = :year"),
                {{QStringLiteral("year"), context_.IncomeYear}});
    parameter_ =
        ReadRow(QStringLiteral("SELECT AUTHORISED_PERSON,DESIGNATION,ERIS_DATE FROM IR8APARA "
                               "WHERE IR8APARA.\"YEAR\" = :YEAR AND COALESCE(CO_REG, '') = :CO_REG"),
                {{QStringLiteral("YEAR"), context_.IncomeYear}, {QStringLiteral("CO_REG"), context_.CoReg}});
    // While selected_ is empty, as it is for a single company, the footer takes the company's
    // number and name from company_ instead.
    if (context_.MultiCompany)
        selected_ = ReadRow(QStringLiteral("SELECT CO_REG, COMPANY FROM PAYPARA2 WHERE CODE = :CODE"),
                            {{QStringLiteral("CODE"), context_.SelectedCompany}});
    // The layouts are built once. They hold pointers to rows_ and errors_ and callbacks that
    // capture this, so the report must stay at its address; that is why it cannot be copied.
    BuildStatementLayout();
    BuildErrorListing();
}

QVariantMap Appendix8bReport::ReadRow(const QString& sql, const QVariantMap& binds) {
    return ReadFirstRow(conn_, sql, binds, readError_);
}

QString Appendix8bReport::Row(const char* field) const {
    return rows_.text(QString::fromLatin1(field));
}

RunResult Appendix8bReport::OpenStatementRows() {
    // The company and parameter rows the statement prints were read at creation.
    if (!readError_.isEmpty())
        return RunResult::Failure(readError_);
    db::Query q(conn_);
    q.addLine(
        QStringLiteral("select APPD8B.*,INCOME_TAX_AC_NO,employee.new_ic,employee.emp_name,employee.dob,"
                       "employee.national_code,employee.sex "));
    // This writes the FROM and the start of the WHERE, so it has to follow the select list, and
    // the conditions after it begin with "and".
    AppendEmployeeRows(q);
    q.addLine(QStringLiteral("and employee.emp_no >= :emp_no1 and employee.emp_no <= :emp_no2 "));
    q.addLine(QStringLiteral("and APPD8B.\"year\" =:year and APPD8B.\"TYPE\" <> 'REM' "));
    if (context_.MultiCompany) {
        q.addLine(QStringLiteral("AND APPD8B.COMPANY_CODE=:COMPANY_CODE"));
        q.bind(QStringLiteral("COMPANY_CODE"), context_.SelectedCompany);
    }
    // The layout opens a new group when GRPID, EMP_NO or TYPE changes. Rows that belong together
    // must therefore arrive together, which is why GRPID and type follow the employee in both
    // orders; inc_no then orders the lines of a section.
    q.addLine(Switches.CheckBox2
                  ? QStringLiteral("order by employee.emp_name,APPD8B.GRPID,APPD8B.type,APPD8B.inc_no ")
                  : QStringLiteral("order by APPD8B.emp_no,APPD8B.GRPID,APPD8B.type,APPD8B.inc_no "));
    q.bind(QStringLiteral("emp_no1"), Switches.EmpNo1);
    q.bind(QStringLiteral("emp_no2"), Switches.EmpNo2);
    q.bind(QStringLiteral("year"), context_.IncomeYear);
    statementSql_ = q.sql();
    return LoadQueryRows(q, rows_);
}

RunResult Appendix8bReport::AddShareError(const QString& message) {
    db::Query q(conn_);
    q.setSql(QStringLiteral("INSERT INTO ERRORLOG (USERID, MSG) VALUES (:USERID, :MSG)"));
    q.bind(QStringLiteral("USERID"), context_.UserId);
    q.bind(QStringLiteral("MSG"), message);
    return q.exec() ? RunResult::Success() : RunResult::Failure(q.lastError());
}

// The user id is the only condition, so a message that something else logged for this user would
// be deleted as well.
RunResult Appendix8bReport::DeleteUserErrors() {
    db::Query q(conn_);
    q.setSql(QStringLiteral("DELETE FROM ERRORLOG WHERE USERID=:USERID"));
    q.bind(QStringLiteral("USERID"), context_.UserId);
    return q.exec() ? RunResult::Success() : RunResult::Failure(q.lastError());
}

RunResult Appendix8bReport::LoadErrorLog() {
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * FROM ERRORLOG WHERE USERID=:USERID ORDER BY ") + db::insertionOrder(conn_));
    q.bind(QStringLiteral("USERID"), context_.UserId);
    return LoadQueryRows(q, errors_);
}

// Needs rows_ filled by OpenStatementRows first: the query covers the whole year, and only
// duplicates of employees found in rows_ are logged. With no statement rows nothing is logged and
// found stays false.
RunResult Appendix8bReport::CheckDuplicateShareRecords(bool* found) {
    *found = false;
    // The listing shows this check's findings only, not rows an earlier run of the user left.
    if (const RunResult cleared = DeleteUserErrors(); !cleared.IsOk())
        return cleared;
    db::Query q(conn_);
    q.setSql(duplicateSql());
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    q.bind(QStringLiteral("ID1"), 1);
    q.bind(QStringLiteral("ID2"), 9999);
    if (!q.open())
        return RunResult::Failure(q.lastError());
    // Both sides are put in upper case, so an employee number stored as e01 in one row still
    // matches E01 in another.
    QSet<QString> statementEmployees;
    for (int i = 0; i < rows_.rowCount(); ++i)
        statementEmployees.insert(rows_.valueAt(i, QStringLiteral("EMP_NO")).toString().toUpper());
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString empNo = q.asString(QStringLiteral("EMP_NO"));
        if (!statementEmployees.contains(empNo.toUpper()))
            continue;
        const QString type = q.asString(QStringLiteral("TYPE"));
        // One message is logged per duplicated transaction, not per record: a transaction stored
        // three times gives one message, while two different duplicated transactions of an
        // employee in section B give the same message twice.
        for (const Section& s : Sections) {
            if (type != QLatin1String(s.type))
                continue;
            if (const RunResult added =
                    AddShareError(QStringLiteral("Employee No ") + empNo + QString::fromLatin1(s.message));
                !added.IsOk())
                return added;
            *found = true;
        }
    }
    return RunResult::Success();
}

RunResult Appendix8bReport::BitBtn1Click(Printed* printed) {
    if (printed)
        *printed = Printed::Nothing;
    PrepareStatement(false);
    if (const RunResult opened = OpenStatementRows(); !opened.IsOk())
        return opened;
    bool duplicates = false;
    if (const RunResult checked = CheckDuplicateShareRecords(&duplicates); !checked.IsOk())
        return checked;
    if (duplicates) {
        if (const RunResult loaded = LoadErrorLog(); !loaded.IsOk())
            return loaded;
        report::preview(ppReport2);
        if (printed)
            *printed = Printed::ErrorListing;
        // The listing already sits in errors_, so the table rows can go. If the delete fails, the
        // failure is returned although printed already says ErrorListing.
        return DeleteUserErrors();
    }
    // A blank form would look like a statement; the caller says there is nothing to print.
    if (rows_.rowCount() == 0)
        return RunResult::Success();
    rows_.first();
    report::preview(ppReport1);
    if (printed)
        *printed = Printed::Statement;
    return RunResult::Success();
}

RunResult Appendix8bReport::OpenEmployeeRows(const QString& empNo, int sortIndex) {
    if (!readError_.isEmpty())
        return RunResult::Failure(readError_);
    db::Query q(conn_);
    q.addLine(QStringLiteral("select APPD8B.*,employee.new_ic,employee.emp_name,employee.INCOME_TAX_AC_NO,"
                             "employee.dob,employee.national_code,employee.sex,SECTION_CODE"));
    AppendEmployeeRows(q);
    q.addLine(QStringLiteral("and employee.emp_no = :emp_no1 and APPD8B.\"year\" =:year "
                             "and APPD8B.\"TYPE\" <> 'REM' "));
    // A column name cannot be bound as a parameter, so it is picked from the fixed list. An index
    // outside 0 to 7, such as -1 or 8, falls back to the employee number.
    const int sort = sortIndex >= 0 && sortIndex < 8 ? sortIndex : 0;
    q.addLine(QStringLiteral("order by ") + QString::fromLatin1(SortColumns[sort]) +
              QStringLiteral(",APPD8B.GRPID,APPD8B.type,APPD8B.inc_no"));
    q.bind(QStringLiteral("emp_no1"), empNo);
    q.bind(QStringLiteral("year"), context_.IncomeYear);
    return LoadQueryRows(q, rows_);
}

void Appendix8bReport::AppendEmployeeRows(db::Query& q) const {
    // The statement shows the gains of the employee's shares: the hide-wage filter holds as on every
    // form of wages.
    shell::AppendUserEmployees(q, context_, {},
                               QStringLiteral("INNER JOIN APPD8B ON APPD8B.emp_no = employee.emp_no"));
}

// Uses the same year and TYPE conditions as OpenEmployeeRows, so the set names the employees for
// whom that query can find rows. It is cleared first, so after a failure it holds nobody from an
// earlier range.
RunResult Appendix8bReport::LoadPdfEmployees(const FormRunOptions& options) {
    pdfEmployees_.clear();
    if (!readError_.isEmpty())
        return RunResult::Failure(readError_);
    db::Query q(conn_);
    q.addLine(QStringLiteral("select distinct employee.emp_no"));
    AppendEmployeeRows(q);
    q.addLine(QStringLiteral("and employee.emp_no >= :emp_no1 and employee.emp_no <= :emp_no2 "
                             "and APPD8B.\"year\" =:year and APPD8B.\"TYPE\" <> 'REM' "));
    q.bind(QStringLiteral("emp_no1"), options.EmpNo1);
    q.bind(QStringLiteral("emp_no2"), options.EmpNo2);
    q.bind(QStringLiteral("year"), context_.IncomeYear);
    if (!q.open())
        return RunResult::Failure(q.lastError());
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        pdfEmployees_.insert(q.asString(QStringLiteral("EMP_NO")));
    return RunResult::Success();
}

// Employees must run before Render, because it fills the set that Render tests. Both callbacks
// hold this report by pointer and the options by reference, so both must outlive the document.
PdfDocument Appendix8bReport::Document(const FormRunOptions& options) {
    PdfDocument document;
    document.Employees = [this, &options](QStringList& employees) {
        const RunResult loaded = LoadPdfEmployees(options);
        // The support account's lookup and messages still go through every employee of the range.
        if (!loaded.IsOk() || IsSupportAccount(context_))
            return loaded.IsOk() ? EmployeesInRange(conn_, options.EmpNo1, options.EmpNo2, employees) : loaded;
        employees = SortedEmployees(pdfEmployees_);
        return loaded;
    };
    document.Render = [this, &options](const QString& empNo, const QString& path, QByteArray& pdf) {
        // Most employees have no row: one read of the range spares each of them a statement.
        if (!pdfEmployees_.contains(empNo))
            return RunResult::Success();
        if (const RunResult opened = OpenEmployeeRows(empNo, options.SortIndex); !opened.IsOk())
            return opened;
        // No printable row: no file, so neither a stored row nor an archive entry.
        if (rows_.rowCount() == 0 || Row("EMP_NO").isEmpty())
            return RunResult::Success();
        const report::WriteResult written = report::writePdf(ppReport1, pdf, path);
        return written.ok ? RunResult::Success() : RunResult::Failure(written.error);
    };
    return document;
}

PdfRunResult Appendix8bReport::Button1Click(const FormRunOptions& options, RunFeedback& feedback,
                                            PdfRunDiagnostics* diagnostics) {
    PrepareStatement(true);
    const PdfDocumentKind kind{QStringLiteral("5"), QStringLiteral("A8B"),
                               QStringLiteral(" Appendix 8B Documents generated."), false};
    return StoreEmployeePdfs(conn_, context_, ThreadedDocument(options), kind, feedback, diagnostics);
}

PdfDocument Appendix8bReport::ThreadedDocument(const FormRunOptions& options) {
    PdfDocument document = Document(options);
    // Rendering changes rows_, sectionType_ and the layout, so a worker cannot share this report.
    // It gets a twin that reads its company rows over the worker's connection. The twin's
    // callbacks hold a plain pointer to it, hence the shared pointer handed to KeptWith.
    document.OnConnection = [this, &options](db::Connection& connection, PdfDocument& copy) {
        auto twin = std::make_shared<Appendix8bReport>(connection, context_);
        twin->Switches = Switches;
        twin->PrepareStatement(true);
        if (!twin->readError_.isEmpty())
            return RunResult::Failure(twin->readError_);
        // The copy must be taken after the Employees callback has filled the set; a twin with an
        // empty set would skip each employee it is given.
        twin->pdfEmployees_ = pdfEmployees_;
        copy = KeptWith(twin, twin->Document(options));
        return RunResult::Success();
    };
    return document;
}

PdfRunResult Appendix8bReport::ExportAppendix8bPdfs(const FormRunOptions& options, const QString& folder,
                                                    const QString& fileTemplate, const QString& reportName,
                                                    RunFeedback& feedback, PdfRunDiagnostics* diagnostics) {
    PrepareStatement(true);
    return ExportEmployeePdfs(conn_, context_, ThreadedDocument(options), folder, fileTemplate, reportName, 5,
                              feedback, diagnostics);
}

// Both steps build their report as a local object that lives until the run has returned, which
// keeps the callbacks' pointer to it valid.
void RegisterAppendix8bSteps(ReportStepFactory& factory) {
    factory.Register(ReportStep::StoreAppendix8bPdfs, [](const ReportStepInput& in) {
        Appendix8bReport form(in.connection, in.context);
        const PdfRunResult stored = form.Button1Click(in.options, in.feedback, in.diagnostics);
        return ReportStepResult::From(stored, stored.Count);
    });
    factory.Register(ReportStep::ExportAppendix8bPdfs, [](const ReportStepInput& in) {
        Appendix8bReport form(in.connection, in.context);
        const PdfRunResult exported =
            form.ExportAppendix8bPdfs(in.options, in.options.ArchiveFolder, in.options.ArchiveFileTemplate,
                                      in.options.ArchiveReportName, in.feedback, in.diagnostics);
        return ReportStepResult::From(exported, exported.Count);
    });
}
