#pragma once
// What the pay-history dialog hands to a run: the period and employee range, the print format and
// its option boxes. The run reads these values, never the dialog's widgets.
#include <QString>

struct PayHistoryOptions {
    QString FromPeriod;    // wwDBLookupComboPrd1, "YYYYMM"
    QString ToPeriod;      // wwDBLookupComboPrd2
    QString FromEmployee;  // wwDBLookupComboEmp1
    QString ToEmployee;    // wwDBLookupComboEmp2
    // wwDBLookupComboEmp1 is visible and enabled: the report caption names the range.
    bool EmployeeRangeShown = true;
    int PrintFormat = 1;         // wwDBComboBox1: 0 "Portrait Format", 1 "Landscape Format"
    bool BoxNonPayroll = false;  // "Exclude Non Payroll items?"
    bool chkSection = true;      // "Exclude Leave info?"
    bool CheckBoxZero = true;    // "Exclude employees with IR21?"
    QString CycleSelection = QStringLiteral("F");  // pay-cycle letters taken; "F" takes every cycle

    bool Landscape() const { return PrintFormat == 1; }
};
