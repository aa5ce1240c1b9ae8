#pragma once
// The linked employee records (EMPMERGE): one person's earlier record paired with the record it
// continues in, found among the employees sharing a tax number, and the checks of a typed pair.
#include "common/RunFeedback.h"
#include "common/RunResult.h"
#include "platform/report/Report.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace maintenance {

// A pair exists in either order (a pair linked both ways would be merged into each other).
bool IsPairLinked(db::Connection& connection, const QString& first, const QString& second);

// Tax numbers held by more than one employee record that is active in the year or ceased in it.
QStringList ListSharedTaxNumbers(db::Connection& connection, const shell::WorkingContext& context, QString* error);

// The second pass for one tax number: the records by hire date, linked first to second, third to
// fourth and so on. A confirmed stop ends this tax number only; false on a database error.
bool LinkConsecutiveRecords(db::Connection& connection, const shell::WorkingContext& context, const QString& taxNumber,
                            RunFeedback& feedback, QString* error);

// Every EMPMERGE row deleted.
RunResult ClearLinks(db::Connection& connection);

struct LinkRun {
    RunResult result;
    QString message;  // what the run tells the user at its end (also on "nothing to link")
    int linked = 0;
};
// "Generate": clears the table and rebuilds it by the two passes, all in one transaction, so an
// error leaves the earlier links in place.
LinkRun GenerateLinks(db::Connection& connection, const shell::WorkingContext& context, RunFeedback& feedback);

int LinkCount(db::Connection& connection);

// The refusal of a pair to be stored, or empty.
QString CheckLinkRow(const QString& first, const QString& second);

struct LinkReportRow {
    QString empNo1, name1, empNo2, name2;
    QDate hiredDate;
};
QList<LinkReportRow> LinkReportRows(db::Connection& connection, QString* error);

// "Link Employee Report": the pairs in EMP_NO1 order under the company's name.
class LinkReport {
public:
    explicit LinkReport(const QString& companyName);
    // Reads the pairs; false with the driver's message.
    bool Load(db::Connection& connection, QString* error);
    report::Layout& layout() { return layout_; }

private:
    report::MemoryDataSource rows_;
    report::Layout layout_;
};

} // namespace maintenance
