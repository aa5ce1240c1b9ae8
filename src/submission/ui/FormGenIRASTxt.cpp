/*
 * Runs the generation of the income-tax files in a progress window and reports how it ended. The
 * constructor creates the modules, GenerateIncomeTaxFiles runs once they exist, and the result
 * stays in the window, so the returned reference is valid only while the window lives.
 */
#include "submission/ui/FormGenIRASTxt.h"

#include "engine/GenerationModules.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Ui.h"
#include "shell/WorkingContext.h"
#include "submission/DataModule4.h"
#include "submission/IncomeTaxPreparation.h"
#include "submission/ui/Formtest.h"

TFormGenIRASTxt* FormGenIRASTxt = nullptr;

TFormGenIRASTxt::TFormGenIRASTxt(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent,
                                 RunFeedback* runMessages)
    : TProgressIndicator(connection, context, parent, runMessages)
{
    FormGenIRASTxt = this;
    FormCreate();
}

TFormGenIRASTxt::~TFormGenIRASTxt()
{
    if (FormGenIRASTxt == this)
        FormGenIRASTxt = nullptr;
}

void TFormGenIRASTxt::FormCreate()
{
    result_ = {};
    CreateRun();
}

const IncomeTaxRunResult& TFormGenIRASTxt::GenerateIncomeTaxFiles(IncomeTaxRunOptions options)
{
    options.TraceLine = StartTraceRun();
    // A failed creation is turned into a run result, so the caller handles it like a failed run.
    if (!CreationError.isEmpty()) {
        result_ = CreationFailure<IncomeTaxRunResult>();
    } else {
        result_ = ::GenerateIncomeTaxFiles(*dataModule4_, modules_.get(), options, *log_, *this);
    }
    EndRun(result_.FinalLabel);
    if (result_.IsError()) {
        ui::showError(result_.Message);
        return result_;
    }
    // Logged errors come before success: a run that is OK but logged errors shows the listing and
    // no completion message. In API mode success is silent here.
    if (result_.ErrorsLogged) {
        PreviewErrorListing();
    } else if (result_.IsOk() && !options.ApiMode) {
        ui::showMessage(CompletedProcessMessage);
    }
    return result_;
}
