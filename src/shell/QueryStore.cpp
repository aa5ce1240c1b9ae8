/*
 * Reads and writes the selection headers, their condition lines and the field dictionary for the
 * query generator. The Load functions fill a caller's vector, whose text is trimmed on the way in;
 * the others write single rows, or all lines of a code. A line is meant to pass QueryLineRefusal,
 * which needs the fields from LoadQueryFields, before PostQueryLine stores it. Failures come back
 * as false with the database's text in the optional error string.
 */
#include "shell/QueryStore.h"

#include "platform/db/Query.h"
#include "shell/SqlText.h"

namespace shell {

namespace {

// Always returns false, so a caller can report and leave in one expression; a null `error` means
// the caller does not want the text.
bool fail(const db::Query& q, QString* error)
{
    if (error)
        *error = q.lastError();
    return false;
}

// Blanks and empty text pass as well: with "(" allowed, "", "((" and "( (" are accepted and "(1"
// is not.
bool onlyOf(const QString& text, QChar allowed)
{
    for (QChar ch : text)
        if (ch != allowed && ch != QLatin1Char(' '))
            return false;
    return true;
}

// Trims every text column, so blanks around a stored value do not disturb later comparisons and
// tests for emptiness.
QueryLine lineOf(const db::Query& q)
{
    QueryLine line;
    line.id = q.asInt64(QStringLiteral("ID"));
    line.status = q.asString(QStringLiteral("STATUS")).trimmed();
    line.fieldNo = q.asInt(QStringLiteral("FIELDNO"));
    line.description = q.asString(QStringLiteral("DESCRIPTION")).trimmed();
    line.op = q.asString(QStringLiteral("OP")).trimmed();
    line.value = q.asString(QStringLiteral("VALUE")).trimmed();
    line.status2 = q.asString(QStringLiteral("STATUS2")).trimmed();
    line.relation = q.asString(QStringLiteral("RELATION")).trimmed();
    line.type = q.asString(QStringLiteral("TYPE")).trimmed();
    line.field = q.asString(QStringLiteral("FIELD")).trimmed();
    return line;
}

} // namespace

// QueryLineRefusal checks operators against this same list, so an operator added here is also
// accepted there. The list is built on the first call and lives on, which keeps the returned
// reference valid.
const QStringList& QueryOperatorCaptions()
{
    static const QStringList captions = {QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<"),
                                         QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral("="),
                                         QStringLiteral("Like")};
    return captions;
}

QString StoredOperator(const QString& caption)
{
    return caption == QLatin1String("Like") ? QStringLiteral("%") : caption;
}

// The reverse of StoredOperator. Text it does not know passes through unchanged, which lets
// QueryLineRefusal find and name it.
QString OperatorCaption(const QString& stored)
{
    return stored == QLatin1String("%") ? QStringLiteral("Like") : stored;
}

bool LoadQueryFields(db::Connection& conn, std::vector<QueryField>* fields, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM RTABLE WHERE (database1 = 'EMPLOYEE' or database1 = 'EMPSERV') "
                            "and no2 >= 1 ORDER BY NO2"));
    if (!q.open())
        return fail(q, error);
    // Cleared only once the query has opened, so a failed load leaves the caller's former list
    // intact; the other two loaders do the same.
    fields->clear();
    for (bool on = q.first(); on && !q.eof(); on = q.next())
        fields->push_back({q.asInt(QStringLiteral("NO2")), q.asString(QStringLiteral("HEADING")).trimmed(),
                           q.asString(QStringLiteral("FIELD")).trimmed().toUpper(),
                           q.asString(QStringLiteral("TYPE1")).trimmed()});
    return true;
}

