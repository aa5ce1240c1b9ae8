#include "distribution/ui/ZipFolder.h"

#include "common/RunFeedback.h"
#include "platform/ui/Ui.h"
#include "platform/zip/FolderZip.h"

#include <QFileInfo>

bool ZipFolder(const QString& folder, const QString& zip, const QString& password, RunFeedback* feedback)
{
    if (QFileInfo::exists(zip) &&
        ui::ask(QStringLiteral("Zip file already exists, Do you wish to overwrite it?"), ui::Buttons::YesNo) ==
            ui::Answer::No)
        return false;
    zipfile::Progress progress;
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
    const zipfile::FolderZipResult result = zipfile::zipFolder(folder, zip, password, progress);
    if (feedback)
        feedback->EndProgress();
    if (!result.ok) {
        ui::showError(zipfile::zipFailureText(zip, folder, result.libraryText));
        return false;
    }
    ui::showMessage(QStringLiteral("Backup completed. Files Compressed : ") + QString::number(result.count));
    return true;
}
