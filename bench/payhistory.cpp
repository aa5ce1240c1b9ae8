// The pay-history run over the demo company scaled to N employees (default 10,000; several N may be
// given): a whole year in landscape for the MASTER user, against a bare pass that reads every table
// the run reads for the range and inserts as many P_HIST1 rows through one prepared statement in one
// transaction. Prints employees, pay rows, rows written, both times and their ratio, and the ratio
// of each run to the first one's.
#include "common/RunFeedback.h"
#include "distribution/DM_Report.h"
#include "payroll/DemoBuilder.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Connection.h"
#include "platform/db/Db.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"
#include "platform/ui/ConsoleUi.h"
#include "shell/WorkingContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Figures {
    int employees = 0;
    int payRows = 0;
    int rowsWritten = 0;
    double bareSeconds = 0;
    double runSeconds = 0;
};

// Reads every column of every row of the statement; the number of values read.
qint64 ReadAll(QSqlDatabase database, const QString& sql)
{
    QSqlQuery q(database);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.bindValue(0, QStringLiteral("202201"));
    q.bindValue(1, QStringLiteral("202212"));
    if (!q.exec())
        return -1;
    qint64 values = 0;
    while (q.next()) {
        const int columns = q.record().count();
        for (int i = 0; i < columns; ++i)
            values += q.value(i).isValid() ? 1 : 0;
    }
    return values;
}

double BarePass(db::Connection& conn, int inserts)
{
    QElapsedTimer clock;
    clock.start();
    db::Transaction tx(conn);
    const QSqlDatabase database = conn.database();
    ReadAll(database, QStringLiteral("SELECT E.*, S.* FROM EMPLOYEE E JOIN EMPSERV S ON S.EMP_NO = E.EMP_NO "
                                     "WHERE S.USERID = 'MASTER' AND ? <= ?"));
    ReadAll(database, QStringLiteral("SELECT * FROM P_HTRX WHERE PERIOD >= ? AND PERIOD <= ?"));
    ReadAll(database, QStringLiteral("SELECT * FROM YTDEMPL WHERE PERIOD >= ? AND PERIOD <= ?"));
    ReadAll(database, QStringLiteral("SELECT * FROM EMPMISC WHERE ? <= ?"));
    QSqlQuery insert(database);
    QStringList columns = {"USERID", "EMPCODE", "ID", "ALW_CODE", "ALW_DESC", "DESC01"};
    for (int m = 1; m <= 12; ++m)
        columns << QStringLiteral("YTD%1").arg(m, 2, 10, QLatin1Char('0'));
    columns << QStringLiteral("DEC");
    insert.prepare(QStringLiteral("INSERT INTO P_HIST1 (\"%1\") VALUES (%2)")
                       .arg(columns.join(QStringLiteral("\",\"")), QStringList(columns.size(), QStringLiteral("?")).join(',')));
    for (int i = 0; i < inserts; ++i) {
        int c = 0;
        insert.bindValue(c++, QStringLiteral("BARE"));
        insert.bindValue(c++, QStringLiteral("E%1").arg(i / 15, 5, 10, QLatin1Char('0')));
        insert.bindValue(c++, QStringLiteral("1"));
        insert.bindValue(c++, QStringLiteral("z%1").arg(i % 15));
        insert.bindValue(c++, QStringLiteral("Line text"));
        insert.bindValue(c++, QVariant());
        for (int m = 1; m <= 12; ++m)
            insert.bindValue(c++, 1000.0 + m);
        insert.bindValue(c++, 12078.0);
        insert.exec();
    }
    tx.rollback();
    return clock.elapsed() / 1000.0;
}

bool Measure(int employees, Figures& out)
{
    QTemporaryDir dir;
    paths::setProgramFolder(dir.filePath(QStringLiteral("program")));
    payroll::DemoOptions options;
    options.employees = employees;
    QString error;
    if (!payroll::buildDemo(dir.filePath(QStringLiteral("data")), options, nullptr, &error)) {
        std::fprintf(stderr, "demo build failed: %s\n", qPrintable(error));
        return false;
    }
    db::Connection conn(QStringLiteral("bench-%1").arg(employees));
    conn.setConnectPath(payroll::DemoCompanyWriter::connectPath(dir.filePath(QStringLiteral("data")),
                                                                QStringLiteral("DEMO"), db::Kind::Dictionary));
    conn.setKind(db::Kind::Dictionary);
    conn.setUserName(QString::fromLatin1(db::AdminUser));
    conn.setPassword(payroll::demoPasswords().admin);
    if (!conn.connect()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(conn.lastError()));
        return false;
    }
    db::Query count(conn);
    count.setSql(QStringLiteral("SELECT (SELECT COUNT(*) FROM EMPSERV WHERE USERID = 'MASTER'), "
                                "(SELECT COUNT(*) FROM P_HTRX WHERE PERIOD BETWEEN '202201' AND '202212')"));
    count.open();
    out.employees = count.value(0).toInt();
    out.payRows = count.value(1).toInt();

    shell::WorkingContext context;
    context.IncomeYear = QStringLiteral("2022");
    context.AssessmentYear = QStringLiteral("2023");
    context.UserId = QStringLiteral("MASTER");
    context.QueryName = QStringLiteral("ALL");
    context.PayHistoryKind = QStringLiteral("Pay-History-ByEmp");
    PayHistoryOptions dialog;
    dialog.FromPeriod = QStringLiteral("202201");
    dialog.ToPeriod = QStringLiteral("202212");
    dialog.FromEmployee = QStringLiteral("0");
    dialog.ToEmployee = QStringLiteral("ZZZZZZZZ");
    const auto run = [&](double* seconds) {
        QElapsedTimer clock;
        clock.start();
        SilentRunFeedback feedback;
        TDM_Report module(conn, context, dialog, feedback);
        const RunResult created = module.DM_ReportCreate();
        if (!created.IsOk()) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(created.Message));
            return false;
        }
        const PayHistoryResult result = module.ProcessHistoryFile();
        if (!result.IsOk()) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(result.Message));
            return false;
        }
        out.rowsWritten = result.Lines;
        if (seconds)
            *seconds = clock.elapsed() / 1000.0;
        return true;
    };
    // A first run warms the database cache for both timings and counts the rows to insert.
    if (!run(nullptr))
        return false;
    out.bareSeconds = BarePass(conn, out.rowsWritten);
    if (!run(&out.runSeconds))
        return false;
    conn.disconnect();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ui::install(std::make_unique<ui::ConsoleService>());
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes << 10000;
    double firstSeconds = 0;
    for (int n : sizes) {
        Figures f;
        if (!Measure(n, f))
            return 1;
        if (firstSeconds == 0)
            firstSeconds = f.runSeconds;
        std::printf("employees %d\npay rows %d\nrows written %d\nbare pass seconds %.3f\n"
                    "ProcessHistoryFile seconds %.3f\nratio to bare pass %.2f\nratio to first run %.2f\n\n",
                    f.employees, f.payRows, f.rowsWritten, f.bareSeconds, f.runSeconds,
                    f.runSeconds / f.bareSeconds, f.runSeconds / firstSeconds);
    }
    return 0;
}
