#pragma once
// What a generation run leaves in the tables, as text: every column that holds a value of the
// user's IR8AR rows and of all IRDX8A rows, one line per row ("IR8AR|EMPCODE=E001|TYPE=C|..."), in
// key order, amounts with four decimals. Used to compare tables before and after a run and to write
// the golden file of the demo's runs.
#include "engine/Generation.h"
#include "support/SqlHelpers.h"

#include <QByteArray>

namespace generation_test {

inline QStringList DumpTableRows(db::Connection& conn, const QString& table, const QString& where,
                                 const QString& orderBy, const QVariantMap& binds = {})
{
    const QStringList columns = testing_support::column(
        conn, QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table));
    QStringList parts;
    for (const QString& c : columns) {
        const QString quoted = QLatin1Char('"') + c + QLatin1Char('"');
        parts << QStringLiteral("CASE typeof(%1) WHEN 'null' THEN '' WHEN 'real' THEN '|%2=' || printf('%.4f', %1) "
                                "ELSE '|%2=' || CAST(%1 AS TEXT) END")
                     .arg(quoted, c);
    }
    return testing_support::column(conn, QStringLiteral("SELECT '%1' || ").arg(table) +
                                             parts.join(QStringLiteral(" || ")) + QStringLiteral(" FROM ") + table +
                                             QStringLiteral(" ") + where + QStringLiteral(" ORDER BY ") + orderBy,
                                   binds);
}

// The user's IR8AR rows and every IRDX8A row.
inline QStringList DumpGenerationRows(db::Connection& conn, const QString& userId)
{
    return DumpTableRows(conn, QStringLiteral("IR8AR"), QStringLiteral("WHERE USERID = :USERID"),
                         QStringLiteral("EMPCODE, TYPE"), {{"USERID", userId}}) +
           DumpTableRows(conn, QStringLiteral("IRDX8A"), QString(),
                         QStringLiteral("EMPCODE, YEAR, DOCUMENT, REVISION, REC_ID, REC_COUNT_ID, rowid"));
}

// The result of a run as one line: status, counters and the message list.
inline QString DescribeResult(const GenerationResult& r)
{
    const char* status = r.IsOk() ? "Ok" : r.IsCancelled() ? "Cancelled" : "Error";
    QString line = QStringLiteral("RESULT|status=%1|original=%2|amendment=%3|adjustmentAsOriginal=%4|ir21=%5")
                       .arg(QLatin1String(status))
                       .arg(r.OriginalCount)
                       .arg(r.AmendmentCount)
                       .arg(r.AdjustmentAsOriginalCount)
                       .arg(r.IR21Count);
    if (!r.Message.isEmpty())
        line += QStringLiteral("|error=") + r.Message;
    for (const QString& message : r.Lines)
        line += QStringLiteral("\nMESSAGE|") + message;
    return line;
}

} // namespace generation_test
