#include "platform/db/Query.h"
#include "platform/db/ServerSql.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace db {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// One statement of the text: its text with "?" for every ":NAME", and the names in order.
struct Statement {
    QString text;
    QStringList params;
    bool hasCode = false;  // more than blanks and comments
};

// Splits the text at top-level ";" and turns named placeholders into positional ones, skipping
// quoted text, quoted names and comments. A CREATE TRIGGER body keeps its inner ";".
std::vector<Statement> parseScript(const QString& sql)
{
    std::vector<Statement> out;
    const bool trigger = sql.contains(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive);
    Statement cur;
    const int n = static_cast<int>(sql.size());
    int i = 0;
    auto flush = [&] {
        if (cur.hasCode)
            out.push_back(cur);
        cur = Statement{};
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            cur.text += sql.mid(i, j - i + 1);
            cur.hasCode = true;
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            cur.text += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            cur.text += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql[i + 1])
                   && (i == 0 || (sql[i - 1] != QLatin1Char(':') && !isIdentChar(sql[i - 1])))) {
            int j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            cur.params << sql.mid(i + 1, j - i - 1).toUpper();
            cur.text += QLatin1Char('?');
            cur.hasCode = true;
            i = j;
        } else if (c == QLatin1Char(';') && !trigger) {
            flush();
            ++i;
        } else {
            cur.text += c;
            cur.hasCode = cur.hasCode || !c.isSpace();
            ++i;
        }
    }
    flush();
    return out;
}

QString bareName(const QString& name)
{
    // A name given as the SQL spells it (upper case, no colon, no blank) is kept as it is: a loop of
    // writes binds many.
    const bool plain = !name.isEmpty() && std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == QLatin1Char(':') || c.isSpace() || c.isLower();
    });
    if (plain)
        return name;
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char(':')))
        n.remove(0, 1);
    return n.toUpper();
}

// The columns' names as the query gives them: a repeated name gets "_1", "_2", so both stay
// readable by name.
QStringList uniqueFieldNames(const QStringList& names)
{
    QStringList fields;
    fields.reserve(names.size());
    QSet<QString> seen;  // a wide SELECT * would otherwise compare every name with every other
    seen.reserve(names.size());
    for (const QString& name : names) {
        QString unique = name;
        for (int k = 1; seen.contains(unique.toUpper()); ++k)
            unique = QStringLiteral("%1_%2").arg(name).arg(k);
        seen.insert(unique.toUpper());
        fields << unique;
    }
    return fields;
}

// A name the server folded to lower case is given as the schema spells it, in upper case; a name
// kept in quotes keeps its case.
QString serverFieldName(const QString& name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isUpper(); }) ? name : name.toUpper();
}

