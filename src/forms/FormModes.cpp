/*
 * Turns the dialog's report mode into the work of a run in two stages: the mode gives a routine,
 * and the routine, with the mode and one check box, gives the report step. The generation options
 * branch on the same routine, so moving a mode to another case of the first switch also changes
 * the options it passes. Nothing here keeps state or reports an error: an unlisted mode falls back
 * to the Appendix 8A report, and batch text that cannot be read to batch A, revision 1.
 */
#include "FormModes.h"

// The match is exact in case and spacing: "O" stays "O", while "o" and "2" both give "A".
QString SelectedBatchIndicator(const QString& batchValue) {
    if (batchValue == QLatin1String("O") || batchValue == QLatin1String("Z"))
        return batchValue;
    return QStringLiteral("A");
}

int SelectedRevision(const QString& batchValue) {
    if (batchValue == QLatin1String("O") || batchValue == QLatin1String("Z"))
        return 1;
    bool ok = false;
    // Surrounding spaces are dropped and the sign and size are not checked: " 3 " gives 3, "0"
    // gives 0 and "-2" gives -2. Empty text, "2x" and "2.5" fail to convert; `ok` tells these from
    // a real 0, since toInt returns 0 for them too.
    const int revision = batchValue.trimmed().toInt(&ok);
    return ok ? revision : 1;
}

FormRoutine RoutineForMode(int mode) {
    switch (mode) {
    case 1:
    case 4:
    case 50:
    case 99:
    case 100:
        return FormRoutine::RunIr8aReport;
    case 5:
        return FormRoutine::RunGrandTotal;
    case 2:
        return FormRoutine::RunIr8sReport;
    case 555:
        return FormRoutine::GenerateEIr8a;
    case 101:
        return FormRoutine::GenerateEIr8s;
    case 102:
        return FormRoutine::GenerateEAppendix8a;
    case 103:
        return FormRoutine::GenerateEAppendix8b;
    case 1001:
    case 1002:
        return FormRoutine::ArchiveIr8aDocuments;
    case 1005:
        return FormRoutine::ArchiveIr8sDocuments;
    case 1003:
        return FormRoutine::ArchiveAppendix8aDocuments;
    case 1004:
        return FormRoutine::ArchiveAppendix8bDocuments;
    // Catches every number without a case, among them 0, the value ReportMode starts with.
    default:
        return FormRoutine::RunAppendix8aReport;
    }
}

ReportStep StepForMode(int mode, bool checkBox1Ticked) {
    switch (RoutineForMode(mode)) {
    case FormRoutine::RunIr8aReport:
        // Modes 1, 4, 50, 99 and 100 share this routine, so the mode is looked at again. With the
        // box ticked, mode 100 gives the stationery step, but mode 4 still gives the checking
        // report and mode 50 the forms.
        if (mode == 4)
            return ReportStep::PrintIr8aCheckingReport;
        if ((mode == 1 || mode == 100) && checkBox1Ticked)
            return ReportStep::PrintIr8aOnStationery;
        return ReportStep::PrintIr8aForms;
    case FormRoutine::RunGrandTotal:
        return ReportStep::PrintGrandTotal;
    case FormRoutine::RunIr8sReport:
        return ReportStep::PrintIr8sReport;
    case FormRoutine::RunAppendix8aReport:
        return ReportStep::PrintAppendix8aReport;
    case FormRoutine::GenerateEIr8a:
        return ReportStep::StoreIr8aPdfs;
    case FormRoutine::GenerateEIr8s:
        return ReportStep::StoreIr8sPdfs;
    case FormRoutine::GenerateEAppendix8a:
        return ReportStep::StoreAppendix8aPdfs;
    case FormRoutine::GenerateEAppendix8b:
        return ReportStep::StoreAppendix8bPdfs;
    case FormRoutine::ArchiveIr8aDocuments:
        return ReportStep::ExportIr8aPdfs;
    case FormRoutine::ArchiveIr8sDocuments:
        return ReportStep::ExportIr8sPdfs;
    case FormRoutine::ArchiveAppendix8aDocuments:
        return ReportStep::ExportAppendix8aPdfs;
    case FormRoutine::ArchiveAppendix8bDocuments:
        return ReportStep::ExportAppendix8bPdfs;
    }
    // Reached only by a value outside the enumerators. The switch has no default label, which lets
    // compilers that check enum switches point out a routine added without a step.
    return ReportStep::PrintAppendix8aReport;
}

