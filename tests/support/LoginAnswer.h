#pragma once
#include "shell/ui/FormLogin.h"
#include "support/ScriptedUi.h"

#include <QLineEdit>

// Answers the next login dialog with a user and password; a refused login is then cancelled, as a
// user would close the dialog after its message.
inline void AnswerLogin(testing_support::ScriptedUi& ui, const QString& id, const QString& password)
{
    ui.onDialog([id, password](QDialog& d) {
        auto& f = dynamic_cast<TFormLogin&>(d);
        f.EditUser->setText(id);
        f.EditPwd->setText(password);
        f.BitBtn1Click();
        if (f.result() != QDialog::Accepted)
            f.BitBtn2Click();
        return f.result();
    });
}
