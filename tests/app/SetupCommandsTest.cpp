// The main window's "Parameters" and "2.) Tax Line Setup" commands over the demo company: each opens
// its window modally on the company connection and frees it.
#include "MainWindowFixture.h"
#include "platform/dataui/RecordGrid.h"
#include "setup/ui/FormAllowCode.h"
#include "setup/ui/FormParam.h"

#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class SetupCommands : public apptest::SmallDemoMainWindow {
protected:
    // The registration number set here is the one the parameter form's title must show in
    // brackets, so this value and the expected title have to change together.
    void PrepareContext(shell::WorkingContext& context) override
    {
        context.CoReg = QStringLiteral("199901234K");
    }
};

} // namespace

TEST_F(SetupCommands, ParametersOpensTheParameterSetupOnSetupAndKeepsTheMainWindowWhenContactsStay)
{
    // Stays false when no dialog opens or when one of another type does, so the final check on it
    // catches both cases.
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormParam*>(&d);
        // While the dialog is open, the global pointer must refer to this same instance. After the
        // command returns it must be null, which shows that the command cleared it.
        EXPECT_EQ(form, FormParam);
        if (form) {
            shown = true;
            EXPECT_EQ(form->windowTitle(), QStringLiteral("IRAS Parameter Setup - [ 199901234K ]"));
            EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSetup);
            // The form must agree to close before the dialog is answered. The main window must
            // then have no close request pending.
            EXPECT_TRUE(form->FormCloseQuery());
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("1.) IRAS Settings|Parameters")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormParam, nullptr);
    EXPECT_FALSE(window->closeRequested());
}

TEST_F(SetupCommands, TaxLineSetupOpensTheYearsCodes)
{
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormAllowCode*>(&d);
        EXPECT_EQ(form, FormAllowCode);
        if (form) {
            shown = true;
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Allowance / Deduction Code Maintenance"));
            // Ties the test to the demo data: 16 code rows, with $CLAIM sorted or stored first.
            // Changing those demo rows breaks both checks.
            EXPECT_EQ(form->Grid->model()->rowCount(), 16);
            EXPECT_EQ(form->cell(0, TFormAllowCode::ColCode), QStringLiteral("$CLAIM"));
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("2.) Tax Line Setup")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormAllowCode, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}
