/*
 * Turns generated batch files into database documents: one IRASAPI row with the file's text, and
 * IRASAPI_DTL rows that tie employees to it. Both store methods read and check the file first,
 * then insert the document, take its new RECORDID and insert the details under it, all before a
 * single commit. StoreBatchDocument depends on the plan in IRASAPI_TEMP being written beforehand,
 * since both its total and its employees come from there. Documents start with status 'U', and
 * counting and removal touch that status alone, so submitted documents stay out of their reach.
 */
#include "ApiDocuments.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/WorkingContext.h"

#include <QFile>
#include <QTextStream>

namespace {

// The IR8AR columns each detail row copies by name.
const char* const CopiedColumns[] = {
    "BONUS",         "GROSSWAGE", "ENTERAMT",  "TRANSAMT",        "OTHERAMT", "FUNDAMT",   "ISSINDA",  "ISCDAC",
    "ISMOSQ",        "ISEUCF",    "ISCOMC",    "NSPAMT",          "GRATUITYAMT", "RETIREAMT", "PENSIONAMT",
    "COMMISSIONAMT", "TOTAL",     "VALUEINKIND", "PAIDCPF",       "DIRECTORFEE", "VARIANCE", "CPFEE",    "FOOD",
    "PAYMENT_IN_LIEU", "LEAVEPAY", "VOLEMPEE", "VOLEMPER",        "PROFIT",   "PROFIT_BEFORE_2003", "PROFIT_AFTER_2003",
    "BATCH_IND",     "MOSQ",      "GRATUITY1", "GRATUITY2",       "GRATUITY3", "GRATUITY4", "GRATUITY5", "OTHER_FUND",
    "LIPD",          "REVISION"};

// Pads to four digits, so 7 becomes "0007" and text order agrees with number order up to 9999. A
// longer number is not cut: 12345 stays "12345".
QString Batch(int batchNo)
{
    return QStringLiteral("%1").arg(batchNo, 4, 10, QLatin1Char('0'));
}

// Has no transaction of its own: the caller must have one open, or a document could remain without
// its detail rows. On failure recordId is left as it was and the caller must not use it.
bool InsertDocument(db::Connection& conn, const shell::WorkingContext& context, const ApiDocumentRun& run, int batchNo,
                    const QString& documentId, const QString& text, int total, qint64& recordId, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("INSERT INTO IRASAPI (COMPANY_CODE, YEAR, SUBMISSIONID, BATCH, DOCUMENT_IND, DOCUMENTID, "
                            "REVISION, DOCUMENTDATA, SUB_STATUS, USERID, IR8ATYPE, TOTAL) VALUES (:COMPANY_CODE, :YEAR, "
                            ":SUBMISSIONID, :BATCH, :DOCUMENT_IND, :DOCUMENTID, :REVISION, :DOCUMENTDATA, 'U', :USERID, "
                            ":IR8ATYPE, :TOTAL)"));
    q.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    q.bind(QStringLiteral("SUBMISSIONID"), run.SubmissionId);
    q.bind(QStringLiteral("BATCH"), Batch(batchNo));
    q.bind(QStringLiteral("DOCUMENT_IND"), run.BatchInd);
    q.bind(QStringLiteral("DOCUMENTID"), documentId);
    q.bind(QStringLiteral("REVISION"), run.Revision);
    q.bind(QStringLiteral("DOCUMENTDATA"), text);
    q.bind(QStringLiteral("USERID"), context.UserId);
    q.bind(QStringLiteral("IR8ATYPE"), run.Kind);
    q.bind(QStringLiteral("TOTAL"), total);
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // The generated key links the detail rows to this document, so it has to be fetched before the
    // details can be inserted.
    recordId = q.lastInsertId().toLongLong();
    return true;
}

// Failure yields a plain RunResult, so the cast assigns just the base part of the larger result.
// Refused is set afterwards and tells the caller that the input, not the database, was the reason.
ApiStoreResult Refusal(const QString& message)
{
    ApiStoreResult refused;
    static_cast<RunResult&>(refused) = RunResult::Failure(message);
    refused.Refused = true;
    return refused;
}

