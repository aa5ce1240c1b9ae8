#pragma once
// Shared pieces of the database layer: the two company database kinds, table-name normalisation,
// the value conversion used when binding, and the expected table passwords.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>

namespace db {

// One per installation, as the INI's DICTIONARY says.
enum class Kind { Dictionary, FreeTables };

// "DICTIONARY" or "FREE", the value kept in _kovra_meta.
QString kindName(Kind kind);

// "PAYPARA1.adt", "paypara1", "[PAYPARA1]" and "PAYPARA1" all give "PAYPARA1".
QString normaliseTableName(const QString& name);

// PASS and PASSTBL: their free-table password is the security-table password.
bool isSecurityTable(const QString& table);

// The value as it is written to SQLite: empty text, a null date/time and an invalid QVariant become
// NULL; dates become "YYYY-MM-DD", times "HH:MM:SS", date-times "YYYY-MM-DD HH:MM:SS", bools 0/1.
QVariant toSqlValue(const QVariant& value);

// ":P1, :P2, :P3" for three values, and the matching name -> value pairs appended to `binds`, so an
// IN-list gets one placeholder per value. `prefix` keeps the names of several lists apart.
QString inListPlaceholders(const QString& prefix, const QVariantList& values, QVariantMap& binds);

// The expected passwords of encrypted free tables. The program plugs in its private settings; tests
// their own texts. An unset provider means no password is accepted.
struct PasswordProviders {
    std::function<QString()> table;          // every encrypted table but PASS and PASSTBL
    std::function<QString()> securityTable;  // PASS and PASSTBL
};
void setPasswordProviders(PasswordProviders providers);
const PasswordProviders& passwordProviders();

// The one rule that gives a statement the password of each encrypted table it names, so no caller
// lists tables: the layer asks it while the statement is prepared. The shell installs its rule (the
// private settings); a password it cannot give, or a wrong one, fails with the layer's error, which
// ends with `missing` (why the rule has none). Unset: nothing is given.
struct TablePassword {
    TablePassword(QString password = {}, QString missing = {}) : password(std::move(password)), missing(std::move(missing)) {}
    QString password;
    QString missing;
};
using TablePasswordRule = std::function<TablePassword(const QString& table)>;
void setTablePasswordRule(TablePasswordRule rule);
const TablePasswordRule& tablePasswordRule();

// The layer's own tables; never payroll or program tables.
inline constexpr const char* MetaTable = "_kovra_meta";
inline constexpr const char* UsersTable = "_ads_users";
inline constexpr const char* GrantsTable = "_ads_grants";
inline constexpr const char* TablePropsTable = "_ads_table_props";
inline constexpr const char* EncryptedTable = "_ads_encrypted";

inline constexpr const char* AdminUser = "ADSSYS";
inline constexpr const char* PayrollUser = "PENDRA8";

} // namespace db
