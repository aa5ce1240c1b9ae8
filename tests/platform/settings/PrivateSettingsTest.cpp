// The private settings file: values read back exactly as written, named reasons for missing ones,
// and a file that is private from the moment it exists.
#include "platform/settings/PrivateSettings.h"

#include "platform/paths/PrivateFiles.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives each test its own environment and raw access to the settings file. The two helpers bypass
// PrivateSettings, so a test can feed it text that it would not write itself and can compare the
// exact bytes it wrote.
class PrivateSettingsTest : public ::testing::Test {
protected:
    // Replaces the file's content byte for byte, so line ends and invalid UTF-8 arrive as given. A
    // failed ASSERT leaves only this helper, not the calling test.
    void writeRaw(const QByteArray& text)
    {
        QFile file(PrivateSettings::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    QByteArray readRaw()
    {
        QFile file(PrivateSettings::filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // GoogleTest builds a new fixture object for each test, so the environment is set up and torn
    // down around each one.
    testing_support::TestEnvironment env;
};

// Secrets with the characters INI readers like to interpret: each reads back unchanged.
const QStringList AwkwardSecrets = {
    "a,b",     "a;b",      "a\\b",     "a=b",   "a#b",     "#hash", ";semi",    "=equals", "a, b,",
    " blank ", "\"quoted\"", "@at",     "\\\\x", "tab\there", "[x]",   "ünï©ødé", "%20",     "x\\ny",
};

TEST_F(PrivateSettingsTest, WrittenSecretsReadBackUnchanged)
{
    QMap<QString, QString> values;
    // The 18 secrets go in as S0 to S17 and are written in one call, so a value that spilled over
    // its line would also disturb its neighbours. The last one holds a backslash and an n, not a
    // line break; real line breaks are refused, as a later test shows.
    for (int i = 0; i < AwkwardSecrets.size(); ++i)
        values.insert(QStringLiteral("Secrets/S%1").arg(i), AwkwardSecrets[i]);
    values.insert(PrivateSettings::AdminPassword, "Kovra,2022;#=\\");
    QString error;
    ASSERT_TRUE(PrivateSettings::write(values, &error)) << error.toStdString();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The byte array has to outlive the calls below, which get a pointer into it.
        const QByteArray key = it.key().toUtf8();
        EXPECT_EQ(PrivateSettings::value(key.constData()), it.value()) << key.constData();
        EXPECT_EQ(PrivateSettings::require(key.constData(), "x", &error), it.value()) << key.constData();
    }
}

TEST_F(PrivateSettingsTest, HandWrittenValuesAreTakenAsTheyStand)
{
    // The text mixes both kinds of line end. The spaces around AdminPassword are dropped and its
    // line splits at the first equals sign, so the second one stays in the value. A semicolon or
    // hash starts a comment only at the start of a line, and quotes and backslashes are ordinary
    // characters.
    writeRaw("; secrets of the deployment\r\n"
             "[Database]\r\n"
             "PayrollUserPassword=Pay,roll;2022\r\n"
             "  AdminPassword =Adm#in=9\\x\r\n"
             "# a comment line\n"
             "[Api]\n"
             "ClientSecret=\"abc\"\n");
    EXPECT_EQ(PrivateSettings::value(PrivateSettings::PayrollUserPassword), "Pay,roll;2022");
    EXPECT_EQ(PrivateSettings::value(PrivateSettings::AdminPassword), "Adm#in=9\\x");
    EXPECT_EQ(PrivateSettings::value(PrivateSettings::ApiClientSecret), "\"abc\"");
}

TEST_F(PrivateSettingsTest, AValueThatCannotBeReadIsNotConfiguredWithItsKeyAndFileNamed)
{
    const QString path = PrivateSettings::filePath();
    struct Case {
        const char* label;
        QByteArray file;  // empty: no file
        QString reason;
    };
    // A key given twice is an error and not a choice of the first or last value, and a missing
    // file is told apart from a missing key.
    const std::vector<Case> cases = {
        {"no file", {}, "is missing (the file does not exist)."},
        {"no key", "[Database]\nAdminPassword=x\n", "is missing."},
        {"key in another section", "[Other]\nPayrollUserPassword=x\n", "is missing."},
        {"empty", "[Database]\nPayrollUserPassword=\n", "is empty."},
        {"twice", "[Database]\nPayrollUserPassword=a\nPayrollUserPassword=b\n", "cannot be read: it is given 2 times."},
        {"not UTF-8", "[Database]\nPayrollUserPassword=ab\xff\xfe\n", "cannot be read: its value is not UTF-8 text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The previous case's file is removed first, or the case without a file would read it.
        QFile::remove(path);
        if (!c.file.isEmpty())
            writeRaw(c.file);
        // A new string for each case keeps an old message from satisfying the comparison.
        QString error;
        // value only says that there is nothing to use; require also explains why, starting with
        // the description passed to it.
        EXPECT_FALSE(PrivateSettings::value(PrivateSettings::PayrollUserPassword).has_value());
        EXPECT_FALSE(PrivateSettings::require(PrivateSettings::PayrollUserPassword, "The database user password", &error));
        EXPECT_EQ(error, "The database user password is not configured: the key PayrollUserPassword in section "
                         "[Database] of " + path + " " + c.reason);
    }
}

TEST_F(PrivateSettingsTest, AnUnreadableFileIsNamedWithItsReason)
{
    // A folder in the file's place cannot be read as a file even by root, whereas root could read
    // a file without read permission.
    ASSERT_TRUE(QDir().mkpath(PrivateSettings::filePath()));
    QString error;
    EXPECT_FALSE(PrivateSettings::require(PrivateSettings::DesKey, "The DES key", &error));
    EXPECT_EQ(error, "The DES key is not configured: the key Key in section [Des] of " + PrivateSettings::filePath()
                         + " is missing (the file cannot be read: it is a folder).");
    EXPECT_FALSE(PrivateSettings::write({{PrivateSettings::DesKey, "k"}}, &error));
    EXPECT_TRUE(error.startsWith("Cannot write " + PrivateSettings::filePath())) << error.toStdString();
}

TEST_F(PrivateSettingsTest, WritingMergesAndKeepsOtherLinesAndComments)
{
    // AdminPassword stands here twice, which reading refuses, so the write also has to repair the
    // file.
    writeRaw("; kept comment\n[Database]\nAdminPassword=old\nAdminPassword=older\n\n[Help]\nInfoHost=h.example\n");
    QString error;
    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::AdminPassword, "new"},
                                        {PrivateSettings::PayrollUserPassword, "pay"},
                                        {PrivateSettings::DesKey, "Dem0Key"}},
                                       &error))
        << error.toStdString();
    // The new password takes the place of the first entry and the second is dropped. The new key
    // joins the end of its section, before the blank line, and the section that did not exist is
    // added at the end of the file.
    EXPECT_EQ(readRaw(), "; kept comment\n[Database]\nAdminPassword=new\nPayrollUserPassword=pay\n\n"
                         "[Help]\nInfoHost=h.example\n[Des]\nKey=Dem0Key\n");
    EXPECT_EQ(PrivateSettings::value("Help/InfoHost"), "h.example");
}