// Leaves Refused at false, which is the only thing that separates this result from a refusal. A
// database error passed to Refusal instead would be reported as a problem with the document.
ApiStoreResult DatabaseFailure(const QString& error)
{
    ApiStoreResult failed;
    static_cast<RunResult&>(failed) = RunResult::Failure(error);
    return failed;
}

// The file's text for a document: unreadable and empty files are refused.
ApiStoreResult ReadStoredText(const QString& file, QString& text)
{
    QString error;
    if (!ReadDocumentText(file, text, &error))
        return Refusal(error);
    // Empty here means that not one line was read. A file holding a single blank line gives the
    // four characters \r\n and passes.
    if (text.isEmpty())
        return Refusal(QStringLiteral("Unable to write to Text file!"));
    return {};
}

} // namespace

// The ids are used in three ways: as DOCUMENTID values, as column names spliced into SQL and as
// placeholder names in the report insert. A new id therefore needs matching columns in
// IRASAPI_TEMP and IRASAPI_REPORT and a counter in ApiDocumentCounts.
const QStringList& ApiDocumentIds()
{
    static const QStringList ids{QStringLiteral("IR8A"), QStringLiteral("IR8S"), QStringLiteral("A8A"), QStringLiteral("A8B")};
    return ids;
}

bool ReadDocumentText(const QString& file, QString& text, QString* error)
{
    text.clear();
    QFile f(file);
    // Text mode drops the carriage return of a Windows line end, so files with either kind of line
    // end give the same stored text.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = f.errorString() + QStringLiteral("\n FileName : ") + file;
        return false;
    }
    QTextStream in(&f);
    // Has to be set before the first read. Latin-1 maps each byte to one character, so no byte is
    // rejected or replaced, whereas the default UTF-8 would garble single bytes above 127.
    in.setEncoding(QStringConverter::Latin1);
    QString line;
    // The double backslashes put visible characters into the text, not control characters. The
    // lines A and B become A\r\nB\r\n, ten characters in all, whether or not the file ends with a
    // line break.
    while (in.readLineInto(&line))
        text += line + QStringLiteral("\\r\\n");
    return true;
}

