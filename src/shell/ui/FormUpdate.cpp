/*
 * Shows a run's steps in a small window that is replaced for each progress, and turns Esc into a
 * request to stop. The request is the flag shared with the progress window: the key handler has it
 * set after a yes, and StepProgress takes it. The run occupies the UI thread, so the window
 * repaints and hears keys when the steps process events.
 */
#include "shell/ui/FormUpdate.h"

#include "shell/ui/FormMsg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

int TFormUpdate::StepDelayMs = 500;

TFormUpdate::TFormUpdate(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("System Update"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setMinimumWidth(360);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
}

void TFormUpdate::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ConfirmProgressStop();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void StepUpdateProgress(TFormUpdate& form, const QString& text)
{
    if (!form.isVisible())
        form.show();
    form.Label1->setText(text);
    // Ten steps fill the bar from 0; later ones leave it at 100.
    form.ProgressBar1->setValue(std::min(100, form.ProgressBar1->value() + 10));
    QCoreApplication::processEvents();
    if (TFormUpdate::StepDelayMs > 0) {
        QElapsedTimer timer;
        timer.start();
        // Short rounds instead of one long sleep keep the window painted and Esc working; a
        // confirmed stop does not shorten the wait.
        while (timer.elapsed() < TFormUpdate::StepDelayMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    }
}

UpdateWindowFeedback::UpdateWindowFeedback() = default;

UpdateWindowFeedback::~UpdateWindowFeedback() = default;

TFormUpdate& UpdateWindowFeedback::window()
{
    if (!window_)
        window_ = std::make_unique<TFormUpdate>();
    return *window_;
}

void UpdateWindowFeedback::BeginProgress(int, const QString& text)
{
    // A stop left from an earlier run would make the first StepProgress return false.
    ProgressCancelled = false;
    // A new window starts its bar at 0; a non-empty first text then moves it to 10.
    window_.reset();
    window().show();
    QCoreApplication::processEvents();
    if (!text.isEmpty())
        StepUpdateProgress(window(), text);
}

void UpdateWindowFeedback::SetProgressText(const QString& text)
{
    StepUpdateProgress(window(), text);
}

bool UpdateWindowFeedback::StepProgress()
{
    QCoreApplication::processEvents();
    return !TakeProgressStop();
}

void UpdateWindowFeedback::EndProgress()
{
    if (window_)
        window_->close();
    window_.reset();
}
