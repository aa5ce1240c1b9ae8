#pragma once
// What a generation run leaves in the tables, as text: every column that holds a value of the
// user's IR8AR rows and of all IRDX8A rows, one line per row ("IR8AR|EMPCODE=E001|TYPE=C|..."), in
// key order, amounts with four decimals. Used to compare tables before and after a run and to write
// the golden file of the demo's runs.
#include "engine/Generation.h"
#include "engine/GenerationModules.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/WorkingContext.h"
#include "support/RecordingRunFeedback.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace generation_test {

// A value as the dump writes it: a floating value with four decimals, any other as its text.
inline QString DumpValue(const QVariant& value)
{
    return value.typeId() == QMetaType::Double ? QString::asprintf("%.4f", value.toDouble()) : value.toString();
}

// Read through the layer, so the dump of a company on a server is the dump of the same company in a
// file: the columns in the table's order, NULL left out.
inline QStringList DumpTableRows(db::Connection& conn, const QString& table, const QString& where,
                                 const QString& orderBy, const QVariantMap& binds = {})
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM ") + table + QLatin1Char(' ') + where + QStringLiteral(" ORDER BY ") + orderBy);
    q.bindAll(binds);
    QStringList lines;
    if (!q.open()) {
        ADD_FAILURE() << q.lastError().toStdString();
        return lines;
    }
    const QStringList names = q.fieldNames();
    for (q.first(); !q.eof(); q.next()) {
        QString line = table;
        for (int i = 0; i < names.size(); ++i) {
            const QVariant value = q.value(i);
            if (!value.isNull())
                line += QLatin1Char('|') + names[i] + QLatin1Char('=') + DumpValue(value);
        }
        lines << line;
    }
    return lines;
}

// The user's IR8AR rows and every IRDX8A row.
inline QStringList DumpGenerationRows(db::Connection& conn, const QString& userId)
{
    return DumpTableRows(conn, QStringLiteral("IR8AR"), QStringLiteral("WHERE USERID = :USERID"),
                         QStringLiteral("EMPCODE, TYPE"), {{"USERID", userId}}) +
           DumpTableRows(conn, QStringLiteral("IRDX8A"), QString(),
                         QStringLiteral("EMPCODE, YEAR, DOCUMENT, REVISION, REC_ID, REC_COUNT_ID, ") + db::insertionOrder(conn));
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

// The demo's runs of every batch letter for the context's user, each undone after it is written
// down: the text of the golden file "generation/demo-runs.txt".
inline QByteArray DescribeDemoRuns(db::Connection& conn, const shell::WorkingContext& context)
{
    const struct {
        const char* batch;
        int revision;
    } runs[] = {{"O", 1}, {"A", 1}, {"Z", 1}, {"", 0}};
    QStringList lines;
    for (const auto& r : runs) {
        db::Transaction scenario(conn);
        RecordingRunFeedback feedback;
        GenerationModules modules(conn, context, feedback);
        EXPECT_TRUE(modules.Created().IsOk()) << modules.Created().Message.toStdString();
        GenerationOptions options;
        options.Batch = QString::fromLatin1(r.batch);
        options.Revision = r.revision;
        const GenerationResult result = RunGeneration(modules, options, feedback);
        lines << QStringLiteral("# batch \"%1\" revision %2").arg(QLatin1String(r.batch)).arg(r.revision)
              << DescribeResult(result) << DumpGenerationRows(conn, context.UserId);
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

} // namespace generation_test
