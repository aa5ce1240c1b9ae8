/*
 * Drives the parameter window against a demo database and checks what reaches the tables, what the
 * officer is asked and what the window shows. Some tests call the form's own methods after
 * FormShow; others let RunParameterSetup open the window and act on it from a handler given to
 * ui->onDialog, with clicks and keys. The ui guard records messages and questions and hands out
 * answers, so an answer has to be queued before the step that asks for it. Stored rows are read
 * back through SQL rather than through the form. The second fixture repeats the setup on a
 * database with several companies, where the Main page and the navigator are in use.
 */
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
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using setup::Text;

namespace {

// Adds a text snapshot of the parameter table to the demo fixture, so that a test can show that
// nothing was stored by comparing two lists.
class FormParamTest : public setup_fixture::AdminDemoTestOf<testing_support::ScriptedUiGuard> {
protected:
    // Gives one text per row, the columns joined by bars. COALESCE is needed because joining with
    // NULL gives NULL in SQL and would blank the whole row; it also means that NULL and an empty
    // text look the same here. The fixed order makes two snapshots comparable. The date columns
    // are not part of the text, so the test of the date boxes reads them with a query of its own.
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
    // The page at index 0 and the navigator belong to the setup with several companies;
    // FormParamMultiTest expects both to show.
    EXPECT_FALSE(form.PageControl1->isTabVisible(0));
    EXPECT_TRUE(form.Navigator->isHidden());
    // The captions are built around the year 2022: item 3 pairs 2021 with 2022, item 4 pairs 2022
    // with 2023.
    EXPECT_EQ(form.Paid19971998->text(),
              QStringLiteral("3.  Do you have 2021  Bonus that are paid in 2022 ( Y/N) ? (Exclude BONUSP)"));
    EXPECT_EQ(form.BonusPaid1999->text(),
              QStringLiteral("4.  Do you have 2022 Bonus that are paid in 2023 ( Y/N) ? (For BONUSP Only)"));
    EXPECT_EQ(form.BonusDeclaredLabel->text(), QStringLiteral("2. 2022 Non-Contractual Bonus declared date on"));
    EXPECT_EQ(form.BonusPeriodLabel->text(), QStringLiteral("For 2021 Bonus  paid in 2022 up to"));
    // isHidden reads the widget's own hide flag, so it can tell a hidden box from a shown one even
    // while the window itself is not on the screen, where isVisible would be false for both.
    EXPECT_TRUE(form.Include1->isHidden());
    EXPECT_TRUE(form.RefInclude2->isHidden());
    EXPECT_EQ(form.AuthorisedPerson->text(), QStringLiteral("Tan Mei Ling"));
    EXPECT_FALSE(form.isEditing());

