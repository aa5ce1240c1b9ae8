/*
 * Runs the income tax submission from start to end: it regenerates the records unless an API batch
 * sends existing ones, loads the employees, calls the writers in a fixed order and puts the
 * finished files in place together. StartFileRun does the part before writing, and its steps
 * depend on their order: checks, generation, snapshot, employees. The writers share one
 * IncomeTaxWriter, which carries the data module, the employees, the options, the log and the
 * staged files. A failing step ends the run through StopFileRun, which clears the list of written
 * files. A logged row does not stop the writing, but it keeps the new files from being published.
 */
#include "GenerateIncomeTaxFiles.h"

#include "App8aFile.h"
#include "App8bFile.h"
#include "DataModule4.h"
#include "IncomeTaxErrorLog.h"
#include "Ir8aFile.h"
#include "Ir8aSupplementFile.h"
#include "IncomeTaxPreparation.h"
#include "Ir8sFile.h"
#include "SubmissionEmployee.h"
#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "common/TextPool.h"
#include "engine/DataModule3.h"
#include "engine/GenerationModules.h"
#include "platform/db/Query.h"
#include "platform/paths/StagedFiles.h"
#include "shell/WorkingContext.h"
#include "platform/db/Transaction.h"
#include "shell/UserEmployees.h"

#include <QFile>
#include <QSet>
#include <climits>
#include <set>

