#pragma once
// The transport on libcurl: https only (http only to a loopback host), certificates checked,
// TLS 1.2 or later, HTTP/2 when the server offers it, no redirects, a connect and a whole-request
// timeout, the given proxy or none (environment proxies ignored). While a request runs, `keepAlive`
// is called from libcurl's progress callback so that the windows keep painting on this thread.
#include "Transport.h"

#include <functional>

namespace submitter {

struct CurlOptions {
    int connectTimeoutSeconds = 15;
    int requestTimeoutSeconds = 120;
    QString proxy;  // empty: no proxy
    QString proxyUser;
    QString proxyPassword;
    std::function<void()> keepAlive;
};

class CurlTransport : public Transport {
public:
    explicit CurlTransport(CurlOptions options);
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpResponse send(const HttpRequest& request) override;

private:
    CurlOptions options_;
};

} // namespace submitter
