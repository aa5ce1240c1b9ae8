/*
 * Puts one of three prebuilt mail libraries where a test's program will load it, and reads back
 * the calls that the recording one wrote down. The two halves meet only through files: the library
 * copied into the folder, and a record with one JSON object per line.
 */
#include "support/RWEmailLibraries.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace testing_support {

bool installRWEmail(RWEmailLibrary which, const QString& folder, QString* error)
{
    const QString source = which == RWEmailLibrary::Real        ? QStringLiteral(KOVRA_RWEMAIL_REAL)
                           : which == RWEmailLibrary::Recording ? QStringLiteral(KOVRA_RWEMAIL_RECORDING)
                                                                : QStringLiteral(KOVRA_RWEMAIL_WITHOUT_EXPORT);
    const QString target = QDir(folder).filePath(QStringLiteral("libRWEmail.so"));
    // QFile::copy refuses to overwrite, so a library left by an earlier install must go first. The
    // result is ignored because usually nothing is there.
    QFile::remove(target);
    if (!QDir().mkpath(folder) || !QFile::copy(source, target)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(source, target);
        return false;
    }
    return true;
}

QList<RecordedMapiCall> recordedMapiCalls(const QString& recordFile)
{
    QList<RecordedMapiCall> calls;
    QFile file(recordFile);
    // A record that cannot be opened reads as no calls at all.
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The newline after the last record leaves an empty piece in the split, which would
        // otherwise count as a call with empty fields.
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        RecordedMapiCall call;
        call.window = o.value("window").toString();
        for (const QJsonValue& v : o.value("arguments").toArray())
            call.arguments << v.toString();
        for (const QJsonValue& v : o.value("existed").toArray())
            call.existed << v.toBool();
        call.body = o.value("body").toString();
        calls << call;
    }
    return calls;
}

} // namespace testing_support
