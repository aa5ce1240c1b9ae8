#pragma once
// The gateway run the progress window drives: the tax-record generation for the user's employees,
// the run's employees loaded once, then the gateway writers in their order (IR8A, IR8S, Appendix 8A
// with its additional record, Appendix 8B, the supplement when asked). A run that does not end with
// a clean set of files leaves none of them.
#include "GatewayRun.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxPreparation.h"
#include "submission/IncomeTaxRun.h"

#include <QStringList>
#include <vector>

class GenerationModules;
class IncomeTaxErrorLog;
class TDataModule4;
struct SubmissionEmployee;

namespace gateway {

inline const QString GatewayValidationErrorsMessage =
    QStringLiteral("There are validation errors reported. Please resolve the problem to output the submission!");
inline const QString CompletedProcessMessage = QStringLiteral("-- COMPLETED PROCESS --");

struct [[nodiscard]] CrimsonLogicRunResult : FileRunResult {
    // The dialog's count labels; empty for a file whose writer did not finish.
    QString LabelIR8A;
    QString LabelCountIR8S;
    QString LabelCountAP8A;
    QString LabelCountIR8AB;
    QString LabelIR8ASUP;
    int Ir8aCount = 0;
    int Ir8sCount = 0;
    int App8aCount = 0;
    int App8bCount = 0;
    int SupplementCount = 0;
    // "-- COMPLETED PROCESS --" after a clean run; empty otherwise.
    QString ClosingMessage;
};

// The dialog's output folder, "c:\KOVRASYS\QN8\CrimsonLogic\" through the path mapping.
QString CrimsonLogicOutputFolder();
// The dialog's default names: folder + company code + "_CS_IR8A.txt", "_CS_IR8S.txt", "_CS_App8A.txt",
// "_CS_IR8ASUP.txt" and "_CS_APP8B.txt", the code made safe for a file name.
OutputNames CrimsonLogicDefaultNames(const QString& folder, const QString& companyCode);

// The user's employees with any IR8AR row of the user, the selection and access filters applied, in
// employee order. False with *error when the query fails.
bool LoadGatewayEmployees(TDataModule4& dm, std::vector<SubmissionEmployee>& employees, QString* error);

// Every file a run under these options may write: the five names and the additional-record name
// derived from the Appendix 8A name; the supplement only when it is asked for.
QStringList CrimsonLogicRunFileNames(const IncomeTaxRunOptions& options);

// The writers in the run's order over the run's employees, each file's count, label and name added to
// `result`; the first writer that is cancelled or fails ends it (its own file dropped, the others
// left to the caller).
RunResult WriteCrimsonLogicFiles(const GatewayWriter& writer, CrimsonLogicRunResult& result);

// The whole run, its files written under temporary names and put in place together once every
// writer finished and nothing was logged. Validation rows, a cancel (in the engine or at the writers'
// stop question) or an error end it without a new set, the previous run's files left as they were:
// Error with GatewayValidationErrorsMessage when rows were logged, Cancelled, or Error with the
// failure's message. The ERRORLOG rows and the generated records stay.
CrimsonLogicRunResult GenerateCrimsonLogicFiles(TDataModule4& dm, GenerationModules* modules,
                                                const IncomeTaxRunOptions& options, const QString& fundName,
                                                IncomeTaxErrorLog& log, RunFeedback& feedback);

} // namespace gateway
