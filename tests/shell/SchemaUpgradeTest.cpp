/*
 * Upgrades demo company databases and checks the resulting tables, indexes, data, stored level and
 * messages. Most tests open a connection from DemoCompanyFixture, pass it to
 * UpgradeCompanyDatabase and then compare the database with the expectation tables below or with
 * text taken beforehand. The upgrade's progress is read from UpgradeStepHistory, a list that
 * successive upgrades share and that must be cleared before one run is examined alone. The later
 * tests call AddField and the credential functions directly, without the level logic around them.
 */
#include "shell/SchemaUpgrade.h"

#include "DemoCompanyFixture.h"
#include "common/RunFeedback.h"
#include "platform/db/Admin.h"
#include "shell/Credentials.h"

#include <QSet>
#include <gtest/gtest.h>

using db::FieldType;
using shelltest::DemoCompanyFixture;

namespace {

// One column that must exist after the upgrade. The lookup goes by table and column name; type is
// compared for each entry, size only for strings.
struct ExpectedColumn {
    const char* table;
    const char* column;
    FieldType type;
    int size;  // CHAR length; 0 for the other types
};

// Every column the program's tables and the upgrade give a company database at level 2.6.
const ExpectedColumn ProgramColumns[] = {
    {"IRASAPI", "RECORDID", FieldType::AutoInc, 0}, {"IRASAPI", "COMPANY_CODE", FieldType::String, 12},
    {"IRASAPI", "YEAR", FieldType::String, 4}, {"IRASAPI", "BATCH", FieldType::String, 12},
    {"IRASAPI", "DOCUMENT_IND", FieldType::String, 2}, {"IRASAPI", "DOCUMENTID", FieldType::String, 8},
    {"IRASAPI", "DOCUMENTDATA", FieldType::Memo, 0}, {"IRASAPI", "SUB_STATUS", FieldType::String, 1},
    {"IRASAPI", "IRAS_STATUSCODE", FieldType::String, 8}, {"IRASAPI", "IRAS_MESSAGE", FieldType::Memo, 0},
    {"IRASAPI", "USERID", FieldType::String, 8}, {"IRASAPI", "SUB_DATE", FieldType::TimeStamp, 0},
    {"IRASAPI", "TOTAL", FieldType::Integer, 0}, {"IRASAPI", "REVISION", FieldType::Integer, 0},
    {"IRASAPI", "IR8ATYPE", FieldType::String, 1}, {"IRASAPI", "SUBMISSIONID", FieldType::String, 16},

    {"IRASAPI_DTL", "AUTO_INC", FieldType::AutoInc, 0}, {"IRASAPI_DTL", "RECORDID", FieldType::Integer, 0},
    {"IRASAPI_DTL", "EMPCODE", FieldType::String, 12}, {"IRASAPI_DTL", "ID", FieldType::String, 20},
    {"IRASAPI_DTL", "ACTIVE", FieldType::String, 1}, {"IRASAPI_DTL", "TYPE", FieldType::String, 1},
    {"IRASAPI_DTL", "BONUS", FieldType::Currency, 0}, {"IRASAPI_DTL", "GROSSWAGE", FieldType::Currency, 0},
    {"IRASAPI_DTL", "ENTERAMT", FieldType::Currency, 0}, {"IRASAPI_DTL", "TRANSAMT", FieldType::Currency, 0},
    {"IRASAPI_DTL", "OTHERAMT", FieldType::Currency, 0}, {"IRASAPI_DTL", "FUNDAMT", FieldType::Currency, 0},
    {"IRASAPI_DTL", "ISSINDA", FieldType::String, 1}, {"IRASAPI_DTL", "ISCDAC", FieldType::String, 1},
    {"IRASAPI_DTL", "ISMOSQ", FieldType::String, 1}, {"IRASAPI_DTL", "ISEUCF", FieldType::String, 1},
    {"IRASAPI_DTL", "ISCOMC", FieldType::String, 1}, {"IRASAPI_DTL", "NSPAMT", FieldType::Currency, 0},
    {"IRASAPI_DTL", "GRATUITYAMT", FieldType::Currency, 0}, {"IRASAPI_DTL", "RETIREAMT", FieldType::Currency, 0},
    {"IRASAPI_DTL", "PENSIONAMT", FieldType::Currency, 0}, {"IRASAPI_DTL", "COMMISSIONAMT", FieldType::Currency, 0},
    {"IRASAPI_DTL", "TOTAL", FieldType::Currency, 0}, {"IRASAPI_DTL", "VALUEINKIND", FieldType::Currency, 0},
    {"IRASAPI_DTL", "PAIDCPF", FieldType::String, 1}, {"IRASAPI_DTL", "DIRECTORFEE", FieldType::Currency, 0},
    {"IRASAPI_DTL", "VARIANCE", FieldType::Currency, 0}, {"IRASAPI_DTL", "CPFEE", FieldType::Currency, 0},
    {"IRASAPI_DTL", "FOOD", FieldType::Currency, 0}, {"IRASAPI_DTL", "PAYMENT_IN_LIEU", FieldType::Currency, 0},
    {"IRASAPI_DTL", "LEAVEPAY", FieldType::Currency, 0}, {"IRASAPI_DTL", "VOLEMPEE", FieldType::Currency, 0},
    {"IRASAPI_DTL", "VOLEMPER", FieldType::Currency, 0}, {"IRASAPI_DTL", "PROFIT", FieldType::Currency, 0},
    {"IRASAPI_DTL", "PROFIT_BEFORE_2003", FieldType::Currency, 0},
    {"IRASAPI_DTL", "PROFIT_AFTER_2003", FieldType::Currency, 0},
    {"IRASAPI_DTL", "USERID_IR8AR", FieldType::String, 8}, {"IRASAPI_DTL", "BATCH_IND", FieldType::String, 1},
    {"IRASAPI_DTL", "MOSQ", FieldType::Currency, 0}, {"IRASAPI_DTL", "GRATUITY1", FieldType::Currency, 0},
    {"IRASAPI_DTL", "GRATUITY2", FieldType::Currency, 0}, {"IRASAPI_DTL", "GRATUITY3", FieldType::Currency, 0},
    {"IRASAPI_DTL", "GRATUITY4", FieldType::Currency, 0}, {"IRASAPI_DTL", "GRATUITY5", FieldType::Currency, 0},
    {"IRASAPI_DTL", "OTHER_FUND", FieldType::Currency, 0}, {"IRASAPI_DTL", "LIPD", FieldType::Currency, 0},
    {"IRASAPI_DTL", "REVISION", FieldType::Integer, 0},

    {"IRASAPI_LOG", "ID", FieldType::AutoInc, 0}, {"IRASAPI_LOG", "STATUS", FieldType::String, 15},
    {"IRASAPI_LOG", "USER_ID", FieldType::String, 12}, {"IRASAPI_LOG", "ARGUMENT", FieldType::Memo, 0},
    {"IRASAPI_LOG", "RUN_DATETIME", FieldType::TimeStamp, 0},
    {"IRASAPI_LOG", "COMPLETE_DATETIME", FieldType::TimeStamp, 0}, {"IRASAPI_LOG", "MSG", FieldType::Memo, 0},

    {"IRASAPI_REPORT", "REPORT_NAME", FieldType::String, 20}, {"IRASAPI_REPORT", "BATCH_NO", FieldType::Double, 0},
    {"IRASAPI_REPORT", "USERID", FieldType::String, 8}, {"IRASAPI_REPORT", "EMPCODE", FieldType::String, 12},
    {"IRASAPI_REPORT", "EMP_NAME", FieldType::String, 100}, {"IRASAPI_REPORT", "NRIC", FieldType::String, 18},
    {"IRASAPI_REPORT", "DEPARTMENT_CODE", FieldType::String, 8},
    {"IRASAPI_REPORT", "HIRED_DATE", FieldType::Date, 0}, {"IRASAPI_REPORT", "TERMINATION_DATE", FieldType::Date, 0},
    {"IRASAPI_REPORT", "BATCH_IND", FieldType::String, 1}, {"IRASAPI_REPORT", "IR8A", FieldType::Logical, 0},
    {"IRASAPI_REPORT", "IR8S", FieldType::Logical, 0}, {"IRASAPI_REPORT", "A8A", FieldType::Logical, 0},
    {"IRASAPI_REPORT", "A8B", FieldType::Logical, 0}, {"IRASAPI_REPORT", "SUB_DATE", FieldType::TimeStamp, 0},
    {"IRASAPI_REPORT", "SUBMIT_BY", FieldType::String, 8}, {"IRASAPI_REPORT", "COMPANY_CODE", FieldType::String, 12},

    {"IRASAPI_SETUP", "CODE", FieldType::String, 20}, {"IRASAPI_SETUP", "PARAMETER", FieldType::String, 150},

    {"IRASAPI_TEMP", "BATCH_NO", FieldType::Double, 0}, {"IRASAPI_TEMP", "USERID", FieldType::String, 8},
    {"IRASAPI_TEMP", "EMPCODE", FieldType::String, 12}, {"IRASAPI_TEMP", "NRIC", FieldType::String, 18},
    {"IRASAPI_TEMP", "BATCH_IND", FieldType::String, 1}, {"IRASAPI_TEMP", "IR8A", FieldType::Logical, 0},
    {"IRASAPI_TEMP", "IR8S", FieldType::Logical, 0}, {"IRASAPI_TEMP", "A8A", FieldType::Logical, 0},
    {"IRASAPI_TEMP", "A8B", FieldType::Logical, 0}, {"IRASAPI_TEMP", "IR8ATYPE", FieldType::String, 1},

    {"E_IRAS", "EMPNO", FieldType::String, 15}, {"E_IRAS", "YEAR", FieldType::String, 4},
    {"E_IRAS", "REPORT", FieldType::Blob, 0}, {"E_IRAS", "TYPE", FieldType::String, 2},
    {"E_IRAS", "USERID", FieldType::String, 8}, {"E_IRAS", "COMPANY_CODE", FieldType::String, 8},
    {"E_IRAS", "SEND_DATE", FieldType::Date, 0},

    {"PAYPARA", "IR8A_VERSION", FieldType::Currency, 0}, {"IR8AR", "REVISION", FieldType::Integer, 0},
    {"IR8A_ADJ", "IR8ATYPE", FieldType::String, 1}, {"IR8A_ADJ", "REVISION", FieldType::Integer, 0},
    {"IR8A_ADJ", "RECORDID", FieldType::Integer, 0}, {"IR8A_ADJ", "SUB_DATE", FieldType::TimeStamp, 0},
    {"IRDX8A", "COMPANY_CODE", FieldType::String, 12}, {"IRDX8A", "EXAMPT_OVERSEA_POSTING", FieldType::String, 1},
    {"IRDX8A", "FUND_PAID_EMPLOYER1", FieldType::Currency, 0}, {"IRDX8A", "REC_COUNT_ID", FieldType::Integer, 0},
    {"IRDX8A", "REVISION", FieldType::Integer, 0}, {"IRDX8A", "RECORDID", FieldType::Integer, 0},
    {"IRDX8A", "SUB_DATE", FieldType::TimeStamp, 0}, {"PASS", "IRAS_EXPORT_FOLDER", FieldType::String, 200},
    {"PASS", "IRAS_API", FieldType::String, 1}, {"IR8APARA", "DATEOFCOMMENCEMENT", FieldType::String, 1},
    {"IR8APARA", "NRIC", FieldType::String, 18}, {"IR8APARA", "CTEL_NO", FieldType::String, 20},
    {"APPD8B", "COMPANY_CODE", FieldType::String, 12},
    {"EMAILPROFILE", "PORT_NO", FieldType::Integer, 0}, {"EMAILPROFILE", "SSLMODE", FieldType::String, 30},
    {"EMAILPROFILE", "CLIENT_EMAIL", FieldType::String, 100}, {"EMAILPROFILE", "TEMPFOLDER", FieldType::String, 200},
};

// One index that must exist after the upgrade. The name is compared without regard to case, but
// only the database's expression is upper-cased before the comparison, so the expression here must
// be written in capitals.
struct ExpectedIndex {
    const char* table;
    const char* name;
    // The indexed columns in key order, separated by semicolons. The same columns in another order
    // do not match.
    const char* expression;
};

// Index names are unique only within their table: BATCH, EMPCODE and RECORDID each occur under two
// tables, so a lookup always needs the table as well.
const ExpectedIndex ProgramIndexes[] = {
    {"IRASAPI", "RECORDID", "RECORDID"},
    {"IRASAPI", "BATCH", "COMPANY_CODE;YEAR;DOCUMENT_IND"},
    {"IRASAPI_DTL", "RECORDID", "RECORDID"},
    {"IRASAPI_DTL", "EMPCODE", "EMPCODE"},
    {"IRASAPI_DTL", "NRIC", "ID"},
    {"IRASAPI_SETUP", "CODE", "CODE"},
    {"IRASAPI_TEMP", "EMPCODE", "EMPCODE;USERID;BATCH_IND"},
    {"IRASAPI_TEMP", "BATCH", "BATCH_NO;USERID;EMPCODE;BATCH_IND"},
    {"IRASAPI_TEMP", "IR8ATYPE", "EMPCODE;USERID;BATCH_IND;IR8ATYPE"},
    {"IRASAPI_TEMP", "BATCH_IND", "BATCH_NO;USERID;EMPCODE;BATCH_IND;IR8ATYPE"},
    {"E_IRAS", "EMPNO", "EMPNO;YEAR;TYPE"},
    {"E_IRAS", "EMPNO2", "EMPNO;YEAR;TYPE;COMPANY_CODE"},
    {"E_IRAS", "COMPANY", "EMPNO;YEAR;COMPANY_CODE"},
    {"IRDX8A", "PRIMARY", "EMPCODE;YEAR;REC_ID;DOCUMENT;REVISION;COMPANY_CODE;REC_COUNT_ID"},
    {"IR8A_ADJ", "IR8A_ADJ", "IRYEAR;EMPCODE;TYPE"},
    {"IR8A_ADJ", "IR8A_ADJ_REVISION", "IRYEAR;EMPCODE;TYPE;BATCH_IND"},
};

// The payroll tables whose data the upgrade must keep, with the tables' own columns.
const char* const KeptTables[] = {"PAYPARA", "PASS", "IR8AR", "IR8A_ADJ", "IRDX8A", "IR8APARA", "APPD8B", "EMPLOYEE"};

// Turns the given columns of a table into text, one line per row, so that two states can be
// compared with a single check. The caller passes the column list, which lets a dump after the
// upgrade leave out columns the upgrade added. Rows come in rowid order, so a rebuild that
// shuffled them would also count as a difference.
QString dump(db::Connection& conn, const QString& table, const QStringList& columns)
{
    QStringList out;
    for (const QVariantMap& row :
         DemoCompanyFixture::rows(conn, QStringLiteral("SELECT \"%1\" FROM %2 ORDER BY rowid").arg(columns.join("\",\""), table),
                                  {table})) {
        QStringList cells;
        // The row maps are keyed by upper-case names, whatever case the table declares.
        for (const QString& c : columns)
            cells << row.value(c.toUpper()).toString();
        out << cells.join('|');
    }
    return out.join('\n');
}

// Describes the whole schema as text from SQLite's own catalogue, with the SQL of each entry.
// Sorting by type and name makes the text independent of the order in the catalogue, so two equal
// texts mean that no table or index was added, dropped or redefined.
QString schemaText(db::Connection& conn)
{
    QStringList lines;
    for (const QVariantMap& row : DemoCompanyFixture::rows(conn, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))
        lines << row.value("TYPE").toString() + ' ' + row.value("NAME").toString() + ' ' + row.value("SQL").toString();
    return lines.join('\n');
}

// Gives each test its own demo company of the kind under test, a recorder for window messages and
// a silent progress receiver.
class SchemaUpgradeTest : public ::testing::TestWithParam<db::Kind> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a demo
    // company that could not be built.
    void SetUp() override { ASSERT_TRUE(demo.ok()) << demo.error().toStdString(); }

