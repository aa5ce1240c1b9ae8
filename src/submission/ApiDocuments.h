#pragma once
// The documents of an API submission: each batch file stored as an IRASAPI row (its text with every
// line followed by the four characters \r\n) with one IRASAPI_DTL row per employee the file holds,
// the Appendix 8B chunk documents, the counts of a Generate and the removal of its documents.
#include "common/RunResult.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

// What every document of one Generate shares.
struct ApiDocumentRun {
    QString SubmissionId;  // the Generate's time "yyMMddHHmmss"
    QString BatchInd;      // "O" or "A"
    QString Kind;          // "C" or "L"
    int Revision = 1;
};

// "IR8A", "IR8S", "A8A" and "A8B": also the flag columns of IRASAPI_TEMP.
const QStringList& ApiDocumentIds();

// The file's lines, each followed by the four characters backslash, r, backslash, n. False with
// *error (the error's text, a line break, " FileName : " and the name) when it cannot be read.
bool ReadDocumentText(const QString& file, QString& text, QString* error);

// A failed store says whether it was refused (an unreadable or empty file, no employee flagged), a
// message the console follows with the document it failed to save, or the database failed (a session
// lost on a server), whose words alone are that failure's one box.
struct [[nodiscard]] ApiStoreResult : RunResult {
    bool Refused = false;
};

// Stores the batch's file as the document `documentId`: the IRASAPI row with TOTAL the employees
// flagged for it in the batch's plan, and their detail rows with the IR8AR values of the run's kind,
// in one transaction. Nothing is stored for an unreadable or empty file or when no employee is
// flagged; the message says which.
ApiStoreResult StoreBatchDocument(db::Connection& conn, const shell::WorkingContext& context, const ApiDocumentRun& run,
                                  int batchNo, const QString& file, const QString& documentId);
// A chunk batch: the A8B document of one Appendix 8B chunk file, TOTAL 0, with one detail row
// "XXXXXX@".
ApiStoreResult StoreChunkDocument(db::Connection& conn, const shell::WorkingContext& context, const ApiDocumentRun& run,
                                  int batchNo, const QString& file);
// Removes the user's documents of the Generate, still unsubmitted, with their detail rows.
bool RemoveGeneratedDocuments(db::Connection& conn, const shell::WorkingContext& context, const QString& submissionId,
                              QString* error);

struct ApiDocumentCounts {
    int IR8A = 0;
    int IR8S = 0;
    int A8A = 0;
    int A8B = 0;
    int Total() const { return IR8A + IR8S + A8A + A8B; }
};
// The employees of the user's unsubmitted documents of the year, batch letter and kind, per document id.
bool CountGeneratedDocuments(db::Connection& conn, const shell::WorkingContext& context, const ApiDocumentRun& run,
                             ApiDocumentCounts& counts, QString* error);
