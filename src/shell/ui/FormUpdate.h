#pragma once
// The "System Update" window of the schema upgrade: a bold centred label above a bar from 0 to 100,
// shown without modality for a group of steps and freed after it.
#include "common/RunFeedback.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QLabel;
class QProgressBar;

class TFormUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TFormUpdate(QWidget* parent = nullptr);

    QLabel* Label1;
    QProgressBar* ProgressBar1;

    // Milliseconds StepUpdateProgress lets each step stand, so a person can read it; tests set 0.
    static int StepDelayMs;

protected:
    // Esc asks "Terminate processing ?", as in the shared progress window.
    void keyPressEvent(QKeyEvent* event) override;
};

// Shows the window (created by the caller) with the step text, moves the bar on by 10, lets window
// messages run and waits StepDelayMs.
void StepUpdateProgress(TFormUpdate& form, const QString& text);

// The upgrade's steps in "System Update" windows: each progress gets a window of its own, shown
// when it begins, stepped by each text and freed when it ends.
class UpdateWindowFeedback : public RunFeedback {
public:
    UpdateWindowFeedback();
    ~UpdateWindowFeedback() override;

    void BeginProgress(int maximum, const QString& text) override;
    // As StepUpdateProgress.
    void SetProgressText(const QString& text) override;
    // Lets window messages run; false once for a stop confirmed since the last step.
    [[nodiscard]] bool StepProgress() override;
    void EndProgress() override;

    void ClearMessages() override { lines_.clear(); }
    void AddMessage(const QString& line) override { lines_ << line; }
    void ShowMessages(const QString&) override {}
    QStringList Messages() const override { return lines_; }

private:
    TFormUpdate& window();

    std::unique_ptr<TFormUpdate> window_;
    QStringList lines_;
};
