/*
 * Fills in IR8A forms on stationery, one detail band per employee. The constructor builds a table
 * of named elements whose texts are closures; nothing is looked up for them until the report
 * engine asks for a text. Print() runs Button1Click() to load the employee rows into rows_, then
 * previews ppReport2, which walks those rows. Before each band the employee's IRDX8A record is
 * read into irdx_, and the closures combine it with the current row, the company and the parameter
 * maps through cells_. RegisterIr8aStationerySteps() at the end makes the form available as a
 * report step.
 */
#include "FormIRBLK.h"

#include "FormQueries.h"
#include "Ir8aCellRules.h"
#include "Ir8aRecordCells.h"
#include "common/Currency.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

using report::Align;
using report::mm;

namespace {

const QString Courier = QStringLiteral("Courier New");
const QString Arial = QStringLiteral("Arial");
// The advance of a character of the fixed-pitch font, in ems, with room for its bold face.
constexpr double FixedPitchAdvance = 0.625;
// The dashes over the donation funds' names.
constexpr std::string_view DonationStrikes[] = {"plbl8", "plbl9", "plbl10", "plbl11", "plbl12"};

// Shortens the conversion of IRDX8A values, which arrive as QVariant and not through
// cells_.Money().
Currency money(const QVariant& v) {
    return Currency::fromVariant(v);
}
// The 4 tells formatScaled() that raw() counts ten-thousandths, so a raw value of 12345600 stands
// for 1234.56.
QString format(const QString& pattern, Currency c) {
    return report::formatScaled(pattern, c.raw(), 4);
}
QString amount(Currency c) {
    return format(QStringLiteral("##,##0.00"), c);
}
// The whole-dollar part of an amount.
Currency whole(Currency c) {
    // Integer division drops the cents and does not round: raw 12349900 (1234.99) becomes 1234 and
    // then 12340000, printed as 1,234.00.
    return Currency::fromRaw(c.raw() / 10000 * 10000);
}

// The texts below look fields up by these result names, so a column dropped here leaves its
// element without a source. NATIONAL_CODE and OCCUPATION are read under their aliases, NATIONALITY
// and OCCUPATION_CODE. The query that uses this list has to bring in EMPLOYEE, EMPSERV and IR8AR.
const char* const EmployeeColumns =
    "EMPLOYEE.EMP_NO, EMPLOYEE.ADDR1, SECTION_CODE, EMPLOYEE.ADDR3, EMPLOYEE.POSTAL_CODE, EMPLOYEE.ADDR2, "
    "EMPLOYEE.PAY_GROUP, EMPLOYEE.INCOME_TAX_AC_NO, EMPLOYEE.PR_APPROVE_DATE, EMPLOYEE.EMP_PASS_AC_NO, "
    "EMPLOYEE.FUND_AC_NO, EMPLOYEE.PASSPORT_NO, EMPLOYEE.NEW_IC, EMPLOYEE.TERMINATION_DATE, "
    "EMPLOYEE.LAST_PAYMENT_DATE, EMPLOYEE.HIRED_DATE, EMPLOYEE.cost_centre_code, EMPLOYEE.EMP_NAME, "
    "EMPLOYEE.DOB, "
    "EMPLOYEE.NATIONAL_CODE AS NATIONALITY, EMPLOYEE.MARITAL_STATUS, EMPLOYEE.SEX, EMPLOYEE.category_code, "
    "EMPLOYEE.department_code, EMPSERV.LEN_OF_SVS_YRS, EMPSERV.OCCUPATION AS OCCUPATION_CODE, IR8AR.BONUS, "
    "IR8AR.GROSSWAGE, IR8AR.ENTERAMT, IR8AR.TRANSAMT, IR8AR.OTHERAMT, IR8AR.FUNDAMT, IR8AR.ISSINDA, "
    "IR8AR.ISCDAC, "
    "IR8AR.ISMOSQ, IR8AR.ISEUCF, IR8AR.ISCOMC, IR8AR.NSPAMT, IR8AR.GRATUITYAMT, IR8AR.GRATUITY1, "
    "IR8AR.GRATUITY2, "
    "IR8AR.GRATUITY3, IR8AR.GRATUITY4, IR8AR.GRATUITY5, IR8AR.RETIREAMT, IR8AR.PENSIONAMT, "
    "IR8AR.COMMISSIONAMT, "
    "IR8AR.TOTAL, IR8AR.VALUEINKIND, IR8AR.PAIDCPF, IR8AR.DIRECTORFEE, IR8AR.VARIANCE, IR8AR.CPFEE, "
    "IR8AR.FOOD, "
    "IR8AR.MOSQ, IR8AR.PAYMENT_IN_LIEU, IR8AR.LEAVEPAY, IR8AR.VOLEMPEE, IR8AR.VOLEMPER, IR8AR.PROFIT, "
    "IR8AR.TYPE";

} // namespace

