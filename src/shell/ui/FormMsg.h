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
// Set when the user confirms the stop question; cleared at the start of every step.
extern bool ProgressCancelled;

// Creates the window when it does not exist yet.
TFormMsg* EnsureFormMsg();
void FreeFormMsg();

// Caption "Progress Bar", the maximum (taken only if the window was hidden) and the message line.
void ShowProgress(int maximum, const QString& message);
void ResetProgress();
// Processes pending window messages, then advances the bar; false when the user chose to stop
// during this call.
bool StepProgress();
void CloseProgress();
