#pragma once
// The report modes of the IR8A form dialog: the batch choice, which routine and report step each mode
// runs, and the generation options a run takes from the dialog's settings.
#include "FormRunOptions.h"
#include "engine/Generation.h"

#include <QString>

// The batch letter of a batch value: "O", "Z", or "A" for anything else (a revision or typed text).
QString SelectedBatchIndicator(const QString& batchValue);
// 1 for "O" and "Z"; otherwise the value as a whole number, and 1 for a value that is none.
int SelectedRevision(const QString& batchValue);

// Every report step a dialog run may end in.
enum class ReportStep {
    PrintIr8aForms,
    PrintIr8aOnStationery,
    PrintIr8aCheckingReport,
    StoreIr8aPdfs,
    ExportIr8aPdfs,
    PrintIr8sReport,
    StoreIr8sPdfs,
    ExportIr8sPdfs,
    PrintAppendix8aReport,
    StoreAppendix8aPdfs,
    ExportAppendix8aPdfs,
    StoreAppendix8bPdfs,
    ExportAppendix8bPdfs,
    PrintGrandTotal,
};

// The routines of the dispatch, one per group of modes.
enum class FormRoutine {
    RunIr8aReport,
    RunGrandTotal,
    RunIr8sReport,
    RunAppendix8aReport,
    GenerateEIr8a,
    GenerateEIr8s,
    GenerateEAppendix8a,
    GenerateEAppendix8b,
    ArchiveIr8aDocuments,
    ArchiveIr8sDocuments,
    ArchiveAppendix8aDocuments,
    ArchiveAppendix8bDocuments,
};

FormRoutine RoutineForMode(int mode);
// The step of a mode; modes 1 and 100 print on stationery when `checkBox1Ticked`.
ReportStep StepForMode(int mode, bool checkBox1Ticked = false);
bool IsArchiveMode(int mode); // 1001 to 1005
// The modes after which the main window removes the E_IRAS rows without employee number.
bool IsEFormMode(int mode);

// The generation options of a run: the dialog's switches, the batch and the range.
GenerationOptions GenerationOptionsFor(const FormRunOptions& options);

// The display text of a step, for messages.
QString ReportStepName(ReportStep step);
