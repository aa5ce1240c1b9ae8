#include "shell/SearchDialog.h"

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

namespace shell {

bool IsSearchableColumnName(const QString& column)
{
    // A plain or double-quoted identifier, optionally qualified by its table.
    static const QRegularExpression identifier(QStringLiteral(
        "^([A-Za-z_][A-Za-z0-9_]*\\.)?([A-Za-z_][A-Za-z0-9_]*|\"[A-Za-z_][A-Za-z0-9_ ]*\")$"));
    return identifier.match(column).hasMatch();
}

bool SetSearchStatement(db::Query& query, const QString& baseSql, const QString& column, const QStringList& allowed,
                        const QString& text)
{
    if (!allowed.contains(column) || !IsSearchableColumnName(column))
        return false;
    query.setSql(baseSql);
    // Empty texts are stored as NULL; an empty search must still list those rows.
    query.addLine(QStringLiteral("WHERE ") + db::upperText(query.connection(), QStringLiteral("COALESCE(") + column + QStringLiteral(", '')"))
                  + QStringLiteral(" LIKE :SEARCHTEXT "));
    query.addLine(QStringLiteral("ORDER BY ") + column);
    query.clearBinds();
    query.bind(QStringLiteral("SEARCHTEXT"), QLatin1Char('%') + text.toUpper() + QLatin1Char('%'));
    return true;
}

} // namespace shell
