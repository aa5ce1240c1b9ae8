/*
 * Builds two printable listings of mailed employees, each a class that pairs a report layout with
 * an in-memory row source. The constructor draws the page once and ties it to the rows; Load then
 * sets the captions, empties the rows and refills them from a query narrowed by
 * AppendUserEmployees. Load therefore has to succeed before the layout is previewed. The e-mail
 * report picks its employees by a status in the database, while the checking listing starts from
 * the list of sent numbers its caller passes in. A failed query makes Load return false with the
 * database's text.
 */
#include "distribution/SentMailReports.h"

#include "distribution/EmailList.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "shell/UserEmployees.h"

#include <QSet>

namespace distribution {

using report::mm;

QString CheckingListingTitle(bool passwordMode, const QString& assessmentYear)
{
    return (passwordMode ? QStringLiteral("Mail IRAS Password YA-") : QStringLiteral("Mail IRAS Form YA-")) + assessmentYear
           + QLatin1Char(' ') + QStringLiteral("successful send out employee listing");
}

// The layout is given the address of rows_, and the two label pointers refer to elements inside
// the layout, so a copied object would point into the old one; the class forbids copying for that
// reason. The company caption starts empty and gets its text in Load.
EmailReport::EmailReport()
{
    ppReportEmail.page().setPaper(report::Paper::Letter, report::Orientation::Portrait).setMargins(6350);
    ppReportEmail.setDocumentName(QStringLiteral("Email Report")).setPreviewCaption(QStringLiteral("Email Report"))
        .setPreviewZoom(100);
    ppReportEmail.setMainSource(&rows_);
    auto& header = ppReportEmail.pageHeader().setHeight(mm(24));
    companyLabel_ = &header.addLabel(QStringLiteral("ppLabel10"), QString())
                         .setGeometry(0, 0, mm(150), mm(6))
                         .setFontSize(12)
                         .setBold();
    plbltitle_ = &header.addLabel(QStringLiteral("plbltitle"), QStringLiteral("IRAS Email Report"))
                      .setGeometry(0, mm(7), mm(150), mm(5))
                      .setFontSize(10)
                      .setBold();
    header.addLabel(QStringLiteral("lblDate"), QStringLiteral("Date")).setGeometry(mm(160), mm(7), mm(10), mm(4)).setFontSize(9);
    header.addSystemVariable(QStringLiteral("sysDate"), report::SystemVariableKind::PrintDate)
        .setGeometry(mm(171), mm(7), mm(32), mm(4))
        .setFontSize(9);
    auto& detail = ppReportEmail.detail().setHeight(mm(5));
    // The first column names no field, since its content is the running count added below at the
    // same place, 0 with a width of 12 mm. The other columns name fields that Load has to declare
    // in setFields.
    report::addListingColumns(header, detail,
                              {{"LineNo", "Ln#", nullptr, 0, 12},
                               {"EMP_NO", "Employee No", "EMP_NO", 14, 30},
                               {"EMP_NAME", "Employee Name", "EMP_NAME", 46, 75},
                               {"EMAIL_AC_NO", "Email Ac No", "EMAIL_AC_NO", 123, 80}},
                              17);
    detail.addCount(QStringLiteral("txtLineNo")).setGeometry(0, 0, mm(12), mm(4)).setFontSize(9);
}

// Captions and rows are replaced on each call, so one object can be loaded again. The rows are
// emptied before the query runs, which means a failed read leaves an empty report and not the
// previous one.
bool EmailReport::Load(db::Connection& conn, const shell::WorkingContext& context, const QString& companyName,
                       const QString& title, QString* error)
{
    companyLabel_->setCaption(companyName);
    plbltitle_->setCaption(title);
    rows_.clear();
    rows_.setFields({QStringLiteral("EMP_NO"), QStringLiteral("EMP_NAME"), QStringLiteral("EMAIL_AC_NO"),
                     QStringLiteral("COMPANY_CODE")});
    db::Query q(conn);
    q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO,EMPLOYEE.EMP_NAME,EMPLOYEE.EMAIL_AC_NO,EMPLOYEE.COMPANY_CODE"));
    // The lines that follow start with AND, so this helper has to supply the FROM part and an open
    // WHERE clause. It also has to bring in EMPSERV, whose status is tested next.
    shell::AppendUserEmployees(q, context, {.selection = false});
    q.addLine(QStringLiteral("AND EMPSERV.EMPSTATUS='I' "));
    q.addLine(QStringLiteral("ORDER BY EMPLOYEE.COMPANY_CODE,EMPLOYEE.EMP_NO"));
    if (!q.open()) {
        // The error pointer may be null; the false result then is the one sign of failure.
        if (error)
            *error = q.lastError();
        return false;
    }
    // Values are taken by position, so the SELECT list, setFields and this row must keep the same
    // order of four columns.
    for (bool on = q.first(); on; on = q.next())
        rows_.addRow(QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)});
    return true;
}

