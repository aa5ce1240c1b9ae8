/*
 * Prints the checking report of the yearly employee tax records, one tall detail band per record.
 * The constructor reads the year's parameter rows and builds the layout once, with closures
 * instead of values in its cells. ButtonPrintClick then settles the company, loads the employee
 * rows and hands the layout to print and preview. For each row the band's before-print handler
 * loads the page amounts into the form's fields and strikes out the captions that do not apply;
 * the closures read those fields and the current row, so the handler has to run before them.
 */
#include "FormIR8ACHK.h"

#include "FormQueries.h"
#include "FormQueryRows.h"
#include "Ir8aCellRules.h"
#include "Ir8aPageData.h"
#include "Ir8aRecordCells.h"
#include "LayoutCells.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <functional>

using report::mm;

namespace {

// Cells find their values by these column names, so a cell that reads a further field needs its
// column here as well. An alias counts as the name: EMPSERV.OCCUPATION is read as OCCUPATION_CODE.
const char* const CheckingColumns[] = {"EMPLOYEE.EMP_NO",
                                       "EMPLOYEE.ADDR1",
                                       "EMPLOYEE.SECTION_CODE",
                                       "EMPLOYEE.ADDR3",
                                       "IR8AR.BONUS",
                                       "IR8AR.GROSSWAGE",
                                       "IR8AR.ENTERAMT",
                                       "IR8AR.TRANSAMT",
                                       "IR8AR.OTHERAMT",
                                       "IR8AR.FUNDAMT",
                                       "IR8AR.ISSINDA",
                                       "IR8AR.ISCDAC",
                                       "IR8AR.ISMOSQ",
                                       "IR8AR.MOSQ",
                                       "IR8AR.ISEUCF",
                                       "IR8AR.ISCOMC",
                                       "IR8AR.NSPAMT",
                                       "IR8AR.GRATUITYAMT",
                                       "IR8AR.LIPD",
                                       "IR8AR.GRATUITY1",
                                       "IR8AR.GRATUITY2",
                                       "IR8AR.GRATUITY3",
                                       "IR8AR.GRATUITY4",
                                       "IR8AR.GRATUITY5",
                                       "IR8AR.RETIREAMT",
                                       "IR8AR.PENSIONAMT",
                                       "IR8AR.COMMISSIONAMT",
                                       "IR8AR.TOTAL",
                                       "IR8AR.VALUEINKIND",
                                       "IR8AR.PAIDCPF",
                                       "IR8AR.DIRECTORFEE",
                                       "IR8AR.VARIANCE",
                                       "IR8AR.CPFEE",
                                       "IR8AR.FOOD",
                                       "IR8AR.PAYMENT_IN_LIEU",
                                       "IR8AR.LEAVEPAY",
                                       "IR8AR.VOLEMPEE",
                                       "IR8AR.VOLEMPER",
                                       "IR8AR.PROFIT",
                                       "IR8AR.TYPE",
                                       "EMPLOYEE.POSTAL_CODE",
                                       "EMPLOYEE.ADDR2",
                                       "EMPLOYEE.PAY_GROUP",
                                       "EMPLOYEE.INCOME_TAX_AC_NO",
                                       "EMPLOYEE.PR_APPROVE_DATE",
                                       "EMPLOYEE.EMP_PASS_AC_NO",
                                       "EMPLOYEE.FUND_AC_NO",
                                       "EMPLOYEE.PASSPORT_NO",
                                       "EMPLOYEE.NEW_IC",
                                       "EMPLOYEE.TERMINATION_DATE",
                                       "EMPLOYEE.LAST_PAYMENT_DATE",
                                       "EMPLOYEE.HIRED_DATE",
                                       "EMPLOYEE.COST_CENTRE_CODE",
                                       "EMPLOYEE.EMP_NAME",
                                       "EMPLOYEE.DOB",
                                       "EMPSERV.LEN_OF_SVS_YRS",
                                       "EMPLOYEE.MARITAL_STATUS",
                                       "EMPSERV.OCCUPATION AS OCCUPATION_CODE",
                                       "EMPLOYEE.SEX",
                                       "EMPLOYEE.CATEGORY_CODE",
                                       "EMPLOYEE.DEPARTMENT_CODE",
                                       "EMPLOYEE.ORIGINAL_HIRED_DATE"};

const QString Money2 = QStringLiteral("##,##0.00");
const QString Allowance = QStringLiteral("#,##0.00");
// Printed instead of an amount by naIfSupplement and the accrued-fund cells on a supplementary
// record, and by exemptFor when the record's indicator belongs to another line.
const QString NA = QStringLiteral("NA");

// The code is trimmed first, so a padded "M " still gives MARRIED. The comparison heeds case, and
// an empty or unlisted code ends as SINGLE.
QString maritalText(const QString& status) {
    const QString s = status.trimmed();
    if (s == QLatin1String("M"))
        return QStringLiteral("MARRIED");
    if (s == QLatin1String("D"))
        return QStringLiteral("DIVORCED");
    if (s == QLatin1String("W"))
        return QStringLiteral("WIDOWED");
    if (s == QLatin1String("P"))
        return QStringLiteral("SEPARATED");
    return QStringLiteral("SINGLE");
}

// Codes P and H are answered here, and only when the record itself carries them. Every other code,
// an empty one included, goes with the year's parameter to the shared rule, so a P or H in the
// parameter row is left to that rule.
QString taxBorneText(const QString& recordIncomeTax, const QString& parameterIncomeTax) {
    const QString r = recordIncomeTax.trimmed();
    if (r == QLatin1String("P"))
        return QStringLiteral("Tax Partially borne by Employer");
    if (r == QLatin1String("H"))
        return QStringLiteral("A fixed amount of income Tax borne by Employer");
    return ir8a::TaxBorneText(r, parameterIncomeTax);
}

} // namespace

