// The payroll schema as data: type words, keys, the column rule between EMPLOYEE and EMPSERV, and
// what the database makes of the definitions.
#include "payroll/PayrollSchema.h"
#include "platform/db/Admin.h"
#include "support/SqlHelpers.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace payroll;

// CATEGORY is the employee's actual fund class in EMPLOYEE and the category code of the work row in
// EMPSERV; statements over both tables name it with its table.
TEST(PayrollSchema, EmployeeAndEmpservShareOnlyTheEmployeeNumberAndCategory)
{
    // Asked for by file name and in lower case, while EMPSERV is asked for by its bare name; the
    // lookup has to accept both forms.
    const TableDef* employee = findPayrollTable(QStringLiteral("employee.ADT"));
    const TableDef* empserv = findPayrollTable(QStringLiteral("EMPSERV"));
    ASSERT_TRUE(employee && empserv);
    QStringList shared;
    // The shared names are collected in the column order of EMPSERV, so the expected list depends
    // on that order as well as on the names.
    for (const ColumnDef& c : empserv->columns) {
        if (employee->column(c.name))
            shared << c.name;
    }
    EXPECT_EQ(shared, (QStringList{"EMP_NO", "CATEGORY"}));
}

// Checks the definitions without a database: each type must be a known word, names must not
// repeat, and keys and indexes must refer to columns of their own table. A misspelt key column
// therefore shows up here by name, before any table is created.
TEST(PayrollSchema, DefinitionsUseTheLayersTypeWordsAndNameTheirOwnColumns)
{
    // Anchored at both ends, so a type with anything added is refused. A CHAR length must not
    // start with 0, which rules out CHAR(0) and CHAR(08).
    static const QRegularExpression typeWord(QStringLiteral(
        "^(CHAR\\([1-9][0-9]*\\)|CURDOUBLE|DOUBLE|INTEGER|LOGICAL|DATE|TIME|TIMESTAMP|BLOB|MEMO TEXT|"
        "INTEGER PRIMARY KEY AUTOINCREMENT)$"));
    // Holds pointers, not copies, so payrollTables() and freeTableEIras() must return references
    // to objects that outlive the loop.
    std::vector<const TableDef*> all;
    for (const TableDef& t : payrollTables())
        all.push_back(&t);
    // This definition is kept apart from the list but follows the same rules, and its name must
    // not repeat one from the list.
    all.push_back(&freeTableEIras());
    QSet<QString> tableNames;
    for (const TableDef* t : all) {
        SCOPED_TRACE(t->name.toStdString());
        EXPECT_FALSE(tableNames.contains(t->name));
        tableNames.insert(t->name);
        QSet<QString> names;
        for (const ColumnDef& c : t->columns) {
            EXPECT_TRUE(typeWord.match(c.type).hasMatch()) << c.name.toStdString() << " " << c.type.toStdString();
            // Compared in upper case because SQLite takes column names that differ only in case as
            // the same column.
            EXPECT_FALSE(names.contains(c.name.toUpper())) << "duplicate " << c.name.toStdString();
            names.insert(c.name.toUpper());
        }
        // A table without a unique key has an empty list here and passes.
        for (const QString& k : t->uniqueKey)
            EXPECT_TRUE(t->column(k)) << "unique key column " << k.toStdString();
        for (const IndexDef& i : t->indexes) {
            // An index expression is a list of column names separated by semicolons. Empty parts
            // are kept by the split, so a stray semicolon at the end is looked up as a column as
            // well.
            for (const QString& k : i.expression.split(';'))
                EXPECT_TRUE(t->column(k)) << "index " << i.name.toStdString() << " column " << k.toStdString();
            // Columns in which an empty value counts as a value must belong to the index itself;
            // being a column of the table is not enough. The names are compared exactly, including
            // case.
            for (const QString& k : i.emptyAsValue)
                EXPECT_TRUE(i.expression.split(';').contains(k)) << "index " << i.name.toStdString();
        }
    }
}

