/*
 * Brings table names and values to the one form the layer compares and stores, and holds the
 * process-wide password settings. The security-table check goes through the same name
 * normalisation, so each accepted spelling of a name matches. The providers and the rule live in
 * function-local statics: a setter replaces the whole object, and a reference got earlier sees the
 * new one.
 */
#include "platform/db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace db {

namespace {
PasswordProviders& providers()
{
    static PasswordProviders p;
    return p;
}

TablePasswordRule& passwordRule()
{
    static TablePasswordRule r;
    return r;
}
} // namespace

QString kindName(Kind kind) { return kind == Kind::Dictionary ? QStringLiteral("DICTIONARY") : QStringLiteral("FREE"); }

QString normaliseTableName(const QString& name)
{
    QString t = name.trimmed();
    // Quotes go before the suffix: "[Pass.adt]" becomes Pass.adt, then Pass, then PASS. The size
    // check keeps a lone quote from counting as a pair.
    if (t.size() >= 2 && ((t.front() == '"' && t.back() == '"') || (t.front() == '[' && t.back() == ']')
                          || (t.front() == '`' && t.back() == '`')))
        t = t.mid(1, t.size() - 2).trimmed();
    if (t.endsWith(QLatin1String(".adt"), Qt::CaseInsensitive))
        t.chop(4);
    return t.toUpper();
}

bool isSecurityTable(const QString& table)
{
    const QString t = normaliseTableName(table);
    return t == QLatin1String("PASS") || t == QLatin1String("PASSTBL");
}

QVariant toSqlValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isEmpty() ? QVariant() : value;
    case QMetaType::QDate:
        return QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime:
        return QVariant(value.toTime().toString(QStringLiteral("HH:mm:ss")));
    // Milliseconds and the time zone are not written.
    case QMetaType::QDateTime:
        return QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

QString inListPlaceholders(const QString& prefix, const QVariantList& values, QVariantMap& binds)
{
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        // Upper case because Query looks parameters up by upper-case name. Prefixes P and P1 would
        // clash: value 11 of the first and value 1 of the second are both P11.
        const QString name = QStringLiteral("%1%2").arg(prefix.toUpper()).arg(i + 1);
        names << QLatin1Char(':') + name;
        binds.insert(name, values[i]);
    }
    return names.join(QStringLiteral(", "));
}

void setPasswordProviders(PasswordProviders p) { providers() = std::move(p); }
const PasswordProviders& passwordProviders() { return providers(); }
void setTablePasswordRule(TablePasswordRule rule) { passwordRule() = std::move(rule); }
const TablePasswordRule& tablePasswordRule() { return passwordRule(); }

} // namespace db
