// The pay-history run over the demo company scaled to N employees (default 10,000; several N may be
// given): a whole year in landscape for the MASTER user, against a bare pass that reads every table
// the run reads for the range and inserts as many P_HIST1 rows through one prepared statement in one
// transaction. The run also goes through the feedback its window gives it: "Pay History Report By
// Employee" hands its dialog's run the shell's progress window and message list (offscreen here; the
// lines run shows no list and asks nothing). Bare pass, run and the run through the window by turns,
// the fastest of each counted; the run through the window must write as many rows for as many
// employees as the silent one. With several N, the sizes go by turns too, and a later size's run, bare
// pass and rows written are also printed over the first N's.
//   bench_payhistory [N ... | --quick] [--runs R] [FOLDER]
#include "BenchStages.h"
#include "BenchSupport.h"

#include "common/RunFeedback.h"
#include "distribution/DM_Report.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QApplication>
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
    int employees = 0;  // with lines
    bench::Timing bare, measured, windows;
    bench::StagePeak peak, windowPeak;
    int listsClosed = 0;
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

// One run of the year's lines with `feedback`; timed into `best` when given. The module's creation
// (which deletes the previous run's lines) is outside the timing. False (printed) when it failed.
bool RunLines(Size& size, RunFeedback& feedback, bench::Timing* best, PayHistoryResult& result)
{
    TDM_Report module(size.company.conn(), size.company.context, bench::YearOfPayHistory(), feedback);
    const RunResult created = module.DM_ReportCreate();
    const auto process = [&] {
        result = module.ProcessHistoryFile();
        return result.IsOk();
    };
    if (!created.IsOk() || !(best ? bench::TimeRun(process, *best, nullptr) : process())) {
        std::fprintf(stderr, "run failed: %s %s\n", qPrintable(created.Message), qPrintable(result.Message));
        return false;
    }
    return true;
}

bool RunSilent(Size& size, bench::Timing* best)
{
    SilentRunFeedback feedback;
    PayHistoryResult result;
    if (!RunLines(size, feedback, best, result))
        return false;
    size.lines = result.Lines;
    size.employees = result.Employees;
    return true;
}

// As the dialog runs it; false (printed) when it wrote other counts than the silent run.
bool RunThroughWindow(Size& size)
{
    bench::RunWindows shown;
    ShellRunFeedback feedback;
    PayHistoryResult result;
    if (!RunLines(size, feedback, &size.windows, result))
        return false;
    size.listsClosed = shown.ListsClosed();
    if (result.Lines == size.lines && result.Employees == size.employees)
        return true;
    std::fprintf(stderr, "through its window: %d rows for %d employees; silent: %d rows for %d employees\n", result.Lines,
                 result.Employees, size.lines, size.employees);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Headless();
    QApplication app(argc, argv);
    bench::InstallBenchUi();
    const bench::Arguments arguments = bench::ParseArguments(argc, argv);
    if (!arguments.ok)
        return 2;
    bench::PrintMachine();
    std::vector<std::unique_ptr<Size>> sizes;
    for (int employees : arguments.sizes) {
        sizes.push_back(std::make_unique<Size>());
        // A first run warms the database cache for both and counts the rows to insert.
        if (!OpenSize(arguments, employees, *sizes.back()) || !RunSilent(*sizes.back(), nullptr))
            return 1;
    }
    // The sizes go by turns as bare pass and run do, so that a change of the machine's load between
    // them does not count in their ratio.
    for (int i = 0; i < arguments.runs; ++i)
        for (const auto& size : sizes) {
            size->company.Use();
            if (!bench::TimeRun([&] { return BarePass(size->company.conn(), size->lines); }, size->bare, nullptr)
                || !size->peak([&] { return RunSilent(*size, &size->measured); })
                || !size->windowPeak([&] { return RunThroughWindow(*size); }))
                return 1;
        }
    for (const auto& size : sizes) {
        std::printf("employees %d, pay rows %d, rows written %d, runs %d (the fastest counts)\n", size->staff,
                    size->payRows, size->lines, arguments.runs);
        bench::PrintStage("ProcessHistoryFile", size->bare, size->measured, size->peak.Mb());
        bench::PrintThroughWindows("  through its window", size->measured, size->windows, size->windowPeak.Mb());
        std::printf("    message lists closed by the officer %d\n", size->listsClosed);
        const Size& first = *sizes.front();
        if (size != sizes.front())
            bench::PrintRatios(first.company, {{"cpu of the run", size->measured.cpu, first.measured.cpu},
                                               {"cpu of its floor", size->bare.cpu, first.bare.cpu},
                                               {"rows written", double(size->lines), double(first.lines)}});
    }
    return 0;
}
