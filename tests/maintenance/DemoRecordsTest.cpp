// The demo company's linked records and its original accepted through the API, as the record
// functions see them on the full demo brought to the program's schema level.
#include "MaintenanceDemo.h"
#include "maintenance/AdjustmentEditor.h"
#include "maintenance/EmployeeLinks.h"
#include "payroll/DemoStaff.h"
#include "support/SqlHelpers.h"

#include <gtest/gtest.h>

using namespace maintenance;
using payroll::CastRole;
using payroll::DemoStaff;

namespace {

// The full demo at the program's schema level, each test's changes rolled back.
class DemoRecordsTest : public maintenance_demo::MaintenanceDemoTestOf<testing_support::DefaultDemo> {
protected:
    QStringList links() { return rows("SELECT EMP_NO1 || '|' || EMP_NO2 || '|' || HIRED_DATE FROM EMPMERGE ORDER BY EMP_NO1"); }
};

TEST_P(DemoRecordsTest, GenerateRebuildsTheLinksOfBothPairsOfOneTaxNumber)
{
    // The leaver rehired in September, and the contract that ceased in June linked to the part-time
    // record still active; each link with the earlier hire date of its two records.
    const QStringList expected = {
        DemoStaff::castMember(CastRole::LeaverRehired) + "|" + DemoStaff::castMember(CastRole::RehiredRecord) +
            "|2011-04-01",
        DemoStaff::castMember(CastRole::SharedTaxNumberCeased) + "|" +
            DemoStaff::castMember(CastRole::SharedTaxNumberActive) + "|2021-03-01"};
    EXPECT_EQ(links(), expected);
    const LinkRun run = GenerateLinks(*conn, context, feedback);
    ASSERT_TRUE(run.result.IsOk()) << run.result.Message.toStdString();
    EXPECT_EQ(run.message, QStringLiteral("Link process done.\r\nNumber of record(s) linked: 2"));
    EXPECT_EQ(links(), expected);
}

TEST_P(DemoRecordsTest, TheOriginalAcceptedThroughTheApiLocksTheEmployeesRecords)
{
    const QString empNo = DemoStaff::castMember(CastRole::OriginalAdjustment);
    const QStringList document = rows("SELECT RECORDID FROM IRASAPI WHERE YEAR = '2022' AND DOCUMENT_IND = 'O' AND "
                                      "DOCUMENTID = 'IR8A' AND SUB_STATUS = 'Y' AND IR8ATYPE = 'C' AND REVISION = 1");
    ASSERT_EQ(document.size(), 1);
    const QString id = document[0];
    EXPECT_GT(id.toInt(), 0);
    EXPECT_EQ(rows("SELECT EMPCODE || '|' || ACTIVE || '|' || BATCH_IND || '|' || printf('%.2f', GRATUITYAMT) FROM "
                   "IRASAPI_DTL WHERE RECORDID = :R",
                   {{"R", id}}),
              QStringList{empNo + "|Y|O|5000.00"});
    // The employee's Appendix 8A record and original adjustment carry the document's number; no other
    // row is submitted.
    EXPECT_EQ(rows("SELECT 'IRDX8A ' || EMPCODE || ' ' || RECORDID FROM IRDX8A WHERE RECORDID <> 0 UNION ALL SELECT "
                   "'IR8A_ADJ ' || EMPCODE || ' ' || BATCH_IND || ' ' || RECORDID FROM IR8A_ADJ WHERE RECORDID <> 0 "
                   "ORDER BY 1"),
              QStringList({"IR8A_ADJ " + empNo + " O " + id, "IRDX8A " + empNo + " " + id}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRDX8A WHERE RECORDID IS NULL OR SUB_DATE IS NULL AND RECORDID <> 0"),
              QStringList{"0"});

    // The adjustment editor finds the submitted record and refuses a new original.
    const AmountsResult sent = LoadIRASAPISubmittedOrginalRecord(*conn, context, empNo, QStringLiteral("C"), QStringLiteral("O"));
    ASSERT_TRUE(sent.IsOk()) << sent.Message.toStdString();
    ASSERT_TRUE(sent.Amounts.has_value());
    EXPECT_EQ(sent.Amounts->value(QStringLiteral("GRATUITYAMT")).toDouble(), 5000.0);
    const NewAdjustmentRevision refused = DecideNewAdjustmentRevision(*conn, context, empNo, QStringLiteral("O"), true);
    EXPECT_FALSE(refused.IsOk());
    EXPECT_FALSE(refused.Revision.has_value());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, DemoRecordsTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
