// "E - Appendix 8B" (mode 103) through the form dialog over the demo company with the real generation:
// one stored PDF of type "5" per employee of the user with share records of the year.
#include "forms/FormFixture.h"
#include "forms/ui/QrFormMenu.h"
#include "support/ScriptedUi.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class Appendix8bRuns : public form_test::StoreDemo {
protected:
    testing_support::ScriptedUiGuard ui;
};

} // namespace

TEST_F(Appendix8bRuns, GenerateStoresOnePdfPerEmployeeWithShareRecords) {
    TQrFormMenu dialog(*conn, context, &feedback);
    PrepareFormMenu(dialog, 103);
    dialog.FormShow();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Appendix 8B Form Print Dialog"));
    dialog.btnPDF->click();
    ASSERT_TRUE(dialog.LastRun().IsOk()) << dialog.LastRun().Message.toStdString();
    const QStringList employees = rows(QStringLiteral(
        "SELECT DISTINCT APPD8B.EMP_NO FROM APPD8B INNER JOIN EMPSERV ON EMPSERV.EMP_NO = APPD8B.EMP_NO "
        "WHERE EMPSERV.USERID = 'MASTER' AND APPD8B.YEAR = '2022' AND APPD8B.TYPE <> 'REM' ORDER BY 1"));
    ASSERT_FALSE(employees.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS WHERE TYPE = '5' AND YEAR = '2022' ORDER BY 1")),
              employees);
    EXPECT_EQ(ui->messages(),
              QStringList{QStringLiteral("%1 Appendix 8B Documents generated.").arg(employees.size())});
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT COUNT(*) FROM E_IRAS WHERE SUBSTR(CAST(REPORT AS TEXT), 1, 4) <> '%PDF'")),
              QStringList{QStringLiteral("0")});
}
