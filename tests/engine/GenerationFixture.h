#pragma once
// The demo company for the generation tests, at the program's schema level as the demo builder leaves
// it, each test working inside a transaction that is rolled back.
#include "CpfDemoFixture.h"
#include "common/RunFeedback.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/SchemaUpgrade.h"
#include "support/SqlHelpers.h"

#include <memory>

namespace generation_test {

class GenerationDemo : public cpf_demo::SuiteDemoTest {
protected:
    void SetUp() override
    {
        cpf_demo::SuiteDemoTest::SetUp();
        if (HasFatalFailure())
            return;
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
