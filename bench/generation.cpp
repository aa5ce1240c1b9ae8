// The generation run over the demo company scaled to N employees, against one bare aggregate pass
// over the year's pay rows of the tables the run reads, each the fastest of three runs.
//   generation [N] [DATAFOLDER]
// N defaults to 10,000. The company is built with kovra-demo into DATAFOLDER (or a temporary
// folder) and reused on a later call with the same folder and N.
#include "CpuClock.h"
#include "DemoConnection.h"
#include "common/RunFeedback.h"
#include "engine/Generation.h"
#include "engine/GenerationModules.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/ui/ConsoleUi.h"
#include "shell/WorkingContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <limits>
#include <sys/resource.h>

namespace {

QString scalar(db::Connection& conn, const QString& sql)
{
    db::Query q(conn);
    q.setSql(sql);
    q.bind(QStringLiteral("PERIOD1"), QStringLiteral("202201"));
    q.bind(QStringLiteral("PERIOD2"), QStringLiteral("202212"));
    if (!q.open())
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError()));
    return q.value(0).toString();
}

constexpr int Runs = 3;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ui::install(std::make_unique<ui::ConsoleService>());
    const int employees = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath()
                                    : temporary.filePath(QStringLiteral("data"));
    if (employees <= 0 || !BuildScaledDemo(folder, employees))
        return 1;
    paths::setProgramFolder(folder + QStringLiteral("/program"));

    db::Connection conn(QStringLiteral("bench"));
    if (!ConnectDemo(conn, folder))
        return 1;

    const QString inYear = QStringLiteral(" WHERE PERIOD >= :PERIOD1 AND PERIOD <= :PERIOD2");
    const QString payRows = scalar(
        conn, QStringLiteral("SELECT (SELECT COUNT(*) FROM P_HTRX%1) + (SELECT COUNT(*) FROM YTDEMPL%1) + "
                             "(SELECT COUNT(*) FROM P_DTRXAW%1) + (SELECT COUNT(*) FROM P_DTRXOT%1) + "
                             "(SELECT COUNT(*) FROM P_DTRXSF%1) + (SELECT COUNT(*) FROM P_DTRXRD%1)")
                  .arg(inYear));

    // Every amount the run sums, each table read once; timed on its second run, when the pages are
    // in memory as they are for the generation.
    const QString bareSql = QStringLiteral("SELECT (SELECT SUM(BASIC) + SUM(TOTAL_NPL) + SUM(CPFEMPEE) FROM P_HTRX%1), "
                                      "(SELECT SUM(NSPDAILY) + SUM(NSPRATE) + SUM(CPFOWWAGE) + SUM(EMPLOYEECPF) FROM "
                                      "YTDEMPL%1), (SELECT SUM(AMOUNT) FROM P_DTRXAW%1), (SELECT SUM(OTAMT) FROM "
                                      "P_DTRXOT%1), (SELECT SUM(SHIFTAMT) FROM P_DTRXSF%1), (SELECT SUM(AMOUNT) FROM "
                                      "P_DTRXRD%1)")
                           .arg(inYear);
    (void)scalar(conn, bareSql);

    shell::WorkingContext context;
    context.IncomeYear = QStringLiteral("2022");
    context.UserId = QStringLiteral("MASTER");
    context.CoReg = scalar(conn, QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'"));

    SilentRunFeedback feedback;
    GenerationOptions options;
    options.Batch = QStringLiteral("O");
    // Each run replaces the user's records of the one before, so every run does the same work.
    GenerationResult result;
    double created = std::numeric_limits<double>::max();
    Timing first;
    const auto [bare, run] = BestOfEach(
        Runs,
        [&] {
            (void)scalar(conn, bareSql);
            return true;
        },
        [&] {
            QElapsedTimer clock;
            clock.start();
            GenerationModules modules(conn, context, feedback);
            created = std::min(created, clock.nsecsElapsed() / 1e9);
            result = RunGeneration(modules, options, feedback);
            return result.IsOk();
        },
        &first);
    if (!result.IsOk()) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(result.Message));
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("employees %d\npay rows %s\nruns %d (the fastest counts)\nbare pass seconds %.3f\n"
                "generation seconds %.3f\nratio %.1f\nof which modules seconds %.3f\nrecords %d\npeak memory MB %.0f\n"
                "bare pass cpu seconds %.3f\ngeneration cpu seconds %.3f\ncpu ratio %.1f\n"
                "first generation seconds %.3f (cpu %.3f, ratio %.1f)\n",
                employees, qPrintable(payRows), Runs, bare.wall, run.wall, run.wall / bare.wall, created,
                result.OriginalCount, usage.ru_maxrss / 1024.0, bare.cpu, run.cpu, run.cpu / bare.cpu, first.wall,
                first.cpu, first.cpu / bare.cpu);
    return 0;
}
