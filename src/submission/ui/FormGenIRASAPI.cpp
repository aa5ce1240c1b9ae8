/*
 * Runs the batch preparation inside a progress window. Creation sets up the modules; the caller
 * then sets the Plan fields and calls PrepareBatches, which passes the window itself as the
 * feedback, shows the closing text and closes the window on every outcome.
 */
#include "submission/ui/FormGenIRASAPI.h"

#include "submission/DataModule4.h"

#include <QLabel>
#include <QPushButton>

TFormGenIRASAPI* FormGenIRASAPI = nullptr;

TFormGenIRASAPI::TFormGenIRASAPI(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent,
                                 RunFeedback* runMessages)
    : RunProgressWindow(connection, context, parent, runMessages)
{
    FormGenIRASAPI = this;
    setWindowTitle(QStringLiteral("Generate IRAS API"));
    FormCreate();
}

TFormGenIRASAPI::~TFormGenIRASAPI()
{
    if (FormGenIRASAPI == this)
        FormGenIRASAPI = nullptr;
}

void TFormGenIRASAPI::FormCreate()
{
    CreateModules();
}

ApiPlanResult TFormGenIRASAPI::PrepareBatches(const QString& kind)
{
    ApiPlanResult result;
    // A failed creation is kept in CreationError and becomes the result here, so the preparation
    // never runs on modules that were not set up.
    if (!CreationError.isEmpty()) {
        result.Status = RunStatus::Error;
        result.Message = CreationError;
    } else {
        ApiPlanOptions options;
        options.BatchInd = PlanBatchInd;
        options.ExcludeIR21 = PlanExcludeIR21;
        options.Revision = PlanRevision;
        options.Kind = kind;
        // The leading :: picks the free function; without it the name would find this method.
        result = ::PrepareBatches(*dataModule4_, *modules_, options, *this);
    }
    Label1->setText(result.IsCancelled() ? QStringLiteral("User cancels the process....")
                    : result.IsOk()      ? QStringLiteral("Employee - prepare successfully.")
                                         : result.Message);
    Button1->setText(QStringLiteral("&Close"));
    close();
    return result;
}
