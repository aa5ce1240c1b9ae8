// "Report Printing" over the demo company: a statement whose data cannot be read shows the driver's
// message and the form stays open for another try.
#include "forms/ui/FormRPT.h"
#include "engine/GenerationFixture.h"
#include "platform/report/Report.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Each test builds its own form on the demo's connection and context. The guard collects the
// messages the form shows, so a click can be followed directly by checks on their text.
class FormRPTWindow : public generation_test::GenerationDemo {
protected:
    testing_support::ScriptedUiGuard ui;
    RecordingRunFeedback feedback;
};

} // namespace

TEST_F(FormRPTWindow, UnreadableStatementDataShowsTheDriversMessageAndTheFormStaysOpen) {
    TFormRPT form(*conn, context, &feedback);
    form.FormShow();
    EXPECT_FALSE(form.wwDBLookupCombo3->currentText().isEmpty());
    // Renaming makes the statement's query fail but keeps the rows, so the same form can print
    // once the name is back. It comes after FormShow, so the form opens normally and the click
    // meets the missing table.
    exec(QStringLiteral("ALTER TABLE APPD8B RENAME TO APPD8B_AWAY"));
    report::OutputGuard output;
    form.BitBtn1->click();
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages().first().contains(QStringLiteral("APPD8B")))
        << ui->messages().first().toStdString();
    EXPECT_EQ(output->requests.size(), 0u);
    EXPECT_EQ(form.LastPrinted(), Appendix8bReport::Printed::Nothing);

    exec(QStringLiteral("ALTER TABLE APPD8B_AWAY RENAME TO APPD8B"));
    // The first failure's message would otherwise still be in the list and fail the isEmpty check.
    ui->clear();
    form.BitBtn1->click();
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    EXPECT_EQ(form.LastPrinted(), Appendix8bReport::Printed::Statement);
}

TEST_F(FormRPTWindow, ARangeWithoutShareRecordsSaysSo) {
    // An emptied table still answers the query, so the form's own message is expected here and not
    // the driver's.
    exec(QStringLiteral("DELETE FROM APPD8B"));
    TFormRPT form(*conn, context, &feedback);
    form.FormShow();
    report::OutputGuard output;
    form.BitBtn1->click();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("There is no Appendix 8B record to print for the selected employees.")});
    EXPECT_EQ(output->requests.size(), 0u);
    EXPECT_EQ(form.LastPrinted(), Appendix8bReport::Printed::Nothing);
}

TEST_F(FormRPTWindow, APdfRunOverARangeWithoutShareRecordsSaysNoneWasMade) {
    exec(QStringLiteral("DELETE FROM APPD8B"));
    TFormRPT form(*conn, context, &feedback);
    form.FormShow();
    report::OutputGuard output;
    // The PDF run reports a count, so no records gives 0 in its usual sentence instead of the
    // print run's message.
    form.Button1Click();
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("0 Appendix 8B Documents generated.")});
    EXPECT_EQ(output->requests.size(), 0u);
}
