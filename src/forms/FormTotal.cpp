/*
 * Adds up the IR8A figures of a range of employees and lays them out as a grand total page. The
 * constructor builds the layout once, with text callbacks that fetch their figures when the page
 * is rendered. LoadTotals then runs three queries in turn, filling two hashes of column sums, the
 * supplement amounts and the bonus date; the callbacks reach the hashes through Sum. Loading must
 * therefore come before printing, and PrintGrandTotal keeps that order and stops on a failed load.
 */
#include "FormTotal.h"
#include "FormReportHost.h"

#include "common/RunFeedback.h"
#include "platform/db/Query.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QLocale>

using report::mm;

namespace {

// These names build the SELECT list and also serve as keys of the sums, so an IR8AR column must
// stand here before a line of the page can show it. ActualTotalColumns has to stay a subset,
// because its values are read from the same rows.
const char* const Ir8arColumns[] = {
    "BONUS",       "GROSSWAGE",  "ENTERAMT",      "TRANSAMT",  "OTHERAMT",    "MOSQ",        "FUNDAMT",
    "GRATUITYAMT", "LIPD",       "GRATUITY1",     "GRATUITY2", "GRATUITY3",   "GRATUITY4",   "GRATUITY5",
    "RETIREAMT",   "PENSIONAMT", "COMMISSIONAMT", "TOTAL",     "VALUEINKIND", "DIRECTORFEE", "VARIANCE",
    "CPFEE",       "VOLEMPEE",   "VOLEMPER",      "PROFIT"};
// The items whose sum the per-employee rounding down is measured against.
const char* const ActualTotalColumns[] = {"COMMISSIONAMT", "PENSIONAMT", "ENTERAMT", "TRANSAMT",   "OTHERAMT",
                                          "GRATUITYAMT",   "VARIANCE",   "PROFIT",   "VALUEINKIND"};

const QString DefaultFormat = QStringLiteral("###,##0.00");

// A sum that met no rows or just NULLs gives an empty string, while a real zero is still written
// through the format.
QString formatSum(const QString& format, const GrandTotalSum& sum) {
    return sum.any ? report::formatScaled(format, sum.value.raw(), 4) : QString();
}

// Geometry of the page: caption at the left, " : " at a common tab, values right-aligned.
constexpr int CaptionLeft = 0;
constexpr int CaptionWidth = 126000;
constexpr int ColonLeft = 128000;
constexpr int ValueLeft = 150000;
constexpr int ValueWidth = 50000;
// Sub-items have their own value column from 92000 to 118000. It ends left of the colon tab at
// 128000, so their amounts stay apart from the main column, which runs from 150000 to 200000.
constexpr int MiddleLeft = 92000;
constexpr int MiddleWidth = 26000;
constexpr int LineHeight = 5400;

} // namespace

// NULL is skipped rather than added as zero, since `any` must tell a column without values from
// one that adds up to zero: NULL, NULL leaves it false, while NULL, 0 gives value 0 with `any`
// true.
void GrandTotalSum::Add(const QVariant& v) {
    bool wasNull = false;
    const Currency c = Currency::fromVariant(v, &wasNull);
    if (wasNull)
        return;
    value += c;
    any = true;
}

// The connection, context and options are kept by reference and must outlive this object. The
// batch and rounding fields are copies, so changing them before the run leaves the options alone.
// The layout is built in the body, when rows_ and the other members it refers to exist.
TFormTotal::TFormTotal(db::Connection& connection, const shell::WorkingContext& context,
                       const FormRunOptions& options)
    : BatchLetter(options.BatchLetter), BatchRevision(options.BatchRevision), RoundDown(options.RoundDown),
      conn_(connection), context_(context), options_(options) {
    BuildLayout();
}

