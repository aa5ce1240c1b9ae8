/*
 * Prints an employee pay history in two layouts, portrait with six months a row and landscape with
 * twelve, or writes one PDF per employee. The constructor builds both layouts once, with handlers
 * that read the object's members while printing. A run must call SetRunTexts for captions and
 * month names, then fill rows_ through OpenQuery1 or OpenEmployeeLinesQuery, before a layout is
 * previewed or written. Both layouts, RowText and the row checks share that one row set. PDF runs
 * pass render callbacks to the batch functions and give each further connection its own form.
 */
#include "distribution/QRFormEmpYTD1.h"

#include "common/RunFeedback.h"
#include "distribution/PayHistoryBuilder.h"
#include "platform/db/Query.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <algorithm>

using report::mm;

// Indexed from 0 for January. These spellings head the landscape columns; the portrait columns
// take theirs from ShortMonthNames, so April prints as "April" on one and "Apr" on the other.
const std::array<const char*, 12> LandscapeMonthNames = {"Jan",  "Feb",    "Mar",  "April", "May", "June",
                                                         "July", "August", "Sept", "Oct",   "Nov", "Dec"};

namespace {

const QString Arial = QStringLiteral("Arial");
const char* const ShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Portrait: description, the two flags, six months and the total.
constexpr double PortraitFirstColumn = 70;
// Six columns from 70 mm end at 70 + 6 × 19 = 184 mm, where the total starts and takes what is
// left of the printable width. Widening a column narrows the total by six times as much.
constexpr double PortraitColumnWidth = 19;
// Landscape: twelve months and the total.
constexpr double LandscapeFirstColumn = 62;
// Twelve columns from 62 mm end at 62 + 12 × 17.2 = 268.4 mm; the total column gets the remainder
// of the printable width, so there is little room to widen these.
constexpr double LandscapeColumnWidth = 17.2;

// Column 3 gives "YTD03". The two digits must match the names Query1Columns selects, since the
// cells find their values by this name.
QString ytdField(int column) {
    return QStringLiteral("YTD%1").arg(column, 2, 10, QLatin1Char('0'));
}

// The year and month of a "YYYYMM" text as a month number (year × 12 + month).
int monthNumber(const QString& period) {
    // Consecutive months differ by one across a year end: "202412" gives 24300 and "202501" gives
    // 24301. An empty or unreadable text counts as 0 without any error.
    return period.left(4).toInt() * 12 + period.mid(4, 2).toInt();
}

// Inverse of monthNumber. One is taken off before dividing because December is month 12, not 0:
// 24300 gives year 24299 / 12 = 2024 and month 24300 - 24288 = 12, where a plain division would
// give 2025 and month 0.
QString periodOf(int number) {
    const int year = (number - 1) / 12;
    const int month = number - year * 12;
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// An amount cell: a null column prints 0.00.
report::Element& amountCell(report::Band& band, const QString& name, const QString& field, double left,
                            double width, double points) {
    // The cell is 0.5 mm narrower than its column, which keeps right-aligned amounts from touching
    // the next column.
    return band.addDataText(name, field)
        .setGeometry(mm(left), mm(0.2), mm(width - 0.5), mm(3.6))
        .setFont(Arial, points)
        .setFormat(QStringLiteral("#,##0.00"))
        .setAlignment(report::Align::Right)
        .onGetText([](report::Element&, QString& text) {
            if (text.isEmpty())
                text = QStringLiteral("0.00");
        });
}

} // namespace

// The handlers set while building capture this, so the object has to stay at one address for as
// long as its layouts are used. That is why a further form is constructed in place, not copied.
TQRFormEmpYTD1::TQRFormEmpYTD1(db::Connection& connection, const shell::WorkingContext& context,
                               const QString& printerName, const QString& paperName)
    : conn_(connection), context_(context), printerName_(printerName), paperName_(paperName) {
    BuildPortrait();
    BuildLandscape();
}

// Reads from the current row of rows_, so it gives a meaningful value only while a layout is
// stepping through the rows.
QString TQRFormEmpYTD1::RowText(const char* field) const {
    return rows_.text(QString::fromLatin1(field));
}

// Returns an empty text both when the code is not found and when the query fails; the callers then
// leave the bare code on the page. DESC is quoted because it is an SQL keyword.
QString TQRFormEmpYTD1::CodeDescription(const QString& category, const QString& code) const {
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT \"DESC\" FROM CODE WHERE CATEGORY = :CATEGORY AND CODE = :CODE"));
    q.bind(QStringLiteral("CATEGORY"), category);
    q.bind(QStringLiteral("CODE"), code);
    if (!q.open() || q.eof())
        return {};
    return q.asString(QStringLiteral("DESC"));
}

// Gives the CPF flag for true and the TAX flag for false. Both cells of a line use the same cached
// pair, so the second one costs no query.
QString TQRFormEmpYTD1::Flag(bool cpf) const {
    const QString code = RowText("ALW_CODE");
    const QString text = RowText("ALW_DESC");
    // The flags follow from the code and description alone, and every line of every employee asks:
    // each pair is read once for the run.
    const QString key = code + QChar(0) + text;
    // A pair found empty is cached too, so a line without flags is not looked up again. The
    // separator in the key keeps code "A" with text "BC" apart from code "AB" with text "C".
    auto known = flags_.constFind(key);
    if (known == flags_.cend())
        known = flags_.insert(key, ReadFlags(code, text));
    return cpf ? known->first : known->second;
}

