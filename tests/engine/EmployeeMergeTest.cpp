// The merge pass without a database: old numbers' records added into the new numbers' (or renamed
// when the new number has none), the emptiness test on its 18 columns, the counters per batch and the
// zero-value negation.
#include "CurrencyPrinter.h"
#include "engine/EmployeeMerge.h"
#include "engine/Ir8aRecord.h"

#include <gtest/gtest.h>

namespace {

Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }
const QString C = QStringLiteral("C");
const QString L = QStringLiteral("L");

Ir8aRecord& row(Ir8aRecordSet& set, const char* empNo, const QString& type = C)
{
    return set.FindOrAppend(QString::fromLatin1(empNo), type);
}

} // namespace

TEST(EmployeeMerge, TheOldNumbersIncomeYearRecordIsAddedIntoTheNewOne)
{
    Ir8aRecordSet set(QStringLiteral("MASTER"));
    Ir8aRecord& old = row(set, "OLD");
    old.GROSSWAGE = money("12000");
    old.CPFEE = money("2400");
    old.FUNDAMT = money("3");
    old.ISCDAC = QStringLiteral("T");
    row(set, "OLD", L).BONUS = money("500");
    Ir8aRecord& fresh = row(set, "NEW");
    fresh.GROSSWAGE = money("9000.50");
    fresh.CPFEE = money("1800");
    fresh.ISSINDA = QStringLiteral("F");

    QStringList messages;
    MergeEmployeeRecords(set, {{QStringLiteral("OLD"), QStringLiteral("NEW")}}, messages);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(set.Find(QStringLiteral("OLD"), C), nullptr);
    const Ir8aRecord* merged = set.Find(QStringLiteral("NEW"), C);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GROSSWAGE, money("21000.50"));
    EXPECT_EQ(merged->CPFEE, money("4200"));
    EXPECT_EQ(merged->FUNDAMT, money("3"));
    // A flag of the old record wins only when it is set.
    EXPECT_EQ(merged->ISCDAC, QStringLiteral("T"));
    EXPECT_EQ(merged->ISSINDA, QStringLiteral("F"));
    // The supplementary record stays under the old number.
    ASSERT_NE(set.Find(QStringLiteral("OLD"), L), nullptr);
    EXPECT_EQ(set.Find(QStringLiteral("NEW"), L), nullptr);
}

TEST(EmployeeMerge, WithoutANewRecordTheOldOneTakesTheNewNumberAndSaysSo)
{
    Ir8aRecordSet set(QStringLiteral("MASTER"));
    row(set, "OLD").GROSSWAGE = money("12000");
    row(set, "SOLO").GROSSWAGE = money("1");
    QStringList messages;
    MergeEmployeeRecords(set,
                         {{QStringLiteral("OLD"), QStringLiteral("NEW")}, {QStringLiteral("GONE"), QStringLiteral("SOLO")}},
                         messages);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Merge Employee process. Unable to locate Empcode : NEW")});
    EXPECT_EQ(set.Find(QStringLiteral("OLD"), C), nullptr);
    const Ir8aRecord* renamed = set.Find(QStringLiteral("NEW"), C);
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->EMPCODE, QStringLiteral("NEW"));
    EXPECT_EQ(renamed->GROSSWAGE, money("12000"));
    // An old number without a record leaves the new one as it was.
    EXPECT_EQ(set.Find(QStringLiteral("SOLO"), C)->GROSSWAGE, money("1"));
}

