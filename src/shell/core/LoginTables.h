#pragma once
// The login's built-in accounts: the payroll master account and the support account, which pass
// every menu-access test.
#include <QString>

namespace login {

// "MASTER" or the support account's name: both pass every menu-access test.
bool isBuiltInAccount(const QString& userId);
// The support account's name ("OVERLORD" unless the private settings name another).
QString supportAccountName();

} // namespace login
