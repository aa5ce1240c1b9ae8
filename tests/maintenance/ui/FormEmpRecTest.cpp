// The additional employee record editor offscreen: the employees New offers per document, the
// "Address?" fill, "&Save" of both addresses, the lock of a submitted record, the amendment's value
// in kind and the saves that must write nothing; on the whole demo, "Calculate" against a generation.
#include "common/Currency.h"
#include "maintenance/AdjustmentEditor.h"
#include "maintenance/MaintenanceDemo.h"
#include "maintenance/ui/FormEmpRec.h"
#include "platform/dataui/BoundControls.h"
#include "platform/db/RecordSet.h"
#include "support/CloseThroughWindow.h"
#include "support/ScriptedUi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace {

// Shared by the small and the whole demo. It opens forms in the two ways the list does and works
// them through real clicks and keys. The base class depends on the template parameter, so its
// members have to be reached through this.
template <class Options>
class EmpRecFixture : public maintenance_demo::MaintenanceDemoTestOf<Options> {
protected:
    void SetUp() override
    {
        maintenance_demo::MaintenanceDemoTestOf<Options>::SetUp();
        if (this->HasFatalFailure())
            return;
        // The company registration comes from the demo's own 2022 parameters. With no such row the
        // value is an empty string.
        this->context.CoReg = this->rows("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'").value(0);
    }

    // Opens the editor as New does: no employee is requested, and the company code is NONE. The
    // fields have to be set before FormShow, which works from them.
    std::unique_ptr<TFormEmpRec> newForm(const char* document)
    {
        auto form = std::make_unique<TFormEmpRec>(*this->conn, this->context);
        form->DocumentType = QString::fromLatin1(document);
        form->RecordCompanyCode = QStringLiteral("NONE");
        EXPECT_TRUE(form->FormShow());
        return form;
    }
    // Opens the editor on a stored record. The revision has to match the stored one, and the
    // default of 1 fits the rows that addRecord writes.
    std::unique_ptr<TFormEmpRec> editForm(const QString& empNo, const char* document, int revision = 1)
    {
        auto form = std::make_unique<TFormEmpRec>(*this->conn, this->context);
        form->RequestedEmpNo = empNo;
        form->RequestedEmpName = QStringLiteral("Name of ") + empNo;
        form->DocumentType = QString::fromLatin1(document);
        form->RecordRevision = revision;
        EXPECT_TRUE(form->FormShow());
        return form;
    }
    // Turns a money column into text with two decimals, so that amounts compare exactly and not as
    // floating point numbers.
    static QString amount(const db::RecordSet& set, const char* column)
    {
        return Currency::fromVariant(set.value(QLatin1String(column))).toString(2);
    }

    // The form shown and active as the list shows it, for clicks and keys through its window.
    static void showActive(TFormEmpRec& form)
    {
        form.resize(1400, 1000);
        EXPECT_TRUE(testing_support::ShowActive(form));
    }
    // Clicks the middle of the page's tab, as a user would, and checks that the page really came
    // to the front. A click that missed is thus reported here and not by a later step.
    static void openPage(TFormEmpRec& form, QTabWidget& pages, QWidget* page)
    {
        QTabBar& tabs = *pages.tabBar();
        testing_support::ClickThroughWindow(form, tabs, tabs.tabRect(pages.indexOf(page)).center());
        EXPECT_EQ(pages.currentWidget(), page);
    }
    static void openAddress(TFormEmpRec& form, const TFormEmpRec::AddressPage& address)
    {
        // The address tabs lie on the housing page, so the outer page has to be opened before an
        // inner tab can be clicked.
        openPage(form, *form.PageControl1, form.PageControlHousing);
        openPage(form, *form.PageControlHousing, address.page);
    }
    static void typeInto(TFormEmpRec& form, QWidget& box, const QString& text)
    {
        // The click gives the box the focus. The keys are then sent to the window and not to the
        // box, so they arrive only if the focus is right.
        testing_support::ClickThroughWindow(form, box);
        testing_support::TypeThroughWindow(form, text);
    }
    // A caption chosen as a person chooses it: the box clicked open, the arrow keys, Return.
    static void choose(TFormEmpRec& form, QComboBox& box, const QString& caption)
    {
        // findText gives -1 for a caption that is not in the box. Without this stop the loop below
        // would walk towards a row that does not exist.
        const int wanted = box.findText(caption);
        ASSERT_GE(wanted, 0) << caption.toStdString();
        testing_support::ClickThroughWindow(form, box);
        // Presses one arrow key for each row between the current and the wanted one: from row 0 to
        // row 2 it is Down twice, from 2 to 0 Up twice. An open list without a current row reports
        // -1 and is counted from row 0.
        for (int at = std::max(box.view()->currentIndex().row(), 0); at != wanted; at += at < wanted ? 1 : -1)
            testing_support::PressKeyThroughWindow(form, at < wanted ? Qt::Key_Down : Qt::Key_Up);
        testing_support::PressReturnThroughWindow(form);
        EXPECT_EQ(box.currentText(), caption);
    }
};

// Works on the small demo with its benefit and adjustment rows removed, so that whole-table reads
// show only what a test put there or what the form saved.
class FormEmpRecTest : public EmpRecFixture<maintenance_demo::SmallDemo> {
protected:
    void SetUp() override
    {
        EmpRecFixture::SetUp();
        if (HasFatalFailure())
            return;
        exec("DELETE FROM IRDX8A");
        exec("DELETE FROM IR8A_ADJ");
    }

