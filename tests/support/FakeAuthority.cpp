#include "support/FakeAuthority.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

namespace testing_support {

FakeAuthority::~FakeAuthority() { stop(); }

QString FakeAuthority::responsesFile() { return QStringLiteral(KOVRA_FAKE_AUTHORITY_RESPONSES); }

QJsonObject FakeAuthority::responses()
{
    QFile file(responsesFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool FakeAuthority::start(const QString& scenario, const QString& recordFile, int lifetimeSeconds)
{
    recordFile_ = recordFile;
    process_.setProgram(QStringLiteral(KOVRA_PYTHON));
    process_.setArguments({QStringLiteral(KOVRA_FAKE_AUTHORITY_SCRIPT), QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--scenario"), scenario, QStringLiteral("--responses"), responsesFile(),
                           QStringLiteral("--record"), recordFile, QStringLiteral("--lifetime"),
                           QString::number(lifetimeSeconds)});
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(30000)) {
        error_ = QStringLiteral("the fake authority did not start: ") + process_.errorString();
        return false;
    }
    // A loaded machine takes its time to start Python.
    QElapsedTimer timer;
    timer.start();
    QByteArray seen;
    while (timer.elapsed() < 60000) {
        if (process_.canReadLine() || process_.waitForReadyRead(1000)) {
            seen += process_.readLine();
            if (seen.startsWith("LISTENING ")) {
                port_ = seen.mid(10).trimmed().toInt();
                return port_ > 0;
            }
        }
        if (process_.state() == QProcess::NotRunning)
            break;
    }
    error_ = QStringLiteral("the fake authority did not report its port: ") + QString::fromUtf8(seen)
             + QString::fromUtf8(process_.readAllStandardError());
    stop();
    return false;
}

void FakeAuthority::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

QList<QJsonObject> FakeAuthority::requests() const
{
    QList<QJsonObject> out;
    if (recordFile_.isEmpty())
        return out;
    QFile file(recordFile_);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

QList<QJsonObject> FakeAuthority::requests(const QString& suffix) const
{
    QList<QJsonObject> out;
    for (const QJsonObject& r : requests())
        if (r.value(QStringLiteral("path")).toString().section('?', 0, 0).endsWith(suffix, Qt::CaseInsensitive))
            out << r;
    return out;
}

} // namespace testing_support
