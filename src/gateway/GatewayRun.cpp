/*
 * Builds the segments the gateway messages have in common and drives the writing of one file.
 * RunMessage opens an IraslineOutput, writes the header, asks the message's callback for each
 * employee's lines, and ends with the trailer and the closing segment. Bad field values are not
 * returned as errors: they go to the run's error log while the line is still built. The log's
 * current file and employee are shared state, set before the employee's fields are built.
 */
#include "GatewayRun.h"

#include "IraslineFields.h"
#include "submission/DataModule4.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/IncomeTaxFields.h"
#include "engine/RecordCompletion.h"
#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "shell/WorkingContext.h"

#include <QFile>
#include <QFileInfo>

namespace gateway {

namespace {

QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

QString Tag(const QString& tag) { return FixWidthLeft(tag, 5); }

struct Envelope {
    const char* fileCode;
    const char* messageType;
};

// The supplement has no codes of its own: it leaves the switch with the IR8A file and takes the
// return below.
Envelope EnvelopeOf(GatewayFile file)
{
    switch (file) {
    case GatewayFile::Ir8s:
        return {"IR8S", "IRCPPF"};
    case GatewayFile::App8a:
        return {"IRA8A", "IRVBIK"};
    case GatewayFile::App8b:
        return {"IRA8B", "IRESOP"};
    case GatewayFile::Ir8a:
    case GatewayFile::Supplement:
        break;
    }
    return {"IR8A", "IREERN"};
}

} // namespace

// Collects the header without touching the file. A setting that fails a check is logged and still
// written, so the number of lines for a kind does not depend on the data.
QStringList IraslineHeader(const GatewayWriter& w, GatewayFile file)
{
    IncomeTaxErrorLog& log = w.log;
    const TDataModule4& dm = w.dm;
    const Appendix8ARow& para = dm.ir8apara();
    log.IncomeTaxCurrentEmployee.clear();
    const bool original = w.options.Batch == QLatin1String("O");
    const QString companyType = Latin1Text(para.Text(QStringLiteral("COMPANY_TYPE")), QStringLiteral("RFF"), log);
    const QString payerId = Latin1Text(para.Text(QStringLiteral("PAYER_ID")), QStringLiteral("RFF"), log);
    const Envelope envelope = EnvelopeOf(file);

    QStringList lines;
    lines << FixWidthLeft(QStringLiteral("UNB"), 156) + FixWidthLeft(QLatin1String(envelope.fileCode), 6);
    lines << FixWidthLeft(QStringLiteral("UNH"), 19) + FixWidthLeft(QLatin1String(envelope.messageType), 6) +
                 QStringLiteral("011");
    lines << Tag(QStringLiteral("BGM")) + QStringLiteral("938");
    const QString rff = Tag(QStringLiteral("RFF"));
    switch (file) {
    case GatewayFile::Ir8a:
    case GatewayFile::Supplement:
        // The supplement shares these lines but skips the checks, so a run that writes both files
        // does not log the same bad setting twice.
        if (file == GatewayFile::Ir8a) {
            // The length test is needed beside contains, which finds an empty string in any text
            // and would accept "14" as part of "14569".
            if (companyType.size() != 1 || !QStringLiteral("14569").contains(companyType))
                log.AppendErrorLog(
                    QStringLiteral("Invalid Payer Company Type!. Please select Company Type in Parameter Setup"));
            if (payerId.size() != 1 || !QStringLiteral("78UAICMG").contains(payerId))
                log.AppendErrorLog(QStringLiteral("Invalid Payer ID Type!. Please select Payer ID Type in Parameter Setup"));
        }
        lines << rff + QStringLiteral("AWJ0 ") << rff + QStringLiteral("AWK") + companyType + QLatin1Char(' ')
              << rff + QStringLiteral("AWL08") << rff + QStringLiteral("AWM") + payerId + QLatin1Char(' ')
              << rff + (original ? QStringLiteral("AWZO ") : QStringLiteral("AWZA "));
        break;
    case GatewayFile::Ir8s:
    case GatewayFile::App8a:
        lines << rff + QStringLiteral("AWJ0") << rff + QStringLiteral("AWK") + companyType
              << rff + QStringLiteral("AWM") + (payerId.isEmpty() ? QStringLiteral("0") : payerId)
              << rff + (original ? QStringLiteral("AWZO ") : QStringLiteral("AWZA "));
        break;
    case GatewayFile::App8b:
        // The qualifiers shift here: AWK holds the payer id type, while in the other kinds it
        // holds the company type, which moves to AWI.
        lines << rff + QStringLiteral("AWH0 ") << rff + QStringLiteral("AWI") + companyType
              << rff + QStringLiteral("AWJ13")
              << rff + QStringLiteral("AWK") + (payerId.isEmpty() ? QStringLiteral("0") : payerId) + QLatin1Char(' ')
              << rff + (original ? QStringLiteral("AWLO") : QStringLiteral("AWLA"));
        break;
    }
    const QString dtm = Tag(QStringLiteral("DTM"));
    // For income year 2023 this gives "DTM", two blanks, "4412023", four blanks and "602".
    lines << dtm + QStringLiteral("441") + QString::number(dm.Context().IncomeYearNo()) + Blanks(4) + QStringLiteral("602");
    lines << dtm + QStringLiteral("416") + w.options.EffectiveRunDate().toString(QStringLiteral("yyyyMMdd")) +
                 QStringLiteral("102");
    if (file == GatewayFile::App8b)
        lines << dtm + QStringLiteral("417") + DateField(RowDate(para, QStringLiteral("ERIS_DATE"))) + QStringLiteral("102");

    if (file != GatewayFile::App8a && !dm.HasPayPara1())
        log.AppendErrorLog(QStringLiteral("Company not found !"));
    // Without its row the employer's fields stay blank rather than take another row's values.
    const Appendix8ARow employer = dm.HasEmployerRow() ? dm.EmployerRow() : Appendix8ARow();
    const QString registration =
        Latin1Text(CompactRegistrationNo(employer.Text(QStringLiteral("CO_REG"))), QStringLiteral("NAD"), log);
    const QString company = Latin1Text(employer.Text(QStringLiteral("COMPANY")), QStringLiteral("NAD"), log);
    const QString email = Latin1Text(para.Text(QStringLiteral("EMAIL_ADDR")), QStringLiteral("NAD"), log);
    // A fixed layout of 409 characters: 8 for the tag and party code, then 12, 239, 60, 10, 50 and
    // 30. A changed width moves all the fields after it.
    lines << QStringLiteral("NAD  SE ") + FixWidthLeft(registration, 12) + Blanks(239) + FixWidthLeft(company, 60) +
                 Blanks(10) + FixWidthLeft(email, 50) + Blanks(30);
    const QString telephone = dm.HasPayPara1() ? dm.paypara1().Text(QStringLiteral("CTEL_NO")) : QString();
    lines << Tag(QStringLiteral("COM")) + FixWidthLeft(Latin1Text(telephone, QStringLiteral("COM"), log), 20);
    return lines;
}

QString ClosingSegment() { return QStringLiteral("RES  ZZ"); }

// Clears the error of an earlier file, since Write refuses lines while one is set. The path is
// kept even when opening fails, because Remove needs it.
bool IraslineOutput::Open(const QString& path, paths::StagedFiles* staged)
{
    path_ = path;
    error_.clear();
    if (path.trimmed().isEmpty()) {
        error_ = QStringLiteral("The gateway file has no name.");
        return false;
    }
    return file_.Open(path, &error_, staged);
}

bool IraslineOutput::Write(const QString& line)
{
    // A failed output stays failed until the next Open, so no later line can follow a gap or
    // replace the first error.
    if (!error_.isEmpty())
        return false;
    return file_.WriteRecord(line, &error_);
}

bool IraslineOutput::Write(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!Write(line))
            return false;
    }
    return true;
}

