// The layout of Form IR8S (ppReport1): the government form's frame and texts, and the data elements
// at the form's positions with their cell handlers.
#include "FormIR8SRB.h"
#include "Ir8aCellRules.h"

#include "shell/WorkingContext.h"

#include <functional>

using report::mm;

namespace {

// Used as both fill and pen of the heading bars, so no outline of another colour shows around
// them. QColor is built at run time, unlike the plain int tables below.
const QColor Bar(128, 128, 128);

// Section A: columns' left edges and widths, rows' tops (January to December, then the total).
const int ColumnLeft[] = {19050, 48419, 78317, 107950, 138642, 170392};
// The cells are right-aligned, so left edge plus width fixes where the figures line up. For the
// first column 19050 + 19050 = 38100, short of the vertical rule at 47000. Change both arrays
// together.
const int ColumnWidth[] = {19050, 20373, 20108, 21167, 21696, 20638};
// Thirteen tops, about 5027 apart for the months. The last step is wider to let the total rule
// through: December ends at 144992 + 3704 = 148696, the rule is at 149700 and the total starts at
// 150284.
const int RowTop[] = {89694,  94721,  99748,  104775, 109802, 114829, 119856,
                      124884, 129911, 134938, 139965, 144992, 150284};
// In thousandths of a millimetre, like the other plain integers here. It must stay below the month
// spacing of about 5027, or neighbouring rows would overlap.
const int CellHeight = 3704;

// Section C: rows' tops and the nine columns.
const int RefundTop[] = {211138, 215900, 220663};
// Tops for the employer contribution column alone: its first two rows sit about 0.26 mm higher
// than the other columns (210873 against 211138), and the third is level with them.
const int RefundContErTop[] = {210873, 215636, 220663};

} // namespace

