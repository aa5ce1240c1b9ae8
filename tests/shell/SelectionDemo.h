#pragma once
// The demo installation (the demo-company fixture of tests/support) built for each test, with the
// company connection AdsConnection1 opened on one of its companies as the payroll user.
// SelectionDemoBothKinds runs each test on the dictionary demo and on the free-table one. The logic's
// tests record the ui service; the windows' tests pass ScriptedUiGuard, which answers dialogs.
#include "payroll/DemoBuilder.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Query.h"
#include "shell/Connections.h"
#include "shell/WorkingContext.h"
#include "support/DemoCompany.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

namespace selectiontest {

template <class Base, class UiGuard = testing_support::RecordingUiGuard>
class SelectionDemoOf : public Base {
protected:
    // "DEMO" names the kind's main company (DEMOFT on free tables).
    void openDemo(const QString& company = QStringLiteral("DEMO"), int employees = 12)
    {
        payroll::DemoOptions options;
        options.employees = employees;
        demo_ = std::make_unique<testing_support::DemoCompany>(kind(), options);
        ASSERT_TRUE(demo_->ok()) << demo_->error().toStdString();
        scope_ = std::make_unique<testing_support::DemoScope>(*demo_);
        const QString code = company == QLatin1String("DEMO") ? demo_->code() : company;
        db::Connection& c = AdsConnection1();
        c.disconnect();
        c.setKind(kind());
        c.setConnectPath(demo_->connectPath(code));
        c.setUserName(QString::fromLatin1(db::PayrollUser));
        c.setPassword(payroll::demoPasswords().payrollUser);
        ASSERT_TRUE(c.connect()) << c.lastError().toStdString();
        context.UserId = QStringLiteral("ADMIN");
    }

    void TearDown() override { AdsConnection1().disconnect(); }

    db::Kind kind() const
    {
        if constexpr (std::is_base_of_v<::testing::WithParamInterface<db::Kind>, Base>)
            return this->GetParam();
        else
            return db::Kind::Dictionary;
    }

    db::Connection& conn() { return AdsConnection1(); }
    const testing_support::DemoCompany& demo() const { return *demo_; }

    // The first column of every row of a statement, as text.
    QStringList column(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(conn());
        q.setSql(sql);
        q.bindAll(binds);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
        QStringList values;
        for (bool on = q.first(); on && !q.eof(); on = q.next())
            values << q.value(0).toString().trimmed();
        return values;
    }

    void exec(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(conn());
        q.setSql(sql);
        q.bindAll(binds);
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
    }

    testing_support::TestEnvironment env;
    UiGuard ui;
    shell::WorkingContext context;

private:
    std::unique_ptr<testing_support::DemoCompany> demo_;
    std::unique_ptr<testing_support::DemoScope> scope_;
};

using SelectionDemo = SelectionDemoOf<::testing::Test>;
using SelectionDemoBothKinds = SelectionDemoOf<::testing::TestWithParam<db::Kind>>;

} // namespace selectiontest
