// The customised IR8A layout (ppReportCustomization): the form in Arial 6 on the lower part of an A4
// page, under an address block of the page's employee. Its cells take Form IR8A's cell rules.
#include "FormIR8A.h"

#include "Ir8aCellRules.h"
#include "LayoutCells.h"
#include "shell/WorkingContext.h"

using report::mm;

namespace {

// Used by the header captions, which are built by hand and set their own font. The cell tables
// pass only a height and a type size to the LayoutCells helpers.
const QString Arial = QStringLiteral("Arial");

} // namespace

// Builds ppReportCustomization once: page, bands, then the cells as tables of name, position in
// millimetres and text rule. The rules are functions called when a cell needs its text, so they
// follow the row being printed. They hold this form's address, so the form must stay in place for
// as long as the layout can print. PrepareCustomization and PrepareCustomizationPage later find
// elements by the names given here, so renaming one means changing it there too.
void TFormIR8A::BuildCustomization() {
    report::Layout& r = ppReportCustomization;
    r.page().setPaper(report::Paper::A4, report::Orientation::Portrait);
    r.page().setMargins(mm(2.5), mm(2.54), mm(2.54), 0);
    r.setDocumentName(QStringLiteral("IR8A Report"))
        .setPreviewCaption(QStringLiteral("IR8A Report"))
        .setPreviewZoom(0);
    // The layout gets the address of rows_, not a list of employees, and its detail band is
    // printed for each row.
    r.setMainSource(&rows_);
    r.pageFooter().setHeight(0);
    // With no footer, header and detail take 47.9 + 217.2 = 265.1 mm of the 297 mm of an A4 page.
    // The rest is far too short for a second detail band, which is what keeps each employee on a
    // separate page. The header's last row ends at 25.1 + 4.2 = 29.3 mm, and the blank space below
    // it pushes the form down the sheet.
    report::Band& header = r.pageHeader().setHeight(mm(47.9));
    report::Band& band = r.detail().setHeight(mm(217.2));
    // Both steps run for each row before its band is printed. ppDetailBand1BeforePrint is the
    // form's own page step and goes first. PrepareCustomizationPage then sets the strikes of this
    // layout from cells_, so it belongs after any work on the page's data.
    band.onBeforePrint([this](report::Band&) {
        ppDetailBand1BeforePrint();
        PrepareCustomizationPage();
    });

    // Borrows the text rule that Form IR8A holds under the given element name, so a figure is
    // worked out in one place for both layouts. The lookup happens now, while the layout is being
    // built, and the rule is copied. cellTexts_ must therefore be filled before BuildCustomization
    // runs, and a rule replaced there afterwards does not reach this layout.
    const auto form = [this](const char* element) {
        const std::function<QString()> rule = cellTexts_.at(QString::fromLatin1(element));
        return rule;
    };
    // For fields printed just as cells_ gives them. The returned function keeps the field pointer
    // and not a copy of the name, so pass string literals, which live as long as the program.
    const auto raw = [this](const char* field) { return [this, field] { return cells_.Text(field); }; };
    // Joins ADDR3 and the postal code: "Block 5" with 123456 gives "Block 5 (123456)". Without a
    // postal code the brackets are left out as well, so an employee with neither gets an empty
    // line and not "()".
    const auto secondAddressLine = [this] {
        const QString postal = cells_.Text("POSTAL_CODE").isEmpty()
                                   ? QString()
                                   : QStringLiteral(" (") + cells_.Text("POSTAL_CODE") + QLatin1Char(')');
        return cells_.Text("ADDR3") + postal;
    };
    // Turns a department code into its description through the DEP code table. It takes the code
    // as an argument because the caption cell and the value cell both go through it.
    const auto department = [this](const QString& code) {
        return cells_.CodeDescription(QStringLiteral("DEP"), code);
    };
    // Reads a company field afresh at each call. The cells below wrap it in functions of their
    // own, so the employer's details are taken when the page prints and not when the layout is
    // built.
    const auto companyValue = [this](const char* field) {
        return company_.value(QString::fromLatin1(field)).toString();
    };

    // The address block above the form, one row for each top value. The values start at about 67
    // mm, to the right of the captions added further down. The two department cells are shown or
    // hidden together by PrepareCustomization.
    const std::vector<forms::TextCell> headerCells = {
        {"ppLabel189", 67.2, 2.4, 126.2, form("ppLabel80"), false},
        {"ppDBText203", 66.9, 7.1, 119.1,
         [this] {
             return cells_.Text("EMP_NAME") + QStringLiteral(" (") + cells_.Text("EMP_NO") + QLatin1Char(')');
         },
         false},
        {"ppDBText9", 66.9, 11.6, 119.1, raw("ADDR1"), false},
        {"pdbtxtADDR1", 67.2, 15.9, 119.1,
         [this, secondAddressLine] {
             // Closes the gap left by an empty ADDR2: the ADDR3 and postal code line then moves up
             // into this cell. The next cell makes the opposite test and stays blank, so that line
             // is printed once in either case. Change the two conditions together.
             return cells_.Text("ADDR2").isEmpty() ? secondAddressLine() : cells_.Text("ADDR2");
         },
         false},
        {"pdbtxtADDR2", 67.2, 20.4, 119.1,
         [this, secondAddressLine] {
             return cells_.Text("ADDR2").isEmpty() ? QString() : secondAddressLine();
         },
         false},
        // The caption passes through the department rule too; no department is called "Department :".
        {"plbl150", 29.6, 25.1, 34.9, [department] { return department(QStringLiteral("Department :")); },
         true},
        {"pdbtxtDEPARTMENT_CODE", 66.9, 25.1, 125.1,
         [this, department] { return department(cells_.Text("DEPARTMENT_CODE")); }, false},
    };
    // The cells have to be added before they can be looked up by name, as the next statement does.
    // The style of 4.2 mm and size 10 matches the captions below, so that a caption and its value
    // look like one line.
    forms::AddTextCells(header, headerCells, {4.2, 10});
    // A long name with its number is printed in smaller type rather than cut or run into the address.
    r.element(QStringLiteral("ppDBText203")).setShrinkToFit();
    const struct {
        const char* name;
        const char* text;
        double top;
    } headerCaptions[] = {{"lblHeadCompany", "Company Name :", 2.4},
                          {"lblHeadEmployee", "Employee Name(No) :", 7.1},
                          {"lblHeadAddress", "Address :", 11.4}};
    // Right-aligned in a box from 14.5 to 14.5 + 50 = 64.5 mm, just short of the values. The
    // department caption is in the cell table because it needs a rule, but it ends on the same
    // edge: 29.6 + 34.9 = 64.5. Keep the edges equal if the column is moved.
    for (const auto& c : headerCaptions)
        header.addLabel(QString::fromLatin1(c.name), QString::fromLatin1(c.text))
            .setGeometry(mm(14.5), mm(c.top), mm(50), mm(4.2))
            .setFont(Arial, 10)
            .setAlignment(report::Align::Right);

    // The CheckBoxPostal tick is read when the cell is filled, so it may be set after the layout
    // has been built. EmployerPostalSuffix decides what follows CADDR3, given the postal code and
    // that tick.
    const auto addressOfCompany = [companyValue, this] {
        return companyValue("CADDR3") +
               ir8a::EmployerPostalSuffix(companyValue("CPOSTAL_CODE"), options_.CheckBoxPostal.ticked);
    };
    // The year of the bonus declaration, or nothing when the row has no bonus. A supplement takes
    // the date from 1997_BONUS_DECLARED. Other rows take their own DIRECTOR_APPROVAL when it
    // yields a date text, and fall back on 1998_BONUS_DECLARED when it does not.
    const auto bonusYear = [this] {
        if (cells_.Money("BONUS") == Currency())
            return QString();
        QVariant declared;
        if (cells_.Supplement())
            declared = ir8aPara_.value(QStringLiteral("1997_BONUS_DECLARED"));
        else if (!ir8a::DateText(cells_.Irdx("DIRECTOR_APPROVAL")).isEmpty())
            declared = cells_.Irdx("DIRECTOR_APPROVAL");
        else
            declared = ir8aPara_.value(QStringLiteral("1998_BONUS_DECLARED"));
        // Takes the last four characters, so it depends on DateText putting a four-digit year at
        // the end: "15/03/2020" gives "2020". An empty date text stays empty.
        return ir8a::DateText(declared).right(4);
    };

    // The values of the form and the texts that vary, from top to bottom. The name in form() is
    // the Form IR8A element whose rule is borrowed, and it often differs from the cell's own name:
    // ppDBText216 here prints what ppDBText14 prints there. The lowest cell starts at 211.4 mm and
    // is 2.6 mm high, so it ends at 214.0, inside the band's 217.2.
    const std::vector<forms::TextCell> cells = {
        {"plbl154", 16.1, 0.0, 175.2, form("ppLabel2"), false},
        {"plbl224", 16.7, 0.0, 4.7, form("ppLabel1"), false},
        {"plbl241", 156.6, 0.0, 8.0, form("ppLabel85"), false},
        {"plbl253", 41.5, 0.3, 15.1, form("ppLabelEMPNO"), false},
        {"plbl153", 16.1, 3.2, 174.9, form("ppLabel3"), false},
        {"plbl246", 145.8, 16.1, 9.0, form("ppLabelNRIC"), false},
        {"ppDBText240", 16.9, 18.8, 76.2, form("ppDBText19"), false},
        {"plbl160", 111.9, 18.8, 5.0, form("ppLabel12"), false},
        {"ppDBText206", 16.9, 24.6, 90.8, raw("EMP_NAME"), false},
        {"ppDBText210", 111.9, 24.9, 14.6, [this] { return ir8a::DateText(cells_.Value("DOB")); }, false},
        {"ppDBText211", 138.9, 24.9, 6.3, form("ppDBText7"), false},
        {"ppDBText258", 156.6, 24.9, 32.5, form("ppDBText45"), false},
        {"ppDBText207", 16.9, 30.7, 90.5, raw("ADDR1"), false},
        {"ppDBText212", 111.9, 31.8, 18.5, form("ppDBText8"), false},
        {"pdbtxt2", 156.4, 31.8, 33.3, form("pdbtxt1"), false},
        {"ppDBText208", 16.9, 33.3, 90.5, raw("ADDR2"), false},
        {"ppDBText209", 16.9, 36.0, 90.5, form("ppDBText4"), false},
        {"ppDBText213", 111.9, 41.8, 16.1, form("ppDBText10"), false},
        {"ppDBText214", 166.7, 41.8, 23.3, form("ppDBText11"), false},
        {"plbl167", 90.8, 49.7, 68.5, form("ppLabel22"), false},
        {"plbl245", 166.2, 50.3, 23.5, form("ppLabelGROSS"), true},
        {"ppDBText215", 79.6, 54.8, 11.9, bonusYear, false},
        {"plbl171", 93.9, 54.8, 21.2,
         [this] {
             return cells_.Supplement()
                        ? QStringLiteral(" and/or contractual bonus for servises rendered in  ") +
                              QString::number(context_.IncomeYearNo() - 1) + QLatin1Char(')')
                        : QStringLiteral(" and/or contractual bonus)");
         },
         false},
        {"ppDBText216", 167.5, 55.3, 22.0, form("ppDBText14"), true},
        {"ppDBText217", 94.7, 60.6, 13.5, form("ppDBText15"), false},
        {"ppDBText220", 167.7, 60.6, 22.0, form("ppDBText20"), true},
        {"plbl252", 38.9, 64.6, 39.4, form("ppLabelBRAXEL"), false},
        {"ppDBText241", 167.7, 64.6, 22.0, form("ppDBTextBRAXEL"), true},
        {"ppDBText223", 61.6, 67.2, 17.2, form("ppDBText23"), false},
        {"ppDBText224", 101.6, 67.2, 15.9, form("ppDBText24"), false},
        {"ppDBText225", 138.1, 67.2, 12.2, form("ppDBText25"), true},
        {"plbl185", 167.7, 67.2, 22.0, form("ppLabel40"), true},
        {"ppDBText219", 69.1, 69.8, 13.5, form("ppDBText16"), false},
        {"ppDBText218", 94.5, 69.8, 14.8, form("ppDBText17"), false},
        {"plbl179", 126.2, 69.8, 3.7, form("ppLabelMTH"), false},
        {"plbl180", 137.8, 69.8, 23.8, form("ppLabelONETIME"), false},
        {"ppDBText221", 167.7, 69.8, 22.0, form("ppDBText21"), true},
        {"ppDBText222", 167.7, 72.5, 22.0, form("ppDBText22"), true},
        {"ppDBText243", 167.7, 75.1, 22.0, form("ppDBText26"), true},
        {"ppDBText244", 32.8, 79.1, 23.0, form("ppDBText88"), true},
        {"ppDBText245", 85.2, 79.1, 22.8, form("ppDBText89"), true},
        {"ppDBText247", 165.6, 79.1, 22.2, form("ppDBText91"), true},
        {"ppDBText248", 59.5, 82.3, 24.6, form("ppDBText92"), true},
        {"ppDBText253", 88.1, 82.3, 94.2, form("ppDBText144"), false},
        {"ppDBText246", 63.0, 85.7, 15.3, form("ppDBText90"), true},
        {"ppDBText254", 134.7, 85.7, 4.0, form("ppDBText145"), false},
        {"ppDBText255", 174.1, 85.7, 13.5, form("pdbtxtRETRENCH_APPROVED"), false},
        {"ppDBText249", 52.1, 89.4, 81.5, [this] { return cells_.Irdx("LUMPSUM_DESC1").toString(); }, false},
        {"ppDBText251", 173.6, 89.4, 7.7, form("ppDBText141"), true},
        {"plbl271", 183.1, 89.4, 5.8, form("ppLabel306"), false},
        {"ppDBText250", 53.4, 93.4, 135.7, [this] { return cells_.Irdx("LUMPSUM_DESC2").toString(); }, false},
        {"ppDBText226", 165.4, 96.6, 24.1, form("ppDBText27"), true},
        {"ppDBText227", 75.7, 99.5, 9.3, form("ppDBText28"), false},
        {"ppDBText228", 75.4, 102.4, 13.5, form("ppDBText29"), true},
        {"ppDBText229", 169.6, 102.4, 20.1, form("ppDBText30"), true},
        {"ppDBText230", 169.6, 105.0, 20.1, form("ppDBText31"), true},
        {"ppDBText87", 66.1, 111.1, 96.8, form("ppDBText13"), false},
        {"ppDBText95", 52.4, 114.3, 21.7, form("ppDBTextFUND"), true},
        {"ppLabel204", 132.3, 114.3, 8.2, form("ppLabel96"), false},
        {"ppLabel206", 116.4, 117.2, 6.6, form("plbl_CHARGE"), false},
        {"ppDBText231", 168.5, 120.4, 21.2, form("ppDBText32"), true},
        {"ppDBText232", 168.0, 125.9, 21.2, form("ppDBText33"), true},
        {"ppDBText233", 165.1, 131.5, 24.1, form("ppDBText34"), true},
        {"ppDBText234", 165.1, 134.9, 24.1, form("ppDBText35"), true},
        {"ppDBText96", 65.9, 137.8, 98.7, form("pdbtxtEXEMPT_INCOME1"), false},
        {"ppDBText97", 160.6, 140.2, 16.9, form("pdbtxtEXEMPT_INCOME2"), true},
        {"plbl281", 178.9, 147.9, 9.5, form("plbl3"), true},
        {"ppDBText239", 24.9, 150.0, 15.1, form("ppDBText18"), false},
        {"plbl282", 174.6, 152.1, 13.8, form("ppLabel309"), true},
        {"plbl201", 91.5, 160.3, 34.2, form("ppLabel62"), false},
        {"plbl203", 64.6, 163.2, 29.1, form("ppLabel64"), false},
        {"ppDBText238", 170.1, 163.2, 18.3, form("ppDBText5"), true},
        {"plbl254", 22.2, 178.3, 23.3, form("ppLabelMOSQ1"), false},
        {"plbl207", 55.6, 178.3, 29.5, form("ppLabelCOMC"), false},
        {"plbl232", 97.1, 178.3, 6.4, form("ppLabelSINDA"), false},
        {"plbl233", 108.7, 178.3, 6.0, form("ppLabelCDAC"), false},
        {"plbl234", 119.9, 178.3, 4.2, form("ppLabelECF"), false},
        {"plbl235", 126.7, 178.3, 26.6, form("ppLabelOFund"), false},
        {"ppDBText235", 170.1, 178.3, 18.3, form("ppDBText46"), true},
        {"ppDBText242", 170.1, 182.0, 18.3, form("ppDBText43"), true},
        {"ppDBText98", 166.2, 186.0, 22.2, form("ppDBTextINS"), true},
        {"plbl211", 47.4, 193.1, 141.6, form("ppLabel80"), false},
        {"plblADDRC1", 47.4, 195.8, 141.6, [companyValue] { return companyValue("CADDR1"); }, false},
        {"plbl213", 47.4, 198.4, 141.6, [companyValue] { return companyValue("CADDR2"); }, false},
        {"plbl214", 47.4, 201.1, 141.6, addressOfCompany, false},
        {"ppDBText236", 20.4, 204.0, 59.5, form("ppDBText47"), false},
        {"ppDBText237", 80.4, 204.0, 49.5, form("ppDBText48"), false},
        {"plbl218", 132.0, 204.0, 36.5, form("ppLabel89"), false},
        {"ppSystemVariable10", 175.7, 204.0, 10.7, form("ppSystemVariable1"), false},
        {"plbl289", 37.8, 211.4, 8.8, form("ppLabel188"), false},
    };
    // The same 2.6 mm and size 6 are passed for the fixed captions at the end, which keeps values
    // and captions on one line. The settings that follow look elements up by name, so they must
    // stay after this call.
    forms::AddTextCells(band, cells, {2.6, 6});
    r.element(QStringLiteral("plbl154")).setAlignment(report::Align::Center).setBold();
    // PrepareCustomization puts the whole bonus wording into plbl170, on the same row and starting
    // further left. Showing these two cells as well would print the contractual bonus text twice,
    // partly over that caption.
    for (const char* hidden : {"ppDBText215", "plbl171"})
        r.element(QString::fromLatin1(hidden)).setVisible(false);
    // Fund names, notes and the caption-like cells keep their full text, as the form's captions do.
    for (const char* grows : {"plbl224",
                              "plbl246",
                              "plbl160",
                              "ppDBText211",
                              "ppDBText212",
                              "plbl179",
                              "plbl180",
                              "plbl201",
                              "plbl203",
                              "plbl254",
                              "plbl207",
                              "plbl232",
                              "plbl233",
                              "plbl234",
                              "plbl235",
                              "plbl241",
                              "ppDBText254",
                              "ppLabel204",
                              "ppLabel206",
                              "ppDBText227",
                              "plbl271",
                              "ppDBText210",
                              "ppSystemVariable10",
                              "ppDBText213",
                              "ppDBText217",
                              "ppDBText255",
                              "ppDBText219",
                              "ppDBText218",
                              "plbl289"})
        r.element(QString::fromLatin1(grows)).setAutoSize();

    // The first six lines strike through the donation fund names. They lie at 179.4 mm, near the
    // middle of names that start at 178.3 and are 2.6 high. Each spans about the width of its
    // name: plnMENDAKI2 ends at 22.0 + 23.5 = 45.5, as plbl254 does at 22.2 + 23.3. Moving a name
    // means moving its line. ppLine89 is different: it is the rule above "Signature".
    forms::AddLineCells(band, {{"plnMENDAKI2", 22.0, 179.4, 23.5, false},
                               {"plnCOMC2", 55.6, 179.4, 29.4, false},
                               {"plnSINDA2", 96.8, 179.4, 6.6, false},
                               {"plnCDAC2", 108.5, 179.4, 6.6, false},
                               {"plnEUCF2", 119.1, 179.4, 5.6, false},
                               {"plnOTH2", 127.0, 179.4, 26.7, false},
                               {"ppLine89", 152.7, 207.2, 20.1}});

    using enum forms::CaptionCell::Style;
    // The fixed wording of the form. A caption and its value sit in separate tables and are tied
    // only by position: "3. Pension $" at 72.5 mm belongs to ppDBText222 at 72.5, so shift both
    // when a row moves. The first three captions are empty because PrepareCustomization fills
    // them, and it also replaces the text of plbl170. Those four, plbl270 and plblMESSAGE are
    // looked up by name there.
    const std::vector<forms::CaptionCell> captions = {
        {"plbTITLE1", "", 16.1, 6.8, 10, Bold},
        {"plblTITLE2", "", 16.1, 9.3, 10, Bold},
        {"plbl223", "", 16.1, 11.8, 10, Bold},
        {"lblEmployerRef", "Employer's Tax Ref.No./ UEN", 16.9, 16.1, 10, Plain},
        {"lblEmployeeRef", "Employee's Tax Ref. No : * ", 111.9, 16.1, 10, Plain},
        {"lblFin", "/FIN(Foreign Identification No.)", 155.3, 16.1, 10, Plain},
        {"lblName", "Full Name of Employee as per NRIC/FIN", 16.9, 22.3, 10, Plain},
        {"lblDob", "Date of Birth", 111.9, 22.3, 10, Plain},
        {"lblSex", "Sex", 138.9, 22.3, 10, Plain},
        {"lblNationality", "Nationality", 156.6, 22.3, 10, Plain},
        {"lblAddress", "Residential Address", 16.9, 28.4, 10, Plain},
        {"lblDesignation", "Designation", 111.9, 29.5, 10, Plain},
        {"lblBank", "Bank to which salary is credited", 156.4, 29.5, 10, Plain},
        {"lblCommencement", "Date of Commencement", 111.9, 39.5, 10, Plain},
        {"lblCessation", "Date of *Cessation/Overseas Posting", 137.0, 39.5, 10, Plain},
        {"lblNote7", "(See Explanatory Note 7)", 16.9, 41.8, 10, Plain},
        {"lblGross", "a) Gross Salary, Fees, Leave Pay, Wages and Overtime Pay : ", 16.9, 50.3, 10, Plain},
        {"lblBonus", "b) Bonus", 16.9, 55.3, 10, Plain},
        {"plbl170", "(non-contractual bonus declared on ", 28.0, 55.3, 10, Plain},
        {"lblDirector", "c) Director's fees approved at the company's AGM / EGM on", 16.9, 60.6, 10, Plain},
        {"lblAllowances", "d) 1. Allowances : (i) Transport$", 16.9, 67.2, 10, Plain},
        {"lblEntertainment", "(ii) Entertainment$", 82.0, 67.2, 10, Plain},
        {"lblOtherAllowances", "(iii) Others$", 121.0, 67.2, 10, Plain},
        {"lblCommission", "2. Gross Commission for the period ", 20.0, 69.8, 10, Plain},
        {"lblCommissionTo", "to", 87.0, 69.8, 10, Plain},
        {"lblPension", "3. Pension $ ", 20.0, 72.5, 10, Plain},
        {"lblLumpSum", "4. Lump sum payment ", 20.0, 75.1, 10, Plain},
        {"lblGratuity", "Gratuity $", 20.0, 79.1, 10, Plain},
        {"lblNoticePay", "Notice Pay $", 70.0, 79.1, 10, Plain},
        {"lblExGratia", "Ex-gratia payment $", 145.0, 79.1, 10, Plain},
        {"lblOthersNature", "Others (please state nature) $", 20.0, 82.3, 10, Plain},
        {"lblCompensation", "Compensation for loss of office $", 20.0, 85.7, 10, Plain},
        {"lblApproval", "Approval obtained from IRAS : Yes/No.........", 85.0, 85.7, 10, Plain},
        {"lblApprovalDate", "Date of approval", 150.0, 85.7, 10, Plain},
        {"lblReason", "Reason for payment: ", 20.0, 89.4, 10, Plain},
        {"lblService", "Length of service : ", 150.0, 89.4, 10, Plain},
        {"lblBasis", "Basis of arriving at the payment: ", 20.0, 93.4, 10, Plain},
        {"lblRetirement",
         "5. Retirement benefits including gratuities/pension/commutation of pension/lump sum payments, etc "
         "from",
         20.0, 96.6, 10, Plain},
        {"lblFundName", "Pension/Provident Fund : Name of Fund ", 23.0, 99.5, 10, Plain},
        {"lblAccrued1992", " (Amount accrued up to 31 Dec 1992  $  ", 23.0, 102.4, 10, Plain},
        {"lblAccrued1993", " Amount accrued from 1993 :    ", 130.0, 102.4, 10, Plain},
        {"lblOverseas",
         "6. Contributions made by employer to any Pension/Provident  Fund constituted outside Singapore ",
         20.0, 105.0, 10, Plain},
        {"lblOverseasFundName", "Name of the overseas pension/provident fund:", 23.0, 111.1, 10, Plain},
        {"lblFullAmount", "Full Amount of the contributions: ", 23.0, 114.3, 10, Plain},
        {"lblMandatory", "Are contributions mandatory ? ", 98.0, 114.3, 10, Plain},
        {"lblCharged",
         "Were Full contributions charged/ deductions claimed by a Singapore permanent establishment?  * ",
         23.0, 117.2, 10, Plain},
        {"lblVoluntary", "7. Excess/Voluntary contribution to CPF by employer", 20.0, 120.4, 10, Plain},
        {"lblShares",
         "8. Gains and profits from Employee Stock Option (ESOP)/ Other forms of Employee Share Ownership "
         "(ESOW) "
         "Plans",
         20.0, 125.9, 10, Plain},
        {"lblBenefits", "9. Value of Benefits-in-kind", 20.0, 131.5, 10, Plain},
        {"lblAppendix8a", "[See Explanatory Note 14 and complete Appendix 8A]", 60.0, 131.5, 10, Plain},
        {"lblTotal", "TOTAL ( items d1 to d9)", 120.0, 134.9, 10, Bold},
        {"lblRemission", "e) Remission/Overseas Posting/Exempt Indicator:", 16.9, 137.8, 10, Plain},
        {"lblExempt",
         "Exempt Income/ Income subject to Tax Remission/ Income from Overseas Employment/ Income from "
         "Overseas "
         "Pension Fund with tax Concession:",
         20.0, 140.2, 10, Plain},
        {"lblTaxBorne", "f) Employee's Income Tax borne by employer ?", 16.9, 145.2, 10, Plain},
        {"lblFullyBorne", "If yes and fully borne by employer, DO NOT enter any amount in (i) and (ii) ",
         80.0, 145.2, 10, Plain},
        {"lblPartlyBorne",
         "(i) If tax is partially borne by employer, state the amount of employment income for which tax is "
         "borne "
         "by employer",
         20.0, 147.9, 10, Plain},
        {"lblFixedTax",
         "(ii) If a fixed amount of tax is borne by employee, state the amount borne by employee", 20.0,
         152.1, 10, Plain},
        {"lblDeductions", "DEDUCTIONS (Enter 'NA' for items that are not applicable)", 16.9, 157.0, 10, Bold},
        {"lblCompulsory", "EMPLOYEE'S COMPULSORY  contribution to *  CPF/", 16.9, 160.3, 10, Plain},
        {"lblFundOf", "Name of Fund :", 45.0, 163.2, 10, Plain},
        {"lblDonations", "Donations", 16.9, 175.3, 10, Plain},
        {"lblDonationsThrough", "deducted through salaries for ", 30.0, 175.3, 10, Plain},
        {"lblMosque", "Contributions deducted through salaries for Mosque Building Fund ", 16.9, 182.0,
         10, Plain},
        {"lblInsurance", "Life insurance premiums deducted through salaries ", 16.9, 186.0, 10, Plain},
        {"lblDeclaration", "DECLARATION (See paragraph 4 of the Explanatory Notes)", 16.9, 190.0, 10, Bold},
        {"lblEmployerName", "Name of Employer", 16.9, 193.1, 10, Plain},
        {"lblEmployerAddress", "Address of Employer", 16.9, 195.8, 10, Plain},
        {"lblAuthorised", "Name of authorised person making the declaration ", 20.4, 207.5, 10, Plain},
        {"lblDeclarationDesignation", "Designation", 80.4, 207.5, 10, Plain},
        {"lblTel", "Tel.No.", 132.0, 207.5, 10, Plain},
        {"plbl270", "Signature", 155.0, 208.0, 10, Plain},
        {"lblDate", "Date", 175.7, 207.5, 10, Plain},
        {"lblDelete", "  * Delete if not applicable", 150.0, 211.4, 10, Bold},
        {"plblMESSAGE", "This is a computer generated document, no signature is required.", 60.0, 211.4,
         10, Bold},
    };
    forms::AddCaptionCells(band, captions, {2.6, 6, true});
}

