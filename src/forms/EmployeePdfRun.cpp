#include "EmployeePdfRun.h"

#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "platform/db/PreparedQueries.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"
#include "platform/paths/WholeFile.h"
#include "shell/WorkingContext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

PdfRunResult failed(const QString& message, int count = 0) {
    PdfRunResult r;
    r.Status = RunStatus::Error;
    r.Message = message;
    r.Count = count;
    return r;
}

// The employees of the run, each once, in the document's order.
RunResult employeesOf(const PdfDocument& document, QStringList& employees) {
    RunResult listed = document.Employees(employees);
    employees.removeDuplicates();
    return listed;
}

int startIndex(const shell::WorkingContext& context, const QStringList& employees,
               PdfRunDiagnostics* diagnostics) {
    if (!diagnostics || !IsSupportAccount(context) || employees.isEmpty())
        return 0;
    return qBound(0, diagnostics->ChooseStart(employees), int(employees.size()) - 1);
}

// The run's private folder for temporary PDFs, under the work folder.
std::unique_ptr<QTemporaryDir> runFolder(const shell::WorkingContext& context, QString* error) {
    const QString base =
        context.WorkFolder.trimmed().isEmpty() ? QDir::tempPath() : paths::mapWindowsPath(context.WorkFolder);
    if (!QDir().mkpath(base)) {
        *error = QStringLiteral("The work folder %1 cannot be created.").arg(base);
        return nullptr;
    }
    auto dir = std::make_unique<QTemporaryDir>(paths::join(base, QStringLiteral("kovra-pdf-XXXXXX")));
    if (!dir->isValid()) {
        *error = dir->errorString();
        return nullptr;
    }
    return dir;
}

enum class Rendered { Written, Nothing, Failed };

// One employee's PDF in memory; a document may make none for an employee (no record of the run): no
// file, no row.
Rendered render(const PdfDocument& document, const QString& empNo, const QString& path, QByteArray& pdf,
                QString* error) {
    pdf.clear();
    const RunResult rendered = document.Render(empNo, path, pdf);
    if (!rendered.IsOk()) {
        *error = QStringLiteral("Employee %1: ").arg(empNo) +
                 (rendered.Message.isEmpty() ? QStringLiteral("The PDF file was not written.")
                                             : rendered.Message) +
                 QStringLiteral(" Filename : ") + path;
        return Rendered::Failed;
    }
    return pdf.isEmpty() ? Rendered::Nothing : Rendered::Written;
}

std::atomic<int> renderThreads{2};
std::atomic<qint64> renderedByWorkers{0};

// A connection like `connection`, to be connected by the thread that uses it; made on the thread of
// `connection`, which alone may read its Qt connection.
std::unique_ptr<db::Connection> SecondConnection(const db::Connection& connection) {
    return connection.makeLike(connection.name() + QStringLiteral("-pdf"));
}

// The render workers of every store run, kept for the life of the program: Qt keeps its fonts per
// thread, so that a worker made anew for each run would load every font again, a cost that outweighs
// the rendering of a run of a few PDFs. Never deleted: its idle threads end with the process.
QThreadPool& renderWorkers() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *pool;
}

