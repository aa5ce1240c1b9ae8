#pragma once
// Reading back what an archive run wrote: the names and contents inside a zip, a file's bytes and a
// PDF's text.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcess>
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

// Each entry's bytes by its name; empty when the file is no readable zip.
inline QMap<QString, QByteArray> zipContents(const QString& path)
{
    QMap<QString, QByteArray> contents;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return contents;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!entry || zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0) {
            if (entry)
                zip_fclose(entry);
            continue;
        }
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(entry, bytes.data(), stat.size);
        zip_fclose(entry);
        bytes.resize(read < 0 ? 0 : qsizetype(read));
        contents.insert(QString::fromUtf8(stat.name), bytes);
    }
    zip_close(archive);
    return contents;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// qpdf's check and pdftotext's text of a PDF; the text is empty when either tool refuses it.
inline QString checkedPdfText(const QByteArray& pdf, const QString& folder)
{
    const QString path = folder + QStringLiteral("/check.pdf");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    f.close();
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    if (!qpdf.waitForFinished() || qpdf.exitCode() != 0)
        return {};
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!text.waitForFinished() || text.exitCode() != 0)
        return {};
    QFile::remove(path);
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace archive_test
