/*
 * Asks for one line of text: the constructor lays out the prompt, edit box and buttons, and ask()
 * runs the dialog modally and copies the answer out.
 */
#include "shell/ui/InputBox.h"

#include "platform/ui/QtUi.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

InputBox::InputBox(const QString& caption, const QString& prompt, const QString& value, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    Prompt = new QLabel(prompt, this);
    Edit = new QLineEdit(value, this);
    layout->addWidget(Prompt);
    layout->addWidget(Edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool InputBox::ask(const QString& caption, const QString& prompt, QString& value)
{
    InputBox box(caption, prompt, value);
    if (ui::execDialog(box) != QDialog::Accepted)
        return false;
    // Written on OK alone, so a cancelled question leaves the caller's text as it was. The answer
    // is neither trimmed nor checked and may be empty.
    value = box.Edit->text();
    return true;
}
