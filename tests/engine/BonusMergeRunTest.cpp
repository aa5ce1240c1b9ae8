// The bonus loops and the merge pass of RunGeneration over the demo company: the cast's next-year
// bonus (E00002, 8,000.00 paid in March 2023 for 2022), its leaver who came back under a new
// number and its part-timer whose later contract record ceased in the year (EMPMERGE). Amounts the demo computes itself are read from a run without the rule under test;
// the expected figures are those plus the planted amounts, worked out in the comments.
#include "CurrencyPrinter.h"
#include "GenerationFixture.h"
#include "engine/Generation.h"
#include "engine/GenerationModules.h"
#include "payroll/DemoStaff.h"
#include "support/RecordingRunFeedback.h"

#include <map>

using generation_test::GenerationDemo;

namespace {

class BonusMergeRun : public GenerationDemo {
protected:
    void SetUp() override
    {
        GenerationDemo::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("UPDATE EMPMISC SET IR21 = 'F'"));
        bonusEmp = rows(QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'MASTER' AND EMP_NO = 'E00002'")).value(0);
        ASSERT_EQ(bonusEmp, QStringLiteral("E00002"));
        const QStringList pair = rows(QStringLiteral("SELECT EMP_NO1 || ',' || EMP_NO2 FROM EMPMERGE WHERE EMP_NO1 = :E"),
                                      {{"E", payroll::DemoStaff::castMember(payroll::CastRole::LeaverRehired)}});
        ASSERT_EQ(pair.size(), 1);
        oldNo = pair[0].section(QLatin1Char(','), 0, 0);
        newNo = pair[0].section(QLatin1Char(','), 1, 1);
    }
    GenerationResult run(const GenerationOptions& options, RecordingRunFeedback& feedback)
    {
        GenerationModules modules(*conn, context, feedback);
        EXPECT_TRUE(modules.Created().IsOk()) << modules.Created().Message.toStdString();
        return RunGeneration(modules, options, feedback);
    }
    GenerationResult run(const GenerationOptions& options)
    {
        RecordingRunFeedback feedback;
        return run(options, feedback);
    }
    static GenerationOptions original()
    {
        GenerationOptions o;
        o.Batch = QStringLiteral("O");
        return o;
    }
    Currency amount(const QString& empNo, const char* column, const QString& type = QStringLiteral("C"))
    {
        const QStringList v = rows(QStringLiteral("SELECT printf('%.4f', %1) FROM IR8AR WHERE USERID = 'MASTER' AND "
                                                  "EMPCODE = :E AND TYPE = :T")
                                       .arg(QLatin1String(column)),
                                   {{"E", empNo}, {"T", type}});
        return v.isEmpty() ? Currency::fromWhole(-999999) : *Currency::parse(v[0]);
    }
    bool hasRecord(const QString& empNo, const QString& type = QStringLiteral("C"))
    {
        return !rows(QStringLiteral("SELECT 1 FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE = :E AND TYPE = :T"),
                     {{"E", empNo}, {"T", type}})
                    .isEmpty();
    }
    void ytdBonus(const char* period, const char* bonus, const char* employee, const char* employer)
    {
        exec(QStringLiteral("INSERT OR REPLACE INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, BONUSP, BONUSPEE, BONUSPER) VALUES "
                            "(:E, :P, 'X', :B, :EE, :ER)"),
             {{"E", bonusEmp},
              {"P", QString::fromLatin1(period)},
              {"B", Currency::parse(QString::fromLatin1(bonus))->toVariant()},
              {"EE", Currency::parse(QString::fromLatin1(employee))->toVariant()},
              {"ER", Currency::parse(QString::fromLatin1(employer))->toVariant()}});
    }
    void parameter(const char* year, const char* column, const char* value)
    {
        exec(QStringLiteral("UPDATE IR8APARA SET %1 = :V WHERE YEAR = :Y").arg(QLatin1String(column)),
             {{"V", QString::fromLatin1(value)}, {"Y", QString::fromLatin1(year)}});
    }

    QString bonusEmp;
    QString oldNo;
    QString newNo;
};

Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

} // namespace

