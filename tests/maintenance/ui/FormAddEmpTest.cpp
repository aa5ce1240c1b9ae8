// The benefits-in-kind list over the demo company, offscreen: its two modes, the deletion, the way
// in to the editor and the workbook import.
#include "maintenance/BenefitRecords.h"
#include "maintenance/BenefitDemo.h"
#include "maintenance/ui/FormAddEmp.h"
#include "maintenance/ui/FormEmpRec.h"
#include "maintenance/ui/FormLogMessage.h"
#include "support/ScriptedUi.h"

#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test calls the form's click handlers directly on a form that is never shown, and takes the
// boxes and dialogs from the scripted guard. A nonzero Recordid stands for a submitted record,
// which is what the deletion test relies on.
class FormAddEmpTest : public maintenance_demo::BenefitDemoTest {
protected:
    // Writes one address of a benefit record for 2022 at revision 1. The address number goes to
    // REC_COUNT_ID and also decides REC_ID: address 2 gives P, any other number gives O. Two calls
    // that differ only in the address therefore make the two rows of one record.
    void addRecord(const QString& empNo, const char* document, int address, int recordId, const char* company = "")
    {
        exec("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, RECORDID, COMPANY_CODE) "
             "VALUES (:E, '2022', :I, :D, 1, :A, :R, :C)",
             {{"E", empNo}, {"I", address == 2 ? "P" : "O"}, {"D", QString::fromLatin1(document)}, {"A", address}, {"R", recordId},
              {"C", QString::fromLatin1(company)}});
    }
    // Reads the employee numbers in grid order, so a comparison with it checks the sorting and the
    // absence of duplicates as well as the content.
    QStringList listed(const TFormAddEmp& form)
    {
        QStringList empNos;
        for (int row = 0; row < form.list->rowCount(); ++row)
            empNos << form.list->value(row, QStringLiteral("EMP_NO")).toString();
        return empNos;
    }
    // Ticks the check box of column 0 through the model, which is the selection that the delete
    // button works on. The current row is a separate thing and plays no part here.
    void mark(TFormAddEmp& form, int row) { form.list->setData(form.list->index(row, 0), Qt::Checked, Qt::CheckStateRole); }

    testing_support::ScriptedUiGuard ui;
};

// The employee with two original addresses has to appear once in the O list, and neither list may
// show the other document's record.
TEST_P(FormAddEmpTest, EachModeListsTheFirstAddressOfItsDocumentOnce)
{
    addRecord(emp, "O", 1, 0);
    addRecord(emp, "O", 2, 0);
    addRecord(other, "A", 1, 0);
    const struct {
        const char* document;
        const char* caption;
        bool imports;
        QStringList employees;
    } modes[] = {
        {"O", "Benefits In Kind (Original Record)", true, {emp}},
        {"A", "Benefits In Kind (Amendment Record)", false, {other}},
    };
    for (const auto& m : modes) {
        TFormAddEmp form(*conn, context, QString::fromLatin1(m.document));
        EXPECT_EQ(form.windowTitle(), QLatin1String(m.caption));
        EXPECT_EQ(listed(form), m.employees) << m.document;
        // The form is not shown in this test, so isVisible would be false for every control.
        // isHidden tells only whether the control was hidden explicitly, which is the mode's
        // doing.
        for (QWidget* w : std::initializer_list<QWidget*>{form.BitBtnImport, form.BitBtnDownload, form.cboFileType})
            EXPECT_EQ(!w->isHidden(), m.imports) << m.document;
        EXPECT_EQ(form.list->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("REVISION"));
        EXPECT_EQ(form.list->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("SUBMISSION DATE"));
    }
}