// BuildLayout stores closures that capture this, so the form must stay at its address for as long
// as the layout is used. They are evaluated at print time, which is why company_ and the rows can
// be filled after construction.
TFormIR8ACHK::TFormIR8ACHK(db::Connection& connection, const shell::WorkingContext& context,
                           const FormRunOptions& options)
    : FormReportHost(connection, context, options), BatchLetter(options.BatchLetter),
      BatchRevision(options.BatchRevision), cells_(connection, context, options, rows_, ir8aPara_, irdx_, readError_) {
    ReadYearParameters();
    BuildLayout();
}

// Ties the shared rounding rule to this dialog's chkRound box, the same switch that
// ppDetailBand1BeforePrint passes on for the page amounts.
Currency TFormIR8ACHK::getValue(Currency amount) const {
    return ir8a::GetValue(amount, options_.chkRound.ticked);
}

QString TFormIR8ACHK::ServiceYearsText() const {
    return cells_.ServiceYears();
}

// Joins the column list and leaves the conditions to the shared builder, so this report differs
// from others by its columns, flags and sort clause.
RunResult TFormIR8ACHK::OpenEmployeeQuery() {
    db::Query q(conn_);
    QStringList columns;
    for (const char* c : CheckingColumns)
        columns << QString::fromLatin1(c);
    // The dialog's selection grids do not apply to this report.
    forms::BuildIr8aEmployeeQuery(q, context_, options_,
                                  {columns.join(QStringLiteral(", ")), false, true,
                                   forms::EmployeeSortClause(options_.SortIndex)});
    // Kept before loading, so the text of a failing statement is still at hand.
    employeeSql_ = q.sql();
    return LoadQueryRows(q, rows_);
}

// The company must be settled before printing because ppDBText19 reads its registration number
// from company_ when the page is made. A failed query ends the run with nothing printed.
ReportStepResult TFormIR8ACHK::ButtonPrintClick() {
    ppReport1.element(QStringLiteral("ppLabelBRAXEL")).setVisible(false);
    ppReport1.element(QStringLiteral("ppDBTextBRAXEL")).setVisible(false);
    // Resets to the year's own row first, so a repeated run does not start from the company chosen
    // last time.
    company_ = payPara1_;
    ApplyChosenCompany(conn_, context_, company_, Messages, readError_);
    const RunResult opened = OpenEmployeeQuery();
    if (!opened.IsOk())
        return ReportStepResult::From(opened);
    return PrintAndPreview(ppReport1);
}