    // Checks the database against ProgramColumns and ProgramIndexes. Further columns and indexes
    // are allowed, since only the listed ones are looked up.
    void expectCompleteSchema(db::Connection& conn)
    {
        for (const ExpectedColumn& e : ProgramColumns) {
            SCOPED_TRACE(std::string(e.table) + "." + e.column);
            const auto c = db::column(conn, e.table, e.column);
            // This assertion leaves only the helper: the remaining columns and all the indexes go
            // unchecked, but the calling test carries on. The trace above names the column
            // concerned.
            ASSERT_TRUE(c.has_value());
            // The enum values are compared as numbers so that a failure prints something readable,
            // with the declared type beside it.
            EXPECT_EQ(static_cast<int>(c->type), static_cast<int>(e.type)) << c->declaredType.toStdString();
            if (e.type == FieldType::String) {
                EXPECT_EQ(c->dataSize, e.size);
            }
        }
        for (const ExpectedIndex& e : ProgramIndexes) {
            SCOPED_TRACE(std::string(e.table) + " index " + e.name);
            // The loop passes over indexes with other names. The flag separates an index that does
            // not exist from one whose columns differ.
            bool found = false;
            for (const db::IndexInfo& i : db::indexes(conn, e.table))
                if (i.name.compare(e.name, Qt::CaseInsensitive) == 0) {
                    found = true;
                    EXPECT_EQ(i.expression().toUpper(), QString(e.expression));
                }
            EXPECT_TRUE(found);
        }
    }