    // Inserts a record from defaults that a test can replace or extend. The defaults describe the
    // first address of an unsubmitted revision 1 when recordId is 0.
    void addRecord(const QString& empNo, const char* document, int recordId, const QVariantMap& more = {})
    {
        QVariantMap values{{"EMPCODE", empNo}, {"YEAR", "2022"}, {"REC_ID", "O"}, {"DOCUMENT", document}, {"Revision", 1},
                           {"Recordid", recordId}, {"REC_COUNT_ID", 1}, {"INCOME_TAX", "N"}};
        // Entries of the argument replace defaults with the same key, as the second address does
        // with REC_ID and REC_COUNT_ID. Keys are case sensitive, so Revision must be spelled as
        // above to replace the default and not add a second column.
        values.insert(more);
        QStringList names, placeholders;
        QVariantMap binds;
        int n = 0;
        for (auto it = values.cbegin(); it != values.cend(); ++it, ++n) {
            // Names are quoted because a column such as AV/RENT_EMPLOYER is not a plain
            // identifier. For the same reason the placeholders are numbered V0, V1 and so on and
            // do not take the column's name.
            names << QLatin1Char('"') + it.key() + QLatin1Char('"');
            placeholders << QStringLiteral(":V%1").arg(n);
            binds.insert(QStringLiteral("V%1").arg(n), it.value());
        }
        testing_support::exec(*conn, QStringLiteral("INSERT INTO IRDX8A (%1) VALUES (%2)").arg(names.join(','), placeholders.join(',')),
                              binds);
    }
    // Joins the result rows with a slash between spaces, so one string comparison checks the
    // number of rows, their order and their content.
    std::string rowText(const char* sql) { return rows(sql).join(QStringLiteral(" / ")).toStdString(); }
    static QStringList offered(const TFormEmpRec& form)
    {
        QStringList numbers;
        for (int i = 0; i < form.wwDBLookupComboEmp->count(); ++i)
            numbers << form.wwDBLookupComboEmp->itemText(i);
        return numbers;
    }
    // The records and adjustment rows, one text.
    std::string stored()
    {
        // In SQL a null joined to text makes the whole text null, so the columns that may be null
        // are turned into empty strings. A first address holding only a telephone value of 40
        // reads O|1|1||||40.0.
        return rowText("SELECT REC_ID || '|' || REC_COUNT_ID || '|' || Revision || '|' || COALESCE(ADDR1, '') || '|' || "
                    "COALESCE(NO_OF_DAY, '') || '|' || COALESCE(RESIDENCE_VALUE, '') || '|' || COALESCE(TEL, '') FROM IRDX8A "
                    "ORDER BY REC_COUNT_ID");
    }
    std::string adjustments()
    {
        // An empty text means that there is no adjustment row at all, which is how the tests show
        // that a save wrote none.
        return rowText("SELECT EMPCODE || '|' || BATCH_IND || '|' || Revision || '|' || VALUEINKIND FROM IR8A_ADJ ORDER BY Revision");
    }
};

// For an original, a stored record takes the employee off the list. For an amendment it depends on
// Recordid: the employee with 0 is left out, and the one with 3, already submitted, is offered
// again.
TEST_P(FormEmpRecTest, NewOffersOnlyTheEmployeesTheDocumentAllows)
{
    addRecord(emp, "O", 0);
    EXPECT_FALSE(offered(*newForm("O")).contains(emp));
    EXPECT_TRUE(offered(*newForm("O")).contains(other));

    addRecord(other, "A", 0);
    addRecord(emp, "A", 3);
    const QStringList amendment = offered(*newForm("A"));
    EXPECT_TRUE(amendment.contains(emp)) << "only an unsubmitted amendment stands in the way";
    EXPECT_FALSE(amendment.contains(other));
}

// Follows a new record from the choice of employee to the two stored rows. The hire date decides
// the days: 15 to 31 March gives 17, and April to December gives 275, together 292.
TEST_P(FormEmpRecTest, AddressFillAndSaveStoreBothRecords)
{
    // The guard is created ahead of the form and so outlives it, since locals are destroyed in
    // reverse order.
    testing_support::ScriptedUiGuard ui;
    exec("UPDATE EMPLOYEE SET HIRED_DATE = '2022-03-15', TERMINATION_DATE = NULL, LAST_PAYMENT_DATE = NULL, "
         "ADDR1 = '9 BUKIT TIMAH', POSTAL_CODE = '259700' WHERE EMP_NO = :E",
         {{"E", emp}});
    auto form = newForm("O");
    // Choosing the employee puts the first address into insert state with its defaults. Until then
    // the record takes no values.
    form->EmployeeChosen(emp);
    db::RecordSet& first = *form->wwTableAPDX8A;
    ASSERT_EQ(first.state(), db::RecordSet::State::Insert);
    EXPECT_EQ(first.asString("REMARK"), "NA");

    // setChecked sends no clicked signal, so the handler is called by hand with the state the box
    // now has.
    form->Address1.AddressBox->setChecked(true);
    form->AddressClick(form->Address1, true);
    EXPECT_EQ(first.value("NO_OF_DAY").toInt(), 292);
    EXPECT_EQ(first.asString("ADDR1"), "9 BUKIT TIMAH");
    // A refused value must leave the 292 days in place, and the stored row below confirms it.
    EXPECT_FALSE(first.setValue("NO_OF_DAY", 366));
    EXPECT_EQ(first.lastError(), "No of Day cannot exceed 365");
    // 12,000 for 292 of 365 days is 9,600. Full furnishing adds half of that, 4,800, which gives
    // the 14,400 expected below.
    ASSERT_TRUE(first.setValue("AV/RENT_EMPLOYER", 12000));
    ASSERT_TRUE(first.setValue("FURNITURE_INDICATOR", "F"));

    form->AddressClick(form->Address2, true);
    db::RecordSet& second = *form->AdsQryAPDX8A;
    ASSERT_TRUE(second.setValue("ADDR1", "2 RIVER VALLEY"));
    // 6,000 comes down to 4,800 for the same days, and part furnishing adds 40 percent, 1,920,
    // which gives 6,720.
    ASSERT_TRUE(second.setValue("AV/RENT_EMPLOYER", 6000));
    ASSERT_TRUE(second.setValue("FURNITURE_INDICATOR", "P"));
    ASSERT_TRUE(second.setValue("TEL", 30));
    ASSERT_TRUE(form->btnSaveClick()) << ui->texts().join('\n').toStdString();
    EXPECT_TRUE(ui->messages().contains("Record saved.")) << ui->texts().join('\n').toStdString();
    // 292/365 of 12,000 and half of it for the furniture; of 6,000 and 40 % of it.
    EXPECT_EQ(stored(), "O|1|1|9 BUKIT TIMAH|292.0|14400.0| / P|2|1|2 RIVER VALLEY|292.0|6720.0|30.0");
    // The two rows belong together through the same document and employee, and both start with
    // Recordid 0, as not yet submitted.
    EXPECT_EQ(rowText("SELECT DOCUMENT || Recordid || EMPCODE FROM IRDX8A ORDER BY REC_COUNT_ID"),
              ("O0" + emp + " / O0" + emp).toStdString());
    EXPECT_EQ(adjustments(), "") << "an original writes no adjustment row";
}