// Runs before each record's band is printed and refreshes everything that differs by employee but
// is not a plain column of the row. All of it is set anew each time, since the layout and the
// fields are reused from one record to the next.
void TFormIR8ACHK::ppDetailBand1BeforePrint() {
    // The amounts are looked up by income year, the current row's employee number and the run's
    // batch letter and revision, so the row must already be the one to be printed.
    const ir8a::PageAmounts page =
        ir8a::LoadPageAmounts(conn_, context_.IncomeYear, cells_.Text("EMP_NO"), BatchLetter, BatchRevision,
                              options_.chkRound.ticked);
    // These fields feed the closures for the overseas fund, the two accrued amounts and the exempt
    // income. A field left out here would print the previous employee's amount.
    FundPaidEmployer = page.FundPaidByEmployer;
    AccruedTo1992 = page.AccruedTo1992;
    AccruedFrom1993 = page.AccruedFrom1993;
    ExemptIncome = page.ExemptIncome;
    // Cells that call cells_.Irdx, such as the lump sum descriptions and the income tax code,
    // depend on this record being replaced for each employee.
    irdx_ = page.Record;

    // Exactly one of the two captions is struck. If NEW_IC passes as an NRIC number the FIN
    // caption is crossed out, otherwise the NRIC caption is.
    const bool nric = ir8a::IsNricNumber(cells_.Text("NEW_IC"));
    ppReport1.element(QStringLiteral("ppLabelNRIC")).setStrikeOut(!nric);
    ppReport1.element(QStringLiteral("ppLabelFIN")).setStrikeOut(nric);
    ir8a::StrikeCommissionKinds(ppReport1, cells_, "ppLabelMTH", "ppLabelONETIME");
    // An employee contribution of zero crosses out the CPF caption; any other amount leaves it
    // readable.
    ppReport1.element(QStringLiteral("ppLabelCPFIND")).setStrikeOut(cells_.Money("CPFEE") == Currency());
    // Pairs each fund's caption with the record flag that decides it. A further fund needs an
    // entry here, its caption in BuildLayout and its flag in CheckingColumns.
    const struct {
        const char* label;
        const char* flag;
    } funds[] = {{"ppLabelMOSQ", "ISMOSQ"},
                 {"ppLabelCOMC", "ISCOMC"},
                 {"ppLabelSINDA", "ISSINDA"},
                 {"ppLabelCDAC", "ISCDAC"},
                 {"ppLabelECF", "ISEUCF"}};
    // Only an "X" after trimming keeps a caption unstruck. With ISMOSQ "X" and ISCDAC empty,
    // Mendaki Fund stays readable and CDAC is crossed out. Both outcomes are set explicitly, so a
    // strike from the previous record does not remain.
    for (const auto& f : funds)
        ppReport1.element(QString::fromLatin1(f.label))
            .setStrikeOut(cells_.Text(f.flag).trimmed() != QLatin1String("X"));
}

