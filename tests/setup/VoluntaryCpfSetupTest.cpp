// The fund class list and store and the voluntary rates per period (add, delete, add all), over the
// demo company.
#include "payroll/DemoStaff.h"
#include "setup/PeriodInitialize.h"
#include "setup/VoluntaryCpfSetup.h"
#include "shell/SelectionQuery.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"
#include "SetupFixture.h"

#include <gtest/gtest.h>

using namespace setup;
using payroll::CastRole;
using payroll::DemoStaff;

namespace {

// Gives the tests the 2022 demo company of the fixture and short ways to read it back. Apart from
// the class list, results are read from the tables with plain SQL, so a stored value is not
// checked through the code that wrote it.
class VoluntaryCpfSetupTest : public setup_fixture::FullDemoTest {
protected:
    QStringList listed()
    {
        QString error;
        const auto employees = FundClassEmployees(*conn, ctx, &error);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function with a result. After a failure the empty vector lets the caller's own checks
        // go on.
        EXPECT_TRUE(employees.has_value()) << error.toStdString();
        QStringList out;
        for (const FundClassEmployee& e : employees.value_or(std::vector<FundClassEmployee>{}))
            out << e.EMP_NO;
        return out;
    }
    // One string per period, such as "202205 2.00 3.00" for employee and employer rate. The fixed
    // two decimals make a stored 2 and 2.0 compare equal, and the order by period lets a test pick
    // a month by index: with no gaps, May 2022 is index 4.
    QStringList ratesOf(const QString& empNo)
    {
        return column(QStringLiteral("SELECT PERIOD || printf(' %.2f %.2f', EE_VOL, ER_VOL) FROM EMPVOL WHERE EMP_NO = :E "
                                     "ORDER BY PERIOD"),
                      {{"E", empNo}});
    }
    // Has to run before voluntary amounts are read from YTDEMPL. A failing ASSERT leaves only this
    // helper, so the calling test still goes on to its next line.
    void recalculate()
    {
        RecordingRunFeedback feedback;
        const PeriodInitializeResult run = RunPeriodInitialize(*conn, ctx, {}, feedback);
        ASSERT_TRUE(run.IsOk()) << run.Message.toStdString();
    }
};

} // namespace

// The changes pile up from case to case, since nothing is undone between them; this works because
// each SQL change concerns a different employee. The first two cases mark the boundary of the
// year: leaving on 2021-12-31 takes the employee off the 2022 list, leaving on 2022-01-01 does
// not.
TEST_F(VoluntaryCpfSetupTest, FundClassListTakesTheEmployedCpfClassesTheUserMaySee)
{
    // The director is management staff, whom HRUSER's access query leaves out.
    const struct {
        const char* empNo;
        // An empty string means that the case runs no SQL and differs from its neighbour by user
        // alone.
        const char* change;
        const char* user;
        bool listed;
    } cases[] = {
        {"E00003", "UPDATE EMPLOYEE SET TERMINATION_DATE = '2021-12-31' WHERE EMP_NO = 'E00003'", "MASTER", false},
        {"E00004", "UPDATE EMPLOYEE SET TERMINATION_DATE = '2022-01-01' WHERE EMP_NO = 'E00004'", "MASTER", true},
        {"E00005", "UPDATE EMPLOYEE SET FUND_LEVY = 'FIX' WHERE EMP_NO = 'E00005'", "MASTER", false},
        {"E00006", "UPDATE EMPLOYEE SET FUND_LEVY = 'PENSION' WHERE EMP_NO = 'E00006'", "MASTER", true},
        {"E00001", "", "HRUSER", false},
        {"E00001", "", "MASTER", true},
    };
    // MIN returns a row even when no employee matches, so the check that follows is on the value
    // and not on the number of rows. Without it, the later test that the foreigner is absent would
    // hold for an empty number too.
    const QString foreigner = column(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPLOYEE WHERE FUND_LEVY = 'FOREIGN'")).value(0);
    ASSERT_FALSE(foreigner.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.empNo) + " " + c.user + " " + c.change);
        if (*c.change)
            exec(QString::fromLatin1(c.change));
        ctx.UserId = QString::fromLatin1(c.user);
        // Must be set again for each user, since the list is asked for with the context and not
        // with a user name. The last two cases show it: E00001 is hidden under HRUSER's filter and
        // back under MASTER's.
        ctx.AccessFilter = shell::AccessQueryFilter(*conn, ctx.UserId).sql;
        const QStringList employees = listed();
        EXPECT_EQ(employees.contains(QString::fromLatin1(c.empNo)), c.listed);
        EXPECT_FALSE(employees.contains(foreigner));
    }
    // The selection does not narrow the list.
    ctx.UserId = QStringLiteral("MASTER");
    ctx.AccessFilter.clear();
    ctx.SelectionFilter = QStringLiteral(" AND EMPLOYEE.EMP_NO = 'E00002'");
    // The selection names a single employee, so a list that obeyed it could hold one entry at
    // most.
    EXPECT_GT(listed().size(), 20);
}