bool LoadQueryHeaders(db::Connection& conn, const QString& userId, std::vector<QueryHeader>* headers, QString* error)
{
    db::Query q(conn);
    // A header with OPTION "E" and owner "U1" is listed for U1 alone, while one whose USERID or
    // OPTION is NULL is listed for everybody. The reserved codes are left out in either case.
    q.setSql(QStringLiteral("SELECT * FROM QUERYHD WHERE ((USERID=:USERID AND OPTION ='E') OR USERID IS NULL "
                            "OR OPTION IS NULL) AND CODE NOT IN ('ALL','TERM','CONF','HIRE','ACTIVE','AD-HOC') "
                            "ORDER BY CODE"));
    q.bind(QStringLiteral("USERID"), userId);
    if (!q.open())
        return fail(q, error);
    headers->clear();
    for (bool on = q.first(); on && !q.eof(); on = q.next())
        headers->push_back({q.asString(QStringLiteral("CODE")).trimmed(),
                            q.asString(QStringLiteral("DESCRIPTION")).trimmed(),
                            q.asString(QStringLiteral("USERID")).trimmed(),
                            q.asString(QStringLiteral("OPTION")).trimmed()});
    return true;
}

bool LoadQueryLines(db::Connection& conn, const QString& code, std::vector<QueryLine>* lines, QString* error)
{
    db::Query q(conn);
    // ID settles the order of the lines within a code, and SaveQueryAs copies them in that order
    // too.
    q.setSql(QStringLiteral("SELECT * FROM QUERY WHERE CODE=:CODE ORDER BY CODE, ID"));
    q.bind(QStringLiteral("CODE"), code);
    if (!q.open())
        return fail(q, error);
    lines->clear();
    for (bool on = q.first(); on && !q.eof(); on = q.next())
        lines->push_back(lineOf(q));
    return true;
}

// Runs the checks from top to bottom and returns the first refusal only. PostQueryLine does not
// repeat them, so a caller has to ask here before it stores a line.
QString QueryLineRefusal(const QString& code, const QueryLine& line, const std::vector<QueryField>& fields)
{
    if (code == QLatin1String("ALL") || code == QLatin1String("TERM") || code == QLatin1String("CONF")
        || code == QLatin1String("HIRE"))
        return QStringLiteral("Reserved Code!");
    if (HasControlCharacter(line.value))
        return QStringLiteral("The value of the field %1 holds a control character.").arg(line.field);
    // The line may hold the stored form, so it is turned into its caption first: "%" becomes
    // "Like" and is found, while "!=" is refused. A blank operator is allowed.
    if (!line.op.isEmpty() && !QueryOperatorCaptions().contains(OperatorCaption(line.op)))
        return QStringLiteral("\"%1\" is not one of the operators of the list.").arg(line.op);
    if (!onlyOf(line.status, QLatin1Char('(')) || !onlyOf(line.status2, QLatin1Char(')')))
        return QStringLiteral("Only brackets may stand before and after a condition.");
    // Only this copy is upper-cased: "and" is accepted, but the line keeps its own spelling and
    // the message quotes it as entered.
    const QString relation = line.relation.toUpper();
    if (!relation.isEmpty() && relation != QLatin1String("AND") && relation != QLatin1String("OR"))
        return QStringLiteral("\"%1\" is not a relation (AND or OR).").arg(line.relation);
    // A line may have no field yet. Once it names one, the field must be in `fields`, so an empty
    // dictionary refuses every named field.
    if (!line.field.isEmpty()) {
        bool known = false;
        for (const QueryField& f : fields)
            known = known || f.field.compare(line.field, Qt::CaseInsensitive) == 0;
        if (!known)
            return QStringLiteral("\"%1\" is not a field of the field list.").arg(line.field);
    }
    return {};
}

bool InsertQueryHeader(db::Connection& conn, const QueryHeader& header, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("INSERT INTO QUERYHD (CODE, DESCRIPTION, USERID, OPTION) "
                            "VALUES (:CODE, :DESCRIPTION, :USERID, :OPTION)"));
    q.bindAll({{QStringLiteral("CODE"), header.code},
               {QStringLiteral("DESCRIPTION"), header.description},
               {QStringLiteral("USERID"), header.userId},
               {QStringLiteral("OPTION"), header.option}});
    // fail runs only when exec returned false, so `error` is left untouched on success.
    return q.exec() || fail(q, error);
}

