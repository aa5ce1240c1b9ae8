// The layout of Form IR8A (ppReport1): its elements at the form's positions and the cell handlers.
#include "FormIR8A.h"

#include "Ir8aCellRules.h"
#include "Ir8aPageData.h"
#include "LayoutCells.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <functional>

using report::mm;

namespace {

// Default format for amounts: grouped thousands and two decimals, so 1234.5 prints as 1,234.50.
const QString Money2 = QStringLiteral("##,##0.00");

} // namespace

// Sets up geometry and gives each data element a function instead of a text. Those functions read
// cells_, options_ and the page fields when a record prints, so one layout serves all rows. They
// capture this, so the form must outlive any use of them. Elements have to be added before the
// element() calls that look them up by name.
void TFormIR8A::BuildLayout() {
    report::PageSetup& page = ppReport1.page();
    page.setCustomSize(mm(210.079), mm(297.127));
    page.setMargins(mm(7.62), mm(2.54), mm(5.08), 0);
    ppReport1.setDocumentName(QStringLiteral("IR8A Report"))
        .setPreviewCaption(QStringLiteral("IR8A Report"))
        .setPreviewZoom(0);
    // The form goes to the system's default printer.
    ppReport1.setPrinterName(QString());
    // The detail band prints once for each row of rows_.
    ppReport1.setMainSource(&rows_);
    // Header and footer take no height, which leaves the page to the detail band and lets the
    // form's positions count from the band's top.
    ppReport1.pageHeader().setHeight(0);
    ppReport1.pageFooter().setHeight(0);
    // Two bands would need 585.26 mm on a page of 297.127 mm, so each employee gets a page of
    // their own. Making the band much smaller would let two forms share a page.
    report::Band& band = ppReport1.detail().setHeight(mm(292.63));
    // The handler fills the amounts and the IRDX8A record that many of the functions below read,
    // so it has to run before their texts are worked out.
    band.onBeforePrint([this](report::Band&) { ppDetailBand1BeforePrint(); });

    // Copied now, unlike the other options, which are read at print time. chkRound must be settled
    // before the layout is built, or the two exempt-income cells that use this copy will not
    // follow it, while ppDetailBand1BeforePrint reads the current tick.
    const bool noRounding = options_.chkRound.ticked;
    // Builds the text function for a plain amount field. Only the pointer to the field name is
    // captured, so callers must pass a string literal or something else that lives as long as the
    // layout.
    const auto na = [this](const char* field, const QString& format = Money2) {
        return [this, field, format] { return cells_.Na(field, format); };
    };
    // In a supplement the cell reads NA whatever the row holds: a TRANSAMT of 300 prints as NA
    // there, and goes through cells_.Na on a normal form. The supplement state is asked anew for
    // each record.
    const auto naUnlessSupplement = [this](const char* field, const QString& format) {
        return [this, field, format] {
            return cells_.Supplement() ? QStringLiteral("NA") : cells_.Na(field, format);
        };
    };
    // Elements that use this helper capture it by value, because the local variable is gone by the
    // time the report prints. Capturing it by reference would leave them dangling.
    const auto companyValue = [this](const char* field) {
        return company_.value(QString::fromLatin1(field)).toString();
    };

    // The first three numbers are left, top and width, and left plus width should stay inside the
    // 195.5 mm frames: ppDBText22 ends at 167.7 + 25.7 = 193.4. Names must be unique, since
    // cellTexts_ and element() both find a cell by name. An empty text leaves its place on the
    // form blank without moving the neighbours.
    const std::vector<forms::TextCell> elements = {
        {"ppLabel2", 2.9, 0.8, 192.4,
         [this] {
             return options_.CheckBoxIR8E.ticked ? QStringLiteral("FORM IR8E") : QStringLiteral("FORM IR8A");
         },
         false, 14},
        {"ppLabel1", 3.4, 1.1, 11.1,
         [this] { return cells_.Supplement() ? context_.IncomeYear : context_.AssessmentYear(); }, false, 14},
        {"ppLabelEMPNO", 19.6, 1.6, 24.9,
         [this] {
             return options_.CheckBoxEmp.ticked ? QStringLiteral("Employee No : ") + cells_.Text("EMP_NO")
                                                : QString();
         },
         false, 10},
        {"ppLabel85", 154.3, 1.9, 13.2,
         [this] { return cells_.Supplement() ? QStringLiteral("Supplimentary") : QString(); }, false, 10},
        {"ppLabel3", 2.9, 7.1, 192.4,
         [this] {
             // A supplement reports one year earlier. With an income year of 2003 a normal form
             // says 2003 here, while a supplement says 2002 and ppLabel1 above shows 2003. The two
             // cells must change together.
             const int year = context_.IncomeYearNo() - (cells_.Supplement() ? 1 : 0);
             return QStringLiteral("Return of Employee's Remuneration for the year ended 31 Dec ") +
                    QString::number(year);
         }},
        {"ppLabelNRIC", 145.0, 23.0, 8.5, [] { return QStringLiteral("*NRIC"); }},
        {"ppDBText19", 3.7, 27.8, 90.2, [companyValue] { return companyValue("CO_REG"); }},
        {"ppLabel12", 111.1, 27.8, 40,
         [this] {
             // NEW_IC is also what ppDetailBand1BeforePrint tests when it chooses which of the
             // NRIC and FIN captions to strike, so a change in how that field is filled affects
             // both places.
             return ir8a::EmployeeTaxReference(cells_.Text("NEW_IC"), cells_.Text("INCOME_TAX_AC_NO"),
                                               cells_.Text("EMP_PASS_AC_NO"), cells_.Text("PASSPORT_NO"));
         }},
        {"ppDBText1", 3.7, 36.8, 104.8, [this] { return cells_.Text("EMP_NAME"); }},
        {"ppDBText45", 152.7, 36.8, 41.8,
         [this] { return cells_.CodeDescription(QStringLiteral("NAT"), cells_.Text("NATIONALITY")); }, false,
         7},
        {"ppDBText7", 135.5, 37.0, 14.6, [this] { return ir8a::SexText(cells_.Text("SEX")); }},
        {"ppDBText6", 111.1, 37.3, 17.2, [this] { return ir8a::DateText(cells_.Value("DOB")); }},
        {"ppDBText2", 3.7, 45.5, 104.5, [this] { return cells_.Text("ADDR1"); }},
        {"ppDBText8", 111.1, 46.6, 39.7,
         [this] { return cells_.CodeDescription(QStringLiteral("OCU"), cells_.Text("OCCUPATION_CODE")); }},
        {"pdbtxt1", 152.9, 46.6, 40.0, [this] { return cells_.BankName(); }},
        {"ppDBText3", 3.7, 49.5, 104.5, [this] { return cells_.Text("ADDR2"); }},
        {"ppDBText4", 3.7, 53.4, 104.5,
         [this] {
             // CheckBoxPostal governs this line and the employer's address in ppLabel81, so both
             // addresses treat the postal code by the same choice.
             return ir8a::AddressLineWithPostal(cells_.Text("ADDR3"), cells_.Text("POSTAL_CODE"),
                                                options_.CheckBoxPostal.ticked);
         }},
        {"ppDBText10", 112.4, 63.0, 17.9, [this] { return cells_.Commencement(); }},
        {"ppDBText11", 163.2, 63.0, 28.7, [this] { return cells_.Cessation(); }},
        {"ppLabelGROSS", 166.4, 73.6, 27.3, na("GROSSWAGE", QStringLiteral("#,##0.00")), true},
        {"ppLabel22", 129.1, 73.8, 33.9,
         [this] { return ir8a::NspNote(cells_.Money("NSPAMT"), cells_.Supplement()); }, false, 7},
        {"ppDBText14", 167.7, 79.9, 25.7, na("BONUS"), true},
        {"ppDBText20", 167.7, 86.0, 25.7, na("DIRECTORFEE"), true},
        {"ppDBText15", 85.2, 86.3, 17.2, [this] { return cells_.DirectorApproval(); }},
        {"ppDBTextBRAXEL", 167.7, 91.0, 25.7,
         [this] {
             // A zero amount leaves the cell empty instead of printing NA, because this line of
             // the form appears only for employees who have such a contribution.
             return cells_.Money("VOLEMPER") == Currency() ? QString() : cells_.Na("VOLEMPER", Money2);
         },
         true},
        {"ppLabelBRAXEL", 24.1, 91.3, 71.2,
         [this] {
             // Uses the same test as ppDBTextBRAXEL so that caption and amount appear or vanish
             // together. If the tests differed, an amount could print without its caption.
             return cells_.Money("VOLEMPER") == Currency()
                        ? QString()
                        : QStringLiteral("Employees Portion of CPF borne by Employer");
         }},
        {"ppDBText23", 46.8, 95.8, 21.2, naUnlessSupplement("TRANSAMT", QStringLiteral("#,##0.00"))},
        {"ppDBText24", 93.7, 95.8, 19.6, naUnlessSupplement("ENTERAMT", QStringLiteral("#,##0.00"))},
        {"ppDBText25", 130.2, 95.8, 15.9, naUnlessSupplement("OTHERAMT", QStringLiteral("#,##0.00")), true},
        {"ppLabel40", 167.7, 95.8, 25.7,
         [this] {
             // Added up from the stored fields, not from the three printed texts: 300 transport,
             // 150 entertainment and 50 others print as 500.00 at the end of the line.
             return ir8a::NaRule(
                 cells_.Money("OTHERAMT") + cells_.Money("ENTERAMT") + cells_.Money("TRANSAMT"), Money2);
         },
         true},
        {"ppDBText21", 168.0, 100.0, 25.7, na("COMMISSIONAMT"), true},
        {"ppDBText16", 54.2, 100.5, 17.5, [this] { return cells_.CommissionPeriod("COMM_PERIOD1"); }},
        {"ppDBText17", 80.2, 100.5, 18.8, [this] { return cells_.CommissionPeriod("COMM_PERIOD2"); }},
        {"ppLabelMTH", 109.2, 100.5, 15.0, [] { return QStringLiteral("Monthly and"); }},
        {"ppLabelONETIME", 126.5, 100.5, 37.3,
         [] { return QStringLiteral(" or other than adhoc payment "); }},
        {"ppDBText22", 167.7, 104.8, 25.7, na("PENSIONAMT"), true},
        {"ppDBText26", 167.7, 108.7, 25.7, na("GRATUITYAMT"), true},
        {"ppDBText88", 22.2, 113.8, 24.1, na("GRATUITY1"), true},
        {"ppDBText89", 74.6, 113.8, 23.8, na("GRATUITY3"), true},
        {"ppDBText91", 155.0, 113.8, 23.3, na("GRATUITY4"), true},
        {"ppDBText92", 48.9, 119.1, 25.7, na("GRATUITY5"), true},
        {"ppDBText144", 77.5, 119.3, 95.2,
         [this] {
             // A stored remark of exactly "NA" counts as no remark. The condition groups as
             // (supplement or "NA"), so either one leaves the cell empty.
             const QString remark = cells_.Irdx("GRATUITY_REMARK").toString();
             return cells_.Supplement() || remark == QLatin1String("NA") ? QString() : remark;
         }},
        {"pdbtxtRETRENCH_APPROVED", 163.5, 124.4, 16.7,
         [this] {
             // The approval date has a meaning only beside compensation for loss of office, which
             // is GRATUITY2. When that amount is zero the date stays off the form even if the
             // record holds one.
             return cells_.Money("GRATUITY2") == Currency()
                        ? QString()
                        : ir8a::DateText(cells_.Irdx("RETRENCH_APPR_DATE"));
         }},
        {"ppDBText90", 55.8, 125.1, 16.4, na("GRATUITY2"), true},
        {"ppDBText145", 125.4, 125.1, 10.1,
         [this] {
             // Follows the same GRATUITY2 test as the approval date, so the answer and its date
             // are suppressed together.
             if (cells_.Money("GRATUITY2") == Currency())
                 return QString();
             // Trimming lets a padded "Y " count as "Y". Anything other than Y or N, including an
             // empty field, prints nothing, so a missing answer is not shown as No.
             const QString answer = cells_.Irdx("RETRENCH_APPROVED").toString().trimmed();
             return answer == QLatin1String("Y")   ? QStringLiteral("Yes")
                    : answer == QLatin1String("N") ? QStringLiteral("No")
                                                   : QString();
         }},
        {"ppDBText93", 41.5, 129.9, 54.5, [this] { return cells_.Irdx("LUMPSUM_DESC1").toString(); }},
        {"ppDBText141", 165.4, 129.9, 12.7,
         [this] {
             // Works as a pair with ppLabel306. If chkYRS is ticked, both are blank. If the
             // gratuities are blank, this cell is empty and the label reads NA. Otherwise this
             // holds the years and the label the unit, as in 12 followed by YR(S).
             return options_.chkYRS.ticked || cells_.GratuitiesBlank() ? QString() : cells_.ServiceYears();
         },
         true},
        {"ppLabel306", 179.1, 129.9, 10.0,
         [this] {
             // The tick is tested first because it wins over blank gratuities: with both true the
             // label prints nothing instead of NA.
             if (options_.chkYRS.ticked)
                 return QString();
             return cells_.GratuitiesBlank() ? QStringLiteral("NA ") : QStringLiteral(" YR(S) ");
         }},
        {"ppDBText94", 57.9, 134.7, 115.1,
         [this] {
             // The hint replaces a basis that is empty or only spaces. A real basis is printed as
             // stored, without trimming.
             const QString basis = cells_.Irdx("LUMPSUM_DESC2").toString();
             return basis.trimmed().isEmpty()
                        ? QStringLiteral("(Give details separately if space is insufficient)")
                        : basis;
         }},
        {"ppDBText27", 167.7, 139.4, 25.7, na("RETIREAMT"), true},
        {"ppDBText28", 64.6, 143.9, 17.2, [this] { return cells_.Irdx("FUND_DESC").toString(); }},
        {"ppDBText29", 64.3, 147.9, 17.2,
         [this] { return cells_.Supplement() ? QStringLiteral("NA") : ir8a::NaRule(AccruedTo1992, Money2); },
         true},
        {"ppDBText30", 171.7, 147.9, 21.7,
         [this] {
             // Both accrued amounts are page fields loaded by ppDetailBand1BeforePrint, not
             // columns of the row, so they go to NaRule directly and not through cells_.Na.
             return cells_.Supplement() ? QStringLiteral("NA") : ir8a::NaRule(AccruedFrom1993, Money2);
         },
         true},
        {"ppDBText31", 171.7, 152.9, 21.7, [this] { return cells_.OverseasFund(FundPaidByEmployer); }, true},
        {"ppDBText13", 73.3, 161.4, 96.8, [this] { return cells_.Supplement() ? QString() : FundRemark; }},
        {"ppDBTextFUND", 53.2, 165.6, 21.7,
         [this] {
             // The full amount appears only when it is not zero, the contribution is mandatory and
             // it was not charged. An amount of 1200 with T and F prints 1,200.00; with T and T it
             // prints NA. The flags are compared without trimming, so the record has to hold the
             // bare letters.
             if (FundPaidByEmployer != Currency() &&
                 cells_.Irdx("IS_MANDATORY").toString() == QLatin1String("T") &&
                 cells_.Irdx("IS_CHARGED").toString() == QLatin1String("F"))
                 return ir8a::NaRule(FundPaidByEmployer, Money2);
             return QStringLiteral("NA");
         },
         true},
        {"ppLabel96", 141.6, 165.9, 13.5,
         [this] {
             // A supplement leaves both words standing, to be deleted by hand on the paper.
             if (cells_.Supplement())
                 return QStringLiteral("Yes/No");
             // Only an exact "T" gives Yes. Any other value, an empty one included, prints No, so
             // this cell cannot show that an answer is missing.
             return cells_.Irdx("IS_MANDATORY").toString() == QLatin1String("T") ? QStringLiteral("Yes")
                                                                                 : QStringLiteral("No");
         }},
        {"plbl_CHARGE", 135.2, 170.1, 14.6,
         [this] {
             // Same pattern as ppLabel96 but on IS_CHARGED: Yes/No for a supplement, Yes for "T",
             // and No for anything else.
             if (cells_.Supplement())
                 return QStringLiteral("Yes/No");
             return cells_.Irdx("IS_CHARGED").toString() == QLatin1String("T") ? QStringLiteral("Yes")
                                                                               : QStringLiteral("No");
         }},
        {"ppDBText32", 154.8, 174.9, 38.6, na("VARIANCE"), true},
        {"ppDBText33", 154.8, 181.8, 38.6, naUnlessSupplement("PROFIT", Money2), true},
        {"ppDBText34", 167.7, 189.4, 25.7, na("VALUEINKIND"), true},
        {"ppDBText35", 167.7, 194.2, 25.7, na("TOTAL"), true},
        {"pdbtxtEXEMPT_INCOME1", 52.4, 197.4, 37.0,
         [this, noRounding] {
             // Indicator 1 puts the exempt income on the remission line. NaRule can answer NA, and
             // the replacement turns that into 0.00, so a printed NA here means that the indicator
             // is not 1 and 0.00 means that it is but there is no amount to show.
             return cells_.Irdx("EXEMPT_IND").toString().trimmed() == QLatin1String("1")
                        ? ir8a::NaRule(ir8a::GetValue(ExemptIncome, noRounding), Money2)
                              .replace(QStringLiteral("NA"), QStringLiteral("0.00"))
                        : QStringLiteral("NA");
         }},
        {"pdbtxt3", 52.4, 200.6, 37.0, [this] { return cells_.OverseasPosting(); }},
        {"pdbtxtEXEMPT_INCOME2", 168.5, 201.3, 16.9,
         [this] { return ExemptIncome == Currency() ? QString() : ir8a::NaRule(ExemptIncome, Money2); }, true,
         7},
        {"pdbtxt4", 52.4, 203.7, 37.0,
         [this, noRounding] {
             // Indicators 3, 4 and 5 put the same ExemptIncome on this line instead. As the
             // remission cell accepts only 1, the amount appears on one of the two lines at most;
             // with indicator 2 or none, both read NA.
             const QString indicator = cells_.Irdx("EXEMPT_IND").toString().trimmed();
             if (indicator != QLatin1String("3") && indicator != QLatin1String("4") &&
                 indicator != QLatin1String("5"))
                 return QStringLiteral("NA");
             // Formats directly, without NaRule, so a zero amount prints as 0.00. The raw value
             // carries four implied decimals: 12345000 stands for 1234.5 and prints as 1,234.50.
             return report::formatScaled(Money2, ir8a::GetValue(ExemptIncome, noRounding).raw(), 4);
         }},
        {"plbl3", 172.2, 213.4, 20.6,
         [this] {
             // Groups as (not a supplement and amount not zero), so failing either part gives NA.
             // The format has no thousands separator: 1234.5 prints as 1234.50.
             return !cells_.Supplement() && IncBorneEmployer != Currency()
                        ? report::formatScaled(QStringLiteral("0.00"), IncBorneEmployer.raw(), 4)
                        : QStringLiteral("NA");
         },
         true},
        {"ppDBText18", 12.7, 215.9, 18.0,
         [this] {
             return ir8a::TaxBorneText(cells_.Irdx("INCOME_TAX").toString(),
                                       ir8aPara_.value(QStringLiteral("INCOME_TAX")).toString());
         }},
        {"ppLabel309", 172.0, 216.9, 20.9,
         [this] {
             // The employee's side of the tax, under the same conditions and format as the
             // employer's amount in plbl3. Each tests its own amount, so one can show a figure
             // while the other reads NA.
             return !cells_.Supplement() && IncBorneEmployee != Currency()
                        ? report::formatScaled(QStringLiteral("0.00"), IncBorneEmployee.raw(), 4)
                        : QStringLiteral("NA");
         },
         true},
        {"ppLabel62", 75.4, 227.5, 45.3, [] { return QStringLiteral("Designated Pension/Provident Fund"); }},
        {"ppLabel64", 48.4, 231.5, 36.2,
         [this] {
             // FundIndex 0 stands for the Central Provident Fund and any other index prints
             // FundText. The same index drives the strikes in ppDetailBand1BeforePrint: 0 strikes
             // out ppLabel62, 1 shows the line through CPF, and any other value does both.
             return options_.FundIndex != 0 ? options_.FundText : QStringLiteral("CENTRAL PROVIDENT FUND");
         }},
        {"ppDBText5", 168.0, 231.5, 25.4, na("CPFEE"), true},
        {"ppLabelMOSQ1", 6.1, 250.0, 31.2, [] { return QStringLiteral(" Yayasan Mendaki Fund "); }},
        {"ppLabelCOMC", 39.4, 250.0, 39.2, [] { return QStringLiteral("Community Chest of Singapore"); }},
        {"ppLabelSINDA", 81.0, 250.0, 8.2, [] { return QStringLiteral("SINDA"); }},
        {"ppLabelCDAC", 92.6, 250.0, 7.7, [] { return QStringLiteral("CDAC"); }},
        {"ppLabelECF", 103.7, 250.0, 5.0, [] { return QStringLiteral("ECF"); }},
        {"ppLabelOFund", 110.6, 250.0, 35.5, [] { return QStringLiteral("/Other tax exempt donations"); }},
        {"ppDBText46", 169.3, 250.0, 24.1,
         [this] { return cells_.Supplement() ? QStringLiteral("NA") : cells_.Na("FUNDAMT", Money2); }, true},
        {"ppDBText43", 169.3, 254.8, 24.1, na("MOSQ", QStringLiteral("0.00")), true},
        {"ppDBTextINS", 169.1, 259.6, 24.1, na("LIPD"), true},
        {"ppLabel80", 35.5, 268.8, 155.3, [companyValue] { return companyValue("COMPANY"); }},
        {"ppLabel81", 35.2, 272.8, 156.9,
         [this, companyValue] {
             return ir8a::EmployerAddress(companyValue("CADDR1"), companyValue("CADDR2"),
                                          companyValue("CADDR3"), companyValue("CPOSTAL_CODE"),
                                          options_.CheckBoxPostal.ticked);
         }},
        {"ppDBText47", 4.2, 277.0, 65.4,
         [this] { return ir8aPara_.value(QStringLiteral("AUTHORISED_PERSON")).toString(); }},
        {"ppDBText48", 71.7, 277.0, 55.3,
         [this] { return ir8aPara_.value(QStringLiteral("DESIGNATION")).toString(); }},
        {"ppLabel89", 128.6, 277.0, 42.3,
         [this] { return payPara1_.value(QStringLiteral("CTEL_NO")).toString(); }},
        {"ppSystemVariable1", 178.9, 277.0, 16.4,
         [this] { return ir8a::DeclarationDate(context_.PrintDate); }},
        {"ppLabel188", 23.3, 286.8, 4.5, [this] { return ir8a::BatchMark(cells_.Text("BATCH_IND")); }, false,
         10},
    };
    // Creates the elements first; the styling calls below look them up by name and need them to
    // exist.
    forms::AddTextCells(band, elements, {3.8, 8, false, 6});
    // Keeps a copy of each text function under its element's name after the local list is gone.
    // The copies also read the current state when called, so they match the printed cell only
    // while the same record and page amounts are loaded. A repeated name would silently replace
    // the earlier function.
    for (const forms::TextCell& cell : elements)
        cellTexts_[QString::fromLatin1(cell.name)] = cell.text;
    // These three print descriptions and a bank name, whose length is not bounded by the cell's
    // width of about 40 mm, so they continue on a further line instead.
    for (const char* name : {"ppDBText45", "ppDBText8", "pdbtxt1"})
        ppReport1.element(QString::fromLatin1(name)).setWordWrap();
    // Centring works across the whole 192.4 mm of the cell, so narrowing the cell would shift the
    // title off the middle of the form.
    report::Element& title = ppReport1.element(QStringLiteral("ppLabel2"));
    title.setBold().setAlignment(report::Align::Center);
    ppReport1.element(QStringLiteral("ppLabel1")).setBold();
    // The form's fund names and notes grow with their text, as its captions do.
    for (const char* name :
         {"ppLabelMTH", "ppLabelONETIME", "ppLabel64", "ppLabelSINDA", "ppLabelCDAC", "ppLabelECF",
          "ppLabel85", "ppLabelMOSQ1", "ppLabelCOMC", "ppLabelOFund", "ppLabel62"})
        ppReport1.element(QString::fromLatin1(name)).setAutoSize();
    // Hidden but still built, so its name can be looked up and its text function stays in
    // cellTexts_. Removing the entry from the list would leave this lookup without an element.
    ppReport1.element(QStringLiteral("ppDBText27")).setVisible(false);
    // Also built but not shown; the exempt income is printed by pdbtxtEXEMPT_INCOME1 or pdbtxt4,
    // depending on the indicator.
    ppReport1.element(QStringLiteral("pdbtxtEXEMPT_INCOME2")).setVisible(false);

    // The strike lines lie over the captions they cancel, about 1.6 mm below the caption's top and
    // so near the middle of a 3.8 mm line: plnCPF is at 229.1 and the CPF caption at 227.5. Moving
    // a caption means moving its line too. ppLine6 is no strike but the rule above the word
    // Signature.
    forms::AddLineCells(band, {{"ppLabelNRIC_LINE", 145.3, 24.9, 8.7, false},
                               {"ppLabelFIN_LINE", 155.3, 24.6, 37.8, false},
                               {"plnCPF", 64.8, 229.1, 6.6, false},
                               {"plnMENDAKI", 6.9, 251.6, 29.4, false},
                               {"plnCOMC", 40.2, 251.9, 37.0, false},
                               {"plnSINDA", 81.5, 251.6, 6.6, false},
                               {"plnCDAC", 92.9, 251.9, 6.6, false},
                               {"plnEUCF", 103.5, 251.9, 5.6, false},
                               {"plnOTH", 111.7, 251.9, 33.9, false},
                               {"plnCPFOTH", 76.5, 229.4, 43.9},
                               {"ppLine6", 149.2, 281.0, 25.9}});

    // The form's frames: the employee's particulars, income, deductions and the declaration.
    const struct {
        const char* name;
        double top;
        double bottom;
    } frames[] = {{"shpParticulars", 22.5, 67.5},
                  {"shpIncome", 68.3, 222.5},
                  {"shpDeductions", 222.8, 263.8},
                  {"shpDeclaration", 264.2, 287.3}};
    // The table gives top and bottom edges, and the height is their difference: the first frame
    // runs from 22.5 to 67.5, which makes 45 mm. Neighbouring frames must not overlap, so moving
    // one bottom edge usually means moving the next top edge.
    for (const auto& f : frames)
        band.addShape(QString::fromLatin1(f.name)).setGeometry(0, mm(f.top), mm(195.5), mm(f.bottom - f.top));

    // Static captions of the form; their geometry lies between the data elements.
    using enum forms::CaptionCell::Style;
    // Fixed wording that does not depend on the record. A caption shares its top with the data
    // cell it introduces, as the pension caption and ppDBText22 do at 104.8, so both move
    // together. Years written inside these texts are literals and do not follow the working
    // context, unlike the year that ppLabel3 computes. Names must not clash with those of the data
    // elements.
    const std::vector<forms::CaptionCell> captions = {
        {"ppLabel66",
         "This Form will take about 10 minutes to complete. Please get ready the employee's personal "
         "particulars and details of his/her",
         3.0, 12.0, 190.0, Bold},
        {"ppLabel67", "employment income. Please read the explanatory notes when completing this form.", 3.0,
         15.5, 190.0, Bold},
        {"ppLabelIR8E",
         "The income and deductions printed on this statement are NOT REQUIRED to be reported in your tax "
         "form.  It will be automatically included in your Income Tax Notice of Assessment.  This "
         "statement is for your retention.",
         3.0, 12.0, 190.0, Bold},
        {"ppLabel4", "Fill in this form and give it to your employee by 1 Mar 2003 ", 3.0, 19.0, 120.0, Bold},
        {"lblEmployerRef", "Employer's Tax Ref.No./ UEN", 3.7, 24.0, 60.0, Plain},
        {"lblEmployeeRef", "Employee's Tax Ref. No : * ", 108.0, 23.0, 37.0, Plain},
        {"lblFin", "FIN(Foreign Identification No.)", 155.5, 23.0, 38.0, Plain},
        {"lblName", "Full Name of Employee as per NRIC/FIN", 3.7, 33.0, 80.0, Plain},
        {"lblDob", "Date of Birth", 111.1, 33.0, 20.0, Plain},
        {"lblSex", "Sex", 135.5, 33.0, 10.0, Plain},
        {"lblNationality", "Nationality", 152.7, 33.0, 30.0, Plain},
        {"lblAddress", "Residential Address", 3.7, 42.0, 60.0, Plain},
        {"lblDesignation", "Designation", 111.1, 42.5, 30.0, Plain},
        {"lblBank", "Bank to which salary is credited", 152.9, 42.5, 40.0, Plain},
        {"lblCommenced", "If employment commenced and/or ceased during the year, state :", 3.7, 59.0, 100.0,
         Plain},
        {"lblCommencement", "Date of Commencement", 80.0, 63.0, 32.0, Plain},
        {"lblCessation", "Date of Cessation", 135.0, 63.0, 28.0, Plain},
        {"lblIncomeBar", "   INCOME (See Explanatory Note 9 unless otherwise specified)", 0.0, 68.5, 193.0,
         Bold},
        {"lblGross", "a) Gross Salary, Fees, Leave Pay, Wages and Overtime Pay  ", 3.7, 73.6, 110.0, Plain},
        {"lblBonus", "b) Bonus", 3.7, 79.9, 15.0, Plain},
        {"ppLabel25", "(non-contractual bonus paid in 2003 and/or contractual bonus)", 20.0, 79.9, 110.0,
         Plain},
        {"lblDirector", "c) Director's fees approved at the company's AGM / EGM on", 3.7, 86.0, 80.0, Plain},
        {"lblOthers", "d) Others : ", 3.7, 91.0, 20.0, Plain},
        {"lblAllowances", "1. Allowances : (i) Transport$", 3.7, 95.8, 43.0, Plain},
        {"lblCommission", "2. Gross Commission for the period ", 3.7, 100.5, 50.0, Plain},
        {"lblPension", "3. Pension $ ", 3.7, 104.8, 30.0, Plain},
        {"lblLumpSum", "4.Lump sum payment ", 3.7, 108.7, 40.0, Plain},
        {"lblRetirement",
         "5. Retirement benefits including gratuities/pension/commutation of pension/lump sum "
         "payments, etc from",
         3.7, 139.4, 150.0, Plain},
        {"lblOverseas",
         "6. Contributions made by employer to any Pension/Provident  Fund constituted outside Singapore ",
         3.7, 152.9, 150.0, Plain},
        {"lblVoluntary", "7. Excess/Voluntary contribution to CPF by employer", 3.7, 174.9, 100.0, Plain},
        {"lblShares",
         "8. Gains or profits from Employee Stock Option (ESOP)/ Other forms of Employee Share Ownership "
         "(ESOW) Plans",
         3.7, 181.8, 150.0, Plain},
        {"lblBenefits", "9. Value of Benefits-in-kind", 3.7, 189.4, 60.0, Plain},
        {"lblTotal", "TOTAL ( items d1 to d9)", 120.0, 194.2, 45.0, Bold},
        {"lblTaxBorne", "f) Employee's Income Tax borne by employer ?", 3.7, 210.0, 80.0, Plain},
        {"lblDeductions", "DEDUCTIONS (See Explanatory Note 10 - Deductions)", 3.7, 223.0, 100.0, Bold},
        {"lblDonations", "Donations", 3.7, 246.0, 20.0, Plain},
        {"lblInsurance", "Life insurance premiums", 3.7, 259.6, 40.0, Plain},
        {"lblDeclaration", "DECLARATION (See Explanatory Note 2)", 3.7, 264.5, 80.0, Bold},
        {"lblEmployerName", "Name of Employer", 3.7, 268.8, 30.0, Plain},
        {"lblEmployerAddress", "Address of Employer", 3.7, 272.8, 30.0, Plain},
        {"ppLabel305", "Signature", 150.0, 280.9, 20.0, Plain},
        {"ppLabel91", "IR8A(1/2003)", 3.7, 287.6, 18.0, Plain},
        {"ppLabel92",
         "There are penalties for failing to give a return or furnishing an incorrect or late return.", 30.0,
         287.6, 120.0, Bold, 7},
        {"ppLabel93", "  * Delete where applicable", 150.0, 287.6, 40.0, Bold, 7},
        {"ppLabel68", "This is a computer generated document, no signature is required.", 30.0, 284.0, 100.0,
         Bold, 7},
        {"lblNotes5", "(See Explanatory Notes 5)", 3.7, 63.0, 40.0, Plain, 7},
        {"lblDollar", "$", 188.0, 68.5, 5.0, Bold},
        {"lblEntertainment", " (ii) Entertainment$", 69.0, 95.8, 24.0, Plain},
        {"lblOtherAllowances", "(iii) Others$", 114.0, 95.8, 16.0, Plain},
        {"lblCommissionTo", "to", 73.0, 100.5, 5.0, Plain},
        {"lblGratuity", "(i) Gratuity $", 3.0, 113.8, 19.0, Plain},
        {"lblNoticePay", "(ii) Notice Pay $", 50.0, 113.8, 24.0, Plain},
        {"lblExGratia", "(iii) Ex-gratia payment $", 120.0, 113.8, 34.0, Plain},
        {"lblOtherLumpSum", "(iv) Others (please state nature) $", 3.0, 119.1, 45.5, Plain, 7},
        {"lblCompensation", "(v) Compensation for loss of office $", 7.0, 125.1, 48.0, Plain},
        {"lblApproval", "Approval obtained from IRAS : Yes/No", 73.0, 125.1, 52.0, Plain, 7},
        {"lblApprovalDate", "Date of approval ...................", 136.0, 125.1, 57.0, Plain, 6},
        {"lblReason", "Reason for payment: ", 7.0, 129.9, 34.0, Plain},
        {"lblService", "Length of service within the company/group : ", 100.0, 129.9, 64.0, Plain},
        {"lblBasis", "Basis of arriving at the payment: ", 7.0, 134.7, 50.0, Plain},
        {"lblFundName", "Pension/Provident Fund : Name of Fund ", 7.0, 143.9, 57.0, Plain},
        {"lblAccrued1992", " (Amount accrued up to 31 Dec 1992  $  ", 7.0, 147.9, 57.0, Plain},
        {"lblAccrued1992Close", ")", 82.0, 147.9, 3.0, Plain},
        {"lblAccrued1993", " Amount accrued from 1993 :    ", 125.0, 147.9, 46.0, Plain},
        {"lblWithout", "without", 150.0, 152.9, 12.0, Plain},
        {"lblWithoutConcession", "tax concession:", 150.0, 152.9, 25.0, Plain},
        {"lblOverseasWith",
         "Contributions made by employer to any Pension/Provident  Fund constituted outside Singapore ", 7.0,
         156.9, 150.0, Plain},
        {"lblWith", "with", 150.0, 156.9, 12.0, Plain},
        {"lblWithConcession", "tax concession:", 150.0, 156.9, 25.0, Plain},
        {"lblOverseasFundName", "Name of the overseas pension/provident fund:", 7.0, 161.4, 66.0, Plain},
        {"lblFullAmount", "Full Amount of the contributions: ", 7.0, 165.6, 46.0, Plain},
        {"lblMandatory", "Are contributions mandatory ? ", 100.0, 165.9, 41.0, Plain},
        {"lblCharged",
         "Were contributions charged/ deductions claimed by a Singapore permanent establishment?  * ", 7.0,
         170.1, 128.0, Plain},
        {"lblRefunded", "(less amount refunded/to be refunded)", 7.0, 178.3, 60.0, Plain},
        {"lblIr8s", "[Complete the Form IR8S] ", 70.0, 178.3, 40.0, Plain},
        {"lblAppendix8b", "[Complete the Appendix 8B]", 7.0, 185.5, 45.0, Plain},
        {"lblAppendix8a", "[See Explanatory Note 12 and complete Appendix 8A]", 60.0, 189.4, 80.0, Plain},
        {"lblRemission", "e) 1.Remission: Amount of Income $", 3.7, 197.4, 48.0, Plain},
        {"lblPosting", "2. Overseas Posting:", 7.0, 200.6, 40.0, Plain},
        {"lblNote8a", "(See Explanatory Note 8a)", 92.0, 200.6, 40.0, Plain, 7},
        {"lblExempt", "3. Exempt Income :$", 7.0, 203.7, 40.0, Plain},
        {"lblNote8b", "(See Explanatory Note 8b)", 92.0, 203.7, 40.0, Plain, 7},
        {"lblFullyBorne", "if tax and fully borne by employer, DO NOT enter any amount in (i) and (ii)     ",
         35.0, 215.9, 120.0, Plain, 7},
        {"lblPartlyBorne",
         "(i) If tax is partially borne by employer, state the amount of income for which tax is borne by "
         "employer",
         7.0, 213.4, 160.0, Plain, 7},
        {"lblFixedTax",
         "(ii) If a fixed amount of tax is borne by employee, state the amount of tax to be paid by employee",
         7.0, 219.5, 160.0, Plain, 7},
        {"lblCompulsory", "EMPLOYEE'S COMPULSORY  contribution to *  ", 3.7, 227.5, 60.5, Plain, 7},
        {"lblCpf", "CPF", 64.8, 227.5, 7.0, Plain},
        {"lblCpfSlash", "/", 72.5, 227.5, 2.5, Plain},
        {"lblFundOf", "Name of Fund :", 28.0, 231.5, 20.0, Plain},
        {"lblLessRefunded", "( less amount refunded/", 122.0, 227.5, 35.0, Plain},
        {"lblToBeRefunded", "to be refunded)", 122.0, 231.5, 35.0, Plain},
        {"lblCpfRates1",
         "Apply the appropriate CPF rates published by the CPF Board on its website. Do not include", 7.0,
         235.5, 150.0, Plain, 7},
        {"lblCpfRates2",
         "excess/voluntary contribution to CPF,voluntary contributions to Medisave Account, voluntary "
         "contributions to Retirement",
         7.0, 238.5, 160.0, Plain, 7},
        {"lblCpfRates3",
         "Sum Topping-up Scheme, SRS contributions and contributions to Overseas Pension or Provident Fund "
         "in this item)",
         7.0, 241.5, 160.0, Plain, 7},
        {"lblDonationsFrom", "deducted from salaries to ", 25.0, 246.0, 40.0, Plain},
        {"lblMosque", "Contributions", 3.7, 254.8, 20.0, Plain},
        {"lblMosqueFund", "deducted through salaries for Mosque Building Fund ", 25.0, 254.8, 80.0, Plain},
        {"lblInsuranceFrom", "deducted from salaries ", 45.0, 259.6, 40.0, Plain},
        {"lblAuthorised", "Name of authorised person making the declaration ", 4.2, 280.9, 65.0, Plain, 7},
        {"lblDeclarationDesignation", "Designation", 71.7, 280.9, 30.0, Plain, 7},
        {"lblTel", "Tel.No.", 128.6, 280.9, 15.0, Plain, 7},
        {"lblDate", "Date", 178.9, 280.9, 10.0, Plain, 7},
    };
    // Captions join the same band as the data cells, so the lookups that follow can mix both
    // kinds.
    forms::AddCaptionCells(band, captions, {3.8, 8});
    // ppLabelIR8E starts at the same point as ppLabel66, 3.0 by 12.0, so showing it without hiding
    // ppLabel66 and ppLabel67 would print the texts over each other.
    for (const char* hidden : {"ppLabelIR8E", "ppLabel68"})
        ppReport1.element(QString::fromLatin1(hidden)).setVisible(false);
    // Its three sentences do not fit on one line of 190 mm, so it needs wrapping and a height of
    // roughly two lines instead of the single-line height given to captions.
    ppReport1.element(QStringLiteral("ppLabelIR8E"))
        .setWordWrap()
        .setGeometry(mm(3.0), mm(12.0), mm(190.0), mm(7.5));
    // A long name is printed smaller instead of running on: the cell ends at 108.5 and the date of
    // birth starts at 111.1 on nearly the same line.
    ppReport1.element(QStringLiteral("ppDBText1")).setShrinkToFit();
    // Item 6: the contributions without tax concession, with their amount on the line, then those with
    // tax concession, which the fund's name and full amount below belong to.
    for (const char* word : {"lblWithout", "lblWith"})
        ppReport1.element(QString::fromLatin1(word)).setUnderline();
    // The second and third parts are both declared at 150.0 and would overprint there; chaining
    // places each after the one before it, so the names must be given in reading order. Splitting
    // the sentence into parts is what lets a single word carry the underline.
    forms::ChainCaptions(band, {"lblOverseas", "lblWithout", "lblWithoutConcession"});
    forms::ChainCaptions(band, {"lblOverseasWith", "lblWith", "lblWithConcession"});
    // White on black makes the income heading a bar across the frame.
    ppReport1.element(QStringLiteral("lblIncomeBar")).setTextColor(Qt::white).setBackground(Qt::black);
    // The dollar sign is a caption of its own at 188.0, inside the bar's 193.0 mm, so it needs the
    // same colours to be readable there.
    ppReport1.element(QStringLiteral("lblDollar")).setTextColor(Qt::white).setBackground(Qt::black);
}

