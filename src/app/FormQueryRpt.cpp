/*
 * Builds, runs and previews a printed list of the employees that one stored selection matches.
 * RunQueryListing drives it: the statement is composed first, saved to disk for a support login,
 * then opened, and the accepted rows are copied into the form's memory source, from which the
 * layout prints. One column table feeds the layout, the source's field list and the row copy,
 * which keeps the three in step. A refused condition or a failed query shows its message where it
 * occurs and ends the run before any preview.
 */
#include "app/FormQueryRpt.h"

#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"
#include "platform/ui/Ui.h"
#include "shell/LoginTables.h"
#include "shell/QueryValuePick.h"
#include "shell/ui/ShowNotices.h"
#include "shell/SelectionQuery.h"
#include "shell/UserEmployees.h"

#include <QDir>

namespace {

using report::mm;

// The field name serves as source field, query column and suffix of the element names; left and
// width are millimetres.
struct Column {
    const char* field;
    const char* heading;
    double left;
    double width;
};

// The columns abut: each left is the previous left plus width, as in 24 + 70 = 94, and the last
// ends at 170 + 32 = 202, the length of the rules drawn across the page. Widening one means
// shifting those after it.
const Column Columns[] = {
    {"EMP_NO", "Employee#", 0, 24},          {"EMP_NAME", "Name", 24, 70},
    {"DEPARTMENT", "Department", 94, 25},    {"CATEGORY", "Category", 119, 25},
    {"HIRED_DATE", "Hired Date", 144, 26},   {"TERMINATION_DATE", "Termination Date", 170, 32},
};

} // namespace

TFormQueryRpt::TFormQueryRpt(const QString& description, const QString& companyName, QWidget* parent)
    : QWidget(parent)
{
    QStringList fields;
    for (const Column& c : Columns)
        fields << QString::fromLatin1(c.field);
    DataSource1.setFields(fields);
    buildLayout(description, companyName);
}

void TFormQueryRpt::buildLayout(const QString& description, const QString& companyName)
{
    ppReport1.page().setPaper(report::Paper::Letter, report::Orientation::Portrait).setMargins(6350);
    ppReport1.setDocumentName(QStringLiteral("Query Listing"))
        .setPreviewCaption(QStringLiteral("Query Report"))
        .setPreviewZoom(85)
        .setPrinterName(QString());
    // The layout is given the address of this form's own source, so the form has to outlive any
    // use of the layout.
    ppReport1.setMainSource(&DataSource1);

    auto& header = ppReport1.pageHeader().setHeight(mm(24));
    header.addLabel(QStringLiteral("lblCompany"), companyName).setGeometry(0, 0, mm(140), mm(6)).setFontSize(12).setBold();
    header.addLabel(QStringLiteral("lblTitle"), QStringLiteral("Query Listing : ") + description)
        .setGeometry(0, mm(7), mm(140), mm(5))
        .setFontSize(10)
        .setBold();
    header.addSystemVariable(QStringLiteral("sysDateTime"), report::SystemVariableKind::PrintDateTime)
        .setGeometry(mm(142), 0, mm(60), mm(4))
        .setFontSize(8)
        .setAlignment(report::Align::Right);
    header.addSystemVariable(QStringLiteral("sysPage"), report::SystemVariableKind::PageSetDesc)
        .setGeometry(mm(142), mm(4), mm(60), mm(4))
        .setFontSize(8)
        .setAlignment(report::Align::Right);
    auto& detail = ppReport1.detail().setHeight(mm(4.5));
    // Heading and data text take the same left and width from the table, so they line up although
    // they sit in different bands.
    for (const Column& c : Columns) {
        const QString field = QString::fromLatin1(c.field);
        header.addLabel(QStringLiteral("hd") + field, QString::fromLatin1(c.heading))
            .setGeometry(mm(c.left), mm(17), mm(c.width), mm(4))
            .setFontSize(8)
            .setBold();
        // The name is built from the field, and txtEMP_NAME is looked up literally after the loop,
        // so renaming that field here breaks the lookup.
        auto& text = detail.addDataText(QStringLiteral("txt") + field, field)
                         .setGeometry(mm(c.left), 0, mm(c.width), mm(4))
                         .setFontSize(8);
        // Chosen by the name's ending: HIRED_DATE and TERMINATION_DATE get the day-first format,
        // and so would a new column ending this way.
        if (field.endsWith(QLatin1String("_DATE")))
            text.setFormat(QStringLiteral("dd/mm/yyyy"));
    }
    // A long name is printed in smaller type rather than cut.
    ppReport1.element(QStringLiteral("txtEMP_NAME")).setShrinkToFit();
    header.addLine(QStringLiteral("lineHeader"), report::LinePosition::Bottom).setGeometry(0, mm(21), mm(202), mm(1));

    auto& summary = ppReport1.summary().setHeight(mm(8));
    summary.addLine(QStringLiteral("lineTotal"), report::LinePosition::Top).setGeometry(0, mm(1), mm(202), mm(1));
    summary.addLabel(QStringLiteral("lblTotal"), QStringLiteral("Total Employee")).setGeometry(0, mm(2), mm(40), mm(4)).setFontSize(8).setBold();
    summary.addCount(QStringLiteral("calcTotal")).setGeometry(mm(40), mm(2), mm(20), mm(4)).setFontSize(8).setBold();
}

