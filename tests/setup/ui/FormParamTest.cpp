#include "setup/ui/FormParam.h"

#include "../SetupFixture.h"
#include "platform/dataui/DateBox.h"
#include "support/CloseThroughWindow.h"
#include "support/ScriptedUi.h"
#include "shell/ui/LookupDialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using setup::Text;

namespace {

class FormParamTest : public setup_fixture::AdminDemoTestOf<testing_support::ScriptedUiGuard> {
protected:
    QStringList parameterRows()
    {
        return column(QStringLiteral("SELECT YEAR || '|' || COALESCE(CO_REG, '') || '|' || COALESCE(COMPANY_TYPE, '') || '|' || "
                                     "COALESCE(PAYER_ID, '') || '|' || COALESCE(AUTHORISED_PERSON, '') || '|' || "
                                     "COALESCE(DESIGNATION, '') || '|' || COALESCE(EMAIL_ADDR, '') || '|' || "
                                     "COALESCE(CONVERTPERIOD, '') || '|' || COALESCE(INCOME_TAX, '') FROM IR8APARA "
                                     "ORDER BY YEAR, CO_REG, COMPANY_CODE"));
    }
};

} // namespace

TEST_F(FormParamTest, OpensOnSetupWithTheYearsCaptionsAndClosingUnchangedStoresNothing)
{
    const QStringList before = parameterRows();
    TFormParam form(*conn, ctx);
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("IRAS Parameter Setup - [ 199901234K ]"));
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSetup);
    EXPECT_FALSE(form.PageControl1->isTabVisible(0));
    EXPECT_TRUE(form.Navigator->isHidden());
    EXPECT_EQ(form.Paid19971998->text(),
              QStringLiteral("3.  Do you have 2021  Bonus that are paid in 2022 ( Y/N) ? (Exclude BONUSP)"));
    EXPECT_EQ(form.BonusPaid1999->text(),
              QStringLiteral("4.  Do you have 2022 Bonus that are paid in 2023 ( Y/N) ? (For BONUSP Only)"));
    EXPECT_EQ(form.BonusDeclaredLabel->text(), QStringLiteral("2. 2022 Non-Contractual Bonus declared date on"));
    EXPECT_EQ(form.BonusPeriodLabel->text(), QStringLiteral("For 2021 Bonus  paid in 2022 up to"));
    EXPECT_TRUE(form.Include1->isHidden());
    EXPECT_TRUE(form.RefInclude2->isHidden());
    EXPECT_EQ(form.AuthorisedPerson->text(), QStringLiteral("Tan Mei Ling"));
    EXPECT_FALSE(form.isEditing());

    // The demo keeps a cut-off without being converted: closing empties it, which is no change of the user's.
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_TRUE(ui->questions().isEmpty()) << ui->questions().join('\n').toStdString();
    EXPECT_EQ(parameterRows(), before);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

TEST_F(FormParamTest, SavingStoresTheRowTheEmptiedCutOffAndTheResidenceSwitch)
{
    TFormParam form(*conn, ctx);
    form.FormShow();
    form.setValue(QStringLiteral("DESIGNATION"), QStringLiteral("HR Director"));
    form.ComputeResidence->setChecked(false);
    ui->answer(ui::Answer::Yes, QStringLiteral("Save Record ? "));
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_EQ(one(QStringLiteral("SELECT DESIGNATION || '|' || COALESCE(CONVERTPERIOD, '') FROM IR8APARA WHERE YEAR = '2022'")),
              QStringLiteral("HR Director|"));
    EXPECT_EQ(one(QStringLiteral("SELECT COMPUTE_RESIDENCE FROM PAYPARA")), QStringLiteral("F"));
}