TEST_F(PrivateSettingsTest, WhatCannotBeWrittenIsRefusedAndNothingIsWritten)
{
    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::AdminPassword, "keep"}}));
    const QByteArray before = readRaw();
    struct Case {
        QString key;
        QString value;
    };
    // A line break would end the entry early, an equals sign in a key would move the split, a
    // leading semicolon would turn the entry into a comment, and the last key has no name after
    // its section. The nul is appended as a QChar because a string literal would end at it.
    const std::vector<Case> cases = {
        {PrivateSettings::DesKey, "line\nbreak"}, {PrivateSettings::DesKey, "cr\rhere"},
        {PrivateSettings::DesKey, QString("nul") + QChar(0)}, {"Des/K=ey", "v"}, {"Des/;Key", "v"}, {"Des/", "v"},
    };
    for (const Case& c : cases) {
        QString error;
        // Each bad entry travels with a valid one. Since the bytes must stay as they were, the
        // valid one may not be written either.
        EXPECT_FALSE(PrivateSettings::write({{PrivateSettings::PayrollUserPassword, "p"}, {c.key, c.value}}, &error))
            << c.key.toStdString();
        EXPECT_TRUE(error.contains(PrivateSettings::filePath())) << error.toStdString();
        EXPECT_EQ(readRaw(), before);
    }
}

TEST_F(PrivateSettingsTest, TheFileIsPrivateWhateverTheUmaskAndTheOldMode)
{
    // A umask of 0 leaves the mode to the code. EXPECT is used until the umask is restored, so
    // that a failure cannot carry it into other tests.
    const mode_t previous = ::umask(0);
    QString error;
    EXPECT_TRUE(PrivateSettings::write({{PrivateSettings::AdminPassword, "first"}}, &error)) << error.toStdString();
    EXPECT_EQ(paths::modeText(PrivateSettings::filePath()), "0600");
    // Opening the file to others before the second write shows that rewriting does not take over
    // the old mode.
    ASSERT_EQ(::chmod(QFile::encodeName(PrivateSettings::filePath()).constData(), 0644), 0);
    EXPECT_TRUE(PrivateSettings::write({{PrivateSettings::AdminPassword, "second"}}, &error)) << error.toStdString();
    ::umask(previous);
    EXPECT_EQ(paths::modeText(PrivateSettings::filePath()), "0600");
    EXPECT_EQ(PrivateSettings::value(PrivateSettings::AdminPassword), "second");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(env.programFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"kovra-private.ini"});
}

TEST_F(PrivateSettingsTest, AFileOthersCanReadIsReportedWithItsPathAndMode)
{
    // There is nothing to warn about while the file does not exist, nor right after a write has
    // made it private.
    EXPECT_FALSE(PrivateSettings::exposureWarning().has_value());
    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::AdminPassword, "x"}}));
    EXPECT_FALSE(PrivateSettings::exposureWarning().has_value());
    // The modes open the file to group and others, to the group alone and to others alone, so a
    // check of just one of the two would miss a case.
    for (const auto& [mode, text] : std::vector<std::pair<mode_t, QString>>{{0644, "0644"}, {0640, "0640"}, {0606, "0606"}}) {
        ASSERT_EQ(::chmod(QFile::encodeName(PrivateSettings::filePath()).constData(), mode), 0);
        const auto warning = PrivateSettings::exposureWarning();
        ASSERT_TRUE(warning.has_value()) << text.toStdString();
        EXPECT_TRUE(warning->contains(PrivateSettings::filePath())) << warning->toStdString();
        EXPECT_TRUE(warning->contains("mode " + text)) << warning->toStdString();
    }
}

} // namespace
