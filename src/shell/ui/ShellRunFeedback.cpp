#include "ShellRunFeedback.h"

#include "shell/ui/FormInit.h"
#include "shell/ui/FormMsg.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace {

// The modal window the user works in, else the active one; never the run's own two windows.
QWidget* RunOwner()
{
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (w && w != FormMsg && w != FormInit)
            return w;
    return nullptr;
}

} // namespace

ShellRunFeedback::ShellRunFeedback() : owner_(RunOwner()) {}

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
    FormMsg->StaticText1->repaint();
}

bool ShellRunFeedback::StepProgress()
{
    return ::StepProgress();
}

bool ShellRunFeedback::StepProgressBy(int count)
{
    if (count <= 0)
        return true;
    if (FormMsg && count > 1) {
        QProgressBar* bar = FormMsg->ProgressBar1;
        bar->setValue(std::min(bar->value() + count - 1, bar->maximum()));
    }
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

void ShellRunFeedback::AddMessages(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    lines_ << lines;
    EnsureFormInit()->AddLine(lines.join(QLatin1Char('\n')));
}

void ShellRunFeedback::ShowMessages(const QString& title)
{
    if (!FormInit || !FormInit->HasMessages())
        return;
    if (!title.isEmpty())
        FormInit->setWindowTitle(title);
    // A parentless window is blocked by every modal window: its Close button and Esc would do nothing.
    QWidget* owner = owner_ ? owner_.data() : RunOwner();
    if (owner && FormInit->parentWidget() != owner)
        FormInit->setParent(owner, FormInit->windowFlags());
    FormInit->show();
}

QStringList ShellRunFeedback::Messages() const
{
    return lines_;
}
