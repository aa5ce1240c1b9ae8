// The employee look-up module over the demo companies: the user's employee list with its year
// condition, the whole-company list of the customer switch, the active-in-year record filter, the
// code category filter, and the table passwords of a free-table company.
#include "CpfDemoFixture.h"
#include "FreeTablesFixture.h"
#include "engine/DataModuleEmp.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/DbHelpers.h"
#include "support/RecordingRunFeedback.h"
#include "support/RecordingUi.h"
#include "support/SqlHelpers.h"


using cpf_demo::contextFor;

namespace {

using testing_support::column;
using testing_support::exec;

::testing::AssertionResult ok(const RunResult& result)
{
    // The message travels with the failure, so ASSERT_TRUE(ok(...)) prints why a module call
    // failed and not just that it did.
    if (result.IsOk())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.Message.toStdString();
}

// Starts again at first(), so the result does not depend on where the cursor stood. The cursor is
// left past the last row; an empty dataset gives an empty list.
QStringList empNos(db::Query& q)
{
    QStringList out;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        out << q.asString(QStringLiteral("EMP_NO"));
    return out;
}

// Keeps the order of the rows, so comparing with a column() list checks the sorting as well as the
// membership.
QStringList empNos(const std::vector<EmpLookupRow>& rows)
{
    QStringList out;
    for (const EmpLookupRow& r : rows)
        out << r.EMP_NO;
    return out;
}

// The user's employees paid in or after the income year, as the pickers list them.
const char* const PaidInYear = "SELECT E.EMP_NO FROM EMPLOYEE E JOIN EMPSERV S ON S.EMP_NO = E.EMP_NO WHERE "
                               "S.USERID = :U AND (E.LAST_PAYMENT_DATE IS NULL OR E.LAST_PAYMENT_DATE >= '2022-01-01') "
                               "ORDER BY E.EMP_NO";

class EmpModule : public cpf_demo::DemoCompanyBothKinds {
protected:
    RecordingRunFeedback feedback;
};

} // namespace

