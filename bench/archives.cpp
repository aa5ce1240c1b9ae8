// The two archive runs over the demo company scaled to N employees, each against a floor made of its
// PDF stores and the zipping of the same PDFs with the zip library alone:
// - "Annual Tax Statement" against the four E-form stores (E-IR8A, E-IR8S, E-Appendix 8A,
//   E-Appendix 8B, each with its generation) plus the zip;
// - the pay history's "Archive and Manifest File" against the generation, the pay-history lines and
//   E-Pay History plus the zip.
// Writing the stored PDFs out for the zip is not counted in the floor. Each archive runs silent and
// through its window's own feedback, as the main window's command runs it (offscreen): the annual
// window shown modally with its status labels, each of its hidden form dialogs with the shell's
// progress window and message list; the pay history's command with the shell's progress window and
// message list over its generation, its pay-history dialog and the zip. The officer answers what
// the windows show: the pay-history dialog with its "Generate", a message list shown modally with its
// Close a moment after it opens, and the boxes telling the count zipped with OK (printed). Each run
// starts without the last run's archive, so no question about replacing a zip or a manifest is asked.
// The run through the window must log as many PDFs as the silent one and zip the same PDFs.
// Stage, the run through the window and floor run by turns; the fastest of each counts; the peak
// memory is each archive run's own. With several N, each size's company is opened at once and the
// sizes go by turns within each turn, so that a change of the machine's load between them stays out
// of their ratios: a later size's archive, floor and PDFs are also printed over the first size's.
//   bench_archives [N ... | --quick] [--runs R] [--stage NAME]... [FOLDER]
#include "BenchStages.h"

#include "platform/paths/Paths.h"
#include "platform/zip/FolderZip.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <zip.h>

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

// Where the archive runs write: emptied before each run.
QString ArchiveRoot()
{
    return paths::mapWindowsPath(QStringLiteral("C:\\ARCHIVE"));
}

// The entries of every zip under the archive root, sorted; empty (printed) when a zip cannot be read.
QStringList ZippedEntries()
{
    QStringList names;
    QDirIterator zips(ArchiveRoot(), {QStringLiteral("*.zip")}, QDir::Files, QDirIterator::Subdirectories);
    while (zips.hasNext()) {
        const QString path = zips.next();
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!archive) {
            std::fprintf(stderr, "the zip %s cannot be read (libzip error %d)\n", qPrintable(path), error);
            return {};
        }
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i)
            names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        zip_close(archive);
    }
    names.sort();
    return names;
}

// One size's figures of an archive.
struct Figures {
    bench::Timing floor, stage, windows;
    int written = 0;
    int listsClosed = 0;
    bench::StagePeak peak, windowPeak;
};

// The last argument: through the window's own feedback, else a silent one.
using Run = std::function<int(bench::Company&, bool)>;
using Stores = std::function<bool(bench::Company&)>;

// The archive run from an empty archive root, timed into `best`; with `listsClosed`, through its
// window's feedback, the message lists the officer closed counted there. The PDFs logged in `written`.
bool TimeArchive(bench::Company& company, const Run& archive, bench::Timing& best, int& written,
                 int* listsClosed = nullptr)
{
    // A run finding the last one's zip would ask before replacing it.
    QDir(ArchiveRoot()).removeRecursively();
    return bench::TimeRun(
        [&] {
            if (!listsClosed) {
                written = archive(company, false);
                return written > 0;
            }
            bench::RunWindows shown;
            written = archive(company, true);
            *listsClosed = shown.ListsClosed();
            return written > 0;
        },
        best, nullptr);
}

// A turn of one size: the floor, the silent run, the run through the window; false (printed) when
// the run through the window logged or zipped other PDFs than the silent one.
bool Turn(bench::Company& company, const char* name, const Run& archive, const Stores& stores, const QStringList& types,
          const QString& folder, Figures& f)
{
    if (!FloorRun(company, [&] { return stores(company); }, types, folder, f.floor)
        || !f.peak([&] { return TimeArchive(company, archive, f.stage, f.written); }))
        return false;
    const QStringList silent = ZippedEntries();
    int written = 0;
    if (silent.isEmpty() || !f.windowPeak([&] { return TimeArchive(company, archive, f.windows, written, &f.listsClosed); }))
        return false;
    const QStringList windows = ZippedEntries();
    if (written == f.written && windows == silent)
        return true;
    std::fprintf(stderr, "%s through its window: %d PDFs logged, %lld zipped; silent: %d logged, %lld zipped%s\n", name,
                 written, qlonglong(windows.size()), f.written, qlonglong(silent.size()),
                 windows.size() == silent.size() ? " (other entries)" : "");
    return false;
}

// `runs` turns, each going through the sizes in order; then each size's lines.
bool Measure(const bench::Companies& companies, const char* name, int runs, const Run& archive, const Stores& stores,
             const QStringList& types)
{
    std::vector<Figures> figures(companies.size());
    QTemporaryDir out;
    for (int i = 0; i < runs; ++i)
        for (size_t s = 0; s < companies.size(); ++s) {
            companies[s]->Use();
            if (!Turn(*companies[s], name, archive, stores, types, out.filePath(QStringLiteral("pdfs")), figures[s]))
                return false;
        }
    for (size_t s = 0; s < companies.size(); ++s) {
        const Figures& f = figures[s];
        bench::PrintStage(bench::SizedName(name, *companies[s], companies).constData(), f.floor, f.stage, f.peak.Mb());
        std::printf("    PDFs archived %d\n", f.written);
        bench::PrintThroughWindows("  through its window", f.stage, f.windows, f.windowPeak.Mb());
        std::printf("    message lists closed by the officer %d\n", f.listsClosed);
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
