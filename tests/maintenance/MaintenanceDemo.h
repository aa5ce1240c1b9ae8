#pragma once
// The demo company brought to the program's schema level, as the logon leaves it (the editors read
// columns the upgrade adds, such as APPD8B.COMPANY_CODE).
#include "payroll/DemoCompanyWriter.h"
#include "platform/db/Admin.h"
#include "shell/SchemaUpgrade.h"
#include "support/RecordingRunFeedback.h"

#include <gtest/gtest.h>

namespace maintenance_demo {

inline void upgrade(db::Connection& conn)
{
    if (db::hasColumn(conn, QStringLiteral("APPD8B"), QStringLiteral("COMPANY_CODE")))
        return;
    RecordingRunFeedback feedback;
    ASSERT_TRUE(shell::UpgradeCompanyDatabase(conn, &feedback).complete);
    QString error;
    ASSERT_TRUE(payroll::completeDemoCastAfterUpgrade(conn, &error)) << error.toStdString();
}

} // namespace maintenance_demo