    // GetParam() can be used in a member initialiser because GoogleTest sets the parameter before
    // it constructs the fixture.
    DemoCompanyFixture demo{GetParam()};
    // Records what would have reached a window. Tests check that it stays empty, because the
    // upgrade has to report through the notices in its result.
    testing_support::RecordingUiGuard ui;
    SilentRunFeedback steps;
};

// Takes a company from before the upgrade to the current level in one call, then checks the
// schema, the old data and the values filled into new columns.
TEST_P(SchemaUpgradeTest, BeforeUpgradeCompanyReachesCurrentLevelWithEverythingAndKeepsItsData)
{
    auto conn = demo.connect();
    QMap<QString, QString> before;
    // The column lists have to be remembered as well. The upgrade adds columns to several of these
    // tables, and a dump of all the columns would then differ even though no old value changed.
    QMap<QString, QStringList> originalColumns;
    for (const char* table : KeptTables) {
        originalColumns[table] = db::columnNames(*conn, table);
        before[table] = dump(*conn, table, originalColumns[table]);
    }
    // Makes sure the demo really starts without a stored level; otherwise the test could pass
    // without the full upgrade having run.
    ASSERT_FALSE(db::hasColumn(*conn, "PAYPARA", "IR8A_VERSION"));

    // The result has separate flags: ok is false when the upgrade could not go ahead, as under a
    // lock; complete is false when it went ahead but a step failed; worked tells whether there was
    // anything to do.
    const shell::UpgradeResult result = shell::UpgradeCompanyDatabase(*conn, steps);
    EXPECT_TRUE(result.notices.empty()) << result.notices.Texts().join("\n").toStdString();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.level, shell::LevelCurrent);
    EXPECT_EQ(shell::ReadUpgradeLevel(*conn), shell::LevelCurrent);
    // The upgrade may work as the administrator, but it has to hand the connection back under the
    // payroll user.
    EXPECT_EQ(conn->userName(), "PENDRA8");

    expectCompleteSchema(*conn);
    for (const char* table : KeptTables)
        EXPECT_EQ(dump(*conn, table, originalColumns[table]), before[table]) << table;

    // Rows without a commencement answer got "F"; the revision fix reached every row.
    for (const QVariantMap& row : DemoCompanyFixture::rows(*conn, "SELECT DATEOFCOMMENCEMENT FROM IR8APARA", {"IR8APARA"}))
        EXPECT_EQ(row.value("DATEOFCOMMENCEMENT").toString(), "F");
    // REVISION does not exist in IRDX8A beforehand, so existing rows would hold NULL in it unless
    // the upgrade fills them.
    EXPECT_EQ(DemoCompanyFixture::rows(*conn, "SELECT COUNT(*) AS N FROM IRDX8A WHERE REVISION IS NULL", {"IRDX8A"})[0]
                  .value("N").toInt(), 0);

    // The payroll user works with the new tables (granted on a dictionary).
    DemoCompanyFixture::exec(*conn, "INSERT INTO IRASAPI_SETUP (CODE, PARAMETER) VALUES ('API_URL', 'x')");
    EXPECT_TRUE(shell::UpgradeStepHistory().contains("Updating Tables column"));
    EXPECT_TRUE(shell::UpgradeStepHistory().contains("Creating Index - IRDX8A"));
}

