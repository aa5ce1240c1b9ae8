#pragma once
// The e-mail window's data: the user's employees with stored documents of the year (the grid), their
// e-mail date, the employees a stored query selects, the documents written for a preview, the mail
// passwords and the filter of the password editor.
#include "common/RunFeedback.h"
#include "common/RunResult.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Connection;
class Query;
}
namespace shell {
class WorkingContext;
}

namespace distribution {

struct EmailGridRow {
    QString EmailAcNo;
    QString DepartmentCode;
    QString EmpName;
    QString EmpNo;
    QString EPass;
    QString CompanyCode;
    QDate SendDate;  // the first stored document's SEND_DATE; null when none
};

struct EmailGrid {
    std::vector<EmailGridRow> Rows;
    QString Sql;    // the statement's text (the super-user's copy)
    QString Error;  // set when the statement failed; Rows is then empty
    bool HasSendDate = false;
};

// The grid's sortable columns; any other order field sorts by EMP_NO.
bool IsEmailGridOrderField(const QString& field);

// The statement of the grid with its binds: the user's employees with E_IRAS rows of the year (of the
// selected company, when one is selected), with an address, narrowed by `queryCondition`
// (EmailQueryCondition), and only those the user's access and hide-wage filters let through.
void EmailGridQuery(db::Query& q, const shell::WorkingContext& context, const QString& queryCondition,
                    const QString& orderField);

// Runs the grid statement and fills the e-mail dates.
EmailGrid LoadEmailGrid(db::Connection& conn, const shell::WorkingContext& context, const QString& queryCondition,
                        const QString& orderField);

struct MailableRows {
    std::vector<EmailGridRow> Rows;
    QString Error;
};

// The rows, in their order, less those of employees the user may not see (access and hide-wage
// filters, not the selection): a sending run mails nothing of them, such as a row kept from before
// the rights changed. A row of an employee no longer on file stays, for the run's own stop.
MailableRows KeepMailableRows(db::Connection& conn, const shell::WorkingContext& context,
                              const std::vector<EmailGridRow>& rows);

struct EmployeeSelection {
    QStringList EmpNos;
    QString Error;
};

// Select All, first variant: the user's employees matching `condition` (SelectionQueryCondition),
// within the access and hide-wage filters.
EmployeeSelection SelectByQuery(db::Connection& conn, const shell::WorkingContext& context, const QString& condition);

// Select All, second variant: the same, in employee order, reporting "Process Employee# " + number for
// each; a stop ends the walk with the employees read so far.
EmployeeSelection SelectByQueryWithProgress(db::Connection& conn, const shell::WorkingContext& context,
                                            const QString& condition, RunFeedback& feedback);

// PROTOCAL of the first EMAILPROFILE row ("" when there is none).
QString ProfileProtocol(db::Connection& conn);

// The characters 0-9, A-Z and a-z of the text, in order.
QString KeepAlphanumeric(const QString& text);
// "IR8A", "IR8S", "AP8A", "PAYHIS", "AP8B" for the types 1 to 5; empty for any other.
QString DocumentTypeName(const QString& type);

struct PreviewFiles {
    QStringList Paths;
    QString Error;
};

// Writes the employee's stored documents of the year (of the selected company, when one is
// selected) to `folder` as KeepAlphanumeric(number) + DocumentTypeName(type) + ".pdf"; nothing for
// an employee outside the user's access and hide-wage filters.
PreviewFiles WritePreviewFiles(db::Connection& conn, const shell::WorkingContext& context, const QString& empNo,
                               const QString& folder);

struct [[nodiscard]] MailPasswordsResult : RunResult {
    int Count = 0;  // the passwords made
};

// A new eight-digit password on every employee the user may mail: the user's work rows within the
// access and hide-wage filters, whatever the selection in force (as the grid lists them); in one
// transaction, so a failure leaves every password as it was.
MailPasswordsResult GenerateMailPasswords(db::Connection& conn, const shell::WorkingContext& context);

// The closing message of the generation: how many passwords were made.
QString MailPasswordsMessage(int count);

// The password editor's and sent listing's filter: an employee who left in a month before `today`'s
// is hidden; in edit mode the grid's employees are shown, else those of the run's sent list.
bool PasswordRowVisible(const QString& empNo, const QDate& terminationDate, const QDate& today, bool passwordEditMode,
                        const QSet<QString>& gridEmployees, const QSet<QString>& sentList);

} // namespace distribution
