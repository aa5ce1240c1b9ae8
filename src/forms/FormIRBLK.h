#pragma once
// Form IR8A on presealed envelope stationery: the stationery carries the form's captions and boxes,
// the layout (ppReport2) places only the data and the strike marks, one employee record per page.
#include "FormReportHost.h"
#include "Ir8aRecordCells.h"
#include "common/RunResult.h"
#include "platform/report/Report.h"

#include <QVariantMap>

class TFormIRBLK : public FormReportHost {
public:
    // FormCreate: the year's PAYPARA1 row and the IR8APARA row of the year and registration number
    // ("Company Year not found!", "IRPARA Year not found!" go to Messages).
    TFormIRBLK(db::Connection& connection, const shell::WorkingContext& context,
               const FormRunOptions& options);

    // The employee query of the dialog's range, grids, type boxes and sort order.
    RunResult Button1Click();
    // The print run: the employee query, the printer when the action code is "P", then the preview.
    ReportStepResult Print();

    report::Layout ppReport2;

private:
    struct ElementDef;
    void BuildLayout();

    QVariantMap irdx_; // the page's IRDX8A row
    ir8a::RecordCells cells_;
};

// Registers the stationery print of modes 1 and 100 (print on "P", then the preview).
void RegisterIr8aStationerySteps(ReportStepFactory& factory);