// The PDFs of a store run rendered by worker threads, each with its own connection and its own copy
// of the document, and taken by the storing thread in the employees' order. A worker keeps at most a
// few employees ahead of the last one taken, so that the memory held does not grow with the company.
class RenderAhead {
public:
    // `snapshot`: the run's snapshot on a server, which every worker reads.
    RenderAhead(const db::Connection& connection, const QString& snapshot, const PdfDocument& document,
                const QStringList& employees, int start, int threads, std::function<QString(const QString&)> pathOf)
        : document_(document), employees_(employees), pathOf_(std::move(pathOf)), next_(start),
          taken_(start), window_(4 * threads), running_(threads) {
        // No more threads than a run asks for: a run starting while the last one's workers are still
        // letting go of their connections waits for them instead of loading fonts into new threads.
        renderWorkers().setMaxThreadCount(threads);
        for (int t = 0; t < threads; ++t) {
            std::shared_ptr<db::Connection> own = SecondConnection(connection);
            renderWorkers().start([this, snapshot, own]() mutable { work(std::move(own), snapshot); });
        }
    }
    ~RenderAhead() {
        std::unique_lock lock(mutex_);
        stop_ = true;
        ready_.notify_all();
        ready_.wait(lock, [&] { return running_ == 0; });
    }
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    // The employee's PDF as its worker rendered it; false when no worker could start (no connection or
    // document copy), so that the caller renders it itself.
    bool Take(const QString& empNo, Rendered* rendered, QByteArray& pdf, QString* error) {
        while (cursor_ < employees_.size() && employees_[cursor_] != empNo)
            ++cursor_;
        const int i = int(cursor_);
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return done_.count(i) > 0 || running_ == 0; });
        const auto it = done_.find(i);
        taken_ = i + 1;
        if (it == done_.end()) {
            ready_.notify_all();
            return false;
        }
        *rendered = it->second.rendered;
        pdf = std::move(it->second.pdf);
        *error = it->second.error;
        done_.erase(done_.begin(), std::next(it));
        lock.unlock();
        ready_.notify_all();
        return true;
    }

private:
    struct Slot {
        Rendered rendered = Rendered::Nothing;
        QByteArray pdf;
        QString error;
    };

    void work(std::shared_ptr<db::Connection> connection, const QString& snapshot) {
        PdfDocument copy;
        const bool started = connection->connect() &&
                             (snapshot.isEmpty() || connection->beginExportedSnapshot(snapshot)) &&
                             document_.OnConnection(*connection, copy).IsOk();
        for (;;) {
            int i = 0;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] {
                    return !started || stop_ || next_ >= employees_.size() || next_ < taken_ + window_;
                });
                if (!started || stop_ || next_ >= employees_.size())
                    break;
                i = int(next_++);
            }
            // The storing thread skips such an employee without taking a PDF.
            if (!UnsafeEmployeeNumberText(employees_[i]).isEmpty())
                continue;
            Slot slot;
            slot.rendered = render(copy, employees_[i], pathOf_(employees_[i]), slot.pdf, &slot.error);
            if (slot.rendered == Rendered::Written)
                ++renderedByWorkers;
            {
                const std::lock_guard lock(mutex_);
                done_[i] = std::move(slot);
            }
            ready_.notify_all();
        }
        // The copy's statements go before their connection.
        copy = {};
        connection.reset();
        // The last touch of this object: the run may end it as soon as the lock is let go.
        const std::lock_guard lock(mutex_);
        --running_;
        ready_.notify_all();
    }

    const PdfDocument& document_;
    const QStringList& employees_;
    const std::function<QString(const QString&)> pathOf_;
    qsizetype cursor_ = 0;
    std::mutex mutex_;
    std::condition_variable ready_;
    qsizetype next_;
    qsizetype taken_;
    const qsizetype window_;
    int running_;
    bool stop_ = false;
    std::map<int, Slot> done_;
};

// The rows of a run are stored a batch of employees at a time, each batch in one transaction that
// holds the company's write lock only while it writes them: a commit is a disk sync, too dear for
// every employee, and a run that renders or waits for its user's answer holds no lock that another
// user's run would wait for. Whatever ends the run stores the rows kept before it.
class StoreBatch {
public:
    using Write = std::function<RunResult()>;
    // `begins`: run first in each batch's transaction, for a writer that reads what is there before it writes.
    StoreBatch(db::Connection& connection, int size, std::function<void()> begins = {})
        : conn_(connection), size_(size), begins_(std::move(begins)) {}
    RunResult Add(Write write) {
        pending_.push_back(std::move(write));
        return int(pending_.size()) >= size_ ? Commit() : RunResult::Success();
    }
    // A row that cannot be written ends the batch there: the rows before it are stored all the same.
    RunResult Commit() {
        const std::vector<Write> writes = std::exchange(pending_, {});
        std::size_t storing = writes.size();
        RunResult failure = RunResult::Success();
        while (storing > 0) {
            db::Transaction transaction(conn_);
            if (!transaction.isOpen())
                return RunResult::Failure(conn_.lastError());
            if (begins_)
                begins_();
            std::size_t written = 0;
            for (; written < storing; ++written) {
                if (RunResult row = writes[written](); !row.IsOk()) {
                    failure = std::move(row);
                    break;
                }
            }
            // Rolled back at the scope's end; written again without the failed row and those after it.
            if (written < storing) {
                storing = written;
                continue;
            }
            if (!transaction.commit())
                return RunResult::Failure(conn_.lastError());
            break;
        }
        return failure;
    }

private:
    db::Connection& conn_;
    const int size_;
    const std::function<void()> begins_;
    std::vector<Write> pending_;
};

