#pragma once
#include "shell/ui/FormLogin.h"
#include "shell/WorkingContext.h"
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

// Logs the user on to the company through the login dialog as the logon does: the rights into
// `context`, then the user's work rows refreshed while the dialog exists. False when either fails;
// the ui's texts then tell why.
inline bool LogInThroughDialog(testing_support::ScriptedUi& ui, db::Connection& company, shell::WorkingContext& context,
                               const QString& id, const QString& password,
                               const QString& companyCode = QStringLiteral("DEMO"))
{
    LoginSettings settings;
    settings.company = &company;
    settings.context = &context;
    TFormLogin login(settings);
    FormLogin = &login;
    AnswerLogin(ui, id, password);
    const bool ok = login.Execute(companyCode);
    context.UserId = login.Rights.UserId;
    context.AccessFilter = login.Rights.AccessFilter;
    context.SelectionFilter = login.Rights.SelectionFilter;
    context.HideWageRight = login.Rights.HideWageRight;
    context.HideWageFilter = login.Rights.HideWageFilter;
    const bool refreshed = ok && RefreshLoginWorkRows(company, context.UserId, context.IncomeYearNo());
    FormLogin = nullptr;
    return ok && refreshed;
}
