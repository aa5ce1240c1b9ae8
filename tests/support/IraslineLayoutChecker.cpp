/*
 * Checks a line-based message file against a layout chosen by its kind and gathers what does not
 * fit as a list of problems. A layout is a sequence of segments, one for each line, and a segment
 * a sequence of fields; Checker::Match cuts a line into those fields and hands back their texts.
 * CheckIraslineFile splits the content into lines, matches the header, learns there whether
 * amounts may be negative, and then walks the body of the kind. One line index, `at`, moves
 * through header, groups and trailer, so each part must leave it right behind the last line it
 * consumed. Once a group or trailer is read, its sums and counts are compared with what the lines
 * gave.
 */
#include "IraslineLayoutChecker.h"

#include <QDate>
#include <QMap>
#include <QStringList>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>

namespace testing_support {

namespace {

// The rule a field's text must meet, applied in Checker::Why. Text accepts anything, Right is a
// right-aligned number, and the other number kinds are left-aligned with blanks behind. A new kind
// needs a case in Why, or its fields pass unchecked.
enum class K { Literal, Blank, Text, Whole, Unsigned, Cents, Decimal, Date, Flag, Year, Right };

// Equal widths mean a fixed field. A segment may hold at most one field with differing widths, as
// Match gives that field whatever length the fixed ones leave over. `value` is a pointer that the
// field does not own, so the text must outlive the layout.
struct Field {
    K kind;
    int minWidth;
    int maxWidth;
    const char* value = "";  // the literal, or the letters a flag allows
};

// The width is the length of the text, so blanks inside or at the end of a literal are part of
// what the line must contain.
Field Lit(const char* text)
{
    const int n = static_cast<int>(std::strlen(text));
    return {K::Literal, n, n, text};
}

// A literal built at run time, kept for as long as the layouts that point at it.
Field Lit(const QByteArray& text)
{
    // Static, so the bytes outlive the layouts, whose fields hold a bare pointer to them. A deque
    // leaves its existing elements in place when it grows, and entries are not removed, so earlier
    // pointers stay valid.
    static std::deque<QByteArray> kept;
    kept.push_back(text);
    return Lit(kept.back().constData());
}
Field Blank(int n) { return {K::Blank, n, n}; }
Field Text(int n) { return {K::Text, n, n}; }
// A value placed as stored: any length up to n.
Field Stored(int n) { return {K::Text, 0, n}; }
Field Whole(int n = 13) { return {K::Whole, n, n}; }
Field Cents(int n = 13) { return {K::Cents, n, n}; }
Field Date() { return {K::Date, 8, 8}; }
Field Flag(const char* letters) { return {K::Flag, 1, 1, letters}; }
Field Year() { return {K::Year, 4, 4}; }

// One line of the file. The name appears in the problem messages and also steers the checks: LIN,
// RFF AWZ, RFF AWL, RFF AWY and the MOA names are compared as strings further down, so renaming a
// segment can switch a check off.
struct Segment {
    QString name;
    std::vector<Field> fields;
};

using Layout = std::vector<Segment>;

// Copies the name into a QString at once. Many callers pass qPrintable of a temporary, whose
// pointer is good only until the end of that statement.
Segment Seg(const char* name, std::vector<Field> fields) { return {QString::fromLatin1(name), std::move(fields)}; }

Layout Header(IraslineKind kind)
{
    // The supplement shares the header of the IR8A file; the two differ in the details. In the
    // code and type choices below, App8b is what remains after the other kinds.
    const bool ir8a = kind == IraslineKind::Ir8a || kind == IraslineKind::Ir8aSupplement;
    const char* code = ir8a ? "IR8A  " : kind == IraslineKind::Ir8s ? "IR8S  " : kind == IraslineKind::App8a ? "IRA8A " : "IRA8B ";
    const char* type = ir8a ? "IREERN" : kind == IraslineKind::Ir8s ? "IRCPPF" : kind == IraslineKind::App8a ? "IRVBIK" : "IRESOP";
    Layout l;
    l.push_back(Seg("UNB", {Lit("UNB"), Blank(153), Lit(code)}));
    l.push_back(Seg("UNH", {Lit("UNH"), Blank(16), Lit(type), Lit("011")}));
    l.push_back(Seg("BGM", {Lit("BGM  938")}));
    if (ir8a) {
        l.push_back(Seg("RFF AWJ0", {Lit("RFF  AWJ0 ")}));
        l.push_back(Seg("RFF AWK", {Lit("RFF  AWK"), Flag("14569"), Blank(1)}));
        l.push_back(Seg("RFF AWL", {Lit("RFF  AWL08")}));
        l.push_back(Seg("RFF AWM", {Lit("RFF  AWM"), Flag("78UAICMG"), Blank(1)}));
        // The letter O or A here decides whether amounts may be negative: CheckIraslineFile reads
        // it from RFF AWZ, and for App8b from RFF AWL. The IR8A RFF AWL is one literal without a
        // second field, so it cannot be mistaken for that letter.
        l.push_back(Seg("RFF AWZ", {Lit("RFF  AWZ"), Flag("OA"), Blank(1)}));
    } else if (kind == IraslineKind::App8b) {
        l.push_back(Seg("RFF AWH", {Lit("RFF  AWH0 ")}));
        l.push_back(Seg("RFF AWI", {Lit("RFF  AWI"), Flag("14569")}));
        l.push_back(Seg("RFF AWJ", {Lit("RFF  AWJ13")}));
        l.push_back(Seg("RFF AWK", {Lit("RFF  AWK"), Flag("078UAICMG"), Blank(1)}));
        l.push_back(Seg("RFF AWL", {Lit("RFF  AWL"), Flag("OA")}));
    } else {
        l.push_back(Seg("RFF AWJ0", {Lit("RFF  AWJ0")}));
        l.push_back(Seg("RFF AWK", {Lit("RFF  AWK"), Flag("14569")}));
        l.push_back(Seg("RFF AWM", {Lit("RFF  AWM"), Flag("078UAICMG")}));
        l.push_back(Seg("RFF AWZ", {Lit("RFF  AWZ"), Flag("OA"), Blank(1)}));
    }
    l.push_back(Seg("DTM 441", {Lit("DTM  441"), Year(), Blank(4), Lit("602")}));
    l.push_back(Seg("DTM 416", {Lit("DTM  416"), Date(), Lit("102")}));
    if (kind == IraslineKind::App8b)
        l.push_back(Seg("DTM 417", {Lit("DTM  417"), Date(), Lit("102")}));
    l.push_back(Seg("NAD SE", {Lit("NAD  SE "), Text(12), Blank(239), Text(60), Blank(10), Text(50), Blank(30)}));
    l.push_back(Seg("COM", {Lit("COM  "), Text(20)}));
    return l;
}

// The MOA qualifiers of a detail in order, with whether the IR8A file writes two decimals there.
struct Moa {
    const char* qualifier;
    bool cents;
};
// The order is the order of the lines in a detail, and 128 must stay first because its line number
// is worked out from the segment count. The entry 67 carries a blank to fill three characters,
// which keeps its value in the same column; the segment name is trimmed to MOA 67.
const Moa DetailAmounts[] = {{"128", false}, {"367", false}, {"368", false}, {"67 ", false}, {"776", false},
                             {"369", false}, {"340", false}, {"275", false}, {"265", true},  {"341", true},
                             {"342", true},  {"343", true},  {"344", true},  {"345", true},  {"346", true},
                             {"347", true},  {"348", true},  {"349", true},  {"350", true},  {"351", true},
                             {"352", false}, {"366", false}, {"370", false}, {"371", false}, {"372", false},
                             {"373", true},  {"374", false}};

Layout Detail(bool supplement)
{
    // A detail has 58 segments: 17 LIN and RFF lines, NAD PE, 27 amounts, 11 dates and 2 FTX
    // lines. CheckIraslineFile counts back by that 58 to find the line of MOA 128, the 19th, so
    // adding or removing a segment means changing the numbers there.
    Layout l;
    const auto yn2 = [](const char* q) {
        return Seg(qPrintable(QStringLiteral("RFF %1").arg(QLatin1String(q))), {Lit(QByteArray("RFF  ") + q), Flag("YN"), Blank(2)});
    };
    l.push_back(Seg("LIN", {Lit("LIN  "), Whole(4)}));
    l.push_back(Seg("RFF AWJ1", {Lit("RFF  AWJ1  ")}));
    l.push_back(Seg("RFF AWM", {Lit("RFF  AWM"), Stored(3)}));
    l.push_back(Seg("RFF AWO", {Lit("RFF  AWO"), Stored(3)}));
    // With a stored value of no characters the line is 10 long, with one character 11. The two
    // blanks follow directly in both cases, so they move with the value.
    l.push_back(Seg("RFF AWP", {Lit("RFF  AWP"), Stored(1), Blank(2)}));
    l.push_back(yn2("AWQ"));
    l.push_back(Seg("RFF AWR", {Lit("RFF  AWR"), Stored(1), Blank(2)}));
    l.push_back(Seg("RFF AWS", {Lit("RFF  AWS"), Flag("FPHN"), Blank(2)}));
    l.push_back(Seg("RFF AWT", {Lit("RFF  AWT"), Flag("YN"), Blank(2)}));
    l.push_back(yn2("AWU"));
    l.push_back(yn2("AWV"));
    // The supplement fixes the letter N and ends the line there, 9 characters, while the IR8A form
    // takes Y or N and two more blanks, 11 characters.
    l.push_back(supplement ? Seg("RFF AWW", {Lit("RFF  AWWN")}) : yn2("AWW"));
    l.push_back(Seg("RFF AWX", {Lit("RFF  AWX"), Stored(1), Blank(2)}));
    l.push_back(Seg("RFF AWB", {Lit("RFF  AWB"), Flag("FCN"), Blank(2)}));
    l.push_back(Seg("RFF AWC", {Lit("RFF  AWC"), Text(1), Blank(2)}));
    l.push_back(Seg("RFF AWD", {Lit("RFF  AWD"), Flag("YN "), Blank(2)}));
    l.push_back(Seg("RFF AWE", {Lit("RFF  AWE"), Flag("CDEFGHIKMNP12356789QRS4"), Blank(2)}));
    l.push_back(Seg("NAD PE", {Lit("NAD  PE "), Text(12), Blank(29), Text(30), Blank(40), Text(30), Blank(5), Text(30),
                               Blank(5), Text(30), Blank(5), Text(80), Blank(282), Text(6), Text(3)}));
    for (const Moa& m : DetailAmounts)
        l.push_back(Seg(qPrintable(QStringLiteral("MOA %1").arg(QLatin1String(m.qualifier)).trimmed()),
                        {Lit(QByteArray("MOA  ") + m.qualifier), m.cents && !supplement ? Cents() : Whole()}));
    for (const char* q : {"329", "155", "156", "157", "158", "159", "160", "161", "162", "163"})
        l.push_back(Seg(qPrintable(QStringLiteral("DTM %1").arg(QLatin1String(q))), {Lit(QByteArray("DTM  ") + q), Date()}));
    l.push_back(Seg("DTM 164", {Lit("DTM  164"), Blank(8)}));
    l.push_back(supplement ? Seg("FTX AEV", {Lit("FTX  AEV"), Blank(60)})
                           : Seg("FTX AEV", {Lit("FTX  AEV"), Blank(26), Text(60)}));
    l.push_back(Seg("FTX AEW", {Lit("FTX  AEW"), Blank(26), Text(60)}));
    return l;
}

Layout Ir8sDetail()
{
    // The month check in CheckIraslineFile addresses this layout by index: eight segments come
    // before JAN, and a month is seven, its LIN line and six amounts. Inserting a segment before
    // or inside the months shifts those indexes.
    Layout l;
    l.push_back(Seg("LIN", {Lit("LIN  "), Whole(4)}));
    l.push_back(Seg("RFF AWJ1", {Lit("RFF  AWJ1  ")}));
    l.push_back(Seg("RFF AWM", {Lit("RFF  AWM"), Stored(3)}));
    l.push_back(Seg("RFF AYA", {Lit("RFF  AYA"), Flag("YN "), Blank(2)}));
    l.push_back(Seg("RFF AYB", {Lit("RFF  AYB"), Flag("YN"), Blank(2)}));
    l.push_back(Seg("RFF AYD", {Lit("RFF  AYD"), Flag("YN "), Blank(2)}));
    l.push_back(Seg("RFF AYE", {Lit("RFF  AYE"), Flag("YN "), Blank(2)}));
    l.push_back(Seg("NAD PE", {Lit("NAD  PE "), Text(12), Blank(204), Text(80)}));
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "TTL"};
    // TTL is the thirteenth block with the same shape as a month, which lets its amounts be
    // compared with the months' by the same offset. The amounts are of the unsigned kind, so a
    // minus sign is refused here whatever the batch.
    for (const char* month : months) {
        l.push_back(Seg(qPrintable(QStringLiteral("LIN %1").arg(QLatin1String(month))), {Lit(QByteArray("LIN  ") + month)}));
        for (const char* q : {"400", "401", "402", "404", "405", "406"})
            l.push_back(Seg(qPrintable(QStringLiteral("MOA %1").arg(QLatin1String(q))),
                            {Lit(QByteArray("MOA  ") + q), {K::Unsigned, 7, 7}}));
    }
    l.push_back(Seg("DTM 500", {Lit("DTM  500"), Date(), Lit("102")}));
    l.push_back(Seg("DTM 501", {Lit("DTM  501"), Date(), Lit("102")}));
    l.push_back(Seg("MOA 408", {Lit("MOA  408"), Whole(7)}));
    l.push_back(Seg("MOA 409", {Lit("MOA  409"), Whole(7)}));
    l.push_back(Seg("RFF AWJ3", {Lit("RFF  AWJ3")}));
    // The three blocks repeat the same qualifiers, so a problem in the second or third is told
    // from the first by its line number and not by the segment name.
    for (int block = 0; block < 3; ++block) {
        for (const char* q : {"410", "411", "412", "413", "414"})
            l.push_back(Seg(qPrintable(QStringLiteral("MOA %1").arg(QLatin1String(q))), {Lit(QByteArray("MOA  ") + q), Whole(7)}));
        for (const char* q : {"502", "503", "504", "505", "506"})
            l.push_back(Seg(qPrintable(QStringLiteral("DTM %1").arg(QLatin1String(q))), {Lit(QByteArray("DTM  ") + q), Date(), Lit("102")}));
    }
    return l;
}

Layout App8aDetail()
{
    Layout l;
    l.push_back(Seg("LIN", {Lit("LIN  "), Whole(4)}));
    l.push_back(Seg("RFF AWJ1", {Lit("RFF  AWJ1  ")}));
    l.push_back(Seg("RFF AWM", {Lit("RFF  AWM"), Stored(3)}));
    l.push_back(Seg("RFF AWF", {Lit("RFF  AWF"), Stored(1), Blank(2)}));
    l.push_back(Seg("NAD PE", {Lit("NAD  PE "), Text(12), Blank(29), Text(30), Blank(5), Text(30), Blank(5), Text(30), Blank(75),
                               Text(35), Blank(45)}));
    // MOA 500 is the sixth segment, index 5, and the 24 amounts follow without a gap. The sum
    // checks of the App8a branch rely on this: qualifier q is at index 5 + q - 500, so 509 is at
    // 14.
    for (int q = 500; q <= 523; ++q)
        l.push_back(Seg(qPrintable(QStringLiteral("MOA %1").arg(q)), {Lit("MOA  " + QByteArray::number(q)), Cents(11)}));
    l.push_back(Seg("QTY 300", {Lit("QTY  300"), Whole(3)}));
    l.push_back(Seg("QTY 329", {Lit("QTY  329"), {K::Right, 3, 3}}));
    l.push_back(Seg("DTM 600", {Lit("DTM  600"), Date(), Lit("102")}));
    l.push_back(Seg("DTM 601", {Lit("DTM  601"), Date(), Lit("102")}));
    return l;
}

Layout Trailer()
{
    Layout l;
    l.push_back(Seg("RFF AWJ2", {Lit("RFF  AWJ2     ")}));
    l.push_back(Seg("RFF AWY", {Lit("RFF  AWY"), Whole(6)}));
    // These strings serve as the literal, with two blanks, and as the segment name. MOA 353 to 364
    // run in step with the `columns` table in CheckIraslineFile, so the order of the two has to
    // agree.
    static const char* const totals[] = {"MOA  353", "MOA  354", "MOA  355", "MOA  356", "MOA  357", "MOA  358",
                                         "MOA  359", "MOA  360", "MOA  361", "MOA  362", "MOA  363", "MOA  364"};
    for (const char* t : totals)
        l.push_back(Seg(t + 0, {Lit(t), Whole()}));
    // Brings the names to one blank, MOA 353 for instance. CheckIraslineFile takes the qualifier
    // from the fifth character on as a map key, and with two blanks the key would be " 353" and
    // the later look-up of 353 would find nothing.
    for (Segment& s : l)
        s.name = s.name.simplified();
    return l;
}

class Checker {
public:
    // Keeps a reference to the caller's list and adds to it, so the list has to outlive the
    // checker. The line splitting, header and body checks share one instance, and their problems
    // end up in one list in the order found.
    Checker(QString file, std::vector<IraslineProblem>& problems) : file_(std::move(file)), problems_(problems) {}