// Fields that reach a tax file refuse a control character as they refuse text beyond Latin-1; the
// remarks that only the printed forms show keep their line breaks.
TEST_P(FormEmpRecTest, FieldsForTheFilesRefuseAControlCharacter)
{
    testing_support::ScriptedUiGuard ui;
    auto form = newForm("O");
    form->EmployeeChosen(emp);
    // Both addresses are tried, since each has a record set of its own that must apply the rule.
    for (db::RecordSet* record : {form->wwTableAPDX8A, form->AdsQryAPDX8A}) {
        for (const char* field : {"ADDR1", "ADDR2", "ADDR3", "POSTAL", "FUND_DESC"}) {
            for (const QString& text : {QStringLiteral("12\nKampong Lane"), QStringLiteral("12\tKampong Lane")}) {
                EXPECT_FALSE(record->setValue(QLatin1String(field), text)) << field;
                EXPECT_TRUE(record->lastError().startsWith(QStringLiteral("The field %1 holds characters that the tax files cannot "
                                                                          "carry").arg(QLatin1String(field))))
                    << record->lastError().toStdString();
            }
        }
    }
    db::RecordSet& first = *form->wwTableAPDX8A;
    for (const char* remark : {"REMARK", "GRATUITY_REMARK", "LUMPSUM_DESC1", "LUMPSUM_DESC2"}) {
        EXPECT_TRUE(first.setValue(QLatin1String(remark), QStringLiteral("first line\nsecond line"))) << remark;
        EXPECT_EQ(first.asString(QLatin1String(remark)), QStringLiteral("first line\nsecond line"));
    }
    // Accepting line breaks does not widen the character set: this character lies beyond Latin-1
    // and is refused even in a remark.
    EXPECT_FALSE(first.setValue(QStringLiteral("REMARK"), QStringLiteral("\u5317")));
}

// A Recordid other than 0 opens the record for reading only. The lock has to hold in the controls,
// in the save and in the record set, and each is tried separately.
TEST_P(FormEmpRecTest, ASubmittedRecordOpensLocked)
{
    addRecord(emp, "O", 1, {{"OVERWRITE", 1}, {"RESIDENCE_VALUE", 500}});
    testing_support::ScriptedUiGuard ui;
    auto form = editForm(emp, "O");
    EXPECT_TRUE(form->IsLocked());
    EXPECT_FALSE(form->btnSave->isEnabled());
    EXPECT_TRUE(form->btnCancel->isEnabled());
    EXPECT_TRUE(form->btnClose->isEnabled());
    for (QWidget* control : std::initializer_list<QWidget*>{
             form->Address1.AddressBox, form->Address1.OverwriteBox, form->Address1.CalculateButton, form->Address1.ClearButton,
             form->Address1.AnnualValueEdit, form->Address2.AddressBox, form->findChild<dataui::DbEdit*>("DIRECTOR_FEE"),
             form->findChild<dataui::DbEdit*>("LUMPSUM_DESC1"), form->findChild<dataui::DbEdit*>("SUPP_EE")})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(form->Address1.ResidenceEdit->isEnabled()) << "a ticked Overwrite shows its values open, as designed";
    // The handler is called directly, past the disabled button, so the refusal comes from the save
    // itself.
    EXPECT_FALSE(form->btnSaveClick());
    EXPECT_FALSE(form->wwTableAPDX8A->setValue("TEL", 5));
    // The row keeps its 500 and has no telephone value, so neither attempt reached the table.
    EXPECT_EQ(stored(), "O|1|1|||500.0|");
}

// Saving an amendment also keeps its total in IR8A_ADJ. The first save inserts that row and the
// next one updates it, so there must never be a second row for the same revision.
TEST_P(FormEmpRecTest, AnAmendmentSaveWritesTheValueInKindOnce)
{
    addRecord(emp, "A", 0, {{"TEL", 40}, {"HOTEL_ACCOMMODATION", 1000}, {"HOTEL_AMT", 300}});
    testing_support::ScriptedUiGuard ui;
    ASSERT_TRUE(editForm(emp, "A")->btnSaveClick()) << ui->texts().join('\n').toStdString();
    // 40 for the telephone plus 1,000 for the hotel less the 300 paid for it makes 740.
    EXPECT_EQ(adjustments(), (emp + "|A|1|740.0").toStdString());

    auto again = editForm(emp, "A");
    ASSERT_TRUE(again->wwTableAPDX8A->setValue("TEL", 100));
    ASSERT_TRUE(again->btnSaveClick());
    // With the telephone at 100 the total becomes 100 + 1,000 - 300 = 800, still in the one row.
    EXPECT_EQ(adjustments(), (emp + "|A|1|800.0").toStdString());
    EXPECT_EQ(stored(), "O|1|1|||0.0|100.0");
}

// Two kinds of refusal: a value that the form itself rejects, and an adjustment row that was
// already submitted. In both cases the tables stay as they were and the user's typing stays in the
// form.
TEST_P(FormEmpRecTest, RefusedSavesWriteNothing)
{
    addRecord(emp, "A", 0, {{"TEL", 40}});
    testing_support::ScriptedUiGuard ui;
    {
        auto form = editForm(emp, "A");
        ASSERT_TRUE(form->wwTableAPDX8A->setValue("TEL", 70));
        // P needs an amount of income for which the employer bears the tax. None is entered, so
        // the save is refused before either table is written.
        ASSERT_TRUE(form->wwTableAPDX8A->setValue("INCOME_TAX", "P"));
        EXPECT_FALSE(form->btnSaveClick());
        EXPECT_TRUE(ui->texts().contains("zero amount of employment income for which tax is borne by employer not allowed!"));
        EXPECT_TRUE(form->wwTableAPDX8A->isEditing());
        EXPECT_EQ(amount(*form->wwTableAPDX8A, "TEL").toStdString(), "70.00") << "the typed values stay";
    }
    EXPECT_EQ(adjustments(), "");
    EXPECT_EQ(stored(), "O|1|1||||40.0");

    // Recordid 5 marks the adjustment row as submitted, while the benefit record itself still has
    // 0. The form therefore opens for editing and the conflict appears only at the save.
    exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid, VALUEINKIND) VALUES (:E, '2022', 'C', 'A', 1, 5, 9)",
         {{"E", emp}});
    ui->clear();
    auto form = editForm(emp, "A");
    ASSERT_TRUE(form->wwTableAPDX8A->setValue("TEL", 70));
    ASSERT_TRUE(form->AdsQryAPDX8A->setValue("TEL", 20));
    EXPECT_FALSE(form->btnSaveClick());
    EXPECT_TRUE(ui->texts().contains("Fail to save. The IR8A adjustment record had been submitted to IRAS API."));
    EXPECT_EQ(stored(), "O|1|1||||40.0") << "neither address is written";
    EXPECT_EQ(adjustments(), (emp + "|A|1|9.0").toStdString());
    EXPECT_TRUE(form->wwTableAPDX8A->isEditing());
    EXPECT_EQ(amount(*form->wwTableAPDX8A, "TEL").toStdString(), "70.00");
    // The second address has never been stored. It must still be waiting as an insert, so that a
    // later save can create it.
    EXPECT_EQ(form->AdsQryAPDX8A->state(), db::RecordSet::State::Insert);
    EXPECT_EQ(amount(*form->AdsQryAPDX8A, "TEL").toStdString(), "20.00");
}

