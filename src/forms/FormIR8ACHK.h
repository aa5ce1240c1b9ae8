#pragma once
// The IR8A checking report: one page per IR8AR row of the user's employees, laid out like Form IR8A,
// with "NA" in the empty amounts and the choices that do not apply struck out, so the figures can be
// reviewed before they are submitted. Never shown; the form dialog's run creates, runs and drops it.
#include "FormReportHost.h"
#include "Ir8aRecordCells.h"
#include "common/Currency.h"
#include "platform/report/Report.h"

#include <QString>
#include <QVariantMap>

class TFormIR8ACHK : public FormReportHost {
public:
    // FormCreate: the paper of the main window, the year's PAYPARA1 and IR8APARA rows ("Company Year
    // not found!", "IRPARA Year not found!" go to Messages; the report still prints).
    TFormIR8ACHK(db::Connection& connection, const shell::WorkingContext& context,
                 const FormRunOptions& options);

    QString BatchLetter;
    int BatchRevision = 1;

    // The print run: the checking query, the printer when the action code is "P", then the preview. A
    // query error ends the run with the driver's message.
    ReportStepResult ButtonPrintClick();
    RunResult OpenEmployeeQuery();

    // The amount as printed: cut toward zero to whole dollars unless chkRound is ticked.
    Currency getValue(Currency amount) const;
    // Length of service of the row's employee: from ORIGINAL_HIRED_DATE, else LEN_OF_SVS_YRS.
    QString ServiceYearsText() const;

    report::Layout ppReport1;

    // The page's IRDX8A amounts.
    Currency FundPaidEmployer, AccruedTo1992, AccruedFrom1993, ExemptIncome;

private:
    void BuildLayout();
    void ppDetailBand1BeforePrint();

    QVariantMap irdx_;
    ir8a::RecordCells cells_;
};

// Registers the checking report's print step.
void RegisterIr8aCheckingSteps(ReportStepFactory& factory);
