#pragma once
// The generator dialogs' tests over the demo company: an output folder of the test's own, a
// selection of three paid employees, and the checks of what the income-tax and the gateway dialog
// do alike.
#include "engine/GenerationFixture.h"
#include "platform/paths/Paths.h"
#include "platform/report/RecordingOutput.h"
#include "submission/ui/Form5.h"
#include "submission/ui/GeneratorDialog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

namespace generator_dialog_test {

class GeneratorDialogDemo : public generation_test::GenerationDemo {
protected:
    void SetUp() override
    {
        GenerationDemo::SetUp();
        if (HasFatalFailure())
            return;
        context.ActiveCompanyCode = QStringLiteral("DEMO");
        out = env.path() + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(out));
    }

    // A dialog writing under `names`, its IR8A header dated `runDate`.
    template <class Dialog>
    std::unique_ptr<Dialog> MakeDialog(const OutputNames& names, const QDate& runDate)
    {
        auto form = std::make_unique<Dialog>(*conn, context);
        form->SetOutputNames(names);
        form->RunDate = runDate;
        return form;
    }

    // Three paid employees of the user as the selection; `narrowing` is added to the choice.
    void SelectThree(const QString& narrowing = {})
    {
        three = rows(QStringLiteral("SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN P_HTRX H ON H.EMPCODE = S.EMP_NO AND "
                                    "H.PERIOD LIKE '2022%' JOIN EMPLOYEE E ON E.EMP_NO = S.EMP_NO WHERE S.USERID = 'MASTER' "
                                    "AND E.LAST_PAYMENT_DATE IS NULL %1ORDER BY S.EMP_NO LIMIT 3")
                         .arg(narrowing));
        ASSERT_EQ(three.size(), 3);
        context.SelectionFilter = QStringLiteral(" AND EMPLOYEE.EMP_NO IN ('%1')").arg(three.join(QStringLiteral("','")));
    }

    QStringList ExistingFiles() const { return QDir(out).entryList(QDir::Files, QDir::Name); }

    // A file where the dialogs' output folders would start, so that neither can be made.
    static void BlockTheOutputFolders()
    {
        QFile blocker(paths::mapWindowsPath(QStringLiteral("C:\\KOVRASYS")));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker.fileName()).absolutePath()));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }

    template <class Dialog>
    void ExpectTheSupplementBoxFollowsTheYearsParameterRow()
    {
        const struct {
            const char* statement;
            bool enabled;
            bool ticked;
        } cases[] = {{"UPDATE IR8APARA SET PAID_1997_1998 = 'T' WHERE YEAR = '2022'", true, true},
                     {"UPDATE IR8APARA SET PAID_1997_1998 = 'F' WHERE YEAR = '2022'", false, false},
                     {"DELETE FROM IR8APARA WHERE YEAR = '2022'", true, false}};
        for (const auto& c : cases) {
            exec(QString::fromLatin1(c.statement));
            Dialog form(*conn, context);
            EXPECT_EQ(form.CheckBoxIr8a->isEnabled(), c.enabled) << c.statement;
            EXPECT_EQ(form.CheckBoxIr8a->isChecked(), c.ticked) << c.statement;
        }
    }

    // Amendments of revisions 1 and 3 for the first of the three.
    void PlantAmendments()
    {
        exec(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION) VALUES "
                             "(:A, '2022', 'C', 'A', 1), (:A, '2022', 'S', 'A', 3)"),
             {{"A", three[0]}});
    }

    // The batch list after PlantAmendments, each entry chosen in turn: its text, the revision and
    // letter the dialog gives, the letter also in the hidden list and in the run's options.
    static void ExpectTheBatchChoices(GeneratorDialog& form, const std::function<int()>& revision,
                                      const std::function<QString()>& letter, const std::function<QString()>& runBatch)
    {
        const struct {
            const char* text;
            int revision;
            const char* letter;
            int hidden;
        } cases[] = {{"Original", 1, "O", 0}, {"Amendment", 1, "A", 1}, {"Amendment 3", 3, "A", 1}};
        ASSERT_EQ(form.wwDBComboBoxBATCHDisplay->count(), 3);
        EXPECT_EQ(form.wwDBComboBoxBATCHDisplay->currentIndex(), 0);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(cases[i].text);
            form.wwDBComboBoxBATCHDisplay->setCurrentIndex(i);
            EXPECT_EQ(form.wwDBComboBoxBATCHDisplay->currentText(), cases[i].text);
            EXPECT_EQ(revision(), cases[i].revision);
            EXPECT_EQ(letter(), cases[i].letter);
            EXPECT_EQ(form.wwDBComboBoxBATCH->currentIndex(), cases[i].hidden);
            EXPECT_EQ(form.wwDBComboBoxBATCH->currentData().toString(), cases[i].letter);
            EXPECT_EQ(runBatch(), cases[i].letter);
        }
    }

    // "..." with the folder dialog cancelled changes neither the names nor the work folder.
    void ExpectACancelledPathChangesNothing(GeneratorDialog& form)
    {
        const QString before = form.Edit1->text();
        ui->onFolder(QString());
        form.Button3Click();
        EXPECT_EQ(form.Edit1->text(), before);
        EXPECT_TRUE(context.WorkFolder.isEmpty());
        EXPECT_EQ(Form5, nullptr);
    }

    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    report::OutputGuard output;
    QString out;
    QStringList three;
};

} // namespace generator_dialog_test
