// The IR8S editor's records: month sums with the linked record and the bonus corrections, the
// year's rows created once, the period and refund checks, and the excess from the CPF module.
#include "maintenance/Ir8sRecords.h"
#include "platform/db/Transaction.h"
#include "MaintenanceDemo.h"

#include <gtest/gtest.h>

using namespace maintenance;

namespace {

// Checks how the yearly IR8S and refund rows are built from payroll data and which employees and
// entries are accepted. NewIr8sRows sums YTDEMPL by month for an employee and the record linked in
// EMPMERGE, corrects the additional wages with EMPBONUS, and stores twelve IR8S rows and three
// IRREFUND rows. Tests on this fixture plant those source rows through ytd() and bonus() and read
// the result through months(). The period and refund checks work on plain values and need no
// database. A second fixture uses the full demo company to test how GetIr8sExcess fills the first
// refund row.
class Ir8sRecordsTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        // Each entry is a complete statement. IR8S has to be empty because an existing January row
        // makes NewIr8sRows add nothing, and leftover payroll, bonus or link rows would change the
        // sums.
        for (const char* table : {"DELETE FROM YTDEMPL", "DELETE FROM EMPBONUS", "DELETE FROM IR8S", "DELETE FROM IRREFUND",
                                  "DELETE FROM EMPMERGE"})
            exec(table);
    }
    // The four contributions are the same in every row, so their sum tells how many rows were
    // added up: an OWCPFEMPER of 2.22 means two rows of 1.11. The employee is a parameter because
    // the linked record needs payroll rows too.
    void ytd(const QString& who, const char* period, const char* cycle, const char* ow, const char* aw)
    {
        exec("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, CPFAWWAGE, OWCPFEMPER, OWCPFEMPEE, AWCPFEMPER, AWCPFEMPEE) "
             "VALUES (:E, :P, :C, :OW, :AW, 1.11, 2.22, 3.33, 4.44)",
             {{"E", who}, {"P", QString::fromLatin1(period)}, {"C", QString::fromLatin1(cycle)},
              {"OW", QString::fromLatin1(ow).toDouble()}, {"AW", QString::fromLatin1(aw).toDouble()}});
    }
    // Bonuses are planted for emp only, under cycle B, whatever cycle the payroll rows of that
    // month have.
    void bonus(const char* period, const char* amount)
    {
        exec("INSERT INTO EMPBONUS (EMPCODE, PERIOD, CYCLE, BONUS) VALUES (:E, :P, 'B', :B)",
             {{"E", emp}, {"P", QString::fromLatin1(period)}, {"B", QString::fromLatin1(amount).toDouble()}});
    }
    // "period ow aw ower" per IR8S row of emp, amounts with two decimals ("-" for none).
    QStringList months()
    {
        return rows("SELECT PERIOD || ' ' || IFNULL(printf('%.2f', CPFOWWAGE), '-') || ' ' || IFNULL(printf('%.2f', CPFAWWAGE), '-') "
                    "|| ' ' || IFNULL(printf('%.2f', OWCPFEMPER), '-') FROM IR8S WHERE EMPCODE = :E ORDER BY PERIOD",
                    {{"E", emp}});
    }
};

