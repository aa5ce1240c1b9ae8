// The income-tax format files over the demo company scaled to 4,000 and 8,000 employees: one
// generation each, then the file writing alone (IR8A, IR8S, Appendix 8A and the fifteen Appendix 8B
// chunks) timed. The writing should grow with the employees: 8,000 at most 2.2 times 4,000.
//   bench_income_tax_files [DATAFOLDER]
// The companies are built with kovra-demo under DATAFOLDER (or a temporary folder) and reused on a
// later call with the same folder.
#include "DemoConnection.h"
#include "common/RunFeedback.h"
#include "engine/Generation.h"
#include "engine/GenerationModules.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"
#include "platform/ui/ConsoleUi.h"
#include "shell/WorkingContext.h"
#include "submission/App8aFile.h"
#include "submission/App8bFile.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/Ir8aFile.h"
#include "submission/Ir8sFile.h"
#include "submission/SubmissionEmployee.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Figures {
    int employees = 0;
    int details = 0;
    double seconds = 0;
};

bool Measure(const QString& folder, int employees, Figures& figures)
{
    if (!BuildScaledDemo(folder, employees))
        return false;
    paths::setProgramFolder(folder + QStringLiteral("/program"));
    db::Connection conn(QStringLiteral("bench%1").arg(employees));
    if (!ConnectDemo(conn, folder))
        return false;

    shell::WorkingContext context;
    context.IncomeYear = QStringLiteral("2022");
    context.UserId = QStringLiteral("MASTER");
    db::Query reg(conn);
    reg.setSql(QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'"));
    if (reg.open())
        context.CoReg = reg.asString(QStringLiteral("CO_REG"));

    SilentRunFeedback feedback;
    {
        GenerationModules modules(conn, context, feedback);
        GenerationOptions generation;
        generation.Period1 = context.FirstPeriod();
        generation.Period2 = context.LastPeriod();
        generation.Batch = QStringLiteral("O");
        generation.RoundDown = true;
        const GenerationResult generated = RunGeneration(modules, generation, feedback);
        if (!generated.IsOk()) {
            std::fprintf(stderr, "generation failed: %s\n", qPrintable(generated.Message));
            return false;
        }
    }

    QTemporaryDir out;
    IncomeTaxRunOptions options;
    options.Ir8aFile = out.filePath(QStringLiteral("IR8A.txt"));
    options.Ir8sFile = out.filePath(QStringLiteral("IR8S.txt"));
    options.App8aFile = out.filePath(QStringLiteral("App8A.txt"));
    options.App8bFile = out.filePath(QStringLiteral("APP8B.txt"));
    options.Batch = QStringLiteral("O");

    // Timed twice, the faster run kept: the first also pays for pages read from disk.
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer clock;
        clock.start();
        TDataModule4 dm(conn, context, feedback);
        IncomeTaxErrorLog log(conn, context.UserId);
        std::vector<SubmissionEmployee> staff;
        QString error;
        if (!LoadIncomeTaxEmployees(dm, options, staff, &error)) {
            std::fprintf(stderr, "employees: %s\n", qPrintable(error));
            return false;
        }
        // The marks and log rows the writers leave are not the benchmark's to keep.
        db::Transaction scratch(conn);
        const IncomeTaxWriter writer{dm, staff, options, log, feedback};
        QList<IncomeTaxFileResult> results{WriteIr8aFile(writer), WriteIr8sFile(writer),
                                           WriteIncomeTaxApp8aFile(writer, QStringLiteral("C"))};
        const QStringList chunks = App8bChunkNames(options.App8bFile, false);
        for (int n = 0; n < chunks.size(); ++n)
            results << WriteIncomeTaxApp8bFile(writer, chunks[n], 5 * n + 1, 5 * n + 5, QStringLiteral("C"));
        const double seconds = clock.nsecsElapsed() / 1e9;
        scratch.rollback();
        figures.employees = static_cast<int>(staff.size());
        figures.details = 0;
        for (const IncomeTaxFileResult& r : results) {
            if (!r.IsOk()) {
                std::fprintf(stderr, "writing failed: %s\n", qPrintable(r.Message));
                return false;
            }
            figures.details += r.Count;
        }
        if (round == 0 || seconds < figures.seconds)
            figures.seconds = seconds;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ui::install(std::make_unique<ui::ConsoleService>());
    QTemporaryDir temporary;
    const QString root = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() : temporary.path();
    Figures small, large;
    if (!Measure(root + QStringLiteral("/n4000"), 4000, small) || !Measure(root + QStringLiteral("/n8000"), 8000, large))
        return 1;
    for (const Figures& f : {small, large})
        std::printf("employees %d\ndetails written %d\nseconds %.3f\n", f.employees, f.details, f.seconds);
    const double ratio = large.seconds / small.seconds;
    std::printf("ratio %.2f (target at most 2.2): %s\n", ratio, ratio <= 2.2 ? "met" : "missed");
    return 0;
}