// The expected list comes from plain SQL over the same tables, so the module's own statement is
// checked against an independent one.
TEST_P(EmpModule, EmployeeListHoldsTheUsersEmployeesPaidInTheYear)
{
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    {
        TDataModuleEmp module(*conn, context);
        ASSERT_TRUE(ok(module.DataModuleEmpCreate(feedback)));
        // Compared as a whole list, so the order of opening counts too: groups, then employees,
        // then codes.
        EXPECT_EQ(feedback.progressTexts, QStringList({"Opening File wwTableGroup in progress, please wait !",
                                                       "Opening File wwTableEmp in progress, please wait !",
                                                       "Opening File wwTableCode in progress, please wait !"}));
        // Three tables are opened, but the progress display is ended once for the whole creation.
        EXPECT_EQ(feedback.ended, 1);
        EXPECT_FALSE(module.AllEmployees());
        const QStringList expected = column(*conn, QString::fromLatin1(PaidInYear), {{"U", "MASTER"}});
        // Guards the comparison below, which two empty lists would also pass.
        ASSERT_GT(expected.size(), 30);
        EXPECT_EQ(empNos(module.wwTableEmp), expected);
        // A leaver of the year before is not listed.
        EXPECT_LT(expected.size(), column(*conn, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'MASTER'")).size());
        EXPECT_TRUE(module.wwTableGroup.isOpen());
        EXPECT_GT(module.wwTableGroup.recordCount(), 0);
    }
}

TEST_P(EmpModule, EmployeeListFollowsTheSelectionUnlessTheCustomerSwitchAsksForEveryEmployee)
{
    // Rolls the inserted CUSTOM row back at the end of the test. Declared before the modules, it
    // is destroyed after them.
    db::Transaction undo(*conn);
    shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    const QStringList all = column(*conn, QString::fromLatin1(PaidInYear), {{"U", "MASTER"}});
    ASSERT_GE(all.size(), 3);
    // The selection admits all[0] and all[1] and the access condition takes all[1] away, which
    // leaves all[0]. Both texts begin with AND, so they fit only behind an existing condition.
    context.SelectionFilter = QStringLiteral(" AND EMPLOYEE.EMP_NO IN ('%1', '%2')").arg(all[0], all[1]);
    context.AccessFilter = QStringLiteral(" AND EMPLOYEE.EMP_NO <> '%1'").arg(all[1]);
    {
        TDataModuleEmp module(*conn, context);
        ASSERT_TRUE(ok(module.DataModuleEmpCreate(feedback)));
        EXPECT_EQ(empNos(module.wwTableEmp), QStringList{all[0]});
    }

    // The row is written after the first module is gone; the module created next reads it and
    // switches to the whole company.
    exec(*conn, QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('CUSTOMID1', 'VELMORA', "
                               "'VELMORA')"));
    // A user without any selected employee still sees the company's, limited by the access condition only.
    context.UserId = QStringLiteral("NOBODY");
    TDataModuleEmp module(*conn, context);
    ASSERT_TRUE(ok(module.DataModuleEmpCreate(feedback)));
    EXPECT_TRUE(module.AllEmployees());
    QStringList expected = column(*conn, QStringLiteral("SELECT EMP_NO FROM EMPLOYEE WHERE LAST_PAYMENT_DATE IS NULL OR "
                                                        "LAST_PAYMENT_DATE >= '2022-01-01' ORDER BY EMP_NO"));
    // The access condition still removes all[1]. The selection is still set in the context too,
    // but it no longer narrows the list: all[2], outside the selection, has to appear.
    expected.removeAll(all[1]);
    EXPECT_EQ(empNos(module.wwTableEmp), expected);
}

TEST_P(EmpModule, RecordFilterKeepsEmployeesActiveInTheIncomeYear)
{
    struct Case {
        const char* lastPayment;
        const char* hired;
        bool listed;
    };
    // The pairs sit on both sides of each limit for 2022. A last payment on 2021-12-31 is one day
    // too early and one on 2022-01-01 is enough; hiring on 2022-12-31 still counts and on
    // 2023-01-01 does not. A null date excludes nobody, and a payment after the year is no
    // obstacle.
    const Case cases[] = {
        {"2021-12-31", "2010-03-01", false}, {"2022-01-01", "2010-03-01", true},  {nullptr, "2022-12-31", true},
        {nullptr, "2023-01-01", false},      {nullptr, nullptr, true},            {"2023-02-28", "2022-06-01", true},
    };
    db::Transaction undo(*conn);
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    const QStringList staff = column(*conn, QString::fromLatin1(PaidInYear), {{"U", "MASTER"}});
    // Each case takes an employee of its own, so there must be at least as many employees as
    // cases.
    ASSERT_GE(staff.size(), static_cast<int>(std::size(cases)));
    // Taken before the updates. Employees beyond the cases keep their demo dates and are expected
    // to stay, which holds while none of them was hired after 2022.
    QStringList expected = staff;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // An empty QVariant binds NULL, which stands for an employee never paid or without a
        // hiring date.
        exec(*conn, QStringLiteral("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = :L, HIRED_DATE = :H WHERE EMP_NO = :E"),
             {{"L", cases[i].lastPayment ? QVariant(QString::fromLatin1(cases[i].lastPayment)) : QVariant()},
              {"H", cases[i].hired ? QVariant(QString::fromLatin1(cases[i].hired)) : QVariant()},
              {"E", staff[static_cast<int>(i)]}});
        if (!cases[i].listed)
            expected.removeAll(staff[static_cast<int>(i)]);
    }

    TDataModuleEmp module(*conn, context);
    ASSERT_TRUE(ok(module.DataModuleEmpCreate(feedback)));
    // Both datasets must pass the same filter. The complete list with its order is compared for
    // AdsQueryEmp; for Query1 the membership of the changed employees is enough.
    for (db::Query* dataset : {&module.AdsQueryEmp, &module.Query1}) {
        ASSERT_TRUE(ok(module.OpenDataset(*dataset)));
        const QStringList listed = empNos(module.FilteredEmployees(*dataset));
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(listed.contains(staff[static_cast<int>(i)]), cases[i].listed)
                << "last payment " << (cases[i].lastPayment ? cases[i].lastPayment : "none") << ", hired "
                << (cases[i].hired ? cases[i].hired : "none");
        if (dataset == &module.AdsQueryEmp) {
            EXPECT_EQ(listed, expected);
        }
    }
    // These are the limits the cases above straddle, and both days belong to the year.
    EXPECT_EQ(module.FirstDay(), QDate(2022, 1, 1));
    EXPECT_EQ(module.LastDay(), QDate(2022, 12, 31));
}

TEST_P(EmpModule, UsersEmployeeQueryBindsTheUserEvenAfterAStatementIsReplaced)
{
    db::Transaction undo(*conn);
    // The doubled quote is SQL's way of writing one, so the stored user is O'HARA, the same text
    // as in the context. LIMIT 2 fixes the row count expected at the end.
    exec(*conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) SELECT EMP_NO, 'O''HARA' FROM EMPSERV WHERE "
                               "USERID = 'MASTER' ORDER BY EMP_NO LIMIT 2"));
    const shell::WorkingContext context = contextFor(QStringLiteral("O'HARA"));
    TDataModuleEmp module(*conn, context);
    ASSERT_TRUE(ok(module.DataModuleEmpCreate(feedback)));
    ASSERT_TRUE(ok(module.OpenDataset(module.AdsQueryEmp)));
    // The dataset is read directly, not through FilteredEmployees, so the expected list carries no
    // year condition.
    EXPECT_EQ(empNos(module.AdsQueryEmp),
              column(*conn, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'O''HARA' ORDER BY EMP_NO")));
    // A dialog's own statement over the same dataset gets the user as well.
    module.AdsQueryEmp.setSql(QStringLiteral("SELECT EMPLOYEE.EMP_NO, HIRED_DATE, LAST_PAYMENT_DATE FROM EMPLOYEE JOIN "
                                             "EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO WHERE EMPSERV.USERID = :USERID "
                                             "ORDER BY EMPLOYEE.EMP_NO DESC"));
    // The test gives :USERID no value itself. OpenDataset has to bind it to the new statement, and
    // the two rows inserted above prove that it did.
    ASSERT_TRUE(ok(module.OpenDataset(module.AdsQueryEmp)));
    EXPECT_EQ(module.AdsQueryEmp.recordCount(), 2);
}

TEST_P(EmpModule, CodeTableShowsOnlyTheCodesOfTheModulesCategory)
{
    db::Transaction undo(*conn);
    // NULL and the empty text both mean no category, and a new module has to list both kinds.
    exec(*conn, QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, DESC) VALUES (NULL, 'NOCAT1', 'x'), ('', 'NOCAT2', 'y')"));
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    TDataModuleEmp module(*conn, context);
    ASSERT_TRUE(ok(module.DataModuleEmpCreate(feedback)));
    ASSERT_TRUE(module.wwTableCode.isOpen());

    // Walks the table from the start on each call, so it shows the category set last. It also
    // checks that the record filter accepts each row the table lists, keeping the two conditions
    // in step.
    auto codes = [&] {
        QStringList out;
        for (bool more = module.wwTableCode.first(); more && !module.wwTableCode.eof(); more = module.wwTableCode.next()) {
            EXPECT_TRUE(module.wwTableCodeFilterRecord(module.wwTableCode));
            out << module.wwTableCode.asString(QStringLiteral("CODE"));
        }
        return out;
    };
    EXPECT_EQ(codes(), (QStringList{"NOCAT1", "NOCAT2"}));
    ASSERT_TRUE(ok(module.setCodeCategory(QStringLiteral("DEP"))));
    const QStringList departments =
        column(*conn, QStringLiteral("SELECT CODE FROM CODE WHERE CATEGORY = 'DEP' ORDER BY CODE"));
    ASSERT_FALSE(departments.isEmpty());
    EXPECT_EQ(codes(), departments);
    // The quotes are part of the category value, and no code has such a category. Were the text to
    // become part of the condition, '1'='1' would hold for every row and the list would not be
    // empty.
    ASSERT_TRUE(ok(module.setCodeCategory(QStringLiteral("' OR '1'='1"))));
    EXPECT_TRUE(codes().isEmpty());
}

namespace {

class EmpModuleFreeTables : public cpf_demo::FreeTablesCompany {
protected:
    RecordingRunFeedback feedback;
};

} // namespace

TEST_F(EmpModuleFreeTables, DatasetsOpenWithTheTablePasswordOfThePrivateSettings)
{
    // The scope that supplies the passwords is kept by the fixture until TearDown, so tables
    // opened later in the test still find them.
    auto conn = connect(true);
    ASSERT_TRUE(conn->isConnected());
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));

    TDataModuleEmp module(*conn, context);
    ASSERT_TRUE(ok(module.DataModuleEmpCreate(feedback)));
    EXPECT_GT(module.wwTableEmp.recordCount(), 30);
    EXPECT_TRUE(module.wwTableGroup.isOpen());
    EXPECT_TRUE(module.wwTableCode.isOpen());
    for (db::Query* dataset : {&module.Query1, &module.AdsQueryEmp}) {
        ASSERT_TRUE(ok(module.OpenDataset(*dataset)));
        // The year condition of wwTableEmp and the record filter must agree on the number of
        // employees. The filter also looks at the hiring date, so this needs demo data without
        // later hirings.
        EXPECT_EQ(module.FilteredEmployees(*dataset).size(), static_cast<std::size_t>(module.wwTableEmp.recordCount()));
    }

    // The customer switch is read through the CUSTOM table's password as well.
    db::Transaction undo(*conn);
    db::Query custom(*conn);
    custom.setSql(QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('CUSTOMID1', "
                                 "'VELMORA', 'VELMORA')"));
    ASSERT_TRUE(custom.exec()) << custom.lastError().toStdString();
    // This user has no employees of its own, so a filled list can come only from the customer
    // switch.
    const shell::WorkingContext nobody = contextFor(QStringLiteral("NOBODY"));
    TDataModuleEmp everyone(*conn, nobody);
    ASSERT_TRUE(ok(everyone.DataModuleEmpCreate(feedback)));
    EXPECT_TRUE(everyone.AllEmployees());
    // Equal counts require that MASTER is assigned every employee paid in or after the year.
    EXPECT_EQ(everyone.wwTableEmp.recordCount(), module.wwTableEmp.recordCount());
}

TEST_F(EmpModuleFreeTables, WithoutTheTablePasswordTheEmployeeListFailsWithTheLayersError)
{
    testing_support::RecordingUiGuard ui;
    auto conn = connect(false);
    // Connecting succeeds even without the passwords; the error appears when an encrypted table is
    // opened.
    ASSERT_TRUE(conn->isConnected());
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));

    TDataModuleEmp module(*conn, context);
    const RunResult created = module.DataModuleEmpCreate(feedback);
    EXPECT_TRUE(created.IsError());
    EXPECT_FALSE(created.Message.isEmpty());
    EXPECT_FALSE(module.wwTableEmp.isActive());
    // After the failed creation the module can still be called, and opening another dataset
    // reports an error of its own.
    EXPECT_TRUE(module.OpenDataset(module.AdsQueryEmp).IsError());
}

// Runs each TEST_P of EmpModule once per kind of demo company. The free-table tests use TEST_F and
// are not multiplied.
INSTANTIATE_TEST_SUITE_P(BothKinds, EmpModule, KOVRA_BOTH_DEMO_KINDS);