// A second upgrade straight after the first must neither change the schema nor announce any work.
TEST_P(SchemaUpgradeTest, DatabaseAtCurrentLevelDoesNoUpgradeWork)
{
    auto conn = demo.connect();
    ASSERT_TRUE(shell::UpgradeCompanyDatabase(*conn, steps).complete);
    const QString schema = schemaText(*conn);
    // The first upgrade's entries would otherwise still be in the shared history and make the
    // checks for "Updating" and "Creating" fail.
    shell::UpgradeStepHistory().clear();

    const shell::UpgradeResult again = shell::UpgradeCompanyDatabase(*conn, steps);
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.worked);
    EXPECT_TRUE(again.complete);
    EXPECT_EQ(schemaText(*conn), schema);
    // filter() keeps the entries that contain the word, so an empty result means that no such step
    // was announced.
    EXPECT_TRUE(shell::UpgradeStepHistory().filter("Updating").isEmpty()) << shell::UpgradeStepHistory().join(", ").toStdString();
    EXPECT_TRUE(shell::UpgradeStepHistory().filter("Creating").isEmpty());
}

// Re-indexing rebuilds the program's indexes and lowers the stored level on purpose, which makes
// the next upgrade go through the later stages again.
TEST_P(SchemaUpgradeTest, ReindexSetsLevelTwoAndTheNextLogonRepeatsTheLaterWork)
{
    auto conn = demo.connect();
    ASSERT_TRUE(shell::UpgradeCompanyDatabase(*conn, steps).complete);
    // An index of the payroll's own on IR8A_ADJ survives the rebuild of the others.
    {
        // The inner block ends the administrator's connection before the re-index starts.
        auto admin = demo.connect({}, "ADSSYS");
        ASSERT_TRUE(db::createIndex(*admin, "IR8A_ADJ", "BYCOMPANY", "COMPANY_CODE"));
    }
    // Empties the revision in every row, so that the count after the re-index shows whether it was
    // filled again.
    DemoCompanyFixture::exec(*conn, "UPDATE IRDX8A SET REVISION = NULL", {"IRDX8A"});

    // With false as the last argument the call stops without doing anything: not ok, no notice,
    // level unchanged. The caller has to treat a result without a notice as a cancelled run, not
    // as an error.
    const shell::ReindexResult cancelled = shell::ReindexCompany(*conn, demo.connectPath(), false);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.notices.empty());
    EXPECT_EQ(shell::ReadUpgradeLevel(*conn), shell::LevelCurrent);

    const shell::ReindexResult reindexed = shell::ReindexCompany(*conn, demo.connectPath(), true);
    ASSERT_TRUE(reindexed.ok) << reindexed.notices.Texts().join("\n").toStdString();
    // Compares the whole list including the kind, so exactly one plain message is allowed. The
    // blank before its full stop is part of the text.
    EXPECT_EQ(reindexed.notices.items(),
              std::vector<shell::Notice>({{shell::Notice::Kind::Message, "Re-indexing tables completed ."}}));
    EXPECT_TRUE(ui->texts().isEmpty());
    // This lower level is what makes the upgrade below report worked instead of finding nothing to
    // do.
    EXPECT_EQ(shell::ReadUpgradeLevel(*conn), shell::LevelReindexed);
    EXPECT_EQ(conn->userName(), "PENDRA8");
    EXPECT_EQ(DemoCompanyFixture::rows(*conn, "SELECT COUNT(*) AS N FROM IRDX8A WHERE REVISION IS NULL", {"IRDX8A"})[0]
                  .value("N").toInt(), 0);
    // The names are read directly because ProgramIndexes knows neither BYCOMPANY nor PRIMARYKEY.
    // PRIMARYKEY and PRIMARY are two separate indexes on IRDX8A, and both must be there after the
    // rebuild.
    QStringList adjIndexes, dx8aIndexes;
    for (const db::IndexInfo& i : db::indexes(*conn, "IR8A_ADJ"))
        adjIndexes << i.name;
    for (const db::IndexInfo& i : db::indexes(*conn, "IRDX8A"))
        dx8aIndexes << i.name;
    EXPECT_TRUE(adjIndexes.contains("BYCOMPANY"));
    EXPECT_TRUE(adjIndexes.contains("IR8A_ADJ_REVISION"));
    EXPECT_TRUE(dx8aIndexes.contains("PRIMARYKEY"));
    EXPECT_TRUE(dx8aIndexes.contains("PRIMARY"));

    // Leaves only the steps of the following upgrade in the history.
    shell::UpgradeStepHistory().clear();
    const shell::UpgradeResult next = shell::UpgradeCompanyDatabase(*conn, steps);
    EXPECT_TRUE(next.worked);
    EXPECT_TRUE(next.complete);
    EXPECT_EQ(shell::ReadUpgradeLevel(*conn), shell::LevelCurrent);
    EXPECT_TRUE(shell::UpgradeStepHistory().contains("Update IRDX8A  - Revision "));
    EXPECT_TRUE(shell::UpgradeStepHistory().contains("Creating Index - IRDX8A"));
    expectCompleteSchema(*conn);
}