bool IraslineOutput::Finish()
{
    if (!Write(ClosingSegment()))
        return false;
    return file_.Commit(&error_);
}

void IraslineOutput::Remove()
{
    // Asked before Discard, so the answer does not depend on what Discard resets. A staged file
    // leaves the real name alone, where the previous run's file may still stand.
    const bool staged = file_.IsStaged();
    file_.Discard();
    if (!staged && !path_.trimmed().isEmpty())
        QFile::remove(path_);
}

// The first identity found decides, so an employee with both an employment pass and a passport
// gets "4". A failed form check is logged but does not change the type.
QString IdentityTypeLine(const SubmissionEmployee& e, bool formChecks, IncomeTaxErrorLog& log, const QString& qualifier)
{
    const QString line = QStringLiteral("RFF  ") + qualifier;
    const QString nric = TrimStr(e.NEW_IC);
    if (nric.startsWith(QLatin1Char('S')) || nric.startsWith(QLatin1Char('T')))
        return line + FixWidthLeft(QStringLiteral("1"), 3);
    if (!TrimStr(e.INCOME_TAX_AC_NO).isEmpty()) {
        const QChar first = e.INCOME_TAX_AC_NO.at(0);
        if (formChecks && first != QLatin1Char('M') && first != QLatin1Char('F') && first != QLatin1Char('G'))
            log.AppendErrorLog(QStringLiteral("Invalid Fin Number# Employee ID: ") + e.EMP_NO);
        return line + FixWidthLeft(QStringLiteral("2"), 3);
    }
    if (!TrimStr(e.EMP_PASS_AC_NO).isEmpty()) {
        // The size is tested first, so at(1) stays in range. "4 1234567" passes; "41234567" is
        // logged.
        if (formChecks && (e.EMP_PASS_AC_NO.size() < 2 || e.EMP_PASS_AC_NO.at(1) != QLatin1Char(' ')))
            log.AppendErrorLog(QStringLiteral("Invalid WP Number# Employee ID: ") + e.EMP_NO);
        return line + FixWidthLeft(QStringLiteral("4"), 3);
    }
    if (!TrimStr(e.PASSPORT_NO).isEmpty())
        return line + FixWidthLeft(QStringLiteral("6"), 3);
    log.AppendErrorLog(QStringLiteral("NRIC, FIN/Income Tax No, Employment Pass & Passport Number is empty. Employee ID: ") +
                       e.EMP_NO);
    return line;
}