// The IRDX8A sums are asked first; LoadIrdx8a creates its three keys even without rows, so after
// it those names do not fall through to current_. An unknown name, or an IR8AR column when there
// was no "C" row, yields a sum of 0 with `any` false.
GrandTotalSum TFormTotal::Sum(const QString& column) const {
    if (irdx_.contains(column))
        return irdx_.value(column);
    return current_.value(column);
}

// With an ActualTotal of 10,500.75, an employer fund of 200.00, no accrued benefits and a TOTAL of
// 10,700.00 the result is 0.75. Columns without values count as 0, because just `value` is read.
Currency TFormTotal::RoundDownValue() const {
    return Sum(QStringLiteral("ActualTotal")).value + Sum(QStringLiteral("FUND_PAID_EMPLOYER")).value +
           Sum(QStringLiteral("ACCRUED_2")).value - Sum(QStringLiteral("TOTAL")).value;
}

QString TFormTotal::RoundDownText(Currency value) {
    // The locale gives the pattern (symbol, its place); the amount itself is written from the exact
    // value with the locale's separators.
    const QLocale locale;
    // Zero is formatted twice, alone and as currency, so that its digits can be found inside the
    // pattern and swapped for the real number. With the pattern "$0.00", 1234.50 becomes
    // "-$1,234.50".
    const QString zero = locale.toString(0.0, 'f', 2);
    const QString pattern = locale.toCurrencyString(0.0, locale.currencySymbol(), 2);
    QString number = value.toString(2, true);
    // The commas are parked as a control character first. In a locale that swaps the two signs,
    // 1,234.50 must become 1.234,50; turning '.' into ',' while the old commas were still there
    // would make both signs the same.
    number.replace(QLatin1Char(','), QChar(0x1F)).replace(QLatin1Char('.'), locale.decimalPoint());
    number.replace(QChar(0x1F), locale.groupSeparator());
    QString text = pattern;
    text.replace(text.indexOf(zero), zero.size(), number);
    return QStringLiteral("-") + text;
}

