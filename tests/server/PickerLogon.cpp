/*
 * Drives the company picker as a user would, with scripted answers in place of a person, and
 * collects what was shown. Both entry points put the picker on the company's row, register their
 * answers, and only then trigger the command, because its dialogs are answered while the call is
 * still running. They work on the program's global connections and forms, so each run ends by
 * disconnecting them for the next one.
 */
#include "PickerLogon.h"

#include "app/FormCompany.h"
#include "app/FormMain.h"
#include "app/PickerGlobals.h"
#include "shell/Connections.h"
#include "shell/ui/FormMsg.h"
#include "support/DemoCompany.h"
#include "support/LoginAnswer.h"
#include "support/ScriptedUi.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace servertest {

// googletest prints a LogonSeen through this when a comparison fails.
std::ostream& operator<<(std::ostream& out, const LogonSeen& s)
{
    return out << "messages [" << s.messages.join(QStringLiteral(" | ")).toStdString() << "] main window "
               << s.mainWindow << " panels [" << s.panels.join(QStringLiteral(" | ")).toStdString() << "] query "
               << s.queryName.toStdString() << " employees " << s.employeeCount << " quit " << s.quitCode;
}

namespace {

// Puts the picker on the company's row; false, with a test failure, when the list lacks it.
bool chooseCompany(TFormCompany& picker, const QString& code, const testing_support::ScriptedUi& ui)
{
    // -1 means not found; if a code appeared twice, the last row would win.
    int row = -1;
    for (int r = 0; r < static_cast<int>(picker.TableMCompany->rows().size()); ++r)
        if (picker.TableMCompany->rows().at(r).code == code)
            row = r;
    EXPECT_GE(row, 0) << code.toStdString() << " is not in the company list: " << ui.texts().join(' ').toStdString();
    if (row < 0)
        return false;
    picker.setCurrentRow(row);
    return true;
}

} // namespace

LogonSeen logonThroughPicker(const testing_support::DemoCompany& demo, const QString& code, const QString& id,
                             const QString& password, int busyTimeout)
{
    LogonSeen seen;
    testing_support::DemoScope scope(demo);
    testing_support::ScriptedUiGuard ui;
    {
        TFormCompany picker;
        picker.show();
        if (!chooseCompany(picker, code, *ui))
            return seen;
        AdsConnection1().setBusyTimeout(busyTimeout);
        AnswerLogin(*ui, id, password);
        // Runs inside the click below, while the main window is open, so its panels and counts
        // must be copied here. The reference cast throws if another kind of dialog appears, and
        // returning Rejected closes the window.
        ui->onDialog([&seen](QDialog& d) {
            auto& m = dynamic_cast<TFormMain&>(d);
            seen.mainWindow = true;
            for (int i = 0; i < 4; ++i)
                seen.panels << m.panelText(i);
            seen.queryName = m.Context.QueryName;
            seen.employeeCount = m.employeeCount();
            return int(QDialog::Rejected);
        });
        picker.BitBtn3Click();
        seen.messages = ui->messages();
        seen.quitCode = ui->quitCode;
        // FormMain is a global that outlives the picker, so it is deleted and cleared before
        // another logon in this process.
        delete FormMain;
        FormMain = nullptr;
        FreeFormMsg();
    }
    AdsConnection1().disconnect();
    // The connection object is shared, so a short timeout such as 100 would carry over to the next
    // logon; 10000 is this function's default.
    AdsConnection1().setBusyTimeout(10000);
    AdsConnection2().disconnect();
    return seen;
}

QStringList reindexThroughPicker(const testing_support::DemoCompany& demo, const QString& code)
{
    testing_support::DemoScope scope(demo);
    testing_support::ScriptedUiGuard ui;
    {
        TFormCompany picker;
        picker.show();
        if (!chooseCompany(picker, code, *ui))
            return {};
        // Registered before the key press, since the question is asked during it.
        ui->answer(ui::Answer::Yes, QStringLiteral("Re-indexing tables ?"));
        EXPECT_TRUE(picker.wwDBGrid1KeyDown(Qt::Key_F10));
    }
    AdsConnection1().disconnect();
    AdsConnection2().disconnect();
    return ui->messages();
}

} // namespace servertest
