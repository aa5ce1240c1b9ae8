/*
 * Turns stored selection lines into a text fragment that callers append to an employee query.
 * LineBuilder takes the lines in order, checks each piece, adds its condition to a growing text,
 * and hands over the result or the first refusal in finish(). Period codes skip the lines and
 * compare employee dates with the range of the pay groups. Access and hide-wage filters read lines
 * under a user id through StoredLinesToSql, which does not look at reserved codes.
 * ApplyQuerySelection puts the result in the WorkingContext.
 */
#include "shell/SelectionQuery.h"

#include "platform/db/Admin.h"
#include "platform/db/Dialect.h"
#include "shell/HideWageClause.h"
#include "shell/LoginTables.h"
#include "shell/SqlText.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace shell {

namespace {

const QString Employee = QStringLiteral("EMPLOYEE");
const QString Empserv = QStringLiteral("EMPSERV");

// Numeric fields of the user's work rows: their conditions are on EMPSERV, whatever the line's type.
const QStringList EmpservNumbers = {QStringLiteral("AGE"),          QStringLiteral("LEN_OF_SVS_MTH"),
                                    QStringLiteral("OLD_SALARY"),   QStringLiteral("INCREMENT_SALARY"),
                                    QStringLiteral("NEW_SALARY"),   QStringLiteral("LEN_OF_SVS_YRS")};
// These fields are compared as texts on EMPSERV before the line's type is looked at, so even a
// type of "D" has no effect on them.
const QStringList EmpservTexts = {
    QStringLiteral("CATEGORY"),      QStringLiteral("DEPARTMENT"),       QStringLiteral("OCCUPATION"),
    QStringLiteral("DIVISION"),      QStringLiteral("SECTION"),          QStringLiteral("COMPANY"),
    QStringLiteral("JOB_GRADE"),     QStringLiteral("COST_CENTRE"),      QStringLiteral("SHIFT_WORKER"),
    QStringLiteral("UNIT"),          QStringLiteral("JOBLEVEL"),         QStringLiteral("SERVICE_GRADE"),
    QStringLiteral("FESTIVAL_ADVANCE"), QStringLiteral("TENURE_SERV"),   QStringLiteral("EMPSTATUS")};
// The stored spellings, matched exactly: "=>" is refused. "%" becomes Like only after this check.
const QStringList Operators = {QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<"), QStringLiteral("<="),
                               QStringLiteral("<>"), QStringLiteral("="),  QStringLiteral("%")};

// Stands in for a missing period start or end, so that the period condition is still complete SQL.
const QDate ZeroDate(1899, 12, 30);

// Names are upper-cased because LineBuilder upper-cases the stored field before looking it up
// here.
QSet<QString> columnSet(db::Connection& conn, const QString& table)
{
    QSet<QString> names;
    for (const db::ColumnInfo& c : db::columns(conn, table))
        names.insert(c.name.toUpper());
    return names;
}

// An empty or blank text passes, which is how a line without brackets gets through. Blanks between
// brackets are allowed too, and add() removes them before counting.
bool onlyChars(const QString& text, QChar allowed)
{
    for (QChar ch : text)
        if (ch != allowed && ch != QLatin1Char(' '))
            return false;
    return true;
}

// Year first with padded parts, so date texts sort in calendar order: 5 March 2022 becomes
// '2022-03-05'.
QString dateLiteral(const QDate& date) { return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\''); }

// Builds the conditions of one code's lines, refusing anything that is not a plain condition.
class LineBuilder {
public:
    // The columns of both tables are read once per code here, and every line is then checked
    // against these sets.
    LineBuilder(db::Connection& conn, const QString& code)
        : conn_(conn), code_(code), employee_(columnSet(conn, Employee)), empserv_(columnSet(conn, Empserv))
    {
    }

