#pragma once
// The demo installation: a data folder with the company list and the demo companies, and in the
// program folder KOVRA.ini, kovra-private.ini (demo secrets) and the multi-company marker COMDLL.DLL.
// By default the data folder holds the data dictionaries DEMO (one company) and MULTI (several
// companies with their own registration numbers); with free tables it holds DEMOFT instead.
#include "payroll/DemoCompanyWriter.h"

#include <QString>
#include <QStringList>

namespace payroll {

struct DemoOptions {
    int employees = 42;         // staff of DEMO (or DEMOFT); MULTI keeps its own 42
    bool freeTables = false;
    // The companies as the payroll application alone leaves them; otherwise `upgrade`, when set, runs
    // on each company before its commit (the program's schema upgrade).
    bool beforeUpgrade = false;
    CompanyStep upgrade;
    // A server address "postgresql://host[:port]/database": the company list is that database and
    // each company a database beside it; no data folder is written. The server's administrator comes
    // from libpq's environment (PGUSER, PGPASSWORD).
    QString server;
};

struct DemoSummary {
    QString dataFolder;          // absolute, without trailing separator; the server address on a server
    QString programFolder;
    QStringList companies;       // codes in the company list
};

// Builds the demo into `dataFolder`, which must not exist or be empty; the program-folder files go to
// paths::programFolder(). Nothing is left in the data folder when a step fails. With a server in the
// options `dataFolder` is not used; none of the databases may exist, and none is left when a step fails.
bool buildDemo(const QString& dataFolder, const DemoOptions& options, DemoSummary* summary = nullptr,
               QString* error = nullptr);

// The companies the options produce, in company-list order.
std::vector<DemoCompany> demoCompanies(const DemoOptions& options);

// The demo's files of the program folder for a data folder or server address: KOVRA.ini naming it,
// the multi-company marker, the mail profile and the private settings with the demo's secrets.
bool writeDemoProgramFolder(const QString& programFolder, const QString& dataFolder, bool freeTables,
                            QString* error = nullptr);

} // namespace payroll