// Tries the allowance table for the income year first and falls back on the line's description, so
// a matching allowance row wins even for a line called "Basic Salary". The result is the CPF flag,
// then the TAX flag.
std::pair<QString, QString> TQRFormEmpYTD1::ReadFlags(const QString& code, const QString& text) const {
    db::Query allowance(conn_);
    allowance.setSql(QStringLiteral("SELECT IS_FUND, IS_TAX FROM ALLOWNCE WHERE ALLOW_CODE = :CODE AND YEAR "
                                    "= :YEAR ORDER BY ALLOW_CODE, YEAR LIMIT 1"));
    allowance.bind(QStringLiteral("CODE"), code);
    allowance.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    // A failed query is treated like a missing row: both go on to the description checks below.
    if (allowance.open() && !allowance.eof())
        return {allowance.asString(QStringLiteral("IS_FUND")), allowance.asString(QStringLiteral("IS_TAX"))};
    // These descriptions are compared exactly, including case and the dots in "Tot. Shift Prem.".
    // A line whose text is worded differently ends with two empty flags.
    if (text == QLatin1String("Basic Salary") || text == QLatin1String("Total No Pay Leave"))
        return {QStringLiteral("O"), QStringLiteral("1")};
    // The three parameter tables name their flag columns differently; the aliases CPF and TAX let
    // one read at the end serve them all. The OT and shift tables can hold several rows for a
    // year, and the first in the stated order decides.
    QString sql;
    if (text == QLatin1String("Total OT"))
        sql = QStringLiteral(
            "SELECT IS_FUND AS CPF, IS_TAX AS TAX FROM PPARA_OT WHERE YEAR = :YEAR ORDER BY OTTYPE LIMIT 1");
    else if (text == QLatin1String("Tot. Shift Prem."))
        sql = QStringLiteral("SELECT IS_FUND AS CPF, IS_TAX AS TAX FROM PPARA_SF WHERE YEAR = :YEAR ORDER BY "
                             "SHIFT_STATUS LIMIT 1");
    else if (text == QLatin1String("Total RestDay"))
        sql = QStringLiteral(
            "SELECT RESTDAY_FUND AS CPF, RESTDAY_TAX AS TAX FROM PAYPARA1 WHERE YEAR = :YEAR LIMIT 1");
    else
        return {};
    db::Query q(conn_);
    q.setSql(sql);
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    if (!q.open() || q.eof())
        return {};
    return {q.asString(QStringLiteral("CPF")), q.asString(QStringLiteral("TAX"))};
}

// Finds the company of one landscape month from the employee's pay transactions. With a start of
// "202411", slot 3 is month number 24299 + 3 - 1 = 24301, so the query asks for "202501". Where
// the month has several cycles, the first by CYCLE is taken.
QString TQRFormEmpYTD1::SlotCompany(int slot) const {
    // The length check keeps an unset period from being turned into a bogus month. Each slot of
    // each row header runs its own query, so single-company runs leave here before touching the
    // database.
    if (!context_.MultiCompany || fromPeriod_.size() != 6)
        return {};
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT COMPANY FROM P_HTRX WHERE EMPCODE = :EMPCODE AND PERIOD = :PERIOD "
                            "ORDER BY EMPCODE, PERIOD, CYCLE LIMIT 1"));
    q.bind(QStringLiteral("EMPCODE"), RowText("EMP_NO"));
    q.bind(QStringLiteral("PERIOD"), periodOf(monthNumber(fromPeriod_) + slot - 1));
    if (!q.open() || q.eof())
        return {};
    return q.asString(QStringLiteral("COMPANY"));
}