namespace {

// An empty company database with schema rights.
class EmptyCompany {
public:
    // Creates the database in a temporary directory and connects to it as the administrator.
    // EXPECT is used because an ASSERT cannot return from a constructor, so after a failure the
    // test goes on and fails again at its first statement.
    EmptyCompany()
    {
        const QString path = dir_.path() + "/COMPANY/T/T.ADD";
        QString error;
        // The administrator's password given here must be the one set on the connection below, or
        // the connection is refused.
        EXPECT_TRUE(db::createCompanyDatabase(path, db::Kind::Dictionary, "Admin1234", "Payrollpass", &error))
            << error.toStdString();
        conn.setConnectPath(path);
        conn.setKind(db::Kind::Dictionary);
        conn.setUserName(QString::fromLatin1(db::AdminUser));
        conn.setPassword(QStringLiteral("Admin1234"));
        EXPECT_TRUE(conn.connect()) << conn.lastError().toStdString();
    }
    // Creates one table from its payroll definition. A failed ASSERT leaves only this function,
    // not the calling test, which then fails on the absent table.
    void create(const char* table)
    {
        QString error;
        const TableDef* def = findPayrollTable(QString::fromLatin1(table));
        ASSERT_TRUE(def) << table;
        ASSERT_TRUE(createTable(conn, *def, &error)) << error.toStdString();
    }