// Covers two users on the same record. A save compares the stored row with what was read when the
// form opened, and refuses if they differ, even where the other user changed a different field.
TEST_P(FormEmpRecTest, ARecordAnotherUserChangedIsShownAsLeftAndNeverWrittenOver)
{
    addRecord(emp, "O", 0, {{"TEL", 40}, {"PUBLICUTILITIES", 10}});
    addRecord(emp, "O", 0, {{"REC_ID", "P"}, {"REC_COUNT_ID", 2}, {"TEL", 5}, {"PUBLICUTILITIES", 1}});
    // Shows for each address the field this user types into next to the one the other user
    // changes, so it is plain whose value was kept.
    const auto both = [this] {
        return rowText("SELECT REC_COUNT_ID || '|' || TEL || '|' || PUBLICUTILITIES FROM IRDX8A ORDER BY REC_COUNT_ID");
    };
    testing_support::ScriptedUiGuard ui;
    auto form = editForm(emp, "O");
    db::RecordSet& first = *form->wwTableAPDX8A;
    db::RecordSet& second = *form->AdsQryAPDX8A;
    ASSERT_TRUE(first.setValue("TEL", 70));
    ASSERT_TRUE(second.setValue("TEL", 20));
    // Another logon changes a field of each record that this user did not touch.
    exec("UPDATE IRDX8A SET PUBLICUTILITIES = PUBLICUTILITIES + 100 WHERE EMPCODE = :E", {{"E", emp}});

    EXPECT_FALSE(form->btnSaveClick());
    EXPECT_TRUE(ui->texts().contains(db::Table::kChangedByAnotherUser)) << ui->texts().join('\n').toStdString();
    EXPECT_EQ(both(), "1|40.0|110.0 / 2|5.0|101.0") << "nothing of this user is written";
    // The refused record is the other user's; the record that was not refused keeps what was typed,
    // over the other user's values of the fields not typed into.
    EXPECT_FALSE(first.isEditing());
    EXPECT_EQ(amount(first, "TEL").toStdString(), "40.00");
    EXPECT_EQ(amount(first, "PUBLICUTILITIES").toStdString(), "110.00");
    EXPECT_TRUE(second.isEditing());
    EXPECT_EQ(amount(second, "TEL").toStdString(), "20.00");
    EXPECT_EQ(amount(second, "PUBLICUTILITIES").toStdString(), "101.00");

    ui->clear();
    // Only the first address has to be typed again, as the second still holds its 20. Both records
    // now rest on the fresh values, so the same save succeeds.
    ASSERT_TRUE(first.setValue("TEL", 70));
    ASSERT_TRUE(form->btnSaveClick()) << ui->texts().join('\n').toStdString();
    EXPECT_EQ(both(), "1|70.0|110.0 / 2|20.0|101.0") << "both users' changes stand";
}

// Drives the rules between fields: annual value against landlord's rent, the Overwrite tick, the
// tax choice and the clearing of an address.
TEST_P(FormEmpRecTest, FieldReactionsFollowWhatIsTyped)
{
    addRecord(emp, "O", 0, {{"ADDR1", "1 ORCHARD"}, {"FURNITURE_INDICATOR", "F"}, {"FURNITURE_RENT", 500}, {"FURNITURE_VALUE", 9},
                            {"RESIDENCE_VALUE", 100}});
    testing_support::ScriptedUiGuard ui;
    auto form = editForm(emp, "O");
    db::RecordSet& first = *form->wwTableAPDX8A;
    // setText does not send textEdited, which Qt reserves for input by the user. It is sent by
    // hand so that the form reacts as it does to typing.
    const auto type = [](QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->textEdited(text);
    };
    // An annual value and a rent paid to the landlord exclude each other. Entering the first sets
    // the furniture rent to zero and closes the landlord's rent box.
    type(form->Address1.AnnualValueEdit, QStringLiteral("12000"));
    EXPECT_EQ(first.asString("FURNITURE_INDICATOR"), "P") << "a fully furnished record becomes partly furnished";
    EXPECT_EQ(amount(first, "FURNITURE_RENT").toStdString(), "0.00");
    EXPECT_FALSE(form->Address1.LandlordRentEdit->isEnabled());
    // Emptying the annual value reverses the lock: the furniture type and its value are cleared
    // and the landlord's rent can be entered again.
    type(form->Address1.AnnualValueEdit, QString());
    EXPECT_EQ(first.asString("FURNITURE_INDICATOR"), "");
    EXPECT_EQ(amount(first, "FURNITURE_VALUE").toStdString(), "0.00");
    EXPECT_TRUE(form->Address1.LandlordRentEdit->isEnabled());

    EXPECT_FALSE(form->Address1.ResidenceEdit->isEnabled());
    // click toggles the box and sends its clicked signal, unlike setChecked, so the form's own
    // reaction opens the residence value.
    form->Address1.OverwriteBox->click();
    EXPECT_TRUE(form->Address1.ResidenceEdit->isEnabled());
    EXPECT_EQ(first.value("OVERWRITE").toInt(), 1);

    auto* borneByEmployer = form->findChild<dataui::DbEdit*>("INC_BORNE_ER");
    // isVisibleTo asks whether the box would be visible if the form were. isVisible would be false
    // throughout, because the form is not shown here.
    EXPECT_FALSE(borneByEmployer->isVisibleTo(form.get()));
    ASSERT_TRUE(first.setValue("INCOME_TAX", "P"));
    EXPECT_TRUE(borneByEmployer->isVisibleTo(form.get()));

    // The two answers are matched by different parts of the question, so together they also check
    // its wording. After No the address must be untouched.
    ui->answer(ui::Answer::No, QStringLiteral("CLEAR"));
    form->ClearClick(form->Address1);
    EXPECT_EQ(first.asString("ADDR1"), "1 ORCHARD");
    ui->answer(ui::Answer::Yes, QStringLiteral("Value of Place of residence"));
    form->ClearClick(form->Address1);
    EXPECT_EQ(first.asString("ADDR1"), "");
    EXPECT_TRUE(first.value("RESIDENCE_VALUE").isNull());
    EXPECT_EQ(first.value("OVERWRITE").toInt(), 0);
    // Clearing closes both the annual value and the landlord's rent, unlike emptying the annual
    // value alone, which opens the rent again.
    EXPECT_FALSE(form->Address1.AnnualValueEdit->isEnabled());
    EXPECT_FALSE(form->Address1.LandlordRentEdit->isEnabled());
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

// The company is taken from the employee's service row when the employee is picked, and from then
// on it is part of the key of the benefit and the adjustment rows.
TEST_P(FormEmpRecTest, InMultiCompanyModeThePickedEmployeesCompanyKeysTheRecords)
{
    context.MultiCompany = true;
    exec("UPDATE EMPSERV SET COMPANY = 'C2' WHERE EMP_NO = :E AND USERID = 'MASTER'", {{"E", emp}});
    // A submitted adjustment at revision 1, but for company C1. The employee now belongs to C2, so
    // the new amendment may still take revision 1.
    exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid, COMPANY_CODE) "
         "VALUES (:E, '2022', 'C', 'A', 1, 7, 'C1')",
         {{"E", emp}});
    testing_support::ScriptedUiGuard ui;
    auto form = newForm("A");
    EXPECT_TRUE(form->wwDBLookupComboCompany->isVisibleTo(form.get()));
    form->EmployeeChosen(emp);
    EXPECT_EQ(form->RecordCompanyCode, "C2");
    EXPECT_EQ(form->RecordRevision, 1) << "another company's submitted revision does not count";
    ASSERT_TRUE(form->wwTableAPDX8A->setValue("TEL", 15));
    ASSERT_TRUE(form->btnSaveClick()) << ui->texts().join('\n').toStdString();
    EXPECT_EQ(rowText("SELECT COMPANY_CODE || '|' || Revision || '|' || TEL FROM IRDX8A"), "C2|1|15.0");
    // The C1 row was inserted without a value in kind and must stay so. The total of 15 goes into
    // a new C2 row beside it.
    EXPECT_EQ(rowText("SELECT COMPANY_CODE || '|' || Revision || '|' || COALESCE(VALUEINKIND, '') FROM IR8A_ADJ ORDER BY COMPANY_CODE"),
              "C1|1| / C2|1|15.0");
}

