// The bonus rules of both employee loops without a database: which pay items make the income-year
// bonus, how the year-to-date bonus rows fill the five accumulators, and what the accumulators
// write into the income-year and supplementary records.
#include "CurrencyPrinter.h"
#include "engine/BonusPass.h"
#include "engine/Ir8aRecord.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so pass only text that parses as an amount.
Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// Builds the six option strings in the order the aggregate takes them. They all have one type, so
// a swapped pair would still compile and quietly test another rule. The last three default to "T",
// so a case names them only when it turns one off or empties it.
BonusParameters parameters(const char* paid9798, const char* period, const char* paid99, const char* include1 = "T",
                           const char* include2 = "T", const char* reference = "T")
{
    return {QString::fromLatin1(paid9798), QString::fromLatin1(period), QString::fromLatin1(paid99),
            QString::fromLatin1(include1), QString::fromLatin1(include2), QString::fromLatin1(reference)};
}

} // namespace

TEST(BonusPass, IncomeYearBonusTakesTaxLineTwoItemsAfterTheBonusPeriod)
{
    const QHash<QString, QString> isTax{{"AWS", "2"}, {"BONUS", "2"}, {"BONUSPX", "2"}, {"TRANSP", "1"}};
    const std::vector<BonusPayItem> items{{"202202", "AWS", money("1000")},   {"202202", "BONUS", money("300")},
                                          {"202204", "AWS", money("200.50")}, {"202205", "BONUSPX", money("999")},
                                          {"202206", "TRANSP", money("50")},  {"202207", "NOCODE", money("70")}};
    const struct {
        const char* paid9798;
        const char* period;
        const char* expected;
    } cases[] = {
        {"F", "", "1500.50"},         // every line-2 item, two codes in one period each counting
        {"F", "202203", "1500.50"},   // the bonus period matters only with PAID_1997_1998 "T"
        {"T", "202203", "200.50"},    // February goes to the supplementary record instead
        {"T", "202204", "0"},         // at the bonus period: not after it
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncomeYearBonus(items, isTax, parameters(c.paid9798, c.period, "F")), money(c.expected))
            << c.paid9798 << " " << c.period;
}

// Each row holds a period, the bonus, the employee CPF and the employer CPF. The accumulators hold
// CPF as positive amounts although the rows carry it mostly negative: -100 and -50 become 150.
// December 2022 must appear in no expected figure, as it lies after the bonus period and before
// the next year's March.
TEST(BonusPass, YearToDateRowsFillTheFiveAccumulators)
{
    // The employer amounts have opposite signs, 80 and -1360. The expected 1440 is reached only if
    // each row's size is added; a plain sum would give -1280.
    const std::vector<YtdBonusRow> rows{{"202202", money("500"), money("-100"), Currency()},
                                        {"202203", money("250"), money("-50"), money("80")},
                                        {"202212", money("2000"), money("-400"), Currency()},
                                        {"202303", money("8000"), money("-1600"), money("-1360")},
                                        {"202401", money("9"), money("-1"), Currency()}};
    const struct {
        BonusParameters p;
        const char* supplementary;
        const char* supplementaryCpf;
        const char* nextYear;
        const char* nextYearCpf;
        // Stays 0 in the first three cases even though two rows carry employer CPF, because the
        // reference option is "T" there.
        const char* employerCpf;
    } cases[] = {
        // Nothing to the supplementary record; March 2023 is the next year's, January 2024 is not.
        {parameters("F", "", "T"), "0", "0", "8000", "1600", "0"},
        // January to March 2022 go to the supplementary record with their CPF.
        {parameters("T", "202203", "T"), "750", "150", "8000", "1600", "0"},
        {parameters("T", "202203", "F"), "750", "150", "0", "0", "0"},
        // Reference INCLUDE2 "F": the employer bonus CPF of both rows, as positive amounts.
        {parameters("F", "", "F", "T", "T", "F"), "0", "0", "0", "0", "1440"},
    };
    for (const auto& c : cases) {
        // Starts afresh for each case, so amounts from one set of options cannot leak into the
        // next.
        NextYearBonus sums;
        // The year passed is the one after the income year; it decides which rows count as
        // next-year bonus.
        ASSERT_TRUE(AccumulateNextYearBonus(rows, c.p, QStringLiteral("2023"), sums));
        EXPECT_EQ(sums.supplementaryBonus, money(c.supplementary));
        EXPECT_EQ(sums.supplementaryCpf, money(c.supplementaryCpf));
        EXPECT_EQ(sums.nextYearBonus, money(c.nextYear));
        EXPECT_EQ(sums.nextYearCpf, money(c.nextYearCpf));
        EXPECT_EQ(sums.employerBonusCpf, money(c.employerCpf));
    }
}

// An empty reference option is a third state beside "T" and "F". It makes the call return false as
// soon as a row has employer CPF, here 10, since nothing then says how to treat that amount.
TEST(BonusPass, EmployerBonusCpfWithoutTheReferenceOptionStopsTheEmployee)
{
    // Both calls may share this object because only their return values are checked.
    NextYearBonus sums;
    const BonusParameters noOption = parameters("F", "", "T", "T", "T", "");
    EXPECT_FALSE(AccumulateNextYearBonus({{"202303", money("8000"), money("-1600"), money("10")}}, noOption,
                                         QStringLiteral("2023"), sums));
    // Without employer CPF the option is not needed.
    EXPECT_TRUE(AccumulateNextYearBonus({{"202303", money("8000"), money("-1600"), Currency()}}, noOption,
                                        QStringLiteral("2023"), sums));
    // Pins the exact wording of the message that goes with the refusal.
    EXPECT_EQ(QString::fromLatin1(BonusCpfOptionMissing),
              QStringLiteral("Please define the BONUSP's CPF Contribution option in the IRAS Parameter!"));
}

