// The pay-history run over the demo company scaled to N employees (default 10,000; several N may be
// given): a whole year in landscape for the MASTER user, against a bare pass that reads every table
// the run reads for the range and inserts as many P_HIST1 rows through one prepared statement in one
// transaction. Bare pass and run by turns, the fastest of each counted; with several N, the sizes go by
// turns too, and a later size's run, bare pass and rows written are also printed over the first N's.
//   bench_payhistory [N ... | --quick] [--runs R] [FOLDER]
#include "BenchStages.h"
#include "BenchSupport.h"

#include "common/RunFeedback.h"
#include "distribution/DM_Report.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ConsoleUi.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>
#include <memory>
#include <vector>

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

// One size's company and its figures.
struct Size {
    bench::Company company;
    int staff = 0;
    int payRows = 0;
    int lines = 0;
    bench::Timing bare, measured;
    bench::StagePeak peak;
};

bool OpenSize(const bench::Arguments& arguments, int employees, Size& size)
{
    if (!size.company.OpenSize(arguments, employees))
        return false;
    db::Query count(size.company.conn());
    count.setSql(QStringLiteral("SELECT (SELECT COUNT(*) FROM EMPSERV WHERE USERID = 'MASTER'), "
                                "(SELECT COUNT(*) FROM P_HTRX WHERE PERIOD BETWEEN '202201' AND '202212')"));
    if (!count.open())
        return false;
    size.staff = count.value(0).toInt();
    size.payRows = count.value(1).toInt();
    size.company.context.PayHistoryKind = QStringLiteral("Pay-History-ByEmp");
    return true;
}

// One run of the year's lines; timed into `best` when given. The module's creation (which deletes
// the previous run's lines) is outside the timing.
bool RunLines(Size& size, bench::Timing* best)
{
    const PayHistoryOptions dialog = bench::YearOfPayHistory();
    SilentRunFeedback feedback;
    TDM_Report module(size.company.conn(), size.company.context, dialog, feedback);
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
    size.lines = result.Lines;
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
    std::vector<std::unique_ptr<Size>> sizes;
    for (int employees : arguments.sizes) {
        sizes.push_back(std::make_unique<Size>());
        // A first run warms the database cache for both and counts the rows to insert.
        if (!OpenSize(arguments, employees, *sizes.back()) || !RunLines(*sizes.back(), nullptr))
            return 1;
    }
    // The sizes go by turns as bare pass and run do, so that a change of the machine's load between
    // them does not count in their ratio.
    for (int i = 0; i < arguments.runs; ++i)
        for (const auto& size : sizes) {
            size->company.Use();
            if (!bench::TimeRun([&] { return BarePass(size->company.conn(), size->lines); }, size->bare, nullptr)
                || !size->peak([&] { return RunLines(*size, &size->measured); }))
                return 1;
        }
    for (const auto& size : sizes) {
        std::printf("employees %d, pay rows %d, rows written %d, runs %d (the fastest counts)\n", size->staff,
                    size->payRows, size->lines, arguments.runs);
        bench::PrintStage("ProcessHistoryFile", size->bare, size->measured, size->peak.Mb());
        const Size& first = *sizes.front();
        if (size != sizes.front())
            bench::PrintRatios(first.company, {{"cpu of the run", size->measured.cpu, first.measured.cpu},
                                               {"cpu of its floor", size->bare.cpu, first.bare.cpu},
                                               {"rows written", double(size->lines), double(first.lines)}});
    }
    return 0;
}
