/*
 * Sends one HTTP request per call through a fresh libcurl handle and sorts the result into
 * answered, not sent or no answer. libcurl hands the body and the progress ticks to two callbacks,
 * which share a Transfer on send's stack. The split between not sent and no answer tells a caller
 * whether the request may have reached the server.
 */
#include "CurlTransport.h"

#include "SubmitterSettings.h"

#include <QUrl>
#include <curl/curl.h>

namespace submitter {

namespace {

// Lives for one request; both callbacks get it back as their user pointer.
struct Transfer {
    QByteArray body;
    bool overLimit = false;
    const std::function<void()>* keepAlive = nullptr;
};

// libcurl calls this for each piece of the body. Returning less than the piece's size makes the
// transfer fail with a write error, and overLimit lets send() report the real reason. A body of
// exactly MaxAnswerBytes still passes.
size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + static_cast<qint64>(n) > MaxAnswerBytes) {
        t->overLimit = true;
        return 0;
    }
    t->body.append(data, static_cast<qsizetype>(n));
    return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    // Both the pointer and the function it points to may be empty. Returning 0 afterwards lets the
    // transfer go on; with this callback a nonzero value other than libcurl's continue code would
    // abort it.
    if (t->keepAlive && *t->keepAlive)
        (*t->keepAlive)();
    return 0;
}

// Errors that come before any byte of the request can have left this computer.
bool beforeSending(CURLcode code)
{
    // A code missing from this list counts as possibly sent, so a doubtful failure is not reported
    // as one where nothing left.
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_LOGIN_DENIED:
        return true;
    default:
        return false;
    }
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

} // namespace

CurlTransport::CurlTransport(CurlOptions options) : options_(std::move(options))
{
    // The first transport sets libcurl up and later ones share it; the clean-up runs at program
    // exit, not when a transport goes.
    static CurlGlobal global;
}

CurlTransport::~CurlTransport() = default;

HttpResponse CurlTransport::send(const HttpRequest& request)
{
    HttpResponse response;
    // An empty text means the address is accepted. The check comes first so that a refused address
    // costs no handle.
    const QString refused = CheckAddress(request.url, QStringLiteral("The address"));
    if (!refused.isEmpty()) {
        response.error = refused;
        return response;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = QStringLiteral("The network library could not start.");
        return response;
    }
    Transfer transfer;
    transfer.keepAlive = &options_.keepAlive;
    // Zeroed so that the later test of its first character can tell whether libcurl wrote a
    // message.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    const QByteArray proxy = options_.proxy.toUtf8();
    const QByteArray proxyUser = options_.proxyUser.toUtf8();
    const QByteArray proxyPassword = options_.proxyPassword.toUtf8();
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    // An empty Expect keeps curl from waiting for "100 Continue" before it sends the body.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    // A redirect comes back as an ordinary answer with its target in redirectUrl, which the
    // loopback sign-in reads to get its callback.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate's name match the host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // HTTP/2 is tried over TLS; a plain http address stays on HTTP/1.1.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options_.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(options_.requestTimeoutSeconds));
    // Keeps libcurl from installing signal handlers, which would affect the whole process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An explicit empty proxy also keeps the environment's proxy variables out.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
    if (!options_.proxy.isEmpty() && !options_.proxyUser.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer and does not copy the body, so the request has to stay
        // unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        // The size is given because libcurl would otherwise measure the body up to its first zero
        // byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress is off by default, and without this line the callback that runs keepAlive is not
    // called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(curl);
    long requestSize = 0;
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestSize);
    // This means that the exchange completed, not that the server agreed: a 404 or 500 is Answered
    // as well, and its status is left for the caller to judge.
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        // The text belongs to the handle, so it is copied into the response before the handle is
        // cleaned up.
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        response.outcome = HttpResponse::Outcome::Answered;
        response.status = static_cast<int>(status);
        response.body = transfer.body;
        if (location)
            response.redirectUrl = QString::fromUtf8(location);
    } else {
        // A timeout can strike before or after sending, so the size of the request decides: with 0
        // bytes issued it is NotSent, with 400 bytes issued it is NoAnswer, since the server may
        // have acted on it.
        const bool notSent = requestSize == 0 && (beforeSending(code) || code == CURLE_OPERATION_TIMEDOUT);
        response.outcome = notSent ? HttpResponse::Outcome::NotSent : HttpResponse::Outcome::NoAnswer;
        if (transfer.overLimit)
            response.error = QStringLiteral("The answer was larger than 8 MB.");
        else
            response.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    }
    // The header list is freed after the transfer because libcurl uses it in place.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

} // namespace submitter