// One submitted record among the marked ones blocks the whole deletion. For an amendment the
// deletion also reaches into IR8A_ADJ, where it sets one column to zero and keeps the row.
TEST_P(FormAddEmpTest, DeleteRefusesASubmittedRecordAndOfAnAmendmentZeroesItsValueInKind)
{
    addRecord(emp, "O", 1, 5);
    addRecord(other, "O", 1, 0);
    TFormAddEmp originals(*conn, context, QStringLiteral("O"));
    // The answer has to be scripted before the click, because the click handler runs to its end,
    // boxes included, before it returns.
    ui->answer(ui::Answer::Yes, QStringLiteral("Delete Record?"));
    originals.BitBtnDeleteClick();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Please select at least a record to delete!")});
    ui->clear();
    // The first row carries Recordid 5 and the second 0. Both are marked to show that the
    // deletable one is not removed on its own when the other is refused.
    mark(originals, 0);
    mark(originals, 1);
    ui->answer(ui::Answer::Yes, QStringLiteral("Delete Record?"));
    originals.BitBtnDeleteClick();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Fail to delete the records as one of it had been submitted to IRAS API.")});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRDX8A"), QStringList{"2"});
    // A refused deletion also drops the marks and resets the selection title, so the user starts
    // again from an empty selection.
    EXPECT_TRUE(originals.list->selectedRows().isEmpty());
    EXPECT_EQ(originals.list->selectionTitle(), QStringLiteral("Selected"));

    addRecord(other, "A", 1, 0);
    addRecord(other, "A", 2, 0);
    // Two adjustment rows that differ only in BATCH_IND, with equal amounts. The O row is the
    // control: it must keep its 700, while the A row loses its 700 and keeps the bonus of 9.
    exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid, VALUEINKIND, BONUS) VALUES "
         "(:E, '2022', 'C', 'A', 1, 0, 700, 9), (:E, '2022', 'C', 'O', 1, 0, 700, 9)",
         {{"E", other}});
    TFormAddEmp amendments(*conn, context, QStringLiteral("A"));
    ASSERT_EQ(listed(amendments), QStringList{other});
    mark(amendments, 0);
    ui->clear();
    // Answering No must leave both amendment rows in place. The mark survives it, since the second
    // click deletes without marking the row again.
    ui->answer(ui::Answer::No, QStringLiteral("Delete Record?"));
    amendments.BitBtnDeleteClick();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRDX8A WHERE DOCUMENT = 'A'"), QStringList{"2"});
    ui->answer(ui::Answer::Yes, QStringLiteral("Delete Record?"));
    amendments.BitBtnDeleteClick();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Records Deleted.")});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRDX8A WHERE DOCUMENT = 'A'"), QStringList{"0"}) << "both addresses go";
    // printf fixes two decimals, so the comparison does not depend on how the database writes a
    // number.
    EXPECT_EQ(rows("SELECT BATCH_IND || printf('|%.2f|%.2f', VALUEINKIND, BONUS) FROM IR8A_ADJ ORDER BY BATCH_IND"),
              QStringList({"A|0.00|9.00", "O|700.00|9.00"}));
    EXPECT_EQ(amendments.list->rowCount(), 0);
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

// ShowEditor takes the place of the real editor, so the request that the list builds can be
// examined without opening a dialog.
TEST_P(FormAddEmpTest, NewAndEditAskTheEditorForTheirRecord)
{
    addRecord(emp, "A", 1, 0);
    TFormAddEmp form(*conn, context, QStringLiteral("A"));
    QList<BenefitEditorRequest> asked;
    form.ShowEditor = [&](const BenefitEditorRequest& request) {
        asked << request;
        // A new record is simulated by inserting it while the editor would be open. The list must
        // read the table again after the callback returns, or the new row would be missing from
        // the check below.
        if (request.RequestedEmpNo == maintenance::NewBenefitMarker)
            addRecord(other, "A", 1, 0);
        // The returned employee number is where the list places its current row afterwards.
        return other;
    };
    form.BitBtnNewClick();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].DocumentType, QStringLiteral("A"));
    EXPECT_EQ(asked[0].RecordCompanyCode, QStringLiteral("NONE"));
    EXPECT_TRUE(asked[0].CompanyBoxEnabled);
    EXPECT_EQ(listed(form), QStringList({emp, other}));
    EXPECT_EQ(form.wwDBGrid1->currentIndex().row(), 1) << "the list moves to the employee chosen in the editor";

    // The change is made behind the form's back, so OpenList has to run before the row carries the
    // new revision and company. The current row is then set by hand because Edit takes its record
    // from it.
    exec("UPDATE IRDX8A SET REVISION = 2, COMPANY_CODE = 'C2' WHERE EMPCODE = :E", {{"E", emp}});
    form.OpenList();
    form.wwDBGrid1->setCurrentIndex(form.list->index(0, 0));
    form.BitBtnEditClick();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].RequestedEmpNo, emp);
    EXPECT_FALSE(asked[1].RequestedEmpName.isEmpty());
    EXPECT_EQ(asked[1].RecordCompanyCode, QStringLiteral("C2"));
    EXPECT_EQ(asked[1].RecordRevision, 2);
    EXPECT_FALSE(asked[1].CompanyBoxEnabled);
}

