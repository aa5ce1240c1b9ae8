#pragma once
// The zip utility of the archive runs: a folder's files packed into one archive, asking before an
// existing archive is replaced and telling how many files went in.
#include <QString>

class RunFeedback;
namespace distribution {
struct ZipJob;
}

// "Zip file already exists, Do you wish to overwrite it?" when `zip` exists (No: false, the file
// untouched); then the folder's regular files under their bare names, encrypted when a password is
// given; "Backup completed. Files Compressed : " + the entry count. A failure is shown in the zip
// component's words and gives false. The file and overall progress go to `feedback` when given.
bool ZipFolder(const QString& folder, const QString& zip, const QString& password, RunFeedback* feedback = nullptr);

// The archive runs' zip step: the same question about the job's final zip file, then only the job's
// files packed into its temporary name; no message on success, since the run tells the count once
// the archive and its manifest are both in place. A failure is shown as ZipFolder shows it.
bool ZipRunFiles(const distribution::ZipJob& job, int* count, RunFeedback* feedback = nullptr);
