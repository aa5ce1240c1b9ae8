/*
 * Checks, without a database, how a MOSQ deduction is divided into a MOSQ and a MENDAKI part and
 * how a year of deductions becomes one row per employee. SplitMosqDeduction takes a positive
 * amount and uses the band table of its period. BuildMosqSplit takes payroll rows, where a
 * deduction is negative, splits each one and adds the parts up. It also receives the existing
 * rows, so that those marked ADJUST are kept, and it returns new rows and messages, or an error if
 * a kept row does not add up.
 */
#include "engine/MosqSplit.h"

#include "CurrencyPrinter.h"

#include <gtest/gtest.h>

namespace {

Currency dollars(double d) { return *Currency::fromDouble(d); }

// In every case the two parts add up to the deduction. The period matters as much as the amount:
// 10.00 gives MOSQ 5.00 in 200806, 3.60 in 201506 and 5.00 in 202206.
struct SplitCase {
    const char* period;
    double deduction;
    double mosq;
    double mendaki;
};

// Each band at its threshold and one cent below, in every period's table.
const SplitCase kSplits[] = {
    {"200806", 10.00, 5.00, 5.00},   {"201506", 10.00, 3.60, 6.40},   {"202206", 10.00, 5.00, 5.00},
    {"200902", 11.00, 7.50, 3.50},   {"200902", 10.99, 5.00, 5.99},   {"200101", 8.50, 5.00, 3.50},
    {"200101", 8.49, 2.50, 5.99},    {"200101", 4.00, 2.50, 1.50},    {"200101", 3.99, 1.99, 2.00},
    {"200101", 3.00, 1.50, 1.50},    {"200101", 0.01, 0.00, 0.01},
    // Sub-cent deductions: half of 2.0099 is 1.00495, which rounds to 1.00, not through 1.0050 to 1.01.
    {"200101", 2.0099, 1.0099, 1.00}, {"201605", 3.4901, 1.7401, 1.75},
    {"200903", 16.00, 10.75, 5.25},  {"200903", 15.99, 8.00, 7.99},   {"201605", 12.50, 8.00, 4.50},
    {"201605", 12.49, 3.60, 8.89},   {"201605", 5.00, 3.60, 1.40},    {"201605", 4.99, 2.25, 2.74},
    {"201605", 3.50, 2.25, 1.25},    {"201605", 3.49, 1.74, 1.75},    {"200903", 40.00, 10.75, 29.25},
    {"201606", 26.00, 17.50, 8.50},  {"201606", 25.99, 16.00, 9.99},  {"202212", 24.00, 16.00, 8.00},
    {"202212", 23.99, 14.50, 9.49},  {"202212", 22.00, 14.50, 7.50},  {"202212", 21.99, 13.50, 8.49},
    {"202212", 19.50, 13.50, 6.00},  {"202212", 19.49, 11.00, 8.49},  {"202212", 15.00, 11.00, 4.00},
    {"202212", 14.99, 5.00, 9.99},   {"202212", 6.50, 5.00, 1.50},    {"202212", 6.49, 3.00, 3.49},
    {"202212", 4.50, 3.00, 1.50},    {"202212", 4.49, 1.75, 2.74},    {"202212", 1.75, 1.75, 0.00},
};

TEST(MosqSplit, EveryPeriodsBandsDivideTheDeduction)
{
    for (const SplitCase& c : kSplits) {
        const MosqSplitPart part = SplitMosqDeduction(QString::fromLatin1(c.period), dollars(c.deduction));
        EXPECT_EQ(part.mosq, dollars(c.mosq)) << c.period << " " << c.deduction;
        EXPECT_EQ(part.mendaki, dollars(c.mendaki)) << c.period << " " << c.deduction;
        // The flag stays false even at 1.75 in 202212, where the MOSQ part uses up the deduction
        // exactly; only a deduction below the part sets it.
        EXPECT_FALSE(part.cutToDeduction) << c.period << " " << c.deduction;
    }
}

TEST(MosqSplit, DeductionBelowTheMosqPartGoesWhollyToMosq)
{
    // Below 4.50 the latest table has a fixed MOSQ part of 1.75 instead of a half. A smaller
    // deduction cannot cover it, so MOSQ takes all of it, and bandPart keeps the 1.75 for the
    // message.
    for (double d : {1.00, 1.74, 0.01}) {
        const MosqSplitPart part = SplitMosqDeduction(QStringLiteral("202206"), dollars(d));
        EXPECT_EQ(part.mosq, dollars(d));
        EXPECT_EQ(part.mendaki, Currency());
        EXPECT_TRUE(part.cutToDeduction);
        EXPECT_EQ(part.bandPart, dollars(1.75));
    }
    // Zero is also less than 1.75 but must not be flagged, or months without a deduction would be
    // reported.
    const MosqSplitPart zero = SplitMosqDeduction(QStringLiteral("202206"), Currency());
    EXPECT_EQ(zero.mosq, Currency());
    EXPECT_FALSE(zero.cutToDeduction);
}

TEST(MosqSplit, BandTablesChangeAfterFebruary2009AndMay2016)
{
    // Addresses are compared, so the lookup must return a reference into the shared list and not a
    // copy. Each pair of periods is the last month of one table and the first of the next.
    EXPECT_EQ(&MosqBandTableFor(QStringLiteral("200902")), &MosqBandTables()[0]);
    EXPECT_EQ(&MosqBandTableFor(QStringLiteral("200903")), &MosqBandTables()[1]);
    EXPECT_EQ(&MosqBandTableFor(QStringLiteral("201605")), &MosqBandTables()[1]);
    EXPECT_EQ(&MosqBandTableFor(QStringLiteral("201606")), &MosqBandTables()[2]);
    EXPECT_EQ(MosqBandTables()[2].bands.size(), 7u);
}

// An absent amount stays distinct from 0: the first is reported as a message, the second is passed
// over silently.
MosqDeductionRow deduction(const char* emp, const char* period, std::optional<double> amount)
{
    return {QString::fromLatin1(emp), QString::fromLatin1(period), amount ? std::optional<Currency>(dollars(*amount)) : std::nullopt};
}

TEST(MosqSplitRebuild, TwelveMonthsOfOneEmployeeAddUpInOneRow)
{
    std::vector<MosqDeductionRow> rows;
    // One amount for each of the bands, then 1 below the smallest part, a refund of 5, a zero and
    // 30 above the top threshold. Deductions are negative here, as in payroll.
    const double amounts[] = {-26, -24, -22, -19.5, -15, -6.5, -4.5, -3, -1, 5, 0, -30};
    for (int m = 0; m < 12; ++m) {
        // The month is padded to two digits, giving 202201 to 202212. The byte array has a name so
        // that its data outlives the call that reads it.
        const QByteArray period = QStringLiteral("2022%1").arg(m + 1, 2, 10, QLatin1Char('0')).toLatin1();
        rows.push_back(deduction("M001", period.constData(), amounts[m]));
    }
    for (int m = 1; m <= 12; ++m)
        rows.push_back(deduction("M002", QStringLiteral("2022%1").arg(m, 2, 10, QLatin1Char('0')).toLatin1().constData(), -10));

    const MosqSplitResult r = BuildMosqSplit(QStringLiteral("2022"), rows, {});
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.rows.size(), 2u);
    const ContrFundRow& first = r.rows[0];
    EXPECT_EQ(first.YEAR, QStringLiteral("2022"));
    EXPECT_EQ(first.EMP_NO, QStringLiteral("M001"));
    EXPECT_EQ(first.CATEGORY, QStringLiteral("MOSQ"));
    // The MOSQ parts are 17.50 + 16 + 14.50 + 13.50 + 11 + 5 + 3 + 1.75 + 1 + 0 + 0 + 17.50 =
    // 100.75. The deductions come to 151.50, the refund not being set against them, which leaves
    // 50.75 for MENDAKI.
    EXPECT_EQ(first.CODE1_AMT, dollars(100.75));
    EXPECT_EQ(first.CODE2_AMT, dollars(50.75));
    EXPECT_EQ(first.TOTAL_AMT, dollars(151.50));
    EXPECT_FALSE(first.ADJUST);
    // Ten dollars a month splits 5 and 5, and twelve months make 60 each.
    EXPECT_EQ(r.rows[1].CODE1_AMT, dollars(60));
    EXPECT_EQ(r.rows[1].CODE2_AMT, dollars(60));
    EXPECT_EQ(r.rows[1].TOTAL_AMT, dollars(120));

