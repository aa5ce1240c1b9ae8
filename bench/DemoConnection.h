#pragma once
// The benchmarks' connection to the DEMO company of a demo data folder, as its administrator.
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Connection.h"

#include <cstdio>

inline bool ConnectDemo(db::Connection& conn, const QString& dataFolder)
{
    conn.setConnectPath(payroll::DemoCompanyWriter::connectPath(dataFolder, QStringLiteral("DEMO"), db::Kind::Dictionary));
    conn.setKind(db::Kind::Dictionary);
    conn.setUserName(QString::fromLatin1(db::AdminUser));
    conn.setPassword(payroll::demoPasswords().admin);
    if (conn.connect())
        return true;
    std::fprintf(stderr, "cannot connect: %s\n", qPrintable(conn.lastError()));
    return false;
}
