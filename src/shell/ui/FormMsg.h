#pragma once
// The shared progress window: a message line and a bar, shown while a loop works through records on
// the UI thread. It is application modal, so no other command can start a run inside the one going
// on. Esc asks whether to stop; a yes makes the step in progress report false so the loop ends.
#include <QDialog>

class QLabel;
class QProgressBar;

class TFormMsg : public QDialog {
    Q_OBJECT
public:
    explicit TFormMsg(QWidget* parent = nullptr);
    ~TFormMsg() override;

    QLabel* StaticText1;
    QProgressBar* ProgressBar1;
    int ProgressMax = 0;  // the maximum the next appearance gives the bar

    // Handlers, public so tests can drive them without a real key press.
    void FormShow();
    void FormKeyDown(int key);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern TFormMsg* FormMsg;
// Set when the user confirms the stop question, wherever the run was processing window messages
// at the time (a mail run waits in loops of its own); it stays set until a step reports it or a new
// run shows the progress window.
extern bool ProgressCancelled;

// Asks "Terminate processing ?" and sets ProgressCancelled on a yes.
void ConfirmProgressStop();
// True once for a confirmed stop, which it clears.
bool TakeProgressStop();

// Creates the window when it does not exist yet.
TFormMsg* EnsureFormMsg();
void FreeFormMsg();

// Caption "Progress Bar", the maximum (taken only if the window was hidden, when a new run begins
// without an earlier run's stop) and the message line.
void ShowProgress(int maximum, const QString& message);
void ResetProgress();
// Processes pending window messages, then advances the bar; false when the user chose to stop
// during this call or since the last step.
bool StepProgress();
// The window is shown for a run: not closed, nor waiting for the window manager to leave the screen.
bool ProgressShown();
// Hides the window, once the window manager has put it on the screen (ui::hideWindow).
void CloseProgress();
