// The IR8A adjustment editor over the demo company, offscreen: the revision a new row is saved
// with, Populate from the employee's computed record, the record submitted through the API, the
// list's "&New" and "&Edit".
#include "maintenance/AdjustmentEditor.h"
#include "maintenance/MaintenanceDemo.h"
#include "maintenance/ui/FormAddEmpAdj.h"
#include "maintenance/ui/UntEmpAdj.h"
#include "platform/dataui/BoundControls.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/RecordSet.h"
#include "support/ScriptedUi.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class UntEmpAdjTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the statements below would run on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        // Clears stored adjustments and API submissions alike, since either can make the editor
        // refuse a new row. Each test then starts with only the rows it adds itself.
        for (const char* table : {"IR8A_ADJ", "IRASAPI", "IRASAPI_DTL", "IRDX8A"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)).toLatin1().constData());
        context.CoReg = rows("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'").value(0);
    }

    // A new-row editor on the employee with the year type and batch indicator chosen.
    std::unique_ptr<TUntEmpAdj> newEditor(const QString& empNo, const QString& yearType = QStringLiteral("C"),
                                          const QString& indicator = QStringLiteral("O"))
    {
        auto form = std::make_unique<TUntEmpAdj>(*conn, context);
        form->setRunFeedback(&feedback);
        // EXPECT is used because a fatal ASSERT cannot appear in a function that returns a value;
        // a failure is recorded and the form is still returned.
        EXPECT_TRUE(form->PrepareForm());
        form->EmployeeChosen(empNo);
        // findData looks for the stored code, not the displayed text. A code the box does not hold
        // gives -1, which leaves nothing selected.
        form->wwCbTYPE->setCurrentIndex(form->wwCbTYPE->findData(yearType));
        form->wwCbBATCH_IND->setCurrentIndex(form->wwCbBATCH_IND->findData(indicator));
        return form;
    }
    // Inserts behind the editor's back. A recordId of 0 stands for a row not yet submitted, any
    // other number used here for a submitted one. The fixed gross wage of 10 tells these rows from
    // those the tests save with 500.
    void addAdjustment(const QString& empNo, const char* type, const char* batch, int revision, int recordId)
    {
        exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid, GROSSWAGE) "
             "VALUES (:E, '2022', :T, :B, :R, :I, 10)",
             {{"E", empNo}, {"T", type}, {"B", batch}, {"R", revision}, {"I", recordId}});
    }
    // One text per row, for example "C|A|1|7|10.0": type, batch, revision, Recordid, gross wage.
    // The sort makes the result independent of the order of insertion, so expected lists must
    // follow batch, revision, type.
    QStringList adjustments()
    {
        return rows("SELECT TYPE || '|' || BATCH_IND || '|' || Revision || '|' || Recordid || '|' || GROSSWAGE FROM IR8A_ADJ "
                    "ORDER BY BATCH_IND, Revision, TYPE");
    }
    // Reads the record behind the form, not the edit box, and fixes two decimals so that amounts
    // compare as text.
    QString amount(TUntEmpAdj& form, const char* column)
    {
        return Currency::fromVariant(form.QueryAdj->value(QLatin1String(column))).toString(2);
    }

    // As a fixture member it is built before SetUp runs and outlives the forms local to a test, so
    // it is there for every message they raise.
    testing_support::ScriptedUiGuard ui;
};