// An INSERT that returns nothing yet.
bool isPlainInsert(const QString& statement)
{
    static const QRegularExpression insert(QStringLiteral("^\\s*INSERT\\s"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression returning(QStringLiteral("\\bRETURNING\\b"), QRegularExpression::CaseInsensitiveOption);
    return insert.match(statement).hasMatch() && !returning.match(statement).hasMatch();
}

// A statement that changes the database: anything but a query or the session's own settings.
bool changesDatabase(const QString& statement)
{
    static const QRegularExpression reading(
        QStringLiteral("^\\s*(SELECT|VALUES|SHOW|EXPLAIN|SET|BEGIN|START|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression with(QStringLiteral("^\\s*WITH\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writes(QStringLiteral("\\b(INSERT|UPDATE|DELETE)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (with.match(statement).hasMatch())
        return writes.match(statement).hasMatch();
    return !reading.match(statement).hasMatch();
}

// Binds one value as Qt Sql's SQLite driver does, so both read paths see the same parameters.
int bindNative(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(statement, index, text.utf16(), static_cast<int>(text.size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    }
}

char16_t charAt(const QString& text, int i) { return text[i].unicode(); }
char16_t charAt(QByteArrayView text, int i) { return static_cast<unsigned char>(text[i]); }

// A date column's stored form "YYYY-MM-DD" read directly, from UTF-16 or UTF-8 text; nullopt for
// anything else, which goes through the parser.
template <typename Text>
std::optional<QDate> storedDate(const Text& text)
{
    const auto digits = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = charAt(text, i);
            if (c < u'0' || c > u'9')
                return -1;
            n = 10 * n + (c - u'0');
        }
        return n;
    };
    if (text.size() >= 10 && charAt(text, 4) == u'-' && charAt(text, 7) == u'-') {
        const int year = digits(0, 4);
        const int month = digits(5, 2);
        const int day = digits(8, 2);
        if (year >= 0 && month >= 0 && day >= 0)
            return QDate(year, month, day);
    }
    return std::nullopt;
}

QDate dateFromText(const QString& text)
{
    if (const std::optional<QDate> stored = storedDate(text))
        return *stored;
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

// The type of a value as Qt Sql's variant gives it.
Row::Type variantType(const QVariant& v)
{
    if (v.isNull())
        return Row::Type::Null;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return Row::Type::Integer;
    case QMetaType::Double:
        return Row::Type::Real;
    case QMetaType::QByteArray:
        return Row::Type::Blob;
    default:
        return Row::Type::Text;
    }
}

// The server's types whose text form is read in place: their variants are a QString made from the
// UTF-8 text and a double parsed from it.
constexpr Oid ServerTextType = 25;
constexpr Oid ServerVarcharType = 1043;
constexpr Oid ServerDoubleType = 701;

// The server's result that a query holds, when its driver hands it over.
const PGresult* serverResultOf(const QSqlQuery& q)
{
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    // Qt registers the pointer under the struct's name or the typedef's, by version.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_result*") != 0 && qstrcmp(handle.typeName(), "PGresult*") != 0))
        return nullptr;
    return *static_cast<PGresult* const*>(handle.constData());
}

} // namespace

const char* Row::serverText(int column, unsigned type, int* length) const
{
    if (column < 0 || column >= count())
        return nullptr;
    const int c = serverColumn(column);
    if (PQgetisnull(serverResult_, serverRow_, c))
        return nullptr;
    const Oid oid = PQftype(serverResult_, c);
    const bool text = oid == ServerTextType || oid == ServerVarcharType;
    if (type == ServerTextType ? !text : oid != type)
        return nullptr;
    if (length)
        *length = PQgetlength(serverResult_, serverRow_, c);
    return PQgetvalue(serverResult_, serverRow_, c);
}

int Row::count() const
{
    if (serverResult_)
        return PQnfields(serverResult_) - (hidden_ >= 0 ? 1 : 0);
    return statement_ ? columns_ : static_cast<int>(values_ ? values_->size() : 0);
}

int Row::nativeType(int column) const
{
    return column >= 0 && column < columns_ ? sqlite3_column_type(statement_, column) : SQLITE_NULL;
}

Row::Type Row::type(int column) const
{
    if (statement_) {
        switch (nativeType(column)) {
        case SQLITE_INTEGER:
            return Type::Integer;
        case SQLITE_FLOAT:
            return Type::Real;
        case SQLITE_TEXT:
            return Type::Text;
        case SQLITE_BLOB:
            return Type::Blob;
        default:
            return Type::Null;
        }
    }
    if (column < 0 || column >= count())
        return Type::Null;
    if (serverResult_) {
        const int c = serverColumn(column);
        if (PQgetisnull(serverResult_, serverRow_, c))
            return Type::Null;
        const Oid oid = PQftype(serverResult_, c);
        if (oid == ServerTextType || oid == ServerVarcharType)
            return Type::Text;
        if (oid == ServerDoubleType)
            return Type::Real;
        return variantType(value(column));
    }
    return variantType((*values_)[column]);
}

qint64 Row::toInt64(int column) const
{
    if (statement_ && nativeType(column) == SQLITE_INTEGER)
        return sqlite3_column_int64(statement_, column);
    return value(column).toLongLong();
}

double Row::toDouble(int column) const
{
    if (serverResult_) {
        int length = 0;
        if (const char* text = serverText(column, ServerDoubleType, &length)) {
            bool ok = false;
            const double d = QByteArrayView(text, length).toDouble(&ok);
            if (ok)
                return d;
        }
    }
    if (statement_) {
        const int t = nativeType(column);
        if (t == SQLITE_FLOAT)
            return sqlite3_column_double(statement_, column);
        if (t == SQLITE_INTEGER)
            return static_cast<double>(sqlite3_column_int64(statement_, column));
    }
    return value(column).toDouble();
}

double Row::real(int column) const
{
    if (serverResult_)
        return toDouble(column);
    return statement_ ? sqlite3_column_double(statement_, column) : (*values_)[column].toDouble();
}

qint64 Row::integer(int column) const
{
    if (serverResult_)
        return value(column).toLongLong();
    return statement_ ? sqlite3_column_int64(statement_, column) : (*values_)[column].toLongLong();
}

QString Row::toString(int column) const
{
    if (serverResult_) {
        int length = 0;
        if (const char* text = serverText(column, ServerTextType, &length))
            return QString::fromUtf8(text, length);
    }
    if (statement_) {
        const int t = nativeType(column);
        if (t == SQLITE_NULL)
            return {};
        if (t == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
            return QString::fromUtf8(text, sqlite3_column_bytes(statement_, column));
        }
    }
    return value(column).toString();
}

QByteArrayView Row::toUtf8(int column) const
{
    if (serverResult_) {
        int length = 0;
        if (const char* text = serverText(column, ServerTextType, &length))
            return QByteArrayView(text, length);
    }
    if (statement_ && nativeType(column) == SQLITE_TEXT) {
        // The text before its length: the length is of the form last asked for.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return QByteArrayView(text, sqlite3_column_bytes(statement_, column));
    }
    utf8_ = toString(column).toUtf8();
    return utf8_;
}

QDate Row::toDate(int column) const
{
    if (statement_) {
        const int t = nativeType(column);
        if (t == SQLITE_NULL)
            return {};
        if (t == SQLITE_TEXT)
            if (const std::optional<QDate> stored = storedDate(toUtf8(column)))
                return *stored;
    } else if (isNull(column)) {
        return {};
    } else if (serverResult_) {
        int length = 0;
        if (const char* text = serverText(column, ServerTextType, &length))
            if (const std::optional<QDate> stored = storedDate(QByteArrayView(text, length)))
                return *stored;
    }
    return dateFromText(toString(column));
}

QVariant Row::value(int column) const
{
    if (column < 0 || column >= count())
        return {};
    if (serverResult_)
        return serverQuery_->value(serverColumn(column));
    if (!statement_)
        return (*values_)[column];
    // The variants of Qt Sql's SQLite driver: NULL as a null text, REAL as a double.
    switch (type(column)) {
    case Type::Integer:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement_, column)));
    case Type::Real:
        return QVariant(sqlite3_column_double(statement_, column));
    case Type::Blob:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                                   sqlite3_column_bytes(statement_, column)));
    case Type::Text:
        return QVariant(toString(column));
    case Type::Null:
        break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

struct Query::Parsed {
    QString sql;
    std::vector<Statement> statements;
    // readEach's statement on a dictionary connection, kept for a query that keeps its statements,
    // with its field names; busy while a read steps through it (a copy of the query shares it).
    mutable std::shared_ptr<sqlite3_stmt> native;
    mutable QStringList nativeFields;
    mutable bool nativeBusy = false;
    // The statement as the server takes it and what the layer adds around it, worked out on the
    // first run on a server: a loop of writes runs the same text many times.
    struct ServerForm {
        ServerStatements text;
        bool returnsId = false;
        bool changes = false;
    };
    mutable std::optional<ServerForm> server;
};

Query::Query(Connection& connection) : conn_(&connection) {}

void Query::setKeepPrepared(bool keep)
{
    keepPrepared_ = keep;
    if (!keep)
        dropPrepared();
}

void Query::dropPrepared()
{
    prepared_.statement.reset();
    prepared_.text.clear();
}

void Query::setSql(const QString& sql)
{
    close();
    dropPrepared();
    lines_ = sql.split(QLatin1Char('\n'));
}

void Query::addLine(const QString& line)
{
    close();
    dropPrepared();
    lines_ << line;
}

void Query::clear()
{
    close();
    dropPrepared();
    lines_.clear();
    binds_.clear();
    inOrder_.reset();
    passwords_.clear();
}

QString Query::sql() const { return lines_.join(QLatin1Char('\n')); }

void Query::bind(const QString& name, const QVariant& value)
{
    inOrder_.reset();
    binds_.insert(bareName(name), value);
}

void Query::bindAll(const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        bind(it.key(), it.value());
}

void Query::clearBinds()
{
    binds_.clear();
    inOrder_.reset();
}

void Query::bindInOrder(QVariantList values)
{
    binds_.clear();
    inOrder_ = std::move(values);
}

const QVariant& Query::boundValue(const QStringList& params, int i) const
{
    if (inOrder_)
        return (*inOrder_)[i];
    const auto it = binds_.constFind(params[i]);
    static const QVariant none;
    return it == binds_.cend() ? none : *it;
}

QStringList Query::parameterNames() const
{
    QStringList names;
    for (const Statement& s : parseScript(sql()))
        for (const QString& p : s.params)
            if (!names.contains(p))
                names << p;
    return names;
}

void Query::setTablePassword(const QString& table, const QString& password)
{
    passwords_.insert(normaliseTableName(table), password);
}

bool Query::open() { return run(true); }
bool Query::openEach(const std::function<bool()>& row) { return run(true, &row); }

bool Query::readEach(const std::function<bool(const Row&)>& row)
{
    if (!conn_->isDictionary() || conn_->isServer()) {
        Row current;
        serverRow_ = conn_->isServer() ? &current : nullptr;
        const bool read = openEach([&] {
            if (!current.serverResult_)
                current.values_ = &rows_.front();
            return row(current);
        });
        serverRow_ = nullptr;
        return read;
    }
    return readNative(row);
}

bool Query::readNative(const std::function<bool(const Row&)>& row)
{
    const Parsed* parsed = parsedToRun();
    if (!parsed)
        return false;
    const Statement& st = parsed->statements.front();
    sqlite3* handle = conn_->sqliteHandle();
    const auto fail = [&](const QString& error) {
        error_ = error.isEmpty() ? QStringLiteral("The statement failed.") : error;
        conn_->setLastError(error_);
        return false;
    };
    if (!handle)
        return fail(QStringLiteral("The connection has no SQLite handle."));

    const bool reuse = keepPrepared_ && parsed->native && !parsed->nativeBusy;
    std::shared_ptr<sqlite3_stmt> statement;
    if (reuse) {
        statement = parsed->native;
    } else {
        // The authorizer judges the statement while SQLite prepares it, with this query's passwords.
        conn_->setStatementPasswords(&passwords_);
        sqlite3_stmt* raw = nullptr;
        const int prepared = sqlite3_prepare16_v2(handle, st.text.utf16(), static_cast<int>(st.text.size() * sizeof(QChar)),
                                                  &raw, nullptr);
        statement.reset(raw, &sqlite3_finalize);
        const QString refusal = conn_->takeRefusal();
        conn_->setStatementPasswords(nullptr);
        if (prepared != SQLITE_OK || !raw)
            return fail(refusal.isEmpty() && prepared != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(handle)) : refusal);
    }
    // A kept statement is reset when the read ends, so that it holds no read open between runs.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> ended(statement.get(), &sqlite3_reset);
    for (int i = 0; i < st.params.size(); ++i)
        if (bindNative(statement.get(), i + 1, toSqlValue(boundValue(st.params, i))) != SQLITE_OK)
            return fail(QString::fromUtf8(sqlite3_errmsg(handle)));

    if (reuse) {
        fields_ = parsed->nativeFields;
    } else {
        QStringList names;
        for (int i = 0; i < sqlite3_column_count(statement.get()); ++i)
            names << QString::fromUtf8(sqlite3_column_name(statement.get(), i)).remove(QLatin1Char('"'));
        fields_ = uniqueFieldNames(names);
        if (keepPrepared_ && !parsed->native) {
            parsed->native = statement;
            parsed->nativeFields = fields_;
        }
    }
    struct Busy {
        const Parsed* parsed;
        bool kept;
        ~Busy()
        {
            if (kept)
                parsed->nativeBusy = false;
        }
    } busy{parsed, statement == parsed->native};
    if (busy.kept)
        parsed->nativeBusy = true;

    Row current;
    current.statement_ = statement.get();
    current.columns_ = sqlite3_column_count(statement.get());
    for (;;) {
        const int stepped = sqlite3_step(statement.get());
        if (stepped == SQLITE_DONE)
            break;
        if (stepped != SQLITE_ROW)
            return fail(QString::fromUtf8(sqlite3_errmsg(handle)));
        if (!row(current))
            break;
    }
    return true;
}
bool Query::exec() { return run(false); }

