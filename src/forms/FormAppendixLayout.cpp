// The layout of the Appendix 8A statement (ppReport1): its elements at the form's positions, the
// item texts and boxes, and the cell handlers.
#include "FormAppendix.h"

#include "Ir8aCellRules.h"
#include "LayoutCells.h"
#include "shell/WorkingContext.h"

#include <functional>

using report::mm;

namespace {

// The raw amount is a whole number with four implied decimals, hence the 4: 1234.5 is held as
// 12345000 and prints as "1234.50". The pattern has no thousands separator, and zero prints as
// "0.00" instead of a blank.
QString amountText(Currency amount) {
    return report::formatScaled(QStringLiteral("0.00"), amount.raw(), 4);
}

} // namespace

// Creates the elements once and leaves their changing texts to handlers that run while a page
// prints. The handlers capture this and the report keeps the address of rows_, so the form must
// stay where it was constructed. Element names are lookup keys: ReportSetUp finds ppLabel145,
// ppLabel1, ppLabel138 and ppLabeltitle by name, and renaming one here means renaming it there.
void TFormAppendix::BuildLayout() {
    report::PageSetup& page = ppReport1.page();
    page.setPaper(report::Paper::A4);
    page.setMargins(mm(6.35), 0, mm(6.35), 0);
    ppReport1.setDocumentName(QStringLiteral("APPENDIX8A")).setPreviewCaption(QStringLiteral("APPENDIX 8A"));
    // The detail band prints once for each row of rows_. The source is attached while still empty,
    // and LoadRows replaces its contents before a print or PDF.
    ppReport1.setMainSource(&rows_);
    ppReport1.pageFooter().setHeight(0);

    // Header and detail heights decide the paging: 19.6 + 268.3 = 287.9 mm of the 297 mm of an A4
    // sheet. The 9.1 mm left cannot take another detail band, so each record starts a page of its
    // own. Shrinking the detail band far enough would put two statements on one sheet.
    report::Band& header = ppReport1.pageHeader().setHeight(mm(19.6));
    const struct {
        const char* name;
        double left;
        double top;
        double width;
        double points;
        bool centred;
    } headerLabels[] = {{"ppLabel145", 3.2, 4.0, 12.4, 14, false},
                        {"ppLabel146", 3.7, 4.0, 190.2, 14, true},
                        {"ppLabel1", 6.9, 11.4, 177.8, 8, true},
                        {"ppLabeltitle", 4.2, 15.3, 189.2, 8, true}};
    for (const auto& l : headerLabels) {
        // The labels start without text. Three get theirs from ReportSetUp, which knows the year,
        // and the fixed title ppLabel146 gets its own just after the loop. The height follows the
        // font: 6 mm for the 14 point labels and 3.8 mm for the 8 point ones.
        report::Element& e = header.addLabel(QString::fromLatin1(l.name), QString())
                                 .setGeometry(mm(l.left), mm(l.top), mm(l.width), mm(l.points > 8 ? 6 : 3.8))
                                 .setFont(QStringLiteral("Arial"), l.points)
                                 .setBold();
        if (l.centred)
            e.setAlignment(report::Align::Center);
    }
    ppReport1.element(QStringLiteral("ppLabel146")).setCaption(QStringLiteral("APPENDIX 8A"));
    // A variable and not a label, as its text depends on the current row and on a tick box.
    // Unticked, it yields an empty string, so the prefix disappears together with the number.
    header.addVariable(QStringLiteral("ppLabelEmpNo"))
        .setGeometry(mm(24.6), mm(5.3), mm(20.1), mm(3.8))
        .setFont(QStringLiteral("Arial"), 8)
        .setAutoSize()
        .onGetText([this](report::Element&, QString& out) {
            out = options_.CheckBoxEmp.ticked ? QStringLiteral("Employee No : ") + RowText("EMP_NO")
                                              : QString();
        });

    report::Band& band = ppReport1.detail().setHeight(mm(268.3));
    // Needed because loading leaves Values at the last record read. Without this step a print of
    // several records would show that last record's amounts on each page, beside names and
    // addresses taken from the right row. It has to run before the cells of the band ask for their
    // text.
    band.onBeforePrint([this](report::Band&) { ComputeAppendix8aValues(); });

    // Takes a pointer to a member of Appendix8aValues and returns a function that reads it at
    // print time. Reading the amount here instead would freeze the value it had when the form was
    // constructed. The inner lambda copies item, since the parameter is gone by the time the cell
    // prints.
    const auto money = [this](Currency Appendix8aValues::*item) {
        return [this, item] { return amountText(Values.*item); };
    };
    // The inner lambda keeps the pointer and not a copy of the name, so pass string literals,
    // which last as long as the program. A pointer to a temporary buffer would dangle when the
    // page prints.
    const auto text = [this](const char* field) { return [this, field] { return RowText(field); }; };
    const auto date = [this](const char* field) {
        return [this, field] { return report::formatValue(QStringLiteral("dd/mm/yyyy"), Row(field)); };
    };
    // Positions are millimetres within the detail band: left, top, width. Amounts that lead up to
    // a result stand near 138.9, while the results of items 2 and 3, the amounts of item 4 and the
    // total stand near 166.4. The tops repeat those of the matching captions further down, as with
    // 70.4 for item 2d, so a row is moved by changing both tables. The closing true marks the
    // numeric cells.
    const std::vector<forms::TextCell> elements = {
        {"ppDBText2", 63.5, 0.5, 59.3, text("EMP_NAME")},
        {"ppDBText1", 141.8, 0.5, 28.6,
         [this] {
             return ir8a::EmployeeTaxReference(RowText("NEW_IC"), RowText("INCOME_TAX_AC_NO"),
                                               RowText("EMP_PASS_AC_NO"), QString());
         }},
        {"ppDBText3", 5.3, 14.6, 88.9, text("ADDR1")},
        {"ppDBText4", 5.3, 18.8, 88.9, text("ADDR2")},
        {"ppDBText7", 100.0, 21.4, 15.3, date("OCCP_FROM")},
        {"ppDBText8", 118.3, 21.4, 16.4, date("OCCP_TO")},
        {"ppDBText9", 139.4, 21.4, 22.2,
         [this] {
             // The day count passes through Currency to reach the same scaled formatter as the
             // amounts: 365 becomes 3650000 with four implied decimals, and the pattern "0" prints
             // it as "365".
             return report::formatScaled(QStringLiteral("0"), Currency::fromVariant(Row("NO_OF_DAY")).raw(),
                                         4);
         },
         true},
        {"ppDBText5", 5.3, 23.0, 89.2,
         [this] {
             // The postal code shares the line of ADDR3. With ADDR3 "Singapore" and code 123456
             // the cell reads "Singapore  POSTAL CODE : 123456" when the box is ticked and
             // "Singapore 123456" when it is not. An empty code returns ADDR3 alone, which avoids
             // a prefix with nothing behind it.
             const QString postal = RowText("POSTAL");
             if (postal.isEmpty())
                 return RowText("ADDR3");
             return RowText("ADDR3") +
                    (options_.CheckBoxPostal.ticked ? QStringLiteral("  POSTAL CODE : ")
                                                    : QStringLiteral(" ")) +
                    postal;
         }},
        {"ppDBText33", 138.9, 29.9, 24.3,
         [this] {
             // A head count printed with the pattern of an amount: 3 employees appear as "3.00". A
             // value that does not convert to an integer gives 0 and prints as "0.00".
             return report::formatNumber(QStringLiteral("#,##0.00"), qint64(Row("NO_OF_EMP_SHARE").toInt()));
         },
         true},
        {"ppDBText11", 138.9, 42.1, 24.3, money(&Appendix8aValues::AnnualValue), true},
        {"pdbtxt14", 138.9, 52.4, 24.3, money(&Appendix8aValues::FurnitureValue), true},
        {"pdbtxt15", 138.9, 56.1, 24.3, money(&Appendix8aValues::FurnitureValue), true},
        {"pdbtxt16", 138.9, 61.6, 24.3, money(&Appendix8aValues::FurnitureRent), true},
        {"pdbtxt13", 138.9, 70.4, 24.3, money(&Appendix8aValues::ResidenceTaxableValue), true},
        {"pdbtxtAVRENT_EMPLOYEE1", 138.9, 75.4, 24.3, money(&Appendix8aValues::RentPaid), true},
        {"ppDBText40", 166.4, 80.4, 27.0, money(&Appendix8aValues::ResidenceValueAmount), true},
        {"pdbtxt18", 138.9, 87.0, 24.3, money(&Appendix8aValues::Utilities), true},
        {"pdbtxt19", 138.9, 95.8, 24.3, money(&Appendix8aValues::Driver), true},
        {"pdbtxt20", 138.9, 100.8, 24.3, money(&Appendix8aValues::Upkeep), true},
        {"pdbtxt11", 166.4, 109.0, 27.0, money(&Appendix8aValues::UtilitiesValue), true},
        {"pdbtxt22", 139.2, 119.6, 24.3, money(&Appendix8aValues::HotelCost), true},
        {"pdbtxt21", 138.9, 124.4, 24.3, money(&Appendix8aValues::HotelPaid), true},
        {"pdbtxt12", 166.4, 129.4, 27.0, money(&Appendix8aValues::HotelValue), true},
        {"ppDBText42", 166.4, 138.6, 27.0, money(&Appendix8aValues::HomeLeave), true},
        {"ppDBText43", 166.4, 147.1, 27.0, money(&Appendix8aValues::Interest), true},
        {"ppDBText44", 166.4, 159.3, 27.0, money(&Appendix8aValues::Insurance), true},
        {"ppDBText45", 166.4, 164.0, 27.0, money(&Appendix8aValues::Holidays), true},
        {"ppDBText46", 166.4, 169.3, 27.0, money(&Appendix8aValues::Education), true},
        {"ppDBText48", 166.4, 174.6, 27.0, money(&Appendix8aValues::ClubFees), true},
        {"ppDBText49", 166.4, 180.2, 27.0, money(&Appendix8aValues::AssetGains), true},
        {"ppDBText50", 166.4, 185.7, 27.0, money(&Appendix8aValues::VehicleCost), true},
        {"ppDBText51", 166.4, 191.0, 27.0, money(&Appendix8aValues::CarBenefit), true},
        {"ppDBText47", 166.4, 196.1, 27.0, money(&Appendix8aValues::OtherBenefits), true},
        {"ppDBText53", 166.2, 204.3, 27.0, money(&Appendix8aValues::BenefitsTotal), true},
        {"ppLabel133", 36.5, 238.7, 100.0, [this] { return EmployerText("COMPANY"); }},
        {"ppLabel134", 36.5, 243.2, 100.0, [this] { return EmployerText("CADDR1"); }},
        {"ppLabel135", 36.5, 246.9, 100.0, [this] { return EmployerText("CADDR2"); }},
        {"ppLabel136", 36.5, 250.6, 100.0,
         [this] {
             // The employer's postal code follows the same tick box as the employee's, so both
             // addresses on a page are written in one style.
             return EmployerText("CADDR3") +
                    ir8a::EmployerPostalSuffix(EmployerText("CPOSTAL_CODE"), options_.CheckBoxPostal.ticked);
         }},
        {"ppSystemVariable1", 177.8, 253.7, 14.3,
         [this] { return ir8a::DeclarationDate(context_.PrintDate); }},
        {"ppLabel139", 4.8, 254.3, 63.5,
         [this] { return ir8aPara_.value(QStringLiteral("AUTHORISED_PERSON")).toString(); }},
        {"ppLabel142", 73.8, 254.3, 41.0,
         [this] { return ir8aPara_.value(QStringLiteral("DESIGNATION")).toString(); }},
        {"ppLabel143", 118.8, 254.3, 24.1,
         [this] { return payPara1_.value(QStringLiteral("CTEL_NO")).toString(); }},
    };
    // The cells must exist before the lines below look them up by name to adjust them. The values
    // 3.8 and 8 are the height and font size that the labels made by hand in this method also use.
    forms::AddTextCells(band, elements, {3.8, 8});
    // A long name wraps at its blanks onto a second line, and the residence frame begins below it;
    // only a name that two lines cannot hold prints smaller.
    ppReport1.element(QStringLiteral("ppDBText2"))
        .setGeometry(mm(63.5), mm(0.5), mm(59.3), mm(6.4))
        .setWordWrap()
        .setShrinkToFit();
    // The furniture value prints on the row of its indicator only.
    ppReport1.element(QStringLiteral("pdbtxt14")).onBeforePrint([this](report::Element& e) {
        // Both furniture cells print the same FurnitureValue, one on the 40 % row for "P" and one
        // on the 50 % row for "F". The test runs again for each record, so a cell hidden on one
        // page can return on the next. With another indicator, or an empty one, neither cell is
        // shown.
        e.setVisible(RowText("FURNITURE_INDICATOR") == QLatin1String("P"));
    });
    ppReport1.element(QStringLiteral("pdbtxt15")).onBeforePrint([this](report::Element& e) {
        e.setVisible(RowText("FURNITURE_INDICATOR") == QLatin1String("F"));
    });

    // Stands at the foot of the detail band and not in a page footer, whose height is 0. Its text
    // is set by ReportSetUp, since it contains the assessment year.
    band.addLabel(QStringLiteral("ppLabel138"), QString())
        .setGeometry(mm(4.8), mm(264.6), mm(24.0), mm(3.8))
        .setFont(QStringLiteral("Arial"), 8)
        .setBold();

    // Frames are listed by top and bottom edge and the height is worked out below: shpResidence
    // runs from 7.1 to 35.2, so it is 28.1 mm high. The name cell above it ends at 0.5 + 6.4 =
    // 6.9, just clear of the first frame. Neighbouring frames leave 0.3 or 0.4 mm between them, so
    // a frame that grows has to push down those after it and the cells and captions inside them.
    const struct {
        const char* name;
        double top;
        double bottom;
    } frames[] = {{"shpResidence", 7.1, 35.2}, {"shpAccommodation", 35.6, 113.6},
                  {"shpHotel", 113.9, 133.6},  {"shpOthers", 133.9, 202.4},
                  {"shpTotal", 202.8, 209.4},  {"shpDeclaration", 236.0, 262.4}};
    for (const auto& f : frames)
        band.addShape(QString::fromLatin1(f.name))
            .setGeometry(mm(2.5), mm(f.top), mm(192.5), mm(f.bottom - f.top));
    // The lines lie between the declaration's values, printed at about 254, and the captions under
    // them at 259.0. Each line shares its left edge with its caption. The one at 147.0 has no
    // value cell above it, which leaves room for a signature by hand.
    forms::AddLineCells(band, {{"lnSign4", 4.8, 258.6, 26.0},
                               {"lnSign73", 73.8, 258.6, 26.0},
                               {"lnSign118", 118.8, 258.6, 26.0},
                               {"lnSign147", 147.0, 258.6, 26.0},
                               {"lnSign177", 177.8, 258.6, 15.0}});

    using enum forms::CaptionCell::Style;
    // Fixed wording, placed in the same millimetre grid as the value cells. A caption has one
    // style, so a line that mixes styles is cut into neighbouring pieces: lbl2a starts at 8.0 and
    // is 78.0 wide, ending at 86.0, and its italic note begins at 86.5. Item 4b is one sentence
    // broken by hand over three captions, 3.7 mm apart. After a change of wording, check the width
    // of the piece and the left edge of the one that follows.
    const std::vector<forms::CaptionCell> captions = {
        {"lblName", "Full Name of Employee as per FIN/NRIC", 5.3, 0.5, 57.0, Bold},
        {"lblTaxRef", "Tax Ref No : ", 124.5, 0.5, 17.0, Plain},
        {"lblDollar", "$", 177.0, 37.0, 4.0, Plain},
        {"lblItem1", "1. Place of Residence provided by Employer (See Explanatory Note 12)", 5.3, 7.5, 120.0,
         Bold},
        {"lblAddress", "Address", 5.3, 11.0, 20.0, Plain},
        {"lblPeriod", "Period of occupation:", 100.0, 14.6, 40.0, Plain},
        {"lblFrom", "From", 100.0, 17.9, 15.0, Plain},
        {"lblTo", "To", 118.3, 17.9, 10.0, Plain},
        {"lblDays", "No. of days", 139.4, 17.9, 22.2, Plain},
        {"lblSharing",
         "Number of employee(s) sharing the premises (exclude family members who are not employees):", 5.3,
         29.9, 132.0, Plain},
        {"lblItem2", "2. Accommodation and related benefits provided by Employer (See Explanatory Note 12):",
         5.3, 37.0, 140.0, Bold},
        {"lbl2a", "a. Annual Value (AV) of Premises for the period provided", 8.0, 42.1, 78.0, Plain},
        {"lbl2aNote", "(state apportioned amount, if applicable)", 86.5, 42.1, 56.0, Italic},
        {"lbl2b", "b. Value of Furniture & Fitting ", 8.0, 47.5, 42.0, Plain},
        {"lbl2bNote", "Mandatory if 2a is completed) :", 50.5, 47.5, 45.0, Italic},
        {"lbl2b1", "(i) 40 % of AV if premises is partially furnished or", 12.0, 52.4, 90.0, Plain},
        {"lbl2b2", "(i) 50 % of AV if premises is fully furnished", 12.0, 56.1, 90.0, Plain},
        {"lbl2c", "c. Rent paid to landlord including rental of Furniture & Fittings", 8.0, 61.6, 80.0,
         Plain},
        {"lbl2cNote", "(state apportioned amount, if applicable)", 88.3, 61.6, 56.0, Italic},
        {"lbl2cMandatory", "(Mandatory if 2a and 2b are not completed)", 12.0, 65.3, 90.0, Italic},
        {"lbl2d", "d. Taxable Value of Place of Residence : (2a + 2b) or 2c", 8.0, 70.4, 110.0, Bold},
        {"lbl2e", "e. Total Rent paid by employee for Place of Residence", 8.0, 75.4, 110.0, Plain},
        {"lbl2f", "f. Total Taxable Value of Place of Residence (2d - 2e)", 8.0, 80.4, 110.0, Bold},
        {"lbl2h", "h. Driver [Annual Wages X (Private / Total Mileage)]", 8.0, 95.8, 110.0, Plain},
        {"lbl2i", "i .Servant / Gardener / Upkeep of Compound", 8.0, 100.8, 110.0, Plain},
        {"lbl2iNote",
         "[Annual wages or actual amount paid by employer to a company to perform these services]", 12.0,
         104.6, 125.0, Plain},
        {"lbl2j", "j. Taxable value of utilities and housekeeping costs (2g + 2h + 2i)", 8.0, 109.0, 120.0,
         Bold},
        {"lblItem3", "3. Hotel Accommodation Provided (See Explanatory Note 12)", 5.3, 114.6, 120.0, Bold},
        {"lbl3a", "a. Actual cost of Hotel accommodation / Serviced Apartment witihin hotel building", 8.0,
         119.6, 128.0, Plain},
        {"lbl3b", "b. Amount paid by the employee", 8.0, 124.4, 110.0, Plain},
        {"lbl3c", "c. Taxable Value of Hotel  Accommodation (3a - 3b)", 8.0, 129.4, 120.0, Bold},
        {"lblItem4", "4  Others", 5.3, 134.4, 40.0, Bold},
        {"lbl4a",
         "a. Cost of home leave passages and incidental benefits provided to employee and his family:", 8.0,
         138.6, 150.0, Plain},
        {"lbl4aNote", "(See Explanatory Notes 12)  ", 12.0, 142.3, 60.0, Bold},
        {"lbl4b",
         "b. Interest payment made by the employer to a third party on behalf of an employee and /or  "
         "interest "
         "benefits arising from   ",
         8.0, 147.1, 157.0, Plain},
        {"lbl4b2",
         "loans provided by employer interest free or a rate below market rate to the employee who has "
         "substantial ",
         12.0, 150.8, 153.0, Plain},
        {"lbl4b3", "shareholding or control or influence over the company :", 12.0, 154.5, 150.0, Plain},
        {"lbl4c", "c. Insurance premiums paid by the employer :", 8.0, 159.3, 150.0, Plain},
        {"lbl4d", "d. Free or subsidised holidays including air passage, etc. :", 8.0, 164.0, 150.0, Plain},
        {"lbl4e", "e. Educational expenses including tutor provided : ", 8.0, 169.3, 150.0, Plain},
        {"lbl4f", "f. Entrance/Transfer fees and annual subscription to social or recreational clubs : ", 8.0,
         174.6, 150.0, Plain},
        {"lbl4g",
         "g. Gains from assets, e.g vehicles, property , etc sold to employees at a price lower than open "
         "market "
         "value : ",
         8.0, 180.2, 157.0, Plain},
        {"lbl4h", "h. Full cost of motor vehicle given to employee : ", 8.0, 185.7, 150.0, Plain},
        {"lbl4i", "i. Car benefits ", 8.0, 191.0, 22.0, Plain},
        {"lbl4iNote", "(See Explanatory Note 12)", 30.0, 191.0, 45.0, Bold},
        {"lbl4j", "j. Other non-monetary awards/benefits which do not fall within the above items ", 8.0,
         196.1, 112.0, Plain},
        {"lbl4jNote", "(See Explanatory Notes 12) :", 120.0, 196.1, 45.0, Bold},
        {"lblTotal",
         "    TOTAL VALUE OF BENEFITS-IN-KIND (ITEM 2 TO 4) TO BE REFLECTED IN ITEM d9 OF FORM IR8A", 3.0,
         204.3, 160.0, Bold},
        {"lblEmployerName", "Name of Employer : ", 5.3, 238.7, 31.0, Plain},
        {"lblEmployerAddress", "Address of Employer : ", 5.3, 243.2, 31.0, Plain},
        {"lblSignPerson", "Name of authorised person making the declaration", 4.8, 259.0, 68.0, Plain},
        {"lblSignDesignation", "Designation", 73.8, 259.0, 40.0, Plain},
        {"lblSignTel", "Tel No.", 118.8, 259.0, 25.0, Plain},
        {"lblSignature", "   Signature", 147.0, 259.0, 28.0, Plain},
        {"lblSignDate", "Date    ", 177.8, 259.0, 15.0, Plain},
        {"lblPenalties",
         "There are penalties for faiIing to give a return or furnishing an incorrect or late return.", 30.0,
         264.6, 150.0, Bold},
    };
    forms::AddCaptionCells(band, captions, {3.8, 8});
    // Kept out of the table because its text needs two lines. The height of 7.6 is twice the usual
    // 3.8, and word wrap does the breaking. The label ends at 85.4 + 7.6 = 93.0, above item h at
    // 95.8, and its right edge at 136.0 stays left of the amount at 138.9.
    band.addLabel(
            QStringLiteral("lbl2g"),
            QStringLiteral("g. Utilities / Telephone/ Pager / Suitcase / Golf Bag & Accessories / Camera /  "
                           "Electronic Gadgets (e.g. Tablet, Laptop, etc) [Actual Amount]"))
        .setGeometry(mm(8.0), mm(85.4), mm(128.0), mm(7.6))
        .setFont(QStringLiteral("Arial"), 8)
        .setWordWrap();
}
