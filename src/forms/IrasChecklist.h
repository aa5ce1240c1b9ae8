#pragma once
// "CheckLists": the submission-indicator checklist. For each of the user's employees with an EMPMISC3
// row, whether an Appendix 8A and an Appendix 8B record of the income year were expected and, where
// expected, whether one is there; printed to the preview.
#include "common/RunResult.h"
#include "platform/report/Report.h"

#include <QString>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TFormIRASCHECK {
public:
    TFormIRASCHECK(db::Connection& connection, const shell::WorkingContext& context);
    TFormIRASCHECK(const TFormIRASCHECK&) = delete;
    TFormIRASCHECK& operator=(const TFormIRASCHECK&) = delete;

    static QString Caption() { return QStringLiteral("CheckLists"); }

    // Reads the list with both statuses of each employee, then previews the report; an Error carries
    // the driver's message and nothing is shown.
    RunResult PrintChecklist();
    // The list of the last PrintChecklist (or OpenList): EMP_NO, EMP_NAME, EMP_NO_1, APP8A_INDICATOR,
    // APP8B_INDICATOR, APP8A_CHECKED, APP8B_CHECKED.
    RunResult OpenList();
    const report::MemoryDataSource& List() const { return list_; }

    // "Submitted" or "Not Submitted" for "APP8A" and "APP8B"; `status` is left as it was for any
    // other kind.
    RunResult GetSubmissionStatus(const QString& empNo, const QString& kind, QString& status) const;
    RunResult HasAppendix8aRecord(const QString& empNo, bool* has) const;
    RunResult HasAppendix8bRecord(const QString& empNo, bool* has) const;

    report::Layout ppReport1;

private:
    void BuildLayout();
    RunResult AnyRow(const QString& sql, const QString& empNo, bool* has) const;

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    report::MemoryDataSource list_;
};
