// The two archive runs over the demo company scaled to N employees, each against a floor made of its
// PDF stores and the zipping of the same PDFs with the zip library alone:
// - "Annual Tax Statement" against the four E-form stores (E-IR8A, E-IR8S, E-Appendix 8A,
//   E-Appendix 8B, each with its generation) plus the zip;
// - the pay history's "Archive and Manifest File" against the generation, the pay-history lines and
//   E-Pay History plus the zip.
// Writing the stored PDFs out for the zip is not counted in the floor. Stage and floor run by turns;
// the fastest of each counts; the peak memory is the archive run's own. With several N, each size's
// company is opened at once and the sizes go by turns within each turn, so that a change of the
// machine's load between them stays out of their ratios: a later size's archive, floor and PDFs are
// also printed over the first size's.
//   bench_archives [N ... | --quick] [--runs R] [--stage NAME]... [FOLDER]
#include "BenchStages.h"

#include "platform/paths/Paths.h"
#include "platform/zip/FolderZip.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The stored PDFs of the types as files in a new folder.
bool WriteStoredPdfs(bench::Company& company, const QStringList& types, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return bench::ReadStoredPdfs(company, [&](const bench::StoredPdf& pdf) {
        if (!types.contains(pdf.Type))
            return true;
        QFile file(folder + QStringLiteral("/%1_%2.pdf").arg(pdf.EmpNo, pdf.Type));
        return file.open(QIODevice::WriteOnly) && file.write(pdf.Report) == pdf.Report.size();
    });
}

// `stores` timed, the PDFs written out untimed, then their zip timed; the sum of the two times.
bool FloorRun(bench::Company& company, const std::function<bool()>& stores, const QStringList& types,
              const QString& folder, bench::Timing& best)
{
    bench::Timing storing, zipping;
    if (!bench::TimeRun(stores, storing, nullptr) || !WriteStoredPdfs(company, types, folder))
        return false;
    int entries = 0;
    if (!bench::TimeRun(
            [&] {
                const zipfile::FolderZipResult zipped = zipfile::zipFolder(folder, folder + QStringLiteral(".zip"));
                entries = zipped.count;
                return zipped.ok;
            },
            zipping, nullptr))
        return false;
    best.wall = std::min(best.wall, storing.wall + zipping.wall);
    best.cpu = std::min(best.cpu, storing.cpu + zipping.cpu);
    return entries > 0;
}

// One size's figures of an archive.
struct Figures {
    bench::Timing floor, stage;
    int written = 0;
    bench::StagePeak peak;
};

using Run = std::function<int(bench::Company&)>;
using Stores = std::function<bool(bench::Company&)>;

// `runs` turns, each going through the sizes in order; then each size's lines.
bool Measure(const bench::Companies& companies, const char* name, int runs, const Run& archive, const Stores& stores,
             const QStringList& types)
{
    std::vector<Figures> figures(companies.size());
    QTemporaryDir out;
    for (int i = 0; i < runs; ++i)
        for (size_t s = 0; s < companies.size(); ++s) {
            bench::Company& company = *companies[s];
            Figures& f = figures[s];
            company.Use();
            // A run finding the last one's zip would ask before replacing it.
            QDir(paths::mapWindowsPath(QStringLiteral("C:\\ARCHIVE"))).removeRecursively();
            if (!FloorRun(company, [&] { return stores(company); }, types, out.filePath(QStringLiteral("pdfs")), f.floor)
                || !f.peak([&] {
                       return bench::TimeRun(
                           [&] {
                               f.written = archive(company);
                               return f.written > 0;
                           },
                           f.stage, nullptr);
                   }))
                return false;
        }
    for (size_t s = 0; s < companies.size(); ++s) {
        const Figures& f = figures[s];
        bench::PrintStage(bench::SizedName(name, *companies[s], companies).constData(), f.floor, f.stage, f.peak.Mb());
        std::printf("    PDFs archived %d\n", f.written);
        if (s > 0)
            bench::PrintRatios(*companies.front(), {{"cpu of the archive", f.stage.cpu, figures.front().stage.cpu},
                                                    {"cpu of its floor", f.floor.cpu, figures.front().floor.cpu},
                                                    {"PDFs", double(f.written), double(figures.front().written)}});
        std::fflush(stdout);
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
    if (!bench::Start(argc, argv, arguments, companies))
        return 1;
    const auto eforms = [](bench::Company& company) {
        for (const bench::EForm& form : bench::EForms)
            if (bench::StoreEForm(company, form.Mode) < 0)
                return false;
        return true;
    };
    const auto payHistory = [](bench::Company& company) {
        return bench::Generate(company).IsOk() && bench::BuildPayHistoryLines(company)
               && bench::StorePayHistoryPdfs(company) >= 0;
    };
    if ((arguments.Wanted(QStringLiteral("annual tax archive"))
         && !Measure(companies, "annual tax archive", arguments.runs, bench::AnnualTaxStatementArchive, eforms,
                     {"1", "2", "3", "5"}))
        || (arguments.Wanted(QStringLiteral("pay-history archive"))
            && !Measure(companies, "pay-history archive", arguments.runs, bench::PayHistoryArchive, payHistory, {"4"})))
        return 1;
    return 0;
}