    // Public so that tests can run statements on it directly. The counter is shared by all objects
    // of the class, which gives each connection a name of its own within the process.
    db::Connection conn{QStringLiteral("payroll-schema-test-%1").arg(++serial_)};

private:
    static inline int serial_ = 0;
    // Deletes the database files when the object goes, so each test starts from an empty company.
    QTemporaryDir dir_;
};

// One expected column: the table, the column name as declared and the type word. A self-numbering
// key is listed as plain INTEGER.
struct SharedColumn {
    const char* table;
    const char* column;
    const char* type;
};

// The tables that the engine and the tax-record subsystems share, with the columns of their
// descriptions (a representative of every group of the Appendix 8A record), and the e-mail profile.
const SharedColumn SharedColumns[] = {
    {"IR8APARA", "YEAR", "CHAR(4)"}, {"IR8APARA", "CO_REG", "CHAR(20)"}, {"IR8APARA", "COMPANY_CODE", "CHAR(12)"},
    {"IR8APARA", "COMPANY", "CHAR(40)"}, {"IR8APARA", "COMPANY_TYPE", "CHAR(1)"}, {"IR8APARA", "PAYER_ID", "CHAR(1)"},
    {"IR8APARA", "COMM_PAYMENT", "CHAR(1)"}, {"IR8APARA", "COMM_PERIOD1", "CHAR(6)"},
    {"IR8APARA", "COMM_PERIOD2", "CHAR(6)"}, {"IR8APARA", "BONUS_FROM", "CHAR(6)"}, {"IR8APARA", "BONUS_TO", "CHAR(6)"},
    {"IR8APARA", "DIRECTOR_APPROVAL", "DATE"}, {"IR8APARA", "1998_BONUS_DECLARED", "DATE"},
    {"IR8APARA", "1997_BONUS_DECLARED", "DATE"}, {"IR8APARA", "INCOME_TAX", "CHAR(1)"},
    {"IR8APARA", "AUTHORISED_PERSON", "CHAR(40)"}, {"IR8APARA", "DESIGNATION", "CHAR(40)"},
    {"IR8APARA", "EMAIL_ADDR", "CHAR(60)"}, {"IR8APARA", "PAID_1997_1998", "CHAR(1)"},
    {"IR8APARA", "BONUS_PERIOD", "CHAR(6)"}, {"IR8APARA", "INCLUDE1", "CHAR(1)"},
    {"IR8APARA", "BONUS_PAID_1999", "CHAR(1)"}, {"IR8APARA", "INCLUDE2", "CHAR(1)"}, {"IR8APARA", "NSP1", "CHAR(8)"},
    {"IR8APARA", "NSP2", "CHAR(8)"}, {"IR8APARA", "IS_CONVERTED", "CHAR(1)"}, {"IR8APARA", "CONVERTPERIOD", "CHAR(6)"},
    {"IR8APARA", "ERIS_DATE", "DATE"}, {"IR8APARA", "RECALCULATE_CPF", "LOGICAL"},
    {"IR8APARA", "IS_OVERWRITE_HLP", "LOGICAL"}, {"IR8APARA", "BONUS_MTH", "INTEGER"},
    {"IR8APARA", "GROUPID", "CHAR(1)"}, {"IR8APARA", "ALLW", "CURDOUBLE"}, {"IR8APARA", "DESC", "CHAR(30)"},
    {"IR8APARA", "BOOLEAN2", "LOGICAL"},

    {"IRDX8A", "EMPCODE", "CHAR(12)"}, {"IRDX8A", "YEAR", "CHAR(4)"}, {"IRDX8A", "REC_ID", "CHAR(1)"},
    {"IRDX8A", "DOCUMENT", "CHAR(1)"}, {"IRDX8A", "OVERWRITE", "LOGICAL"}, {"IRDX8A", "DIRECTOR_FEE", "CURDOUBLE"},
    {"IRDX8A", "REMARK", "CHAR(200)"}, {"IRDX8A", "S45", "CHAR(1)"}, {"IRDX8A", "RENOUNCEMENT_SPR", "DATE"},
    {"IRDX8A", "VARIANCE_ER", "CURDOUBLE"}, {"IRDX8A", "INC_BORNE_EE", "CURDOUBLE"}, {"IRDX8A", "ID_NOS", "CHAR(12)"},
    {"IRDX8A", "OVERSEA_TO", "DATE"}, {"IRDX8A", "POSTAL", "CHAR(8)"}, {"IRDX8A", "OCCP_FROM", "DATE"},
    {"IRDX8A", "NO_OF_DAY", "CURDOUBLE"}, {"IRDX8A", "NO_OF_EMP_SHARE", "INTEGER"},
    {"IRDX8A", "AV/RENT_EMPLOYER", "CURDOUBLE"}, {"IRDX8A", "AV/RENT_EMPLOYEE", "CURDOUBLE"},
    {"IRDX8A", "FURNITURE_INDICATOR", "CHAR(1)"}, {"IRDX8A", "AVRENT_EMPLOYEE1", "CURDOUBLE"},
    {"IRDX8A", "UPKEEP", "CURDOUBLE"}, {"IRDX8A", "HOTEL_AMT", "CURDOUBLE"}, {"IRDX8A", "PERSON8TO20YEAROLD", "INTEGER"},
    {"IRDX8A", "VALUE8TO20YEAROLD", "CURDOUBLE"}, {"IRDX8A", "2%BASE_SALARY", "CURDOUBLE"},
    {"IRDX8A", "HOME_LEAVE_PASSAGE", "CURDOUBLE"}, {"IRDX8A", "HOME_PASSAGE_CHILD", "INTEGER"},
    {"IRDX8A", "QHQ_STATUS", "CHAR(1)"}, {"IRDX8A", "OTHER_BENEFIT1", "CURDOUBLE"},
    {"IRDX8A", "TOTAL_BENEFIT", "CURDOUBLE"}, {"IRDX8A", "LUMPSUM_DESC2", "CHAR(80)"},
    {"IRDX8A", "TAX_REMARK", "CHAR(200)"}, {"IRDX8A", "VOL_ER", "CURDOUBLE"}, {"IRDX8A", "EXEMPT_IND", "CHAR(1)"},
    {"IRDX8A", "EXEMPT_INCOME", "CURDOUBLE"},

    {"IR8A_ADJ", "EMPCODE", "CHAR(12)"}, {"IR8A_ADJ", "IRYEAR", "CHAR(4)"}, {"IR8A_ADJ", "TYPE", "CHAR(1)"},
    {"IR8A_ADJ", "BATCH_IND", "CHAR(1)"}, {"IR8A_ADJ", "COMPANY_CODE", "CHAR(12)"},
    {"IR8A_ADJ", "GROSSWAGE", "CURDOUBLE"}, {"IR8A_ADJ", "BONUS", "CURDOUBLE"}, {"IR8A_ADJ", "DIRECTORFEE", "CURDOUBLE"},
    {"IR8A_ADJ", "TRANSAMT", "CURDOUBLE"}, {"IR8A_ADJ", "ENTERAMT", "CURDOUBLE"}, {"IR8A_ADJ", "OTHERAMT", "CURDOUBLE"},
    {"IR8A_ADJ", "COMMISSIONAMT", "CURDOUBLE"}, {"IR8A_ADJ", "PENSIONAMT", "CURDOUBLE"},
    {"IR8A_ADJ", "GRATUITY1", "CURDOUBLE"}, {"IR8A_ADJ", "GRATUITY2", "CURDOUBLE"}, {"IR8A_ADJ", "GRATUITY3", "CURDOUBLE"},
    {"IR8A_ADJ", "GRATUITY4", "CURDOUBLE"}, {"IR8A_ADJ", "GRATUITY5", "CURDOUBLE"},
    {"IR8A_ADJ", "GRATUITYAMT", "CURDOUBLE"}, {"IR8A_ADJ", "VARIANCE", "CURDOUBLE"}, {"IR8A_ADJ", "PROFIT", "CURDOUBLE"},
    {"IR8A_ADJ", "PROFIT_BEFORE_2003", "CURDOUBLE"}, {"IR8A_ADJ", "PROFIT_AFTER_2003", "CURDOUBLE"},
    {"IR8A_ADJ", "VALUEINKIND", "CURDOUBLE"}, {"IR8A_ADJ", "CPFEE", "CURDOUBLE"}, {"IR8A_ADJ", "FUNDAMT", "CURDOUBLE"},
    {"IR8A_ADJ", "MOSQ", "CURDOUBLE"}, {"IR8A_ADJ", "LIPD", "CURDOUBLE"}, {"IR8A_ADJ", "NSPAMT", "CURDOUBLE"},
    {"IR8A_ADJ", "TOTAL", "CURDOUBLE"},

    {"APPD8B", "EMP_NO", "CHAR(12)"}, {"APPD8B", "YEAR", "CHAR(4)"}, {"APPD8B", "GRPID", "INTEGER"},
    {"APPD8B", "TYPE", "CHAR(8)"}, {"APPD8B", "INC_NO", "INTEGER"}, {"APPD8B", "RCB_NO", "CHAR(15)"},
    {"APPD8B", "COMPY_NAME", "CHAR(40)"}, {"APPD8B", "SHARE_TYPE", "CHAR(4)"}, {"APPD8B", "DATE_SOG", "DATE"},
    {"APPD8B", "DATE_ESO", "DATE"}, {"APPD8B", "PRICE_SO", "DOUBLE"}, {"APPD8B", "MKT_VAL_SOG", "DOUBLE"},
    {"APPD8B", "MKT_VAL_ESO", "DOUBLE"}, {"APPD8B", "NUM_SHARE_ACQ", "DOUBLE"}, {"APPD8B", "EESOP", "DOUBLE"},
    {"APPD8B", "CSOP", "DOUBLE"}, {"APPD8B", "ERIS", "DOUBLE"}, {"APPD8B", "GROSS_NQTE", "DOUBLE"},
    {"APPD8B", "GROSS_SOG", "DOUBLE"}, {"APPD8B", "REMARK1", "CHAR(100)"}, {"APPD8B", "REMARK2", "CHAR(100)"},

    {"IRREFUND", "EMPCODE", "CHAR(12)"}, {"IRREFUND", "YEAR1", "CHAR(4)"}, {"IRREFUND", "RECNO", "INTEGER"},
    {"IRREFUND", "ADD_WAGES", "CURDOUBLE"}, {"IRREFUND", "ADD_FROM_DATE", "DATE"}, {"IRREFUND", "ADD_TO_DATE", "DATE"},
    {"IRREFUND", "ADD_PAY_DATE", "DATE"}, {"IRREFUND", "EE_INT", "CURDOUBLE"}, {"IRREFUND", "EE_REFUND", "CURDOUBLE"},
    {"IRREFUND", "ER_INT", "CURDOUBLE"}, {"IRREFUND", "ER_REFUND", "CURDOUBLE"}, {"IRREFUND", "REFUND_EE_DATE", "DATE"},
    {"IRREFUND", "REFUND_ER_DATE", "DATE"},

    {"P_HIST1", "USERID", "CHAR(8)"}, {"P_HIST1", "EMPCODE", "CHAR(12)"}, {"P_HIST1", "ID", "CHAR(1)"},
    {"P_HIST1", "ALW_CODE", "CHAR(12)"}, {"P_HIST1", "ALW_DESC", "CHAR(30)"}, {"P_HIST1", "JAN", "CURDOUBLE"},
    {"P_HIST1", "DESC01", "CHAR(8)"}, {"P_HIST1", "YTD01", "CURDOUBLE"}, {"P_HIST1", "DESC07", "CHAR(8)"},
    {"P_HIST1", "DEC", "CURDOUBLE"}, {"P_HIST1", "DESC12", "CHAR(8)"}, {"P_HIST1", "YTD12", "CURDOUBLE"},

    {"EMAILPROFILE", "USERID", "CHAR(50)"}, {"EMAILPROFILE", "IP", "CHAR(100)"}, {"EMAILPROFILE", "NAME", "CHAR(100)"},
    {"EMAILPROFILE", "EMAIL", "CHAR(100)"}, {"EMAILPROFILE", "PWD", "CHAR(50)"}, {"EMAILPROFILE", "DATAPATH", "CHAR(200)"},
    {"EMAILPROFILE", "PROTOCAL", "CHAR(1)"}, {"EMAILPROFILE", "DESC1", "CHAR(100)"},
    {"EMAILPROFILE", "DESC2", "CHAR(100)"}, {"EMAILPROFILE", "DESC3", "CHAR(100)"}, {"EMAILPROFILE", "MEMO", "MEMO TEXT"},
    {"EMAILPROFILE", "MEMO2", "MEMO TEXT"}, {"EMAILPROFILE", "MEMO3", "MEMO TEXT"},
    {"EMAILPROFILE", "LOGIN_REQUIRED", "CHAR(5)"}, {"EMAILPROFILE", "SSL_PROTOCAL", "INTEGER"},
    {"EMAILPROFILE", "FILETYPE", "CHAR(10)"}, {"EMAILPROFILE", "PASSREAD", "CHAR(1)"},
    {"EMAILPROFILE", "LOTUS_FILE_NAME", "CHAR(100)"}, {"EMAILPROFILE", "LOTUS_PASSWORD", "CHAR(50)"},
    {"EMAILPROFILE", "LOTUS_USER_NAME", "CHAR(100)"}, {"EMAILPROFILE", "LOTUS_SERVER_NAME", "CHAR(100)"},
};

// Columns that the program's schema upgrade adds: the payroll's tables come without them.
const std::pair<const char*, const char*> UpgradeColumns[] = {
    {"IR8APARA", "NRIC"}, {"IR8APARA", "CTEL_NO"}, {"IR8APARA", "DATEOFCOMMENCEMENT"},
    {"IRDX8A", "COMPANY_CODE"}, {"IRDX8A", "REVISION"}, {"IRDX8A", "REC_COUNT_ID"}, {"IRDX8A", "RECORDID"},
    {"IRDX8A", "SUB_DATE"}, {"IRDX8A", "EXAMPT_OVERSEA_POSTING"}, {"IRDX8A", "FUND_PAID_EMPLOYER1"},
    {"IR8A_ADJ", "REVISION"}, {"IR8A_ADJ", "RECORDID"}, {"IR8A_ADJ", "SUB_DATE"}, {"IR8A_ADJ", "IR8ATYPE"},
    {"APPD8B", "COMPANY_CODE"}, {"EMAILPROFILE", "PORT_NO"}, {"EMAILPROFILE", "SSLMODE"},
    {"EMAILPROFILE", "CLIENT_EMAIL"}, {"EMAILPROFILE", "TEMPFOLDER"},
};

} // namespace