void Query::close()
{
    active_ = false;
    fields_.clear();
    rows_.clear();
    pos_ = -1;
    eof_ = bof_ = true;
}

// Also the start of every run: the previous result closed, the connection opened when it is not.
const Query::Parsed* Query::parsedToRun()
{
    close();
    error_.clear();
    rowsAffected_ = 0;
    lastInsertId_ = QVariant();
    if (!conn_->isConnected() && !conn_->connect()) {
        error_ = conn_->lastError();
        return nullptr;
    }
    // A query run again with the same text (a loop over values) parses it once.
    const QString text = sql();
    if (!parsed_ || parsed_->sql != text)
        parsed_ = std::make_shared<Parsed>(Parsed{text, parseScript(text)});
    const std::vector<Statement>& statements = parsed_->statements;
    if (statements.empty()) {
        error_ = QStringLiteral("The query has no SQL text.");
        return nullptr;
    }
    // Running the first statement of several and then failing on a later one would leave the data
    // half-changed; a text is one statement or it is refused before anything runs.
    if (statements.size() > 1) {
        error_ = QStringLiteral("The SQL text holds more than one statement; only one statement is run at a time.");
        conn_->setLastError(error_);
        return nullptr;
    }
    const QStringList& params = statements.front().params;
    if (inOrder_ && inOrder_->size() != params.size()) {
        error_ = QStringLiteral("The statement has %1 parameters and was given %2 values.").arg(params.size()).arg(inOrder_->size());
        return nullptr;
    }
    for (const QString& p : inOrder_ ? QStringList() : params)
        if (!binds_.contains(p)) {
            error_ = QStringLiteral("The parameter %1 was given no value.").arg(p);
            return nullptr;
        }
    return parsed_.get();
}