// With no employee there is no key to store a record under, so typing, filling the address and
// saving are all refused.
TEST_P(FormEmpRecTest, NothingIsTypedBeforeAnEmployeeIsPicked)
{
    testing_support::ScriptedUiGuard ui;
    auto form = newForm("A");
    EXPECT_FALSE(form->wwTableAPDX8A->setValue("TEL", 5));
    // The box is ticked first so that the handler has something to undo: it must take the tick
    // back when it cannot fill the address.
    form->Address1.AddressBox->setChecked(true);
    form->AddressClick(form->Address1, true);
    EXPECT_FALSE(form->Address1.AddressBox->isChecked());
    EXPECT_FALSE(form->btnSaveClick());
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(adjustments(), "");
}

// The last three pages are not shown as tabs, yet they are bound to the same records as the
// visible ones. A value entered there has to appear on the housing page and be stored by the same
// save.
TEST_P(FormEmpRecTest, TheHiddenPagesShareTheRecordAndTheSave)
{
    addRecord(emp, "O", 0, {{"TEL", 40}});
    exec("DELETE FROM IR8ATBL");
    // The row with the higher ID is inserted first and has a clearly different rate. The form must
    // pick by ID and not by the order of insertion.
    exec("INSERT INTO IR8ATBL (CODE, ID, \"DESC\", RATE) VALUES ('A-1', 2, 'Second', 99), ('A-1', 1, 'Sofa', 12.5)");
    exec("INSERT INTO IR8AREC (EMPCODE, YEAR, REC_ID, CODE) VALUES (:E, '2022', 'O', 'A-1')", {{"E", emp}});
    testing_support::ScriptedUiGuard ui;
    auto form = editForm(emp, "O");
    QTabWidget* pages = form->PageControl1;
    ASSERT_EQ(pages->count(), 9);
    EXPECT_EQ(pages->indexOf(form->TabSheetValueInKind), 6);
    // Pages 0 to 5 are visible, and 6 to 8 exist but stay hidden.
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_EQ(pages->isTabVisible(i), i < 6) << pages->tabText(i).toStdString();
    EXPECT_EQ(pages->tabText(6), "Value in Kind ");
    EXPECT_EQ(pages->tabText(7), "IR8A Adjustment");
    EXPECT_EQ(pages->tabText(8), "");

    EXPECT_EQ(form->HotelRateEdits.value("RATEG20")->text(), "250.00");
    EXPECT_EQ(form->HotelRateEdits.value("RATE3")->text(), "25.00");
    EXPECT_EQ(form->ItemRateEdit->text(), "12.50") << "the first reference row of the item's code";

    // Both boxes edit the column TEL. The one on the hidden page has a prefix in its object name,
    // so each can be found without confusion.
    auto* hiddenTel = form->TabSheetValueInKind->findChild<dataui::DbEdit*>("ValueInKind_TEL");
    auto* housingTel = form->Address1.page->findChild<dataui::DbEdit*>("TEL");
    ASSERT_TRUE(hiddenTel && housingTel);
    hiddenTel->setText("75");
    emit hiddenTel->textEdited("75");
    // A value on the adjustment page makes a row of its own, so here even an original record's
    // save writes to IR8A_ADJ.
    ASSERT_TRUE(form->AdsQueryAdj->setValue("BONUS", 10));
    ASSERT_TRUE(form->btnSaveClick()) << ui->texts().join('\n').toStdString();
    EXPECT_EQ(housingTel->text(), "75.00");
    EXPECT_EQ(stored(), "O|1|1|||0.0|75.0");
    EXPECT_EQ(rowText("SELECT TYPE || BATCH_IND || '|' || BONUS FROM IR8A_ADJ"), "CA|10.0") << "the page's choices";
}

