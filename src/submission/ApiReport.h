#pragma once
// The employees of one API submission: the year's submitted IR8A submissions to choose from, the
// user's IRASAPI_REPORT rows rebuilt for one submission (one row per company, submitter, employee,
// batch and batch letter with a flag per document kind), and those rows read back for printing.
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

inline const QString ApiReportName = QStringLiteral("RPT_IRASAPI");
inline const QString ApiReportNoSubmissionMessage =
    QStringLiteral("Please select submission date\nIf date range is blank, it means there are no records submitted.");
inline const QString SubmittedEmployeesTitle = QStringLiteral("SUBMITTED EMPLOYEE(S) LIST FROM API");
inline const QString GeneratedEmployeesTitle = QStringLiteral("GENERATED EMPLOYEE(S) LIST FROM API");

struct ApiReportParams {
    QString ReportName = ApiReportName;
    QString ReportCompany;  // empty: documents without a company
    QString ReportYear;
    QString SubmissionId;
    QString SubmittedOnly;  // "Y": only documents the authority accepted
};

// One choice of the submission list (the statement's distinct rows).
struct ApiSubmissionChoice {
    QString SubmissionId;
    QString Kind;  // IR8ATYPE
    QString UserId;
    QDateTime SubDate;
    QString BatchInd;
    int Total = 0;
    int Revision = 0;
};

// The year's submitted IR8A submissions of the company, oldest first; any user's.
bool LoadApiSubmissions(db::Connection& conn, const shell::WorkingContext& context, const QString& company,
                        std::vector<ApiSubmissionChoice>& choices, QString* error);

// Deletes the user's rows of the report name and writes the submission's rows, in one transaction:
// only documents of this user, only employees among the user's employees (selection and access
// filters), rows in the order the documents are read (batch, submission date).
RunResult FillApiReportTable(db::Connection& conn, const shell::WorkingContext& context, const ApiReportParams& params);

// The user's rows of the report name, in the order written, each with CANCELLED: "Cancelled" when
// the employee's documents of the row's batch in the submission were cancelled, else empty.
bool ReadApiReportRows(db::Connection& conn, const shell::WorkingContext& context, const QString& reportName,
                       const QString& submissionId, std::vector<QVariantMap>& rows, QString* error);

// Opens the query and takes every row, by field name; false with *error.
bool ReadApiRows(db::Query& query, std::vector<QVariantMap>& rows, QString* error);