TEST_F(VoluntaryCpfSetupTest, AClassOfAnotherYearIsRefusedAndAClearedClassFallsBackToThePaidOne)
{
    const QString resident = DemoStaff::castMember(CastRole::PrFullEmployerShare);
    // COALESCE turns a NULL category into the word 'null', which tells a cleared class from an
    // empty string.
    const QString classOf = QStringLiteral("SELECT COALESCE(CATEGORY, 'null') FROM EMPLOYEE WHERE EMP_NO = :E");
    QString error;
    const auto classes = FundClassesOfYear(*conn, ctx.IncomeYear, &error);
    ASSERT_TRUE(classes) << error.toStdString();
    QStringList names;
    for (const FundClass& c : *classes)
        names << c.CLASS;
    // The comparison covers the order as well as the content, so the classes must come sorted by
    // code.
    EXPECT_EQ(names, QStringList({"CLASS1", "FOREIGN", "PR", "PR_ER"}));

    // "VOL1" is a class of 2021 only.
    const RunResult refused = StoreFundClass(*conn, ctx.IncomeYear, resident, QStringLiteral("VOL1"));
    EXPECT_EQ(refused.Message, "Invalid Class Code !");
    EXPECT_EQ(column(classOf, {{"E", resident}}), QStringList{"PR"});

    // Recalculated under the actual class "PR", the employer's share above 4 % is voluntary; with the
    // class cleared the paid class applies and nothing is.
    recalculate();
    const QString voluntaryEmployer =
        QStringLiteral("SELECT printf('%.2f', SUM(NSPRATE)) FROM YTDEMPL WHERE EMPCODE = :E AND PERIOD LIKE '2022%'");
    // The sum covers the periods of 2022 only, through the prefix of PERIOD. That it is above zero
    // here is what gives the 0.00 after clearing its meaning, as printf also renders a NULL sum as
    // 0.00.
    EXPECT_EQ(column(voluntaryEmployer, {{"E", resident}}), QStringList{"7488.00"});
    // A null QString is the way to clear the class. It ends up as NULL in CATEGORY, as the next
    // check shows.
    ASSERT_TRUE(StoreFundClass(*conn, ctx.IncomeYear, resident, QString()).IsOk());
    EXPECT_EQ(column(classOf, {{"E", resident}}), QStringList{"null"});
    recalculate();
    EXPECT_EQ(column(voluntaryEmployer, {{"E", resident}}), QStringList{"0.00"});

    ASSERT_TRUE(StoreFundClass(*conn, ctx.IncomeYear, resident, QStringLiteral("PR_ER")).IsOk());
    EXPECT_EQ(column(classOf, {{"E", resident}}), QStringList{"PR_ER"});
}

