/*
 * Runs one gateway generation behind a progress window and ends it with at most one report: the
 * error listing, else the error, else the completion message. The constructor prepares the
 * modules, and a creation error then takes the place of the run's result. Revision must be set
 * before GenerateCrimsonLogicFiles, which copies it into the options.
 */
#include "gateway/ui/Form2.h"

#include "engine/GenerationModules.h"
#include "platform/ui/Ui.h"
#include "submission/DataModule4.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : TProgressIndicator(connection, context, parent)
{
    Form2 = this;
    FormCreate();
}

TForm2::~TForm2()
{
    // A newer window may have taken over the pointer, which must then stay.
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::FormCreate()
{
    result_ = {};
    CreateRun();
}

const gateway::CrimsonLogicRunResult& TForm2::GenerateCrimsonLogicFiles(IncomeTaxRunOptions options,
                                                                         const QString& fundName)
{
    options.Revision = Revision;
    if (!CreationError.isEmpty()) {
        result_ = CreationFailure<gateway::CrimsonLogicRunResult>();
    } else {
        result_ = gateway::GenerateCrimsonLogicFiles(*dataModule4_, modules_.get(), options, fundName, *log_, *this);
    }
    EndRun(result_.FinalLabel);
    // Logged rows are listed also after a cancel; the dialog then says why no file is left.
    if (result_.ErrorsLogged)
        PreviewErrorListing();
    else if (result_.IsError())
        ui::showError(result_.Message);
    else if (result_.IsOk())
        ui::showMessage(result_.ClosingMessage);
    return result_;
}
