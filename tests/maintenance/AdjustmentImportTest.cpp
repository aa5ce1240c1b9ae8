/*
 * Runs the adjustment import and the matching deletion against a demo database, from a workbook on
 * disk to the stored IR8A_ADJ rows. A test builds rows of cells, workbook() writes them to a
 * temporary file, run() imports it and keeps the logger's messages in logged, and adjustments()
 * reads the table back as text to compare. SetUp empties the tables the outcomes depend on, so an
 * expected list can name the whole table. Several tests import repeatedly and build on what the
 * earlier import stored, so their steps cannot be reordered.
 */
#include "MaintenanceDemo.h"
#include "maintenance/AdjustmentImport.h"
#include "maintenance/AdjustmentList.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace maintenance;

namespace {

class AdjustmentImportTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that function, so the check that
        // follows is what keeps the deletes from running on a half-prepared fixture.
        MaintenanceDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        // IRASAPI and IRASAPI_DTL are emptied along with the adjustments because a submission left
        // there would make an original import refuse its employee.
        for (const char* table : {"IR8A_ADJ", "ERRORLOG", "IRASAPI", "IRASAPI_DTL"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)).toLatin1().constData());
    }
    QStringList adjustments()
    {
        // One text per row, for example "E|A|1|100.0|13.0". A NULL in any joined column would turn
        // the whole text NULL, so the rows under test need both amounts filled. Expected lists
        // with two employees rely on emp sorting before other.
        return rows("SELECT EMPCODE || '|' || BATCH_IND || '|' || Revision || '|' || GROSSWAGE || '|' || GRATUITYAMT FROM IR8A_ADJ "
                    "ORDER BY EMPCODE, BATCH_IND, Revision");
    }

    // Rows from 4; each row holds A and the amounts from B on (and X where given at index 23).
    QString workbook(const QList<QStringList>& data, const QString& name = QStringLiteral("adj.xlsx"))
    {
        // Calls that leave the name at its default share one path, so a test that needs two
        // workbooks side by side has to name them.
        const QString path = dir.filePath(name);
        maintenance_demo::WriteAdjustmentWorkbook(path, data);
        return path;
    }
    AdjustmentImportResult run(const QString& path, AdjustmentBatch batch)
    {
        // A new logger for every run keeps logged to the findings of the latest import; messages
        // of earlier runs do not pile up.
        TDataModule_LOGGER log(*conn);
        const AdjustmentImportResult result = ImportAdjustments(*conn, context, path, batch, log, feedback);
        logged = log.Messages();
        return result;
    }

    // Removed with its workbooks when the fixture object is destroyed, which googletest does after
    // each test.
    QTemporaryDir dir;
    QStringList logged;
};

