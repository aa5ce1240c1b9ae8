#pragma once
// The one-line text question ("Input Box"): a prompt, a text box, OK and Cancel.
#include <QDialog>

class QLabel;
class QLineEdit;

class InputBox : public QDialog {
    Q_OBJECT
public:
    InputBox(const QString& caption, const QString& prompt, const QString& value, QWidget* parent = nullptr);

    // Shows the box through the ui service; false when the user cancelled, else `value` holds the answer.
    static bool ask(const QString& caption, const QString& prompt, QString& value);

    QLabel* Prompt;
    QLineEdit* Edit;
};