// The voluntary "year" of 2022 spans 24 periods, 202201 to 202312. Adding fills the gaps and
// leaves existing rates alone, while deleting takes the whole span and keeps 202401, which lies
// beyond it.
TEST_F(VoluntaryCpfSetupTest, AddAppendsTheMissingPeriodsAndDeleteRemovesOnlyTheYears)
{
    const QString empNo = DemoStaff::castMember(CastRole::VoluntaryCpf);
    // Three rows left, edited; a row after the voluntary year.
    exec(QStringLiteral("DELETE FROM EMPVOL WHERE EMP_NO = :E AND PERIOD NOT IN ('202202', '202207', '202311')"), {{"E", empNo}});
    // Has no condition on the period, so it must run before the 202401 row is inserted; otherwise
    // that row would lose its 7 and 7.
    exec(QStringLiteral("UPDATE EMPVOL SET EE_VOL = 4.5, ER_VOL = 1.25 WHERE EMP_NO = :E"), {{"E", empNo}});
    exec(QStringLiteral("INSERT INTO EMPVOL (EMP_NO, PERIOD, EE_VOL, ER_VOL) VALUES (:E, '202401', 7, 7)"), {{"E", empNo}});

    ASSERT_TRUE(SeedVoluntaryPeriods(*conn, ctx.IncomeYear, empNo).IsOk());
    const QStringList rows = ratesOf(empNo);
    // 24 periods of the span plus 202401. Three of the 24 were already there, so 21 are new, which
    // is the count checked below for the standing rates 2 and 3.
    ASSERT_EQ(rows.size(), 25);
    EXPECT_EQ(rows.first(), "202201 2.00 3.00");
    EXPECT_EQ(rows[1], "202202 4.50 1.25");
    EXPECT_EQ(rows[6], "202207 4.50 1.25");
    // Index 22 is November of the second year: 12 periods of 2022 come first, then ten of 2023.
    EXPECT_EQ(rows[22], "202311 4.50 1.25");
    EXPECT_EQ(rows[23], "202312 2.00 3.00");
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM EMPVOL WHERE EMP_NO = :E AND EE_VOL = 2 AND ER_VOL = 3"),
                     {{"E", empNo}}),
              QStringList{"21"});

    ASSERT_TRUE(DeleteVoluntaryPeriods(*conn, ctx.IncomeYear, empNo).IsOk());
    EXPECT_EQ(ratesOf(empNo), QStringList{"202401 7.00 7.00"});
}

