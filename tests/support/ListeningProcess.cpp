/*
 * Launches a helper program and blocks until its standard output names the port it listens on,
 * which port() then returns. A failed launch, an early exit or a silent minute ends in false with
 * the reason in *error. stop() serves both a timed-out start and the destructor, and does nothing
 * once the process has ended.
 */
#include "support/ListeningProcess.h"

#include <QElapsedTimer>

namespace testing_support {

ListeningProcess::~ListeningProcess() { stop(); }

bool ListeningProcess::start(const QString& what, const QString& program, const QStringList& arguments, QString* error)
{
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(30000)) {
        *error = what + QStringLiteral(" did not start: ") + process_.errorString();
        return false;
    }
    // A loaded machine takes its time to start Python.
    QElapsedTimer timer;
    timer.start();
    QByteArray seen;
    while (timer.elapsed() < 60000) {
        if (process_.canReadLine() || process_.waitForReadyRead(1000)) {
            // Output accumulates in `seen`, so the report must be the very first thing printed:
            // "LISTENING 5025" gives 5025 from index 10 on.
            seen += process_.readLine();
            if (seen.startsWith("LISTENING ")) {
                port_ = seen.mid(10).trimmed().toInt();
                return port_ > 0;
            }
        }
        if (process_.state() == QProcess::NotRunning)
            break;
    }
    *error = what + QStringLiteral(" did not report its port: ") + QString::fromUtf8(seen)
             + QString::fromUtf8(process_.readAllStandardError());
    stop();
    return false;
}

void ListeningProcess::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // A polite request first; the kill follows only after ten seconds without an exit.
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

} // namespace testing_support
