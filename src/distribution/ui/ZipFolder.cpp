/*
 * Packs a folder or a job's file list into a zip archive, both through pack, which asks before an
 * existing archive is replaced, passes progress on and shows a failure. The two public functions
 * differ in the zipfile call they hand to pack and in how they report the entry count.
 */
#include "distribution/ui/ZipFolder.h"

#include "common/RunFeedback.h"
#include "distribution/ArchiveKit.h"
#include "platform/ui/Ui.h"
#include "platform/zip/FolderZip.h"

#include <QFileInfo>
#include <functional>

namespace {

// The question, the progress and the failure box around one packing; the entry count, or -1.
int pack(const QString& folder, const QString& zip, RunFeedback* feedback,
         const std::function<zipfile::FolderZipResult(const zipfile::Progress&)>& write)
{
    if (QFileInfo::exists(zip) &&
        ui::ask(QStringLiteral("Zip file already exists, Do you wish to overwrite it?"), ui::Buttons::YesNo) ==
            ui::Answer::No)
        return -1;
    zipfile::Progress progress;
    // The packing reports an absolute percentage while the feedback takes single steps, so stepped
    // holds what was already sent: a report of 30 after one of 10 makes 20 steps, and a repeated
    // or lower one makes none.
    int stepped = 0;
    if (feedback) {
        feedback->BeginProgress(100, zip);
        progress.file = [feedback](const QString& fileName, int) { feedback->SetProgressText(fileName); };
        progress.overall = [feedback, &stepped](int percent) {
            // Packing cannot be stopped halfway without losing the archive, so a stop is not asked.
            for (; stepped < percent; ++stepped)
                (void)feedback->StepProgress();
        };
    }
    const zipfile::FolderZipResult result = write(progress);
    // Ends the progress before the result is looked at, so it is closed after a failed packing
    // too, ahead of the failure box.
    if (feedback)
        feedback->EndProgress();
    if (!result.ok) {
        ui::showError(zipfile::zipFailureText(zip, folder, result.libraryText));
        return -1;
    }
    return result.count;
}

} // namespace

bool ZipFolder(const QString& folder, const QString& zip, const QString& password, RunFeedback* feedback)
{
    const int count = pack(folder, zip, feedback, [&](const zipfile::Progress& progress) {
        return zipfile::zipFolder(folder, zip, password, progress);
    });
    if (count < 0)
        return false;
    ui::showMessage(distribution::BackupCompletedText(count));
    return true;
}

bool ZipRunFiles(const distribution::ZipJob& job, int* count, RunFeedback* feedback)
{
    const int packed = pack(job.Folder, job.ZipFile, feedback, [&](const zipfile::Progress& progress) {
        return zipfile::zipFiles(job.Folder, job.Files, job.WritePath, job.Password, progress);
    });
    if (packed < 0)
        return false;
    if (count)
        *count = packed;
    return true;
}
