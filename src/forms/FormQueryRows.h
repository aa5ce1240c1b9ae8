#pragma once
// The rows of a report form's statements as its layout reads them: columns by upper-case name.
#include "common/RunResult.h"
#include "platform/report/MemoryDataSource.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace shell {
class WorkingContext;
}
namespace db {
class Connection;
class Query;
} // namespace db

// The first row of a statement; empty when it has none or fails. A failure puts the driver's message
// into `error` (a success leaves it as it was, so one text can collect a page's failures): every
// reader decides what a failed statement means, as an empty cell would pass for a real answer.
QVariantMap ReadFirstRow(db::Connection& connection, const QString& sql, const QVariantMap& binds,
                         QString& error);

// Opens the query and replaces the rows by its rows, each kept when `keep` (if given) accepts it.
RunResult LoadQueryRows(db::Query& query, report::MemoryDataSource& rows,
                        const std::function<bool(const QVariantMap& row)>& keep = {});

// The IR8A forms' parameter rows at creation: the year's PAYPARA1 row and the registration number's
// IR8APARA row, each missing one adding its message ("Company Year not found!", "IRPARA Year not
// found!") to `messages`; a failing statement puts its message into `error`.
void ReadIr8aFormParameters(db::Connection& connection, const shell::WorkingContext& context,
                            QVariantMap& payPara1, QVariantMap& ir8aPara, QStringList& messages, QString& error);

// With several pay companies and one chosen, its PAYPARA2 row replaces `company`; a chosen company
// without its row leaves `company` and adds "Company Name not found !" to `messages`; a failing
// statement puts its message into `error`.
void ApplyChosenCompany(db::Connection& connection, const shell::WorkingContext& context, QVariantMap& company,
                        QStringList& messages, QString& error);