// The render workers of a run that may use them, in `ahead`: none for the support account (its
// messages come between the renders, in its order), for a document that cannot render on a
// connection of its own, or inside a transaction of the caller (another connection would not see what
// it has written). False when a server gave no snapshot for the workers to share.
bool startRenderAhead(const db::Connection& connection, db::ReadSnapshot& snapshot, bool callersTransaction,
                      const shell::WorkingContext& context, const PdfDocument& document,
                      const QStringList& employees, std::function<QString(const QString&)> pathOf,
                      std::unique_ptr<RenderAhead>& ahead) {
    const int threads =
        IsSupportAccount(context) || !document.OnConnection || callersTransaction ? 1 : PdfRenderThreads();
    if (threads <= 1)
        return true;
    const QString shared = snapshot.shared();
    if (connection.isServer() && shared.isEmpty())
        return false;
    ahead = std::make_unique<RenderAhead>(connection, shared, document, employees, 0, threads, std::move(pathOf));
    return true;
}

RunResult storeRow(db::PreparedQueries& statements, const shell::WorkingContext& context, const PdfDocumentKind& kind,
                   const QString& empNo, const QByteArray& pdf) {
    const QVariantMap binds{{QStringLiteral("REPORT"), pdf},
                            {QStringLiteral("EMPNO"), empNo},
                            {QStringLiteral("YEAR"), context.IncomeYear},
                            {QStringLiteral("TYPE"), kind.Type},
                            {QStringLiteral("USERID"), context.UserId},
                            {QStringLiteral("COMPANY_CODE"), context.SelectedCompany}};
    // An empty company code is stored either way by the programs that write E_IRAS.
    return UpdateOrInsertRow(
        statements,
        QStringLiteral("UPDATE E_IRAS SET REPORT = :REPORT WHERE EMPNO = :EMPNO AND \"YEAR\" = :YEAR AND "
                       "TYPE = :TYPE AND COALESCE(COMPANY_CODE, '') = COALESCE(:COMPANY_CODE, '')"),
        QStringLiteral("INSERT INTO E_IRAS (EMPNO, \"YEAR\", TYPE, USERID, COMPANY_CODE, REPORT) "
                       "VALUES (:EMPNO, :YEAR, :TYPE, :USERID, :COMPANY_CODE, :REPORT)"),
        binds);
}

// The archive log of one report: a row per employee, found again case-insensitively. No index serves
// that comparison, so the employees that already have a row are read once for the run, and the
// update that would scan the whole log runs only for them. The keys are upper-cased as the database
// does for ASCII text; any other text takes the update as before.
class ArchiveLogRows {
public:
    ArchiveLogRows(db::Connection& conn, const shell::WorkingContext& context, const QString& reportName)
        : statements_(conn), userId_(context.UserId), reportName_(reportName) {}

    // The keys are read again in the next write transaction: another run of the user may have logged
    // rows in between.
    void Forget() {
        read_ = false;
        exact_ = true;
        keys_.clear();
    }

