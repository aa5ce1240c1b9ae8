// The IR8A adjustments: the replace and add rules column by column, and the demo cast's adjustments in
// original, amendment and final-record runs.
#include "CurrencyPrinter.h"
#include "GenerationFixture.h"
#include "engine/Adjustments.h"
#include "engine/Generation.h"
#include "engine/GenerationModules.h"
#include "payroll/DemoStaff.h"
#include "support/RecordingRunFeedback.h"

#include <cmath>

using generation_test::GenerationDemo;
using payroll::CastRole;
using payroll::DemoStaff;

namespace {

Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

void set(Ir8aRecord& r, std::initializer_list<std::pair<const char*, const char*>> values)
{
    for (const auto& [column, value] : values)
        *r.Amount(QString::fromLatin1(column)) = money(value);
}

} // namespace

TEST(AdjustmentColumns, ReplaceAndAddFollowTheColumnTable)
{
    Ir8aRecord computed;
    set(computed, {{"GROSSWAGE", "1000.70"}, {"FUNDAMT", "2.40"}, {"CPFEE", "10"}, {"NSPAMT", "7"}, {"GRATUITY1", "100"},
                   {"GRATUITYAMT", "100"}, {"PROFIT", "30"}, {"TOTAL", "999"}, {"MOSQ", "-2.40"}});
    Ir8aRecord adj;
    set(adj, {{"GROSSWAGE", "5000.60"}, {"ENTERAMT", "12.34"}, {"FUNDAMT", "1.20"}, {"CPFEE", "3.10"},
              {"NSPAMT", "9.90"}, {"GRATUITY1", "10"}, {"GRATUITY2", "20"}, {"GRATUITY3", "30"}, {"PROFIT", "40"},
              {"PROFIT_AFTER_2003", "55.50"}, {"GRATUITYAMT", "999"}, {"DIRECTORFEE", "-0.50"}});
    const struct {
        const char* column;
        const char* replaced;  // the computed record replaced
        const char* created;   // a record the adjustment creates
        const char* added;     // the adjustment added to the computed record
    } cases[] = {
        // R: whole dollars cut toward zero; R(1000.70) + R(5000.60) when added.
        {"GROSSWAGE", "5000", "5000", "6000"},
        {"DIRECTORFEE", "0", "0", "0"},
        {"ENTERAMT", "12.34", "12.34", "12.34"},
        // F: up to the next dollar; the fund columns of the record are rounded before the sum.
        {"FUNDAMT", "2", "2", "5"},
        {"MOSQ", "0", "0", "-2"},
        // CPFEE: the record's amount is added as it stands.
        {"CPFEE", "4", "4", "14"},
        {"NSPAMT", "9", "9", "7"},
        {"GRATUITY1", "10", "10", "110"},
        {"GRATUITY2", "20", "20", "20"},
        // GRATUITY1 + 3 + 4 + 5 of the new record; added: the adjustment's 10 + 30 on the record's 100.
        {"GRATUITYAMT", "40", "40", "140"},
        {"PROFIT", "40", "40", "70"},
        {"PROFIT_AFTER_2003", "40", "55", "40"},
        // Replaced: 12.34 + 40 + 40 of the new record; added: 999 + the adjustment's 12.34 + 40 + 999.
        {"TOTAL", "92.34", "92.34", "2050.34"},
    };
    Ir8aRecord replaced = computed;
    ApplyAdjustmentColumns(replaced, adj, AdjustmentRule::Replace, true, true, false);
    Ir8aRecord created;
    ApplyAdjustmentColumns(created, adj, AdjustmentRule::Replace, false, true, false);
    Ir8aRecord added = computed;
    ApplyAdjustmentColumns(added, adj, AdjustmentRule::Add, true, true, false);
    for (const auto& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        SCOPED_TRACE(c.column);
        EXPECT_EQ(*replaced.Amount(column), money(c.replaced));
        EXPECT_EQ(*created.Amount(column), money(c.created));
        EXPECT_EQ(*added.Amount(column), money(c.added));
    }
    EXPECT_EQ(replaced.BATCH_IND, QStringLiteral("O"));
    EXPECT_EQ(added.BATCH_IND, QStringLiteral("R"));

    // Without the rounding options the amounts go through as they are.
    Ir8aRecord exact;
    ApplyAdjustmentColumns(exact, adj, AdjustmentRule::Replace, false, false, true);
    EXPECT_EQ(exact.GROSSWAGE, money("5000.60"));
    EXPECT_EQ(exact.FUNDAMT, money("1.20"));
    EXPECT_EQ(exact.PROFIT_AFTER_2003, money("55.50"));
}

