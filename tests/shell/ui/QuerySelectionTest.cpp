// The query selection command through its look-up dialog: the chosen selection sets the context, a
// cancel clears the filters, a refused selection is shown, and the support login sees the condition.
#include "../SelectionQueryFixture.h"
#include "shell/ui/LookupDialog.h"
#include "shell/ui/QuerySelectionDialog.h"
#include "support/ScriptedUi.h"

#include <QDialog>
#include <gtest/gtest.h>

using shelltest::DemoCompanyFixture;
using selectiontest::Emp;

namespace {

class SelectionQueryTest : public selectiontest::SelectionQueryFixture {
protected:
    testing_support::ScriptedUiGuard ui;
};

TEST_F(SelectionQueryTest, QuerySelectionSetsTheContextFromTheChosenSelection)
{
    context.QueryName = "ALL";
    ui->onDialog([](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        return lookup.selectWhere("CODE", "MGT") ? QDialog::Accepted : QDialog::Rejected;
    });
    shell::QuerySelectionOutcome out = shell::QueryClick(*conn, context);
    ASSERT_TRUE(out.applied);
    EXPECT_EQ(out.statusText, "Query : MGT");
    EXPECT_EQ(context.QueryName, "MGT");
    EXPECT_EQ(context.QueryDescription, "Management staff");
    EXPECT_EQ(context.SelectionFilter, context.QueryFilter);
    EXPECT_EQ(selected(), expected([](const Emp& e) { return e.department == "MGT"; }));

    // Multi-company mode adds the chosen company; an access filter marks the status.
    context.MultiCompany = true;
    context.CompanyFilter = " and EMPSERV.COMPANY = 'NONE'";
    context.AccessFilter = shell::AccessQueryFilter(*conn, "HRUSER").sql;
    out = shell::ApplyQuerySelection(*conn, context, "PR", "Permanent residents");
    EXPECT_EQ(out.statusText, "Query : PR (AR)");
    EXPECT_EQ(context.SelectionFilter, context.QueryFilter + context.CompanyFilter);
    EXPECT_TRUE(selected().isEmpty());

    // Cancel: both filters empty, the rest unchanged.
    ui->onDialog([](QDialog&) { return int(QDialog::Rejected); });
    out = shell::QueryClick(*conn, context);
    EXPECT_FALSE(out.applied);
    EXPECT_TRUE(context.QueryFilter.isEmpty());
    EXPECT_TRUE(context.SelectionFilter.isEmpty());
    EXPECT_EQ(context.QueryName, "PR");

    // A refused selection names its field and leaves all employees selected.
    context.AccessFilter.clear();
    storeLines("BAD", {{"", "NO_SUCH", "A", "=", "1", "", ""}});
    out = shell::ApplyQuerySelection(*conn, context, "BAD", "Broken");
    EXPECT_FALSE(out.applied);
    EXPECT_TRUE(out.error.contains("NO_SUCH")) << out.error.toStdString();
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    EXPECT_TRUE(context.SelectionFilter.isEmpty());
    EXPECT_EQ(selected().size(), staff.size());
    // The command shows it.
    DemoCompanyFixture::exec(*conn, "INSERT INTO QUERYHD (CODE, DESCRIPTION) VALUES ('BAD', 'Broken')");
    ui->onDialog([](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        return lookup.selectWhere("CODE", "BAD") ? QDialog::Accepted : QDialog::Rejected;
    });
    out = shell::QueryClick(*conn, context);
    DemoCompanyFixture::exec(*conn, "DELETE FROM QUERYHD WHERE CODE = 'BAD'");
    EXPECT_FALSE(out.applied);
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_EQ(ui->messages().first(), out.error);

    // Only the verified support login sees the condition, not a user who merely has its name.
    ui->clear();
    context.UserId = "OVERLORD";
    context.MultiCompany = false;
    login::setSupportLoginVerified(false);
    EXPECT_TRUE(shell::ApplyQuerySelection(*conn, context, "MGT", "Management staff").sqlNotice.isEmpty());
    login::setSupportLoginVerified(true);
    EXPECT_EQ(shell::ApplyQuerySelection(*conn, context, "MGT", "Management staff").sqlNotice,
              "SQL : " + context.SelectionFilter);
    ui->onDialog([](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        return lookup.selectWhere("CODE", "MGT") ? QDialog::Accepted : QDialog::Rejected;
    });
    out = shell::QueryClick(*conn, context);
    login::setSupportLoginVerified(false);
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_EQ(ui->messages().first(), "SQL : " + context.SelectionFilter);
}

} // namespace