// A caption that wraps keeps every line of it on each page, the pages that scroll on a laptop's screen
// among them: the form's rows are as tall as their captions, not only as their boxes.
TEST_P(FormEmpRecTest, EveryCaptionShowsAllItsLinesOnEveryPage)
{
    testing_support::ScriptedUiGuard ui;
    auto form = newForm("O");
    form->resize(1366, 736);
    ASSERT_TRUE(testing_support::ShowActive(*form));
    // Pairs of tab widget and page number, for the outer pages and the address pages inside the
    // housing page. Hidden tabs are left out.
    std::vector<std::pair<QTabWidget*, int>> pages;
    for (QTabWidget* tabs : {form->PageControl1, form->PageControlHousing})
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                pages.emplace_back(tabs, i);
    int wrapped = 0;
    for (const auto& [tabs, index] : pages) {
        // An address page is visible only while the outer widget shows the housing page. Otherwise
        // its captions would all be skipped below.
        if (tabs == form->PageControlHousing)
            form->PageControl1->setCurrentWidget(form->PageControlHousing);
        tabs->setCurrentIndex(index);
        // Lets the layout settle for the page just opened, so that the heights measured are the
        // final ones.
        QApplication::processEvents();
        for (QLabel* caption : tabs->widget(index)->findChildren<QLabel*>()) {
            if (!caption->wordWrap() || !caption->isVisible())
                continue;
            ++wrapped;
            // heightForWidth gives the height the wrapped text needs at its present width. A
            // smaller label would cut off a line.
            EXPECT_GE(caption->height(), caption->heightForWidth(caption->width()))
                << tabs->tabText(index).toStdString() << ": \"" << caption->text().toStdString() << "\" is cut";
        }
    }
    // Guards against an empty pass: if no wrapped caption was found, the loop above would have
    // checked nothing.
    EXPECT_GT(wrapped, 10) << "the captions of the pages were looked at";
}

// On a laptop's screen the record's pages scroll. The officer turns the wheel over each choice box of
// every page to scroll on, then saves: no box changed, and the stored record keeps every code it had.
TEST_P(FormEmpRecTest, TheWheelOverItsChoiceBoxesScrollsThePagesAndSavesNoCodeNobodyChose)
{
    addRecord(emp, "O", 0, {{"TEL", 40}});
    testing_support::ScriptedUiGuard ui;
    auto form = editForm(emp, "O");
    form->resize(1366, 736);
    ASSERT_TRUE(testing_support::ShowActive(*form));
    std::vector<std::pair<QTabWidget*, int>> pages;
    for (QTabWidget* tabs : {form->PageControl1, form->PageControlHousing})
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i) && tabs->widget(i) != form->PageControlHousing)
                pages.emplace_back(tabs, i);
    std::map<QString, QString> shown;
    int scrolled = 0;
    for (const auto& [tabs, index] : pages) {
        if (tabs == form->PageControlHousing)
            openPage(*form, *form->PageControl1, form->PageControlHousing);
        openPage(*form, *tabs, tabs->widget(index));
        for (dataui::DbChoice* box : tabs->widget(index)->findChildren<dataui::DbChoice*>()) {
            if (!box->isVisible())
                continue;
            SCOPED_TRACE(box->field().toStdString());
            shown[box->field()] = box->currentCode();
            QScrollArea* page = nullptr;
            // Climbs from the box to the nearest scroll area around it, which is the page that
            // should move in place of the box.
            for (QWidget* w = box->parentWidget(); w && !page; w = w->parentWidget())
                page = qobject_cast<QScrollArea*>(w);
            ASSERT_NE(page, nullptr);
            page->ensureWidgetVisible(box);
            QScrollBar* bar = page->verticalScrollBar();
            const int top = bar->value();
            // The wheel is turned towards the side that still has room: down if the bar is above
            // its end, otherwise up. A page that fits without scrolling does not move either way,
            // so movement is counted and not required of each box.
            testing_support::TurnWheelThroughWindow(*form, *box, top < bar->maximum() ? 1 : -1);
            EXPECT_EQ(box->currentCode(), shown[box->field()]);
            scrolled += bar->value() != top ? 1 : 0;
        }
    }
    EXPECT_GT(shown.size(), 5u) << "the choice boxes were tried";
    EXPECT_GT(scrolled, 0) << "a page scrolled";
    ASSERT_TRUE(form->btnSaveClick()) << ui->texts().join('\n').toStdString();
    // Compares the stored codes with those shown before the wheel was turned, so a box that
    // changed unnoticed, or a save that filled in a code, would be found.
    for (const auto& [field, code] : shown) {
        // The text is kept in a local variable because constData points into it and must stay
        // valid during the call.
        const QByteArray sql = QStringLiteral("SELECT COALESCE(\"%1\", '') FROM IRDX8A WHERE EMPCODE = :E").arg(field).toUtf8();
        EXPECT_EQ(rows(sql.constData(), {{"E", emp}}).join('|'), code) << field.toStdString();
    }
}

// Query runs the year's generation for one employee and copies the result into the adjustment
// table as a new CA row.
TEST_P(FormEmpRecTest, QueryCopiesTheGeneratedRecordIntoANewAdjustmentRow)
{
    addRecord(emp, "A", 0);
    addProfitAndLumpSums(emp);
    testing_support::ScriptedUiGuard ui;
    auto form = editForm(emp, "A");
    // The run reports through this object, so it is set before the button is pressed.
    form->setRunFeedback(&feedback);
    EXPECT_EQ(form->EmployeeList->currentText(), emp);
    form->btnQueryClick();
    EXPECT_EQ(rowText("SELECT EMPCODE || '|' || TYPE || BATCH_IND || '|' || printf('%.2f|%.2f', PROFIT_AFTER_2003, GRATUITYAMT) "
                      "FROM IR8A_ADJ"),
              (emp + "|CA|1000.00|1300.00").toStdString())
        << ui->texts().join('\n').toStdString();
    // The generation's working rows for this user have to be gone again after the copy.
    EXPECT_EQ(rowText("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'"), "0");
    EXPECT_EQ(form->AdsQueryAdj->recordCount(), 1);
}

