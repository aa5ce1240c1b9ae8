/*
 * Runs the year-end stages of a payroll company for timing: preparing Appendix records, generating
 * and writing tax files, storing and previewing forms, mailing and archiving. The stages share one
 * Company, whose connection and working context they pass to the program's own modules and
 * dialogs. Errors go through Failed, which prints the reason and yields the -1 or false a stage
 * hands back. Silent and window variants differ in the feedback object handed to the same program
 * code. Archive and window runs depend on the console service from InstallBenchUi, and message
 * lists shown modally need a RunWindows alive to close them. Previews are taken from a recording
 * output and copied into PagesInMemory, which can paint them again as PDFs.
 */
#include "BenchStages.h"

#include "common/RunFeedback.h"
#include "distribution/DM_Report.h"
#include "distribution/EmailList.h"
#include "distribution/MailRun.h"
#include "distribution/QRFormEmpYTD1.h"
#include "distribution/ui/FormEIRASZip.h"
#include "distribution/ui/MailWindowFeedback.h"
#include "distribution/ui/PayHistoryArchiveCommand.h"
#include "distribution/ui/QRprnForm.h"
#include "engine/GenerationModules.h"
#include "forms/Appendix8b.h"
#include "forms/ui/QrFormMenu.h"
#include "platform/db/Admin.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/FileExport.h"
#include "platform/report/RecordingOutput.h"
#include "platform/ui/ConsoleUi.h"
#include "shell/ui/ShellRunFeedback.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/ui/FormGenIRASTxt.h"

#include <QDir>
#include <QLabel>
#include <cstdio>
#include <memory>

