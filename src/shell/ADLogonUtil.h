#pragma once
// Finds the payroll user (PASS row) of a login, directly by id or through the Windows user name of
// USER_ENTITY, and checks a password against the directory.
#include "shell/Notices.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>

class TADLogonUtil {
public:
    explicit TADLogonUtil(db::Connection& connection);

    // By Windows id: FoundUserId := the mapped PASS id, LoginName := empty; otherwise both := `id`.
    // True when that PASS row exists; its rights are then read with passValue().
    bool LocateUser(bool byWindowsId, const QString& companyCode, const QString& id);
    // The PASS id mapped from a Windows user name for the company; empty when none matches or the
    // look-up failed (its message in the notices).
    QString FindUserByWindowsId(const QString& companyCode, const QString& windowsId);

    // A simple bind of user@domain. False, with `result` "Invalid blank password!", for an empty
    // password (nothing is sent). Otherwise true with `result` one of "100. Login successful",
    // "200. Login failed", "300." + the client's error, "400. Unable to perform LDAP login!".
    bool LdapLogin(const QString& domain, const QString& user, QString& result, const QString& password);

    // A column of the PASS row that LocateUser found; invalid when none was found or no such column.
    QVariant passValue(const QString& column) const;
    bool passHasColumn(const QString& column) const;

    db::Connection& connection() const { return conn_; }
    // The look-ups' errors since the last call, for the login window to show.
    shell::Notices TakeNotices() { return notices_.Take(); }

    QString FoundUserId;
    QString LoginName;

private:
    bool findPassRow(const QString& id);

    db::Connection& conn_;
    db::Query passQuery_;
    bool found_ = false;
    shell::Notices notices_;
};
