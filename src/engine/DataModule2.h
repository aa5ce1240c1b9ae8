#pragma once
// The older CPF module: on creation it checks every employee of the user's selection with the older
// computation and keeps the list of employees that reach the annual ceiling or show a CPF variance.
// In merged-account mode only these employees get work rows in the current module.
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TDataModule2 {
public:
    // Runs DataModule2Create; the message list receives a line for each employee whose data is
    // incomplete, and lastError() says why nothing was checked when a statement failed.
    TDataModule2(db::Connection& connection, const shell::WorkingContext& context);
    ~TDataModule2();
    TDataModule2(const TDataModule2&) = delete;
    TDataModule2& operator=(const TDataModule2&) = delete;

    void DataModule2Create();

    bool CpfMergeMode = false;        // the customer switch PAYROLL / GETCPFMAX = "YES"
    QStringList MergeEmployeeList;    // fixed at creation
    QString lastError() const { return error_; }

private:
    db::Connection& conn_;
    const shell::WorkingContext& context_;
    QString error_;
};

extern TDataModule2* DataModule2;

// The customer switch of merged CPF accounts on the connection.
bool ReadCpfMergeSwitch(db::Connection& connection);

// The older module's list for the user's selection: employees whose CPF wages reach 85000 or whose
// older check shows a variance. Incomplete employees are left out and named in `messages`.
bool BuildMergeEmployeeList(db::Connection& connection, const shell::WorkingContext& context, QStringList& list,
                            QStringList& messages, QString* error);
