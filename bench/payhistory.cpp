// The pay-history run over the demo company scaled to N employees (default 10,000; several N may be
// given): a whole year in landscape for the MASTER user, against a bare pass that reads every table
// the run reads for the range and inserts as many P_HIST1 rows through one prepared statement in one
// transaction. Prints employees, pay rows, rows written, both times and their ratio, and the ratio
// of each run to the first one's. Each time is the best of three, in wall-clock and in processor
// seconds: on a shared machine the processor time is the steadier figure.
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
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

struct Seconds {
    double wall = 1e9;
    double cpu = 1e9;
};

struct Figures {
    int employees = 0;
    int payRows = 0;
    int rowsWritten = 0;
    Seconds bare;
    Seconds run;
};

// Times `work` and keeps the better figures in `best`.
template <class Work>
bool Time(Seconds& best, Work work)
{
    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpu = std::clock();
    if (!work())
        return false;
    best.cpu = std::min(best.cpu, double(std::clock() - cpu) / CLOCKS_PER_SEC);
    best.wall = std::min(best.wall, clock.elapsed() / 1000.0);
    return true;
}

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

bool BarePass(db::Connection& conn, int inserts)
{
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
    return true;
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
    // The module's creation (which deletes the previous run's lines) is outside the timing.
    const auto run = [&](Seconds* seconds) {
        SilentRunFeedback feedback;
        TDM_Report module(conn, context, dialog, feedback);
        const RunResult created = module.DM_ReportCreate();
        if (!created.IsOk()) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(created.Message));
            return false;
        }
        PayHistoryResult result;
        const auto process = [&] {
            result = module.ProcessHistoryFile();
            return result.IsOk();
        };
        if (!(seconds ? Time(*seconds, process) : process())) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(result.Message));
            return false;
        }
        out.rowsWritten = result.Lines;
        return true;
    };
    // A first run warms the database cache for both timings and counts the rows to insert.
    if (!run(nullptr))
        return false;
    for (int round = 0; round < 3; ++round) {
        if (!Time(out.bare, [&] { return BarePass(conn, out.rowsWritten); }) || !run(&out.run))
            return false;
    }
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
    Seconds first;
    for (int n : sizes) {
        Figures f;
        if (!Measure(n, f))
            return 1;
        if (n == sizes.front())
            first = f.run;
        std::printf("employees %d\npay rows %d\nrows written %d\n", f.employees, f.payRows, f.rowsWritten);
        std::printf("bare pass seconds %.3f (processor %.3f)\n", f.bare.wall, f.bare.cpu);
        std::printf("ProcessHistoryFile seconds %.3f (processor %.3f)\n", f.run.wall, f.run.cpu);
        std::printf("ratio to bare pass %.2f (processor %.2f)\n", f.run.wall / f.bare.wall, f.run.cpu / f.bare.cpu);
        std::printf("ratio to first run %.2f (processor %.2f)\n\n", f.run.wall / first.wall, f.run.cpu / first.cpu);
    }
    return 0;
}