// Without a ShowEditor callback the buttons open the real dialog. The handler notes what the
// dialog was given and rejects it, so nothing is saved between the two clicks.
TEST_P(FormAddEmpTest, NewAndEditOpenTheAdditionalEmployeeRecord)
{
    addRecord(emp, "O", 1, 0, "C1");
    TFormAddEmp form(*conn, context, QStringLiteral("O"));
    QStringList seen;
    const auto look = [&](QDialog& dialog) {
        // A cast to a reference throws if some other dialog opens, so a wrong dialog fails the
        // test instead of being read as an editor.
        auto& editor = dynamic_cast<TFormEmpRec&>(dialog);
        seen << editor.RequestedEmpNo + '|' + editor.DocumentType + '|' + editor.RecordCompanyCode + '|' +
                    (editor.wwDBLookupComboCompany->isEnabled() ? "company" : "fixed");
        return int(QDialog::Rejected);
    };
    // The handler is scripted again before the second click, one for each dialog that is expected.
    ui->onDialog(look);
    form.BitBtnNewClick();
    ui->onDialog(look);
    form.BitBtnEditClick();
    EXPECT_EQ(seen, QStringList({"New@@|O|NONE|company", emp + "|O|C1|fixed"}));
}

TEST_P(FormAddEmpTest, ImportListsTheFilesProblemsOrSavesItAndShowsTheNewRecords)
{
    QTemporaryDir dir;
    TFormAddEmp form(*conn, context, QStringLiteral("O"));

    // The context is changed after the form was built, and the same form behaves differently at
    // the two later clicks. The mode is therefore read when the button is pressed, not when the
    // form is created.
    context.MultiCompany = true;
    form.BitBtnImportClick();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Please select Company Code to import Benefit in Kind")});
    context.MultiCompany = false;
    ui->clear();

    ui->onOpenFile(maintenance_demo::WriteBenefitWorkbook(dir.filePath(QStringLiteral("bad.xlsx")), {{emp, {{"AR", "yes"}}}}));
    QString title;
    QStringList lines;
    // Title and lines are copied out inside the handler, because the dialog exists only while it
    // is being handled.
    ui->onDialog([&](QDialog& dialog) {
        auto& messages = dynamic_cast<TFormLogMessage&>(dialog);
        title = messages.windowTitle();
        lines = messages.Lines();
        return int(QDialog::Accepted);
    });
    form.BitBtnImportClick();
    EXPECT_EQ(title, QStringLiteral("Error Listing Dialog"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Error : Invalid Value. FieldName : [Were contributions charged / deductions by a Singapore "
                                            "Permanent Establishment?]  Value : yes"));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" The Valid value should be either Y/N/blank")));
    // The file is checked before anything is stored, so one bad value leaves the table empty.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRDX8A"), QStringList{"0"});

    ui->onOpenFile(maintenance_demo::WriteBenefitWorkbook(dir.filePath(QStringLiteral("good.xlsx")),
                                                          {{emp, {{"B", "100"}, {"C", "1 Road"}}}, {other, {{"B", "200"}}}}));
    form.BitBtnImportClick();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("2 row(s) imported, 0 row(s) skipped.")});
    EXPECT_EQ(listed(form), QStringList({emp, other}));
    // Nothing was cleared since the bad file, so the single title is that file's error listing.
    // For the same reason the single message above shows that the bad import gave no count of
    // rows.
    EXPECT_TRUE(ui->dialogTitles.size() == 1) << "no listing for a good file";
}

// Runs each test of the suite once for each demo kind in the macro. A parameterised test without
// an instantiation would not run at all.
INSTANTIATE_TEST_SUITE_P(BothKinds, FormAddEmpTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