    void Problem(int line, int position, const QString& reason) { problems_.push_back({file_, line, position, reason}); }

    // The values of the line's fields when it matches the segment; problems otherwise.
    std::optional<QStringList> Match(const Segment& s, const QString& text, int line, bool original)
    {
        // Adds up the fixed widths and notes the one variable field. For "RFF  AWM" with a stored
        // value of up to 3 the fixed part is 8, so a line of 10 leaves 2 and fits, while one of 12
        // leaves 4 and is refused.
        int fixed = 0;
        int variable = -1;
        for (size_t i = 0; i < s.fields.size(); ++i) {
            if (s.fields[i].minWidth != s.fields[i].maxWidth)
                variable = static_cast<int>(i);
            else
                fixed += s.fields[i].minWidth;
        }
        const int rest = static_cast<int>(text.size()) - fixed;
        // Without a variable field nothing may be left over or lacking. A wrong length ends the
        // match here with position 0, since the fields could no longer be cut at the right places.
        if (variable < 0 ? rest != 0 : (rest < s.fields[variable].minWidth || rest > s.fields[variable].maxWidth)) {
            Problem(line, 0, QStringLiteral("%1: length %2 does not fit the layout").arg(s.name).arg(text.size()));
            return std::nullopt;
        }
        QStringList values;
        int pos = 0;
        bool ok = true;
        for (size_t i = 0; i < s.fields.size(); ++i) {
            const Field& f = s.fields[i];
            const int width = static_cast<int>(i) == variable ? rest : f.minWidth;
            const QString v = text.mid(pos, width);
            // Goes on to the next field after a fault, so one line can give several problems, each
            // with the 1-based position where its field starts. The values are returned only when
            // none failed, so callers do not compute with refused text.
            const QString why = Why(f, v, original);
            if (!why.isEmpty()) {
                Problem(line, pos + 1, s.name + QStringLiteral(": ") + why);
                ok = false;
            }
            values << v;
            pos += width;
        }
        // Index 0 is the leading literal, so the first real value of a line is at index 1, where
        // WholeOf and CentsOf look for it.
        return ok ? std::optional<QStringList>(values) : std::nullopt;
    }

private:
    // Accepts ASCII digits only, unlike QChar::isDigit, which also takes digits of other scripts.
    // Empty text is no number, and that is how a blank number field is refused in the cases below.
    static bool Digits(const QString& s)
    {
        if (s.isEmpty())
            return false;
        for (const QChar c : s) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        return true;
    }