// Sorting by name adds the employee number as tie-break, so namesakes keep a fixed order; any
// other orderBy text falls back to the number.
bool SetQueryListingStatement(db::Query& query, const shell::WorkingContext& context, const QString& code,
                              const QString& orderBy)
{
    const shell::SqlFragment fragment =
        shell::StoredQueryToSql(query.connection(), QStringLiteral("QUERY"), code, context);
    if (!fragment.ok()) {
        ui::showError(fragment.error);
        return false;
    }
    // The order comes from the window's two fixed choices only.
    const QString order = orderBy.compare(QLatin1String("employee.emp_name"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("employee.emp_name, employee.EMP_NO")
                              : QStringLiteral("employee.EMP_NO");
    // The previewed selection stands in for the current one.
    shell::WorkingContext listed = context;
    // Only the local copy changes, so a preview leaves the caller's current selection as it was.
    listed.SelectionFilter = fragment.sql;
    // The text stops after the column list. The tables and conditions have to come from
    // AppendUserEmployees, so that call must stay between this one and the ORDER BY line. No
    // report column prints pay_group or last_payment_date.
    query.setSql(QStringLiteral("select employee.pay_group,employee.emp_no,employee.emp_name,hired_date,"
                                "last_payment_date,termination_date,EMPSERV.department,EMPSERV.category"));
    shell::AppendUserEmployees(query, listed, {true, false});
    query.addLine(QStringLiteral("ORDER BY ") + order);
    return true;
}

bool LoadQueryListing(db::Query& query, const shell::WorkingContext& context, report::MemoryDataSource& rows)
{
    if (!query.open()) {
        ui::showError(query.lastError());
        return false;
    }
    shell::PayGroupYearFilter year(query.connection(), context);
    // Reached only once the statement has opened, so a failure leaves earlier rows in place.
    rows.clear();
    for (bool on = query.first(); on && !query.eof(); on = query.next()) {
        // Rows are dropped here rather than in the SQL, so the statement can return more employees
        // than the listing shows.
        if (!year.accepts(query))
            continue;
        QVariantMap row;
        for (const Column& c : Columns) {
            const QString field = QString::fromLatin1(c.field);
            row.insert(field, query.value(field));
        }
        rows.addRow(row);
    }
    // Collected over the whole loop and shown once. With no accepted row the result is still true,
    // so an empty listing is previewed.
    shell::ShowNotices(year.TakeNotices());
    return true;
}

bool SaveQueryStatement(const db::Query& query)
{
    // Support looks for the statement in C:\TEMP whatever work folder the logon chose. It names the
    // user's employees, so only its owner may read it.
    const QString folder = paths::mapWindowsPath(QStringLiteral("C:\\TEMP"));
    const QString path = paths::join(folder, QStringLiteral("QUERY.SQL"));
    const QByteArray text = (query.lines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit();
    QString error;
    // The folder must exist before the file is written; the chain stops at the first failure, so
    // error holds that step's reason.
    if (paths::makePrivateFolder(folder, &error) && paths::writePrivateFile(path, text, &error))
        return true;
    ui::showError(QStringLiteral("Unable to write ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") + error);
    return false;
}

bool RunQueryListing(db::Connection& conn, const shell::WorkingContext& context, const QString& code,
                     const QString& description, const QString& orderBy)
{
    db::Query query(conn);
    if (!SetQueryListingStatement(query, context, code, orderBy))
        return false;
    // Done before the query is opened, so the statement is on disk even when running it fails. A
    // failed save shows its error and the listing goes on.
    if (login::isVerifiedSupportLogin(context.UserId))
        SaveQueryStatement(query);
    TFormQueryRpt form(description, context.CompanyName);
    if (!LoadQueryListing(query, context, form.DataSource1))
        return false;
    report::preview(form.ppReport1);
    return true;
}
