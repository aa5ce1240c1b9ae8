/*
 * Builds and checks the small pieces of SQL text from which conditions are put together; nothing
 * here runs a statement.
 */
#include "shell/SqlText.h"

#include "platform/db/Dialect.h"

#include <QRegularExpression>

namespace shell {

// O'Brien becomes 'O''Brien', with the outer quotes included.
QString QuoteSqlText(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString TextComparison(const db::Connection& conn, const QString& term, const QString& op, const QString& literal)
{
    if (op.compare(QLatin1String("Like"), Qt::CaseInsensitive) == 0)
        return db::upperText(conn, term) + QStringLiteral(" Like ") + db::upperText(conn, literal);
    return term + QLatin1Char(' ') + op + QLatin1Char(' ') + literal;
}

QString SqlNumberLiteral(const QString& text)
{
    // Takes "5." and "-.5" but refuses "1e3", "1,000" and a lone sign.
    static const QRegularExpression number(QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString t = text.trimmed();
    return number.match(t).hasMatch() ? t : QString();
}

bool HasControlCharacter(const QString& text)
{
    // The category covers the codes below 32, DEL and the range 0x80 to 0x9F.
    for (const QChar ch : text)
        if (ch.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace shell