    // The demo keeps a cut-off without being converted: closing empties it, which is no change of the user's.
    EXPECT_TRUE(form.FormCloseQuery());
    // The recorded texts are streamed into the failure, so a question that should not have come is
    // named in the test log.
    EXPECT_TRUE(ui->questions().isEmpty()) << ui->questions().join('\n').toStdString();
    EXPECT_EQ(parameterRows(), before);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

// One Yes on closing writes to two tables: the edited row goes to IR8APARA and the residence
// switch to PAYPARA.
TEST_F(FormParamTest, SavingStoresTheRowTheEmptiedCutOffAndTheResidenceSwitch)
{
    TFormParam form(*conn, ctx);
    form.FormShow();
    form.setValue(QStringLiteral("DESIGNATION"), QStringLiteral("HR Director"));
    form.ComputeResidence->setChecked(false);
    // Queued before the close, because the question comes up while FormCloseQuery is still
    // running.
    ui->answer(ui::Answer::Yes, QStringLiteral("Save Record ? "));
    EXPECT_TRUE(form.FormCloseQuery());
    // The expected text ends at the bar: CONVERTPERIOD is stored empty although the test never
    // touched it, since closing empties the cut-off and the save takes that along.
    EXPECT_EQ(one(QStringLiteral("SELECT DESIGNATION || '|' || COALESCE(CONVERTPERIOD, '') FROM IR8APARA WHERE YEAR = '2022'")),
              QStringLiteral("HR Director|"));
    EXPECT_EQ(one(QStringLiteral("SELECT COMPUTE_RESIDENCE FROM PAYPARA")), QStringLiteral("F"));
}

// The window as the "Parameters" command shows it, closed the three ways a user closes it.
TEST_F(FormParamTest, ClosingAsksToSaveOnlyAfterAChangeOfTheUsers)
{
    enum class Close { Button, Escape, Frame };
    // DesignationTypedBack and ResidenceTwice end on the value they began with. They show that the
    // question depends on a difference in value, not on the box having been touched.
    enum class Edit { Nothing, Designation, DesignationTypedBack, PayerId, Residence, ResidenceTwice };
    // The answer counts only where asked is true; the other cases carry No as a filler that is not
    // queued.
    struct Case {
        const char* name;
        Edit edit;
        Close close;
        bool asked;
        ui::Answer answer;
    };
    // The cases share one database and run in this order, so what a saved case stores is the
    // starting point of the next. A new case must not count on the demo's first values.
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
        // Taken afresh in each round, because an earlier case may have saved and a snapshot from
        // before the loop would no longer match.
        const QStringList rowsBefore = parameterRows();
        const QString residenceBefore = one(QStringLiteral("SELECT COMPUTE_RESIDENCE FROM PAYPARA"));
        // Empties what the last round recorded, so that the count of questions below belongs to
        // this case alone.
        ui->clear();
        bool closed = false;
        // The handler is set before RunParameterSetup and runs while that call has the window
        // open. The cast to a reference throws if some other dialog turns up, so a wrong window
        // cannot pass unnoticed.
        ui->onDialog([&](QDialog& d) {
            auto& form = dynamic_cast<TFormParam&>(d);
            form.show();
            switch (c.edit) {
            case Edit::Nothing:
                break;
            case Edit::Designation:
                // The text is expected to land behind the designation already there; the check
                // with endsWith after the run rests on that.
                QTest::keyClicks(form.Designation, QStringLiteral(" (Payroll)"));
                break;
            case Edit::DesignationTypedBack:
                QTest::keyClicks(form.Designation, QStringLiteral("X"));
                QTest::keyClick(form.Designation, Qt::Key_Backspace);
                break;
            case Edit::PayerId:
                // Picks 7 when 8 is the current payer ID and 8 otherwise, so the choice is a real
                // change whatever the row holds.
                form.PayerId->setCurrentIndex(form.PayerId->findData(
                    form.PayerId->currentData().toString() == QLatin1String("8") ? QStringLiteral("7") : QStringLiteral("8")));
                break;
            case Edit::Residence:
                // click() toggles the box and emits clicked as a user's click does; setChecked
                // would change the state without that signal.
                form.ComputeResidence->click();
                break;
            case Edit::ResidenceTwice:
                form.ComputeResidence->click();
                form.ComputeResidence->click();
                break;
            }
            // Queued only where a question is due. An answer queued for a case that asks nothing
            // would stay behind and fail the check of pendingAnswers.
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
            // Read inside the handler, where the form is at hand; the test looks at the copy after
            // RunParameterSetup has returned.
            closed = !form.isVisible();
            return form.result();
        });
        RunParameterSetup(*conn, ctx);
        EXPECT_TRUE(closed);
        EXPECT_EQ(ui->questions().size(), c.asked ? 1 : 0) << ui->questions().join('\n').toStdString();
        // Zero here means that the queued answer was used, so the question with the expected text
        // did come up.
        EXPECT_EQ(ui->pendingAnswers(), 0);
        const bool saved = c.asked && c.answer == ui::Answer::Yes;
        // A saved case is left out of this comparison, as saving may also empty the cut-off, which
        // is part of the snapshot.
        if (!saved) {
            EXPECT_EQ(parameterRows(), rowsBefore);
        }
        if (saved && c.edit == Edit::Designation) {
            EXPECT_TRUE(one(QStringLiteral("SELECT DESIGNATION FROM IR8APARA WHERE YEAR = '2022'"))
                            .endsWith(QStringLiteral(" (Payroll)")));
        }
        // Compares two truths: the stored switch must differ from before exactly when it was
        // clicked once and saved, and must be the same in the other cases, including the one that
        // saves a designation.
        EXPECT_EQ(one(QStringLiteral("SELECT COMPUTE_RESIDENCE FROM PAYPARA")) != residenceBefore,
                  saved && c.edit == Edit::Residence);
    }
}

// Each case spoils one column of an otherwise acceptable row, so the message can be traced to that
// column.
TEST_F(FormParamTest, ClosingChecksRefuseWithTheirMessagesAndKeepTheWindowOpen)
{
    const QStringList before = parameterRows();
    struct Case {
        const char* column;
        QVariant value;
        const char* message;
    };
    // A null QString stands for an emptied field. 31 December 2020 is the last day before 2021,
    // the year before 2022, so it misses the period named in the message by one day.
    const Case cases[] = {
        {"COMPANY_TYPE", QString(), "Invalid Type of Organisation!"},
        {"PAYER_ID", QString(), "Invalid Payer ID!"},
        {"DIRECTOR_APPROVAL", QDate(2020, 12, 31), "DIRECTOR APPROVAL date must within basis year OR accepted up to "
                                                   "previous income year!"},
        {"EMAIL_ADDR", QString(), "Invalid Email Address!"},
    };
    for (const Case& c : cases) {
        ui->clear();
        // A new form for each case, so that the value spoiled in one round is not still there in
        // the next and does not bring its message along.
        TFormParam form(*conn, ctx);
        form.FormShow();
        form.setValue(QString::fromLatin1(c.column), c.value);
        EXPECT_FALSE(form.FormCloseQuery()) << c.column;
        // The whole list is compared, so a second message would fail the case as well as a wrong
        // one.
        EXPECT_EQ(ui->messages(), QStringList{QString::fromLatin1(c.message)}) << c.column;
    }
    EXPECT_EQ(parameterRows(), before);
}

// Closes the same window twice with item 5 empty. Yes goes back to the form and No leaves it;
// leftWithoutItem5 tells the caller afterwards that the window was left in this way.
TEST_F(FormParamTest, ClearingItem5AndAnsweringNoLeavesWithoutStoring)
{
    const QStringList before = parameterRows();
    TFormParam form(*conn, ctx);
    form.FormShow();
    form.setValue(QStringLiteral("AUTHORISED_PERSON"), QString());
    ui->answer(ui::Answer::Yes, QStringLiteral("Please ensure Item 5 is filled before proceeding!"));
    EXPECT_FALSE(form.FormCloseQuery());
    EXPECT_FALSE(form.leftWithoutItem5());
    // Item 5 is still empty after the first attempt, so closing asks again and needs a second
    // answer.
    ui->answer(ui::Answer::No, QStringLiteral("Click on \"No\" to exit."));
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_TRUE(form.leftWithoutItem5());
    EXPECT_EQ(parameterRows(), before);
}

// Posts with two settings that draw a message: INCLUDE2 brings the recommendation about CPF, and 1
// May 2021 lies outside 2022. Both messages are expected in this order, and the row stays in
// editing so that the officer can correct it.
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
    // Set to T first, so that the F expected after Item3Clicked(false) is a change made by that
    // call and not the value the row had before.
    form.setValue(QStringLiteral("INCLUDE1"), QStringLiteral("T"));
    form.Item3Clicked(true);
    // 3 gives the period 202203 and moves the start to the month after it, 202204.
    form.BonusPeriodCloseUp(3);
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("BONUS_PERIOD")), QStringLiteral("202203"));
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("BONUS_FROM")), QStringLiteral("202204"));
    // 12 has no following month within 2022, so BONUS_FROM keeps 202204 from the call before
    // instead of becoming 202213 or 202301.
    form.BonusPeriodCloseUp(12);
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("BONUS_FROM")), QStringLiteral("202204"));
    form.Item3Clicked(false);
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("INCLUDE1")), QStringLiteral("F"));
    // Include1 starts hidden, as the opening test checks, so finding it shown here is the work of
    // this call.
    form.ShowHiddenControls();
    EXPECT_FALSE(form.Include1->isHidden());
    EXPECT_FALSE(form.RecalculateCpf->isHidden());
}