// Each starting level runs its own steps of the ladder, shown in the "System Update" window in order.
TEST_P(SchemaUpgradeTest, EachLevelRunsOnlyItsOwnStepsAndEndsAtTheCurrentLevel)
{
    auto conn = demo.connect();
    // The schema is complete from here on. The steps seen in the loop therefore depend on the
    // stored level alone, not on what the tables lack.
    ASSERT_TRUE(shell::UpgradeCompanyDatabase(*conn, steps).complete);
    // The texts are compared character by character, including the double blank before the hyphen
    // and the blank at the end of the revision steps.
    const QStringList levelTwoFive = {"Updating Tables column", "Creating Index - IRASAPI_TEMP",
                                      "Creating Index - IR8A_ADJ_CHECK", "Update IR8A_ADJ  - Revision ",
                                      "Update IRDX8A  - Revision "};
    const QStringList levelTwoSix = {"Creating Index - IRDX8A"};
    struct Case {
        double level;
        QStringList steps;
    };
    // Levels 2.0 and 2.45 lie below 2.5 and run all six steps, five of the first list and one of
    // the second. Level 2.5 has the first list behind it and runs only the IRDX8A index. Level 2.6
    // is current and runs nothing.
    const Case cases[] = {
        {2.0, levelTwoFive + levelTwoSix},
        {2.45, levelTwoFive + levelTwoSix},
        {2.5, levelTwoSix},
        {2.6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Sets the level back by hand, which is all the upgrade needs to start again from that
        // point.
        DemoCompanyFixture::exec(*conn, "UPDATE PAYPARA SET IR8A_VERSION = :V", {"PAYPARA"}, {{"V", c.level}});
        shell::UpgradeStepHistory().clear();
        const shell::UpgradeResult result = shell::UpgradeCompanyDatabase(*conn, steps);
        EXPECT_TRUE(result.complete) << result.notices.Texts().join("\n").toStdString();
        EXPECT_EQ(shell::ReadUpgradeLevel(*conn), shell::LevelCurrent);
        // Joining the steps makes one comparison cover their number, order and wording, and a
        // failure prints both lists in readable form.
        EXPECT_EQ(shell::UpgradeStepHistory().join(" | ").toStdString(), c.steps.join(" | ").toStdString());
    }
}

// A step that cannot be carried out must leave table, row and level as they are, so that the
// upgrade can be repeated after the data has been put right.
TEST_P(SchemaUpgradeTest, FailedColumnChangeKeepsTheTableAndLeavesTheLevelForTheNextLogon)
{
    // Someone's own IRASAPI_DTL holds a text amount that the currency type cannot keep under its
    // check, so the rebuild of BONUS must fail without losing the row.
    {
        // On a dictionary the payroll user may not create tables, so the administrator has to do
        // it. With free tables the payroll user creates it directly.
        auto admin = demo.connect({}, demo.kind() == db::Kind::Dictionary ? "ADSSYS" : "PENDRA8");
        DemoCompanyFixture::exec(*admin, "CREATE TABLE IRASAPI_DTL (AUTO_INC INTEGER PRIMARY KEY AUTOINCREMENT, "
                                         "RECORDID INTEGER, EMPCODE CHAR(12), ID CHAR(20), ACTIVE CHAR(1), "
                                         "BONUS CHAR(10) CHECK (typeof(BONUS) = 'text'))");
        DemoCompanyFixture::exec(*admin, "INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE, BONUS) VALUES (7, 'E1', 'abc')");
        if (demo.kind() == db::Kind::Dictionary) {
            // The administrator made this table on the dictionary, so the payroll user needs
            // rights before the later statements on conn can reach it.
            ASSERT_TRUE(db::GrantTableRights(*admin, "IRASAPI_DTL"));
        }
    }
    auto conn = demo.connect();
    const shell::UpgradeResult result = shell::UpgradeCompanyDatabase(*conn, steps);
    // The failed column does not count as a failed upgrade: ok stays true and only complete shows
    // that work is left.
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.complete);
    // Stops here on any other number, because front() must not be called on an empty list. It also
    // shows that one refused column gives one notice, not a series of them.
    ASSERT_EQ(result.notices.items().size(), 1u) << result.notices.Texts().join("\n").toStdString();
    EXPECT_EQ(result.notices.items().front().kind, shell::Notice::Kind::Error);
    const QString message = result.notices.items().front().text;
    EXPECT_TRUE(message.contains(" Table Name IRASAPI_DTL\n SQL ALTER TABLE \"IRASAPI_DTL.ADT\"\nalter column BONUS BONUS curdouble"))
        << message.toStdString();
    // The stored level must stay below the stage that failed; a higher one would make the next
    // logon skip the unfinished column.
    EXPECT_LT(shell::ReadUpgradeLevel(*conn), shell::Level24);
    // typeof shows how SQLite actually stores the value. The text "abc" alone would not prove that
    // the column had been left unconverted.
    const auto kept = DemoCompanyFixture::rows(*conn, "SELECT RECORDID, EMPCODE, BONUS, typeof(BONUS) AS T FROM IRASAPI_DTL");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].value("BONUS").toString(), "abc");
    EXPECT_EQ(kept[0].value("T").toString(), "text");
    EXPECT_EQ(db::column(*conn, "IRASAPI_DTL", "BONUS")->type, FieldType::String);

    // Once the bad row is gone, the next logon retries the level and finishes.
    DemoCompanyFixture::exec(*conn, "DELETE FROM IRASAPI_DTL");
    const shell::UpgradeResult retried = shell::UpgradeCompanyDatabase(*conn, steps);
    EXPECT_TRUE(retried.complete) << retried.notices.Texts().join("\n").toStdString();
    EXPECT_TRUE(ui->texts().isEmpty());
    // The retry has to convert the column that was refused before, not merely raise the level past
    // it.
    EXPECT_EQ(db::column(*conn, "IRASAPI_DTL", "BONUS")->type, FieldType::Currency);
}

