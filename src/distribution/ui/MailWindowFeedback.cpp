#include "distribution/ui/MailWindowFeedback.h"

#include "platform/ui/Ui.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <memory>

namespace mailwindow {

void StatusAndProgress::BeginProgress(int maximum, const QString& text)
{
    if (progress_)
        progress_->BeginProgress(maximum, text);
}

void StatusAndProgress::SetProgressText(const QString& text)
{
    status_.setText(text);
    if (progress_) {
        progress_->SetProgressText(text);
        // Only the bar's steps let the window's messages run: a stop confirmed there is taken by the
        // next step, before the next employee.
        status_.repaint();
    } else {
        QCoreApplication::processEvents();
    }
}

bool StatusAndProgress::StepProgress()
{
    return StepProgressBy(1);
}

bool StatusAndProgress::StepProgressBy(int count)
{
    if (progress_)
        return progress_->StepProgressBy(count);
    QCoreApplication::processEvents();
    return true;
}

void StatusAndProgress::EndProgress()
{
    if (progress_)
        progress_->EndProgress();
}

void StatusAndProgress::ClearMessages()
{
    if (progress_)
        progress_->ClearMessages();
    lines_.clear();
}

void StatusAndProgress::AddMessage(const QString& line)
{
    if (progress_)
        progress_->AddMessage(line);
    else
        lines_ << line;
}

void StatusAndProgress::AddMessages(const QStringList& lines)
{
    if (progress_)
        progress_->AddMessages(lines);
    else
        lines_ << lines;
}

void StatusAndProgress::ShowMessages(const QString& title)
{
    if (progress_)
        progress_->ShowMessages(title);
}

QStringList StatusAndProgress::Messages() const
{
    return progress_ ? progress_->Messages() : lines_;
}

void StatusAndProgress::ShowNotice(Notice kind, const QString& text)
{
    if (kind == Notice::Error)
        ui::showError(text);
    else
        ui::showMessage(text);
}

bool StatusAndProgress::AskYesNo(const QString& question)
{
    return ui::confirm(question, ui::Answer::No);
}

// The window keeps painting and answering while a slow server takes its time; the run's commands
// are disabled meanwhile, and the run's database work stays on this thread.
void StatusAndProgress::RunWaiting(const std::function<void()>& work)
{
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create(work));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    worker->wait();
}

void StatusAndProgress::Pause(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace mailwindow

MailWindowFeedback::MailWindowFeedback(QLabel& status, RunFeedback* progress, int employees)
    : Side{mailwindow::StatusAndProgress(status, progress)}, BoundedRunFeedback(Window),
      hasProgress_(progress != nullptr)
{
    if (hasProgress_)
        BeginProgress(employees, QStringLiteral("Sending e-mail..."));
}

MailWindowFeedback::~MailWindowFeedback()
{
    (void)Flush();
    if (hasProgress_)
        EndProgress();
}
