#pragma once
// The "System Update" window of the schema upgrade: a bold centred label above a bar from 0 to 100,
// shown without modality for a group of steps and freed after it.
#include <QDialog>
#include <QStringList>
#include <memory>

class RunFeedback;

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
    // Every step text shown since the last clear, in order, across windows (read by tests and
    // support, and the way the logon tells whether any upgrade work ran).
    static QStringList& StepHistory();
};

// Shows the window (created by the caller) with the step text, moves the bar on by 10, lets window
// messages run and waits StepDelayMs.
void StepUpdateProgress(TFormUpdate& form, const QString& text);

// The steps of one "System Update" window. A tool without a screen passes a run feedback: the step
// texts then go to it and no window is made.
class UpdateSteps {
public:
    explicit UpdateSteps(RunFeedback* headless = nullptr);
    ~UpdateSteps();
    UpdateSteps(const UpdateSteps&) = delete;
    UpdateSteps& operator=(const UpdateSteps&) = delete;

    // The window without a step text yet.
    void Show();
    // As StepUpdateProgress.
    void Step(const QString& text);
    void Close();

private:
    TFormUpdate& window();

    RunFeedback* headless_;
    std::unique_ptr<TFormUpdate> window_;
};