// While another connection holds the write lock, the upgrade must report the driver's error,
// change nothing and be repeatable afterwards.
TEST_P(SchemaUpgradeTest, LockedDatabaseGivesTheDriversMessageAndChangesNothing)
{
    auto conn = demo.connect();
    // A short wait lets the blocked statement give up after about 150 ms instead of holding up the
    // test.
    conn->setBusyTimeout(150);
    const QString schema = schemaText(*conn);
    auto other = demo.connect();
    // An immediate transaction takes the write lock at once, without any write. Reading is still
    // possible, so the upgrade gets as far as its first change before it is stopped.
    ASSERT_TRUE(other->beginImmediate()) << other->lastError().toStdString();

    const shell::UpgradeResult result = shell::UpgradeCompanyDatabase(*conn, steps);
    EXPECT_FALSE(result.ok);
    const QStringList texts = result.notices.Texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.first().contains("database is locked")) << texts.first().toStdString();
    // The first notice names PAYPARA, so that is the table whose change met the lock.
    EXPECT_TRUE(texts.first().contains(" Table Name PAYPARA"));
    EXPECT_TRUE(ui->texts().isEmpty());
    // The lock is released before the schema is compared. The other transaction wrote nothing, so
    // any difference could only come from the upgrade.
    ASSERT_TRUE(other->rollback());
    EXPECT_EQ(schemaText(*conn), schema);

    // The same connection must be able to finish now, which shows that the failed attempt left no
    // open transaction or half-done step behind.
    const shell::UpgradeResult again = shell::UpgradeCompanyDatabase(*conn, steps);
    EXPECT_TRUE(again.complete) << again.notices.Texts().join("\n").toStdString();
}

// Runs each test of the fixture for both kinds. The function names each run after its kind, and
// GoogleTest requires these names to be unique.
INSTANTIATE_TEST_SUITE_P(BothKinds, SchemaUpgradeTest, ::testing::Values(db::Kind::Dictionary, db::Kind::FreeTables),
                         [](const auto& info) { return shelltest::kindName(info.param).toStdString(); });

