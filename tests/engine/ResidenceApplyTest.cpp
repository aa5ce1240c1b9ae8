// The residence values of the demo cast's Appendix 8A rows as the run takes them: computed and
// written back, kept when the user ticked OVERWRITE, read as stored when the payroll parameters do not
// compute them, the two error lines, and the record's TOTAL.
#include "CurrencyPrinter.h"
#include "GenerationFixture.h"
#include "engine/Generation.h"
#include "engine/GenerationModules.h"
#include "engine/Ir8aRecord.h"
#include "engine/ResidenceApply.h"
#include "payroll/DemoStaff.h"
#include "support/RecordingRunFeedback.h"

using generation_test::GenerationDemo;
using payroll::CastRole;
using payroll::DemoStaff;

namespace {

Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

class ResidenceApply : public GenerationDemo {
protected:
    void SetUp() override
    {
        GenerationDemo::SetUp();
        if (HasFatalFailure())
            return;
        // The demo stores the values the computation gives; blanking them shows they are recomputed.
        exec(QStringLiteral("UPDATE IRDX8A SET RESIDENCE_VALUE = 0, FURNITURE_VALUE = 0, OVERWRITE = 1 WHERE YEAR = "
                            "'2022' AND COALESCE(NO_OF_EMP_SHARE, 0) <> 0"));
        exec(QStringLiteral("UPDATE PAYPARA SET COMPUTE_RESIDENCE = 'T'"));
        store.emplace(*conn, Appendix8AKey{QStringLiteral("2022"), QStringLiteral("O"), 1, false, {}});
        ASSERT_TRUE(store->Open(&error)) << error.toStdString();
    }

    // The record after the residence values, starting from VALUEINKIND 100.00.
    Ir8aRecord apply(const QString& empNo, ResidenceOptions options = {})
    {
        Ir8aRecord record;
        record.EMPCODE = empNo;
        record.TYPE = QStringLiteral("C");
        record.VALUEINKIND = money("100");
        record.COMMISSIONAMT = money("1000");
        record.TOTAL = money("1");
        messages.clear();
        EXPECT_TRUE(ApplyResidenceValues(*conn, *store, record, options, messages, &error)) << error.toStdString();
        return record;
    }

    QStringList stored(const QString& empNo, const QString& recId)
    {
        return rows(QStringLiteral("SELECT printf('%.2f', RESIDENCE_VALUE) || ' ' || printf('%.2f', FURNITURE_VALUE) || "
                                   "' ' || COALESCE(OVERWRITE, 0) FROM IRDX8A WHERE EMPCODE = :E AND YEAR = '2022' AND "
                                   "REC_ID = :R AND DOCUMENT = 'O'"),
                    {{"E", empNo}, {"R", recId}});
    }

    std::optional<Appendix8AStore> store;
    QStringList messages;
    QString error;
};

} // namespace

TEST_F(ResidenceApply, TheCastsResidencesAreComputedWrittenBackAndAddedToTheBenefitsInKind)
{
    exec(QStringLiteral("UPDATE IRDX8A SET OVERWRITE = 0"));
    const struct {
        CastRole role;
        const char* recId;
        const char* stored;   // RESIDENCE_VALUE FURNITURE_VALUE OVERWRITE
        const char* inKind;   // 100.00 + every row's residence value
    } cases[] = {
        // 365/365 x 60,000 / 1 = 60,000; partly furnished 40 %: 24,000; less 12,000 paid: 72,000.
        {CastRole::PartlyFurnished, "O", "72000.00 24000.00 0", "72100"},
        // 365/365 x 36,000 / 2 = 18,000; fully furnished 50 %: 9,000; 27,000.
        {CastRole::SharedResidenceFirst, "O", "27000.00 9000.00 0", "27100"},
        // 275/365 x 36,000 / 2 = 13,561.6438... cut to 13,561.64; 50 %: 6,780.82; 20,342.46.
        {CastRole::SharedResidenceSecond, "O", "20342.46 6780.82 0", "20442.46"},
        // No employer rent: the landlord's rent 19,000 (to May), and the second address's 29,400.
        {CastRole::RentedFlat, "O", "19000.00 0.00 0", "48500"},
        {CastRole::SecondAddress, "P", "29400.00 0.00 0", "48500"},
    };
    for (const auto& c : cases) {
        const QString empNo = DemoStaff::castMember(c.role);
        SCOPED_TRACE(empNo.toStdString());
        const Ir8aRecord record = apply(empNo);
        EXPECT_EQ(record.VALUEINKIND, money(c.inKind));
        EXPECT_EQ(stored(empNo, QString::fromLatin1(c.recId)), QStringList{QString::fromLatin1(c.stored)});
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ResidenceApply, TickedOverwriteAndStoredModeKeepTheValuesInTheRows)
{
    const QString empNo = DemoStaff::castMember(CastRole::PartlyFurnished);
    exec(QStringLiteral("UPDATE IRDX8A SET RESIDENCE_VALUE = 5000 WHERE EMPCODE = :E"), {{"E", empNo}});
    // OVERWRITE ticked (set up): the user's 5,000 stays and is what the record gets.
    EXPECT_EQ(apply(empNo).VALUEINKIND, money("5100"));
    EXPECT_EQ(stored(empNo, QStringLiteral("O")), QStringList{"5000.00 0.00 1"});

    // Not computed: the stored value is read whatever the tick says, and nothing is written.
    exec(QStringLiteral("UPDATE IRDX8A SET OVERWRITE = 0 WHERE EMPCODE = :E"), {{"E", empNo}});
    ResidenceOptions storedOnly;
    storedOnly.computeResidence = false;
    EXPECT_EQ(apply(empNo, storedOnly).VALUEINKIND, money("5100"));
    EXPECT_EQ(stored(empNo, QStringLiteral("O")), QStringList{"5000.00 0.00 0"});

    bool compute = false;
    exec(QStringLiteral("UPDATE PAYPARA SET COMPUTE_RESIDENCE = 'F'"));
    ASSERT_TRUE(ReadComputeResidence(*conn, &compute, &error));
    EXPECT_FALSE(compute);
    exec(QStringLiteral("UPDATE PAYPARA SET COMPUTE_RESIDENCE = 'T'"));
    ASSERT_TRUE(ReadComputeResidence(*conn, &compute, &error));
    EXPECT_TRUE(compute);
}

TEST_F(ResidenceApply, RowsThatCannotBeValuedAreReportedOrLeftOut)
{
    const QString empNo = DemoStaff::castMember(CastRole::RentedFlat);
    exec(QStringLiteral("UPDATE IRDX8A SET OVERWRITE = 0 WHERE EMPCODE = :E"), {{"E", empNo}});
    // A negative number of sharers with an employer rent: reported, and the landlord's rent is taken.
    exec(QStringLiteral("UPDATE IRDX8A SET NO_OF_EMP_SHARE = -1, \"AV/RENT_EMPLOYER\" = 10000 WHERE EMPCODE = :E AND "
                        "REC_ID = 'O'"),
         {{"E", empNo}});
    // The second address belongs to another revision: the run cannot find it by its key.
    exec(QStringLiteral("UPDATE IRDX8A SET REVISION = 2 WHERE EMPCODE = :E AND REC_ID = 'P'"), {{"E", empNo}});
    Ir8aRecord record = apply(empNo);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("ERR 1001. Employee# %1 NO_OF_EMP_SHARE is zero!").arg(empNo),
                                     QStringLiteral("ERR 1002. Unable to locate IR8ADX. Employee# %1 REC_ID P DOCUMENT O")
                                         .arg(empNo)}));
    EXPECT_EQ(record.VALUEINKIND, money("19100"));
    EXPECT_EQ(stored(empNo, QStringLiteral("P")), QStringList{"0.00 0.00 0"});

    // Nobody sharing: the row is left out without a message.
    exec(QStringLiteral("UPDATE IRDX8A SET NO_OF_EMP_SHARE = 0 WHERE EMPCODE = :E"), {{"E", empNo}});
    record = apply(empNo);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(record.VALUEINKIND, money("100"));
}

