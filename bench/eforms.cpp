// The E-form PDF stores over the demo company scaled to N employees: E-IR8A, E-IR8S, E-Appendix 8A
// and E-Appendix 8B as the form dialog runs them (its generation included), and E-Pay History over
// the year's pay-history lines, each against a floor that paints the same pages, rendered by the
// document's print preview and held in memory, into as many PDF files with the same PDF writer, one
// thread and no database. The stage runs on one render thread and on two worker threads, and on one
// render thread through its window's own feedback (the progress window and the message list,
// offscreen, a list shown at its end closed by the officer a moment after it opens); stage, its
// two-thread run, its run through the window and floor run by turns; the fastest of each counts. With several N, each size's
// company is opened at once and the sizes go by turns within each turn, so that a change of the
// machine's load between them stays out of their ratios: a later size's stage, floor and PDFs are
// also printed over the first size's.
// The scaled demo's generated staff have no benefits in kind and no share options, so that the
// Appendix stores would render the same few cast members at every size: first, every 50th employee
// gets a copy of the cast's housing benefit and every 100th a copy of one share grant (about the
// shares a year-end of ordinary staff has), through the company's own tables, before the generation
// that every E-form command runs makes their records.
//   bench_eforms [N ... | --quick] [--runs R] [--stage NAME]... [FOLDER]
#include "BenchStages.h"
#include "forms/EmployeePdfRun.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace {

// The last argument: through the window's own feedback, else a silent one.
using Store = std::function<int(bench::Company&, bench::Timing*, bench::Timing*, bool)>;
using Preview = std::function<bool(bench::Company&, bench::PagesInMemory&)>;

// One size's figures of a stage.
struct Figures {
    bench::Timing floor, stage, twoThreads, windows;
    bench::StagePeak windowPeak;
    int listsClosed = 0;
    bench::Timing storeOnly[2]; // without generation and dialog: one thread, two threads
    double generated = -1, dialog = 0;
    int stored = 0, pageCount = 0;
    double peak = 0;
    // What the floor compares with: the store without generation and dialog when it had them.
    const bench::Timing& Compared(int threads) const
    {
        return generated >= 0 ? storeOnly[threads - 1] : threads == 1 ? stage : twoThreads;
    }
};

// A turn runs the stage on one render thread (it tells how many PDFs), then on two worker threads,
// then the floor writing as many PDFs; the fastest of each counts. `store` puts the time of a
// generation it ran and of opening and closing its dialog into its arguments, so that its store alone,
// without the generation and the employee lookup that the floor does not make, is compared with the
// floor too, and the two-thread store with the one-thread store.
// The floor's pages are rendered after each turn of the stage and dropped after the floor, so that the
// peak memory of the stage is its own.
bool Turn(bench::Company& company, const Store& store, const Preview& preview, const QString& folder, Figures& f)
{
    for (const int threads : {1, 2}) {
        SetPdfRenderThreads(threads);
        bench::ResetPeakMemory();
        bench::Timing turn, generation{-1, -1}, opening{0, 0};
        if (!bench::TimeRun(
                [&] {
                    f.stored = store(company, &generation, &opening, false);
                    return f.stored >= 0;
                },
                turn, nullptr))
            return false;
        f.peak = std::max(f.peak, bench::PeakMemoryMb());
        bench::Timing& best = threads == 1 ? f.stage : f.twoThreads;
        best.wall = std::min(best.wall, turn.wall);
        best.cpu = std::min(best.cpu, turn.cpu);
        if (generation.cpu >= 0) {
            bench::Timing& alone = f.storeOnly[threads - 1];
            alone.wall = std::min(alone.wall, turn.wall - generation.wall - opening.wall);
            if (turn.cpu - generation.cpu - opening.cpu < alone.cpu) {
                alone.cpu = turn.cpu - generation.cpu - opening.cpu;
                if (threads == 1) {
                    f.generated = generation.cpu;
                    f.dialog = opening.cpu;
                }
            }
        }
    }
    SetPdfRenderThreads(1);
    if (!f.windowPeak([&] {
            return bench::TimeRun(
                [&] {
                    bench::RunWindows shown;
                    const int stored = store(company, nullptr, nullptr, true);
                    f.listsClosed = shown.ListsClosed();
                    return stored == f.stored;
                },
                f.windows, nullptr);
        }))
        return false;
    bench::PagesInMemory pages;
    if (!preview(company, pages))
        return false;
    f.pageCount = pages.PageCount();
    if (!bench::TimeRun([&] { return pages.WriteAsFiles(f.stored, folder); }, f.floor, nullptr))
        return false;
    QDir(folder).removeRecursively();
    return true;
}