// Positions are fixed here, while figures are bound as callbacks that capture `this` and read the
// members at render time. A later LoadTotals thus changes the output without a rebuild.
void TFormTotal::BuildLayout() {
    report::PageSetup& page = ppReport1.page();
    // A paper name that is not accepted falls back to Letter. Paper and margins are set before
    // printableWidth() is read below, since the print time is placed from the right edge with it.
    if (!page.setPaperName(options_.PaperName))
        page.setPaper(report::Paper::Letter);
    page.setMargins(mm(6.35));
    // The option value "Default" is passed on as an empty printer name, not as the name of a
    // printer.
    ppReport1.setDocumentName(QStringLiteral("Report"))
        .setPreviewCaption(QStringLiteral("Grand Total Report"))
        .setPrinterName(options_.PrinterName == QLatin1String("Default") ? QString() : options_.PrinterName);
    // rows_ holds one row when there are current-year figures and none otherwise. It only drives
    // the detail band; the figures come from the callbacks.
    ppReport1.setMainSource(&rows_);
    ppReport1.pageHeader().setHeight(0);
    ppReport1.pageFooter().setHeight(mm(3.704));

    report::Band& detail = ppReport1.detail().setHeight(mm(212.725));
    const int width = ppReport1.page().printableWidth();

    detail.addShape(QStringLiteral("shpTitle")).setGeometry(0, 0, mm(140), mm(10));
    detail.addLabel(QStringLiteral("lblTitle"), {})
        .setGeometry(mm(2), mm(2), mm(136), mm(6))
        .setFontSize(12)
        .setBold()
        .onGetText([this](report::Element&, QString& text) {
            text = context_.CompanyName.isEmpty() ? QStringLiteral("GRAND TOTAL FOR THE COMPANY")
                                                  : QStringLiteral("GRAND TOTAL FOR ") + context_.CompanyName;
        });
    detail.addSystemVariable(QStringLiteral("ppLabel1"), report::SystemVariableKind::PrintDateTime)
        .setGeometry(width - mm(55), mm(2), mm(55), mm(5))
        .setFontSize(9)
        .setAlignment(report::Align::Right);

    // Vertical position of the next line, moved on by LineHeight in each call of `line`. The order
    // of the calls is thus the order on the page, and an inserted call shifts those after it.
    int top = mm(16);
    // One line: the caption, " : " and the value from `text` (nothing for a heading line).
    auto line = [&](const QString& captionName, const QString& caption, const QString& valueName,
                    std::function<QString()> text, double captionPoints = 11, bool middle = false,
                    double valuePoints = 11, bool bold = false) {
        report::Element& c = detail.addLabel(captionName, caption)
                                 .setGeometry(middle ? mm(8) : CaptionLeft, top, CaptionWidth, LineHeight)
                                 .setFontSize(captionPoints);
        if (bold)
            c.setBold();
        // A heading passes an empty function and gets neither colon nor value. The colon's name is
        // the caption's name plus "Colon", which LoadTotals relies on to hide the round-down line.
        if (text) {
            if (!middle)
                detail.addLabel(captionName + QStringLiteral("Colon"), QStringLiteral(" : "))
                    .setGeometry(ColonLeft, top, mm(6), LineHeight)
                    .setFontSize(11);
            // `text` is copied into the handler, because the parameter is gone by the time the
            // page is rendered.
            report::Element& v = detail.addVariable(valueName)
                                     .setGeometry(middle ? MiddleLeft : ValueLeft, top,
                                                  middle ? MiddleWidth : ValueWidth, LineHeight)
                                     .setFontSize(valuePoints)
                                     .setAlignment(report::Align::Right)
                                     .onGetText([text](report::Element&, QString& out) { out = text(); });
            if (bold)
                v.setBold();
        }
        top += LineHeight;
    };
    auto sum = [this](const char* column, const QString& format = DefaultFormat) {
        // The bare pointer is kept, so `column` must outlive the layout. The names in `gratuities`
        // do, although that array is local, as its members point to string literals.
        return [this, column, format] { return formatSum(format, Sum(QString::fromLatin1(column))); };
    };
    // The Appendix 8A sums print "0.00" when there is nothing to add.
    auto irdxSum = [this](const char* column) {
        return [this, column] {
            const GrandTotalSum s = Sum(QString::fromLatin1(column));
            return s.any ? formatSum(DefaultFormat, s) : QStringLiteral("0.00");
        };
    };

    line(QStringLiteral("lblGross"), QStringLiteral("Gross Salary, Fees, Leave pay etc."),
         QStringLiteral("txtGROSSWAGE"), sum("GROSSWAGE"));
    // The income year becomes part of the caption here, so the context must already hold it at
    // construction. The company name in the title is read at render time instead.
    line(QStringLiteral("ppLabel3"),
         QStringLiteral("Bonus (non-contractual bonus paid in ") + context_.IncomeYear +
             QStringLiteral(" and/or contractual bonus)"),
         QStringLiteral("txtBONUS"), sum("BONUS", QStringLiteral("#,##0.00")));
    // `line` advances `top`, so the row is remembered to place the declaration date beside its
    // caption.
    const int previousTop = top;
    // The two supplement figures bypass formatSum, so without "L" rows they print a formatted zero
    // and not a blank.
    line(QStringLiteral("lblPrevBonus"), QStringLiteral("Previous Year's Bonus declared on "),
         QStringLiteral("ppDBText3"),
         [this] { return report::formatScaled(QStringLiteral("#,##0.00"), SupplementBonus.raw(), 4); });
    detail.addVariable(QStringLiteral("ppDBText23"))
        .setGeometry(mm(66), previousTop, mm(30), LineHeight)
        .setFontSize(11)
        .onGetText([this](report::Element&, QString& text) {
            // The date belongs to the supplementary bonus, so it prints only when that amount is
            // not zero and a valid date was found.
            text = SupplementBonus != Currency() && bonusDeclared_.isValid()
                       ? bonusDeclared_.toString(QStringLiteral("dd/MM/yyyy"))
                       : QString();
        });
    line(QStringLiteral("lblPrevCpf"), QStringLiteral("Previous Year's Employee's CPF Conribution"),
         QStringLiteral("ppDBText25"),
         [this] { return report::formatScaled(QStringLiteral("###0.00"), SupplementCpfEe.raw(), 4); });
    line(QStringLiteral("lblDirector"), QStringLiteral("Director's Fees"), QStringLiteral("txtDIRECTORFEE"),
         sum("DIRECTORFEE"));
    line(QStringLiteral("lblCommission"), QStringLiteral("OTHERS  :           Gross Commision"),
         QStringLiteral("txtCOMMISSIONAMT"), sum("COMMISSIONAMT"));
    line(QStringLiteral("lblPension"), QStringLiteral("Pension"), QStringLiteral("txtPENSIONAMT"),
         sum("PENSIONAMT"));
    line(QStringLiteral("lblAllowances"), QStringLiteral("Allowances : -"), {}, {});
    line(QStringLiteral("lblTransport"), QStringLiteral("Transport"), QStringLiteral("txtTRANSAMT"),
         sum("TRANSAMT"));
    line(QStringLiteral("lblEntertainment"), QStringLiteral("Entertainment"), QStringLiteral("txtENTERAMT"),
         sum("ENTERAMT"));
    line(QStringLiteral("lblOthers"), QStringLiteral("Others"), QStringLiteral("txtOTHERAMT"),
         sum("OTHERAMT"));
    line(QStringLiteral("lblGratuity"), QStringLiteral("Gratuity / Compensation  (Exclude item 2)"),
         QStringLiteral("txtGRATUITYAMT"), sum("GRATUITYAMT"));
    const struct {
        const char* caption;
        const char* column;
    } gratuities[] = {{"1, Gratuity $", "GRATUITY1"},
                      {"2. Compensation for loss of office $", "GRATUITY2"},
                      {"3. Notice Pay $", "GRATUITY3"},
                      {"4. Ex-gratia payment $", "GRATUITY4"},
                      {"5. Others (please state nature) $", "GRATUITY5"}};
    // Element names are made from the column, such as lblGRATUITY1 and txtGRATUITY1. These five
    // amounts are shown for information beside GRATUITYAMT, which alone goes into ActualTotal.
    for (const auto& g : gratuities)
        line(QStringLiteral("lbl") + QLatin1String(g.column), QString::fromLatin1(g.caption),
             QStringLiteral("txt") + QLatin1String(g.column), sum(g.column, QStringLiteral("##,##0.00")), 9,
             true, 8);
    line(QStringLiteral("lblOverseasFund"), QStringLiteral("Employer Contribution.Outside Singapore"),
         QStringLiteral("ppDBText12"), irdxSum("FUND_PAID_EMPLOYER"));
    line(QStringLiteral("lblVariance"), QStringLiteral("Voluntary / Excess Employer CPF"),
         QStringLiteral("txtVARIANCE"), sum("VARIANCE"));
    line(QStringLiteral("lblProfit"), QStringLiteral("Gains and Profits from share amount"),
         QStringLiteral("txtPROFIT"), sum("PROFIT"));
    line(QStringLiteral("lblBenefits"), QStringLiteral("Value of Benefits - in - kind"),
         QStringLiteral("txtVALUEINKIND"), sum("VALUEINKIND"));
    line(QStringLiteral("lblRetirement"), QStringLiteral("Retirement benefits"),
         QStringLiteral("txtACCRUED_2"), irdxSum("ACCRUED_2"));
    // The slot stays reserved when RoundDown is off, as the lines below it are already placed.
    line(QStringLiteral("lblRoundDown"),
         QStringLiteral("Round down value per employee for Grand total  (Items d1 to d9)"),
         QStringLiteral("Lbl_RounDown"), [this] { return RoundDownText(RoundDownValue()); });
    line(QStringLiteral("lblGrandTotal"), QStringLiteral("GRAND TOTAL OF OTHERS"), QStringLiteral("txtTOTAL"),
         sum("TOTAL"), 11, false, 11, true);
    line(QStringLiteral("lblDeductions"), QStringLiteral("DEDUCTIONS : -"), {}, {});
    line(QStringLiteral("lblActualCpf"), QStringLiteral("ACTUAL EMPLOYEE CPF"), QStringLiteral("ppDBText17"),
         [this] {
             // Adds the two parts that the voluntary and compulsory lines below show separately. A
             // part without values counts as 0: CPFEE 800.00 with no VOLEMPEE gives 800.00.
             const Currency cpf = Sum(QStringLiteral("CPFEE")).value + Sum(QStringLiteral("VOLEMPEE")).value;
             return report::formatScaled(QStringLiteral("#,###.00"), cpf.raw(), 4);
         });
    line(QStringLiteral("lblVoluntaryCpf"), QStringLiteral("Voluntary Employee CPF"),
         QStringLiteral("txtVOLEMPEE"), sum("VOLEMPEE"));
    // `top` already points at the next line, so a rule slightly above it falls under the value
    // just placed.
    detail.addLine(QStringLiteral("lineVoluntary"), report::LinePosition::Top)
        .setGeometry(ValueLeft, top - mm(0.3), ValueWidth, mm(0.5));
    line(QStringLiteral("lblCompulsoryCpf"), QStringLiteral("EMPLOYEE'S COMPULSORY Contribution to CPF"),
         QStringLiteral("txtCPFEE"), sum("CPFEE"));
    line(QStringLiteral("lblOverseasEe"), QStringLiteral("Employee Contribution to Overseas posting"),
         QStringLiteral("txtOVERSEA_CONT_EE"), irdxSum("OVERSEA_CONT_EE"));
    line(QStringLiteral("lblDonations"), QStringLiteral("MOSQ / COMM CHEST / SINDA / CDAC / ECF"),
         QStringLiteral("ppDBText21"), [this] {
             const Currency funds = Sum(QStringLiteral("MOSQ")).value + Sum(QStringLiteral("FUNDAMT")).value;
             return report::formatScaled(QStringLiteral("#,##0.00"), funds.raw(), 4);
         });
    line(QStringLiteral("lblLipd"), QStringLiteral("Life insurance premiums deducted through salaries"),
         QStringLiteral("txtLIPD"), sum("LIPD"));
    // Placed like the rule above, so it must stay after the last call of `line` to close the
    // column.
    detail.addLine(QStringLiteral("lineClose"), report::LinePosition::Top)
        .setGeometry(ValueLeft, top - mm(0.3), ValueWidth, mm(1))
        .setDoubleLine();
}

