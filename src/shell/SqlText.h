#pragma once
// Safe SQL literals for the condition fragments that the working context carries as text (they are
// appended to other statements, so their values cannot be bound there).
#include <QString>

namespace db {
class Connection;
}

namespace shell {

// 'text' with every single quote doubled; SQLite knows no other escape inside a literal.
QString QuoteSqlText(const QString& text);

// The text as an SQL number literal when it is one ("12", "-3.5", ".25"); empty otherwise.
QString SqlNumberLiteral(const QString& text);

// `term op literal` for a text term and a quoted literal. A pattern ("Like") ignores the case of
// letters on every engine, as SQLite's LIKE does for A to Z and a server's does not: both sides are
// compared in upper case.
QString TextComparison(const db::Connection& conn, const QString& term, const QString& op, const QString& literal);

// True when the text holds a NUL or another control character (tab, line break, escape, ...): such a
// text is never taken into a selection, where it would cut or bend the condition.
bool HasControlCharacter(const QString& text);

} // namespace shell
