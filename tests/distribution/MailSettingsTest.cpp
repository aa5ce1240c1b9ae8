// The e-mail window's settings file: defaults and "N" rules on first opening, what closing writes
// (private, never the SMTP password), a PROTOCOL that is not a whole number, the field editor's
// lists in file order, and the memo file.
#include "distribution/MailSettings.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace distribution;

namespace {

class MailSettingsFile : public ::testing::Test {
protected:
    // The settings path is built from XDG_DATA_HOME, so pointing it at a temporary directory keeps
    // the tests away from the real settings. The variable belongs to the whole process, hence the
    // old value is kept for TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previous); }

    // Replaces the file, creating its directories first because a fresh temporary home has none.
    // The text reaches the disk when the QFile is destroyed at the end.
    void writeText(const QByteArray& text)
    {
        QFile f(MailSettingsPath());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(f).absolutePath()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A missing file reads as empty bytes, so tests that look for the absence of a text should
    // first assert that writing succeeded.
    QByteArray fileText()
    {
        QFile f(MailSettingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QByteArray previous;
};

TEST_F(MailSettingsFile, FirstOpeningGivesTheDefaultsAndClosingWritesAPrivateFileWithoutThePassword)
{
    EXPECT_EQ(MailSettingsPath(), dir.path() + QStringLiteral("/kovra-iras/C/mpayslip.ini"));
    MailSettings s = ReadMailSettings(MailSettingsPath(), QStringLiteral("PAYUSER"));
    EXPECT_EQ(s.SmtpServer, "N");
    // The stored default for the name is "N", which is replaced by the user passed in; the server
    // and the reader keep their "N".
    EXPECT_EQ(s.SenderName, "PAYUSER");
    EXPECT_EQ(s.MailFolder, "C:\\temp");
    EXPECT_EQ(s.SenderAddress, "NONE");
    EXPECT_EQ(s.SettingsDataPath, "");
    EXPECT_EQ(s.MailProtocol, 0);
    EXPECT_EQ(s.EncryptedPdfSetting, "YES");
    EXPECT_EQ(s.PdfReader, "N");
    // Reading must not create the file; only the write below does.
    EXPECT_FALSE(QFile::exists(MailSettingsPath()));

    s.SenderPassword = QStringLiteral("secret-smtp");
    s.MailProtocol = 11;
    s.SmtpServer = QStringLiteral("mail.example.test");
    ASSERT_TRUE(WriteMailSettings(MailSettingsPath(), s));
    EXPECT_EQ(paths::modeText(MailSettingsPath()), "0600");
    EXPECT_FALSE(fileText().contains("secret-smtp"));
    EXPECT_FALSE(fileText().contains("PWD"));

    // Read back under another user on purpose: the saved name PAYUSER wins, since the user is only
    // a fallback. The password was not saved, so it returns as "N".
    const MailSettings back = ReadMailSettings(MailSettingsPath(), QStringLiteral("OTHER"));
    EXPECT_EQ(back.SmtpServer, "mail.example.test");
    EXPECT_EQ(back.SenderName, "PAYUSER");
    EXPECT_EQ(back.MailProtocol, 11);
    EXPECT_EQ(back.SenderPassword, "N");
    QSettings ini(MailSettingsPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("PROFILE/FILETYPE").toString(), "PDF");
    EXPECT_EQ(ini.value("PROFILE/PROTOCOL").toString(), "11");
}

TEST_F(MailSettingsFile, AStoredPasswordIsDroppedAtTheNextWriteAndABadProtocolReadsAsZero)
{
    // The C++ literal puts two backslashes into the file, and the INI escape turns them into one,
    // which gives D:\mail. NAME=N again falls back to the user passed in.
    writeText("[PROFILE]\nPWD=old-secret\nPROTOCOL=x\nNAME=N\nTEMPDIR=D:\\\\mail\nENCRYPTEDPDF=NO\n");
    const MailSettings s = ReadMailSettings(MailSettingsPath(), QStringLiteral("U1"));
    EXPECT_EQ(s.MailProtocol, 0);
    EXPECT_EQ(s.SenderName, "U1");
    EXPECT_EQ(s.MailFolder, "D:\\mail");
    EXPECT_EQ(s.EncryptedPdfSetting, "NO");
    ASSERT_TRUE(WriteMailSettings(MailSettingsPath(), s));
    EXPECT_FALSE(fileText().contains("old-secret"));
    EXPECT_EQ(paths::modeText(MailSettingsPath()), "0600");
}

// Stale entries in both lists prove that they are cleared even when no file exists. Then Y and YL
// count as shown, N and x as hidden, and the captions come from the second section. Zed Name
// before Department shows that the order is not alphabetical.
TEST_F(MailSettingsFile, FieldEditorListsFollowTheFileOrder)
{
    QStringList hidden{"stale"};
    QStringList shown{"stale"};
    ReadGridFieldLists(MailSettingsPath(), &hidden, &shown);
    EXPECT_TRUE(hidden.isEmpty());
    EXPECT_TRUE(shown.isEmpty());

    writeText("[FIELD]\nZED=Y\nALPHA=N\nDEPT=YL\nMID=x\n[FIELDDIS]\nZED=Zed Name\nALPHA=Alpha\nDEPT=Department\n"
              "MID=Middle\n");
    ReadGridFieldLists(MailSettingsPath(), &hidden, &shown);
    EXPECT_EQ(shown, (QStringList{"Zed Name", "Department"}));
    EXPECT_EQ(hidden, (QStringList{"Alpha", "Middle"}));
}

// The blank middle line must survive, so lines cannot be filtered on reading. The drive letter
// becomes a directory: C:\temp maps to C/temp under the data directory.
TEST_F(MailSettingsFile, MemoLinesRoundTripInTheMailFolder)
{
    EXPECT_TRUE(ReadMailMemo(QStringLiteral("C:\\temp")).isEmpty());
    ASSERT_TRUE(WriteMailMemo(QStringLiteral("C:\\temp"), {"first line", "", "third"}));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/kovra-iras/C/temp/MPysMemo.txt")));
    EXPECT_EQ(ReadMailMemo(QStringLiteral("C:\\temp")), (QStringList{"first line", "", "third"}));
}

} // namespace
