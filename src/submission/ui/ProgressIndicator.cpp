#include "submission/ui/ProgressIndicator.h"

#include "engine/GenerationModules.h"
#include "platform/db/Query.h"
#include "platform/ui/Ui.h"
#include "shell/WorkingContext.h"
#include "submission/DataModule4.h"
#include "submission/IncomeTaxPreparation.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using report::mm;

TProgressIndicator::TProgressIndicator(db::Connection& connection, const shell::WorkingContext& context,
                                       QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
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
}

TProgressIndicator::~TProgressIndicator() = default;

void TProgressIndicator::CreateRun()
{
    Cancelled = false;
    log_ = std::make_unique<IncomeTaxErrorLog>(conn_, context_.UserId);
    dataModule4_ = std::make_unique<TDataModule4>(conn_, context_, messages_);
    modules_ = std::make_unique<GenerationModules>(conn_, context_, messages_);
    if (!dataModule4_->HasPayPara1())
        ui::showWarning(QStringLiteral("DataBase Year not defined !"));
    CreationError = ClearRunTables(conn_, context_.UserId);
}

void TProgressIndicator::Button1Click()
{
    if (Button1->text() == QLatin1String("&Close"))
        close();
    else
        Cancelled = true;
}

report::Layout& TProgressIndicator::ErrorListing()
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

void TProgressIndicator::EndRun(const QString& finalLabel)
{
    SetProgressText(finalLabel);
    Button1->setText(QStringLiteral("&Close"));
    hide();
}

void TProgressIndicator::PreviewErrorListing()
{
    ErrorListing();
    report::preview(ppReport1);
}

void TProgressIndicator::BeginProgress(int maximum, const QString& text)
{
    ProgressBar1->setMaximum(std::max(maximum, 1));
    ProgressBar1->setValue(0);
    SetProgressText(text);
}

void TProgressIndicator::SetProgressText(const QString& text)
{
    Label1->setText(text);
    emit progressTextChanged(text);
}

bool TProgressIndicator::StepProgress()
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

void TProgressIndicator::EndProgress() {}

void TProgressIndicator::ClearMessages()
{
    messages_.ClearMessages();
}

void TProgressIndicator::AddMessage(const QString& line)
{
    messages_.AddMessage(line);
}

void TProgressIndicator::ShowMessages(const QString& title)
{
    messages_.ShowMessages(title);
}

QStringList TProgressIndicator::Messages() const
{
    return messages_.Messages();
}
