// Multi-company selection on the demo's MULTI database: the chosen company's work rows, caption,
// registration number and selection, the parameter fallback, and the same-registration check.
#include "shell/CompanySelection.h"
#include "shell/ui/LookupDialog.h"
#include "shell/SelectedEmployees.h"
#include "shell/ui/WindowSelectionDemo.h"
#include "app/SelectionCommands.h"

namespace {

// Each test queues its dialog answers first, then runs the selection command against the MULTI
// demo, and finally compares three things: the returned result, the working context and the
// EMPSERV rows. The context is changed in place and carried from one call to the next within a
// test, so a later selection starts from what the earlier one left. An answer has to be queued
// before the command that opens its dialog.
class SelectCompanyTest : public selectiontest::WindowSelectionDemo {
protected:
    void SetUp() override
    {
        openDemo("MULTI");
        context.MultiCompany = true;
    }

    // Opens nothing itself: the handler runs once the command shows its lookup, so `code` is
    // captured by value to outlive this call. Handlers are used up in the order they were queued,
    // one for each dialog.
    void pick(const QString& code)
    {
        ui->onDialog([code](QDialog& d) {
            // The cast to a reference throws std::bad_cast when the dialog is of another type, so
            // a wrong window can't pass as the lookup.
            auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
            EXPECT_TRUE(lookup.selectWhere("CODE", code)) << code.toStdString();
            return int(QDialog::Accepted);
        });
    }
    void cancel()
    {
        ui->onDialog([](QDialog&) { return int(QDialog::Rejected); });
    }

