/*
 * Checks how readIniSettings turns the bytes of an INI file into an IniSettings, and how
 * dataFolderFor chooses the data folder. The fixture's tests put something at iniPath(), or leave
 * the path empty, then read it and compare the result. The fields fileFound and readError tell
 * three outcomes apart: no file, a file that was read, and a path that exists but cannot be read.
 * The first and the last leave the defaults in place. Values are kept as written, and the switches
 * derived from them match one exact spelling.
 */
#include "app/IniSettings.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

class IniSettingsTest : public ::testing::Test {
protected:
    QString iniPath() const { return env.programFolder() + "/KOVRA.ini"; }
    // Takes raw bytes, so that a case can hold a byte-order mark or CR LF line ends exactly as
    // given. Truncate matters because the cases of one test write to the same file in turn, and a
    // longer earlier content would otherwise leave its tail behind.
    void write(const QByteArray& content)
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    testing_support::TestEnvironment env;
};

TEST_F(IniSettingsTest, MissingFileGivesTheDefaults)
{
    const IniSettings s = readIniSettings(iniPath());
    EXPECT_FALSE(s.fileFound);
    EXPECT_TRUE(s.readError.isEmpty());
    EXPECT_FALSE(s.dictionaryMode());
    EXPECT_FALSE(s.remoteServerOnly());
    EXPECT_FALSE(s.tcpIp());
    EXPECT_FALSE(s.sqlLimitOn());
    EXPECT_FALSE(s.cipherOn());
    // The default is the text "false", not an empty string. It applies only when the key is
    // absent: "TAXAGENT=" with nothing after it gives an empty text, which is invalid.
    EXPECT_EQ(s.taxAgent, "false");
    EXPECT_TRUE(s.taxAgentValid());
    EXPECT_TRUE(s.dir.isEmpty());
    EXPECT_TRUE(s.adDomain.isEmpty());
    EXPECT_TRUE(s.consolidatedDatabase.isEmpty());
    EXPECT_TRUE(s.proxy.isEmpty());
}

