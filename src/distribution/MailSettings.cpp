/*
 * Keeps the e-mail window's settings in an INI file and its memo in a plain text file. Reading
 * fills a MailSettings, putting a fallback where a key is absent or holds "N"; writing creates the
 * file privately first, lets QSettings fill it and then sets the permissions again. The grid's
 * field lists need two passes over the same file, one over the text for the order and one through
 * QSettings for the values. The memo lives in the mail folder and is read and replaced as a whole.
 */
#include "distribution/MailSettings.h"

#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

namespace distribution {

namespace {

// Both the default given to QSettings and the mark of an unset value, so an absent key and a
// stored "N" cannot be told apart.
const QString No = QStringLiteral("N");

// The match is exact: "N" gives the fallback, but "n" or an empty value is kept as it is.
QString orDefault(const QString& value, const QString& whenN) { return value == No ? whenN : value; }

} // namespace

QString MailSettingsPath() { return paths::mapWindowsPath(QStringLiteral("C:\\mpayslip.ini")); }

MailSettings ReadMailSettings(const QString& path, const QString& userId)
{
    QSettings ini(path, QSettings::IniFormat);
    const auto read = [&](const char* key) { return ini.value(QString::fromLatin1(key), No).toString(); };
    MailSettings s;
    s.SmtpServer = read("IP/SMTP");
    s.SenderName = orDefault(read("PROFILE/NAME"), userId);
    s.MailFolder = orDefault(read("PROFILE/TEMPDIR"), QStringLiteral("C:\\temp"));
    s.SenderAddress = orDefault(read("PROFILE/EMAIL"), QStringLiteral("NONE"));
    s.SenderPassword = read("PROFILE/PWD");
    s.SettingsDataPath = orDefault(read("PROFILE/DATAPATH"), QString());
    bool whole = false;
    // Blanks around the number are allowed: " 2 " gives 2, while the default "N" fails to convert
    // and gives 0.
    const int protocol = read("PROFILE/PROTOCOL").trimmed().toInt(&whole);
    s.MailProtocol = whole ? protocol : 0;
    s.EncryptedPdfSetting = orDefault(read("PROFILE/ENCRYPTEDPDF"), QStringLiteral("YES"));
    s.PdfReader = read("PROFILE/PDFReader");
    return s;
}

bool WriteMailSettings(const QString& path, const MailSettings& s, QString* error)
{
    // Created empty and private before QSettings opens it, so that QSettings does not create the
    // file itself with default permissions.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!paths::writePrivateFile(path, QByteArray(), error))
            return false;
    }
    {
        // The block ends the life of the QSettings object before the permissions are set below, so
        // it cannot write to the file afterwards.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("IP/SMTP"), s.SmtpServer);
        ini.setValue(QStringLiteral("PROFILE/NAME"), s.SenderName);
        ini.setValue(QStringLiteral("PROFILE/TEMPDIR"), s.MailFolder);
        ini.setValue(QStringLiteral("PROFILE/EMAIL"), s.SenderAddress);
        ini.remove(QStringLiteral("PROFILE/PWD"));
        ini.setValue(QStringLiteral("PROFILE/DATAPATH"), s.SettingsDataPath);
        ini.setValue(QStringLiteral("PROFILE/PROTOCOL"), QString::number(s.MailProtocol));
        ini.setValue(QStringLiteral("PROFILE/FILETYPE"), s.FileType);
        ini.setValue(QStringLiteral("PROFILE/ENCRYPTEDPDF"), s.EncryptedPdfSetting);
        ini.setValue(QStringLiteral("PROFILE/PDFReader"), s.PdfReader);
        // Forces the write now. Otherwise it would happen in the destructor, too late for status()
        // to report a failure.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            if (error)
                *error = QStringLiteral("Cannot write %1.").arg(path);
            return false;
        }
    }
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = QStringLiteral("Cannot make %1 private.").arg(path);
        return false;
    }
    return true;
}

void ReadGridFieldLists(const QString& path, QStringList* hidden, QStringList* shown)
{
    hidden->clear();
    shown->clear();
    // QSettings lists keys sorted; the lists follow the file's order, so the keys are read from the text.
    QFile file(path);
    // Both lists are already cleared, so an unreadable file gives two empty lists rather than old
    // contents.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList keys;
    bool inField = false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other section header switches collecting off again, so only keys below [FIELD]
            // count.
            inField = line.compare(QLatin1String("[FIELD]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" or with nothing before it is passed over: "EMPNO = Y" gives the key
        // "EMPNO", "=Y" gives none.
        if (inField && eq > 0)
            keys << line.left(eq).trimmed();
    }
    QSettings ini(path, QSettings::IniFormat);
    for (const QString& key : keys) {
        // Only a capital "Y" at the start counts as shown. A key with no entry in FIELDDIS is
        // listed under the name "N".
        const QString value = ini.value(QStringLiteral("FIELD/") + key, No).toString();
        const QString name = ini.value(QStringLiteral("FIELDDIS/") + key, No).toString();
        (value.startsWith(QLatin1Char('Y')) ? shown : hidden)->append(name);
    }
}

QString MailMemoPath(const QString& mailFolder)
{
    return paths::mapWindowsPath(mailFolder + QStringLiteral("\\MPysMemo.txt"));
}

QStringList ReadMailMemo(const QString& mailFolder)
{
    QFile file(MailMemoPath(mailFolder));
    // A missing memo reads as an empty list, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}

bool WriteMailMemo(const QString& mailFolder, const QStringList& lines)
{
    const QString path = MailMemoPath(mailFolder);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    // Every line gets its own line end, the last one too; the lines "a" and "b" read back as the
    // same two, with no empty third.
    for (const QString& line : lines)
        out << line << '\n';
    return true;
}

} // namespace distribution
