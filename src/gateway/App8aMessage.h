#pragma once
// The Appendix 8A gateway message and its additional-record file: one 33-line group for each
// residence row of an employee whose IR8A record carries benefits in kind, first residences (REC_ID
// "O") in the Appendix 8A file, second ones ("P") in the additional-record file. No trailer.
#include "GatewayRun.h"

#include <QStringList>

namespace gateway {

struct [[nodiscard]] App8aFilesResult : IncomeTaxFileResult {
    // The files written, the Appendix 8A file first.
    QStringList FilesWritten;
};

// "App8A.txt" -> "App8A_AdditionalRecord.txt", in the same folder; a name without an extension
// gets the suffix at its end.
QString AdditionalRecordName(const QString& app8aName);

// Writes the options' App8aFile and the additional-record file beside it, each only when some IR8AR
// row of the user has benefits in kind and IRDX8A holds rows of its kind for the year, the batch and
// the revision; a file not written is removed, so a folder never mixes two runs. Count is the
// groups of both files; CountLabel stays empty when neither was written.
App8aFilesResult WriteApp8aFiles(const GatewayWriter& writer);

} // namespace gateway
