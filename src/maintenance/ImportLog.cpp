/*
 * Keeps one user's import messages both in the ERRORLOG table and in a row set in memory, over
 * which the "error listing" is laid out. LogUserId has to be set first, since it selects the rows
 * of each statement. ClearLog empties both copies and closes the log, OpenLog loads the stored
 * rows and opens it, and AddLogMessage then writes to both. PrepareLog and Messages look only at
 * the rows in memory.
 */
#include "maintenance/ImportLog.h"

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <QColor>

using report::mm;

TDataModule_LOGGER::TDataModule_LOGGER(db::Connection& connection) : conn_(connection)
{
    // OpenLog and AddLogMessage fill their rows by position, so both must keep this field order.
    rows_.setFields({QStringLiteral("USERID"), QStringLiteral("MSG"), QStringLiteral("FILENAME")});

    const QColor navy(0, 0, 128);
    const QString serif = QStringLiteral("Times New Roman");
    ppReportLog.page().setPaper(report::Paper::Letter, report::Orientation::Portrait).setMargins(6350);
    ppReportLog.setDocumentName(QStringLiteral("error listing"))
        .setPreviewCaption(QStringLiteral("error listing"))
        .setPreviewZoom(100);
    // The report gets the address of rows_, not a copy, so rows added after this constructor can
    // still be listed.
    ppReportLog.setMainSource(&rows_);
    ppReportLog.title()
        .setHeight(mm(12))
        .addLabel(QStringLiteral("lblTitle"), QStringLiteral("error listing"))
        .setGeometry(0, mm(2), mm(100), mm(9))
        .setFont(serif, 20)
        .setBold()
        .setItalic()
        .setTextColor(navy);
    auto& header = ppReportLog.pageHeader().setHeight(mm(7));
    header.addLabel(QStringLiteral("lblMsg"), QStringLiteral("MSG"))
        .setGeometry(0, 0, mm(40), mm(5))
        .setFont(serif, 11)
        .setBold()
        .setItalic()
        .setTextColor(navy);
    header.addLine(QStringLiteral("lineHeader"), report::LinePosition::Bottom)
        .setGeometry(0, mm(5), mm(203), mm(1))
        .setPenColor(navy);
    ppReportLog.detail()
        .setHeight(mm(4))
        .addDataText(QStringLiteral("txtMsg"), QStringLiteral("MSG"))
        .setGeometry(0, 0, mm(203), mm(4))
        .setFont(QStringLiteral("Arial"), 8);
    auto& footer = ppReportLog.pageFooter().setHeight(mm(8));
    footer.addLine(QStringLiteral("lineFooter"), report::LinePosition::Top)
        .setGeometry(0, 0, mm(203), mm(1))
        .setPenColor(Qt::gray);
    footer.addSystemVariable(QStringLiteral("sysPrinted"), report::SystemVariableKind::PrintDateTime)
        .setGeometry(0, mm(2), mm(60), mm(4))
        .setFont(QStringLiteral("Arial"), 8);
    // 143 + 60 = 203 mm, so the page count ends flush with the 203 mm lines.
    footer.addSystemVariable(QStringLiteral("sysPage"), report::SystemVariableKind::PageSetDesc)
        .setGeometry(mm(143), mm(2), mm(60), mm(4))
        .setFont(QStringLiteral("Arial"), 8)
        .setAlignment(report::Align::Right);
}

RunResult TDataModule_LOGGER::ClearLog()
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("delete from ERRORLOG WHERE USERID=:USERID"));
    q.bind(QStringLiteral("userid"), LogUserId);
    // A failed delete leaves the rows in memory and the open state as they were.
    if (!q.exec())
        return RunResult::Failure(q.lastError());
    rows_.clear();
    // OpenLog must run again before the next AddLogMessage.
    open_ = false;
    return RunResult::Success();
}

RunResult TDataModule_LOGGER::OpenLog()
{
    // Emptied before the query, so a failed read leaves a closed, empty log and not the rows of an
    // earlier load.
    rows_.clear();
    open_ = false;
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * from ERRORLOG WHERE USERID=:USERID ORDER BY ") + db::insertionOrder(conn_));
    q.bind(QStringLiteral("userid"), LogUserId);
    if (!q.open())
        return RunResult::Failure(q.lastError());
    for (bool row = !q.eof(); row; row = q.next()) {
        rows_.addRow(QVariantList{q.asString(QStringLiteral("USERID")), q.asString(QStringLiteral("MSG")),
                                  q.asString(QStringLiteral("FILENAME"))});
    }
    open_ = true;
    return RunResult::Success();
}

RunResult TDataModule_LOGGER::AddLogMessage(const QString& message)
{
    if (!open_)
        return RunResult::Failure(QStringLiteral("The error log is not open."));
    db::Query q(conn_);
    q.setSql(QStringLiteral("INSERT INTO ERRORLOG (USERID, MSG) VALUES (:USERID, :MSG)"));
    q.bind(QStringLiteral("USERID"), LogUserId);
    q.bind(QStringLiteral("MSG"), message);
    if (!q.exec())
        return RunResult::Failure(q.lastError());
    // Added only after the insert has succeeded, so the listing shows no message that the table
    // refused.
    rows_.addRow(QVariantList{LogUserId, message, QString()});
    return RunResult::Success();
}

bool TDataModule_LOGGER::PrepareLog()
{
    // The user id is read from the last row appended.
    const int last = rows_.rowCount() - 1;
    // An empty log gives last = -1 and so false; so does a row logged under an empty LogUserId.
    return last >= 0 && !rows_.valueAt(last, QStringLiteral("USERID")).toString().isEmpty();
}

QStringList TDataModule_LOGGER::Messages() const
{
    QStringList messages;
    for (int r = 0; r < rows_.rowCount(); ++r)
        messages << rows_.valueAt(r, QStringLiteral("MSG")).toString();
    return messages;
}
