#include "distribution/ui/MailWindowFeedback.h"

#include "platform/ui/Ui.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QThreadPool>
#include <QTimer>
#include <condition_variable>
#include <mutex>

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

namespace {
// The one thread that waits on the mail server for the window, kept for the life of the program: a
// thread made for each mail costs its stack, its memory arena and its libraries' per-thread state,
// more than a short mail to a near server.
QThreadPool& waitingThread()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *pool;
}
} // namespace

// The window keeps painting and answering while a slow server takes its time; the run's commands
// are disabled meanwhile, and the run's database work stays on this thread.
void StatusAndProgress::RunWaiting(const std::function<void()>& work)
{
    QEventLoop loop;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    waitingThread().start([&] {
        work();
        // The loop is quit from this thread's event queue; the last touch of the run's objects is the
        // flag, after which the run may go on and end them.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        const std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    loop.exec();
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return done; });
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