// Lays out what both formats share: page header, employee group, row group, description and flag
// cells, and the footer. The element names differ by format, and later code looks elements up by
// those names, so a renamed element must be changed there as well.
void TQRFormEmpYTD1::BuildCommon(report::Layout& r, bool landscape) {
    r.page().setMargins(mm(6.35));
    r.setDocumentName(QStringLiteral("Pay History Report"))
        .setPreviewCaption(QStringLiteral("Pay History Report"))
        .setPreviewZoom(85)
        .setPrinterName(printerName_);
    r.setMainSource(&rows_);
    // Printable width comes in thousandths of a millimetre and is used here in millimetres. Paper
    // and orientation must therefore be set before this method runs, or the right-hand elements
    // are placed for another page size.
    const double width = r.page().printableWidth() / 1000.0;
    report::Band& header = r.pageHeader().setHeight(mm(22));
    const auto label = [&](const char* name, const QString& caption, double left, double top, double w,
                           double points = 8) -> report::Element& {
        return header.addLabel(QString::fromLatin1(name), caption)
            .setGeometry(mm(left), mm(top), mm(w), mm(4))
            .setFont(Arial, points);
    };
    // The header texts are fetched by handlers at print time, because the layout is built in the
    // constructor, before a run has set its selection caption.
    label(landscape ? "ppLabel3" : "ppLabel15", QString(), 0, 0, width - 62, 10)
        .setBold()
        .onGetText([this](report::Element&, QString& text) { text = context_.CompanyName; });
    label(landscape ? "QRLabelTitle2" : "QRLabelTitle", QString(), 0, 5, width - 62, 10).setBold();
    label(landscape ? "ppLabel11" : "ppLabel17", QStringLiteral("Query : "), 0, 10.5, width - 62)
        .onGetText([this](report::Element&, QString& text) { text += selectionCaption_; });
    label(landscape ? "ppLabel16" : "ppLabel18", QStringLiteral("Userid : "), 0, 15, 80)
        .onGetText([this](report::Element&, QString& text) { text += context_.UserId; });
    label(landscape ? "ppLabelHead2" : "ppLabelHead", QString(), width - 60, 10.5, 20).setVisible(false);
    label(landscape ? "ppLabelDESC2" : "ppLabelDesc", QString(), width - 40, 10.5, 40).setVisible(false);
    header
        .addSystemVariable(QString::fromLatin1(landscape ? "ppSystemVariable3" : "ppSystemVariable1"),
                           report::SystemVariableKind::PageSetDesc)
        .setGeometry(mm(width - 60), mm(4.5), mm(60))
        .setFont(Arial, 8)
        .setAlignment(report::Align::Right);
    header
        .addSystemVariable(QString::fromLatin1(landscape ? "ppSystemVariable4" : "ppSystemVariable2"),
                           report::SystemVariableKind::PrintDateTime)
        .setGeometry(mm(width - 60), 0, mm(60))
        .setFont(Arial, 8)
        .setAlignment(report::Align::Right);

    // The employee group is added before the row group and so encloses it. Both break on a change
    // of value, which needs rows sorted by EMP_NO and then ID, as both line queries do.
    report::Group& byEmployee =
        r.addGroup(QString::fromLatin1(landscape ? "ppGroup3" : "ppGroup1"), QStringLiteral("EMP_NO"))
            .setNewPage();
    report::Band& employee = byEmployee.header().setHeight(mm(13));
    // In this table left is a column index from 0 to 2, not a distance; top and width are
    // millimetres. An entry with left 1 starts at 130 mm in landscape and 104 mm in portrait, its
    // value 26 mm further right.
    const struct {
        const char* caption;
        const char* captionName;
        const char* name;
        const char* field;
        double left;
        double top;
        double width;
    } particulars[] = {
        {"Employee's code : ", "lblEmployee", "ppDBText9", "EMP_NAME", 0, 1, 75},
        {"Department : ", "lblDepartment", "ppDBText10", "DEPARTMENT_CODE", 0, 5, 75},
        {"Occupation : ", "lblOccupation", "ppDBText12", "OCCUPATION_CODE", 0, 9, 75},
        {"DOB: ", "lblDob", "ppDBTextDOB", "DOB", 1, 1, 24},
        {"Hired Date : ", "lblHired", "ppDBTextHired", "HIRED_DATE", 1, 5, 24},
        {"Fund Class: ", "lblFund", "ppDBTextFund", "FUND_LEVY", 1, 9, 24},
        {"Date of Cessation :", "lblCessation", "ppDBTextCessation", "TERMINATION_DATE", 2, 1, 18},
    };
    // The particulars' three columns: name and codes, dates of birth and hire, cessation.
    const double columns[] = {0, landscape ? 130.0 : 104.0, landscape ? 190.0 : 156.0};
    for (const auto& p : particulars) {
        const double left = columns[static_cast<int>(p.left)];
        employee.addLabel(QString::fromLatin1(p.captionName), QString::fromLatin1(p.caption))
            .setGeometry(mm(left), mm(p.top), mm(26), mm(4))
            .setFont(Arial, 8)
            .setBold();
        report::Element& e = employee.addDataText(QString::fromLatin1(p.name), QString::fromLatin1(p.field))
                                 .setGeometry(mm(left + 26), mm(p.top), mm(p.width), mm(4))
                                 .setFont(Arial, 8);
        // Dates are recognised by field name: HIRED_DATE and TERMINATION_DATE by their ending, DOB
        // by its full name. A date field added under another kind of name would print unformatted.
        if (QByteArray(p.field).endsWith("DATE") || QByteArray(p.field) == "DOB")
            e.setFormat(QStringLiteral("dd/mm/yyyy"));
    }
    // The cell is bound to EMP_NAME but its text is replaced by number and name together, in the
    // form "1001  ( NAME ) ".
    r.element(QStringLiteral("ppDBText9")).onGetText([this](report::Element&, QString& text) {
        text = RowText("EMP_NO") + QStringLiteral("  ( ") + RowText("EMP_NAME") + QStringLiteral(" ) ");
    });
    // The department keeps its code and adds the description in brackets, while the occupation
    // below is replaced by its description. Without a description both show the code.
    r.element(QStringLiteral("ppDBText10")).onGetText([this](report::Element&, QString& text) {
        const QString description = CodeDescription(QStringLiteral("DEP"), text);
        if (!description.isEmpty())
            text += QStringLiteral(" ( ") + description + QStringLiteral(" ) ");
    });
    r.element(QStringLiteral("ppDBText12")).onGetText([this](report::Element&, QString& text) {
        const QString description = CodeDescription(QStringLiteral("OCU"), text);
        if (!description.isEmpty())
            text = description;
    });

    // In landscape each new ID starts a page. In portrait the break starts switched off, and
    // SetRunTexts sets it for each run from NewPageForSecondHalf.
    report::Group& byRow =
        r.addGroup(QString::fromLatin1(landscape ? "ppGroup4" : "ppGroup2"), QStringLiteral("ID"))
            .setNewPage(landscape);
    report::Band& rowHeader = byRow.header().setHeight(mm(landscape ? 9 : 5));
    // The two flags take the 14 mm before the first month column: from 48 mm in landscape and 56
    // mm in portrait. The description gets the space to their left, less 1 mm.
    const double flagsLeft = (landscape ? LandscapeFirstColumn : PortraitFirstColumn) - 14;
    rowHeader.addLabel(QStringLiteral("lblCpf"), QStringLiteral("CPF"))
        .setGeometry(mm(flagsLeft), mm(0.5), mm(7), mm(4))
        .setFont(Arial, 8)
        .setBold();
    rowHeader.addLabel(QStringLiteral("lblTax"), QStringLiteral("TAX"))
        .setGeometry(mm(flagsLeft + 7), mm(0.5), mm(7), mm(4))
        .setFont(Arial, 8)
        .setBold();

    report::Band& detail = r.detail().setHeight(mm(4));
    detail.addDataText(QStringLiteral("ppDBTextDesc"), QStringLiteral("ALW_DESC"))
        .setGeometry(0, mm(0.2), mm(flagsLeft - 1), mm(3.6))
        .setFont(Arial, 8);
    const auto flag = [&](const char* name, bool cpf, double left) {
        detail.addVariable(QString::fromLatin1(name))
            .setGeometry(mm(left), mm(0.2), mm(7), mm(3.6))
            .setFont(Arial, 8)
            .onGetText([this, cpf](report::Element&, QString& text) { text = Flag(cpf); });
    };
    flag(landscape ? "ppLabel23" : "ppLabel1", true, flagsLeft + 1);
    flag(landscape ? "ppLabel24" : "ppLabel2", false, flagsLeft + 8);
    detail.addLine(QString::fromLatin1(landscape ? "ppLine3" : "ppLine2"), report::LinePosition::Top)
        .setGeometry(mm(flagsLeft + 14), 0, mm(width - flagsLeft - 14), mm(0.3));
    // The rule above a line shows only for the code "zzz". It is decided afresh before each detail
    // line, so a visible rule does not carry over to the next one.
    detail.onBeforePrint([this, landscape](report::Band& band) {
        band.layout()
            ->element(QString::fromLatin1(landscape ? "ppLine3" : "ppLine2"))
            .setVisible(RowText("ALW_CODE") == QLatin1String("zzz"));
    });

    report::Band& footer = r.pageFooter().setHeight(mm(8));
    footer
        .addLabel(QStringLiteral("lblNote1"),
                  QStringLiteral(
                      " Note : [$] & [NPL] & [ABS] - Deduction/Allowance that affects the gross wage       "
                      "[@$] signs allowance does not affects gross wage "))
        .setGeometry(0, 0, mm(width), mm(3.5))
        .setFont(Arial, 7);
    footer
        .addLabel(QStringLiteral("lblNote2"),
                  QStringLiteral(" Gross Wage = (Basic - Total NPL$ - $Deduction - ABS - NPL) + Allowance"))
        .setGeometry(0, mm(3.8), mm(width), mm(3.5))
        .setFont(Arial, 7);
}