TEST_F(ResidenceApply, TotalIsRebuiltOnlyWhenTheMainRowHoldsAResidenceValue)
{
    const QString empNo = DemoStaff::castMember(CastRole::RentedFlat);
    exec(QStringLiteral("UPDATE IRDX8A SET OVERWRITE = 0, ACCRUED_2 = 50, FUND_PAID_EMPLOYER = 20, IS_MANDATORY = 'F' "
                        "WHERE EMPCODE = :E"),
         {{"E", empNo}});
    // 50 + 20 of the main row + 1,000 commission + 48,500 in kind.
    EXPECT_EQ(apply(empNo).TOTAL, money("49570"));

    // A final run adds the amendment main row's 7 + 3 (mandatory and charged: the contribution counts).
    exec(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REC_COUNT_ID, REVISION, ACCRUED_2, "
                        "FUND_PAID_EMPLOYER, IS_MANDATORY, IS_CHARGED) VALUES (:E, '2022', 'O', 'A', 1, 1, 7, 3, 'T', 'T')"),
         {{"E", empNo}});
    ResidenceOptions finalRun;
    finalRun.finalRun = true;
    EXPECT_EQ(apply(empNo, finalRun).TOTAL, money("49580"));

    // The main row without a residence value (the second address still has one): TOTAL stays.
    exec(QStringLiteral("UPDATE IRDX8A SET OVERWRITE = 1, RESIDENCE_VALUE = 0 WHERE EMPCODE = :E AND REC_ID = 'O'"),
         {{"E", empNo}});
    const Ir8aRecord kept = apply(empNo);
    EXPECT_EQ(kept.TOTAL, money("1"));
    EXPECT_EQ(kept.VALUEINKIND, money("29500"));
}

TEST_F(ResidenceApply, TheRunAddsTheResidenceValuesAfterCompletion)
{
    const QString empNo = DemoStaff::castMember(CastRole::PartlyFurnished);
    exec(QStringLiteral("UPDATE IRDX8A SET OVERWRITE = 0"));
    GenerationOptions options;
    options.Batch = QStringLiteral("O");  // the document of the demo's Appendix 8A rows
    options.Revision = 1;
    options.Employees = EmployeeRange{empNo, empNo};
    const auto inKind = [&] {
        RecordingRunFeedback feedback;
        GenerationModules modules(*conn, context, feedback);
        const GenerationResult result = RunGeneration(modules, options, feedback);
        EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
        return rows(QStringLiteral("SELECT printf('%.2f', VALUEINKIND) FROM IR8AR WHERE USERID = 'MASTER' AND "
                                   "EMPCODE = :E AND TYPE = 'C'"),
                    {{"E", empNo}})
            .value(0)
            .toDouble();
    };
    const double withResidences = inKind();
    EXPECT_EQ(stored(empNo, QStringLiteral("O")), QStringList{"72000.00 24000.00 0"});
    exec(QStringLiteral("UPDATE IRDX8A SET NO_OF_EMP_SHARE = 0 WHERE EMPCODE = :E"), {{"E", empNo}});
    EXPECT_DOUBLE_EQ(withResidences - inKind(), 72000.0);
}
