/*
 * Recognises the two built-in accounts by name, ignoring case and outer blanks.
 */
#include "shell/core/LoginTables.h"

#include "common/PrivateSettings.h"

namespace login {

QString supportAccountName()
{
    const auto name = PrivateSettings::value(PrivateSettings::SupportAccount);
    // Upper case is needed here because isBuiltInAccount compares with an upper-cased id.
    return name ? name->trimmed().toUpper() : QStringLiteral("OVERLORD");
}

bool isBuiltInAccount(const QString& userId)
{
    const QString id = userId.trimmed().toUpper();
    return id == QLatin1String("MASTER") || id == supportAccountName();
}

} // namespace login
