// SQL written for one engine lives in the database layer alone: every other source file of src/ and
// bench/ reaches row identity, insertion order, the catalog, the engine's version and the registered
// functions through the layer's calls.
//
// The rule: SQL is written in C++ string literals, so the check reads the text of every string
// literal (raw ones included, adjacent literals joined as the compiler joins them) of every .cpp and
// .h file outside src/platform/db. Comments, preprocessor lines and C++ names (a variable rowidAt,
// a function datePart) are not SQL and are not read. In that text, case-insensitive and as whole
// words, the check refuses: rowid, sqlite_master, sqlite_schema, sqlite_version, pragma_... and a
// PRAGMA statement, INSERT OR REPLACE / INSERT OR IGNORE / REPLACE INTO, IIF, IFNULL, strftime,
// datetime(, julianday, GLOB, and a call "NAME(" of a function the layer registers on SQLite (a
// message's "year(s)" is not a call).
#include "platform/db/Dialect.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <vector>

namespace {

struct Literal {
    QString text;
    std::vector<int> lines;  // the source line of each character of text
};

// The string literals of a C++ source, adjacent ones joined.
std::vector<Literal> stringLiterals(const QString& source)
{
    std::vector<Literal> out;
    Literal run;
    bool inRun = false;
    auto flush = [&] {
        if (inRun)
            out.push_back(run);
        run = {};
        inRun = false;
    };
    int line = 1;
    bool lineStart = true;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == QLatin1Char('\n')) {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (lineStart && c == QLatin1Char('#')) {
            // A preprocessor line (an include's path is no SQL), continued by a trailing backslash.
            for (; i < n && !(source[i] == QLatin1Char('\n') && source[i - 1] != QLatin1Char('\\')); ++i)
                if (source[i] == QLatin1Char('\n'))
                    ++line;
            continue;
        }
        lineStart = false;
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < n && source[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i += 2;
            while (i + 1 < n && !(source[i] == QLatin1Char('*') && source[i + 1] == QLatin1Char('/'))) {
                if (source[i] == QLatin1Char('\n'))
                    ++line;
                ++i;
            }
            i += 2;
            continue;
        }
        if (c == QLatin1Char('R') && next == QLatin1Char('"')) {
            const qsizetype open = source.indexOf(QLatin1Char('('), i + 2);
            if (open > 0) {
                const QString end = QLatin1Char(')') + source.mid(i + 2, open - i - 2) + QLatin1Char('"');
                const qsizetype close = source.indexOf(end, open + 1);
                if (close > 0) {
                    inRun = true;
                    for (qsizetype k = open + 1; k < close; ++k) {
                        run.text += source[k];
                        run.lines.push_back(line);
                        if (source[k] == QLatin1Char('\n'))
                            ++line;
                    }
                    i = close + end.size();
                    continue;
                }
            }
        }
        // A quote after a digit separates digits (10'000).
        const bool separator = c == QLatin1Char('\'') && i > 0 && source[i - 1].isDigit();
        if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !separator)) {
            const bool text = c == QLatin1Char('"');
            ++i;
            while (i < n && source[i] != c && source[i] != QLatin1Char('\n')) {
                if (source[i] == QLatin1Char('\\') && i + 1 < n) {
                    if (text) {
                        run.text += source[i + 1];
                        run.lines.push_back(line);
                    }
                    i += 2;
                    continue;
                }
                if (text) {
                    run.text += source[i];
                    run.lines.push_back(line);
                }
                ++i;
            }
            ++i;
            if (text) {
                inRun = true;
                continue;
            }
            flush();
            continue;
        }
        flush();
        ++i;
    }
    flush();
    return out;
}

QRegularExpression forbiddenSql()
{
    QStringList calls;
    for (const QString& name : db::registeredFunctionNames())
        calls << QRegularExpression::escape(name);
    const QString pattern =
        QStringLiteral("\\b(rowid|sqlite_master|sqlite_schema|sqlite_version|pragma_\\w+|pragma|insert\\s+or\\s+replace|"
                       "insert\\s+or\\s+ignore|replace\\s+into|iif|ifnull|strftime|julianday|glob)\\b|\\bdatetime\\s*\\(|"
                       "\\b(%1)\\s*\\((?!s\\))")
            .arg(calls.join(QLatin1Char('|')));
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// "file:line: word in "literal"" for each forbidden word in the source.
QStringList findings(const QString& name, const QString& source)
{
    static const QRegularExpression forbidden = forbiddenSql();
    QStringList out;
    for (const Literal& literal : stringLiterals(source)) {
        auto it = forbidden.globalMatch(literal.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out << QStringLiteral("%1:%2: %3 in \"%4\"")
                       .arg(name)
                       .arg(literal.lines[static_cast<std::size_t>(m.capturedStart())])
                       .arg(m.captured(0), literal.text.left(120));
        }
    }
    return out;
}

TEST(DialectConfinement, TheCheckFindsEngineSqlInLiteralsOnly)
{
    struct Case {
        const char* source;
        int found;
    };
    const Case cases[] = {
        {"q.setSql(QStringLiteral(\"SELECT * FROM T ORDER BY rowid\"));", 1},
        {"q.setSql(\"SELECT name FROM \"\n  \"pragma_table_info('T')\");", 1},
        {"q.exec(\"PRAGMA foreign_keys = ON\");", 1},
        {"sql = \"INSERT OR \" \"REPLACE INTO T (A) VALUES (1)\";", 1},
        {"sql = R\"(SELECT IFNULL(A, 0), julianday(B) FROM sqlite_master)\";", 3},
        {"sql = \"SELECT ucase(NAME), Year (D), DAYOFMONTH(D) FROM T WHERE A GLOB 'x*'\";", 4},
        {"sql = \"SELECT strftime('%Y', D), datetime('now'), IIF(A, 1, 2) FROM T\";", 3},
        {"// ORDER BY rowid, as the comment says\nqint64 rowidAt(int row);\n/* PRAGMA */ int year(int);", 0},
        {"#pragma once\n#include \"platform/db/Dialect.h\"\nconst char c = '\"'; int n = 10'000;", 0},
        {"ui::say(\"Enter the number of year(s) of service\"); sql = \"SELECT YEAR, MONTH FROM T WHERE ROWID_ = 1\";", 0},
        {"sql = \"SELECT \" + db::rowId(conn) + \" FROM T ORDER BY \" + db::insertionOrder(conn);", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findings(QStringLiteral("x.cpp"), QString::fromUtf8(c.source)).size(), c.found) << c.source;
    EXPECT_EQ(findings(QStringLiteral("x.cpp"), QStringLiteral("a;\nb = \"x\"\n  \"ORDER BY rowid\";")),
              QStringList{"x.cpp:3: rowid in \"xORDER BY rowid\""});
}

TEST(DialectConfinement, NoSourceAboveTheLayerWritesEngineSql)
{
    const QString root = QStringLiteral(KOVRA_SOURCE_ROOT);
    const QString layer = root + QStringLiteral("/src/platform/db/");
    QStringList found;
    int files = 0;
    for (const char* top : {"src", "bench"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(layer))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            found << findings(path.mid(root.size() + 1), QString::fromUtf8(file.readAll()));
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << "SQL for one engine outside the database layer; use the calls of "
                                    "platform/db/Dialect.h or Admin.h:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
