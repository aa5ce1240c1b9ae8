// Kovrasys.IRASAPI: sends the stored submission documents of one API console run to IRAS.
// It lies in the IRASAPI folder of the program folder and reads the program folder's settings.
#include "SubmissionRun.h"
#include "SubmitterWindows.h"
#include "platform/paths/Paths.h"

#include <QApplication>
#include <QDir>
#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int) { stopSignal = 1; }

} // namespace

int main(int argc, char** argv)
{
    // The arguments are taken before Qt looks at them, so none is ever read as a Qt option.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    paths::setProgramFolder(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/..")));

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    submitter::ProgressWindow window;
    window.show();
    const submitter::RunHooks hooks = submitter::WindowRunHooks(window, [] { return stopSignal != 0; });

    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = submitter::RunSubmitter(args, hooks, out, err);
    out.flush();
    err.flush();
    return code;
}
