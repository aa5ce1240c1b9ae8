// A stand-in for the mail library in tests of its callers: each call appends one JSON line to the
// file named by KOVRA_RWEMAIL_RECORD (the window handle, the eight texts, whether each named file
// existed during the call, and the body file's text), copies the named files into the folder named
// by KOVRA_RWEMAIL_COPY when it is set (the Nth call into N/), and returns KOVRA_RWEMAIL_CODE
// ("0x..." allowed; 0 when unset). The caller unloads the library after every call, so nothing is
// counted in memory.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int SendMAPIMail(uintptr_t window, const char* recipient,
                                                                   const char* subject, const char* bodyFile,
                                                                   const char* ir8a, const char* ir8s,
                                                                   const char* app8a, const char* app8b,
                                                                   const char* payHistory)
{
    const char* texts[] = {recipient, subject, bodyFile, ir8a, ir8s, app8a, app8b, payHistory};
    QJsonArray arguments;
    QJsonArray existed;
    for (int i = 0; i < 8; ++i) {
        const QString text = texts[i] ? QString::fromUtf8(texts[i]) : QString();
        arguments.append(text);
        if (i >= 2)
            existed.append(!text.isEmpty() && QFileInfo(text).isFile());
    }
    QString body;
    QFile bodyContent(QString::fromUtf8(bodyFile ? bodyFile : ""));
    if (bodyContent.open(QIODevice::ReadOnly))
        body = QString::fromUtf8(bodyContent.readAll());

    const QString copyTo = qEnvironmentVariable("KOVRA_RWEMAIL_COPY");
    if (!copyTo.isEmpty()) {
        const int call = int(QDir(copyTo).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()) + 1;
        const QString folder = QDir(copyTo).filePath(QString::number(call));
        QDir().mkpath(folder);
        for (int i = 2; i < 8; ++i)
            if (texts[i] && *texts[i])
                QFile::copy(QString::fromUtf8(texts[i]), QDir(folder).filePath(QFileInfo(QString::fromUtf8(texts[i])).fileName()));
    }

    const QString recordFile = qEnvironmentVariable("KOVRA_RWEMAIL_RECORD");
    if (!recordFile.isEmpty()) {
        QFile record(recordFile);
        if (record.open(QIODevice::Append)) {
            const QJsonObject line{{"window", QString::number(quint64(window))},
                                   {"arguments", arguments},
                                   {"existed", existed},
                                   {"body", body}};
            record.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        }
    }
    const QByteArray code = qgetenv("KOVRA_RWEMAIL_CODE");
    return code.isEmpty() ? 0 : static_cast<int>(std::strtoul(code.constData(), nullptr, 0));
}
