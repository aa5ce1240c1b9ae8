#pragma once
// The CPF variance report ("CPF Excess/Short"): per employee the year's CPF wages, the ceiling, the
// contributions recorded and approved, and the employee's and employer's variance, for the employees
// that reach the yearly ceiling or show a variance.
#include "platform/report/Report.h"

#include <QWidget>

class TDataModuleCPFMAX;
struct CpfMaxRow;
namespace shell {
class WorkingContext;
}

class TFormVariance : public QWidget {
    Q_OBJECT
public:
    // The report reads the module's rows as the module left them; the form is never shown.
    TFormVariance(const TDataModuleCPFMAX& module, const QString& companyName, QWidget* parent = nullptr);
    ~TFormVariance() override;

    report::Layout ppReport1;
    report::MemoryDataSource DataSource1;

    // The detail region's filter, for the row the report is on.
    void ppRegion1Print(report::Band& band);

private:
    void buildLayout();
    const CpfMaxRow& currentRow() const;

    const TDataModuleCPFMAX& module_;
    QString companyName_;
};

extern TFormVariance* FormVariance;

// The main window's command "CPF Excess/Short": both CPF modules on the company connection, the
// report to the screen preview, everything freed afterwards. A module's error is shown instead of
// the report; the run's message list is shown at its end when it has lines.
void RunCpfVarianceReport(const shell::WorkingContext& context);
