/*
 * Builds the checklist report in code and fills it with one row per employee. The constructor lays
 * out the bands once and ties them to list_; PrintChecklist then refills the list through OpenList
 * and previews it. Statuses are settled while the list loads, by an existence query for each
 * appendix that is expected, so the detail band only reads finished values. The layout holds the
 * address of list_ and a callback on this object, so the form, its connection and its context must
 * stay alive while the report is in use.
 */
#include "IrasChecklist.h"

#include "platform/db/Query.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

using report::Align;
using report::mm;

namespace {

const QString Arial = QStringLiteral("Arial");
const QString Submitted = QStringLiteral("Submitted");
const QString NotSubmitted = QStringLiteral("Not Submitted");
const QString NotApplicable = QStringLiteral("NA");

} // namespace

TFormIRASCHECK::TFormIRASCHECK(db::Connection& connection, const shell::WorkingContext& context)
    : conn_(connection), context_(context) {
    BuildLayout();
}

void TFormIRASCHECK::BuildLayout() {
    ppReport1.page().setPaper(report::Paper::Letter).setMargins(mm(6.35));
    ppReport1.setDocumentName(QStringLiteral("Report"))
        .setPreviewCaption(QStringLiteral("User Defined IRAS Submission Indicator Checklist Report"))
        .setPreviewZoom(100);
    ppReport1.setPrinterName(QString());
    ppReport1.setMainSource(&list_);
    ppReport1.title().setHeight(265);

    report::Band& header = ppReport1.pageHeader().setHeight(37042);
    // The printable width: Letter paper is 215.9 mm wide, less two margins of 6.35 mm, which
    // leaves 203.2. The page number and print time end at the same edge, 140 + 63.2.
    const int width = mm(203.2);
    // The callback replaces the literal with the company name, read from the context when the text
    // is asked for and not when the layout is built.
    header.addLabel(QStringLiteral("ppLabel6"), QStringLiteral("Iras CheckList"))
        .setGeometry(0, mm(1), width)
        .setFont(Arial, 20)
        .setAlignment(Align::Center)
        .onGetText([this](report::Element&, QString& text) { text = context_.CompanyName; });
    header
        .addLabel(QStringLiteral("ppLabel1"),
                  QStringLiteral("User Defined IRAS Submission Indicator Checklist Report"))
        .setGeometry(0, mm(11), width)
        .setFont(Arial, 14)
        .setAlignment(Align::Center);
    header.addSystemVariable(QStringLiteral("ppSystemVariable2"), report::SystemVariableKind::PageNumberDesc)
        .setGeometry(mm(140), mm(19), mm(63.2))
        .setFont(Arial, 10)
        .setAlignment(Align::Right);
    header.addSystemVariable(QStringLiteral("ppSystemVariable1"), report::SystemVariableKind::PrintDateTime)
        .setGeometry(mm(140), mm(24), mm(63.2))
        .setFont(Arial, 10)
        .setAlignment(Align::Right);
    // Positions are in millimetres and leave a gap of 2 between columns: Name runs from 32 to 118
    // and the next starts at 120. The last ends at 202, inside the width of 203.2. Each field must
    // be one of the names that OpenList gives to list_.
    const struct {
        const char* heading;
        const char* field;
        double left;
        double width;
    } columns[] = {{"Employee#", "EMP_NO", 0, 30},
                   {"Name", "EMP_NAME", 32, 86},
                   {"APP8A Record", "APP8A_CHECKED", 120, 40},
                   {"APP8B Record", "APP8B_CHECKED", 162, 40}};
    report::Band& detail = ppReport1.detail().setHeight(3704);
    // The bound must follow the number of entries in columns. Element names count from 1, so
    // ppDBText2, fetched by name after the loop, is the EMP_NAME column; reordering the entries
    // would give the shrinking to another one.
    for (int i = 0; i < 4; ++i) {
        const auto& c = columns[i];
        header.addLabel(QStringLiteral("ppLabelHead%1").arg(i + 1), QString::fromLatin1(c.heading))
            .setGeometry(mm(c.left), mm(31), mm(c.width))
            .setFont(Arial, 10);
        detail.addDataText(QStringLiteral("ppDBText%1").arg(i + 1), QString::fromLatin1(c.field))
            .setGeometry(mm(c.left), 0, mm(c.width))
            .setFont(Arial, 8);
    }
    // A long name is printed in smaller type rather than cut.
    ppReport1.element(QStringLiteral("ppDBText2")).setShrinkToFit();
    header.addLine(QStringLiteral("ppLine1"), report::LinePosition::Bottom)
        .setGeometry(0, mm(35.5), width, mm(1));
    ppReport1.pageFooter().setHeight(0);
}

