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
    // Returns the first column of all rows as text, in the order the engine gives them, so a test
    // can compare content and order in one step. An empty result gives an empty list, and a NULL
    // becomes an empty string.
    QStringList column(db::Connection& c, const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(c);
        q.setSql(sql);
        q.bindAll(binds);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
        QStringList out;
        for (bool on = q.first(); on && !q.eof(); on = q.next())
            out << q.value(0).toString();
        return out;
    }
};

TEST_F(DialectTest, RowIdentityAddressesOneRowAndInsertionOrderFollowsTheAdds)
{
    // The adds are B, A, B, C, so neither alphabetical order nor the order of the codes' first use
    // can pass for insertion order. The A added again after the delete must come last, not in its
    // old place between the two Bs.
    auto c = newCompany(db::Kind::Dictionary);
    exec(*c, "CREATE TABLE T (CODE CHAR(5))");
    for (const char* code : {"B", "A", "B", "C"})
        exec(*c, "INSERT INTO T (CODE) VALUES (:C)", {{"C", QString::fromLatin1(code)}});
    exec(*c, "DELETE FROM T WHERE CODE = 'A'");
    exec(*c, "INSERT INTO T (CODE) VALUES ('A')");
    EXPECT_EQ(column(*c, "SELECT CODE FROM T ORDER BY " + db::insertionOrder(*c)), (QStringList{"B", "B", "C", "A"}));
    // The alias form goes with a table named X in the statement. CODE decides first, so DESC can
    // only act between the two Bs.
    EXPECT_EQ(column(*c, "SELECT X.CODE FROM T X ORDER BY X.CODE, " + db::insertionOrder(*c, "X") + " DESC"),
              (QStringList{"A", "B", "B", "C"}));

    // The second B alone, by the identity its read gave.
    const QStringList ids = column(*c, "SELECT " + db::rowId(*c) + " FROM T WHERE CODE = 'B' ORDER BY " + db::insertionOrder(*c));
    // The next statement reads ids[1], so the test must stop here if there are fewer rows.
    ASSERT_EQ(ids.size(), 2);
    // column gave the identity as text, so it is turned back into a number for the bind. Only the
    // second B may become D, which is why the order read next is B, D, C, A.
    exec(*c, "UPDATE T SET CODE = 'D' WHERE " + db::rowId(*c) + " = :ID", {{"ID", ids[1].toLongLong()}});
    EXPECT_EQ(column(*c, "SELECT CODE FROM T ORDER BY " + db::insertionOrder(*c)), (QStringList{"B", "D", "C", "A"}));

    db::Query insert(*c);
    insert.setSql("INSERT INTO T (CODE) VALUES ('E')");
    ASSERT_TRUE(insert.exec());
    // Ties the two calls together: the id a Query reports after an insert must be a value that
    // rowId finds again.
    EXPECT_EQ(scalar(*c, "SELECT CODE FROM T WHERE " + db::rowId(*c) + " = :ID", {{"ID", insert.lastInsertId()}}).toString(),
              "E");
}

TEST_F(DialectTest, ReplaceOrInsertReplacesTheRowOfTheSameKey)
{
    auto c = newCompany(db::Kind::FreeTables);
    exec(*c, "CREATE TABLE P (K CHAR(5) PRIMARY KEY, V INTEGER)");
    // The first list names the columns to write and the second the key. The statement's
    // placeholders carry the column names, so the binds below are K and V.
    const QString sql = db::replaceOrInsert(*c, "P", {"K", "V"}, {"K"});
    // The third pair meets the key A again. A plain INSERT would break the primary key there; here
    // the value 1 gives way to 3 and two rows remain.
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
    // Each expression is SQL text, so literals carry their own single quotes. The sharp s grows to
    // SS and the accented e is raised, which SQLite's built-in upper, limited to ASCII, doesn't
    // do. A date with a time still gives its day, while NULL, an empty text and a date in another
    // form give NULL instead of a number.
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
        // Nullness is compared on its own, because a null QVariant and an empty text both turn
        // into an empty string.
        EXPECT_EQ(v.isNull(), k.expected.isNull()) << k.expression.toStdString();
        if (!k.expected.isNull()) {
            // Compared as text, so the integer type the driver returns doesn't matter.
            EXPECT_EQ(v.toString(), k.expected.toString()) << k.expression.toStdString();
        }
    }
    // Every function named as registered is there on the connection.
    for (const QString& name : db::registeredFunctionNames())
        EXPECT_EQ(scalar(*c, "SELECT COUNT(*) FROM pragma_function_list WHERE UPPER(name) = :N", {{"N", name}}).toInt(), 1)
            << name.toStdString();
}

