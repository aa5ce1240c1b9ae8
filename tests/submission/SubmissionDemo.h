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

// The demo's API history set aside (the accepted original of the ex-gratia leaver, its document and
// the records it locks), for tests that write every submission they read.
inline void SetAsideDemoApiHistory(db::Connection& conn)
{
    for (const char* sql : {"DELETE FROM IRASAPI_DTL", "DELETE FROM IRASAPI",
                            "UPDATE IRDX8A SET RECORDID = 0, SUB_DATE = NULL WHERE RECORDID <> 0",
                            "UPDATE IR8A_ADJ SET RECORDID = 0, SUB_DATE = NULL WHERE RECORDID <> 0"})
        testing_support::exec(conn, QString::fromLatin1(sql));
}
