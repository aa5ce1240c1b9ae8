#pragma once
// The local SMTP server of the mail tests (smtp_server.py on aiosmtpd, run by the system's Python):
// started through QProcess on 127.0.0.1 with a port the system picks, stopped when the object goes.
// The TLS modes get a throwaway CA and a certificate for 127.0.0.1 made with openssl at start.
// Messages it accepts are parsed by Python's email package; parseMailFile does the same for an
// .eml file written by anything else.
#include "support/ListeningProcess.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

struct ReceivedAttachment {
    QString fileName;
    QString contentType;
    QByteArray content;
};

struct ReceivedMail {
    QString mailFrom;       // the envelope
    QStringList recipients;
    bool tls = false;       // whether the message came over TLS
    QString authMechanism;  // empty without AUTH
    QString authLogin;
    QList<QPair<QString, QString>> headers;  // in order, values decoded
    QStringList defects;                     // what Python's parser found wrong with the message
    QString body;                            // the first text part, decoded
    QList<ReceivedAttachment> attachments;
    QByteArray raw;

    QString header(const QString& name) const;  // the first of that name (any case), else empty
    QStringList attachmentNames() const;
};

class SmtpTestServer {
public:
    enum class Mode { Plain, StartTls, ImplicitTls };
    struct Options {
        Mode mode = Mode::Plain;
        QString user;  // with a password: AUTH required
        QString password;
        QStringList refuse;  // recipients answered with 550
        int lifetimeSeconds = 120;
    };

    SmtpTestServer();
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    // False with error() when the server did not report its port in time.
    bool start(const Options& options);
    void stop();
    int port() const { return port_; }
    QString error() const { return error_; }
    // The throwaway CA's certificate (TLS modes), for the client to trust.
    QString caFile() const { return caFile_; }

    // The messages accepted so far, in order.
    QList<ReceivedMail> messages() const;

    // An .eml file parsed the same way; false with *error when Python could not.
    static bool parseMailFile(const QString& path, ReceivedMail* mail, QString* error);

private:
    bool makeCertificates();

    QTemporaryDir dir_;
    ListeningProcess process_;
    QString caFile_;
    QString error_;
    int port_ = 0;
};

} // namespace testing_support
