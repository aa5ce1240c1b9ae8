#pragma once
// The message list of the imports: a read-only memo over a Close button; its user sets the caption,
// fills the memo one message per line and shows it modally.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TFormLogMessage : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogMessage(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* bbtnCls;

    void AddLine(const QString& line);
    QStringList Lines() const;
    bool HasLines() const;
    void Clear();

    void bbtnClsClick();
};
