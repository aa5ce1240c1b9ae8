#pragma once
// Menu-access questions. TACCESSRIGHT_UTIL answers them from the consolidated rights database when
// one is configured; HasMenuAccess from the company database's own PASSTBL.
#include "shell/Notices.h"
#include "platform/db/Connection.h"

#include <QString>
#include <memory>

class TACCESSRIGHT_UTIL {
public:
    // Connects its own connection "AdsConn" to the consolidated database as ADSSYS when the path is
    // not empty. A failed connect leaves RightsConnected false and its reason in the notices.
    TACCESSRIGHT_UTIL(db::Connection& companyConnection, const QString& consolidatedPath);
    ~TACCESSRIGHT_UTIL();
    TACCESSRIGHT_UTIL(const TACCESSRIGHT_UTIL&) = delete;
    TACCESSRIGHT_UTIL& operator=(const TACCESSRIGHT_UTIL&) = delete;

    // MASTER and the support account: always. Otherwise ACCESS of the (user, menu) row; no row: false.
    // A failed read of the rights is no access, its error in the notices.
    bool HasAccess(const QString& userId, const QString& menu);
    // What the connect and the access questions had to tell the user since the last call.
    shell::Notices TakeNotices() { return notices_.Take(); }

    bool RightsConnected = false;
    db::Connection& companyConnection() const { return company_; }
    // The consolidated connection; only meaningful while RightsConnected.
    db::Connection& AdsConn() const { return *conn_; }

private:
    db::Connection& company_;
    std::unique_ptr<db::Connection> conn_;
    shell::Notices notices_;
};

// The same test on the company database's PASSTBL.
bool HasMenuAccess(db::Connection& companyConnection, const QString& userId, const QString& menu,
                   shell::Notices& notices);
