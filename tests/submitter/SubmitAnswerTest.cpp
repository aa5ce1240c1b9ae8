// The Submit body and what each kind of answer means for the documents of a batch.
#include "submitter/SubmitAnswer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using submitter::BatchDocument;
using submitter::BatchVerdict;
using submitter::HttpResponse;

// The doubled backslashes leave literal backslash-r and backslash-n characters in each text, not
// real line ends. The batch has no A8B document, and its order (IR8A, IR8S, A8A) is the order of
// the codes and of the indexes 0 to 2 in the tests below.
std::vector<BatchDocument> batch()
{
    return {{1, "IR8A", "0HEAD\\r\\n1REC\\r\\n"}, {2, "IR8S", "0S\\r\\n"}, {3, "A8A", "0A\\r\\n"}};
}

// The body must carry real line ends: the six characters of the IR8S text, two of content and four
// of escapes, come back as four, the content followed by CR and LF.
TEST(SubmitBody, SendsEachFormAsCrLfLinesAndEmptyForTheMissingOnes)
{
    const QJsonObject body = QJsonDocument::fromJson(submitter::SubmitBody(batch())).object();
    EXPECT_EQ(body.value("inputType").toString(), "text");
    // Each default given to toBool is the opposite of the expected value, so a member that is
    // absent or not a boolean fails the check instead of passing by accident.
    EXPECT_EQ(body.value("bypass").toBool(false), true);
    EXPECT_EQ(body.value("validateOnly").toBool(true), false);
    EXPECT_EQ(body.value("ir8aInput").toString(), "0HEAD\r\n1REC\r\n");
    EXPECT_EQ(body.value("ir8sInput").toString(), "0S\r\n");
    EXPECT_EQ(body.value("a8aInput").toString(), "0A\r\n");
    // An absent member would also read as an empty string, so the presence of the key is checked
    // separately from its value.
    EXPECT_TRUE(body.contains("a8bInput"));
    EXPECT_EQ(body.value("a8bInput").toString(), "");
}

HttpResponse answered(int status, const QByteArray& body)
{
    HttpResponse r;
    r.outcome = HttpResponse::Outcome::Answered;
    r.status = status;
    r.body = body;
    return r;
}

