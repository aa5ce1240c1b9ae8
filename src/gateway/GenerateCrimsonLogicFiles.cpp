/*
 * Runs the gateway writers over one list of employees and publishes their files as a set.
 * GenerateCrimsonLogicFiles stages the file names, opens a database snapshot, loads the employees
 * and hands them to WriteCrimsonLogicFiles, which goes through a table of steps and stops at the
 * first that does not succeed. The staged set is shared by the writers through GatewayWriter.
 * Publishing comes last, after the snapshot has ended and the error log has proved empty.
 */
#include "GenerateCrimsonLogicFiles.h"

#include "App8aMessage.h"
#include "App8bMessage.h"
#include "GatewayRun.h"
#include "Ir8aMessage.h"
#include "Ir8sMessage.h"
#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"
#include "platform/paths/StagedFiles.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/SubmissionEmployee.h"

#include <QFile>

#include <functional>
#include <vector>

namespace gateway {

QString CrimsonLogicOutputFolder()
{
    return paths::mapWindowsPath(QStringLiteral("c:\\KOVRASYS\\QN8\\CrimsonLogic\\"));
}

OutputNames CrimsonLogicDefaultNames(const QString& folder, const QString& companyCode)
{
    const QString start = CleanFileNamePart(companyCode) + QStringLiteral("_CS_");
    const auto name = [&](const char* suffix) { return paths::join(folder, start + QLatin1String(suffix)); };
    return {name("IR8A.txt"), name("IR8S.txt"), name("App8A.txt"), name("IR8ASUP.txt"), name("APP8B.txt")};
}

// The added lines continue the statement PrepareSubmissionEmployeeQuery leaves, which must
// therefore end inside its WHERE clause and include IR8AR. The sort order decides the order of the
// employees in the files.
bool LoadGatewayEmployees(TDataModule4& dm, std::vector<SubmissionEmployee>& employees, QString* error)
{
    db::Query q(dm.Connection());
    PrepareSubmissionEmployeeQuery(q, dm);
    q.addLine(QStringLiteral("AND (IR8AR.USERID = :IR8AUSERID)"));
    q.bind(QStringLiteral("IR8AUSERID"), dm.Context().UserId);
    q.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    return ReadSubmissionEmployees(q, employees, error);
}

QStringList CrimsonLogicRunFileNames(const IncomeTaxRunOptions& options)
{
    QStringList names{options.Ir8aFile, options.Ir8sFile, options.App8aFile, options.App8bFile};
    // Without an Appendix 8A name there is nothing to derive the additional name from.
    if (!TrimStr(options.App8aFile).isEmpty())
        names << AdditionalRecordName(options.App8aFile);
    if (options.WriteSupplement)
        names << options.SupplementFile;
    // Drops the names that are not set; a null QString compares equal to an empty one.
    names.removeAll(QString());
    return names;
}

RunResult WriteCrimsonLogicFiles(const GatewayWriter& writer, CrimsonLogicRunResult& result)
{
    using R = CrimsonLogicRunResult;
    const IncomeTaxRunOptions& options = writer.options;
    // One step per file, in the run's order: the writer, which also names the files it left on disk,
    // and where the file's count and label go.
    struct FileStep {
        std::function<IncomeTaxFileResult(QStringList& left)> write;
        // Pointers to members let the one loop below store each file's count and label in its own
        // field of the result.
        int R::*count;
        QString R::*label;
    };
    const auto ifExists = [&](const QString& path) {
        // In a staged run the real name may still hold the previous run's file, so the set is
        // asked instead of the disk.
        const bool written = writer.staged ? writer.staged->written(path) : QFile::exists(path);
        return written ? QStringList{path} : QStringList();
    };
    // The lambdas hold references to this function's parameters and locals, so the steps must not
    // outlive the call. A new file needs its step here and its name in CrimsonLogicRunFileNames,
    // which is what gets staged and published.
    std::vector<FileStep> steps = {
        {[&](QStringList& left) {
             left << options.Ir8aFile;
             return WriteIr8aFile(writer);
         },
         &R::Ir8aCount, &R::LabelIR8A},
        {[&](QStringList& left) {
             const IncomeTaxFileResult file = WriteIr8sFile(writer);
             if (file.Count > 0)
                 left << options.Ir8sFile;
             return file;
         },
         &R::Ir8sCount, &R::LabelCountIR8S},
        {[&](QStringList& left) {
             const App8aFilesResult files = WriteApp8aFiles(writer);
             left << files.FilesWritten;
             return IncomeTaxFileResult(files);
         },
         &R::App8aCount, &R::LabelCountAP8A},
        {[&](QStringList& left) {
             const IncomeTaxFileResult file = WriteApp8bFile(writer);
             left << ifExists(options.App8bFile);
             return file;
         },
         &R::App8bCount, &R::LabelCountIR8AB},
    };
    if (options.WriteSupplement)
        steps.push_back({[&](QStringList& left) {
                             const IncomeTaxFileResult file = WriteIr8aSupplementFile(writer);
                             left << ifExists(options.SupplementFile);
                             return file;
                         },
                         &R::SupplementCount, &R::LabelIR8ASUP});

    for (const FileStep& step : steps) {
        QStringList left;
        const IncomeTaxFileResult file = step.write(left);
        if (!file.IsOk()) {
            RunResult outcome;
            outcome.Status = file.Status;
            // An error that brings no text of its own takes the log's.
            outcome.Message = file.IsError() && file.Message.isEmpty() ? writer.log.Error() : file.Message;
            return outcome;
        }
        // Reached only when the step succeeded, so a stopped file keeps its zero count and empty
        // label, while the files before it keep theirs.
        result.*step.count = file.Count;
        result.*step.label = file.CountLabel;
        result.FilesWritten << left;
    }
    if (!writer.log.Error().isEmpty())
        return RunResult::Failure(writer.log.Error());
    return RunResult::Success();
}

CrimsonLogicRunResult GenerateCrimsonLogicFiles(TDataModule4& dm, GenerationModules* modules,
                                                const IncomeTaxRunOptions& options, const QString& fundName,
                                                IncomeTaxErrorLog& log, RunFeedback& feedback)
{
    CrimsonLogicRunResult result;
    const auto end = [&](RunStatus status, const QString& message) {
        // A cancelled run still lists what it logged; a failed one lists nothing.
        StopFileRun(result, status, message, status == RunStatus::Cancelled && log.ErrorsLogged());
        if (status == RunStatus::Cancelled)
            feedback.SetProgressText(CancelledLabel);
        return result;
    };
    // The files are written under temporary names and put in place together, only when nothing was
    // logged: a run that stops, fails, logs a row or is killed leaves the previous set as it was.
    paths::StagedFiles staged;
    QString begun;
    // Staging comes before any database work, so a set that cannot be started ends the run before
    // records are generated.
    if (!staged.begin(CrimsonLogicRunFileNames(options), {}, &begun))
        return end(RunStatus::Error, begun);

    // The run stores its error log.
    db::ReadSnapshot snapshot(dm.Connection(), db::ReadSnapshot::Writes::OwnRows);
    std::vector<SubmissionEmployee> employees;
    const RunResult started = StartFileRun(
        dm, modules, options, true, feedback, snapshot,
        [&](std::vector<SubmissionEmployee>& read, QString* error) { return LoadGatewayEmployees(dm, read, error); },
        result, employees);
    if (!started.IsOk())
        return end(started.Status, started.Message);

    // The inner braces fill the IncomeTaxWriter base in the order of its members, and the last
    // value is FundName. Passing the staged set is what makes the writers use temporary names.
    const GatewayWriter writer{{dm, employees, options, log, feedback, &staged}, fundName};
    const RunResult written = WriteCrimsonLogicFiles(writer, result);
    if (!written.IsOk())
        return end(written.Status, written.Message);
    // Ended before publishing, so a database failure here still leaves the previous files in
    // place.
    if (!snapshot.end())
        return end(RunStatus::Error, dm.Connection().lastError());
    if (!log.ErrorsLogged()) {
        QString published;
        if (!PublishRunFiles(staged, CrimsonLogicRunFileNames(options), &published))
            return end(RunStatus::Error, published);
    }
    feedback.SetProgressText(SucceededLabel);
    result.FinalLabel = SucceededLabel;
    if (log.ErrorsLogged()) {
        // The collected names stand for files that will not be put in place, so they are cleared
        // along with the staged set. The counts and labels stay in the result.
        staged.discard();
        result.FilesWritten.clear();
        result.Status = RunStatus::Error;
        result.Message = GatewayValidationErrorsMessage;
        result.ErrorsLogged = true;
        return result;
    }
    result.ClosingMessage = CompletedProcessMessage;
    return result;
}

} // namespace gateway