// Reads the rows in one pass and adds them up by TYPE: the "C" sums become current_, and two of
// the "L" sums become the supplement fields. A failed query returns before any sum is changed.
RunResult TFormTotal::LoadIr8ar() {
    db::Query q(conn_);
    QString select = QStringLiteral("SELECT IR8AR.\"TYPE\"");
    for (const char* column : Ir8arColumns)
        select += QStringLiteral(", IR8AR.\"%1\"").arg(QLatin1String(column));
    q.addLine(select);
    shell::AppendUserEmployees(q, context_, {true, false},
                               QStringLiteral("INNER JOIN IR8AR ON IR8AR.EMPCODE = EMPLOYEE.EMP_NO"));
    // The fragments begin with AND because they continue the condition left by
    // AppendUserEmployees, so they must follow it. Both ends of the employee range are included.
    q.addLine(QStringLiteral("AND (IR8AR.USERID=:USERID)"));
    q.addLine(QStringLiteral("and (EMPLOYEE.EMP_NO >=:EMPNO1 AND EMPLOYEE.EMP_NO <=:EMPNO2)"));
    q.bind(QStringLiteral("EMPNO1"), options_.EmpNo1);
    q.bind(QStringLiteral("EMPNO2"), options_.EmpNo2);
    if (!q.open())
        return RunResult::Failure(q.lastError());

    QHash<QString, QHash<QString, GrandTotalSum>> byType;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        // The reference is taken anew for each row, since inserting another TYPE can move the
        // entries of the hash.
        QHash<QString, GrandTotalSum>& sums = byType[q.asString(QStringLiteral("TYPE"))];
        for (const char* column : Ir8arColumns)
            sums[QString::fromLatin1(column)].Add(q.value(QString::fromLatin1(column)));
        // One key collects nine columns, and a single value is enough to set its `any`. A row with
        // COMMISSIONAMT 100.00, PROFIT 50.25 and NULL in the other seven adds 150.25.
        for (const char* column : ActualTotalColumns)
            sums[QStringLiteral("ActualTotal")].Add(q.value(QString::fromLatin1(column)));
    }
    // value() returns an empty hash for a missing type, so both supplement amounts become 0 when
    // there are no "L" rows.
    const QHash<QString, GrandTotalSum> supplement = byType.value(QStringLiteral("L"));
    SupplementBonus = supplement.value(QStringLiteral("BONUS")).value;
    SupplementCpfEe = supplement.value(QStringLiteral("CPFEE")).value;
    // This flag decides in LoadTotals whether the report gets a row. Rows of a type other than "C"
    // and "L" are summed but go no further.
    hasCurrent_ = byType.contains(QStringLiteral("C"));
    current_ = byType.value(QStringLiteral("C"));
    return RunResult::Success();
}

