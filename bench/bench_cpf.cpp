// The CPF recomputation over the demo company scaled to N employees: builds the company with
// kovra-demo (or reuses it, as bench/generation does), then times the current CPF module's opening
// (inputs read and every employee's year recomputed) against one bare pass over the year's YTDEMPL
// rows, each the fastest of five runs. Prints employees, pay rows, both times and their ratio, and
// the first recomputation's time (the one that finds no memory to reuse).
//   bench_cpf [N] [DATAFOLDER]
#include "CpuClock.h"
#include "DemoConnection.h"
#include "common/RunFeedback.h"
#include "engine/DataModuleCPFMAX.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/ui/ConsoleUi.h"
#include "shell/WorkingContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int Runs = 5;

} // namespace

int main(int argc, char** argv)
{
    // Headless: no screen, any message printed.
    QCoreApplication app(argc, argv);
    ui::install(std::make_unique<ui::ConsoleService>());
    const int employees = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath()
                                    : temporary.filePath(QStringLiteral("data"));
    QElapsedTimer clock;
    clock.start();
    if (employees <= 0 || !BuildScaledDemo(folder, employees))
        return 1;
    const double buildSeconds = clock.elapsed() / 1000.0;
    paths::setProgramFolder(folder + QStringLiteral("/program"));

    db::Connection conn(QStringLiteral("bench"));
    if (!ConnectDemo(conn, folder))
        return 1;
    db::Query rows(conn);
    rows.setSql(QStringLiteral("SELECT COUNT(*) FROM YTDEMPL"));
    rows.open();
    const int payRows = rows.value(0).toInt();

    // The bare pass: every YTDEMPL amount the recomputation reads, summed in one statement. Its
    // first run reads the pages into memory and is not counted, as the recomputation finds them there.
    rows.setSql(QStringLiteral("SELECT SUM(CPFOWWAGE) + SUM(CPFAWWAGE) + SUM(ACTUAL_AW_PAID) + SUM(EMPLOYEECPF) + "
                               "SUM(EMPLOYERCPF) FROM YTDEMPL WHERE PERIOD >= '202201' AND PERIOD <= '202212'"));
    rows.open();

    shell::WorkingContext context;
    context.IncomeYear = QStringLiteral("2022");
    context.UserId = QStringLiteral("MASTER");
    int computed = 0;
    int withVariance = 0;
    int listed = 0;
    QStringList lines;
    Timing first;
    const auto [bare, recomputation] = BestOfEach(
        Runs, [&] { return rows.open(); },
        [&] {
            ConsoleRunFeedback feedback;
            TDataModuleCPFMAX module(conn, context);
            const CpfMaxResult opened = module.DataModule2Create(feedback);
            if (!opened.IsOk()) {
                std::fprintf(stderr, "recomputation failed: %s\n", qPrintable(opened.Message));
                listed = -1;
                return false;
            }
            listed = opened.Employees;
            lines = opened.Lines;
            computed = withVariance = 0;
            for (const CpfMaxRow& row : module.wwQuery1()) {
                computed += row.figures ? 1 : 0;
                withVariance += row.figures && !(row.figures->empeeVariance + row.figures->EmperVariance).isZero();
            }
            return true;
        },
        &first);
    if (listed < 0)
        return 1;
    for (const QString& line : lines.mid(0, 5))
        std::printf("message: %s\n", qPrintable(line));
    std::printf("employees %d\npay rows %d\nemployees paid in the year %d\ncomputed %d\nmessage lines %d\n"
                "with variance %d\ndemo build seconds %.2f\nruns %d (the fastest counts)\nbare pass seconds %.3f\n"
                "recomputation seconds %.3f\nratio %.1f\nbare pass cpu seconds %.3f\nrecomputation cpu seconds %.3f\n"
                "cpu ratio %.1f\nfirst recomputation seconds %.3f (cpu %.3f, ratio %.1f)\n",
                employees, payRows, listed, computed, static_cast<int>(lines.size()), withVariance, buildSeconds, Runs,
                bare.wall, recomputation.wall, recomputation.wall / bare.wall, bare.cpu, recomputation.cpu,
                recomputation.cpu / bare.cpu, first.wall, first.cpu, first.cpu / bare.cpu);
    conn.disconnect();
    return 0;
}