namespace bench {

namespace {

// Gives back -1 so a stage that counts can print and fail in one return statement. Stages that
// answer with a bool write `Failed(...) == 0`, which is false because -1 is never 0.
int Failed(const char* what, const QString& message)
{
    std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(message));
    return -1;
}

// The statement must contain the :USERID parameter, so the count covers the rows of the context's
// user and not those of others in the same table. A failed query gives -1, which callers pass on
// as their own failure.
int Count(Company& company, const QString& sql)
{
    db::Query q(company.conn());
    q.setSql(sql);
    q.bind(QStringLiteral("USERID"), company.context.UserId);
    return q.open() ? q.value(0).toInt() : Failed("count", q.lastError());
}

// The silent run's feedback, keeping its error boxes for the report of a failed run.
class QuietMailFeedback : public SilentRunFeedback {
public:
    // Other kinds of notice are dropped, so the list holds nothing but error texts, in the order
    // they were raised. SendMail joins them to the message of a failed run.
    void ShowNotice(Notice kind, const QString& text) override
    {
        if (kind == Notice::Error)
            errors << text;
    }
    QStringList errors;
};

// Answers the dialogs of a headless run. Two kinds get their own treatment here, and the rest fall
// through to the console service's default answer.
class BenchUi : public ui::ConsoleService {
public:
    int execDialog(QDialog& dialog) override
    {
        // The Generate handler is called directly without showing the dialog, and Accepted is
        // returned as if the user had pressed the button. The caller therefore finds the dialog's
        // results already set.
        if (auto* payHistory = qobject_cast<TQRprnForm*>(&dialog)) {
            payHistory->btnGenerateClick();
            return QDialog::Accepted;
        }
        // A run's message list opens as the officer meets it, and is closed by the benchmark's
        // RunWindows.
        if (dialog.objectName() == QLatin1String("FormInit"))
            return dialog.exec();
        return ConsoleService::execDialog(dialog);
    }
};

// A table's rows of the year that belong to `employeeColumn`, as the generation and the forms read them.
struct AppendixTable {
    // Table and column names go into the statements as text, because SQL parameters can stand for
    // values but not for names. They must therefore be constants of this program and not outside
    // input.
    const char* Table;
    const char* EmployeeColumn;
    const char* Key;     // a key the database gives each row, not copied; empty when none
    const char* Source;  // the employee whose rows are copied, bound with :YEAR
};

// `source`'s rows of the year, copied to every `every`-th employee without rows of the year; the
// employees with rows afterwards, -1 when it failed.
int CopyToEveryNth(Company& company, const AppendixTable& table, int every)
{
    // First the source query picks the employee to copy from, then one INSERT ... SELECT writes
    // all the copies, then a last query counts. The source query must pick an employee with a
    // single row of the year, as both callers do with COUNT(*) = 1; otherwise each target would
    // receive several rows.
    const QString name = QString::fromLatin1(table.Table);
    const QString employee = QString::fromLatin1(table.EmployeeColumn);
    db::Query source(company.conn());
    source.setSql(QString::fromLatin1(table.Source));
    source.bind(QStringLiteral("YEAR"), company.context.IncomeYear);
    if (!source.open())
        return Failed(table.Table, source.lastError());
    // A query that succeeds without rows is still a failure here: without a model record no copies
    // can be made, and the benchmark would measure a company without these forms.
    if (source.eof())
        return Failed(table.Table, QStringLiteral("no record to copy"));
    QString error;
    // The columns are read from the database rather than listed, so the copy takes over every
    // column the table has, including the year.
    const QStringList names = db::columnNames(company.conn(), name, &error);
    if (names.isEmpty())
        return Failed(table.Table, error);
    // The employee column is left out because the target's number takes its place in the SELECT,
    // and the generated key because a copied value would repeat the source row's. Names are
    // quoted, with inner quotes doubled, so that reserved words such as YEAR work as column names.
    QStringList copied;
    for (const QString& column : names)
        if (column.compare(employee, Qt::CaseInsensitive) != 0
            && column.compare(QLatin1String(table.Key), Qt::CaseInsensitive) != 0)
            copied << QLatin1Char('"') + QString(column).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    db::Query copy(company.conn());
    // Employees are numbered over the whole staff before those with rows are excluded: with EVERY
    // 4 the candidates are numbers 4, 8, 12 and so on, and if 8 has rows it is skipped, not
    // replaced by 9. The NOT EXISTS also makes a second run add nothing. Joining with ", S." after
    // the leading "S." qualifies each column, so A and B become S."A", S."B". All four texts go
    // into one arg call, which keeps a percent sign inside a column name from being taken as a
    // place marker.
    copy.setSql(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT T.EMP_NO, S.%4 FROM %1 S JOIN "
                               "(SELECT EMP_NO, ROW_NUMBER() OVER (ORDER BY EMP_NO) AS N FROM EMPLOYEE) T "
                               "ON T.N % :EVERY = 0 WHERE S.%2 = :SOURCE AND S.\"YEAR\" = :YEAR AND NOT EXISTS "
                               "(SELECT 1 FROM %1 X WHERE X.%2 = T.EMP_NO AND X.\"YEAR\" = :YEAR)")
                    .arg(name, employee, copied.join(QStringLiteral(", ")), copied.join(QStringLiteral(", S."))));
    copy.bind(QStringLiteral("EVERY"), every);
    copy.bind(QStringLiteral("SOURCE"), source.value(0));
    copy.bind(QStringLiteral("YEAR"), company.context.IncomeYear);
    if (!copy.exec())
        return Failed(table.Table, copy.lastError());
    // Counts distinct employees with rows of the year, those who had them before as well as those
    // just given a copy, so the figure is the total share and not the number of inserts.
    db::Query count(company.conn());
    count.setSql(QStringLiteral("SELECT COUNT(DISTINCT %2) FROM %1 WHERE \"YEAR\" = :YEAR").arg(name, employee));
    count.bind(QStringLiteral("YEAR"), company.context.IncomeYear);
    return count.open() ? count.value(0).toInt() : Failed(table.Table, count.lastError());
}

}  // namespace

