// The listings of the IR8A report host: Form E (ppReport2), the Medisave report (ppReport3) and the
// employee remuneration report (ppReport4), one line per row of the employee query with totals.
#include "FormIR8A.h"

#include "Ir8aCellRules.h"
#include "shell/WorkingContext.h"

using report::mm;

namespace {

const QString Arial = QStringLiteral("Arial");

// Places a fixed text at 8 point in a box 3.5 mm high. The element comes back by reference so that
// a caller can go on styling it, as the Grand Total captions do with setBold(). The text is left
// as the element has it unless right is set, which the amount columns use to line their captions
// up with the figures below.
report::Element& caption(report::Band& band, const char* name, const QString& text, double left, double top,
                         double width, bool right = false) {
    report::Element& e = band.addLabel(QString::fromLatin1(name), text)
                             .setGeometry(mm(left), mm(top), mm(width), mm(3.5))
                             .setFont(Arial, 8);
    if (right)
        e.setAlignment(report::Align::Right);
    return e;
}

// Places a column of the main source in a detail band. The box starts 0.2 mm down and is 3.5 mm
// high, so it ends at 3.7 mm and fits the 4.0 mm detail bands of its callers. An empty format
// means that no display format is set for the value.
report::Element& field(report::Band& band, const char* name, const char* source, double left, double width,
                       const QString& format = {}, bool right = false, double points = 8) {
    report::Element& e = band.addDataText(QString::fromLatin1(name), QString::fromLatin1(source))
                             .setGeometry(mm(left), mm(0.2), mm(width), mm(3.5))
                             .setFont(Arial, points)
                             .setFormat(format);
    if (right)
        e.setAlignment(report::Align::Right);
    return e;
}

// The heading of a listing: company or title at the left, date, time and page at the right.
void listingHeader(report::Layout& layout, double height, double pageWidth) {
    report::Band& header = layout.pageHeader().setHeight(mm(height));
    // The 60 mm box starts 60 mm left of the printable edge, so it ends exactly on it: with a
    // width of 266.7 mm it runs from 206.7 to 266.7. This is why callers must pass the width
    // without margins, not the paper width.
    header.addSystemVariable(QStringLiteral("sysDateTime"), report::SystemVariableKind::PrintDateTime)
        .setGeometry(mm(pageWidth - 60), 0, mm(60))
        .setFont(Arial, 8)
        .setAlignment(report::Align::Right);
    header.addSystemVariable(QStringLiteral("sysPage"), report::SystemVariableKind::PageSetDesc)
        .setGeometry(mm(pageWidth - 60), mm(4), mm(60))
        .setFont(Arial, 8)
        .setAlignment(report::Align::Right);
}

} // namespace