// One row of the layout table. Rows are written as positional initialisers, so the order of these
// members is the order of the values in BuildLayout(); moving one silently shifts the others.
// Left, top and width are in millimetres and are converted with mm() when the element is made.
struct TFormIRBLK::ElementDef {
    const char* name;
    // Called each time the element's text is wanted, so it must read current state and not a value
    // saved while the layout was built.
    std::function<QString()> text;
    double left;
    double top;
    double width;
    // Chooses Courier New over Arial, and also decides whether a text may outgrow its box, since
    // the width estimate holds for the fixed-pitch font alone.
    bool courier;
    double points;
    // From here on the members have defaults, so a table row may stop after the point size. A row
    // that needs wrap must spell out bold and align first.
    bool bold = true;
    Align align = Align::Left;
    bool wrap = false;
};

// cells_ is given the same rows_, ir8aPara_, irdx_ and readError_ that the rest of the form works
// with, so the texts and the loading code share one state.
TFormIRBLK::TFormIRBLK(db::Connection& connection, const shell::WorkingContext& context,
                       const FormRunOptions& options)
    : FormReportHost(connection, context, options),
      cells_(connection, context, options, rows_, ir8aPara_, irdx_, readError_) {
    ReadYearParameters();
    BuildLayout();
}

// Loads the employees to print. company_ is handed over first because companyText reads the
// employer's registration, name and address from it during printing. The sort clause fixes the
// order of the printed forms, as the report follows rows_ from start to end.
RunResult TFormIRBLK::Button1Click() {
    ApplyChosenCompany(conn_, context_, company_, Messages, readError_);
    db::Query q(conn_);
    forms::BuildIr8aEmployeeQuery(q, context_, options_,
                                  {QString::fromLatin1(EmployeeColumns), true, true,
                                   forms::EmployeeSortClause(options_.SortIndex)});
    // Keeps the statement text as built, before the query is passed on to be run.
    employeeSql_ = q.sql();
    return LoadQueryRows(q, rows_);
}

// Loading has to come first, because ppReport2 has rows_ as its main source. If loading fails, its
// result is converted and returned and no preview is opened.
ReportStepResult TFormIRBLK::Print() {
    const RunResult opened = Button1Click();
    if (!opened.IsOk())
        return ReportStepResult::From(opened);
    return PrintAndPreview(ppReport2);
}

