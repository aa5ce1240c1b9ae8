#pragma once
// The e-mail window's settings file "mpayslip.ini" (at the mapped "C:\mpayslip.ini", under the
// user's own root) and its memo file "MPysMemo.txt". The SMTP password is never written to it.
#include <QString>
#include <QStringList>

namespace distribution {

struct MailSettings {
    QString SmtpServer = QStringLiteral("N");
    QString SenderName;
    QString SenderAddress;
    QString SenderPassword;
    QString MailFolder;
    QString SettingsDataPath;
    int MailProtocol = 0;
    QString FileType = QStringLiteral("PDF");
    QString EncryptedPdfSetting = QStringLiteral("YES");
    QString PdfReader = QStringLiteral("N");
};

// The mapped "C:\mpayslip.ini".
QString MailSettingsPath();

// Every key read with the default "N" and the file's rules: NAME "N" gives `userId`, TEMPDIR "N"
// "C:\temp", EMAIL "N" "NONE", DATAPATH "N" empty, ENCRYPTEDPDF "N" "YES"; a PROTOCOL that is not a
// whole number reads as 0.
MailSettings ReadMailSettings(const QString& path, const QString& userId);

// Writes the keys of the file (no PWD; a PWD found is removed); the file is the user's alone (0600).
bool WriteMailSettings(const QString& path, const MailSettings& settings, QString* error = nullptr);

// The [FIELD] keys in file order: the display names ([FIELDDIS]) of those whose value begins with
// "Y" go to `shown`, the others to `hidden`.
void ReadGridFieldLists(const QString& path, QStringList* hidden, QStringList* shown);

// "MPysMemo.txt" of the (Windows) mail folder.
QString MailMemoPath(const QString& mailFolder);
QStringList ReadMailMemo(const QString& mailFolder);
bool WriteMailMemo(const QString& mailFolder, const QStringList& lines);

} // namespace distribution