TEST(EmployeeMerge, ARecordIsEmptyOnlyWhenAllEighteenColumnsAreZero)
{
    Ir8aRecord blank;
    EXPECT_TRUE(IsEmptyRecord(blank));
    for (const char* column : {"DIRECTORFEE", "TOTAL", "TRANSAMT", "ENTERAMT", "OTHERAMT", "COMMISSIONAMT", "GROSSWAGE",
                               "BONUS", "PROFIT_BEFORE_2003", "PROFIT_AFTER_2003", "GRATUITY1", "GRATUITY2",
                               "GRATUITY3", "GRATUITY4", "GRATUITY5", "VALUEINKIND", "CPFEE", "GRATUITYAMT"}) {
        Ir8aRecord r;
        *r.Amount(QString::fromLatin1(column)) = money("-0.01");
        EXPECT_FALSE(IsEmptyRecord(r)) << column;
    }
    // Amounts outside the 18 do not keep a record.
    for (const char* column : {"FUNDAMT", "NSPAMT", "PENSIONAMT", "RETIREAMT", "VOLEMPEE", "LIPD", "MOSQ", "VARIANCE"}) {
        Ir8aRecord r;
        *r.Amount(QString::fromLatin1(column)) = money("100");
        EXPECT_TRUE(IsEmptyRecord(r)) << column;
    }
}

TEST(EmployeeMerge, EmptyRecordsGoAndTheOthersAreCountedPerBatch)
{
    // E1 paid, E2 paid with an adjustment row, Z1 empty and of the year, Z2 empty with an adjustment
    // row, Z3 empty and hired after the year, Z4 empty and unknown, Z5 empty without pay in the company.
    auto facts = [](const QString& e) {
        MergeEmployeeFacts f;
        f.exists = e != QLatin1String("Z4");
        f.hired = e == QLatin1String("Z3") ? QDate(2023, 1, 2) : QDate(2022, 12, 31);
        f.hasAdjustment = e == QLatin1String("E2") || e == QLatin1String("Z2");
        f.hasPay = e != QLatin1String("Z5");
        return f;
    };
    const struct {
        const char* batch;
        const char* requested;
        int original;
        int amendment;
    } cases[] = {
        {"O", "O", 2, 0},  // E1, and E1's "L"; E2 was counted when its adjustment row was taken
        {"O", "Z", 3, 0},  // a final run counts every record as original
        {"A", "A", 0, 3},
        {"", "", 2, 0},
    };
    for (const auto& c : cases) {
        Ir8aRecordSet set(QStringLiteral("MASTER"));
        row(set, "E1").GROSSWAGE = money("100");
        row(set, "E1", L).BONUS = money("5");
        row(set, "E2").CPFEE = money("7");
        for (const char* empty : {"Z1", "Z2", "Z3", "Z4", "Z5"})
            row(set, empty).FUNDAMT = money("2");
        QStringList messages;
        const RecordCounts counts = DropEmptyAndCount(
            set, {QString::fromLatin1(c.batch), QString::fromLatin1(c.requested), 2022}, facts, messages);
        EXPECT_EQ(counts.original, c.original) << c.batch << c.requested;
        EXPECT_EQ(counts.amendment, c.amendment) << c.batch << c.requested;
        EXPECT_EQ(set.Count(), 3);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Employee : Z1 IRAS with Zero value.")});
    }
}

TEST(EmployeeMerge, ZeroValueNegationTurnsEveryAmountButFundAndMosque)
{
    Ir8aRecordSet set(QStringLiteral("MASTER"));
    Ir8aRecord& r = row(set, "E1");
    for (const QString& column : Ir8aRecord::AmountColumns())
        *r.Amount(column) = money("12.34");
    r.ISMOSQ = QStringLiteral("T");
    r.REVISION = 2;
    row(set, "E1", L).BONUS = money("-5");
    NegateIR8ARAmounts(set);
    for (const QString& column : Ir8aRecord::AmountColumns()) {
        const bool kept = column == QLatin1String("FUNDAMT") || column == QLatin1String("MOSQ");
        EXPECT_EQ(*r.Amount(column), kept ? money("12.34") : money("-12.34")) << column.toStdString();
    }
    EXPECT_EQ(r.ISMOSQ, QStringLiteral("T"));
    EXPECT_EQ(r.REVISION, 2);
    EXPECT_EQ(set.Find(QStringLiteral("E1"), L)->BONUS, money("5"));
}