// AddField on a work table of the demo dictionary: what each case must do to the column and its data.
TEST(AddFieldTest, ComparesThenAltersOrAddsAndKeepsData)
{
    DemoCompanyFixture demo(db::Kind::Dictionary);
    ASSERT_TRUE(demo.ok());
    testing_support::RecordingUiGuard ui;
    // The administrator is needed because the test creates and alters tables on a dictionary.
    auto conn = demo.connect({}, "ADSSYS");
    // Each column starts with a type that is equal, close or unlike what a case asks for. AMT_TXT
    // holds its amount as text, so its conversion has to turn '3.75' into a number.
    DemoCompanyFixture::exec(*conn, "CREATE TABLE WORKT (AMT_CUR CURDOUBLE, AMT_DBL DOUBLE, AMT_TXT CHAR(10), "
                                    "NAME CHAR(10), CODE CHAR(4), COUNTER INTEGER, STAMP TIMESTAMP)");
    DemoCompanyFixture::exec(*conn, "INSERT INTO WORKT VALUES (1.5, 2.25, '3.75', 'Alice', 'AB', 4, '2022-01-02 03:04:05')");

    // What one AddField call is asked for and what it must leave behind. The cases share one
    // table, so a later case sees the changes of the earlier ones.
    struct Case {
        const char* column;
        const char* size;
        const char* code;
        shell::AddFieldResult result;
        FieldType type;
        int dataSize;       // strings only
        // An empty text means that the column exists but holds nothing for the row; nullptr means
        // that the column must not exist at all.
        const char* value;  // the row's value afterwards
    };
    // Code C leaves an existing string column alone: NAME stays at 10 although 30 is asked for.
    // Code IC does resize, taking CODE from 4 to 8, so the AS case after it already finds 8. AS
    // never adds, which is why NEWAS stays absent. AI adds a plain integer, while + adds a
    // counting column that gives the existing row the value 1.
    const Case cases[] = {
        {"AMT_CUR", "0", "$", shell::AddFieldResult::Unchanged, FieldType::Currency, 0, "1.5"},
        {"AMT_DBL", "0", "$", shell::AddFieldResult::Altered, FieldType::Currency, 0, "2.25"},
        {"AMT_TXT", "0", "$", shell::AddFieldResult::Altered, FieldType::Currency, 0, "3.75"},
        {"NAME", "30", "C", shell::AddFieldResult::Unchanged, FieldType::String, 10, "Alice"},
        {"CODE", "8", "IC", shell::AddFieldResult::Altered, FieldType::String, 8, "AB"},
        {"CODE", "8", "AS", shell::AddFieldResult::Unchanged, FieldType::String, 8, "AB"},
        {"COUNTER", "0", "I", shell::AddFieldResult::Unchanged, FieldType::Integer, 0, "4"},
        {"STAMP", "0", "TS", shell::AddFieldResult::Unchanged, FieldType::TimeStamp, 0, "2022-01-02 03:04:05"},
        {"NEWCHAR", "16", "C", shell::AddFieldResult::Added, FieldType::String, 16, ""},
        {"NEWDATE", "1", "D", shell::AddFieldResult::Added, FieldType::Date, 0, ""},
        {"NEWBOOL", "1", "L", shell::AddFieldResult::Added, FieldType::Logical, 0, ""},
        {"NEWTIME", "1", "T", shell::AddFieldResult::Added, FieldType::Time, 0, ""},
        {"NEWBLOB", "1", "B", shell::AddFieldResult::Added, FieldType::Blob, 0, ""},
        {"NEWDBL", "1", "Z", shell::AddFieldResult::Added, FieldType::Double, 0, ""},
        {"NEWAI", "1", "AI", shell::AddFieldResult::Added, FieldType::Integer, 0, ""},
        {"NEWAS", "5", "AS", shell::AddFieldResult::Unchanged, FieldType::Unknown, 0, nullptr},
        {"NEWID", "1", "+", shell::AddFieldResult::Added, FieldType::AutoInc, 0, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.code);
        shell::Notices notices;
        EXPECT_EQ(shell::AddField(*conn, "WORKT", c.column, false, c.size, c.code, notices), c.result);
        EXPECT_TRUE(notices.empty());
        const auto info = db::column(*conn, "WORKT", c.column);
        // Such a case ends here, because info holds no column to look into.
        if (!c.value) {
            EXPECT_FALSE(info.has_value());
            continue;
        }
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->type, c.type) << info->declaredType.toStdString();
        if (c.type == FieldType::String) {
            EXPECT_EQ(info->dataSize, c.dataSize);
        }
        // Reads the value back as text from the table's single row. This is where a conversion
        // that lost or altered the data would show.
        EXPECT_EQ(DemoCompanyFixture::rows(*conn, QString("SELECT %1 AS V FROM WORKT").arg(c.column))[0].value("V").toString(),
                  c.value);
    }
    shell::Notices notices;
    // A table that does not exist has its own result and gives no notice, so it is not the same as
    // a failed change.
    EXPECT_EQ(shell::AddField(*conn, "NOSUCHTABLE", "X", false, "1", "C", notices), shell::AddFieldResult::NoTable);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(ui->messages().isEmpty());
}