// Both tables are filled in one transaction. Leaving before the commit returns the default -1 for
// both figures, so a caller never sees one half filled and the other failed.
AppendixShare GiveAppendixRecords(Company& company, int benefitsEvery, int sharesEvery)
{
    // HAVING COUNT(*) = 1 leaves employees with a single row, so each MAX simply yields that row's
    // value while satisfying GROUP BY. COALESCE turns a missing residence value into 0, which the
    // <> 0 test then rejects.
    static constexpr AppendixTable benefits{
        "IRDX8A", "EMPCODE", "",
        "SELECT EMPCODE FROM IRDX8A WHERE \"YEAR\" = :YEAR GROUP BY EMPCODE HAVING COUNT(*) = 1 AND "
        "MAX(REC_ID) = 'O' AND MAX(DOCUMENT) = 'O' AND MAX(COALESCE(RESIDENCE_VALUE, 0)) <> 0 ORDER BY EMPCODE LIMIT 1"};
    static constexpr AppendixTable shares{
        "APPD8B", "EMP_NO", "INC_NO",
        "SELECT EMP_NO FROM APPD8B WHERE \"YEAR\" = :YEAR GROUP BY EMP_NO HAVING COUNT(*) = 1 AND "
        "MAX(\"TYPE\") <> 'REM' ORDER BY EMP_NO LIMIT 1"};
    db::Transaction transaction(company.conn());
    if (!transaction.isOpen()) {
        Failed("appendix records", company.conn().lastError());
        return {};
    }
    AppendixShare share;
    share.WithBenefits = CopyToEveryNth(company, benefits, benefitsEvery);
    // A failed first copy skips the second and sets -1 here too, so the check below needs to look
    // at WithShares alone.
    share.WithShares = share.WithBenefits < 0 ? -1 : CopyToEveryNth(company, shares, sharesEvery);
    if (share.WithShares < 0 || !transaction.commit()) {
        // The copy has already printed its own reason when it fails, so a message is needed here
        // just for a failed commit.
        if (share.WithShares >= 0)
            Failed("appendix records", company.conn().lastError());
        return {};
    }
    return share;
}

// The periods are fixed to the twelve months of 2022 and so must agree with the income year that
// Company::OpenAt puts in the context. The employee bounds are compared as text, from "0" up to
// eight Z's.
PayHistoryOptions YearOfPayHistory()
{
    PayHistoryOptions dialog;
    dialog.FromPeriod = QStringLiteral("202201");
    dialog.ToPeriod = QStringLiteral("202212");
    dialog.FromEmployee = QStringLiteral("0");
    dialog.ToEmployee = QStringLiteral("ZZZZZZZZ");
    return dialog;
}

// Must run before a stage that opens dialogs, since the program's code asks whatever service is
// installed at that moment. Ownership of the BenchUi passes to the ui module.
void InstallBenchUi()
{
    ui::install(std::make_unique<BenchUi>());
}

// The lambda lets the two ways build quite different objects, which live just for the run, while
// both end in one constant result that is judged once below.
int GenerateIncomeTaxFiles(Company& company, const QString& folder, Through through)
{
    IncomeTaxRunOptions options;
    options.Ir8aFile = folder + QStringLiteral("/IR8A.txt");
    options.Ir8sFile = folder + QStringLiteral("/IR8S.txt");
    options.App8aFile = folder + QStringLiteral("/App8A.txt");
    options.App8bFile = folder + QStringLiteral("/APP8B.txt");
    options.SupplementFile = folder + QStringLiteral("/IR8ASUPP.txt");
    options.WriteSupplement = true;
    const IncomeTaxRunResult result = [&] {
        if (through == Through::Silent) {
            SilentRunFeedback feedback;
            GenerationModules modules(company.conn(), company.context, feedback);
            TDataModule4 dm(company.conn(), company.context, feedback);
            IncomeTaxErrorLog log(company.conn(), company.context.UserId);
            // The leading :: picks the program's function; without it the name would find the
            // bench function of the same name first.
            return ::GenerateIncomeTaxFiles(dm, &modules, options, log, feedback);
        }
        // As the dialog runs it: the progress window made for the run and shown, the run traced into
        // the debug window, its boxes answered by the bench's console service.
        TFormGenIRASTxt generator(company.conn(), company.context);
        generator.show();
        return generator.GenerateIncomeTaxFiles(options);
    }();
    // A refusal for too many employees is a limit of the file format run and not a breakdown, so
    // it gives 0 files where other errors give -1. This test must come before the general one,
    // which would otherwise turn it into a failure.
    if (result.IsError() && result.Message == TooManyEmployeesMessage) {
        std::fprintf(stderr, "income-tax files not written: %s\n", qPrintable(result.Message));
        return 0;
    }
    if (!result.IsOk())
        return Failed("income-tax files", result.Message);
    // Logged validation errors do not fail the stage: the files were written and are counted, and
    // the note on stderr tells the reader that the data had problems.
    if (result.ErrorsLogged)
        std::fprintf(stderr, "income-tax files: validation errors were logged\n");
    return static_cast<int>(result.FilesWritten.size());
}

