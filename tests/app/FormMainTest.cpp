// The main window's printer and paper names.
#include "app/FormMain.h"

#include "shell/SelectionDemo.h"

#include <QPrinterInfo>

namespace {

class FormMainTest : public selectiontest::SelectionDemo {
protected:
    void SetUp() override { openDemo("DEMO"); }
};

TEST(PaperNameTest, PaperSizeCodesNameThePaper)
{
    const std::vector<std::pair<int, QString>> cases = {
        {9, "A4"}, {1, "Letter"}, {8, "Letter 8 1/2 x 11 in"}, {0, "Letter 8 1/2 x 11 in"}, {-1, "Letter 8 1/2 x 11 in"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(PaperNameForCode(code), name) << code;
}

TEST_F(FormMainTest, PrinterNamesFollowThePrinterIndexAndAGonePrinterHasNone)
{
    TFormMain form(conn());
    form.Context.PrinterIndex = -1;
    EXPECT_EQ(form.GetPrinterName(), "Default");
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    for (int i = 0; i < printers.size(); ++i) {
        form.Context.PrinterIndex = static_cast<qint16>(i);
        EXPECT_EQ(form.GetPrinterName(), printers.at(i));
    }
    // A printer that has gone since it was chosen has no name and no device settings.
    form.Context.PrinterIndex = static_cast<qint16>(printers.size());
    EXPECT_EQ(form.GetPrinterName(), "");
    EXPECT_EQ(form.GetPaperName(), "Letter 8 1/2 x 11 in");
    form.Context.PrinterIndex = 32000;
    EXPECT_EQ(form.GetPrinterName(), "");
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString();
}

} // namespace