TEST_P(Ir8sRecordsTest, NewFillsTheMonthsWithTheLinkedRecordAndTheBonusCorrections)
{
    // The link names emp second, so its partner has to be found from the EMP_NO2 side.
    exec("INSERT INTO EMPMERGE (EMP_NO1, EMP_NO2) VALUES (:A, :B)", {{"A", other}, {"B", emp}});
    ytd(emp, "202201", "E", "200.20", "0");
    ytd(other, "202201", "E", "100.10", "0");
    ytd(emp, "202205", "E", "1000", "1000");
    bonus("202205", "200");
    bonus("202206", "50");  // no YTDEMPL row in June: no correction
    ytd(emp, "202212", "E", "3000", "2500.40");
    // A second cycle in the same month: December's additional wages start at 2500.40 + 2500.40 =
    // 5000.80.
    ytd(emp, "202212", "B", "0", "2500.40");
    bonus("202212", "1000");
    // Paid in the year after the income year, this bonus still counts: it is added to December's
    // additional wages.
    bonus("202303", "300");
    bonus("202401", "999");  // beyond the assessment year
    ytd(emp, "202112", "E", "7777", "7777");  // outside the year

    ASSERT_TRUE(NewIr8sRows(*conn, context, emp).IsOk());
    const QStringList filled = months();
    // Fatal, because the checks below index the list up to 11.
    ASSERT_EQ(filled.size(), 12);
    // Ordinary wages are 200.20 of emp plus 100.10 of the linked record, and 2.22 is the
    // contribution of both rows.
    EXPECT_EQ(filled[0], QStringLiteral("202201 300.30 0.00 2.22"));
    // A month without payroll rows keeps no amounts (stored as zero) and gets no bonus correction.
    EXPECT_EQ(filled[1], QStringLiteral("202202 0.00 0.00 0.00"));
    // The bonus of the month is taken off the additional wages: 1000 - 200 = 800. One payroll row
    // gives 1.11.
    EXPECT_EQ(filled[4], QStringLiteral("202205 1000.00 800.00 1.11"));
    EXPECT_EQ(filled[5], QStringLiteral("202206 0.00 0.00 0.00"));
    // Additional wages are 5000.80 less December's own bonus of 1000 plus the 300 of March 2023,
    // which makes 4300.80. The 999 of 2024 is left out. Two cycles give the contribution of 2.22.
    EXPECT_EQ(filled[11], QStringLiteral("202212 3000.00 4300.80 2.22"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRREFUND WHERE EMPCODE = :E AND YEAR1 = '2022'", {{"E", emp}}),
              QStringList{QStringLiteral("3")});

    // A January row exists: nothing is added, not even the missing months or refund rows.
    exec("DELETE FROM IR8S WHERE EMPCODE = :E AND PERIOD = '202203'", {{"E", emp}});
    // Only the refund row with the lowest RECNO is kept, so a second call that topped up the rows
    // would show in the count.
    exec("DELETE FROM IRREFUND WHERE EMPCODE = :E AND RECNO <> (SELECT MIN(RECNO) FROM IRREFUND WHERE EMPCODE = :E)", {{"E", emp}});
    ASSERT_TRUE(NewIr8sRows(*conn, context, emp).IsOk());
    // Eleven, not twelve: the deleted March row is not created again while January exists.
    EXPECT_EQ(months().size(), 11);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRREFUND WHERE EMPCODE = :E", {{"E", emp}}), QStringList{QStringLiteral("1")});

    // Months and refund rows are deleted by separate calls, one for each table.
    ASSERT_TRUE(DeleteIr8sRows(*conn, context, emp).IsOk());
    ASSERT_TRUE(DeleteRefundRows(*conn, context, emp).IsOk());
    EXPECT_TRUE(months().isEmpty());
    EXPECT_EQ(LinkedEmployeeOf(*conn, emp), other);
    // Asked for the record that stands first in the link, the lookup returns that same record, so
    // both sides of a pair lead to EMP_NO1.
    EXPECT_EQ(LinkedEmployeeOf(*conn, other), other);
}

TEST_P(Ir8sRecordsTest, AFailedFillLeavesNothing)
{
    ytd(emp, "202201", "E", "1", "1");
    // Only the June insert fails, so months stored before it have to be taken back for the table
    // to end up empty.
    exec("CREATE TRIGGER block_june BEFORE INSERT ON IR8S WHEN NEW.PERIOD = '202206' "
         "BEGIN SELECT RAISE(ABORT, 'june blocked'); END");
    const RunResult result = NewIr8sRows(*conn, context, emp);
    EXPECT_TRUE(result.IsError());
    EXPECT_TRUE(result.Message.contains(QStringLiteral("june blocked")));
    EXPECT_TRUE(months().isEmpty());
    // Counts the whole table, which SetUp emptied, so a refund row left for any employee would
    // show.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRREFUND"), QStringList{QStringLiteral("0")});
    exec("DROP TRIGGER block_june");
}

TEST_P(Ir8sRecordsTest, TheEmployeeListFollowsThePayGroupCalendar)
{
    exec("DELETE FROM PGRP_TRX WHERE PAY_GROUP = 'PGX'");
    // The group's year runs from 2022-01-05 to 2022-12-20, inside the calendar year at both ends,
    // so the cases can tell the group's limits from 1 January and 31 December.
    exec("INSERT INTO PGRP_TRX (PAY_GROUP, PERIOD, START_DATE, END_DATE) VALUES ('PGX', '202201', '2022-01-05', '2022-02-04')");
    exec("INSERT INTO PGRP_TRX (PAY_GROUP, PERIOD, START_DATE, END_DATE) VALUES ('PGX', '202212', '2022-12-05', '2022-12-20')");
    // Returns as soon as the employee is found. When the search ends without a match, the error
    // text is checked, so that a failed query is not taken for an employee rightly left out.
    const auto listed = [this](const QString& who) {
        QString error;
        for (const Ir8sEmployee& e : Ir8sEmployees(*conn, context, false, &error)) {
            if (e.empNo == who)
                return true;
        }
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return false;
    };
    // Both limits belong to the year: a last payment on 2022-01-05 or a hire on 2022-12-20 is
    // listed, one day outside is not. A nullptr stands for no date.
    const struct {
        const char* lastPaid;
        const char* ceased;
        const char* hired;
        bool listed;
    } cases[] = {
        {"2022-01-04", nullptr, "2010-01-01", false},  // paid last before the group's first period
        {"2022-01-05", nullptr, "2010-01-01", true},
        {nullptr, "2022-01-04", "2010-01-01", false},  // ceased before it
        {nullptr, nullptr, "2022-12-21", false},       // hired after the group's last period
        {nullptr, nullptr, "2022-12-20", true},
    };
    for (const auto& c : cases) {
        // All three dates are written each time, so no case inherits a date from the one before.
        exec("UPDATE EMPLOYEE SET PAY_GROUP = 'PGX', LAST_PAYMENT_DATE = :L, TERMINATION_DATE = :T, HIRED_DATE = :H WHERE EMP_NO = :E",
             {{"L", c.lastPaid ? QString::fromLatin1(c.lastPaid) : QString()},
              {"T", c.ceased ? QString::fromLatin1(c.ceased) : QString()},
              {"H", QString::fromLatin1(c.hired)},
              {"E", emp}});
        EXPECT_EQ(listed(emp), c.listed) << (c.lastPaid ? c.lastPaid : "-") << " " << (c.ceased ? c.ceased : "-") << " " << c.hired;
    }
    // Without a calendar the year's first and last day hold.
    exec("UPDATE EMPLOYEE SET PAY_GROUP = 'NOCAL', LAST_PAYMENT_DATE = '2022-01-01', TERMINATION_DATE = NULL, "
         "HIRED_DATE = '2022-12-31' WHERE EMP_NO = :E", {{"E", emp}});
    // The two dates sit exactly on the calendar year's limits. Under the PGX calendar either of
    // them would have kept the employee off the list.
    EXPECT_TRUE(listed(emp));
}

TEST(Ir8sChecksTest, PeriodsAreRefusedOnEntryAndBeforeStoring)
{
    const QString year = QStringLiteral("2022");
    EXPECT_EQ(CheckIr8sPeriodEntry(year, QStringLiteral("202113")), QStringLiteral("Invalid Period !"));
    // Entry lets month 13 pass as long as the year matches; the check before storing is the one
    // that holds the month to 01 to 12. Their messages differ in the first letter, so they are not
    // interchangeable.
    EXPECT_TRUE(CheckIr8sPeriodEntry(year, QStringLiteral("202213")).isEmpty());
    EXPECT_EQ(CheckIr8sRow(year, QStringLiteral("202213")), QStringLiteral("invalid Period !"));
    EXPECT_EQ(CheckIr8sRow(year, QStringLiteral("202200")), QStringLiteral("invalid Period !"));
    EXPECT_TRUE(CheckIr8sRow(year, QStringLiteral("202201")).isEmpty());
    EXPECT_TRUE(CheckIr8sRow(year, QStringLiteral("202212")).isEmpty());
}

TEST(Ir8sChecksTest, RefundWarningsComeInOrderAndNeverBlock)
{
    const auto d = [](const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); };
    // The warnings are compared as exact text and in order, so a change of wording or sequence in
    // RefundWarnings has to be repeated here.
    const QString toDate = QStringLiteral("To Date must be greater than From Date !");
    const QString blank = QStringLiteral("Additional wages & From Date & To date & Payment Date must not be blank !");
    const QString within = QStringLiteral("Date must be within 2022 Year !");
    const QString paid = QStringLiteral("Paid Date must be greater than or equal to To date !");
    const QString eeDate = QStringLiteral("Employee Refund Date must be greater than or equal to Paid Date !");
    const QString erDate = QStringLiteral("Employer Refund Date must be greater than or equal to Paid Date !");
    const QString erInt = QStringLiteral("Refund amt applicable to interest on employer contribution cannot be blank !");
    const QString eeInt = QStringLiteral("Refund amt applicable to interest on employee contribution cannot be blank !");
    const QString wages = QStringLiteral("Addtional Wages and From Date cannot be blank !");

    // A row with nothing filled in is not an incomplete one; the blank warnings start once a value
    // is entered.
    RefundValues empty;
    EXPECT_TRUE(RefundWarnings(QStringLiteral("2022"), empty).isEmpty());

    RefundValues fromOnly;
    fromOnly.from = d("2022-03-01");
    // A missing To date counts as not later than From, so it brings the order warning as well as
    // the blank one, but no warning about the year.
    EXPECT_EQ(RefundWarnings(QStringLiteral("2022"), fromOnly), (QStringList{toDate, blank}));

    // The accepted limits: the paid date may equal the To date, and the interest amounts are not
    // zero, since zero counts as blank.
    RefundValues complete;
    complete.wagesSet = true;
    complete.wages = Currency::fromWhole(1500);
    complete.from = d("2022-03-01");
    complete.to = d("2022-03-31");
    complete.paid = d("2022-03-31");
    complete.employeeRefund = d("2022-04-30");
    complete.employerRefund = d("2022-04-30");
    complete.employeeInterest = Currency::fromWhole(1);
    complete.employerInterest = Currency::fromWhole(1);
    EXPECT_TRUE(RefundWarnings(QStringLiteral("2022"), complete).isEmpty());

    // Each date precedes the one it should follow: To is a day before From, Paid is before To, and
    // both refunds are before Paid. Five dates lie in 2021, yet the year warning comes only twice.
    // The blank warning is absent because wages and the three main dates are still set.
    RefundValues wrong = complete;
    wrong.from = d("2021-12-01");
    wrong.to = d("2021-11-30");
    wrong.paid = d("2021-11-01");
    wrong.employeeRefund = d("2021-10-01");
    wrong.employerRefund = d("2021-10-01");
    wrong.employeeInterest = Currency();
    wrong.employerInterest = Currency();
    EXPECT_EQ(RefundWarnings(QStringLiteral("2022"), wrong),
              (QStringList{toDate, within, within, paid, eeDate, erDate, erInt, eeInt}));

    RefundValues refundAlone;
    refundAlone.employerRefund = d("2022-05-01");
    refundAlone.employerInterest = Currency::fromWhole(2);
    // A refund without wages and From date gives this single warning; the missing paid date does
    // not add one about the order of dates.
    EXPECT_EQ(RefundWarnings(QStringLiteral("2022"), refundAlone), QStringList{wages});
}