// Runs the window with several companies. What the single-company tests find hidden, the Main page
// and the navigator, is in use here.
class FormParamMultiTest : public FormParamTest {
protected:
    // The base SetUp comes first because it prepares the installation that openAsAdmin is called
    // on; the connection is then replaced by one to MULTI. The context must name a company of that
    // database, as its CoReg is the number the window opens on. A failed assertion here keeps the
    // test body from running.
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
    // Tried on the row the window opened with. No answer is queued, since the refusal comes as a
    // message and not as a question.
    form.DeleteRowKey();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Deletion failed. Can not delete default setting!")});

    form.PageControl1->setCurrentWidget(form.TabMain);
    EXPECT_FALSE(form.HintPanel->isHidden());
    // Called directly in place of a click on the grid, to make the last of the three rows the
    // current one before deleting.
    form.GridRowChanged(2);
    ui->answer(ui::Answer::Yes, QStringLiteral("Are you sure to delete this record ?"));
    form.DeleteRowKey();
    // Three rows for 2022 less the one deleted; the refused deletion above has taken none.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM IR8APARA WHERE YEAR = '2022'")), QStringList{"2"});
}

TEST_F(FormParamMultiTest, ANewRowTakesItsCompanyFromTheLookUpAndARegistrationStoredMeanwhileIsRefusedInWords)
{
    // Beta's row has to go first, because a registration that already has its row is refused as
    // soon as it is chosen in the look-up.
    exec(QStringLiteral("DELETE FROM IR8APARA WHERE YEAR = '2022' AND COMPANY_CODE = 'KVB'"));
    TFormParam form(*conn, ctx);
    form.FormShow();
    // Selects Beta in the look-up and returns Accepted in place of a click on OK. It is set before
    // AddRow, which opens the look-up.
    ui->onDialog([](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        EXPECT_TRUE(lookup.selectWhere(QStringLiteral("CO_REG"), QStringLiteral("202054321M")));
        return int(QDialog::Accepted);
    });
    form.AddRow();
    // The remaining steps work on the new row, so the test stops here if there is none.
    ASSERT_TRUE(form.isEditing());
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("COMPANY_CODE")), QStringLiteral("KVB"));
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("COMPANY")), QStringLiteral("Kovra Beta Pte Ltd"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("IRAS Parameter Setup - [ 202054321M ]"));
    EXPECT_TRUE(form.currentRow().value(QStringLiteral("IS_OVERWRITE_HLP")).toBool());
    // Fills the fields of the new row so that the registration is all that is left to refuse; the
    // message list compared below allows no other complaint.
    for (const auto& [column, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"COMPANY_TYPE", "6"}, {"PAYER_ID", "8"}, {"AUTHORISED_PERSON", "Lee"}, {"DESIGNATION", "HR"},
             {"EMAIL_ADDR", "hr@kvb.com"}})
        form.setValue(QString::fromLatin1(column), QString::fromLatin1(value));
    // Another officer stores Beta's row meanwhile.
    exec(QStringLiteral("INSERT INTO IR8APARA (YEAR, CO_REG, COMPANY_CODE, COMPANY) VALUES "
                        "('2022', '202054321M', 'KVB', 'Kovra Beta Pte Ltd')"));
    // The form read its rows before the other insert, so this duplicate shows up only when the row
    // is stored.
    form.wwDBNavigator1PostClick();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Registration No. 202054321M already has its parameters.")});
    EXPECT_TRUE(form.isEditing());
    EXPECT_EQ(Text(form.currentRow(), QStringLiteral("CO_REG")), QStringLiteral("202054321M"));
    // Three rows, less Beta's deleted at the start, plus the one the other officer stored. A
    // fourth would mean that the form's row had been stored too.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM IR8APARA WHERE YEAR = '2022'")), QStringList{"3"});
    form.NavigatorCancel();
    EXPECT_FALSE(form.isEditing());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("IRAS Parameter Setup - [ 201912345K ]"));
}