// Saves one new row of 500 per case and compares the whole table, so a change to a row that was
// already there would show up as well.
TEST_P(UntEmpAdjTest, NewRowsAreSavedWithTheRevisionOfTheirBatch)
{
    struct Case {
        const char* name;
        const char* type;
        const char* indicator;
        std::vector<std::tuple<const char*, const char*, int, int>> existing;  // type, batch, revision, Recordid
        QStringList expected;
    };
    // Indicator "B" is stored as batch A with the next revision: beside C|A|1 and C|A|2 the new
    // row becomes C|A|3, even though revision 2 is unsubmitted. With "A", a submitted revision 1
    // moves the new row to 2. Both originals stay at revision 1, the C row next to the L row.
    const std::vector<Case> cases = {
        {"first amendment", "C", "A", {}, {"C|A|1|0|500.0"}},
        // "Amendment" adds one row per year type: the last year's beside the submitted current one.
        {"amendment after a submitted revision 1", "L", "A", {{"C", "A", 1, 7}}, {"C|A|1|7|10.0", "L|A|2|0|500.0"}},
        {"additional amendment beside an unsubmitted one", "C", "B", {{"C", "A", 1, 7}, {"C", "A", 2, 0}},
         {"C|A|1|7|10.0", "C|A|2|0|10.0", "C|A|3|0|500.0"}},
        {"additional amendment after a submitted one", "C", "B", {{"C", "A", 1, 7}}, {"C|A|1|7|10.0", "C|A|2|0|500.0"}},
        {"first original", "C", "O", {}, {"C|O|1|0|500.0"}},
        {"original beside an unsubmitted last-year original", "C", "O", {{"L", "O", 1, 0}}, {"C|O|1|0|500.0", "L|O|1|0|10.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of the previous case would otherwise count towards this case's revision.
        exec("DELETE FROM IR8A_ADJ");
        for (const auto& [type, batch, revision, recordId] : c.existing)
            addAdjustment(emp, type, batch, revision, recordId);
        ui->clear();
        auto form = newEditor(emp, QString::fromLatin1(c.type), QString::fromLatin1(c.indicator));
        form->btnAddRecordClick();
        // The amount can only be typed into a row that Add Record has opened. On failure the texts
        // shown by the form are printed, as they usually tell why it refused.
        ASSERT_EQ(form->QueryAdj->state(), db::RecordSet::State::Insert) << ui->texts().join(QLatin1Char('/')).toStdString();
        ASSERT_TRUE(form->QueryAdj->setValue(QStringLiteral("GROSSWAGE"), 500));
        EXPECT_TRUE(form->btnSave->isEnabled());
        form->btnSaveClick();
        EXPECT_EQ(ui->messages(), QStringList{"Record saved."});
        EXPECT_EQ(adjustments(), c.expected);
        // Holds also where the table has two or three rows for this employee, so the query must
        // narrow to the revision just saved.
        EXPECT_EQ(form->QueryAdj->recordCount(), 1) << "the row query shows the saved revision";
        EXPECT_FALSE(form->btnSave->isEnabled());
    }
}

// Covers four refusals, two of them against one submitted original, and checks the table after the
// first and again at the end.
TEST_P(UntEmpAdjTest, RefusalsLeaveTheTableAsItWas)
{
    addAdjustment(emp, "C", "O", 1, 5);
    // The new row is for year type L while the submitted one is C, so it is no duplicate and Add
    // Record lets it through. The refusal comes at saving, because Recordid 5 marks an original of
    // that batch as submitted; with Recordid 0 both types may stand side by side.
    auto form = newEditor(emp, QStringLiteral("L"));
    form->btnAddRecordClick();
    ASSERT_TRUE(form->QueryAdj->setValue(QStringLiteral("GROSSWAGE"), 500));
    form->btnSaveClick();
    EXPECT_EQ(ui->messages(), QStringList{"Fail to save original record . There is existing original record had submitted to IRAS API ."});
    EXPECT_EQ(adjustments(), QStringList{"C|O|1|5|10.0"});
    EXPECT_TRUE(form->QueryAdj->isEditing()) << "the typed row stays";

    ui->clear();
    // Same employee, year, type and batch as the stored row, so this one is turned down at Add
    // Record already and no insert is left open.
    auto same = newEditor(emp);
    same->btnAddRecordClick();
    EXPECT_EQ(ui->messages(), QStringList{"Record already existed!"});
    EXPECT_FALSE(same->QueryAdj->isEditing());

    ui->clear();
    auto early = newEditor(emp);
    early->btnIRASClick();
    EXPECT_EQ(ui->messages(), QStringList{"Please click on Add Record button before populate record"});
    // Built by hand because newEditor always chooses an employee. The messages are cleared after
    // PrepareForm, so that only the click's own message is compared.
    auto nobody = std::make_unique<TUntEmpAdj>(*conn, context);
    ASSERT_TRUE(nobody->PrepareForm());
    ui->clear();
    nobody->btnAddRecordClick();
    EXPECT_EQ(ui->messages(), QStringList{"Please select an Employee No."});
    EXPECT_EQ(adjustments(), QStringList{"C|O|1|5|10.0"});
}

TEST_P(UntEmpAdjTest, PopulateTakesTheComputedRecordAndLeavesNoComputedRows)
{
    const QVariantMap e{{"E", emp}};
    addProfitAndLumpSums(emp);
    // A computed row of another user, which has to survive when Populate removes its own user's
    // rows.
    exec("INSERT INTO IR8AR (USERID, EMPCODE, TYPE) VALUES ('OTHERUSR', :E, 'C')", e);

    auto form = newEditor(emp);
    form->btnAddRecordClick();
    form->btnIRASClick();
    ASSERT_TRUE(ui->messages().isEmpty()) << ui->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(amount(*form, "PROFIT"), "1000.00");
    EXPECT_EQ(amount(*form, "PROFIT_AFTER_2003"), "1000.00");
    EXPECT_EQ(amount(*form, "GRATUITY2"), "200.00");
    EXPECT_EQ(amount(*form, "GRATUITYAMT"), "1300.00");
    EXPECT_EQ(rows("SELECT USERID FROM IR8AR"), QStringList{"OTHERUSR"}) << "only the user's computed rows go";
    EXPECT_TRUE(form->btnSave->isEnabled());
    form->btnSaveClick();
    // The first two amounts are fixed by the test data; the NSPAMT part is taken from the form, so
    // it only proves that the saved value equals the shown one.
    EXPECT_EQ(rows("SELECT printf('%.2f|%.2f|%.2f', GRATUITYAMT, PROFIT_AFTER_2003, NSPAMT) FROM IR8A_ADJ WHERE EMPCODE = :E", e),
              QStringList{QStringLiteral("1300.00|1000.00|") + amount(*form, "NSPAMT")});
}

TEST_P(UntEmpAdjTest, PopulateCopiesTheNationalServiceAmount)
{
    // The allowance is entered with IS_TAX '0' and one transaction of 150 in March 2022. Only a
    // non-zero result is asked for, not a particular amount. DESC is quoted because it is an SQL
    // keyword.
    exec("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, \"DESC\", IS_TAX, BFIELD) VALUES ('NSP', '2022', 'National service', '0', NULL)");
    exec("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES (:E, '202203', 'E', 'NSP', 150)", {{"E", emp}});
    auto form = newEditor(emp);
    form->btnAddRecordClick();
    form->btnIRASClick();
    ASSERT_TRUE(ui->messages().isEmpty()) << ui->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_NE(amount(*form, "NSPAMT"), "0.00");
}

TEST_P(UntEmpAdjTest, PopulateForAnEmployeeWithoutAComputedRecordLocksTheAmounts)
{
    // Left with IR21: the run leaves the employee out.
    exec("DELETE FROM EMPMISC WHERE EMP_NO = :E", {{"E", other}});
    exec("INSERT INTO EMPMISC (EMP_NO, IR21) VALUES (:E, 'T')", {{"E", other}});
    auto form = newEditor(other);
    form->btnAddRecordClick();
    // Typed before Populate, so that untouched amounts can be told from amounts overwritten with
    // zero.
    ASSERT_TRUE(form->QueryAdj->setValue(QStringLiteral("GROSSWAGE"), 42));
    form->btnIRASClick();
    EXPECT_EQ(amount(*form, "GROSSWAGE"), "42.00") << "the amounts stay as they were";
    // Finding no computed record locks Save and Populate as well as the amounts, unlike a run that
    // stops for lack of parameters, which leaves Save enabled.
    EXPECT_FALSE(form->btnSave->isEnabled());
    EXPECT_FALSE(form->btnIRAS->isEnabled());
    EXPECT_FALSE(form->amountEdits.value(QStringLiteral("GROSSWAGE"))->isEnabled());
    EXPECT_TRUE(rows("SELECT USERID FROM IR8AR WHERE USERID = 'MASTER'").isEmpty());
}

TEST_P(UntEmpAdjTest, MultiCompanyRowsCarryTheChosenCompanyAndOnlyItsSubmissionsRefuse)
{
    // Splits the employee's history between two companies, May 2022 to CO2 and the other periods
    // to CO1, which is what gives the company box its two entries.
    exec("UPDATE P_HTRX SET COMPANY = 'CO2' WHERE EMPCODE = :E AND PERIOD = '202205'", {{"E", emp}});
    exec("UPDATE P_HTRX SET COMPANY = 'CO1' WHERE EMPCODE = :E AND PERIOD <> '202205'", {{"E", emp}});
    exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, COMPANY_CODE, Revision, Recordid) "
         "VALUES (:E, '2022', 'C', 'O', 'CO1', 1, 3)",
         {{"E", emp}});
    // Both settings must be in the context before the editor is made, since the new editor comes
    // up with that company selected.
    context.MultiCompany = true;
    context.SelectedCompany = QStringLiteral("CO2");
    auto form = newEditor(emp);
    // isHidden tells whether the box itself was hidden; isVisible would be false anyway while the
    // form has not been shown.
    EXPECT_FALSE(form->cbbCOMPANY_CODE->isHidden());
    ASSERT_EQ(form->cbbCOMPANY_CODE->count(), 2);
    EXPECT_EQ(form->cbbCOMPANY_CODE->itemText(0), "CO1");
    EXPECT_EQ(form->cbbCOMPANY_CODE->currentText(), "CO2");
    form->btnAddRecordClick();
    ASSERT_TRUE(form->QueryAdj->setValue(QStringLiteral("GROSSWAGE"), 5));
    form->btnSaveClick();
    EXPECT_EQ(ui->messages(), QStringList{"Record saved."}) << "CO1's submitted original is another company's";
    EXPECT_EQ(rows("SELECT COMPANY_CODE || '|' || Recordid FROM IR8A_ADJ ORDER BY COMPANY_CODE"), (QStringList{"CO1|3", "CO2|0"}));

    ui->clear();
    context.SelectedCompany = QStringLiteral("CO1");
    // Now the chosen company is the one with the submitted original, Recordid 3, so a last-year
    // row is refused at saving just as in a single-company setup.
    auto refused = newEditor(emp, QStringLiteral("L"));
    EXPECT_EQ(refused->cbbCOMPANY_CODE->currentText(), "CO1");
    refused->btnAddRecordClick();
    ASSERT_TRUE(refused->QueryAdj->setValue(QStringLiteral("GROSSWAGE"), 5));
    refused->btnSaveClick();
    EXPECT_EQ(ui->messages(), QStringList{"Fail to save original record . There is existing original record had submitted to IRAS API ."});
}

