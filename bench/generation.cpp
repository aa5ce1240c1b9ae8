// The generation run, and the income-tax format run (the generation, then the IR8A, IR8S, Appendix
// 8A, Appendix 8B and supplementary files), over the demo company scaled to N employees, each
// against two floors:
// - the bare pass: one SUM over the year's rows of every pay table the generation reads;
// - the joined read: the same rows read as the run reads them, the user's employees with their
//   EMPLOYEE rows, then each pay table summed per employee (and per code) in employee order, every
//   result value taken.
// The generation runs also through its window's own feedback (the progress window and the message
// list, offscreen, a list shown at its end closed by the officer a moment after it opens), beside the
// silent run; so does the run with the five files, as the income-tax dialog runs it (its progress
// window, the run's trace and message list, the completion box answered), whose files must be the
// silent run's, byte for byte.
// Floors and stages run by turns; the fastest of each counts, the first generation is printed apart.
// With several N, each size's company is opened at once and the sizes go by turns within each turn; a
// later size's generation, floors and pay rows are also printed over the first size's.
//   bench_generation [N ... | --quick] [--runs R] [FOLDER]
#include "BenchStages.h"

#include "platform/db/Query.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

const QString InYear = QStringLiteral(" WHERE PERIOD >= '202201' AND PERIOD <= '202212'");

QString Scalar(db::Connection& conn, const QString& sql)
{
    db::Query q(conn);
    q.setSql(sql);
    if (!q.open())
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError()));
    return q.value(0).toString();
}

bool JoinedRead(db::Connection& conn)
{
    const QString groups[][3] = {
        {QStringLiteral("P_HTRX"), QString(), QStringLiteral("SUM(BASIC), SUM(TOTAL_NPL), SUM(CPFEMPEE), SUM(OTAMT), SUM(SHIFTAMT)")},
        {QStringLiteral("YTDEMPL"), QString(), QStringLiteral("SUM(NSPDAILY), SUM(NSPRATE), SUM(CPFOWWAGE), SUM(EMPLOYEECPF)")},
        {QStringLiteral("P_DTRXAW"), QStringLiteral("ALLW_DED_CODE"), QStringLiteral("SUM(AMOUNT)")},
        {QStringLiteral("P_DTRXOT"), QStringLiteral("OTTYPE"), QStringLiteral("SUM(OTAMT)")},
        {QStringLiteral("P_DTRXSF"), QStringLiteral("SHIFT_STATUS"), QStringLiteral("SUM(SHIFTAMT)")},
        {QStringLiteral("P_DTRXRD"), QStringLiteral("RESTDAY_TYPE"), QStringLiteral("SUM(AMOUNT)")},
    };
    if (bench::ReadAll(conn, QStringLiteral("SELECT E.* FROM EMPSERV S JOIN EMPLOYEE E ON E.EMP_NO = S.EMP_NO "
                                     "WHERE S.USERID = 'MASTER' ORDER BY E.EMP_NO")) < 0)
        return false;
    for (const auto& g : groups) {
        const QString keys = g[1].isEmpty() ? QStringLiteral("EMPCODE") : QStringLiteral("EMPCODE, ") + g[1];
        if (bench::ReadAll(conn, QStringLiteral("SELECT %1, %2 FROM %3%4 GROUP BY %1 ORDER BY %1").arg(keys, g[2], g[0], InYear))
            < 0)
            return false;
    }
    return true;
}

// One size's figures.
struct Figures {
    bench::Timing bare, joined, generation, withFiles, first, windows, filesWindows;
    bench::StagePeak peak, windowPeak, filesWindowPeak;
    int listsClosed = 0;
    int filesListsClosed = 0;
    QString payRows;
    int records = 0;
    int files = 0;
    int filesThroughWindow = 0;
};