// Places fixed texts directly and leaves the changing ones to handlers. The handlers capture this
// and read the form's members when a page prints, so the layout can be built before data is
// loaded, but the form must stay alive at the same address while ppReport1 is in use.
void TFormIR8SRB::BuildLayout() {
    report::PageSetup& page = ppReport1.page();
    page.setCustomSize(mm(210.079), mm(297.127));
    // The side margins leave 210.079 - 5.08 - 2.54 = 202.459 mm across, which is what bounds
    // fullWidth below.
    page.setMargins(mm(5.08), mm(2.54), mm(2.54), mm(2.54));
    ppReport1.setDocumentName(QStringLiteral("IR8S"))
        .setPreviewCaption(QStringLiteral("IR8S Report"))
        .setPreviewZoom(100);
    ppReport1.setPrinterName(QString());
    // The detail band repeats for each row of rows_, and the particulars handlers read the row it
    // stands on, so one row means one employee's form.
    ppReport1.setMainSource(&rows_);
    ppReport1.pageHeader().setHeight(mm(2.91));
    ppReport1.pageFooter().setHeight(0);
    // The height gives one form per page: 297.127 less the two 2.54 margins and the 2.91 header
    // leaves 289.137 mm, enough for one band of 284.163 but not for two. Elements must end within
    // the band.
    report::Band& band = ppReport1.detail().setHeight(mm(284.163));
    // Runs ahead of the band's elements so that the page's members (cells_, sectionC_, pageIrdx_,
    // pageSectionB_) belong to the current employee when the text handlers below read them.
    band.onBeforePrint([this](report::Band&) { ppDetailBand2BeforePrint(); });

    // 202 mm in thousandths, just inside the 202.459 mm between the margins.
    const int fullWidth = 202000;
    // The helpers hold band by reference and serve only during this method. Geometry is relative
    // to the band, and the element is returned so that fill, pen or alignment can be chained.
    const auto shape = [&band](const QString& name, int left, int top, int width,
                               int height) -> report::Element& {
        return band.addShape(name).setGeometry(left, top, width, height);
    };
    // A rule is one edge of a thin box: callers pass Top with a height of 300 for horizontal rules
    // and Left with a width of 300 for vertical ones, and the other dimension gives the length.
    const auto line = [&band](const QString& name, int left, int top, int width, int height,
                              report::LinePosition position) {
        band.addLine(name, position).setGeometry(left, top, width, height);
    };
    // No height is passed, so callers keep captions apart by their tops alone. Bold is set only on
    // request, after the font.
    const auto label = [&band](const QString& name, const QString& caption, int left, int top, int width,
                               double points = 8, bool bold = false) -> report::Element& {
        report::Element& e = band.addLabel(name, caption)
                                 .setGeometry(left, top, width)
                                 .setFont(QStringLiteral("Arial"), points);
        if (bold)
            e.setBold();
        return e;
    };
    // The bar's name is "shp" put before the label's, so one name yields two distinct elements.
    // The text is inset by 1000 and lowered by 300: a bar at 62500 has its caption at 62800.
    const auto whiteOnGrey = [&](const QString& name, const QString& caption, int top, int height) {
        shape(QStringLiteral("shp") + name, 0, top, fullWidth, height).setFill(Bar).setPenColor(Bar);
        label(name, caption, 1000, top + 300, fullWidth - 2000, 8, true).setTextColor(Qt::white);
    };

    // Title block.
    label(QStringLiteral("lblFormTitle"), QStringLiteral("FORM IR8S"), 0, 0, fullWidth, 18, true)
        .setAlignment(report::Align::Center);
    // Starts without a caption; its fixed name is the handle for setting one through
    // ppReport1.element. It shares the top line with the centred title, and auto-size lets it take
    // the width of the text it is given.
    label(QStringLiteral("ppLabel95"), QString(), 2117, 0, 13758, 18, true).setAutoSize();
    // The bar runs from 8500 to 16700 and carries the two white lines at 9000 and 12700, which
    // also start blank. White text moved outside it would not show on the paper.
    shape(QStringLiteral("shpTitle"), 0, 8500, fullWidth, 8200).setFill(Bar).setPenColor(Bar);
    label(QStringLiteral("ppLabel96"), QString(), 1000, 9000, fullWidth - 2000, 8, true)
        .setTextColor(Qt::white)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("ppLabel98"), QString(), 1000, 12700, fullWidth - 2000, 8, true)
        .setTextColor(Qt::white)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblInstruction1"),
          QStringLiteral(
              "This Form will take about 10 minutes to complete. Please get ready the employee's personal "
              "particulars, details of his/her"),
          1000, 17500, fullWidth - 2000, 8, true);
    label(QStringLiteral("lblInstruction2"),
          QStringLiteral(
              "employment income and CPF contributions in respect of Singapore employement. Please read the "
              "explanatory notes when"),
          1000, 20900, fullWidth - 2000, 8, true);
    label(QStringLiteral("lblInstruction3"), QStringLiteral("completing this form."), 1000, 24300,
          fullWidth - 2000, 8, true);

    // Particulars box.
    shape(QStringLiteral("shpParticulars"), 0, 29500, fullWidth, 32000);
    // Splits the box, which ends at 61500, into the name and identity row above and the employer
    // reference and dates row below.
    line(QStringLiteral("lnParticulars"), 0, 43000, fullWidth, 300, report::LinePosition::Top);
    label(QStringLiteral("lblName"), QStringLiteral("FULL NAME OF EMPLOYEE AS  PER NRIC/FIN"), 3175, 30163,
          80000);
    label(QStringLiteral("lblDob"), QStringLiteral("DATE OF BIRTH"), 95250, 30163, 22000);
    label(QStringLiteral("lblTaxRef"), QStringLiteral("TAX REF. NO."), 124700, 30163, 20500);
    label(QStringLiteral("ppLabelNRIC"), QStringLiteral("*NRIC "), 145257, 30163, 7938).setAutoSize();
    label(QStringLiteral("lblSlash"), QStringLiteral("/"), 153400, 30163, 2500);
    label(QStringLiteral("ppLabelFIN"), QStringLiteral("FIN (Foreign Identification no.)"), 156369, 30163,
          45000);
    // One handler sets both captions, so exactly one is struck out. It sets both states on each
    // page, since a strike-out left from the previous employee would otherwise carry over.
    ppReport1.element(QStringLiteral("ppLabelNRIC")).onBeforePrint([this](report::Element&) {
        // With an NRIC in NEW_IC the FIN caption is struck out; with anything else Ir8sIsNric
        // rejects, the NRIC caption is.
        const bool nric = Ir8sIsNric(RowText("NEW_IC"));
        ppReport1.element(QStringLiteral("ppLabelNRIC")).setStrikeOut(!nric);
        ppReport1.element(QStringLiteral("ppLabelFIN")).setStrikeOut(nric);
    });
    // Two caption lines over the reference number in its box: in the smaller type, they keep apart.
    label(QStringLiteral("lblEmployerRef"), QStringLiteral("EMPLOYER'S TAX  REF. NO."), 3175, 43800, 39000, 7);
    label(QStringLiteral("lblEmployerUen"), QStringLiteral(" / UEN"), 3175, 46300, 36000, 7);
    label(QStringLiteral("lblCommenced"),
          QStringLiteral("If employment commenced and/or ceased during the year, state:"), 42598, 43800,
          82000);
    label(QStringLiteral("lblCommencement"), QStringLiteral("DATE OF COMMENCEMENT"), 42598, 50000, 40000);
    label(QStringLiteral("lblCessation"), QStringLiteral("DATE OF *CESSATION / "), 87048, 50000, 36000);
    label(QStringLiteral("lblOverseas"), QStringLiteral("OVERSEAS POSTING"), 87048, 53000, 36000);
    label(QStringLiteral("lblPrGranted1"), QStringLiteral("DATE OF S'PORE PR"), 126736, 43800, 34000);
    label(QStringLiteral("lblPrGranted2"), QStringLiteral("STATUS GRANTED(IF"), 126736, 46500, 34000);
    label(QStringLiteral("lblPrGranted3"), QStringLiteral("GRANTED ON / AFTER"), 126736, 49200, 34000);
    // The fourth line of this caption is blank here and is addressed by its name when its text is
    // set.
    label(QStringLiteral("lblPrGranted4"), QString(), 126736, 51900, 34000);
    label(QStringLiteral("lblRenounce1"), QStringLiteral("DATE OF"), 162984, 43800, 38000);
    label(QStringLiteral("lblRenounce2"), QStringLiteral("RENUNCIATION OF"), 162984, 46500, 38000);
    label(QStringLiteral("lblRenounce3"), QStringLiteral("S'PORE PR"), 162984, 49200, 38000);

    // Section A frame: heading bar, column headings, grid.
    whiteOnGrey(
        QStringLiteral("lblSectionA"),
        QStringLiteral(
            "SECTION A :     Details of monthly wages and actual contributions (See Explanatory Note 4)"),
        62500, 4200);
    // The frame ends at 67000 + 87300 = 154300. The total row ends at 150284 + 3704 = 153988, so
    // it just fits, and the column rules below are sized to the same bottom edge.
    shape(QStringLiteral("shpSectionA"), 0, 67000, fullWidth, 87300);
    label(QStringLiteral("lblMth"), QStringLiteral("MTH"), 3175, 76000, 12000);
    label(QStringLiteral("lblOw1"), QStringLiteral("ORDINARY WAGES"), 17000, 74000, 28000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblOw2"), QStringLiteral("(OW)"), 17000, 77500, 28000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblOwCpf"), QStringLiteral("CPF CONTRIBUTION"), 48000, 70000, 58000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblOwEr"), QStringLiteral("EMPLOYER"), 48000, 79000, 28000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblOwEe"), QStringLiteral("EMPLOYEE"), 77500, 79000, 28000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblAw1"), QStringLiteral("ADDITIONAL WAGES"), 106000, 74000, 30000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblAw2"), QStringLiteral("(AW)"), 106000, 77500, 30000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblAwCpf"), QStringLiteral("CPF CONTRIBUTION"), 137000, 70000, 64000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblAwEr"), QStringLiteral("EMPLOYER"), 137000, 79000, 31000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblAwEe"), QStringLiteral("EMPLOYEE"), 169000, 79000, 32000)
        .setAlignment(report::Align::Center);
    line(QStringLiteral("lnAHeadings"), 0, 88600, fullWidth, 300, report::LinePosition::Top);
    line(QStringLiteral("lnATotal"), 0, 149700, fullWidth, 300, report::LinePosition::Top);
    line(QStringLiteral("lnCpfOw"), 48000, 76500, 58000, 300, report::LinePosition::Top);
    line(QStringLiteral("lnCpfAw"), 137000, 76500, 65000, 300, report::LinePosition::Top);
    // The rules at 77000 and 168500 (indexes 2 and 5) part employer from employee inside a CPF
    // group, so they start at 76500, under the group's heading. Their height of 77800 still brings
    // them down to 154300.
    const int columnRules[] = {16000, 47000, 77000, 106000, 137000, 168500};
    for (int i = 0; i < 6; ++i)
        line(QStringLiteral("lnACol%1").arg(i + 1), columnRules[i], i == 2 || i == 5 ? 76500 : 67000, 300,
             i == 2 || i == 5 ? 77800 : 87300, report::LinePosition::Left);
    // In RowTop order: month m takes RowTop[m], leaving RowTop[12] for the total.
    const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int m = 0; m < 12; ++m)
        label(QStringLiteral("lblMonth%1").arg(m + 1), QString::fromLatin1(months[m]), 3175, RowTop[m],
              10000);
    label(QStringLiteral("lblTotal"), QStringLiteral("TOTAL"), 3175, RowTop[12], 12000, 8, true);

    // The 78 Section A cells, filled from the page's figures computed before the page.
    for (int c = 0; c < 6; ++c) {
        // Row 12 is the total row, hence the inclusive bound: 6 columns of 13 rows make the 78
        // cells.
        for (int r = 0; r <= 12; ++r) {
            // cells_ holds the months column by column and then the six totals, and whatever fills
            // it must keep that order. January of the second column is 12 * 1 + 0 = 12, December
            // of the last is 71, and the totals are 72 to 77.
            const int index = r < 12 ? 12 * c + r : 72 + c;
            // Element numbers follow the same order from 5: months give ppLabel5 to ppLabel76 and
            // totals ppLabel77 to ppLabel82. The next number, ppLabel83, is taken by the
            // declaration date below.
            const int number = r < 12 ? 5 + index : 77 + c;
            // The February cell of the last column stands 265 left of its column. Its width is
            // unchanged, so its right edge moves by the same amount.
            const int left = c == 5 && r == 1 ? 170127 : ColumnLeft[c];
            band.addVariable(QStringLiteral("ppLabel%1").arg(number))
                .setGeometry(left, RowTop[r], ColumnWidth[c], CellHeight)
                .setFont(QStringLiteral("Arial"), 8)
                .setAlignment(report::Align::Right)
                .onGetText([this, index](report::Element&, QString& text) {
                    // A page whose cells_ is empty or too short prints blanks instead of reading
                    // past the end. The index is captured by value because the loop variables are
                    // gone by the time a page prints.
                    text = index < int(cells_.size()) ? cells_[size_t(index)] : QString();
                });
        }
    }

    label(QStringLiteral("lblApproval"),
          QStringLiteral(
              "Has approval been given by CPF Board to make full contributions ( for SPR status granted on / "
              "after 1 Jan 2016 ):"),
          3175, 156898, 160000);
    label(QStringLiteral("lblYes"), QStringLiteral("Yes"), 170500, 156898, 6500);
    label(QStringLiteral("lblNo"), QStringLiteral("No"), 183500, 156898, 5500);
    // Both boxes share one handler, and the end of the name decides position and test alike.
    // Renaming a box so that it no longer ends in "YES" would turn it into the No box.
    for (const char* name : {"myCheckBoxSPRYES", "myCheckBoxSPRNO"})
        band.addCheckBox(QString::fromLatin1(name))
            .setGeometry(QString::fromLatin1(name).endsWith(QLatin1String("YES")) ? 177536 : 189177, 156898,
                         6350, 3704)
            .onBeforePrint([this](report::Element& box) {
                // "T" crosses Yes and "F" crosses No. Any other value, an empty one included,
                // leaves both boxes clear, so an unanswered question is not printed as No.
                const QString status = IrdxText("PR_CONT_STATUS");
                box.setChecked(box.name().endsWith(QLatin1String("YES")) ? status == QLatin1String("T")
                                                                         : status == QLatin1String("F"));
            });

    // Section B.
    whiteOnGrey(
        QStringLiteral("lblSectionB"),
        QStringLiteral("SECTION B:     Excess/Voluntary contribution to CPF (See Explanatory Note 4)"),
        162000, 4200);
    label(QStringLiteral("lblBEmployer"), QStringLiteral("Employer's Contribution :"), 40000, 169069, 40000);
    label(QStringLiteral("lblBEmployee"), QStringLiteral("Employee's Contribution :"), 40000, 173832, 40000);
    label(QStringLiteral("lblBDollar1"), QStringLiteral("$"), 85000, 169069, 3000);
    label(QStringLiteral("lblBDollar2"), QStringLiteral("$"), 85000, 173832, 3000);
    // Makes a text handler for one field of the page's Section B row. Only the pointer to the
    // field name is kept, so pass a string literal, which outlives this method.
    const auto sectionB = [this](const char* field) {
        return [this, field](report::Element&, QString& text) {
            // An employee without a Section B row gets a blank rather than 0.00. Otherwise the raw
            // amount is formatted as an integer with four implied decimals: 12345000 prints as
            // 1,234.50.
            text = pageSectionB_.isEmpty()
                       ? QString()
                       : report::formatScaled(
                             QStringLiteral("#,##0.00"),
                             Currency::fromVariant(pageSectionB_.value(QString::fromLatin1(field))).raw(), 4);
        };
    };
    // The employer's line, level with its caption at 169069, is fed from PAYMENT_IN_LIEU.
    band.addVariable(QStringLiteral("ppDBText23"))
        .setGeometry(88371, 169069, 52917, CellHeight)
        .setFont(QStringLiteral("Arial"), 8)
        .onGetText(sectionB("PAYMENT_IN_LIEU"));
    // The employee's line, level with its caption at 173832, is fed from VOLEMPEE.
    band.addVariable(QStringLiteral("ppDBText24"))
        .setGeometry(88371, 173832, 52917, CellHeight)
        .setFont(QStringLiteral("Arial"), 8)
        .onGetText(sectionB("VOLEMPEE"));
    label(QStringLiteral("lblCNote"),
          QStringLiteral(
              "Please complete Section C if you or your employee has claimed / will claim a refund of the "
              "excess CPF contribution from the CPF Board"),
          3175, 178400, fullWidth - 4000);

    // Section C frame.
    whiteOnGrey(QStringLiteral("ppLabel171"), QString(), 182600, 4200);
    // The bottom edge is 187100 + 37300 = 224400, the figure from which the column rules below
    // take their height. Change them together.
    shape(QStringLiteral("shpSectionC"), 0, 187100, fullWidth, 37300);
    label(QStringLiteral("lblCWages"), QStringLiteral("* ORDINARY / ADDITIONAL WAGES"), 3440, 190300, 72000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCAmount"), QStringLiteral("AMOUNT"), 3440, 196000, 16140)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCPeriod"), QStringLiteral("PERIOD"), 20902, 196000, 35983)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCPaid"), QStringLiteral("DATE PAID"), 57944, 196000, 16140)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCRefund"), QStringLiteral("AMOUNT OF REFUND"), 76729, 188000, 120000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCEmployer"), QStringLiteral("EMPLOYER"), 76729, 192000, 58000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCEmployee"), QStringLiteral("EMPLOYEE"), 138377, 192000, 58000)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCErCont"), QStringLiteral("CONTRIBUTION"), 76729, 196000, 22400)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCErInt"), QStringLiteral("INTEREST "), 99219, 196000, 16140)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCErDate"), QStringLiteral("@ DATE"), 117475, 196000, 16140)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCEeCont"), QStringLiteral("CONTRIBUTION "), 138377, 196000, 22400)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCEeInt"), QStringLiteral("\u02C6INTEREST "), 160867, 196000, 16140)
        .setAlignment(report::Align::Center);
    label(QStringLiteral("lblCEeDate"), QStringLiteral("@ DATE"), 179123, 196000, 16140)
        .setAlignment(report::Align::Center);
    // Left edges of the five money columns; the period and date columns get no dollar sign.
    const int dollarLeft[] = {3440, 76729, 99219, 138377, 160867};
    for (int i = 0; i < 5; ++i)
        label(QStringLiteral("lblCDollar%1").arg(i + 1), QStringLiteral("$"), dollarLeft[i] + 7000, 205000,
              3000);
    line(QStringLiteral("lnCHeadings"), 0, 209500, fullWidth, 300, report::LinePosition::Top);
    // The refund group's rule runs the full height; the others start under their group headings.
    const int refundRules[] = {20400, 57400, 76200, 98700, 116900, 137800, 160300, 178600};
    for (int i = 0; i < 8; ++i) {
        // Height is measured back from the frame's bottom: the employer and employee divider at
        // 137800 starts at 191500 and is 224400 - 191500 = 32900 high. The tests compare
        // positions, so moving either rule in the array means changing its number here too.
        const int top = refundRules[i] == 76200 ? 187100 : refundRules[i] == 137800 ? 191500 : 195500;
        line(QStringLiteral("lnCCol%1").arg(i + 1), refundRules[i], top, 300, 224400 - top,
             report::LinePosition::Left);
    }
    // Starts at 76200 because only the refund half has a further heading level, employer and
    // employee, beneath its title.
    line(QStringLiteral("lnCRefund"), 76200, 191500, fullWidth - 76200, 300, report::LinePosition::Top);
    line(QStringLiteral("lnCGroups"), 0, 195500, fullWidth, 300, report::LinePosition::Top);

    // The three Section C rows, reset and filled before each page.
    const struct {
        // The row number from 1 to 3 is appended, giving names such as QRLabelAmt1.
        const char* prefix;
        int left;
        int width;
        report::Align align;
        // Points to the member of Ir8sSectionCRow that the column prints, so a single handler
        // serves all nine columns.
        QString Ir8sSectionCRow::*value;
    } refundColumns[] = {
        {"QRLabelAmt", 3440, 16140, report::Align::Right, &Ir8sSectionCRow::Amt},
        {"QRLabelPeriodFm", 20902, 35983, report::Align::Center, &Ir8sSectionCRow::PeriodFm},
        {"QRLabelPaid", 57944, 16140, report::Align::Right, &Ir8sSectionCRow::Paid},
        {"QRLabelContER", 76729, 20373, report::Align::Right, &Ir8sSectionCRow::ContER},
        {"QRLabelErInt", 99219, 16140, report::Align::Right, &Ir8sSectionCRow::ErInt},
        {"QRLabelErDate", 117475, 16140, report::Align::Right, &Ir8sSectionCRow::ErDate},
        {"QRLabelEeCon", 138377, 16140, report::Align::Right, &Ir8sSectionCRow::EeCon},
        {"QRLabelEeInt", 160867, 16140, report::Align::Right, &Ir8sSectionCRow::EeInt},
        {"QRLabelEeDate", 179123, 16140, report::Align::Right, &Ir8sSectionCRow::EeDate},
    };
    for (const auto& column : refundColumns) {
        for (int r = 0; r < 3; ++r) {
            // Columns are told apart by the member they print, not by their place in the table, so
            // reordering the table does not disturb the two position exceptions.
            const bool contEr = column.value == &Ir8sSectionCRow::ContER;
            // The third date paid stands at 58208 instead of 57944, a shift of 264 to the right.
            const bool paidRow3 = column.value == &Ir8sSectionCRow::Paid && r == 2;
            // Copied into a local so that the handler keeps its own value: refundColumns is a
            // local array and no longer exists when pages print.
            const auto value = column.value;
            band.addVariable(QString::fromLatin1(column.prefix) + QString::number(r + 1))
                .setGeometry(paidRow3 ? 58208 : column.left, contEr ? RefundContErTop[r] : RefundTop[r],
                             column.width, CellHeight)
                .setFont(QStringLiteral("Arial"), 8)
                .setAlignment(column.align)
                .onGetText([this, r, value](report::Element&, QString& text) {
                    // The row r runs from 0 to 2, within the three rows of sectionC_. Rows with no
                    // refund must be cleared between pages, or the previous employee's values
                    // would print again.
                    text = sectionC_[size_t(r)].*value;
                });
        }
    }

    // Remarks and declaration.
    label(QStringLiteral("lblRemarks"), QStringLiteral("Remarks : "), 3175, 225690, 19000, 8, true);
    // Remarks come from the employee's IRDX row, and the element is auto-sized because their
    // length varies.
    band.addVariable(QStringLiteral("ppLabel102"))
        .setGeometry(22490, 225690, 178000)
        .setFont(QStringLiteral("Arial"), 8)
        .setAutoSize()
        .onGetText([this](report::Element&, QString& text) { text = IrdxText("REMARK"); });
    // As with the Section B handlers, the field name must be a literal. ir8aPara_ is read when the
    // page prints, so the layout does not depend on it being loaded yet.
    const auto parameter = [this](const char* field) {
        return [this, field](report::Element&, QString& text) {
            text = ir8aPara_.value(QString::fromLatin1(field)).toString();
        };
    };
    // For single-line values. The element is returned so that each call can attach its own handler
    // and options.
    const auto variable = [&band](const char* name, int left, int top, int width) -> report::Element& {
        return band.addVariable(QString::fromLatin1(name))
            .setGeometry(left, top, width)
            .setFont(QStringLiteral("Arial"), 8);
    };
    variable("ppLabel1", 20108, 230982, 73819).onGetText(parameter("AUTHORISED_PERSON"));
    variable("ppLabel4", 142346, 230983, 51594).onGetText(parameter("DESIGNATION"));
    // Values stand above each signing rule and their captions 500 below it; the second rule at
    // 244900 repeats the pattern.
    line(QStringLiteral("lnSign1"), 3175, 234900, fullWidth - 6000, 300, report::LinePosition::Top);
    label(QStringLiteral("lblAuthorised"), QStringLiteral("Name of authorised person making the declaration"),
          20108, 235400, 75000);
    label(QStringLiteral("lblSignature"), QStringLiteral("Signature "), 106892, 235400, 20000);
    label(QStringLiteral("lblDesignation"), QStringLiteral("Designation"), 142346, 235400, 30000);
    variable("ppLabel2", 20108, 241036, 72496).onGetText([this](report::Element&, QString& text) {
        text = CompanyValue("COMPANY");
    });
    variable("ppLabel3", 106892, 241036, 26723).onGetText([this](report::Element&, QString& text) {
        text = payPara1_.value(QStringLiteral("CTEL_NO")).toString();
    });
    // The date comes from the working context's PrintDate, so pages of one run agree as long as
    // the context is unchanged.
    variable("ppLabel83", 142611, 241036, 28046).onGetText([this](report::Element&, QString& text) {
        text = ir8a::DeclarationDate(context_.PrintDate);
    });
    line(QStringLiteral("lnSign2"), 3175, 244900, fullWidth - 6000, 300, report::LinePosition::Top);
    label(QStringLiteral("lblEmployerName"), QStringLiteral("Name of Employer"), 20108, 245400, 40000);
    label(QStringLiteral("lblTel"), QStringLiteral("Tel No."), 106892, 245400, 20000);
    label(QStringLiteral("lblDate"), QStringLiteral("Date"), 142611, 245400, 20000);

    // Footnotes.
    label(QStringLiteral("lblDelete"), QStringLiteral("* Delete where applicable."), 3175, 250500, 60000, 7);
    label(QStringLiteral("lblCross"), QStringLiteral("Please cross box if applicable"), 3175, 253600, 45000,
          7);
    // A sample box beside its caption, drawn as a plain shape that no data fills.
    shape(QStringLiteral("shpCross"), 48000, 253600, 3000, 2800).setPenWidth(2);
    label(QStringLiteral("lblRefundDate1"),
          QStringLiteral(
              "@ Please indicate the date refund was received. If the refund has not been received, please "
              "indicate the date the claim was made or expected to be made as at the date of"),
          3175, 256700, fullWidth - 4000, 7);
    label(QStringLiteral("lblRefundDate2"), QStringLiteral("completion of this form."), 3175, 259800,
          fullWidth - 4000, 7);
    // This line and the next are footnotes that start blank and are reached by name.
    label(QStringLiteral("plbl2"), QString(), 3175, 262900, fullWidth - 4000, 7);
    label(QStringLiteral("plbl3"), QString(), 3175, 266000, fullWidth - 4000, 7);
    // Also blank at first. Its width ends at 3175 + 25000 = 28175, clear of the penalty text
    // starting at 30000 on the same line.
    label(QStringLiteral("ppLabel92"), QString(), 3175, 270500, 25000, 8, true);
    label(QStringLiteral("lblPenalty"),
          QStringLiteral(
              "There are penalties for failing to give a return or furnishing an incorrect or late return"),
          30000, 270500, 160000, 7, true);

    // The employee's particulars.
    variable("ppDBText17", 3175, 34131, 81756)
        .setShrinkToFit()
        .onGetText([this](report::Element&, QString& text) { text = RowText("EMP_NAME"); });
    variable("ppDBText1", 95250, 34396, 17198).onGetText([this](report::Element&, QString& text) {
        text = Ir8sDateText(Ir8sDateValue(rows_.value(QStringLiteral("DOB"))));
    });
    // NEW_IC also decides which caption is struck out above, while Ir8sIdentityNumber receives all
    // four numbers and settles which one is printed.
    variable("ppDBText16", 126736, 34660, 49213).onGetText([this](report::Element&, QString& text) {
        text = Ir8sIdentityNumber(RowText("NEW_IC"), RowText("INCOME_TAX_AC_NO"), RowText("EMP_PASS_AC_NO"),
                                  RowText("PASSPORT_NO"));
    });
    variable("ppLabel112", 3175, 48948, 24606).onGetText([this](report::Element&, QString& text) {
        text = CompanyValue("CO_REG");
    });
    // A merge date takes precedence over the hire date and prints whatever its year.
    variable("ppLabel208", 42598, 56886, 36777).onGetText([this](report::Element&, QString& text) {
        // The lookup uses CurrentEmpNo, not the row, so that member must already name this page's
        // employee. Once an entry is found, the hire date is not consulted, even if the entry's
        // date is unusable.
        const auto merged = merged_.constFind(CurrentEmpNo);
        if (merged != merged_.constEnd()) {
            text = Ir8sDateText(Ir8sDateValue(*merged));
            return;
        }
        // Without a merge entry, only a start within the income year is stated: for 2015, a hire
        // on 12 March 2015 prints and one in 2014 leaves the box blank.
        const QDate hired = Ir8sDateValue(rows_.value(QStringLiteral("HIRED_DATE")));
        text = hired.isValid() && hired.year() == context_.IncomeYearNo() ? Ir8sDateText(hired) : QString();
    });
    // Same year test as for commencement, but with no merge date to override it. A missing
    // termination date gives an invalid QDate and so a blank.
    variable("ppLabel211", 87048, 56886, 34660).onGetText([this](report::Element&, QString& text) {
        const QDate ceased = Ir8sDateValue(rows_.value(QStringLiteral("TERMINATION_DATE")));
        text =
            ceased.isValid() && ceased.year() == context_.IncomeYearNo() ? Ir8sDateText(ceased) : QString();
    });
    variable("ppLabel210", 126736, 56886, 28310)
        .setAlignment(report::Align::Center)
        .onGetText([this](report::Element&, QString& text) {
            // Prints grants from 1 January two years before the income year onward: for 2016 the
            // first date shown is 1 January 2014, and 31 December 2013 is left blank. There is no
            // upper limit.
            const QDate granted = Ir8sDateValue(rows_.value(QStringLiteral("PR_APPROVE_DATE")));
            text = granted.isValid() && granted >= QDate(context_.IncomeYearNo() - 2, 1, 1)
                       ? Ir8sDateText(granted)
                       : QString();
        });
    // Taken from the page's IRDX row rather than the employee query, and printed without a year
    // test.
    variable("ppLabel209", 162984, 55033, 11642)
        .setAutoSize()
        .onGetText([this](report::Element&, QString& text) {
            text = Ir8sDateText(Ir8sDateValue(pageIrdx_.value(QStringLiteral("RENOUNCEMENT_SPR"))));
        });
}
