#pragma once
// The submitter's command line as the API console builds it: 15 arguments (14 when the proxy is
// empty), escaped texts decoded, each checked before anything is opened.
#include <QString>
#include <QStringList>
#include <optional>

namespace submitter {

struct Arguments {
    QString databaseFolder;  // 1: the company database folder, or its server address
    QString databaseName;    // 2: the dictionary's name in it, normally the company code
    QString userId;          // 3
    qint64 logId = 0;        // 4: the IRASAPI_LOG row of this run
    QString connectionType;  // 5: "1" remote (a server address in 1), "2" local
    QString version;         // 6
    QString selection;       // 7: the user's selection text; never executed
    QString batchInd;        // 8: "O" or "A"
    QString company;         // 9: empty without a selected company
    QString year;            // 10
    int revision = 0;        // 11
    QString option;          // 12: "C" or "L"
    QString submissionId;    // 13: twelve digits
    QString taxAgent;        // 14: "true" or "false"
    QString proxy;           // 15: empty for none

    // True when argument 1 is a server address ("postgresql://host[:port]/database").
    bool onServer() const;
    // <folder>/<name>.ADD, or the server address itself.
    QString databasePath() const;
};

// `args` without the program's own name. Nothing and the reason in *error when they do not pass.
std::optional<Arguments> ParseArguments(const QStringList& args, QString* error);

} // namespace submitter