bool Query::run(bool select, const std::function<bool()>* each)
{
    const Parsed* parsed = parsedToRun();
    if (!parsed)
        return false;
    const Statement& st = parsed->statements.front();
    const bool reuse = keepPrepared_ && prepared_.statement && prepared_.text == st.text;
    std::shared_ptr<QSqlQuery> fresh;
    if (!reuse) {
        dropPrepared();
        fresh = std::make_shared<QSqlQuery>(conn_->database());
        // Qt's PostgreSQL driver reads a forward-only result row by row from the server, which the next
        // statement on the connection cuts off: there a result is read whole.
        fresh->setForwardOnly(!conn_->isServer());
    }
    // Held here, so a failure that drops the kept statement leaves it alive until the error is read.
    const std::shared_ptr<QSqlQuery> held = reuse ? prepared_.statement : fresh;
    QSqlQuery& q = *held;
    conn_->setStatementPasswords(&passwords_);
    const bool server = conn_->isServer();
    if (server && !parsed->server) {
        Parsed::ServerForm form{serverStatements(st.text)};
        // The row identity of an inserted row, which SQLite keeps for the connection, the server returns.
        form.returnsId = isPlainInsert(form.text.statement);
        if (form.returnsId)
            form.text.statement += QStringLiteral(" RETURNING \"%1\"").arg(QLatin1String(ServerRowIdColumn));
        form.changes = changesDatabase(form.text.statement);
        parsed->server = std::move(form);
    }
    static const Parsed::ServerForm fileForm;
    const Parsed::ServerForm& serverForm = server ? *parsed->server : fileForm;
    const ServerStatements& serverText = serverForm.text;
    const bool returnsId = serverForm.returnsId;
    const QString serverRefusal = server ? conn_->serverRefusal(serverText.statement) : QString();
    // SQLite takes the file's write lock for a change outside a transaction too: on the server such a
    // change runs in a transaction of its own that takes the company's write lock, so it waits for a
    // generation or a Period Initialize as it would on SQLite and never lands in the middle of one.
    // So does a run's change inside its snapshot outside its own write transactions.
    std::optional<Transaction> ownTransaction;
    if (server && serverRefusal.isEmpty() && conn_->changeNeedsWriteLock() && !conn_->isReadOnly()
        && serverForm.changes) {
        ownTransaction.emplace(*conn_);
        if (!ownTransaction->isOpen()) {
            error_ = conn_->lastError();
            conn_->setStatementPasswords(nullptr);
            dropPrepared();
            return false;
        }
    }
    // The server prepares no statement of its own administration (CREATE, ALTER, ...): a statement
    // without parameters runs as it is.
    const bool direct = server && st.params.isEmpty();
    bool ok = serverRefusal.isEmpty() && (direct || reuse || q.prepare(server ? serverText.statement : st.text));
    if (ok && direct) {
        ok = q.exec(serverText.statement);
    } else if (ok) {
        for (int i = 0; i < st.params.size(); ++i)
            q.bindValue(i, toSqlValue(boundValue(st.params, i)));
        ok = q.exec();
    }
    QSqlError followingError;
    for (const QString& following : serverText.following) {
        if (!ok)
            break;
        QSqlQuery then(conn_->database());
        if (!then.exec(following)) {
            followingError = then.lastError();
            ok = false;
        }
    }
    if (!ok) {
        const QString refusal = server ? serverRefusal : conn_->takeRefusal();
        conn_->setStatementPasswords(nullptr);
        error_ = refusal.isEmpty() ? conn_->errorText(followingError.isValid() ? followingError : q.lastError()) : refusal;
        if (error_.isEmpty())
            error_ = QStringLiteral("The statement failed.");
        conn_->setLastError(error_);
        dropPrepared();
        return false;
    }
    conn_->setStatementPasswords(nullptr);
    rowsAffected_ = q.numRowsAffected();
    // Qt's PostgreSQL driver asks the server for lastval(), whose error would end the transaction.
    lastInsertId_ = server ? QVariant() : q.lastInsertId();
    while (returnsId && q.next())
        lastInsertId_ = q.value(0);
    if (select && q.isSelect()) {
        const QSqlRecord rec = q.record();
        QStringList names;
        for (int i = 0; i < rec.count(); ++i)
            names << (server ? serverFieldName(rec.fieldName(i)) : rec.fieldName(i));
        // The server's identity column is the layer's own: no row it returns shows it (a statement
        // that reads a row's identity names it with an alias).
        const int hidden = server ? static_cast<int>(names.indexOf(QString::fromLatin1(ServerRowIdColumn).toUpper())) : -1;
        if (hidden >= 0)
            names.removeAt(hidden);
        const auto valueAt = [&](int i) { return q.value(hidden >= 0 && i >= hidden ? i + 1 : i); };
        const int count = static_cast<int>(names.size());
        fields_ = uniqueFieldNames(names);
        const PGresult* result = each && serverRow_ ? serverResultOf(q) : nullptr;
        if (result) {
            serverRow_->serverQuery_ = &q;
            serverRow_->serverResult_ = result;
            serverRow_->hidden_ = hidden;
            active_ = true;
            while (q.next()) {
                serverRow_->serverRow_ = q.at();
                if (!(*each)())
                    break;
            }
            *serverRow_ = Row();
            active_ = false;
        } else if (each) {
            // One row stands in the cursor at a time, its values overwritten by the next.
            rows_.assign(1, QVariantList());
            rows_.front().resize(count);
            active_ = true;
            pos_ = 0;
            eof_ = bof_ = false;
            while (q.next()) {
                for (int i = 0; i < count; ++i)
                    rows_.front()[i] = valueAt(i);
                if (!(*each)())
                    break;
            }
            rows_.clear();
            pos_ = -1;
            eof_ = bof_ = true;
            active_ = false;
        } else {
            while (q.next()) {
                QVariantList row;
                row.reserve(count);
                for (int i = 0; i < count; ++i)
                    row << valueAt(i);
                rows_.push_back(std::move(row));
            }
        }
        if (q.lastError().isValid()) {
            error_ = conn_->errorText(q.lastError());
            conn_->setLastError(error_);
            close();
            dropPrepared();
            return false;
        }
        if (!each) {
            active_ = true;
            first();
        }
    }
    q.finish();
    if (ownTransaction && !ownTransaction->commit()) {
        error_ = conn_->lastError();
        close();
        dropPrepared();
        return false;
    }
    if (keepPrepared_ && !reuse) {
        prepared_.statement = std::move(fresh);
        prepared_.text = st.text;
    }
    return true;
}

