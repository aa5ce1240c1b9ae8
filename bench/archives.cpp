// The two archive runs over the demo company scaled to N employees, each against a floor made of its
// PDF stores and the zipping of the same PDFs with the zip library alone:
// - "Annual Tax Statement" against the four E-form stores (E-IR8A, E-IR8S, E-Appendix 8A,
//   E-Appendix 8B, each with its generation) plus the zip;
// - the pay history's "Archive and Manifest File" against the generation, the pay-history lines and
//   E-Pay History plus the zip.
// Writing the stored PDFs out for the zip is not counted in the floor. Stage and floor run by turns;
// the fastest of each counts.
//   bench_archives [N | --quick] [--runs R] [FOLDER]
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

namespace {

// The stored PDFs of the types as files in a new folder.
bool WriteStoredPdfs(bench::Company& company, const QStringList& types, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const bench::StoredPdf& pdf : bench::ReadStoredPdfs(company)) {
        if (!types.contains(pdf.Type))
            continue;
        QFile file(folder + QStringLiteral("/%1_%2.pdf").arg(pdf.EmpNo, pdf.Type));
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf.Report) != pdf.Report.size())
            return false;
    }
    return true;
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

bool Measure(bench::Company& company, const char* name, int runs, const std::function<int()>& archive,
             const std::function<bool()>& stores, const QStringList& types)
{
    bench::ResetPeakMemory();
    QTemporaryDir out;
    const QString archiveRoot = paths::mapWindowsPath(QStringLiteral("C:\\ARCHIVE"));
    bench::Timing floor, stage;
    int written = 0;
    for (int i = 0; i < runs; ++i) {
        // A run finding the last one's zip would ask before replacing it.
        QDir(archiveRoot).removeRecursively();
        if (!FloorRun(company, stores, types, out.filePath(QStringLiteral("pdfs")), floor)
            || !bench::TimeRun(
                [&] {
                    written = archive();
                    return written > 0;
                },
                stage, nullptr))
            return false;
    }
    bench::PrintStage(name, floor, stage, bench::PeakMemoryMb());
    std::printf("    PDFs archived %d\n", written);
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
    const auto eforms = [&] {
        for (const bench::EForm& form : bench::EForms)
            if (bench::StoreEForm(company, form.Mode) < 0)
                return false;
        return true;
    };
    const auto payHistory = [&] {
        return bench::Generate(company).IsOk() && bench::BuildPayHistoryLines(company)
               && bench::StorePayHistoryPdfs(company) >= 0;
    };
    if ((arguments.Wanted(QStringLiteral("annual tax archive"))
         && !Measure(company, "annual tax archive", arguments.runs, [&] { return bench::AnnualTaxStatementArchive(company); },
                     eforms, {"1", "2", "3", "5"}))
        || (arguments.Wanted(QStringLiteral("pay-history archive"))
            && !Measure(company, "pay-history archive", arguments.runs,
                        [&] { return bench::PayHistoryArchive(company); }, payHistory, {"4"})))
        return 1;
    return 0;
}
