#include "ShellRunFeedback.h"

#include "shell/ui/FormInit.h"
#include "shell/ui/FormMsg.h"
#include "platform/ui/QtUi.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <memory>

namespace {

// The modal window the user works in, else the active one; never the run's own two windows, nor
// a window the run has hidden, which would take the list out of sight with it.
QWidget* ListOwner()
{
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (w && w != FormMsg && w != FormInit && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

void ShellRunFeedback::BeginProgress(int maximum, const QString& text)
{
    // A run that opens the window again at every record while it shows (the value-in-kind import)
    // only gives it a new text and the maximum of its next appearance: at the pace, so that a record
    // costs neither a repaint nor a pass of its own.
    if (ProgressShown()) {
        FormMsg->ProgressMax = maximum;
        SetProgressText(text);
        return;
    }
    waitingSteps_ = 0;
    textWaits_ = false;
    ShowProgress(maximum, text);
    lastText_ = pace_.Now();
    // The first step lets the window paint.
    lastPass_ = FeedbackPace::Never;
}

void ShellRunFeedback::SetProgressText(const QString& text)
{
    if (!FormMsg)
        return;
    waitingText_ = text;
    textWaits_ = true;
    // A text set before a long query shows during it, unless one was painted a moment ago.
    if (pace_.Due(lastText_))
        ShowText();
}

bool ShellRunFeedback::StepProgress()
{
    return StepProgressBy(1);
}

bool ShellRunFeedback::StepProgressBy(int count)
{
    if (count <= 0)
        return true;
    waitingSteps_ += count;
    if (pace_.Due(lastPass_)) {
        ShowText();
        AppendLines();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        MoveBar();
    }
    return !TakeProgressStop();
}

void ShellRunFeedback::EndProgress()
{
    MoveBar();
    AppendLines();
    CloseProgress();
}

void ShellRunFeedback::MoveBar()
{
    if (FormMsg && waitingSteps_ > 0) {
        QProgressBar* bar = FormMsg->ProgressBar1;
        bar->setValue(std::min(bar->value() + waitingSteps_, bar->maximum()));
    }
    waitingSteps_ = 0;
}

void ShellRunFeedback::ShowText()
{
    if (!textWaits_ || !FormMsg)
        return;
    textWaits_ = false;
    FormMsg->StaticText1->setText(waitingText_);
    FormMsg->StaticText1->adjustSize();
    FormMsg->StaticText1->repaint();
    lastText_ = pace_.Now();
}

void ShellRunFeedback::ClearMessages()
{
    lines_.clear();
    waitingLines_.clear();
    if (FormInit)
        FormInit->Memo1->clear();
}

void ShellRunFeedback::AddMessage(const QString& line)
{
    AddMessages({line});
}

void ShellRunFeedback::AddMessages(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    lines_ << lines;
    waitingLines_ << lines;
    if (pace_.Due(lastLines_))
        AppendLines();
}

void ShellRunFeedback::AppendLines()
{
    if (waitingLines_.isEmpty())
        return;
    // One append lays the list out once for the whole batch.
    EnsureFormInit()->AddLine(waitingLines_.join(QLatin1Char('\n')));
    waitingLines_.clear();
    lastLines_ = pace_.Now();
}

void ShellRunFeedback::ShowMessages(const QString& title)
{
    ShowList(title, shown_ == ListShown::AtEnd);
}

void ShellRunFeedback::FinishMessages()
{
    ShowList(QString(), true);
}

void ShellRunFeedback::ShowList(const QString& title, bool modal)
{
    AppendLines();
    if (!FormInit || !FormInit->HasMessages())
        return;
    if (!title.isEmpty())
        FormInit->setWindowTitle(title);
    // The owner is known only now: the window that started the run may since have been hidden, or a
    // dialog shown over it.
    QWidget* owner = ListOwner();
    // Shown while the run goes on, a list already on the screen stays as it is.
    if (!modal && FormInit->isVisible())
        return;
    // Modal, the list stays above that window and is closed before a preview or the next dialog
    // opens. A list that has been on the screen (shown while the run went on) is shown in a window of
    // its own, mapped for the first time: hiding a window, giving it a new owner and mapping it again
    // at once is what a window manager may lose, leaving the modal loop with no window on the screen.
    if (modal && FormInit->windowHandle())
        RenewList(owner);
    else if (FormInit->parentWidget() != owner)
        FormInit->setParent(owner, FormInit->windowFlags());
    if (modal)
        ui::execDialog(*FormInit);
    else
        FormInit->show();
}

void ShellRunFeedback::RenewList(QWidget* owner)
{
    const std::unique_ptr<TFormInit> earlier(FormInit);
    FormInit = new TFormInit(owner);
    FormInit->setWindowTitle(earlier->windowTitle());
    FormInit->Memo1->setPlainText(earlier->Memo1->toPlainText());
    // As the list stood at the run's end: its last lines in view.
    FormInit->Memo1->moveCursor(QTextCursor::End);
    FormInit->Memo1->ensureCursorVisible();
}

QStringList ShellRunFeedback::Messages() const
{
    return lines_;
}
