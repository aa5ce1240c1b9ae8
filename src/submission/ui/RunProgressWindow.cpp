/*
 * Serves as the feedback of a run that works on the window's own thread. The run calls
 * BeginProgress, then steps; steps pile up in waitingSteps_ until the pace allows the bar to move
 * and window events to be handled, and that is when a press of Cancel can set the flag the next
 * check reads. Message lines go to the shared list when one was given, otherwise to the window's
 * own.
 */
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

RunProgressWindow::RunProgressWindow(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent,
                                     RunFeedback* runMessages)
    : QDialog(parent), conn_(connection), context_(context), sharedMessages_(runMessages)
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
    setWindowModality(Qt::ApplicationModal);
}

// Defined here, where both module classes are complete, because the header only declares them and
// unique_ptr needs the full type to delete them.
RunProgressWindow::~RunProgressWindow() = default;

void RunProgressWindow::CreateModules()
{
    // A request left over from an earlier run would otherwise bring up the cancel question at this
    // run's first step.
    CancelFlag() = false;
    // The job's message list starts here, so the creation's lines (a missing year row, the CPF
    // modules' lines) reach the user with the run's.
    ClearMessages();
    modules_ = std::make_unique<GenerationModules>(conn_, context_, *this);
    dataModule4_ = std::make_unique<TDataModule4>(conn_, context_, *this);
    if (!dataModule4_->HasPayPara1())
        ui::showWarning(QStringLiteral("DataBase Year not defined !"));
    CreationError = ClearRunTables(conn_, context_.UserId);
}

void RunProgressWindow::Button1Click()
{
    // The caption is the window's state: reject() tests the same text, so changing the wording
    // means changing both places.
    if (Button1->text() == QLatin1String("&Close"))
        close();
    else
        CancelFlag() = true;
}

void RunProgressWindow::reject()
{
    // Qt's close() on a visible dialog also comes through here, so until the caption is "&Close"
    // the window stays open.
    if (Button1->text() == QLatin1String("&Close"))
        QDialog::reject();
}

void RunProgressWindow::SetClock(const FeedbackPace::Clock& clock)
{
    pace_.SetClock(clock);
    messages_.SetClock(clock);
}

void RunProgressWindow::BeginProgress(int maximum, const QString& text)
{
    // At least 1, because a QProgressBar whose minimum and maximum are both 0 turns into a busy
    // indicator.
    ProgressBar1->setMaximum(std::max(maximum, 1));
    ProgressBar1->setValue(0);
    waitingSteps_ = 0;
    lastPass_ = FeedbackPace::Never;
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
    // An empty step neither moves the bar nor asks about a pending cancel.
    if (count <= 0)
        return true;
    // Steps that come too early are kept for later: three steps before the pace is due leave 3
    // waiting, and a fourth that is due moves the bar by 4.
    waitingSteps_ += count;
    if (pace_.Due(lastPass_)) {
        MoveBar();
        QCoreApplication::processEvents();
    }
    if (!CancelFlag())
        return true;
    // Either answer takes the request: a yes stops the run once, a no lets it go on.
    CancelFlag() = false;
    // True tells the run to go on, so a yes to the question is what returns false.
    return ui::ask(QStringLiteral("Cancel the process.........."), ui::Buttons::YesNo, ui::Answer::No,
                   ui::Icon::Warning) != ui::Answer::Yes;
}

void RunProgressWindow::MoveBar()
{
    // Capped because QProgressBar ignores a value beyond its maximum: at 8 of 10 with 5 steps
    // waiting, the bar goes to 10 instead of staying at 8.
    if (waitingSteps_ > 0)
        ProgressBar1->setValue(std::min(ProgressBar1->value() + waitingSteps_, ProgressBar1->maximum()));
    waitingSteps_ = 0;
}

void RunProgressWindow::EndProgress()
{
    // Shows the steps still held back by the pace; it does not fill a bar whose run stopped early.
    MoveBar();
}

void RunProgressWindow::ClearMessages()
{
    if (!sharedMessages_)
        messages_.ClearMessages();
}

void RunProgressWindow::AddMessage(const QString& line)
{
    (sharedMessages_ ? *sharedMessages_ : messages_).AddMessage(line);
}

void RunProgressWindow::AddMessages(const QStringList& lines)
{
    (sharedMessages_ ? *sharedMessages_ : messages_).AddMessages(lines);
}

void RunProgressWindow::ShowMessages(const QString& title)
{
    if (!sharedMessages_)
        messages_.ShowMessages(title);
}

QStringList RunProgressWindow::Messages() const
{
    return sharedMessages_ ? sharedMessages_->Messages() : messages_.Messages();
}