// The window as the "Parameters" command shows it, closed the three ways a user closes it.
TEST_F(FormParamTest, ClosingAsksToSaveOnlyAfterAChangeOfTheUsers)
{
    enum class Close { Button, Escape, Frame };
    enum class Edit { Nothing, Designation, DesignationTypedBack, PayerId, Residence, ResidenceTwice };
    struct Case {
        const char* name;
        Edit edit;
        Close close;
        bool asked;
        ui::Answer answer;
    };
    const Case cases[] = {
        {"nothing changed, close button", Edit::Nothing, Close::Button, false, ui::Answer::No},
        {"nothing changed, Esc", Edit::Nothing, Close::Escape, false, ui::Answer::No},
        {"nothing changed, window frame", Edit::Nothing, Close::Frame, false, ui::Answer::No},
        {"designation typed back to what it was", Edit::DesignationTypedBack, Close::Button, false, ui::Answer::No},
        {"residence switch clicked twice", Edit::ResidenceTwice, Close::Escape, false, ui::Answer::No},
        {"designation typed, not saved", Edit::Designation, Close::Button, true, ui::Answer::No},
        {"designation typed, saved", Edit::Designation, Close::Escape, true, ui::Answer::Yes},
        {"payer ID chosen, not saved", Edit::PayerId, Close::Frame, true, ui::Answer::No},
        {"residence switch clicked, saved", Edit::Residence, Close::Button, true, ui::Answer::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList rowsBefore = parameterRows();
        const QString residenceBefore = one(QStringLiteral("SELECT COMPUTE_RESIDENCE FROM PAYPARA"));
        ui->clear();
        bool closed = false;
        ui->onDialog([&](QDialog& d) {
            auto& form = dynamic_cast<TFormParam&>(d);
            form.show();
            switch (c.edit) {
            case Edit::Nothing:
                break;
            case Edit::Designation:
                QTest::keyClicks(form.Designation, QStringLiteral(" (Payroll)"));
                break;
            case Edit::DesignationTypedBack:
                QTest::keyClicks(form.Designation, QStringLiteral("X"));
                QTest::keyClick(form.Designation, Qt::Key_Backspace);
                break;
            case Edit::PayerId:
                form.PayerId->setCurrentIndex(form.PayerId->findData(
                    form.PayerId->currentData().toString() == QLatin1String("8") ? QStringLiteral("7") : QStringLiteral("8")));
                break;
            case Edit::Residence:
                form.ComputeResidence->click();
                break;
            case Edit::ResidenceTwice:
                form.ComputeResidence->click();
                form.ComputeResidence->click();
                break;
            }
            if (c.asked)
                ui->answer(c.answer, QStringLiteral("Save Record ? "));
            switch (c.close) {
            case Close::Button:
                form.CloseButton->click();
                break;
            case Close::Escape:
                QTest::keyClick(&form, Qt::Key_Escape);
                break;
            case Close::Frame:
                form.close();
                break;
            }
            closed = !form.isVisible();
            return form.result();
        });
        RunParameterSetup(*conn, ctx);
        EXPECT_TRUE(closed);
        EXPECT_EQ(ui->questions().size(), c.asked ? 1 : 0) << ui->questions().join('\n').toStdString();
        EXPECT_EQ(ui->pendingAnswers(), 0);
        const bool saved = c.asked && c.answer == ui::Answer::Yes;
        if (!saved) {
            EXPECT_EQ(parameterRows(), rowsBefore);
        }
        if (saved && c.edit == Edit::Designation) {
            EXPECT_TRUE(one(QStringLiteral("SELECT DESIGNATION FROM IR8APARA WHERE YEAR = '2022'"))
                            .endsWith(QStringLiteral(" (Payroll)")));
        }
        EXPECT_EQ(one(QStringLiteral("SELECT COMPUTE_RESIDENCE FROM PAYPARA")) != residenceBefore,
                  saved && c.edit == Edit::Residence);
    }
}

TEST_F(FormParamTest, ClosingChecksRefuseWithTheirMessagesAndKeepTheWindowOpen)
{
    const QStringList before = parameterRows();
    struct Case {
        const char* column;
        QVariant value;
        const char* message;
    };
    const Case cases[] = {
        {"COMPANY_TYPE", QString(), "Invalid Type of Organisation!"},
        {"PAYER_ID", QString(), "Invalid Payer ID!"},
        {"DIRECTOR_APPROVAL", QDate(2020, 12, 31), "DIRECTOR APPROVAL date must within basis year OR accepted up to "
                                                   "previous income year!"},
        {"EMAIL_ADDR", QString(), "Invalid Email Address!"},
    };
    for (const Case& c : cases) {
        ui->clear();
        TFormParam form(*conn, ctx);
        form.FormShow();
        form.setValue(QString::fromLatin1(c.column), c.value);
        EXPECT_FALSE(form.FormCloseQuery()) << c.column;
        EXPECT_EQ(ui->messages(), QStringList{QString::fromLatin1(c.message)}) << c.column;
    }
    EXPECT_EQ(parameterRows(), before);
}

TEST_F(FormParamTest, ClearingItem5AndAnsweringNoLeavesWithoutStoring)
{
    const QStringList before = parameterRows();
    TFormParam form(*conn, ctx);
    form.FormShow();
    form.setValue(QStringLiteral("AUTHORISED_PERSON"), QString());
    ui->answer(ui::Answer::Yes, QStringLiteral("Please ensure Item 5 is filled before proceeding!"));
    EXPECT_FALSE(form.FormCloseQuery());
    EXPECT_FALSE(form.leftWithoutItem5());
    ui->answer(ui::Answer::No, QStringLiteral("Click on \"No\" to exit."));
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_TRUE(form.leftWithoutItem5());
    EXPECT_EQ(parameterRows(), before);
}

TEST_F(FormParamTest, TheStoreCheckRefusesAndTheRowStaysInEditing)
{
    const QStringList before = parameterRows();
    TFormParam form(*conn, ctx);
    form.FormShow();
    form.setValue(QStringLiteral("INCLUDE2"), QStringLiteral("T"));
    form.setValue(QStringLiteral("1998_BONUS_DECLARED"), QDate(2021, 5, 1));
    form.wwDBNavigator1PostClick();
    EXPECT_EQ(ui->messages(), (QStringList{QStringLiteral("IRAS recommended to exclude the BONUS'CPF for Bonus paid in year 2023!"),
                                           QStringLiteral("Bonus Date must be within year 2022")}));
    EXPECT_TRUE(form.isEditing());
    EXPECT_EQ(parameterRows(), before);
}

TEST_F(FormParamTest, Item3AndTheBonusPeriodListMoveTheirDependants)
{
    TFormParam form(*conn, ctx);
    form.FormShow();
    form.setValue(QStringLiteral("INCLUDE1"), QStringLiteral("T"));
    form.Item3Clicked(true);
    form.BonusPeriodCloseUp(3);
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("BONUS_PERIOD")), QStringLiteral("202203"));
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("BONUS_FROM")), QStringLiteral("202204"));
    form.BonusPeriodCloseUp(12);
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("BONUS_FROM")), QStringLiteral("202204"));
    form.Item3Clicked(false);
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("INCLUDE1")), QStringLiteral("F"));
    form.ShowHiddenControls();
    EXPECT_FALSE(form.Include1->isHidden());
    EXPECT_FALSE(form.RecalculateCpf->isHidden());
}