TEST_F(IniSettingsTest, ValuesAndSwitchesAreMatchedExactly)
{
    struct Case {
        const char* name;
        QByteArray ini;
        // Each predicate can look at both the raw text and the switch, as with DICTIONARY=yes,
        // where the text "yes" is kept while dictionaryMode() stays false.
        std::function<bool(const IniSettings&)> holds;
    };
    // The comparisons are on text, not on meaning: SETSQLLIMIT=01 is off although it equals 1 as a
    // number, and True is not true.
    const std::vector<Case> cases = {
        {"YES selects dictionaries", "[PATH]\nDICTIONARY=YES\n", [](auto& s) { return s.dictionaryMode(); }},
        {"yes in lower case selects free tables", "[PATH]\nDICTIONARY=yes\n",
         [](auto& s) { return !s.dictionaryMode() && s.dictionary == "yes"; }},
        {"key names are case-sensitive", "[PATH]\ndictionary=YES\n", [](auto& s) { return !s.dictionaryMode(); }},
        {"a key in the wrong section is not read", "[SETTING]\nDICTIONARY=YES\nDIR=/x/\n",
         [](auto& s) { return !s.dictionaryMode() && s.dir.isEmpty(); }},
        {"REMOTE", "[SETTING]\nSERVERTYPE=REMOTE\n", [](auto& s) { return s.remoteServerOnly(); }},
        {"remote in lower case", "[SETTING]\nSERVERTYPE=remote\n", [](auto& s) { return !s.remoteServerOnly(); }},
        {"TCPIP", "[SETTING]\nCommunicationType=TCPIP\n", [](auto& s) { return s.tcpIp(); }},
        {"SETSQLLIMIT 1", "[SETTING]\nSETSQLLIMIT=1\n", [](auto& s) { return s.sqlLimitOn(); }},
        {"SETSQLLIMIT 01", "[SETTING]\nSETSQLLIMIT=01\n", [](auto& s) { return !s.sqlLimitOn(); }},
        {"Cryptograph T", "[SETTING]\nCryptograph=T\n", [](auto& s) { return s.cipherOn(); }},
        {"Cryptograph t", "[SETTING]\nCryptograph=t\n", [](auto& s) { return !s.cipherOn(); }},
        {"TAXAGENT true", "[SETTING]\nTAXAGENT=true\n",
         [](auto& s) { return s.taxAgent == "true" && s.taxAgentValid(); }},
        {"TAXAGENT True is kept and invalid", "[SETTING]\nTAXAGENT=True\n",
         [](auto& s) { return s.taxAgent == "True" && !s.taxAgentValid(); }},
        {"TAXAGENT empty is invalid", "[SETTING]\nTAXAGENT=\n",
         [](auto& s) { return s.taxAgent.isEmpty() && !s.taxAgentValid(); }},
        {"the other texts", "[SETTING]\nPROXY=proxy:8080\nAD_DOMAIN=corp.local\nCONSOLED_DATABASE=/srv/rights\n",
         [](auto& s) {
             return s.proxy == "proxy:8080" && s.adDomain == "corp.local" && s.consolidatedDatabase == "/srv/rights";
         }},
        {"CR LF, a byte-order mark, comments and blanks around =",
         "\xEF\xBB\xBF; kovra\r\n[PATH]\r\n  DIR = /data/kovra/ \r\n# note\r\n",
         [](auto& s) { return s.dir == "/data/kovra/"; }},
        {"quotes around a value are dropped", "[SETTING]\nPROXY=\"a b\"\n", [](auto& s) { return s.proxy == "a b"; }},
        {"the first of two equal keys wins", "[SETTING]\nPROXY=first\nPROXY=second\n",
         [](auto& s) { return s.proxy == "first"; }},
    };
    for (const Case& c : cases) {
        write(c.ini);
        const IniSettings s = readIniSettings(iniPath());
        EXPECT_TRUE(s.fileFound) << c.name;
        EXPECT_TRUE(c.holds(s)) << c.name;
    }
}

TEST_F(IniSettingsTest, LongValuesAreCutTo255Characters)
{
    // The value is 301 characters long, a slash and 300 letters, so the cut must leave the slash
    // and 254 letters. The PROXY value of exactly 255 shows that the limit itself still fits
    // whole.
    const QByteArray longDir = "/" + QByteArray(300, 'd');
    write("[PATH]\nDIR=" + longDir + "\n[SETTING]\nPROXY=" + QByteArray(255, 'p') + "\n");
    const IniSettings s = readIniSettings(iniPath());
    EXPECT_EQ(s.dir, QString::fromLatin1(longDir.left(255)));
    EXPECT_EQ(s.proxy.size(), 255);
}

TEST_F(IniSettingsTest, UnreadableFileIsReportedWithTheDefaults)
{
    ASSERT_TRUE(QDir().mkpath(iniPath()));  // a folder of that name cannot be read as a file
    const IniSettings s = readIniSettings(iniPath());
    // The path exists, so the file counts as found; only readError tells this case from a
    // successful read.
    EXPECT_TRUE(s.fileFound);
    EXPECT_FALSE(s.readError.isEmpty());
    EXPECT_EQ(s.taxAgent, "false");
}

TEST(DataFolderTest, EndsWithOneSeparator)
{
    struct Case {
        const char* programFolder;
        const char* dir;
        const char* expected;
    };
    // An empty dir falls back to the program folder. A missing separator is added, and one already
    // there is not doubled.
    const Case cases[] = {
        {"/opt/kovra", "", "/opt/kovra/"},
        {"/opt/kovra", "/data/payroll", "/data/payroll/"},
        {"/opt/kovra", "/data/payroll/", "/data/payroll/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataFolderFor(c.programFolder, c.dir), QString::fromLatin1(c.expected)) << c.dir;
}

} // namespace
