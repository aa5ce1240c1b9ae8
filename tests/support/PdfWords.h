#pragma once
// A PDF's words with their boxes on each page, as pdftotext reads them: what two PDFs must share to
// show the same text in the same places. The file's own dates are left out, and a printed time of day
// reads "hh:nn:ss", so that PDFs made seconds apart compare alike.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace testing_support {

// Empty when pdftotext cannot read the PDF (or is not installed); `folder` holds the file meanwhile.
inline QString PdfWords(const QByteArray& pdf, const QString& folder) {
    const QString path = folder + QStringLiteral("/words.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const bool read = text.waitForFinished(60000) && text.exitCode() == 0;
    QFile::remove(path);
    if (!read)
        return {};
    static const QRegularExpression clock(QStringLiteral(">\\d\\d:\\d\\d:\\d\\d</word>"));
    QStringList kept;
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("<word")) || line.contains(QStringLiteral("<page")))
            kept << line.trimmed().replace(clock, QStringLiteral(">hh:nn:ss</word>"));
    return kept.join(QLatin1Char('\n'));
}

} // namespace testing_support