// Tries the identities in the order IdentityTypeLine uses. A change to one order must be made in
// the other, or the number and its type no longer match.
QString PayeeIdentity(const SubmissionEmployee& e, bool trimmedNric, IncomeTaxErrorLog& log)
{
    const QString nric = trimmedNric ? TrimStr(e.NEW_IC) : e.NEW_IC;
    QString id;
    if (nric.startsWith(QLatin1Char('S')) || nric.startsWith(QLatin1Char('T')))
        id = NormalisePayeeId(e.NEW_IC, e.EMP_NO, log);
    else if (!TrimStr(e.INCOME_TAX_AC_NO).isEmpty())
        id = NormalisePayeeId(e.INCOME_TAX_AC_NO, e.EMP_NO, log);
    else if (!TrimStr(e.EMP_PASS_AC_NO).isEmpty())
        id = NormalisePayeeId(e.EMP_PASS_AC_NO, e.EMP_NO, log);
    else
        id = CheckPassportNo(e.PASSPORT_NO, e.EMP_NO, log);
    return FixWidthLeft(Latin1Text(id, QStringLiteral("NAD"), log), 12);
}

IncomeTaxFileResult RunMessage(const GatewayWriter& w, const MessageLoop& loop)
{
    IncomeTaxFileResult result;
    IraslineOutput out;
    // The early exits go through here: the file is dropped, the progress closed and the log's
    // employee cleared before the status is returned.
    const auto stop = [&](RunStatus status, const QString& message) {
        out.Remove();
        w.feedback.EndProgress();
        w.log.IncomeTaxCurrentEmployee.clear();
        result.Status = status;
        result.Message = message;
        return result;
    };
    // A special character's row names the file it was met in.
    w.log.IncomeTaxCurrentFile = QFileInfo(loop.Path).fileName();
    w.feedback.SetProgressText(loop.ReadyText);
    // The header is built only after a successful Open, so its checks log nothing for a file that
    // could not be opened.
    if (!out.Open(loop.Path, w.staged) || !out.Write(IraslineHeader(w, loop.Kind)))
        return stop(RunStatus::Error, out.Error());

    bool anyone = false;
    w.feedback.BeginProgress(static_cast<int>(w.employees.size()), loop.EmployeeText);
    for (const SubmissionEmployee& e : w.employees) {
        w.feedback.SetProgressText(loop.EmployeeText + e.EMP_NO);
        if (!w.feedback.StepProgress())
            return stop(RunStatus::Cancelled, QString());
        w.log.IncomeTaxCurrentEmployee = e.EMP_NO;
        QStringList lines;
        QString error;
        if (!loop.Employee(e, lines, error))
            return stop(RunStatus::Error, error);
        // The IR8A callback reads a null lookup row as a missing code, so a failed database read
        // is caught here, before the employee's lines are written.
        if (!w.dm.LookupError().isEmpty())
            return stop(RunStatus::Error, w.dm.LookupError());
        anyone = anyone || !lines.isEmpty();
        if (!out.Write(lines))
            return stop(RunStatus::Error, out.Error());
        // Validation rows do not end the loop; GenerateCrimsonLogicFiles asks ErrorsLogged about
        // them once the writers are done.
        if (!w.log.Error().isEmpty())
            return stop(RunStatus::Error, w.log.Error());
    }
    w.feedback.EndProgress();
    // Rows logged by the trailer must not be put down to the last employee.
    w.log.IncomeTaxCurrentEmployee.clear();
    if (loop.Trailer && !out.Write(loop.Trailer()))
        return stop(RunStatus::Error, out.Error());
    if (!w.log.Error().isEmpty())
        return stop(RunStatus::Error, w.log.Error());
    // The header is already written by now, so a message without employees has to drop the file.
    // Without RemoveWhenNobody such a file is finished with its header, any trailer and the
    // closing segment.
    if (!anyone && loop.RemoveWhenNobody)
        out.Remove();
    else if (!out.Finish())
        return stop(RunStatus::Error, out.Error());
    if (!loop.DoneText.isEmpty())
        w.feedback.SetProgressText(loop.DoneText);
    return result;
}

} // namespace gateway
