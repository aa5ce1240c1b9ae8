#pragma once
// The generation tests' demo company (dictionary DEMO with the upgrade's columns, each test inside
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

// A table as the schema upgrade makes it, where the demo lacks it.
inline void CreateUpgradeTable(db::Connection& conn, const char* table, const char* definition)
{
    if (testing_support::column(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE name = :T"), {{"T", table}}).isEmpty())
        testing_support::exec(conn, QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table), QLatin1String(definition)));
}

// The employees of the API batches, with the files each has been written to.
inline void CreateApiBatchTable(db::Connection& conn)
{
    CreateUpgradeTable(conn, "IRASAPI_TEMP", "BATCH_NO INTEGER, USERID CHAR(8), EMPCODE CHAR(12), NRIC CHAR(18), "
                                             "BATCH_IND CHAR(1), IR8A INTEGER, IR8S INTEGER, A8A INTEGER, A8B INTEGER, "
                                             "IR8ATYPE CHAR(1)");
}

// The API submission's tables as the schema upgrade makes them, where the demo lacks them.
inline void CreateApiTables(db::Connection& conn)
{
    const auto create = [&](const char* table, const char* definition) { CreateUpgradeTable(conn, table, definition); };
    CreateApiBatchTable(conn);
    create("IRASAPI", "RECORDID INTEGER PRIMARY KEY AUTOINCREMENT, COMPANY_CODE CHAR(12), YEAR CHAR(4), BATCH CHAR(12), "
                          "DOCUMENT_IND CHAR(2), DOCUMENTID CHAR(8), DOCUMENTDATA TEXT, SUB_STATUS CHAR(1), USERID CHAR(8), "
                          "TOTAL INTEGER, REVISION INTEGER, IR8ATYPE CHAR(1), SUBMISSIONID CHAR(16)");
    create("IRASAPI_DTL", "AUTO_INC INTEGER PRIMARY KEY AUTOINCREMENT, RECORDID INTEGER, EMPCODE CHAR(12), ID CHAR(20), "
                              "ACTIVE CHAR(1), Type CHAR(1), BONUS REAL, GROSSWAGE REAL, ENTERAMT REAL, TRANSAMT REAL, "
                              "OTHERAMT REAL, FUNDAMT REAL, ISSINDA CHAR(1), ISCDAC CHAR(1), ISMOSQ CHAR(1), ISEUCF CHAR(1), "
                              "ISCOMC CHAR(1), NSPAMT REAL, GRATUITYAMT REAL, RETIREAMT REAL, PENSIONAMT REAL, "
                              "COMMISSIONAMT REAL, TOTAL REAL, VALUEINKIND REAL, PAIDCPF CHAR(1), DIRECTORFEE REAL, "
                              "VARIANCE REAL, CPFEE REAL, FOOD REAL, PAYMENT_IN_LIEU REAL, LEAVEPAY REAL, VOLEMPEE REAL, "
                              "VOLEMPER REAL, PROFIT REAL, PROFIT_BEFORE_2003 REAL, PROFIT_AFTER_2003 REAL, "
                              "USERID_IR8AR CHAR(8), BATCH_IND CHAR(1), MOSQ REAL, GRATUITY1 REAL, GRATUITY2 REAL, "
                              "GRATUITY3 REAL, GRATUITY4 REAL, GRATUITY5 REAL, OTHER_FUND REAL, LIPD REAL, Revision INTEGER");
    create("IRASAPI_SETUP", "CODE CHAR(20), PARAMETER CHAR(150)");
    create("IRASAPI_LOG", "ID INTEGER PRIMARY KEY AUTOINCREMENT, STATUS CHAR(15), USER_ID CHAR(12), ARGUMENT TEXT, "
                          "RUN_DATETIME TIMESTAMP, COMPLETE_DATETIME TIMESTAMP, MSG TEXT");
    for (const auto& [table, column] :
         {std::pair{"IR8A_ADJ", "RECORDID INTEGER"}, std::pair{"PASS", "IRAS_EXPORT_FOLDER CHAR(200)"},
          std::pair{"IRASAPI", "IRAS_STATUSCODE CHAR(8)"}, std::pair{"IRASAPI", "IRAS_MESSAGE TEXT"},
          std::pair{"IRASAPI", "SUB_DATE TIMESTAMP"}}) {
        const QString name = QString::fromLatin1(column).section(QLatin1Char(' '), 0, 0);
        if (testing_support::column(conn, QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE UPPER(name) = '%2'")
                                              .arg(QLatin1String(table), name))
                .isEmpty())
            testing_support::exec(conn, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QLatin1String(table), QLatin1String(column)));
    }
}