TEST_F(BonusMergeRun, TheNextYearBonusJoinsTheIncomeYearRecordOfOriginalRunsOnly)
{
    // The demo's March 2023 bonus for 2022 in YTDEMPL, with 1,600.00 of employee CPF.
    ASSERT_EQ(rows(QStringLiteral("SELECT printf('%.2f %.2f %.2f', SUM(BONUSP), SUM(BONUSPEE), SUM(BONUSPER)) FROM "
                                  "YTDEMPL WHERE EMPCODE = :E AND PERIOD LIKE '2023%'"),
                   {{"E", bonusEmp}}),
              QStringList{"8000.00 -1600.00 0.00"});
    parameter("2022", "BONUS_PAID_1999", "F");
    ASSERT_TRUE(run(original()).IsOk());
    const Currency bonus = amount(bonusEmp, "BONUS");
    const Currency cpf = amount(bonusEmp, "CPFEE");
    ASSERT_GT(cpf, Currency());

    // The demo's switches: next-year bonuses belong to 2022 (BONUS_PAID_1999 "T"), without their CPF
    // (INCLUDE2 "F"): BONUS + 8,000.00, CPFEE as it was.
    parameter("2022", "BONUS_PAID_1999", "T");
    ASSERT_TRUE(run(original()).IsOk());
    EXPECT_EQ(amount(bonusEmp, "BONUS"), bonus + money("8000"));
    EXPECT_EQ(amount(bonusEmp, "CPFEE"), cpf);

    // INCLUDE2 "T": the 1,600.00 joins CPFEE too.
    parameter("2022", "INCLUDE2", "T");
    ASSERT_TRUE(run(original()).IsOk());
    EXPECT_EQ(amount(bonusEmp, "CPFEE"), cpf + money("1600"));

    // No batch letter: next-year bonuses are not added.
    ASSERT_TRUE(run({}).IsOk());
    EXPECT_EQ(amount(bonusEmp, "BONUS"), bonus);

    // An IR21 employee kept in the first loop is still passed over by the second.
    exec(QStringLiteral("INSERT OR REPLACE INTO EMPMISC (EMP_NO, IR21) VALUES (:E, 'T')"), {{"E", bonusEmp}});
    GenerationOptions kept = original();
    kept.ExcludeIR21 = false;
    ASSERT_TRUE(run(kept).IsOk());
    EXPECT_EQ(amount(bonusEmp, "BONUS"), bonus);
}

TEST_F(BonusMergeRun, EarlyBonusesGoToTheSupplementaryRecordWithTheirCpf)
{
    // February 2022: 500.00 with 100.00 CPF, and another 250.00 with 50.00 in March. With the demo's
    // switches they go nowhere: no supplementary record, and the employer CPF is kept.
    ytdBonus("202202", "500", "-100", "0");
    ytdBonus("202203", "250", "-50", "40");
    ASSERT_TRUE(run(original()).IsOk());
    const Currency cpf = amount(bonusEmp, "CPFEE");
    EXPECT_FALSE(hasRecord(bonusEmp, QStringLiteral("L")));

    // Both at or before the bonus period of March go to the supplementary record; the employer bonus
    // CPF of 40.00 comes off the income-year CPF as the reference row's INCLUDE2 is "F".
    // "L": 750.00 and 150.00; "C": CPFEE - 150.00 - 40.00.
    parameter("9998", "INCLUDE2", "F");
    parameter("2022", "PAID_1997_1998", "T");
    parameter("2022", "BONUS_PERIOD", "202203");
    parameter("2022", "INCLUDE1", "T");
    exec(QStringLiteral("UPDATE IRDX8A SET SUPP_EE = 0 WHERE EMPCODE = :E"), {{"E", bonusEmp}});
    GenerationOptions o = original();
    RecordingRunFeedback feedback;
    const GenerationResult result = run(o, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(amount(bonusEmp, "BONUS", QStringLiteral("L")), money("750"));
    EXPECT_EQ(amount(bonusEmp, "CPFEE", QStringLiteral("L")), money("150"));
    EXPECT_EQ(amount(bonusEmp, "CPFEE"), cpf - money("190"));

    // With the reference option missing the run stops with its message and writes nothing.
    parameter("9998", "INCLUDE2", "");
    RecordingRunFeedback stopped;
    const GenerationResult failed = run(o, stopped);
    EXPECT_EQ(failed.Status, RunStatus::Error);
    EXPECT_EQ(failed.Message, QStringLiteral("Please define the BONUSP's CPF Contribution option in the IRAS Parameter!"));
    EXPECT_EQ(amount(bonusEmp, "BONUS", QStringLiteral("L")), money("750"));
}

TEST_F(BonusMergeRun, TheLeaversRecordIsAddedIntoTheNewNumberAndRecordsAreCounted)
{
    GenerationOptions apart = original();
    apart.RunPostPasses = false;
    ASSERT_TRUE(run(apart).IsOk());
    ASSERT_TRUE(hasRecord(oldNo));
    ASSERT_TRUE(hasRecord(newNo));
    const Currency cpfOld = amount(oldNo, "CPFEE");
    const Currency cpfNew = amount(newNo, "CPFEE");
    const Currency totalOld = amount(oldNo, "TOTAL");
    const Currency totalNew = amount(newNo, "TOTAL");
    ASSERT_GT(cpfOld, Currency());
    ASSERT_GT(cpfNew, Currency());

    // April's leaver and September's new hire are one person: one record, both CPF amounts.
    RecordingRunFeedback feedback;
    const GenerationResult merged = run(original(), feedback);
    ASSERT_TRUE(merged.IsOk()) << merged.Message.toStdString();
    EXPECT_FALSE(hasRecord(oldNo));
    EXPECT_EQ(amount(newNo, "CPFEE"), cpfOld + cpfNew);
    EXPECT_EQ(amount(newNo, "TOTAL"), totalOld + totalNew);
    // Every record counts as original except those taken from an original adjustment row.
    const int taken = rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE NOT IN "
                                          "(SELECT EMPCODE FROM IR8A_ADJ WHERE IRYEAR = '2022' AND BATCH_IND = 'O')"))
                          .value(0)
                          .toInt();
    EXPECT_GT(taken, 0);
    EXPECT_EQ(merged.OriginalCount, taken);
    EXPECT_EQ(merged.AmendmentCount, 0);
    // No written record is empty; a dropped one of the year is named in the message list.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER' AND DIRECTORFEE = 0 AND TOTAL = 0 "
                                  "AND TRANSAMT = 0 AND ENTERAMT = 0 AND OTHERAMT = 0 AND COMMISSIONAMT = 0 AND "
                                  "GROSSWAGE = 0 AND BONUS = 0 AND PROFIT_BEFORE_2003 = 0 AND PROFIT_AFTER_2003 = 0 "
                                  "AND GRATUITY1 = 0 AND GRATUITY2 = 0 AND GRATUITY3 = 0 AND GRATUITY4 = 0 AND "
                                  "GRATUITY5 = 0 AND VALUEINKIND = 0 AND CPFEE = 0 AND GRATUITYAMT = 0")),
              QStringList{"0"});
    for (const QString& line : merged.Lines) {
        if (line.endsWith(QLatin1String(" IRAS with Zero value."))) {
            EXPECT_FALSE(hasRecord(line.section(QLatin1Char(' '), 2, 2))) << line.toStdString();
        }
    }

    // The zero-value submission: the same record with its amounts negated.
    GenerationOptions zero = original();
    zero.GlobalZero = true;
    ASSERT_TRUE(run(zero).IsOk());
    EXPECT_EQ(amount(newNo, "CPFEE"), -(cpfOld + cpfNew));
}

