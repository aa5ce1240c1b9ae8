/*
 * Turns a map of columns into one INSERT or UPDATE with bound values, the row identity in the map
 * deciding which.
 */
#include "setup/TableRow.h"

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

namespace setup {

bool WriteTableRow(db::Connection& conn, const QString& table, const QVariantMap& row, QString* error, QVariant* rowid)
{
    db::Query q(conn);
    QStringList names;
    QStringList marks;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key() == QLatin1String(RowIdKey))
            continue;
        // Numbered by the marks so far, so skipping the identity key leaves no gap: three columns
        // give :P0, :P1 and :P2, each at its name's index.
        const QString mark = QStringLiteral(":P%1").arg(marks.size());
        names << '"' + it.key() + '"';
        marks << mark;
        q.bind(mark, it.value());
    }
    const QVariant id = row.value(QString::fromLatin1(RowIdKey));
    const bool stored = id.isValid() && !id.isNull();
    if (stored) {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << names[i] + QStringLiteral(" = ") + marks[i];
        q.setSql(QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3 = :KOVRA_RID").arg(table, sets.join(QStringLiteral(", ")), db::rowId(conn)));
        q.bind(QStringLiteral("KOVRA_RID"), id);
    } else {
        q.setSql(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, names.join(','), marks.join(',')));
    }
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    // An update hands back the identity it was given, since last-insert identity only has meaning
    // after an insert.
    if (rowid)
        *rowid = stored ? id : q.lastInsertId();
    return true;
}

} // namespace setup
