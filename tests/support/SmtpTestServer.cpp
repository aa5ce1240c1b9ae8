/*
 * Runs a Python SMTP server as a child process and turns what it stores on disk into ReceivedMail
 * values. start prepares the store folder and, for the TLS modes, the certificates, then launches
 * the script and takes over the port it reports. The script and this class share the folder dir_:
 * messages() reads one subfolder per mail, each with a meta.json, through readMeta. parseMailFile
 * goes the same way with a folder of its own and needs no running server.
 */
#include "support/SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace testing_support {
namespace {

// One file serves all three openssl calls: [req] and [dn] for the requests, [ca] and [server] as
// the extensions of the two certificates. The address stands in subjectAltName because TLS clients
// match an IP address against that entry.
const char* const opensslConfig = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = Kovra test CA
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
authorityKeyIdentifier = keyid
)";

// A file that cannot be opened reads as empty, which readMeta then reports as a JSON error when it
// is meta.json; for an attachment it means empty content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Appends to the lists in *mail, so the caller passes a fresh one. Keys absent from meta.json read
// as empty or false.
bool readMeta(const QString& folder, ReceivedMail* mail, QString* error)
{
    QJsonParseError parseError;
    const QJsonObject meta = QJsonDocument::fromJson(readFile(folder + "/meta.json"), &parseError).object();
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("meta.json of %1: %2").arg(folder, parseError.errorString());
        return false;
    }
    mail->mailFrom = meta.value("mail_from").toString();
    for (const QJsonValue& r : meta.value("rcpt_tos").toArray())
        mail->recipients << r.toString();
    mail->tls = meta.value("tls").toBool();
    const QJsonObject auth = meta.value("auth").toObject();
    mail->authMechanism = auth.value("mechanism").toString();
    mail->authLogin = auth.value("login").toString();
    // Each header is a [name, value] pair in an array, which keeps the order and repeated names
    // that a JSON object would lose.
    for (const QJsonValue& h : meta.value("headers").toArray())
        mail->headers << qMakePair(h.toArray().at(0).toString(), h.toArray().at(1).toString());
    for (const QJsonValue& d : meta.value("defects").toArray())
        mail->defects << d.toString();
    mail->body = meta.value("body").toString();
    for (const QJsonValue& a : meta.value("attachments").toArray()) {
        const QJsonObject o = a.toObject();
        // The JSON holds only the path of the attachment's content; the bytes are read from that
        // file now.
        mail->attachments << ReceivedAttachment{o.value("filename").toString(), o.value("content_type").toString(),
                                                readFile(o.value("file").toString())};
    }
    mail->raw = readFile(folder + "/message.eml");
    return true;
}

bool runTool(const QString& program, const QStringList& arguments, const QString& folder, QString* error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that cannot be started also makes waitForFinished return false. The tool's stderr
    // is merged into its output, so the error text shows what it complained about.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = program + ' ' + arguments.join(' ') + ": " + process.errorString() + ' '
                 + QString::fromUtf8(process.readAll());
        return false;
    }
    return true;
}

} // namespace

QString ReceivedMail::header(const QString& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QStringList ReceivedMail::attachmentNames() const
{
    QStringList names;
    for (const ReceivedAttachment& a : attachments)
        names << a.fileName;
    return names;
}

SmtpTestServer::SmtpTestServer() = default;

// The server stops while dir_, with its store and keys, still exists; the folder is removed with
// the members afterwards.
SmtpTestServer::~SmtpTestServer() { stop(); }

// Makes a self-signed CA, then a server key with its signing request, then the server certificate
// signed by that CA. Both certificates last two days.
bool SmtpTestServer::makeCertificates()
{
    const QString folder = dir_.filePath("tls");
    QDir().mkpath(folder);
    QFile config(folder + "/openssl.cnf");
    if (!config.open(QIODevice::WriteOnly) || config.write(opensslConfig) < 0) {
        error_ = "cannot write the openssl configuration";
        return false;
    }
    // Closing flushes the text to disk before openssl opens the file by name.
    config.close();
    const QString openssl = QStringLiteral(KOVRA_OPENSSL);
    // -nodes leaves the private keys unencrypted, so nothing asks for a passphrase.
    const QStringList ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The plain file names work because runTool starts openssl in this folder. The chain stops at
    // the first failure, whose text is then in error_. The signing call names the [server]
    // extensions itself, as the request carries none.
    if (!runTool(openssl, QStringList{"req", "-x509", "-config", "openssl.cnf", "-extensions", "ca"} + ecKey
                              + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2"},
                 folder, &error_)
        || !runTool(openssl, QStringList{"req", "-new", "-config", "openssl.cnf", "-subj", "/CN=127.0.0.1"} + ecKey
                                 + QStringList{"-keyout", "server.key", "-out", "server.csr"},
                    folder, &error_)
        || !runTool(openssl,
                    {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                     "server.pem", "-days", "2", "-extfile", "openssl.cnf", "-extensions", "server"},
                    folder, &error_))
        return false;
    caFile_ = folder + "/ca.pem";
    return true;
}

bool SmtpTestServer::start(const Options& options)
{
    if (!dir_.isValid()) {
        error_ = "no temporary folder";
        return false;
    }
    QDir().mkpath(dir_.filePath("store"));
    QStringList arguments = {QStringLiteral(KOVRA_SMTP_SERVER_SCRIPT), "--store", dir_.filePath("store"), "--lifetime",
                             QString::number(options.lifetimeSeconds)};
    // The certificates have to be on disk before the launch, since the script gets their paths as
    // arguments.
    if (options.mode != Mode::Plain) {
        if (!makeCertificates())
            return false;
        arguments << "--mode" << (options.mode == Mode::StartTls ? "starttls" : "tls") << "--cert"
                  << dir_.filePath("tls/server.pem") << "--key" << dir_.filePath("tls/server.key");
    }
    // The user name alone decides: without one, a password in the options is ignored.
    if (!options.user.isEmpty())
        arguments << "--user" << options.user << "--password" << options.password;
    for (const QString& r : options.refuse)
        arguments << "--refuse" << r;

    const bool started =
        process_.start(QStringLiteral("the SMTP server"), QStringLiteral(KOVRA_DEBIAN_PYTHON), arguments, &error_);
    port_ = process_.port();
    return started;
}

void SmtpTestServer::stop() { process_.stop(); }

QList<ReceivedMail> SmtpTestServer::messages() const
{
    QList<ReceivedMail> out;
    const QDir store(dir_.filePath("store"));
    // Sorting by folder name gives the order of the messages.
    for (const QString& name : store.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // A folder counts as a message only once it has its meta.json, so others are passed over
        // and a later call can pick them up.
        if (!QFile::exists(store.filePath(name + "/meta.json")))
            continue;
        ReceivedMail mail;
        QString error;
        if (readMeta(store.filePath(name), &mail, &error))
            out << mail;
    }
    return out;
}

bool SmtpTestServer::parseMailFile(const QString& path, ReceivedMail* mail, QString* error)
{
    // The folder goes when this function returns, which is fine because readMeta loads all content
    // into memory. It is also the script's working directory, so a relative path would be looked
    // up there.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = "no temporary folder";
        return false;
    }
    if (!runTool(QStringLiteral(KOVRA_DEBIAN_PYTHON),
                 {QStringLiteral(KOVRA_SMTP_SERVER_SCRIPT), "--parse", path, "--store", folder.path()}, folder.path(),
                 error))
        return false;
    return readMeta(folder.path(), mail, error);
}

} // namespace testing_support