class FormParamMultiTest : public FormParamTest {
protected:
    void SetUp() override
    {
        FormParamTest::SetUp();
        conn = install_->openAsAdmin(QStringLiteral("MULTI"));
        ASSERT_TRUE(conn->isConnected());
        ctx.MultiCompany = true;
        ctx.SelectedCompany = QStringLiteral("KVA");
        ctx.SelectedCompanyName = QStringLiteral("Kovra Alpha Pte Ltd");
        ctx.CoReg = QStringLiteral("201912345K");
    }
};

TEST_F(FormParamMultiTest, MainAndTheNavigatorShowAndTheDefaultRowCannotBeDeleted)
{
    TFormParam form(*conn, ctx);
    form.FormShow();
    EXPECT_TRUE(form.PageControl1->isTabVisible(0));
    EXPECT_FALSE(form.Navigator->isHidden());
    EXPECT_EQ(form.Grid->rowCount(), 3);
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("CO_REG")), QStringLiteral("201912345K"));
    form.DeleteRowKey();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Deletion failed. Can not delete default setting!")});

    form.PageControl1->setCurrentWidget(form.TabMain);
    EXPECT_FALSE(form.HintPanel->isHidden());
    form.GridRowChanged(2);
    ui->answer(ui::Answer::Yes, QStringLiteral("Are you sure to delete this record ?"));
    form.DeleteRowKey();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM IR8APARA WHERE YEAR = '2022'")), QStringList{"2"});
}

TEST_F(FormParamMultiTest, ANewRowTakesItsCompanyFromTheLookUpAndAFailingStoreKeepsItInEditing)
{
    TFormParam form(*conn, ctx);
    form.FormShow();
    ui->onDialog([](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        EXPECT_TRUE(lookup.selectWhere(QStringLiteral("CO_REG"), QStringLiteral("202054321M")));
        return int(QDialog::Accepted);
    });
    form.AddRow();
    ASSERT_TRUE(form.isEditing());
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("COMPANY_CODE")), QStringLiteral("KVB"));
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("COMPANY")), QStringLiteral("Kovra Beta Pte Ltd"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("IRAS Parameter Setup - [ 202054321M ]"));
    EXPECT_TRUE(form.currentRow().value(QStringLiteral("IS_OVERWRITE_HLP")).toBool());
    for (const auto& [column, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"COMPANY_TYPE", "6"}, {"PAYER_ID", "8"}, {"AUTHORISED_PERSON", "Lee"}, {"DESIGNATION", "HR"},
             {"EMAIL_ADDR", "hr@kvb.com"}})
        form.setValue(QString::fromLatin1(column), QString::fromLatin1(value));
    // KVB already has the year's row under that registration number.
    form.wwDBNavigator1PostClick();
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_FALSE(ui->messages().front().isEmpty());
    EXPECT_TRUE(form.isEditing());
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM IR8APARA WHERE YEAR = '2022'")), QStringList{"3"});
    form.NavigatorCancel();
    EXPECT_FALSE(form.isEditing());
}

