// The linking of employee records that share a tax number, on small fixtures in the demo company.
#include "maintenance/EmployeeLinks.h"
#include "MaintenanceDemo.h"

#include <gtest/gtest.h>

using namespace maintenance;

namespace {

// Runs GenerateLinks over a handful of hand-made employees and compares the link table it leaves
// with the pairs expected. SetUp empties EMPMERGE and gives the demo's employees tax numbers built
// from their own EMP_NO, so that the sharing comes from the rows a test adds through employee().
// GenerateLinks then reads EMPLOYEE and rewrites EMPMERGE, which links() reads back as text.
// Further tests cover the run with nothing to link, separate companies, a database error and a
// stop by the user. The last one calls the pair checks directly.
class EmployeeLinksTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function, so without this
        // check the statements below would run on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        exec("DELETE FROM EMPMERGE");
        // Pairs already in the demo would otherwise be linked too and appear in the expected
        // tables and counts.
        exec("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = 'DEMO' || EMP_NO");
    }

    // emp_no, company, hired, terminated ("" for none), tax number
    void employee(const char* no, const char* hired, const char* terminated, const char* tax = "S1234567A",
                  const char* company = nullptr)
    {
        // An empty date text parses to an invalid QDate, which stands for no date. Without a
        // company the row takes the lowest COMPANY_CODE present, so rows added that way share one
        // company.
        exec("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, COMPANY_CODE, HIRED_DATE, TERMINATION_DATE, INCOME_TAX_AC_NO) "
             "VALUES (:NO, :NAME, :CO, :HIRED, :TERM, :TAX)",
             {{"NO", QString::fromLatin1(no)},
              {"NAME", QStringLiteral("Name of ") + QString::fromLatin1(no)},
              {"CO", company ? QString::fromLatin1(company) : rows("SELECT MIN(COMPANY_CODE) FROM EMPLOYEE").value(0)},
              {"HIRED", QDate::fromString(QString::fromLatin1(hired), Qt::ISODate)},
              {"TERM", QDate::fromString(QString::fromLatin1(terminated), Qt::ISODate)},
              {"TAX", QString::fromLatin1(tax)}});
    }
    // In SQL a NULL operand makes the whole || text NULL, so a link stored without HIRED_DATE does
    // not show its pair here.
    QStringList links() { return rows("SELECT EMP_NO1 || '|' || EMP_NO2 || '|' || HIRED_DATE FROM EMPMERGE ORDER BY EMP_NO1"); }
};

// Each case replaces the employees but leaves EMPMERGE alone, so the cases expecting no link also
// show that a run removes the links of the case before.
TEST_P(EmployeeLinksTest, GenerateLinksTheRecordsOfOneTaxNumber)
{
    struct Employee {
        const char *no, *hired, *terminated, *tax;
    };
    // Expected rows read EMP_NO1|EMP_NO2|HIRED_DATE. In the second case B ceased on 2022-06-30 and
    // A is active, so B comes first, while the date is A's 2021-01-01, earlier than B's
    // 2022-03-01. Of three active records only X1 and X2 are paired; X3 stays unlinked.
    const struct {
        const char* name;
        std::vector<Employee> employees;
        QStringList expected;
    } cases[] = {
        // Every link keeps the earlier of its two hire dates: the person's start.
        {"a leaver rehired in the year",
         {{"A", "2015-01-01", "2022-03-31", "S1"}, {"B", "2022-04-01", "", "S1"}},
         {"A|B|2015-01-01"}},
        // Both passes find the pair, the second in the other order: it is linked once.
        {"the later hire ceased, the earlier active",
         {{"A", "2021-01-01", "", "S1"}, {"B", "2022-03-01", "2022-06-30", "S1"}},
         {"B|A|2021-01-01"}},
        {"both ceased in the year: the earlier ceased is linked to the other, earlier hire date",
         {{"A", "2018-05-01", "2022-02-28", "S1"}, {"B", "2020-01-01", "2022-09-30", "S1"}},
         {"A|B|2018-05-01"}},
        // Only the second pass sees the record without a hire date (first in its order).
        {"one record without a hire date: the other's",
         {{"A", "2015-01-01", "2022-03-31", "S1"}, {"B", "", "", "S1"}},
         {"B|A|2015-01-01"}},
        {"three active records: first and second hired",
         {{"X1", "2019-01-01", "", "S2"}, {"X2", "2020-01-01", "", "S2"}, {"X3", "2021-01-01", "", "S2"}},
         {"X1|X2|2019-01-01"}},
        {"a candidate that ceased before the year",
         {{"A", "2020-01-01", "2022-05-01", "S1"}, {"B", "2021-01-01", "2021-12-31", "S1"}},
         {}},
        {"blank tax numbers are no identity",
         {{"A", "2020-01-01", "2022-05-01", ""}, {"B", "2022-06-01", "", ""}, {"C", "2022-07-01", "", ""}},
         {}},
    };
    for (const auto& c : cases) {
        // The list must name every number used in the cases: a record left over with tax number S1
        // would join the next case's pairs.
        exec("DELETE FROM EMPLOYEE WHERE EMP_NO IN ('A', 'B', 'C', 'X1', 'X2', 'X3')");
        for (const Employee& e : c.employees)
            employee(e.no, e.hired, e.terminated, e.tax);
        const LinkRun run = GenerateLinks(*conn, context, feedback);
        ASSERT_TRUE(run.result.IsOk()) << c.name << ": " << run.result.Message.toStdString();
        EXPECT_EQ(links(), c.expected) << c.name;
        if (!c.expected.isEmpty()) {
            // The count in the message is the number of links, not of employees: one pair gives 1.
            EXPECT_EQ(run.message, QStringLiteral("Link process done.\r\nNumber of record(s) linked: ") +
                                       QString::number(c.expected.size()))
                << c.name;
            // A second run starts by clearing: the same table.
            ASSERT_TRUE(GenerateLinks(*conn, context, feedback).result.IsOk());
            EXPECT_EQ(links(), c.expected) << c.name;
        }
    }
}

