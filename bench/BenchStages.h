#pragma once
// The year-end stages as a payroll officer runs them, each over the whole company of a bench::Company
// with the program's own code, windows headless: each returns what it produced (files, PDFs, mails),
// or -1 after printing why it failed.
#include "BenchSupport.h"
#include "platform/report/RenderedReport.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class RunFeedback;
struct PayHistoryOptions;

namespace bench {

// The command-line tools' answers (messages printed, questions their default), except that the
// pay-history dialog of an archive run, shown modally, is answered with its "Generate" as a user
// would, and that a run's message list is shown modally (a RunWindows closes it).
void InstallBenchUi();

// How a run reports: to a silent feedback, or through the feedback of the window that starts it in
// the program (its windows offscreen).
enum class Through { Silent, Window };

// The income-tax format run: the generation, then the IR8A, IR8S, Appendix 8A, Appendix 8B and
// supplementary files written into `folder`. Through the window, as the income-tax dialog runs it:
// its progress window with the run's trace and message list, the completion box answered; the
// caller holds a RunWindows, which closes the list. The number of files written; 0 when the run
// refuses a company of more than 9,999 employees.
int GenerateIncomeTaxFiles(Company& company, const QString& folder, Through through = Through::Silent);

// The E-form modes of the form dialog, in the order of its menu.
struct EForm {
    const char* Name;
    int Mode;
};
inline constexpr EForm EForms[] = {{"E-IR8A", 555}, {"E-IR8S", 101}, {"E-Appendix 8A", 102}, {"E-Appendix 8B", 103}};

// The share of a year-end's staff with benefits in kind and with share options: every `benefitsEvery`-th
// employee (in number order) without an Appendix 8A record of the year gets a copy of the record of
// the first employee whose only record is an original housing benefit, and every `sharesEvery`-th
// without share-plan rows a copy of the first single grant. Run again, it adds nothing. The
// employees with such records afterwards, or -1 each (printed) when it failed; all or nothing.
struct AppendixShare {
    int WithBenefits = -1;
    int WithShares = -1;
};
AppendixShare GiveAppendixRecords(Company& company, int benefitsEvery, int sharesEvery);

// One E-form command: its generation, then every employee's PDF stored. The PDFs stored; when given,
// the time of its generation in `generation`, and in `opening` that of opening the dialog (its lookup
// of every employee) before the command runs and of closing it after. With `windowFeedback`, the
// dialog reports to the feedback of its own windows, as the program's dialog does; else to none.
int StoreEForm(Company& company, int mode, Timing* generation = nullptr, Timing* opening = nullptr,
               bool windowFeedback = false);
// The same documents' pages as its print run previews them, kept in memory (no store).
class PagesInMemory;
bool PreviewEForm(Company& company, int mode, PagesInMemory& pages);

// E-Pay History: the pay-history lines of the year, then every employee's PDF stored.
PayHistoryOptions YearOfPayHistory();  // the dialog's choice: every employee, the whole year
bool BuildPayHistoryLines(Company& company);
int StorePayHistoryPdfs(Company& company);
int StorePayHistoryPdfs(Company& company, RunFeedback& feedback);
bool PreviewPayHistory(Company& company, PagesInMemory& pages);

// The e-mail window's SMTP run over every employee of its grid, pause 0, to 127.0.0.1:`port`, with a
// silent feedback or through the window's own (its status bar, the progress window and the message
// list). The employees mailed.
int SendMail(Company& company, int port, Through through = Through::Silent);

// The stored PDFs of the year in employee and type order, read for the floors one at a time: holding
// them all would put the size of every stored PDF into the peak memory of the stage measured beside.
struct StoredPdf {
    QString EmpNo;
    QString Type;
    QString Address;
    QString Password;
    QByteArray Report;
};
// False when the read failed or `each` returned false.
bool ReadStoredPdfs(Company& company, const std::function<bool(const StoredPdf&)>& each);

// "Annual Tax Statement" and the pay history's "Archive and Manifest File": the PDFs written in
// the archive folder. Silent: the annual window hands its form dialogs a silent feedback and the
// pay history's command gets one. With `windowFeedback`, as the main window's commands run them:
// the annual window shown modally, its status labels and each form dialog's own progress window and
// message list; the pay history's command with the shell's progress window and message list.
int AnnualTaxStatementArchive(Company& company, bool windowFeedback = false);
int PayHistoryArchive(Company& company, bool windowFeedback = false);

// Pages rendered once, painted again into PDF files with the program's PDF writer.
class PagesInMemory {
public:
    std::vector<report::RenderedReport> reports;
    int PageCount() const;
    // The pages split in order into `files` PDFs of (nearly) equal page counts under `folder`.
    bool WriteAsFiles(int files, const QString& folder) const;
};

}  // namespace bench
