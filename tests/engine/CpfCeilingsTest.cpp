/*
 * Checks the wage ceilings that GetCeiling returns for a kind and a yyyymm period, and the monthly
 * cap that CapOrdinaryWage builds on them. A result carries either a value or an error text, so
 * the tests look at both sides. The history is a table of periods on either side of each change,
 * and a leaver's two dates can override the annual OWAW figure for late 2011. The tests share no
 * state and need no database.
 */
#include "engine/CpfCeilings.h"

#include "CurrencyPrinter.h"

#include <gtest/gtest.h>

namespace {

// The conversion result is dereferenced unchecked, so use only figures that fit a currency amount.
Currency dollars(double d) { return *Currency::fromDouble(d); }

// One expected ceiling: the kind as the exact text GetCeiling matches, the period as yyyymm, and
// an amount that is a percentage for PERCENT.
struct CeilingCase {
    const char* kind;
    const char* period;
    double expected;
};

// Every line of each kind's history, at the periods where one line hands over to the next.
const CeilingCase kCeilings[] = {
    {"OWLIMIT", "202212", 6000}, {"OWLIMIT", "202201", 6000}, {"OWLIMIT", "201601", 6000},
    {"OWLIMIT", "201512", 5000}, {"OWLIMIT", "201109", 5000}, {"OWLIMIT", "201108", 4500},
    {"OWLIMIT", "200601", 4500}, {"OWLIMIT", "200512", 5000}, {"OWLIMIT", "200501", 5000},
    {"OWLIMIT", "200412", 5500}, {"OWLIMIT", "200401", 5500}, {"OWLIMIT", "200312", 6000},
    {"OWLIMIT", "199901", 6000},
    {"OWAW", "202212", 102000}, {"OWAW", "201601", 102000}, {"OWAW", "201512", 85000},
    {"OWAW", "201201", 85000}, {"OWAW", "201112", 79333}, {"OWAW", "201109", 79333},
    {"OWAW", "201108", 76500}, {"OWAW", "200601", 76500}, {"OWAW", "200512", 85000},
    {"OWAW", "200501", 85000}, {"OWAW", "200412", 93500}, {"OWAW", "200401", 93500},
    {"OWAW", "200312", 100000},
    {"OW", "202212", 72000}, {"OW", "201601", 72000}, {"OW", "201512", 54000},
    {"OW", "200601", 54000}, {"OW", "200512", 60000}, {"OW", "200501", 60000},
    {"OW", "200412", 66000}, {"OW", "200401", 66000}, {"OW", "200312", 72000},
    {"PERCENT", "200312", 40}, {"PERCENT", "200401", 33}, {"PERCENT", "200412", 33},
    {"PERCENT", "200501", 30}, {"PERCENT", "200601", 30}, {"PERCENT", "201601", 30},
    {"PERCENT", "202212", 30},
};

TEST(CpfCeilings, GiveTheLimitOfEveryPeriodOfTheHistory)
{
    for (const CeilingCase& c : kCeilings) {
        const CeilingResult r = GetCeiling(QString::fromLatin1(c.kind), QString::fromLatin1(c.period));
        // Stops here if there is no value, since the next check dereferences it.
        ASSERT_TRUE(r.value.has_value()) << c.kind << " " << c.period;
        EXPECT_EQ(*r.value, dollars(c.expected)) << c.kind << " " << c.period;
        EXPECT_TRUE(r.error.isEmpty());
    }
}

// A default-constructed date stands for a missing one: not terminated, or no last payment known.
struct LeaverCase {
    QDate termination;
    QDate lastPayment;
    const char* period;
    double expected;
};

// With both dates set and the last payment before September 2011, the periods 201109 to 201112
// keep 76500 instead of 79333. August gives 76500 in any case, and 2012 gives 85000 whatever the
// dates.
TEST(CpfCeilings, LeaverBeforeSeptember2011KeepsTheOldAnnualCeilingForLate2011)
{
    // The last day of August and the first of September sit on either side of the cut-off, so a
    // comparison that is off by one day shows up.
    const QDate aug(2011, 8, 31), sep(2011, 9, 1), term(2011, 8, 15);
    const LeaverCase cases[] = {
        {term, aug, "201112", 76500},
        {term, aug, "201109", 76500},
        {term, {}, "201112", 79333},        // no last payment date
        {{}, aug, "201112", 79333},         // not terminated
        {term, sep, "201112", 79333},       // last paid in September
        {term, aug, "201201", 85000},       // the rule ends with 2011
        {term, aug, "201108", 76500},
        {term, QDate(2010, 3, 31), "201110", 76500},
    };
    for (const LeaverCase& c : cases) {
        const CeilingResult r = GetCeiling(QStringLiteral("OWAW"), QString::fromLatin1(c.period), {c.termination, c.lastPayment});
        ASSERT_TRUE(r.value.has_value());
        EXPECT_EQ(*r.value, dollars(c.expected)) << c.period << " " << c.lastPayment.toString().toStdString();
    }
}

TEST(CpfCeilings, UnknownKindIsAnErrorNamingTheKind)
{
    // Wrong case, an empty text, a trailing space and a partial name all fail: the kind is neither
    // trimmed nor case-folded.
    for (const char* kind : {"owlimit", "", "OWAW ", "AW"}) {
        const CeilingResult r = GetCeiling(QString::fromLatin1(kind), QStringLiteral("202201"));
        EXPECT_FALSE(r.value.has_value()) << kind;
        EXPECT_EQ(r.error, QStringLiteral("Invalid Parameter : ") + QString::fromLatin1(kind));
    }
}

// The cap only lowers a wage. In 201108 a wage of 4600 is cut to 4500, but in 201109 the ceiling
// is 5000 and it passes unchanged. Negative and zero wages come back as they are.
TEST(CpfCeilings, CapOrdinaryWageUsesThePeriodsMonthlyCeiling)
{
    const struct {
        const char* period;
        double wage;
        double expected;
    } cases[] = {
        {"202206", 6000.01, 6000}, {"202206", 25000, 6000}, {"202206", 6000, 6000},
        {"202206", 5999.99, 5999.99}, {"202206", -700, -700}, {"202206", 0, 0},
        {"201108", 4600, 4500}, {"201109", 4600, 4600}, {"200412", 5600, 5500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapOrdinaryWage(QString::fromLatin1(c.period), dollars(c.wage)), dollars(c.expected)) << c.period << " " << c.wage;
}

}  // namespace
