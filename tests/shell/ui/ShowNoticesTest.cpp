// The windows' side of the services' notices: each is shown as its own box, in order, once.
#include "shell/ui/OpenInExcel.h"
#include "shell/ui/ShowNotices.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Checks two helpers that windows use: ShowNotices, which turns collected notices into message
// boxes, and OpenInExcel, which passes a file on to the desktop. The scripted ui guard records
// boxes and opened documents in place of the real ones.
TEST(ShowNoticesTest, EachNoticeIsShownInOrderWithItsIconAndOnlyOnce)
{
    testing_support::ScriptedUiGuard ui;
    shell::Notices notices;
    notices.Error("no such table: PASSTBL");
    notices.Message("Re-indexing tables completed .");
    notices.Error("The upgrade could not read a table.");
    shell::ShowNotices(notices);
    // A fatal check, because the loop below indexes three entries.
    ASSERT_EQ(ui->shown().size(), 3u);
    const struct {
        const char* text;
        ui::Icon icon;
    } expected[] = {{"no such table: PASSTBL", ui::Icon::Error},
                    {"Re-indexing tables completed .", ui::Icon::Information},
                    {"The upgrade could not read a table.", ui::Icon::Error}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ui->shown()[i].text, expected[i].text);
        EXPECT_EQ(ui->shown()[i].icon, expected[i].icon) << i;
        EXPECT_FALSE(ui->shown()[i].isQuestion);
    }
    // Showing the notices empties the collection, which is why the second call adds no box.
    EXPECT_TRUE(notices.empty());
    shell::ShowNotices(notices);
    EXPECT_EQ(ui->shown().size(), 3u);
}

TEST(ShowNoticesTest, OpenInExcelHandsTheFileToTheDesktop)
{
    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    // The test itself creates no such file; it compares only the path handed over.
    const QString file = env.path() + "/report.xlsx";
    EXPECT_TRUE(shell::OpenInExcel(file));
    EXPECT_EQ(ui->openedDocuments, QStringList{file});
    EXPECT_TRUE(ui->texts().isEmpty());
}

} // namespace