    static QString Why(const Field& f, const QString& v, bool original)
    {
        const QString number = v.trimmed();
        // A blank in front makes this false, as " 12" does not start with "12". For an all-blank
        // field it is true, and the digit test then refuses the empty number.
        const bool leftAligned = v.startsWith(number);
        switch (f.kind) {
        case K::Literal:
            return v == QLatin1String(f.value) ? QString() : QStringLiteral("expected \"%1\"").arg(QLatin1String(f.value));
        case K::Blank:
            return v.trimmed().isEmpty() ? QString() : QStringLiteral("expected blanks");
        case K::Text:
            return {};
        case K::Flag:
            // The length is tested as well because an empty string counts as contained in any set
            // of letters.
            return QLatin1String(f.value).contains(v) && v.size() == 1 ? QString()
                                                                        : QStringLiteral("\"%1\" is no allowed letter").arg(v);
        case K::Decimal: {
            // Any decimal number left-aligned, as many decimals as the writer gave it.
            const QString unsignedPart = number.startsWith(QLatin1Char('-')) ? number.mid(1) : number;
            const QString whole = unsignedPart.section(QLatin1Char('.'), 0, 0);
            const QString fraction = unsignedPart.section(QLatin1Char('.'), 1);
            // "12", "12.5" and "12." pass. ".5" fails for want of a whole part, and "1.2.3" fails
            // because everything after the first point, "2.3", must be digits.
            const bool ok = Digits(whole) && (!unsignedPart.contains(QLatin1Char('.')) || fraction.isEmpty() || Digits(fraction));
            return leftAligned && ok ? QString() : QStringLiteral("\"%1\" is no decimal number").arg(v);
        }
        case K::Unsigned:
            return leftAligned && Digits(number) ? QString() : QStringLiteral("\"%1\" is no unsigned whole number").arg(v);
        case K::Right: {
            // A count never stored is the number 0, never blanks.
            const QString trimmed = v.trimmed();
            return !trimmed.isEmpty() && v.endsWith(trimmed) && Digits(trimmed)
                ? QString()
                : QStringLiteral("\"%1\" is no right-aligned number").arg(v);
        }
        case K::Year:
            return Digits(v) ? QString() : QStringLiteral("year \"%1\" is no number").arg(v);
        case K::Date: {
            // A blank date is accepted for every date field. A partly filled one fails the digit
            // test, and digits that name no day, such as 20230230, fail in QDate.
            if (v.trimmed().isEmpty())
                return {};
            return Digits(v) && QDate::fromString(v, QStringLiteral("yyyyMMdd")).isValid()
                       ? QString()
                       : QStringLiteral("\"%1\" is no date").arg(v);
        }
        case K::Whole: {
            const QString digits = number.startsWith(QLatin1Char('-')) ? number.mid(1) : number;
            return leftAligned && Digits(digits) ? QString() : QStringLiteral("\"%1\" is no whole number").arg(v);
        }
        case K::Cents: {
            // A minus sign is allowed only after the header has named the batch an amendment with
            // the letter A. This test comes first, so a signed amount gets this message even when
            // its decimals are wrong too.
            if (original && number.startsWith(QLatin1Char('-')))
                return QStringLiteral("\"%1\" has a sign in an Original batch").arg(number);
            const QString unsignedPart = number.startsWith(QLatin1Char('-')) ? number.mid(1) : number;
            // The point must have a digit before it and exactly two after it. In "15.00" it is at
            // 2 and 5 - 2 = 3, which fits; "15.0" gives 2 and ".50" has its point at 0, so both
            // are refused.
            const int point = static_cast<int>(unsignedPart.indexOf(QLatin1Char('.')));
            const bool twoDecimals = point > 0 && unsignedPart.size() - point == 3 && Digits(unsignedPart.left(point)) &&
                                     Digits(unsignedPart.mid(point + 1));
            // The writers place a literal "0" for amounts the layout fixes.
            return leftAligned && (twoDecimals || number == QLatin1String("0"))
                       ? QString()
                       : QStringLiteral("\"%1\" is no amount with two decimals").arg(v);
        }
        }
        return {};
    }

