#include "submission/ui/RunProgressWindow.h"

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

RunProgressWindow::RunProgressWindow(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    Label1 = new QLabel;
    Button1 = new QPushButton(QStringLiteral("&Cancel"));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setTextVisible(false);
    auto* top = new QHBoxLayout;
    top->addWidget(Label1, 1);
    top->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ProgressBar1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

RunProgressWindow::~RunProgressWindow() = default;

void RunProgressWindow::CreateModules()
{
    CancelFlag() = false;
    // The generation modules first: their creation starts the job's message list.
    modules_ = std::make_unique<GenerationModules>(conn_, context_, messages_);
    dataModule4_ = std::make_unique<TDataModule4>(conn_, context_, messages_);
    if (!dataModule4_->HasPayPara1())
        ui::showWarning(QStringLiteral("DataBase Year not defined !"));
    CreationError = ClearRunTables(conn_, context_.UserId);
}

void RunProgressWindow::Button1Click()
{
    if (Button1->text() == QLatin1String("&Close"))
        close();
    else
        CancelFlag() = true;
}

void RunProgressWindow::BeginProgress(int maximum, const QString& text)
{
    ProgressBar1->setMaximum(std::max(maximum, 1));
    ProgressBar1->setValue(0);
    SetProgressText(text);
}

void RunProgressWindow::SetProgressText(const QString& text)
{
    Label1->setText(text);
}

bool RunProgressWindow::StepProgress()
{
    return StepProgressBy(1);
}

bool RunProgressWindow::StepProgressBy(int count)
{
    if (count <= 0)
        return true;
    ProgressBar1->setValue(std::min(ProgressBar1->value() + count, ProgressBar1->maximum()));
    QCoreApplication::processEvents();
    if (!CancelFlag())
        return true;
    if (ui::ask(QStringLiteral("Cancel the process.........."), ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Warning) ==
        ui::Answer::Yes)
        return false;
    CancelFlag() = false;
    return true;
}

void RunProgressWindow::EndProgress() {}

void RunProgressWindow::ClearMessages()
{
    messages_.ClearMessages();
}

void RunProgressWindow::AddMessage(const QString& line)
{
    messages_.AddMessage(line);
}

void RunProgressWindow::AddMessages(const QStringList& lines)
{
    messages_.AddMessages(lines);
}

void RunProgressWindow::ShowMessages(const QString& title)
{
    messages_.ShowMessages(title);
}

QStringList RunProgressWindow::Messages() const
{
    return messages_.Messages();
}