    // Takes the row the query stands on. False means the selection is refused and the reason is
    // kept for finish(); the caller should stop adding lines then, since depth_ may already
    // include the refused line.
    bool add(const db::Query& line)
    {
        const QString field = line.asString(QStringLiteral("FIELD")).trimmed().toUpper();
        // A row without a field is skipped before its brackets and relation are read, so it
        // neither opens a bracket nor joins its neighbours.
        if (field.isEmpty())
            return true;
        const QString value = line.asString(QStringLiteral("VALUE")).trimmed();
        // Refused whatever the field's type, so even a text value such as "A;B" cannot be used.
        if (value.contains(QLatin1Char(';')))
            return fail(QStringLiteral("Invalid delimiter [;] found!"));
        if (HasControlCharacter(value))
            return fail(QStringLiteral("The value of the field %1 in the selection %2 holds a control character.")
                            .arg(field, code_));
        QString op = line.asString(QStringLiteral("OP")).trimmed();
        if (!Operators.contains(op))
            return fail(QStringLiteral("The selection %1 uses the unknown operator \"%2\" on the field %3.")
                            .arg(code_, op, field));
        if (op == QLatin1String("%"))
            op = QStringLiteral("Like");
        const QString status = line.asString(QStringLiteral("STATUS"));
        const QString status2 = line.asString(QStringLiteral("STATUS2"));
        if (!onlyChars(status, QLatin1Char('(')) || !onlyChars(status2, QLatin1Char(')')))
            return fail(QStringLiteral("The selection %1 has brackets \"%2\" and \"%3\" on the field %4 that are not "
                                       "plain brackets.").arg(code_, status.trimmed(), status2.trimmed(), field));
        const QString relation = line.asString(QStringLiteral("RELATION")).trimmed().toUpper();
        if (!relation.isEmpty() && relation != QLatin1String("AND") && relation != QLatin1String("OR"))
            return fail(QStringLiteral("The selection %1 uses the unknown relation \"%2\" after the field %3.")
                            .arg(code_, relation, field));
        // A relation is stored on the line before the one it joins. With AGE > 30 and no relation,
        // a following AGE < 50 is refused here, as the two conditions would otherwise stand side
        // by side with nothing between them.
        if (!pendingRelation_ && !acc_.isEmpty())
            return fail(QStringLiteral("The selection %1 has no relation (AND or OR) before the field %2.")
                            .arg(code_, field));
        const QString s = status.trimmed().remove(QLatin1Char(' '));
        const QString e = status2.trimmed().remove(QLatin1Char(' '));
        // Opening brackets stand before the condition and closing ones after it, so the depth is
        // lowest at the end of a line and one test per line is enough. For example "((" with ")"
        // moves the depth from 0 to 1, while ")" alone gives -1 and is refused.
        depth_ += static_cast<int>(s.size());
        depth_ -= static_cast<int>(e.size());
        if (depth_ < 0)
            return fail(QStringLiteral("The selection %1 closes a bracket it did not open at the field %2.")
                            .arg(code_, field));

        const QString type = line.asString(QStringLiteral("TYPE")).trimmed().toUpper();
        QString condition;
        if (!conditionFor(field, type, op, value, s, e, &condition))
            return false;
        acc_ += condition + relation;
        pendingRelation_ = !relation.isEmpty();
        lastField_ = field;
        return true;
    }