    RunResult Log(const QString& empNo, const QString& fileDate, const QString& fileName, const QString& gpid,
                  int manifestOrder) {
        if (!read_) {
            if (const RunResult r = readKeys(); !r.IsOk())
                return r;
        }
        const QVariantMap binds{{QStringLiteral("USERID"), userId_},
                                {QStringLiteral("RPTNAME"), reportName_},
                                {QStringLiteral("EMP_NO"), empNo},
                                {QStringLiteral("COL_DESC1"), fileDate},
                                {QStringLiteral("COL_DESC2"), fileName},
                                {QStringLiteral("COL_DESC3"), gpid},
                                {QStringLiteral("COL_VAL1"), manifestOrder}};
        const bool known = exact_ && IsAscii(empNo);
        const QString key = empNo.toUpper();
        const RunResult logged = known && !keys_.contains(key)
                                     ? run(statements_.query(InsertSql), binds)
                                     : UpdateOrInsertRow(statements_, UpdateSql, InsertSql, binds);
        if (logged.IsOk()) {
            if (IsAscii(empNo))
                keys_.insert(key);
            else
                exact_ = false;
        }
        return logged;
    }

private:
    static RunResult run(db::Query& q, const QVariantMap& binds) {
        q.bindAll(binds);
        return q.exec() ? RunResult::Success() : RunResult::Failure(q.lastError());
    }

    RunResult readKeys() {
        db::Query q(statements_.connection());
        q.setSql(QStringLiteral("SELECT UPPER(EMP_NO) FROM P_HIST2 WHERE UPPER(USERID) = UPPER(:USERID) AND "
                                "UPPER(DEPT_CODE) = UPPER(:RPTNAME) AND EMP_NO IS NOT NULL"));
        q.bind(QStringLiteral("USERID"), userId_);
        q.bind(QStringLiteral("RPTNAME"), reportName_);
        if (!q.readEach([this](const db::Row& row) {
                const QString key = row.toString(0);
                exact_ = exact_ && IsAscii(key);
                keys_.insert(key);
                return true;
            }))
            return RunResult::Failure(q.lastError());
        read_ = true;
        return RunResult::Success();
    }

    static inline const QString UpdateSql = QStringLiteral(
        "UPDATE P_HIST2 SET COL_DESC1 = :COL_DESC1, COL_DESC2 = :COL_DESC2, "
        "COL_DESC3 = :COL_DESC3, COL_VAL1 = :COL_VAL1 WHERE UPPER(USERID) = UPPER(:USERID) AND "
        "UPPER(DEPT_CODE) = UPPER(:RPTNAME) AND UPPER(EMP_NO) = UPPER(:EMP_NO)");
    static inline const QString InsertSql = QStringLiteral(
        "INSERT INTO P_HIST2 (USERID, DEPT_CODE, EMP_NO, COL_DESC1, COL_DESC2, COL_DESC3, "
        "COL_VAL1) VALUES (:USERID, :RPTNAME, :EMP_NO, :COL_DESC1, :COL_DESC2, :COL_DESC3, "
        ":COL_VAL1)");

    db::PreparedQueries statements_;
    QString userId_;
    QString reportName_;
    bool read_ = false;
    bool exact_ = true;  // every key read is ASCII, so that no other text can match an ASCII one
    QSet<QString> keys_;
};

} // namespace

void SetPdfRenderThreads(int threads) {
    renderThreads = qMax(1, threads);
}

int PdfRenderThreads() {
    return renderThreads;
}

qint64 PdfsRenderedByWorkers() {
    return renderedByWorkers;
}

RunResult UpdateOrInsertRow(db::Connection& connection, const QString& updateSql, const QString& insertSql,
                            const QVariantMap& binds) {
    db::PreparedQueries statements(connection);
    return UpdateOrInsertRow(statements, updateSql, insertSql, binds);
}

RunResult UpdateOrInsertRow(db::PreparedQueries& statements, const QString& updateSql, const QString& insertSql,
                            const QVariantMap& binds) {
    db::Query& update = statements.query(updateSql);
    update.bindAll(binds);
    if (!update.exec())
        return RunResult::Failure(update.lastError());
    if (update.rowsAffected() > 0)
        return RunResult::Success();
    db::Query& insert = statements.query(insertSql);
    insert.bindAll(binds);
    if (!insert.exec())
        return RunResult::Failure(insert.lastError());
    return RunResult::Success();
}

