#pragma once
// What the IR8A layouts read besides their employee rows: the IRDX8A amounts of the page being
// printed. Form IR8A, its customised layout and the checking report share them.
#include "common/Currency.h"

#include <QString>
#include <QVariantMap>

namespace db {
class Connection;
}

namespace ir8a {

// The IRDX8A amounts of one page: the batch's record, or for the final record "Z" the amounts of the
// first submission plus those of every amendment (the record shown is then the last amendment's, or
// none).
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