namespace {

class Adjustments : public GenerationDemo {
protected:
    void run(const char* batch, int revision = 0)
    {
        GenerationOptions options;
        options.Batch = QString::fromLatin1(batch);
        options.Revision = revision;
        RecordingRunFeedback feedback;
        GenerationModules modules(*conn, context, feedback);
        last = RunGeneration(modules, options, feedback);
        EXPECT_TRUE(last.IsOk()) << last.Message.toStdString();
    }
    // "BATCH_IND column=value ..." of the user's record.
    QString record(CastRole role, const QString& columns)
    {
        QStringList parts{QStringLiteral("BATCH_IND")};
        for (const QString& c : columns.split(QLatin1Char(',')))
            parts << QStringLiteral("'%1=' || printf('%.2f', COALESCE(%1, 0))").arg(c);
        return rows(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" || ' ' || ")) +
                        QStringLiteral(" FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE = :E AND TYPE = 'C'"),
                    {{"E", DemoStaff::castMember(role)}})
            .value(0);
    }
    double amount(CastRole role, const char* column)
    {
        return rows(QStringLiteral("SELECT COALESCE(%1, 0) FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE = :E AND "
                                   "TYPE = 'C'")
                        .arg(QLatin1String(column)),
                    {{"E", DemoStaff::castMember(role)}})
            .value(0)
            .toDouble();
    }

    GenerationResult last;
};

} // namespace

TEST_F(Adjustments, AnOriginalRunReplacesTheRecordByTheOriginalAdjustment)
{
    const QString leaver = DemoStaff::castMember(CastRole::OriginalAdjustment);
    exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :E"), {{"E", leaver}});
    // The main row's accrual and its mandatory, uncharged fund payment: only the 10.00 joins TOTAL.
    exec(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, ACCRUED_2, "
                        "FUND_PAID_EMPLOYER, IS_MANDATORY, IS_CHARGED) VALUES (:E, '2022', 'O', 'O', 0, 1, 10, 5, 'T', "
                        "'F')"),
         {{"E", leaver}});
    // A second adjustment row of the same batch: the two are summed (GROSSWAGE 5000.60 cut to 5000).
    exec(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, COMPANY_CODE, GROSSWAGE, "
                        "GRATUITY1) SELECT EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, COMPANY_CODE, 5000.60, 250 FROM "
                        "IR8A_ADJ WHERE EMPCODE = :E"),
         {{"E", leaver}});
    run("O");
    // A leaver of 2021 without pay in the year is not taken from the payroll; the adjustment pass
    // creates the record.
    EXPECT_EQ(last.AdjustmentAsOriginalCount, 0);
    // GRATUITYAMT 250 + 5,000 (GRATUITY4); TOTAL 5,250 + 10.00 accrued.
    EXPECT_EQ(record(CastRole::OriginalAdjustment, QStringLiteral("GROSSWAGE,GRATUITY4,GRATUITYAMT,TOTAL")),
              QStringLiteral("O GROSSWAGE=5000.00 GRATUITY4=5000.00 GRATUITYAMT=5250.00 TOTAL=5260.00"));
}

TEST_F(Adjustments, AnAmendmentRunTakesOnlyTheAdjustmentsOfItsRevision)
{
    // Revision 2 is the bonus correction of 500; the commission of 800 is revision 1. The amended
    // record carries the amendment's mark "R".
    run("A", 2);
    EXPECT_EQ(record(CastRole::AmendedTwice, QStringLiteral("BONUS,COMMISSIONAMT,TOTAL")),
              QStringLiteral("R BONUS=500.00 COMMISSIONAMT=0.00 TOTAL=0.00"));
}

TEST_F(Adjustments, AFinalRunRebuildsFromOriginalAdjustmentsAndAddsAmendments)
{
    run("O");
    const double inKind = amount(CastRole::AmendedBenefits, "VALUEINKIND");
    const double total = amount(CastRole::AmendedBenefits, "TOTAL");
    const double commission = amount(CastRole::AmendedTwice, "COMMISSIONAMT");
    const double bonus = amount(CastRole::AmendedTwice, "BONUS");

    // An original adjustment for an employee computed from pay: the final record is rebuilt from it.
    const QString rebuilt = DemoStaff::castMember(CastRole::SharedResidenceFirst);
    exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :E"), {{"E", rebuilt}});
    exec(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, GROSSWAGE, ENTERAMT) VALUES "
                        "(:E, '2022', 'C', 'O', 0, 1234.56, 10)"),
         {{"E", rebuilt}});
    run("Z");
    // R(1234.56) = 1234; TOTAL is the adjustment's ENTERAMT only.
    EXPECT_EQ(record(CastRole::SharedResidenceFirst, QStringLiteral("GROSSWAGE,ENTERAMT,VALUEINKIND,TOTAL")),
              QStringLiteral("R GROSSWAGE=1234.00 ENTERAMT=10.00 VALUEINKIND=0.00 TOTAL=10.00"));
    // The computed record plus the car benefit of 1,200 found later.
    EXPECT_EQ(rows(QStringLiteral("SELECT BATCH_IND FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE = :E"),
                   {{"E", DemoStaff::castMember(CastRole::AmendedBenefits)}}),
              QStringList{"R"});
    EXPECT_DOUBLE_EQ(amount(CastRole::AmendedBenefits, "VALUEINKIND"), inKind + 1200);
    EXPECT_DOUBLE_EQ(amount(CastRole::AmendedBenefits, "TOTAL"), total + 1200);
    // Both revisions of the amendments count in the final record.
    EXPECT_DOUBLE_EQ(amount(CastRole::AmendedTwice, "COMMISSIONAMT"), commission + 800);
    EXPECT_DOUBLE_EQ(amount(CastRole::AmendedTwice, "BONUS"), std::trunc(bonus) + 500);
    // Every record of the final run is marked.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT BATCH_IND FROM IR8AR WHERE USERID = 'MASTER'")), QStringList{"R"});
}
