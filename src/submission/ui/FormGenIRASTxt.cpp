#include "submission/ui/FormGenIRASTxt.h"

#include "engine/GenerationModules.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Ui.h"
#include "shell/WorkingContext.h"
#include "submission/DataModule4.h"
#include "submission/IncomeTaxPreparation.h"
#include "submission/ui/Formtest.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using report::mm;

TFormGenIRASTxt* FormGenIRASTxt = nullptr;

TFormGenIRASTxt::TFormGenIRASTxt(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    FormGenIRASTxt = this;
    setWindowTitle(QStringLiteral("Progress Indicator"));
    setFixedSize(373, 56);
    Label1 = new QLabel(QStringLiteral("Label1"));
    Button1 = new QPushButton(QStringLiteral("&Cancel"));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setTextVisible(false);
    auto* top = new QHBoxLayout;
    top->addWidget(Label1, 1);
    top->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(ProgressBar1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    ppReport1.page().setPaper(report::Paper::A4, report::Orientation::Landscape).setMargins(6350);
    ppReport1.setDocumentName(QStringLiteral("Error Report")).setPreviewCaption(QStringLiteral("Error Report"));
    ppReport1.setMainSource(&logRows_);
    auto& header = ppReport1.pageHeader().setHeight(mm(10));
    header.addLabel(QStringLiteral("lblTitle"), QStringLiteral("IRASLINE ERROR LISTING"))
        .setGeometry(0, 0, mm(80))
        .setFont(QStringLiteral("Arial"), 10)
        .setUnderline();
    header.addLabel(QStringLiteral("lblDate"), QStringLiteral("Date :"))
        .setGeometry(mm(225), 0, mm(12))
        .setFont(QStringLiteral("Arial"), 10);
    header.addSystemVariable(QStringLiteral("sysDate"), report::SystemVariableKind::PrintDate)
        .setGeometry(mm(238), 0, mm(46))
        .setFont(QStringLiteral("Arial"), 10)
        .setAlignment(report::Align::Right);
    ppReport1.detail()
        .setHeight(mm(5))
        .addDataText(QStringLiteral("txtMsg"), QStringLiteral("MSG"))
        .setGeometry(0, 0, mm(284))
        .setFont(QStringLiteral("Arial"), 10);

    FormCreate();
}

TFormGenIRASTxt::~TFormGenIRASTxt()
{
    if (FormGenIRASTxt == this)
        FormGenIRASTxt = nullptr;
}

void TFormGenIRASTxt::FormCreate()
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

const IncomeTaxRunResult& TFormGenIRASTxt::GenerateIncomeTaxFiles(IncomeTaxRunOptions options)
{
    options.TraceLine = StartTraceRun();
    if (!CreationError.isEmpty()) {
        result_ = {};
        result_.Status = RunStatus::Error;
        result_.Message = CreationError;
        result_.FinalLabel = CreationError;
    } else {
        result_ = ::GenerateIncomeTaxFiles(*dataModule4_, modules_.get(), options, *log_, *this);
    }
    Label1->setText(result_.FinalLabel);
    Button1->setText(QStringLiteral("&Close"));
    hide();
    if (result_.IsError()) {
        ui::showError(result_.Message);
        return result_;
    }
    if (result_.ErrorsLogged) {
        ErrorListing();
        report::preview(ppReport1);
    } else if (result_.IsOk() && !options.ApiMode) {
        ui::showMessage(CompletedProcessMessage);
    }
    return result_;
}

void TFormGenIRASTxt::Button1Click()
{
    if (Button1->text() == QLatin1String("&Close"))
        close();
    else
        Cancelled = true;
}

report::Layout& TFormGenIRASTxt::ErrorListing()
{
    logRows_.clear();
    logRows_.setFields({QStringLiteral("MSG")});
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * FROM ERRORLOG WHERE USERID=:USERID ORDER BY rowid"));
    q.bind(QStringLiteral("USERID"), context_.UserId);
    if (q.open()) {
        for (bool row = !q.eof(); row; row = q.next())
            logRows_.addRow(QVariantList{q.asString(QStringLiteral("MSG"))});
    }
    if (!PaperName.isEmpty())
        ppReport1.page().setPaperName(PaperName);
    return ppReport1;
}

void TFormGenIRASTxt::BeginProgress(int maximum, const QString& text)
{
    ProgressBar1->setMaximum(std::max(maximum, 1));
    ProgressBar1->setValue(0);
    Label1->setText(text);
}

void TFormGenIRASTxt::SetProgressText(const QString& text)
{
    Label1->setText(text);
}

bool TFormGenIRASTxt::StepProgress()
{
    ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
    QCoreApplication::processEvents();
    if (!Cancelled)
        return true;
    if (ui::ask(QStringLiteral("Cancel the process.........."), ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Warning) ==
        ui::Answer::Yes)
        return false;
    Cancelled = false;
    return true;
}

void TFormGenIRASTxt::EndProgress() {}

void TFormGenIRASTxt::ClearMessages()
{
    messages_.ClearMessages();
}

void TFormGenIRASTxt::AddMessage(const QString& line)
{
    messages_.AddMessage(line);
}

void TFormGenIRASTxt::ShowMessages(const QString& title)
{
    messages_.ShowMessages(title);
}

QStringList TFormGenIRASTxt::Messages() const
{
    return messages_.Messages();
}
