// The Excel export of the IR8A report host: every IR8AR row of the user with the batch's IRDX8A
// columns, as a workbook opened with the desktop's spreadsheet program.
#include "FormIR8A.h"

#include "FormQueryRows.h"
#include "Ir8aPageData.h"
#include "platform/db/Query.h"
#include "platform/paths/DriveFolders.h"
#include "platform/paths/Paths.h"
#include "platform/xls/WorkbookWriter.h"
#include "shell/DbHelpers.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

namespace {

using Kind = xls::WorkbookWriter::Kind;

// Each entry drives three steps of the export: select goes into the SQL, title heads the sheet
// column, and kind sets both the column's format and how cellValue converts it. The three have to
// agree, since nothing checks them against each other.
struct ExportColumn {
    const char* select;
    // Used only for the sheet heading. The row loop takes field names from the query result, so an
    // unquoted alias such as Donations still finds its value if the database folds its case.
    const char* title; // the field name the query gives the column
    Kind kind;
};

// List order is column order in the workbook. Aliases containing spaces need their inner quotes or
// the SQL breaks. COALESCE covers employees without an IRDX8A record, for whom the LEFT JOIN gives
// NULL. With FUND_PAID_EMPLOYER at 500, the outside-Singapore column shows 0.00 when IS_MANDATORY
// is 'T' and 500 when it is 'F'.
const ExportColumn LeadingColumns[] = {
    {"IR8AR.BATCH_IND", "BATCH_IND", Kind::Text},
    {"IR8AR.TYPE", "TYPE", Kind::Text},
    {"EMPLOYEE.EMP_NO", "EMP_NO", Kind::Text},
    {"EMPLOYEE.EMP_NAME", "EMP_NAME", Kind::Text},
    {"EMPLOYEE.COMPANY_CODE", "COMPANY_CODE", Kind::Text},
    {"EMPLOYEE.NEW_IC", "NEW_IC", Kind::Text},
    {"EMPLOYEE.INCOME_TAX_AC_NO", "INCOME_TAX_AC_NO", Kind::Text},
    {"EMPLOYEE.PR_APPROVE_DATE", "PR_APPROVE_DATE", Kind::Date},
    {"EMPLOYEE.EMP_PASS_AC_NO", "EMP_PASS_AC_NO", Kind::Text},
    {"EMPLOYEE.FUND_AC_NO", "FUND_AC_NO", Kind::Text},
    {"EMPLOYEE.PASSPORT_NO", "PASSPORT_NO", Kind::Text},
    {"EMPLOYEE.DOB", "DOB", Kind::Date},
    {"EMPLOYEE.HIRED_DATE", "HIRED_DATE", Kind::Date},
    {"EMPLOYEE.TERMINATION_DATE", "TERMINATION_DATE", Kind::Date},
    {"EMPLOYEE.LAST_PAYMENT_DATE", "LAST_PAYMENT_DATE", Kind::Date},
    {"EMPLOYEE.MARITAL_STATUS", "MARITAL_STATUS", Kind::Text},
    {"EMPSERV.OCCUPATION AS OCCUPATION_CODE", "OCCUPATION_CODE", Kind::Text},
    {"EMPLOYEE.DEPARTMENT_CODE", "DEPARTMENT_CODE", Kind::Text},
    {"EMPLOYEE.COST_CENTRE_CODE", "COST_CENTRE_CODE", Kind::Text},
    {"EMPLOYEE.SEX", "SEX", Kind::Text},
    {"EMPSERV.LEN_OF_SVS_YRS", "LEN_OF_SVS_YRS", Kind::Number},
    {"EMPSERV.LEN_OF_SVS_MTH", "LEN_OF_SVS_MTH", Kind::Number},
    {"EMPLOYEE.ADDR1", "ADDR1", Kind::Text},
    {"EMPLOYEE.ADDR2", "ADDR2", Kind::Text},
    {"EMPLOYEE.ADDR3", "ADDR3", Kind::Text},
    {"EMPLOYEE.POSTAL_CODE", "POSTAL_CODE", Kind::Text},
    {"IR8AR.GROSSWAGE", "GROSSWAGE", Kind::Amount},
    {"IR8AR.BONUS", "BONUS", Kind::Amount},
    {"IR8AR.ENTERAMT", "ENTERAMT", Kind::Amount},
    {"IR8AR.TRANSAMT", "TRANSAMT", Kind::Amount},
    {"IR8AR.OTHERAMT", "OTHERAMT", Kind::Amount},
    {"IR8AR.PROFIT AS SHARE_OPTION", "SHARE_OPTION", Kind::Amount},
    {"IR8AR.PROFIT_BEFORE_2003", "PROFIT_BEFORE_2003", Kind::Amount},
    {"IR8AR.NSPAMT", "NSPAMT", Kind::Amount},
    {"IR8AR.GRATUITYAMT", "GRATUITYAMT", Kind::Amount},
    {"IR8AR.LIPD", "LIPD", Kind::Amount},
    {"IR8AR.GRATUITY1 AS GRATUITY", "GRATUITY", Kind::Amount},
    {"IR8AR.GRATUITY2 AS \"COMPENSATION FOR LOSS OF OFFICE\"", "COMPENSATION FOR LOSS OF OFFICE",
     Kind::Amount},
    {"IR8AR.GRATUITY3 AS \"NOTICE PAY\"", "NOTICE PAY", Kind::Amount},
    {"IR8AR.GRATUITY4 AS \"EX-GRATIA PAYMENT\"", "EX-GRATIA PAYMENT", Kind::Amount},
    {"IR8AR.GRATUITY5 AS \"OTHERS\"", "OTHERS", Kind::Amount},
    {"IR8AR.PENSIONAMT", "PENSIONAMT", Kind::Amount},
    {"IR8AR.COMMISSIONAMT", "COMMISSIONAMT", Kind::Amount},
    {"COALESCE(CASE WHEN IRDX8A.IS_MANDATORY = 'T' THEN 0.00 ELSE IRDX8A.FUND_PAID_EMPLOYER END, 0.00) "
     "AS \"Employer Contribution Outside Singapore\"",
     "Employer Contribution Outside Singapore", Kind::Amount},
    {"COALESCE(IRDX8A.ACCRUED_2, 0.00) AS \"Retirement Benefits\"", "Retirement Benefits", Kind::Amount},
    {"IR8AR.TOTAL", "TOTAL", Kind::Amount},
};

// Only without chkRound: the payroll's own total of items d1 to d9 beside the rounded-down one.
const ExportColumn PayrollTotal = {
    "(IR8AR.COMMISSIONAMT + IR8AR.PENSIONAMT + IR8AR.ENTERAMT + IR8AR.TRANSAMT + IR8AR.OTHERAMT + "
    "IR8AR.GRATUITYAMT + IR8AR.VARIANCE + IR8AR.PROFIT + IR8AR.VALUEINKIND "
    "+ COALESCE(CASE WHEN IRDX8A.IS_MANDATORY = 'T' THEN 0 ELSE IRDX8A.FUND_PAID_EMPLOYER END, 0) "
    "+ COALESCE(IRDX8A.ACCRUED_2, 0)) AS \"Total (Payroll)\"",
    "Total (Payroll)", Kind::Amount};

// A separate list, so that the optional payroll total can be pushed between the two and stand
// directly after TOTAL.
const ExportColumn TrailingColumns[] = {
    {"IR8AR.VALUEINKIND", "VALUEINKIND", Kind::Amount},
    {"IR8AR.DIRECTORFEE", "DIRECTORFEE", Kind::Amount},
    {"IR8AR.VARIANCE", "VARIANCE", Kind::Amount},
    {"IR8AR.CPFEE AS CPF_CONTRIBUTION", "CPF_CONTRIBUTION", Kind::Amount},
    {"IR8AR.FUNDAMT AS Donations", "Donations", Kind::Amount},
    {"IR8AR.MOSQ", "MOSQ", Kind::Amount},
};

// A cell value as the workbook takes it: amounts as their exact decimal text, dates as dates.
QVariant cellValue(const QVariant& value, Kind kind) {
    // Tested before the kind, so a NULL amount or date leaves an empty cell instead of reaching a
    // conversion.
    if (value.isNull())
        return {};
    switch (kind) {
    case Kind::Amount:
        return Currency::fromVariant(value).toString(4);
    case Kind::Date: {
        // A value that does not convert to a date as it stands gets a second try on its first ten
        // characters, so text like "2003-03-01 00:00" is cut to "2003-03-01".
        const QDate date = value.toDate().isValid()
                               ? value.toDate()
                               : QDate::fromString(value.toString().left(10), Qt::ISODate);
        // Unreadable dates become an empty cell; they do not stop the export.
        return date.isValid() ? QVariant(date) : QVariant();
    }
    // Text and Number pass through unchanged.
    default:
        return value;
    }
}

} // namespace

