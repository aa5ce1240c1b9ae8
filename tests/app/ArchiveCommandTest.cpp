// "Annual Tax Statement" of "Archive and Manifest File" opens the archive window modally as
// FormEIRASZip with the main window's paper and printer, and frees it afterwards.
#include "distribution/ui/FormEIRASZip.h"

#include "shell/DemoCompanyFixture.h"
#include "support/ScriptedUi.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"

#include <gtest/gtest.h>

namespace {

using shelltest::DemoCompanyFixture;

TEST(ArchiveCommand, AnnualTaxStatementOpensTheArchiveWindowAndFreesIt)
{
    DemoCompanyFixture demo{db::Kind::FreeTables, false};
    ASSERT_TRUE(demo.ok()) << demo.error().toStdString();
    testing_support::ScriptedUiGuard ui;
    std::unique_ptr<db::Connection> conn = demo.connect();
    TFormMain form(*conn);
    form.Context.UserId = "ADMIN";
    form.Context.IncomeYear = "2022";

    int opened = 0;
    ui->onDialog([&](QDialog& d) {
        ++opened;
        EXPECT_EQ(FormEIRASZip, &d);
        EXPECT_EQ(d.windowTitle(), "Annual Tax Statement");
        EXPECT_EQ(FormEIRASZip->PaperName, form.GetPaperName());
        EXPECT_EQ(FormEIRASZip->PrinterName, form.GetPrinterName());
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(form.commands().execute(QStringLiteral("IR8A Report|Archive and Manifest File|Annual Tax Statement")));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(FormEIRASZip, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

} // namespace