// The portrait page splits a period into rows of six months: ID "1" holds months 1 to 6, and
// another ID is taken as months 7 to 12. Total captions and cells exist twice in the same place,
// one set for each half.
void TQRFormEmpYTD1::BuildPortrait() {
    report::Layout& r = ppReport1;
    r.page().setPaper(report::Paper::Letter, report::Orientation::Portrait);
    // A named paper replaces Letter here, ahead of BuildCommon, because the header and total
    // widths are worked out from the page as it then stands.
    if (!paperName_.isEmpty())
        r.page().setPaperName(paperName_);
    BuildCommon(r, false);
    // The row group exists only after BuildCommon has added it.
    report::Group& byRow = *r.group(QStringLiteral("ppGroup2"));
    report::Band& rowHeader = byRow.header();
    report::Band& detail = r.detail();
    for (int k = 1; k <= 6; ++k) {
        const double left = PortraitFirstColumn + (k - 1) * PortraitColumnWidth;
        rowHeader.addLabel(QStringLiteral("ppLabelCol%1").arg(k), QString())
            .setGeometry(mm(left), mm(0.5), mm(PortraitColumnWidth - 0.5), mm(4))
            .setFont(Arial, 8)
            .setBold()
            .setAlignment(report::Align::Right)
            .onGetText([this, k](report::Element&, QString& text) {
                // Column 2 takes index 1 on the first-half row and index 7 on the second, the
                // eighth month of the range. ColumnMonthNames already starts at the run's first
                // month, so no calendar shift is needed here.
                text = ColumnMonthNames[static_cast<size_t>(RowText("ID") == QLatin1String("1") ? k - 1
                                                                                                : k + 5)];
            });
        amountCell(detail, QStringLiteral("ppDBTextYTD%1").arg(k, 2, 10, QLatin1Char('0')), ytdField(k), left,
                   PortraitColumnWidth, 8);
    }
    const double totalLeft = PortraitFirstColumn + 6 * PortraitColumnWidth;
    const double totalWidth = r.page().printableWidth() / 1000.0 - totalLeft;
    for (const char* caption : {"PPLabelTotal1", "ppLabel5"})
        rowHeader.addLabel(QString::fromLatin1(caption), QStringLiteral("YTD TOTAL"))
            .setGeometry(mm(totalLeft), mm(0.5), mm(totalWidth), mm(4))
            .setFont(Arial, 8)
            .setBold()
            .setAlignment(report::Align::Right);
    // Portrait reads YTD07 as the row's total, whereas landscape reads the same field as its
    // seventh month and takes the total from TOTAL.
    for (const char* total : {"ppDBText8", "ppDBText13"})
        amountCell(detail, QString::fromLatin1(total), ytdField(7), totalLeft, totalWidth, 8);
    rowHeader.onBeforePrint([this](report::Band&) { ppGroupHeaderBand2BeforePrint(); });
}

