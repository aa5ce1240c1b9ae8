// The pay-history run over the demo company scaled to N employees (default 10,000; several N may be
// given): a whole year in landscape for the MASTER user, against a bare pass that reads every table
// the run reads for the range and inserts as many P_HIST1 rows through one prepared statement in one
// transaction. Bare pass and run by turns, the fastest of each counted; with several N, each run's
// CPU time is also printed as a ratio to the first N's.
//   bench_payhistory [N ... | --quick] [--runs R] [FOLDER]
#include "BenchSupport.h"

#include "common/RunFeedback.h"
#include "distribution/DM_Report.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ConsoleUi.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

namespace {

bool BarePass(db::Connection& conn, int inserts)
{
    db::Transaction tx(conn);
    const QSqlDatabase database = conn.database();
    for (const char* sql : {"SELECT E.*, S.* FROM EMPLOYEE E JOIN EMPSERV S ON S.EMP_NO = E.EMP_NO WHERE S.USERID = 'MASTER'",
                            "SELECT * FROM P_HTRX WHERE PERIOD >= '202201' AND PERIOD <= '202212'",
                            "SELECT * FROM YTDEMPL WHERE PERIOD >= '202201' AND PERIOD <= '202212'",
                            "SELECT * FROM EMPMISC"})
        if (bench::ReadAll(conn, QString::fromLatin1(sql)) < 0)
            return false;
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ui::install(std::make_unique<ui::ConsoleService>());
    const bench::Arguments arguments = bench::ParseArguments(argc, argv);
    if (!arguments.ok)
        return 2;
    bench::PrintMachine();
    double firstCpu = 0;
    for (int employees : arguments.sizes) {
        bench::Arguments one = arguments;
        one.employees = employees;
        if (arguments.sizes.size() > 1 && !arguments.folder.isEmpty())
            one.folder = arguments.folder + QStringLiteral("/n%1").arg(employees);
        bench::Company company;
        if (!company.Open(one, QStringLiteral("bench-%1").arg(employees)))
            return 1;
        db::Connection& conn = company.conn();
        db::Query count(conn);
        count.setSql(QStringLiteral("SELECT (SELECT COUNT(*) FROM EMPSERV WHERE USERID = 'MASTER'), "
                                    "(SELECT COUNT(*) FROM P_HTRX WHERE PERIOD BETWEEN '202201' AND '202212')"));
        if (!count.open())
            return 1;
        company.context.PayHistoryKind = QStringLiteral("Pay-History-ByEmp");
        PayHistoryOptions dialog;
        dialog.FromPeriod = QStringLiteral("202201");
        dialog.ToPeriod = QStringLiteral("202212");
        dialog.FromEmployee = QStringLiteral("0");
        dialog.ToEmployee = QStringLiteral("ZZZZZZZZ");
        int lines = 0;
        // The module's creation (which deletes the previous run's lines) is outside the timing.
        const auto run = [&](bench::Timing* best) {
            SilentRunFeedback feedback;
            TDM_Report module(conn, company.context, dialog, feedback);
            const RunResult created = module.DM_ReportCreate();
            PayHistoryResult result;
            const auto process = [&] {
                result = module.ProcessHistoryFile();
                return result.IsOk();
            };
            if (!created.IsOk() || !(best ? bench::TimeRun(process, *best, nullptr) : process())) {
                std::fprintf(stderr, "run failed: %s %s\n", qPrintable(created.Message), qPrintable(result.Message));
                return false;
            }
            lines = result.Lines;
            return true;
        };
        // A first run warms the database cache for both and counts the rows to insert.
        bench::ResetPeakMemory();
        if (!run(nullptr))
            return 1;
        bench::Timing bare, measured;
        for (int i = 0; i < arguments.runs; ++i)
            if (!bench::TimeRun([&] { return BarePass(conn, lines); }, bare, nullptr) || !run(&measured))
                return 1;
        if (firstCpu == 0)
            firstCpu = measured.cpu;
        std::printf("employees %d, pay rows %d, rows written %d, runs %d (the fastest counts)\n", count.value(0).toInt(),
                    count.value(1).toInt(), lines, arguments.runs);
        bench::PrintStage("ProcessHistoryFile", bare, measured, bench::PeakMemoryMb());
        std::printf("cpu ratio to the first N %.2f\n", measured.cpu / firstCpu);
    }
    return 0;
}
