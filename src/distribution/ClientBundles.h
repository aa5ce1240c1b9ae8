#pragma once
// The client archive variant of Send Document: the selected employees' stored IR8A, IR8S and
// Appendix 8A documents collected unencrypted into three folders, each zipped and mailed to the
// profile's client address. Nobody is marked; the archives stay, the folders are emptied.
#include "distribution/EmailList.h"
#include "distribution/MailRun.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace distribution {

// The collected file of a stored document of type 1 to 3: subfolder + "/" + company + "_" + type
// name + "_" + characters 4 to 11 of the number + "_" + year + "_" + year + ".PDF"; empty for
// another type.
QString BundleFileName(const QString& companyCode, const QString& type, const QString& empNo, const QString& incomeYear);

// Deletes the files (not folders) directly in the folder; false when one stays.
bool ClearFolderFiles(const QString& folder);

struct [[nodiscard]] ClientBundleResult {
    bool Completed = false;  // every archive was handed to the server (accepted or refused)
    QStringList Archives;    // the archives written, full paths, in mailing order
};

// `caFile` replaces the system's certificates (tests).
ClientBundleResult SendClientBundles(db::Connection& conn, const shell::WorkingContext& context,
                                     const std::vector<EmailGridRow>& rows, const QString& caFile,
                                     RunFeedback& feedback);

} // namespace distribution