    // Brackets and relations can only be judged as a whole once the last line is in, so the text
    // must be taken from here and not from acc_. A refusal by add() comes first, since the later
    // checks would only report its consequences.
    SqlFragment finish()
    {
        if (!error_.isEmpty())
            return {QString(), error_};
        // Lines with "((" and a single ")" end at depth 1 and are refused, because the open
        // bracket would swallow the one added below and whatever the caller appends.
        if (depth_ != 0)
            return {QString(), QStringLiteral("The selection %1 leaves %2 bracket(s) open.").arg(code_).arg(depth_)};
        if (pendingRelation_)
            return {QString(), QStringLiteral("The selection %1 ends with a relation after the field %2.")
                                   .arg(code_, lastField_)};
        static const QRegularExpression unit(QStringLiteral("EMPLOYEE\\.UNIT"), QRegularExpression::CaseInsensitiveOption);
        QString acc = acc_;
        acc.replace(unit, QStringLiteral("EMPSERV.UNIT"));
        // The outer brackets keep an OR inside the selection: " and (a OR b)" still narrows the
        // caller's query, where " and a OR b" would let b bypass the conditions before it. No
        // conditions give a single blank, since "and ()" is not valid SQL.
        return {acc.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" and (") + acc + QStringLiteral(")"), QString()};
    }

private:
    // Keeps the first message and returns false, so a check can refuse and leave in one statement.
    bool fail(const QString& message)
    {
        if (error_.isEmpty())
            error_ = message;
        return false;
    }

    // The qualified column, or a refusal naming the field. UNIT always lives in EMPSERV.
    bool column(const QString& table, const QString& field, QString* qualified)
    {
        // UNIT is looked up in EMPSERV even when the caller asks for EMPLOYEE, as a numeric or
        // plain text line on it would.
        const bool inEmpserv = table == Empserv || field == QLatin1String("UNIT");
        const QSet<QString>& known = inEmpserv ? empserv_ : employee_;
        if (!known.contains(field))
            return fail(QStringLiteral("The selection %1 uses the unknown field \"%2\".").arg(code_, field));
        *qualified = (inEmpserv ? Empserv : Employee) + QLatin1Char('.') + field;
        return true;
    }

    // Only the literal made by SqlNumberLiteral goes into the SQL, not the stored text; an empty
    // literal means the value is not a number.
    bool number(const QString& field, const QString& value, QString* literal)
    {
        *literal = SqlNumberLiteral(value);
        if (literal->isEmpty())
            return fail(QStringLiteral("The value \"%1\" of the field %2 in the selection %3 is not a number.")
                            .arg(value, field, code_));
        return true;
    }

    bool conditionFor(const QString& f, const QString& type, const QString& op, const QString& v, const QString& s,
                      const QString& e, QString* out)
    {
        QString col;
        QString literal;
        const bool numericType = type == QLatin1String("N") || type == QLatin1String("I");
        if (EmpservNumbers.contains(f) || numericType) {
            if (!column(EmpservNumbers.contains(f) ? Empserv : Employee, f, &col) || !number(f, v, &literal))
                return false;
            *out = s + QLatin1Char(' ') + db::numberOrNull(conn_, col) + QLatin1Char(' ') + op + QLatin1Char(' ')
                   + literal + QLatin1Char(' ') + e;
            return true;
        }
        // Empty codes are NULL in the database and compare as empty texts, as the payroll's did.
        auto text = [&](const QString& qualified) {
            *out = s + QLatin1Char(' ')
                   + TextComparison(conn_, QStringLiteral("COALESCE(") + qualified + QStringLiteral(", '')"), op,
                                    QuoteSqlText(v))
                   + QLatin1Char(' ') + e;
            return true;
        };
        if (EmpservTexts.contains(f))
            return column(Empserv, f, &col) && text(col);
        if (f == QLatin1String("COMPANY_CODE"))
            return column(Empserv, QStringLiteral("COMPANY"), &col) && text(col);
        if (type == QLatin1String("D"))
            return dateCondition(f, op, v, s, e, out);
        if (!column(Employee, f, &col))
            return false;
        if (type == QLatin1String("A") && op == QLatin1String("=") && v.isEmpty()) {
            *out = s + QStringLiteral(" COALESCE(") + col + QStringLiteral(", '') = '' ") + e;
            return true;
        }
        return text(col);
    }

    bool dateCondition(const QString& f, const QString& op, const QString& v, const QString& s, const QString& e,
                       QString* out)
    {
        // These two dates belong to the user's work rows; the other date fields are looked up in
        // EMPLOYEE.
        const bool service = f == QLatin1String("EFFECTIVE_DATE") || f == QLatin1String("PAYMENT_DATE");
        QString qualified;
        if (!column(service ? Empserv : Employee, f, &qualified))
            return false;
        // An empty date stored as '' is the same as one stored as NULL.
        const QString col = QStringLiteral("NULLIF(") + qualified + QStringLiteral(", '')");
        const QString upper = v.toUpper();
        struct Part {
            const char* word;
            db::DatePart part;
            int offset;
            int length;
        };
        // The compared number stands one character after the word: "YEAR=2022", "MONTH=03", "DAY=15".
        const Part parts[] = {{"YEAR", db::DatePart::Year, 5, 4},
                              {"MONTH", db::DatePart::Month, 6, 2},
                              {"DAY", db::DatePart::Day, 4, 2}};
        // The first word found wins, in the order year, month, day. The word is searched in the
        // upper-cased value, so "year=2022" is found at 0 and mid(5, 4) gives "2022". The operator
        // comes from the line's OP, not from the "=" inside the value.
        for (const Part& part : parts) {
            const int k = static_cast<int>(upper.indexOf(QLatin1String(part.word)));
            if (k < 0)
                continue;
            const QString w = v.mid(k + part.offset, part.length);
            QString literal;
            if (!number(f, w, &literal))
                return false;
            *out = s + QLatin1Char(' ') + db::datePart(conn_, part.part, col) + QStringLiteral("  ") + op + QLatin1Char(' ')
                   + literal + QLatin1Char(' ') + e;
            return true;
        }
        if (!v.isEmpty()) {
            // The day comes first in both patterns, the second taking days and months without a
            // leading zero: "5/3/2022" is 5 March and becomes '2022-03-05'. An employee with no
            // date meets no such comparison, because the column is NULL then.
            QDate date = QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
            if (!date.isValid())
                date = QDate::fromString(v, QStringLiteral("d/M/yyyy"));
            if (!date.isValid())
                return fail(QStringLiteral("'%1' is not a valid date (field %2 of the selection %3).").arg(v, f, code_));
            *out = s + QStringLiteral("  ") + col + QLatin1Char(' ') + op + QLatin1Char(' ') + dateLiteral(date)
                   + QLatin1Char(' ') + e;
            return true;
        }
        // With no value there is no date to compare, so "=" asks for a missing date; the NULLIF
        // above makes a date stored as '' count as missing too.
        if (op == QLatin1String("="))
            *out = s + QStringLiteral("  ") + col + QStringLiteral(" IS NULL ") + e;
        else
            *out = QStringLiteral("NOT ") + s + QStringLiteral("  ") + col + QStringLiteral(" IS NULL ") + e;
        return true;
    }

    const db::Connection& conn_;
    QString code_;
    QSet<QString> employee_;
    QSet<QString> empserv_;
    QString acc_;
    QString error_;
    QString lastField_;
    // Brackets opened and not yet closed over the lines so far; it must be 0 in finish().
    int depth_ = 0;
    // True while the last line added ended with AND or OR, so that another condition has to
    // follow.
    bool pendingRelation_ = false;
};

} // namespace

