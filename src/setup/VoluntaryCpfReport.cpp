/*
 * Prints the voluntary CPF of each employee by month, for one period or the whole income year. The
 * constructor lays out the bands once and ties them to the rows_ table by field name; Load then
 * sets the captions, runs the query and fills rows_, so it must succeed before the report is
 * printed. Load starts by clearing the rows, so the same object can serve one request after
 * another.
 */
#include "setup/VoluntaryCpfReport.h"

#include "common/Currency.h"
#include "platform/db/Query.h"
#include "shell/UserEmployees.h"

using report::mm;

namespace setup {

namespace {

// These names are at once the query's aliases, the row's keys and the report's fields. A field
// listed here gets the money format and a group total, and is copied into the row as a number, so
// a new amount must be added here, to the column table and to the SELECT.
const QStringList Amounts = {"CPFOWWAGE", "CPFAWWAGE", "ACTAWPAID", "EMPLOYEECPF", "EMPLOYERCPF",
                             "CPFEMPEE",  "CPFEMPER",  "TOTAL"};

// The rate becomes finished text with its percent sign. A null rate, as when EMPVOL has no row for
// the month, prints blank and not as zero.
QString rateText(const QVariant& rate) { return rate.isNull() ? QString() : Currency::fromVariant(rate).toString(2) + '%'; }

} // namespace

// Gives 13 choices: for 2024 the periods "202401" to "202412", then the detail entry, which Load
// recognises as the whole year.
QStringList VoluntaryReportSelections(const QString& incomeYear)
{
    QStringList out;
    for (int m = 1; m <= 12; ++m)
        out << incomeYear + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    out << QString::fromLatin1(VoluntaryReportDetail);
    return out;
}

VoluntaryCpfReport::VoluntaryCpfReport()
{
    // Letter, 6.35 mm margins: 203.2 mm across.
    ppReport.page().setPaper(report::Paper::Letter, report::Orientation::Portrait).setMargins(6350);
    ppReport.setDocumentName(QStringLiteral("CPF Voluntary Report"))
        .setPreviewCaption(QStringLiteral("CPF Voluntary Report"))
        .setPreviewZoom(100);
    // The report is given the address of rows_, which is still empty here; Load fills that same
    // table later.
    ppReport.setMainSource(&rows_);

    auto& header = ppReport.pageHeader().setHeight(mm(30));
    // The company, title and query labels are created without text and remembered, because their
    // captions depend on the request and are set by Load.
    company_ = &header.addLabel(QStringLiteral("lblCompany"), QString()).setGeometry(0, 0, mm(150), mm(6)).setFontSize(11).setBold();
    titleLabel_ = &header.addLabel(QStringLiteral("lblTitle"), QString()).setGeometry(0, mm(6), mm(150), mm(5)).setFontSize(10).setBold();
    query_ = &header.addLabel(QStringLiteral("lblQuery"), QString()).setGeometry(0, mm(12), mm(150), mm(4)).setFontSize(8);
    header.addLabel(QStringLiteral("lblDate"), QStringLiteral("Date :")).setGeometry(mm(160), 0, mm(12), mm(4)).setFontSize(8);
    header.addSystemVariable(QStringLiteral("sysDate"), report::SystemVariableKind::PrintDate)
        .setGeometry(mm(173), 0, mm(30), mm(4))
        .setFontSize(8);
    header.addLabel(QStringLiteral("lblPage"), QStringLiteral("Page :")).setGeometry(mm(160), mm(5), mm(12), mm(4)).setFontSize(8);
    header.addSystemVariable(QStringLiteral("sysPage"), report::SystemVariableKind::PageNumber)
        .setGeometry(mm(173), mm(5), mm(30), mm(4))
        .setFontSize(8);

    struct Column {
        const char* field;
        const char* caption;
        int left;
        int width;
    };
    // Left edge and width in millimetres. Each column starts where the one before ends, for
    // example 13 + 15 = 28, and the last ends at 179 + 24 = 203, just inside the printable width.
    // Widening one means moving those after it.
    const Column columns[] = {
        {"PERIOD", "Period", 0, 13},           {"EE_VOL", "Vol Ee %", 13, 15},
        {"ER_VOL", "Vol Er %", 28, 15},        {"CPFOWWAGE", "Ord Wages", 43, 20},
        {"CPFAWWAGE", "Add Wages", 63, 20},    {"ACTAWPAID", "Act Aw Paid", 83, 20},
        {"EMPLOYEECPF", "CPF'ee", 103, 17},    {"EMPLOYERCPF", "CPF 'er", 120, 17},
        {"CPFEMPEE", "Vol CPF'ee$", 137, 22},  {"CPFEMPER", "Emp'er$", 159, 20},
        {"TOTAL", "Vol Total$", 179, 24},
    };
    auto& detail = ppReport.detail().setHeight(mm(4));
    // Each employee's months are kept together on a page.
    auto& group = ppReport.addGroup(QStringLiteral("grpEmployee"), QStringLiteral("EMP_NO")).setKeepTogether();
    auto& groupHeader = group.header().setHeight(mm(6));
    groupHeader.addDataText(QStringLiteral("txtEmpNo"), QStringLiteral("EMP_NO")).setGeometry(0, mm(1), mm(25), mm(4)).setFontSize(8).setBold();
    groupHeader.addDataText(QStringLiteral("txtEmpName"), QStringLiteral("EMP_NAME")).setGeometry(mm(26), mm(1), mm(70), mm(4)).setFontSize(8).setBold();
    groupHeader.addLabel(QStringLiteral("lblFund"), QStringLiteral("Fund/Levy : ")).setGeometry(mm(98), mm(1), mm(18), mm(4)).setFontSize(8);
    groupHeader.addDataText(QStringLiteral("txtFund"), QStringLiteral("FUND_LEVY")).setGeometry(mm(116), mm(1), mm(20), mm(4)).setFontSize(8);
    groupHeader.addLabel(QStringLiteral("lblActual"), QStringLiteral("Actual Fund/Levy :")).setGeometry(mm(140), mm(1), mm(27), mm(4)).setFontSize(8);
    groupHeader.addDataText(QStringLiteral("txtActual"), QStringLiteral("ACTUAL_CLASS")).setGeometry(mm(167), mm(1), mm(36), mm(4)).setFontSize(8);
    auto& footer = group.footer().setHeight(mm(6));
    // The rule above the totals starts at 43 mm, where the first amount column begins, and runs
    // 160 mm to the right edge at 203.
    footer.addLine(QStringLiteral("lineFooter"), report::LinePosition::Top).setGeometry(mm(43), 0, mm(160), mm(1));

    // One pass places the heading, the detail text and the total of a column with the same left
    // edge, width and alignment, so the three stay in line.
    for (const Column& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        const bool amount = Amounts.contains(field);
        const report::Align align = field == QLatin1String("PERIOD") ? report::Align::Left : report::Align::Right;
        header.addLabel(QStringLiteral("hd") + field, QString::fromLatin1(c.caption))
            .setGeometry(mm(c.left), mm(24), mm(c.width), mm(4))
            .setFontSize(7)
            .setBold()
            .setAlignment(align);
        auto& text = detail.addDataText(QStringLiteral("txt") + field, field)
                         .setGeometry(mm(c.left), 0, mm(c.width), mm(4))
                         .setFontSize(7)
                         .setAlignment(align);
        // The period and the two rates stop here: they are texts, with nothing to format or add
        // up.
        if (!amount)
            continue;
        text.setFormat(QStringLiteral("0.00"));
        footer.addSum(QStringLiteral("sum") + field, field, QStringLiteral("grpEmployee"))
            .setGeometry(mm(c.left), mm(1), mm(c.width), mm(4))
            .setFontSize(7)
            .setBold()
            .setAlignment(align)
            .setFormat(QStringLiteral("0.00"));
    }
    // The headings take 24 to 28 mm of the band, so the line falls directly below them.
    header.addLine(QStringLiteral("lineHeader"), report::LinePosition::Bottom).setGeometry(0, mm(28), mm(203), mm(1));
}

bool VoluntaryCpfReport::Load(db::Connection& conn, const shell::WorkingContext& context,
                              const VoluntaryReportRequest& request, QString* error)
{
    // Cleared before any check, so a refused or failed load leaves no rows of an earlier request
    // behind.
    rows_.clear();
    if (request.firstEmployee > request.lastEmployee) {
        if (error)
            *error = QString::fromLatin1(InvalidEmployeeRangeText);
        return false;
    }
    // Any selection other than the detail entry is taken as a period: "202403" becomes both ends
    // of the range, and its last two characters end the title as "03". The detail entry takes the
    // context's first and last periods instead.
    const bool year = request.selection == QLatin1String(VoluntaryReportDetail);
    const QString first = year ? context.FirstPeriod() : request.selection;
    const QString last = year ? context.LastPeriod() : request.selection;
    title_ = year ? QStringLiteral("YTD CPF VOLUNTARY REPORT AS AT PERIOD 12")
                  : QStringLiteral("MONTHLY CPF VOLUNTARY REPORT AS AT PERIOD ") + request.selection.right(2);
    company_->setCaption(request.companyName);
    titleLabel_->setCaption(title_);
    query_->setCaption(request.queryLine);
    // Totals appear only for the whole year. In a single month an employee has one line, which a
    // total would merely repeat.
    ppReport.group(QStringLiteral("grpEmployee"))->footer().setVisible(year);

    db::Query q(conn);
    // The employee's share is stored in NSPDAILY with the opposite sign, so it is negated for
    // display and subtracted for the total: NSPDAILY -50 and NSPRATE 30 give 50, 30 and a total of
    // 80. Several YTDEMPL rows of one period are added into one line. The rates come from
    // subselects and not from a join, so EMPVOL cannot multiply the sums, and a month without an
    // EMPVOL row is still listed.
    q.setSql(QStringLiteral(
        "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.FUND_LEVY, EMPLOYEE.CATEGORY, YTDEMPL.PERIOD, "
        "-COALESCE(SUM(YTDEMPL.NSPDAILY), 0) AS CPFEMPEE, COALESCE(SUM(YTDEMPL.NSPRATE), 0) AS CPFEMPER, "
        "COALESCE(SUM(YTDEMPL.EMPLOYEECPF), 0) AS EMPLOYEECPF, COALESCE(SUM(YTDEMPL.EMPLOYERCPF), 0) AS EMPLOYERCPF, "
        "COALESCE(SUM(YTDEMPL.CPFOWWAGE), 0) AS CPFOWWAGE, COALESCE(SUM(YTDEMPL.CPFAWWAGE), 0) AS CPFAWWAGE, "
        "COALESCE(SUM(YTDEMPL.ACTUAL_AW_PAID), 0) AS ACTAWPAID, "
        "COALESCE(SUM(YTDEMPL.NSPRATE), 0) - COALESCE(SUM(YTDEMPL.NSPDAILY), 0) AS TOTAL, "
        "(SELECT EE_VOL FROM EMPVOL WHERE EMPVOL.EMP_NO = EMPLOYEE.EMP_NO AND EMPVOL.PERIOD = YTDEMPL.PERIOD) AS EE_VOL, "
        "(SELECT ER_VOL FROM EMPVOL WHERE EMPVOL.EMP_NO = EMPLOYEE.EMP_NO AND EMPVOL.PERIOD = YTDEMPL.PERIOD) AS ER_VOL"));
    // This has to come before the lines below: they begin with AND and continue the conditions it
    // writes. The inner join leaves out employees without any YTDEMPL row.
    shell::AppendUserEmployees(q, context, {}, QStringLiteral("INNER JOIN YTDEMPL ON YTDEMPL.EMPCODE = EMPLOYEE.EMP_NO"));
    q.addLine(QStringLiteral("AND YTDEMPL.PERIOD BETWEEN :PERIOD1 AND :PERIOD2"));
    q.addLine(QStringLiteral("AND EMPLOYEE.EMP_NO BETWEEN :EMP1 AND :EMP2"));
    q.addLine(QStringLiteral("GROUP BY EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO, EMPLOYEE.CATEGORY, YTDEMPL.PERIOD, "
                             "EMPLOYEE.ER_VOLNTRY_FUND, EMPLOYEE.EE_VOLNTRY_FUND, EMPLOYEE.FUND_LEVY"));
    // By name as the report is read, then by number so that namesakes never share a group.
    q.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO, YTDEMPL.PERIOD"));
    q.bindAll({{QStringLiteral("PERIOD1"), first}, {QStringLiteral("PERIOD2"), last},
               {QStringLiteral("EMP1"), request.firstEmployee}, {QStringLiteral("EMP2"), request.lastEmployee}});
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    rows_.setFields({QStringLiteral("EMP_NO"), QStringLiteral("EMP_NAME"), QStringLiteral("FUND_LEVY"),
                     QStringLiteral("ACTUAL_CLASS"), QStringLiteral("PERIOD"), QStringLiteral("EE_VOL"),
                     QStringLiteral("ER_VOL")});
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const Currency employee = Currency::fromVariant(q.value(QStringLiteral("CPFEMPEE")));
        const Currency employer = Currency::fromVariant(q.value(QStringLiteral("CPFEMPER")));
        // Tested for each month, so a contributor's months without voluntary amounts are left out
        // too. The absolute value keeps a month with employee -50 and employer 50, which a plain
        // sum would drop as zero.
        if (request.contributorsOnly && employee.abs() + employer == Currency())
            continue;
        const QString fund = q.asString(QStringLiteral("FUND_LEVY")).trimmed();
        // CATEGORY is shown as the actual class; when it is blank after trimming, the FUND_LEVY
        // value stands in, so both headings then show the same text.
        const QString actual = q.asString(QStringLiteral("CATEGORY")).trimmed();
        QVariantMap row{{QStringLiteral("EMP_NO"), q.asString(QStringLiteral("EMP_NO"))},
                        {QStringLiteral("EMP_NAME"), q.asString(QStringLiteral("EMP_NAME"))},
                        {QStringLiteral("FUND_LEVY"), fund},
                        {QStringLiteral("ACTUAL_CLASS"), actual.isEmpty() ? fund : actual},
                        {QStringLiteral("PERIOD"), q.asString(QStringLiteral("PERIOD"))},
                        {QStringLiteral("EE_VOL"), rateText(q.value(QStringLiteral("EE_VOL")))},
                        {QStringLiteral("ER_VOL"), rateText(q.value(QStringLiteral("ER_VOL")))}};
        // The amounts go in as numbers, unlike the rates, because the report formats them and adds
        // them up in the group footer.
        for (const QString& field : Amounts)
            row.insert(field, Currency::fromVariant(q.value(field)).toVariant());
        rows_.addRow(row);
    }
    // A query that finds nothing, or whose rows were all skipped, is still a success; the report
    // is then simply empty.
    return true;
}

} // namespace setup
