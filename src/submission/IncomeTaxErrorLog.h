#pragma once
// The run's error log: every validation problem of the file writers becomes an ERRORLOG row of the
// user, and the run remembers that one was logged (its files are then removed). Nothing here stops
// a run; a row that cannot be written is kept in Error() for the caller to report.
#include <QSet>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

class IncomeTaxErrorLog {
public:
    IncomeTaxErrorLog(db::Connection& conn, QString userId);

    void AppendErrorLog(const QString& message);
    // Logs a message only the first time in the run (the header rows of a missing parameter row).
    void AppendErrorLogOnce(const QString& message);

    bool ErrorsLogged() const { return !messages_.isEmpty(); }
    const QStringList& Messages() const { return messages_; }
    // The first failure to write a row; empty when every row was written.
    const QString& Error() const { return error_; }

    // The employee whose detail record is being built; empty while a header is built.
    QString IncomeTaxCurrentEmployee;
    // The name of the file being written, so a special-character row says where the field lies.
    QString IncomeTaxCurrentFile;

private:
    db::Connection& conn_;
    QString userId_;
    QStringList messages_;
    QSet<QString> once_;
    QString error_;
};