bool IsSelectionOperator(const QString& op) { return Operators.contains(op); }

bool IsPlainBracketText(const QString& text, QChar bracket) { return onlyChars(text, bracket); }

// The names come out of a set, so their order is not defined and may differ between calls.
QStringList SelectionColumns(db::Connection& conn, const QString& table) { return columnSet(conn, table).values(); }

bool IsReservedSelectionCode(const QString& code)
{
    // The match is exact: "ALL" is reserved, while "all" is an ordinary stored code.
    static const QStringList reserved = {QStringLiteral("ALL"), QStringLiteral("ACTIVE"), QStringLiteral("TERM"),
                                         QStringLiteral("HIRE"), QStringLiteral("CONF")};
    return reserved.contains(code);
}

// One range is taken over all pay groups with the period, not one per employee: groups running 1
// to 31 March and 16 March to 15 April give 1 March to 15 April for everybody. A code other than
// the four period codes, "ALL" included, is an error here.
SqlFragment PeriodCondition(db::Connection& conn, const QString& code, const QString& period)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT MIN(T.START_DATE) AS START_DATE, MAX(T.END_DATE) AS END_DATE "
                            "FROM PGRP_HDR H JOIN PGRP_TRX T ON T.PAY_GROUP = H.PAY_GROUP WHERE T.PERIOD = :PERIOD"));
    q.bind(QStringLiteral("PERIOD"), period);
    if (!q.open())
        return {QString(), q.lastError()};
    QDate start = q.asDate(QStringLiteral("START_DATE"));
    QDate end = q.asDate(QStringLiteral("END_DATE"));
    const QString s = dateLiteral(start.isValid() ? start : ZeroDate);
    const QString e = dateLiteral(end.isValid() ? end : ZeroDate);
    // Active means that employment overlaps the range: hired by its end, and last paid on or after
    // its start or not at all. This is why the end goes into %1 and the start into %2.
    if (code == QLatin1String("ACTIVE"))
        // Dates stored as '' count as empty, as NULL ones do.
        return {QStringLiteral(" and ( (NULLIF(EMPLOYEE.HIRED_DATE, '') <= %1 AND EMPLOYEE.LAST_PAYMENT_DATE >= %2)"
                               " OR (NULLIF(EMPLOYEE.HIRED_DATE, '') <= %1 and NULLIF(EMPLOYEE.LAST_PAYMENT_DATE, '') IS NULL ))")
                    .arg(e, s),
                QString()};
    QString column;
    if (code == QLatin1String("TERM"))
        column = QStringLiteral("EMPLOYEE.TERMINATION_DATE");
    else if (code == QLatin1String("HIRE"))
        column = QStringLiteral("EMPLOYEE.HIRED_DATE");
    else if (code == QLatin1String("CONF"))
        column = QStringLiteral("EMPLOYEE.CONFIRM_DUE_DATE");
    else
        return {QString(), QStringLiteral("%1 is not a period selection.").arg(code)};
    // Both ends count. HIRE with a range of March 2022 keeps hire dates from '2022-03-01' up to
    // and including '2022-03-31'.
    return {QStringLiteral(" and ( (%1 >= %2) and (%1 <= %3 ))").arg(column, s, e), QString()};
}