// The code picks the row and cannot be changed here, and the owner is left as it was. The copies
// of OPTION in the QUERY lines are not touched either; SetQueryLinesOwner updates those.
bool UpdateQueryHeader(db::Connection& conn, const QueryHeader& header, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("UPDATE QUERYHD SET DESCRIPTION = :DESCRIPTION, OPTION = :OPTION WHERE CODE = :CODE"));
    q.bindAll({{QStringLiteral("CODE"), header.code},
               {QStringLiteral("DESCRIPTION"), header.description},
               {QStringLiteral("OPTION"), header.option}});
    return q.exec() || fail(q, error);
}

bool PostQueryLine(db::Connection& conn, const QueryHeader& header, QueryLine& line, QString* error)
{
    db::Query q(conn);
    // A field number of 0 or less is bound as an empty QVariant, Qt's form of NULL;
    // DeleteEmptyQueryLines reads NULL and 0 alike. Owner and option come from the header, not
    // from the line.
    const QVariantMap binds{{QStringLiteral("CODE"), header.code},
                            {QStringLiteral("STATUS"), line.status},
                            {QStringLiteral("FIELDNO"), line.fieldNo > 0 ? QVariant(line.fieldNo) : QVariant()},
                            {QStringLiteral("DESCRIPTION"), line.description},
                            {QStringLiteral("OP"), line.op},
                            {QStringLiteral("VALUE"), line.value},
                            {QStringLiteral("STATUS2"), line.status2},
                            {QStringLiteral("RELATION"), line.relation},
                            {QStringLiteral("TYPE"), line.type},
                            {QStringLiteral("FIELD"), line.field},
                            {QStringLiteral("USERID"), header.userId},
                            {QStringLiteral("OPTION"), header.option},
                            {QStringLiteral("ID"), line.id}};
    // An id of 0 marks a line that was never stored and leads to an insert; any other id updates
    // that row.
    if (line.id == 0)
        q.setSql(QStringLiteral("INSERT INTO QUERY (CODE, STATUS, FIELDNO, DESCRIPTION, OP, VALUE, STATUS2, RELATION, "
                                "TYPE, FIELD, USERID, OPTION) VALUES (:CODE, :STATUS, :FIELDNO, :DESCRIPTION, :OP, "
                                ":VALUE, :STATUS2, :RELATION, :TYPE, :FIELD, :USERID, :OPTION)"));
    else
        q.setSql(QStringLiteral("UPDATE QUERY SET CODE = :CODE, STATUS = :STATUS, FIELDNO = :FIELDNO, "
                                "DESCRIPTION = :DESCRIPTION, OP = :OP, VALUE = :VALUE, STATUS2 = :STATUS2, "
                                "RELATION = :RELATION, TYPE = :TYPE, FIELD = :FIELD, USERID = :USERID, "
                                "OPTION = :OPTION WHERE ID = :ID"));
    // The INSERT has no :ID placeholder, so that entry is removed to leave only names the
    // statement uses.
    QVariantMap used = binds;
    if (line.id == 0)
        used.remove(QStringLiteral("ID"));
    q.bindAll(used);
    if (!q.exec())
        return fail(q, error);
    // Handing the new id back makes a second post of the same line an update instead of another
    // insert. After a failed insert the id is still 0, so the post can be repeated.
    if (line.id == 0)
        line.id = q.lastInsertId().toLongLong();
    return true;
}

bool DeleteQueryLine(db::Connection& conn, qint64 id, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("DELETE FROM QUERY WHERE ID = :ID"));
    q.bind(QStringLiteral("ID"), id);
    return q.exec() || fail(q, error);
}

// Lines carry their own copies of the header's owner and option. After a header's values change,
// this brings all lines of its code into step in one statement.
bool SetQueryLinesOwner(db::Connection& conn, const QString& code, const QString& userId, const QString& option,
                        QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("UPDATE QUERY SET USERID = :USERID, OPTION = :OPTION WHERE CODE = :CODE"));
    q.bindAll({{QStringLiteral("CODE"), code}, {QStringLiteral("USERID"), userId}, {QStringLiteral("OPTION"), option}});
    return q.exec() || fail(q, error);
}

} // namespace shell
