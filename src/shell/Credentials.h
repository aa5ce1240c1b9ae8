#pragma once
// The two database users of a company connection: the payroll user PENDRA8 for all work and the
// dictionary administrator ADSSYS for schema work. Dictionaries whose PAYPARA.DBVERSION is "@2019"
// have their own administrator password.
#include "platform/db/Connection.h"
#include "shell/Notices.h"

#include <QString>
#include <optional>

namespace shell {

// The payroll database user's password; nothing (the reason in `notices`) when it is not configured.
std::optional<QString> GETUSERPASSWORD(Notices& notices);

// True when the connection's first PAYPARA row has a DBVERSION of "@2019".
bool IsDictionaryVersion2019(db::Connection& conn);

// Reconnects as PENDRA8 to read PAYPARA.DBVERSION, then leaves the connection disconnected with
// user ADSSYS and the administrator password of that dictionary version, which it returns. Nothing
// (the reason in `notices`) when a password is not configured or the payroll user cannot read PAYPARA.
std::optional<QString> GETADMINPASSWORD(db::Connection& conn, Notices& notices);

// The switch before schema work: ADSSYS with GETADMINPASSWORD, connected. False with the driver's
// message in `error` (also in `notices`) when the connection cannot be made.
bool SwitchToAdmin(db::Connection& conn, Notices& notices, QString* error = nullptr);

// Back to the payroll user: PENDRA8 with GETUSERPASSWORD, connected.
bool SwitchToPayrollUser(db::Connection& conn, Notices& notices, QString* error = nullptr);

} // namespace shell