// Runs before each row header and fits the columns to the number of months. It also changes detail
// elements, which then stay that way for the lines under this header, so each setting must be made
// for both halves and not just switched on.
void TQRFormEmpYTD1::ppGroupHeaderBand2BeforePrint() {
    report::Layout& r = ppReport1;
    const int n = ReportPeriodCount;
    const bool firstHalf = RowText("ID") == QLatin1String("1");
    const auto columnLeft = [](int k) { return mm(PortraitFirstColumn + (k - 1) * PortraitColumnWidth); };
    const int totalLeft = columnLeft(7);
    // Moves an element sideways only; its top, width and height stay as built.
    const auto place = [&r](const char* name, int left) {
        report::Element& e = r.element(QString::fromLatin1(name));
        e.setGeometry(left, e.geometry().top(), e.geometry().width(), e.geometry().height());
    };
    // Exactly one of each overlaid pair is visible, chosen by the half being printed. The first
    // half's caption becomes "SUB TOTAL" when more than six months mean that a second row follows
    // it.
    r.element(QStringLiteral("PPLabelTotal1")).setVisible(firstHalf);
    r.element(QStringLiteral("ppDBText8")).setVisible(firstHalf);
    r.element(QStringLiteral("ppDBText13")).setVisible(!firstHalf);
    r.element(QStringLiteral("ppLabel5")).setVisible(!firstHalf);
    if (firstHalf)
        r.element(QStringLiteral("PPLabelTotal1"))
            .setCaption(n > 6 ? QStringLiteral("SUB TOTAL") : QStringLiteral("YTD TOTAL"));
    // Column k shows on the first half's row for more than k - 1 months, on the second's for more than
    // k + 5; a short range puts the total in the place of the first column it does not show.
    const int shown = firstHalf ? std::min(n, 6) : std::clamp(n - 6, 0, 6);
    // Starts at 2 because column 1 is left visible. With 9 months the first half shows all six
    // columns, and the second shows 9 - 6 = 3, hiding columns 4 to 6.
    for (int k = 2; k <= 6; ++k) {
        r.element(QStringLiteral("ppLabelCol%1").arg(k)).setVisible(k <= shown);
        r.element(QStringLiteral("ppDBTextYTD%1").arg(k, 2, 10, QLatin1Char('0'))).setVisible(k <= shown);
    }
    // With 4 months the total moves to column 5, at 70 + 4 × 19 = 146 mm. With 9 months the first
    // half's total stays at 184 mm, and the second half's moves to column 4, at 127 mm.
    const int totalAt = shown >= 1 && shown <= 5 ? columnLeft(shown + 1) : totalLeft;
    const char* total = firstHalf ? "ppDBText8" : "ppDBText13";
    const char* caption = firstHalf ? "PPLabelTotal1" : "ppLabel5";
    const bool moved = firstHalf ? n >= 1 && n <= 5 : n >= 7 && n <= 11;
    place(total, moved ? totalAt : totalLeft);
    place(caption, moved ? totalAt : totalLeft);
}

// Landscape keeps all twelve month columns and the total in fixed places whatever the range, so it
// needs no step like the portrait row header's to move them.
void TQRFormEmpYTD1::BuildLandscape() {
    report::Layout& r = ppReport2;
    r.page().setPaper(report::Paper::A4, report::Orientation::Landscape);
    BuildCommon(r, true);
    report::Band& rowHeader = r.group(QStringLiteral("ppGroup4"))->header();
    report::Band& detail = r.detail();
    rowHeader.addLabel(QStringLiteral("lblCompany"), QStringLiteral("Company"))
        .setGeometry(0, mm(4.5), mm(30), mm(4))
        .setFont(Arial, 7)
        .setBold()
        .setVisible(context_.MultiCompany);
    for (int slot = 1; slot <= 12; ++slot) {
        const double left = LandscapeFirstColumn + (slot - 1) * LandscapeColumnWidth;
        rowHeader.addLabel(QStringLiteral("lblMonth%1").arg(slot), QString())
            .setGeometry(mm(left), mm(0.5), mm(LandscapeColumnWidth - 0.5), mm(4))
            .setFont(Arial, 7)
            .setBold()
            .setAlignment(report::Align::Right)
            .onGetText([this, slot](report::Element&, QString& text) {
                // The heading is worked out from the run's first month and wraps at the year end.
                // For "202504", slot 1 gives (4 - 1 + 0 + 12) % 12 = 3, "April", and slot 10 gives
                // 24 % 12 = 0, "Jan".
                const int first = fromPeriod_.mid(4, 2).toInt();
                text = QString::fromLatin1(
                    LandscapeMonthNames[static_cast<size_t>((first - 1 + slot - 1 + 12) % 12)]);
            });
        rowHeader.addVariable(QStringLiteral("ppLabelCompany%1").arg(slot, 2, 10, QLatin1Char('0')))
            .setGeometry(mm(left), mm(4.5), mm(LandscapeColumnWidth - 0.5), mm(4))
            .setFont(Arial, 7)
            .setAlignment(report::Align::Right)
            .setVisible(context_.MultiCompany)
            .onGetText([this, slot](report::Element&, QString& text) { text = SlotCompany(slot); });
        amountCell(detail, QStringLiteral("ppDBTextYTD%1").arg(slot, 2, 10, QLatin1Char('0')), ytdField(slot),
                   left, LandscapeColumnWidth, 7);
    }
    const double totalLeft = LandscapeFirstColumn + 12 * LandscapeColumnWidth;
    const double totalWidth = r.page().printableWidth() / 1000.0 - totalLeft;
    rowHeader.addLabel(QStringLiteral("lblTotal"), QStringLiteral("Total"))
        .setGeometry(mm(totalLeft), mm(0.5), mm(totalWidth), mm(4))
        .setFont(Arial, 7)
        .setBold()
        .setAlignment(report::Align::Right);
    amountCell(detail, QStringLiteral("ppDBTextTOTAL"), QStringLiteral("TOTAL"), totalLeft, totalWidth, 7);
}