// Opens the form dialog, replaces its generation step with a timed one when asked, presses the
// button with action "G" and closes it again. The feedback is declared before the dialog pointer,
// so it outlives the dialog that refers to it.
int StoreEForm(Company& company, int mode, Timing* generation, Timing* opening, bool windowFeedback)
{
    SilentRunFeedback feedback;
    std::unique_ptr<TQrFormMenu> opened;
    const auto open = [&] {
        // A null feedback makes the dialog report through its own windows; otherwise it gets the
        // silent one.
        opened = std::make_unique<TQrFormMenu>(company.conn(), company.context, windowFeedback ? nullptr : &feedback);
        PrepareFormMenu(*opened, mode);
        opened->FormShow();
        return true;
    };
    Timing openingTime;
    TimeRun(open, openingTime);
    if (opening)
        *opening = openingTime;
    TQrFormMenu& dialog = *opened;
    // The hook wraps the dialog's usual generation, so the work is the same and just the clock is
    // added. TimeRun takes a callable that returns a bool, so the real result leaves through the
    // captured `generated`. Without a `generation` pointer the dialog keeps its own generator.
    if (generation)
        dialog.Generator = [generation](db::Connection& conn, const shell::WorkingContext& context,
                                        const GenerationOptions& options, RunFeedback& runFeedback) {
            GenerationResult generated;
            const auto run = [&] {
                generated = RunDialogGeneration(conn, context, options, runFeedback);
                return true;
            };
            *generation = Timing();
            TimeRun(run, *generation);
            return generated;
        };
    dialog.ActionCode = QStringLiteral("G");
    dialog.Button1Click();
    // Copied out before the dialog is destroyed below, since the return value still needs it.
    const FormRunResult run = dialog.LastRun();
    // Closing the dialog frees its lookup of every employee: the dialog's cost, counted with its
    // opening, not the store's.
    Timing closingTime;
    TimeRun([&] { opened.reset(); return true; }, closingTime);
    // Opening and closing are added into one figure: 0.40 s to open and 0.10 s to close are
    // reported as 0.50 s.
    if (opening) {
        opening->wall += closingTime.wall;
        opening->cpu += closingTime.cpu;
    }
    return run.IsOk() ? run.Documents : Failed("E-form store", run.Message);
}

// Prints to the recording output and takes the last preview from it. The guard must stay alive
// until the pages have been copied, because `preview` points into what it recorded.
bool PreviewEForm(Company& company, int mode, PagesInMemory& pages)
{
    report::OutputGuard output;
    SilentRunFeedback feedback;
    if (mode == 103) {
        // The Appendix 8B statement prints from its own window.
        Appendix8bReport statement(company.conn(), company.context);
        statement.Switches.EmpNo1 = QStringLiteral("0");
        statement.Switches.EmpNo2 = QStringLiteral("ZZZZZZZZ");
        const RunResult printed = statement.BitBtn1Click();
        if (!printed.IsOk())
            return Failed("Appendix 8B statement", printed.Message) == 0;
    } else {
        TQrFormMenu dialog(company.conn(), company.context, &feedback);
        // PrepareFormMenu is given the menu's small numbers here: 555 becomes 1, 101 becomes 2,
        // and what remains, Appendix 8A's 102, becomes 3. Mode 103 never reaches this line.
        PrepareFormMenu(dialog, mode == 555 ? 1 : mode == 101 ? 2 : 3);
        dialog.FormShow();
        dialog.ActionCode = QStringLiteral("P");
        dialog.Button1Click();
        if (!dialog.LastRun().IsOk())
            return Failed("form preview", dialog.LastRun().Message) == 0;
    }
    // A run can report success and still print nothing, so a missing preview is treated as a
    // failure of its own.
    const report::RecordingOutput::Request* preview = output->last(report::RecordingOutput::Kind::Preview);
    if (!preview)
        return Failed("form preview", QStringLiteral("nothing previewed")) == 0;
    pages.reports.push_back(preview->rendered);
    return true;
}