// Shared by both appendix checks. The statement must use the placeholders :EMP_NO and :YEAR, since
// both are bound here. A result that is at its end right after opening has no row, and on failure
// `has` stays false, so callers must look at the result first.
RunResult TFormIRASCHECK::AnyRow(const QString& sql, const QString& empNo, bool* has) const {
    *has = false;
    db::Query q(conn_);
    q.setSql(sql);
    q.bind(QStringLiteral("EMP_NO"), empNo);
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    if (!q.open())
        return RunResult::Failure(q.lastError());
    *has = !q.eof();
    return RunResult::Success();
}

// IRDX8A holds the employee number in EMPCODE. Any row of the year counts, whatever its amounts.
RunResult TFormIRASCHECK::HasAppendix8aRecord(const QString& empNo, bool* has) const {
    return AnyRow(
        QStringLiteral("select EMPCODE FROM IRDX8A WHERE EMPCODE=:EMP_NO AND \"YEAR\"=:YEAR LIMIT 1"), empNo,
        has);
}

// Rows with a GROSS_SOG of 0 do not count as a record, nor do those where it is NULL, as the
// comparison is then not true.
RunResult TFormIRASCHECK::HasAppendix8bRecord(const QString& empNo, bool* has) const {
    return AnyRow(
        QStringLiteral(
            "select EMP_NO FROM APPD8B WHERE EMP_NO=:EMP_NO AND \"YEAR\"=:YEAR AND GROSS_SOG <>0 LIMIT 1"),
        empNo, has);
}

RunResult TFormIRASCHECK::GetSubmissionStatus(const QString& empNo, const QString& kind,
                                              QString& status) const {
    bool has = false;
    RunResult checked;
    if (kind == QLatin1String("APP8A"))
        checked = HasAppendix8aRecord(empNo, &has);
    else if (kind == QLatin1String("APP8B"))
        checked = HasAppendix8bRecord(empNo, &has);
    else
        return RunResult::Success();
    // A failed query leaves the caller's text untouched, so a database error cannot pass for "Not
    // Submitted".
    if (checked.IsOk())
        status = has ? Submitted : NotSubmitted;
    return checked;
}

// The old list is cleared first. If the main query fails the list is empty; if a status query
// fails midway, the rows added before it remain, so the list is complete only after a success.
RunResult TFormIRASCHECK::OpenList() {
    list_.clear();
    db::Query q(conn_);
    q.addLine(
        QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, B.EMP_NO AS EMP_NO_1, B.APP8A_INDICATOR, "
                       "B.APP8B_INDICATOR"));
    // The select list above has no FROM; this call has to supply it along with the join, and so
    // must stand between the select list and ORDER BY.
    shell::AppendUserEmployees(q, context_, {true, false},
                               QStringLiteral("INNER JOIN EMPMISC3 B ON B.EMP_NO = EMPLOYEE.EMP_NO"));
    q.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    if (!q.open())
        return RunResult::Failure(q.lastError());
    // The order here must match the values of each row: five read from the query, then the two
    // statuses appended by the loop, APP8A before APP8B.
    list_.setFields({QStringLiteral("EMP_NO"), QStringLiteral("EMP_NAME"), QStringLiteral("EMP_NO_1"),
                     QStringLiteral("APP8A_INDICATOR"), QStringLiteral("APP8B_INDICATOR"),
                     QStringLiteral("APP8A_CHECKED"), QStringLiteral("APP8B_CHECKED")});
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString empNo = q.asString(QStringLiteral("EMP_NO"));
        QVariantList row{empNo, q.asString(QStringLiteral("EMP_NAME")),
                         q.asString(QStringLiteral("EMP_NO_1")), q.asBool(QStringLiteral("APP8A_INDICATOR")),
                         q.asBool(QStringLiteral("APP8B_INDICATOR"))};
        // The statuses are worked out once here, not on every rendering of the row.
        for (const char* kind : {"APP8A", "APP8B"}) {
            // "NA" stands unless the indicator is on, so an appendix that is not expected costs no
            // query. With APP8A on and without a record, and APP8B off, the row ends in "Not
            // Submitted" and "NA". The status queries run on the same connection while the
            // employee query is still open.
            QString status = NotApplicable;
            if (q.asBool(QString::fromLatin1(kind) + QStringLiteral("_INDICATOR")))
                if (const RunResult checked = GetSubmissionStatus(empNo, QString::fromLatin1(kind), status);
                    !checked.IsOk())
                    return checked;
            row << status;
        }
        list_.addRow(row);
    }
    // Returns to the first row, since adding rows is finished and readers start from the top.
    list_.first();
    return RunResult::Success();
}

RunResult TFormIRASCHECK::PrintChecklist() {
    // The preview opens only after the whole list has loaded, so a partly filled list is not
    // shown. A list without employees is no error and is still previewed.
    if (const RunResult opened = OpenList(); !opened.IsOk())
        return opened;
    report::preview(ppReport1);
    return RunResult::Success();
}
