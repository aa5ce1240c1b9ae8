/*
 * Rewrites SQL written for SQLite into SQL that a PostgreSQL server accepts. serverStatements
 * first respells all quoted names, and the later steps rely on names then standing in double
 * quotes only. CREATE TABLE and ALTER TABLE ADD COLUMN are taken apart and rebuilt column by
 * column, with one COMMENT ON COLUMN statement per column collected in `following`, to run after
 * the statement itself. Other SQL keeps its shape and passes through two text passes, one naming
 * subqueries in FROM and one fixing where NULL sorts. The passes scan text and do not parse it, so
 * each keeps its own account of quotes and parentheses.
 */
#include "platform/db/ServerSql.h"

#include <QRegularExpression>
#include <vector>

namespace db {

namespace {

// Only ASCII letters, digits and the underscore count, with no digit first. A name with an umlaut,
// a blank or a hyphen is not plain, and serverName then spells it in upper case.
bool isPlainWord(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

QString quotedServerName(const QString& name) { return QLatin1Char('"') + serverName(name) + QLatin1Char('"'); }

// Doubles each single quote, so a type text containing one cannot end the literal early.
QString literal(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Where the comment "--" at `i` ends: at its line's end.
int lineCommentEnd(const QString& sql, int i)
{
    // The newline stays outside the comment and the caller copies it as ordinary text; a comment
    // on the last line ends with the text.
    const int j = static_cast<int>(sql.indexOf(QLatin1Char('\n'), i));
    return j < 0 ? static_cast<int>(sql.size()) : j;
}

// Every quoted name spelled as the server stores it; text in single quotes and comments unchanged.
QString withServerNames(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    const int n = static_cast<int>(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            // A doubled quote is part of the text and is stepped over in one go: in 'it''s' the
            // scan passes both middle quotes and stops at the last one.
            while (j < n && !(sql[j] == QLatin1Char('\'') && !(j + 1 < n && sql[j + 1] == QLatin1Char('\''))))
                j += sql[j] == QLatin1Char('\'') ? 2 : 1;
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            // SQLite takes three quote forms for names. All leave here in double quotes, the only
            // form the server knows. A name that is never closed reaches to the end of the text.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = sql.indexOf(close, i + 1);
            if (j < 0)
                j = n;
            out += quotedServerName(sql.mid(i + 1, j - i - 1));
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int j = lineCommentEnd(sql, i);
            out += sql.mid(i, j - i);
            i = j;
        } else {
            // Unquoted words stay as written. The server folds them to lower case itself, which is
            // the spelling serverName gives a plain word, so Kunden and "Kunden" meet in the same
            // name.
            out += c;
            ++i;
        }
    }
    return out;
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// SQLite sorts NULL before every value, the server after: each ORDER BY term gets the place of NULL
// that SQLite gives it (first ascending, last descending) unless it names one.
QString withSqliteNullOrder(const QString& sql)
{
    // For example, ORDER BY a DESC, b LIMIT 5 becomes ORDER BY a DESC NULLS LAST, b NULLS FIRST
    // LIMIT 5.
    QString out;
    out.reserve(sql.size() + 32);
    struct Clause {
        int depth;            // of the parentheses it stands in
        // An offset into `out`, not `sql`, because insertions make the two differ. Insertions
        // happen at the end of the innermost term, behind the starts of all outer clauses, so
        // those stay valid.
        qsizetype termStart;  // where its current term begins in `out`
    };
    std::vector<Clause> clauses;  // the ORDER BY clauses still open, innermost last
    int depth = 0;
    // Must run before the comma, parenthesis or keyword that ends the term is copied, while `out`
    // still ends with the term. Trailing blanks are left out first, since DESC is only recognised
    // at the very end and the addition belongs before them.
    const auto endTerm = [&] {
        const qsizetype termStart = clauses.back().termStart;
        qsizetype end = out.size();
        while (end > termStart && out[end - 1].isSpace())
            --end;
        static const QRegularExpression nulls(QStringLiteral("\\bNULLS\\b"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression desc(QStringLiteral("\\bDESC$"), QRegularExpression::CaseInsensitiveOption);
        const QString term = out.mid(termStart, end - termStart);
        if (!term.trimmed().isEmpty() && !nulls.match(term).hasMatch())
            out.insert(end, desc.match(term).hasMatch() ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST"));
    };
    const auto closeClause = [&] {
        endTerm();
        clauses.pop_back();
    };
    const int n = static_cast<int>(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Quoted text is copied whole, so commas, parentheses and keywords in it do not count. A
        // doubled quote reads as two strings side by side, which gives the same output.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && sql[j] != c)
                ++j;
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int j = lineCommentEnd(sql, i);
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            out += c;
            ++i;
        } else if (c == QLatin1Char(')')) {
            // Compared before `depth` goes down: a clause inside parentheses carries their inner
            // depth and ends with them. The same test at the comma keeps the arguments of f(a, b)
            // within one term.
            if (!clauses.empty() && clauses.back().depth == depth)
                closeClause();
            --depth;
            out += c;
            ++i;
        } else if (c == QLatin1Char(',') && !clauses.empty() && clauses.back().depth == depth) {
            endTerm();
            out += c;
            clauses.back().termStart = out.size();
            ++i;
        } else if (isWordChar(c) && (i == 0 || !isWordChar(sql[i - 1]))) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i).toUpper();
            // Words that can follow an ORDER BY list. They are compared as whole words at the
            // clause's own depth, so a column LIMIT_X or a LIMIT in a nested subquery does not end
            // it.
            static const QStringList ends = {QStringLiteral("LIMIT"),  QStringLiteral("OFFSET"),    QStringLiteral("UNION"),
                                             QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("FOR"),
                                             QStringLiteral("RETURNING")};
            if (!clauses.empty() && clauses.back().depth == depth && ends.contains(word))
                closeClause();
            out += sql.mid(i, j - i);
            i = j;
            if (word == QLatin1String("ORDER")) {
                int k = i;
                while (k < n && sql[k].isSpace())
                    ++k;
                // ORDER alone may be a name; only with a whole word BY after it does a clause
                // begin.
                if (k + 2 <= n && sql.mid(k, 2).compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0
                    && (k + 2 == n || !isWordChar(sql[k + 2]))) {
                    out += sql.mid(i, k + 2 - i);
                    i = k + 2;
                    clauses.push_back({depth, out.size()});
                }
            }
        } else {
            out += c;
            ++i;
        }
    }
    // A clause at the end of the statement has nothing after it to close it.
    while (!clauses.empty())
        closeClause();
    return out;
}

// The position after the parenthesis that closes the one at `open`, quotes skipped; -1 without one.
qsizetype closingParenthesis(const QString& sql, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype j = sql.indexOf(c, i + 1);
            if (j < 0)
                return -1;
            i = j;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return i + 1;
        }
    }
    return -1;
}

// SQLite takes a subquery in FROM without a name, the server (before version 16) does not: each
// gets one where it has none.
QString withDerivedTableNames(const QString& sql)
{
    static const QRegularExpression subquery(QStringLiteral(R"(\b(FROM|JOIN)\s*\(\s*SELECT\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // What follows the parenthesis is a name if it is AS, a quoted name or a word that is no
    // clause keyword. The word boundary matters: order_items is taken as a name, ORDER is not.
    static const QRegularExpression named(
        QStringLiteral(R"(^\s*(AS\b|(?!(WHERE|GROUP|ORDER|HAVING|LIMIT|OFFSET|UNION|EXCEPT|INTERSECT|JOIN|INNER|LEFT|RIGHT|)"
                       R"(FULL|CROSS|NATURAL|ON|USING|WINDOW|RETURNING|FOR)\b)[A-Za-z_"]))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    int serial = 0;
    qsizetype from = 0;
    for (QRegularExpressionMatch m = subquery.match(out, from); m.hasMatch(); m = subquery.match(out, from)) {
        const qsizetype open = out.indexOf(QLatin1Char('('), m.capturedStart(1));
        const qsizetype end = closingParenthesis(out, open);
        if (end < 0)
            break;
        if (!named.match(out.mid(end, 64)).hasMatch())
            out.insert(end, QStringLiteral(" AS _kovra_from%1").arg(++serial));
        // Goes on just inside this subquery, not behind it, so nested ones are found too. FROM
        // (SELECT * FROM (SELECT 1)) gives the outer one _kovra_from1 and the inner one
        // _kovra_from2.
        from = open + 1;
    }
    return out;
}

struct ColumnParts {
    QString name;      // as written (after withServerNames)
    QString bareName;  // without quotes
    QString declared;  // the type words, upper case
    QString rest;      // constraints
};

// Splits a definition at the first constraint word: "preis" Numeric(10,2) NOT NULL gives the bare
// name preis, the declared type NUMERIC(10,2) and the rest NOT NULL. Without a type `declared` is
// empty, without constraints `rest` is.
ColumnParts columnParts(const QString& def)
{
    static const QRegularExpression head(QStringLiteral(R"(^\s*("[^"]*"|\S+)\s*(.*)$)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression constraint(
        QStringLiteral(R"(\b(NOT|NULL|DEFAULT|PRIMARY|UNIQUE|CHECK|REFERENCES|COLLATE|CONSTRAINT)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    ColumnParts parts;
    const QRegularExpressionMatch m = head.match(def);
    parts.name = m.captured(1);
    parts.bareName = parts.name;
    if (parts.bareName.startsWith(QLatin1Char('"')))
        parts.bareName = parts.bareName.mid(1, parts.bareName.size() - 2);
    const QString tail = m.captured(2);
    const QRegularExpressionMatch c = constraint.match(tail);
    const qsizetype cut = c.hasMatch() ? c.capturedStart() : tail.size();
    parts.declared = tail.left(cut).simplified().toUpper();
    parts.rest = tail.mid(cut).trimmed();
    return parts;
}

// A quoted column named "check" starts with its quote and so is not mistaken for a constraint.
bool isTableConstraint(const QString& def)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(UNIQUE|PRIMARY\s+KEY|CHECK|CONSTRAINT|FOREIGN\s+KEY)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(def).hasMatch();
}

// The column definition for the server and its comment statement.
QString serverColumn(const QString& table, const QString& def, QStringList* comments)
{
    ColumnParts parts = columnParts(def);
    // PRIMARY usually cuts the type off, leaving AUTOINCREMENT in `rest`; without a constraint
    // word before it, it stands in `declared`.
    const bool autoIncrement = parts.rest.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)
                               || parts.declared.contains(QLatin1String("AUTOINCREMENT"));
    QString declared = parts.declared;
    QString rest = parts.rest;
    if (autoIncrement) {
        declared = QStringLiteral("INTEGER");
        // The identity type already contains PRIMARY KEY. Kept here, the words would be repeated,
        // and the server does not know AUTOINCREMENT.
        rest.clear();
    }
    // Keeps the declared type, which the server type loses: LOGICAL and INTEGER both become
    // bigint. The three values go into one arg call, so a percent sign in one of them is not taken
    // for a placeholder.
    comments->append(QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3")
                         .arg(table, quotedServerName(parts.bareName), literal(declared.isEmpty() ? QString() : declared)));
    const QString type = autoIncrement ? serverColumnType(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"))
                                       : serverColumnType(declared);
    return (quotedServerName(parts.bareName) + QLatin1Char(' ') + type + QLatin1Char(' ') + rest).trimmed();
}

} // namespace

// Kunden.ADT becomes kunden, Lohn-Art becomes LOHN-ART. The suffix has to go first, as its dot
// would make the name not plain.
QString serverName(const QString& name)
{
    QString n = name.trimmed();
    if (n.endsWith(QLatin1String(".ADT"), Qt::CaseInsensitive))
        n.chop(4);
    return isPlainWord(n) ? n.toLower() : n.toUpper();
}

QString serverColumnType(const QString& declaredType)
{
    const QString t = declaredType.simplified().toUpper();
    // Tested before the whole numbers, since INTEGER PRIMARY KEY AUTOINCREMENT also begins with
    // INTEGER and would lose its numbering. BY DEFAULT lets an INSERT supply its own value.
    if (t.contains(QLatin1String("AUTOINCREMENT")))
        return QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    // The word boundary admits a length after the type: NUMERIC(10,2) becomes double precision,
    // its scale dropped.
    static const QRegularExpression money(QStringLiteral("^(CURDOUBLE|DOUBLE|REAL|FLOAT|NUMERIC|DECIMAL|MONEY)\\b"));
    static const QRegularExpression whole(QStringLiteral("^(INTEGER|INT|BIGINT|SMALLINT|LOGICAL|BOOLEAN)\\b"));
    if (money.match(t).hasMatch())
        return QStringLiteral("double precision");
    if (whole.match(t).hasMatch())
        return QStringLiteral("bigint");
    if (t.startsWith(QLatin1String("BLOB")))
        return QStringLiteral("bytea");
    // Whatever is left, an empty type included, becomes text without a length limit.
    return QStringLiteral("text");
}

// Splits at commas outside quotes and parentheses: a NUMERIC(10,2), b TEXT DEFAULT 'x,y' gives two
// parts. Blanks around a part are kept.
QStringList splitTopLevel(const QString& body)
{
    QStringList parts;
    QString cur;
    int depth = 0;
    // The character that will end the current quote, null outside quotes; for an opening bracket
    // it is the closing one.
    QChar quote;
    for (const QChar c : body) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // Drops a blank remainder, so an empty body gives an empty list.
    if (!cur.trimmed().isEmpty())
        parts << cur;
    return parts;
}

ServerStatements serverStatements(const QString& sql)
{
    ServerStatements out;
    const QString text = withServerNames(sql);
    // The statement must end with its closing parenthesis; the greedy middle part reaches to the
    // last one, so parentheses within a column definition stay inside.
    static const QRegularExpression createTable(
        QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(IF\s+NOT\s+EXISTS\s+)?("[^"]*"|[A-Za-z_][A-Za-z0-9_]*)\s*\((.*)\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression addColumn(
        QStringLiteral(R"(^\s*ALTER\s+TABLE\s+("[^"]*"|[A-Za-z_][A-Za-z0-9_]*)\s+ADD\s+(COLUMN\s+)?(.*?)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = createTable.match(text); m.hasMatch()) {
        // A quoted name was already respelled by withServerNames; only a bare one still needs
        // quoting.
        const QString table = m.captured(2).startsWith(QLatin1Char('"')) ? m.captured(2) : quotedServerName(m.captured(2));
        QStringList columns;
        for (const QString& def : splitTopLevel(m.captured(3)))
            columns << (isTableConstraint(def) ? def.trimmed() : serverColumn(table, def, &out.following));
        // Stands last, so an INSERT without a column list still matches the declared columns in
        // order, and the server fills this one itself.
        columns << QStringLiteral("\"%1\" bigint GENERATED ALWAYS AS IDENTITY").arg(QLatin1String(ServerRowIdColumn));
        out.statement = QStringLiteral("CREATE TABLE %1%2 (%3)")
                            .arg(m.captured(1).isEmpty() ? QString() : QStringLiteral("IF NOT EXISTS "), table,
                                 columns.join(QStringLiteral(", ")));
        return out;
    }
    // COLUMN is optional in the pattern, so ADD CONSTRAINT matches as well. It is sent on to the
    // general case, or CONSTRAINT would become a column name.
    if (const QRegularExpressionMatch m = addColumn.match(text);
        m.hasMatch() && !m.captured(3).trimmed().startsWith(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive)) {
        const QString table = m.captured(1).startsWith(QLatin1Char('"')) ? m.captured(1) : quotedServerName(m.captured(1));
        out.statement = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, serverColumn(table, m.captured(3), &out.following));
        return out;
    }
    out.statement = withSqliteNullOrder(withDerivedTableNames(text));
    return out;
}

} // namespace db
