// The "&Import" menu of the benefits editor: each item's kind, the file chosen through the open
// dialog (quotes dropped from its name), a cancelled choice and a file that cannot be read.
#include "maintenance/MaintenanceDemo.h"
#include "maintenance/ui/ValueInKindImportUi.h"
#include "support/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ValueInKindImportUiTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("DELETE FROM IRDX8A");
        // The import has a row to update from the start, with TEL left null so that a written
        // telephone amount can be seen.
        exec("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, Revision, Recordid, REC_COUNT_ID) VALUES (:E, '2022', 'O', 'O', 1, 0, 1)",
             {{"E", emp}});
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("benefits.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The amount 77 sits in the sixth field, after the employee number and four empty ones.
        // The file is closed when SetUp returns, so its content is complete before a test imports
        // it.
        file.write((emp + QStringLiteral(",,,,,77\n")).toUtf8());
    }

    bool run(const char* kind) { return maintenance::RunValueInKindImport(QString::fromLatin1(kind), *conn, context, editor, feedback); }
    // Spells out null, so that a column never written differs from an amount of 0.00.
    QStringList telephone() { return rows("SELECT CASE WHEN TEL IS NULL THEN 'null' ELSE printf('%.2f', TEL) END FROM IRDX8A"); }

    testing_support::ScriptedUiGuard ui;
    // Lives as long as the fixture; its destructor removes the directory together with the file.
    QTemporaryDir dir;
    QString path;
    maintenance::ValueInKindEditorState editor;
};

TEST_P(ValueInKindImportUiTest, EachItemRunsItsKindOnTheChosenFile)
{
    EXPECT_FALSE(run("Fitting")) << "no file is asked for";
    // A null name is what Qt's file dialog returns when the user cancels.
    ui->onOpenFile(QString());
    EXPECT_FALSE(run("BenInKind"));
    EXPECT_EQ(telephone(), QStringList{"null"});

    ui->onOpenFile(QLatin1Char('"') + path + QLatin1Char('"'));
    EXPECT_TRUE(run("BenInKind"));
    EXPECT_EQ(telephone(), QStringList{"77.00"});
    EXPECT_EQ(editor.CurrentEmpNo, emp);

    // Without this reset the 77 of the first import would still be there after the second.
    exec("UPDATE IRDX8A SET TEL = NULL");
    ui->onOpenFile(path);
    EXPECT_TRUE(run("BenInKind2"));
    EXPECT_EQ(telephone(), QStringList{"null"}) << "the detailed kind reads the telephone from column 20";
    // Two messages for four calls: the unknown kind and the cancelled choice show none.
    EXPECT_EQ(ui->messages(), QStringList(2, QStringLiteral("1 row(s) imported, 0 row(s) skipped.")))
        << ui->texts().join('/').toStdString();
}

TEST_P(ValueInKindImportUiTest, AFileThatCannotBeReadIsShown)
{
    // This file was never created, so opening it fails; one message names it and the row keeps its
    // null.
    ui->onOpenFile(dir.filePath(QStringLiteral("gone.csv")));
    EXPECT_FALSE(run("BenInKind2"));
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages()[0].contains(QStringLiteral("gone.csv"))) << ui->messages()[0].toStdString();
    EXPECT_EQ(telephone(), QStringList{"null"});
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ValueInKindImportUiTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
