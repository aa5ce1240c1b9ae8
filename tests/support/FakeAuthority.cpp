/*
 * Runs the Python fake authority as a child process and reads back the requests it recorded.
 * start() keeps the record file's path and the port the process reports. requests() later opens
 * that file afresh, so a result holds what had been written by then, and an empty list also stands
 * for a file that cannot be opened.
 */
#include "support/FakeAuthority.h"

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
    const bool started = process_.start(
        QStringLiteral("the fake authority"), QStringLiteral(KOVRA_PYTHON),
        {QStringLiteral(KOVRA_FAKE_AUTHORITY_SCRIPT), QStringLiteral("--port"), QStringLiteral("0"),
         QStringLiteral("--scenario"), scenario, QStringLiteral("--responses"), responsesFile(),
         QStringLiteral("--record"), recordFile, QStringLiteral("--lifetime"), QString::number(lifetimeSeconds)},
        &error_);
    port_ = process_.port();
    return started;
}

void FakeAuthority::stop() { process_.stop(); }

QList<QJsonObject> FakeAuthority::requests() const
{
    QList<QJsonObject> out;
    if (recordFile_.isEmpty())
        return out;
    QFile file(recordFile_);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // One JSON object per line; the empty piece after the last newline is skipped, and a line that
    // does not parse gives an empty object.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

QList<QJsonObject> FakeAuthority::requests(const QString& suffix) const
{
    QList<QJsonObject> out;
    // The query is cut off first, so "/api/Submit?id=1" matches the suffix "submit".
    for (const QJsonObject& r : requests())
        if (r.value(QStringLiteral("path")).toString().section('?', 0, 0).endsWith(suffix, Qt::CaseInsensitive))
            out << r;
    return out;
}

} // namespace testing_support