    QString file_;
    std::vector<IraslineProblem>& problems_;
};

// An empty list, as stored for a line that did not match, gives 0, because value(1) returns an
// empty string when the index is out of range. Sums over refused lines therefore count them as
// zero.
qint64 WholeOf(const QStringList& values) { return values.value(1).trimmed().toLongLong(); }

// An amount field in cents: "15.00" and "15" both 1500.
qint64 CentsOf(const QStringList& values)
{
    // The sign is taken off before parsing and applied to the whole result. Otherwise "-0.50"
    // would parse its whole part as 0, lose the minus and give 50 instead of -50. A single decimal
    // is padded, so "15.5" is 1550.
    const QString v = values.value(1).trimmed();
    const bool negative = v.startsWith(QLatin1Char('-'));
    const QString digits = negative ? v.mid(1) : v;
    const qint64 whole = digits.section(QLatin1Char('.'), 0, 0).toLongLong();
    const qint64 cents = digits.contains(QLatin1Char('.')) ? digits.section(QLatin1Char('.'), 1).left(2).leftJustified(2, QLatin1Char('0')).toLongLong() : 0;
    return (negative ? -1 : 1) * (whole * 100 + cents);
}

// The groups of a message without trailer, each starting at "LIN  " and a number: every segment of
// the layout, then `sums` on the fields of the group (empty where a segment did not match).
void CheckGroups(Checker& check, const Layout& layout, const QStringList& lines, int& at, bool original,
                 const std::function<void(const std::vector<QStringList>&, int firstLine)>& sums)
{
    int groups = 0;
    // The digit after "LIN  " tells the start of a group from the month lines such as "LIN  JAN",
    // which belong to the inside of a group.
    while (at < lines.size() && lines[at].startsWith(QLatin1String("LIN  ")) && lines[at].size() > 5 && lines[at].at(5).isDigit()) {
        ++groups;
        const int first = at;
        std::vector<QStringList> fields;
        for (const Segment& s : layout) {
            // Meeting the closing line or the end of the file inside a group ends the whole check,
            // and `sums` is not called, because its fixed indexes need a full set of fields.
            if (at >= lines.size() || lines[at] == QLatin1String("RES  ZZ")) {
                check.Problem(at + 1, 0, s.name + QStringLiteral(": missing"));
                return;
            }
            if (lines[at].startsWith(QLatin1String("MOA  403")))
                check.Problem(at + 1, 6, QStringLiteral("MOA 403 is never written"));
            const auto values = check.Match(s, lines[at], at + 1, original);
            if (values && s.name == QLatin1String("LIN") && WholeOf(*values) != groups)
                check.Problem(at + 1, 6, QStringLiteral("LIN: sequence %1, expected %2").arg(WholeOf(*values)).arg(groups));
            // A refused line still takes its place with an empty list, so the indexes used in
            // `sums` keep pointing at the right segments. `at` moves on as well, so one bad line
            // does not misplace the ones after it.
            fields.push_back(values.value_or(QStringList()));
            ++at;
        }
        // `first` is the 0-based index of the group's first line; the callbacks add the segment
        // index and 1 to get the line number they report.
        sums(fields, first);
    }
    // After the last group the index must stand on the file's last line. Lines between the groups
    // and that line, or a file without the closing line, are reported here.
    if (at != lines.size() - 1)
        check.Problem(at + 1, 0, QStringLiteral("expected a group or \"RES  ZZ\""));
}

// An amount in ten-thousandths: "1750" 17500000, "60.25" 602500.
qint64 UnitsOf(const QString& text)
{
    // Four decimals are kept and any beyond them cut off; shorter fractions are padded, so "60.25"
    // becomes 600000 + 2500 = 602500. The finer unit lets rows be added exactly before the total
    // is rounded to cents.
    const QString v = text.trimmed();
    const bool negative = v.startsWith(QLatin1Char('-'));
    const QString digits = negative ? v.mid(1) : v;
    const qint64 whole = digits.section(QLatin1Char('.'), 0, 0).toLongLong();
    const QString fraction = digits.contains(QLatin1Char('.')) ? digits.section(QLatin1Char('.'), 1) : QString();
    const qint64 part = fraction.left(4).leftJustified(4, QLatin1Char('0')).toLongLong();
    return (negative ? -1 : 1) * (whole * 10000 + part);
}

// Ten-thousandths rounded half away from zero to cents, as the totals are written.
qint64 ToCents(qint64 units) { return units >= 0 ? (units + 50) / 100 : -((-units + 50) / 100); }

// Describes one of the four plan sections of an App8b employee. CheckApp8bBody builds the layout
// of a row from it and uses the positions at the end to pick the amounts that feed the totals. The
// order of `early` and `later` must match the order exempt, NQTE, SOG, since amounts and totals
// are paired by index.
struct Plan {
    const char* name;
    const char* mark;
    const char* rff[3];
    const char* nad;
    // The MOA qualifiers of a row with their widths and two-decimal flag, the date lines (grant date
    // second for ESOP, first for the others) and the quantity line.
    std::vector<std::pair<const char*, std::pair<int, bool>>> moa;
    const char* dates[2];
    int grantDate;  // index into dates
    std::pair<const char*, int> qty;
    // Positions in `moa` of the exempt amount (-1 without one), GROSS_NQTE and GROSS_SOG.
    int exempt, nqte, sog;
    // Total qualifiers of the early and the later rows, each exempt (if any), NQTE, SOG.
    std::vector<const char*> early, later;
};

// The order is the order of the sections in the file. CSOP has to come after ESOP and EESOP
// because its extra totals use theirs, and NSOP last, because 602 and 604 are completed after it.
// NSOP has no early totals, so an early row there adds to none of its section totals.
const Plan Plans[] = {
    {"ESOP", "   LN2", {"AWQESOP ", "AWR8    ", "AWA"}, "R1 ",
     {{"300", {9, false}}, {"301", {9, false}}, {"302", {10, false}}, {"303", {10, false}}, {"350", {9, true}}},
     {"400", "401"}, 1, {"500", 9}, -1, 2, 3, {"304", "305"}, {"351", "352"}},
    {"EESOP", "   LN3", {"AWSEESOP", "AWT     ", "AWF"}, "R2 ",
     {{"311", {9, false}}, {"312", {9, false}}, {"313", {9, false}}, {"314", {10, false}}, {"315", {10, false}}, {"316", {10, false}}},
     {"410", "411"}, 0, {"510", 7}, 3, 4, 5, {"317", "318", "319"}, {"353", "354", "355"}},
    {"CSOP", "   LN4", {"AWUCSOP ", "AWV8    ", "AWG"}, "R3 ",
     {{"331", {9, false}}, {"332", {9, false}}, {"333", {9, false}}, {"334", {10, false}}, {"335", {10, false}}, {"336", {10, false}}},
     {"420", "421"}, 0, {"520", 7}, 3, 4, 5, {"337", "338", "339"}, {"356", "357", "358"}},
    {"NSOP", "   LN5", {"AWYNSOP ", "AWZ     ", "AWB"}, "R4 ",
     {{"340", {12, false}}, {"341", {12, false}}, {"342", {12, false}}, {"343", {12, false}}, {"344", {12, false}}, {"345", {12, false}}},
     {"430", "431"}, 0, {"530", 12}, 3, 4, 5, {}, {"346", "347", "348"}},
};

// Reads the employees of an App8b file, each a head followed by four plan sections with rows and
// totals, and then the trailer. Sums are computed from the rows and compared with the written
// totals; the trailer is compared with the sums from the rows and not with the employees' written
// totals.
void CheckApp8bBody(Checker& check, const QStringList& lines, int& at, bool original)
{
    const Layout group = {Seg("LIN", {Lit("LIN  "), Whole(4), Lit("  LN1")}),
                          Seg("RFF AWM1", {Lit("RFF  AWM1  ")}),
                          Seg("RFF AWN", {Lit("RFF  AWN"), Stored(3)}),
                          Seg("RFF AWO", {Lit("RFF  AWO"), Stored(3)}),
                          Seg("RFF AWP", {Lit("RFF  AWP"), Stored(1), Blank(2)}),
                          Seg("NAD PE", {Lit("NAD  PE "), Text(12), Blank(204), Text(80)}),
                          Seg("DTM 329", {Lit("DTM  329"), Date(), Blank(27), Lit("102")})};
    // The qualifier's written total, in cents, by employee.
    std::vector<QMap<QString, qint64>> written;
    std::vector<QMap<QString, qint64>> computed;  // from the rows, in ten-thousandths
    std::vector<int> groupLines;
    // Has three outcomes the callers tell apart. No value means the lines ran out, and the check
    // stops. An empty vector means some line was refused but `at` has moved past the block, so the
    // check goes on without computing. Otherwise it holds the fields of the block by segment
    // index.
    const auto matchAll = [&](const Layout& layout) -> std::optional<std::vector<QStringList>> {
        std::vector<QStringList> out;
        bool ok = true;
        for (const Segment& s : layout) {
            // The last line is left alone, as it is meant for the closing "RES  ZZ".
            if (at >= lines.size() - 1) {
                check.Problem(at + 1, 0, s.name + QStringLiteral(": missing"));
                return std::nullopt;
            }
            const auto values = check.Match(s, lines[at], at + 1, original);
            ok = ok && values.has_value();
            out.push_back(values.value_or(QStringList()));
            ++at;
        }
        if (!ok)
            return std::vector<QStringList>();
        return out;
    };
    const auto total = [&](const char* q) { return Seg(qPrintable(QStringLiteral("MOA %1").arg(QLatin1String(q))), {Lit(QByteArray("MOA  ") + q), Cents(11)}); };

    while (at < lines.size() - 1 && lines[at].startsWith(QLatin1String("LIN  ")) && lines[at].endsWith(QLatin1String("LN1"))) {
        groupLines.push_back(at + 1);
        const auto head = matchAll(group);
        if (!head)
            return;
        if (!head->empty() && WholeOf(head->front()) != static_cast<qint64>(groupLines.size()))
            check.Problem(groupLines.back(), 6, QStringLiteral("LIN: employee %1, expected %2").arg(WholeOf(head->front())).arg(groupLines.size()));
        QMap<QString, qint64> units;
        QMap<QString, qint64> cents;
        // The SOG and NQTE sums of this employee's NSOP rows, in ten-thousandths. They are kept
        // apart because totals 602 and 604 are written in the CSOP section, before the rows they
        // include have been read.
        qint64 g = 0, q = 0;
        for (const Plan& plan : Plans) {
            const Layout gis = {Seg("GIS", {Lit(QByteArray("GIS  ") + QByteArray(plan.name).leftJustified(5, ' '))})};
            if (!matchAll(gis))
                return;
            // Segments 0 to 4 are LIN, three RFF lines and NAD, so the amounts begin at index 5,
            // followed by the dates and the quantity. The look-ups of share type, grant date and
            // amounts depend on this order.
            Layout block = {Seg("LIN", {Lit("LIN  "), Whole(3), Lit(plan.mark)}),
                            Seg("RFF", {Lit(QByteArray("RFF  ") + plan.rff[0])}),
                            Seg("RFF", {Lit(QByteArray("RFF  ") + plan.rff[1])}),
                            Seg("RFF", {Lit(QByteArray("RFF  ") + plan.rff[2]), Text(4), Blank(1)}),
                            Seg("NAD", {Lit(QByteArray("NAD  ") + plan.nad), Text(12), Blank(29), Text(20), Blank(15), Text(20)})};
            for (const auto& [moa, kind] : plan.moa)
                block.push_back(Seg(qPrintable(QStringLiteral("MOA %1").arg(QLatin1String(moa))),
                                    {Lit(QByteArray("MOA  ") + moa), kind.second ? Cents(kind.first) : Field{K::Decimal, kind.first, kind.first}}));
            for (const char* d : plan.dates)
                block.push_back(Seg(qPrintable(QStringLiteral("DTM %1").arg(QLatin1String(d))),
                                    {Lit(QByteArray("DTM  ") + d), Date(), Blank(27), Lit("102")}));
            block.push_back(Seg(qPrintable(QStringLiteral("QTY %1").arg(QLatin1String(plan.qty.first))),
                                {Lit(QByteArray("QTY  ") + plan.qty.first), Field{K::Decimal, plan.qty.second, plan.qty.second}}));
            int row = 0;
            // The mark at the end of the line separates this plan's rows from the next section. A
            // section without rows is accepted, and its totals must then be zero.
            while (at < lines.size() - 1 && lines[at].startsWith(QLatin1String("LIN  ")) && lines[at].endsWith(QLatin1String(plan.mark))) {
                ++row;
                const int first = at + 1;
                const auto f = matchAll(block);
                if (!f)
                    return;
                // A row with a refused line is skipped in the sums but counted in `row`, so the
                // numbering check of the next row stays right. The section's totals may then be
                // reported too, as they lack this row.
                if (f->empty())
                    continue;
                if (WholeOf(f->front()) != row)
                    check.Problem(first, 6, QStringLiteral("LIN: row %1, expected %2").arg(WholeOf(f->front())).arg(row));
                const QString shareType = f->at(3).value(1).trimmed();
                const QString grant = f->at(5 + plan.moa.size() + plan.grantDate).value(1);
                // Early rows are those of share type ESOP with a blank grant date or one before
                // 2003. Dates are in the form yyyyMMdd, so comparing the text gives the calendar
                // order: 20021231 is early and 20030101 is not.
                const bool early = shareType == QLatin1String("ESOP") && (grant.trimmed().isEmpty() || grant < QLatin1String("20030101"));
                const auto amount = [&](int index) { return index < 0 ? 0 : UnitsOf(f->at(5 + index).value(1)); };
                const std::vector<int> parts = plan.exempt < 0 ? std::vector<int>{plan.nqte, plan.sog}
                                                               : std::vector<int>{plan.exempt, plan.nqte, plan.sog};
                const std::vector<const char*>& into = early ? plan.early : plan.later;
                // Pairs total and amount by index. For an early CSOP row the exempt amount goes to
                // 337, NQTE to 338 and SOG to 339; an early ESOP row has no exempt part and feeds
                // 304 and 305.
                for (size_t i = 0; i < into.size(); ++i)
                    units[QLatin1String(into[i])] += amount(parts[i]);
                if (QLatin1String(plan.name) == QLatin1String("NSOP")) {
                    g += amount(plan.sog);
                    q += amount(plan.nqte);
                }
            }
            // Builds the totals in the order of their lines: the early ones, then 601 for CSOP,
            // the later ones, and for CSOP 602 to 604. For CSOP this gives 337, 338, 339, 601,
            // 356, 357, 358, 602, 603, 604.
            std::vector<const char*> totals = plan.early;
            const bool csop = QLatin1String(plan.name) == QLatin1String("CSOP");
            if (csop)
                totals.push_back("601");
            totals.insert(totals.end(), plan.later.begin(), plan.later.end());
            if (csop)
                totals.insert(totals.end(), {"602", "603", "604"});
            if (csop) {
                // The totals over several plans: 601 takes the early SOG sums, 603 the early NQTE
                // sums, 602 and 604 the later SOG and NQTE sums. At this point g and q are still
                // 0, since the NSOP rows come after this section.
                units[QStringLiteral("601")] = units.value(QStringLiteral("305")) + units.value(QStringLiteral("319")) + units.value(QStringLiteral("339"));
                units[QStringLiteral("602")] = units.value(QStringLiteral("352")) + units.value(QStringLiteral("355")) + units.value(QStringLiteral("358")) + g;
                units[QStringLiteral("603")] = units.value(QStringLiteral("304")) + units.value(QStringLiteral("318")) + units.value(QStringLiteral("338"));
                units[QStringLiteral("604")] = units.value(QStringLiteral("351")) + units.value(QStringLiteral("354")) + units.value(QStringLiteral("357")) + q;
            }
            for (const char* t : totals) {
                const int line = at + 1;
                const auto f = matchAll({total(t)});
                if (!f)
                    return;
                if (f->empty())
                    continue;
                const qint64 got = CentsOf(f->front());
                cents[QLatin1String(t)] = got;
                // G and Q come from the NSOP rows, which follow: 602 and 604 are checked after them.
                const bool later = QLatin1String(t) == QLatin1String("602") || QLatin1String(t) == QLatin1String("604");
                // The rows are added in ten-thousandths and rounded once, so the written total
                // must be the rounded sum and not the sum of rounded rows. 602 and 604 are left
                // for later, with their line number stored under a key such as "line602".
                if (!later && got != ToCents(units.value(QLatin1String(t))))
                    check.Problem(line, 9, QStringLiteral("MOA %1: total %2, but its rows give %3").arg(QLatin1String(t)).arg(got).arg(ToCents(units.value(QLatin1String(t)))));
                if (later)
                    cents[QStringLiteral("line") + QLatin1String(t)] = line;
            }
        }
        // With the NSOP rows read, their sums complete 602 and 604. This has to come before the
        // comparison below and before the units are stored for the trailer.
        units[QStringLiteral("602")] += g;
        units[QStringLiteral("604")] += q;
        for (const char* t : {"602", "604"}) {
            const qint64 want = ToCents(units.value(QLatin1String(t)));
            // A total whose line was refused is not in `cents` and is left out here, as it already
            // has its own problem.
            if (cents.contains(QLatin1String(t)) && cents.value(QLatin1String(t)) != want)
                check.Problem(static_cast<int>(cents.value(QStringLiteral("line") + QLatin1String(t))), 9,
                              QStringLiteral("MOA %1: total %2, but its rows give %3").arg(QLatin1String(t)).arg(cents.value(QLatin1String(t))).arg(want));
        }
        computed.push_back(units);
    }

    // The trailer: the count and each total the sum of its employee totals (710 of the non-negative 304s).
    static const char* const sources[] = {"304", "305", "317", "318", "319", "337", "338", "339", "601", "351", "352", "353",
                                          "354", "355", "356", "357", "358", "602", "603", "604", "346", "347", "348"};
    Layout trailer = {Seg("RFF AWW2", {Lit("RFF  AWW2     ")}), Seg("RFF AWX", {Lit("RFF  AWX"), Whole(6)})};
    // Trailer amount 710 + i is the sum over the employees of sources[i], so 710 belongs to 304,
    // 718 to 601 and 732 to 348. The table and this loop must keep the same 23 entries in the same
    // order.
    for (int i = 0; i < 23; ++i) {
        const QByteArray q = QByteArray::number(710 + i);
        trailer.push_back(Seg(qPrintable(QStringLiteral("MOA %1").arg(710 + i)), {Lit("MOA  " + q), Cents(15)}));
    }
    const int first = at + 1;
    const auto t = matchAll(trailer);
    // One refused trailer line leaves no fields for the rest, so neither the count nor any total
    // is compared then.
    if (!t || t->empty())
        return;
    if (WholeOf(t->at(1)) != static_cast<qint64>(groupLines.size()))
        check.Problem(first + 1, 9, QStringLiteral("RFF AWX: count %1, but %2 employees").arg(WholeOf(t->at(1))).arg(groupLines.size()));
    for (int i = 0; i < 23; ++i) {
        qint64 sum = 0;
        for (const QMap<QString, qint64>& units : computed) {
            const qint64 v = units.value(QLatin1String(sources[i]));
            // The unrounded sums of the employees are added and rounded once: two employees with
            // 0.005 each are 50 + 50 = 100 units, so the trailer must show 0.01, although each
            // employee's own total shows 0.01. For the first total, employees with a negative sum
            // are left out.
            if (i != 0 || v >= 0)
                sum += v;
        }
        const qint64 got = CentsOf(t->at(2 + i));
        if (got != ToCents(sum))
            check.Problem(first + 2 + i, 9, QStringLiteral("MOA %1: total %2, but the employees give %3").arg(710 + i).arg(got).arg(ToCents(sum)));
    }
    if (at != lines.size() - 1)
        check.Problem(at + 1, 0, QStringLiteral("expected \"RES  ZZ\" after the trailer"));
}

} // namespace

