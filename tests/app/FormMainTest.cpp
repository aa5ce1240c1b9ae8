// The main window's printer and paper names, and its commands that work on the company's data.
#include "app/FormMain.h"

#include "shell/SelectionDemo.h"

#include <QPrinterInfo>
#include <gmock/gmock.h>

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

TEST_F(FormMainTest, PrinterAndPaperNamesFollowThePrinterIndex)
{
    TFormMain form(conn());
    const QStringList printers = QPrinterInfo::availablePrinterNames();

    form.Context.PrinterIndex = -1;
    EXPECT_EQ(form.GetPrinterName(), "Default");
    // Without a default printer there are no device settings to read.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_EQ(form.GetPaperName(), "Letter 8 1/2 x 11 in");
    } else {
        EXPECT_THAT(form.GetPaperName().toStdString(), testing::AnyOf("A4", "Letter", "Letter 8 1/2 x 11 in"));
    }

    for (int i = 0; i < printers.size(); ++i) {
        form.Context.PrinterIndex = static_cast<qint16>(i);
        EXPECT_EQ(form.GetPrinterName(), printers.at(i));
    }
    // A printer that has gone since it was chosen has no name and no device settings.
    form.Context.PrinterIndex = static_cast<qint16>(printers.size());
    EXPECT_EQ(form.GetPrinterName(), "");
    EXPECT_EQ(form.GetPaperName(), "Letter 8 1/2 x 11 in");
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString();
}

} // namespace
