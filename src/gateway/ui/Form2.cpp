#include "gateway/ui/Form2.h"

#include "engine/GenerationModules.h"
#include "platform/ui/Ui.h"
#include "shell/WorkingContext.h"
#include "submission/DataModule4.h"
#include "submission/IncomeTaxPreparation.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : TProgressIndicator(connection, context.UserId, parent), context_(context)
{
    Form2 = this;
    FormCreate();
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::FormCreate()
{
    Cancelled = false;
    result_ = {};
    log_ = std::make_unique<IncomeTaxErrorLog>(conn_, context_.UserId);
    dataModule4_ = std::make_unique<TDataModule4>(conn_, context_, messages_);
    modules_ = std::make_unique<GenerationModules>(conn_, context_, messages_);
    if (!dataModule4_->HasPayPara1())
        ui::showWarning(QStringLiteral("DataBase Year not defined !"));
    CreationError = ClearRunTables(conn_, context_.UserId);
}

const gateway::CrimsonLogicRunResult& TForm2::GenerateCrimsonLogicFiles(IncomeTaxRunOptions options,
                                                                         const QString& fundName)
{
    options.Revision = Revision;
    if (!CreationError.isEmpty()) {
        result_ = {};
        result_.Status = RunStatus::Error;
        result_.Message = CreationError;
        result_.FinalLabel = CreationError;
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