// Unlike adding for one employee, adding for all overwrites rates that exist. Whether an employee
// is seeded depends on a standing rate and on the last payment date, held against the start of
// January in the employee's pay group.
TEST_F(VoluntaryCpfSetupTest, AddAllReseedsEveryEmployeeWithAStandingRateFromItsPayGroupDates)
{
    const QString voluntary = DemoStaff::castMember(CastRole::VoluntaryCpf);
    exec(QStringLiteral("UPDATE EMPVOL SET EE_VOL = 9 WHERE EMP_NO = :E AND PERIOD = '202205'"), {{"E", voluntary}});
    // E00003 left before the year; E00004 is in a pay group whose January starts on the 15th and
    // was last paid on the 10th; E00005 is in a group without periods and falls back to "STD"
    // (a January from the 1st), not to E00004's dates; E00006 has no standing rate.
    exec(QStringLiteral("UPDATE EMPLOYEE SET EE_VOLNTRY_FUND = 1, ER_VOLNTRY_FUND = 0.5, LAST_PAYMENT_DATE = '2021-12-31' "
                        "WHERE EMP_NO = 'E00003'"));
    exec(QStringLiteral("INSERT INTO PGRP_TRX (PAY_GROUP, PERIOD, START_DATE, END_DATE) VALUES "
                        "('LATE', '202201', '2022-01-15', '2022-02-14'), ('LATE', '202212', '2022-12-15', '2023-01-14')"));
    exec(QStringLiteral("UPDATE EMPLOYEE SET EE_VOLNTRY_FUND = 1, ER_VOLNTRY_FUND = 0, PAY_GROUP = 'LATE', "
                        "LAST_PAYMENT_DATE = '2022-01-10' WHERE EMP_NO = 'E00004'"));
    exec(QStringLiteral("UPDATE EMPLOYEE SET EE_VOLNTRY_FUND = 0, ER_VOLNTRY_FUND = 2, PAY_GROUP = 'GONE', "
                        "LAST_PAYMENT_DATE = '2022-01-10' WHERE EMP_NO = 'E00005'"));
    // The rates of 8 and 8 are markers: they match no standing rate, so a reseeded row would show
    // at once.
    exec(QStringLiteral("INSERT INTO EMPVOL (EMP_NO, PERIOD, EE_VOL, ER_VOL) VALUES ('E00003', '202201', 8, 8), "
                        "('E00006', '202201', 8, 8)"));

    const AddAllResult all = UpdateAllVolEmp(*conn, ctx);
    ASSERT_TRUE(all.IsOk()) << all.Message.toStdString();
    const QStringList again = ratesOf(voluntary);
    ASSERT_EQ(again.size(), 24);
    EXPECT_EQ(again[4], "202205 2.00 3.00") << "an edited rate is overwritten";
    EXPECT_EQ(ratesOf("E00003"), QStringList{"202201 8.00 8.00"}) << "left before the year: untouched";
    // Paid on 2022-01-10, before the group's start on 2022-01-15. E00005 has the same payment date
    // but is measured against 2022-01-01, and so is seeded.
    EXPECT_TRUE(ratesOf("E00004").isEmpty()) << "last paid before its group's January";
    const QStringList fallback = ratesOf("E00005");
    ASSERT_EQ(fallback.size(), 24);
    // One standing rate above zero is enough; the other side is stored as 0.00.
    EXPECT_EQ(fallback.first(), "202201 0.00 2.00");
    EXPECT_EQ(ratesOf("E00006"), QStringList{"202201 8.00 8.00"}) << "no standing rate: untouched";
    // The employee with only a standing employer rate gets rows too.
    const QString standing = DemoStaff::castMember(CastRole::StandingEmployerRate);
    EXPECT_EQ(ratesOf(standing).size(), 24);
    // Seeded are the voluntary employee, the one with the standing employer rate and E00005.
    // Skipped are E00003 and E00004, which have a rate but fail on the dates. E00006 has no rate
    // and is in neither count.
    EXPECT_EQ(all.Seeded, 3);
    EXPECT_EQ(all.Skipped, 2);
}

TEST_F(VoluntaryCpfSetupTest, AddAllFailingHalfWayChangesNothing)
{
    const QString voluntary = DemoStaff::castMember(CastRole::VoluntaryCpf);
    // If this employee is handled before the failing one, the 9 has already been replaced by 2
    // when the error comes, and only a rollback brings it back.
    exec(QStringLiteral("UPDATE EMPVOL SET EE_VOL = 9 WHERE EMP_NO = :E AND PERIOD = '202205'"), {{"E", voluntary}});
    const QString standing = DemoStaff::castMember(CastRole::StandingEmployerRate);
    // The number is put into the text because SQLite does not accept bound parameters inside a
    // trigger.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON EMPVOL WHEN NEW.EMP_NO = :E "
                        "BEGIN SELECT RAISE(ABORT, 'EMPVOL is locked'); END").replace(":E", "'" + standing + "'"));
    // A snapshot of the whole table, not only of the two employees, in a fixed order so that the
    // two lists can be compared directly.
    const QStringList before = column(QStringLiteral("SELECT EMP_NO || PERIOD || EE_VOL || ER_VOL FROM EMPVOL ORDER BY 1"));
    const AddAllResult all = UpdateAllVolEmp(*conn, ctx);
    EXPECT_TRUE(all.IsError());
    EXPECT_TRUE(all.Message.contains("EMPVOL is locked")) << all.Message.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT EMP_NO || PERIOD || EE_VOL || ER_VOL FROM EMPVOL ORDER BY 1")), before);
}


