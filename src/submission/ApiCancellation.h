#pragma once
// Withdrawing one employee from an API submission: the user's submitted IR8A documents of the year,
// a document's detail rows and employees, and the cancellation itself.
#include "common/RunResult.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <vector>

namespace db {
class Connection;
class Query;
}
namespace shell {
class WorkingContext;
}

inline const QString CancellationDoneMessage = QStringLiteral("Cancellation is successful");

// "Confirm to cancel the susbmission of employee# " + the employee.
QString CancelConfirmText(const QString& empCode);

// The user's IR8A documents of the year with status "Y" (of the selected company in multi-company
// mode), every IRASAPI column.
bool LoadSubmittedDocuments(db::Connection& conn, const shell::WorkingContext& context,
                            std::vector<QVariantMap>& documents, QString* error);
// The document's detail rows by employee code.
bool LoadDocumentDetails(db::Connection& conn, qint64 recordId, std::vector<QVariantMap>& details, QString* error);
// The statement of the document's employees still in EMPLOYEE, by name: EMP_NAME and EMP_NO.
void PrepareDocumentEmployees(db::Query& query, qint64 recordId);

// In every document of the submission and user, the employee's active detail row becomes inactive;
// for the IR8A document an AUDITDET row is written and the employee's IRDX8A and IR8A_ADJ rows locked
// by that document are unlocked (RECORDID 0, SUB_DATE empty). One transaction: all or nothing.
RunResult CancelSubmissionEmployee(db::Connection& conn, const shell::WorkingContext& context,
                                   const QString& submissionId, const QString& empCode,
                                   const QDateTime& now = QDateTime::currentDateTime());
