// "Mail E - IRAS" from the main window's menu opens the e-mail window modally as FormEmail, listing
// the user's employees with stored documents, and frees it afterwards (free-table demo company).
#include "distribution/ui/FormEmail.h"

#include "shell/DemoCompanyFixture.h"
#include "support/ScriptedUi.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"

#include <gtest/gtest.h>

namespace {

using shelltest::DemoCompanyFixture;

TEST(MailCommand, OpensTheEmailWindowOnTheUsersStoredDocuments)
{
    DemoCompanyFixture demo{db::Kind::FreeTables, false};
    ASSERT_TRUE(demo.ok()) << demo.error().toStdString();
    testing_support::ScriptedUiGuard ui;
    std::unique_ptr<db::Connection> conn = demo.connect();
    const QStringList tables = {"E_IRAS", "EMPLOYEE", "EMPSERV"};
    const auto staff = DemoCompanyFixture::rows(
        *conn, "SELECT S.EMP_NO FROM EMPSERV S JOIN EMPLOYEE E ON E.EMP_NO = S.EMP_NO WHERE S.USERID = 'ADMIN' "
               "AND E.EMAIL_AC_NO <> '' ORDER BY S.EMP_NO LIMIT 1",
        tables);
    ASSERT_EQ(staff.size(), 1u);
    const QString a = staff[0].value("EMP_NO").toString();
    DemoCompanyFixture::exec(*conn, "INSERT INTO E_IRAS (EMPNO, YEAR, TYPE, USERID) VALUES (:A, '2022', '1', 'ADMIN')",
                             tables, {{"A", a}});
    TFormMain form(*conn);
    form.Context.UserId = "ADMIN";
    form.Context.IncomeYear = "2022";

    QStringList listed;
    ui->onDialog([&](QDialog& d) {
        EXPECT_EQ(FormEmail, &d);
        EXPECT_EQ(d.windowTitle(), "Kovra Software : Mail E - IRAS");
        // The exec of the real service shows the window, which reads its data then.
        FormEmail->FormShow();
        for (const distribution::EmailGridRow& r : FormEmail->model().grid().Rows)
            listed << r.EmpNo;
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(form.commands().execute(
        QStringLiteral("IR8A Report|E- IRAS (For Email / Web Report)|Mail E - IRAS")));
    EXPECT_EQ(listed, QStringList{a});
    EXPECT_EQ(FormEmail, nullptr);
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

} // namespace
