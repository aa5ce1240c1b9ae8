#pragma once
// What the IR8A layouts read besides their employee rows: one row of a parameter table, a query's
// rows copied into a layout's source, and the IRDX8A amounts of the page being printed. Form IR8A,
// its customised layout and the checking report share them.
#include "common/Currency.h"
#include "common/RunResult.h"
#include "platform/report/MemoryDataSource.h"

#include <QString>
#include <QVariantMap>

namespace db {
class Connection;
class Query;
} // namespace db

namespace ir8a {

// The first row of a select, field names in upper case; empty when there is none or it fails.
QVariantMap ReadFirstRow(db::Connection& connection, const QString& sql, const QVariantMap& binds);
// Opens the query and copies its rows into `rows` (field names in upper case).
RunResult LoadRows(db::Query& query, report::MemoryDataSource& rows);

// The IRDX8A amounts of one page: the batch's record, or for the final record "Z" the original's
// amounts plus those of every amendment (the record shown is then the last amendment's, or none).
struct PageAmounts {
    Currency FundPaidByEmployer, IncBorneEmployee, IncBorneEmployer, AccruedTo1992, AccruedFrom1993,
        ExemptIncome;
    QString FundRemark;
    QVariantMap Record;
};
// `noRounding` is the dialog's chkRound: without it the exempt income and the income borne are cut
// to whole dollars.
PageAmounts LoadPageAmounts(db::Connection& connection, const QString& year, const QString& empNo,
                            const QString& batchLetter, int batchRevision, bool noRounding);

} // namespace ir8a
