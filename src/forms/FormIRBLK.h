#pragma once
// Form IR8A on presealed envelope stationery: the stationery carries the form's captions and boxes,
// the layout (ppReport2) places only the data and the strike marks, one employee record per page.
#include "FormRunOptions.h"
#include "ReportStepFactory.h"
#include "common/RunResult.h"
#include "platform/report/Report.h"

#include <QStringList>
#include <QVariantMap>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TFormIRBLK {
public:
    // FormCreate: the year's PAYPARA1 row and the IR8APARA row of the year and registration number
    // ("Company Year not found!", "IRPARA Year not found!" go to Messages).
    TFormIRBLK(db::Connection& connection, const shell::WorkingContext& context,
               const FormRunOptions& options);
    TFormIRBLK(const TFormIRBLK&) = delete;
    TFormIRBLK& operator=(const TFormIRBLK&) = delete;

    QStringList Messages;

    // The employee query of the dialog's range, grids, type boxes and sort order.
    RunResult Button1Click();
    int RowCount() const { return rows_.rowCount(); }
    QString EmployeeSql() const { return employeeSql_; }

    report::Layout ppReport2;

private:
    struct ElementDef;
    void BuildLayout();
    QVariantMap ReadRow(const QString& sql, const QVariantMap& binds) const;
    QString Text(const char* field) const;
    QVariant Appendix(const char* field) const;
    bool Supplement() const;

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    const FormRunOptions& options_;
    report::MemoryDataSource rows_;
    QVariantMap payPara1_;
    QVariantMap ir8aPara_;
    QVariantMap company_; // the chosen company's PAYPARA2 row, or PAYPARA1
    QVariantMap irdx_;    // the page's IRDX8A row
    QString employeeSql_;
};

// Registers the stationery print of modes 1 and 100 (print on "P", then the preview).
void RegisterIr8aStationerySteps(ReportStepFactory& factory);
