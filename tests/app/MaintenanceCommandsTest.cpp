// The main window's linked-employee, IR8S and bonus commands, and the linking "Parameters" runs
// before its setup, over the demo company.
#include "MainWindowFixture.h"
#include "maintenance/ui/FormBonus1.h"
#include "maintenance/ui/FormEmpLink.h"
#include "maintenance/ui/FormIR8S.h"
#include "setup/ui/FormParam.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own copy of the base's default company of 4 employees, so the deletes and
// updates below reach no other test.
class MaintenanceCommands : public apptest::SmallDemoMainWindow {
protected:
    void PrepareContext(shell::WorkingContext& context) override
    {
        context.IncomeYear = QStringLiteral("2022");
        context.CoReg = QStringLiteral("199901234K");
    }
};

TEST_F(MaintenanceCommands, ParametersLinksAnEmptyTableBeforeTheSetupOpens)
{
    exec("DELETE FROM EMPMERGE");
    // Gives each employee a different number, so that only the pair made next can match: of 4
    // employees, the first two share S7654321B, which yields the 1 link expected below.
    exec("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = 'X' || EMP_NO");
    exec("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = 'S7654321B', TERMINATION_DATE = NULL "
         "WHERE EMP_NO IN (SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO LIMIT 2)");
    // The messages shown before the parameter setup opened.
    const auto runParameters = [this] {
        QStringList shownBefore;
        // Queued before the command runs, because the setup opens modally inside execute; the
        // messages are copied while it is open, so later ones don't count.
        ui->onDialog([&](QDialog& d) {
            if (auto* form = dynamic_cast<TFormParam*>(&d)) {
                shownBefore = ui->messages();
                EXPECT_TRUE(form->FormCloseQuery());
            }
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(window->commands().execute(QStringLiteral("1.) IRAS Settings|Parameters")));
        return shownBefore;
    };
    EXPECT_EQ(runParameters(), QStringList{QStringLiteral("Link process done.\r\nNumber of record(s) linked: 1")});
    EXPECT_EQ(column("SELECT COUNT(*) FROM EMPMERGE"), QStringList{QStringLiteral("1")});

    // A table with rows is left alone.
    exec("UPDATE EMPMERGE SET HIRED_DATE = '2001-02-03'");
    // Without this the first run's "Link process done." would still be in the list and be returned
    // again.
    ui->clear();
    EXPECT_TRUE(runParameters().isEmpty());
    // The hand-written date serves as a marker: linking the pair anew would have replaced it.
    EXPECT_EQ(column("SELECT HIRED_DATE FROM EMPMERGE"), QStringList{QStringLiteral("2001-02-03")});
}

TEST_F(MaintenanceCommands, EachCommandOpensItsWindow)
{
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"1.) IRAS Settings|Linked Employee Setup", "Linked Employee data record"},
        {"Modify IR8S ", "IR8S FORM"},
        {"1.) IRAS Settings|Modify Bonus Record", "Bonus Record"},
    };
    // The bonus command is hidden here, yet execute below must still run it by its path.
    EXPECT_FALSE(window->commands().isVisible(QStringLiteral("1.) IRAS Settings|Modify Bonus Record")));
    for (const auto& c : cases) {
        // Fresh for each case: a command that opens no window leaves it empty and fails the title
        // check.
        QString shown;
        ui->onDialog([&](QDialog& d) {
            shown = d.windowTitle();
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(window->commands().execute(QString::fromLatin1(c.path))) << c.path;
        EXPECT_EQ(shown, QString::fromLatin1(c.title)) << c.path;
    }
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}

} // namespace