bool BuildPayHistoryLines(Company& company)
{
    SilentRunFeedback feedback;
    // The kind is set before the report module is built from the context, and it stays in the
    // company's context after this call.
    company.context.PayHistoryKind = QStringLiteral("Pay-History-ByEmp");
    TDM_Report module(company.conn(), company.context, YearOfPayHistory(), feedback);
    RunResult built = module.DM_ReportCreate();
    // The second step works on what the first created, so it is skipped when that failed, and
    // `built` then still carries the first step's message.
    if (built.IsOk())
        built = module.ProcessHistoryFile();
    return built.IsOk() || Failed("pay-history lines", built.Message) == 0;
}

int StorePayHistoryPdfs(Company& company)
{
    SilentRunFeedback feedback;
    return StorePayHistoryPdfs(company, feedback);
}

// Takes the caller's feedback, so the same stage can be timed silently or through windows; the
// overload above supplies the silent one.
int StorePayHistoryPdfs(Company& company, RunFeedback& feedback)
{
    TQRFormEmpYTD1 form(company.conn(), company.context, QString(), QString());
    const PdfRunResult stored = form.GeneratePayHistoryPdfs(YearOfPayHistory(), feedback);
    return stored.IsOk() ? stored.Count : Failed("E-Pay History", stored.Message);
}

bool PreviewPayHistory(Company& company, PagesInMemory& pages)
{
    report::OutputGuard output;
    TQRFormEmpYTD1 form(company.conn(), company.context, QString(), QString());
    const RunResult printed = form.PrintPayHistory(YearOfPayHistory());
    const report::RecordingOutput::Request* preview = output->last(report::RecordingOutput::Kind::Preview);
    // Both conditions share one report, so when the print succeeded but recorded no preview, the
    // text after the stage name is whatever the successful result holds.
    if (!printed.IsOk() || !preview)
        return Failed("pay-history preview", printed.Message) == 0;
    pages.reports.push_back(preview->rendered);
    return true;
}

// Points the mail profile at the local sink, loads the grid as the e-mail window does, and sends
// to its rows. The port is written to all rows of EMAILPROFILE and stays there after the run, so
// this is meant for a bench company.
int SendMail(Company& company, int port, Through through)
{
    db::Query profile(company.conn());
    profile.setSql(QStringLiteral("UPDATE EMAILPROFILE SET PORT_NO = :P"));
    profile.bind(QStringLiteral("P"), port);
    if (!profile.exec())
        return Failed("e-mail profile", profile.lastError());
    const distribution::EmailGrid grid = distribution::LoadEmailGrid(company.conn(), company.context, QString(),
                                                                     QStringLiteral("EMP_NO"));
    if (!grid.Error.isEmpty())
        return Failed("e-mail grid", grid.Error);
    distribution::MailRunOptions options;
    options.PauseMilliseconds = 0;
    // Employees already marked as mailed are sent to again; otherwise a repeated run would have
    // fewer mails to send than the first and its time would not compare.
    options.SkipEmailed = false;
    QuietMailFeedback quiet;
    const distribution::MailRunResult result = [&] {
        if (through == Through::Silent)
            return distribution::SendBySmtp(company.conn(), company.context, grid.Rows, options, quiet);
        // The window's boxes go to the bench's console service.
        RunWindows shown;
        QLabel status;
        ShellRunFeedback progress;
        MailWindowFeedback feedback(status, &progress, int(grid.Rows.size()));
        return distribution::SendBySmtp(company.conn(), company.context, grid.Rows, options, feedback);
    }();
    // A run that stopped early may carry no error text, hence the separate test of Completed. The
    // collected error boxes are added to the message; they are empty on the window way, which does
    // not use `quiet`.
    if (!result.Error.isEmpty() || !result.Completed)
        return Failed("mail run", result.Error + quiet.errors.join(QLatin1Char(' ')));
    return static_cast<int>(result.SentList.size());
}

