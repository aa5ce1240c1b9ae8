/*
 * Carries the steps the format writers share around one output file: opening it, stepping the
 * progress, writing detail records and ending the file. OpenRunFile and WriteDetailRecord keep the
 * error log's current file and employee in step with the work. A file ends through FinishFile on
 * the normal path, or through StopFile or DropFile when the writer gives up. Whether the run
 * stages its files decides if an older file is deleted here or left alone.
 */
#include "IncomeTaxRun.h"

#include "DataModule4.h"
#include "IncomeTaxErrorLog.h"
#include "IncomeTaxRecordFile.h"
#include "common/RunFeedback.h"
#include "engine/RecordCompletion.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <QFile>
#include <QFileInfo>

QDate IncomeTaxRunOptions::EffectiveRunDate() const
{
    return RunDate.isValid() ? RunDate : QDate::currentDate();
}

// Assigns `row` on every path, so a caller reusing one variable across employees never sees the
// previous employee's values. When several rows match, the first is taken.
bool FindRunIrdx8a(const IncomeTaxWriter& writer, const QString& empNo, Appendix8ARow& row)
{
    if (writer.options.GlobalZero) {
        row = Appendix8ARow();
        return false;
    }
    const std::vector<Appendix8ARow> rows =
        writer.dm.Irdx8a(empNo, QStringLiteral("O"), writer.options.Batch, writer.options.Revision);
    row = rows.empty() ? Appendix8ARow() : rows.front();
    return !rows.empty();
}

// The batch indicator and record type are part of the key, so an employee's rows for another type
// or indicator in the same batch number keep their flags.
bool MarkApiEmployee(const IncomeTaxWriter& writer, const QString& empNo, const QString& flagColumn, QString* error)
{
    db::Query q(writer.dm.Connection());
    // The column is one of the writers' own flag names, never data.
    q.setSql(QStringLiteral("UPDATE IRASAPI_TEMP SET %1 = 1 WHERE BATCH_NO = :BATCH_NO AND USERID = :USERID AND "
                            "EMPCODE = :EMPCODE AND BATCH_IND = :BATCH_IND AND IR8ATYPE = :IR8ATYPE")
                 .arg(flagColumn));
    q.bind(QStringLiteral("BATCH_NO"), writer.options.ApiBatchNo);
    q.bind(QStringLiteral("USERID"), writer.dm.Context().UserId);
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("BATCH_IND"), writer.options.Batch);
    q.bind(QStringLiteral("IR8ATYPE"), writer.options.Kind);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

IncomeTaxFileResult DropFile(const IncomeTaxWriter& writer, IncomeTaxRecordFile& out, const QString& path,
                             IncomeTaxFileResult result, RunStatus status, const QString& message)
{
    out.Discard();
    // Discarding only drops the new content and leaves an older file of the name in place, so a
    // writer running alone has to delete that one separately.
    if (!writer.staged)
        QFile::remove(path);
    result.Status = status;
    result.Message = message;
    return result;
}

IncomeTaxFileResult StopFile(const IncomeTaxWriter& writer, IncomeTaxRecordFile& out, const QString& path,
                             IncomeTaxFileResult result, RunStatus status, const QString& message)
{
    writer.feedback.EndProgress();
    return DropFile(writer, out, path, std::move(result), status, message);
}

bool OpenRunFile(const IncomeTaxWriter& writer, IncomeTaxRecordFile& out, const QString& path, QString* error)
{
    // Set before the open, so the log already names this file when the open fails.
    writer.log.IncomeTaxCurrentFile = QFileInfo(path).fileName();
    return out.Open(path, error, writer.staged);
}

bool StepEmployee(const IncomeTaxWriter& writer, const QString& label, const QString& empNo)
{
    writer.feedback.SetProgressText(label + empNo);
    return writer.feedback.StepProgress();
}

bool WriteDetailRecord(const IncomeTaxWriter& writer, IncomeTaxRecordFile& out, const QString& empNo,
                       const QString& apiFlag, const std::function<QString()>& detail, int& count, QString* error)
{
    // The mark comes first: when it fails, nothing is counted or written for the employee. A later
    // failure in this function does not take the mark back.
    if (writer.options.ApiMode && !MarkApiEmployee(writer, empNo, apiFlag, error))
        return false;
    // Must be set before detail() runs in the write below, so that the log points at this employee
    // while the record is built.
    writer.log.IncomeTaxCurrentEmployee = empNo;
    ++count;
    if (!out.WriteRecord(detail(), error)) {
        if (error)
            *error = QStringLiteral("Employee ") + empNo + QStringLiteral(": ") + *error;
        return false;
    }
    // The log is asked only after the write, since building the record may have added rows to it.
    // On this failure the record is already in `out`, so the caller has to drop the file rather
    // than commit it.
    if (writer.log.Error().isEmpty())
        return true;
    if (error)
        *error = writer.log.Error();
    return false;
}

// Without `keep` the result is true and `error` stays untouched, as leaving no file is then the
// wanted outcome; only a failed commit gives false.
bool FinishFile(IncomeTaxRecordFile& out, const QString& path, bool keep, QString* error)
{
    if (keep)
        return out.Commit(error);
    // A staged file not kept is never written; the run removes the older file of the name when its
    // set is put in place.
    const bool staged = out.IsStaged();
    out.Discard();
    if (!staged)
        QFile::remove(path);
    return true;
}
