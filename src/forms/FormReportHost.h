#pragma once
// What the report hosts of the IR8A forms share: the run's connection, context and options, the rows
// the layout prints with the statement that read them, the year's PAYPARA1 and IR8APARA rows, the
// company the forms print, and the messages of the set-up.
#include "FormRunOptions.h"
#include "ReportStepFactory.h"
#include "platform/report/MemoryDataSource.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Connection;
}
namespace report {
class Layout;
}
namespace shell {
class WorkingContext;
}

// The reports' print step: the printer when the action code is "P", then the preview in every case.
// A print that the print dialog refused or that failed gives the line that tells the user so.
QStringList PrintAndPreviewReport(report::Layout& layout, const FormRunOptions& options);

class FormReportHost {
public:
    FormReportHost(const FormReportHost&) = delete;
    FormReportHost& operator=(const FormReportHost&) = delete;

    // Informational messages of the creation and the run preparation, in order.
    QStringList Messages;

    // The rows the layout prints.
    int RowCount() const { return rows_.rowCount(); }
    // The statement of the last employee query (tests read its order and filters).
    QString EmployeeSql() const { return employeeSql_; }
    // The message of a statement of the form or of a printed cell that failed; empty when none did.
    // A failed cell must stop the run: printed empty, it would pass for a real answer.
    const QString& ReadError() const { return readError_; }
    // The run's failure when a statement or a cell failed (`ReadError`), else success.
    RunResult ReadFailure() const;

protected:
    FormReportHost(db::Connection& connection, const shell::WorkingContext& context,
                   const FormRunOptions& options);
    ~FormReportHost() = default;

    // FormCreate of the IR8A forms: the year's PAYPARA1 and IR8APARA rows ("Company Year not found!",
    // "IRPARA Year not found!" go to Messages and the forms print those cells empty); the company is
    // PAYPARA1's until a run applies the chosen one.
    void ReadYearParameters();
    // The first row of a statement; empty when it has none or fails (the driver's message in `error`).
    QVariantMap ReadRow(const QString& sql, const QVariantMap& binds, QString& error) const;
    // The printer when the action code is "P", then the preview; the run's rows and messages. The
    // pages are laid out first, so that a failing cell stops the run before anything is shown.
    ReportStepResult PrintAndPreview(report::Layout& layout);

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    const FormRunOptions& options_;
    report::MemoryDataSource rows_;
    QString employeeSql_;
    mutable QString readError_;
    QVariantMap payPara1_;
    QVariantMap ir8aPara_;
    QVariantMap company_; // PAYPARA2 row of the selected company, or PAYPARA1
};
