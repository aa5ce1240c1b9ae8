// The main window's printer and paper names.
#include "app/FormMain.h"

#include "shell/ui/WindowSelectionDemo.h"

#include <gtest/gtest.h>

namespace {

class FormMainTest : public selectiontest::WindowSelectionDemo {
protected:
    void SetUp() override { openDemo("DEMO"); }
};

TEST(PaperNameTest, PaperSizeCodesNameThePaper)
{
    // Only 9 and 1 have a short name of their own here. The codes 8, 0 and -1 all expect the same
    // long text, so a code without a name falls back to it and not to an empty string.
    const std::vector<std::pair<int, QString>> cases = {
        {9, "A4"}, {1, "Letter"}, {8, "Letter 8 1/2 x 11 in"}, {0, "Letter 8 1/2 x 11 in"}, {-1, "Letter 8 1/2 x 11 in"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(PaperNameForCode(code), name) << code;
}

TEST(PrinterSetupTest, PrinterAndPaperNamesFollowThePrinterIndex)
{
    const PrinterSetup office{{{"Office Laser", QPageSize::A4}, {"Label Writer", QPageSize::Letter}, {"Plotter", QPageSize::A3}},
                              QPageSize::Letter};
    struct Case {
        int index;
        QString printer;
        QString paper;
    };
    // Index -1 takes the default printer and its separate page size, while 0 and up select from
    // the list. The Plotter is found at 2, but its A3 page has no name of its own and gets the
    // fallback text; 3 is one past the end.
    const std::vector<Case> cases = {
        {-1, "Default", "Letter"},        {0, "Office Laser", "A4"},          {1, "Label Writer", "Letter"},
        {2, "Plotter", "Letter 8 1/2 x 11 in"}, {3, "", "Letter 8 1/2 x 11 in"},  // a printer that has gone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrinterNameFor(office, c.index), c.printer) << c.index;
        EXPECT_EQ(PaperNameFor(office, c.index), c.paper) << c.index;
    }
    // Without a default printer there are no device settings to read; without printers no name.
    const PrinterSetup none;
    EXPECT_EQ(PrinterNameFor(none, -1), "Default");
    EXPECT_EQ(PaperNameFor(none, -1), "Letter 8 1/2 x 11 in");
    EXPECT_EQ(PrinterNameFor(none, 0), "");
    // The paper of index -1 comes from the setup's second member alone, so an empty printer list
    // still gives A4.
    EXPECT_EQ(PaperNameFor(PrinterSetup{{}, QPageSize::A4}, -1), "A4");
}

TEST_F(FormMainTest, TheWindowNamesThePrinterOfItsContext)
{
    TFormMain form(conn());
    form.Context.PrinterIndex = -1;
    EXPECT_EQ(form.GetPrinterName(), "Default");
    // An index far above what a test machine would have installed keeps the expected empty name
    // independent of its real printers.
    form.Context.PrinterIndex = 32000;
    EXPECT_EQ(form.GetPrinterName(), "");
    EXPECT_EQ(form.GetPaperName(), "Letter 8 1/2 x 11 in");
    form.Context.PrinterIndex = 32000;
    EXPECT_EQ(form.GetPrinterName(), "");
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString();
}

} // namespace