    // The 1.00 of September is below the 1.75 MOSQ part: one message line.
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.messages.first().messageLine(),
              QStringLiteral("Employee# M001 period 202209 : MOSQ deduction 1.00 is less than the band's MOSQ amount 1.75; MOSQ 1.00, MENDAKI 0.00"));
}

TEST(MosqSplitRebuild, RefundsAndZeroAddNothingButTheEmployeeStillGetsARow)
{
    // A positive amount is a refund. It neither lowers the total below zero nor gives a message.
    const MosqSplitResult r = BuildMosqSplit(QStringLiteral("2022"), {deduction("R1", "202201", 12), deduction("R1", "202202", 0)}, {});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].TOTAL_AMT, Currency());
    EXPECT_EQ(r.rows[0].CODE1_AMT, Currency());
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST(MosqSplitRebuild, UserOverwrittenRowsAreKept)
{
    ContrFundRow adjusted;
    adjusted.YEAR = QStringLiteral("2022");
    adjusted.EMP_NO = QStringLiteral("A1");
    adjusted.CODE1_AMT = dollars(40);
    adjusted.CODE2_AMT = dollars(80);
    adjusted.TOTAL_AMT = dollars(120);
    adjusted.ADJUST = true;
    // The kept row adds up, 40 + 80 = 120, and is accepted although A1's deductions this year are
    // only 10. It is not returned, as the result lists only the rows to be written.
    const MosqSplitResult r = BuildMosqSplit(QStringLiteral("2022"), {deduction("A1", "202201", -10), deduction("B1", "202201", -10)}, {adjusted});
    EXPECT_TRUE(r.error.isEmpty());
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].EMP_NO, QStringLiteral("B1"));
}

