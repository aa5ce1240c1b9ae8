#pragma once
// What a gateway file writer is handed: the income-tax run's context (options with the file names,
// batch letter, revision, zero values and run date; the submission data module; the run's
// employees; the error log, whose AppendErrorLog is the gateway's LogValidationError; the feedback)
// and the fund box's text. The envelope every file opens and closes with, and the line writer.
#include "submission/IncomeTaxRecordFile.h"
#include "submission/IncomeTaxRun.h"

#include <QStringList>

namespace gateway {

enum class GatewayFile { Ir8a, Ir8s, App8a, Supplement, App8b };

struct GatewayWriter : IncomeTaxWriter {
    // The fund box's text when its choice is not the first ("CPF "); empty for the first choice.
    QString FundName;
};

// The interchange header of the file's kind: 12 lines for the IR8A and supplement files, 11 for IR8S
// and Appendix 8A, 13 for Appendix 8B. The IR8A header checks the company and payer id types; every
// kind but Appendix 8A logs "Company not found !" without the year's PAYPARA1 row.
QStringList IraslineHeader(const GatewayWriter& writer, GatewayFile file);
QString ClosingSegment();

// One gateway file being written: lines go through the income-tax record file (a to z upper-cased,
// one byte per character, CR LF) and the file takes the place of an older one only when it is
// finished, so a writer that stops leaves none half-written.
class IraslineOutput {
public:
    bool Open(const QString& path);
    // False, keeping the first error, when a line cannot be written.
    bool Write(const QString& line);
    bool Write(const QStringList& lines);
    // The closing segment, then the file put in place.
    bool Finish();
    // Drops the file and removes any file of its name.
    void Remove();
    const QString& Error() const { return error_; }
    const QString& Path() const { return path_; }

private:
    IncomeTaxRecordFile file_;
    QString path_;
    QString error_;
};

} // namespace gateway