// The whole file is examined before anything is stored: in the first case row 4 is valid, yet it
// is not saved because rows 5 to 7 have findings. Row 7 repeats the employee of row 4 and is
// expected to give the duplicate line alone, with nothing about its -5. Texts are compared
// literally, including the different wordings for a bad amount in column B ("1x") and in column C
// ("12a").
TEST_P(AdjustmentImportTest, EveryFindingIsLoggedWithItsLineAndNothingIsSaved)
{
    const struct {
        AdjustmentBatch batch;
        QList<QStringList> data;
        QStringList lines;
    } cases[] = {
        {AdjustmentBatch::Amendment,
         {{emp, "100"}, {other, "1", "12a"}, {"NOBODY", "1"}, {emp, "-5"}},
         {"Line# 5 Employee# : " + other + " wrong inputs format.", "Line# 6 Employee# : NOBODY Employee not exist",
          "Line# 7  Employee# " + emp + " Duplicate record in the input file"}},
        {AdjustmentBatch::Amendment, {{emp, "1x"}}, {"Line# 4 Employee# : " + emp + " inputs wrong format."}},
        {AdjustmentBatch::Amendment, {{emp, "1234567890123"}},
         {"Line# 4 Employee# : " + emp + " GROSSWAGE 1234567890123 has more than 9 digits before the decimal point (sheet Sheet)."}},
        // Stored without its blanks, the second row would overwrite the first.
        {AdjustmentBatch::Amendment, {{emp, "1"}, {emp + " ", "2"}}, {"Line# 5  Employee# " + emp + "  Duplicate record in the input file"}},
        {AdjustmentBatch::Original, {{emp, "100", "-10"}}, {"Line# 4 Employee# : " + emp + " inputs less than 0."}},
    };
    // The table is not cleared between cases; that works because every case must leave it empty.
    for (const auto& c : cases) {
        const AdjustmentImportResult result = run(workbook(c.data), c.batch);
        EXPECT_TRUE(result.IsError());
        EXPECT_TRUE(result.Logged);
        EXPECT_EQ(result.Message, c.batch == AdjustmentBatch::Amendment
                                      ? QStringLiteral("Import Amendment Adjustment Fail. Please refer to the error report.")
                                      : QStringLiteral("Import Original Adjustment Fail. Please refer to the error report."));
        EXPECT_EQ(logged, c.lines);
        EXPECT_TRUE(adjustments().isEmpty());
    }
}

TEST_P(AdjustmentImportTest, AmendmentsUpdateTheUnsubmittedRevisionAndAddOneAfterASubmission)
{
    // J to N are the five gratuities; the total leaves out GRATUITY2 (K).
    const QStringList row = {emp, "100", "", "", "", "", "", "", "", "1", "2", "3", "4", "5"};
    // The stored total is 1 + 3 + 4 + 5 = 13, with the 2 of column K left out.
    AdjustmentImportResult result = run(workbook({row}), AdjustmentBatch::Amendment);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.Message, QStringLiteral("Import Amendment Adjustment Completed"));
    EXPECT_EQ(result.Inserted, 1);
    EXPECT_EQ(adjustments(), QStringList{emp + "|A|1|100.0|13.0"});

    QStringList changed = row;
    // Only column B changes, so the second import must rewrite revision 1 in place and leave the
    // gratuity total at 13.0.
    changed[1] = QStringLiteral("250.5");
    result = run(workbook({changed}), AdjustmentBatch::Amendment);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.Updated, 1);
    EXPECT_EQ(adjustments(), QStringList{emp + "|A|1|250.5|13.0"});

    // A Recordid other than 0 marks the row as submitted. The next import must then leave revision
    // 1 at 250.5 and add revision 2 with 100.0.
    exec("UPDATE IR8A_ADJ SET Recordid = 7");
    result = run(workbook({row}), AdjustmentBatch::Amendment);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(adjustments(), (QStringList{emp + "|A|1|250.5|13.0", emp + "|A|2|100.0|13.0"}));
    EXPECT_TRUE(logged.isEmpty());
}

TEST_P(AdjustmentImportTest, BlankRowsAreSkippedAndCountedAndTheRowsAfterThemSaved)
{
    // The data fills sheet rows 4 to 7. Row 5 has no cells and row 6 holds only empty text and
    // blanks; both count as blank, and row 7 must still be reached.
    const AdjustmentImportResult result = run(workbook({{emp, "100"}, {}, {"", "", "  "}, {other, "50"}}), AdjustmentBatch::Original);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString() << logged.join('|').toStdString();
    EXPECT_EQ(result.Summary.Text(), QStringLiteral("2 row(s) imported, 2 row(s) skipped (2 blank).\nSheet rows 5 to 6: blank"));
    EXPECT_EQ(adjustments(), (QStringList{emp + "|O|1|100.0|0.0", other + "|O|1|50.0|0.0"}));
}

