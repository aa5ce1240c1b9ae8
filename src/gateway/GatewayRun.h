#pragma once
// What a gateway file writer is handed: the income-tax run's context (options with the file names,
// batch letter, revision, zero values and run date; the submission data module; the run's
// employees; the error log, whose AppendErrorLog is the gateway's LogValidationError; the feedback)
// and the fund box's text. The envelope every file opens and closes with, and the line writer.
#include "submission/IncomeTaxRecordFile.h"
#include "submission/IncomeTaxRun.h"
#include "submission/SubmissionEmployee.h"

#include <QStringList>
#include <functional>

namespace gateway {

enum class GatewayFile { Ir8a, Ir8s, App8a, Supplement, App8b };

// What the run window asks when Cancel was pressed; its feedback answers StepProgress with it, and a
// writer told to stop writes nothing more and leaves no file.
inline const QString CancelProcessQuestion = QStringLiteral("Cancel the process..........");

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
    // With `staged`, the file is written under the set's temporary name for `path`.
    bool Open(const QString& path, paths::StagedFiles* staged = nullptr);
    // False, keeping the first error, when a line cannot be written.
    bool Write(const QString& line);
    bool Write(const QStringList& lines);
    // The closing segment, then the file put in place.
    bool Finish();
    // Drops the file; a file written alone also removes any file of its name.
    void Remove();
    const QString& Error() const { return error_; }
    const QString& Path() const { return path_; }

private:
    IncomeTaxRecordFile file_;
    QString path_;
    QString error_;
};

// The frame every message shares: the file opened with its header, each employee of the run with the
// bar stepped and the stop question answered, the message's lines of the employee written, its
// trailer and the closing segment. Cancelled or an error leaves no file of the name.
struct MessageLoop {
    GatewayFile Kind = GatewayFile::Ir8a;
    QString Path;
    QString ReadyText;
    QString EmployeeText;  // "IR8A Process Employee ", followed by the number
    // The employee's lines, none to skip the employee; false with `error` ends the file with Error.
    std::function<bool(const SubmissionEmployee&, QStringList& lines, QString& error)> Employee;
    std::function<QStringList()> Trailer;
    QString DoneText;
    // No file is left when no employee had lines.
    bool RemoveWhenNobody = false;
};

// "RFF  AWM" (Appendix 8B: "AWN") with the identity type in 3: "1" for an NRIC (trimmed NEW_IC beginning "S" or "T"), "2"
// for a FIN, "4" for a work permit, "6" for a passport; without any the line ends after "AWM" and
// the row is logged. The IR8A file alone checks the FIN's and the work permit's form.
QString IdentityTypeLine(const SubmissionEmployee& employee, bool formChecks, IncomeTaxErrorLog& log,
                         const QString& qualifier = QStringLiteral("AWM"));
// The party line's identity number, in the same order, through NormalisePayeeId or CheckPassportNo;
// the IR8S and Appendix 8A files test NEW_IC for "S" or "T" without trimming it.
QString PayeeIdentity(const SubmissionEmployee& employee, bool trimmedNric, IncomeTaxErrorLog& log);

// Ok, Cancelled or Error; Count is left to the message, which knows what it counts.
IncomeTaxFileResult RunMessage(const GatewayWriter& writer, const MessageLoop& loop);

} // namespace gateway