// Lays out Form E without reading a row: the lambdas given to onGetText read context_ and cells_
// when they are called, so the layout can be built before the query has run. They capture this,
// which ties the layout to this form object.
void TFormIR8A::BuildFormE() {
    report::Layout& r = ppReport2;
    r.page().setPaper(report::Paper::Letter, report::Orientation::Landscape).setMargins(mm(6.35));
    r.setDocumentName(QStringLiteral("IR8A Report"))
        .setPreviewCaption(QStringLiteral("FORM E"))
        .setPreviewZoom(0);
    // The layout gets the address of rows_, not a copy. Reloading the rows is enough for a new
    // run, but the object has to stay where it is for as long as the layout may print.
    r.setMainSource(&rows_);
    // The printable width in millimetres: the long side of Letter paper less both margins, 279.4 -
    // 12.7 = 266.7. The last column ends at 243 + 23 = 266, so there is no room for another one
    // without narrowing some.
    const double width = 279.4 - 2 * 6.35;
    listingHeader(r, 26.2, width);
    report::Band& header = r.pageHeader();
    header.addLabel(QStringLiteral("ppLabel118"), QString())
        .setGeometry(0, 0, mm(100))
        .setFont(Arial, 10)
        .setBold()
        .onGetText([this](report::Element&, QString& text) { text = context_.CompanyName; });
    header.addLabel(QStringLiteral("lblReturn"), QStringLiteral("RETURN OF EMPLOYEE REMUNERATION"))
        .setGeometry(mm(width / 2 - 45), 0, mm(90))
        .setFont(Arial, 10)
        .setBold()
        .setAlignment(report::Align::Center);
    header.addLabel(QStringLiteral("lblFormE"), QStringLiteral("FORM E"))
        .setGeometry(mm(width / 2 - 45), mm(5), mm(90))
        .setFont(Arial, 10)
        .setBold()
        .setAlignment(report::Align::Center);
    // Captions of the listing, in two lines where bottom is not empty. The left and width values
    // are repeated by hand in the detail fields and the summary sums further down, so moving a
    // column means changing it in each of these places, for example 151 and 25 for GROSSWAGE.
    const struct {
        const char* name;
        const char* top;
        const char* bottom;
        double left;
        double width;
        bool right;
    } columns[] = {{"lblSeqNo", "SEQNO", "", 0, 12, false},
                   {"lblTaxRef", "INCOME TAX REF", "", 13, 28, false},
                   {"lblNric", "NRIC/PASSPORT", "", 42, 28, false},
                   {"lblFullName", "FULL NAME", "", 71, 70, false},
                   {"lblSex", "SEX", "", 142, 8, false},
                   {"lblTotal", "TOTAL ", "REMUNERATION", 151, 25, true},
                   {"lblCpf", "EMPLOYEE ", "CPF", 177, 22, true},
                   {"lblCommence", "DATE", "COMMENCE", 201, 20, false},
                   {"lblCessation", "DATE", "CESSATION", 222, 20, false},
                   {"lblEmpNo", "EMP NO", "", 243, 23, false}};
    for (const auto& c : columns) {
        caption(header, c.name, QString::fromLatin1(c.top), c.left, 17, c.width, c.right);
        // The second line gets its own element name by adding a 2, such as lblTotal2, so that both
        // captions can be told apart. The temporary QByteArray lives until the call ends, and
        // caption() has turned it into a QString by then. The line ends at 21 + 3.5 = 24.5 mm,
        // inside the 26.2 mm header.
        if (*c.bottom)
            caption(header, (QByteArray(c.name) + "2").constData(), QString::fromLatin1(c.bottom), c.left, 21,
                    c.width, c.right);
    }
    // Splits the listing by TYPE. Nothing here sorts, so the order of the groups, and whether the
    // rows of one TYPE lie together, is decided by the order of rows_.
    report::Group& byType = r.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("TYPE"));
    byType.header()
        .setHeight(mm(5.8))
        .addDataText(QStringLiteral("ppDBText42"), QStringLiteral("TYPE"))
        .setGeometry(0, mm(1), mm(120))
        .setFont(Arial, 8)
        .setBold()
        .onGetText([](report::Element& e, QString& text) {
            // Only the exact text 2 selects the first heading. Any other value, an empty one
            // included, falls to the second, so a new TYPE value would print under the citizen
            // heading until it gets a case here.
            text = e.value().toString() == QLatin1String("2")
                       ? QStringLiteral("NON SINGAPOREAN CITIZEN")
                       : QStringLiteral("SINGAPOREAN CITIZEN INCLUDING PERMANENT RESIDENT");
        });
    byType.footer().setHeight(0);

    report::Band& detail = r.detail().setHeight(mm(4.0));
    detail.addCount(QStringLiteral("ppDBCalc1")).setGeometry(0, mm(0.2), mm(12), mm(3.5)).setFont(Arial, 8);
    detail.addVariable(QStringLiteral("ppLabel112"))
        .setGeometry(mm(13), mm(0.2), mm(28), mm(3.5))
        .setFont(Arial, 8)
        .onGetText([this](report::Element&, QString& text) {
            // The four numbers go to the rule as plain texts, so their order in the call is what
            // tells them apart; swapping two would still compile.
            text = ir8a::EmployeeTaxReference(cells_.Text("NEW_IC"), cells_.Text("INCOME_TAX_AC_NO"),
                                              cells_.Text("EMP_PASS_AC_NO"), cells_.Text("PASSPORT_NO"));
        });
    detail.addVariable(QStringLiteral("ppLabel113"))
        .setGeometry(mm(42), mm(0.2), mm(28), mm(3.5))
        .setFont(Arial, 8)
        .onGetText([this](report::Element&, QString& text) {
            // A fund account number leaves this column blank, whatever else is filled. Without one
            // the passport number is printed, and failing that EMP_PASS_AC_NO. Trimming serves the
            // tests alone: a field of blanks counts as empty, while a printed number keeps its
            // blanks. The text is cleared explicitly so that nothing already in it gets printed.
            if (!cells_.Text("FUND_AC_NO").trimmed().isEmpty())
                text.clear();
            else if (!cells_.Text("PASSPORT_NO").trimmed().isEmpty())
                text = cells_.Text("PASSPORT_NO");
            else
                text = cells_.Text("EMP_PASS_AC_NO");
        });
    // A long name is printed in smaller type rather than cut: one line per employee.
    field(detail, "ppDBText12", "EMP_NAME", 71, 70).setShrinkToFit();
    field(detail, "ppDBText36", "SEX", 142, 8);
    field(detail, "ppDBText37", "GROSSWAGE", 151, 25, QStringLiteral("#,##0"), true);
    field(detail, "ppDBText38", "CPFEE", 177, 22, QStringLiteral("#,##0 "), true);
    field(detail, "ppDBText39", "HIRED_DATE", 201, 20, QStringLiteral("dd/mm/yyyy"));
    field(detail, "ppDBText40", "TERMINATION_DATE", 222, 20, QStringLiteral("dd/mm/yyyy"));
    field(detail, "ppDBText41", "EMP_NO", 243, 23);

    // No element is placed in this footer; its height keeps the last 13.2 mm of the page free of
    // detail lines.
    r.pageFooter().setHeight(mm(13.2));
    report::Band& summary = r.summary().setHeight(mm(13.2));
    caption(summary, "lblGrandTotal", QStringLiteral("Grand Total"), 71, 2, 60).setBold();
    // The sum is taken from the column GROSSWAGE, not from the printed texts. As the format shows
    // no cents, the printed whole figures can add up to slightly more or less than this total.
    summary.addSum(QStringLiteral("ppDBCalc2"), QStringLiteral("GROSSWAGE"))
        .setGeometry(mm(151), mm(2), mm(25), mm(3.5))
        .setFont(Arial, 8)
        .setFormat(QStringLiteral("#,##0"))
        .setAlignment(report::Align::Right);
    summary.addSum(QStringLiteral("ppDBCalc3"), QStringLiteral("CPFEE"))
        .setGeometry(mm(177), mm(2), mm(22), mm(3.5))
        .setFont(Arial, 8)
        .setFormat(QStringLiteral("#,##0"))
        .setAlignment(report::Align::Right);
}