// Runs before each record's band is printed and does two jobs: it loads the amounts kept outside
// the row, then sets the strikes. Strike settings stay on the elements from one page to the next,
// so each must be set both ways here, on and off, and not only when it applies.
void TFormIR8A::ppDetailBand1BeforePrint() {
    // Reads the data of one employee, found by the current row's EMP_NO together with the year and
    // batch. This happens for each printed record, so slow work added here is multiplied by the
    // number of employees.
    const ir8a::PageAmounts page =
        ir8a::LoadPageAmounts(conn_, context_.IncomeYear, cells_.Text("EMP_NO"), BatchLetter, BatchRevision,
                              options_.chkRound.ticked);
    // All page fields are assigned without conditions, zero or empty values included. Skipping one
    // when it is empty would print the previous employee's figure on this page.
    FundPaidByEmployer = page.FundPaidByEmployer;
    IncBorneEmployee = page.IncBorneEmployee;
    IncBorneEmployer = page.IncBorneEmployer;
    AccruedTo1992 = page.AccruedTo1992;
    AccruedFrom1993 = page.AccruedFrom1993;
    ExemptIncome = page.ExemptIncome;
    FundRemark = page.FundRemark;
    // The record is replaced together with the amounts, so flags such as IS_MANDATORY and the sums
    // they qualify belong to the same employee.
    irdx_ = page.Record;

    // The strikes of the page ("Delete where applicable").
    const bool nric = ir8a::IsNricNumber(cells_.Text("NEW_IC"));
    // The two lines get opposite settings from one test, so exactly one caption is struck: an NRIC
    // number strikes the FIN caption, and any other value, an empty one included, strikes NRIC.
    ppReport1.element(QStringLiteral("ppLabelFIN_LINE")).setVisible(nric);
    ppReport1.element(QStringLiteral("ppLabelNRIC_LINE")).setVisible(!nric);
    // CPF is struck when another fund is chosen or when no contribution was deducted. With
    // FundIndex 0 and a CPFEE of 200 the line is hidden; with a CPFEE of zero it shows.
    ppReport1.element(QStringLiteral("plnCPF"))
        .setVisible(options_.FundIndex != 0 || cells_.Money("CPFEE") == Currency());
    // The names follow the captions from left to right: Mendaki, Community Chest, SINDA, CDAC, ECF
    // and other donations. Keep this order when editing the list, as the names carry no other hint
    // of which donation they stand for.
    ir8a::ShowDonationStrikes(ppReport1, cells_,
                              {"plnMENDAKI", "plnCOMC", "plnSINDA", "plnCDAC", "plnEUCF", "plnOTH"});
    // Receives the names of the two caption elements, not of separate lines, so renaming either
    // caption in the layout has to be repeated here.
    ir8a::StrikeCommissionKinds(ppReport1, cells_, "ppLabelMTH", "ppLabelONETIME");
    // Strikes the caption's own text, and passing the comparison result also clears the strike
    // again when the index is 1.
    ppReport1.element(QStringLiteral("ppLabel62")).setStrikeOut(options_.FundIndex != 1);
}
