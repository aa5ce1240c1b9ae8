#include "ShellRunFeedback.h"

#include "shell/ui/FormInit.h"
#include "shell/ui/FormMsg.h"
#include "platform/ui/QtUi.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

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
    ShowList(title, shown_ == ListShown::AtEnd);
}

void ShellRunFeedback::FinishMessages()
{
    if (FormInit)
        FormInit->hide();
    ShowList(QString(), true);
}

void ShellRunFeedback::ShowList(const QString& title, bool modal)
{
    if (!FormInit || !FormInit->HasMessages())
        return;
    if (!title.isEmpty())
        FormInit->setWindowTitle(title);
    // The owner is known only now: the window that started the run may since have been hidden, or a
    // dialog shown over it.
    QWidget* owner = ListOwner();
    if (FormInit->parentWidget() != owner)
        FormInit->setParent(owner, FormInit->windowFlags());
    // Modal, the list stays above that window and is closed before a preview or the next dialog opens.
    if (modal)
        ui::execDialog(*FormInit);
    else
        FormInit->show();
}

QStringList ShellRunFeedback::Messages() const
{
    return lines_;
}