// The full demo company, where the CPF module's planted employees are.
class Ir8sExcessTest : public testing_support::RolledBackDemoTest<> {
protected:
    void SetUp() override
    {
        RolledBackDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        // With IR8S empty, the twelve months counted in the test must come from GetIr8sExcess
        // itself.
        testing_support::exec(*conn, QStringLiteral("DELETE FROM IR8S"));
        testing_support::exec(*conn, QStringLiteral("DELETE FROM IRREFUND"));
        // Has to match the YEAR1 that refunds() selects, or the rows created would not be found.
        context.IncomeYear = QStringLiteral("2022");
        context.UserId = QStringLiteral("MASTER");
    }
    // Gives one text for each refund row: wages, employee refund, employer refund, then the from,
    // to and pay dates, with "-" for a missing date. The order by RECNO matters, as the tests
    // expect the excess in the first row.
    QStringList refunds(const QString& who)
    {
        return testing_support::column(
            *conn,
            QStringLiteral("SELECT printf('%.2f', IFNULL(ADD_WAGES, 0)) || ' ' || printf('%.2f', IFNULL(EE_REFUND, 0)) || ' ' || "
                           "printf('%.2f', IFNULL(ER_REFUND, 0)) || ' ' || IFNULL(ADD_FROM_DATE, '-') || ' ' || "
                           "IFNULL(ADD_TO_DATE, '-') || ' ' || IFNULL(ADD_PAY_DATE, '-') FROM IRREFUND "
                           "WHERE EMPCODE = :E AND YEAR1 = '2022' ORDER BY RECNO"),
            {{"E", who}});
    }

