// The CPF recomputation over the demo company scaled to N employees: builds the company with
// kovra-demo (or reuses it, as bench/generation does), then times the current CPF module's opening
// (inputs read and every employee's year recomputed) against one bare pass over the year's YTDEMPL
// rows. Prints employees, pay rows, both times and their ratio.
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
#include <QTemporaryDir>
#include <cstdio>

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

    // The bare pass: every YTDEMPL amount the recomputation reads, summed in one statement; timed on
    // its second run, when the pages are in memory as they are for the recomputation.
    rows.setSql(QStringLiteral("SELECT SUM(CPFOWWAGE) + SUM(CPFAWWAGE) + SUM(ACTUAL_AW_PAID) + SUM(EMPLOYEECPF) + "
                               "SUM(EMPLOYERCPF) FROM YTDEMPL WHERE PERIOD >= '202201' AND PERIOD <= '202212'"));
    rows.open();
    double cpu = CpuSeconds();
    clock.restart();
    rows.open();
    const double bare = clock.nsecsElapsed() / 1e9;
    const double bareCpu = CpuSeconds() - cpu;

    shell::WorkingContext context;
    context.IncomeYear = QStringLiteral("2022");
    context.UserId = QStringLiteral("MASTER");
    cpu = CpuSeconds();
    clock.restart();
    int computed = 0;
    int withVariance = 0;
    int listed = 0;
    int messages = 0;
    {
        ConsoleRunFeedback feedback;
        TDataModuleCPFMAX module(conn, context);
        const CpfMaxResult opened = module.DataModule2Create(feedback);
        if (!opened.IsOk()) {
            std::fprintf(stderr, "recomputation failed: %s\n", qPrintable(opened.Message));
            return 1;
        }
        listed = opened.Employees;
        messages = static_cast<int>(opened.Lines.size());
        for (const QString& line : opened.Lines.mid(0, 5))
            std::printf("message: %s\n", qPrintable(line));
        for (const CpfMaxRow& row : module.wwQuery1()) {
            computed += row.figures ? 1 : 0;
            withVariance += row.figures && !(row.figures->empeeVariance + row.figures->EmperVariance).isZero();
        }
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double secondsCpu = CpuSeconds() - cpu;
    std::printf("employees %d\npay rows %d\nemployees paid in the year %d\ncomputed %d\nmessage lines %d\n"
                "with variance %d\ndemo build seconds %.2f\nbare pass seconds %.3f\nrecomputation seconds %.3f\n"
                "ratio %.1f\nbare pass cpu seconds %.3f\nrecomputation cpu seconds %.3f\ncpu ratio %.1f\n",
                employees, payRows, listed, computed, messages, withVariance, buildSeconds, bare, seconds,
                seconds / bare, bareCpu, secondsCpu, secondsCpu / bareCpu);
    conn.disconnect();
    return 0;
}
