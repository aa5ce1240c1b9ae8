/*
 * Builds the progress and sign-in windows and ties them to the run through RunHooks. The run
 * occupies the thread, so the hooks process pending events themselves; without that, neither
 * painting nor a press of Cancel would get through. Cancelling only sets a flag, which the run
 * reads through cancelRequested. The sign-in is a modal dialog of its own, opened from the browser
 * hook.
 */
#include "SubmitterWindows.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace submitter {

ProgressWindow::ProgressWindow()
{
    setWindowTitle(QStringLiteral("IRAS API Submission"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(QStringLiteral("Signing in to IRAS"), this);
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProgressWindow::cancel);
    setMinimumWidth(320);
}

void ProgressWindow::showBatch(int batch, int batches)
{
    text_->setText(QStringLiteral("Submitting batch %1 of %2").arg(batch).arg(batches));
}

// The flag is never cleared, so one window serves one run. A second press changes nothing.
void ProgressWindow::cancel()
{
    cancelled_ = true;
    text_->setText(QStringLiteral("Cancelling after the batch being sent"));
}

// QDialog also routes Esc and the window's close here. The base version is not called, since it
// would hide the window during the run.
void ProgressWindow::reject() { cancel(); }

SignInWindow::SignInWindow()
{
    setWindowTitle(QStringLiteral("IRAS sign-in"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Sign in with CorpPass in the browser window that has opened. When the "
                                           "browser has left the sign-in page, copy the address it shows and "
                                           "paste it here."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    address_ = new QLineEdit(this);
    layout->addWidget(address_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(480);
}

QString SignInWindow::address() const { return address_->text().trimmed(); }

// The hooks hold the window by reference, so it must outlive them.
RunHooks WindowRunHooks(ProgressWindow& window, std::function<bool()> stopRequested)
{
    RunHooks hooks;
    hooks.keepAlive = [] { QCoreApplication::processEvents(); };
    hooks.cancelRequested = [&window, stopRequested = std::move(stopRequested)] {
        // Events go first, so a press still waiting in the queue counts at this poll and not at
        // the next one.
        QCoreApplication::processEvents();
        // An empty std::function throws when called, hence the test before the call.
        return (stopRequested && stopRequested()) || window.cancelRequested();
    };
    hooks.batchStarting = [&window](int batch, int batches) {
        window.showBatch(batch, batches);
        // Lets the new text be painted before the request starts.
        QCoreApplication::processEvents();
    };
    hooks.browser = BrowserSignInWithWindow;
    return hooks;
}

std::optional<QString> BrowserSignInWithWindow(const QUrl& loginUrl)
{
    // The browser is opened first because exec blocks until the user closes the dialog.
    QDesktopServices::openUrl(loginUrl);
    SignInWindow window;
    // Ok with an empty or blank address counts as a cancel.
    if (window.exec() != QDialog::Accepted || window.address().isEmpty())
        return std::nullopt;
    return window.address();
}

} // namespace submitter