// Lays out the Medisave listing from a single table: one pass over it creates the caption, the
// detail field and, for amounts, the grand total, so the three share their position.
void TFormIR8A::BuildMedisave() {
    report::Layout& r = ppReport3;
    r.page().setPaper(report::Paper::Letter, report::Orientation::Portrait).setMargins(mm(6.35));
    r.setDocumentName(QStringLiteral("IR8A Report"))
        .setPreviewCaption(QStringLiteral("MEDISAVE REPORT"))
        .setPreviewZoom(0);
    r.setMainSource(&rows_);
    // Letter upright leaves 215.9 - 12.7 = 203.2 mm; the last column ends at 176 + 22 = 198.
    const double width = 215.9 - 2 * 6.35;
    listingHeader(r, 26.2, width);
    report::Band& header = r.pageHeader();
    header.addLabel(QStringLiteral("ppLabel137"), QString())
        .setGeometry(0, 0, mm(120))
        .setFont(Arial, 10)
        .setBold()
        .onGetText([this](report::Element&, QString& text) { text = context_.CompanyName; });
    header.addLabel(QStringLiteral("lblMedisave"), QStringLiteral("MEDISAVE REPORT"))
        .setGeometry(0, mm(5), mm(120))
        .setFont(Arial, 10)
        .setBold();
    const QString format = QStringLiteral("#,##0.00");
    // The null pointers choose the kind of column. Without a source it is the line count; with a
    // source but no total it is plain text; with both it is an amount, right-aligned, with two
    // decimals and a sum. The captions do not follow the source names: the figures under Medisave
    // come from VOLEMPER, those under Adju Er1 from FOOD and those under Adju Er2 from LEAVEPAY,
    // so the query has to deliver them under these names.
    const struct {
        const char* captionName;
        const char* captionText;
        const char* name;
        const char* source;
        const char* total;
        double left;
        double width;
    } columns[] = {{"lblSeqNo", "SEQNO", "ppDBCalc4", nullptr, nullptr, 0, 12},
                   {"lblEmpNo", "EMP NO", "ppDBText54", "EMP_NO", nullptr, 13, 22},
                   {"lblFullName", "FULL NAME", "ppDBText44", "EMP_NAME", nullptr, 36, 70},
                   {"lblVariance", "  Variance", "ppDBText49", "VARIANCE", "ppDBCalc5", 107, 22},
                   {"lblMedisave2", "Medisave", "ppDBText52", "VOLEMPER", "ppDBCalc6", 130, 22},
                   {"lblAdjust1", "  Adju Er1", "ppDBText50", "FOOD", "ppDBCalc7", 153, 22},
                   {"lblAdjust2", "  Adju Er2", "ppDBText51", "LEAVEPAY", "ppDBCalc8", 176, 22}};
    report::Band& detail = r.detail().setHeight(mm(4.0));
    report::Band& summary = r.summary().setHeight(mm(13.2));
    caption(summary, "lblGrandTotal", QStringLiteral("Grand Total"), 36, 2, 60).setBold();
    for (const auto& c : columns) {
        const bool amount = c.total != nullptr;
        caption(header, c.captionName, QString::fromLatin1(c.captionText), c.left, 19, c.width, amount);
        // The count has no database column, so it is created here and the field and sum below,
        // which need one, are skipped.
        if (!c.source) {
            detail.addCount(QString::fromLatin1(c.name))
                .setGeometry(mm(c.left), mm(0.2), mm(c.width), mm(3.5))
                .setFont(Arial, 8);
            continue;
        }
        field(detail, c.name, c.source, c.left, c.width, amount ? format : QString(), amount);
        if (amount)
            summary.addSum(QString::fromLatin1(c.total), QString::fromLatin1(c.source))
                .setGeometry(mm(c.left), mm(2), mm(c.width), mm(3.5))
                .setFont(Arial, 8)
                .setFormat(format)
                .setAlignment(report::Align::Right);
    }
    // Looked up by name once the loop has created it, since the name is the one column whose text
    // may outgrow its box. Renaming the entry in the table means renaming it here too.
    r.element(QStringLiteral("ppDBText44")).setShrinkToFit();
    r.pageFooter().setHeight(mm(13.2));
}

