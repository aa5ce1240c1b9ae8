#include "NegativeAmountReport.h"

#include "platform/db/Query.h"

using report::mm;

NegativeAmountReport::NegativeAmountReport()
{
    ppReportRPT.page().setPaper(report::Paper::Letter, report::Orientation::Portrait).setMargins(6350);
    ppReportRPT.setDocumentName(QStringLiteral("Negative amount Checking Report"))
        .setPreviewCaption(QStringLiteral("Negative amount Checking Report "))
        .setPreviewZoom(100);
    ppReportRPT.setMainSource(&rows_);

    auto& header = ppReportRPT.pageHeader().setHeight(mm(24));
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

    struct Column {
        const char* name;
        const char* caption;
        const char* field;
        int left;
        int width;
        bool right;
    };
    const Column columns[] = {
        {"EMPCODE", "Employee#", "EMPCODE", 0, 28, false},
        {"EMP_NAME", "Name", "EMP_NAME", 30, 75, false},
        {"ALW_DESC", "Description ", "ALW_DESC", 107, 60, false},
        {"JAN", "Amount", "JAN", 170, 33, true},
    };
    auto& detail = ppReportRPT.detail().setHeight(mm(5));
    for (const Column& c : columns) {
        const report::Align align = c.right ? report::Align::Right : report::Align::Left;
        header.addLabel(QStringLiteral("hd") + QLatin1String(c.name), QString::fromLatin1(c.caption))
            .setGeometry(mm(c.left), mm(17), mm(c.width), mm(4))
            .setFontSize(9)
            .setBold()
            .setAlignment(align);
        auto& text = detail.addDataText(QStringLiteral("txt") + QLatin1String(c.name), QString::fromLatin1(c.field))
                         .setGeometry(mm(c.left), 0, mm(c.width), mm(4))
                         .setFontSize(9)
                         .setAlignment(align);
        if (c.right)
            text.setFormat(QStringLiteral("#,##0.00"));
    }
    header.addLine(QStringLiteral("lineHeader"), report::LinePosition::Bottom).setGeometry(0, mm(21), mm(203), mm(1));
}

bool NegativeAmountReport::Load(db::Connection& conn, const QString& userId, const QString& companyName,
                                QString* error)
{
    companyLabel_->setCaption(companyName);
    rows_.clear();
    rows_.setFields({QStringLiteral("EMPCODE"), QStringLiteral("EMP_NAME"), QStringLiteral("ALW_DESC"),
                     QStringLiteral("JAN")});
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT H.EMPCODE, E.EMP_NAME, H.ALW_DESC, H.JAN FROM P_HIST1 H "
                            "LEFT JOIN EMPLOYEE E ON E.EMP_NO = H.EMPCODE WHERE H.USERID = :USERID "
                            "ORDER BY H.USERID, H.EMPCODE, H.ID, H.ALW_CODE, H.DESC01"));
    q.bind(QStringLiteral("USERID"), userId);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        rows_.addRow(QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)});
    return true;
}
