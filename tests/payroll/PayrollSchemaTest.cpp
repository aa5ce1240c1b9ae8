// The payroll schema as data: type words, keys, the column rule between EMPLOYEE and EMPSERV, and
// what the database makes of the definitions.
#include "payroll/PayrollSchema.h"
#include "platform/db/Admin.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace payroll;

TEST(PayrollSchema, EmployeeAndEmpservShareOnlyTheEmployeeNumber)
{
    const TableDef* employee = findPayrollTable(QStringLiteral("employee.ADT"));
    const TableDef* empserv = findPayrollTable(QStringLiteral("EMPSERV"));
    ASSERT_TRUE(employee && empserv);
    QStringList shared;
    for (const ColumnDef& c : empserv->columns) {
        if (employee->column(c.name))
            shared << c.name;
    }
    EXPECT_EQ(shared, QStringList{"EMP_NO"});
}

TEST(PayrollSchema, DefinitionsUseTheLayersTypeWordsAndNameTheirOwnColumns)
{
    static const QRegularExpression typeWord(QStringLiteral(
        "^(CHAR\\([1-9][0-9]*\\)|CURDOUBLE|DOUBLE|INTEGER|LOGICAL|DATE|TIME|TIMESTAMP|BLOB|MEMO TEXT|"
        "INTEGER PRIMARY KEY AUTOINCREMENT)$"));
    std::vector<const TableDef*> all;
    for (const TableDef& t : payrollTables())
        all.push_back(&t);
    all.push_back(&freeTableEIras());
    QSet<QString> tableNames;
    for (const TableDef* t : all) {
        SCOPED_TRACE(t->name.toStdString());
        EXPECT_FALSE(tableNames.contains(t->name));
        tableNames.insert(t->name);
        QSet<QString> names;
        for (const ColumnDef& c : t->columns) {
            EXPECT_TRUE(typeWord.match(c.type).hasMatch()) << c.name.toStdString() << " " << c.type.toStdString();
            EXPECT_FALSE(names.contains(c.name.toUpper())) << "duplicate " << c.name.toStdString();
            names.insert(c.name.toUpper());
        }
        for (const QString& k : t->uniqueKey)
            EXPECT_TRUE(t->column(k)) << "unique key column " << k.toStdString();
        for (const IndexDef& i : t->indexes) {
            for (const QString& k : i.expression.split(';'))
                EXPECT_TRUE(t->column(k)) << "index " << i.name.toStdString() << " column " << k.toStdString();
        }
    }
}

TEST(PayrollSchema, CreatedTablesReportTheDeclaredTypesKeysAndIndexes)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/COMPANY/T/T.ADD";
    QString error;
    ASSERT_TRUE(db::createCompanyDatabase(path, db::Kind::Dictionary, "Admin1234", "Payrollpass", &error))
        << error.toStdString();
    db::Connection conn(QStringLiteral("payroll-schema-test"));
    conn.setConnectPath(path);
    conn.setKind(db::Kind::Dictionary);
    conn.setUserName(QString::fromLatin1(db::AdminUser));
    conn.setPassword(QStringLiteral("Admin1234"));
    ASSERT_TRUE(conn.connect()) << conn.lastError().toStdString();
    for (const TableDef& t : payrollTables()) {
        SCOPED_TRACE(t.name.toStdString());
        ASSERT_TRUE(createTable(conn, t, &error)) << error.toStdString();
        const std::vector<db::ColumnInfo> columns = db::columns(conn, t.name);
        ASSERT_EQ(columns.size(), t.columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            SCOPED_TRACE(columns[i].name.toStdString());
            EXPECT_EQ(columns[i].name, t.columns[i].name);
            // SQLite keeps "INTEGER" as the type of an auto-increment key; the layer still knows it.
            const bool autoInc = t.columns[i].type.endsWith(QLatin1String("AUTOINCREMENT"));
            EXPECT_EQ(columns[i].declaredType, autoInc ? QStringLiteral("INTEGER") : t.columns[i].type);
            EXPECT_EQ(columns[i].type == db::FieldType::AutoInc, autoInc);
            EXPECT_NE(columns[i].type, db::FieldType::Unknown);
        }
        QSet<QString> indexNames;
        bool uniqueFound = t.uniqueKey.isEmpty();
        for (const db::IndexInfo& i : db::indexes(conn, t.name)) {
            indexNames.insert(i.name);
            uniqueFound |= i.unique && i.columns == t.uniqueKey;
        }
        EXPECT_TRUE(uniqueFound) << "the unique key is enforced";
        for (const IndexDef& i : t.indexes)
            EXPECT_TRUE(indexNames.contains(i.name)) << i.name.toStdString();
    }
    // A CHAR column's data size is its length, as the schema upgrade compares it.
    EXPECT_EQ(db::column(conn, "EMPLOYEE", "NEW_IC")->dataSize, 18);
    EXPECT_EQ(db::column(conn, "P_HTRX", "BASIC")->type, db::FieldType::Currency);
    EXPECT_EQ(db::column(conn, "IRDX8A", "AV/RENT_EMPLOYER")->type, db::FieldType::Currency);
}
