#pragma once
// The demo company of each kind (at the program's schema level unless the options say otherwise:
// E_IRAS with SEND_DATE, the profile's upgrade columns with the demo's values), connected as the
// logon would, with every change of a test rolled back.
#include "payroll/DemoMail.h"
#include "platform/db/Transaction.h"
#include "shell/WorkingContext.h"
#include "support/DemoCompany.h"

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
        undo = std::make_unique<db::Transaction>(*conn);
        context.IncomeYear = QStringLiteral("2022");
        context.UserId = QStringLiteral("MAILT");
        context.PeriodText = QStringLiteral("202212");
    }
    void TearDown() override
    {
        undo.reset();
        conn.reset();
        testing_support::DemoCompanyTest<Options>::TearDown();
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Transaction> undo;
    shell::WorkingContext context;
};

} // namespace mail_demo
