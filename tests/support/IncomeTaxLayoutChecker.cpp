/*
 * Checks fixed-width income tax files against tables of fields and returns a list of problems.
 * Layout functions build the tables for each kind of file, finish() sorts them and tests that they
 * cover the record, and layoutOf() keeps them for the whole run. A Checker then walks the records,
 * picks the table by the first character, checks bytes, fields and sums, and adds up the details.
 * The trailer is compared after the last record, when the count and sums are complete. Positions
 * count from 1, so reads from a line subtract one.
 */
#include "support/IncomeTaxLayoutChecker.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

namespace testing_support {

namespace {

// checkField() switches on the kind. Text passes there without a look, because checkBytes() has
// already judged its characters.
enum class Kind {
    Literal,           // exactly the given text
    Blank,             // blanks only
    Text,              // anything printable
    Digits,            // unsigned whole number
    Amount,            // digits, the last one possibly an overpunch sign character
    WholeCents,        // unsigned cents of whole dollars: ends in "00"
    SignedWholeCents,  // an Amount of whole dollars in cents: ends in "00" or "0}"
    Date,              // YYYYMMDD
    Flag,              // one of the given characters (a blank among them when allowed)
    Count,             // a left-justified number followed by blanks
};

// Sums and totals refer to a field by its start position alone, so moving a field means changing
// every InnerSum and TrailerTotal that names it.
struct Field {
    int pos = 0;
    int width = 0;
    Kind kind = Kind::Text;
    QString name;
    QByteArray arg;        // the literal, or the flag's letters
    bool blankOk = false;  // dates and amounts that may be all blanks
};

// total = sum(plus) - sum(minus), parts divided by partScale first; within tolerance units.
struct InnerSum {
    // These are start positions of detail fields. For any other position valueAt() gives nothing,
    // and the sum is then silently left unchecked.
    int total = 0;
    std::vector<int> plus;
    std::vector<int> minus;
    // With 100 a part of 85000 cents counts as 850 dollars against a total kept in dollars.
    int partScale = 1;
    qint64 tolerance = 0;
};

// A trailer total and the detail field it adds up; the tolerance is in units per detail record.
struct TrailerTotal {
    int trailerPos = 0;
    int detailPos = 0;
    qint64 tolerancePerDetail = 0;
};

// The tables may be filled in any order, since finish() sorts them. An empty trailer table means
// that the kind of file has no trailer record.
struct Layout {
    int width = 0;
    std::vector<Field> header, detail, trailer;
    std::vector<InnerSum> sums;
    std::vector<TrailerTotal> totals;
    int countPos = 0;  // 0 without a trailer
    // When this is set, run() reports it alone and does not look at the content, as problems found
    // with a broken table would mean nothing.
    QString tableError;
};

// The width comes from the text, so padding blanks are part of it: "IR8A      " makes a field of
// ten characters.
Field lit(int pos, const QByteArray& text, const QString& name) { return {pos, int(text.size()), Kind::Literal, name, text}; }
Field blank(int pos, int width) { return {pos, width, Kind::Blank, QStringLiteral("blanks"), {}}; }
Field text(int pos, int width, const QString& name) { return {pos, width, Kind::Text, name, {}}; }
Field digits(int pos, int width, const QString& name) { return {pos, width, Kind::Digits, name, {}}; }
Field amount(int pos, int width, const QString& name, bool blankOk = false)
{
    return {pos, width, Kind::Amount, name, {}, blankOk};
}
Field wholeCents(int pos, int width, const QString& name) { return {pos, width, Kind::WholeCents, name, {}}; }
Field signedWholeCents(int pos, int width, const QString& name) { return {pos, width, Kind::SignedWholeCents, name, {}}; }
// A date may be blank unless the caller passes false, while amount() has it the other way round.
Field date(int pos, const QString& name, bool blankOk = true) { return {pos, 8, Kind::Date, name, {}, blankOk}; }
Field flag(int pos, const QByteArray& letters, const QString& name) { return {pos, 1, Kind::Flag, name, letters}; }
Field count(int pos, int width) { return {pos, width, Kind::Count, QStringLiteral("count"), {}}; }

// The index of a character is the digit it stands for: "}" is 0, "J" is 1 and "R" is 9.
// amountValue() relies on this order.
const QByteArray kOverpunch = "}JKLMNOPQR";

// Exchanges a field for another of the same position and width, so that the table still covers the
// record. The supplement layout uses it to tighten fields of the IR8A tables.
void replace(std::vector<Field>& table, const Field& f)
{
    for (Field& old : table)
        if (old.pos == f.pos && old.width == f.width) {
            old = f;
            return;
        }
    table.push_back(f);  // a mismatch shows up as a table error
}

// The tables must cover their records from position 1 to the width without gap or overlap.
QString coverageError(std::vector<Field>& table, int width, const char* which)
{
    // The layouts append fields out of order, for example the blanks from 1044 of the IR8S detail
    // before its refund slots, so the walk below needs them sorted.
    std::sort(table.begin(), table.end(), [](const Field& a, const Field& b) { return a.pos < b.pos; });
    // The position where the next field has to start. After a field at 3 of width 12 it is 15: a
    // field at 16 would leave a gap and one at 14 would overlap, and both are reported.
    int next = 1;
    for (const Field& f : table) {
        if (f.pos != next)
            return QStringLiteral("%1 table: field \"%2\" at %3, %4 expected").arg(QLatin1String(which), f.name).arg(f.pos).arg(next);
        next = f.pos + f.width;
    }
    // After the last field this is one past the end, so 1201 for a width of 1200.
    if (next != width + 1)
        return QStringLiteral("%1 table ends at %2, width %3").arg(QLatin1String(which)).arg(next - 1).arg(width);
    return {};
}

// Has to run on a layout before a Checker uses it, because it is what fills tableError. An empty
// table is skipped, which lets the kinds without a trailer pass, and the first error found is the
// one kept.
void finish(Layout& l)
{
    const std::pair<std::vector<Field>*, const char*> tables[] = {
        {&l.header, "header"}, {&l.detail, "detail"}, {&l.trailer, "trailer"}};
    for (auto [table, which] : tables) {
        if (table->empty())
            continue;
        const QString e = coverageError(*table, l.width, which);
        if (!e.isEmpty() && l.tableError.isEmpty())
            l.tableError = e;
    }
}

// The twelve trailer totals of the IR8A file and the detail field each adds up.
const std::vector<std::pair<QString, int>>& ir8aTotals()
{
    // The order is that of the trailer: ir8aLayout() gives each entry the next twelve characters
    // from position 8. The first lies at 8 to 19 and the twelfth at 140 to 151, so an entry moved
    // here moves in the expected file too.
    static const std::vector<std::pair<QString, int>> t{
        {QStringLiteral("total amount"), 263},         {QStringLiteral("total salary"), 310},
        {QStringLiteral("total bonus"), 319},          {QStringLiteral("total director fee"), 328},
        {QStringLiteral("total others"), 337},         {QStringLiteral("total exempt income"), 355},
        {QStringLiteral("total tax borne by employer"), 364}, {QStringLiteral("total tax borne by employee"), 373},
        {QStringLiteral("total donation"), 293},       {QStringLiteral("total CPF"), 298},
        {QStringLiteral("total insurance"), 305},      {QStringLiteral("total MBF"), 288}};
    return t;
}

// The header fields of the IR8A and Appendix 8B files up to the date of creation: a form code
// after the year, the payer from 9.
std::vector<Field> headerWithFormCode(const QByteArray& companyTypes, const QByteArray& formCode)
{
    // These fields end at 230, so a caller has to continue from 231 and fill the record up to its
    // width.
    return {lit(1, "0", QStringLiteral("record type")), flag(2, companyTypes, QStringLiteral("company type")),
            digits(3, 4, QStringLiteral("income year")), lit(7, formCode, QStringLiteral("form code")),
            text(9, 1, QStringLiteral("payer id type")), text(10, 12, QStringLiteral("payer id")),
            text(22, 30, QStringLiteral("authorised person")), text(52, 30, QStringLiteral("designation")),
            text(82, 60, QStringLiteral("employer name")), text(142, 20, QStringLiteral("telephone")),
            text(162, 60, QStringLiteral("e-mail")), flag(222, "OA", QStringLiteral("batch")),
            date(223, QStringLiteral("date of creation"), false)};
}

Layout ir8aLayout()
{
    Layout l;
    l.width = 1200;
    l.header = headerWithFormCode("14569", "08");
    for (const Field& f : {blank(231, 30), lit(261, "IR8A      ", QStringLiteral("file name")), blank(271, 930)})
        l.header.push_back(f);
    l.detail = {
        lit(1, "1", QStringLiteral("record type")), flag(2, "1246 ", QStringLiteral("identity type")),
        text(3, 12, QStringLiteral("identity number")), text(15, 40, QStringLiteral("name")), blank(55, 40),
        flag(95, "FCN", QStringLiteral("address type")), blank(96, 10), blank(106, 32), blank(138, 3), blank(141, 5),
        blank(146, 6), text(152, 30, QStringLiteral("address line 1")), text(182, 30, QStringLiteral("address line 2")),
        text(212, 30, QStringLiteral("address line 3")), text(242, 6, QStringLiteral("postal code")),
        text(248, 3, QStringLiteral("country code")), text(251, 3, QStringLiteral("nationality code")),
        flag(254, "MF ", QStringLiteral("sex")), date(255, QStringLiteral("date of birth")),
        amount(263, 9, QStringLiteral("amount")), date(272, QStringLiteral("period from"), false),
        date(280, QStringLiteral("period to"), false), amount(288, 5, QStringLiteral("MBF")),
        amount(293, 5, QStringLiteral("donation")), amount(298, 7, QStringLiteral("CPF")),
        amount(305, 5, QStringLiteral("insurance")), amount(310, 9, QStringLiteral("salary")),
        amount(319, 9, QStringLiteral("bonus")), amount(328, 9, QStringLiteral("director fee")),
        amount(337, 9, QStringLiteral("others")), amount(346, 9, QStringLiteral("share options S10(1)(g)")),
        amount(355, 9, QStringLiteral("exempt income")), amount(364, 9, QStringLiteral("tax borne by employer")),
        amount(373, 9, QStringLiteral("tax borne by employee")), flag(382, "Y ", QStringLiteral("benefits in kind")),
        flag(383, "YN ", QStringLiteral("section 45")), flag(384, "FPH ", QStringLiteral("tax borne indicator")),
        flag(385, "Y ", QStringLiteral("gratuity indicator")), flag(386, "Y ", QStringLiteral("compensation indicator")),
        flag(387, "YN ", QStringLiteral("approval from IRAS")), date(388, QStringLiteral("approval date")),
        flag(396, "Y ", QStringLiteral("cessation provisions")), flag(397, "Y ", QStringLiteral("IR8S indicator")),
        text(398, 1, QStringLiteral("exempt indicator")), blank(399, 1),
        amount(400, 11, QStringLiteral("gross commission")), date(411, QStringLiteral("commission from")),
        date(419, QStringLiteral("commission to")), text(427, 1, QStringLiteral("commission indicator")),
        amount(428, 11, QStringLiteral("pension")), amount(439, 11, QStringLiteral("transport allowance")),
        amount(450, 11, QStringLiteral("entertainment allowance")), amount(461, 11, QStringLiteral("other allowances")),
        amount(472, 11, QStringLiteral("gratuity")), amount(483, 11, QStringLiteral("compensation")),
        amount(494, 11, QStringLiteral("accrued up to 1992")), amount(505, 11, QStringLiteral("accrued from 1993")),
        amount(516, 11, QStringLiteral("fund outside Singapore")), amount(527, 11, QStringLiteral("excess CPF")),
        signedWholeCents(538, 11, QStringLiteral("share options S10(1)(b)")),
        amount(549, 11, QStringLiteral("benefits in kind value")), amount(560, 7, QStringLiteral("overseas CPF")),
        text(567, 30, QStringLiteral("designation")), date(597, QStringLiteral("date of commencement")),
        date(605, QStringLiteral("date of cessation")), date(613, QStringLiteral("bonus declaration")),
        date(621, QStringLiteral("director fee approval")), text(629, 60, QStringLiteral("retirement fund")),
        text(689, 60, QStringLiteral("designated fund")), flag(749, "CDEFGHIKMNPQRS123456789", QStringLiteral("bank code")),
        blank(750, 8), blank(758, 393), blank(1151, 50)};
    // The blanks start at 152 because twelve totals of twelve characters follow the count: 8 + 12
    // * 12 = 152. Another total would need this start and width changed.
    l.trailer = {lit(1, "2", QStringLiteral("record type")), count(2, 6), blank(152, 1049)};
    int pos = 8;
    for (const auto& [name, detailPos] : ir8aTotals()) {
        l.trailer.push_back(amount(pos, 12, name));
        l.totals.push_back({pos, detailPos, 0});
        pos += 12;
    }
    l.countPos = 2;
    // The amount has to equal salary, bonus, director fee and others exactly: 60000, 5000, 0 and
    // 1200 require 66200. The supplement layout takes this rule over with the rest of the IR8A
    // layout.
    l.sums.push_back({263, {310, 319, 328, 337}, {}, 1, 0});
    return l;
}

QString fieldAtName(const std::vector<Field>& table, int pos)
{
    for (const Field& f : table)
        if (f.pos == pos)
            return f.name;
    return {};
}

Layout ir8aSupplementLayout()
{
    // Starts from the full IR8A layout and narrows it, so a change to the IR8A positions reaches
    // this layout as well. The replacements below must then be changed to match.
    Layout l = ir8aLayout();
    replace(l.header, text(2, 1, QStringLiteral("company type")));
    // Only six trailer totals come from the details; the others are zero.
    const std::vector<int> summed{263, 310, 319, 328, 337, 298};
    std::vector<TrailerTotal> kept;
    // A total that is dropped here is still checked, but as a literal of twelve zeros in the
    // trailer and no longer against the details. It keeps its name for the messages.
    for (const TrailerTotal& t : l.totals) {
        if (std::find(summed.begin(), summed.end(), t.detailPos) != summed.end())
            kept.push_back(t);
        else
            replace(l.trailer, lit(t.trailerPos, QByteArray(12, '0'), fieldAtName(l.trailer, t.trailerPos)));
    }
    l.totals = kept;
    const QByteArray zeros(11, '0');
    // Each entry repeats the position and width of the field it replaces, as replace() requires:
    // blank(388, 8) takes the place of the approval date, which is eight characters wide.
    for (const Field& f : {lit(288, "00000", QStringLiteral("MBF")), lit(293, "00000", QStringLiteral("donation")),
                           lit(305, "00000", QStringLiteral("insurance")),
                           lit(346, zeros.left(9), QStringLiteral("share options S10(1)(g)")),
                           lit(355, zeros.left(9), QStringLiteral("exempt income")),
                           lit(364, zeros.left(9), QStringLiteral("tax borne by employer")),
                           lit(373, zeros.left(9), QStringLiteral("tax borne by employee")), blank(383, 1),
                           blank(385, 1), blank(386, 1), blank(387, 1), blank(388, 8), blank(396, 1), blank(397, 1),
                           blank(398, 1), lit(428, zeros, QStringLiteral("pension")),
                           lit(494, zeros, QStringLiteral("accrued up to 1992")),
                           lit(505, zeros, QStringLiteral("accrued from 1993")),
                           lit(516, zeros, QStringLiteral("fund outside Singapore")),
                           lit(527, zeros, QStringLiteral("excess CPF")),
                           lit(538, zeros, QStringLiteral("share options S10(1)(b)")),
                           lit(560, "0000000", QStringLiteral("overseas CPF")), blank(605, 8), blank(749, 1)})
        replace(l.detail, f);
    return l;
}

// The header of the IR8S and Appendix 8A files: no form code after the year, the payer from 7.
std::vector<Field> headerWithoutFormCode(const Field& batch, const QByteArray& fileName, int width)
{
    // The batch field handed in has to be the single character at 220, between the e-mail and the
    // date of creation. The last blanks fill up to the given width: for 1200 they are 932
    // characters from 269.
    return {lit(1, "0", QStringLiteral("record type")), text(2, 1, QStringLiteral("company type")),
            digits(3, 4, QStringLiteral("income year")), text(7, 1, QStringLiteral("payer id type")),
            text(8, 12, QStringLiteral("payer id")), text(20, 30, QStringLiteral("authorised person")),
            text(50, 30, QStringLiteral("designation")), text(80, 60, QStringLiteral("employer name")),
            text(140, 20, QStringLiteral("telephone")), text(160, 60, QStringLiteral("e-mail")), batch,
            date(221, QStringLiteral("date of creation"), false), blank(229, 30),
            lit(259, fileName, QStringLiteral("file name")), blank(269, width - 268)};
}

Layout ir8sLayout()
{
    Layout l;
    l.width = 1200;
    l.header = headerWithoutFormCode(lit(220, "O", QStringLiteral("batch")), "IR8S      ", l.width);
    l.detail = {lit(1, "1", QStringLiteral("record type")), flag(2, "1246 ", QStringLiteral("identity type")),
                text(3, 12, QStringLiteral("identity number")), text(15, 40, QStringLiteral("name")), blank(55, 40)};
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char* const columns[] = {"CPFOWWAGE", "OWCPFEMPER", "OWCPFEMPEE", "CPFAWWAGE", "AWCPFEMPER", "AWCPFEMPEE"};
    // Twelve months of six columns, nine characters each, so a month takes 54. February's
    // CPFOWWAGE is at 95 + 54 = 149, and December's last column is at 734 and ends at 742, just
    // before the yearly totals.
    for (int m = 0; m < 12; ++m)
        for (int k = 0; k < 6; ++k)
            l.detail.push_back(wholeCents(95 + m * 54 + k * 9, 9,
                                          QStringLiteral("%1 %2").arg(QLatin1String(months[m]), QLatin1String(columns[k]))));
    for (int k = 0; k < 6; ++k) {
        const int pos = 743 + k * 7;
        l.detail.push_back(digits(pos, 7, QStringLiteral("total %1").arg(QLatin1String(columns[k]))));
        // The months are in cents and the yearly total is in whole dollars, hence the scale of
        // 100. Twelve months of 600000 cents count as 6000 each and need a total of 72000, with no
        // tolerance.
        InnerSum s{pos, {}, {}, 100, 0};
        for (int m = 0; m < 12; ++m)
            s.plus.push_back(95 + m * 54 + k * 9);
        l.sums.push_back(s);
    }
    for (const Field& f :
         {date(785, QStringLiteral("overseas posting from")), date(793, QStringLiteral("overseas posting to")),
          flag(801, "YN ", QStringLiteral("overseas contribution")), flag(802, "YN ", QStringLiteral("capping")),
          flag(803, "Y ", QStringLiteral("permanent resident")), flag(804, "YN ", QStringLiteral("PR contribution")),
          amount(805, 7, QStringLiteral("payment in lieu"), true), amount(812, 7, QStringLiteral("voluntary contributions")),
          blank(1044, 107), blank(1151, 50)})
        l.detail.push_back(f);
    for (int slot = 0; slot < 3; ++slot) {
        // One less than the slot's start, so that p + 1 is its first character. The slots start at
        // 819, 894 and 969, and the third ends at 1043, where the blanks added above take over.
        const int p = 819 + slot * 75 - 1;
        const QString s = QStringLiteral("refund %1 ").arg(slot + 1);
        for (const Field& f : {amount(p + 1, 7, s + QStringLiteral("add_wages")), date(p + 8, s + QStringLiteral("ADD_FROM_DATE")),
                               date(p + 16, s + QStringLiteral("ADD_TO_DATE")), date(p + 24, s + QStringLiteral("ADD_PAY_DATE")),
                               amount(p + 32, 7, s + QStringLiteral("er_refund")), amount(p + 39, 7, s + QStringLiteral("er_int")),
                               date(p + 46, s + QStringLiteral("REFUND_ER_DATE")),
                               amount(p + 54, 7, s + QStringLiteral("ee_refund")), amount(p + 61, 7, s + QStringLiteral("ee_int")),
                               date(p + 68, s + QStringLiteral("REFUND_EE_DATE"))})
            l.detail.push_back(f);
    }
    return l;
}

Layout app8aLayout()
{
    Layout l;
    l.width = 700;
    l.header = headerWithoutFormCode(flag(220, "OA", QStringLiteral("batch")), "A8A       ", l.width);
    l.detail = {
        lit(1, "1", QStringLiteral("record type")), flag(2, "1246 ", QStringLiteral("identity type")),
        text(3, 12, QStringLiteral("identity number")), text(15, 40, QStringLiteral("name")), blank(55, 40),
        text(95, 30, QStringLiteral("address line 1")), text(125, 30, QStringLiteral("address line 2")),
        text(155, 30, QStringLiteral("address line 3")), date(185, QStringLiteral("occp_from")),
        date(193, QStringLiteral("occp_to")), digits(201, 3, QStringLiteral("no_of_day")),
        amount(204, 2, QStringLiteral("NO_OF_EMP_SHARE")), amount(206, 9, QStringLiteral("annual value")),
        text(215, 1, QStringLiteral("FURNITURE_INDICATOR")), amount(216, 9, QStringLiteral("FURNITURE_VALUE")),
        amount(225, 9, QStringLiteral("rent paid by employer"), true),
        amount(234, 9, QStringLiteral("place of residence value")), amount(243, 9, QStringLiteral("rent paid by employee")),
        amount(252, 9, QStringLiteral("RESIDENCE_VALUE")), amount(261, 9, QStringLiteral("utilities")),
        amount(270, 9, QStringLiteral("DRIVER")), amount(279, 9, QStringLiteral("UPKEEP and SERVANT")),
        amount(288, 9, QStringLiteral("utilities, driver and upkeep")), amount(297, 9, QStringLiteral("HOTEL_ACCOMMODATION")),
        amount(306, 9, QStringLiteral("HOTEL_AMT")), amount(315, 9, QStringLiteral("hotel taxable value")),
        amount(324, 9, QStringLiteral("home leave passage")), digits(333, 2, QStringLiteral("HOME_PASSAGE_SELF")),
        digits(335, 2, QStringLiteral("HOME_PASSAGE_WIFE")), digits(337, 2, QStringLiteral("HOME_PASSAGE_CHILD")),
        flag(339, "YN ", QStringLiteral("QHQ_STATUS")), amount(340, 9, QStringLiteral("interest payment")),
        amount(349, 9, QStringLiteral("life insurance")), amount(358, 9, QStringLiteral("free holiday")),
        amount(367, 9, QStringLiteral("educational expense")), amount(376, 9, QStringLiteral("non-monetary awards")),
        amount(385, 9, QStringLiteral("club fees")), amount(394, 9, QStringLiteral("asset gains")),
        amount(403, 9, QStringLiteral("vehicle cost")), amount(412, 9, QStringLiteral("car benefit")),
        amount(421, 9, QStringLiteral("OTHER_BENEFIT1")), amount(430, 9, QStringLiteral("total benefits")),
        blank(439, 212), blank(651, 50)};
    // Each field is rounded to cents from its own sum, so a sum may differ from its rounded parts
    // by half a cent for each field involved, the sum's own included.
    auto inner = [](int total, std::vector<int> plus, std::vector<int> minus) {
        // Has to be taken before the vectors are moved from. Three parts and the sum make 4
        // roundings and a tolerance of 2 cents; two parts make 3, and the division cuts the 1.5 to
        // 1.
        const qint64 rounded = qint64(plus.size() + minus.size()) + 1;
        return InnerSum{total, std::move(plus), std::move(minus), 1, rounded / 2};
    };
    l.sums.push_back(inner(288, {261, 270, 279}, {}));
    l.sums.push_back(inner(315, {297}, {306}));
    // Takes the subtotals at 288 and 315 and not the fields behind them, which would otherwise
    // count twice. With 14 parts the tolerance is 15 / 2 = 7 cents.
    l.sums.push_back(inner(430, {252, 288, 315, 324, 340, 349, 358, 367, 376, 385, 394, 403, 412, 421}, {}));
    return l;
}

Layout app8bLayout()
{
    Layout l;
    l.width = 9300;
    l.header = headerWithFormCode("69", "13");
    for (const Field& f : {date(231, QStringLiteral("ERIS_DATE")), blank(239, 30),
                           lit(269, "       A8B", QStringLiteral("file name")), blank(279, 9022)})
        l.header.push_back(f);
    l.detail = {lit(1, "1", QStringLiteral("record type")), flag(2, "1246 ", QStringLiteral("identity type")),
                text(3, 12, QStringLiteral("identity number")), text(15, 40, QStringLiteral("name")), blank(55, 40),
                text(95, 3, QStringLiteral("nationality")), flag(98, "MF ", QStringLiteral("sex")),
                date(99, QStringLiteral("date of birth"))};
    // One block of the detail record: 15 slots followed by the block's totals. A null exempt marks
    // the section whose slots lack that amount and which has four totals in place of six.
    struct Section {
        char letter;
        int slotStart;
        int slotWidth;
        int totals;
        const char* exempt;
    };
    // Each start follows from the block before it. Section A has 15 slots of 139 from 107, which
    // puts its totals at 2192; four totals of ten characters end there, and section B starts at
    // 2232. A changed width shifts everything after it.
    const Section sections[] = {{'A', 107, 139, 2192, nullptr},
                                {'B', 2232, 148, 4452, "EESOP"},
                                {'C', 4512, 148, 6732, "CSOP"},
                                {'D', 6792, 148, 9012, "ERIS"}};
    static const char* const totalsA[] = {"GROSS_NQTE from 2003", "GROSS_NQTE before 2003", "GROSS_SOG from 2003",
                                          "GROSS_SOG before 2003"};
    int trailerPos = 8;
    // Counts the trailer totals across the sections: A has 1 to 4, B 5 to 10, C 11 to 16 and D 17
    // to 22, and the employee totals are 23 to 26. The exception below depends on this order.
    int trailerIndex = 1;
    auto trailerTotal = [&](int detailPos, const QString& name) {
        // The trailer field is added in every case, so its format is checked even where the
        // comparison with the details is left out.
        l.trailer.push_back(amount(trailerPos, 14, QStringLiteral("total %1 ").arg(trailerIndex) + name));
        // Section D's first and sixth totals are written clipped in the details but summed in full.
        if (trailerIndex != 17 && trailerIndex != 22)
            l.totals.push_back({trailerPos, detailPos, 1});
        trailerPos += 14;
        ++trailerIndex;
    };
    for (const Section& s : sections) {
        const QString sec = QStringLiteral("section %1 ").arg(QLatin1Char(s.letter));
        for (int n = 0; n < 15; ++n) {
            // One less than the slot's start, as in the IR8S refunds: the second slot of section A
            // starts at 107 + 139 = 246, so p is 245.
            const int p = s.slotStart + n * s.slotWidth - 1;
            const QString slot = sec + QStringLiteral("slot %1 ").arg(n + 1);
            for (const Field& f : {blank(p + 1, 1), text(p + 2, 12, slot + QStringLiteral("RCB_NO")),
                                   text(p + 14, 40, slot + QStringLiteral("COMPY_NAME")),
                                   text(p + 54, 4, slot + QStringLiteral("SHARE_TYPE")), date(p + 58, slot + QStringLiteral("DATE_SOG")),
                                   date(p + 66, slot + QStringLiteral("DATE_ESO")),
                                   amount(p + 74, 12, slot + QStringLiteral("PRICE_SO")),
                                   s.exempt ? amount(p + 86, 12, slot + QStringLiteral("MKT_VAL_SOG"))
                                            : lit(p + 86, QByteArray(12, '0'), slot + QStringLiteral("MKT_VAL_SOG")),
                                   amount(p + 98, 12, slot + QStringLiteral("MKT_VAL_ESO")),
                                   amount(p + 110, 12, slot + QStringLiteral("NUM_SHARE_ACQ"))})
                l.detail.push_back(f);
            // The fixed part of a slot takes 121 characters. The two gross amounts bring it to
            // 139, and the exempt amount in front of them brings it to 148, which are the slot
            // widths in the section table.
            int q = p + 122;
            if (s.exempt) {
                l.detail.push_back(amount(q, 9, slot + QLatin1String(s.exempt)));
                q += 9;
            }
            l.detail.push_back(amount(q, 9, slot + QStringLiteral("GROSS_NQTE")));
            l.detail.push_back(amount(q + 9, 9, slot + QStringLiteral("GROSS_SOG")));
        }
        QStringList names;
        if (s.exempt)
            names << QStringLiteral("%1 from 2003").arg(QLatin1String(s.exempt))
                  << QStringLiteral("%1 before 2003").arg(QLatin1String(s.exempt));
        for (const char* t : totalsA)
            names << QLatin1String(t);
        for (int i = 0; i < names.size(); ++i) {
            // The names are in the order of the fields, ten characters apart, with the two exempt
            // totals first where the section has them.
            const int pos = s.totals + i * 10;
            l.detail.push_back(amount(pos, 10, sec + QStringLiteral("total ") + names[i]));
            trailerTotal(pos, sec + names[i]);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const int pos = 9072 + i * 11;
        l.detail.push_back(amount(pos, 11, QStringLiteral("employee total ") + QLatin1String(totalsA[i])));
        trailerTotal(pos, QStringLiteral("all sections ") + QLatin1String(totalsA[i]));
    }
    l.detail.push_back(blank(9116, 185));
    l.trailer.push_back(lit(1, "2", QStringLiteral("record type")));
    l.trailer.push_back(count(2, 6));
    // 26 totals of 14 characters from position 8 end at 371.
    l.trailer.push_back(blank(372, 8929));
    l.countPos = 2;
    return l;
}

const Layout& layoutOf(IncomeTaxFile kind)
{
    // The order must be that of the IncomeTaxFile enumerators, because the kind is used as the
    // index below; a new kind needs its layout at the same place. The layouts are built once, on
    // the first call, and stay alive for the Checker objects that refer to them.
    static const Layout layouts[] = {
        [] { Layout l = ir8aLayout(); finish(l); return l; }(),
        [] { Layout l = ir8sLayout(); finish(l); return l; }(),
        [] { Layout l = ir8aSupplementLayout(); finish(l); return l; }(),
        [] { Layout l = app8aLayout(); finish(l); return l; }(),
        [] { Layout l = app8bLayout(); finish(l); return l; }(),
    };
    return layouts[int(kind)];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of an amount: digits, the last one possibly an overpunch marking a negative value.
std::optional<qint64> amountValue(const QByteArray& s)
{
    if (s.isEmpty())
        return std::nullopt;
    // The sign comes with the last character, so the value is built as positive and negated at the
    // end: "12K" goes through 1 and 12 to 122 and becomes -122. "00}" is simply 0.
    qint64 v = 0;
    for (int i = 0; i < s.size(); ++i) {
        const char c = s[i];
        int digit = c - '0';
        bool negative = false;
        if (!isDigit(c)) {
            // A sign character anywhere but at the end makes the whole amount unreadable, and so
            // does any other character that is not a digit.
            const int sign = kOverpunch.indexOf(c);
            if (i != s.size() - 1 || sign < 0)
                return std::nullopt;
            digit = sign;
            negative = true;
        }
        v = v * 10 + digit;
        if (negative)
            v = -v;
    }
    return v;
}

QString shown(const QByteArray& s) { return QLatin1Char('"') + QString::fromLatin1(s) + QLatin1Char('"'); }

// Checks one file. The problems, the detail count and the sums build up in the members during
// run(), so each file needs a Checker of its own. The layout is held by reference and has to
// outlive the object.
class Checker {
public:
    explicit Checker(const Layout& layout) : l_(layout)
    {
        // Which field holds each position, so a 9300-character record is not searched per byte.
        for (const std::vector<Field>* table : {&l_.header, &l_.detail, &l_.trailer}) {
            std::vector<const Field*>& at = fieldsAt_[table];
            // One entry more than the width, so that positions from 1 index it directly; entry 0
            // stays unused. The constructor runs before tableError is looked at, so the loop below
            // also stops at the width, in case a faulty table reaches past it.
            at.assign(l_.width + 1, nullptr);
            for (const Field& f : *table)
                for (int p = f.pos; p < f.pos + f.width && p <= l_.width; ++p)
                    at[p] = &f;
        }
    }

    std::vector<LayoutProblem> run(const QByteArray& content);

private:
    void problem(int record, const QString& field, int position, const QString& reason)
    {
        out_.push_back({record, field, position, reason});
    }
    const std::vector<Field>* tableFor(char type) const;
    const Field* fieldAt(const std::vector<Field>* table, int pos) const;
    void checkBytes(int record, const QByteArray& line, const std::vector<Field>* table);
    void checkField(int record, const QByteArray& line, const Field& f);
    std::optional<qint64> valueAt(const QByteArray& line, int pos) const;
    void checkSums(int record, const QByteArray& line);
    void checkTrailer(int record, const QByteArray& line);

    const Layout& l_;
    std::vector<LayoutProblem> out_;
    // Counts every record of type "1", also one of the wrong length, since the trailer's count is
    // compared with it.
    int details_ = 0;
    std::vector<qint64> totals_;  // per trailer total, the details' sum
    // Turns false for good once a detail's amount could not be read. The sum is then incomplete,
    // and comparing it would blame the trailer for a fault in a detail.
    std::vector<bool> totalKnown_;
    std::map<const std::vector<Field>*, std::vector<const Field*>> fieldsAt_;
};

// Gives null for an unknown type and also for a trailer in a kind of file that has none; run()
// tells the two apart for its message.
const std::vector<Field>* Checker::tableFor(char type) const
{
    if (type == '0')
        return &l_.header;
    if (type == '1')
        return &l_.detail;
    if (type == '2' && !l_.trailer.empty())
        return &l_.trailer;
    return nullptr;
}

// Null stands for no table, as with an unknown record type, or for a position outside the width,
// as in a record that is too long.
const Field* Checker::fieldAt(const std::vector<Field>* table, int pos) const
{
    if (!table || pos < 1 || pos > l_.width)
        return nullptr;
    return fieldsAt_.at(table)[pos];
}

void Checker::checkBytes(int record, const QByteArray& line, const std::vector<Field>* table)
{
    // One problem per field, or per record where the record type is unknown.
    int reportedFrom = -1;
    for (int i = 0; i < line.size(); ++i) {
        // Unsigned, so that a byte above 127 is reported by its real value, such as 233, and not
        // as a negative number.
        const unsigned char c = static_cast<unsigned char>(line[i]);
        const Field* f = fieldAt(table, i + 1);
        // Positions without a field share the value 0, which differs from the starting -1, so the
        // first bad byte among them is still reported.
        const int from = f ? f->pos : 0;
        const bool reported = reportedFrom == from;
        QString reason;
        if (c < 32 || c > 126)
            reason = QStringLiteral("byte %1 is outside 32 to 126").arg(int(c));
        else if (c >= 'a' && c <= 'z')
            reason = QStringLiteral("lower-case letter \"%1\"").arg(QLatin1Char(char(c)));
        if (reason.isEmpty() || reported)
            continue;
        problem(record, f ? f->name : QStringLiteral("record"), i + 1, reason);
        reportedFrom = from;
    }
}

// Needs a line of the layout's full width, which run() makes sure of; otherwise the cut-out value
// could be shorter than the field, or empty. Each kind reports at most one problem, at the first
// character that is wrong where this can be told.
void Checker::checkField(int record, const QByteArray& line, const Field& f)
{
    const QByteArray v = line.mid(f.pos - 1, f.width);
    // Gives the index of the first character that the test refuses, or -1 when it accepts them
    // all. Added to the field's position, it points at the very character in the record.
    const auto firstNot = [&](auto accept) {
        for (int i = 0; i < v.size(); ++i)
            if (!accept(v[i], i))
                return i;
        return -1;
    };
    const bool allBlank = v == QByteArray(f.width, ' ');
    switch (f.kind) {
    case Kind::Text:
        return;
    case Kind::Literal:
        if (v == f.arg)
            return;
        problem(record, f.name, f.pos, QStringLiteral("holds %1, %2 expected").arg(shown(v), shown(f.arg)));
        return;
    case Kind::Blank: {
        const int i = firstNot([](char c, int) { return c == ' '; });
        if (i < 0)
            return;
        problem(record, f.name, f.pos + i, QStringLiteral("\"%1\" where blanks belong").arg(QLatin1Char(v[i])));
        return;
    }
    case Kind::Flag:
        if (f.arg.contains(v[0]))
            return;
        {
            QStringList allowed;
            for (char c : f.arg)
                allowed << (c == ' ' ? QStringLiteral("blank") : QString(QLatin1Char(c)));
            problem(record, f.name, f.pos, QStringLiteral("%1 is not one of %2").arg(shown(v), allowed.join(QStringLiteral(", "))));
        }
        return;
    case Kind::Count: {
        // The first character has to be a digit, and a later digit has to follow a digit. "12    "
        // passes, " 12   " fails at its first character and "1 2   " at the second digit.
        const int i = firstNot([&](char c, int at) {
            const bool inDigits = at == 0 || isDigit(v[at - 1]);
            return isDigit(c) ? inDigits : (c == ' ' && at > 0);
        });
        if (i < 0)
            return;
        problem(record, f.name, f.pos + i, QStringLiteral("%1 is not a count written left-justified").arg(shown(v)));
        return;
    }
    case Kind::Date: {
        if (allBlank) {
            if (f.blankOk)
                return;
            problem(record, f.name, f.pos, QStringLiteral("blank, a date is required"));
            return;
        }
        // Tested before the conversion, because toInt() would also accept a sign, such as "+1" for
        // a month. QDate then refuses days that do not exist, such as 20230229.
        const bool digitsOnly = firstNot([](char c, int) { return isDigit(c); }) < 0;
        if (digitsOnly && QDate(v.left(4).toInt(), v.mid(4, 2).toInt(), v.mid(6, 2).toInt()).isValid())
            return;
        problem(record, f.name, f.pos, QStringLiteral("%1 is not a date (YYYYMMDD)%2").arg(shown(v), f.blankOk ? QStringLiteral(" nor blank") : QString()));
        return;
    }
    case Kind::Digits:
    case Kind::WholeCents:
    case Kind::Amount:
    case Kind::SignedWholeCents: {
        if (allBlank && f.blankOk)
            return;
        const bool sign = f.kind == Kind::Amount || f.kind == Kind::SignedWholeCents;
        // The sign character is accepted only in the last place and only for the two signed kinds;
        // Digits and WholeCents take nothing but digits.
        const int i = firstNot([&](char c, int at) { return isDigit(c) || (sign && at == v.size() - 1 && kOverpunch.contains(c)); });
        if (i >= 0) {
            problem(record, f.name, f.pos + i,
                    QStringLiteral("\"%1\" in %2 where %3 belongs")
                        .arg(QString(QLatin1Char(v[i])), shown(v),
                             sign && i == v.size() - 1 ? QStringLiteral("a digit or a sign character") : QStringLiteral("a digit")));
            return;
        }
        const bool cents = f.kind == Kind::WholeCents || f.kind == Kind::SignedWholeCents;
        // A negative amount carries its sign in the last digit, so whole dollars may end in "0}"
        // there: "0000001230}" is -12300 cents, or -123 dollars. The position reported is that of
        // the last two characters.
        if (cents && !(v.endsWith("00") || (f.kind == Kind::SignedWholeCents && v.endsWith("0}"))))
            problem(record, f.name, f.pos + f.width - 2,
                    QStringLiteral("%1 holds whole dollars in cents and must end in \"00\"").arg(shown(v)));
        return;
    }
    }
}

// Reads an amount of a detail record by the start position of its field. Nothing comes back for a
// position inside a field or for a malformed amount; the callers then leave out the comparison, as
// checkField() has reported the malformed one already. A blank that the field allows counts as 0.
std::optional<qint64> Checker::valueAt(const QByteArray& line, int pos) const
{
    const Field* f = fieldAt(&l_.detail, pos);
    if (!f || f->pos != pos)
        return std::nullopt;
    const QByteArray v = line.mid(pos - 1, f->width);
    if (f->blankOk && v == QByteArray(f->width, ' '))
        return 0;
    return amountValue(v);
}

void Checker::checkSums(int record, const QByteArray& line)
{
    for (const InnerSum& s : l_.sums) {
        const auto total = valueAt(line, s.total);
        qint64 sum = 0;
        bool known = total.has_value();
        // Lets one loop serve both lists, with the factor giving the sign. For the hotel taxable
        // value 297 is added and 306 subtracted, so 5000 and 1200 need a total of 3800, give or
        // take one cent.
        const std::pair<const std::vector<int>*, int> sides[] = {{&s.plus, 1}, {&s.minus, -1}};
        for (const auto& [parts, factor] : sides)
            for (int pos : *parts) {
                const auto part = valueAt(line, pos);
                // A part that is no multiple of the scale, such as 85050 cents at 100, would lose
                // its remainder in the division, so the sum is not judged at all.
                if (!part || *part % s.partScale != 0)
                    known = false;
                else
                    sum += factor * (*part / s.partScale);
            }
        if (known && std::llabs(*total - sum) > s.tolerance)
            problem(record, fieldAt(&l_.detail, s.total)->name, s.total,
                    QStringLiteral("holds %1, its parts add up to %2").arg(*total).arg(sum));
    }
    // Runs for every detail of the right length, even when an inner sum was wrong, so that the
    // trailer is compared with what the details really hold.
    for (size_t i = 0; i < l_.totals.size(); ++i) {
        const auto v = valueAt(line, l_.totals[i].detailPos);
        if (v)
            totals_[i] += *v;
        else
            totalKnown_[i] = false;
    }
}

// Expects a trailer line of full width, and totals_ and details_ complete, so run() calls it after
// its loop.
void Checker::checkTrailer(int record, const QByteArray& line)
{
    const Field* countField = fieldAt(&l_.trailer, l_.countPos);
    const QByteArray c = line.mid(l_.countPos - 1, countField->width).trimmed();
    // A count that is no number leaves this false and the comparison out, since checkField() has
    // reported its format.
    bool ok = false;
    const int n = c.toInt(&ok);
    if (ok && n != details_)
        problem(record, countField->name, l_.countPos,
                QStringLiteral("holds %1, the file has %2 detail records").arg(n).arg(details_));
    for (size_t i = 0; i < l_.totals.size(); ++i) {
        const TrailerTotal& t = l_.totals[i];
        const Field* f = fieldAt(&l_.trailer, t.trailerPos);
        const auto v = amountValue(line.mid(t.trailerPos - 1, f->width));
        if (!v || !totalKnown_[i])
            continue;
        // The allowance grows with the file: at 1 for each detail, three details may put a total
        // off by 3. The IR8A totals have 0 and must match exactly.
        const qint64 tolerance = t.tolerancePerDetail * details_;
        if (std::llabs(*v - totals_[i]) > tolerance)
            problem(record, f->name, t.trailerPos,
                    QStringLiteral("holds %1, the details add up to %2%3")
                        .arg(*v)
                        .arg(totals_[i])
                        .arg(tolerance ? QStringLiteral(" (within %1 allowed)").arg(tolerance) : QString()));
    }
}

std::vector<LayoutProblem> Checker::run(const QByteArray& content)
{
    // Record 0 marks a problem of the tables themselves and not of the file.
    if (!l_.tableError.isEmpty()) {
        problem(0, QStringLiteral("layout"), 0, l_.tableError);
        return out_;
    }
    totals_.assign(l_.totals.size(), 0);
    totalKnown_.assign(l_.totals.size(), true);
    if (content.isEmpty()) {
        problem(1, QStringLiteral("record type"), 1, QStringLiteral("the file is empty, a header record is required"));
        return out_;
    }
    QList<QByteArray> lines = content.split('\n');
    const bool endsInLf = content.endsWith('\n');
    // Splitting "A\r\nB\r\n" at LF gives a third, empty piece, which is no record. Without the
    // last LF the final piece is a real record and has to stay.
    if (endsInLf)
        lines.removeLast();
    bool headerSeen = false;
    bool trailerSeen = false;
    int trailerRecord = 0;  // 0 while no well-formed trailer was read
    QByteArray trailerLine;
    for (int r = 0; r < lines.size(); ++r) {
        const int record = r + 1;
        QByteArray line = lines[r];
        const bool last = r == lines.size() - 1;
        // The pieces still carry their CR. It is cut off from a properly ended record, so that the
        // width below counts the data alone.
        if (last && !endsInLf)
            problem(record, QStringLiteral("record"), line.size() + 1, QStringLiteral("the last record does not end in CR LF"));
        else if (!line.endsWith('\r'))
            problem(record, QStringLiteral("record"), line.size() + 1, QStringLiteral("the record ends in LF without CR"));
        else
            line.chop(1);

        // An empty record gets a blank as its type, which matches no table, so it is reported as
        // an unknown type without reading past its end.
        const char type = line.isEmpty() ? ' ' : line[0];
        const std::vector<Field>* table = tableFor(type);
        // The order of this chain gives a record at most one problem about its type. A misplaced
        // record keeps its table, so its fields are still checked below.
        if (!headerSeen && r == 0 && type != '0')
            problem(record, QStringLiteral("record type"), 1,
                    QStringLiteral("%1 where the header \"0\" belongs").arg(shown(line.left(1))));
        else if (type == '0' && r > 0)
            problem(record, QStringLiteral("record type"), 1, QStringLiteral("a second header"));
        else if (type == '1' && trailerSeen)
            problem(record, QStringLiteral("record type"), 1, QStringLiteral("a detail record after the trailer"));
        else if (type == '2' && !table)
            problem(record, QStringLiteral("record type"), 1, QStringLiteral("this file has no trailer"));
        else if (type == '2' && trailerSeen)
            problem(record, QStringLiteral("record type"), 1, QStringLiteral("a second trailer"));
        else if (!table)
            problem(record, QStringLiteral("record type"), 1, QStringLiteral("%1 is not a record type").arg(shown(line.left(1))));
        headerSeen = headerSeen || type == '0';

        // Comes before the length test, so that bad characters are also found in records of the
        // wrong length.
        checkBytes(record, line, table);
        if (type == '1')
            ++details_;
        if (line.size() != l_.width) {
            // Points just past the data when the record is short and just past the width when it
            // is long: 1190 characters give 1191 and 1250 give 1201, for a width of 1200.
            problem(record, QStringLiteral("record"), std::min<int>(line.size(), l_.width) + 1,
                    QStringLiteral("%1 characters long, %2 expected").arg(line.size()).arg(l_.width));
            // The amounts of this detail are not read, so no trailer total can be compared any
            // more. The detail still counts, and the trailer's count stays checked.
            if (type == '1')
                totalKnown_.assign(totalKnown_.size(), false);
            // With characters missing or added the fields may be shifted, and checking them would
            // bury the one real problem under many false ones.
            continue;
        }
        if (!table)
            continue;
        for (const Field& f : *table)
            checkField(record, line, f);
        // Comes after the field checks and relies on them to report malformed amounts, which
        // checkSums() passes over in silence.
        if (type == '1')
            checkSums(record, line);
        else if (type == '2' && !trailerSeen) {
            // Kept for after the loop, and only for the first trailer, so a second one does not
            // replace it.
            trailerRecord = record;
            trailerLine = line;
        }
        trailerSeen = trailerSeen || type == '2';
    }
    // For the kinds without a trailer the sums inside each detail are all there is to compare.
    if (l_.trailer.empty())
        return out_;
    // The trailer counts and adds up every detail of the file, also one misplaced after it.
    if (!trailerSeen)
        problem(int(lines.size()), QStringLiteral("record type"), 1, QStringLiteral("the file ends without its trailer \"2\""));
    else if (trailerRecord > 0)
        checkTrailer(trailerRecord, trailerLine);
    return out_;
}

} // namespace

QString LayoutProblem::toString() const
{
    return QStringLiteral("record %1, %2, position %3: %4").arg(record).arg(field).arg(position).arg(reason);
}

std::vector<LayoutProblem> CheckIncomeTaxFile(IncomeTaxFile kind, const QByteArray& content)
{
    return Checker(layoutOf(kind)).run(content);
}

std::vector<LayoutProblem> CheckIncomeTaxFileAt(IncomeTaxFile kind, const QString& path)
{
    QFile f(path);
    // An unreadable file comes back as a problem of record 0 with the path as its field, so a test
    // expecting an empty list fails with the reason.
    if (!f.open(QIODevice::ReadOnly))
        return {{0, path, 0, QStringLiteral("cannot be read: ") + f.errorString()}};
    return CheckIncomeTaxFile(kind, f.readAll());
}

// One line for each problem, in the order found; an empty list gives an empty string.
QString DescribeLayoutProblems(const std::vector<LayoutProblem>& problems)
{
    QStringList lines;
    for (const LayoutProblem& p : problems)
        lines << p.toString();
    return lines.join(QLatin1Char('\n'));
}

// GoogleTest finds this through the argument's namespace and prints the text in failures, so it
// has to stay in the namespace of LayoutProblem.
void PrintTo(const LayoutProblem& problem, std::ostream* os) { *os << problem.toString().toStdString(); }

} // namespace testing_support
