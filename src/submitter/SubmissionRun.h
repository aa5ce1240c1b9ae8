#pragma once
// One run of the submitter: the arguments, the lock, the log row, the documents of the run's
// submission, the sign-in, one Submit per batch and the write-back of what IRAS accepted. Outcomes
// go to the log row, to one line per batch on standard output and to the exit code.
#include "SignIn.h"
#include "Transport.h"

#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

namespace submitter {

struct CurlOptions;

enum ExitCode {
    ExitAccepted = 0,
    ExitRejected = 1,
    ExitBadStart = 2,   // arguments, settings, log row, nothing to send
    ExitNetwork = 3,    // sign-in, network, server
    ExitDatabase = 4,
    ExitCancelled = 5,
    ExitAnotherRun = 6,
};

inline const QString AnotherRunMessage =
    QStringLiteral("Another IRAS API submission is running for this company database.");

struct RunHooks {
    std::function<void(int batch, int batches)> batchStarting;
    // Polled between batches: the progress window's Cancel, SIGINT, SIGTERM.
    std::function<bool()> cancelRequested;
    // Called while a request runs so that the windows keep painting.
    std::function<void()> keepAlive;
    BrowserSignIn browser;
    // The transport for the run's options; libcurl when unset.
    std::function<std::unique_ptr<Transport>(const CurlOptions&)> transport;
};

// `args` without the program's name. Returns the exit code.
int RunSubmitter(const QStringList& args, const RunHooks& hooks, QTextStream& out, QTextStream& err);

} // namespace submitter
