/*
 * Checks the tax line rules as tables and single cases on plain values, without a database. The
 * small rules come first: they turn a line code, gratuity line, benefit field or fund amount into
 * a total or a column change. MapAllowanceItem then combines them for one pay item and returns the
 * effects as data, so the tests compare its columns, flags, messages and totals directly. Context
 * and Item build a small valid input, and a test alters just the fields it is about. The last test
 * covers the setup check, which turns a list of used pay codes into messages.
 */
#include "engine/TaxLineRules.h"
#include "engine/TaxLineSetupCheck.h"

#include "CurrencyPrinter.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands outside the unnamed
// namespace below, where that lookup would not see it. A failed comparison then prints text such
// as "FUNDAMT += 3.0000" instead of raw bytes.
inline void PrintTo(const ColumnChange& c, std::ostream* os)
{
    *os << c.column.toStdString() << (c.op == ColumnOp::Set ? " := " : " += ") << c.amount.toString(4).toStdString();
}

namespace {

// Dereferences the parse result without a check, so the argument must be a literal that parses as
// an amount.
Currency Amount(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// Add stands for raising the column by the amount, Set for replacing whatever it held.
ColumnChange Add(const char* column, const char* amount) { return {QString::fromLatin1(column), ColumnOp::Add, Amount(amount)}; }
ColumnChange Set(const char* column, const char* amount) { return {QString::fromLatin1(column), ColumnOp::Set, Amount(amount)}; }

TEST(TaxLineRules, IntegerCodesGoToTheirTotalsAndSixSharesWithSixtyOne)
{
    // Codes 6 and 61 share one total. Code 10 has none on this integer route, although LineTotal
    // has a Line10 member; the text route in the next test does reach it.
    const struct {
        int code;
        std::optional<LineTotal> total;
    } cases[] = {
        {1, LineTotal::Line1},   {2, LineTotal::Line2},        {3, LineTotal::Line3},   {4, LineTotal::Line4},
        {5, LineTotal::Line5},   {6, LineTotal::Line6And61},   {61, LineTotal::Line6And61},
        {62, LineTotal::Line62}, {63, LineTotal::Line63},      {7, LineTotal::Line7},   {8, LineTotal::Line8},
        {98, LineTotal::Line98}, {10, std::nullopt},           {0, std::nullopt},       {9, std::nullopt},
        {11, std::nullopt},      {12, std::nullopt},           {21, std::nullopt},      {71, std::nullopt},
        {99, std::nullopt},      {-1, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(IntegerTaxLineTotal(c.code), c.total) << "code " << c.code;

    TaxLineTotals totals;
    EXPECT_TRUE(totals.AddToTaxLine(6, Amount("10.25")));
    EXPECT_TRUE(totals.AddToTaxLine(61, Amount("5")));
    EXPECT_TRUE(totals.AddToTaxLine(98, Amount("-3")));
    // A code without a total is refused with false and its amount is dropped. Line10 therefore
    // ends at the 7 added by name, not at 107.
    EXPECT_FALSE(totals.AddToTaxLine(10, Amount("100")));
    totals.Add(LineTotal::Line10, Amount("7"));
    EXPECT_EQ(totals.Total(LineTotal::Line6And61), Amount("15.25"));
    EXPECT_EQ(totals.Total(LineTotal::Line98), Amount("-3"));
    EXPECT_EQ(totals.Total(LineTotal::Line10), Amount("7"));
    // A total that received nothing reads as zero, so callers need no check for presence.
    EXPECT_EQ(totals.Total(LineTotal::Line63), Currency());
    totals.Clear();
    EXPECT_EQ(totals.Total(LineTotal::Line6And61), Currency());
}

// The text route is not the integer route spelled as text. Integer 6 goes to Line6And61 but text
// "6" goes to Line63, and integers 7 and 8 have totals while "7" is a gratuity and "8" is invalid.
// Swapping one route for the other would move money between lines.
TEST(TaxLineRules, AllowanceLinesDispatchByTheirText)
{
    const struct {
        const char* line;
        AllowanceAction action;
        LineTotal total;
        const char* column;
    } cases[] = {
        {"1", AllowanceAction::LineTotal, LineTotal::Line1, ""},
        {"3", AllowanceAction::RecordColumn, LineTotal::Line1, "DIRECTORFEE"},
        {"4", AllowanceAction::RecordColumn, LineTotal::Line1, "COMMISSIONAMT"},
        {"5", AllowanceAction::RecordColumn, LineTotal::Line1, "PENSIONAMT"},
        {"61", AllowanceAction::LineTotal, LineTotal::Line6And61, ""},
        {"62", AllowanceAction::LineTotal, LineTotal::Line62, ""},
        {"6", AllowanceAction::LineTotal, LineTotal::Line63, ""},  // other allowance, not transport
        {"98", AllowanceAction::LineTotal, LineTotal::Line98, ""},
        {"71", AllowanceAction::Gratuity, LineTotal::Line1, ""},
        {"7", AllowanceAction::Gratuity, LineTotal::Line1, ""},
        {"79", AllowanceAction::Gratuity, LineTotal::Line1, ""},
        {"9", AllowanceAction::FundPaidByEmployer, LineTotal::Line1, ""},
        {"8", AllowanceAction::InvalidLine8, LineTotal::Line1, ""},
        {"11", AllowanceAction::RecordColumn, LineTotal::Line1, "PROFIT"},
        {"12", AllowanceAction::Benefit, LineTotal::Line1, ""},
        {"10", AllowanceAction::LineTotal, LineTotal::Line10, ""},
        {"0", AllowanceAction::Nothing, LineTotal::Line1, ""},
        {"2", AllowanceAction::Nothing, LineTotal::Line1, ""},
        {"41", AllowanceAction::Nothing, LineTotal::Line1, ""},
        {"63", AllowanceAction::Nothing, LineTotal::Line1, ""},
        {"99", AllowanceAction::Nothing, LineTotal::Line1, ""},
        {"", AllowanceAction::Nothing, LineTotal::Line1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const AllowanceDispatch d = DispatchAllowanceLine(QString::fromLatin1(c.line));
        EXPECT_EQ(d.action, c.action);
        // Line1 is just a filler in the rows with another action, since total has a meaning only
        // for AllowanceAction::LineTotal. The column is compared in every row, so the actions
        // other than RecordColumn must leave it empty.
        if (c.action == AllowanceAction::LineTotal) {
            EXPECT_EQ(d.total, c.total);
        }
        EXPECT_EQ(d.column, QString::fromLatin1(c.column));
    }
}

// The dispatch above sends "7" and "79" to the gratuity action as well, so this rule must cope
// with lines that have no column. Those give an empty column and both flags false. "710" shows
// that the whole text is matched, not its first two characters.
TEST(TaxLineRules, GratuityLinesChooseTheirColumn)
{
    const struct {
        const char* line;
        const char* column;
        bool toGratuityAmount;
        bool retrenchment;
    } cases[] = {
        {"71", "GRATUITY1", true, false}, {"72", "GRATUITY2", false, true}, {"73", "GRATUITY3", true, false},
        {"74", "GRATUITY4", true, false}, {"75", "GRATUITY5", true, false}, {"7", "", false, false},
        {"76", "", false, false},         {"710", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const GratuityTarget t = GratuityRule(QString::fromLatin1(c.line));
        EXPECT_EQ(t.column, QString::fromLatin1(c.column));
        EXPECT_EQ(t.addsToGratuityAmount, c.toGratuityAmount);
        EXPECT_EQ(t.marksRetrenchment, c.retrenchment);
    }
}

TEST(TaxLineRules, BenefitsAddReplaceOrEndAtZeroOnAnAmendment)
{
    // Batch "O" writes the amount and batch "A" sets the column to zero. In "O", CAR_BENEFIT
    // accumulates while DRIVER and HOME_LEAVE_PASSAGE replace. The overwrite switch redirects home
    // leave to COST_OF_HOME in batch "O" but has no effect in "A", and without the home leave
    // columns nothing is written even when the switch is on.
    const struct {
        const char* field;
        const char* batch;
        bool homeLeaveColumns;
        bool overwriteHomeLeave;
        std::optional<ColumnChange> expected;
    } cases[] = {
        {"CAR_BENEFIT", "O", true, false, Add("CAR_BENEFIT", "120.50")},
        {"DRIVER", "O", true, false, Set("DRIVER", "120.50")},
        {"HOME_LEAVE_PASSAGE", "O", true, false, Set("HOME_LEAVE_PASSAGE", "120.50")},
        {"HOME_LEAVE_PASSAGE", "O", true, true, Set("COST_OF_HOME", "120.50")},
        {"HOME_LEAVE_PASSAGE", "A", true, true, Set("HOME_LEAVE_PASSAGE", "0")},
        {"HOME_LEAVE_PASSAGE", "O", false, true, std::nullopt},
        {"CAR_BENEFIT", "A", true, false, Set("CAR_BENEFIT", "0")},
        {"DRIVER", "A", true, false, Set("DRIVER", "0")},
        {"", "O", true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " batch " + c.batch);
        BenefitSetup setup;
        setup.batch = QString::fromLatin1(c.batch);
        setup.homeLeaveColumnsExist = c.homeLeaveColumns;
        setup.overwriteHomeLeave = c.overwriteHomeLeave;
        // The same 120.50 goes into each row, so the zeros expected for batch "A" show that the
        // amount is discarded there. An empty field name gives no change at all.
        EXPECT_EQ(BenefitRule(QString::fromLatin1(c.field), Amount("120.50"), setup), c.expected);
    }
}

TEST(TaxLineRules, CommunityFundsRoundUpToWholeDollars)
{
    // Rounding goes towards positive infinity, not away from zero: 2.40 becomes 3 but -2.50
    // becomes -2. The smallest fraction counts, so 0.0001 becomes 1, while a whole amount stays as
    // it is. Passing true turns the rounding off.
    EXPECT_EQ(RoundFundUp(Amount("2.40"), false), Amount("3"));
    EXPECT_EQ(RoundFundUp(Amount("2.40"), true), Amount("2.40"));
    EXPECT_EQ(RoundFundUp(Amount("3"), false), Amount("3"));
    EXPECT_EQ(RoundFundUp(Amount("-2.50"), false), Amount("-2"));
    EXPECT_EQ(RoundFundUp(Amount("0.0001"), false), Amount("1"));
    EXPECT_EQ(CommunityFundFlagColumn(QStringLiteral("SINDA")), QStringLiteral("ISSINDA"));
    EXPECT_EQ(CommunityFundFlagColumn(QStringLiteral("MOSQ")), QStringLiteral("ISMOSQ"));
    // The match is case sensitive: "CDAC" gets its flag in the fund test below, but "cdac" yields
    // an empty name, just as a code that is no community fund does.
    EXPECT_EQ(CommunityFundFlagColumn(QStringLiteral("cdac")), QString());
    EXPECT_EQ(CommunityFundFlagColumn(QStringLiteral("NSP")), QString());
}

// The baseline for MapAllowanceItem: batch "O", so benefits are written rather than zeroed, home
// leave columns present, and NSP as the first NSP code. The second NSP code and the MOSQ fund row
// stay unset, and tests that need them fill them in.
AllowanceContext Context()
{
    AllowanceContext c;
    c.empNo = QStringLiteral("E001");
    c.nsp1 = QStringLiteral("NSP");
    c.benefit.batch = QStringLiteral("O");
    c.benefit.homeLeaveColumnsExist = true;
    return c;
}

// The struct takes the benefit field before the amount, while this helper takes it last so that it
// can default to empty. The trailing false is the medical flag.
AllowanceItem Item(const char* code, const char* line, const char* amount, const char* benefitField = "")
{
    return {QString::fromLatin1(code), QString::fromLatin1(line), QString::fromLatin1(benefitField), Amount(amount), false};
}

TEST(TaxLineRules, FundItemsRaiseTheFundColumnsAndSetTheirFlag)
{
    AllowanceContext plain = Context();
    AllowanceContext noRound = Context();
    noRound.noRoundFund = true;

    // Fund items arrive as negative deductions and are recorded as positive amounts, -50 becoming
    // 50. The code "OF" raises a second column but sets no flag.
    AllowanceEffects e = MapAllowanceItem(Item("OF", "99", "-50"), plain);
    EXPECT_EQ(e.record, (QList<ColumnChange>{Add("FUNDAMT", "50"), Add("OTHER_FUND", "50")}));
    EXPECT_TRUE(e.recordFlags.isEmpty());
    EXPECT_TRUE(e.logItem);

    // The sign is turned before rounding: -2.40 becomes 2.40 and then 3. Rounding first would give
    // -2 and so record 2.
    e = MapAllowanceItem(Item("CDAC", "0", "-2.40"), plain);
    EXPECT_EQ(e.record, QList<ColumnChange>{Add("FUNDAMT", "3")});
    EXPECT_EQ(e.recordFlags, QStringList{QStringLiteral("ISCDAC")});
    EXPECT_EQ(MapAllowanceItem(Item("CDAC", "0", "-2.40"), noRound).record, QList<ColumnChange>{Add("FUNDAMT", "2.40")});

    // A zero amount still yields an Add of 0 but sets no flag, so the flag tells of an actual
    // contribution.
    e = MapAllowanceItem(Item("EUCF", "0", "0"), plain);
    EXPECT_EQ(e.record, QList<ColumnChange>{Add("FUNDAMT", "0")});
    EXPECT_TRUE(e.recordFlags.isEmpty());

    // The amounts come from the fund row and not from the item. The two parts are rounded
    // separately: 1.20 becomes 2 for MOSQ and 3.50 becomes 4 for FUNDAMT, 6 in all, whereas
    // rounding the item's 4.70 as a whole would give 5.
    plain.mosqFund = MosqFund{Amount("1.20"), Amount("3.50")};
    e = MapAllowanceItem(Item("MOSQ", "0", "-4.70"), plain);
    EXPECT_EQ(e.record, (QList<ColumnChange>{Add("FUNDAMT", "4"), Add("MOSQ", "2")}));
    EXPECT_EQ(e.recordFlags, QStringList{QStringLiteral("ISMOSQ")});
    EXPECT_TRUE(e.messages.isEmpty());
    noRound.mosqFund = plain.mosqFund;
    EXPECT_EQ(MapAllowanceItem(Item("MOSQ", "0", "-4.70"), noRound).record,
              (QList<ColumnChange>{Add("FUNDAMT", "3.50"), Add("MOSQ", "1.20")}));
}

// Context() carries no fund row, so there are no parts to add. The flag is still set, and the
// message does not cancel the edit, unlike the one for an undefined tax line.
TEST(TaxLineRules, AMosqItemWithoutItsFundRowAddsNothingButStillSetsTheFlag)
{
    const AllowanceEffects e = MapAllowanceItem(Item("MOSQ", "0", "-4.70"), Context());
    EXPECT_TRUE(e.record.isEmpty());
    EXPECT_EQ(e.recordFlags, QStringList{QStringLiteral("ISMOSQ")});
    EXPECT_EQ(e.messages, QStringList{QStringLiteral(
                              "Employee # E001 Unable to locate MENDAKI/MOSQ Fund. Please generate MENDAKI/MOSQ Fund in "
                              "MOSQ Setup.")});
    EXPECT_FALSE(e.cancelEdit);
}

TEST(TaxLineRules, TheSupplementaryBonusLineDoesNothingElse)
{
    const AllowanceEffects e = MapAllowanceItem(Item("NSP", "21", "900"), Context());
    ASSERT_TRUE(e.supplementaryBonus.has_value());
    EXPECT_EQ(*e.supplementaryBonus, Amount("900"));
    EXPECT_FALSE(e.nspItem);
    EXPECT_TRUE(e.record.isEmpty());
    EXPECT_FALSE(e.logItem);
}

TEST(TaxLineRules, NspItemsAddToTheirColumnBesidesTheirLine)
{
    AllowanceContext c = Context();
    c.nsp2 = QStringLiteral("NSP2");
    AllowanceEffects e = MapAllowanceItem(Item("NSP2", "1", "300"), c);
    EXPECT_TRUE(e.nspItem);
    EXPECT_EQ(e.record, QList<ColumnChange>{Add("NSPAMT", "300")});
    EXPECT_EQ(e.lineTotal, LineTotal::Line1);

    // An unset NSP code must match nothing. With a bare comparison an item without a code would
    // equal the empty nsp2 and count as an NSP item.
    c.nsp2.clear();
    e = MapAllowanceItem(Item("", "0", "5"), c);
    EXPECT_FALSE(e.nspItem);
}

TEST(TaxLineRules, GratuityItemsReachTheirColumnsAndNegativesAreReported)
{
    AllowanceEffects e = MapAllowanceItem(Item("RETR", "72", "5000"), Context());
    EXPECT_EQ(e.record, QList<ColumnChange>{Add("GRATUITY2", "5000")});
    EXPECT_TRUE(e.markRetrenchment);
    EXPECT_TRUE(e.messages.isEmpty());

    // A negative gratuity is reported but not held back: -10 is added to both GRATUITY1 and
    // GRATUITYAMT, and the item is still logged.
    e = MapAllowanceItem(Item("GRAT", "71", "-10"), Context());
    EXPECT_EQ(e.messages, QStringList{QStringLiteral("Employee#E001 PAYITEM GRAT Invalid negative amount!")});
    EXPECT_EQ(e.record, (QList<ColumnChange>{Add("GRATUITY1", "-10"), Add("GRATUITYAMT", "-10")}));
    EXPECT_FALSE(e.markRetrenchment);
    EXPECT_TRUE(e.logItem);
}

TEST(TaxLineRules, LineEightIsReportedAndAddsNothing)
{
    // The item is dropped with a message, but cancelEdit stays false, so the effects do not ask
    // for the edit to be given up.
    const AllowanceEffects e = MapAllowanceItem(Item("X8", "8", "10"), Context());
    EXPECT_EQ(e.messages, QStringList{QStringLiteral("Invalid Taxline=8. Employee#E001")});
    EXPECT_TRUE(e.record.isEmpty());
    EXPECT_FALSE(e.lineTotal.has_value());
    EXPECT_FALSE(e.cancelEdit);
}

TEST(TaxLineRules, OtherLinesOfAnItem)
{
    AllowanceEffects e = MapAllowanceItem(Item("OVS", "9", "250"), Context());
    EXPECT_EQ(e.fundPaidByEmployer, Amount("250"));
    EXPECT_TRUE(e.record.isEmpty());

    e = MapAllowanceItem(Item("MEAL", "6", "40"), Context());
    EXPECT_EQ(e.lineTotal, LineTotal::Line63);

    e = MapAllowanceItem(Item("DIR", "3", "1000"), Context());
    EXPECT_EQ(e.record, QList<ColumnChange>{Add("DIRECTORFEE", "1000")});

    // DispatchAllowanceLine answers Nothing for an empty line, but here the empty line is an error
    // that cancels the edit. An unknown but filled line, such as the "99" of the fund test, brings
    // no message.
    e = MapAllowanceItem(Item("NEW", "", "15"), Context());
    EXPECT_EQ(e.messages, QStringList{QStringLiteral("Undefined Tax line# for Allowance/Deductions : NEW")});
    EXPECT_TRUE(e.cancelEdit);
    EXPECT_TRUE(e.logItem);
    EXPECT_FALSE(e.lineTotal.has_value());
}

TEST(TaxLineRules, BenefitItemsWriteTheAppendixRowUnlessTheyAreMedical)
{
    AllowanceEffects e = MapAllowanceItem(Item("CAR", "12", "600", "CAR_BENEFIT"), Context());
    EXPECT_EQ(e.appendix, QList<ColumnChange>{Add("CAR_BENEFIT", "600")});
    EXPECT_TRUE(e.logItem);

    // The medical item has a valid benefit field, so the empty appendix can only come from its
    // flag. It is also left out of the log.
    AllowanceItem medical = Item("MED", "12", "80", "CAR_BENEFIT");
    medical.medicalBenefit = true;
    e = MapAllowanceItem(medical, Context());
    EXPECT_TRUE(e.appendix.isEmpty());
    EXPECT_FALSE(e.logItem);

    // A benefit line without a field cannot be placed in any column, so it is reported and cancels
    // the edit.
    e = MapAllowanceItem(Item("BIK", "12", "80"), Context());
    EXPECT_EQ(e.messages, QStringList{QStringLiteral("Undefined Benefit Code for allw/ded BIK")});
    EXPECT_TRUE(e.cancelEdit);
    EXPECT_TRUE(e.appendix.isEmpty());
}

// A missing setup row (nullopt) and a blank line ("") are different cases. Overtime gives them
// different texts, shift and rest day report both alike, and an allowance is listed for a blank
// line but not for a missing row.
TEST(TaxLineSetupCheck, ListsEveryCodeWithoutALineOrBenefitColumn)
{
    // HOME_LEAVE_PASSAGE is absent from this list and HLP still passes, while BAD is reported for
    // NO_SUCH. The lower-case "car_benefit" passes too, so names are matched without regard to
    // case. MED needs no column because it is medical.
    const QStringList columns{QStringLiteral("CAR_BENEFIT"), QStringLiteral("DRIVER")};
    const auto line = [](const char* t) { return std::optional<QString>(QString::fromLatin1(t)); };
    const QList<UsedPayCode> used{
        {PayItemKind::Overtime, QStringLiteral("1"), line("1"), {}, false},
        {PayItemKind::Overtime, QStringLiteral("2"), std::nullopt, {}, false},
        {PayItemKind::Overtime, QStringLiteral("3"), line(""), {}, false},
        {PayItemKind::Shift, QStringLiteral("N"), std::nullopt, {}, false},
        {PayItemKind::Shift, QStringLiteral("M"), line(""), {}, false},
        {PayItemKind::Shift, QStringLiteral("D"), line("61"), {}, false},
        {PayItemKind::RestDay, QStringLiteral("R1"), line(""), {}, false},
        {PayItemKind::RestDay, QStringLiteral("R2"), std::nullopt, {}, false},
        {PayItemKind::RestDay, QStringLiteral("R3"), line("98"), {}, false},
        {PayItemKind::Allowance, QStringLiteral("NOSETUP"), std::nullopt, {}, false},
        {PayItemKind::Allowance, QStringLiteral("BLANK"), line(""), {}, false},
        {PayItemKind::Allowance, QStringLiteral("CAR"), line("12"), QStringLiteral("car_benefit"), false},
        {PayItemKind::Allowance, QStringLiteral("BIK"), line("12"), {}, false},
        {PayItemKind::Allowance, QStringLiteral("BAD"), line("12"), QStringLiteral("NO_SUCH"), false},
        {PayItemKind::Allowance, QStringLiteral("MED"), line("12"), {}, true},
        {PayItemKind::Allowance, QStringLiteral("HLP"), line("12"), QStringLiteral("HOME_LEAVE_PASSAGE"), false},
        {PayItemKind::Allowance, QStringLiteral("FEE"), line("3"), {}, false},
    };
    // The messages follow the order of the input and are not sorted by code: N comes before M in
    // both.
    EXPECT_EQ(CheckTaxLineSetup(used, columns),
              (QStringList{
                  QStringLiteral("Undefined Tax line# for OT type 1 : 2"),
                  QStringLiteral("Tax code  Undefined Tax line# for OT type  : 3"),
                  QStringLiteral("Undefined Tax line# for Shift status : N"),
                  QStringLiteral("Undefined Tax line# for Shift status : M"),
                  QStringLiteral("Undefined Tax line# for Restday type : R1"),
                  QStringLiteral("Undefined Tax line# for Restday type : R2"),
                  QStringLiteral("Undefined Tax line# for Allowance/Deductions : BLANK"),
                  QStringLiteral("Undefined Benefit Code for allw/ded BIK"),
                  QStringLiteral("Undefined Benefit Code for allw/ded BAD"),
              }));
    EXPECT_TRUE(CheckTaxLineSetup({}, columns).isEmpty());
}

}  // namespace