namespace {

// The limit itself is allowed: 9999 employees pass, 10000 stop the run.
constexpr int MaxEmployees = 9999;

QString FolderOf(const QString& name)
{
    // Either separator may come last, so the later one counts. Without one both searches give -1
    // and the folder is empty; otherwise it keeps its closing separator, so a file name can be
    // appended directly.
    const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.left(slash + 1);
}

// The Appendix 8B chunks of five groups each. The file road deletes all fifteen names before it
// writes, so a folder never mixes two runs; the API road tries all twenty chunks, since a batch's
// employees may have acquisitions only in later groups.
RunResult WriteApp8bChunks(const IncomeTaxWriter& writer, IncomeTaxRunResult& result)
{
    const IncomeTaxRunOptions& options = writer.options;
    RunResult outcome;
    result.App8bEmployeeCount = 0;
    // With no file name, or in an API run of a kind other than "C", there is nothing to write: the
    // step succeeds with a count of 0.
    if (TrimStr(options.App8bFile).isEmpty() || (options.ApiMode && options.Kind != QLatin1String("C")))
        return outcome;
    const QStringList names = App8bChunkNames(options.App8bFile, options.ApiMode, options.ApiBatchNo);
    // With staged files the old chunks must stay until the new set is published, and
    // PublishRunFiles retires them then. Only a writer without staging deletes them here.
    if (!writer.staged) {
        for (const QString& name : names)
            QFile::remove(name);
    }
    // The last group that has a file: 15 names reach group 75, 20 names reach group 100.
    const int lastGroup = 5 * static_cast<int>(names.size());
    const TDataModule4& dm = writer.dm;
    if (dm.Context().MultiCompany && dm.Context().SelectedCompany.isEmpty()) {
        // The share queries hold no row without a company; the user learns why the chunks are missing.
        db::Query q(dm.Connection());
        // Asks the table directly, because the module's own share rows are empty in this case and
        // could not show that anyone has acquisitions.
        q.setSql(QStringLiteral("SELECT DISTINCT EMP_NO FROM APPD8B WHERE YEAR = :YEAR AND NUM_SHARE_ACQ <> 0"));
        q.bind(QStringLiteral("YEAR"), dm.Context().IncomeYear);
        if (!q.open())
            return RunResult::Failure(q.lastError());
        QSet<QString> acquired;
        for (bool row = !q.eof(); row; row = q.next())
            acquired.insert(q.asString(QStringLiteral("EMP_NO")));
        // Only the run's own employees matter, and the first one found is enough, since the
        // message names no employee.
        for (const SubmissionEmployee& e : writer.employees) {
            if (acquired.contains(e.EMP_NO)) {
                writer.log.AppendErrorLogOnce(
                    QStringLiteral("Appendix 8B records are not written: no company is selected!"));
                break;
            }
        }
    }
    for (const SubmissionEmployee& e : writer.employees) {
        // A set reports each group once per employee, in ascending order, however many rows or
        // sections it occurs in.
        std::set<int> outside;
        // The full integer range fetches the rows of every group, including those that no chunk
        // below asks for.
        for (const auto& section : {dm.wwQueryESOP(e.EMP_NO, INT_MIN, INT_MAX), dm.wwQueryEESOP(e.EMP_NO, INT_MIN, INT_MAX),
                                    dm.wwQueryCSOP(e.EMP_NO, INT_MIN, INT_MAX), dm.wwQueryERIS(e.EMP_NO, INT_MIN, INT_MAX)}) {
            for (const ShareAcquisition& row : section) {
                // Groups start at 1, so a row whose GRPID is 0 is reported too, as is group 76
                // when there are 15 files.
                if (row.GRPID < 1 || row.GRPID > lastGroup)
                    outside.insert(row.GRPID);
            }
        }
        for (const int group : outside)
            writer.log.AppendErrorLog(QStringLiteral("Employee %1 Appendix 8B group %2 is beyond the last file!")
                                          .arg(e.EMP_NO)
                                          .arg(group));
    }
    for (int n = 0; n < names.size(); ++n) {
        const QString& name = names[n];
        // The first chunk takes groups 1 to 5, the second 6 to 10, the fifteenth 71 to 75.
        const int first = 5 * n + 1;
        // Set before the write, so that after a failure the result still names the chunk that
        // failed.
        result.App8bName = name;
        const IncomeTaxFileResult chunk = WriteIncomeTaxApp8bFile(writer, name, first, first + 4, QStringLiteral("C"));
        if (!chunk.IsOk()) {
            outcome.Status = chunk.Status;
            outcome.Message = chunk.Message;
            return outcome;
        }
        result.App8bEmployeeCount += chunk.Count;
        // A chunk without records is not listed as written. In an API run the first chunk is left
        // out of App8bChunkFiles, because App8bName already names it.
        if (chunk.Count > 0) {
            result.FilesWritten << name;
            if (options.ApiMode && n > 0)
                result.App8bChunkFiles << name;
        }
    }
    // The loop left the last chunk's name here. An API run goes back to its first chunk, a file
    // run to the name the user gave; the list of names always has 15 or 20 entries, so front() has
    // one to return.
    result.App8bName = options.ApiMode ? names.front() : options.App8bFile;
    result.LabelIR8AB = QStringLiteral("Total IR8AB Employee Count : ") + QString::number(result.App8bEmployeeCount);
    return outcome;
}

} // namespace

void PrepareSubmissionEmployeeQuery(db::Query& q, TDataModule4& dm)
{
    // DISTINCT is needed because the join to IR8AR repeats an employee who has several records
    // there, for instance of different types.
    q.setSql(QStringLiteral(
        "SELECT DISTINCT EMPLOYEE.EMP_NO, EMPLOYEE.ADDR1, EMPLOYEE.ADDR2, EMPLOYEE.ADDR3, EMPLOYEE.ADDRO1, "
        "EMPLOYEE.ADDRO2, EMPLOYEE.ADDRO3, EMPLOYEE.OPOSTAL_CODE, EMPLOYEE.IS_EA_OLD, EMPLOYEE.FUND_LEVY, "
        "EMPLOYEE.NATIONAL_CODE, EMPLOYEE.POSTAL_CODE, EMPLOYEE.PAY_GROUP, EMPLOYEE.OCCUPATION_CODE, EMPLOYEE.CATEGORY, "
        "EMPLOYEE.INCOME_TAX_AC_NO, EMPLOYEE.PR_APPROVE_DATE, EMPLOYEE.EMP_PASS_AC_NO, EMPLOYEE.FUND_AC_NO, "
        "EMPLOYEE.PASSPORT_NO, EMPLOYEE.NEW_IC, EMPLOYEE.BANK_ID, EMPLOYEE.TERMINATION_DATE, "
        "EMPLOYEE.LAST_PAYMENT_DATE, EMPLOYEE.HIRED_DATE, EMPLOYEE.ORIGINAL_HIRED_DATE, EMPLOYEE.EMP_NAME, "
        "EMPLOYEE.DOB, EMPLOYEE.MARITAL_STATUS, EMPSERV.OCCUPATION AS OCCUPATION, EMPLOYEE.SEX, "
        "EMPLOYEE.CATEGORY_CODE, EMPLOYEE.DEPARTMENT_CODE"));
    // The inner join leaves out employees without an IR8AR row. It does not look at the record's
    // user or type, so the caller has to add those conditions, as LoadIncomeTaxEmployees does.
    shell::AppendUserEmployees(q, dm.Context(), {},
                               QStringLiteral("INNER JOIN IR8AR ON IR8AR.EMPCODE = EMPLOYEE.EMP_NO"));
}

