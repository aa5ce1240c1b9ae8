// Every printed tax form and listing of the form dialog, rendered over the demo company after a real
// generation with every employee's name made as long and as wide as the payroll allows: each prints
// its texts whole and none over another.
#include "engine/GenerationFixture.h"
#include "forms/IrasChecklist.h"
#include "forms/ui/FormRPT.h"
#include "forms/ui/QrFormMenu.h"
#include "platform/report/Report.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"

#include <QCheckBox>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Forty wide letters, the width of EMP_NAME, in words as a name has them.
const QString LongName = QStringLiteral("WWWWWWWWW MMMMMMMMM WWWWWWWWW MMMMMMMMMM");

class EveryFormLayout : public generation_test::GenerationDemo {
protected:
    void SetUp() override {
        GenerationDemo::SetUp();
        if (HasFatalFailure())
            return;
        context.AssessmentYear = QStringLiteral("2023");
        exec(QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = :N"), {{"N", LongName}});
    }

    // The pages of every preview of the dialog's print run in the mode.
    std::vector<report::RenderedReport> previews(int mode, const std::function<void(TQrFormMenu&)>& set = {}) {
        report::OutputGuard output;
        TQrFormMenu dialog(*conn, context, &feedback);
        PrepareFormMenu(dialog, mode);
        dialog.FormShow();
        if (set)
            set(dialog);
        dialog.Button1->click();
        EXPECT_FALSE(dialog.LastRun().IsError()) << mode << ": " << dialog.LastRun().Message.toStdString();
        std::vector<report::RenderedReport> out;
        for (const auto& request : output->requests)
            out.push_back(request.rendered);
        return out;
    }

    // Checks a rendered layout: pages, whole texts, no text over another, and the long names whole.
    static void check(const std::vector<report::RenderedReport>& shown, const char* what, const char* nameCell) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(shown.empty()) << "a preview";
        const report::RenderedReport& pages = shown.back();
        ASSERT_GT(pages.pageCount(), 0);
        EXPECT_TRUE(pages.layoutFaults().isEmpty()) << pages.layoutFaults().join('\n').toStdString();
        if (nameCell) {
            const QStringList names = pages.textsOf(QString::fromLatin1(nameCell));
            ASSERT_FALSE(names.isEmpty()) << nameCell;
            for (const QString& name : names)
                EXPECT_EQ(name, LongName);
        }
    }

    RecordingRunFeedback feedback;
    testing_support::ScriptedUiGuard ui;
};

} // namespace

TEST_F(EveryFormLayout, EveryFormPrintsItsTextsWholeAndApart) {
    check(previews(1), "IR8A", "ppDBText1");
    check(previews(1, [](TQrFormMenu& d) { d.chkCustomEA->setChecked(true); }), "customised IR8A", "ppDBText206");
    check(previews(1, [](TQrFormMenu& d) { d.CheckBox1->setChecked(true); }), "IR8A on stationery", "ppDBText30");
    check(previews(2, [](TQrFormMenu& d) { d.CheckBox1->setChecked(false); }), "IR8S", "ppDBText17");
    check(previews(3), "Appendix 8A", "ppDBText2");
    check(previews(4), "IR8A checking report", "ppDBText1");
    check(previews(5), "grand total", nullptr);
    check(previews(50), "Medisave report", nullptr);
    check(previews(99), "Form E", nullptr);
    check(previews(100), "remuneration report", nullptr);
}

TEST_F(EveryFormLayout, Appendix8bAndTheListingsPrintTheirTextsWholeAndApart) {
    {
        report::OutputGuard output;
        TFormRPT form(*conn, context, &feedback);
        form.BitBtn1->click();
        std::vector<report::RenderedReport> shown;
        for (const auto& request : output->requests)
            shown.push_back(request.rendered);
        check(shown, "Appendix 8B", "ppDBText5");
    }
    {
        // A share record entered twice: the error listing in place of the statement.
        const QString columns = QStringLiteral(
            "EMP_NO, \"YEAR\", GRPID, \"TYPE\", RCB_NO, COMPY_NAME, SHARE_TYPE, DATE_SOG, DATE_ESO, PRICE_SO, "
            "MKT_VAL_SOG, MKT_VAL_ESO, NUM_SHARE_ACQ, EESOP, CSOP, ERIS, GROSS_NQTE, GROSS_SOG, COMPANY_CODE");
        exec(QStringLiteral("INSERT INTO APPD8B (%1) SELECT %1 FROM APPD8B WHERE \"TYPE\" <> 'REM' AND "
                            "NUM_SHARE_ACQ <> 0 LIMIT 1")
                 .arg(columns));
        report::OutputGuard output;
        TFormRPT form(*conn, context, &feedback);
        form.BitBtn1->click();
        std::vector<report::RenderedReport> shown;
        for (const auto& request : output->requests)
            shown.push_back(request.rendered);
        check(shown, "Appendix 8B error listing", nullptr);
    }
    {
        report::OutputGuard output;
        TFormIRASCHECK checklist(*conn, context);
        const RunResult printed = checklist.PrintChecklist();
        ASSERT_TRUE(printed.IsOk()) << printed.Message.toStdString();
        std::vector<report::RenderedReport> shown;
        for (const auto& request : output->requests)
            shown.push_back(request.rendered);
        check(shown, "checklist", nullptr);
    }
    {
        std::vector<report::RenderedReport> shown;
        report::OutputGuard output;
        TQrFormMenu dialog(*conn, context, &feedback);
        PrepareFormMenu(dialog, 1);
        dialog.FormShow();
        dialog.btn1Click();
        for (const auto& request : output->requests)
            shown.push_back(request.rendered);
        check(shown, "residence value report", nullptr);
    }
}