void Print(const char* name, const Figures& f)
{
    constexpr double none = std::numeric_limits<double>::max();
    bench::PrintStage(name, f.floor, f.stage, f.peak);
    bench::PrintThroughWindows("  through its window", f.stage, f.windows, f.windowPeak.Mb());
    std::printf("    message lists closed by the officer %d\n", f.listsClosed);
    std::printf("    %d PDFs, %d pages in the floor, cpu ms per PDF %.1f (floor %.1f), cores used %.2f\n", f.stored,
                f.pageCount, f.stored ? f.stage.cpu * 1000 / f.stored : 0.0, f.stored ? f.floor.cpu * 1000 / f.stored : 0.0,
                f.stage.cpu / f.stage.wall);
    if (f.generated >= 0)
        std::printf("    its generation %.3f s cpu, the dialog's opening and closing %.3f s cpu; the store without them %.3f s "
                    "cpu, cpu ms per PDF %.1f, ratio to the floor %.1f\n",
                    f.generated, f.dialog, f.storeOnly[0].cpu, f.stored ? f.storeOnly[0].cpu * 1000 / f.stored : 0.0,
                    f.floor.cpu > 0 ? f.storeOnly[0].cpu / f.floor.cpu : 0.0);
    const bench::Timing& one = f.Compared(1);
    const bench::Timing& two = f.Compared(2);
    if (two.wall < none)
        std::printf("    two render threads: %.3f s wall, %.3f s cpu (the store%s); wall over one thread's %.3f s: "
                    "%.2f, cores used %.2f\n",
                    two.wall, two.cpu, f.generated >= 0 ? " without generation and dialog" : "", one.wall,
                    one.wall > 0 ? two.wall / one.wall : 0.0, two.wall > 0 ? two.cpu / two.wall : 0.0);
    std::fflush(stdout);
}

// `runs` turns, each going through the sizes in order; then each size's lines.
bool Measure(const char* name, int runs, const bench::Companies& companies, const Store& store, const Preview& preview)
{
    std::vector<Figures> figures(companies.size());
    QTemporaryDir out;
    for (int i = 0; i < runs; ++i)
        for (size_t s = 0; s < companies.size(); ++s) {
            companies[s]->Use();
            if (!Turn(*companies[s], store, preview, out.filePath(QStringLiteral("%1-%2").arg(i).arg(s)), figures[s]))
                return false;
        }
    for (size_t s = 0; s < companies.size(); ++s) {
        const Figures& f = figures[s];
        Print(bench::SizedName(name, *companies[s], companies).constData(), f);
        if (s == 0)
            continue;
        const Figures& first = figures.front();
        bench::PrintRatios(*companies.front(),
                           {{f.generated >= 0 ? "cpu of the store without generation and dialog" : "cpu of the store",
                             f.Compared(1).cpu, first.Compared(1).cpu},
                            {"cpu of its floor", f.floor.cpu, first.floor.cpu},
                            {"PDFs", double(f.stored), double(first.stored)}});
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Headless();
    QApplication app(argc, argv);
    bench::InstallBenchUi();
    bench::Arguments arguments;
    bench::Companies companies;
    if (!bench::Start(argc, argv, arguments, companies, [](bench::Company& company) {
            const bench::AppendixShare share = bench::GiveAppendixRecords(company, 50, 100);
            if (share.WithShares < 0)
                return false;
            std::printf("employees with an Appendix 8A record %d, with share-plan rows %d\n", share.WithBenefits,
                        share.WithShares);
            return true;
        }))
        return 1;
    for (const bench::EForm& form : bench::EForms) {
        if (!arguments.Wanted(QString::fromLatin1(form.Name)))
            continue;
        if (!Measure(
                form.Name, arguments.runs, companies,
                [&](bench::Company& company, bench::Timing* generation, bench::Timing* opening, bool windows) {
                    return bench::StoreEForm(company, form.Mode, generation, opening, windows);
                },
                [&](bench::Company& company, bench::PagesInMemory& pages) {
                    return bench::PreviewEForm(company, form.Mode, pages);
                }))
            return 1;
    }
    if (!arguments.Wanted(QStringLiteral("E-Pay History")))
        return 0;
    for (const auto& company : companies) {
        company->Use();
        if (!bench::Generate(*company).IsOk() || !bench::BuildPayHistoryLines(*company))
            return 1;
    }
    return Measure(
               "E-Pay History", arguments.runs, companies,
               [](bench::Company& company, bench::Timing*, bench::Timing*, bool windows) {
                   if (!windows)
                       return bench::StorePayHistoryPdfs(company);
                   ShellRunFeedback feedback;
                   return bench::StorePayHistoryPdfs(company, feedback);
               },
               [](bench::Company& company, bench::PagesInMemory& pages) { return bench::PreviewPayHistory(company, pages); })
               ? 0
               : 1;
}
