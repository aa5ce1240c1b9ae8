/*
 * Turns the stored lines of a query code into SQL text that callers append to a WHERE clause. Both
 * converters share one path: the lines are read in ID order, LineChecker normalizes and vets each
 * one, and a term builder picked by the caller finds the column's table and writes the comparison.
 * The e-mail and the selection builder treat types, empty values and number quoting differently,
 * so a change to one does not carry over to the other. Failure travels as an empty term plus a
 * message, and one refused line drops the whole condition. Reserved codes bypass the stored lines
 * and become a period condition.
 */
#include "distribution/EmailConditions.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "shell/SqlText.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace distribution {

namespace {

// Both names select a column set in LineChecker and are also written into the SQL as the column's
// prefix.
const QString Employee = QStringLiteral("EMPLOYEE");
const QString Empserv = QStringLiteral("EMPSERV");

// The comparison is case-sensitive, so a code in lower case is looked up as an ordinary stored
// query.
bool isReservedPeriodCode(const QString& code)
{
    return code == QLatin1String("TERM") || code == QLatin1String("HIRE") || code == QLatin1String("CONF");
}

// The text that names a refused line in error messages. simplified() folds the blanks left by
// empty parts: DEPARTMENT, =, HR and AND with no brackets give "DEPARTMENT = HR AND". The type is
// left out.
QString lineText(const QueryLine& l)
{
    return QStringList{l.status, l.field, l.op, l.value, l.status2, l.relation}.join(QLatin1Char(' ')).simplified();
}

// The checks and translations one converter applies to each line.
class LineChecker {
public:
    // Reads the column names of both tables once, so that checking a line needs no further query
    // for them.
    explicit LineChecker(db::Connection& conn) : conn_(conn)
    {
        for (const QString& c : shell::SelectionColumns(conn, Employee))
            employee_.insert(c);
        for (const QString& c : shell::SelectionColumns(conn, Empserv))
            empserv_.insert(c);
    }

