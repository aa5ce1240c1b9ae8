/*
 * Builds the listing that several tests render and turns its cents into text they can search for.
 * makeListing fills the rows and, beside them, the exact cents and department names, then points
 * the layout at those rows and lays out its bands. Content depends only on the row index and
 * rowCount, and the print time is fixed, so the input is the same on each run. Positions are in
 * thousandths of a millimetre: Letter's 215.9 mm less two 6.35 mm margins leaves the 203200 units
 * that the full-width lines span.
 */
#include "ListingFixture.h"

using namespace report;

namespace report_testing {

std::unique_ptr<Listing> makeListing(int rowCount)
{
    auto listing = std::make_unique<Listing>();
    listing->rows.setFields({"EMP_NO", "EMP_NAME", "DEPT", "AMOUNT"});
    for (int i = 0; i < rowCount; ++i) {
        // Amounts stay between 1 and 100000 cents, so none is zero or negative: row 0 gives 1, row
        // 1 gives 7920, row 13 gives 102947 % 100000 + 1 = 2948.
        const qint64 cents = (static_cast<qint64>(i) * 7919) % 100000 + 1;
        // The bounds round down: 100 rows split 40, 30 and 30, while 5 rows change at 2 and 3 and
        // split 2, 1 and 2. Rows of one department stay together, so grouping on DEPT meets one
        // run for each.
        const QString dept = i < rowCount * 4 / 10 ? "D1" : (i < rowCount * 7 / 10 ? "D2" : "D3");
        listing->cents.push_back(cents);
        listing->depts << dept;
        listing->rows.addRow(
            QVariantList{QString("E%1").arg(i + 1, 4, 10, QChar('0')), QString("Employee %1").arg(i + 1), dept,
                         static_cast<double>(cents) / 100.0});
    }

    Layout& l = listing->layout;
    l.page().setPaper(Paper::Letter, Orientation::Portrait).setMargins(mm(6.35));
    l.setDocumentName("Employee Listing").setPreviewCaption("Listing Report").setPreviewZoom(100);
    l.setPrintDateTime(QDateTime(QDate(2023, 2, 28), QTime(9, 30, 0)));
    // The layout gets the address of rows, which sits in the same heap object, so passing the
    // unique_ptr on keeps it valid.
    l.setMainSource(&listing->rows);

    Band& header = l.pageHeader().setHeight(20000);
    header.addLabel("lblTitle", "EMPLOYEE LISTING").setGeometry(0, 0, 100000).setFontSize(10).setBold();
    header.addSystemVariable("sysPage", SystemVariableKind::PageSetDesc)
        .setGeometry(150000, 0, 53200)
        .setAlignment(Align::Right);
    header.addSystemVariable("sysDate", SystemVariableKind::PrintDateTime)
        .setGeometry(150000, 5000, 53200)
        .setAlignment(Align::Right);
    header.addLabel("colSeq", "SEQNO").setGeometry(0, 12000, 12000).setBold();
    header.addLabel("colEmp", "Employee#").setGeometry(14000, 12000, 25000).setBold();
    header.addLabel("colName", "Name").setGeometry(42000, 12000, 60000).setBold();
    header.addLabel("colAmount", "Amount").setGeometry(160000, 12000, 40000).setAlignment(Align::Right).setBold();
    header.addLine("lnHeader", LinePosition::Bottom).setGeometry(0, 15000, 203200, 5000);

    Group& dept = l.addGroup("grpDept", "DEPT");
    dept.header().setHeight(6000).addDataText("txtDept", "DEPT").setGeometry(0, 1000, 40000).setBold();
    Band& deptFooter = dept.footer().setHeight(6000);
    deptFooter.addLabel("lblDeptTotal", "Department total").setGeometry(42000, 0, 60000).setItalic();
    deptFooter.addCount("calcDeptCount", "grpDept").setGeometry(110000, 0, 20000).setAlignment(Align::Right);
    // Sums and amounts share the box from 160000 to 200000, which lines up their right edges.
    deptFooter.addSum("calcDeptTotal", "AMOUNT", "grpDept")
        .setGeometry(160000, 0, 40000)
        .setFormat("#,##0.00")
        .setAlignment(Align::Right)
        .setBold();
    deptFooter.addLine("lnDept", LinePosition::Top).setGeometry(160000, 0, 40000, 1000);

    Band& detail = l.detail().setHeight(5000);
    detail.addCount("calcSeq").setGeometry(0, 0, 12000);
    detail.addDataText("txtEmpNo", "EMP_NO").setGeometry(14000, 0, 25000);
    detail.addDataText("txtName", "EMP_NAME").setGeometry(42000, 0, 60000);
    detail.addDataText("txtAmount", "AMOUNT").setGeometry(160000, 0, 40000).setFormat("#,##0.00").setAlignment(
        Align::Right);

    Band& footer = l.pageFooter().setHeight(10000);
    footer.addLine("lnFooter", LinePosition::Top).setGeometry(0, 0, 203200, 2000).setDoubleLine();
    footer.addLabel("lblFooter", "There are penalties for failing to give a return.")
        .setGeometry(0, 3000, 150000)
        .setFontSize(7);

    Band& summary = l.summary().setHeight(12000);
    // Declared first, so the hatching lies under the total.
    summary.addShape("shpGrand").setGeometry(158000, 1000, 44000, 7000).setFill(QColor(200, 200, 200),
                                                                                  Qt::DiagCrossPattern);
    summary.addLabel("lblGrand", "Grand Total").setGeometry(42000, 2000, 60000).setBold();
    summary.addSum("calcGrandTotal", "AMOUNT")
        .setGeometry(160000, 2000, 40000)
        .setFormat("#,##0.00")
        .setAlignment(Align::Right)
        .setBold();
    summary.addLine("lnGrand", LinePosition::Bottom).setGeometry(160000, 0, 40000, 9000).setDoubleLine();
    return listing;
}

QString money(qint64 cents)
{
    const bool negative = cents < 0;
    // The sign comes off first, because % keeps it and would spoil the padded cents.
    const qint64 m = negative ? -cents : cents;
    QString whole = QString::number(m / 100);
    // Going from right to left keeps the remaining positions valid: 1234567 becomes 1234,567 and
    // then 1,234,567. Stopping at 0 avoids a leading comma.
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, ',');
    return (negative ? "-" : "") + whole + "." + QString::number(m % 100).rightJustified(2, '0');
}

} // namespace report_testing