namespace {

// The condition of the code's own lines, whatever the code is called.
SqlFragment LinesToSql(db::Query& lines, const QString& code)
{
    LineBuilder builder(lines.connection(), code);
    for (bool on = lines.first(); on && !lines.eof(); on = lines.next()) {
        QString lineCode = lines.asString(QStringLiteral("CODE"));
        // CODE can come back padded with blanks, so "MGR  " has to match "MGR". Only the row's
        // side is trimmed; a `code` with trailing blanks matches no row.
        while (lineCode.endsWith(QLatin1Char(' ')))
            lineCode.chop(1);
        if (lineCode != code)
            continue;
        // Nothing after a refused line can rescue the selection, and finish() returns the error
        // without any SQL.
        if (!builder.add(lines))
            break;
    }
    return builder.finish();
}

SqlFragment StoredLinesToSql(db::Connection& conn, const QString& lineTable, const QString& code)
{
    // A table name cannot be bound and goes into the statement as text, so only these three names
    // are let through; the code itself is bound.
    const QString table = db::normaliseTableName(lineTable);
    if (table != QLatin1String("QUERY") && table != QLatin1String("PQUERY") && table != QLatin1String("CQUERY"))
        return {QString(), QStringLiteral("%1 is not a table of selection lines.").arg(lineTable)};
    db::Query lines(conn);
    // The order by ID matters: relations and brackets only make sense when the lines are read in
    // their stored sequence.
    lines.setSql(QStringLiteral("SELECT * FROM %1 WHERE CODE = :CODE ORDER BY CODE, ID").arg(table));
    lines.bind(QStringLiteral("CODE"), code);
    if (!lines.open())
        return {QString(), lines.lastError()};
    return LinesToSql(lines, code);
}

} // namespace