    // One "employee=company" string per work row of the user. COALESCE keeps a row without a
    // company as "number=", since joining with NULL would make the whole string NULL; the fixed
    // order lets two lists be compared directly.
    QStringList workRows(const QString& user)
    {
        return column("SELECT EMP_NO || '=' || COALESCE(COMPANY, '') FROM EMPSERV WHERE USERID = :U ORDER BY EMP_NO",
                      {{"U", user}});
    }
};

TEST_F(SelectCompanyTest, ChosenCompanyUpdatesWorkRowsCaptionRegistrationAndSelection)
{
    // One KVA employee was also paid by KVB in the year, another only in the year before.
    const QStringList kva = column("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'ADMIN' AND COMPANY = 'KVA' ORDER BY EMP_NO");
    // Fatal, because at(0) and at(1) are read below.
    ASSERT_GE(kva.size(), 2);
    exec("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY) VALUES (:E, '202203', 'B', 'KVB')", {{"E", kva.at(0)}});
    exec("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY) VALUES (:E, '202112', 'B', 'KVB')", {{"E", kva.at(1)}});
    // Worked out before the command runs, because the command rewrites COMPANY. A row becomes KVB
    // if KVB paid the employee in any period from 202201 to 202212, and otherwise keeps its
    // company: 202203 moves the first employee, 202112 leaves the second at KVA.
    const QStringList expectedRows = column(
        "SELECT EMP_NO || '=' || CASE WHEN EXISTS (SELECT 1 FROM P_HTRX WHERE EMPCODE = EMP_NO AND COMPANY = 'KVB' "
        "AND PERIOD BETWEEN '202201' AND '202212') THEN 'KVB' ELSE COALESCE(COMPANY, '') END "
        "FROM EMPSERV WHERE USERID = 'ADMIN' ORDER BY EMP_NO");
    // Checks the expectation itself, so that the comparison below is known to cover both a row
    // that moves and one that stays.
    ASSERT_TRUE(expectedRows.contains(kva.at(0) + "=KVB"));
    ASSERT_TRUE(expectedRows.contains(kva.at(1) + "=KVA"));
    // Another user's work rows, which the selection for ADMIN must leave alone.
    const QStringList masterRows = workRows("MASTER");

    const QString adhoc = "and not  COALESCE(EMPSERV.DEPARTMENT, '') in ('MGT')";
    context.SelectionFilter = adhoc;
    context.QueryName = "AD-HOC";
    int parameterRuns = 0;
    pick("KVB");
    const SelectionCommandResult r = RunSelectCompany(conn(), context, [&] { ++parameterRuns; });

    EXPECT_EQ(workRows("ADMIN"), expectedRows);
    EXPECT_EQ(workRows("MASTER"), masterRows);
    EXPECT_EQ(r.caption, "2023 ASSESSMENT FOR YEAR 2022 INCOME.  [Kovra Beta Pte Ltd]");
    EXPECT_EQ(context.CompanyName, "Kovra Beta Pte Ltd");
    EXPECT_EQ(context.CoReg, "202054321M");
    EXPECT_EQ(r.statusCoReg, "Company Registration No. : 202054321M");
    EXPECT_EQ(context.SelectedCompany, "KVB");
    EXPECT_EQ(context.ActiveCompanyCode, "KVB");
    EXPECT_EQ(context.CompanyFilter, " and EMPSERV.\"COMPANY\" = 'KVB'");
    EXPECT_EQ(context.SelectionFilter, adhoc + context.CompanyFilter);  // the ad-hoc choice stays the base
    // Counted after the command, so COMPANY already holds the new values. NULL dates count as
    // employed, and COALESCE keeps employees without a department, whom a plain <> would drop. A
    // last payment on 2021-12-31 or a hiring on 2023-01-01 leaves an employee out.
    const int expectedCount = column("SELECT COUNT(*) FROM EMPSERV JOIN EMPLOYEE ON EMPLOYEE.EMP_NO = EMPSERV.EMP_NO "
                                     "WHERE USERID = 'ADMIN' AND COMPANY = 'KVB' AND COALESCE(DEPARTMENT, '') <> 'MGT' "
                                     "AND (LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE >= '2022-01-01') "
                                     "AND (HIRED_DATE IS NULL OR HIRED_DATE <= '2022-12-31')")
                                  .value(0)
                                  .toInt();
    // With no matching employee, the status text would be compared against a bare zero.
    EXPECT_GT(expectedCount, 0);
    EXPECT_EQ(r.statusEmpSize, "Emp Size : " + QString::number(expectedCount));
    EXPECT_EQ(parameterRuns, 0);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();

    // Choosing another company replaces the restriction, still on the same base; cancelling means all.
    pick("KVA");
    RunSelectCompany(conn(), context, {});
    EXPECT_EQ(context.SelectionFilter, adhoc + " and EMPSERV.\"COMPANY\" = 'KVA'");
    cancel();
    const SelectionCommandResult all = RunSelectCompany(conn(), context, {});
    EXPECT_EQ(context.SelectionFilter, adhoc);
    // An empty selected company stands for all companies, while the active code still names one.
    EXPECT_EQ(context.SelectedCompany, QString());
    EXPECT_EQ(context.ActiveCompanyCode, "KVA");
    EXPECT_EQ(context.CoReg, "201912345K");  // PAYPARA1's number
    EXPECT_EQ(all.caption, "2023 ASSESSMENT FOR YEAR 2022 INCOME.  [Kovra Alpha Pte Ltd]");
}

TEST_F(SelectCompanyTest, DoesNothingOutsideMultiCompanyMode)
{
    context.MultiCompany = false;
    const SelectionCommandResult r = RunSelectCompany(conn(), context, {});
    EXPECT_FALSE(r.selectionChanged);
    // No answer was queued; the empty title list shows that no lookup opened.
    EXPECT_TRUE(ui->dialogTitles.empty());
}

TEST_F(SelectCompanyTest, MissingParametersRunTheSetupThenOfferAnotherCompany)
{
    exec("DELETE FROM IR8APARA WHERE CO_REG = '201633333W'");
    int parameterRuns = 0;
    // The first answer meets the missing parameters, the second goes to the lookup offered
    // afterwards.
    pick("KVC");
    pick("KVA");
    // The callback only counts and adds no parameter row, so the check after it fails again and
    // leads to the second message.
    RunSelectCompany(conn(), context, [&] { ++parameterRuns; });
    EXPECT_EQ(parameterRuns, 1);
    EXPECT_EQ(ui->messages(), QStringList({"IRAS Parameter not defined!. Please update the setup.",
                                           "IRAS parameter still not defined! Select other company to proceed? "}));
    EXPECT_EQ(context.SelectedCompany, "KVA");
    EXPECT_EQ(context.CoReg, "201912345K");
}

TEST_F(SelectCompanyTest, ParameterCompanySelectionChangesOnlyTheRegistrationNumber)
{
    context.SelectionFilter = " and EMPSERV.\"COMPANY\" = 'KVA'";
    context.CompanyFilter = context.SelectionFilter;
    ui->onDialog([](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        EXPECT_TRUE(lookup.selectWhere("CO_REG", "202054321M"));
        return int(QDialog::Accepted);
    });
    const SelectionCommandResult r = RunParameterCompanySelection(conn(), context);
    EXPECT_EQ(context.CoReg, "202054321M");
    EXPECT_EQ(r.statusCoReg, "Company Registration No. : 202054321M");
    // The filter still names KVA although the number is now that of another company.
    EXPECT_EQ(context.SelectionFilter, " and EMPSERV.\"COMPANY\" = 'KVA'");
}

TEST_F(SelectCompanyTest, RegistrationCheckNamesTheCompaniesWithAnotherNumber)
{
    struct Case {
        const char* selection;
        const char* coReg;
        bool same;
        const char* message;
    } cases[] = {
        {" and EMPSERV.\"COMPANY\" = 'KVA'", "201912345K", true, ""},
        {" and EMPSERV.\"COMPANY\" = 'KVB'", "201912345K", false,
         "Company : KVB with different company registration number\nPlease check your Query Selected!"},
        {" and COALESCE(EMPSERV.COMPANY, '') = ''", "201912345K", false,
         "Company :  with different company registration number\nPlease check your Query Selected!"},
    };
    // Gives the third case a row without a company to find. Its message has two spaces after the
    // colon because the company name is empty.
    exec("UPDATE EMPSERV SET COMPANY = NULL WHERE USERID = 'ADMIN' AND EMP_NO = (SELECT MIN(EMP_NO) FROM EMPSERV)");
    for (const Case& c : cases) {
        // A new collector for each case, so that texts don't carry over into the next comparison.
        shell::Notices notices;
        context.SelectionFilter = c.selection;
        context.CoReg = c.coReg;
        EXPECT_EQ(shell::CheckSameCoReg(conn(), context, notices), c.same) << c.selection;
        EXPECT_EQ(notices.Texts().join('|'), QString(c.message)) << c.selection;
    }
    // All companies: the other two are named; the check itself shows nothing.
    shell::Notices notices;
    context.SelectionFilter.clear();
    EXPECT_FALSE(shell::CheckSameCoReg(conn(), context, notices));
    // Both companies share a single notice.
    EXPECT_EQ(notices.items().size(), 1u);
    EXPECT_TRUE(ui->messages().isEmpty());
}

} // namespace
