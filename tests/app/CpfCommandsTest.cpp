// The main window's "MOSQ Setup" and "CPF Excess/Short" commands over the demo company: the first
// opens the MOSQ grid modally on the company connection, the second previews the variance report
// with its button disabled while it runs.
#include "engine/DataModuleCPFMAX.h"
#include "engine/ui/FormMOSQ.h"
#include "engine/ui/FormVariance.h"
#include "engine/ui/MosqGridModel.h"
#include "engine/MosqSplitRebuild.h"
#include "payroll/DemoBuilder.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Query.h"
#include "platform/report/RecordingOutput.h"
#include "shell/Connections.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedUiGuard;

// Records whether the command's button was enabled while the report was on the screen.
class ProbeOutput : public report::RecordingOutput {
public:
    std::function<void()> during;
    void preview(report::Layout& layout) override
    {
        if (during)
            during();
        RecordingOutput::preview(layout);
    }
};

class CpfCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(payroll::buildDemo(env.path() + "/data", {}, nullptr, &error)) << error.toStdString();
        db::Connection& company = AdsConnection1();
        company.setConnectPath(payroll::DemoCompanyWriter::connectPath(env.path() + "/data", QStringLiteral("DEMO"),
                                                                       db::Kind::Dictionary));
        company.setKind(db::Kind::Dictionary);
        company.setUserName(QString::fromLatin1(db::AdminUser));
        company.setPassword(payroll::demoPasswords().admin);
        ASSERT_TRUE(company.connect()) << company.lastError().toStdString();
        window = std::make_unique<TFormMain>(company);
        window->Context.UserId = QStringLiteral("MASTER");
    }
    void TearDown() override
    {
        window.reset();
        AdsConnection1().disconnect();
    }

    testing_support::TestEnvironment env;
    ScriptedUiGuard ui;
    std::unique_ptr<TFormMain> window;
};

} // namespace

TEST_F(CpfCommands, MosqSetupShowsTheYearsSplitModallyAndFreesTheForm)
{
    SilentRunFeedback feedback;
    const RunResult rebuilt = GenerateMosqSplit(AdsConnection1(), window->Context, feedback);
    ASSERT_TRUE(rebuilt.IsOk()) << rebuilt.Message.toStdString();
    db::Query count(AdsConnection1());
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM CONTR_FUND WHERE YEAR = '2022'"));
    ASSERT_TRUE(count.open());
    const int rows = count.value(0).toInt();
    ASSERT_GT(rows, 0);

    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormMOSQ*>(&d);
        EXPECT_NE(form, nullptr);
        if (form) {
            shown = true;
            EXPECT_EQ(FormMOSQ, form);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("FUND CONTRIBUTION - ADJUST MOSQ"));
            EXPECT_EQ(form->model().rowCount(), rows);
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(window->commands().execute(QStringLiteral("MOSQ Setup")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormMOSQ, nullptr);
    EXPECT_FALSE(ui->sawText(TMainCommands::notAvailableText(QStringLiteral("MOSQ Setup"))));
}

TEST_F(CpfCommands, CpfExcessShortPreviewsTheReportWithItsButtonDisabledMeanwhile)
{
    auto probe = std::make_unique<ProbeOutput>();
    ProbeOutput* output = probe.get();
    std::unique_ptr<report::Output> previous = report::installOutput(std::move(probe));
    QPushButton* button = window->commands().button(QStringLiteral("CPF Excess/Short"));
    ASSERT_NE(button, nullptr);
    bool enabledDuringRun = true;
    bool moduleLiveDuringRun = false;
    output->during = [&] {
        enabledDuringRun = button->isEnabled();
        moduleLiveDuringRun = DataModuleCPFMAX != nullptr;
    };

    EXPECT_TRUE(window->commands().execute(QStringLiteral("CPF Excess/Short")));
    const int previews = output->count(report::RecordingOutput::Kind::Preview);
    const QString caption = previews ? output->last(report::RecordingOutput::Kind::Preview)->caption : QString();
    report::installOutput(std::move(previous));

    EXPECT_EQ(previews, 1);
    EXPECT_EQ(caption, QStringLiteral("CPF Variance Report"));
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(moduleLiveDuringRun);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(DataModuleCPFMAX, nullptr);
    EXPECT_EQ(FormVariance, nullptr);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}