// An amount no wider than its field of the IR8A file (whole dollars or cents: 9 digits before the
// point; the CPF 7; donations, mosque fund and insurance 5), with no decimal rounded away.
TEST_P(AdjustmentImportTest, EachAmountKeepsItsIr8aFieldsBounds)
{
    // The bounds are tried from both sides: 999999999.99 has nine digits before the point and is
    // saved, while 1234567890 has ten and is refused. Excess decimals are refused rather than
    // rounded, as with 100.00001.
    const struct {
        int column;  // 1 for B
        const char* name;
        const char* cell;
        const char* outside;  // null: saved
    } cases[] = {
        {1, "GROSSWAGE", "1234567890", "has more than 9 digits before the decimal point"},
        {1, "GROSSWAGE", "999999999.99", nullptr},
        {1, "GROSSWAGE", "833.333333", "has more than 2 decimals"},
        {1, "GROSSWAGE", "100.00001", "has more than 2 decimals"},
        {7, "COMMISSIONAMT", "1000000000", "has more than 9 digits before the decimal point"},
        {19, "CPFEE", "10000000", "has more than 7 digits before the decimal point"},
        {19, "CPFEE", "9999999", nullptr},
        {20, "FUNDAMT", "100000", "has more than 5 digits before the decimal point"},
        {22, "LIPD", "99999.5", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.cell);
        // Accepted cases leave a row behind, which would upset the next case's count of one or its
        // check for an empty table.
        exec("DELETE FROM IR8A_ADJ");
        // 23 empty cells, indexes 0 to 22, so the last one is column W, where LIPD is read.
        QStringList row(23);
        row[0] = emp;
        row[c.column] = QString::fromLatin1(c.cell);
        const AdjustmentImportResult result = run(workbook({row}), AdjustmentBatch::Original);
        if (!c.outside) {
            EXPECT_TRUE(result.IsOk()) << result.Message.toStdString() << logged.join('|').toStdString();
            EXPECT_EQ(adjustments().size(), 1);
            continue;
        }
        EXPECT_TRUE(result.IsError());
        EXPECT_EQ(logged, QStringList{QStringLiteral("Line# 4 Employee# : %1 %2 %3 %4 (sheet Sheet).")
                                          .arg(emp, QLatin1String(c.name), QLatin1String(c.cell), QLatin1String(c.outside))});
        EXPECT_TRUE(adjustments().isEmpty());
    }
}

// Until a submission, a second original import overwrites revision 1 (10 becomes 20) instead of
// adding a revision. Afterwards there are two separate grounds for refusal, each with its own
// text: the adjustment row itself carries a Recordid, or the employee appears in a submitted
// original IR8A.
TEST_P(AdjustmentImportTest, OriginalsAreRefusedOnceSubmitted)
{
    ASSERT_TRUE(run(workbook({{emp, "10"}}), AdjustmentBatch::Original).IsOk());
    EXPECT_EQ(adjustments(), QStringList{emp + "|O|1|10.0|0.0"});
    ASSERT_TRUE(run(workbook({{emp, "20"}}), AdjustmentBatch::Original).IsOk());
    EXPECT_EQ(adjustments(), QStringList{emp + "|O|1|20.0|0.0"});

    exec("UPDATE IR8A_ADJ SET Recordid = 3");
    EXPECT_TRUE(run(workbook({{emp, "30"}}), AdjustmentBatch::Original).Logged);
    EXPECT_EQ(logged, QStringList{"Line# 4 Employee# : " + emp + " update fail due to existing adjustment record had submitted to IRASAPI"});

    // The header and its detail row are tied by RECORDID 41. The other employee has no adjustment
    // row here, so the refusal can only come from this submission.
    exec("INSERT INTO IRASAPI (RECORDID, YEAR, DOCUMENT_IND, DOCUMENTID, SUB_STATUS) VALUES (41, '2022', 'O', 'IR8A', 'Y')");
    exec("INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE) VALUES (41, :E)", {{"E", other}});
    EXPECT_TRUE(run(workbook({{other, "30"}}), AdjustmentBatch::Original).Logged);
    EXPECT_EQ(logged, QStringList{"Line# 4 Employee# : " + other + " update fail due to this employee had submitted a original record"});
    EXPECT_EQ(adjustments(), QStringList{emp + "|O|1|20.0|0.0"});
}