// Works in stages that each return early on failure: query, folder, workbook. ExcelFile is set
// only after the workbook has closed without error, so a caller finds no file name in a failed
// result. With no matching rows the loop adds nothing and the step still succeeds with a count of
// 0.
ReportStepResult TFormIR8A::Button1Click() {
    // This one vector later supplies the SELECT list, the headings and the cell kinds, which keeps
    // all three in the same order.
    std::vector<ExportColumn> columns(std::begin(LeadingColumns), std::end(LeadingColumns));
    if (RoundDown)
        columns.push_back(PayrollTotal);
    columns.insert(columns.end(), std::begin(TrailingColumns), std::end(TrailingColumns));

    db::Query q(conn_);
    QStringList select;
    for (const ExportColumn& c : columns)
        select << QString::fromLatin1(c.select);
    q.addLine(QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")));
    // All of the user's records, whatever the range, grids and type boxes of the print.
    shell::AppendUserEmployees(q, context_, {false, false},
                               QStringLiteral("INNER JOIN IR8AR ON IR8AR.EMPCODE = EMPLOYEE.EMP_NO "
                                              "LEFT JOIN IRDX8A ON IRDX8A.EMPCODE = IR8AR.EMPCODE AND "
                                              "IRDX8A.DOCUMENT =:Document AND IRDX8A.REVISION =:Revision AND "
                                              "IRDX8A.YEAR =:Year AND IRDX8A.REC_COUNT_ID=1"));
    // Begins with AND, so the text added by AppendUserEmployees has to end inside a condition.
    q.addLine(QStringLiteral("AND (IR8AR.USERID=:USERID)"));
    q.addLine(QStringLiteral("order by  IR8AR.TYPE , employee.emp_name"));
    // Batch and year are tested in the join, not in the final condition, so an employee with no
    // IRDX8A record for this batch keeps a line in the sheet.
    q.bind(QStringLiteral("Document"), BatchLetter);
    q.bind(QStringLiteral("Revision"), BatchRevision);
    // An empty ReportYear falls back to the working context's income year.
    q.bind(QStringLiteral("Year"), ReportYear.isEmpty() ? context_.IncomeYear : ReportYear);
    report::MemoryDataSource rows;
    // Rows are read completely into memory before the writer exists, so a failed query ends the
    // step without starting a workbook.
    const RunResult opened = LoadQueryRows(q, rows);
    if (!opened.IsOk())
        return ReportStepResult::From(opened);

    QList<xls::WorkbookWriter::Column> sheetColumns;
    for (const ExportColumn& c : columns)
        sheetColumns.append({QString::fromLatin1(c.title), c.kind});
    const QString fileName = options_.ExcelFileName;
    // The folder is made before the writer opens its file. Only the writer gets the mapped path;
    // the result and its message keep the name as set in the options.
    if (QString error; !paths::makeDriveFolderOf(fileName, &error))
        return ReportStepResult::From(RunResult::Failure(error));
    xls::WorkbookWriter writer(paths::mapWindowsPath(fileName));
    writer.setColumns(sheetColumns);
    writer.setFitToContent();
    // Values are fetched by position: field i belongs to columns[i]. The query must therefore
    // return at least as many fields as there are columns, in SELECT order.
    const QStringList fields = rows.fieldNames();
    for (int row = 0; row < rows.rowCount(); ++row) {
        QVariantList values;
        for (size_t i = 0; i < columns.size(); ++i)
            values << cellValue(rows.valueAt(row, fields.at(static_cast<int>(i))), columns[i].kind);
        writer.addRow(values);
    }
    // addRow is not checked in the loop, so this is where a writing error turns into a failed
    // step.
    if (!writer.close())
        return ReportStepResult::From(RunResult::Failure(writer.errorString()));
    ReportStepResult done = ReportStepResult::From(RunResult::Success(), rows.rowCount());
    done.ExcelFile = fileName;
    done.Lines << QStringLiteral("Excel file is exported. Filename : ") + fileName;
    return done;
}
