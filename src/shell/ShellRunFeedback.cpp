/*
 * Passes a run's feedback on to two shared windows: progress text goes to FormMsg, messages go to
 * FormInit. Messages are also kept in lines_, so Messages() does not depend on the window.
 */
#include "ShellRunFeedback.h"

#include "shell/FormInit.h"
#include "shell/FormMsg.h"

#include <QLabel>
#include <QPlainTextEdit>

void ShellRunFeedback::BeginProgress(int maximum, const QString& text)
{
    ShowProgress(maximum, text);
}

void ShellRunFeedback::SetProgressText(const QString& text)
{
    if (!FormMsg)
        return;
    FormMsg->StaticText1->setText(text);
    FormMsg->StaticText1->adjustSize();
    // Paints at once, because a busy run may not get back to the event loop to do it.
    FormMsg->StaticText1->repaint();
}

bool ShellRunFeedback::StepProgress()
{
    return ::StepProgress();
}

void ShellRunFeedback::EndProgress()
{
    CloseProgress();
}

void ShellRunFeedback::ClearMessages()
{
    lines_.clear();
    if (FormInit)
        FormInit->Memo1->clear();
}

void ShellRunFeedback::AddMessage(const QString& line)
{
    lines_ << line;
    EnsureFormInit()->AddLine(line);
}

void ShellRunFeedback::ShowMessages(const QString& title)
{
    // Tests the pointer rather than calling EnsureFormInit, so a run without messages creates no
    // window.
    if (!FormInit || !FormInit->HasMessages())
        return;
    if (!title.isEmpty())
        FormInit->setWindowTitle(title);
    FormInit->show();
}

QStringList ShellRunFeedback::Messages() const
{
    return lines_;
}