QString IraslineProblem::toString() const
{
    return QStringLiteral("%1 line %2 position %3: %4").arg(file).arg(line).arg(position).arg(reason);
}

void PrintTo(const IraslineProblem& problem, std::ostream* os) { *os << problem.toString().toStdString(); }

QString DescribeIraslineProblems(const std::vector<IraslineProblem>& problems)
{
    QStringList lines;
    for (const IraslineProblem& p : problems)
        lines << p.toString();
    return lines.join(QLatin1Char('\n'));
}

std::vector<IraslineProblem> CheckIraslineFile(IraslineKind kind, const QByteArray& content, const QString& fileName)
{
    std::vector<IraslineProblem> problems;
    Checker check(fileName, problems);

    QStringList lines;
    int start = 0;
    int lineNo = 1;
    // A final LF does not start another line, so a well-formed file gives no empty line at the
    // end. Content after the last LF becomes a line of its own and is reported for its missing
    // line end.
    while (start < content.size()) {
        const int lf = content.indexOf('\n', start);
        const int end = lf < 0 ? static_cast<int>(content.size()) : lf;
        QByteArray raw = content.mid(start, end - start);
        if (lf < 0 || !raw.endsWith('\r'))
            check.Problem(lineNo, 0, QStringLiteral("the line does not end with CR LF"));
        // Takes off one CR, so the text matched later has the length the layouts expect. A CR
        // anywhere else stays in and is reported as a control byte.
        if (raw.endsWith('\r'))
            raw.chop(1);
        for (int i = 0; i < raw.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(raw[i]);
            if (c >= 'a' && c <= 'z')
                check.Problem(lineNo, i + 1, QStringLiteral("lower-case letter \"%1\"").arg(QLatin1Char(static_cast<char>(c))));
            else if (c < 0x20 || c == 0x7F)
                check.Problem(lineNo, i + 1, QStringLiteral("control byte %1").arg(c));
        }
        // Latin-1 turns each byte into one character, so the positions reported later are byte
        // positions in the line. Bytes above 127 are not reported by the loop above.
        lines << QString::fromLatin1(raw);
        start = end + 1;
        ++lineNo;
    }
    if (lines.isEmpty()) {
        check.Problem(0, 0, QStringLiteral("the file is empty"));
        return problems;
    }

    const Layout header = Header(kind);
    int at = 0;
    // Stays true unless the header line with the letter A matched, so a file with a damaged batch
    // line is held to the stricter rule that refuses signed amounts.
    bool original = true;
    for (const Segment& s : header) {
        if (at >= lines.size()) {
            check.Problem(at + 1, 0, s.name + QStringLiteral(": missing"));
            return problems;
        }
        const auto values = check.Match(s, lines[at], at + 1, original);
        if (values && (s.name == QLatin1String("RFF AWZ") || s.name == QLatin1String("RFF AWL")) && values->value(1) == QLatin1String("A"))
            original = false;
        // Moves on after a refused line too, so one wrong header line does not push the others out
        // of step. A line left out of the header, in contrast, shifts everything behind it.
        ++at;
    }
    if (lines.last() != QLatin1String("RES  ZZ"))
        check.Problem(static_cast<int>(lines.size()), 0, QStringLiteral("the file does not end with \"RES  ZZ\""));
    if (kind == IraslineKind::Ir8s) {
        CheckGroups(check, Ir8sDetail(), lines, at, original, [&](const std::vector<QStringList>& f, int first) {
            // Each month is 7 segments from the 9th; TTL follows December.
            for (int c = 0; c < 6; ++c) {
                qint64 months = 0;
                // Adds one of the six amounts over the twelve months. JAN's LIN line is at index 8
                // and its amounts at 9 to 14; TTL is block 12, so its LIN line is at 92 and its
                // first amount at 93. A refused TTL line is not compared, while a refused month
                // counts as 0.
                for (int m = 0; m < 12; ++m)
                    months += WholeOf(f[8 + m * 7 + 1 + c]);
                const qint64 total = WholeOf(f[8 + 12 * 7 + 1 + c]);
                if (!f[8 + 12 * 7 + 1 + c].isEmpty() && total != months)
                    check.Problem(first + 8 + 12 * 7 + 1 + c + 1, 9,
                                  QStringLiteral("TTL: total %1, but the months sum to %2").arg(total).arg(months));
            }
        });
        return problems;
    }
    if (kind == IraslineKind::App8a) {
        CheckGroups(check, App8aDetail(), lines, at, original, [&](const std::vector<QStringList>& f, int first) {
            // MOA 500 is the 6th segment.
            const auto moa = [&](int q) { return CentsOf(f[5 + q - 500]); };
            const auto line = [&](int q) { return first + 5 + q - 500 + 1; };
            if (moa(509) != moa(506) + moa(507) + moa(508))
                check.Problem(line(509), 9, QStringLiteral("MOA 509 is not 506 + 507 + 508"));
            if (moa(512) != moa(510) - moa(511))
                check.Problem(line(512), 9, QStringLiteral("MOA 512 is not 510 - 511"));
        });
        return problems;
    }
    if (kind == IraslineKind::App8b) {
        // An empty file is the duplicate check's; anything else is a whole message.
        CheckApp8bBody(check, lines, at, original);
        return problems;
    }
    if (kind != IraslineKind::Ir8a && kind != IraslineKind::Ir8aSupplement)
        return problems;

    const bool supplement = kind == IraslineKind::Ir8aSupplement;
    const Layout detail = Detail(supplement);
    // Column sums of the details, by MOA qualifier.
    QMap<QString, qint64> sums;
    int details = 0;
    while (at < lines.size() && lines[at].startsWith(QLatin1String("LIN  "))) {
        ++details;
        QMap<QString, qint64> moa;
        for (const Segment& s : detail) {
            if (at >= lines.size() || lines[at] == QLatin1String("RES  ZZ")) {
                check.Problem(at + 1, 0, s.name + QStringLiteral(": missing"));
                return problems;
            }
            const auto values = check.Match(s, lines[at], at + 1, original);
            if (values && s.name == QLatin1String("LIN") && WholeOf(*values) != details)
                check.Problem(at + 1, 6, QStringLiteral("LIN: sequence %1, expected %2").arg(WholeOf(*values)).arg(details));
            if (values && s.name.startsWith(QLatin1String("MOA"))) {
                const QString q = s.name.mid(4);
                // Takes the part before the point. The columns compared below are among the
                // amounts the table marks as whole, so no cents are lost in a comparison.
                const qint64 v = values->value(1).trimmed().section(QLatin1Char('.'), 0, 0).toLongLong();
                moa[q] = v;
                sums[q] += v;
            }
            ++at;
        }
        // After a full detail `at` is 58 lines past its first line, so at - 58 is that line's
        // 0-based index, and adding 19 gives the 1-based number of MOA 128, the 19th segment.
        const int line128 = at - 58 + 19;
        const qint64 parts = moa.value(QStringLiteral("776")) + moa.value(QStringLiteral("369")) +
                             moa.value(QStringLiteral("275")) + moa.value(QStringLiteral("340"));
        if (moa.value(QStringLiteral("128")) != parts)
            check.Problem(line128, 9, QStringLiteral("MOA 128: %1 is not 776 + 369 + 275 + 340 = %2")
                                          .arg(moa.value(QStringLiteral("128")))
                                          .arg(parts));
    }

    const Layout trailer = Trailer();
    // The entry at index i is the detail column that trailer amount 353 + i must add up to: 353 is
    // the sum of the 128 lines, 354 of the 776 lines, 364 of the 372 lines.
    static const char* const columns[] = {"128", "776", "369", "340", "275", "367", "368", "67", "366", "370", "371", "372"};
    QMap<QString, qint64> totals;
    for (const Segment& s : trailer) {
        if (at >= lines.size() || lines[at] == QLatin1String("RES  ZZ")) {
            check.Problem(at + 1, 0, s.name + QStringLiteral(": missing"));
            return problems;
        }
        const auto values = check.Match(s, lines[at], at + 1, original);
        if (values && s.name == QLatin1String("RFF AWY") && WholeOf(*values) != details)
            check.Problem(at + 1, 9, QStringLiteral("RFF AWY: count %1, but %2 details").arg(WholeOf(*values)).arg(details));
        if (values && s.name.startsWith(QLatin1String("MOA"))) {
            const int index = s.name.mid(4).toInt() - 353;
            const qint64 expected = sums.value(QLatin1String(columns[index]));
            totals[s.name.mid(4)] = WholeOf(*values);
            if (WholeOf(*values) != expected)
                check.Problem(at + 1, 9, QStringLiteral("%1: total %2, but the MOA %3 column sums to %4")
                                             .arg(s.name)
                                             .arg(WholeOf(*values))
                                             .arg(QLatin1String(columns[index]))
                                             .arg(expected));
        }
        ++at;
    }
    // In the supplement the total of 128 must equal the total of 369 as well. The trailer ends
    // with its twelve amounts and `at` stands behind them, so at - 12 + 1 is the line of MOA 353.
    if (supplement && totals.value(QStringLiteral("353")) != totals.value(QStringLiteral("355")))
        check.Problem(at - 12 + 1, 9, QStringLiteral("MOA 353 differs from MOA 355"));
    if (at != lines.size() - 1)
        check.Problem(at + 1, 0, QStringLiteral("expected \"RES  ZZ\" after the trailer"));
    return problems;
}

} // namespace testing_support