SqlFragment QueryToSql(db::Query& lines, const QString& code, const WorkingContext& context)
{
    // "ALL" has to be handled before the reserved test, which also accepts it and would pass it on
    // to PeriodCondition as an unknown period code.
    if (code == QLatin1String("ALL"))
        return {};
    if (IsReservedSelectionCode(code))
        return PeriodCondition(lines.connection(), code, context.EditPeriod());
    return LinesToSql(lines, code);
}

SqlFragment StoredQueryToSql(db::Connection& conn, const QString& lineTable, const QString& code,
                             const WorkingContext& context)
{
    // A reserved code does not read the table, so lines stored under such a name have no effect.
    // The query is not opened and only carries the connection to QueryToSql.
    if (IsReservedSelectionCode(code)) {
        db::Query none(conn);
        return QueryToSql(none, code, context);
    }
    return StoredLinesToSql(conn, lineTable, code);
}

SqlFragment AccessQueryFilter(db::Connection& conn, const QString& userId)
{
    // A user id is never a selection code: a user called "ALL" has the access query of its own lines.
    SqlFragment f = StoredLinesToSql(conn, QStringLiteral("PQUERY"), userId);
    // The single blank for "no conditions" is cleared, so that isEmpty() tells whether there is an
    // access filter, as the "(AR)" test in ApplyQuerySelection does.
    if (f.ok() && f.sql.trimmed().isEmpty())
        f.sql.clear();
    return f;
}

SqlFragment HideWageQueryFilter(db::Connection& conn, const QString& hideWageRight, const QString& userId)
{
    // Only right "Q" depends on stored lines; for the others the clause follows from the right
    // alone and the database is not read.
    if (hideWageRight.trimmed().toUpper() != QLatin1String("Q"))
        return {HideWageClause(hideWageRight), QString()};
    SqlFragment f = StoredLinesToSql(conn, QStringLiteral("CQUERY"), userId);
    // Skipped for refused lines: their error goes back with empty SQL, so the caller must check
    // ok() before using the filter.
    if (f.ok())
        f.sql = HideWageClause(hideWageRight, NegateHideWageQuery(f.sql));
    return f;
}

QuerySelectionOutcome ApplyQuerySelection(db::Connection& conn, WorkingContext& context, const QString& code,
                                          const QString& description)
{
    // Cleared before the lines are read, so a refusal cannot leave the filters of the previous
    // selection in force. QueryName and QueryDescription are set only on success and still name
    // the previous selection after a refusal.
    context.QueryFilter.clear();
    context.SelectionFilter.clear();
    const SqlFragment f = StoredQueryToSql(conn, QStringLiteral("QUERY"), code, context);
    QuerySelectionOutcome outcome;
    if (!f.ok()) {
        outcome.error = f.error;
        return outcome;
    }
    context.QueryFilter = f.sql;
    context.SelectionFilter = context.MultiCompany ? context.QueryFilter + context.CompanyFilter : context.QueryFilter;
    if (login::isVerifiedSupportLogin(context.UserId))
        outcome.sqlNotice = QStringLiteral("SQL : ") + context.SelectionFilter;
    outcome.applied = true;
    // The "(AR)" mark reflects the user's access filter already in the context, not the selection
    // chosen here.
    outcome.statusText = QStringLiteral("Query : ") + code
                         + (context.AccessFilter.isEmpty() ? QString() : QStringLiteral(" (AR)"));
    context.QueryName = code;
    context.QueryDescription = description;
    return outcome;
}

} // namespace shell