TEST_P(UntEmpAdjTest, PopulateWithoutTheYearsParametersShowsWhyAndChangesNothing)
{
    // A computed row left under the user's own id, for a different employee. It has to be gone at
    // the end, so the user's rows are cleared even when the run cannot go ahead.
    exec("INSERT INTO IR8AR (USERID, EMPCODE, TYPE) VALUES ('MASTER', :E, 'C')", {{"E", other}});
    context.CoReg = QStringLiteral("NO-SUCH-REG");
    auto form = newEditor(emp);
    form->btnAddRecordClick();
    ASSERT_TRUE(form->QueryAdj->setValue(QStringLiteral("GROSSWAGE"), 42));
    form->btnIRASClick();
    EXPECT_EQ(ui->messages(), QStringList{"Unable to locate IR8Apara Year Database!. Please setup the IRAS Parameter."});
    EXPECT_EQ(amount(*form, "GROSSWAGE"), "42.00");
    EXPECT_EQ(amount(*form, "PROFIT"), "0.00");
    EXPECT_TRUE(form->btnSave->isEnabled());
    EXPECT_TRUE(rows("SELECT USERID FROM IR8AR WHERE USERID = 'MASTER'").isEmpty());
}

TEST_P(UntEmpAdjTest, AddRecordShowsTheAmountsAcceptedThroughTheApi)
{
    // Submission 9 is an accepted original and 10 an amendment that was not accepted. The detail
    // rows hang on RECORDID, and the amounts of 1 under 10 would show up if the wrong submission
    // were read.
    exec("INSERT INTO IRASAPI (RECORDID, YEAR, DOCUMENTID, SUB_STATUS, DOCUMENT_IND, IR8ATYPE) VALUES "
         "(9, '2022', 'IR8A', 'Y', 'O', 'C'), (10, '2022', 'IR8A', 'N', 'A', 'C')");
    exec("INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE, GROSSWAGE, GRATUITY1, GRATUITY2, GRATUITY3, PROFIT, PROFIT_AFTER_2003, "
         "NSPAMT) VALUES (9, :E, 1234.5, 10, 20, 30, 77, 5, 9), (10, :E, 1, 1, 1, 1, 1, 1, 1)",
         {{"E", emp}});
    auto form = newEditor(emp);
    form->btnAddRecordClick();
    // IR8A_ADJ is empty here, so the accepted submission alone makes the record count as existing.
    EXPECT_EQ(ui->messages(), (QStringList{"Record is submitted.", "Record already existed!"}));
    EXPECT_EQ(form->amountEdits.value(QStringLiteral("GROSSWAGE"))->text(), "1234.50");
    // 40 is GRATUITY1 plus GRATUITY3, 10 + 30, without the 20 of GRATUITY2. The next two lines
    // show that PROFIT_AFTER_2003 takes the 77 of PROFIT, not the 5 stored under its own name, and
    // that the stored NSPAMT of 9 is not carried over.
    EXPECT_EQ(amount(*form, "GRATUITYAMT"), "40.00");
    EXPECT_EQ(amount(*form, "PROFIT_AFTER_2003"), "77.00");
    EXPECT_EQ(amount(*form, "NSPAMT"), "0.00");
    EXPECT_FALSE(form->btnSave->isEnabled());
    EXPECT_FALSE(form->btnIRAS->isEnabled());
    EXPECT_FALSE(form->amountEdits.value(QStringLiteral("GROSSWAGE"))->isEnabled());

    ui->clear();
    // Submission 10 matches this type and batch but has SUB_STATUS 'N', so the new row opens
    // without a message and can be saved.
    auto amendment = newEditor(emp, QStringLiteral("C"), QStringLiteral("A"));
    amendment->btnAddRecordClick();
    EXPECT_TRUE(ui->messages().isEmpty()) << "the amendment was not accepted";
    EXPECT_TRUE(amendment->btnSave->isEnabled());
}

