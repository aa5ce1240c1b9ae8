#pragma once
// The login's built-in accounts: the payroll master account and the support account, which pass
// every menu-access test.
#include <QString>

namespace login {

// "MASTER", or the support account once its own password check succeeded at the current login:
// both pass every menu-access test. A payroll or directory user who merely has the support
// account's name is not built in.
bool isBuiltInAccount(const QString& userId);
// The support account's name ("OVERLORD" unless the private settings name another).
QString supportAccountName();

// Set by every good login: whether it was the support account that passed its password check.
void setSupportLoginVerified(bool verified);
// True when `userId` is the support account and the current login verified its password.
bool isVerifiedSupportLogin(const QString& userId);

} // namespace login