// Same build as the e-mail report, but both captions stay empty until Load, because the title
// depends on the kind of run and the assessment year.
MailCheckingListing::MailCheckingListing()
{
    ppReport2.page().setPaper(report::Paper::Letter, report::Orientation::Portrait).setMargins(6350);
    ppReport2.setDocumentName(QStringLiteral("Mail IRAS Checking Report"))
        .setPreviewCaption(QStringLiteral("Mail IRAS Checking Report"))
        .setPreviewZoom(73);
    ppReport2.setMainSource(&rows_);
    auto& header = ppReport2.pageHeader().setHeight(mm(24));
    companyLabel_ = &header.addLabel(QStringLiteral("ppLabel2"), QString())
                         .setGeometry(0, 0, mm(150), mm(6))
                         .setFontSize(12)
                         .setBold();
    titleLabel_ = &header.addLabel(QStringLiteral("ppLabel1"), QString())
                       .setGeometry(0, mm(7), mm(203), mm(5))
                       .setFontSize(10)
                       .setBold();
    auto& detail = ppReport2.detail().setHeight(mm(5));
    report::addListingColumns(header, detail,
                              {{"emp_no", "Employee No", "emp_no", 0, 30},
                               {"emp_name", "Employee Name", "emp_name", 32, 85},
                               {"email_ac_no", "Email Address", "email_ac_no", 119, 84}},
                              17);
    ppReport2.pageFooter()
        .setHeight(mm(6))
        .addSystemVariable(QStringLiteral("sysPage"), report::SystemVariableKind::PageSetDesc)
        .setGeometry(mm(143), mm(1), mm(60), mm(4))
        .setFontSize(8)
        .setAlignment(report::Align::Right);
}

// Runs in two stages: the query fetches the sent employees the user may see, then a test on each
// row drops those who left too early. RowCount can therefore be smaller than the sent list.
bool MailCheckingListing::Load(db::Connection& conn, const shell::WorkingContext& context, const QStringList& sentList, bool passwordMode,
                               const QString& assessmentYear, const QString& companyName, const QDate& today,
                               QString* error)
{
    companyLabel_->setCaption(companyName);
    titleLabel_->setCaption(CheckingListingTitle(passwordMode, assessmentYear));
    rows_.clear();
    rows_.setFields({QStringLiteral("emp_no"), QStringLiteral("emp_name"), QStringLiteral("email_ac_no")});
    // An empty list counts as success with no rows. Returning here also keeps an empty IN () out
    // of the statement.
    if (sentList.isEmpty())
        return true;
    QVariantMap binds;
    // inList returns the text for the IN clause and puts the matching values in binds, so both
    // must reach the same query: the text through arg, the values through bindAll before open.
    const QString numbers =
        db::inList(conn, QStringLiteral("E"), QVariantList(sentList.begin(), sentList.end()), binds);
    db::Query q(conn);
    q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.EMAIL_AC_NO, EMPLOYEE.TERMINATION_DATE"));
    shell::AppendUserEmployees(q, context, {.selection = false});
    q.addLine(QStringLiteral("AND EMPLOYEE.EMP_NO IN (%1) ORDER BY EMPLOYEE.EMP_NO").arg(numbers));
    q.bindAll(binds);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // A set makes the lookup for each row quick and ignores repeated numbers in the list.
    const QSet<QString> sent(sentList.begin(), sentList.end());
    for (bool on = q.first(); on; on = q.next()) {
        const QString number = q.asString(QStringLiteral("EMP_NO"));
        // TERMINATION_DATE is selected for this test alone and is not passed on to the report,
        // which has three fields.
        if (PasswordRowVisible(number, q.asDate(QStringLiteral("TERMINATION_DATE")), today, false, {}, sent))
            rows_.addRow(QVariantList{number, q.value(1), q.value(2)});
    }
    return true;
}

} // namespace distribution
