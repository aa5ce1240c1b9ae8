// The gateway files' writing over the demo company scaled to 4,000 and 8,000 employees: one
// generation each, then the employees' load and the writers alone timed, best of three. The writing
// should grow with the employees: 8,000 take at most 2.2 times as long as 4,000.
//   gateway_files [DATAFOLDER]
// The companies are built with kovra-demo under DATAFOLDER (or a temporary folder) and reused.
#include "DemoConnection.h"
#include "common/RunFeedback.h"
#include "engine/Generation.h"
#include "engine/GenerationModules.h"
#include "gateway/GenerateCrimsonLogicFiles.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/ui/ConsoleUi.h"
#include "shell/WorkingContext.h"
#include "submission/DataModule4.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/SubmissionEmployee.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace {

// main has Measure time the same work at two company sizes, then turns the two times into one
// growth ratio and an exit code. Measure prepares the demo data, connects, runs the generation
// once and then makes three passes that load the employees and write the files. Each pass fills a
// Figures of its own, and the fastest is returned. An empty optional means that a step failed, and
// it ends the whole run with code 1.
struct Figures {
    int employees = 0;
    qint64 lines = 0;
    int logged = 0;
    double seconds = 0;
};

// The generation runs on each call, even over a reused folder, so that the passes do not rely on
// records left by an earlier run.
std::optional<Figures> Measure(const QString& folder, int employees)
{
    if (!BuildScaledDemo(folder, employees))
        return std::nullopt;
    paths::setProgramFolder(folder + QStringLiteral("/program"));
    db::Connection conn(QStringLiteral("bench-%1").arg(employees));
    if (!ConnectDemo(conn, folder))
        return std::nullopt;

    shell::WorkingContext context;
    context.IncomeYear = QStringLiteral("2022");
    context.UserId = QStringLiteral("MASTER");
    db::Query reg(conn);
    reg.setSql(QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'"));
    if (!reg.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(reg.lastError()));
        return std::nullopt;
    }
    context.CoReg = reg.value(0).toString();

    SilentRunFeedback feedback;
    {
        // The inner block destroys the modules before the first timed pass.
        GenerationModules modules(conn, context, feedback);
        GenerationOptions generation;
        generation.Batch = QStringLiteral("O");
        generation.Revision = 1;
        const GenerationResult generated = RunGeneration(modules, generation, feedback);
        if (!generated.IsOk()) {
            std::fprintf(stderr, "generation failed: %s\n", qPrintable(generated.Message));
            return std::nullopt;
        }
    }

    // The best of three writes: on a shared machine a single pass of half a second is mostly noise.
    std::optional<Figures> best;
    for (int pass = 0; pass < 3; ++pass) {
        // A new folder for each pass, deleted at its end, so no pass overwrites files of the one
        // before. The line count must therefore be taken inside the loop.
        QTemporaryDir out;
        IncomeTaxRunOptions options;
        options.Ir8aFile = out.filePath(QStringLiteral("DEMO_CS_IR8A.txt"));
        options.Ir8sFile = out.filePath(QStringLiteral("DEMO_CS_IR8S.txt"));
        options.App8aFile = out.filePath(QStringLiteral("DEMO_CS_App8A.txt"));
        options.App8bFile = out.filePath(QStringLiteral("DEMO_CS_APP8B.txt"));
        options.SupplementFile = out.filePath(QStringLiteral("DEMO_CS_IR8ASUP.txt"));
        // The same revision as the generation above.
        options.Revision = 1;
        options.WriteSupplement = true;

        // Created before the clock starts, so its setup stays out of the time.
        TDataModule4 dm(conn, context, feedback);
        if (!dm.Created().IsOk()) {
            std::fprintf(stderr, "%s\n", qPrintable(dm.Created().Message));
            return std::nullopt;
        }
        IncomeTaxErrorLog log(conn, context.UserId);
        QElapsedTimer clock;
        clock.start();
        std::vector<SubmissionEmployee> staff;
        QString error;
        if (!gateway::LoadGatewayEmployees(dm, staff, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return std::nullopt;
        }
        gateway::CrimsonLogicRunResult result;
        const RunResult written =
            gateway::WriteCrimsonLogicFiles(gateway::GatewayWriter{{dm, staff, options, log, feedback}, {}}, result);
        Figures figures;
        // Read before the files are opened again for counting, which would otherwise add to the
        // time.
        figures.seconds = clock.nsecsElapsed() / 1e9;
        if (!written.IsOk()) {
            std::fprintf(stderr, "writing failed: %s\n", qPrintable(written.Message));
            return std::nullopt;
        }
        figures.employees = static_cast<int>(staff.size());
        figures.logged = static_cast<int>(log.Messages().size());
        for (const QString& name : result.FilesWritten) {
            QFile f(name);
            // Opened without text mode, which could turn CR LF into LF on Windows and leave
            // nothing to count. Only ended lines count: "a\r\nb\r\nc" gives 2.
            if (f.open(QIODevice::ReadOnly))
                figures.lines += f.readAll().count("\r\n");
        }
        // The whole record is replaced, so counts and time come from the same pass. Times of 0.52,
        // 0.48 and 0.50 keep the second.
        if (!best || figures.seconds < best->seconds)
            best = figures;
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ui::install(std::make_unique<ui::ConsoleService>());
    QTemporaryDir temporary;
    const QString root = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() : temporary.path();

    std::optional<Figures> figures[2];
    const int sizes[2] = {4000, 8000};
    for (int i = 0; i < 2; ++i) {
        // Each size has its own sub-folder, such as demo-4000, so the two companies do not mix
        // under one root.
        figures[i] = Measure(root + QStringLiteral("/demo-%1").arg(sizes[i]), sizes[i]);
        if (!figures[i])
            return 1;
        std::printf("N %d: employees %d, lines %lld, logged rows %d, writing seconds %.3f\n", sizes[i],
                    figures[i]->employees, static_cast<long long>(figures[i]->lines), figures[i]->logged,
                    figures[i]->seconds);
    }
    const double ratio = figures[1]->seconds / figures[0]->seconds;
    // The unrounded ratio decides: 0.45 s and 0.95 s give 2.11, met, while 2.204 prints as 2.20
    // and is still missed.
    std::printf("ratio %.2f (target at most 2.20): %s\n", ratio, ratio <= 2.2 ? "met" : "missed");
    // 2 tells a missed target from the 1 of a failed measurement.
    return ratio <= 2.2 ? 0 : 2;
}