bool Query::first()
{
    bof_ = true;
    eof_ = rows_.empty();
    pos_ = rows_.empty() ? -1 : 0;
    return !rows_.empty();
}

bool Query::last()
{
    pos_ = static_cast<int>(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
    return !rows_.empty();
}

bool Query::next()
{
    if (pos_ + 1 < static_cast<int>(rows_.size())) {
        ++pos_;
        bof_ = false;
        eof_ = false;
        return true;
    }
    eof_ = true;
    return false;
}

bool Query::prior()
{
    if (pos_ > 0) {
        --pos_;
        bof_ = false;
        eof_ = false;
        return true;
    }
    bof_ = true;
    return false;
}

bool Query::eof() const { return eof_; }
bool Query::bof() const { return bof_; }

bool Query::seek(int row)
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return false;
    pos_ = row;
    bof_ = row == 0;
    eof_ = false;
    return true;
}

int Query::fieldIndex(const QString& field) const
{
    // Callers mostly spell a field as the SQL does: the exact match first is the cheap one.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i] == field)
            return i;
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Query::hasField(const QString& field) const { return fieldIndex(field) >= 0; }

QVariant Query::value(int column) const
{
    if (pos_ < 0 || column < 0 || column >= fields_.size())
        return QVariant();
    return rows_[static_cast<std::size_t>(pos_)][column];
}

QVariant Query::value(const QString& field) const { return value(fieldIndex(field)); }

bool Query::isNull(const QString& field) const { return value(field).isNull(); }
QString Query::asString(const QString& field) const { return value(field).toString(); }
int Query::asInt(const QString& field) const { return value(field).toInt(); }
qint64 Query::asInt64(const QString& field) const { return value(field).toLongLong(); }
double Query::asDouble(const QString& field) const { return value(field).toDouble(); }

bool Query::asBool(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return false;
    const QString t = v.toString().trimmed().toUpper();
    return t == QLatin1String("1") || t == QLatin1String("T") || t == QLatin1String("Y") || t == QLatin1String("TRUE");
}

QDate Query::asDate(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QDate() : dateFromText(v.toString());
}

QDateTime Query::asDateTime(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return {};
    const QString t = v.toString();
    QDateTime dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

} // namespace db