// The file names a different employee from the one on the form, so the form can end on that
// employee only if the import moved it there.
TEST_P(FormEmpRecTest, TheImportMenuLeavesTheFormOnTheLastLinesEmployee)
{
    addRecord(emp, "O", 0);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/values.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One line of the file: employee number and three amounts. The last of them, 24000, is the one
    // expected in the annual value below.
    file.write((other + ",3000,100,24000\n").toUtf8());
    // Closed before the import so that the line is on disk when the file is read.
    file.close();
    testing_support::ScriptedUiGuard ui;
    auto form = editForm(emp, "O");
    form->setRunFeedback(&feedback);
    ui->onOpenFile(path);
    form->RunValueInKindImport(QStringLiteral("BenInKind"));
    EXPECT_EQ(form->CurrentEmpNo, other);
    EXPECT_EQ(amount(*form->wwTableAPDX8A, "AV/RENT_EMPLOYER").toStdString(), "24000.00");
    // A second run under the other menu name must leave the form on the same employee.
    form->RunValueInKindImport(QStringLiteral("Fitting"));
    EXPECT_EQ(form->CurrentEmpNo, other);
}

// A second address without its record: the first key, click or choice creates the record, and the
// record takes it, keys, tick and choice alike, through to the stored row.
TEST_P(FormEmpRecTest, TheFirstKeyClickOrChoiceOnANewSecondAddressIsKept)
{
    // Hired before 2022 and still employed, so the address fill gives the full 365 days.
    exec("UPDATE EMPLOYEE SET HIRED_DATE = '2021-01-04', TERMINATION_DATE = NULL, LAST_PAYMENT_DATE = NULL, "
         "ADDR1 = '2 RIVER VALLEY', POSTAL_CODE = '179000' WHERE EMP_NO = :E",
         {{"E", emp}});
    addRecord(emp, "O", 0);
    // Each case gives one kind of first input, what the boxes must show directly after it, and
    // what the save must store. In the first case 1,500 for a full year plus 40 percent for part
    // furnishing makes a residence value of 2,100.
    const struct {
        const char* what;
        std::function<void(TFormEmpRec&)> input;
        const char* shown;  // annual value, furniture type, Overwrite?, public utilities of the boxes
        const char* stored;  // address, days, annual value, type, residence (computed unless Overwrite?), Overwrite?, utilities
    } cases[] = {
        {"annual value typed, then the address filled by its box",
         [](TFormEmpRec& form) {
             typeInto(form, *form.Address2.AnnualValueEdit, QStringLiteral("1500"));
             testing_support::ClickThroughWindow(form, *form.Address2.AddressBox);
         },
         "1500|Partially Furnished|0|", "2 RIVER VALLEY|365.0|1500.0|P|2100.0||"},
        {"public utilities typed",
         [](TFormEmpRec& form) { typeInto(form, *form.Address2.page->findChild<dataui::DbEdit*>("PUBLICUTILITIES"), "250"); },
         "|NA|0|250", "||||0.0||250.0"},
        {"Overwrite? ticked", [](TFormEmpRec& form) { testing_support::ClickThroughWindow(form, *form.Address2.OverwriteBox); },
         "|NA|1|", "|||||1|"},
        {"the furniture type chosen", [](TFormEmpRec& form) { choose(form, *form.Address2.FurnitureType, "Fully Furnished"); },
         "|Fully Furnished|0|", "|||F|0.0||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the second address that the previous case stored, so each case begins without
        // one. The first address stays, as the form is opened on it.
        exec("DELETE FROM IRDX8A WHERE REC_COUNT_ID = 2");
        testing_support::ScriptedUiGuard ui;
        auto form = editForm(emp, "O");
        showActive(*form);
        openAddress(*form, form->Address2);
        // Confirms the starting point: with a record already there, the case would not test its
        // creation.
        ASSERT_EQ(form->AdsQryAPDX8A->recordCount(), 0);
        c.input(*form);
        // The input itself must have started the new record, before any save.
        EXPECT_EQ(form->AdsQryAPDX8A->state(), db::RecordSet::State::Insert);
        const TFormEmpRec::AddressPage& address = form->Address2;
        // section cuts each amount at the decimal point, so 1500.00 is compared as 1500.
        const QString shown = address.AnnualValueEdit->text().section('.', 0, 0) + '|' + address.FurnitureType->currentText() + '|' +
                              (address.OverwriteBox->isChecked() ? "1" : "0") + '|' +
                              address.page->findChild<dataui::DbEdit*>("PUBLICUTILITIES")->text().section('.', 0, 0);
        EXPECT_EQ(shown.toStdString(), c.shown);
        // A real click on Save also takes the focus from the box last used, so a value still being
        // entered has to survive that step too.
        testing_support::ClickThroughWindow(*form, *form->btnSave);
        EXPECT_TRUE(ui->messages().contains("Record saved.")) << ui->texts().join('\n').toStdString();
        EXPECT_EQ(rowText("SELECT COALESCE(ADDR1, '') || '|' || COALESCE(NO_OF_DAY, '') || '|' || COALESCE(\"AV/RENT_EMPLOYER\", '') "
                          "|| '|' || COALESCE(FURNITURE_INDICATOR, '') || '|' || COALESCE(RESIDENCE_VALUE, '') || '|' || "
                          "COALESCE(OVERWRITE, '') || '|' || COALESCE(PUBLICUTILITIES, '') FROM IRDX8A WHERE REC_COUNT_ID = 2"),
                  c.stored);
    }
}

// Only "NA" as the furniture type clears the annual value and the furniture's value; choosing the other
// furnished type keeps them, so that a residence can be recorded fully or partly furnished.
TEST_P(FormEmpRecTest, OnlyNAAsTheFurnitureTypeClearsTheAnnualValue)
{
    // The first two cases switch between the furnished types and keep 60,000 and 30,000. The third
    // chooses NA and loses both, and the stored type becomes empty.
    const struct {
        const char* stored;  // the type before
        const char* chosen;
        const char* after;  // type | annual value | furniture value
    } cases[] = {
        {"P", "Fully Furnished", "F|60000.00|30000.00"},
        {"F", "Partially Furnished", "P|60000.00|30000.00"},
        {"F", "NA", "|0.00|0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        exec("DELETE FROM IRDX8A");
        // Overwrite is ticked and the residence value is entered, so the record does not depend on
        // a computed residence.
        addRecord(emp, "O", 0,
                  {{"ADDR1", "1 ORCHARD"}, {"OCCP_FROM", "2022-01-01"}, {"OCCP_TO", "2022-12-31"}, {"NO_OF_DAY", 365},
                   {"NO_OF_EMP_SHARE", 1}, {"AV/RENT_EMPLOYER", 60000}, {"FURNITURE_INDICATOR", c.stored}, {"FURNITURE_VALUE", 30000},
                   {"OVERWRITE", 1}, {"RESIDENCE_VALUE", 90000}});
        testing_support::ScriptedUiGuard ui;
        auto form = editForm(emp, "O");
        showActive(*form);
        openAddress(*form, form->Address1);
        choose(*form, *form->Address1.FurnitureType, QString::fromLatin1(c.chosen));
        const db::RecordSet& first = *form->wwTableAPDX8A;
        // Reads the record before any save, since the amounts must be kept or cleared at the
        // moment of choosing.
        EXPECT_EQ((first.asString("FURNITURE_INDICATOR") + '|' + amount(first, "AV/RENT_EMPLOYER") + '|' + amount(first, "FURNITURE_VALUE"))
                      .toStdString(),
                  c.after);
        EXPECT_EQ(form->Address1.AnnualValueEdit->text(), QString::fromLatin1(c.after).section('|', 1, 1)) << "the box shows it";
        // Only the furnished types go on to the save, to show that the kept annual value also
        // reaches the table.
        if (QString::fromLatin1(c.chosen) != QLatin1String("NA")) {
            testing_support::ClickThroughWindow(*form, *form->btnSave);
            EXPECT_TRUE(ui->messages().contains("Record saved.")) << ui->texts().join('\n').toStdString();
            EXPECT_EQ(rowText("SELECT FURNITURE_INDICATOR || '|' || \"AV/RENT_EMPLOYER\" FROM IRDX8A"),
                      (first.asString("FURNITURE_INDICATOR") + "|60000.0").toStdString());
        }
    }
}

// The date of approval is typed in the desktop's short date format. Where that has a two-digit year
// (the Singapore desktop's d/M/yy, which a run of this test under LC_ALL=en_SG.UTF-8 has), the year is
// of this century and four digits are taken as well; the box shows the stored date with its century.
TEST_P(FormEmpRecTest, DesktopShortDateOfApprovalIsOfThisCentury)
{
    const QString shortFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
    // The format is checked only in a run that names this locale. Under any other locale the cases
    // use whatever short format the desktop has.
    if (qEnvironmentVariable("LC_ALL") == QLatin1String("en_SG.UTF-8")) {
        ASSERT_EQ(shortFormat, QStringLiteral("d/M/yy")) << "the desktop's locale reaches the program";
    }
    const QString withCentury = dataui::fourDigitYearFormat(shortFormat);
    const struct {
        QString typed;
        QDate date;
    } cases[] = {
        {QDate(2022, 3, 15).toString(shortFormat), QDate(2022, 3, 15)},
        {QDate(2022, 12, 1).toString(shortFormat), QDate(2022, 12, 1)},
        {QDate(2022, 12, 1).toString(withCentury), QDate(2022, 12, 1)},
        {QDate(2000, 2, 29).toString(shortFormat), QDate(2000, 2, 29)},
    };
    addRecord(emp, "O", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Clears the date left by the previous case, so a save that stored nothing cannot pass on
        // the old value.
        exec("UPDATE IRDX8A SET RETRENCH_APPR_DATE = NULL");
        testing_support::ScriptedUiGuard ui;
        {
            auto form = editForm(emp, "O");
            showActive(*form);
            auto* approval = form->findChild<dataui::DbDateEdit*>("RETRENCH_APPR_DATE");
            ASSERT_TRUE(approval);
            // The box may lie below the visible part of a scrolling page, and a click through the
            // window needs it in view.
            if (auto* scroll = qobject_cast<QScrollArea*>(form->PageControl1->currentWidget()))
                scroll->ensureWidgetVisible(approval);
            typeInto(*form, *approval, c.typed);
            testing_support::ClickThroughWindow(*form, *form->btnSave);
            EXPECT_TRUE(ui->messages().contains("Record saved.")) << ui->texts().join('\n').toStdString();
        }
        // The stored date is in ISO form with its full year, which shows the century whatever the
        // desktop's format is.
        EXPECT_EQ(rowText("SELECT RETRENCH_APPR_DATE FROM IRDX8A"), c.date.toString(Qt::ISODate).toStdString());
        // A fresh form reads the date back from the table, so the text checked is not simply what
        // was typed.
        auto again = editForm(emp, "O");
        EXPECT_EQ(again->findChild<dataui::DbDateEdit*>("RETRENCH_APPR_DATE")->text(), c.date.toString(withCentury));
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FormEmpRecTest, KOVRA_BOTH_DEMO_KINDS);

class FormEmpRecWholeDemo : public EmpRecFixture<testing_support::DefaultDemo> {};

// The button and the generation are two ways to the same residence value and must agree to the
// cent on a flat with two sharers occupied from 1 April.
TEST_P(FormEmpRecWholeDemo, CalculateGivesTheGenerationsResidenceValue)
{
    const QString empNo = rows("SELECT EMPCODE FROM IRDX8A WHERE DOCUMENT = 'O' AND NO_OF_EMP_SHARE = 2 AND "
                               "OCCP_FROM = '2022-04-01'")
                              .value(0);
    ASSERT_FALSE(empNo.isEmpty()) << "the demo's second sharer of the flat";
    // Both values are set to 1 so that neither way can succeed by showing a figure that was
    // already stored.
    exec("UPDATE IRDX8A SET RESIDENCE_VALUE = 1, FURNITURE_VALUE = 1 WHERE EMPCODE = :E", {{"E", empNo}});
    exec("UPDATE PAYPARA SET COMPUTE_RESIDENCE = 'T'");
    testing_support::ScriptedUiGuard ui;
    QString calculated;
    {
        auto form = editForm(empNo, "O");
        ASSERT_TRUE(form->wwTableAPDX8A->isEditing());
        form->CalculateClick(form->Address1);
        calculated = amount(*form->wwTableAPDX8A, "RESIDENCE_VALUE");
        // The calculated value is dropped, so the generation starts from the stored 1 and has to
        // work out the figure itself.
        form->btnCancelClick();
    }
    const maintenance::AmountsResult run = maintenance::PopulateFromGeneration(*conn, context, empNo, QStringLiteral("O"), feedback);
    ASSERT_TRUE(run.IsOk()) << run.Message.toStdString();
    const QString generated = rows("SELECT RESIDENCE_VALUE FROM IRDX8A WHERE EMPCODE = :E AND DOCUMENT = 'O'", {{"E", empNo}}).value(0);
    EXPECT_EQ(Currency::fromVariant(generated).toString(2).toStdString(), calculated.toStdString());
    // The fixed figure catches an error that both ways share, which comparing them with each other
    // would miss.
    EXPECT_EQ(calculated.toStdString(), "20342.46");
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FormEmpRecWholeDemo, KOVRA_BOTH_DEMO_KINDS);

} // namespace
