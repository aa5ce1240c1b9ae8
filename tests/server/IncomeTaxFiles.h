#pragma once
// The generation and every file of the income-tax run on one company, and the comparison of the files
// written from a server with those of the same company in a file.
#include "shell/WorkingContext.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace servertest {

struct WrittenFiles {
    QString error;  // the run's message when it did not end well
    QStringList logged;
    QMap<QString, QByteArray> files;  // by file name
};

// The generation and the five files, the supplementary one included, with everything the run wrote
// to the company undone afterwards.
WrittenFiles writeIncomeTaxFiles(db::Connection& conn, const shell::WorkingContext& context);

// The same file names, each byte for byte the same; the first record that differs is reported.
void expectSameFiles(const WrittenFiles& onServer, const WrittenFiles& inFile);

} // namespace servertest