// Sets up the page, the per-employee read and the elements. The closures made here run long after
// this method has returned, so they capture local helpers by value; a reference to one would
// dangle. They also hold this, so the form must stay alive and in place while the report runs.
void TFormIRBLK::BuildLayout() {
    report::PageSetup& page = ppReport2.page();
    page.setPaper(report::Paper::Letter);
    page.setMargins(mm(6.35), mm(1.27), mm(6.35), mm(1.27));
    ppReport2.setDocumentName(QStringLiteral("IR8A Report"))
        .setPreviewCaption(QStringLiteral("IR8A Report"))
        .setPreviewZoom(0);
    ppReport2.setPrinterName(QString());
    // The report keeps a pointer to rows_, which may still be empty now; Button1Click() fills the
    // same object before printing.
    ppReport2.setMainSource(&rows_);
    ppReport2.pageHeader().setHeight(0);
    ppReport2.pageFooter().setHeight(0);
    // Headers and footers have no height, so the whole form lives in the detail band. At 270.934
    // mm on a 279.4 mm Letter sheet, two bands cannot share a page, which gives each employee a
    // separate form.
    report::Band& band = ppReport2.detail().setHeight(mm(270.934));
    // Runs once the report stands on an employee and before the band's texts are needed. Without
    // it, the texts that use cells_.Irdx() would not follow the change of employee. The year and
    // number are trimmed so that padding does not defeat the equality test.
    band.onBeforePrint([this](report::Band&) {
        irdx_ =
            ReadRow(QStringLiteral("SELECT * FROM IRDX8A WHERE \"YEAR\"=:YEAR AND EMPCODE=:EMP_NO LIMIT 1"),
                    {{QStringLiteral("YEAR"), context_.IncomeYear.trimmed()},
                     {QStringLiteral("EMP_NO"), cells_.Text("EMP_NO").trimmed()}},
                    readError_);
    });

    // Amount of the current employee row. The helpers built on it take field names as bare
    // pointers and keep them, so pass string literals and never the buffer of a temporary string.
    const auto amt = [this](const char* field) { return cells_.Money(field); };
    // Row amount with "NA" for zero. Anything else takes the ##,##0.00 pattern, so 1234.5 prints
    // as 1,234.50.
    const auto a1 = [amt](const char* field) {
        return [amt, field] { return amt(field).isZero() ? QStringLiteral("NA") : amount(amt(field)); };
    };
    // Like a1, but a supplementary form shows "NA" whatever the amount is.
    const auto a2 = [this, amt](const char* field) {
        return [this, amt, field] {
            return amt(field).isZero() || cells_.Supplement() ? QStringLiteral("NA") : amount(amt(field));
        };
    };
    // Like a2 in its "NA" cases, but the value comes from the employee's IRDX8A record and not
    // from the main row.
    const auto a3 = [this](const char* field) {
        return [this, field] {
            const Currency c = money(cells_.Irdx(field));
            return cells_.Supplement() || c.isZero() ? QStringLiteral("NA")
                                                     : format(QStringLiteral("#,###0.00"), c);
        };
    };
    // Here zero leaves the space blank, and "NA" is kept for supplementary forms. The pattern has
    // no thousands separator: 1234.5 gives 1234.50.
    const auto a4 = [this](const char* field) {
        return [this, field] {
            if (cells_.Supplement())
                return QStringLiteral("NA");
            const Currency c = money(cells_.Irdx(field));
            return c.isZero() ? QString() : format(QStringLiteral("0.00"), c);
        };
    };
    // Turns a code in the row into its description; the category says which kind of code it is,
    // such as NAT for nationality.
    const auto code = [this](const char* category, const char* field) {
        return [this, category, field] {
            return cells_.CodeDescription(QString::fromLatin1(category), cells_.Text(field));
        };
    };
    const auto companyText = [this](const char* field) {
        return company_.value(QString::fromLatin1(field)).toString();
    };
    const auto para = [this](const char* field) { return ir8aPara_.value(QString::fromLatin1(field)); };
    // Shared condition for the commission period and its strike marks, so that they appear and
    // vanish together.
    const auto commission = [this, amt] { return !amt("COMMISSIONAMT").isZero() && !cells_.Supplement(); };
    // Shows a commission period as year and month: a stored 202301 becomes 2023/01. Characters
    // after the sixth are ignored, and without a commission, or on a supplementary form, the space
    // stays empty.
    const auto period = [commission, para](const char* field) {
        return [commission, para, field] {
            const QString p = para(field).toString();
            return commission() ? p.left(4) + QLatin1Char('/') + p.mid(4, 2) : QString();
        };
    };
    // Strikes out a payment kind that does not apply. With COMM_PAYMENT at M, the element made
    // with "M" stays empty and the one made with "O" gets its dashes. A value that is neither
    // letter strikes both; no commission strikes neither.
    const auto strike = [commission, para](const char* dashes, const char* letter) {
        return [commission, para, dashes, letter] {
            return commission() && para("COMM_PAYMENT").toString() != QLatin1String(letter)
                       ? QString::fromLatin1(dashes)
                       : QString();
        };
    };
    const auto fundPaid = [this] { return money(cells_.Irdx("FUND_PAID_EMPLOYER")); };
    // Decides which of two places on the form receives the employer's fund payment; see plbl1PC
    // and ppDBTextFUND. Both flags must match exactly, so an empty IS_CHARGED does not count as F.
    const auto mandatoryNotCharged = [this] {
        return cells_.Irdx("IS_MANDATORY").toString() == QLatin1String("T") &&
               cells_.Irdx("IS_CHARGED").toString() == QLatin1String("F");
    };
    // Marks one of two printed alternatives. The spaces belong to the mark, because they move the
    // dashes along the line, so the strings must not be trimmed. Nothing is marked when no fund
    // payment was made.
    const auto contribution = [this, fundPaid](const char* flag) {
        return [this, fundPaid, flag] {
            if (cells_.Supplement() || fundPaid().isZero())
                return QString();
            return cells_.Irdx(flag).toString() == QLatin1String("T") ? QStringLiteral("    ---")
                                                                      : QStringLiteral("--- ");
        };
    };
    // A donation fund is struck out unless its flag is X, and a supplementary form strikes out all
    // of those listed with this helper. longMark selects the longer row of dashes for the wider
    // names.
    const auto flagStrike = [this](const char* flag, bool longMark) {
        return [this, flag, longMark] {
            if (cells_.Supplement() || cells_.Text(flag) != QLatin1String("X"))
                return longMark ? QStringLiteral(" --------------- ") : QStringLiteral("---");
            return longMark ? QString() : QStringLiteral(" ");
        };
    };
    // Used for both the dashes and the replacement fund name, so the two are printed under one
    // condition.
    const auto cpfMark = [this, amt](const char* text) {
        return [this, amt, text] {
            return !amt("CPFEE").isZero() && !cells_.Supplement() ? QString::fromLatin1(text) : QString();
        };
    };

    // The values after each text are left, top, width, Courier or not, and point size, then
    // optionally bold, alignment and wrap. Names matter: plbl8 to plbl12 are matched against
    // DonationStrikes, and plblTEXT is looked up when the step runs.
    const std::vector<ElementDef> elements = {
        {"plbl19",
         [this] {
             return options_.CheckBoxEmp.ticked ? QStringLiteral("Employee No : ") + cells_.Text("EMP_NO") : QString();
         },
         24.606, 3.175, 34.121, false, 10},
        {"plbl15", [this] { return cells_.Supplement() ? QStringLiteral("Supplementary") : QString(); }, 157.692, 3.440,
         19.050, true, 10},
        {"ppDBText2", [companyText] { return companyText("CO_REG"); }, 13.494, 26.723, 35.221, true, 10},
        {"ppDBText35",
         [this] {
             return ir8a::EmployeeTaxReference(cells_.Text("NEW_IC"), cells_.Text("INCOME_TAX_AC_NO"), cells_.Text("EMP_PASS_AC_NO"),
                                               cells_.Text("PASSPORT_NO"));
         },
         113.242, 27.252, 71.967, true, 10},
        {"ppDBText30", [this] { return cells_.Text("EMP_NAME"); }, 13.494, 36.513, 86.254, true, 10},
        {"ppDBText33", [this] { return ir8a::DateText(cells_.Value("DOB")); }, 113.241, 36.513, 6.350, true,
         10},
        {"ppDBText34",
         [this] {
             // Any code other than M or F leaves the space blank.
             return cells_.Text("SEX") == QLatin1String("M")   ? QStringLiteral("MALE")
                    : cells_.Text("SEX") == QLatin1String("F") ? QStringLiteral("FEMALE")
                                                        : QString();
         },
         152.929, 36.513, 10.319, true, 10},
        {"ppDBText108", code("NAT", "NATIONALITY"), 165.365, 36.513, 30.692, true, 8, true, Align::Right, true},
        {"ppDBText15", [this] { return cells_.Text("ADDR1"); }, 13.494, 45.244, 9.525, true, 9},
        {"pdbtxt1", [this] { return cells_.BankName(); }, 160.602, 46.567, 30.163, true, 9, true, Align::Left, true},
        {"ppDBText36", code("OCU", "OCCUPATION_CODE"), 111.654, 47.096, 43.392, true, 9, true, Align::Left, true},
        {"ppDBText31", [this] { return cells_.Text("ADDR2"); }, 13.494, 48.419, 9.525, true, 9},
        {"ppDBText32",
         [this] {
             // The postal code is joined to the third address line. With ADDR3 "Town" and code
             // 123456 the text is "Town  (123456)", or "Town  POSTAL CODE (123456)" when the
             // option is ticked. Without a code no empty brackets are printed.
             const QString postal = cells_.Text("POSTAL_CODE");
             if (postal.isEmpty())
                 return cells_.Text("ADDR3");
             return cells_.Text("ADDR3") +
                    (options_.CheckBoxPostal.ticked ? QStringLiteral("  POSTAL CODE (") : QStringLiteral("  (")) +
                    postal + QLatin1Char(')');
         },
         13.494, 51.858, 9.525, true, 9},
        {"ppDBText41", [this] { return cells_.Commencement(); }, 111.920, 58.473, 21.167, true, 10},
        {"ppDBText54", [this] { return cells_.Cessation(); }, 156.369, 58.473, 33.867, true, 10},
        {"ppDBText55",
         [this, amt] {
             // The wording already says "Less", so the sign is dropped: -120.5 prints as (Less NSP
             // 120.50).
             const Currency nsp = amt("NSPAMT");
             return !cells_.Supplement() && !nsp.isZero()
                        ? QStringLiteral("(Less NSP ") + format(QStringLiteral("####0.00"), nsp.abs()) + QLatin1Char(')')
                        : QString();
         },
         119.063, 67.998, 45.773, true, 10},
        {"ppDBText69", a1("GROSSWAGE"), 167.746, 68.527, 24.342, true, 10, true, Align::Right},
        {"ppDBText73", a1("BONUS"), 181.240, 76.465, 10.583, true, 10, true, Align::Right},
        {"plbl6",
         [this, amt, para] {
             // The approval date is split over two elements, day here and month in plbl7. Both
             // need a valid date and a director's fee, so 5 March gives 05 and 03 or nothing at
             // all.
             const QDate d = ir8a::DateValue(para("DIRECTOR_APPROVAL"));
             return d.isValid() && !cells_.Supplement() && !amt("DIRECTORFEE").isZero() ? d.toString(QStringLiteral("dd"))
                                                                                 : QString();
         },
         74.877, 83.079, 4.233, true, 10},
        {"plbl7",
         [this, amt, para] {
             // Capital MM is the month in Qt's date formats; lower-case mm would mean minutes.
             const QDate d = ir8a::DateValue(para("DIRECTOR_APPROVAL"));
             return d.isValid() && !cells_.Supplement() && !amt("DIRECTORFEE").isZero() ? d.toString(QStringLiteral("MM"))
                                                                                 : QString();
         },
         80.963, 83.079, 4.233, true, 10},
        {"ppDBText71", a1("DIRECTORFEE"), 168.805, 83.608, 23.283, true, 10, true, Align::Right},
        {"ppVariable2",
         [this, amt] {
             // Total of the three allowances that are also printed separately: 100, 50.50 and 20
             // give 170.50. The test for "NA" is made on the sum, not on the parts.
             const Currency sum = amt("TRANSAMT") + amt("ENTERAMT") + amt("OTHERAMT");
             return sum.isZero() || cells_.Supplement() ? QStringLiteral("NA") : format(QStringLiteral("#,##0.00"), sum);
         },
         169.069, 90.488, 23.019, true, 10, true, Align::Right},
        {"ppDBText60", a2("TRANSAMT"), 35.983, 91.546, 16.933, true, 10, true, Align::Right},
        {"ppDBText61", [amt] { return amount(amt("ENTERAMT")); }, 77.788, 91.546, 16.933, true, 10, true, Align::Right},
        {"ppDBText63", a2("OTHERAMT"), 104.775, 91.546, 16.933, true, 10, true, Align::Right},
        {"ppDBText72", a1("COMMISSIONAMT"), 169.334, 95.515, 22.860, true, 10, true, Align::Right},
        {"ppDBText58", period("COMM_PERIOD1"), 48.683, 96.309, 17.198, true, 10},
        {"ppDBText59", period("COMM_PERIOD2"), 67.998, 96.309, 21.696, true, 10},
        {"ppDBText62", strike("-----", "M"), 91.811, 96.838, 15.875, true, 10, true, Align::Right},
        {"ppDBText64", strike("----------------", "O"), 108.744, 96.838, 32.544, true, 10},
        {"ppDBText74", a1("PENSIONAMT"), 169.334, 100.542, 22.860, true, 10, true, Align::Right},
        {"ppDBText70", a1("GRATUITYAMT"), 169.334, 105.304, 22.860, true, 9, true, Align::Right},
        {"ppDBText96", a1("GRATUITY1"), 26.988, 110.331, 25.665, true, 7, true, Align::Right},
        {"ppDBText97", a1("GRATUITY3"), 66.940, 110.331, 25.665, true, 7, true, Align::Right},
        {"ppDBText95", a1("GRATUITY4"), 123.296, 110.331, 25.665, true, 7, true, Align::Right},
        {"ppDBText98", a1("GRATUITY5"), 39.423, 114.565, 25.665, true, 7, true, Align::Right},
        {"ppDBText106", [this] { return cells_.Supplement() ? QString() : cells_.Irdx("GRATUITY_REMARK").toString(); }, 87.313,
         114.565, 85.196, false, 7},
        {"ppDBText104",
         [this] {
             if (cells_.Supplement())
                 return QStringLiteral(" -----");
             // Y puts the dashes after nine spaces and N after one, so they fall on different
             // words of the line. Any other value is printed as it stands. A supplementary form
             // takes the same mark as N.
             const QString r = cells_.Irdx("RETRENCH_APPROVED").toString();
             return r == QLatin1String("Y")   ? QStringLiteral("         ----")
                    : r == QLatin1String("N") ? QStringLiteral(" -----")
                                              : r;
         },
         93.134, 118.269, 11.906, false, 7},
        {"ppDBText103",
         [this] { return cells_.Supplement() ? QStringLiteral("NA") : ir8a::DateText(cells_.Irdx("RETRENCH_APPR_DATE")); }, 132.292,
         118.269, 29.676, false, 7},
        {"ppDBText94",
         [amt] {
             // Unlike the other gratuity amounts this one is printed without decimals.
             return amt("GRATUITY2").isZero() ? QStringLiteral("NA")
                                              : format(QStringLiteral("##,##0"), amt("GRATUITY2"));
         },
         38.100, 118.798, 22.490, true, 7, false, Align::Right},
        {"ppDBText99",
         [this] { return cells_.Supplement() ? QStringLiteral("NA") : cells_.Irdx("LUMPSUM_DESC1").toString(); }, 42.598,
         122.767, 81.492, false, 7},
        {"ppDBText102",
         [this] {
             // The number of years and its unit in plbl18 are separate elements with the same
             // condition. Change both together, or the unit may be printed without a number.
             if (cells_.GratuitiesBlank() || options_.chkYRS.ticked)
                 return QString();
             return report::formatValue(QStringLiteral("0.##"), rows_.value(QStringLiteral("LEN_OF_SVS_YRS")));
         },
         125.148, 122.767, 17.727, true, 7, true, Align::Right},
        {"plbl18",
         [this] {
             return cells_.GratuitiesBlank() || options_.chkYRS.ticked ? QString() : QStringLiteral(" YR(S) ");
         },
         143.404, 122.767, 10.372, true, 7},
        {"ppDBText100",
         [this] { return cells_.Supplement() ? QStringLiteral("NA") : cells_.Irdx("LUMPSUM_DESC2").toString(); }, 51.594,
         127.000, 102.129, false, 7, true, Align::Right},
        {"ppDBText66", [this] { return cells_.Supplement() ? QStringLiteral("NA") : cells_.Irdx("FUND_DESC").toString(); },
         60.061, 134.144, 73.025, true, 10},
        {"ppDBText75", a3("ACCRUED_2"), 172.509, 137.319, 19.050, true, 10, true, Align::Right},
        {"ppDBText65", a3("ACCRUED_1"), 60.061, 138.377, 17.198, true, 10, true, Align::Right},
        {"plbl1PC",
         [this, fundPaid, mandatoryNotCharged] {
             // Outside supplementary forms a non-zero fund payment appears either here or in
             // ppDBTextFUND, and the other shows "NA". A payment of 1234.56 that is mandatory and
             // not charged leaves "NA" here and prints 1,234.00 there; with other flags it is the
             // reverse.
             if (cells_.Supplement() || fundPaid().isZero() || mandatoryNotCharged())
                 return QStringLiteral("NA");
             return format(QStringLiteral("##,##0.00"), whole(fundPaid()));
         },
         154.782, 142.611, 36.777, true, 10, true, Align::Right},
        {"pdbtxtREMARK",
         [this] {
             const QString remark = cells_.Irdx("REMARK").toString();
             return remark.isEmpty() ? QStringLiteral("NA") : remark;
         },
         63.765, 147.638, 96.838, false, 8, false},
        {"plblCONTRI", contribution("IS_MANDATORY"), 99.219, 150.548, 13.039, false, 8, false, Align::Right},
        {"ppDBTextFUND",
         [fundPaid, mandatoryNotCharged] {
             return !fundPaid().isZero() && mandatoryNotCharged() ? format(QStringLiteral("##,##0.00"), whole(fundPaid()))
                                                                  : QStringLiteral("NA");
         },
         43.921, 150.813, 21.696, false, 8, false, Align::Right},
        {"plbl1contr_ded1", contribution("IS_CHARGED"), 119.856, 152.929, 18.256, false, 8, false},
        {"ppDBText78", a2("VARIANCE"), 174.890, 158.750, 16.933, true, 10, true, Align::Right},
        {"ppDBText79", a1("PROFIT"), 179.123, 165.365, 12.700, true, 10, true, Align::Right},
        {"ppDBText80", a1("VALUEINKIND"), 168.805, 169.598, 23.283, true, 10, true, Align::Right},
        {"ppDBText81", a1("TOTAL"), 181.240, 174.890, 10.583, true, 10, true, Align::Right},
        {"ppDBText107", a4("INC_BORNE_ER"), 162.719, 188.648, 29.369, true, 10, true, Align::Right},
        {"plbl14",
         [this, para] {
             // The employee's own record is decisive when it holds F or N; otherwise the general
             // setting in ir8aPara_ is used. The two fields do not share a coding: F in the record
             // and T in the setting lead to the same mark, so the tests cannot be merged.
             const QString own = cells_.Irdx("INCOME_TAX").toString();
             if (own == QLatin1String("F"))
                 return QStringLiteral("    --");
             if (own == QLatin1String("N"))
                 return QStringLiteral("---");
             return para("INCOME_TAX").toString() == QLatin1String("T") ? QStringLiteral("    --")
                                                                        : QStringLiteral("---");
         },
         7.408, 192.352, 24.596, true, 10},
        {"ppDBText101", a4("INC_BORNE_EE"), 162.719, 193.146, 29.369, true, 10, true, Align::Right},
        {"plbl2", cpfMark("----------------------"), 66.411, 200.555, 44.979, true, 10},
        {"ppDBText83", a1("CPFEE"), 181.240, 202.407, 10.583, true, 10, true, Align::Right},
        {"plbl3", cpfMark("CENTRAL PROVIDENT FUND"), 49.477, 203.465, 46.567, true, 10},
        {"ppDBText84",
         [this, amt] {
             // The source depends on the kind of form: FUNDAMT from the employee row normally,
             // VOL_EE from the IRDX8A record on a supplementary one.
             if (!cells_.Supplement())
                 return amt("FUNDAMT").isZero() ? QStringLiteral("NA") : format(QStringLiteral("0.00"), amt("FUNDAMT"));
             const Currency vol = money(cells_.Irdx("VOL_EE"));
             return vol.isZero() ? QStringLiteral("NA") : format(QStringLiteral("0.00"), vol);
         },
         177.536, 215.900, 14.817, true, 10, true, Align::Right},
        {"plbl8", flagStrike("ISMOSQ", true), 4.498, 218.546, 32.015, true, 10},
        {"plbl9", flagStrike("ISCOMC", true), 37.836, 218.546, 25.929, true, 10},
        {"plbl10", flagStrike("ISSINDA", false), 64.557, 218.546, 12.171, true, 10, true, Align::Right},
        {"plbl11", flagStrike("ISCDAC", false), 78.052, 218.546, 9.525, true, 10, true, Align::Center},
        {"plbl12", flagStrike("ISEUCF", false), 86.519, 218.546, 7.144, true, 10},
        {"plbl13", [] { return QStringLiteral("---------"); }, 94.986, 218.546, 19.050, true, 10, false},
        {"ppDBText93",
         [amt] { return amt("MOSQ").isZero() ? QStringLiteral("NA") : format(QStringLiteral("0.00"), amt("MOSQ")); },
         177.007, 221.721, 15.081, true, 10, true, Align::Right},
        {"plbl20", [] { return QStringLiteral("NA"); }, 177.007, 227.807, 15.346, true, 10, true, Align::Right},
        {"ppDBText67", [companyText] { return companyText("COMPANY"); }, 40.481, 239.713, 126.471, true, 10},
        {"ppDBText85", [companyText] { return companyText("CADDR1"); }, 40.217, 245.534, 153.194, true, 8},
        {"ppDBText105",
         [companyText] {
             // This local string hides the code helper above. Brackets are added only around a
             // code that is not blank, so "A", "B" and 123 give "A B(123)".
             const QString code = companyText("CPOSTAL_CODE");
             return companyText("CADDR2") + QLatin1Char(' ') + companyText("CADDR3") +
                    (code.trimmed().isEmpty() ? QString() : QLatin1Char('(') + code + QLatin1Char(')'));
         },
         40.481, 250.032, 152.929, true, 8},
        {"ppDBText86", [para] { return para("AUTHORISED_PERSON").toString(); }, 7.673, 253.471, 60.854, true, 9},
        {"ppDBText68", [para] { return para("DESIGNATION").toString(); }, 71.438, 253.471, 36.777, true, 9},
        {"ppDBText82", [this] { return payPara1_.value(QStringLiteral("CTEL_NO")).toString(); }, 108.744, 253.471,
         23.813, true, 9},
        {"ppSystemVariable2", [this] { return ir8a::DeclarationDate(context_.PrintDate); }, 174.890, 253.471, 19.050,
         true, 9, true, Align::Right},
        {"plblTEXT",
         [] { return QStringLiteral("This is a computer generated document. No Signature is required."); }, 27.252,
         264.848, 135.467, true, 10},
    };
    // Creates the elements in table order and gives each one a handler that fetches its text and,
    // where needed, adjusts its width.
    for (const ElementDef& d : elements) {
        // Only left, top and width are used; the height is left at 0. QRect::right() yields left +
        // width - 1, which is why the code below adds left() and width() itself.
        const QRect box(mm(d.left), mm(d.top), mm(d.width), 0);
        report::Element& e = band.addVariable(QString::fromLatin1(d.name))
                                 .setGeometry(box.left(), box.top(), box.width())
                                 .setFont(d.courier ? Courier : Arial, d.points)
                                 .setBold(d.bold)
                                 .setAlignment(d.align)
                                 .setWordWrap(d.wrap);
        // The stationery's boxes are narrower than many of their texts; a fixed-pitch text is printed
        // whole, a left-aligned one growing to the right and a right-aligned one to the left.
        // The dashes that strike a donation fund out stop at their box, as on the stationery, where
        // growing they would run into the next fund's.
        const std::function<QString()> text = d.text;
        // Inside this loop strike is a flag that hides the helper of the same name.
        const bool strike = std::find(std::begin(DonationStrikes), std::end(DonationStrikes),
                                      std::string_view(d.name)) != std::end(DonationStrikes);
        // Wrapped texts stay within their box by breaking lines, and centred ones keep their
        // place, so neither is widened.
        const bool grows = d.courier && !d.wrap && d.align != Align::Center;
        const bool right = d.align == Align::Right;
        const double points = d.points;
        // The handler works from the original box and not from the element's present geometry. A
        // box widened for one employee's long text therefore returns to its table width for the
        // next employee's short one.
        e.onGetText([text, grows, strike, right, points, box](report::Element& element, QString& out) {
            out = text();
            // Estimated width of one character: at 10 points it is 6.25 points, converted to
            // report units.
            const double advance = FixedPitchAdvance * points * report::unitsPerPoint;
            if (strike) {
                // Keeps as many characters as fit in the box after 50 units are held back; the
                // cast rounds down, so a partly fitting dash is dropped.
                out = out.left(static_cast<int>((box.width() - 50) / advance));
                return;
            }
            if (!grows)
                return;
            // Rounded up and given the same 50 units to spare, so the last character is not cut.
            // Twenty characters at 10 points need 125 points plus that margin.
            const int needed = int(std::ceil(out.size() * advance)) + 50;
            const int width = std::max(box.width(), needed);
            // A right-aligned text keeps its right edge. A box at 100 with width 40 that needs 60
            // moves to 80, and still ends at 140.
            element.setGeometry(right ? box.left() + box.width() - width : box.left(), box.top(), width);
        });
    }
}

// Registers the step with two callbacks: one runs the form, the other accepts modes 1 and 100
// only.
void RegisterIr8aStationerySteps(ReportStepFactory& factory) {
    factory.Register(
        ReportStep::PrintIr8aOnStationery,
        [](const ReportStepInput& in) {
            // A new form is made for each run, so no rows or record carry over from an earlier
            // one, and it lives until Print() has returned.
            TFormIRBLK form(in.connection, in.context, in.options);
            // The constructor has already built the elements, so plblTEXT can be found by name.
            // The line about no signature must be hidden before Print() starts; ticking
            // chkStatement removes it.
            form.ppReport2.element(QStringLiteral("plblTEXT")).setVisible(!in.options.chkStatement.ticked);
            return form.Print();
        },
        [](int mode) { return mode == 1 || mode == 100; });
}