// Holds the definitions against two lists: columns that must exist with the given type, and
// columns that must not exist yet because the upgrade adds them. Putting an upgrade column into a
// definition makes the second half fail.
TEST(PayrollSchema, SharedTablesHaveTheirDescribedColumnsAndLeaveTheUpgradesColumnsOut)
{
    for (const SharedColumn& e : SharedColumns) {
        const TableDef* t = findPayrollTable(QString::fromLatin1(e.table));
        ASSERT_TRUE(t) << e.table;
        const ColumnDef* c = t->column(QString::fromLatin1(e.column));
        // The column is dereferenced next, so a missing one has to end the test here.
        ASSERT_TRUE(c) << e.table << "." << e.column;
        // Reduces the long form of a self-numbering key to INTEGER, the word used in the list;
        // other types are compared as they stand.
        const QString type = c->type.endsWith(QLatin1String("AUTOINCREMENT")) ? QStringLiteral("INTEGER") : c->type;
        EXPECT_EQ(type, QString::fromLatin1(e.type)) << e.table << "." << e.column;
    }
    // The lookup result is used unchecked. That works because each table named in this list also
    // occurs in SharedColumns, where the loop above has already asserted that it exists. A new
    // table added only here would need its own check.
    for (const auto& [table, column] : UpgradeColumns)
        EXPECT_FALSE(findPayrollTable(QString::fromLatin1(table))->column(QString::fromLatin1(column)))
            << table << "." << column;
    // A pay-history line: five leading columns, then amount, text and amount for each month.
    EXPECT_EQ(findPayrollTable("P_HIST1")->columns.size(), 5u + 12u * 3u);
}

