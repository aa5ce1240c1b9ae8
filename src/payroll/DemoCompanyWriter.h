#pragma once
// Writes one demo company database as the payroll application would have left it: the payroll
// tables, parameters, users and rights, look-up codes, pay-code and CPF setup, the staff and a full
// year of monthly pay with its CPF. Everything is written in one transaction.
#include "payroll/DemoStaff.h"
#include "platform/db/Db.h"

#include <QString>
#include <functional>
#include <vector>

namespace db {
class Connection;
}

namespace payroll {

struct DemoCompany {
    struct PayCompany {
        QString code;
        QString name;
        QString coReg;
    };
    QString code;  // company list code and folder name
    QString name;
    db::Kind kind = db::Kind::Dictionary;
    QString dbVersion;  // PAYPARA.DBVERSION; "@2019" dictionaries use the 2019 administrator password
    std::vector<PayCompany> payCompanies;  // PAYPARA2, one row each
    int employees = 42;
    quint32 seed = 20221231;
};

// Runs on the open company connection (as ADSSYS) inside the company's transaction.
using CompanyStep = std::function<bool(db::Connection& conn, QString* error)>;

class DemoCompanyWriter {
public:
    explicit DemoCompanyWriter(DemoCompany company);

    // <dataFolder>/COMPANY/<code>/<code>.ADD for a dictionary, <dataFolder>/COMPANY/<code> for free tables.
    static QString connectPath(const QString& dataFolder, const QString& code, db::Kind kind);
    // The administrator password the company's dictionary is created with.
    QString adminPassword() const;

    // Creates the database and writes everything; `afterFill`, when set, runs before the commit.
    bool write(const QString& dataFolder, const CompanyStep& afterFill, QString* error);

    const DemoCompany& company() const { return company_; }
    const std::vector<StaffMember>& staff() const { return staff_; }

private:
    DemoCompany company_;
    std::vector<StaffMember> staff_;
};

// The demo cast's values in the columns that only the program's schema upgrade adds: REC_COUNT_ID 2
// of the second address, revision 1 of the amendment document and adjustments, revision 2 of the
// later amendment adjustment and, with several pay companies, the company codes of the Appendix 8A
// and share-plan rows. Run once the upgrade has added them; all or nothing.
bool completeDemoCastAfterUpgrade(db::Connection& conn, QString* error = nullptr);

} // namespace payroll
