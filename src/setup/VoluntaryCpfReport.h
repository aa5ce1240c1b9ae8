#pragma once
// The "CPF Voluntary Report": per employee and month of a range, the voluntary CPF the recalculation
// booked in YTDEMPL (NSPDAILY, NSPRATE) beside the EMPVOL rates, the CPF wages and the ordinary CPF.
// The year's report ("DETAIL") sums each employee's months; a month's report has no sums.
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "shell/WorkingContext.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace setup {

inline const char* const VoluntaryReportDetail = "DETAIL";
inline const char* const InvalidEmployeeRangeText = "Invalid Employee code Range !";

struct VoluntaryReportRequest {
    QString selection = QString::fromLatin1(VoluntaryReportDetail);  // "DETAIL" or a period "YYYYMM"
    QString firstEmployee;
    QString lastEmployee;
    bool contributorsOnly = true;  // "Print Employee with Voluntary Contribution ? "
    QString companyName;
    QString queryLine;             // "Query : " + the selection query's code
};

// The selection's choices: the income year's 12 periods, then "DETAIL".
QStringList VoluntaryReportSelections(const QString& incomeYear);

class VoluntaryCpfReport {
public:
    VoluntaryCpfReport();
    VoluntaryCpfReport(const VoluntaryCpfReport&) = delete;
    VoluntaryCpfReport& operator=(const VoluntaryCpfReport&) = delete;

    // Reads the rows of the request over the user's employees (access and selection filters) by
    // name, number and period. False with `error` for a first employee after the last ("Invalid
    // Employee code Range !") or a database error; nothing is loaded then.
    bool Load(db::Connection& conn, const shell::WorkingContext& context, const VoluntaryReportRequest& request,
              QString* error);
    int RowCount() const { return rows_.rowCount(); }
    QString Title() const { return title_; }

    report::Layout ppReport;

private:
    report::MemoryDataSource rows_;
    QString title_;
    report::Element* company_ = nullptr;
    report::Element* titleLabel_ = nullptr;
    report::Element* query_ = nullptr;
};

} // namespace setup