// Inserts rows one after another and relies on the unique index to refuse the wrong ones. Each
// insert builds on the rows accepted before it, so the order matters. In a plain unique index
// NULLs count as different from each other, and two rows of one year without a company code would
// both be accepted.
TEST(PayrollSchema, TaxParametersHoldOneRowPerYearAndCompanyWithAnEmptyCodeCountingOnce)
{
    EmptyCompany db;
    db.create("IR8APARA");
    // Returns the result of the statement instead of asserting it, since some of the inserts have
    // to fail.
    const auto insert = [&](const char* year, const char* coReg, const QVariant& code) {
        db::Query q(db.conn);
        q.setSql(QStringLiteral("INSERT INTO IR8APARA (YEAR, CO_REG, COMPANY_CODE) VALUES (:Y, :R, :C)"));
        q.bindAll({{"Y", QString::fromLatin1(year)}, {"R", QString::fromLatin1(coReg)}, {"C", code}});
        return q.exec();
    };
    // The first row for 2022, with NULL as company code; the next two inserts are measured against
    // it.
    EXPECT_TRUE(insert("2022", "199901234K", QVariant()));
    EXPECT_FALSE(insert("2022", "199901234K", QString())) << "an empty code is one value with NULL";
    // Refused although the registration number differs: only the year and the company code decide,
    // and both match the first row.
    EXPECT_FALSE(insert("2022", "201912345K", QVariant())) << "one row per year in a single-company database";
    // The empty code collides with nothing here, as 2021 has no row yet.
    EXPECT_TRUE(insert("2021", "199901234K", QString()));
    EXPECT_TRUE(insert("9998", "", QVariant()));
    // Several companies of one year, each once.
    EXPECT_TRUE(insert("2023", "201912345K", QStringLiteral("KVA")));
    EXPECT_TRUE(insert("2023", "202054321M", QStringLiteral("KVB")));
    // KVA already has its row for 2023, and another registration number does not make it a
    // different company.
    EXPECT_FALSE(insert("2023", "201633333W", QStringLiteral("KVA")));
    // The five accepted rows are those of 2022, 2021 and 9998 and the two companies of 2023. The
    // refused inserts must have left nothing behind.
    EXPECT_EQ(testing_support::column(db.conn, "SELECT COUNT(*) FROM IR8APARA"), QStringList{"5"});
    QStringList unique;
    for (const db::IndexInfo& i : db::indexes(db.conn, "IR8APARA"))
        if (i.unique)
            unique << i.name;
    // Sorted so that the check does not depend on the order in which the database lists its
    // indexes.
    unique.sort();
    EXPECT_EQ(unique, QStringList({"COREG", "PRIMARY"}));
}