namespace {

// The three dates as the officer types them: a click on the day of the box (the first digits of the
// date shown), the whole date typed and the box left; a date that cannot be is refused in words and
// the box keeps its date; the calendar opens on F4 and takes a day by Return; a box may be emptied.
TEST_F(FormParamTest, EveryDateBoxStoresTheDateTypedWhereverItWasClicked)
{
    const auto storedDates = [this] {
        return one(QStringLiteral("SELECT COALESCE(DIRECTOR_APPROVAL, '') || '|' || COALESCE(\"1998_BONUS_DECLARED\", '') || "
                                  "'|' || COALESCE(ERIS_DATE, '') FROM IR8APARA WHERE YEAR = '2022'"));
    };
    const QDate approval = QDate::fromString(storedDates().left(10), Qt::ISODate);
    ASSERT_TRUE(approval.isValid()) << storedDates().toStdString();
    QStringList refusals;
    ui->onDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TFormParam&>(d);
        EXPECT_TRUE(testing_support::ShowActive(form));
        const auto typeInto = [&form](dataui::DateBox& box, const QString& text) {
            testing_support::TypeAtTheStartThroughWindow(form, box, text);
            testing_support::PressKeyThroughWindow(form, Qt::Key_Tab);
        };
        EXPECT_EQ(form.DirectorApproval->text(), approval.toString(QStringLiteral("dd/MM/yyyy")));
        typeInto(*form.DirectorApproval, QStringLiteral("01/07/2022"));
        EXPECT_EQ(form.DirectorApproval->text(), QStringLiteral("01/07/2022"));
        typeInto(*form.BonusDeclared, QStringLiteral("2/8/2022"));
        EXPECT_EQ(form.BonusDeclared->text(), QStringLiteral("02/08/2022"));
        typeInto(*form.ErisDate, QStringLiteral("15/03/2021"));
        EXPECT_EQ(form.ErisDate->text(), QStringLiteral("15/03/2021"));

        // Refused in words; each box keeps the date it had.
        for (const char* typed : {"02/08/23", "31/02/2022", "15-13-2022", "1/7"}) {
            typeInto(*form.BonusDeclared, QString::fromLatin1(typed));
            EXPECT_EQ(form.BonusDeclared->text(), QStringLiteral("02/08/2022")) << typed;
        }
        refusals = ui->messages();

        // The calendar: F4 opens it on the box's date, Right moves a day, Return takes it.
        testing_support::ClickThroughWindow(form, *form.DirectorApproval);
        testing_support::PressKeyThroughWindow(form, Qt::Key_F4);
        EXPECT_TRUE(form.DirectorApproval->calendar()->isVisible());
        EXPECT_EQ(form.DirectorApproval->calendar()->selectedDate(), QDate(2022, 7, 1));
        testing_support::PressKeyThroughWindow(form, Qt::Key_Right);
        testing_support::PressKeyThroughWindow(form, Qt::Key_Return);
        EXPECT_FALSE(form.DirectorApproval->calendar()->isVisible());
        EXPECT_EQ(form.DirectorApproval->text(), QStringLiteral("02/07/2022"));

        // Emptied: no date.
        testing_support::ClickThroughWindow(form, *form.ErisDate);
        testing_support::PressKeyThroughWindow(form, Qt::Key_Delete);
        testing_support::PressKeyThroughWindow(form, Qt::Key_Tab);
        EXPECT_EQ(form.ErisDate->text(), QString());

        // A date still being typed when the window closes is taken as the box is left.
        testing_support::ClickThroughWindow(form, *form.ErisDate);
        testing_support::TypeThroughWindow(form, QStringLiteral("16/03/2021"));
        ui->answer(ui::Answer::Yes, QStringLiteral("Save Record ? "));
        testing_support::PressEscThroughWindow(form);
        EXPECT_FALSE(form.isVisible());
        return form.result();
    });
    RunParameterSetup(*conn, ctx);
    EXPECT_EQ(ui->pendingAnswers(), 0);
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("'02/08/23' is not a valid date."), QStringLiteral("'31/02/2022' is not a valid date."),
                                     QStringLiteral("'15-13-2022' is not a valid date."), QStringLiteral("'1/7' is not a valid date.")}));
    EXPECT_EQ(storedDates().toStdString(), "2022-07-02|2022-08-02|2021-03-16");

    // Emptied and saved: the column holds no date.
    ui->onDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TFormParam&>(d);
        EXPECT_TRUE(testing_support::ShowActive(form));
        EXPECT_EQ(form.ErisDate->text(), QStringLiteral("16/03/2021"));
        testing_support::ClickThroughWindow(form, *form.ErisDate);
        testing_support::PressKeyThroughWindow(form, Qt::Key_Backspace);
        ui->answer(ui::Answer::Yes, QStringLiteral("Save Record ? "));
        testing_support::CloseThroughWindow(form, form.CloseButton, testing_support::CloseBy::Button);
        return form.result();
    });
    RunParameterSetup(*conn, ctx);
    EXPECT_EQ(storedDates().toStdString(), "2022-07-02|2022-08-02|");
}

} // namespace