ApiStoreResult StoreBatchDocument(db::Connection& conn, const shell::WorkingContext& context, const ApiDocumentRun& run,
                                  int batchNo, const QString& file, const QString& documentId)
{
    // The id becomes part of the SQL text below, where a placeholder cannot stand for a column
    // name. This check is what limits it to the four known columns.
    if (!ApiDocumentIds().contains(documentId))
        return Refusal(QStringLiteral("Unknown document %1.").arg(documentId));
    QString text;
    if (ApiStoreResult read = ReadStoredText(file, text); !read.IsOk())
        return read;
    QString error;

    // The flag column is one of the four document ids, never a value from the data.
    const QString flagged = QStringLiteral("FROM IRASAPI_TEMP T WHERE T.BATCH_NO = :BATCH_NO AND T.USERID = :USERID AND T.") +
                            documentId + QStringLiteral(" = :FLAG AND T.BATCH_IND = :BATCH_IND ");
    // Counted before the transaction opens, so a batch with nobody flagged is refused with nothing
    // to undo. The same condition later selects the detail rows, and the two must stay alike for
    // TOTAL to match them.
    db::Query count(conn);
    count.setSql(QStringLiteral("SELECT COUNT(*) AS N ") + flagged);
    count.bind(QStringLiteral("BATCH_NO"), batchNo);
    count.bind(QStringLiteral("USERID"), context.UserId);
    count.bind(QStringLiteral("FLAG"), true);
    count.bind(QStringLiteral("BATCH_IND"), run.BatchInd);
    if (!count.open())
        return DatabaseFailure(count.lastError());
    const int total = count.asInt(QStringLiteral("N"));
    // The message ends with the query and its placeholders, so the plan rows can be looked up by
    // hand with the batch and user it names.
    if (total == 0)
        return Refusal(QStringLiteral("IRASAPI_TEMP Table returned zero record!. Batch : ") + QString::number(batchNo) +
                       QStringLiteral(" Document Type ") + documentId + QStringLiteral(" Document : ") + run.BatchInd +
                       QStringLiteral(" Userid : ") + context.UserId + QLatin1Char('\n') + QStringLiteral("SELECT * ") + flagged);

    db::Transaction transaction(conn);
    if (!transaction.isOpen())
        return DatabaseFailure(conn.lastError());
    qint64 recordId = 0;
    if (!InsertDocument(conn, context, run, batchNo, documentId, text, total, recordId, &error))
        return DatabaseFailure(error);
    // The two lists run in parallel: the entry at a position in sources fills the column at that
    // position in targets. An addition to one needs its partner at the same place in the other, or
    // later values land in the wrong columns.
    QStringList targets{QStringLiteral("RECORDID"), QStringLiteral("EMPCODE"), QStringLiteral("ID"), QStringLiteral("ACTIVE"),
                        QStringLiteral("TYPE"), QStringLiteral("USERID_IR8AR")};
    QStringList sources{QStringLiteral(":RECORDID"), QStringLiteral("T.EMPCODE"), QStringLiteral("T.NRIC"), QStringLiteral("'Y'"),
                        QStringLiteral("R.TYPE"), QStringLiteral("R.USERID")};
    for (const char* column : CopiedColumns) {
        targets << QString::fromLatin1(column);
        sources << QStringLiteral("R.") + QString::fromLatin1(column);
    }
    // The left join keeps a flagged employee who has no IR8AR row of this kind. That detail row
    // still gets EMPCODE, ID and ACTIVE, while the columns taken from IR8AR are null. The user and
    // kind conditions sit in the join and not in WHERE, where they would drop such employees.
    db::Query details(conn);
    details.setSql(QStringLiteral("INSERT INTO IRASAPI_DTL (") + targets.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                   sources.join(QStringLiteral(", ")) +
                   QStringLiteral(" FROM IRASAPI_TEMP T LEFT JOIN IR8AR R ON R.EMPCODE = T.EMPCODE AND R.USERID = :USERID AND "
                                  "R.TYPE = :KIND WHERE T.BATCH_NO = :BATCH_NO AND T.USERID = :USERID AND T.") +
                   documentId + QStringLiteral(" = :FLAG AND T.BATCH_IND = :BATCH_IND ORDER BY T.EMPCODE"));
    details.bind(QStringLiteral("RECORDID"), recordId);
    details.bind(QStringLiteral("USERID"), context.UserId);
    details.bind(QStringLiteral("KIND"), run.Kind);
    details.bind(QStringLiteral("BATCH_NO"), batchNo);
    details.bind(QStringLiteral("FLAG"), true);
    details.bind(QStringLiteral("BATCH_IND"), run.BatchInd);
    if (!details.exec())
        return DatabaseFailure(details.lastError());
    if (!transaction.commit())
        return DatabaseFailure(conn.lastError());
    return {};
}

// Works without the plan: no employees are looked up, and the batch number only labels the
// document. Its total of 0 means that chunk documents add nothing to the employee counts.
ApiStoreResult StoreChunkDocument(db::Connection& conn, const shell::WorkingContext& context, const ApiDocumentRun& run,
                                  int batchNo, const QString& file)
{
    QString text;
    if (ApiStoreResult read = ReadStoredText(file, text); !read.IsOk())
        return read;
    QString error;
    db::Transaction transaction(conn);
    if (!transaction.isOpen())
        return DatabaseFailure(conn.lastError());
    qint64 recordId = 0;
    if (!InsertDocument(conn, context, run, batchNo, QStringLiteral("A8B"), text, 0, recordId, &error))
        return DatabaseFailure(error);
    db::Query detail(conn);
    // The placeholder employee gives the document a detail row, so queries that join the two
    // tables still find it. FillApiReportTable skips it as long as no employee has that code.
    detail.setSql(QStringLiteral("INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE) VALUES (:RECORDID, 'XXXXXX@')"));
    detail.bind(QStringLiteral("RECORDID"), recordId);
    if (!detail.exec())
        return DatabaseFailure(detail.lastError());
    if (!transaction.commit())
        return DatabaseFailure(conn.lastError());
    return {};
}