// Both limits are included: 100 and 0 are stored, 100.01 and -0.01 are refused. Either rate being
// out of range refuses the pair, so the valid one is not stored alone.
TEST_F(VoluntaryCpfSetupTest, ARateOutsideNoneToAllOfTheWageIsRefusedAndNothingStored)
{
    const QString empNo = DemoStaff::castMember(CastRole::VoluntaryCpf);
    const QStringList before = ratesOf(empNo);
    // Also makes sure that index 4 is May 2022, on which the checks in the loop rely.
    ASSERT_EQ(before.value(4), "202205 2.00 3.00");
    const struct {
        const char* ee;
        const char* er;
        const char* stored;  // the row afterwards
    } cases[] = {
        {"150", "3", "202205 2.00 3.00"},       {"2", "100.01", "202205 2.00 3.00"},
        {"-0.01", "3", "202205 2.00 3.00"},     {"2", "-5", "202205 2.00 3.00"},
        {"100", "0", "202205 100.00 0.00"},     {"0", "100", "202205 0.00 100.00"},
    };
    for (const auto& c : cases) {
        const PeriodVoluntaryRates rates{QStringLiteral("202205"), *Currency::parse(QString::fromLatin1(c.ee)),
                                         *Currency::parse(QString::fromLatin1(c.er))};
        const RunResult stored = StoreVoluntaryRates(*conn, empNo, rates);
        // The expected outcome follows from the table: a row that differs from the starting
        // "202205 2.00 3.00" means the rates were accepted. A case that stores exactly 2 and 3
        // would therefore be read as a refusal.
        const bool accepted = QString::fromLatin1(c.stored) != before.value(4);
        EXPECT_EQ(stored.IsOk(), accepted) << c.ee << ' ' << c.er;
        EXPECT_EQ(stored.Message, accepted ? QString() : QStringLiteral("Voluntary rate must be from 0 to 100 % !"));
        EXPECT_EQ(ratesOf(empNo).value(4), c.stored) << c.ee << ' ' << c.er;
        // Puts the starting rates back, since a refused case expects 2.00 and 3.00 and would
        // otherwise find what an accepted case before it had stored.
        exec(QStringLiteral("UPDATE EMPVOL SET EE_VOL = 2, ER_VOL = 3 WHERE EMP_NO = :E AND PERIOD = '202205'"), {{"E", empNo}});
    }

    // A standing rate of 150 % is not seeded either, by "Add" or by "&Add All".
    exec(QStringLiteral("UPDATE EMPLOYEE SET EE_VOLNTRY_FUND = 150 WHERE EMP_NO = :E"), {{"E", empNo}});
    // Leaves 202201 to 202206, so that "Add" has missing periods to fill and really meets the rate
    // of 150. The text comparison works because periods are six digits with the year first.
    exec(QStringLiteral("DELETE FROM EMPVOL WHERE EMP_NO = :E AND PERIOD > '202206'"), {{"E", empNo}});
    const QStringList all = column(QStringLiteral("SELECT EMP_NO || PERIOD || EE_VOL || ER_VOL FROM EMPVOL ORDER BY 1"));
    const QString refused = QStringLiteral("Employee# %1 : Voluntary rate must be from 0 to 100 % !").arg(empNo);
    EXPECT_EQ(SeedVoluntaryPeriods(*conn, ctx.IncomeYear, empNo).Message, refused);
    const AddAllResult addAll = UpdateAllVolEmp(*conn, ctx);
    EXPECT_TRUE(addAll.IsError());
    EXPECT_EQ(addAll.Message, refused);
    EXPECT_EQ(column(QStringLiteral("SELECT EMP_NO || PERIOD || EE_VOL || ER_VOL FROM EMPVOL ORDER BY 1")), all);
}