QString UnsafeEmployeeNumberText(const QString& empNo) {
    bool unsafe = empNo.trimmed().isEmpty() || empNo.contains(QLatin1Char('/')) ||
                  empNo.contains(QLatin1Char('\\')) || empNo.contains(QStringLiteral(".."));
    QString shown;
    for (const QChar c : empNo) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            unsafe = true;
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    if (!unsafe)
        return {};
    return QStringLiteral("Employee number \"%1\" cannot be part of a file name; the employee is skipped.")
        .arg(shown);
}

bool IsSupportAccount(const shell::WorkingContext& context) {
    return context.UserId.compare(QLatin1String("OVERLORD"), Qt::CaseInsensitive) == 0;
}

RunResult DeleteEIrasRowsWithoutEmployee(db::Connection& connection) {
    db::Query remove(connection);
    remove.addLine(QStringLiteral("delete from e_iras"));
    remove.addLine(QStringLiteral("where (empno is null) or (empno='')"));
    if (!remove.exec())
        return RunResult::Failure(remove.lastError());
    return RunResult::Success();
}

RunResult EmployeesInRange(db::Connection& connection, const QString& empNo1, const QString& empNo2,
                           QStringList& employees) {
    db::Query q(connection);
    q.setSql(QStringLiteral(
        "select emp_no from employee where emp_no>=:emp_no1 and emp_no<=:emp_no2 order by emp_no"));
    q.bind(QStringLiteral("emp_no1"), empNo1);
    q.bind(QStringLiteral("emp_no2"), empNo2);
    if (!q.open())
        return RunResult::Failure(q.lastError());
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        employees << q.asString(QStringLiteral("EMP_NO"));
    return RunResult::Success();
}

QStringList SortedEmployees(const QSet<QString>& employees) {
    QStringList sorted(employees.cbegin(), employees.cend());
    // The database's order of employee numbers: by their bytes, not the locale's.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return sorted;
}

QString EmployeeGpid(db::Connection& connection, const QString& empNo, QString* error) {
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT CHAR10 FROM EMPMISC WHERE EMP_NO = :EMP_NO"));
    q.bind(QStringLiteral("EMP_NO"), empNo);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return {};
    }
    // A blank GPID would leave a name without its employee.
    const QString gpid = q.eof() ? QString() : q.asString(QStringLiteral("CHAR10")).trimmed();
    return gpid.isEmpty() ? empNo : gpid;
}

QString ArchiveFileName(const QString& fileTemplate, const QString& gpid, const shell::WorkingContext& context,
                        const QString& empNo, QString* error) {
    QString name = fileTemplate;
    name.replace(QStringLiteral("<GPID>"), gpid, Qt::CaseInsensitive);
    name.replace(QStringLiteral("<IRASYEAR>"), context.IncomeYear, Qt::CaseInsensitive);
    name.replace(QStringLiteral("<YAYEAR>"), context.AssessmentYear(), Qt::CaseInsensitive);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (!plain.match(name).hasMatch() || name.startsWith(QLatin1Char('.'))) {
        if (error)
            *error = QStringLiteral("Archive file name %1 of employee %2 is not a valid file name.")
                         .arg(name, empNo);
        return {};
    }
    return name;
}