// Leaves the number columns out of the inserts and expects the database to fill them, counting
// from 1 in a new table.
TEST(PayrollSchema, ShareAndRefundRowsNumberThemselves)
{
    EmptyCompany db;
    db.create("APPD8B");
    db.create("IRREFUND");
    using testing_support::exec;
    // The first two rows are alike except for their number, so repeated entries must be accepted.
    // The count runs on through the third row and does not start again for a new TYPE.
    for (const char* type : {"A_ESOP", "A_ESOP", "D_ERIS"})
        exec(db.conn, "INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE) VALUES ('E00001', '2022', 1, :T)",
             {{"T", QString::fromLatin1(type)}});
    EXPECT_EQ(testing_support::column(db.conn, "SELECT INC_NO FROM APPD8B ORDER BY INC_NO"),
              QStringList({"1", "2", "3"}));
    // Two identical refunds for one employee and year must both be kept, told apart by RECNO
    // alone.
    for (int i = 0; i < 2; ++i)
        exec(db.conn, "INSERT INTO IRREFUND (EMPCODE, YEAR1, EE_REFUND) VALUES ('E00001', '2022', 10)");
    EXPECT_EQ(testing_support::column(db.conn, "SELECT RECNO FROM IRREFUND ORDER BY RECNO"), QStringList({"1", "2"}));
}