// The officer's road through the navigator, by clicks and keys: Insert, a registration number that
// has its row chosen is refused in words and the new row stays to choose another; Cancel goes back
// to the row shown before, the caption names it, and an edit posted then goes to that row.
// The Main page's hint beside the navigator wraps rather than widen the window past the screen: the
// window keeps within the screen's width, and Close on the screen, whichever page is shown.
TEST_F(FormParamMultiTest, EveryPageKeepsTheWindowAndItsCloseOnTheScreen)
{
    // Set at the end of the handler. If the window never opened, the checks inside would not run
    // and the test would pass without it.
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TFormParam&>(d);
        EXPECT_TRUE(testing_support::ShowActive(form));
        const QRect room = form.screen()->availableGeometry();
        // Gives a widget's place in screen coordinates, so that it can be compared with the
        // screen's free area. The window's title bar and frame are not counted.
        const auto onScreen = [](const QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); };
        for (QWidget* tab : {form.TabMain, form.TabSetup}) {
            QTabBar* bar = form.PageControl1->tabBar();
            testing_support::ClickThroughWindow(form, *bar, bar->tabRect(form.PageControl1->indexOf(tab)).center());
            // Lets the pending layout and resize events run, so that the window is measured at the
            // size the chosen page gives it.
            QTest::qWait(50);
            EXPECT_EQ(form.PageControl1->currentWidget(), tab);
            const QRect window = onScreen(form);
            // Only the width of the window is held to the screen; its height is not checked here,
            // but the whole Close button must lie within the free area.
            EXPECT_GE(window.left(), room.left()) << form.PageControl1->tabText(form.PageControl1->indexOf(tab)).toStdString();
            EXPECT_LE(window.right(), room.right()) << form.PageControl1->tabText(form.PageControl1->indexOf(tab)).toStdString();
            EXPECT_TRUE(room.contains(onScreen(*form.CloseButton)));
        }
        shown = true;
        return int(QDialog::Rejected);
    });
    RunParameterSetup(*conn, ctx);
    EXPECT_TRUE(shown);
}

