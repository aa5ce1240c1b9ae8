/*
 * Sends one mail per call through a curl handle made for that call. send checks settings and
 * addresses first, then sets the options and runs the transfer, during which curl calls back
 * readUpload for the message bytes and watchReplies for the server's lines. Both work on local
 * variables of send through pointers, so these must outlive the transfer. Afterwards curl's code
 * and the collected replies together decide the result.
 */
#include "platform/mail/SmtpTransport.h"

#include "platform/mail/MailMessage.h"

#include <QStringList>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace mail {
namespace {

// A read position in message bytes that belong to the caller of send.
struct Upload {
    const QByteArray* data = nullptr;
    qsizetype offset = 0;
};

// Curl calls this until it returns 0, which marks the end. With room for 16384 bytes, a message of
// 40000 goes out as 16384, 16384 and 7232, then 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* state)
{
    auto* upload = static_cast<Upload*>(state);
    const size_t left = size_t(upload->data->size() - upload->offset);
    const size_t n = std::min(left, size * count);
    std::memcpy(buffer, upload->data->constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

struct Replies {
    QString last;     // the last line before the goodbye to QUIT, which says nothing about the message
    QString failing;  // the last 4xx or 5xx line
};

// What the client sends (AUTH data among it) is never looked at.
int watchReplies(CURL*, curl_infotype type, char* data, size_t size, void* state)
{
    // Curl expects 0 from this callback whatever it was shown.
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto* replies = static_cast<Replies*>(state);
    // The data has no terminating zero, so its size is passed along.
    const QStringList lines =
        QString::fromUtf8(data, qsizetype(size)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Without this the goodbye would replace the reply that accepted the message, and send
        // would report it instead.
        if (line.startsWith(QLatin1String("221")))
            continue;
        replies->last = line.trimmed();
        if (line.startsWith(QLatin1Char('4')) || line.startsWith(QLatin1Char('5')))
            replies->failing = replies->last;
    }
    return 0;
}

// Tells trouble that would meet the next message too from trouble with this one. refusedByServer
// says whether a 4xx or 5xx reply was seen.
bool isConnectionFailure(CURLcode code, bool refusedByServer)
{
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_GOT_NOTHING:
        return true;
    // Curl can report these both for a broken connection and for a command the server turned down.
    // A failing reply, such as 550 for an unknown recipient, shows that the connection itself
    // worked.
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return !refusedByServer;
    default:
        return false;
    }
}

// Keeps out characters such as / @ and ?, which would change the meaning of the URL built from the
// name. The colon is let in for IPv6 addresses.
bool isHostName(const QString& server)
{
    if (server.isEmpty() || server.size() > 253)
        return false;
    for (QChar c : server)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'.' && c != u'-' && c != u':')
            return false;
    return true;
}

void initialiseCurl()
{
    // curl_global_init has to run before the first handle is made. call_once also makes other
    // threads wait until it has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A result for a mail that never reached a server, so the reply stays empty. CURLE_URL_MALFORMAT,
// used for a bad server or port, is the one code here that counts as a connection failure.
SmtpResult refused(CURLcode code, const QString& description)
{
    return {false, {}, int(code), description, code == CURLE_URL_MALFORMAT};
}

}  // namespace

SmtpTransport::SmtpTransport(SmtpSettings settings) : settings_(std::move(settings)) {}

// The values 2 and 3, which curl uses for the old SSL versions, fall between the accepted ones and
// are refused.
bool SmtpTransport::isKnownTlsVersion(int value)
{
    return value == CURL_SSLVERSION_DEFAULT || value == CURL_SSLVERSION_TLSv1
           || (value >= CURL_SSLVERSION_TLSv1_0 && value <= CURL_SSLVERSION_TLSv1_3);
}

SmtpResult SmtpTransport::send(const QString& sender, const QString& to, const QByteArray& message) const
{
    const QString from = sender.trimmed();
    const QString recipient = to.trimmed();
    // These checks come before the handle exists, so their returns have nothing to free.
    if (!isHostName(settings_.server))
        return refused(CURLE_URL_MALFORMAT, QStringLiteral("The SMTP server \"%1\" is not a host name or address.")
                                                .arg(settings_.server));
    if (settings_.port < 1 || settings_.port > 65535)
        return refused(CURLE_URL_MALFORMAT, QStringLiteral("The SMTP port %1 is not valid.").arg(settings_.port));
    if (!isKnownTlsVersion(settings_.tlsVersion))
        return refused(CURLE_BAD_FUNCTION_ARGUMENT,
                       QStringLiteral("The TLS protocol setting %1 is not known.").arg(settings_.tlsVersion));
    if (!isPlainAddress(from))
        return refused(CURLE_BAD_FUNCTION_ARGUMENT, QStringLiteral("The sender address \"%1\" is not valid.").arg(from));
    if (!isPlainAddress(recipient))
        return refused(CURLE_BAD_FUNCTION_ARGUMENT,
                       QStringLiteral("The recipient address \"%1\" is not valid.").arg(recipient));

    initialiseCurl();
    CURL* curl = curl_easy_init();
    if (!curl)
        return refused(CURLE_FAILED_INIT, QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)));

    const bool implicitTls = settings_.security == SmtpSecurity::ImplicitTls;
    const QString host = settings_.server.contains(u':') ? u'[' + settings_.server + u']' : settings_.server;
    const QByteArray url =
        (QString::fromLatin1(implicitTls ? "smtps://" : "smtp://") + host + u':' + QString::number(settings_.port))
            .toUtf8();
    const QByteArray mailFrom = '<' + from.toLatin1() + '>';
    const QByteArray rcptTo = '<' + recipient.toLatin1() + '>';
    const QByteArray userName = settings_.userName.toUtf8();
    const QByteArray password = settings_.password.toUtf8();
    const QByteArray caFile = settings_.caFile.toUtf8();

    // Curl keeps the pointer and makes no copy, so the list is freed only after the transfer.
    curl_slist* recipients = curl_slist_append(nullptr, rcptTo.constData());
    Upload upload{&message, 0};
    Replies replies;
    // Zeroed, so that it reads as empty when curl adds no detail.
    char detail[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // The connect time is part of the total set next. A 0 here means curl's own default, while a 0
    // for the total means no limit.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(settings_.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(settings_.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    // With CURLUSESSL_ALL a server that offers no STARTTLS ends the transfer with
    // CURLE_USE_SSL_FAILED, before login or message are sent.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     long(settings_.security == SmtpSecurity::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(settings_.tlsVersion));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to carry the server's name; VERIFYPEER alone checks only who
    // issued it.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (settings_.login) {
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
        curl_easy_setopt(curl, CURLOPT_USERNAME, userName.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    // Makes curl send a mail; with recipients but no upload it would only ask the server to verify
    // them.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchReplies);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &replies);
    // Curl calls the debug function only in verbose mode. Since one is set, the trace goes there
    // and not to stderr.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);

    if (code == CURLE_OK)
        return {true, replies.last, 0, {}, false};
    QString description = QString::fromUtf8(curl_easy_strerror(code));
    const QString more = QString::fromUtf8(detail).trimmed();
    // The detail is added only when it says more than the general text for the code.
    if (!more.isEmpty() && more != description)
        description += QStringLiteral(": ") + more;
    return {false, replies.failing, int(code), description, isConnectionFailure(code, !replies.failing.isEmpty())};
}

}  // namespace mail
