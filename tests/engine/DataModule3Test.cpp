// Creating the generation data module on the demo company: the year checks with their messages, the
// MOSQ/MENDAKI split rebuilt and the user's P_HIST1 rows cleared. Runs without a QApplication.
#include "GenerationFixture.h"
#include "engine/DataModule3.h"
#include "support/RecordingRunFeedback.h"

using generation_test::GenerationDemo;

namespace {

class DataModule3Creation : public GenerationDemo {};

// Reduces each 2022 split row to one text of employee number and total with two decimals, in a
// fixed order, so the table can be compared before and after as a plain list.
const char* const splitRows = "SELECT EMP_NO || ' ' || printf('%.2f', TOTAL_AMT) FROM CONTR_FUND WHERE YEAR = '2022' "
                              "ORDER BY EMP_NO";

} // namespace

TEST_F(DataModule3Creation, WithoutTheYearsParameterRowItFailsAndChangesNothing)
{
    exec(QStringLiteral("DELETE FROM IR8APARA WHERE YEAR = '2022'"));
    // Neither this row nor the P_HIST1 row below would survive a successful creation, so finding
    // both afterwards shows that the failed year check left the tables alone.
    exec(QStringLiteral("INSERT INTO CONTR_FUND (YEAR, EMP_NO, CATEGORY, CODE1_AMT, CODE2_AMT, TOTAL_AMT) "
                        "VALUES ('2022', 'STALE', 'MOSQ', 1, 1, 2)"));
    exec(QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, DESC01, JAN) VALUES ('MASTER', 'E1', '61', -5)"));
    const QStringList before = rows(QString::fromLatin1(splitRows));
    RecordingRunFeedback feedback;
    TDataModule3 module(*conn, context, feedback);
    ASSERT_TRUE(module.Created().IsError());
    EXPECT_EQ(module.Created().Message,
              QStringLiteral("Unable to locate IR8Apara Year Database!. Please setup the IRAS Parameter."));
    EXPECT_EQ(rows(QString::fromLatin1(splitRows)), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM P_HIST1 WHERE USERID = 'MASTER'")), QStringList{"1"});
}

TEST_F(DataModule3Creation, TheParameterRowOfAnotherRegistrationNumberDoesNotCount)
{
    // The 2022 row is still there but belongs to the demo company's own number. The lookup needs
    // both the year and the registration number to match, and otherwise ends in the
    // missing-parameter message.
    context.CoReg = QStringLiteral("199900001X");
    RecordingRunFeedback feedback;
    TDataModule3 module(*conn, context, feedback);
    EXPECT_EQ(module.Created().Message, TDataModule3::MissingParameterYearMessage());
}

TEST_F(DataModule3Creation, AMissingCompanyYearIsToldAndCreationGoesOn)
{
    // Unlike the IR8APARA row, this one is not required: creation succeeds, the message goes both
    // to the feedback and into the result's Lines, and HasPayPara1 tells callers that the row is
    // absent.
    exec(QStringLiteral("DELETE FROM PAYPARA1 WHERE YEAR = '2022'"));
    RecordingRunFeedback feedback;
    TDataModule3 module(*conn, context, feedback);
    ASSERT_TRUE(module.Created().IsOk()) << module.Created().Message.toStdString();
    EXPECT_EQ(feedback.lines, QStringList{"Unable to locate Company Year Database!"});
    EXPECT_EQ(module.Created().Lines, QStringList{"Unable to locate Company Year Database!"});
    EXPECT_FALSE(module.HasPayPara1());
}

TEST_F(DataModule3Creation, RebuildsTheSplitClearsTheUsersHistoryRowsAndSetsTheDefaults)
{
    // STALE has no payroll lines behind it, so it must disappear when the split is rebuilt.
    exec(QStringLiteral("INSERT INTO CONTR_FUND (YEAR, EMP_NO, CATEGORY, CODE1_AMT, CODE2_AMT, TOTAL_AMT) "
                        "VALUES ('2022', 'STALE', 'MOSQ', 1, 1, 2)"));
    exec(QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, DESC01, JAN) VALUES ('MASTER', 'E1', '61', -5), "
                        "('MASTER', 'E2', 'PAY LINE', 100), ('OTHER', 'E1', '61', -5)"));
    RecordingRunFeedback feedback;
    TDataModule3 module(*conn, context, feedback);
    ASSERT_TRUE(module.Created().IsOk()) << module.Created().Message.toStdString();
    // The expected split is worked out straight from the payroll lines. AMOUNT and TOTAL_AMT have
    // opposite signs, hence the minus before the sum.
    const QStringList expected = rows(QStringLiteral(
        "SELECT EMPCODE || ' ' || printf('%.2f', -SUM(AMOUNT)) FROM P_DTRXAW WHERE ALLW_DED_CODE = 'MOSQ' AND "
        "PERIOD LIKE '2022%' GROUP BY EMPCODE ORDER BY EMPCODE"));
    // Without this, two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(rows(QString::fromLatin1(splitRows)), expected);
    // Both MASTER rows go, whatever their DESC01 holds, and the other user's row stays.
    EXPECT_EQ(rows(QStringLiteral("SELECT USERID FROM P_HIST1 ORDER BY USERID")), QStringList{"OTHER"});
    EXPECT_TRUE(feedback.lines.isEmpty());

    EXPECT_TRUE(module.FExcludeIR21);
    EXPECT_TRUE(module.FRunPostPasses);
    EXPECT_TRUE(module.FRoundDown);
    EXPECT_FALSE(module.FNoRoundFund);
    EXPECT_FALSE(module.FGlobalZero);
    EXPECT_FALSE(module.FFormE);
    EXPECT_FALSE(module.FMedisaveMode);
    EXPECT_EQ(module.FPeriod1, QStringLiteral("202201"));
    EXPECT_EQ(module.FPeriod2, QStringLiteral("202212"));
    EXPECT_EQ(module.FPreviousYear, QStringLiteral("2021"));
    EXPECT_EQ(module.FDaysInYear, 365);
    EXPECT_EQ(module.IR8APARA().Text(QStringLiteral("CO_REG")), context.CoReg);
    EXPECT_EQ(module.ReferencePara().Text(QStringLiteral("INCLUDE2")), QStringLiteral("T"));
}

TEST_F(DataModule3Creation, ALogThatCannotBeClearedLeavesTheSplitAsItWas)
{
    exec(QStringLiteral("INSERT INTO CONTR_FUND (YEAR, EMP_NO, CATEGORY, CODE1_AMT, CODE2_AMT, TOTAL_AMT) "
                        "VALUES ('2022', 'STALE', 'MOSQ', 1, 1, 2)"));
    // The trigger below fires for each deleted row, so without a row of this user the delete would
    // succeed and nothing would fail.
    exec(QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, DESC01, JAN) VALUES ('MASTER', 'E1', '61', -5)"));
    exec(QStringLiteral("CREATE TRIGGER FAIL_CLEAR BEFORE DELETE ON P_HIST1 BEGIN SELECT RAISE(ABORT, 'injected "
                        "failure'); END"));
    const QStringList before = rows(QString::fromLatin1(splitRows));
    RecordingRunFeedback feedback;
    TDataModule3 module(*conn, context, feedback);
    ASSERT_TRUE(module.Created().IsError());
    EXPECT_TRUE(module.Created().Message.contains("injected failure")) << module.Created().Message.toStdString();
    // STALE is still listed, so the rebuilt split and the cleared log take effect together or not
    // at all.
    EXPECT_EQ(rows(QString::fromLatin1(splitRows)), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM P_HIST1 WHERE USERID = 'MASTER'")), QStringList{"1"});
}