TEST(MosqSplitRebuild, AnyRowThatDoesNotAddUpStopsTheRebuild)
{
    ContrFundRow adjusted;
    adjusted.YEAR = QStringLiteral("2022");
    adjusted.EMP_NO = QStringLiteral("A1");
    // 40 + 70 is 110 and not 120, which is what the rebuild must refuse.
    adjusted.CODE1_AMT = dollars(40);
    adjusted.CODE2_AMT = dollars(70);
    adjusted.TOTAL_AMT = dollars(120);
    adjusted.ADJUST = true;
    // A1 is not the last employee read: every row is checked.
    const MosqSplitResult r = BuildMosqSplit(QStringLiteral("2022"), {deduction("A1", "202201", -10), deduction("B1", "202201", -10)}, {adjusted});
    EXPECT_EQ(r.error, QStringLiteral("Employee# A1 Invalid MOSQ amount found!"));

    // An overwritten row without deductions this year is not part of the rebuild.
    const MosqSplitResult untouched = BuildMosqSplit(QStringLiteral("2022"), {deduction("B1", "202201", -10)}, {adjusted});
    EXPECT_TRUE(untouched.error.isEmpty());
}

TEST(MosqSplitRebuild, EmptyAmountIsReportedAndAddsNothing)
{
    const MosqSplitResult r = BuildMosqSplit(QStringLiteral("2022"), {deduction("N1", "202203", std::nullopt), deduction("N1", "202204", -10)}, {});
    ASSERT_EQ(r.rows.size(), 1u);
    // Only April counts; the empty March amount adds nothing but does not stop the employee's
    // other months.
    EXPECT_EQ(r.rows[0].TOTAL_AMT, dollars(10));
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.messages.first().kind, EngineIssueKind::NullAmount);
    EXPECT_EQ(r.messages.first().messageLine(), QStringLiteral("Employee# N1 period 202203 : empty amount in the MOSQ deduction"));
}

}  // namespace