namespace {

// What became of one employee: a file written, or the employee left out with the reason (a data fault
// of that employee, which does not stop the run).
struct EmployeeOutcome {
    bool Written = false;
    QString Skipped;
};

// The loop of both runs: progress, the stop question and the support account's message per employee;
// `each` writes one employee's document and says whether one was written.
PdfRunResult eachEmployee(const shell::WorkingContext& context, const QStringList& employees,
                          PdfRunDiagnostics* diagnostics, RunFeedback& feedback,
                          const std::function<RunResult(const QString& empNo, EmployeeOutcome* outcome)>& each,
                          const QString& progressText) {
    const bool support = IsSupportAccount(context);
    const int start = startIndex(context, employees, diagnostics);
    PdfRunResult result;
    feedback.BeginProgress(int(employees.size()) - start, progressText);
    for (int i = start; i < employees.size(); ++i) {
        if (!feedback.StepProgress()) {
            result.Status = RunStatus::Cancelled;
            break;
        }
        const QString& empNo = employees[i];
        feedback.SetProgressText(progressText + empNo);
        if (support && diagnostics)
            diagnostics->Tell(progressText + empNo);
        EmployeeOutcome outcome;
        if (const QString refused = UnsafeEmployeeNumberText(empNo); !refused.isEmpty()) {
            outcome.Skipped = refused;
        } else if (const RunResult done = each(empNo, &outcome); !done.IsOk()) {
            feedback.EndProgress();
            PdfRunResult stopped = failed(done.Message, result.Count);
            stopped.Lines = result.Lines;
            return stopped;
        }
        if (!outcome.Skipped.isEmpty())
            result.Lines << outcome.Skipped;
        if (outcome.Written)
            ++result.Count;
    }
    feedback.EndProgress();
    return result;
}

// Without a file-name template a document may only be archived when it has nothing to write: each
// employee is rendered privately until the first one that gives a PDF.
PdfRunResult withoutTemplate(const shell::WorkingContext& context, const PdfDocument& document,
                             const QStringList& employees, RunFeedback& feedback) {
    return eachEmployee(context, employees, nullptr, feedback, [&](const QString& empNo, EmployeeOutcome*) {
        QString renderError;
        QByteArray pdf;
        const Rendered rendered =
            render(document, empNo, empNo + QStringLiteral(".pdf"), pdf, &renderError);
        if (rendered == Rendered::Failed)
            return RunResult::Failure(renderError);
        if (rendered == Rendered::Written)
            return RunResult::Failure(QStringLiteral("The archive file name template is empty."));
        return RunResult::Success();
    }, document.ProgressText);
}

} // namespace

PdfRunResult StoreEmployeePdfs(db::Connection& connection, const shell::WorkingContext& context,
                               const PdfDocument& document, const PdfDocumentKind& kind,
                               RunFeedback& feedback, PdfRunDiagnostics* diagnostics) {
    // Another connection would not see what a transaction of the caller has written.
    const bool callersTransaction = connection.inTransaction();
    db::ReadSnapshot snapshot(connection, db::ReadSnapshot::Writes::StoredApart);
    if (!snapshot.begin())
        return failed(connection.lastError());
    db::Connection* storing = nullptr;
    QString storingError;
    if (!snapshot.storing(&storing, &storingError))
        return failed(storingError);
    QStringList employees;
    if (const RunResult listed = employeesOf(document, employees); !listed.IsOk())
        return failed(listed.Message);
    QString error;
    const std::unique_ptr<QTemporaryDir> temp = runFolder(context, &error);
    if (!temp)
        return failed(error);
    const bool support = IsSupportAccount(context);
    db::PreparedQueries statements(*storing);
    // The support account is asked about each employee: each of its rows is stored before the next.
    StoreBatch batch(*storing, support ? 1 : 50);
    QByteArray pdf;
    const QString folder = temp->path();
    const auto fileNameOf = [&kind, year = context.IncomeYear](const QString& empNo) {
        return empNo + kind.FileKind + year + QStringLiteral(".pdf");
    };
    std::unique_ptr<RenderAhead> ahead;
    if (!startRenderAhead(connection, snapshot, callersTransaction, context, document, employees,
                          [folder, fileNameOf](const QString& empNo) { return paths::join(folder, fileNameOf(empNo)); },
                          ahead))
        return failed(connection.lastError());

    PdfRunResult result =
        eachEmployee(context, employees, diagnostics, feedback, [&](const QString& empNo, EmployeeOutcome* outcome) {
            const QString fileName = fileNameOf(empNo);
            const QString path = temp->filePath(fileName);
            QString renderError;
            Rendered rendered = Rendered::Nothing;
            if (!ahead || !ahead->Take(empNo, &rendered, pdf, &renderError))
                rendered = render(document, empNo, path, pdf, &renderError);
            if (rendered == Rendered::Failed)
                return RunResult::Failure(renderError);
            if (rendered == Rendered::Nothing)
                return RunResult::Success();
            // The PDF passes through the work folder as it always did, so that a work folder that is
            // full stops the run before the stored row is touched; the file is only scratch, never synced.
            if (!paths::writeScratchFile(pdf, path, &renderError))
                return RunResult::Failure(QStringLiteral("Employee %1: ").arg(empNo) + renderError);
            if (const RunResult stored = batch.Add([&statements, &context, &kind, empNo, bytes = pdf] {
                    return storeRow(statements, context, kind, empNo, bytes);
                });
                !stored.IsOk())
                return stored;
            if (support && kind.SupportKeepsFile) {
                const QString kept = paths::mapWindowsPath(QStringLiteral("C:\\TEMP\\") + fileName);
                QDir().mkpath(QFileInfo(kept).absolutePath());
                QFile::remove(kept);
                QFile::copy(path, kept);
            }
            QFile::remove(path);
            outcome->Written = true;
            return RunResult::Success();
        }, document.ProgressText);
    if (const RunResult committed = batch.Commit(); !committed.IsOk() || !snapshot.end()) {
        // The batch's rows are gone with it: none of them is counted.
        PdfRunResult lost = failed(committed.IsOk() ? connection.lastError() : committed.Message);
        lost.Lines = result.Lines;
        return lost;
    }
    if (!result.IsError())
        result.Lines << QString::number(result.Count) + kind.StoreMessage;
    return result;
}