// The list of texts goes in whole as one value: quotes, brackets and non-ASCII letters are data, a
// read and an update find exactly the listed rows, and a company's ten thousand employees are one
// parameter, not ten thousand.
TEST_F(DialectTest, AnInListFindsTheListedTextsAndNothingElse)
{
    auto c = newCompany(db::Kind::Dictionary);
    exec(*c, "CREATE TABLE T (CODE VARCHAR(20), N INTEGER, MARK CHAR(1))");
    // These texts hold characters that mean something in SQL literals, JSON or LIKE patterns, and
    // each must match only as itself.
    const QStringList odd{"O'NEIL", "a\"b", "[x]", "é", "A%", "back\\slash"};
    for (const QString& code : odd)
        exec(*c, "INSERT INTO T (CODE, N) VALUES (:C, 0)", {{"C", code}});
    // Adds E00001 to E12000, with N equal to the number. For I = 42 the text 0000042 is cut to its
    // last five characters, giving E00042. The odd texts above have N = 0, so a search by number
    // from 1 up can't meet them.
    exec(*c, "WITH RECURSIVE S(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM S WHERE I < 12000) "
             "INSERT INTO T (CODE, N) SELECT 'E' || SUBSTR('00000' || I, -5), I FROM S");
    const auto listed = [&](const QVariantList& values) {
        QVariantMap binds;
        db::Query q(*c);
        // inList returns the SQL for the brackets and adds its values to binds, so bindAll has to
        // come after it.
        q.setSql("SELECT CODE FROM T WHERE CODE IN(" + db::inList(*c, "E", values, binds) + ") ORDER BY CODE");
        q.bindAll(binds);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        QStringList out;
        for (bool on = q.first(); on && !q.eof(); on = q.next())
            out << q.value(0).toString();
        return std::make_pair(out, binds.size());
    };
    struct Case {
        QVariantList values;
        QStringList found;
    };
    QVariantList many;
    QStringList manyFound;
    for (int i = 2; i <= 12000; i += 2) {
        many << QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'));
        manyFound << many.back().toString();
    }
    // Neither text adds a row to the expected result: E99999 lies past the last code, and E00004
    // is already listed in its proper case.
    many << QStringLiteral("E99999") << QStringLiteral("e00004");
    // The second case lists A, which must not find A%, and nobody, which has no row. The third
    // repeats a code, and its row still comes back once.
    const Case cases[] = {
        {{"O'NEIL"}, {"O'NEIL"}},
        {{"a\"b", "[x]", "é", "A%", "back\\slash", "nobody", "A"}, {"A%", "[x]", "a\"b", "back\\slash", "é"}},
        {{"E00001", "E00001", "e00001"}, {"E00001"}},
        {many, manyFound},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.values.size());
        const auto [found, binds] = listed(k.values);
        QStringList expected = k.found;
        // QStringList sorts by character code, capitals before small letters, and ORDER BY CODE
        // has to give the same order.
        expected.sort();
        EXPECT_EQ(found, expected);
        // One bind for a list of one text as for the list of 6002.
        EXPECT_EQ(binds, 1);
    }

    // An update over the list marks the listed rows alone.
    QVariantMap binds;
    // exec takes the map by reference, so it sees the entry inList adds while the arguments are
    // being evaluated, whichever argument comes first.
    exec(*c, "UPDATE T SET MARK = 'Y' WHERE CODE IN(" + db::inList(*c, "U", {"O'NEIL", "E00007"}, binds) + ")", binds);
    EXPECT_EQ(column(*c, "SELECT CODE FROM T WHERE MARK = 'Y' ORDER BY CODE"), (QStringList{"E00007", "O'NEIL"}));

    // A list of numbers keeps a placeholder a value.
    binds.clear();
    // The map was emptied first, so the count of three belongs to this call alone.
    const QString numbers = db::inList(*c, "N", {3, 5, 8}, binds);
    EXPECT_EQ(binds.size(), 3);
    EXPECT_EQ(column(*c, "SELECT CODE FROM T WHERE N IN(" + numbers + ") ORDER BY N", binds),
              (QStringList{"E00003", "E00005", "E00008"}));
}

TEST_F(DialectTest, ColumnNamesComeInTheTablesOrder)
{
    auto c = newCompany(db::Kind::Dictionary);
    exec(*c, "CREATE TABLE T (Z INTEGER, a CHAR(2), M DATE)");
    QString error;
    // The table is found by a name in lower case with a file extension. The columns keep their
    // declared order and spelling; sorting would have put M before Z.
    EXPECT_EQ(db::columnNames(*c, "t.adt", &error), (QStringList{"Z", "a", "M"}));
    // An unknown table gives an empty list and leaves error empty, so a caller can't tell it from
    // the error text.
    EXPECT_TRUE(db::columnNames(*c, "NOSUCH", &error).isEmpty());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(db::engineVersion(*c).startsWith("3."));
    EXPECT_EQ(db::engineLibraryVersion(db::Engine::SQLite), "SQLite " + db::engineVersion(*c));
}

// The test mode that makes an output leaning on the engine's order fail: with it, rows of a
// statement without ORDER BY come last-added first; a total ORDER BY still decides.
TEST_F(DialectTest, ReverseModeHandsOutUnorderedRowsInReverse)
{
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing, which lets the end of the test restore either state.
    const QByteArray old = qgetenv("KOVRA_REVERSE_UNORDERED_SELECTS");
    // Unset before the first connection, so the plain order A, B, C is measured even when the
    // whole run has the mode on.
    qunsetenv("KOVRA_REVERSE_UNORDERED_SELECTS");
    auto c = newCompany(db::Kind::Dictionary);
    exec(*c, "CREATE TABLE T (CODE CHAR(5))");
    for (const char* code : {"A", "B", "C"})
        exec(*c, "INSERT INTO T (CODE) VALUES (:C)", {{"C", QString::fromLatin1(code)}});
    EXPECT_EQ(column(*c, "SELECT CODE FROM T"), (QStringList{"A", "B", "C"}));

    qputenv("KOVRA_REVERSE_UNORDERED_SELECTS", "1");
    // The variable changed while the connection was open; reconnecting makes the reads below run
    // on a connection opened with the mode on.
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
