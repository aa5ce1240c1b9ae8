// The E-form PDF stores over the demo company scaled to N employees: E-IR8A, E-IR8S, E-Appendix 8A
// and E-Appendix 8B as the form dialog runs them (its generation included), and E-Pay History over
// the year's pay-history lines, each against a floor that paints the same pages, rendered by the
// document's print preview and held in memory, into as many PDF files with the same PDF writer, one
// thread and no database. Stage and floor run by turns; the fastest of each counts.
//   bench_eforms [N | --quick] [--runs R] [--stage NAME]... [FOLDER]
#include "BenchStages.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Stage first (it tells how many PDFs), then the floor writing as many, `runs` times. `store` puts the
// CPU seconds of a generation it ran into its argument, so that its store alone, without the
// generation the floor does not make, is compared with the floor too. The floor's pages are rendered
// after each turn of the stage and dropped after the floor, so that the peak memory of the stage is
// its own.
bool Measure(const char* name, int runs, const std::function<int(double*)>& store,
             const std::function<bool(bench::PagesInMemory&)>& preview)
{
    bench::Timing floor, stage;
    double generated = -1, storeCpu = std::numeric_limits<double>::max();
    int stored = 0, pageCount = 0;
    double peak = 0;
    QTemporaryDir out;
    for (int i = 0; i < runs; ++i) {
        bench::ResetPeakMemory();
        bench::Timing turn;
        double generation = -1;
        if (!bench::TimeRun(
                [&] {
                    stored = store(&generation);
                    return stored >= 0;
                },
                turn, nullptr))
            return false;
        peak = std::max(peak, bench::PeakMemoryMb());
        stage.wall = std::min(stage.wall, turn.wall);
        stage.cpu = std::min(stage.cpu, turn.cpu);
        if (generation >= 0 && turn.cpu - generation < storeCpu) {
            storeCpu = turn.cpu - generation;
            generated = generation;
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
        std::printf("    its generation %.3f s cpu; the store without it %.3f s cpu, cpu ms per PDF %.1f, ratio to "
                    "the floor %.1f\n",
                    generated, storeCpu, stored ? storeCpu * 1000 / stored : 0.0,
                    floor.cpu > 0 ? storeCpu / floor.cpu : 0.0);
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
    for (const bench::EForm& form : bench::EForms) {
        if (!arguments.Wanted(QString::fromLatin1(form.Name)))
            continue;
        if (!Measure(
                form.Name, arguments.runs,
                [&](double* generation) { return bench::StoreEForm(company, form.Mode, generation); },
                [&](bench::PagesInMemory& pages) { return bench::PreviewEForm(company, form.Mode, pages); }))
            return 1;
    }
    if (!arguments.Wanted(QStringLiteral("E-Pay History")))
        return 0;
    if (!bench::Generate(company).IsOk() || !bench::BuildPayHistoryLines(company)
        || !Measure(
            "E-Pay History", arguments.runs, [&](double*) { return bench::StorePayHistoryPdfs(company); },
            [&](bench::PagesInMemory& pages) { return bench::PreviewPayHistory(company, pages); }))
        return 1;
    return 0;
}