TEST_P(EmployeeLinksTest, NoSharedTaxNumberClearsAndSaysSo)
{
    // The stale pair names no fixture employee. It must go even though the run finds no shared
    // number and has nothing to put in its place.
    exec("INSERT INTO EMPMERGE (EMP_NO1, EMP_NO2) VALUES ('OLD1', 'OLD2')");
    const LinkRun run = GenerateLinks(*conn, context, feedback);
    ASSERT_TRUE(run.result.IsOk());
    EXPECT_EQ(run.message, QStringLiteral("There is no redundant NRIC / FIN number found in the database. You need not to link anything."));
    EXPECT_TRUE(links().isEmpty());
}

TEST_P(EmployeeLinksTest, MultiCompanyKeepsCompaniesApart)
{
    // A and B have the dates of the first case in the table test, which links them when they share
    // a company. Here A is in OTHERCO, so the pair left is B and C, with B's 2022-04-01 as the
    // earlier hire date.
    employee("A", "2015-01-01", "2022-03-31", "S1", "OTHERCO");
    employee("B", "2022-04-01", "", "S1", "CO1");
    employee("C", "2022-05-01", "", "S1", "CO1");
    context.MultiCompany = true;
    context.SelectedCompany = QStringLiteral("CO1");
    ASSERT_TRUE(GenerateLinks(*conn, context, feedback).result.IsOk());
    // The first pass skips A (another company); the second pass links only the selected company's.
    EXPECT_EQ(links(), QStringList{QStringLiteral("B|C|2022-04-01")});
}

TEST_P(EmployeeLinksTest, AnErrorKeepsTheEarlierLinks)
{
    employee("A", "2015-01-01", "2022-03-31", "S1");
    employee("B", "2022-04-01", "", "S1");
    exec("INSERT INTO EMPMERGE (EMP_NO1, EMP_NO2) VALUES ('OLD1', 'OLD2')");
    // The trigger fails the first insert of a link, after the run has cleared the table. OLD1 and
    // OLD2 can only survive if that clearing is undone along with the failed insert.
    exec("CREATE TRIGGER block_links BEFORE INSERT ON EMPMERGE BEGIN SELECT RAISE(ABORT, 'links blocked'); END");
    const LinkRun run = GenerateLinks(*conn, context, feedback);
    EXPECT_TRUE(run.result.IsError());
    EXPECT_TRUE(run.result.Message.contains(QStringLiteral("links blocked"))) << run.result.Message.toStdString();
    // Queried without HIRED_DATE, because the old pair was inserted without one and links() could
    // not show it.
    EXPECT_EQ(rows("SELECT EMP_NO1 || EMP_NO2 FROM EMPMERGE"), QStringList{QStringLiteral("OLD1OLD2")});
    exec("DROP TRIGGER block_links");
}

TEST_P(EmployeeLinksTest, StopEndsTheTaxNumberAndTheRunGoesOn)
{
    employee("X1", "2019-01-01", "", "S2");
    employee("X2", "2020-01-01", "", "S2");
    employee("Y1", "2019-01-01", "", "S3");
    employee("Y2", "2020-01-01", "", "S3");
    // Esc confirmed at the first step only.
    struct StopOnce : RecordingRunFeedback {
        // Returns false on the first call and true on later ones. The stop therefore falls on S2,
        // whose pair X1 and X2 stays unlinked, while S3 is still processed and the run reports
        // success.
        bool StepProgress() override { return ++steps != 1; }
    } stopOnce;
    const LinkRun run = GenerateLinks(*conn, context, stopOnce);
    ASSERT_TRUE(run.result.IsOk());
    EXPECT_EQ(links(), QStringList{QStringLiteral("Y1|Y2|2019-01-01")});
    EXPECT_TRUE(stopOnce.progressTexts.contains(QStringLiteral("Process income_tax_ac_no ")));
}

TEST_P(EmployeeLinksTest, PairChecks)
{
    EXPECT_EQ(CheckLinkRow(QStringLiteral("E001"), QStringLiteral("E001")),
              QStringLiteral("Duplicated EmployeeNo#! From Employee:E001 Employee : E001"));
    // Two empty numbers are equal as well, but a row not yet filled in does not count as a
    // duplicate.
    EXPECT_TRUE(CheckLinkRow(QString(), QString()).isEmpty());
    EXPECT_TRUE(CheckLinkRow(QStringLiteral("E001"), QStringLiteral("E002")).isEmpty());

    employee("B", "2020-01-01", "", "S9");
    employee("A", "2019-01-01", "", "S8");
    // The pair is stored in both orders, each row with its own hire date; C appears in neither, so
    // the second lookup must fail.
    exec("INSERT INTO EMPMERGE (EMP_NO1, EMP_NO2, HIRED_DATE) VALUES ('B', 'A', '2019-01-01'), ('A', 'B', '2020-01-01')");
    EXPECT_TRUE(IsPairLinked(*conn, QStringLiteral("A"), QStringLiteral("B")));
    EXPECT_FALSE(IsPairLinked(*conn, QStringLiteral("A"), QStringLiteral("C")));

}

// The TEST_P bodies above run only through this instantiation, once for each demo kind in the
// macro.
INSTANTIATE_TEST_SUITE_P(BothKinds, EmployeeLinksTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