// One StoredPdf is refilled for each row and passed by reference, so a callback that wants to keep
// a report must copy it. The inner join leaves out PDFs whose employee is no longer in EMPLOYEE.
bool ReadStoredPdfs(Company& company, const std::function<bool(const StoredPdf&)>& each)
{
    db::Query q(company.conn());
    q.setSql(QStringLiteral("SELECT R.EMPNO, R.TYPE, E.EMAIL_AC_NO, E.E_PASS, R.REPORT FROM E_IRAS R JOIN EMPLOYEE E "
                            "ON E.EMP_NO = R.EMPNO WHERE R.YEAR = '2022' "
                            "ORDER BY R.EMPNO, R.TYPE"));
    StoredPdf pdf;
    // Carries the callback's last answer out of the lambda. It starts as true, so a year without
    // stored PDFs counts as a successful read.
    bool handled = true;
    if (!q.readEach([&](const db::Row& row) {
            pdf.EmpNo = row.toString(0);
            pdf.Type = row.toString(1).trimmed();
            pdf.Address = row.toString(2).trimmed();
            pdf.Password = row.toString(3).trimmed();
            pdf.Report = row.value(4).toByteArray();
            handled = each(pdf);
            return handled;
        }))
        return Failed("stored PDFs", q.lastError()) == 0;
    return handled;
}

int AnnualTaxStatementArchive(Company& company, bool windowFeedback)
{
    SilentRunFeedback feedback;
    TFormEIRASZip window(company.conn(), company.context);
    if (windowFeedback) {
        // Shown as the command's modal window, which the run's message lists then open over.
        window.setWindowModality(Qt::ApplicationModal);
        window.show();
    } else {
        window.Feedback = &feedback;
    }
    // The handlers are called in the order the window would run them: FormCreate sets it up before
    // Generate uses it, and LastRun is meaningful only after that.
    window.FormCreate();
    window.BitBtnGenerateClick();
    window.hide();
    if (!window.LastRun().IsOk())
        return Failed("annual tax statement archive", window.LastRun().Message);
    // The result is read back from the table as the rows of this user, not taken from the window.
    return Count(company, QStringLiteral("SELECT COUNT(*) FROM P_HIST2 WHERE USERID = :USERID"));
}

// The command opens its pay-history dialog itself, and BenchUi answers it with Generate, so
// InstallBenchUi must have been called before. The outcome is judged by the rows counted
// afterwards.
int PayHistoryArchive(Company& company, bool windowFeedback)
{
    SilentRunFeedback feedback;
    RunPayHistoryArchiveCommand(company.conn(), company.context, QString(), windowFeedback ? nullptr : &feedback);
    return Count(company, QStringLiteral("SELECT COUNT(*) FROM P_HIST4 WHERE USERID = :USERID"));
}

int PagesInMemory::PageCount() const
{
    int n = 0;
    for (const report::RenderedReport& r : reports)
        n += r.pageCount();
    return n;
}

bool PagesInMemory::WriteAsFiles(int files, const QString& folder) const
{
    // The pages of all reports become one flat list of report and page index, in order, so a file
    // may span two reports. Just pointers are held, and pages are copied when a file is put
    // together.
    std::vector<std::pair<const report::RenderedReport*, size_t>> all;
    for (const report::RenderedReport& r : reports)
        for (size_t i = 0; i < r.pages.size(); ++i)
            all.emplace_back(&r, i);
    if (files <= 0 || all.empty())
        return files == 0;
    QDir().mkpath(folder);
    size_t next = 0;
    for (int f = 0; f < files; ++f) {
        // Multiplying before dividing spreads the remainder: 10 pages in 3 files end at 3, 6 and
        // 10, giving 3, 3 and 4 pages. The last end is always the total, so no page is left over.
        const size_t end = all.size() * size_t(f + 1) / size_t(files);
        report::RenderedReport file;
        // The file takes its name and page setup from its first page's report, also when later
        // pages come from another one.
        file.documentName = all[next].first->documentName;
        file.page = all[next].first->page;
        // At least one page a file, as each stored PDF has.
        do
            file.pages.push_back(all[std::min(next, all.size() - 1)].first->pages[all[std::min(next, all.size() - 1)].second]);
        while (++next < end);
        if (!report::writePdf(file, folder + QStringLiteral("/%1.pdf").arg(f)))
            return false;
    }
    return true;
}

}  // namespace bench