// Puts a run's choices into both layouts. OpenQuery1 calls it itself; the PDF path calls it once
// before rendering, since OpenEmployeeLinesQuery does not. SortByName, HideEmployeeHeader and
// NewPageForSecondHalf must be set beforehand, as changes to the last two take effect only here.
void TQRFormEmpYTD1::SetRunTexts(const PayHistoryOptions& dialog) {
    // A run reads the flags as they stand when it starts.
    flags_.clear();
    fromPeriod_ = dialog.FromPeriod;
    // Both ends count: "202411" to "202502" is 24302 - 24299 + 1 = 4 months. The portrait header
    // chooses its columns and the place of its total by this number.
    ReportPeriodCount = monthNumber(dialog.ToPeriod) - monthNumber(dialog.FromPeriod) + 1;
    const int first = dialog.FromPeriod.mid(4, 2).toInt();
    // Twelve names are filled whatever the range. For a start in November, index 0 is "Nov" and
    // index 2 wraps to "Jan". Adding 12 keeps the index from going negative when the period is
    // empty and the month reads as 0.
    for (int i = 0; i < 12; ++i)
        ColumnMonthNames[static_cast<size_t>(i)] =
            QString::fromLatin1(ShortMonthNames[(first - 1 + i + 12) % 12]);
    title_ = QStringLiteral("PAY HISTORY BY EMPLOYEE FROM PERIOD ") + dialog.FromPeriod +
             QStringLiteral(" To ") + dialog.ToPeriod;
    ppReport1.element(QStringLiteral("QRLabelTitle")).setCaption(title_);
    ppReport2.element(QStringLiteral("QRLabelTitle2")).setCaption(title_);
    selectionCaption_ = BuildSelectionCaption(context_, &dialog);
    ReportEmployeeFilter = context_.AccessFilter + context_.SelectionFilter;
    for (const char* name :
         {"ppDBText9", "ppDBText10", "ppDBText12", "lblEmployee", "lblDepartment", "lblOccupation"})
        ppReport1.element(QString::fromLatin1(name)).setVisible(!HideEmployeeHeader);
    ppReport1.group(QStringLiteral("ppGroup2"))->setNewPage(NewPageForSecondHalf);
}

// Both line queries share this list so that the layouts find the same field names. Department and
// cost centre come from EMPSERV or EMPLOYEE, and the aliases hide which.
QStringList TQRFormEmpYTD1::Query1Columns(bool serviceUnits) const {
    QStringList columns = {QStringLiteral("EMPLOYEE.EMP_NO"),
                           QStringLiteral("P_HIST1.ID"),
                           QStringLiteral("P_HIST1.ALW_CODE"),
                           QStringLiteral("P_HIST1.EMPCODE"),
                           QStringLiteral("EMPLOYEE.EMP_NAME"),
                           QStringLiteral("EMPLOYEE.DOB"),
                           QStringLiteral("EMPLOYEE.TERMINATION_DATE"),
                           QStringLiteral("EMPLOYEE.FUND_LEVY"),
                           serviceUnits ? QStringLiteral("EMPSERV.DEPARTMENT AS DEPARTMENT_CODE")
                                        : QStringLiteral("EMPLOYEE.DEPARTMENT_CODE"),
                           serviceUnits ? QStringLiteral("EMPSERV.COST_CENTRE AS COST_CENTRE_CODE")
                                        : QStringLiteral("EMPLOYEE.COST_CENTRE_CODE"),
                           QStringLiteral("EMPLOYEE.OCCUPATION_CODE"),
                           QStringLiteral("EMPLOYEE.HIRED_DATE"),
                           QStringLiteral("P_HIST1.ALW_DESC")};
    for (int column = 1; column <= 12; ++column)
        columns << QStringLiteral("P_HIST1.") + ytdField(column);
    for (int column = 1; column <= 7; ++column)
        columns << QStringLiteral("P_HIST1.DESC%1").arg(column, 2, 10, QLatin1Char('0'));
    // DEC is an SQL keyword and has to be quoted; the alias is the name the landscape total cell
    // is bound to.
    columns << QStringLiteral("P_HIST1.\"DEC\" AS TOTAL");
    return columns;
}

// Copies the whole result into rows_, so printing does not depend on the query staying open. The
// rows are cleared before opening: after a failure the set is empty, not left over from the
// previous employee.
RunResult TQRFormEmpYTD1::ReadRows(db::Query& q) {
    // The text is kept before the query opens because OpenEmployeeLinesQuery may pass it on to
    // TellSupport afterwards.
    query1Sql_ = q.sql();
    rows_.clear();
    if (!q.open())
        return RunResult::Failure(q.lastError());
    QStringList fields;
    // Upper-cased names match the spelling used by the layouts and RowText, whatever case the
    // driver reports.
    for (const QString& f : q.fieldNames())
        fields << f.toUpper();
    rows_.setFields(fields);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        QVariantList values;
        for (int i = 0; i < fields.size(); ++i)
            values << q.value(i);
        rows_.addRow(values);
    }
    return RunResult::Success();
}