namespace {

// The record of one written file, on the connection where the run stores its rows.
using FileLog = std::function<RunResult(const QString& empNo, const QString& gpid, const QString& fileName,
                                        const QString& fileDate)>;
// The archive export; `logRows` gives the log of the files on the connection where the run stores its
// rows, and what to do when a batch of them begins.
using LogRows = std::function<std::pair<FileLog, std::function<void()>>(db::Connection& storing)>;

PdfRunResult exportEmployeePdfs(db::Connection& connection, const shell::WorkingContext& context,
                                const PdfDocument& document, const QString& folder,
                                const QString& fileTemplate, const LogRows& logRows, RunFeedback& feedback,
                                PdfRunDiagnostics* diagnostics) {
    const bool callersTransaction = connection.inTransaction();
    db::ReadSnapshot snapshot(connection, db::ReadSnapshot::Writes::StoredApart);
    if (!snapshot.begin())
        return failed(connection.lastError());
    db::Connection* storing = nullptr;
    QString storingError;
    if (!snapshot.storing(&storing, &storingError))
        return failed(storingError);
    const std::pair<FileLog, std::function<void()>> logging = logRows(*storing);
    const FileLog& log = logging.first;
    StoreBatch batch(*storing, IsSupportAccount(context) ? 1 : 50, logging.second);
    QStringList employees;
    if (const RunResult listed = employeesOf(document, employees); !listed.IsOk())
        return failed(listed.Message);
    if (fileTemplate.trimmed().isEmpty())
        return withoutTemplate(context, document, employees, feedback);
    const QString target = paths::mapWindowsPath(folder);
    if (target.trimmed().isEmpty() || !QDir().mkpath(target))
        return failed(QStringLiteral("The archive folder %1 cannot be created.").arg(folder));

    // The workers' PDFs are written under the names the run gives them; the path they are rendered
    // with only names the file in a failure, and a PDF that failed there is rendered again here.
    std::unique_ptr<RenderAhead> ahead;
    if (!startRenderAhead(connection, snapshot, callersTransaction, context, document, employees,
                          [target](const QString& empNo) { return paths::join(target, empNo + QStringLiteral(".pdf")); },
                          ahead))
        return failed(connection.lastError());
    QHash<QString, QString> names; // archive name -> employee
    PdfRunResult result = eachEmployee(context, employees, diagnostics, feedback, [&](const QString& empNo, EmployeeOutcome* outcome) {
        QString error;
        const QString gpid = EmployeeGpid(connection, empNo, &error);
        if (!error.isEmpty())
            return RunResult::Failure(error);
        const QString name = ArchiveFileName(fileTemplate, gpid, context, empNo, &error);
        if (name.isEmpty()) {
            outcome->Skipped = error + QStringLiteral(" The employee is skipped.");
            return RunResult::Success();
        }
        if (names.contains(name.toLower()))
            return RunResult::Failure(
                QStringLiteral("Archive file %1 of employee %2 would replace that of employee %3.")
                    .arg(name, empNo, names.value(name.toLower())));
        const QString path = paths::join(target, name);
        QByteArray pdf;
        Rendered rendered = Rendered::Nothing;
        if (!ahead || !ahead->Take(empNo, &rendered, pdf, &error) || rendered == Rendered::Failed)
            rendered = render(document, empNo, path, pdf, &error);
        if (rendered == Rendered::Failed)
            return RunResult::Failure(error);
        if (rendered == Rendered::Nothing)
            return RunResult::Success();
        if (!paths::writeWholeFile(pdf, path, &error))
            return RunResult::Failure(QStringLiteral("Employee %1: ").arg(empNo) + error);
        names.insert(name.toLower(), empNo);
        const QString fileDate =
            QFileInfo(path).lastModified().date().toString(QStringLiteral("yyyy-MM-dd")) +
            QStringLiteral("-00:00");
        // The log rows are committed a batch of employees at a time, as the store's rows are.
        if (const RunResult logged = batch.Add([&log, empNo, gpid, name, fileDate] { return log(empNo, gpid, name, fileDate); });
            !logged.IsOk())
            return logged;
        outcome->Written = true;
        return RunResult::Success();
    }, document.ProgressText);
    ahead.reset();
    const RunResult committed = batch.Commit();
    if ((!committed.IsOk() || !snapshot.end()) && !result.IsError()) {
        PdfRunResult lost = failed(committed.IsOk() ? connection.lastError() : committed.Message, result.Count);
        lost.Lines = result.Lines;
        return lost;
    }
    return result;
}

} // namespace

