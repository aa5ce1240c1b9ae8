/*
 * Decides which user names count as built-in accounts, using one process-wide flag that each login
 * must set anew.
 */
#include "shell/LoginTables.h"

#include "platform/settings/PrivateSettings.h"

namespace login {

namespace {

bool& supportVerified()
{
    static bool verified = false;
    return verified;
}

} // namespace

QString supportAccountName()
{
    const auto name = PrivateSettings::value(PrivateSettings::SupportAccount);
    // Upper case, because user names are compared in upper case.
    return name ? name->trimmed().toUpper() : QStringLiteral("OVERLORD");
}

void setSupportLoginVerified(bool verified) { supportVerified() = verified; }

bool isVerifiedSupportLogin(const QString& userId)
{
    // The name alone is not enough: until setSupportLoginVerified(true) is called, this is false
    // for everyone.
    return supportVerified() && userId.trimmed().toUpper() == supportAccountName();
}

bool isBuiltInAccount(const QString& userId)
{
    return userId.trimmed().toUpper() == QLatin1String("MASTER") || isVerifiedSupportLogin(userId);
}

} // namespace login
