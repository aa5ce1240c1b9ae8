/*
 * Lays out a one-line-per-item listing and fills it from the rows stored for one user. The
 * constructor builds the page once and ties it to the in-memory rows; Load then sets the company
 * name and refills those rows, so it has to run before the report is shown.
 */
#include "NegativeAmountReport.h"

#include "platform/db/Query.h"

using report::mm;

NegativeAmountReport::NegativeAmountReport()
{
    ppReportRPT.page().setPaper(report::Paper::Letter, report::Orientation::Portrait).setMargins(6350);
    ppReportRPT.setDocumentName(QStringLiteral("Negative amount Checking Report"))
        .setPreviewCaption(QStringLiteral("Negative amount Checking Report "))
        .setPreviewZoom(100);
    // The layout keeps the address of rows_, so Load must refill this same object, and the report
    // cannot simply be copied.
    ppReportRPT.setMainSource(&rows_);

    auto& header = ppReportRPT.pageHeader().setHeight(mm(24));
    // Created without a caption; the pointer is kept so that Load can set the company name later.
    companyLabel_ = &header.addLabel(QStringLiteral("lblCompany"), QString())
                         .setGeometry(0, 0, mm(140), mm(6))
                         .setFontSize(12)
                         .setBold();
    header.addLabel(QStringLiteral("lblTitle"), QStringLiteral("Negative amount Checking Report "))
        .setGeometry(0, mm(7), mm(140), mm(5))
        .setFontSize(10)
        .setBold();
    header.addSystemVariable(QStringLiteral("sysPage"), report::SystemVariableKind::PageSetDesc)
        .setGeometry(mm(143), 0, mm(60), mm(4))
        .setFontSize(8)
        .setAlignment(report::Align::Right);
    header.addSystemVariable(QStringLiteral("sysDateTime"), report::SystemVariableKind::PrintDateTime)
        .setGeometry(mm(143), mm(4), mm(60), mm(4))
        .setFontSize(8)
        .setAlignment(report::Align::Right);

    auto& detail = ppReportRPT.detail().setHeight(mm(5));
    // The amount column ends at 170 + 33 = 203, in line with the page number above it at 143 + 60.
    report::addListingColumns(header, detail,
                              {{"EMPCODE", "Employee#", "EMPCODE", 0, 28},
                               {"EMP_NAME", "Name", "EMP_NAME", 30, 75},
                               {"ALW_DESC", "Description ", "ALW_DESC", 107, 60},
                               {"JAN", "Amount", "JAN", 170, 33, report::Align::Right, "#,##0.00"}},
                              17);
}

bool NegativeAmountReport::Load(db::Connection& conn, const QString& userId, const QString& companyName,
                                QString* error)
{
    companyLabel_->setCaption(companyName);
    // Old rows go before the query runs, so after a failed Load RowCount is 0 rather than the last
    // user's count.
    rows_.clear();
    rows_.setFields({QStringLiteral("EMPCODE"), QStringLiteral("EMP_NAME"), QStringLiteral("ALW_DESC"),
                     QStringLiteral("JAN")});
    db::Query q(conn);
    // The sign of JAN is not tested here: whatever rows P_HIST1 holds for the user are listed.
    q.setSql(QStringLiteral("SELECT H.EMPCODE, E.EMP_NAME, H.ALW_DESC, H.JAN FROM P_HIST1 H "
                            "LEFT JOIN EMPLOYEE E ON E.EMP_NO = H.EMPCODE WHERE H.USERID = :USERID "
                            "ORDER BY H.USERID, H.EMPCODE, H.ID, H.ALW_CODE, H.DESC01"));
    q.bind(QStringLiteral("USERID"), userId);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // Values are added by position, so the SELECT list must keep the order given to setFields.
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        rows_.addRow(QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)});
    return true;
}