// A failed add shows the statement the upgrade gives for the code, word for word, and adds nothing.
TEST(AddFieldTest, FailedAddShowsTheCodesOwnClause)
{
    DemoCompanyFixture demo(db::Kind::Dictionary);
    ASSERT_TRUE(demo.ok());
    testing_support::RecordingUiGuard ui;
    auto conn = demo.connect({}, "ADSSYS");
    DemoCompanyFixture::exec(*conn, "CREATE TABLE WORKT (NAME CHAR(10))");
    // Every case below waits for the lock until this timeout runs out, so a short one keeps the
    // whole list quick.
    conn->setBusyTimeout(50);
    conn->disconnect();
    ASSERT_TRUE(conn->connect());
    auto other = demo.connect();
    // Under the foreign write lock each change is refused, while AddField can still read the table
    // and build its statement.
    ASSERT_TRUE(other->beginImmediate()) << other->lastError().toStdString();

    // clause is the end of the expected notice. The driver's own words come before it and are not
    // compared.
    struct Case {
        const char* code;
        const char* size;
        const char* clause;
    };
    // The clauses are compared exactly, so the trailing blanks and the capital ADD of code T
    // count. AI and IC show an alter clause even though NEWCOL does not exist, and size enters the
    // text only for C and IC, as in char(5) and char(6).
    const Case cases[] = {
        {"C", "5", "add column NEWCOL char(5)"},         {"$", "1", "add column NEWCOL curdouble "},
        {"Z", "1", "add column NEWCOL double "},         {"I", "1", "add column NEWCOL INTEGER "},
        {"L", "1", "add column NEWCOL LOGICAL "},        {"D", "1", "add column NEWCOL date "},
        {"T", "1", "ADD column NEWCOL TIME "},           {"TS", "1", "add column NEWCOL TIMESTAMP "},
        {"B", "1", "add column NEWCOL BLOB "},           {"+", "1", "add column NEWCOL AutoInc "},
        {"AI", "1", "alter column NEWCOL NEWCOL INTEGER "}, {"IC", "6", "alter column NEWCOL \"NEWCOL\" char(6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        shell::Notices notices;
        EXPECT_EQ(shell::AddField(*conn, "WORKT", "NEWCOL", false, c.size, c.code, notices), shell::AddFieldResult::Failed);
        ASSERT_EQ(notices.items().size(), 1u);
        EXPECT_TRUE(notices.items().front().text.endsWith(QString(" Table Name WORKT\n SQL ALTER TABLE \"WORKT.ADT\"\n") + c.clause))
            << notices.items().front().text.toStdString();
        EXPECT_TRUE(ui->texts().isEmpty());
    }
    // The rollback ends the lock, and the column list then shows that none of the refused
    // statements took effect later.
    ASSERT_TRUE(other->rollback());
    EXPECT_EQ(db::columnNames(*conn, "WORKT"), QStringList({"NAME"}));
}

// With free tables each table is encrypted on its own, so a change that rebuilds a table must
// encrypt the new one again.
TEST(AddFieldTest, FreeTableAlterationKeepsTheTableEncrypted)
{
    DemoCompanyFixture demo(db::Kind::FreeTables);
    ASSERT_TRUE(demo.ok());
    testing_support::RecordingUiGuard ui;
    auto conn = demo.connect();
    // The payroll encrypts PAYPARA too, although the upgrade names it unencrypted: it is still found.
    EXPECT_TRUE(shell::TableExists(*conn, "PAYPARA", false));
    shell::Notices notices;
    EXPECT_EQ(shell::AddField(*conn, "PASS", "IRAS_API", true, "1", "C", notices), shell::AddFieldResult::Added);
    // REVISION is first added as an integer and then changed to a timestamp by the next call, so
    // the encrypted table goes through both an addition and an alteration.
    EXPECT_EQ(shell::AddField(*conn, "IRDX8A", "REVISION", true, "1", "I", notices), shell::AddFieldResult::Added);
    EXPECT_EQ(shell::AddField(*conn, "IRDX8A", "REVISION", true, "0", "TS", notices), shell::AddFieldResult::Altered);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(db::hasColumn(*conn, "PASS", "IRAS_API"));
    EXPECT_TRUE(conn->isEncrypted("PASS"));
    EXPECT_TRUE(conn->isEncrypted("IRDX8A"));
    // Still encrypted: without the rule that gives the password a statement is refused.
    db::setTablePasswordRule({});
    // The rule is not tied to one connection: clearing it also affects conn, which is already
    // open. The check therefore comes last, after everything that needs to read the encrypted
    // tables.
    db::Query withoutPassword(*conn);
    withoutPassword.setSql("SELECT COUNT(*) FROM IRDX8A");
    EXPECT_FALSE(withoutPassword.open());
    // The text is checked too, so that a statement failing for some other reason does not pass as
    // proof of encryption.
    EXPECT_TRUE(withoutPassword.lastError().contains("encrypted")) << withoutPassword.lastError().toStdString();
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join("\n").toStdString();
}

// Two dictionaries with different administrator passwords must each be given their own, and the
// one behind MULTI must then go through a whole upgrade.
TEST(AdminCredentialTest, Dictionary2019UsesItsOwnAdministratorPasswordAndUpgrades)
{
    DemoCompanyFixture demo(db::Kind::Dictionary);
    ASSERT_TRUE(demo.ok());
    testing_support::RecordingUiGuard ui;
    const payroll::DemoPasswords& p = payroll::demoPasswords();
    for (const auto& [code, expected] : {std::pair<QString, QString>{"DEMO", p.admin}, {"MULTI", p.admin2019}}) {
        SCOPED_TRACE(code.toStdString());
        auto conn = demo.connect(code);
        shell::Notices notices;
        // value_or turns an absent result into an ordinary failed comparison instead of an invalid
        // access.
        EXPECT_EQ(shell::GETADMINPASSWORD(*conn, notices).value_or(QString()), expected);
        // The function leaves the connection closed but already set to the administrator, so the
        // caller has to connect again before using it.
        EXPECT_FALSE(conn->isConnected());
        EXPECT_EQ(conn->userName(), "ADSSYS");
        ASSERT_TRUE(conn->connect()) << conn->lastError().toStdString();
        ASSERT_TRUE(shell::SwitchToPayrollUser(*conn, notices));
        // One query object is used under both users. The same statement is refused for the payroll
        // user and accepted after the switch, so the rights make the difference and not the SQL.
        db::Query ddl(*conn);
        ddl.setSql("CREATE TABLE NOT_ALLOWED (X INTEGER)");
        EXPECT_FALSE(ddl.exec());
        ASSERT_TRUE(shell::SwitchToAdmin(*conn, notices));
        EXPECT_TRUE(ddl.exec()) << ddl.lastError().toStdString();
        // The refused statement shows only in the query's own error; neither the password lookup
        // nor the two switches of user may add a notice.
        EXPECT_TRUE(notices.empty()) << notices.Texts().join("\n").toStdString();
    }
    // A new connection starts as an ordinary logon does, so the upgrade has to find the
    // administrator password of this dictionary by itself.
    auto multi = demo.connect("MULTI");
    SilentRunFeedback steps;
    const shell::UpgradeResult upgraded = shell::UpgradeCompanyDatabase(*multi, steps);
    EXPECT_TRUE(upgraded.complete) << upgraded.notices.Texts().join("\n").toStdString();
}

} // namespace
