#pragma once
// One PDF per employee, for the five documents of the tax forms and the pay history: a store run keeps
// each employee's PDF in E_IRAS (one row per employee, year, document type and company); an archive
// export writes it into a folder under a name made from a template and logs it in a P_HIST2 row of
// the user. Each document supplies its employees and the rendering of one employee's PDF; the
// protocol (files, rows, names, progress, stop, the support account's diagnostics) is here.
#include "common/RunResult.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace db {
class Connection;
class PreparedQueries;
}
namespace shell {
class WorkingContext;
}
class RunFeedback;

// What a document is in the protocol.
struct PdfDocumentKind {
    QString Type;     // E_IRAS TYPE: "1" IR8A, "2" IR8S, "3" Appendix 8A, "4" pay history, "5" Appendix 8B
    QString FileKind; // temporary file kind: "IR8A", "IR8S", "A8A", "PAYHIST", "A8B"
    QString StoreMessage;          // after the store run, behind the count: " IR8A Documents generated."
    bool SupportKeepsFile = false; // the support account keeps its temporary PDF
};

// The document's side: the employees of the run in order, and one employee's PDF made in memory, left
// empty when the employee has none (an Error carries the reason). `path` is the file the PDF is meant
// for, for the document's messages; the protocol files it.
struct PdfDocument {
    std::function<RunResult(QStringList& employees)> Employees;
    std::function<RunResult(const QString& empNo, const QString& path, QByteArray& pdf)> Render;
    QString ProgressText = QStringLiteral("Generating PDF file..."); // followed by the employee number
    // The same document on another connection, made and used by one worker thread of a store run:
    // its Render gives the PDFs that Render gives, from statements of its own. Without it the run
    // renders on its own thread.
    std::function<RunResult(db::Connection& connection, PdfDocument& copy)> OnConnection;
};

// A document of `form`, made for another connection, that keeps the form alive as long as it renders.
template <class Form>
PdfDocument KeptWith(std::shared_ptr<Form> form, PdfDocument document) {
    document.Render = [form, render = std::move(document.Render)](const QString& empNo, const QString& path,
                                                                  QByteArray& pdf) { return render(empNo, path, pdf); };
    return document;
}

// The worker threads that render the PDFs of a store run, ahead of the thread that stores them (the
// thread of the run's feedback); 1 renders them on that thread. Two by default.
void SetPdfRenderThreads(int threads);
int PdfRenderThreads();
// The PDFs the worker threads have rendered since the program started, for a run's figures: a run
// that renders them all on its own thread leaves the count as it was.
qint64 PdfsRenderedByWorkers();

// The support account's diagnostics, answered by the program's windows (src/forms/ui).
class PdfRunDiagnostics {
public:
    virtual ~PdfRunDiagnostics() = default;
    // The lookup over the employee list; the run starts at the index returned (the list's first row
    // when the lookup is closed without a choice).
    virtual int ChooseStart(const QStringList& employees) = 0;
    // A message box per employee.
    virtual void Tell(const QString& text) = 0;
};

struct [[nodiscard]] PdfRunResult : RunResult {
    int Count = 0; // employees whose PDF was written
};

// A document's record of a written file: `updateSql` with `binds`, and `insertSql` with them when the
// update changed no row.
RunResult UpdateOrInsertRow(db::Connection& connection, const QString& updateSql, const QString& insertSql,
                            const QVariantMap& binds);
// The same with statements kept prepared for the next employee.
RunResult UpdateOrInsertRow(db::PreparedQueries& statements, const QString& updateSql, const QString& insertSql,
                            const QVariantMap& binds);

// Empty when the employee number may be part of a file name; otherwise the message that names the
// employee: a number with "/", "\\", ".." or a control character is refused (such a number would
// write outside the run's folder). Both runs skip a refused employee and go on with the others.
QString UnsafeEmployeeNumberText(const QString& empNo);

// The built-in support account.
bool IsSupportAccount(const shell::WorkingContext& context);

// The store run: each employee's PDF into E_IRAS, then the count message through the feedback's
// message list. A confirmed stop or a failed employee ends the loop; the rows stored before it stay.
// The rows are stored in batches, each in a transaction of its own that takes the company's write
// lock while it writes (on a server apart from the run's snapshot): with two runs at once, each
// employee keeps one row, that of the run that stored it last.
// A document with OnConnection is rendered by the worker threads, each on its own connection to the
// database; progress, stop, files and rows stay on the calling thread, in the employees' order.
PdfRunResult StoreEmployeePdfs(db::Connection& connection, const shell::WorkingContext& context,
                               const PdfDocument& document, const PdfDocumentKind& kind,
                               RunFeedback& feedback, PdfRunDiagnostics* diagnostics = nullptr);

// What an archive export records of a file it wrote, on `connection` (where the run stores its rows,
// in batches that take the company's write lock): the file's date is "yyyy-mm-dd-00:00".
using ArchiveLog = std::function<RunResult(db::Connection& connection, const QString& empNo, const QString& gpid,
                                           const QString& fileName, const QString& fileDate)>;

// The archive export: each employee's PDF as folder / name (ArchiveFileName) and its P_HIST2 row
// (report name, manifest order). An empty template writes nothing and stops the run only when some
// employee has a document.
PdfRunResult ExportEmployeePdfs(db::Connection& connection, const shell::WorkingContext& context,
                                const PdfDocument& document, const QString& folder,
                                const QString& fileTemplate, const QString& reportName, int manifestOrder,
                                RunFeedback& feedback, PdfRunDiagnostics* diagnostics = nullptr);
// The same export with the document's own record of each written file.
PdfRunResult ExportEmployeePdfs(db::Connection& connection, const shell::WorkingContext& context,
                                const PdfDocument& document, const QString& folder,
                                const QString& fileTemplate, const ArchiveLog& log, RunFeedback& feedback,
                                PdfRunDiagnostics* diagnostics = nullptr);

// Removes the stored PDFs without employee number: the E-form commands run it when they end, also
// after an error.
RunResult DeleteEIrasRowsWithoutEmployee(db::Connection& connection);

// Every employee numbered from `empNo1` to `empNo2`, in number order: the list the documents whose
// own per-employee statement picks the user's employees go through.
RunResult EmployeesInRange(db::Connection& connection, const QString& empNo1, const QString& empNo2,
                           QStringList& employees);
// The employees of a set in number order, as EmployeesInRange lists them.
QStringList SortedEmployees(const QSet<QString>& employees);
// The GPID of an employee: EMPMISC.CHAR10 when not blank, else the employee number.
QString EmployeeGpid(db::Connection& connection, const QString& empNo, QString* error);
// The archive name of the template: every "<GPID>", then "<IRASYEAR>" (the income year), then
// "<YAYEAR>" (the assessment year) replaced, each in any letter case; empty with `error` set when the
// result is no plain file name.
QString ArchiveFileName(const QString& fileTemplate, const QString& gpid, const shell::WorkingContext& context,
                        const QString& empNo, QString* error);