    shell::WorkingContext context;
    RecordingRunFeedback feedback;
};

TEST_P(Ir8sExcessTest, GetExcessFillsTheFirstRefundRow)
{
    const QString planted = QStringLiteral("E00029");
    const RunResult got = GetIr8sExcess(*conn, context, planted, feedback);
    ASSERT_TRUE(got.IsOk()) << got.Message.toStdString();
    // The refunds of 300.00 and 255.00 are 20% and 17% of the 1500.00 excess, and the period is
    // the month of March, paid on its last day. The other two rows are created but stay empty.
    EXPECT_EQ(refunds(planted), (QStringList{QStringLiteral("1500.00 300.00 255.00 2022-03-01 2022-03-31 2022-03-31"),
                                             QStringLiteral("0.00 0.00 0.00 - - -"), QStringLiteral("0.00 0.00 0.00 - - -")}));
    EXPECT_EQ(testing_support::column(*conn, QStringLiteral("SELECT COUNT(*) FROM IR8S WHERE EMPCODE = :E"), {{"E", planted}}),
              QStringList{QStringLiteral("12")});

    const QString ordinary = QStringLiteral("E00003");
    ASSERT_TRUE(GetIr8sExcess(*conn, context, ordinary, feedback).IsOk());
    // An employee without excess still succeeds and has a first row with zero amounts. If there
    // were no row, value(0) would give an empty text and the check would fail.
    EXPECT_TRUE(refunds(ordinary).value(0).startsWith(QStringLiteral("0.00 0.00 0.00"))) << refunds(ordinary).value(0).toStdString();
}

// Ir8sChecksTest needs no instantiation, as its tests are plain TEST cases without a demo kind.
INSTANTIATE_TEST_SUITE_P(BothKinds, Ir8sRecordsTest, KOVRA_BOTH_DEMO_KINDS);
INSTANTIATE_TEST_SUITE_P(BothKinds, Ir8sExcessTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