    // The line with its field upper-cased, operator translated and relation checked; false when refused.
    bool check(QueryLine& l) const
    {
        // The field goes into the SQL unquoted, so it must be a plain identifier. The pattern has
        // capitals only, which is why the field is upper-cased before the match.
        static const QRegularExpression name(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
        l.field = l.field.trimmed().toUpper();
        l.op = l.op.trimmed();
        l.relation = l.relation.trimmed().toUpper();
        l.type = l.type.trimmed().toUpper();
        if (!name.match(l.field).hasMatch() || !shell::IsSelectionOperator(l.op))
            return false;
        // The bracket parts are also copied into the SQL as they stand: status may open brackets,
        // status2 may close them.
        if (!shell::IsPlainBracketText(l.status, QLatin1Char('(')) ||
            !shell::IsPlainBracketText(l.status2, QLatin1Char(')')))
            return false;
        // An empty relation is accepted, as on a last line with nothing to join to.
        if (!l.relation.isEmpty() && l.relation != QLatin1String("AND") && l.relation != QLatin1String("OR"))
            return false;
        if (shell::HasControlCharacter(l.value))
            return false;
        // Translated only after the operator test, which has to see the stored sign. Term builders
        // therefore never meet "%", and a message made from the checked line shows "Like".
        if (l.op == QLatin1String("%"))
            l.op = QStringLiteral("Like");
        return true;
    }

    // The table the rule names when it has the column, else the other one when only that one has it.
    QString table(const QString& named, const QString& field) const
    {
        const bool inNamed = (named == Empserv ? empserv_ : employee_).contains(field);
        if (inNamed)
            return named;
        // With AGE asked for in EMPSERV but present only in EMPLOYEE, the answer is EMPLOYEE. A
        // null string means that neither table has the column, and the term builders refuse the
        // line on it.
        const QString other = named == Empserv ? Employee : Empserv;
        return (other == Empserv ? empserv_ : employee_).contains(field) ? other : QString();
    }

    const db::Connection& connection() const { return conn_; }

private:
    // Only a reference is kept, so the connection must outlive the checker.
    const db::Connection& conn_;
    QSet<QString> employee_;
    QSet<QString> empserv_;
};

// The first format that gives a valid date wins, and the day comes before the month: "05/03/2023"
// is 5 March. Blank or unreadable text gives an invalid date, which callers must test for.
QDate readDate(const QString& value)
{
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(value.trimmed(), QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return {};
}

// "YEAR=2022", "MONTH=03", "DAY=15": the database's own date-part function over the column, with
// the compared number as a number literal. Empty when the value names no part; `refused` when the
// part's number is not one.
QString datePartTerm(const db::Connection& conn, const QueryLine& l, const QString& column, bool* refused)
{
    // The offset skips the word and the one character after it, so YEAR has 4 + 1 = 5 and MONTH 5
    // + 1 = 6. The length is the most digits taken from there.
    struct Part {
        const char* word;
        db::DatePart part;
        int offset;
        int length;
    };
    const Part parts[] = {{"YEAR", db::DatePart::Year, 5, 4}, {"MONTH", db::DatePart::Month, 6, 2}, {"DAY", db::DatePart::Day, 4, 2}};
    // Upper case serves only to find the word; the digits are cut from the value itself.
    const QString upper = l.value.toUpper();
    *refused = false;
    for (const Part& part : parts) {
        const qsizetype p = upper.indexOf(QLatin1String(part.word));
        if (p < 0)
            continue;
        // In "MONTH=03" the word starts at 0, so mid(6, 2) takes "03". The comparison sign inside
        // the value is skipped, because the operator comes from the line's own op.
        const QString number = shell::SqlNumberLiteral(l.value.mid(p + part.offset, part.length));
        if (number.isEmpty()) {
            *refused = true;
            return {};
        }
        return l.status + QLatin1Char(' ') + db::datePart(conn, part.part, column) + QStringLiteral("  ") + l.op
               + QStringLiteral(" ") + number
               + QStringLiteral(" ") + l.status2 + QStringLiteral(" ") + l.relation + QStringLiteral(" ");
    }
    return {};
}

using TermBuilder = QString (*)(const LineChecker&, const QueryLine&, QString*);

// Reads the code's lines in index order, checks each and joins the terms; the first refused line
// refuses the whole condition.
shell::SqlFragment buildCondition(db::Connection& conn, const QString& code, TermBuilder term, QString* terms)
{
    // Callers may use the terms only when the returned fragment is ok: after a refusal they still
    // hold the lines joined before it.
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM QUERY WHERE CODE = :CODE ORDER BY CODE, ID"));
    q.bind(QStringLiteral("CODE"), code);
    if (!q.open())
        return {QString(), q.lastError()};
    // One checker serves all lines of the code, so the column lists are read once per condition.
    const LineChecker checker(conn);
    for (bool on = q.first(); on; on = q.next()) {
        QueryLine l{q.asString(QStringLiteral("STATUS")),  q.asString(QStringLiteral("FIELD")),
                    q.asString(QStringLiteral("OP")),      q.asString(QStringLiteral("VALUE")),
                    q.asString(QStringLiteral("STATUS2")), q.asString(QStringLiteral("RELATION")),
                    q.asString(QStringLiteral("TYPE"))};
        // A line without a field is passed over, not refused.
        if (l.field.trimmed().isEmpty())
            continue;
        // Taken before check() changes the line, so a line refused there is reported as it was
        // stored. A term builder's own message takes precedence over this text.
        const QString shown = lineText(l);
        QString error;
        const QString t = checker.check(l) ? term(checker, l, &error) : QString();
        // An empty term is the sign of refusal, whichever step produced it; a builder must not
        // return one for a line it accepts.
        if (t.isEmpty())
            return {QString(), error.isEmpty() ? shown : error};
        *terms += t;
    }
    return {};
}

QString emailDateTerm(const LineChecker& checker, const QueryLine& l, QString* error)
{
    // These two dates are looked for in EMPSERV first, all others in EMPLOYEE.
    const bool service = l.field == QLatin1String("EFFECTIVE_DATE") || l.field == QLatin1String("PAYMENT_DATE");
    const QString table = checker.table(service ? Empserv : Employee, l.field);
    if (table.isEmpty()) {
        *error = lineText(l);
        return {};
    }
    // The leading blanks keep the column apart from an opening bracket or from the relation that
    // ends the term before.
    const QString column = QStringLiteral("  ") + table + QLatin1Char('.') + l.field;
    bool refused = false;
    const QString part = datePartTerm(checker.connection(), l, column, &refused);
    // Three outcomes: refused means a date part without a usable number, a non-empty part is the
    // finished term, and neither means the value is a whole date or blank and is handled below.
    if (refused || !part.isEmpty()) {
        if (refused)
            *error = lineText(l);
        return part;
    }
    // A value that is not blank must be a readable date. It is written in ISO form, so
    // "05/03/2023" becomes '2023-03-05' in the SQL.
    if (!l.value.trimmed().isEmpty()) {
        const QDate d = readDate(l.value);
        if (!d.isValid()) {
            *error = lineText(l);
            return {};
        }
        return l.status + column + QStringLiteral(" ") + l.op + QStringLiteral(" '") + d.toString(Qt::ISODate)
               + QStringLiteral("' ") + l.status2 + QStringLiteral(" ") + l.relation + QStringLiteral(" ");
    }
    // A date stored as '' is as empty as a NULL one.
    const QString isNull = QStringLiteral(" NULLIF(") + column.trimmed() + QStringLiteral(", '') IS NULL");
    const QString term = l.status + isNull + l.status2 + QStringLiteral(" ") + l.relation + QStringLiteral(" ");
    // With a blank value, "=" asks for employees without the date; every other operator negates
    // the test and so asks for those who have one.
    return l.op == QLatin1String("=") ? term : QStringLiteral("NOT ") + term;
}

// Unlike the e-mail variant, this looks in EMPLOYEE first for every date field and refuses a blank
// value, since readDate finds no date in it.
QString selectionDateTerm(const LineChecker& checker, const QueryLine& l, QString* error)
{
    const QString table = checker.table(Employee, l.field);
    if (table.isEmpty()) {
        *error = lineText(l);
        return {};
    }
    const QString column = table + QLatin1Char('.') + l.field;
    bool refused = false;
    const QString part = datePartTerm(checker.connection(), l, column, &refused);
    if (refused || !part.isEmpty()) {
        if (refused)
            *error = lineText(l);
        return part;
    }
    const QDate d = readDate(l.value);
    if (!d.isValid()) {
        *error = lineText(l);
        return {};
    }
    return l.status + QStringLiteral(" ") + column + QStringLiteral(" ") + l.op + QStringLiteral(" '")
           + d.toString(Qt::ISODate) + QStringLiteral("' ") + l.status2 + QStringLiteral(" ") + l.relation
           + QStringLiteral(" ");
}

// Fields in this list are compared as numbers whatever type the line carries, and are looked for
// in EMPSERV first.
const QStringList EmailServiceNumbers = {QStringLiteral("AGE"),          QStringLiteral("LEN_OF_SVS_MTH"),
                                         QStringLiteral("OLD_SALARY"),   QStringLiteral("INCREMENT_SALARY"),
                                         QStringLiteral("NEW_SALARY"),   QStringLiteral("LEN_OF_SVS_YRS")};
// Fields compared as text and looked for in EMPSERV first. This list is tested before the date
// type, so it overrides a type D on the line.
const QStringList EmailServiceTexts = {QStringLiteral("CATEGORY"),  QStringLiteral("DEPARTMENT"),
                                       QStringLiteral("OCCUPATION"), QStringLiteral("DIVISION"),
                                       QStringLiteral("SECTION"),    QStringLiteral("COMPANY"),
                                       QStringLiteral("JOB_GRADE"),  QStringLiteral("COST_CENTRE")};
// Shorter than the e-mail list: the salary fields are not in it, so the Select All commands look
// for them in EMPLOYEE first.
const QStringList SelectionServiceNumbers = {QStringLiteral("AGE"), QStringLiteral("LEN_OF_SVS_MTH"),
                                             QStringLiteral("LEN_OF_SVS_YRS")};

// The order of the branches decides: numbers first, then service texts, then dates, then
// everything else as EMPLOYEE text. A field that fits two branches takes the earlier one.
QString emailTerm(const LineChecker& checker, const QueryLine& l, QString* error)
{
    const auto column = [&](const QString& named) {
        const QString table = checker.table(named, l.field);
        return table.isEmpty() ? QString() : table + QLatin1Char('.') + l.field;
    };
    const QString tail = QStringLiteral(" ") + l.status2 + QStringLiteral(" ") + l.relation + QStringLiteral(" ");
    if (l.type == QLatin1String("N") || l.type == QLatin1String("I") || EmailServiceNumbers.contains(l.field)) {
        const QString col = column(EmailServiceNumbers.contains(l.field) ? Empserv : Employee);
        // The number stands unquoted in the SQL, so it is taken from SqlNumberLiteral and never
        // from the raw value; an empty result refuses the line.
        const QString number = shell::SqlNumberLiteral(l.value.trimmed());
        if (col.isEmpty() || number.isEmpty()) {
            *error = lineText(l);
            return {};
        }
        return l.status + QStringLiteral(" ") + col + QStringLiteral(" ") + l.op + QStringLiteral(" ") + number + tail;
    }
    if (EmailServiceTexts.contains(l.field)) {
        const QString col = column(Empserv);
        if (col.isEmpty()) {
            *error = lineText(l);
            return {};
        }
        return l.status + QStringLiteral(" ")
               + shell::TextComparison(checker.connection(), col, l.op, shell::QuoteSqlText(l.value)) + tail;
    }
    if (l.type == QLatin1String("D"))
        return emailDateTerm(checker, l, error);
    const QString col = column(Employee);
    if (col.isEmpty()) {
        *error = lineText(l);
        return {};
    }
    // Text fields of EMPSERV have returned above, so this null test applies only to the remaining
    // fields of type A. Other operators with an empty value go through TextComparison below.
    if (l.type == QLatin1String("A") && l.op == QLatin1String("=") && l.value.isEmpty())
        return l.status + QStringLiteral(" ") + col + QStringLiteral(" is null ") + l.status2 + QStringLiteral(" ")
               + l.relation + QStringLiteral(" ");
    return l.status + QStringLiteral(" ") + shell::TextComparison(checker.connection(), col, l.op, shell::QuoteSqlText(l.value))
           + tail;
}

// Here the type decides before the field does: D is a date, A is text, and any other type, a blank
// one included, has to hold a number.
QString selectionTerm(const LineChecker& checker, const QueryLine& l, QString* error)
{
    if (l.type == QLatin1String("D"))
        return selectionDateTerm(checker, l, error);
    const bool service = SelectionServiceNumbers.contains(l.field);
    const QString table = checker.table(service ? Empserv : Employee, l.field);
    if (table.isEmpty()) {
        *error = lineText(l);
        return {};
    }
    const QString col = table + QLatin1Char('.') + l.field;
    if (l.type == QLatin1String("A"))
        return l.status + QStringLiteral(" ")
               + shell::TextComparison(checker.connection(), col, l.op, shell::QuoteSqlText(l.value))
               + QStringLiteral(" ") + l.status2 + QStringLiteral(" ") + l.relation + QStringLiteral(" ");
    const QString number = shell::SqlNumberLiteral(l.value.trimmed());
    if (number.isEmpty()) {
        *error = lineText(l);
        return {};
    }
    // The service fields get their number in quotes, the others without: 30 gives '30' for AGE and
    // plain 30 for an EMPLOYEE column.
    const QString value = service ? QLatin1Char('\'') + number + QLatin1Char('\'') : number;
    // No blank follows the relation. The next term starts with its bracket or a blank, so AND or
    // OR still stands apart from the next column.
    return l.status + QStringLiteral(" ") + col + QStringLiteral(" ") + l.op + QStringLiteral(" ") + value
           + QStringLiteral(" ") + l.status2 + l.relation;
}

} // namespace

QString QueryFormulaMessage(const QString& condition)
{
    return QStringLiteral("Please correct Query expert formula. Error found in query selection : \n") + condition;
}

shell::SqlFragment EmailPeriodCondition(db::Connection& conn, const QString& code, const shell::WorkingContext& context)
{
    return shell::PeriodCondition(conn, code, context.EditPeriod());
}

shell::SqlFragment EmailQueryCondition(db::Connection& conn, const QString& code, const shell::WorkingContext& context)
{
    // Reserved codes are settled before QUERY is read, so stored lines under such a code have no
    // effect here.
    if (isReservedPeriodCode(code))
        return EmailPeriodCondition(conn, code, context);
    QString terms;
    shell::SqlFragment f = buildCondition(conn, code, &emailTerm, &terms);
    // The result starts with "and" because it continues an existing WHERE clause. The brackets
    // keep an OR between the lines from escaping the clauses around it.
    if (f.ok())
        f.sql = terms.isEmpty() ? QStringLiteral(" ") : QStringLiteral("  and   ( ") + terms + QStringLiteral(" ) ");
    return f;
}

shell::SqlFragment SelectionQueryCondition(db::Connection& conn, const QString& code,
                                           const shell::WorkingContext& context)
{
    // Only TERM is reserved here; HIRE and CONF are read from QUERY like any other code.
    if (code == QLatin1String("TERM"))
        return EmailPeriodCondition(conn, code, context);
    QString terms;
    shell::SqlFragment f = buildCondition(conn, code, &selectionTerm, &terms);
    if (f.ok())
        f.sql = terms.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" AND (") + terms + QStringLiteral(")");
    return f;
}

namespace {

// Runs a single line through the same checks as a stored one. The checks work on a copy, so a line
// refused by them is reported as the caller gave it. A new checker is built per call, which reads
// the column lists again.
QString checkedTerm(db::Connection& conn, const QueryLine& line, TermBuilder term, QString* error)
{
    const LineChecker checker(conn);
    QueryLine l = line;
    if (!checker.check(l)) {
        *error = lineText(line);
        return {};
    }
    return term(checker, l, error);
}

} // namespace

// The line is treated as a date whatever its type says, since the type is only looked at in
// emailTerm.
QString EmailDateCondition(db::Connection& conn, const QueryLine& line, QString* error)
{
    return checkedTerm(conn, line, &emailDateTerm, error);
}

QString SelectionDateCondition(db::Connection& conn, const QueryLine& line, QString* error)
{
    return checkedTerm(conn, line, &selectionDateTerm, error);
}

} // namespace distribution
