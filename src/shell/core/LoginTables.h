#pragma once
// Small database steps the login classes share: the table-password convention for the tables they
// read, and the customer-switch reader. Kept here until the shared helpers offer them.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QString>

namespace login {

// On a free-table connection the query gets the table's password (the security-table password for
// PASS and PASSTBL); on a dictionary nothing is given.
void giveTablePassword(db::Query& query, const QString& table);
void giveTablePassword(db::Connection& conn, db::Table& table);

// PARAMETER_VALUE of the CUSTOM row (MODULE, PARAMETER); empty when there is none or CUSTOM is missing.
QString customParameter(db::Connection& conn, const QString& module, const QString& parameter);

// "MASTER" or the support account's name: both pass every menu-access test.
bool isBuiltInAccount(const QString& userId);
// The support account's name ("OVERLORD" unless the private settings name another).
QString supportAccountName();

} // namespace login