bool RemoveGeneratedDocuments(db::Connection& conn, const shell::WorkingContext& context, const QString& submissionId,
                              QString* error)
{
    // Used as a subquery in both deletes, so they agree on which documents go. The status
    // condition protects documents of the same submission that have already been sent.
    const QString documents = QStringLiteral("SELECT RECORDID FROM IRASAPI WHERE SUBMISSIONID = :SUBMISSIONID AND USERID = :USERID "
                                             "AND SUB_STATUS = 'U'");
    db::Transaction transaction(conn);
    // The order matters: the detail rows are found through their IRASAPI rows. Were those deleted
    // first, the subquery would come back empty and the details would be left behind.
    for (const QString& table : {QStringLiteral("IRASAPI_DTL"), QStringLiteral("IRASAPI")}) {
        db::Query q(conn);
        q.setSql(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE RECORDID IN (") + documents + QLatin1Char(')'));
        q.bind(QStringLiteral("SUBMISSIONID"), submissionId);
        q.bind(QStringLiteral("USERID"), context.UserId);
        if (!q.exec()) {
            if (error)
                *error = q.lastError();
            return false;
        }
    }
    if (transaction.commit())
        return true;
    if (error)
        *error = conn.lastError();
    return false;
}

bool CountGeneratedDocuments(db::Connection& conn, const shell::WorkingContext& context, const ApiDocumentRun& run,
                             ApiDocumentCounts& counts, QString* error)
{
    // Cleared before the query, so after a failure the caller sees zeros and not the counts of an
    // earlier call.
    counts = {};
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT DOCUMENTID, SUM(TOTAL) AS TOTAL FROM IRASAPI WHERE YEAR = :YEAR "));
    // A document without a company may hold an empty string or null, and SQL equality does not
    // match null, so both are tested.
    if (!context.SelectedCompany.isEmpty()) {
        q.addLine(QStringLiteral("AND COMPANY_CODE = :COMPANY_CODE "));
        q.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    } else {
        q.addLine(QStringLiteral("AND (COMPANY_CODE = '' OR COMPANY_CODE IS NULL) "));
    }
    // SUBMISSIONID is not among the conditions, so the sum covers whatever is still unsubmitted
    // for this year, letter and kind. Two IR8A batches of 200 and 150 employees give 350.
    q.addLine(QStringLiteral("AND DOCUMENT_IND = :DOCUMENT_IND AND SUB_STATUS = 'U' AND USERID = :USERID and IR8ATYPE=:IR8ATYPE "
                             "GROUP BY DOCUMENTID "));
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    q.bind(QStringLiteral("DOCUMENT_IND"), run.BatchInd);
    q.bind(QStringLiteral("USERID"), context.UserId);
    q.bind(QStringLiteral("IR8ATYPE"), run.Kind);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (bool row = !q.eof(); row; row = q.next()) {
        const QString id = q.asString(QStringLiteral("DOCUMENTID")).trimmed();
        const int total = q.asInt(QStringLiteral("TOTAL"));
        // Adding rather than assigning keeps the sum right when ids that differ only in padding
        // come back as separate groups. An unknown id is ignored.
        if (id == QLatin1String("IR8A"))
            counts.IR8A += total;
        else if (id == QLatin1String("IR8S"))
            counts.IR8S += total;
        else if (id == QLatin1String("A8A"))
            counts.A8A += total;
        else if (id == QLatin1String("A8B"))
            counts.A8B += total;
    }
    return true;
}
