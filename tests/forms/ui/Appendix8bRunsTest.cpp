// "E - Appendix 8B" (mode 103) through the form dialog over the demo company with the real generation:
// one stored PDF of type "5" per employee of the user with share records of the year.
#include "engine/GenerationFixture.h"
#include "forms/ui/QrFormMenu.h"
#include "shell/SchemaUpgrade.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Appendix8bRuns : public generation_test::GenerationDemo {
protected:
    // The store's table, made outside the tests' transactions (its creation ends a transaction).
    static void SetUpTestSuite() {
        GenerationDemo::SetUpTestSuite();
        CreateEIrasStore();
    }
    void SetUp() override {
        GenerationDemo::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("DELETE FROM E_IRAS"));
        ASSERT_TRUE(work.isValid());
        context.WorkFolder = work.path();
        context.AssessmentYear = QStringLiteral("2023");
    }

    testing_support::ScriptedUiGuard ui;
    RecordingRunFeedback feedback;
    QTemporaryDir work;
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
