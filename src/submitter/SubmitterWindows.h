#pragma once
// The submitter's two windows: the progress window with Cancel, and the sign-in window of the
// browser mode, which takes the address the browser ends at after the CorpPass sign-in.
#include "SubmissionRun.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QUrl;

namespace submitter {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    ProgressWindow();
    // "Submitting batch n of m"
    void showBatch(int batch, int batches);
    bool cancelRequested() const { return cancelled_; }
    void cancel();
    // Esc and the window's close ask what Cancel asks: the window stays, showing the run until it ends.
    void reject() override;

private:
    QLabel* text_;
    bool cancelled_ = false;
};

class SignInWindow : public QDialog {
    Q_OBJECT
public:
    SignInWindow();
    QLineEdit* addressEdit() const { return address_; }
    QString address() const;

private:
    QLineEdit* address_;
};

// The run's hooks on the progress window: the batch shown, Cancel (or `stopRequested`, the stop
// signals) polled between batches, and the window kept painting while a request runs.
RunHooks WindowRunHooks(ProgressWindow& window, std::function<bool()> stopRequested);

// Opens the login address in the desktop's browser and asks for the address it ends at; nothing
// when the user cancels.
std::optional<QString> BrowserSignInWithWindow(const QUrl& loginUrl);

} // namespace submitter