// The range covers the same five numbers that RoutineForMode sends to the Archive routines; a new
// archive mode has to be added in both places.
bool IsArchiveMode(int mode) {
    return mode >= 1001 && mode <= 1005;
}

// These are the four modes that RoutineForMode sends to the Generate routines, and the two lists
// must stay in step.
bool IsEFormMode(int mode) {
    return mode == 555 || mode == 101 || mode == 102 || mode == 103;
}

GenerationOptions GenerationOptionsFor(const FormRunOptions& options) {
    GenerationOptions g;
    g.NoRoundFund = options.CheckBoxRound.ticked;
    g.GlobalZero = options.chkZero.ticked;
    // The sense is inverted: a ticked chkRound gives false. The switches here go by the tick
    // alone, so a hidden box that is ticked still counts.
    g.RoundDown = !options.chkRound.ticked;
    g.ExcludeIR21 = options.chkIR21.ticked;
    g.Batch = options.BatchLetter;
    g.Revision = options.BatchRevision;
    g.Employees = EmployeeRange{options.EmpNo1, options.EmpNo2};

    const FormRoutine routine = RoutineForMode(options.ReportMode);
    // Only the IR8A form runs pass the two mode switches; the Appendix 8A PDF runs always round down.
    if (routine == FormRoutine::RunIr8aReport || routine == FormRoutine::GenerateEIr8a ||
        routine == FormRoutine::ArchiveIr8aDocuments) {
        // Mode 50 sets only the first switch and mode 99 only the second; mode 1 sets both to
        // false. Other routines leave both at the defaults of GenerationOptions.
        g.MedisaveMode = options.ReportMode == 50;
        g.FormE = options.ReportMode == 99;
    }
    // Has to follow the chkRound assignment, which it overrides: mode 102 with chkRound ticked
    // first gets false, then true. The printed Appendix 8A report is not included and keeps the
    // dialog's choice.
    if (routine == FormRoutine::GenerateEAppendix8a || routine == FormRoutine::ArchiveAppendix8aDocuments)
        g.RoundDown = true;
    return g;
}

QString ReportStepName(ReportStep step) {
    switch (step) {
    case ReportStep::PrintIr8aForms:
        return QStringLiteral("PrintIr8aForms");
    case ReportStep::PrintIr8aOnStationery:
        return QStringLiteral("PrintIr8aOnStationery");
    case ReportStep::PrintIr8aCheckingReport:
        return QStringLiteral("PrintIr8aCheckingReport");
    case ReportStep::StoreIr8aPdfs:
        return QStringLiteral("StoreIr8aPdfs");
    case ReportStep::ExportIr8aPdfs:
        return QStringLiteral("ExportIr8aPdfs");
    case ReportStep::PrintIr8sReport:
        return QStringLiteral("PrintIr8sReport");
    case ReportStep::StoreIr8sPdfs:
        return QStringLiteral("StoreIr8sPdfs");
    case ReportStep::ExportIr8sPdfs:
        return QStringLiteral("ExportIr8sPdfs");
    case ReportStep::PrintAppendix8aReport:
        return QStringLiteral("PrintAppendix8aReport");
    case ReportStep::StoreAppendix8aPdfs:
        return QStringLiteral("StoreAppendix8aPdfs");
    case ReportStep::ExportAppendix8aPdfs:
        return QStringLiteral("ExportAppendix8aPdfs");
    case ReportStep::StoreAppendix8bPdfs:
        return QStringLiteral("StoreAppendix8bPdfs");
    case ReportStep::ExportAppendix8bPdfs:
        return QStringLiteral("ExportAppendix8bPdfs");
    case ReportStep::PrintGrandTotal:
        return QStringLiteral("PrintGrandTotal");
    }
    return {};
}
