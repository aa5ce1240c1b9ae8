/*
 * Builds the JSON body of a Submit and turns the answer into one verdict per document, in the
 * order of the documents given. FormKey ties the two halves together: the key that sorts a
 * document's text into the body also finds its section in the answer. JudgeSubmitAnswer goes from
 * the transport's outcome to the HTTP status and then to the JSON, and calls the result unknown
 * wherever the documents may have been taken without a clear answer. Nothing here keeps state or
 * touches the database.
 */
#include "SubmitAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace submitter {

// The stored text may spell a line break as the four characters \r\n; these become a real carriage
// return and line feed.
QString DocumentLines(const QString& storedText)
{
    QString text = storedText;
    text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
    return text;
}

// " IR8A " becomes "ir8a", the spelling of the keys in both the request and the answer.
QString FormKey(const QString& documentId) { return documentId.trimmed().toLower(); }

// All four inputs are present, with empty text for a form the batch lacks. Several documents of
// one form are joined in batch order with nothing put between them.
QByteArray SubmitBody(const std::vector<BatchDocument>& documents)
{
    QJsonObject body;
    body.insert(QStringLiteral("inputType"), QStringLiteral("text"));
    body.insert(QStringLiteral("bypass"), true);
    body.insert(QStringLiteral("validateOnly"), false);
    for (const char* form : {"ir8a", "ir8s", "a8a", "a8b"}) {
        QString text;
        for (const BatchDocument& d : documents)
            if (FormKey(d.documentId) == QLatin1String(form))
                text += DocumentLines(d.text);
        body.insert(QLatin1String(form) + QStringLiteral("Input"), text);
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

namespace {

// One line per error: a text as it is, an object's "message" (after its "field" when it has one),
// anything else as compact JSON.
QStringList errorLines(const QJsonValue& errors)
{
    // A value that is missing or not an array gives no lines, which the callers take as no errors.
    QStringList lines;
    for (const QJsonValue& e : errors.toArray()) {
        if (e.isString()) {
            lines << e.toString();
        } else if (e.isObject() && e.toObject().value(QStringLiteral("message")).isString()) {
            const QJsonObject o = e.toObject();
            const QString field = o.value(QStringLiteral("field")).toString();
            lines << (field.isEmpty() ? QString() : field + QStringLiteral(": ")) + o.value(QStringLiteral("message")).toString();
        } else if (e.isObject()) {
            lines << QString::fromUtf8(QJsonDocument(e.toObject()).toJson(QJsonDocument::Compact));
        } else {
            lines << e.toVariant().toString();
        }
    }
    return lines;
}

// The text stored as an accepted document's message; a missing or null output gives empty text.
QString compact(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return {};
    return value.toVariant().toString();
}

// The same verdict for each document, none accepted. Code and message are stored with the
// documents, while the reason tells why the run stopped.
BatchVerdict every(BatchVerdict::Kind kind, const std::vector<BatchDocument>& documents, const QString& code,
                   const QString& message, const QString& reason)
{
    BatchVerdict v;
    v.kind = kind;
    v.reason = reason;
    for (size_t i = 0; i < documents.size(); ++i)
        v.documents.push_back({false, code, message});
    return v;
}

// The code "UNKNOWN" is what later keeps loadBatches from sending these documents again.
BatchVerdict unknown(const std::vector<BatchDocument>& documents, const QString& reason)
{
    return every(BatchVerdict::Kind::Unknown, documents, QStringLiteral("UNKNOWN"), UnknownMessage, reason);
}

// "statusCode" as a number or a text; 0 when it is neither.
int statusCodeOf(const QJsonObject& envelope)
{
    const QJsonValue v = envelope.value(QStringLiteral("statusCode"));
    // toInt gives 0 for a number that is not whole, and 0 ends as an unknown answer.
    if (v.isDouble())
        return v.toInt();
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

// Rejects the whole batch, including documents without errors of their own, which get the general
// message. With the message "Invalid" and errors only under ir8a, the a8a document is stored with
// "Invalid".
BatchVerdict rejected(const QJsonObject& envelope, const std::vector<BatchDocument>& documents)
{
    QString message = envelope.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = QStringLiteral("Rejected by IRAS without a message.");
    BatchVerdict v;
    v.kind = BatchVerdict::Kind::Answered;
    for (const BatchDocument& d : documents) {
        const QStringList lines = errorLines(envelope.value(FormKey(d.documentId)).toObject().value(QStringLiteral("errors")));
        v.documents.push_back({false, QStringLiteral("400"), lines.isEmpty() ? message : lines.join('\n')});
    }
    return v;
}

} // namespace

BatchVerdict JudgeSubmitAnswer(const HttpResponse& response, const std::vector<BatchDocument>& documents)
{
    using Kind = BatchVerdict::Kind;
    // NotSent leaves the documents free for another run. NoAnswer does not, as the request may
    // have arrived.
    if (response.outcome == HttpResponse::Outcome::NotSent)
        return every(Kind::NotSent, documents, {}, {}, QStringLiteral("not sent: ") + response.error);
    if (response.outcome == HttpResponse::Outcome::NoAnswer)
        return unknown(documents, response.error);
    if (response.status == 401 || response.status == 403) {
        const QString code = QString::number(response.status);
        return every(Kind::Refused, documents, code,
                     QStringLiteral("IRAS refused the request (HTTP %1).").arg(code),
                     QStringLiteral("IRAS refused the request (HTTP %1).").arg(code));
    }
    // A status such as 500 does not tell whether the documents were taken, so it counts as unknown
    // and not as rejected.
    if (response.status != 200 && response.status != 400)
        return unknown(documents, QStringLiteral("IRAS answered HTTP %1.").arg(response.status));

    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(response.body, &parseError);
    const QJsonObject envelope = json.object();
    // HTTP 400 is a rejection even when its body cannot be read; an unreadable body with HTTP 200
    // proves nothing and is unknown.
    if (response.status == 400) {
        if (parseError.error != QJsonParseError::NoError || !json.isObject())
            return every(Kind::Answered, documents, QStringLiteral("400"),
                         QStringLiteral("Rejected by IRAS (HTTP 400)."), {});
        return rejected(envelope, documents);
    }
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        return unknown(documents, QStringLiteral("The answer was not the expected JSON."));
    // The envelope's own code can overrule the HTTP status: HTTP 200 with statusCode 400 is a
    // rejection.
    const int status = statusCodeOf(envelope);
    if (status == 400)
        return rejected(envelope, documents);
    if (status != 200)
        return unknown(documents, QStringLiteral("The answer's statusCode was not 200 or 400."));

    // Even in a successful answer a form can list errors, and then only its documents are
    // rejected. Documents of the same form read the same section and so share one result.
    BatchVerdict v;
    v.kind = Kind::Answered;
    for (const BatchDocument& d : documents) {
        const QJsonObject form = envelope.value(FormKey(d.documentId)).toObject();
        const QStringList lines = errorLines(form.value(QStringLiteral("errors")));
        if (!lines.isEmpty())
            v.documents.push_back({false, QStringLiteral("400"), lines.join('\n')});
        else
            v.documents.push_back({true, QStringLiteral("200"), compact(form.value(QStringLiteral("output")))});
    }
    return v;
}

} // namespace submitter
