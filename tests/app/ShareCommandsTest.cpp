// The main window's "Shares Option" command over the demo company.
#include "MainWindowFixture.h"
#include "maintenance/ui/FormAddEmp.h"
#include "maintenance/ui/FormAddEmpAdj.h"
#include "maintenance/ui/FormShareList.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace {

class ShareCommands : public apptest::UpgradedSmallDemoMainWindow {
protected:
    void PrepareContext(shell::WorkingContext& context) override
    {
        // The adjustment test inserts its row with the same year, 2022. Changing only one of the
        // two would leave that row outside the working year.
        context.IncomeYear = QStringLiteral("2022");
    }
};

TEST_F(ShareCommands, SharesOptionOpensTheListOfTheYearsShareRows)
{
    // Starting at -1 tells a list that was not opened from one that opened empty, which would give
    // 0. Both fail the check for more than zero rows, but the printed value shows which happened.
    int listed = -1;
    ui->onDialog([&](QDialog& d) {
        if (auto* list = dynamic_cast<TFormShareList*>(&d)) {
            EXPECT_EQ(list->windowTitle(), QStringLiteral("Stock Option Data"));
            listed = list->list->rowCount();
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("Shares Option")));
    EXPECT_GT(listed, 0) << "the demo's share rows are listed";
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(ShareCommands, MultiCompanyModeWithoutACompanyIsRefused)
{
    // Multi-company mode is switched on with no company chosen by the test. The command still
    // counts as executed, so the refusal shows only in the single message and in the absence of
    // any dialog title.
    window->Context.MultiCompany = true;
    EXPECT_TRUE(window->commands().execute(QStringLiteral("Shares Option")));
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Please select Company Code to update share option.")});
    EXPECT_TRUE(ui->dialogTitles.empty());
}

TEST_F(ShareCommands, AdjustmentRecordOpensTheListThroughItsGlobalInstance)
{
    // MIN without GROUP BY yields one row, so exactly one adjustment is added, for the lowest
    // employee number belonging to MASTER. The insert is asserted because the row count checked in
    // the dialog relies on it.
    db::Query add(AdsConnection1());
    add.setSql(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid) "
                              "SELECT MIN(EMP_NO), '2022', 'C', 'A', 1, 0 FROM EMPSERV WHERE USERID = 'MASTER'"));
    ASSERT_TRUE(add.exec()) << add.lastError().toStdString();
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        auto* list = dynamic_cast<TFormAddEmpAdj*>(&d);
        // The global must point at the open dialog here and be null once the command has returned.
        EXPECT_EQ(list, FormAddEmpAdj);
        if (list) {
            shown = true;
            EXPECT_EQ(list->windowTitle(), QStringLiteral("Adjustment Employee Record"));
            EXPECT_EQ(list->list->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Source Document"));
            EXPECT_GT(list->list->rowCount(), 0);
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("IR8A Report|IR8A Adjustment  Record")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormAddEmpAdj, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(ShareCommands, BenefitsInKindOpensTheListOfEachDocument)
{
    for (const char* command : {"Benefits In Kind|Benefits In Kind", "Benefits In Kind|Benefits In Kind Amendment"}) {
        // Both strings are fresh for each command, so a dialog that fails to open leaves them
        // empty and the comparisons below fail instead of passing on the previous command's
        // values.
        QString caption;
        QString document;
        // The handler is set again on each pass because it captures that pass's local strings by
        // reference. One kept from the previous pass would write to strings that no longer exist.
        ui->onDialog([&](QDialog& d) {
            if (auto* list = dynamic_cast<TFormAddEmp*>(&d)) {
                EXPECT_EQ(list, FormAddEmp);
                caption = list->windowTitle();
                document = list->DocumentType;
            }
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(window->commands().execute(QString::fromLatin1(command)));
        // The command's ending picks the expected values: the one ending in "Amendment" must give
        // document type A and the amendment caption, the other type O and the original caption.
        const bool amendment = QString::fromLatin1(command).endsWith(QLatin1String("Amendment"));
        EXPECT_EQ(caption, amendment ? QStringLiteral("Benefits In Kind (Amendment Record)") : QStringLiteral("Benefits In Kind (Original Record)"));
        EXPECT_EQ(document, amendment ? QStringLiteral("A") : QStringLiteral("O"));
        EXPECT_EQ(FormAddEmp, nullptr);
    }
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join(QLatin1Char('|')).toStdString();
}

} // namespace