bool ReadSubmissionEmployees(db::Query& q, std::vector<SubmissionEmployee>& employees, QString* error)
{
    employees.clear();
    // Row by row: the employees are held once, as the run's own, their codes once for all of them.
    TextPool codes;
    const bool read = q.openEach([&] {
        employees.push_back(SubmissionEmployee::FromQuery(q, &codes));
        return true;
    });
    if (!read) {
        // A read that breaks off midway leaves no partial list that could be taken for the whole
        // staff.
        employees.clear();
        if (error)
            *error = q.lastError();
    }
    return read;
}

bool LoadIncomeTaxEmployees(TDataModule4& dm, const IncomeTaxRunOptions& options,
                            std::vector<SubmissionEmployee>& employees, QString* error)
{
    db::Query q(dm.Connection());
    PrepareSubmissionEmployeeQuery(q, dm);
    // Continues the conditions of the prepared query, hence the leading AND. Without the user's
    // condition, records generated by other users would bring in their employees.
    q.addLine(QStringLiteral("AND (IR8AR.TYPE = :IR8ATYPE) AND (IR8AR.USERID = :IR8AUSERID)"));
    q.bind(QStringLiteral("IR8ATYPE"), options.Kind);
    q.bind(QStringLiteral("IR8AUSERID"), dm.Context().UserId);
    // An API run takes only the employees listed for this batch. Its :IR8ATYPE is the parameter
    // bound above, so it is not bound a second time.
    if (options.ApiMode) {
        q.addLine(QStringLiteral(" AND EMPLOYEE.EMP_NO IN (SELECT EMPCODE FROM IRASAPI_TEMP WHERE USERID = :APIUSERID AND "
                                 "BATCH_NO = :BATCH_NO AND BATCH_IND = :BATCH_IND AND IR8ATYPE = :IR8ATYPE) "));
        q.bind(QStringLiteral("APIUSERID"), dm.Context().UserId);
        q.bind(QStringLiteral("BATCH_NO"), options.ApiBatchNo);
        q.bind(QStringLiteral("BATCH_IND"), options.Batch);
    }
    q.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    // The run's records bound the employees read: the list is made that large at once, where growing
    // it row by row would hold up to three times its size while the last growth copies it.
    db::Query records(dm.Connection());
    records.setSql(QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE TYPE = :IR8ATYPE AND USERID = :IR8AUSERID"));
    records.bind(QStringLiteral("IR8ATYPE"), options.Kind);
    records.bind(QStringLiteral("IR8AUSERID"), dm.Context().UserId);
    if (!records.open()) {
        if (error)
            *error = records.lastError();
        return false;
    }
    employees.clear();
    // COUNT(*) always returns one row, so the value can be read without a test.
    // ReadSubmissionEmployees clears the list again, but clearing a vector keeps its capacity, so
    // the reservation holds.
    employees.reserve(static_cast<std::size_t>(records.value(0).toLongLong()));
    return ReadSubmissionEmployees(q, employees, error);
}

QStringList App8bChunkNames(const QString& editText, bool apiMode, int apiBatchNo)
{
    QStringList names;
    const QString folder = FolderOf(editText);
    if (apiMode) {
        for (int n = 1; n <= 20; ++n) {
            // Chunk 1 covers groups 1 to 5 and chunk 20 covers 96 to 100; for batch 3 the first
            // name ends in APIAPPD8_3_1_5.TXT. The numbers are filled in before the folder is
            // joined on, so a percent sign in the folder is left alone.
            const int first = 5 * n - 4;
            names << folder + QStringLiteral("APIAPPD8_%1_%2_%3.TXT").arg(apiBatchNo).arg(first).arg(first + 4);
        }
        return names;
    }
    // Only the file-name part is upper-cased: a folder's case matters on some file systems.
    QString name = folder + editText.mid(folder.size()).toUpper().replace(QStringLiteral(".TXT"), QStringLiteral("_1")) +
                   QStringLiteral(".TXT");
    // For "out/appd8.txt" the first name is "out/APPD8_1.TXT".
    names << name;
    // Each name is made from the one before by replacing its six-character ending: APPD8_1.TXT
    // loses "_1.TXT" and becomes APPD8_2.TXT.
    for (int k = 2; k <= 9; ++k) {
        const QString previous = QStringLiteral("_%1.TXT").arg(k - 1);
        name = name.left(name.size() - previous.size()) + QStringLiteral("_%1.TXT").arg(k);
        names << name;
    }
    // From the tenth on the names are fixed and in lower case, whatever the user typed; only the
    // folder is taken over. With the nine above they make the fifteen.
    for (int k = 10; k <= 15; ++k)
        names << folder + QStringLiteral("appd8_%1.txt").arg(k);
    return names;
}

QStringList IncomeTaxRunFileNames(const IncomeTaxRunOptions& options)
{
    // The Appendix 8B name is listed as typed as well as through its chunks, so an older file
    // under the plain name is also retired. Options left blank stay in the list; PublishRunFiles
    // passes over them.
    QStringList names{options.Ir8aFile, options.Ir8sFile, options.App8aFile, options.App8bFile, options.SupplementFile};
    if (!TrimStr(options.App8bFile).isEmpty())
        names << App8bChunkNames(options.App8bFile, options.ApiMode, options.ApiBatchNo);
    return names;
}

RunResult GenerateRecordsForRun(TDataModule4& dm, GenerationModules* modules, const IncomeTaxRunOptions& options,
                                RunFeedback& feedback, GenerationResult& generation)
{
    RunResult outcome;
    // Without usable modules nothing is generated and the run ends with an error, so it cannot go
    // on to send older records.
    if (!modules || !modules->Created().IsOk()) {
        outcome.Status = RunStatus::Error;
        outcome.Message = modules ? modules->Created().Message : QStringLiteral("The generation modules were not created.");
        return outcome;
    }
    GenerationOptions run;
    run.Period1 = dm.Context().FirstPeriod();
    run.Period2 = dm.Context().LastPeriod();
    run.ExcludeIR21 = options.ExcludeIR21;
    run.GlobalZero = options.GlobalZero;
    // Rounding down is fixed for a file run; unlike the settings around it, it does not come from
    // the options.
    run.RoundDown = true;
    run.Batch = options.Batch;
    run.Revision = options.Revision;
    // Handed to the caller whatever the outcome, so a cancelled or failed generation can still be
    // reported.
    generation = RunGeneration(*modules, run, feedback);
    if (generation.IsCancelled()) {
        outcome.Status = RunStatus::Cancelled;
    } else if (generation.IsError()) {
        outcome.Status = RunStatus::Error;
        outcome.Message = generation.Message;
    } else {
        // The generation has rewritten rows that the module may already hold; without this the
        // writers could put out the old figures. A cancelled or failed generation ends the run, so
        // it needs no reload.
        dm.ReloadRecords();
    }
    return outcome;
}

RunResult StartFileRun(TDataModule4& dm, GenerationModules* modules, const IncomeTaxRunOptions& options,
                       bool generate, RunFeedback& feedback, db::ReadSnapshot& snapshot, const LoadRunEmployees& load,
                       FileRunResult& result, std::vector<SubmissionEmployee>& employees)
{
    feedback.SetProgressText(QStringLiteral("Prepare for writing........please wait"));
    // A module that failed to read its tables must not be used, so this comes before any other
    // question to it.
    if (!dm.Created().IsOk())
        return RunResult::Failure(dm.Created().Message);
    // Headers of another year's or company's row would be wrong; the run stops before writing.
    if (!dm.HasIr8aPara())
        return RunResult::Failure(TDataModule3::MissingParameterYearMessage());
    if (generate) {
        const RunResult generated = GenerateRecordsForRun(dm, modules, options, feedback, result.Generation);
        // Tells that a generation was started, not that it succeeded: it is set before the outcome
        // is tested, so it is also true for one that was cancelled or failed.
        result.Generated = modules && modules->Created().IsOk();
        if (!generated.IsOk())
            return generated;
    }
    // Begun only after the generation, so that the employees and the writers read the new records
    // and all see the same state of the data.
    if (!snapshot.begin())
        return RunResult::Failure(dm.Connection().lastError());
    QString error;
    // How the employees are chosen is left to the caller's function; the limit below holds for any
    // choice.
    if (!load(employees, &error))
        return RunResult::Failure(error);
    if (employees.size() > MaxEmployees)
        return RunResult::Failure(TooManyEmployeesMessage);
    return RunResult::Success();
}

void StopFileRun(FileRunResult& result, RunStatus status, const QString& message, bool errorsLogged)
{
    result.Status = status;
    result.Message = message;
    // A stopped run puts no files out, so names collected before the stop must not be reported.
    result.FilesWritten.clear();
    result.ErrorsLogged = errorsLogged;
    // A cancelled run may carry no message, as after a cancelled generation, so it gets its own
    // label.
    result.FinalLabel = status == RunStatus::Cancelled ? CancelledLabel : message;
}

bool PublishRunFiles(paths::StagedFiles& staged, const QStringList& runFiles, QString* error)
{
    // The names of the run that this run did not write hold an older run's files: they go with the
    // previous set, so a folder never mixes two runs.
    for (const QString& name : runFiles) {
        // Blank names belong to files the user did not ask for. A name that was written is
        // replaced by its new file and must not be retired.
        if (!TrimStr(name).isEmpty() && !staged.written(name))
            staged.retire(name);
    }
    return staged.publish(error);
}

IncomeTaxRunResult GenerateIncomeTaxFiles(TDataModule4& dm, GenerationModules* modules,
                                          const IncomeTaxRunOptions& options, IncomeTaxErrorLog& log,
                                          RunFeedback& feedback)
{
    IncomeTaxRunResult result;
    // The common way out for a stopped run: it fills the result and returns it, so each failing
    // step is a single return.
    const auto end = [&](RunStatus status, const QString& message) {
        StopFileRun(result, status, message, false);
        return result;
    };
    // Every file is written under a temporary name and the set put in place at the end, only when
    // nothing was logged: a run that stops, fails, logs a row or is killed leaves the previous set.
    // The dialog's names carry the minute, so a set that a killed run left is finished under the
    // names of any minute.
    const QStringList runFiles = IncomeTaxRunFileNames(options);
    QList<QRegularExpression> otherMinutes;
    for (const QString& name : runFiles) {
        // A name for which no pattern is given adds nothing here; it is still covered by its exact
        // name in runFiles.
        if (const std::optional<QRegularExpression> pattern = IncomeTaxNameOfOtherMinutes(name))
            otherMinutes << *pattern;
    }
    paths::StagedFiles staged;
    QString begun;
    if (!staged.beginAlsoMatching(runFiles, otherMinutes, &begun))
        return end(RunStatus::Error, begun);

    // An API batch sends the records generated before it.
    // The run stores its error log and, for the interface, the records it sends.
    db::ReadSnapshot snapshot(dm.Connection(), db::ReadSnapshot::Writes::OwnRows);
    std::vector<SubmissionEmployee> employees;
    const RunResult started = StartFileRun(
        dm, modules, options, !options.ApiMode, feedback, snapshot,
        [&](std::vector<SubmissionEmployee>& read, QString* error) { return LoadIncomeTaxEmployees(dm, options, read, error); },
        result, employees);
    // No transaction is open yet, so there is nothing to roll back; the returns after the next
    // step have to do it.
    if (!started.IsOk())
        return end(started.Status, started.Message);

    // Holds what the run itself stores. Each failing writer rolls it back before the return, so a
    // stopped run leaves none of those rows behind.
    db::Transaction transaction(dm.Connection());
    if (!transaction.isOpen())
        return end(RunStatus::Error, dm.Connection().lastError());
    // Passing the staged set also tells the Appendix 8B step not to delete the old chunks itself.
    const IncomeTaxWriter writer{dm, employees, options, log, feedback, &staged};

    // The writers in the order of the run: IR8A, IR8S, Appendix 8A, the Appendix 8B chunks, the supplement.
    const IncomeTaxFileResult ir8a = WriteIr8aFile(writer);
    if (!ir8a.IsOk()) {
        transaction.rollback();
        return end(ir8a.Status, ir8a.Message);
    }
    result.LabelIR8A = ir8a.CountLabel;
    // The IR8A file is listed whatever its count, while the files below are listed only when they
    // hold records.
    result.FilesWritten << options.Ir8aFile;

    const IncomeTaxFileResult ir8s = WriteIr8sFile(writer);
    if (!ir8s.IsOk()) {
        transaction.rollback();
        return end(ir8s.Status, ir8s.Message);
    }
    result.LabelCountIR8S = ir8s.CountLabel;
    if (ir8s.Count > 0)
        result.FilesWritten << options.Ir8sFile;

    const IncomeTaxFileResult app8a = WriteIncomeTaxApp8aFile(writer, options.Kind);
    if (!app8a.IsOk()) {
        transaction.rollback();
        return end(app8a.Status, app8a.Message);
    }
    // An empty label leaves the result's own label as it was.
    if (!app8a.CountLabel.isEmpty())
        result.LabelAP8A = app8a.CountLabel;
    if (app8a.Count > 0)
        result.FilesWritten << options.App8aFile;

    const RunResult app8b = WriteApp8bChunks(writer, result);
    if (!app8b.IsOk()) {
        transaction.rollback();
        return end(app8b.Status, app8b.Message);
    }

    // The supplement's name is in runFiles even when it is not asked for, so a supplement left by
    // an earlier run is retired when this set is published.
    if (options.WriteSupplement) {
        const IncomeTaxFileResult supplement = WriteIncomeTaxSupplementFile(writer);
        if (!supplement.IsOk()) {
            transaction.rollback();
            return end(supplement.Status, supplement.Message);
        }
        result.LabelIR8ASUP = supplement.CountLabel;
        if (supplement.Count > 0)
            result.FilesWritten << options.SupplementFile;
    }

    // Tested after the last writer, since each of them may log. The run still counts as completed:
    // the transaction is committed below.
    if (log.ErrorsLogged()) {
        // The rows are kept for the listing; the set they speak of is not put out.
        staged.discard();
        result.FilesWritten.clear();
    } else {
        QString published;
        // Published before the commit, so that when the files cannot be put in place the run's
        // rows can still be rolled back.
        if (!PublishRunFiles(staged, runFiles, &published)) {
            transaction.rollback();
            return end(RunStatus::Error, published);
        }
    }
    if (!transaction.commit() || !snapshot.end())
        return end(RunStatus::Error, dm.Connection().lastError());
    // The final label is the same with or without logged rows; this flag is what tells the caller
    // that the files were held back.
    result.ErrorsLogged = log.ErrorsLogged();
    result.FinalLabel = SucceededLabel;
    return result;
}
