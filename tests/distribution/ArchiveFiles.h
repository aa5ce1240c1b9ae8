#pragma once
// Reading back what an archive run wrote: the names inside a zip and a file's bytes.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <zip.h>

namespace archive_test {

// The entry names, sorted; "cannot open" when the file is no readable zip.
inline QStringList zipEntries(const QString& path)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return {QStringLiteral("cannot open")};
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, i, 0));
    zip_close(archive);
    names.sort();
    return names;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace archive_test
