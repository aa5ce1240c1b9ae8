// The layouts of the Appendix 8B statement (ppReport1) and its error listing (ppReport2).
#include "Appendix8b.h"

#include "Ir8aCellRules.h"
#include "common/Currency.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <string_view>

using report::Align;
using report::mm;

namespace {

const QString Arial = QStringLiteral("Arial");
const QColor Hatch = QColor(128, 128, 128);

// Left edges of the columns (a) to (m), and the right end of the last.
const int ColumnLeft[] = {4233,   22490,  60854,  71173,  87577,  110596, 129911, 150019,
                          173832, 191294, 209550, 227278, 245005, 268817, 286544};
// Column c runs from ColumnLeft[c] to ColumnLeft[c + 1], so the 14 letters and headings need 15
// edges. The three arrays are matched by index alone: 0 is (a), 2 and 3 are (c1) and (c2), 9 is
// (i) and 13 is (m).
const char* const ColumnLetter[] = {"(a)", "(b)", "(c1)", "(c2)", "(d)", "(e)", "(f)",
                                    "(g)", "(h)", "(i)",  "(j)",  "(k)", "(l)", "(m)"};

// The static column headings, one text per column (lines of its own where the form breaks them).
const char* const ColumnHeading[] = {
    "Company Registration Number / UEN",
    "Name of Company  ",
    "Indicate Type of Plan Granted\n1) ESOP        or\n2) ESOW",
    "Date of grant",
    "Date of Exercise of\nESOP or date of\nvesting of ESOW\nPlan (if applicable)\nIf moratorium "
    "(i.e.\nSelling "
    "Restriction) \nis imposed, state\nthe date the\nmoratorium is lifted\nfor the ESOP/ESOW \nPlans.",
    "Exercise Price of ESOP/ or Price Paid / payable per share under ESOW Plans($)",
    "Open Market Value per share as at the date of Grant of ESOP/ ESOW Plan($)",
    "Open Market Value Per share as at the date reflected at column (d) of this form ($)",
    "Number of Shares Acquired",
    "*ERIS (SME)",
    "**ERIS (All Corporations)",
    "***ERIS (Start-ups)",
    "*****Gross Amount Not Qualifying for   Tax Exemption ($)",
    "Gross Amount of gains from ESOP/ESOW Plan ($)",
};

const QString EnDash = QString(QChar(0x2013));

// If the value does not convert to a date by itself, its text is cut to ten characters, the length
// of an ISO date, so that a time behind it does not get in the way. Unreadable text gives an
// invalid date, which the caller prints as blank.
QDate dateOf(const QVariant& v) {
    if (v.toDate().isValid())
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

// Tells which columns do not apply to the section being printed. Section A hatches f, i, j and k;
// B hatches j and k; C hatches i and k; D hatches i and j, so B, C and D each leave open just one
// of the three exemption columns. The answer depends on sectionType_, so the band must have set
// that before its elements ask.
bool Appendix8bReport::Hatched(const QString& column) const {
    const QString& t = sectionType_;
    if (column == QLatin1String("f"))
        return t == QLatin1String("A_ESOP");
    if (column == QLatin1String("i"))
        return t != QLatin1String("B_EESOP");
    if (column == QLatin1String("j"))
        return t == QLatin1String("A_ESOP") || t == QLatin1String("B_EESOP") || t == QLatin1String("D_ERIS");
    if (column == QLatin1String("k"))
        return t != QLatin1String("D_ERIS");
    return false;
}

// Has to run before each print: the layout is built once and keeps the visibility of the last run,
// so a PDF run after a screen run would otherwise still carry the revised caption.
void Appendix8bReport::PrepareStatement(bool pdf) {
    ppReport1.element(QStringLiteral("ppLabelREVISED")).setVisible(!pdf && Switches.CheckBoxRevised);
}

// Places the fixed parts of the form once. Whatever depends on the switches, the section or the
// current row is left to callbacks that read it while printing, so Switches may still change after
// construction and new rows need no new layout.
void Appendix8bReport::BuildStatementLayout() {
    report::PageSetup& page = ppReport1.page();
    // The paper is given upright and turned by the orientation, which makes it 296.863 mm wide.
    // With margins of 5.08 and 2.54 mm at the sides, 289.243 mm remain, enough for the last column
    // edge at 286544 thousandths of a millimetre.
    page.setCustomSize(mm(210.079), mm(296.863));
    page.setOrientation(report::Orientation::Landscape);
    page.setMargins(mm(5.08), mm(2.54), mm(2.54), mm(2.54));
    ppReport1.setDocumentName(QStringLiteral("Report")).setPreviewCaption(QStringLiteral("APPENDIX 8B")).setPreviewZoom(0);
    ppReport1.setMainSource(&rows_);

    // An empty caption marks a label whose text a callback supplies. The element is returned so
    // that the caller can chain that callback or an alignment onto it.
    const auto label = [](report::Band& band, const QString& name, const QString& caption, int left, int top,
                          int width, double points, bool bold = false) -> report::Element& {
        report::Element& e =
            band.addLabel(name, caption).setGeometry(left, top, width).setFont(Arial, points);
        if (bold)
            e.setBold();
        return e;
    };
    // A rule is one edge of a box: a height of 1 with the Top edge gives a horizontal line, a
    // width of 1 with the Left edge a vertical one.
    const auto rule = [](report::Band& band, const QString& name, int left, int top, int width, int height,
                         report::LinePosition position) -> report::Element& {
        return band.addLine(name, position).setGeometry(left, top, width, height).setPenWidth(0.5);
    };

    // Page header.
    report::Band& header = ppReport1.pageHeader().setHeight(16140);
    // The form is headed with the year after the income year: income year 2023 prints 2024.
    label(header, QStringLiteral("ppLabel23"), {}, 13758, 1852, 12435, 14, true)
        .onGetText(
            [this](report::Element&, QString& text) { text = QString::number(context_.IncomeYearNo() + 1); });
    // CheckBox1 turns the same statement into Appendix 8E. The label ppLabelFill below tests it
    // too and then prints the notice for the employee's retention, so the two texts have to change
    // together.
    label(header, QStringLiteral("ppLabel39"), QStringLiteral("Appendix 8B"), 124354, 1852, 32544, 14, true)
        .onGetText([this](report::Element&, QString& text) {
            text = Switches.CheckBox1 ? QStringLiteral("Appendix 8E") : QStringLiteral("Appendix 8B");
        });
    // PrepareStatement finds this element by its name, so the name must stay the same in both
    // places.
    label(header, QStringLiteral("ppLabelREVISED"), QStringLiteral("REVISED COPY"), 209286, 1852, 29369, 9,
          true);
    // The form's box holds hardly the caption, so the number after it printed cut; it is widened into
    // the free space to its right to hold the caption and the widest twelve-character number.
    label(header, QStringLiteral("ppLabelEmpNo"), {}, 33073, 2910, 52000, 8)
        .onGetText([this](report::Element&, QString& text) {
            text = Switches.CheckBoxEmp8B ? QStringLiteral("Employee No : ") + Row("EMP_NO") : QString();
        });
    // The form's boxes of the heading line, its year and the print date are a little narrow for their
    // texts in the metric-compatible fonts; they are widened so that nothing prints cut, the heading
    // keeping its right end.
    label(header, QStringLiteral("ppLabel1"),
          QStringLiteral(
              "DETAILS OF GAIN OR PROFITS FROM EMPLOYEE STOCK OPTIONS(ESOP)/OTHER FORMS OF EMPLOYEE SHARE "
              "OWNERSHIP(ESOW) PLANS FOR THE YEAR ENDED"),
          1858, 7938, 227800, 8, true)
        .setAlignment(Align::Center);
    // Completes the heading to its left, which ends in "YEAR ENDED", and so shows the income year
    // itself, not the following year printed by ppLabel23.
    label(header, QStringLiteral("ppLabel74"), {}, 230717, 7938, 17900, 8, true)
        .setAlignment(Align::Center)
        .onGetText([this](report::Element&, QString& text) {
            text = QStringLiteral(" 31 DEC ") + context_.IncomeYear;
        });
    label(header, QStringLiteral("ppLabelFill"), {}, 5821, 11906, 260351, 7, true)
        .setAlignment(Align::Center)
        .onGetText([this](report::Element&, QString& text) {
            text = Switches.CheckBox1
                       ? QStringLiteral(
                             "The Information printed on this statement is NOT REQUIRED to be reported in "
                             "your tax form.It will be automatically included in your Income Tax notice "
                             "of Assesment. This statement is for your retention.")
                       : QStringLiteral(
                             "Fill in this form and give it to your employee / submit to IRAS by 1 Mar ") +
                             context_.AssessmentYear() +
                             QStringLiteral(". Please read the explanatory notes when completing this form.");
        });

    // A share-record group starts a new page with its own employee heading and totals.
    ppReport1.addGroup(QStringLiteral("GRPID"), QStringLiteral("GRPID")).setNewPage();
    // Groups nest in the order they are added, so a change of GRPID also ends the employee and
    // section groups inside it. An employee with GRPID 1 and 2 is therefore headed and totalled
    // twice, although EMP_NO stays the same.
    report::Group& employee =
        ppReport1.addGroup(QStringLiteral("EMP_NO"), QStringLiteral("EMP_NO")).setNewPage();
    // Sections do not ask for a new page: those of one employee follow each other under the same
    // column headings.
    report::Group& section = ppReport1.addGroup(QStringLiteral("TYPE"), QStringLiteral("TYPE"));

    // Employee header: the heading lines and the column headings (a) to (m).
    report::Band& empHeader = employee.header().setHeight(51065);
    label(empHeader, QStringLiteral("ppLabelTaxRef"), QStringLiteral("Tax Ref.(NRIC/FIN) :"), 3440, 1323,
          26900, 8);
    // Prints the NRIC/FIN, or the income tax number when that field is empty or holds only blanks.
    empHeader.addDataText(QStringLiteral("ppDBText1"), QStringLiteral("NEW_IC"))
        .setGeometry(30427, 1323, 22754)
        .setFont(Arial, 8)
        .setUnderline()
        .onGetText([this](report::Element&, QString& text) {
            if (text.trimmed().isEmpty())
                text = Row("INCOME_TAX_AC_NO");
        });
    label(empHeader, QStringLiteral("ppLabelFullName"),
          QStringLiteral("Full Name of employee as per NRIC/FIN:"), 57000, 1323, 54000, 8);
    empHeader.addDataText(QStringLiteral("ppDBText5"), QStringLiteral("EMP_NAME"))
        .setGeometry(111654, 1323, 74613)
        .setFont(Arial, 8)
        .setUnderline()
        .setShrinkToFit();
    for (const char* hidden : {"NATIONAL_CODE", "DOB", "SEX"})
        empHeader
            .addDataText(QStringLiteral("ppDBText") + QString::fromLatin1(hidden),
                         QString::fromLatin1(hidden))
            .setGeometry(4233, 1323, 10000)
            .setVisible(false);

    // The headings stand between headTop and headBottom. The row of letters follows below, down to
    // the rule at 50800, just inside the band's height of 51065.
    const int headTop = 7000;
    const int headBottom = 45000;
    rule(empHeader, QStringLiteral("ppLineHeadTop"), ColumnLeft[0], headTop - 800,
         ColumnLeft[14] - ColumnLeft[0], 1, report::LinePosition::Top);
    // "Gains from ESOP / ESOW Plans" heads (i) to (m), and the qualifying caption (i) to (k), each in a
    // row of its own over the headings it heads, ruled off below; the column rules start under them.
    const int gainsBottom = headTop + 3000;
    const int qualifyingBottom = headTop + 9700;
    label(empHeader, QStringLiteral("ppLabelGains"), QStringLiteral("Gains from ESOP / ESOW Plans"),
          ColumnLeft[9], headTop, ColumnLeft[14] - ColumnLeft[9], 7, true)
        .setAlignment(Align::Center);
    // Column rules stand 300 to the left of a column's text. This line starts at the rule of (i)
    // and is 300 longer to make up for it, so it still ends at the last edge, 286544.
    rule(empHeader, QStringLiteral("ppLineGains"), ColumnLeft[9] - 300, gainsBottom,
         ColumnLeft[14] - ColumnLeft[9] + 300, 1, report::LinePosition::Top);
    // The caption box runs from 10500 to 16500 and so stays clear of the rule at 16700. It has to
    // wrap within the width of (i) to (k), 53411.
    empHeader
        .addLabel(QStringLiteral("ppLabelQualifying"),
                  QStringLiteral("Gross Amount Qualifing for IncomeTax Exemption under:-    "))
        .setGeometry(ColumnLeft[9], gainsBottom + 500, ColumnLeft[12] - ColumnLeft[9] - 300, 6000)
        .setFont(Arial, 6)
        .setWordWrap()
        .setAlignment(Align::Center);
    // Runs from 190994 to 244705, from the rule left of (i) to the rule left of (l), so that it
    // closes off just the three exemption columns.
    rule(empHeader, QStringLiteral("ppLineQualifying"), ColumnLeft[9] - 300, qualifyingBottom,
         ColumnLeft[12] - ColumnLeft[9], 1, report::LinePosition::Top);
    for (int c = 0; c < 14; ++c) {
        const int left = ColumnLeft[c];
        // Leaves out the last 300 of the column, where the next rule stands: (a) gets 22490 - 4233
        // - 300 = 17957 and ends at 22190, right at the rule of (b).
        const int width = ColumnLeft[c + 1] - left - 300;
        const bool qualifying = c >= 9 && c <= 11;
        const bool gains = c >= 9;
        // The headings start at three heights: (a) to (h) at 7000, (l) and (m) at 10500 under the
        // gains caption, and (i) to (k) at 17000 under the qualifying caption as well.
        const int top = qualifying ? qualifyingBottom + 300 : gains ? gainsBottom + 500 : headTop;
        // Strips the brackets from the letter, so "(c1)" gives the element name ppLabelHeadc1.
        const QString name =
            QStringLiteral("ppLabelHead") + QString::fromLatin1(ColumnLetter[c]).mid(1).chopped(1);
        // The height is worked out from the starting point, so the boxes all end at 44500, 500
        // above the rule over the letters.
        empHeader.addLabel(name, QString::fromLatin1(ColumnHeading[c]))
            .setGeometry(left, top, width, headBottom - top - 500)
            .setFont(Arial, 6)
            .setWordWrap()
            .setAlignment(Align::Center);
        empHeader
            .addLabel(QStringLiteral("ppLabelLetter") +
                          QString::fromLatin1(ColumnLetter[c]).mid(1).chopped(1),
                      QString::fromLatin1(ColumnLetter[c]))
            .setGeometry(left, headBottom + 500, width)
            .setFont(Arial, 7)
            .setAlignment(Align::Center);
        // The rules of (j) and (k) start at the line under the qualifying caption and those of (l)
        // and (m) at the line under the gains caption; started higher, they would cut through the
        // captions that span them. The rule of (i) runs from the top because it borders the whole
        // gains block.
        const int ruleTop = c == 10 || c == 11 ? qualifyingBottom : c >= 12 ? gainsBottom : headTop - 800;
        rule(empHeader, QStringLiteral("ppLineHead") + QString::number(c), left - 300, ruleTop, 1,
             headBottom + 3700 - ruleTop, report::LinePosition::Left);
    }
    // From 6200 with a height of 42500 this rule ends at 48700, level with the column rules, whose
    // height is counted from their own start.
    rule(empHeader, QStringLiteral("ppLineHeadEnd"), ColumnLeft[14], headTop - 800, 1,
         headBottom + 4500 - headTop, report::LinePosition::Left);
    rule(empHeader, QStringLiteral("ppLineLetters"), ColumnLeft[0], headBottom,
         ColumnLeft[14] - ColumnLeft[0], 1, report::LinePosition::Top);
    rule(empHeader, QStringLiteral("ppLineHeadBottom"), ColumnLeft[0], 50800, ColumnLeft[14] - ColumnLeft[0],
         1, report::LinePosition::Top);

    // Section header: title, formula captions, hatching.
    report::Band& sectionHeader = section.header().setHeight(4498);
    // The title, the formulas and the hatching of this band all go by sectionType_, so it must be
    // set before they print; otherwise they would show the section before.
    sectionHeader.onBeforePrint([this](report::Band&) { sectionType_ = Row("TYPE"); });
    label(sectionHeader, QStringLiteral("ppLabel21"), {}, 4233, 0, 185209, 10, true)
        .onGetText([this](report::Element&, QString& text) {
            const QString& t = sectionType_;
            if (t == QLatin1String("A_ESOP"))
                text = QStringLiteral("SECTION A: EMPLOYEE EQUITY-BASED REMUNERATION (EEBR) SCHEME");
            else if (t == QLatin1String("B_EESOP"))
                text = QStringLiteral("SECTION B: EQUITY REMUNERATION INCENTIVE SCHEME (ERIS) SMEs");
            else if (t == QLatin1String("C_CSOP"))
                text =
                    QStringLiteral("SECTION C: EQUITY REMUNERATION INCENTIVE SCHEME (ERIS) ALL CORPORATION");
            else if (t == QLatin1String("D_ERIS"))
                text = QStringLiteral("SECTION D: EQUITY REMUNERATION INCENTIVE SCHEME (ERIS) START-UPs");
            else
                text.clear();
        });
    // Makes the callback that writes a column's formula for the current section. In section D, (k)
    // reads "(k)=(g-f)xh", (l) reads "(l)=(f-e)xh" and (m) reads "(m)=(k)+(l)", while (i) and (j)
    // stay blank; in section A, (m) is just (l). These are captions only: the amounts are printed
    // as APPD8B holds them, and a changed formula here changes no figure.
    const auto formula = [this](const QString& column) {
        return [this, column](report::Element&, QString& text) {
            const QString& t = sectionType_;
            const bool a = t == QLatin1String("A_ESOP");
            if (!a && t != QLatin1String("B_EESOP") && t != QLatin1String("C_CSOP") &&
                t != QLatin1String("D_ERIS")) {
                text.clear();
                return;
            }
            // The exemption column that (m) adds to (l). Only the four known sections get this
            // far, so the last case means C or A, and A does not use the value.
            const QString source = t == QLatin1String("B_EESOP")  ? QStringLiteral("i")
                                   : t == QLatin1String("D_ERIS") ? QStringLiteral("k")
                                                                  : QStringLiteral("j");
            if (column == QLatin1String("i") || column == QLatin1String("j"))
                text = Hatched(column) ? QString() : QStringLiteral("(%1)=(g-f)xh").arg(column);
            else if (column == QLatin1String("k"))
                text = Hatched(column) ? QString() : QStringLiteral("(k)=(g-f)xh");
            else if (column == QLatin1String("l"))
                text = a ? QStringLiteral("(l)=(g-e)xh") : QStringLiteral("(l)=(f-e)xh");
            else
                text = a ? QStringLiteral("(m)=(l)") : QStringLiteral("(m)=(%1)+(l)").arg(source);
        };
    };
    // These positions are set by hand and do not all equal the column edges: (k) starts at 226748
    // against an edge of 227278, (l) at 245798 against 245005. Moving a column means changing this
    // table, the detail fields, the sums and the hatching as well as ColumnLeft.
    const struct {
        const char* name;
        const char* column;
        int left;
        int width;
    } formulas[] = {{"ppLabelC1", "i", 191294, 17900},
                    {"ppLabelC2", "j", 209550, 17400},
                    {"ppLabelC6", "k", 226748, 18000},
                    {"ppLabelC3", "l", 245798, 22700},
                    {"ppLabelC4", "m", 268817, 17727}};
    // The names are C strings, so the comparison goes through string_view; a plain == would
    // compare addresses. The caption given to (k) is only a starting text, which its callback
    // replaces when the band prints.
    for (const auto& f : formulas)
        label(sectionHeader, QString::fromLatin1(f.name),
              f.name == std::string_view("ppLabelC6") ? QStringLiteral("(k)=(g-f)xh") : QString(), f.left, 0,
              f.width, 8)
            .onGetText(formula(QString::fromLatin1(f.column)));

    // The hatching of a column over a band: shown while the section hatches the column.
    const auto hatch = [this](report::Band& band, const QString& name, const QString& column, int left,
                              int width) {
        // Takes the band's height at the time of the call, so the height must be set before the
        // hatching is added.
        band.addShape(name)
            .setGeometry(left, 0, width, band.height())
            .setPenColor(Hatch)
            .setFill(Hatch, Qt::DiagCrossPattern)
            .onBeforePrint([this, column](report::Element& e) { e.setVisible(Hatched(column)); });
    };
    // The widths reach from one column edge to the next, for (i) 209550 - 191294 = 18256, so the
    // hatching fills the whole column and not only the narrower text box.
    hatch(sectionHeader, QStringLiteral("ppShapeLERIS1"), QStringLiteral("i"), 191294, 18256);
    hatch(sectionHeader, QStringLiteral("ppShapeLERISCOPR1"), QStringLiteral("j"), 209550, 17728);
    hatch(sectionHeader, QStringLiteral("ppShapeLERIST1"), QStringLiteral("k"), 227278, 17727);

    // Detail: one line per share record.
    report::Band& detail = ppReport1.detail().setHeight(4233);
    // Each band that depends on the section sets sectionType_ itself, so none of them relies on
    // which band was printed before it.
    detail.onBeforePrint([this](report::Band&) { sectionType_ = Row("TYPE"); });
    // True for a row whose number of shares is zero. The duplicate check leaves such rows out as
    // well.
    const auto noShares = [this] {
        return Currency::fromVariant(rows_.value(QStringLiteral("NUM_SHARE_ACQ"))).isZero();
    };
    // Numbers and dates are the usual case, so a field is aligned right unless told otherwise;
    // without a format the value prints in its default form.
    const auto field = [&detail](const char* name, const char* column, int left, int width,
                                 const QString& format = {}, bool right = true) -> report::Element& {
        report::Element& e = detail.addDataText(QString::fromLatin1(name), QString::fromLatin1(column))
                                 .setGeometry(left, 265, width)
                                 .setFont(Arial, 7)
                                 .setFormat(format);
        if (right)
            e.setAlignment(Align::Right);
        return e;
    };
    // Wraps a test into a callback that clears the text. The test runs again for each printed row,
    // since neither the row nor the section is known while the layout is being built.
    const auto blankWhen = [](std::function<bool()> blank) {
        return [blank](report::Element&, QString& text) {
            if (blank())
                text.clear();
        };
    };
    // A row without shares keeps its amounts but shows neither the company's registration number
    // nor its name.
    field("ppDBText7", "RCB_NO", 4233, 17463, {}, false).onGetText(blankWhen(noShares));
    // A long company name is printed in smaller type rather than cut: the row keeps its rules.
    field("ppDBText18", "COMPY_NAME", 22490, 36248, {}, false).setShrinkToFit().onGetText(blankWhen(noShares));
    field("ppDBText3", "SHARE_TYPE", 60854, 7938);
    // DATE_SOG and MKT_VAL_SOG belong to the grant, columns (c2) and (f); DATE_ESO and MKT_VAL_ESO
    // belong to the exercise or vesting, columns (d) and (g). The field names are easy to swap.
    field("ppDBText8", "DATE_SOG", 71173, 14817);
    field("ppDBText9", "DATE_ESO", 87577, 19050);
    field("ppDBText10", "PRICE_SO", 110596, 16404, QStringLiteral("#,##0.00000"));
    // Section A hatches this column, so a stored value is blanked there to keep figures from
    // showing through the hatching.
    field("ppDBText11", "MKT_VAL_SOG", 129911, 18521, QStringLiteral("#,##0.0000"))
        .onGetText(blankWhen([this] { return Hatched(QStringLiteral("f")); }));
    field("ppDBText12", "MKT_VAL_ESO", 150019, 22490, QStringLiteral("#,##0.00000"));
    field("ppDBText13", "NUM_SHARE_ACQ", 173832, 15875, QStringLiteral("#,##0.00"));
    // The three exemption amounts follow the sections: EESOP prints in (i) for section B, CSOP in
    // (j) for section C and ERIS in (k) for section D. In the other sections the column is blank
    // even if the row holds an amount.
    field("ppDBText14", "EESOP", 191294, 16669, QStringLiteral("##,##0.00")).onGetText(blankWhen([this] {
        return Hatched(QStringLiteral("i"));
    }));
    field("ppDBText15", "CSOP", 209550, 15875, QStringLiteral("##,##0.00")).onGetText(blankWhen([this] {
        return Hatched(QStringLiteral("j"));
    }));
    field("ppDBText19", "ERIS", 227278, 15875, QStringLiteral("##,##0.00")).onGetText(blankWhen([this] {
        return Hatched(QStringLiteral("k"));
    }));
    field("ppDBText16", "GROSS_NQTE", 245005, 21960, QStringLiteral("#,##0.00"));
    // Column (m) ends short of the frame's right rule, so its amounts keep clear of it.
    field("ppDBText17", "GROSS_SOG", 268817, 16827, QStringLiteral("#,##0.00"));
    // Column (f) is hatched only in the detail lines; the section header and footer have no
    // hatching for it.
    hatch(detail, QStringLiteral("ppShapeSECTA"), QStringLiteral("f"), 129911, 19844);
    hatch(detail, QStringLiteral("ppShapeLERIS2"), QStringLiteral("i"), 191294, 18256);
    hatch(detail, QStringLiteral("ppShapeLERISCOPR2"), QStringLiteral("j"), 209550, 17728);
    hatch(detail, QStringLiteral("ppShapeLERIST2"), QStringLiteral("k"), 227278, 17727);
    // Draws the 15 edges except number 10, which gets a callback of its own further down.
    for (int c = 0; c <= 14; ++c)
        if (c != 10)
            rule(detail, QStringLiteral("ppLineCol") + QString::number(c), ColumnLeft[c] - 300, 0, 1, 4233,
                 report::LinePosition::Left);
    // The rule between (i) and (j) goes where section A hatches both.
    rule(detail, QStringLiteral("ppLine21"), ColumnLeft[10] - 300, 0, 1, 4233, report::LinePosition::Left)
        .onBeforePrint([this](report::Element& e) { e.setVisible(sectionType_ != QLatin1String("A_ESOP")); });

    // Section footer: the totals of the section.
    report::Band& sectionFooter = section.footer().setHeight(5027);
    // Reads the section from the current row, so this relies on the data source still standing on
    // a row of the section that ends when its footer prints.
    sectionFooter.onBeforePrint([this](report::Band&) { sectionType_ = Row("TYPE"); });
    // The numbers (I) to (IV) are the ones that the section E line of the employee footer adds up,
    // so the two texts must agree.
    label(sectionFooter, QStringLiteral("ppLabel22"), {}, 3440, 265, 185209, 7, true)
        .onGetText([this](report::Element&, QString& text) {
            const QString& t = sectionType_;
            text = t == QLatin1String("A_ESOP")
                       ? QStringLiteral("(I)   TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION A ")
                   : t == QLatin1String("B_EESOP")
                       ? QStringLiteral("(II)  TOTAL OF GROSS ESOP/ESOW IN SECTION B ")
                   : t == QLatin1String("C_CSOP")
                       ? QStringLiteral("(III) TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION C ")
                       : QStringLiteral("(IV) TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION D ");
        });
    // An empty column letter marks a total that is printed in all sections; the other three are
    // blanked where their column is hatched.
    const struct {
        const char* name;
        const char* field;
        const char* column;
        int left;
        int width;
    } sums[] = {{"ppDBCalc1", "EESOP", "i", 191294, 16669},
                {"ppDBCalc2", "CSOP", "j", 209550, 15875},
                {"ppDBCalc6", "ERIS", "k", 227278, 15875},
                {"ppDBCalc3", "GROSS_NQTE", "", 245534, 21431},
                {"ppDBCalc4", "GROSS_SOG", "", 268817, 16827}};
    // The last argument of addSum names the group the sum belongs to, so these totals start again
    // with each TYPE.
    for (const auto& s : sums) {
        report::Element& e =
            sectionFooter
                .addSum(QString::fromLatin1(s.name), QString::fromLatin1(s.field), QStringLiteral("TYPE"))
                .setGeometry(s.left, 265, s.width)
                .setFont(Arial, 7)
                .setBold()
                .setAlignment(Align::Right)
                .setFormat(QStringLiteral("#,##0.00"));
        const QString column = QString::fromLatin1(s.column);
        if (!column.isEmpty())
            e.onGetText(blankWhen([this, column] { return Hatched(column); }));
    }
    hatch(sectionFooter, QStringLiteral("ppShapeLERIS3"), QStringLiteral("i"), 191294, 18256);
    hatch(sectionFooter, QStringLiteral("ppShapeLERISCOPR3"), QStringLiteral("j"), 209550, 17728);
    hatch(sectionFooter, QStringLiteral("ppShapeLERIST3"), QStringLiteral("k"), 227278, 17727);
    rule(sectionFooter, QStringLiteral("ppLineSectionTop"), ColumnLeft[0], 0, ColumnLeft[14] - ColumnLeft[0],
         1, report::LinePosition::Top);
    rule(sectionFooter, QStringLiteral("ppLineSectionBottom"), ColumnLeft[0], 4500,
         ColumnLeft[14] - ColumnLeft[0], 1, report::LinePosition::Top);
    // Only the amount columns get rules here. The total's caption runs across (a) to (h) and ends
    // at 188649, short of the first rule at 190994, and further rules would cut through it. Edge
    // 10 follows below with its own condition.
    for (int c : {9, 11, 12, 13, 14})
        rule(sectionFooter, QStringLiteral("ppLineSum") + QString::number(c), ColumnLeft[c] - 300, 0, 1, 4500,
             report::LinePosition::Left);
    rule(sectionFooter, QStringLiteral("ppLine55"), ColumnLeft[10] - 300, 0, 1, 4500,
         report::LinePosition::Left)
        .onBeforePrint([this](report::Element& e) { e.setVisible(sectionType_ != QLatin1String("A_ESOP")); });

    // Employee footer: section E, the notes and the declaration.
    report::Band& empFooter = employee.footer().setHeight(43656);
    label(empFooter, QStringLiteral("ppLabelSectionE"),
          QStringLiteral(
              "SECTION E : TOTAL GROSS AMOUNT OF ESOP/ESW GAINS(I+ II + III + IV)   (THIS AMOUNT IS TO BE "
              "REFLECTED IN ITEM d(8) OF FORM IR8A)"),
          3440, 794, 200000, 8, true);
    // Summed over EMP_NO instead of TYPE, so it adds up the employee's sections: totals of 100.00
    // in A and 250.00 in B give 350.00.
    empFooter.addSum(QStringLiteral("ppDBCalc5"), QStringLiteral("GROSS_SOG"), QStringLiteral("EMP_NO"))
        .setGeometry(268023, 794, 17627)
        .setFont(Arial, 8)
        .setBold()
        .setAlignment(Align::Right)
        .setFormat(QStringLiteral("#,##0.00"));
    rule(empFooter, QStringLiteral("ppLineSectionE"), ColumnLeft[0], 4600, ColumnLeft[14] - ColumnLeft[0], 1,
         report::LinePosition::Top);
    // An entry is one printed line, not one note: the second and fourth entries continue the one
    // before them, so their order matters.
    const QString notes[] = {
        QStringLiteral("*ERIS (SMEs) ") + EnDash +
            QStringLiteral(
                " This is only applicable to gains derived from the exercise of ESOP granted on or after 1 "
                "June 2000 and on or before 31 Dec 2013/restricted ESOW granted on or after 1 Jan 2002 and "
                "on or before 31 Dec 2013 by a qualifying company "),
        QStringLiteral("under the ERIS (SMEs)#"),
        QStringLiteral("** ERIS (All CORPORATIONs) ") + EnDash +
            QStringLiteral(
                " This is only applicable to gains derived from the exercise of ESOP granted on or after 1 "
                "April 2001 and on or before 31 Dec 2013/restricted ESOW granted on or after 1 Jan 2002 and "
                "on or before 31 Dec 2013 "),
        QStringLiteral("by a qualifying company under the ERIS (ALL CORPORATIONS)#"),
        QStringLiteral(
            "*** ERIS (START-UPs) - This is only applicable to gains derived from the exercise of ESOP / "
            "restricted ESOW granted on or after 16 Feb 2008 to 15 Feb 2013 and within 3 years' of the "
            "qualifting company incorporation.#"),
        QStringLiteral("**** Including any amount of discount enjoyed by an employee on ESOP / ESOW Plan.#"),
        QStringLiteral("#See Explanatory Note 4 of Appendix 8B"),
    };
    // The count must match the entries above. The seventh line starts at 5300 + 6 x 2400 = 19700,
    // which leaves room before the declaration at 22400; an eighth would start at 22100 and run
    // into it.
    for (int n = 0; n < 7; ++n)
        label(empFooter, QStringLiteral("ppLabelNote") + QString::number(n + 1), notes[n], 4233,
              5300 + n * 2400, 282000, 6);
    label(empFooter, QStringLiteral("ppLabelDeclaration"), QStringLiteral("DECLARATION"), 4233, 22400, 40000,
          8, true);
    label(
        empFooter, QStringLiteral("ppLabelCertify"),
        QStringLiteral(
            "We certify that on the date of grant of ESOP / ESOW plan, all the conditions (with reference to "
            "each respective scheme) stated in paragraphs 4 & 5 of the Explanatory Notes for Completion of "
            "Appendix 8B were met."),
        4233, 26000, 282000, 7);
    label(empFooter, QStringLiteral("ppLabelCoRegCaption"), QStringLiteral("Company Registration No. : "),
          4233, 30163, 43000, 8);
    label(empFooter, QStringLiteral("ppLabelEmployerCaption"), QStringLiteral("Name of Employer : "), 82000,
          30163, 28500, 8);
    label(empFooter, QStringLiteral("ppLabelIncorporationCaption"),
          QStringLiteral("Date of Incorporation ( For ERIS (Start-ups only)) :"), 186000, 30163, 70500, 8);
    label(empFooter, QStringLiteral("ppLabelAuthorisedCaption"),
          QStringLiteral("Name of authorised person making the declaration : "), 4233, 34660, 79000, 8);
    label(empFooter, QStringLiteral("ppLabelSignatureCaption"), QStringLiteral("Signature :"), 112500, 34660,
          17000, 8);
    label(empFooter, QStringLiteral("ppLabelDesignationCaption"), QStringLiteral("Designation :"), 149000,
          34660, 20500, 8);
    label(empFooter, QStringLiteral("ppLabelTelCaption"), QStringLiteral("Tel :"), 221500, 34660, 8000, 8);
    label(empFooter, QStringLiteral("ppLabelDateCaption"), QStringLiteral("Date : "), 251500, 34660, 10800,
          8);
    // The lookup in a QVariantMap is case-sensitive, and the constructor's query spells co_reg and
    // company in lower case, so this relies on the map holding upper-case names. The captured
    // names are plain pointers, which is fine for the string literals passed here.
    const auto companyText = [this](const char* selectedField, const char* field) {
        return [this, selectedField, field](report::Element&, QString& text) {
            text = context_.MultiCompany && !selected_.isEmpty()
                       ? selected_.value(QString::fromLatin1(selectedField)).toString()
                       : company_.value(QString::fromLatin1(field)).toString();
        };
    };
    label(empFooter, QStringLiteral("ppLabel32"), {}, 48419, 30163, 32808, 8)
        .onGetText(companyText("CO_REG", "CO_REG"));
    label(empFooter, QStringLiteral("ppLabel33"), {}, 111125, 30163, 73290, 8)
        .onGetText(companyText("COMPANY", "COMPANY"));
    // A date in 1899 or earlier counts as not filled in and leaves the box blank, as an invalid
    // one does.
    label(empFooter, QStringLiteral("ppLabel54"), {}, 256911, 30163, 22490, 8, true)
        .onGetText([this](report::Element&, QString& text) {
            const QDate d = dateOf(parameter_.value(QStringLiteral("ERIS_DATE")));
            text = d.isValid() && d.year() > 1899 ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        });
    // A field missing from the map yields an empty text, so the form then prints with a blank to
    // fill in by hand.
    label(empFooter, QStringLiteral("ppLabel34"), {}, 83820, 34660, 27940, 8)
        .onGetText([this](report::Element&, QString& text) {
            text = parameter_.value(QStringLiteral("AUTHORISED_PERSON")).toString();
        });
    label(empFooter, QStringLiteral("ppLabel35"), {}, 169863, 34661, 51329, 8)
        .onGetText([this](report::Element&, QString& text) {
            text = parameter_.value(QStringLiteral("DESIGNATION")).toString();
        });
    label(empFooter, QStringLiteral("ppLabel36"), {}, 229659, 34661, 21167, 8)
        .onGetText([this](report::Element&, QString& text) {
            text = company_.value(QStringLiteral("CTEL_NO")).toString();
        });
    // Despite its name this is an ordinary label. Its date comes from the context's print date and
    // not from the report's own print date, which the error listing uses.
    label(empFooter, QStringLiteral("ppSystemVariable1"), {}, 262467, 34661, 14023, 8)
        .onGetText(
            [this](report::Element&, QString& text) { text = ir8a::DeclarationDate(context_.PrintDate); });
    // Drawn as the lower edge of a box, at 34660 + 3800 = 38460, to leave height for a signature.
    // It starts where the caption's box ends, at 129500, and stops 500 before "Designation :".
    rule(empFooter, QStringLiteral("ppLineSignature"), 129500, 34660, 19000, 3800,
         report::LinePosition::Bottom);
    // With an assessment year of 2024 this reads "App8B (1/2024)".
    label(empFooter, QStringLiteral("ppLabel53"), {}, 7144, 39952, 20902, 8)
        .onGetText([this](report::Element&, QString& text) {
            text = QStringLiteral("App8B (1/") + context_.AssessmentYear() + QLatin1Char(')');
        });
    label(empFooter, QStringLiteral("ppLabelPenalty"),
          QStringLiteral("There are penalties for failing to give a return or furnishing an incorrect or "
                         "late return.    "),
          60000, 39952, 160000, 8, true);
}

// Prints from errors_, which LoadErrorLog fills, and so leaves the statement's rows and layout
// untouched. Like the statement it is built once and shows whatever the source holds when it is
// previewed.
void Appendix8bReport::BuildErrorListing() {
    ppReport2.page().setPaper(report::Paper::A4, report::Orientation::Landscape).setMargins(mm(6.35));
    ppReport2.setDocumentName(QStringLiteral("A8B ERROR LISTING"))
        .setPreviewCaption(QStringLiteral("A8B ERROR LISTING"))
        .setPreviewZoom(0);
    ppReport2.setMainSource(&errors_);
    report::Band& header = ppReport2.pageHeader().setHeight(mm(12));
    header.addLabel(QStringLiteral("ppLabel1"), QStringLiteral("A8B ERROR LISTING"))
        .setGeometry(0, mm(2), mm(80))
        .setFont(Arial, 10)
        .setUnderline();
    header.addLabel(QStringLiteral("ppLabel2"), QStringLiteral("Date :"))
        .setGeometry(mm(220), mm(2), mm(12))
        .setFont(Arial, 10);
    header.addSystemVariable(QStringLiteral("ppSystemVariable1"), report::SystemVariableKind::PrintDate)
        .setGeometry(mm(233), mm(2), mm(30))
        .setFont(Arial, 10);
    // The 5 mm suit a message of one line; the memo may stretch, so that a longer message is not
    // cut.
    ppReport2.detail()
        .setHeight(mm(5))
        .addMemo(QStringLiteral("ppDBMemo1"), QStringLiteral("MSG"))
        .setGeometry(0, 0, mm(270))
        .setFont(Arial, 10)
        .setStretch();
}
