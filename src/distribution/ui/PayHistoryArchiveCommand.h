#pragma once
// The main window's "Pay History Report" of "Archive and Manifest File": the pay-history archive run
// with the pay-history dialog in archive mode, the zip utility and the questions as its windows.
#include <QString>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}
class RunFeedback;

// A failure is shown; a run whose PDFs were not all written says that the archive was not written.
// Without `feedback` the shell's progress and message windows.
void RunPayHistoryArchiveCommand(db::Connection& connection, shell::WorkingContext& context,
                                 const QString& paperName, RunFeedback* feedback = nullptr);