TEST_F(FormParamMultiTest, ARegistrationWithItsRowIsRefusedAndAfterCancelTheCaptionNamesTheRowEdited)
{
    // Writes each row's own registration number into its designation, so the field on the Setup
    // page tells which row is shown and the table tells which row was written. The other columns
    // are filled so that a later post is not refused for them.
    exec(QStringLiteral("UPDATE IR8APARA SET PAYER_ID = '8', AUTHORISED_PERSON = 'Lee', EMAIL_ADDR = 'hr@kovra.com', "
                        "DESIGNATION = 'Officer of ' || TRIM(CO_REG) WHERE YEAR = '2022'"));
    const auto designations = [this] {
        return column(QStringLiteral("SELECT TRIM(CO_REG) || '|' || DESIGNATION FROM IR8APARA WHERE YEAR = '2022' "
                                     "ORDER BY CO_REG"));
    };
    const QStringList before = designations();
    // The last check reads before[0] to before[2], so the three rows must be there.
    ASSERT_EQ(before.size(), 3);
    const QString refusal = QStringLiteral("Registration No. 202054321M already has its parameters.");
    const auto caption = [](const char* coReg) {
        return QStringLiteral("IRAS Parameter Setup - [ ") + QString::fromLatin1(coReg) + QStringLiteral(" ]");
    };
    int lookups = 0;
    ui->onDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TFormParam&>(d);
        EXPECT_TRUE(testing_support::ShowActive(form));
        // Finds a navigator button by its caption. When there is none it records a failure and
        // returns the navigator itself, as the function has to return a reference to something
        // that exists.
        const auto navigator = [&form](const char* caption) -> QWidget& {
            for (auto* b : form.Navigator->findChildren<QPushButton*>())
                if (b->text() == QLatin1String(caption))
                    return *b;
            ADD_FAILURE() << "no navigator button " << caption;
            return *form.Navigator;
        };
        const auto page = [&form](QWidget* tab) {
            QTabBar* bar = form.PageControl1->tabBar();
            testing_support::ClickThroughWindow(form, *bar, bar->tabRect(form.PageControl1->indexOf(tab)).center());
        };
        EXPECT_EQ(form.windowTitle(), caption("201912345K"));
        page(form.TabMain);

        // Insert: the look-up opens; Beta's number, which has its row, is clicked and OK pressed.
        ui->onDialog([&](QDialog& l) {
            // Counts the openings of the look-up, so the test can tell one that did not open from
            // one that opened and was refused.
            ++lookups;
            auto& lookup = dynamic_cast<shell::LookupDialog&>(l);
            EXPECT_TRUE(testing_support::ShowActive(lookup));
            const auto beta = lookup.Grid->findItems(QStringLiteral("202054321M"), Qt::MatchExactly);
            EXPECT_EQ(beta.size(), 1);
            // front() on an empty list is undefined, so the click is left out when Beta is not
            // found; the size check above has then already failed the test.
            if (!beta.isEmpty())
                testing_support::ClickThroughWindow(lookup, *lookup.Grid->viewport(),
                                                    lookup.Grid->visualItemRect(beta.front()).center());
            // The ampersand that marks the shortcut key is removed before comparing, so OK is
            // found with or without one.
            for (auto* b : lookup.findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                    testing_support::ClickThroughWindow(lookup, *b);
            return lookup.result();
        });
        testing_support::ClickThroughWindow(form, navigator("Insert"));
        EXPECT_EQ(lookups, 1);
        EXPECT_EQ(ui->messages(), QStringList{refusal});
        EXPECT_TRUE(form.isEditing());
        // The grid holds the three stored rows and the new one at index 3, while the table still
        // counts three: the insert exists in the form alone. The refused number is not kept in the
        // new row either.
        EXPECT_EQ(form.Grid->rowCount(), 4);
        EXPECT_EQ(form.Grid->currentRow(), 3);
        EXPECT_EQ(Text(form.currentRow(), QStringLiteral("CO_REG")), QString());
        EXPECT_FALSE(form.windowTitle().contains(QStringLiteral("202054321M")));
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM IR8APARA WHERE YEAR = '2022'")), QStringList{"3"});

        // The new row is still there to choose another: a double click on its number opens the look-up.
        ui->onDialog([&](QDialog& l) {
            ++lookups;
            EXPECT_TRUE(testing_support::ShowActive(l));
            testing_support::PressEscThroughWindow(l);
            return l.result();
        });
        // Row 3 is the new row and column 1 its registration number. The event is sent to the
        // window, so the middle of the cell is translated from the grid's viewport to the form.
        const QRect cell = form.Grid->visualRect(form.Grid->model()->index(3, 1));
        QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           form.Grid->viewport()->mapTo(&form, cell.center()));
        EXPECT_EQ(lookups, 2);
        EXPECT_TRUE(form.isEditing());

        // Cancel: back on the row shown before the insert, and the caption names it.
        testing_support::ClickThroughWindow(form, navigator("Cancel"));
        EXPECT_FALSE(form.isEditing());
        EXPECT_EQ(form.Grid->rowCount(), 3);
        EXPECT_EQ(Text(form.currentRow(), QStringLiteral("CO_REG")), QStringLiteral("201912345K"));
        EXPECT_EQ(form.windowTitle(), caption("201912345K"));
        page(form.TabSetup);
        EXPECT_EQ(form.windowTitle(), caption("201912345K"));
        // The Setup page must show the same row as the caption. A caption put right while the
        // fields belonged to another row would let the edit below go astray.
        EXPECT_EQ(form.Designation->text(), QStringLiteral("Officer of 201912345K"));

        // An edit typed and posted goes to the row the caption names.
        testing_support::ClickThroughWindow(form, *form.Designation);
        // A click puts the cursor where it lands, so End is needed for the text to follow the
        // designation as the last check expects.
        testing_support::PressKeyThroughWindow(form, Qt::Key_End);
        testing_support::TypeThroughWindow(form, QStringLiteral(" Payroll"));
        testing_support::ClickThroughWindow(form, navigator("Post"));
        EXPECT_FALSE(form.isEditing());
        EXPECT_EQ(form.windowTitle(), caption("201912345K"));
        testing_support::CloseThroughWindow(form, form.CloseButton, testing_support::CloseBy::Button);
        EXPECT_FALSE(form.isVisible());
        return form.result();
    });
    RunParameterSetup(*conn, ctx);
    EXPECT_EQ(ui->messages(), QStringList{refusal});
    // In the order of the registration numbers 201912345K comes second, so only the middle entry
    // gains the typed text; the other two must be as they were.
    EXPECT_EQ(designations(), (QStringList{before[0], before[1] + QStringLiteral(" Payroll"), before[2]}));
}

