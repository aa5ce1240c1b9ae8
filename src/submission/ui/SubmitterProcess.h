#pragma once
// The submitter program started from the API console: its process, and the modal window that keeps
// the program painting while it runs.
#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;

struct SubmitterProcessResult {
    bool Started = false;
    bool Crashed = false;
    int ExitCode = 0;
    QString Error;  // why it did not start
};

// "IRAS submission in progress, please wait...": no close button, no controls, Escape and closing
// ignored; it goes when the caller hides it.
class TFormSubmitWait : public QDialog {
    Q_OBJECT
public:
    explicit TFormSubmitWait(QWidget* parent = nullptr);
    void reject() override {}

    QLabel* Label1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};

inline const QString SubmitWaitText = QStringLiteral("IRAS submission in progress, please wait...");

// Starts `program` with the arguments as a list (no shell), the program's environment, no standard
// input and `folder` as working folder. With `wait`, the modal window is shown until it ends and
// its exit code is returned; otherwise it is left running on its own.
SubmitterProcessResult RunSubmitterAndWait(const QString& program, const QStringList& arguments, bool wait,
                                           const QString& folder);
