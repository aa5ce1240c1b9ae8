#pragma once
// The benchmarks' connection to the DEMO company of a demo data folder, as its administrator.
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

inline bool ConnectDemoAt(db::Connection& conn, const QString& connectPath)
{
    conn.setConnectPath(connectPath);
    conn.setKind(db::Kind::Dictionary);
    conn.setUserName(QString::fromLatin1(db::AdminUser));
    conn.setPassword(payroll::demoPasswords().admin);
    if (conn.connect())
        return true;
    std::fprintf(stderr, "cannot connect: %s\n", qPrintable(conn.lastError()));
    return false;
}

inline bool ConnectDemo(db::Connection& conn, const QString& dataFolder)
{
    return ConnectDemoAt(conn, payroll::DemoCompanyWriter::connectPath(dataFolder, QStringLiteral("DEMO"), db::Kind::Dictionary));
}

// The demo data folder with DEMO scaled to `employees` staff, built with kovra-demo beside the
// benchmark and reused when the folder already holds that size.
inline bool BuildScaledDemo(const QString& folder, int employees)
{
    const QString marker = folder + QStringLiteral("/bench-employees");
    QFile built(marker);
    if (built.open(QIODevice::ReadOnly) && built.readAll().trimmed().toInt() == employees)
        return true;
    built.close();
    QDir(folder).removeRecursively();
    QProcess demo;
    demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    demo.setStandardOutputFile(QProcess::nullDevice());
    demo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kovra-demo"),
               {folder, QStringLiteral("--employees"), QString::number(employees), QStringLiteral("--program-folder"),
                folder + QStringLiteral("/program")});
    if (!demo.waitForFinished(-1) || demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0) {
        std::fprintf(stderr, "kovra-demo failed\n");
        return false;
    }
    built.setFileName(marker);
    return built.open(QIODevice::WriteOnly) && built.write(QByteArray::number(employees)) > 0;
}
