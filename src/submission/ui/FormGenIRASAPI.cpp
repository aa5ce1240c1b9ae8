#include "submission/ui/FormGenIRASAPI.h"

#include "engine/GenerationModules.h"
#include "platform/ui/Ui.h"
#include "submission/DataModule4.h"
#include "submission/IncomeTaxPreparation.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormGenIRASAPI* FormGenIRASAPI = nullptr;

TFormGenIRASAPI::TFormGenIRASAPI(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    FormGenIRASAPI = this;
    setWindowTitle(QStringLiteral("Generate IRAS API"));
    Label1 = new QLabel;
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setTextVisible(false);
    Button1 = new QPushButton(QStringLiteral("&Cancel"));
    auto* top = new QHBoxLayout;
    top->addWidget(Label1, 1);
    top->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ProgressBar1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    FormCreate();
}

TFormGenIRASAPI::~TFormGenIRASAPI()
{
    if (FormGenIRASAPI == this)
        FormGenIRASAPI = nullptr;
}

void TFormGenIRASAPI::FormCreate()
{
    CancelRequested = false;
    dataModule4_ = std::make_unique<TDataModule4>(conn_, context_, messages_);
    modules_ = std::make_unique<GenerationModules>(conn_, context_, messages_);
    if (!dataModule4_->HasPayPara1())
        ui::showWarning(QStringLiteral("DataBase Year not defined !"));
    CreationError = ClearRunTables(conn_, context_.UserId);
}

ApiPlanResult TFormGenIRASAPI::PrepareBatches(const QString& kind)
{
    ApiPlanResult result;
    if (!CreationError.isEmpty()) {
        result.Status = RunStatus::Error;
        result.Message = CreationError;
    } else {
        ApiPlanOptions options;
        options.BatchInd = PlanBatchInd;
        options.ExcludeIR21 = PlanExcludeIR21;
        options.Revision = PlanRevision;
        options.Kind = kind;
        result = ::PrepareBatches(*dataModule4_, *modules_, options, *this);
    }
    Label1->setText(result.IsCancelled() ? QStringLiteral("User cancels the process....")
                    : result.IsOk()      ? QStringLiteral("Employee - prepare successfully.")
                                         : result.Message);
    Button1->setText(QStringLiteral("&Close"));
    close();
    return result;
}

void TFormGenIRASAPI::Button1Click()
{
    if (Button1->text() == QLatin1String("&Close"))
        close();
    else
        CancelRequested = true;
}

void TFormGenIRASAPI::BeginProgress(int maximum, const QString& text)
{
    ProgressBar1->setMaximum(std::max(maximum, 1));
    ProgressBar1->setValue(0);
    Label1->setText(text);
}

void TFormGenIRASAPI::SetProgressText(const QString& text)
{
    Label1->setText(text);
}

bool TFormGenIRASAPI::StepProgress()
{
    ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
    QCoreApplication::processEvents();
    if (!CancelRequested)
        return true;
    if (ui::ask(QStringLiteral("Cancel the process.........."), ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Warning) ==
        ui::Answer::Yes)
        return false;
    CancelRequested = false;
    return true;
}

void TFormGenIRASAPI::EndProgress() {}

void TFormGenIRASAPI::ClearMessages()
{
    messages_.ClearMessages();
}

void TFormGenIRASAPI::AddMessage(const QString& line)
{
    messages_.AddMessage(line);
}

void TFormGenIRASAPI::ShowMessages(const QString& title)
{
    messages_.ShowMessages(title);
}

QStringList TFormGenIRASAPI::Messages() const
{
    return messages_.Messages();
}