// Every amount the run sums, each table read once.
QString BareSql()
{
    return QStringLiteral("SELECT (SELECT SUM(BASIC) + SUM(TOTAL_NPL) + SUM(CPFEMPEE) FROM P_HTRX%1), "
                          "(SELECT SUM(NSPDAILY) + SUM(NSPRATE) + SUM(CPFOWWAGE) + SUM(EMPLOYEECPF) FROM "
                          "YTDEMPL%1), (SELECT SUM(AMOUNT) FROM P_DTRXAW%1), (SELECT SUM(OTAMT) FROM "
                          "P_DTRXOT%1), (SELECT SUM(SHIFTAMT) FROM P_DTRXSF%1), (SELECT SUM(AMOUNT) FROM "
                          "P_DTRXRD%1)")
        .arg(InYear);
}

// The files the run through the window wrote in `windowOut`, as many and with the same names and bytes
// as those of the silent run in `out`; false (printed) when any differs.
bool SameFiles(const Figures& f, const QString& out, const QString& windowOut)
{
    if (f.filesThroughWindow != f.files) {
        std::fprintf(stderr, "files written through the window %d, silently %d\n", f.filesThroughWindow, f.files);
        return false;
    }
    const QStringList names = QDir(out).entryList(QDir::Files, QDir::Name);
    if (names != QDir(windowOut).entryList(QDir::Files, QDir::Name)) {
        std::fprintf(stderr, "the run through the window wrote other files than the silent run\n");
        return false;
    }
    for (const QString& name : names) {
        QFile silent(out + QLatin1Char('/') + name);
        QFile window(windowOut + QLatin1Char('/') + name);
        if (!silent.open(QIODevice::ReadOnly) || !window.open(QIODevice::ReadOnly) || silent.readAll() != window.readAll()) {
            std::fprintf(stderr, "%s through the window differs from the silent run's\n", qPrintable(name));
            return false;
        }
    }
    return true;
}

// A turn of one size: its floors, its generation silent and through its window, then the generation's
// five files silent into `out` and through the window into its sub-folder "window".
bool Turn(bench::Company& company, const QString& bareSql, Figures& f, const QString& out)
{
    db::Connection& conn = company.conn();
    // Emptied, so that a file of an earlier turn never stands in for one the run did not write.
    const QString windowOut = out + QStringLiteral("/window");
    if (!QDir(windowOut).removeRecursively() || !QDir().mkpath(windowOut)) {
        std::fprintf(stderr, "the folder %s cannot be made\n", qPrintable(windowOut));
        return false;
    }
    return bench::TimeRun([&] { return !Scalar(conn, bareSql).isNull(); }, f.bare, nullptr)
           && bench::TimeRun([&] { return JoinedRead(conn); }, f.joined, nullptr)
           && f.peak([&] {
                  return bench::TimeRun(
                      [&] {
                          const GenerationResult result = bench::Generate(company);
                          f.records = result.OriginalCount;
                          return result.IsOk();
                      },
                      f.generation, &f.first);
              })
           && f.windowPeak([&] {
                  return bench::TimeRun(
                      [&] {
                          bench::RunWindows shown;
                          ShellRunFeedback feedback;
                          const bool ok = bench::Generate(company, feedback).IsOk();
                          f.listsClosed = shown.ListsClosed();
                          return ok;
                      },
                      f.windows, nullptr);
              })
           && f.peak([&] {
                  return bench::TimeRun(
                      [&] {
                          f.files = bench::GenerateIncomeTaxFiles(company, out);
                          return f.files >= 0;
                      },
                      f.withFiles, nullptr);
              })
           && f.filesWindowPeak([&] {
                  return bench::TimeRun(
                      [&] {
                          bench::RunWindows shown;
                          f.filesThroughWindow = bench::GenerateIncomeTaxFiles(company, windowOut, bench::Through::Window);
                          f.filesListsClosed = shown.ListsClosed();
                          return f.filesThroughWindow >= 0;
                      },
                      f.filesWindows, nullptr);
              })
           && SameFiles(f, out, windowOut);
}