// Loads the lines of the whole employee range for a preview. Both ends of the range are included,
// and USERID limits the lines to those stored for the current user.
RunResult TQRFormEmpYTD1::OpenQuery1(const PayHistoryOptions& dialog) {
    SetRunTexts(dialog);
    db::Query q(conn_);
    q.addLine(QStringLiteral("SELECT ") + Query1Columns(true).join(QStringLiteral(", ")));
    // The user's employees with the access, selection and hide-wage conditions of the login.
    shell::AppendUserEmployees(q, context_, {true, true},
                               QStringLiteral("INNER JOIN P_HIST1 ON P_HIST1.EMPCODE = EMPLOYEE.EMP_NO"));
    q.addLine(QStringLiteral("AND ( P_HIST1.EMPCODE >= :EMPCODE1 ) AND ( P_HIST1.EMPCODE <= :EMPCODE2 )"));
    q.addLine(QStringLiteral("AND ( P_HIST1.USERID = :USERID1 )"));
    // EMP_NO stays in the order even when sorting by name. Without it, two employees with the same
    // name could have their lines mixed, and the employee group would break repeatedly.
    q.addLine(QStringLiteral("ORDER BY ") + (SortByName ? QStringLiteral("EMPLOYEE.EMP_NAME, ") : QString()) +
              QStringLiteral("EMPLOYEE.EMP_NO, P_HIST1.ID, P_HIST1.ALW_CODE"));
    q.bind(QStringLiteral("EMPCODE1"), dialog.FromEmployee);
    q.bind(QStringLiteral("EMPCODE2"), dialog.ToEmployee);
    q.bind(QStringLiteral("USERID1"), context_.UserId);
    return ReadRows(q);
}

// Loads one employee's lines for a PDF. The query is called once per employee, so its text is
// built once and kept prepared; later calls only bind the number and the user.
RunResult TQRFormEmpYTD1::OpenEmployeeLinesQuery(const QString& empNo) {
    const QString key = (SortByName ? QStringLiteral("N|") : QStringLiteral("E|")) + context_.UserId;
    // The key holds what can change the sort order and the user. "N|" or "E|" in front means that
    // switching SortByName rebuilds the statement instead of reusing one with the wrong order.
    if (!linesQuery_ || linesQueryKey_ != key) {
        linesQuery_ = std::make_shared<db::Query>(conn_);
        linesQuery_->setKeepPrepared(true);
        linesQueryKey_ = key;
        db::Query& q = *linesQuery_;
        q.addLine(QStringLiteral("SELECT ") + Query1Columns(false).join(QStringLiteral(", ")));
        // The access and selection conditions only: a PDF goes to the employee it describes.
        shell::AppendUserEmployees(q, context_, {true, false},
                                   QStringLiteral("INNER JOIN P_HIST1 ON P_HIST1.EMPCODE = EMPLOYEE.EMP_NO"));
        q.addLine(QStringLiteral("AND ( P_HIST1.EMPCODE = :EMPCODE1 )"));
        q.addLine(QStringLiteral("AND ( P_HIST1.USERID = :USERID1 )"));
        q.addLine(QStringLiteral("ORDER BY ") + (SortByName ? QStringLiteral("EMPLOYEE.EMP_NAME, ") : QString()) +
                  QStringLiteral("EMPLOYEE.EMP_NO, P_HIST1.ID, P_HIST1.ALW_CODE"));
    }
    db::Query& q = *linesQuery_;
    q.bind(QStringLiteral("EMPCODE1"), empNo);
    q.bind(QStringLiteral("USERID1"), context_.UserId);
    const RunResult opened = ReadRows(q);
    // Reports the statement only when it ran and found nothing, TellSupport is set, and the login
    // is a support account. The result is still a success.
    if (opened.IsOk() && rows_.rowCount() == 0 && TellSupport && IsSupportAccount(context_))
        TellSupport(query1Sql_);
    return opened;
}

// Lists whom to render from the user's IR8AR rows, not from the history lines. An employee can
// therefore be listed without having any lines, which RenderEmployeePdf handles. DISTINCT keeps
// several IR8AR rows from giving the same employee twice.
RunResult TQRFormEmpYTD1::EmployeesWithRecords(const PayHistoryOptions& dialog, QStringList& employees) {
    db::Query q(conn_);
    q.addLine(QStringLiteral("SELECT DISTINCT EMPLOYEE.EMP_NO"));
    shell::AppendUserEmployees(q, context_, {true, false},
                               QStringLiteral("INNER JOIN IR8AR ON IR8AR.EMPCODE = EMPLOYEE.EMP_NO"));
    q.addLine(QStringLiteral("AND IR8AR.USERID = :IR8AR_USERID"));
    q.addLine(QStringLiteral("AND EMPLOYEE.EMP_NO >= :emp_no1 AND EMPLOYEE.EMP_NO <= :emp_no2"));
    q.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    q.bind(QStringLiteral("IR8AR_USERID"), context_.UserId);
    q.bind(QStringLiteral("emp_no1"), dialog.FromEmployee);
    q.bind(QStringLiteral("emp_no2"), dialog.ToEmployee);
    if (!q.open())
        return RunResult::Failure(q.lastError());
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        employees << q.asString(QStringLiteral("EMP_NO"));
    return RunResult::Success();
}

// Gives the last day of the month with a fixed time suffix: "202402" becomes "2024-02-29-00:00",
// as QDate accounts for leap years. A text that is no valid month gets day "00", because QDate
// then reports zero days.
QString PayHistoryPeriodEnd(const QString& period) {
    const QDate first(period.left(4).toInt(), period.mid(4, 2).toInt(), 1);
    return period.left(4) + QLatin1Char('-') + period.mid(4, 2) + QLatin1Char('-') +
           QStringLiteral("%1").arg(first.daysInMonth(), 2, 10, QLatin1Char('0')) + QStringLiteral("-00:00");
}