// C's CPF is 1000, less the CPF moved to L, plus the next year's CPF, less the employer bonus CPF.
// For the original run that is 1000 - 150 + 1600 - 40 = 2410. L gains the supplementary bonus, 300
// + 750 = 1050, together with the moved CPF.
TEST(BonusPass, AccumulatorsMoveCpfToTheSupplementaryRecordAndAddNextYearBonuses)
{
    const QString e = QStringLiteral("E1");
    // In order: supplementary bonus and its CPF, next-year bonus and its CPF, employer bonus CPF.
    // The last 40 comes off C's CPF in every case below, even where no next-year amounts are
    // added.
    const NextYearBonus sums{money("750"), money("150"), money("8000"), money("1600"), money("40")};
    const struct {
        const char* what;
        BonusParameters p;
        // False leaves out both the next-year bonus and its CPF: C's bonus stays 0 and its CPF is
        // 1000 - 150 - 40 = 810.
        bool addNextYear;
        // Empty means the accumulated 150 is moved. A given amount takes its place and counts by
        // its size: -90 lowers C by 90 and raises L by 90, unless INCLUDE1 is "F" and nothing
        // moves.
        std::optional<Currency> suppEe;
        const char* cBonus;
        const char* cCpf;   // from 1000.00 of CPF
        const char* lBonus; // from 300.00 of tax-line-21 items
        const char* lCpf;
    } cases[] = {
        {"original run", parameters("T", "202203", "T"), true, {}, "8000", "2410", "1050", "150"},
        {"SUPP_EE replaces the CPF", parameters("T", "202203", "T"), true, money("-90"), "8000", "2470", "1050", "90"},
        {"INCLUDE1 F keeps the CPF", parameters("T", "202203", "T", "F"), true, money("-90"), "8000", "2560", "1050", "0"},
        {"INCLUDE2 F: no next-year CPF", parameters("T", "202203", "T", "T", "F"), true, {}, "8000", "810", "1050",
         "150"},
        {"amendment run", parameters("T", "202203", "T"), false, {}, "0", "810", "1050", "150"},
        {"no supplementary switch", parameters("F", "", "T"), true, {}, "8000", "2560", "300", "0"},
    };
    for (const auto& c : cases) {
        // ApplyNextYearBonus changes the records in place, so each case needs a new set with the
        // same opening amounts.
        Ir8aRecordSet records(QStringLiteral("MASTER"));
        records.AddBonusAndCpf(e, QStringLiteral("C"), Currency(), money("1000"));
        records.AddBonusAndCpf(e, QStringLiteral("L"), money("300"), Currency());
        ApplyNextYearBonus(records, e, sums, c.p, c.addNextYear, c.suppEe);
        EXPECT_EQ(records.Find(e, QStringLiteral("C"))->BONUS, money(c.cBonus)) << c.what;
        EXPECT_EQ(records.Find(e, QStringLiteral("C"))->CPFEE, money(c.cCpf)) << c.what;
        EXPECT_EQ(records.Find(e, QStringLiteral("L"))->BONUS, money(c.lBonus)) << c.what;
        EXPECT_EQ(records.Find(e, QStringLiteral("L"))->CPFEE, money(c.lCpf)) << c.what;
    }
}

// Applying the sums creates the missing C and L records itself. With no CPF to take the 150 from,
// C goes down to -150 and stays negative until the settling step sets it to zero.
TEST(BonusPass, AnEmployeeWithoutRecordsGetsOnlyTheMovedAmounts)
{
    Ir8aRecordSet records(QStringLiteral("MASTER"));
    const NextYearBonus sums{money("750"), money("150"), Currency(), Currency(), Currency()};
    ApplyNextYearBonus(records, QStringLiteral("E2"), sums, parameters("T", "202203", "F"), false, {});
    // Must stop the test on failure, because the lookups below are dereferenced without a check.
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records.Find(QStringLiteral("E2"), QStringLiteral("C"))->CPFEE, money("-150"));
    EXPECT_EQ(records.Find(QStringLiteral("E2"), QStringLiteral("L"))->BONUS, money("750"));

    // Settling has to come after the sums are applied; done earlier, it would leave the -150 in
    // the record.
    SettleBonusAndCpf(records, true);
    EXPECT_EQ(records.Find(QStringLiteral("E2"), QStringLiteral("C"))->CPFEE, Currency());
}

// Bonuses lose their cents toward zero: 1234.99 becomes 1234 and -10.50 becomes -10, where
// rounding down would give -11. A negative bonus is kept, while a CPF below zero, even by one
// cent, becomes zero. A positive CPF keeps its cents, as 20.75 shows.
TEST(BonusPass, SettlingRoundsBonusesAndClearsNegativeCpf)
{
    Ir8aRecordSet records(QStringLiteral("MASTER"));
    records.AddBonusAndCpf(QStringLiteral("E1"), QStringLiteral("C"), money("1234.99"), money("-0.01"));
    records.AddBonusAndCpf(QStringLiteral("E1"), QStringLiteral("L"), money("-10.50"), money("20.75"));
    SettleBonusAndCpf(records, true);
    EXPECT_EQ(records.Find(QStringLiteral("E1"), QStringLiteral("C"))->BONUS, money("1234"));
    EXPECT_EQ(records.Find(QStringLiteral("E1"), QStringLiteral("C"))->CPFEE, Currency());
    EXPECT_EQ(records.Find(QStringLiteral("E1"), QStringLiteral("L"))->BONUS, money("-10"));
    EXPECT_EQ(records.Find(QStringLiteral("E1"), QStringLiteral("L"))->CPFEE, money("20.75"));
}
