/*
 * Runs an external program either detached or under a modal wait window. In the waiting case a
 * local event loop keeps this program's windows painting until the process reports its end, and
 * the result is then read from the process object.
 */
#include "submission/ui/SubmitterProcess.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>

TFormSubmitWait::TFormSubmitWait(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(SubmitWaitText);
    // CustomizeWindowHint switches off the default title bar controls, so the title remains
    // without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    Label1 = new QLabel(SubmitWaitText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
}

void TFormSubmitWait::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

SubmitterProcessResult RunSubmitterAndWait(const QString& program, const QStringList& arguments, bool wait,
                                           const QString& folder)
{
    SubmitterProcessResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    // The submitter's lines go where the program's own output goes; nothing is left to fill a pipe.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!wait) {
        result.Started = process.startDetached();
        if (!result.Started)
            result.Error = QStringLiteral("CreateProcess failed with error \"%1\".").arg(process.errorString());
        return result;
    }
    process.start();
    // With -1 there is no time limit: the call returns once the process has started or has failed
    // to.
    if (!process.waitForStarted(-1)) {
        result.Error = QStringLiteral("CreateProcess failed with error \"%1\".").arg(process.errorString());
        return result;
    }
    result.Started = true;
    {
        TFormSubmitWait window;
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        window.show();
        // If the process has already ended, its finished signal may have passed before the loop
        // runs; entering the loop then would wait for a quit that never comes.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        window.hide();
    }
    result.Crashed = process.exitStatus() == QProcess::CrashExit;
    // Qt gives the exit code a meaning only after a normal exit, so callers should look at Crashed
    // first.
    result.ExitCode = process.exitCode();
    return result;
}