// Sums three IRDX8A columns over the selected rows; the batch fields, not a TYPE, choose which
// documents count.
RunResult TFormTotal::LoadIrdx8a() {
    db::Query q(conn_);
    q.addLine(QStringLiteral("SELECT IRDX8A.IS_MANDATORY, IRDX8A.FUND_PAID_EMPLOYER, IRDX8A.OVERSEA_CONT_EE, "
                             "IRDX8A.ACCRUED_2"));
    shell::AppendUserEmployees(q, context_, {true, false},
                               QStringLiteral("INNER JOIN IRDX8A ON IRDX8A.EMPCODE = EMPLOYEE.EMP_NO"));
    q.addLine(QStringLiteral("AND (EMPLOYEE.EMP_NO >=:EMPNO1 AND EMPLOYEE.EMP_NO <=:EMPNO2)"));
    q.addLine(QStringLiteral("AND IRDX8A.\"YEAR\" = :YEAR"));
    // The IR8A answers live on the first address's row; a second residence row repeats none of them.
    q.addLine(QStringLiteral(
        "AND (IRDX8A.REC_COUNT_ID IS NULL OR IRDX8A.REC_COUNT_ID = '' OR IRDX8A.REC_COUNT_ID = 1)"));
    // The final record takes the original and every amendment.
    if (BatchLetter != QLatin1String("Z")) {
        // Letter "A" with revision 2 takes just that revision, while "A" with revision 0 takes
        // every revision of the document.
        q.addLine(QStringLiteral("and IRDX8A.DOCUMENT=:DOCUMENT"));
        q.bind(QStringLiteral("DOCUMENT"), BatchLetter);
        if (BatchRevision > 0) {
            q.addLine(QStringLiteral("and IRDX8A.Revision=:Revision"));
            q.bind(QStringLiteral("Revision"), BatchRevision);
        }
    }
    q.bind(QStringLiteral("EMPNO1"), options_.EmpNo1);
    q.bind(QStringLiteral("EMPNO2"), options_.EmpNo2);
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    if (!q.open())
        return RunResult::Failure(q.lastError());
    // Cleared once the query has opened, then touched with operator[] to create the three keys.
    // Without them an empty result would send Sum to current_.
    irdx_.clear();
    irdx_[QStringLiteral("FUND_PAID_EMPLOYER")];
    irdx_[QStringLiteral("OVERSEA_CONT_EE")];
    irdx_[QStringLiteral("ACCRUED_2")];
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        // Employer contributions flagged "T" as mandatory are left out, while the other two
        // columns are summed whatever the flag. With 500.00 flagged "T" and 200.00 flagged "F" the
        // employer sum is 200.00.
        if (q.asString(QStringLiteral("IS_MANDATORY")) != QLatin1String("T"))
            irdx_[QStringLiteral("FUND_PAID_EMPLOYER")].Add(q.value(QStringLiteral("FUND_PAID_EMPLOYER")));
        irdx_[QStringLiteral("OVERSEA_CONT_EE")].Add(q.value(QStringLiteral("OVERSEA_CONT_EE")));
        irdx_[QStringLiteral("ACCRUED_2")].Add(q.value(QStringLiteral("ACCRUED_2")));
    }
    return RunResult::Success();
}

