#pragma once
// The demo company for the generation tests: built once per suite, with the columns the program's
// schema upgrade adds to the tax tables, each test working inside a transaction that is rolled back.
#include "CpfDemoFixture.h"
#include "common/RunFeedback.h"
#include "payroll/DemoCompanyWriter.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/SchemaUpgrade.h"
#include "support/SqlHelpers.h"

#include <memory>

namespace generation_test {

// The upgrade's columns of the tax tables, added when the demo lacks them.
inline void AddUpgradeColumns(db::Connection& conn)
{
    const struct {
        const char* table;
        const char* column;
        const char* type;
    } columns[] = {{"IR8AR", "REVISION", "INTEGER"},         {"IRDX8A", "COMPANY_CODE", "CHAR(12)"},
                   {"IRDX8A", "REC_COUNT_ID", "INTEGER"},    {"IRDX8A", "REVISION", "INTEGER"},
                   {"IRDX8A", "RECORDID", "INTEGER"},        {"IR8A_ADJ", "REVISION", "INTEGER"},
                   {"APPD8B", "COMPANY_CODE", "CHAR(12)"}};
    for (const auto& c : columns) {
        const QStringList present = testing_support::column(
            conn, QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE UPPER(name) = '%2'")
                      .arg(QLatin1String(c.table), QLatin1String(c.column)));
        if (present.isEmpty())
            testing_support::exec(conn, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                            .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.type)));
    }
}

class GenerationDemo : public cpf_demo::DemoCompany {
protected:
    // The demo as the program sees it: the upgrade's columns and the cast's values in them.
    static void SetUpTestSuite()
    {
        cpf_demo::DemoCompany::SetUpTestSuite();
        ASSERT_TRUE(install->ok()) << install->error().toStdString();
        auto admin = install->openAsAdmin(QStringLiteral("DEMO"));
        ASSERT_TRUE(admin->isConnected()) << admin->lastError().toStdString();
        AddUpgradeColumns(*admin);
        QString error;
        ASSERT_TRUE(payroll::completeDemoCastAfterUpgrade(*admin, &error)) << error.toStdString();
    }

    // The per-employee PDF store, made once per suite: creating it ends the transaction a test works in.
    static void CreateEIrasStore()
    {
        auto admin = install->openAsAdmin(QStringLiteral("DEMO"));
        ASSERT_TRUE(admin->isConnected()) << admin->lastError().toStdString();
        if (shell::TableExists(*admin, QStringLiteral("E_IRAS"), false))
            return;
        SilentRunFeedback silent;
        QString error;
        ASSERT_TRUE(shell::CreateIrasTables(*admin, shell::GroupEIras, &error, silent)) << error.toStdString();
    }

    void SetUp() override
    {
        cpf_demo::DemoCompany::SetUp();
        if (HasFatalFailure())
            return;
        AddUpgradeColumns(*conn);
        undo = std::make_unique<db::Transaction>(*conn);
        context = cpf_demo::contextFor(QStringLiteral("MASTER"));
        context.CoReg = testing_support::column(*conn, QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'"))
                            .value(0);
    }
    void TearDown() override { undo.reset(); }

    QStringList rows(const QString& sql, const QVariantMap& binds = {})
    {
        return testing_support::column(*conn, sql, binds);
    }
    void exec(const QString& sql, const QVariantMap& binds = {}) { testing_support::exec(*conn, sql, binds); }

    std::unique_ptr<db::Transaction> undo;
    shell::WorkingContext context;
};

} // namespace generation_test