// The verdict rests on both the HTTP status and the statusCode in the body: a 200 whose body says
// 400 rejects the documents, while a 200 whose body says 500, or has no statusCode, leaves their
// fate unknown.
TEST(JudgeSubmitAnswer, ReadsEachKindOfAnswer)
{
    // A fragment without its outer braces, to be joined after a statusCode. The ir8s part has no
    // errors member and a8a is absent, yet both documents still count as accepted with 200.
    const QByteArray formOk = R"("ir8a":{"output":{"n":1},"errors":[]},"ir8s":{"output":{"n":2}})";
    const struct {
        const char* label;
        HttpResponse response;
        BatchVerdict::Kind kind;
        // The codes joined by commas in batch order. Three documents with empty codes therefore
        // give two commas, as in the case that was not sent.
        const char* codes;  // per document
        // Covers the first document alone, which is why the case with A8A errors expects true here
        // although its third code is 400.
        bool acceptedFirst;
    } cases[] = {
        {"200 as a number", answered(200, "{\"statusCode\":200," + formOk + "}"), BatchVerdict::Kind::Answered, "200,200,200", true},
        {"200 as text", answered(200, "{\"statusCode\":\"200\"}"), BatchVerdict::Kind::Answered, "200,200,200", true},
        {"A8A errors", answered(200, R"({"statusCode":200,"a8a":{"errors":["bad"]}})"), BatchVerdict::Kind::Answered, "200,200,400", true},
        {"400 in the body", answered(200, R"({"statusCode":400,"message":"no"})"), BatchVerdict::Kind::Answered, "400,400,400", false},
        {"HTTP 400", answered(400, R"({"message":"no"})"), BatchVerdict::Kind::Answered, "400,400,400", false},
        {"HTTP 400 not JSON", answered(400, "oops"), BatchVerdict::Kind::Answered, "400,400,400", false},
        {"401", answered(401, "{}"), BatchVerdict::Kind::Refused, "401,401,401", false},
        {"403", answered(403, ""), BatchVerdict::Kind::Refused, "403,403,403", false},
        {"500", answered(500, R"({"statusCode":500})"), BatchVerdict::Kind::Unknown, "UNKNOWN,UNKNOWN,UNKNOWN", false},
        {"302", answered(302, ""), BatchVerdict::Kind::Unknown, "UNKNOWN,UNKNOWN,UNKNOWN", false},
        {"statusCode 500 in a 200", answered(200, R"({"statusCode":500})"), BatchVerdict::Kind::Unknown, "UNKNOWN,UNKNOWN,UNKNOWN", false},
        {"no statusCode", answered(200, R"({"message":"hi"})"), BatchVerdict::Kind::Unknown, "UNKNOWN,UNKNOWN,UNKNOWN", false},
        {"not JSON", answered(200, "<html>"), BatchVerdict::Kind::Unknown, "UNKNOWN,UNKNOWN,UNKNOWN", false},
        {"no answer", HttpResponse{HttpResponse::Outcome::NoAnswer, 0, {}, {}, "timeout"}, BatchVerdict::Kind::Unknown, "UNKNOWN,UNKNOWN,UNKNOWN", false},
        {"not sent", HttpResponse{HttpResponse::Outcome::NotSent, 0, {}, {}, "refused"}, BatchVerdict::Kind::NotSent, ",,", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const BatchVerdict v = submitter::JudgeSubmitAnswer(c.response, batch());
        EXPECT_EQ(v.kind, c.kind);
        // Every kind of answer, even none, must give one entry per document. The check is fatal
        // because the first entry is read below.
        ASSERT_EQ(v.documents.size(), 3u);
        QStringList codes;
        for (const auto& d : v.documents)
            codes << d.statusCode;
        EXPECT_EQ(codes.join(','), QLatin1String(c.codes));
        EXPECT_EQ(v.documents[0].accepted, c.acceptedFirst);
        if (v.kind == BatchVerdict::Kind::Unknown) {
            EXPECT_EQ(v.documents[0].message, submitter::UnknownMessage);
        }
    }
}

TEST(JudgeSubmitAnswer, KeepsTheOutputAndTheErrorsOfEachForm)
{
    // The output is kept as compact JSON, so the spaces after the colons and the comma disappear.
    // An error object becomes its field, a colon and its message, a plain string stays as it is,
    // and a newline joins the two.
    const BatchVerdict ok = submitter::JudgeSubmitAnswer(
        answered(200, R"({"statusCode":200,"ir8a":{"output":{"ack": "A-1", "n": 2},"errors":[]},)"
                      R"("a8a":{"output":{},"errors":[{"field":"payerIdNo","message":"Invalid id"},"Totals differ"]}})"),
        batch());
    EXPECT_EQ(ok.documents[0].message, R"({"ack":"A-1","n":2})");
    // The answer says nothing about IR8S, which under a 200 means accepted with an empty message.
    EXPECT_TRUE(ok.documents[1].accepted);
    EXPECT_EQ(ok.documents[1].message, "");
    EXPECT_FALSE(ok.documents[2].accepted);
    EXPECT_EQ(ok.documents[2].message, "payerIdNo: Invalid id\nTotals differ");

    // A form's own errors take precedence over the message of the whole answer, which is used for
    // IR8A because that form has no part here.
    const BatchVerdict rejected = submitter::JudgeSubmitAnswer(
        answered(400, R"({"statusCode":400,"message":"Envelope says no","ir8s":{"errors":["IR8S line 2 wrong"]}})"), batch());
    EXPECT_EQ(rejected.documents[0].message, "Envelope says no");
    EXPECT_EQ(rejected.documents[1].message, "IR8S line 2 wrong");
}

} // namespace