TEST_F(BonusMergeRun, WithoutTheNewNumbersRecordTheLeaversRecordTakesTheNewNumber)
{
    GenerationOptions onlyOld = original();
    onlyOld.Employees = EmployeeRange{oldNo, oldNo};
    onlyOld.RunPostPasses = false;
    ASSERT_TRUE(run(onlyOld).IsOk());
    const Currency cpfOld = amount(oldNo, "CPFEE");

    onlyOld.RunPostPasses = true;
    RecordingRunFeedback feedback;
    const GenerationResult result = run(onlyOld, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(result.Lines.contains(QStringLiteral("Merge Employee process. Unable to locate Empcode : ") + newNo));
    EXPECT_FALSE(hasRecord(oldNo));
    EXPECT_EQ(amount(newNo, "CPFEE"), cpfOld);
    EXPECT_EQ(result.OriginalCount, 1);
}

TEST_F(BonusMergeRun, AContractRecordThatCeasedIsAddedIntoTheActiveRecordOfTheTaxNumber)
{
    const QString active = payroll::DemoStaff::castMember(payroll::CastRole::SharedTaxNumberActive);
    const QString ceased = payroll::DemoStaff::castMember(payroll::CastRole::SharedTaxNumberCeased);
    ASSERT_EQ(rows(QStringLiteral("SELECT EMP_NO2 FROM EMPMERGE WHERE EMP_NO1 = :E"), {{"E", ceased}}), QStringList{active});
    GenerationOptions apart = original();
    apart.RunPostPasses = false;
    ASSERT_TRUE(run(apart).IsOk());
    const char* const columns[] = {"GROSSWAGE", "CPFEE", "FUNDAMT"};
    std::map<std::string, Currency> sums;
    for (const char* column : columns) {
        ASSERT_GT(amount(ceased, column), Currency()) << column;
        sums[column] = amount(active, column) + amount(ceased, column);
    }

    // The part-time record takes the contract's pay: one record under the active number.
    ASSERT_TRUE(run(original()).IsOk());
    EXPECT_FALSE(hasRecord(ceased));
    for (const char* column : columns)
        EXPECT_EQ(amount(active, column), sums[column]) << column;
    // The link keeps the earlier hire date, the active record's: the person worked the whole year.
    EXPECT_EQ(rows(QStringLiteral("SELECT HIRED_DATE FROM EMPMERGE WHERE EMP_NO1 = :E"), {{"E", ceased}}),
              QStringList{"2021-03-01"});
}
