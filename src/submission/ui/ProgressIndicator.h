#pragma once
// "Progress Indicator": the small window a file-generator dialog shows while its run writes, in
// place of the shared progress window. It is the run's feedback (label, bar, Cancel with its
// question) and prints the "IRASLINE ERROR LISTING" of the user's ERRORLOG rows.
#include "common/RunFeedback.h"
#include "platform/report/Report.h"
#include "shell/ShellRunFeedback.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
namespace db {
class Connection;
}

class TProgressIndicator : public QDialog, public RunFeedback {
    Q_OBJECT
public:
    TProgressIndicator(db::Connection& connection, const QString& userId, QWidget* parent = nullptr);

    // "&Close" closes the window; "&Cancel" sets Cancelled.
    void Button1Click();
    // The error listing of the user's ERRORLOG rows: built over the rows as they are now.
    report::Layout& ErrorListing();

    // RunFeedback: the label, the bar and the cancel question, once per employee.
    void BeginProgress(int maximum, const QString& text) override;
    void SetProgressText(const QString& text) override;
    [[nodiscard]] bool StepProgress() override;
    void EndProgress() override;
    void ClearMessages() override;
    void AddMessage(const QString& line) override;
    void ShowMessages(const QString& title) override;
    QStringList Messages() const override;

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    bool Cancelled = false;
    // The paper of the error listing (the main window's paper).
    QString PaperName;

signals:
    // Every text the label shows, in order.
    void progressTextChanged(const QString& text);

protected:
    // The run is over: its last text, the button turned to "&Close", the window hidden.
    void EndRun(const QString& finalLabel);
    // Previews the error listing.
    void PreviewErrorListing();

    db::Connection& conn_;
    // The feedback of the modules the window creates (their own messages and progress).
    ShellRunFeedback messages_;

private:
    QString userId_;
    report::MemoryDataSource logRows_;
    report::Layout ppReport1;
};
