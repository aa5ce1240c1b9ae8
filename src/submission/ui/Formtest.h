#pragma once
// "Debug Mode..": the income-tax generator's trace window. It is never shown; a run's trace lines
// go into its memo.
#include <QWidget>
#include <functional>

class QPlainTextEdit;

class TFormtest : public QWidget {
    Q_OBJECT
public:
    explicit TFormtest(QWidget* parent = nullptr);
    ~TFormtest() override;

    QPlainTextEdit* Memo1 = nullptr;
};

// Made by the first traced run, kept until the program ends.
extern TFormtest* Formtest;

// Starts a traced run: makes Formtest when there is none yet and empties its memo. The callback
// adds one line to the memo and lets pending window messages run at the windows' pace (the first
// line at once), so the run's Cancel button is heard while a record is built.
std::function<void(const QString&)> StartTraceRun();
