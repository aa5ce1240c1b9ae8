#pragma once
// The demo company of each kind (at the program's schema level unless the options say otherwise:
// E_IRAS with SEND_DATE, the profile's upgrade columns with the demo's values), connected as the
// logon would, with every change of a test rolled back.
#include "payroll/DemoMail.h"
#include "shell/WorkingContext.h"
#include "support/DemoCompany.h"

#include <memory>

namespace mail_demo {

template <class Options = testing_support::DefaultDemo>
class MailDemo : public testing_support::RolledBackDemoTest<Options> {
protected:
    void SetUp() override
    {
        testing_support::RolledBackDemoTest<Options>::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        context.IncomeYear = QStringLiteral("2022");
        context.UserId = QStringLiteral("MAILT");
        context.PeriodText = QStringLiteral("202212");
    }
    shell::WorkingContext context;
};

} // namespace mail_demo
