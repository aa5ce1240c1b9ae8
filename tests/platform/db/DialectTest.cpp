// The layer's calls for the SQL that differs between engines, run on SQLite: row identity and
// insertion order, replace-or-insert, Unicode upper case, date parts, the catalog's column names and
// the test mode that hands out unordered rows in reverse.
#include "DbFixture.h"
#include "platform/db/Dialect.h"

#include <QStringList>

using namespace dbtest;

namespace {

class DialectTest : public DbFixture {
protected:
    QStringList column(db::Connection& c, const QString& sql)
    {
        db::Query q(c);
        q.setSql(sql);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
        QStringList out;
        for (bool on = q.first(); on && !q.eof(); on = q.next())
            out << q.value(0).toString();
        return out;
    }
};

TEST_F(DialectTest, RowIdentityAddressesOneRowAndInsertionOrderFollowsTheAdds)
{
    auto c = newCompany(db::Kind::Dictionary);
    exec(*c, "CREATE TABLE T (CODE CHAR(5))");
    for (const char* code : {"B", "A", "B", "C"})
        exec(*c, "INSERT INTO T (CODE) VALUES (:C)", {{"C", QString::fromLatin1(code)}});
    exec(*c, "DELETE FROM T WHERE CODE = 'A'");
    exec(*c, "INSERT INTO T (CODE) VALUES ('A')");
    EXPECT_EQ(column(*c, "SELECT CODE FROM T ORDER BY " + db::insertionOrder(*c)), (QStringList{"B", "B", "C", "A"}));
    EXPECT_EQ(column(*c, "SELECT X.CODE FROM T X ORDER BY X.CODE, " + db::insertionOrder(*c, "X") + " DESC"),
              (QStringList{"A", "B", "B", "C"}));

    // The second B alone, by the identity its read gave.
    const QStringList ids = column(*c, "SELECT " + db::rowId(*c) + " FROM T WHERE CODE = 'B' ORDER BY " + db::insertionOrder(*c));
    ASSERT_EQ(ids.size(), 2);
    exec(*c, "UPDATE T SET CODE = 'D' WHERE " + db::rowId(*c) + " = :ID", {{"ID", ids[1].toLongLong()}});
    EXPECT_EQ(column(*c, "SELECT CODE FROM T ORDER BY " + db::insertionOrder(*c)), (QStringList{"B", "D", "C", "A"}));

    db::Query insert(*c);
    insert.setSql("INSERT INTO T (CODE) VALUES ('E')");
    ASSERT_TRUE(insert.exec());
    EXPECT_EQ(scalar(*c, "SELECT CODE FROM T WHERE " + db::rowId(*c) + " = :ID", {{"ID", insert.lastInsertId()}}).toString(),
              "E");
}

TEST_F(DialectTest, ReplaceOrInsertReplacesTheRowOfTheSameKey)
{
    auto c = newCompany(db::Kind::FreeTables);
    exec(*c, "CREATE TABLE P (K CHAR(5) PRIMARY KEY, V INTEGER)");
    const QString sql = db::replaceOrInsert(*c, "P", {"K", "V"}, {"K"});
    for (const auto& [key, value] : std::vector<std::pair<QString, int>>{{"A", 1}, {"B", 2}, {"A", 3}})
        exec(*c, sql, {{"K", key}, {"V", value}});
    EXPECT_EQ(column(*c, "SELECT K || '=' || V FROM P ORDER BY K"), (QStringList{"A=3", "B=2"}));
}

TEST_F(DialectTest, UpperTextAndDatePartsWorkOnTheStoredForms)
{
    auto c = newCompany(db::Kind::Dictionary);
    struct Case {
        QString expression;
        QVariant expected;
    };
    const Case cases[] = {
        {db::upperText(*c, "'straße é'"), QStringLiteral("STRASSE É")},
        {db::upperText(*c, "NULL"), QVariant()},
        {db::datePart(*c, db::DatePart::Year, "'2022-03-15'"), 2022},
        {db::datePart(*c, db::DatePart::Month, "'2022-03-15'"), 3},
        {db::datePart(*c, db::DatePart::Day, "'2022-03-15 10:20:30'"), 15},
        {db::datePart(*c, db::DatePart::Year, "NULL"), QVariant()},
        {db::datePart(*c, db::DatePart::Month, "''"), QVariant()},
        {db::datePart(*c, db::DatePart::Day, "'15/03/2022'"), QVariant()},
    };
    for (const Case& k : cases) {
        const QVariant v = scalar(*c, "SELECT " + k.expression);
        EXPECT_EQ(v.isNull(), k.expected.isNull()) << k.expression.toStdString();
        if (!k.expected.isNull()) {
            EXPECT_EQ(v.toString(), k.expected.toString()) << k.expression.toStdString();
        }
    }
    // Every function named as registered is there on the connection.
    for (const QString& name : db::registeredFunctionNames())
        EXPECT_EQ(scalar(*c, "SELECT COUNT(*) FROM pragma_function_list WHERE UPPER(name) = :N", {{"N", name}}).toInt(), 1)
            << name.toStdString();
}

TEST_F(DialectTest, ColumnNamesComeInTheTablesOrder)
{
    auto c = newCompany(db::Kind::Dictionary);
    exec(*c, "CREATE TABLE T (Z INTEGER, a CHAR(2), M DATE)");
    QString error;
    EXPECT_EQ(db::columnNames(*c, "t.adt", &error), (QStringList{"Z", "a", "M"}));
    EXPECT_TRUE(db::columnNames(*c, "NOSUCH", &error).isEmpty());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(db::engineVersion(*c).startsWith("3."));
    EXPECT_EQ(db::engineLibraryVersion(), "SQLite " + db::engineVersion(*c));
}

// The test mode that makes an output leaning on the engine's order fail: with it, rows of a
// statement without ORDER BY come last-added first; a total ORDER BY still decides.
TEST_F(DialectTest, ReverseModeHandsOutUnorderedRowsInReverse)
{
    const QByteArray old = qgetenv("KOVRA_REVERSE_UNORDERED_SELECTS");
    qunsetenv("KOVRA_REVERSE_UNORDERED_SELECTS");
    auto c = newCompany(db::Kind::Dictionary);
    exec(*c, "CREATE TABLE T (CODE CHAR(5))");
    for (const char* code : {"A", "B", "C"})
        exec(*c, "INSERT INTO T (CODE) VALUES (:C)", {{"C", QString::fromLatin1(code)}});
    EXPECT_EQ(column(*c, "SELECT CODE FROM T"), (QStringList{"A", "B", "C"}));

    qputenv("KOVRA_REVERSE_UNORDERED_SELECTS", "1");
    c->disconnect();
    ASSERT_TRUE(c->connect()) << c->lastError().toStdString();
    EXPECT_EQ(column(*c, "SELECT CODE FROM T"), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(column(*c, "SELECT CODE FROM T ORDER BY " + db::insertionOrder(*c)), (QStringList{"A", "B", "C"}));
    if (old.isNull())
        qunsetenv("KOVRA_REVERSE_UNORDERED_SELECTS");
    else
        qputenv("KOVRA_REVERSE_UNORDERED_SELECTS", old);
}

} // namespace