// Creates every payroll table in a real database, reads its structure back and compares it with
// the definition. This catches what the checks on the definitions alone cannot: a type the layer
// does not recognise, or a key or index that was not created.
TEST(PayrollSchema, CreatedTablesReportTheDeclaredTypesKeysAndIndexes)
{
    EmptyCompany db;
    db::Connection& conn = db.conn;
    QString error;
    for (const TableDef& t : payrollTables()) {
        SCOPED_TRACE(t.name.toStdString());
        ASSERT_TRUE(createTable(conn, t, &error)) << error.toStdString();
        const std::vector<db::ColumnInfo> columns = db::columns(conn, t.name);
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(columns.size(), t.columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            SCOPED_TRACE(columns[i].name.toStdString());
            // Compared by position, so the database must also keep the declared column order.
            EXPECT_EQ(columns[i].name, t.columns[i].name);
            // SQLite keeps "INTEGER" as the type of an auto-increment key; the layer still knows it.
            const bool autoInc = t.columns[i].type.endsWith(QLatin1String("AUTOINCREMENT"));
            EXPECT_EQ(columns[i].declaredType, autoInc ? QStringLiteral("INTEGER") : t.columns[i].type);
            // Works in both directions: a self-numbering key must be recognised, and an ordinary
            // INTEGER column must not be taken for one.
            EXPECT_EQ(columns[i].type == db::FieldType::AutoInc, autoInc);
            // Each type word used in a definition must map to a field type the layer knows.
            EXPECT_NE(columns[i].type, db::FieldType::Unknown);
        }
        QSet<QString> indexNames;
        // Starts as true for a table that declares no unique key, since there is nothing to find.
        bool uniqueFound = t.uniqueKey.isEmpty();
        for (const db::IndexInfo& i : db::indexes(conn, t.name)) {
            indexNames.insert(i.name);
            // The column lists are compared in order, so a key on A and B is not met by an index
            // on B and A, nor by one with a further column.
            uniqueFound |= i.unique && i.columns == t.uniqueKey;
        }
        EXPECT_TRUE(uniqueFound) << "the unique key is enforced";
        // Indexes are looked up by name only; the database may have others, such as the one behind
        // the unique key.
        for (const IndexDef& i : t.indexes)
            EXPECT_TRUE(indexNames.contains(i.name)) << i.name.toStdString();
    }
    // A CHAR column's data size is its length, as the schema upgrade compares it.
    EXPECT_EQ(db::column(conn, "EMPLOYEE", "NEW_IC")->dataSize, 18);
    EXPECT_EQ(db::column(conn, "P_HTRX", "BASIC")->type, db::FieldType::Currency);
    // A CURDOUBLE column must come back as currency even when its name contains a slash, which SQL
    // accepts only in a quoted name.
    EXPECT_EQ(db::column(conn, "IRDX8A", "AV/RENT_EMPLOYER")->type, db::FieldType::Currency);
}