TEST_P(UntEmpAdjTest, TheListOpensNewRowsAndItsCurrentRow)
{
    // One submitted row and one unsubmitted row, which the list shows at index 0 and index 1; the
    // two edits below depend on that order.
    addAdjustment(emp, "C", "A", 1, 7);
    addAdjustment(other, "L", "O", 1, 0);
    TFormAddEmpAdj list(*conn, context);
    FormAddEmpAdj = &list;
    ASSERT_EQ(list.list->rowCount(), 2);
    EXPECT_TRUE(list.BitBtnNew->isEnabled());
    EXPECT_TRUE(list.BitBtnEdit->isEnabled());

    list.wwDBGrid1->setCurrentIndex(list.list->index(1, 0));
    // The handler has to be registered before the click, because the dialog runs inside it. The
    // cast to a reference throws if some other dialog is opened.
    ui->onDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TUntEmpAdj&>(dialog);
        // An existing row keeps its key: employee and batch are locked, and Add Record and
        // Populate are hidden, while the amounts stay open because Recordid is 0.
        EXPECT_TRUE(form.btnAddRecord->isHidden());
        EXPECT_TRUE(form.btnIRAS->isHidden());
        EXPECT_FALSE(form.wdblkpcmbdlgCode->isEnabled());
        EXPECT_FALSE(form.wwCbBATCH_IND->isEnabled());
        EXPECT_EQ(form.YearType(), "L");
        EXPECT_EQ(form.CurrentEmployee(), other);
        EXPECT_TRUE(form.amountEdits.value(QStringLiteral("BONUS"))->isEnabled());
        EXPECT_TRUE(form.QueryAdj->setValue(QStringLiteral("BONUS"), 75));
        form.btnSaveClick();
        form.btnCloseClick();
        return int(QDialog::Accepted);
    });
    list.BitBtnEditClick();
    EXPECT_EQ(ui->messages(), QStringList{"Record saved."});
    EXPECT_EQ(rows("SELECT printf('%.2f', BONUS) FROM IR8A_ADJ WHERE EMPCODE = :E", {{"E", other}}), QStringList{"75.00"});
    EXPECT_EQ(list.wwDBGrid1->currentIndex().row(), 1) << "the list keeps its position";

    list.wwDBGrid1->setCurrentIndex(list.list->index(0, 0));
    ui->onDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TUntEmpAdj&>(dialog);
        EXPECT_FALSE(form.amountEdits.value(QStringLiteral("GROSSWAGE"))->isEnabled()) << "a submitted row is read-only";
        EXPECT_FALSE(form.btnSave->isEnabled());
        // The record itself refuses the value, so read-only does not rest on the disabled edit
        // boxes alone.
        EXPECT_FALSE(form.QueryAdj->setValue(QStringLiteral("GROSSWAGE"), 1));
        return int(QDialog::Rejected);
    });
    list.BitBtnEditClick();

    ui->onDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TUntEmpAdj&>(dialog);
        EXPECT_TRUE(form.wdblkpcmbdlgCode->isEnabled());
        // Unlike Edit, New starts without an employee even though the list has a current row, and
        // Populate stays disabled.
        EXPECT_EQ(form.CurrentEmployee(), QString());
        EXPECT_FALSE(form.btnIRAS->isEnabled());
        return int(QDialog::Rejected);
    });
    list.BitBtnNewClick();
    // The list is a local object, so the global pointer must not keep its address after the test.
    FormAddEmpAdj = nullptr;
}

INSTANTIATE_TEST_SUITE_P(BothKinds, UntEmpAdjTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