// Lays out the remuneration report in three nested groups: company, department and employee. The
// employee's name line is the header of the innermost group, the amounts are the detail line below
// it, and totals follow per company and for the whole report.
void TFormIR8A::BuildRemuneration() {
    report::Layout& r = ppReport4;
    r.page().setPaper(report::Paper::A4, report::Orientation::Landscape).setMargins(mm(6.35));
    r.setDocumentName(QStringLiteral("IR8A Report"))
        .setPreviewCaption(QStringLiteral("EMPLOYEE REMUNERATION REPORT"))
        .setPreviewZoom(0);
    r.setMainSource(&rows_);
    const double width = 297.127 - 2 * 6.35;
    listingHeader(r, 26.7, width);
    report::Band& header = r.pageHeader();
    header.addLabel(QStringLiteral("lblTitle"), QStringLiteral("EMPLOYEE REMUNERATION REPORT"))
        .setGeometry(0, 0, mm(120))
        .setFont(Arial, 10)
        .setBold();

    // Adds a group heading that shows the description of a code instead of the code itself. The
    // header band is set invisible, so the heading is built but not printed until that is changed.
    // The lambda keeps the pointer category beyond this call, which works because the callers pass
    // string literals; a pointer into a temporary string would dangle.
    const auto addGroupHeading = [this](report::Group& group, const char* element, const char* source,
                                        const char* category) {
        group.header().setHeight(mm(4.5)).setVisible(false);
        group.header()
            .addDataText(QString::fromLatin1(element), QString::fromLatin1(source))
            .setGeometry(0, mm(0.5), mm(150), mm(3.5))
            .setFont(Arial, 7)
            .setBold()
            .onGetText([this, category](report::Element& e, QString& text) {
                text = cells_.CodeDescription(QString::fromLatin1(category), e.value().toString());
            });
    };
    report::Group& byCompany =
        r.addGroup(QStringLiteral("ppGroup4"), QStringLiteral("COMPANY_CODE")).setNewPage();
    addGroupHeading(byCompany, "ppDBText70", "COMPANY_CODE", "COM");
    byCompany.header().setVisible(false);
    report::Group& byDepartment = r.addGroup(QStringLiteral("ppGroup6"), QStringLiteral("DEPARTMENT_CODE"));
    addGroupHeading(byDepartment, "ppDBText85", "DEPARTMENT_CODE", "DEP");
    byDepartment.footer().setHeight(0);
    report::Group& byEmployee = r.addGroup(QStringLiteral("ppGroup5"), QStringLiteral("EMP_NO"));
    report::Band& employee = byEmployee.header().setHeight(mm(3.7));
    // Numbers employees rather than rows, by looking up the current row in employeeOrdinal_.
    // NumberEmployees() has to have run on the same rows. The range test prints nothing when there
    // is no current row or the list is shorter than the row set.
    employee.addVariable(QStringLiteral("ppDBCalc14"))
        .setGeometry(0, 0, mm(10), mm(3.5))
        .setFont(Arial, 7)
        .onGetText([this](report::Element&, QString& text) {
            const int row = rows_.currentRow();
            text = row >= 0 && row < static_cast<int>(employeeOrdinal_.size())
                       ? QString::number(employeeOrdinal_[static_cast<size_t>(row)])
                       : QString();
        });
    // Each entry is either a fixed label, with text set, or a data field, with source set; the
    // loop decides by source alone.
    const struct {
        const char* name;
        const char* text;
        const char* source;
        double left;
        double width;
    } line[] = {{"ppDBText71", nullptr, "EMP_NO", 11, 20},
                {"ppDBText72", nullptr, "EMP_NAME", 32, 80},
                {"lblHired", "HIRED DATE", nullptr, 115, 18},
                {"ppDBText73", nullptr, "HIRED_DATE", 134, 18},
                {"lblCeased", "CESSATION DATE", nullptr, 155, 24},
                {"ppDBText74", nullptr, "TERMINATION_DATE", 180, 18}};
    for (const auto& l : line) {
        report::Element& e =
            l.source ? employee.addDataText(QString::fromLatin1(l.name), QString::fromLatin1(l.source))
                     : employee.addLabel(QString::fromLatin1(l.name), QString::fromLatin1(l.text));
        e.setGeometry(mm(l.left), 0, mm(l.width), mm(3.5)).setFont(Arial, 7);
        // The date format is chosen by the end of the column name: HIRED_DATE and TERMINATION_DATE
        // get it, EMP_NO does not. A date column with another ending would need its own test.
        if (l.source && QByteArray(l.source).endsWith("DATE"))
            e.setFormat(QStringLiteral("dd/mm/yyyy"));
    }
    r.element(QStringLiteral("ppDBText72")).setShrinkToFit();

    // The amount columns from left to right. An entry with shown set to false is still created
    // with its captions and sums, but invisibly and without taking up width.
    const struct {
        const char* top;
        const char* bottom;
        const char* source;
        bool shown;
    } amounts[] = {{"GrossWage", "", "GROSSWAGE", true},
                   {"Bonus", "", "BONUS", true},
                   {"Commission", "", "COMMISSIONAMT", true},
                   {"Director Fees", "", "DIRECTORFEE", true},
                   {"Transport", "", "TRANSAMT", true},
                   {"Entertain", "", "ENTERAMT", true},
                   {"Other", "", "OTHERAMT", true},
                   {"Pension", "", "PENSIONAMT", true},
                   {"Gratuity", "", "GRATUITYAMT", true},
                   {"Retired", "Benefit", "RETIREAMT", false},
                   {"Value in", "Kind", "VALUEINKIND", true},
                   {"CPF", " Variance", "VARIANCE", true},
                   {"Gain/Loss", "", "PROFIT", true},
                   {"Item D1 to D9", "Total", "TOTAL", true},
                   {"Employee", "CPF", "CPFEE", true},
                   {"FUND", "", "FUNDAMT", true},
                   {"MOSQ", "", "MOSQ", true},
                   {"NSP", "", "NSPAMT", true}};
    report::Band& detail = r.detail().setHeight(mm(4.0));
    report::Band& companyTotals = byCompany.footer().setHeight(mm(5));
    report::Band& summary = r.summary().setHeight(mm(13.2));
    const QString format = QStringLiteral("0.00");
    const double columnWidth = 15.5;
    // Starts so far in that the last column ends on the printable edge: 284.427 - 17 * 15.5 =
    // 20.927 mm. The 17 is the number of entries with shown set to true, so switching an entry on
    // or off means changing it as well.
    double left = width - 17 * columnWidth;
    for (const auto& a : amounts) {
        const QString column = QString::fromLatin1(a.source);
        const double at = left;
        // Gives each of the captions, fields and sums of a column the same box, 15 mm wide to
        // leave a gap of 0.5 mm to the next one. It returns a pointer so that the caller can go on
        // with widen() or setFormat().
        const auto place = [&](report::Element& e, double top) {
            e.setGeometry(mm(at), mm(top), mm(columnWidth - 0.5), mm(3.2))
                .setFont(Arial, 7)
                .setAlignment(report::Align::Right)
                .setVisible(a.shown);
            return &e;
        };
        // Captions may reach into the column to their left, whose caption is short where this one is long.
        const auto widen = [&](report::Element* e) {
            // Moves the left edge 4 mm out and keeps the right one: (at - 4) + 19 equals at + 15,
            // the right edge of the figures below. It reads the top and height back from the
            // element, so place() has to come first.
            e->setGeometry(mm(at - 4), e->geometry().top(), mm(columnWidth + 3.5), e->geometry().height());
        };
        widen(place(header.addLabel(QStringLiteral("lbl") + column, QString::fromLatin1(a.top)), 18));
        if (*a.bottom)
            widen(place(header.addLabel(QStringLiteral("lbl") + column + QLatin1Char('2'),
                                        QString::fromLatin1(a.bottom)),
                        21.5));
        place(detail.addDataText(QStringLiteral("txt") + column, column), 0.4)->setFormat(format);
        // The third argument ties the sum to the company group and must match the name given to
        // addGroup above. The report sum below has no such argument and belongs to no group.
        place(companyTotals.addSum(QStringLiteral("sumCompany") + column, column, QStringLiteral("ppGroup4")),
              0.8)
            ->setFormat(format);
        place(summary.addSum(QStringLiteral("sumReport") + column, column), 2)->setFormat(format);
        // A hidden column does not move the position on, so RETIREAMT lies at the same place as
        // VALUEINKIND, 20.927 + 9 * 15.5 = 160.427 mm, and leaves no gap in the print.
        if (a.shown)
            left += columnWidth;
    }
    r.pageFooter().setHeight(mm(5.8));
}

// Fills employeeOrdinal_ with one number per row of rows_, rising whenever EMP_NO differs from the
// row before. Rows A, A, B give 1, 1, 2. Rows of one employee have to be adjacent: A, B, A would
// give 1, 2, 3. It must run again after each load of the rows, because the report looks the
// numbers up by row index.
void TFormIR8A::NumberEmployees() {
    employeeOrdinal_.clear();
    int count = 0;
    QString previous;
    for (int row = 0; row < rows_.rowCount(); ++row) {
        const QString emp = rows_.valueAt(row, QStringLiteral("EMP_NO")).toString();
        // The test for row 0 counts a first row with an empty EMP_NO too, which would otherwise
        // equal the initial empty previous and get the number 0.
        if (row == 0 || emp != previous)
            ++count;
        previous = emp;
        employeeOrdinal_.push_back(count);
    }
}
