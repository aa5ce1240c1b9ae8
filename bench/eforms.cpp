// The E-form PDF stores over the demo company scaled to N employees: E-IR8A, E-IR8S, E-Appendix 8A
// and E-Appendix 8B as the form dialog runs them (its generation included), and E-Pay History over
// the year's pay-history lines, each against a floor that paints the same pages, rendered by the
// document's print preview and held in memory, into as many PDF files with the same PDF writer, one
// thread and no database. The stage runs on one render thread and on two worker threads; stage, its
// two-thread run and floor run by turns; the fastest of each counts.
// The scaled demo's generated staff have no benefits in kind and no share options, so that the
// Appendix stores would render the same few cast members at every size: first, every 50th employee
// gets a copy of the cast's housing benefit and every 100th a copy of one share grant (about the
// shares a year-end of ordinary staff has), through the company's own tables, before the generation
// that every E-form command runs makes their records.
//   bench_eforms [N | --quick] [--runs R] [--stage NAME]... [FOLDER]
#include "BenchStages.h"
#include "forms/EmployeePdfRun.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Each turn runs the stage on one render thread (it tells how many PDFs), then on two worker threads,
// then the floor writing as many PDFs; `runs` turns, the fastest of each counts. `store` puts the time
// of a generation it ran and of opening and closing its dialog into its arguments, so that its store alone,
// without the generation and the employee lookup that the floor does not make, is compared with the
// floor too, and the two-thread store with the one-thread store.
// The floor's pages are rendered after each turn of the stage and dropped after the floor, so that the
// peak memory of the stage is its own.
bool Measure(const char* name, int runs, const std::function<int(bench::Timing*, bench::Timing*)>& store,
             const std::function<bool(bench::PagesInMemory&)>& preview)
{
    constexpr double none = std::numeric_limits<double>::max();
    bench::Timing floor, stage, twoThreads;
    bench::Timing storeOnly[2]; // without generation and dialog: one thread, two threads
    double generated = -1, dialog = 0;
    int stored = 0, pageCount = 0;
    double peak = 0;
    QTemporaryDir out;
    for (int i = 0; i < runs; ++i) {
        for (const int threads : {1, 2}) {
            SetPdfRenderThreads(threads);
            bench::ResetPeakMemory();
            bench::Timing turn, generation{-1, -1}, opening{0, 0};
            if (!bench::TimeRun(
                    [&] {
                        stored = store(&generation, &opening);
                        return stored >= 0;
                    },
                    turn, nullptr))
                return false;
            peak = std::max(peak, bench::PeakMemoryMb());
            bench::Timing& best = threads == 1 ? stage : twoThreads;
            best.wall = std::min(best.wall, turn.wall);
            best.cpu = std::min(best.cpu, turn.cpu);
            if (generation.cpu >= 0) {
                bench::Timing& alone = storeOnly[threads - 1];
                alone.wall = std::min(alone.wall, turn.wall - generation.wall - opening.wall);
                if (turn.cpu - generation.cpu - opening.cpu < alone.cpu) {
                    alone.cpu = turn.cpu - generation.cpu - opening.cpu;
                    if (threads == 1) {
                        generated = generation.cpu;
                        dialog = opening.cpu;
                    }
                }
            }
        }
        bench::PagesInMemory pages;
        if (!preview(pages))
            return false;
        pageCount = pages.PageCount();
        const QString folder = out.filePath(QString::number(i));
        if (!bench::TimeRun([&] { return pages.WriteAsFiles(stored, folder); }, floor, nullptr))
            return false;
        QDir(folder).removeRecursively();
    }
    bench::PrintStage(name, floor, stage, peak);
    std::printf("    %d PDFs, %d pages in the floor, cpu ms per PDF %.1f (floor %.1f), cores used %.2f\n", stored,
                pageCount, stored ? stage.cpu * 1000 / stored : 0.0, stored ? floor.cpu * 1000 / stored : 0.0,
                stage.cpu / stage.wall);
    if (generated >= 0)
        std::printf("    its generation %.3f s cpu, the dialog's opening and closing %.3f s cpu; the store without them %.3f s "
                    "cpu, cpu ms per PDF %.1f, ratio to the floor %.1f\n",
                    generated, dialog, storeOnly[0].cpu, stored ? storeOnly[0].cpu * 1000 / stored : 0.0,
                    floor.cpu > 0 ? storeOnly[0].cpu / floor.cpu : 0.0);
    const bench::Timing& one = generated >= 0 ? storeOnly[0] : stage;
    const bench::Timing& two = generated >= 0 ? storeOnly[1] : twoThreads;
    if (two.wall < none)
        std::printf("    two render threads: %.3f s wall, %.3f s cpu (the store%s); wall over one thread's %.3f s: "
                    "%.2f, cores used %.2f\n",
                    two.wall, two.cpu, generated >= 0 ? " without generation and dialog" : "", one.wall,
                    one.wall > 0 ? two.wall / one.wall : 0.0, two.wall > 0 ? two.cpu / two.wall : 0.0);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Headless();
    QApplication app(argc, argv);
    bench::InstallBenchUi();
    bench::Arguments arguments;
    bench::Company company;
    if (!bench::Start(argc, argv, arguments, company))
        return 1;
    const bench::AppendixShare share = bench::GiveAppendixRecords(company, 50, 100);
    if (share.WithShares < 0)
        return 1;
    std::printf("employees with an Appendix 8A record %d, with share-plan rows %d\n", share.WithBenefits,
                share.WithShares);
    for (const bench::EForm& form : bench::EForms) {
        if (!arguments.Wanted(QString::fromLatin1(form.Name)))
            continue;
        if (!Measure(
                form.Name, arguments.runs,
                [&](bench::Timing* generation, bench::Timing* opening) {
                    return bench::StoreEForm(company, form.Mode, generation, opening);
                },
                [&](bench::PagesInMemory& pages) { return bench::PreviewEForm(company, form.Mode, pages); }))
            return 1;
    }
    if (!arguments.Wanted(QStringLiteral("E-Pay History")))
        return 0;
    if (!bench::Generate(company).IsOk() || !bench::BuildPayHistoryLines(company)
        || !Measure(
            "E-Pay History", arguments.runs, [&](bench::Timing*, bench::Timing*) { return bench::StorePayHistoryPdfs(company); },
            [&](bench::PagesInMemory& pages) { return bench::PreviewPayHistory(company, pages); }))
        return 1;
    return 0;
}