// Records an archived PDF in P_HIST4, whose general columns are reused: DEPT_CODE holds the report
// name, COL_DESC_ALW the period end, DESCR1 the file date and DESCR2 the file name. A row is
// identified by user, report name and employee, so a later run updates the earlier entry. It
// writes on the connection passed in, not on conn_.
RunResult TQRFormEmpYTD1::SavePayHistoryArchiveFile(db::Connection& connection, const QString& empNo, const QString& gpid,
                                                    const QString& fileName, const QString& fileDate,
                                                    const QString& toPeriod) {
    const QVariantMap binds{{QStringLiteral("USERID"), context_.UserId},
                            {QStringLiteral("RPTNAME"), ArchiveReportName},
                            {QStringLiteral("EMP_CODE"), empNo},
                            {QStringLiteral("COL_DESC_SF"), gpid},
                            {QStringLiteral("COL_DESC_ALW"), PayHistoryPeriodEnd(toPeriod)},
                            {QStringLiteral("DESCR1"), fileDate},
                            {QStringLiteral("DESCR2"), fileName}};
    // Both statements draw on the same binds, so a placeholder added to one needs an entry in the
    // map above.
    return UpdateOrInsertRow(
        connection,
        QStringLiteral("UPDATE P_HIST4 SET COL_DESC_SF = :COL_DESC_SF, COL_DESC_ALW = :COL_DESC_ALW, "
                       "DESCR1 = :DESCR1, DESCR2 = :DESCR2 WHERE USERID = :USERID AND DEPT_CODE = :RPTNAME "
                       "AND EMP_CODE = :EMP_CODE"),
        QStringLiteral("INSERT INTO P_HIST4 (USERID, DEPT_CODE, EMP_CODE, COL_DESC_SF, COL_DESC_ALW, DESCR1, "
                       "DESCR2) VALUES (:USERID, :RPTNAME, :EMP_CODE, :COL_DESC_SF, :COL_DESC_ALW, :DESCR1, "
                       ":DESCR2)"),
        binds);
}

// Fills rows_ and writes the landscape layout, whichever print format the dialog holds. Because
// the rows belong to the form, one form can render only one employee at a time.
RunResult TQRFormEmpYTD1::RenderEmployeePdf(const QString& empNo, const QString& path, QByteArray& pdf) {
    if (const RunResult opened = OpenEmployeeLinesQuery(empNo); !opened.IsOk())
        return opened;
    // No lines: no file, so neither a stored row nor an archive entry.
    if (rows_.rowCount() == 0)
        return RunResult::Success();
    const report::WriteResult written = report::writePdf(ppReport2, pdf, path);
    return written.ok ? RunResult::Success() : RunResult::Failure(written.error);
}

// Sets up the callbacks for a batch of PDFs and hands them to the store or, in ArchiveMode, to the
// folder export. Several callbacks hold dialog and feedback by reference, so they may be used only
// while this call is running.
PdfRunResult TQRFormEmpYTD1::GeneratePayHistoryPdfs(const PayHistoryOptions& dialog, RunFeedback& feedback) {
    if (!paperName_.isEmpty())
        ppReport1.page().setPaperName(paperName_);
    SetRunTexts(dialog);
    PdfDocument document;
    document.Employees = [this, &dialog](QStringList& employees) {
        return EmployeesWithRecords(dialog, employees);
    };
    document.Render = [this](const QString& empNo, const QString& path, QByteArray& pdf) {
        return RenderEmployeePdf(empNo, path, pdf);
    };
    // A form's rows, flags and prepared query are tied to one connection. Each further connection
    // therefore gets a twin with the same settings, and rendering on one does not disturb the rows
    // of another.
    document.OnConnection = [this, &dialog](db::Connection& connection, PdfDocument& copy) {
        auto twin = std::make_shared<TQRFormEmpYTD1>(connection, context_, printerName_, paperName_);
        twin->NewPageForSecondHalf = NewPageForSecondHalf;
        twin->SortByName = SortByName;
        twin->HideEmployeeHeader = HideEmployeeHeader;
        if (!paperName_.isEmpty())
            twin->ppReport1.page().setPaperName(paperName_);
        // Comes after the settings are copied, because it applies HideEmployeeHeader and
        // NewPageForSecondHalf to the twin's layouts.
        twin->SetRunTexts(dialog);
        // The callback holds a plain pointer to the twin, so the twin must outlive it; KeptWith is
        // given the shared pointer together with the document for this reason.
        copy.Render = [form = twin.get()](const QString& empNo, const QString& path, QByteArray& pdf) {
            return form->RenderEmployeePdf(empNo, path, pdf);
        };
        copy = KeptWith(twin, std::move(copy));
        return RunResult::Success();
    };
    if (!ArchiveMode) {
        const PdfDocumentKind kind{QStringLiteral("4"), QStringLiteral("PAYHIST"),
                                   QStringLiteral(" Pay History Documents generated!"), true};
        return StoreEmployeePdfs(conn_, context_, document, kind, feedback);
    }
    // The PDFs render on the workers: the file's saving is told here, on the run's thread.
    const ArchiveLog log = [this, &dialog, &feedback](db::Connection& connection, const QString& empNo,
                                                      const QString& gpid, const QString& fileName,
                                                      const QString& fileDate) {
        feedback.SetProgressText(QStringLiteral("Saving PDF file...") + empNo);
        return SavePayHistoryArchiveFile(connection, empNo, gpid, fileName, fileDate, dialog.ToPeriod);
    };
    return ExportEmployeePdfs(conn_, context_, document, ArchiveFolder, ArchiveFileTemplate, log, feedback);
}

// Previews the dialog's range on screen in the chosen format. A failed query returns its error and
// no preview opens; a range without lines still opens one.
RunResult TQRFormEmpYTD1::PrintPayHistory(const PayHistoryOptions& dialog) {
    if (!paperName_.isEmpty())
        ppReport1.page().setPaperName(paperName_);
    const RunResult opened = OpenQuery1(dialog);
    if (!opened.IsOk())
        return opened;
    report::preview(dialog.Landscape() ? ppReport2 : ppReport1);
    return RunResult::Success();
}