TEST_P(AdjustmentImportTest, AnErrorInTheSavingPassOrAnUnreadableFileLeavesTheTableAsItWas)
{
    ASSERT_TRUE(run(workbook({{emp, "10"}}), AdjustmentBatch::Amendment).IsOk());
    const QStringList before = adjustments();
    // The second row's insert meets a unique index after the first row's update.
    exec("CREATE UNIQUE INDEX planted ON IR8A_ADJ (GROSSWAGE)");
    // Both rows pass the checks, so the failure comes while saving: the first row's update from 10
    // to 99 succeeds, then the insert of another 99 breaks the index. The stored 10 must come
    // back, which needs both writes in one transaction.
    const AdjustmentImportResult failed = run(workbook({{emp, "99"}, {other, "99"}}), AdjustmentBatch::Amendment);
    EXPECT_TRUE(failed.IsError());
    EXPECT_TRUE(failed.Message.contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive)) << failed.Message.toStdString();
    EXPECT_TRUE(failed.Message.contains(QStringLiteral("Line# 5 Employee# ") + other)) << failed.Message.toStdString();
    EXPECT_EQ(adjustments(), before);

    for (const QString& path : maintenance_demo::WriteUnreadableWorkbooks(workbook({{emp, "99"}}), dir.path())) {
        const AdjustmentImportResult refused = run(path, AdjustmentBatch::Amendment);
        EXPECT_TRUE(refused.IsError());
        EXPECT_TRUE(refused.Message.contains(path)) << refused.Message.toStdString();
        EXPECT_EQ(adjustments(), before);
    }
}

// The list is deleted as a whole or not at all: one refused key also keeps the rows of the other
// keys.
TEST_P(AdjustmentImportTest, DeletionRefusesSubmittedRowsAndAmendmentsWithBenefitsAndDeletesNothing)
{
    ASSERT_TRUE(run(workbook({{emp, "10"}}), AdjustmentBatch::Amendment).IsOk());
    ASSERT_TRUE(run(workbook({{other, "20"}}), AdjustmentBatch::Original).IsOk());
    const QStringList before = adjustments();
    const QList<AdjustmentKey> both = {{emp, QStringLiteral("A"), 1}, {other, QStringLiteral("O"), 1}};

    exec("UPDATE IR8A_ADJ SET Recordid = 5 WHERE EMPCODE = :E", {{"E", emp}});
    EXPECT_EQ(DeleteAdjustments(*conn, context, both).Message,
              QStringLiteral("Fail to delete the records as one of it had been submitted to IRAS API."));
    // Clears the submission mark so that the benefits row inserted next is the reason for the
    // second refusal.
    exec("UPDATE IR8A_ADJ SET Recordid = 0");
    exec("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, Revision, Recordid) VALUES (:E, '2022', 'O', 'A', 1, 0)", {{"E", emp}});
    EXPECT_EQ(DeleteAdjustments(*conn, context, both).Message,
              QStringLiteral("Fail to delete the records as one of it had benefit in kind adjustment.\r"
                             "Please delete the adjustment in kind before deleteing the adjustment record."));
    EXPECT_EQ(adjustments(), before);

    // An original row is not held back by a benefits amendment.
    EXPECT_TRUE(DeleteAdjustments(*conn, context, {both[1]}).IsOk());
    // before[0] is the amendment of emp because adjustments() sorts by EMPCODE; both[1] named the
    // row of the other employee.
    EXPECT_EQ(adjustments(), QStringList{before[0]});
}

// Value-parameterized tests run only through an instantiation; this one repeats the suite for both
// kinds of demo database.
INSTANTIATE_TEST_SUITE_P(BothKinds, AdjustmentImportTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