RunResult TFormTotal::LoadBonusDeclared() {
    db::Query q(conn_);
    // YEAR and CO_REG are fixed by the filter, so the first COMPANY_CODE decides when several rows
    // match. The column name needs its quotes because it begins with a digit.
    q.setSql(QStringLiteral(
        "SELECT \"1997_BONUS_DECLARED\" FROM IR8APARA WHERE \"YEAR\" = :YEAR AND CO_REG = :CO_REG "
        "ORDER BY \"YEAR\", CO_REG, COMPANY_CODE LIMIT 1"));
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    q.bind(QStringLiteral("CO_REG"), context_.CoReg);
    if (!q.open())
        return RunResult::Failure(q.lastError());
    // Without a row the date becomes invalid, which also clears the one from an earlier run and
    // leaves the cell blank.
    bonusDeclared_ = q.eof() ? QDate() : q.asDate(QStringLiteral("1997_BONUS_DECLARED"));
    return RunResult::Success();
}

// Runs the loaders in order and returns the first failure before rows_ or the visibility is
// touched. The supplement amounts are reset first, so a failing run does not keep those of the run
// before.
RunResult TFormTotal::LoadTotals() {
    SupplementBonus = Currency();
    SupplementCpfEe = Currency();
    for (RunResult (TFormTotal::*load)() :
         {&TFormTotal::LoadIr8ar, &TFormTotal::LoadIrdx8a, &TFormTotal::LoadBonusDeclared}) {
        RunResult r = (this->*load)();
        if (!r.IsOk())
            return r;
    }
    // Without this a second run on the same object would add another row and repeat the detail
    // band.
    rows_.clear();
    rows_.setFields({QStringLiteral("TYPE")});
    if (hasCurrent_)
        rows_.addRow(QVariantList{QStringLiteral("C")});
    // Applied on each load, so RoundDown may be changed until this call. The three names are the
    // ones BuildLayout gives the caption, its colon and the value, and must change together with
    // them.
    ppReport1.element(QStringLiteral("lblRoundDown")).setVisible(RoundDown);
    ppReport1.element(QStringLiteral("lblRoundDownColon")).setVisible(RoundDown);
    ppReport1.element(QStringLiteral("Lbl_RounDown")).setVisible(RoundDown);
    return RunResult::Success();
}

// A load error is returned without printing. Only after a good load does the layout go to the
// printer or preview, which supplies Lines.
ReportStepResult TFormTotal::PrintGrandTotal() {
    const RunResult loaded = LoadTotals();
    if (!loaded.IsOk())
        return ReportStepResult::From(loaded);
    ReportStepResult done = ReportStepResult::From(RunResult::Success(), 1);
    done.Lines = PrintAndPreviewReport(ppReport1, options_);
    return done;
}
