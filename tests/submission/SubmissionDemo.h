#pragma once
// The generation tests' demo company (dictionary DEMO at the program's schema level, each test inside
// a transaction that is rolled back), with the registration number of its year row.
#include "engine/GenerationFixture.h"

#include <QSqlError>
#include <QSqlQuery>

using SubmissionDemo = generation_test::GenerationDemo;

// Makes the database refuse every change of EMPLOYEE's column with `message`, through a temporary
// trigger "refuse" that the test drops. The statement layer runs one statement at a time, and a
// trigger's body holds one of its own, so the trigger goes to the driver directly.
inline void RefuseUpdatesOf(db::Connection& conn, const QString& column, const QString& message)
{
    QSqlQuery raw(conn.database());
    ASSERT_TRUE(raw.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF %1 ON EMPLOYEE "
                                        "BEGIN SELECT RAISE(ABORT, '%2'); END")
                             .arg(column, message)))
        << raw.lastError().text().toStdString();
}
