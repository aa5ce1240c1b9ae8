#pragma once
// The zip utility of the archive runs: a folder's files packed into one archive, asking before an
// existing archive is replaced and telling how many files went in.
#include <QString>

class RunFeedback;

// "Zip file already exists, Do you wish to overwrite it?" when `zip` exists (No: false, the file
// untouched); then the folder's regular files under their bare names, encrypted when a password is
// given; "Backup completed. Files Compressed : " + the entry count. A failure is shown in the zip
// component's words and gives false. The file and overall progress go to `feedback` when given.
bool ZipFolder(const QString& folder, const QString& zip, const QString& password, RunFeedback* feedback = nullptr);