// Called once from the constructor. It places every cell and caption on one detail band in
// millimetres and fetches no employee data; the closures do that while printing.
void TFormIR8ACHK::BuildLayout() {
    report::PageSetup& page = ppReport1.page();
    // The test also does the work: setPaperName applies the chosen paper, and Letter is used when
    // no name is given or the name is refused.
    if (options_.PaperName.isEmpty() || !page.setPaperName(options_.PaperName))
        page.setPaper(report::Paper::Letter);
    page.setOrientation(report::Orientation::Portrait).setMargins(mm(6.35));
    ppReport1.setDocumentName(QStringLiteral("IR8A Report"))
        .setPreviewCaption(QStringLiteral("IR8A Report"))
        .setPreviewZoom(0);
    ppReport1.setMainSource(&rows_);
    ppReport1.pageHeader().setHeight(0);
    ppReport1.pageFooter().setHeight(mm(0.3));
    // One record fills one page. Letter is 279.4 mm high; less two margins of 6.35 and the footer
    // of 0.3 that leaves 266.4, which holds one band of 240.5 but not two.
    report::Band& band = ppReport1.detail().setHeight(mm(240.5));
    // The hook supplies the amounts and strike-outs the cells below rely on; without it they would
    // show the fields' initial values.
    band.onBeforePrint([this](report::Band&) { ppDetailBand1BeforePrint(); });

    // Makes the closure for an amount cell. Field and format are captured by value because the
    // closure runs long after this call; capturing the parameters by reference would leave it
    // reading dead variables.
    const auto na = [this](const char* field, const QString& format = Money2) {
        return [this, field, format] { return cells_.Na(field, format); };
    };
    // On a supplementary record the cell shows NA without looking at the field, even if the field
    // holds an amount.
    const auto naIfSupplement = [this](const char* field, const QString& format) {
        return [this, field, format] { return cells_.Supplement() ? NA : cells_.Na(field, format); };
    };
    // Takes a function instead of a value, so the field is read for the record being printed and
    // not while the layout is built. Supplementary records get an empty cell here, not NA.
    const auto blankIfSupplement = [this](std::function<QVariant()> value) {
        return
            [this, value] { return cells_.Supplement() ? QString() : report::formatValue(Money2, value()); };
    };
    // Shared by the years cell ppDBText38 and its unit text ppLabel4, so both appear or vanish
    // together. Ticking chkYRS hides them, and so do blank gratuities.
    const auto serviceShown = [this] { return !options_.chkYRS.ticked && !cells_.GratuitiesBlank(); };
    // One exempt amount can belong to one of two lines, and the record's indicator picks it.
    // Indicator "4" prints the amount in pdbtxt4, which accepts 3, 4 and 5, and NA in
    // pdbtxtEXEMPT_INCOME1, which accepts only 1.
    const auto exemptFor = [this](const QStringList& indicators) {
        return [this, indicators] {
            // The match is on the whole trimmed text, so an empty indicator leaves both lines at
            // NA. The raw amount counts ten-thousandths, hence the scale of 4: a raw 12345600
            // stands for 1234.56.
            return indicators.contains(cells_.Irdx("EXEMPT_IND").toString().trimmed())
                       ? report::formatScaled(Money2, ExemptIncome.raw(), 4)
                       : NA;
        };
    };
    // Common left edge and width of the main amount column. It ends at 165 + 36 = 201 mm, inside
    // the 203.2 mm that Letter's 215.9 leaves between the margins; a wider column would run over
    // the edge.
    const double amountLeft = 165;
    const double amountWidth = 36;

    // Each entry gives the element name, its left, top and width in millimetres and the closure
    // for its text. The names are also keys: code here and in ButtonPrintClick looks some of them
    // up, so renaming an entry means changing those places too.
    const std::vector<forms::TextCell> cells = {
        {"ppLabel85", 150, 0, 45,
         [this] { return cells_.Supplement() ? QStringLiteral("Supplementary") : QString(); }, false, 10},
        {"ppDBText19", 2, 12, 95, [this] { return company_.value(QStringLiteral("CO_REG")).toString(); }},
        {"ppLabel12", 105, 12, 60,
         [this] {
             // Passes on all four identity numbers of the employee and leaves the choice between
             // them to the shared rule.
             return ir8a::EmployeeTaxReference(cells_.Text("NEW_IC"), cells_.Text("INCOME_TAX_AC_NO"),
                                               cells_.Text("EMP_PASS_AC_NO"), cells_.Text("PASSPORT_NO"));
         }},
        {"ppDBText1", 2, 22, 100, [this] { return cells_.Text("EMP_NAME"); }},
        {"ppDBText6", 105, 22, 25, [this] { return ir8a::DateText(cells_.Value("DOB")); }},
        {"ppDBText7", 135, 22, 20, [this] { return ir8a::SexText(cells_.Text("SEX")); }},
        {"ppDBText9", 160, 22, 40, [this] { return maritalText(cells_.Text("MARITAL_STATUS")); }},
        {"ppDBText12", 24, 28, 40, [this] { return cells_.Text("EMP_NO"); }},
        {"ppDBText8", 125, 28, 75,
         [this] { return cells_.CodeDescription(QStringLiteral("OCU"), cells_.Text("OCCUPATION_CODE")); }},
        {"ppDBText2", 2, 38, 100, [this] { return cells_.Text("ADDR1"); }},
        {"ppDBText3", 2, 42, 100, [this] { return cells_.Text("ADDR2"); }},
        {"ppDBText4", 2, 46, 100,
         [this] {
             // Without a postal code the third address line stands alone, so no empty brackets are
             // printed.
             const QString code = cells_.Text("POSTAL_CODE");
             if (code.isEmpty())
                 return cells_.Text("ADDR3");
             // An ADDR3 of "SINGAPORE" with code "123456" gives "SINGAPORE  (123456)", or
             // "SINGAPORE  POSTAL CODE (123456)" when the postal box is ticked.
             return cells_.Text("ADDR3") +
                    (options_.CheckBoxPostal.ticked ? QStringLiteral("  POSTAL CODE (")
                                                    : QStringLiteral("  (")) +
                    code + QLatin1Char(')');
         }},
        {"ppDBText10", 140, 38, 25, [this] { return cells_.Commencement(); }},
        {"ppDBText11", 140, 42, 25, [this] { return cells_.Cessation(); }},
        {"ppLabel22", 110, 54, 45,
         [this] { return ir8a::NspNote(cells_.Money("NSPAMT"), cells_.Supplement()); }},
        {"ppLabelGROSS", amountLeft, 54, amountWidth, na("GROSSWAGE", Allowance), true},
        {"ppDBText13", 69, 59, 18,
         [this] {
             // A record without a bonus shows no declaration date, whatever dates the parameters
             // hold.
             if (cells_.Money("BONUS") == Currency())
                 return QString();
             // A supplementary record takes its date from the year's parameters alone; the
             // employee's own approval date is not consulted.
             if (cells_.Supplement())
                 return ir8a::DateText(ir8aPara_.value(QStringLiteral("1997_BONUS_DECLARED")));
             // Otherwise the employee's own approval date comes first, and the parameter date
             // fills in when that date gives an empty text.
             const QString approval = ir8a::DateText(cells_.Irdx("DIRECTOR_APPROVAL"));
             return approval.isEmpty()
                        ? ir8a::DateText(ir8aPara_.value(QStringLiteral("1998_BONUS_DECLARED")))
                        : approval;
         }},
        {"ppLabel26", 87, 59, 76,
         [this] {
             // The bracket closed here is opened by the caption lblBonusDeclared, with the date of
             // ppDBText13 between them. The three pieces read as one sentence, so a change to one
             // has to fit the other two.
             return QStringLiteral(" and/or contractual bonus for service rendered in  ") +
                    context_.IncomeYear + QLatin1Char(')');
         }},
        {"ppDBText14", amountLeft, 59, amountWidth, na("BONUS"), true},
        {"ppDBText15", 77, 64, 20, [this] { return cells_.DirectorApproval(); }},
        {"ppDBText20", amountLeft, 64, amountWidth, na("DIRECTORFEE"), true},
        {"ppDBTextBRAXEL", amountLeft, 69, amountWidth, na("VOLEMPER"), true},
        {"ppDBText16", 52, 73, 15, [this] { return cells_.CommissionPeriod("COMM_PERIOD1"); }},
        {"ppDBText17", 71, 73, 15, [this] { return cells_.CommissionPeriod("COMM_PERIOD2"); }},
        {"ppDBText21", amountLeft, 73, amountWidth, na("COMMISSIONAMT"), true},
        {"ppDBText22", amountLeft, 78, amountWidth, na("PENSIONAMT"), true},
        {"ppDBText23", 40, 83, 20, naIfSupplement("TRANSAMT", Allowance), true},
        {"ppDBText24", 83, 83, 20, naIfSupplement("ENTERAMT", Allowance), true},
        {"ppDBText25", 114, 83, 20, naIfSupplement("OTHERAMT", Allowance), true},
        {"ppLabel40", amountLeft, 83, amountWidth,
         [this] {
             // Adds the three allowances before the rule is applied, so 100, 50 and 0 are judged
             // as 150. Unlike the three separate cells beside it, the sum has no supplement test
             // and is shown for supplementary records too.
             return ir8a::NaRule(
                 cells_.Money("OTHERAMT") + cells_.Money("ENTERAMT") + cells_.Money("TRANSAMT"), Money2);
         },
         true},
        {"ppDBText26", amountLeft, 88, amountWidth, na("GRATUITYAMT"), true},
        {"ppDBText37", amountLeft, 88, amountWidth, na("GRATUITYAMT"), true},
        {"ppDBText86", 24, 96, 22, na("GRATUITY1"), true},
        {"ppDBText87", 92, 96, 22, na("GRATUITY2"), true},
        {"ppDBText89", 134, 96, 22, na("GRATUITY3"), true},
        {"ppDBText88", 36, 100, 22, na("GRATUITY4"), true},
        // The layout gives this cell no format: it shows the currency field's own display.
        {"ppDBText90", 102, 100, 24, na("GRATUITY5", QStringLiteral("$#,##0.00")), true},
        {"ppDBText91", 40, 104, 100, [this] { return cells_.Irdx("LUMPSUM_DESC1").toString(); }},
        {"ppDBText38", 172, 104, 12,
         [this, serviceShown] { return serviceShown() ? ServiceYearsText() : QString(); }, true},
        {"ppLabel4", 184, 104, 14,
         [serviceShown] { return serviceShown() ? QStringLiteral(" YR(S) ") : QString(); }},
        {"ppDBText92", 55, 108, 140, [this] { return cells_.Irdx("LUMPSUM_DESC2").toString(); }},
        {"ppDBText27", amountLeft, 113, amountWidth, na("RETIREAMT"), true},
        {"ppDBText28", 62, 117, 60,
         [this] { return cells_.Supplement() ? QString() : cells_.Irdx("FUND_DESC").toString(); }},
        {"ppDBText29", 58, 121, 22,
         [this] { return cells_.Supplement() ? NA : ir8a::NaRule(AccruedTo1992, Money2); }, true},
        {"ppDBText30", amountLeft, 121, amountWidth,
         [this] { return cells_.Supplement() ? NA : ir8a::NaRule(AccruedFrom1993, Money2); }, true},
        {"ppDBText31", amountLeft, 126, amountWidth, [this] { return cells_.OverseasFund(FundPaidEmployer); },
         true},
        {"ppDBText32", amountLeft, 135, amountWidth, na("VARIANCE"), true},
        {"ppDBText33", amountLeft, 140, amountWidth, naIfSupplement("PROFIT", Money2), true},
        {"ppDBText34", amountLeft, 145, amountWidth, na("VALUEINKIND"), true},
        {"ppDBText35", amountLeft, 150, amountWidth, na("TOTAL"), true},
        {"pdbtxtEXEMPT_INCOME1", 57, 156, 30, exemptFor({QStringLiteral("1")}), true},
        {"pdbtxt3", 57, 160, 30, [this] { return cells_.OverseasPosting(); }, true},
        {"pdbtxt4", 57, 164, 30, exemptFor({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}),
         true},
        {"ppDBText18", 72, 169, 90,
         [this] {
             // The first code comes from the employee's own record and the second from the year's
             // parameters; their order matters, because only the first is tested for P and H.
             return taxBorneText(cells_.Irdx("INCOME_TAX").toString(),
                                 ir8aPara_.value(QStringLiteral("INCOME_TAX")).toString());
         }},
        {"ppDBText5", amountLeft, 185, amountWidth, na("CPFEE"), true},
        {"ppDBText45", amountLeft, 194, amountWidth,
         blankIfSupplement([this] { return cells_.Irdx("OVERSEA_CONT_EE"); }), true},
        {"ppDBText46", amountLeft, 200, amountWidth,
         blankIfSupplement([this] { return cells_.Value("FUNDAMT"); }), true},
        {"ppDBText36", amountLeft, 209, amountWidth,
         blankIfSupplement([this] { return cells_.Value("MOSQ"); }), true},
        {"pdbtxtLIPD", amountLeft, 214, amountWidth, na("LIPD"), true},
    };
    // Creates the elements, so it must come before the lines below that fetch some of them by
    // name.
    forms::AddTextCells(band, cells, {3.8, 8, false, 5});
    // The form has two cells of item 4 at one place with one amount: printed once, it reads clean.
    ppReport1.element(QStringLiteral("ppDBText37")).setVisible(false);
    ppReport1.element(QStringLiteral("ppLabel85")).setBold();

    using enum forms::CaptionCell::Style;
    // Fixed texts, lined up with the cell table by their top value: lblGross at 54 belongs to
    // ppLabelGROSS at 54. Moving an item means changing both tables. The captions named ppLabel
    // are the ones fetched by name for strike-out or hiding, so those names must match the code
    // that does it.
    const std::vector<forms::CaptionCell> captions = {
        {"lblEmployerRef", "Employer's Tax ref.No. (RCB No./Others)", 2, 8, 10},
        {"lblEmployeeRef", "Employee's Tax Ref. * ", 105, 8, 10},
        {"ppLabelNRIC", "NRIC", 133, 8, 10},
        {"lblSlash1", "/", 141, 8, 10},
        {"ppLabelFIN", "FIN(Foreign Identification no.)", 144, 8, 10},
        {"lblName", "Full Name of Employee or Pensioner", 2, 18, 10},
        {"lblDob", "Date of Birth", 105, 18, 10},
        {"lblSex", "Sex", 135, 18, 10},
        {"lblMarital", "Marital Status", 160, 18, 10},
        {"lblEmpNo", "Employee No : ", 2, 28, 10},
        {"lblDesignation", "Designation", 105, 28, 10},
        {"lblAddress", "Residential Address", 2, 34, 10},
        {"lblCommenced", " If employment commenced/ceased during the year,state :", 105, 34, 10},
        {"lblCommencement", "Date of Commencement", 105, 38, 10},
        {"lblCessation", "Date of Cessation", 105, 42, 10},
        {"lblA", "a)", 2, 54, 10},
        {"lblGross", "Gross Salary,Fee,Leave Pay,Wages and Overtime Pay : ", 7, 54, 10},
        {"lblB", "b)", 2, 59, 10},
        {"lblBonus", "Bonus", 7, 59, 10},
        {"lblBonusDeclared", "(non-contractual bonus declared on ", 17, 59, 10},
        {"lblC", "c)", 2, 64, 10},
        {"lblDirector", "Director's fees", 7, 64, 10},
        {"lblDirectorAgm", "approved at the company's AGM on ", 27, 64, 10},
        {"lblD", "d)", 2, 69, 10},
        {"lblOthers", "OTHERS", 7, 69, 10},
        {"ppLabelBRAXEL", "Employees Portion of CPF borne by Employer", 40, 69, 10},
        {"lblCommission", "1. Gross Commission for period ", 7, 73, 10},
        {"lblCommissionTo", "to", 67, 73, 10},
        {"ppLabelMTH", "monthly", 88, 73, 10},
        {"ppLabelONETIME", " one-time payment", 100, 73, 10},
        {"lblPension", "2. Pension : ", 7, 78, 10},
        {"lblTransport", "3. Allowances : Transport", 7, 83, 10},
        {"lblEntertainment", "Entertainment", 62, 83, 10},
        {"lblOther", "Other", 106, 83, 10},
        {"lblGratuity",
         "4. Gratuity or compensation including retrenchment benefits/payment in lieu of notice/ex-gratia "
         "payment , "
         "etc. ",
         7, 88, 10, Plain, 7},
        {"lblGratuity1", "Gratuity $", 10, 96, 10},
        {"lblCompensation", "Compensation for loss of office $", 49, 96, 10},
        {"lblNoticePay", "Notice pay $", 117, 96, 10},
        {"lblExGratia", "Ex-gratia payment $", 10, 100, 10},
        {"lblOthersNature", "Others (please state nature) $", 61, 100, 10},
        {"lblReason", "Reason for payment: ", 10, 104, 10, Bold},
        {"lblService", "Length of service: ", 143, 104, 10, Bold},
        {"lblBasis", "Basis of arriving at the payment: ", 10, 108, 10, Bold},
        {"lblRetirement",
         "5. Retirement benefits including gratuities/pension/commutation of pension/lump sum payments, etc "
         "from",
         7, 113, 10, Plain, 7},
        {"lblFundName", "Pension/Provident Fund : Name of Fund ", 10, 117, 10},
        {"lblAccrued1992", " (Amount accrued up to 31 Dec 92  $  ", 10, 121, 10},
        {"lblAccrued1992Close", ")", 81, 121, 10},
        {"lblAccrued1993", " Amount accrued from 1993", 100, 121, 10},
        {"lblOverseas",
         "6. Contributions made by employer to any Pension/Provident  Fund constituted outside Singapore ", 7,
         126, 10, Plain, 7},
        {"lblWithout", "without", 10, 130, 10},
        {"lblWithSlash", "/", 21, 130, 10},
        {"lblWith", "with", 23, 130, 10},
        {"lblConcession", "tax concession:", 30, 130, 10},
        {"lblVoluntary", "7. Excess/Voluntary contribution to CPF by employer", 7, 135, 10},
        {"lblShares", "8. Gains and profit from share options", 7, 140, 10},
        {"lblBenefits", "9. Value of Benefits-in-kinds ", 7, 145, 10},
        {"lblTotal", "TOTAL of items d1 to d9", 110, 150, 10, Bold},
        {"lblE", "e)", 2, 156, 10},
        {"lblRemission", "1.Remission: Amount of Income $", 7, 156, 10},
        {"lblPosting", "2. Overseas Posting:", 10, 160, 10},
        {"lblExempt", "3. Exempt Income :$", 10, 164, 10},
        {"lblTaxBorne", "f)    Employee's Income Tax borne by employer :  ", 2, 169, 10},
        {"lblDeductions", "DEDUCTIONS", 2, 176, 10, Bold, 9},
        {"lblCompulsory", "EMPLOYEE'S COMPULSORY  contribution to *  ", 2, 181, 10},
        {"ppLabelCPFIND", "CPF", 62, 181, 10},
        {"lblCpfSlash", "/", 69, 181, 10},
        {"ppLabelDesignated", "Designated Pension/Provident Fund", 72, 181, 10},
        {"lblFundOf", "Name of Fund :", 10, 185, 10},
        {"lblCentral", "CENTRAL PROVIDENT FUND", 32, 185, 10},
        {"lblVoluntaryEe",
         "EMPLOYEE'S VOLUNTARY  contribution to  CPF  obligatory by contract of employment in respect of "
         "NRIC "
         "holders who are",
         2, 190, 10, Plain, 7},
        {"lblPosted", "posted overseas ", 2, 194, 10},
        {"lblDonations", "Donations", 2, 200, 10, Bold},
        {"lblDonationsThrough", "deducted through salaries for ", 17, 200, 10},
        {"ppLabelMOSQ", "Mendaki Fund ", 56, 200, 10},
        {"ppLabelCOMC", "Community Chest of Singapore", 76, 200, 10},
        {"ppLabelSINDA", "SINDA", 117, 200, 10},
        {"ppLabelCDAC", "CDAC", 128, 200, 10},
        {"ppLabelECF", "ECF", 138, 200, 10},
        {"ppLabelOFund", "/Other tax exempt donations", 56, 204, 10},
        {"lblMosque", "Mosque Building ", 2, 209, 10},
        {"lblInsurance", "Life insurance premiums deducted through salaries", 2, 214, 10},
    };
    // Each caption grows from a nominal width to its text.
    forms::AddCaptionCells(band, captions, {3.8, 8, true, 4.5});
    // Struck once for the whole run. The before-print handler does not touch these two, so they
    // stay crossed out on every page, unlike the captions it decides for each record.
    for (const char* always : {"ppLabelDesignated", "ppLabelOFund"})
        ppReport1.element(QString::fromLatin1(always)).setStrikeOut();
    // Caption and amount are hidden as a pair, so neither prints alone; the rest of that row, "d)"
    // and "OTHERS", remains.
    for (const char* never : {"ppLabelBRAXEL", "ppDBTextBRAXEL"})
        ppReport1.element(QString::fromLatin1(never)).setVisible(false);
}

// The form lives only for the one call, and its result is returned by value. There is no heading
// to choose beforehand, so the step goes straight to the print run.
void RegisterIr8aCheckingSteps(ReportStepFactory& factory) {
    factory.Register(ReportStep::PrintIr8aCheckingReport, [](const ReportStepInput& in) {
        TFormIR8ACHK form(in.connection, in.context, in.options);
        return form.ButtonPrintClick();
    });
}
