#pragma once
// The message-list window: collects the messages of a run and is shown modally at the run's end
// when it holds any. Its object name is "FormInit", by which tests tell it from other dialogs.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TFormInit : public QDialog {
    Q_OBJECT
public:
    explicit TFormInit(QWidget* parent = nullptr);
    ~TFormInit() override;

    QPlainTextEdit* Memo1;
    QPushButton* bbtnCls;

    // True when Memo1 holds at least one line.
    bool HasMessages() const;
    void AddLine(const QString& line);

    void bbtnClsClick();
};

extern TFormInit* FormInit;

// Creates the window into its global when it does not exist yet; its creator frees it.
TFormInit* EnsureFormInit();
void FreeFormInit();
