#pragma once
// The main window over a demo company on the program's company connection, as the command tests open
// it: a small demo built in the test's own environment, or the demo company of each kind.
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "payroll/DemoBuilder.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "shell/Connections.h"
#include "shell/SchemaUpgrade.h"
#include "shell/WorkingContext.h"
#include "support/DemoCompany.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"
#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>
#include <memory>

namespace apptest {

// `path` of `kind` opened on `company` as `user`, by default the administrator.
inline void ConnectCompany(db::Connection& company, const QString& path, db::Kind kind,
                           const char* user = db::AdminUser,
                           const QString& password = payroll::demoPasswords().admin) {
    company.setConnectPath(path);
    company.setKind(kind);
    company.setUserName(QString::fromLatin1(user));
    company.setPassword(password);
    ASSERT_TRUE(company.connect()) << company.lastError().toStdString();
}

// A demo installation of `employees` employees copied into the environment, and its company `code` of
// the dictionary kind opened on `company` as `user`.
inline void ConnectSmallDemo(const testing_support::TestEnvironment& env, db::Connection& company,
                             int employees, const QString& code = QStringLiteral("DEMO"),
                             const char* user = db::AdminUser,
                             const QString& password = payroll::demoPasswords().admin) {
    payroll::DemoOptions options;
    options.employees = employees;
    QString error;
    ASSERT_TRUE(testing_support::installDemo(env.path(), options, nullptr, &error)) << error.toStdString();
    ConnectCompany(company,
                   payroll::DemoCompanyWriter::connectPath(env.path() + "/data", code, db::Kind::Dictionary),
                   db::Kind::Dictionary, user, password);
}

// The MASTER user's main window over the program's company connection, made once OpenCompany has
// opened the company and PrepareCompany has brought it where the tests need it, its context then set
// by PrepareContext; freed and disconnected after each test. `ui` answers the dialogs.
template <class Base> class MainWindowFixture : public Base {
protected:
    void SetUp() override {
        db::Connection& company = AdsConnection1();
        OpenCompany(company);
        if (Base::HasFatalFailure())
            return;
        PrepareCompany(company);
        if (Base::HasFatalFailure())
            return;
        window = std::make_unique<TFormMain>(company);
        window->Context.UserId = QStringLiteral("MASTER");
        PrepareContext(window->Context);
    }
    void TearDown() override {
        window.reset();
        AdsConnection1().disconnect();
    }
    virtual void OpenCompany(db::Connection& company) = 0;
    virtual void PrepareCompany(db::Connection&) {}
    virtual void PrepareContext(shell::WorkingContext&) {}

    void exec(const QString& sql, const QVariantMap& binds = {}) {
        testing_support::exec(AdsConnection1(), sql, binds);
    }
    QStringList column(const QString& sql) { return testing_support::column(AdsConnection1(), sql); }

    testing_support::ScriptedUiGuard ui;
    std::unique_ptr<TFormMain> window;
};

// Over a small demo company of the dictionary kind, copied for each test into its own environment.
class SmallDemoMainWindow : public MainWindowFixture<::testing::Test> {
protected:
    explicit SmallDemoMainWindow(int employees = 4) : employees_(employees) {}
    void OpenCompany(db::Connection& company) override { ConnectSmallDemo(env, company, employees_); }

    testing_support::TestEnvironment env;

private:
    int employees_;
};

// The small demo company as the logon leaves it: at the program's schema level.
class UpgradedSmallDemoMainWindow : public SmallDemoMainWindow {
protected:
    void PrepareCompany(db::Connection& company) override
    {
        RecordingRunFeedback feedback;
        ASSERT_TRUE(shell::UpgradeCompanyDatabase(company, feedback).complete);
        QString error;
        ASSERT_TRUE(payroll::completeDemoCastAfterUpgrade(company, &error)) << error.toStdString();
    }
};

// Over the demo company of the test's kind (GetParam()), installed afresh for each test, which runs in
// its DemoScope.
class DemoMainWindow : public MainWindowFixture<::testing::TestWithParam<db::Kind>> {
protected:
    void OpenCompany(db::Connection& company) override {
        demo = std::make_unique<testing_support::DemoCompany>(GetParam());
        ASSERT_TRUE(demo->ok()) << demo->error().toStdString();
        scope = std::make_unique<testing_support::DemoScope>(*demo);
        ConnectCompany(company, demo->connectPath(), GetParam());
    }

    std::unique_ptr<testing_support::DemoCompany> demo;
    std::unique_ptr<testing_support::DemoScope> scope;
};

// The demo main window of the test's kind with the context the logon gives it: the demo's registration
// number and the test's own work folder.
class LoggedOnDemoMainWindow : public DemoMainWindow {
protected:
    void PrepareContext(shell::WorkingContext& context) override {
        context.CompanyName = QStringLiteral("Demo Company Pte Ltd");
        context.ActiveCompanyCode = QStringLiteral("DEMO");
        context.CoReg = column(QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
        context.WorkFolder = env.path();
    }

    testing_support::TestEnvironment env;
};

// That window shown as the logon shows it, modally: a window it opens must come above it to take the
// officer's input.
class ModalDemoMainWindow : public LoggedOnDemoMainWindow {
protected:
    void SetUp() override {
        LoggedOnDemoMainWindow::SetUp();
        if (HasFatalFailure())
            return;
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    }
};

// Every file under `folder`, hidden ones too, by its path there and a digest of its bytes.
inline QStringList FilesWithDigests(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        const QByteArray digest =
            f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex() : "unreadable";
        files << QDir(folder).relativeFilePath(f.fileName()) + QLatin1Char(' ') + QString::fromLatin1(digest);
    }
    files.sort();
    return files;
}

} // namespace apptest
