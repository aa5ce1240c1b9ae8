#pragma once
// The older CPF module: it checks every employee of the user's selection with the older computation
// and lists the employees that reach the annual ceiling or show a CPF variance. In merged-account
// mode only these employees get work rows in the current module.
#include "common/RunFeedback.h"
#include "common/RunResult.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

// The older module's outcome, handed to the current module.
struct [[nodiscard]] CpfMergeListResult : RunResult {
    bool CpfMergeMode = false;      // the customer switch PAYROLL / GETCPFMAX = "YES"
    QStringList MergeEmployeeList;  // empty unless accounts are merged
};

class TDataModule2 {
public:
    TDataModule2(db::Connection& connection, const shell::WorkingContext& context);
    TDataModule2(const TDataModule2&) = delete;
    TDataModule2& operator=(const TDataModule2&) = delete;

    // Reads the switch and, when accounts are merged, builds the list. Each employee whose data is
    // incomplete gives a message-list line; an Error when a statement failed, Cancelled when the
    // user stopped the run.
    [[nodiscard]] CpfMergeListResult DataModule2Create(RunFeedback& feedback);

private:
    db::Connection& conn_;
    const shell::WorkingContext& context_;
};

// The customer switch of merged CPF accounts on the connection.
bool ReadCpfMergeSwitch(db::Connection& connection);

// The older module's list for the user's selection (whatever the switch says): employees whose CPF
// wages reach 85000 or whose older check shows a variance. Incomplete employees are left out and
// named in the message list.
[[nodiscard]] CpfMergeListResult BuildMergeEmployeeList(db::Connection& connection, const shell::WorkingContext& context,
                                                        RunFeedback& feedback);
