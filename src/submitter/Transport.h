#pragma once
// One HTTP exchange with the authority, behind an interface so that the run does not depend on how
// the bytes travel. What matters to the run is whether the request may have reached the other side.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace submitter {

struct HttpRequest {
    QByteArray method;  // "GET" or "POST"
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct HttpResponse {
    enum class Outcome {
        NotSent,   // refused, unknown name, TLS failure, connect timeout: the other side has nothing
        NoAnswer,  // sent, then a timeout, a lost connection or a body over the limit
        Answered,  // a complete answer with its status
    };
    Outcome outcome = Outcome::NotSent;
    int status = 0;
    QByteArray body;
    QString redirectUrl;  // the Location of a 3xx answer (redirects are never followed)
    QString error;        // why, for NotSent and NoAnswer; never holds request headers or bodies
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual HttpResponse send(const HttpRequest& request) = 0;
};

// Answers over 8 MB are not taken.
inline constexpr qint64 MaxAnswerBytes = 8 * 1024 * 1024;

} // namespace submitter
