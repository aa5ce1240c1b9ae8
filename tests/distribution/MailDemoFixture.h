#pragma once
// The demo company of each kind brought to the program's schema level (E_IRAS with SEND_DATE, the
// profile's upgrade columns with the demo's values), connected as the logon would, with every
// change of a test rolled back.
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoMail.h"
#include "platform/db/Admin.h"
#include "platform/db/Transaction.h"
#include "shell/SchemaUpgrade.h"
#include "shell/WorkingContext.h"
#include "support/DemoCompany.h"
#include "support/RecordingRunFeedback.h"

#include <memory>

namespace mail_demo {

template <class Options = testing_support::DefaultDemo>
class MailDemo : public testing_support::DemoCompanyTest<Options> {
protected:
    void SetUp() override
    {
        testing_support::DemoCompanyTest<Options>::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        const testing_support::DemoCompany& d = this->demo();
        conn = d.freeTables() ? d.connect() : d.connectAsAdmin();
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        if (upgrade() && !db::hasColumn(*conn, QStringLiteral("EMAILPROFILE"), QStringLiteral("PORT_NO"))) {
            RecordingRunFeedback feedback;
            ASSERT_TRUE(shell::UpgradeCompanyDatabase(*conn, feedback).complete);
            QString error;
            ASSERT_TRUE(payroll::completeDemoCastAfterUpgrade(*conn, &error)) << error.toStdString();
        }
        undo = std::make_unique<db::Transaction>(*conn);
        context.IncomeYear = QStringLiteral("2022");
        context.AssessmentYear = QStringLiteral("2023");
        context.UserId = QStringLiteral("MAILT");
        context.PeriodText = QStringLiteral("202212");
    }
    void TearDown() override
    {
        undo.reset();
        conn.reset();
        testing_support::DemoCompanyTest<Options>::TearDown();
    }
    virtual bool upgrade() const { return true; }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Transaction> undo;
    shell::WorkingContext context;
};

} // namespace mail_demo
