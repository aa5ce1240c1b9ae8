#pragma once
// What one run of the IR8A form dialog hands to its report step: the dialog's settings taken when the
// run starts. Report forms read only this, never the dialog, so they also work for a dialog that is
// never shown (archive runs) and for tests.
#include <QString>
#include <QStringList>

// A check box of the dialog: ticked, and visible by its own state (a control inside a hidden group
// keeps its own state, as the mode and the caller left it).
struct CheckState {
    bool ticked = false;
    bool visible = false;

    bool TickedAndVisible() const { return ticked && visible; }
};

struct FormRunOptions {
    int ReportMode = 0;
    QString ActionCode; // "P", "V", "G" or empty (archive runs)

    // The employee range: the lookup values of the two range combos.
    QString EmpNo1;
    QString EmpNo2;
    int SortIndex = 0; // 0 to 7

    // Codes ticked in the EMPLOYEE, DEPARTMENT and COST CENTRE grids; empty restricts nothing.
    QStringList SelectedEmployees;
    QStringList SelectedDepartments;
    QStringList SelectedCostCentres;

    QString BatchValue;    // "O", a revision, "Z", or the typed text
    QString BatchLetter;   // SelectedBatchIndicator
    int BatchRevision = 1; // SelectedRevision
    bool RoundDown = true; // chkRound not ticked

    CheckState CheckBox1;
    CheckState chkIR8A;
    CheckState CheckBoxSuppOnly;
    CheckState CheckBoxIR8E;
    CheckState CheckBoxEmp;
    CheckState CheckBoxPostal;
    CheckState chkDept;
    CheckState chkCustomEA;
    CheckState chkYRS;
    CheckState CheckBoxDos;
    CheckState CheckBoxRound;
    CheckState chkRound;
    CheckState chkZero;
    CheckState chkStatement;
    CheckState chkIR21;
    CheckState chkExportExcel;
    CheckState CheckBoxGrossWage;

    int FundIndex = 0; // wwDBComboBoxCPF
    QString FundText;
    QString ExcelFileName; // edtIRAS

    QString ArchiveFolder;
    QString ArchiveFileTemplate;
    QString ArchiveReportName;

    // The main window's GetPaperName and GetPrinterName.
    QString PaperName;
    QString PrinterName;
};
