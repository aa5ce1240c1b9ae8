// Period Initialize over a demo company scaled to 10,000 employees: builds the company in a
// temporary folder, then times the whole year's run. Prints employees, steps, rows written and
// seconds.
#include "common/RunFeedback.h"
#include "payroll/DemoBuilder.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/ui/ConsoleUi.h"
#include "setup/PeriodInitialize.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

qint64 totalChanges(db::Connection& conn)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT total_changes()"));
    return q.open() ? q.value(0).toLongLong() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ui::install(std::make_unique<ui::ConsoleService>());
    const int employees = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;

    QTemporaryDir dir;
    paths::setProgramFolder(dir.filePath(QStringLiteral("program")));
    payroll::DemoOptions options;
    options.employees = employees;
    QString error;
    if (!payroll::buildDemo(dir.filePath(QStringLiteral("data")), options, nullptr, &error)) {
        std::fprintf(stderr, "demo build failed: %s\n", qPrintable(error));
        return 1;
    }
    db::Connection conn(QStringLiteral("bench"));
    conn.setConnectPath(payroll::DemoCompanyWriter::connectPath(dir.filePath(QStringLiteral("data")),
                                                                QStringLiteral("DEMO"), db::Kind::Dictionary));
    conn.setKind(db::Kind::Dictionary);
    conn.setUserName(QString::fromLatin1(db::AdminUser));
    conn.setPassword(payroll::demoPasswords().admin);
    if (!conn.connect()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(conn.lastError()));
        return 1;
    }
    shell::WorkingContext context;
    context.IncomeYear = QStringLiteral("2022");
    context.UserId = QStringLiteral("MASTER");
    db::Query coReg(conn);
    coReg.setSql(QStringLiteral("SELECT CO_REG FROM IR8APARA WHERE YEAR = '2022' ORDER BY CO_REG LIMIT 1"));
    if (coReg.open() && !coReg.eof())
        context.CoReg = coReg.asString(QStringLiteral("CO_REG"));

    // The first run writes what differs from the payroll's figures; the second finds nothing to write.
    for (const char* label : {"first", "second"}) {
        SilentRunFeedback feedback;
        const qint64 before = totalChanges(conn);
        QElapsedTimer clock;
        clock.start();
        const setup::PeriodInitializeResult result = setup::RunPeriodInitialize(conn, context, {}, feedback);
        const double seconds = clock.elapsed() / 1000.0;
        if (!result.IsOk()) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(result.Message));
            return 1;
        }
        std::printf("%s run: employees %d, steps %d, rows written %lld, seconds %.2f\n", label, result.Employees,
                    result.Steps, static_cast<long long>(totalChanges(conn) - before), seconds);
    }
    return 0;
}