namespace {

// The three dates as the officer types them: a click on the day of the box (the first digits of the
// date shown), the whole date typed and the box left; a date that cannot be is refused in words and
// the box keeps its date; the calendar opens on F4 and takes a day by Return; a box may be emptied.
TEST_F(FormParamTest, EveryDateBoxStoresTheDateTypedWhereverItWasClicked)
{
    // Reads the three dates in one text, an empty column leaving nothing between its bars. The
    // column name that begins with a digit has to be quoted in SQL.
    const auto storedDates = [this] {
        return one(QStringLiteral("SELECT COALESCE(DIRECTOR_APPROVAL, '') || '|' || COALESCE(\"1998_BONUS_DECLARED\", '') || "
                                  "'|' || COALESCE(ERIS_DATE, '') FROM IR8APARA WHERE YEAR = '2022'"));
    };
    // The first ten characters are the approval date in the form 2022-07-02. If that column were
    // empty they would begin with a bar and the assertion would stop the test.
    const QDate approval = QDate::fromString(storedDates().left(10), Qt::ISODate);
    ASSERT_TRUE(approval.isValid()) << storedDates().toStdString();
    QStringList refusals;
    ui->onDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TFormParam&>(d);
        EXPECT_TRUE(testing_support::ShowActive(form));
        // Tab matters as much as the typing: the box takes or refuses its text when it is left.
        const auto typeInto = [&form](dataui::DateBox& box, const QString& text) {
            testing_support::TypeAtTheStartThroughWindow(form, box, text);
            testing_support::PressKeyThroughWindow(form, Qt::Key_Tab);
        };
        EXPECT_EQ(form.DirectorApproval->text(), approval.toString(QStringLiteral("dd/MM/yyyy")));
        typeInto(*form.DirectorApproval, QStringLiteral("01/07/2022"));
        EXPECT_EQ(form.DirectorApproval->text(), QStringLiteral("01/07/2022"));
        // The day comes before the month and single digits are accepted, so 2/8/2022 is shown as
        // 02/08/2022, the second of August.
        typeInto(*form.BonusDeclared, QStringLiteral("2/8/2022"));
        EXPECT_EQ(form.BonusDeclared->text(), QStringLiteral("02/08/2022"));
        typeInto(*form.ErisDate, QStringLiteral("15/03/2021"));
        EXPECT_EQ(form.ErisDate->text(), QStringLiteral("15/03/2021"));

        // Refused in words; each box keeps the date it had.
        for (const char* typed : {"02/08/23", "31/02/2022", "15-13-2022", "1/7"}) {
            // The four texts fail for different reasons: a year of two digits, a day February does
            // not have, a thirteenth month and a missing year.
            typeInto(*form.BonusDeclared, QString::fromLatin1(typed));
            EXPECT_EQ(form.BonusDeclared->text(), QStringLiteral("02/08/2022")) << typed;
        }
        // Copied here, so that the comparison after the run covers these four refusals and nothing
        // that a later step might add.
        refusals = ui->messages();

        // The calendar: F4 opens it on the box's date, Right moves a day, Return takes it.
        testing_support::ClickThroughWindow(form, *form.DirectorApproval);
        testing_support::PressKeyThroughWindow(form, Qt::Key_F4);
        EXPECT_TRUE(form.DirectorApproval->calendar()->isVisible());
        EXPECT_EQ(form.DirectorApproval->calendar()->selectedDate(), QDate(2022, 7, 1));
        testing_support::PressKeyThroughWindow(form, Qt::Key_Right);
        // Return must be taken by the calendar and not by the window, which has to stay open for
        // the steps that follow.
        testing_support::PressKeyThroughWindow(form, Qt::Key_Return);
        EXPECT_FALSE(form.DirectorApproval->calendar()->isVisible());
        EXPECT_EQ(form.DirectorApproval->text(), QStringLiteral("02/07/2022"));

        // Emptied: no date.
        testing_support::ClickThroughWindow(form, *form.ErisDate);
        // A single Delete empties the whole box, not one character of it.
        testing_support::PressKeyThroughWindow(form, Qt::Key_Delete);
        testing_support::PressKeyThroughWindow(form, Qt::Key_Tab);
        EXPECT_EQ(form.ErisDate->text(), QString());

        // A date still being typed when the window closes is taken as the box is left.
        testing_support::ClickThroughWindow(form, *form.ErisDate);
        testing_support::TypeThroughWindow(form, QStringLiteral("16/03/2021"));
        ui->answer(ui::Answer::Yes, QStringLiteral("Save Record ? "));
        // No Tab comes before Esc here, so closing has to take the typed date first; otherwise the
        // save would store the box as empty.
        testing_support::PressEscThroughWindow(form);
        EXPECT_FALSE(form.isVisible());
        return form.result();
    });
    RunParameterSetup(*conn, ctx);
    EXPECT_EQ(ui->pendingAnswers(), 0);
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("'02/08/23' is not a valid date."), QStringLiteral("'31/02/2022' is not a valid date."),
                                     QStringLiteral("'15-13-2022' is not a valid date."), QStringLiteral("'1/7' is not a valid date.")}));
    // The approval date was typed as 1 July and moved on one day in the calendar; the last date is
    // the one typed just before Esc. They are stored with the year first, unlike the display.
    EXPECT_EQ(storedDates().toStdString(), "2022-07-02|2022-08-02|2021-03-16");

    // Emptied and saved: the column holds no date.
    ui->onDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TFormParam&>(d);
        EXPECT_TRUE(testing_support::ShowActive(form));
        // A new window reads the date back from the table, which shows that the stored form is
        // understood again.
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