void Print(const bench::Company& company, const bench::Companies& companies, const Figures& f)
{
    const auto name = [&](const char* stage) { return bench::SizedName(stage, company, companies); };
    std::printf("%s: pay rows %s, records %d, files written %d\n", name("employees").constData(), qPrintable(f.payRows),
                f.records, f.files);
    bench::PrintStage(name("bare pass (floor)").constData(), f.bare, 0);
    bench::PrintStage(name("joined read (floor)").constData(), f.joined, 0);
    bench::PrintStage(name("generation").constData(), f.bare, f.generation, f.peak.Mb());
    bench::PrintStage("  against the joined read", f.joined, f.generation, f.peak.Mb());
    bench::PrintThroughWindows("  through its window", f.generation, f.windows, f.windowPeak.Mb());
    std::printf("    message lists closed by the officer %d\n", f.listsClosed);
    if (f.files > 0) {
        bench::PrintStage(name("generation and 5 files").constData(), f.bare, f.withFiles, f.peak.Mb());
        bench::PrintStage("  against the joined read", f.joined, f.withFiles, f.peak.Mb());
        bench::PrintThroughWindows("  through its window", f.withFiles, f.filesWindows, f.filesWindowPeak.Mb());
        std::printf("    message lists closed by the officer %d, files written %d, the same as the silent run's\n",
                    f.filesListsClosed, f.filesThroughWindow);
    } else {
        std::printf("%s: not written (more than 9,999 employees)\n", name("generation and 5 files").constData());
    }
    std::printf("first generation wall %.3f s, cpu %.3f s, cpu ratio %.1f\n", f.first.wall, f.first.cpu,
                f.first.cpu / f.bare.cpu);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Headless();
    QApplication app(argc, argv);
    bench::InstallBenchUi();
    bench::Arguments arguments;
    bench::Companies companies;
    if (!bench::Start(argc, argv, arguments, companies))
        return 1;

    const QString bareSql = BareSql();
    std::vector<Figures> figures(companies.size());
    for (size_t s = 0; s < companies.size(); ++s) {
        Figures& f = figures[s];
        companies[s]->Use();
        db::Connection& conn = companies[s]->conn();
        f.payRows = Scalar(
            conn, QStringLiteral("SELECT (SELECT COUNT(*) FROM P_HTRX%1) + (SELECT COUNT(*) FROM YTDEMPL%1) + "
                                 "(SELECT COUNT(*) FROM P_DTRXAW%1) + (SELECT COUNT(*) FROM P_DTRXOT%1) + "
                                 "(SELECT COUNT(*) FROM P_DTRXSF%1) + (SELECT COUNT(*) FROM P_DTRXRD%1)")
                      .arg(InYear));
        // The first pass reads the pages into memory, where the generation finds them.
        (void)Scalar(conn, bareSql);
    }
    // With several sizes, the sizes go by turns within each turn, so that a change of the machine's
    // load between them stays out of their ratios.
    QTemporaryDir out;
    if (!bench::Made(out))
        return 1;
    for (int i = 0; i < arguments.runs; ++i)
        for (size_t s = 0; s < companies.size(); ++s) {
            companies[s]->Use();
            const QString files = out.filePath(QString::number(companies[s]->employees));
            if (!QDir().mkpath(files)) {
                std::fprintf(stderr, "the folder %s cannot be made\n", qPrintable(files));
                return 1;
            }
            if (!Turn(*companies[s], bareSql, figures[s], files))
                return 1;
        }
    for (size_t s = 0; s < companies.size(); ++s) {
        const Figures& f = figures[s];
        Print(*companies[s], companies, f);
        if (s == 0)
            continue;
        const Figures& first = figures.front();
        bench::PrintRatios(*companies.front(), {{"cpu of the generation", f.generation.cpu, first.generation.cpu},
                                                {"cpu of the bare pass", f.bare.cpu, first.bare.cpu},
                                                {"cpu of the joined read", f.joined.cpu, first.joined.cpu},
                                                {"pay rows", f.payRows.toDouble(), first.payRows.toDouble()}});
    }
    return 0;
}