PdfRunResult ExportEmployeePdfs(db::Connection& connection, const shell::WorkingContext& context,
                                const PdfDocument& document, const QString& folder,
                                const QString& fileTemplate, const QString& reportName, int manifestOrder,
                                RunFeedback& feedback, PdfRunDiagnostics* diagnostics) {
    std::unique_ptr<ArchiveLogRows> rows;
    const LogRows logRows = [&](db::Connection& storing) {
        rows = std::make_unique<ArchiveLogRows>(storing, context, reportName);
        ArchiveLogRows* kept = rows.get();
        const FileLog log = [kept, manifestOrder](const QString& empNo, const QString& gpid, const QString& fileName,
                                                     const QString& fileDate) {
            return kept->Log(empNo, fileDate, fileName, gpid, manifestOrder);
        };
        return std::make_pair(log, std::function<void()>([kept] { kept->Forget(); }));
    };
    return exportEmployeePdfs(connection, context, document, folder, fileTemplate, logRows, feedback, diagnostics);
}

PdfRunResult ExportEmployeePdfs(db::Connection& connection, const shell::WorkingContext& context,
                                const PdfDocument& document, const QString& folder,
                                const QString& fileTemplate, const ArchiveLog& log, RunFeedback& feedback,
                                PdfRunDiagnostics* diagnostics) {
    const LogRows logRows = [&log](db::Connection& storing) {
        const FileLog onStoring = [&log, &storing](const QString& empNo, const QString& gpid, const QString& fileName,
                                                      const QString& fileDate) {
            return log(storing, empNo, gpid, fileName, fileDate);
        };
        return std::make_pair(onStoring, std::function<void()>());
    };
    return exportEmployeePdfs(connection, context, document, folder, fileTemplate, logRows, feedback, diagnostics);
}
