#pragma once
// The Submit request's body and what the authority's answer means for each document of a batch.
#include "Transport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace submitter {

// A stored document of a batch: its id ("IR8A", "IR8S", "A8A", "A8B") and its text as stored, each
// line ending in the four characters backslash, r, backslash, n.
struct BatchDocument {
    qint64 recordId = 0;
    QString documentId;
    QString text;
};

// The stored text with every four-character "\r\n" made a real CR LF again.
QString DocumentLines(const QString& storedText);

// The Submit body: inputType "text", bypass true, validateOnly false and the four inputs, each the
// batch's document of that form ("" when the batch has none).
QByteArray SubmitBody(const std::vector<BatchDocument>& documents);

// The answer's key of a document id: "ir8a", "ir8s", "a8a", "a8b".
QString FormKey(const QString& documentId);

struct DocumentVerdict {
    bool accepted = false;
    QString statusCode;  // IRAS_STATUSCODE: "200", "400", "401", "403" or "UNKNOWN"
    QString message;     // IRAS_MESSAGE
};

struct BatchVerdict {
    enum class Kind {
        Answered,  // every document has its verdict; the run goes on
        Refused,   // 401 or 403: the documents keep "U" with the code; the run stops
        Unknown,   // sent but no usable answer: "UNKNOWN"; the run stops
        NotSent,   // nothing left this computer: the documents are untouched; the run stops
    };
    Kind kind = Kind::NotSent;
    std::vector<DocumentVerdict> documents;  // in the order of the batch's documents
    QString reason;                          // for Refused, Unknown and NotSent
};

inline const QString UnknownMessage = QStringLiteral(
    "No complete answer from IRAS; the batch may have been received. Check with IRAS before generating it again.");

BatchVerdict JudgeSubmitAnswer(const HttpResponse& response, const std::vector<BatchDocument>& documents);

} // namespace submitter
