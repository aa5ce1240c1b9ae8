#pragma once
// KOVRA.ini in the program folder: the [PATH] and [SETTING] values the program start reads.
#include <QString>

// The raw values as read; a missing key reads as its default and every value is cut to 255
// characters, as the start-up values hold no more than that.
struct IniSettings {
    bool fileFound = false;
    QString readError;  // set when the file exists but cannot be read; the values are then defaults

    QString dictionary;            // [PATH] DICTIONARY
    QString dir;                   // [PATH] DIR
    QString serverType;            // [SETTING] SERVERTYPE
    QString communicationType;     // [SETTING] CommunicationType
    QString proxy;                 // [SETTING] PROXY
    QString taxAgent = "false";    // [SETTING] TAXAGENT
    QString sqlLimit;              // [SETTING] SETSQLLIMIT
    QString adDomain;              // [SETTING] AD_DOMAIN
    QString consolidatedDatabase;  // [SETTING] CONSOLED_DATABASE
    QString cryptograph;           // [SETTING] Cryptograph

    // Comparisons are exact and case-sensitive: "yes" is not "YES".
    bool dictionaryMode() const { return dictionary == QLatin1String("YES"); }
    bool remoteServerOnly() const { return serverType == QLatin1String("REMOTE"); }
    bool tcpIp() const { return communicationType == QLatin1String("TCPIP"); }
    bool sqlLimitOn() const { return sqlLimit == QLatin1String("1"); }
    bool cipherOn() const { return cryptograph == QLatin1String("T"); }
    bool taxAgentValid() const { return taxAgent == QLatin1String("true") || taxAgent == QLatin1String("false"); }
};

inline constexpr int IniValueMaxLength = 255;
inline constexpr const char* IniFileName = "KOVRA.ini";
inline constexpr const char* TaxAgentMessage =
    "Invalid parameter Tax Agent value. Please input either true or false value";

// Reads the file at `path`. A missing file gives the defaults with fileFound false.
IniSettings readIniSettings(const QString& path);

// The data folder the company list and the COMPANY folder lie in: the program folder, or DIR when
// it is set. The result always ends with "/" so "COMPANY/<code>" can be appended directly.
QString dataFolderFor(const QString& programFolder, const QString& dir);