// Sets what depends on the run's options and years and not on the employee. It needs the elements
// added by BuildCustomization, so that must have run first. Visibility and captions are assigned
// for both states of a tick, so a second run on the same layout keeps nothing from the one before.
void TFormIR8A::PrepareCustomization() {
    report::Layout& r = ppReportCustomization;
    const bool department = options_.chkDept.ticked;
    r.element(QStringLiteral("pdbtxtDEPARTMENT_CODE")).setVisible(department);
    r.element(QStringLiteral("plbl150")).setVisible(department);
    // With CheckBoxIR8E ticked the page is a statement for the employee to keep. Nobody signs it,
    // so the signature caption, its line and the note that no signature is required all disappear
    // together.
    const bool statement = options_.CheckBoxIR8E.ticked;
    for (const char* name : {"plblMESSAGE", "plbl270", "ppLine89"})
        r.element(QString::fromLatin1(name)).setVisible(!statement);
    // The heading is one passage split over two captions. In the form version the sentence breaks
    // off after "details of his/her" and goes on in plblTITLE2 with "employment income", so both
    // captions must be chosen by the same test and edited together.
    r.element(QStringLiteral("plbTITLE1"))
        .setCaption(
            statement
                ? QStringLiteral("The income and deductions printed on this statement are NOT REQUIRED to "
                                 "be reported in your tax form.")
                : QStringLiteral("This Form will take about 10 minutes to complete. Please get ready the "
                                 "employee's personal particulars and details of his/her"));
    r.element(QStringLiteral("plblTITLE2"))
        .setCaption(
            statement ? QStringLiteral("It will be automatically included in your Income Tax Notice of "
                                       "Assessment.  This statement is for your retention")
                      : QStringLiteral("employment income. Kindly read the explanatory notes when completing "
                                       "this form."));
    // This deadline uses the assessment year, whereas the bonus caption below uses the income
    // year. Do not swap the two. An assessment year of 2021 gives "by 1 Mar 2021 for his
    // submission".
    r.element(QStringLiteral("plbl223"))
        .setCaption(QStringLiteral("Fill in this form and give it to your employee by 1 Mar ") +
                    context_.AssessmentYear() +
                    QStringLiteral(" for his submission together with his Income Tax Return"));
    // Replaces the "declared on" text from the caption table with a complete sentence. For income
    // year 2020 it reads "(non-contractual bonus paid in 2020 and/or contractual bonus)", which is
    // why the separate year and ending cells are hidden.
    r.element(QStringLiteral("plbl170"))
        .setCaption(QStringLiteral("(non-contractual bonus paid in ") + context_.IncomeYear +
                    QStringLiteral(" and/or contractual bonus)"));
}

// Called from the detail band for each row, because the strikes depend on the employee in cells_.
// Elements are reused from page to page, so a strike has to be set or cleared on each page, or it
// would carry over to the next employee.
void TFormIR8A::PrepareCustomizationPage() {
    report::Layout& r = ppReportCustomization;
    // Hands over the six fund lines in the order in which the fund names stand on the form, from
    // left to right. ppLine89 is left out because it is no strike and follows the statement option
    // instead.
    ir8a::ShowDonationStrikes(r, cells_,
                              {"plnMENDAKI2", "plnCOMC2", "plnSINDA2", "plnCDAC2", "plnEUCF2", "plnOTH2"});
    ir8a::StrikeCommissionKinds(r, cells_, "plbl179", "plbl180");
    // The fund text after "contribution to *  CPF/" stays unstruck only when FundIndex is 1. Any
    // other value, 0 or 2 for example, strikes it out as not applicable. Passing the comparison
    // itself also clears the strike when the index is 1.
    r.element(QStringLiteral("plbl201")).setStrikeOut(options_.FundIndex != 1);
}
