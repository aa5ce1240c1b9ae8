/*
 * Builds the fixed legend text of a generation run and keeps the per-user log of negative pay
 * items. The legend is assembled in memory from two constant tables and then replaces the whole
 * content of IRASDIAGNOSTIC. The negative items live in P_HIST1, where user, employee and tax line
 * together select the rows to remove again. Every database function works on the caller's
 * connection and begins or commits no transaction, so undoing a half-done write is up to the
 * caller.
 */
#include "GenerationLog.h"

#include "platform/db/Query.h"

namespace {

struct Variable {
    const char* name;
    const char* description;
};

// The order here is the order of the printed legend. The text is read as Latin-1, so entries must
// stay within that character set.
const Variable benefitVariables[] = {
    {"SelfWifeChildOver20", "Self/Wife/Child > 20 years old"},
    {"Child8To20", "Children ages 8 - 20 years old"},
    {"Child3To7", "Children ages 3 - 7 years old"},
    {"ChildUnder3", "Children ages < 3 years old"},
    {"Plus2%Basic", "Plus 2% of Basic Salary"},
    {"CostOfHome", "Cost of home leave passages and incidental"},
    {"InterestPayment", "Interest payment made by the employer to the third party"},
    {"LifeInsurance", "Life insurance premiums paid by employer"},
    {"FreeHoliday", "Free or subsidised holidays including air passage, etc"},
    {"EducationExpenses", "Education expenses including tutor provided"},
    {"NonMonetaryAward", "Non monetary awards for long service (excluding awards with little commercial value)"},
    {"ClubFee", "Entrance/transfer fees and annual subscription to social or recreational clubs"},
    {"AssetGain", "Gains from assets"},
    {"VehicleCost", "Full cost of motor vehicle given to employee"},
    {"CarBenefit", "Car benefit"},
    {"OtherBenefit", "Other Benefit which do not fall within the above items"},
};

const Variable amountVariables[] = {
    {"FundPaidEmployer", "Contribution made by employer to any Pension/Provident Fund constituted outside Singapore"},
    {"Accrued", "Amount accrued"},
    {"Commission", "Gross Commission"},
    {"Pension", "Pension Amount"},
    {"Gratuity", "Gratuity Amount"},
    {"Retirement", "Retirement Amount"},
    {"Entertainment", "Entertainment Amount"},
    {"Transport", "Transport Allowances"},
    {"Others", "Others Amount"},
    {"ValueInKind", "Value of Benefits-in-kind"},
    {"Profit", "Gains/Profits from share option"},
    {"Variance", "Excess/Voluntary contribution to CPF by employer (less amount refunded/to be refunded)"},
};

// Pads the name to 20 characters so that the colons line up. A longer name would not be cut but
// would push its colon to the right; the longest at present, SelfWifeChildOver20, has 19.
QString variableLine(const Variable& v)
{
    return QStringLiteral("  ") + QString::fromLatin1(v.name).leftJustified(20, QLatin1Char(' ')) +
           QStringLiteral(": ") + QString::fromLatin1(v.description);
}


// A null error pointer is allowed and drops the message; on success the caller's string is left
// untouched.
bool run(db::Query& q, QString* error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

} // namespace

QString GenerationMessageTitle() { return QStringLiteral("IR8A Process Exception Dialog"); }

QString Ir21SkippedLine(const QString& empNo)
{
    return QStringLiteral("Employee : ") + empNo + QStringLiteral(" Processed skipped with IR21 indicator.");
}

// The count follows from the tables: 5 opening lines, 16 benefits, 1 dashed rule, 12 amounts and 2
// closing lines make 36. A new table entry lengthens the legend by one line.
QStringList DiagnosticHeaderLines()
{
    QStringList lines{QString(), QString(), QString(120, QLatin1Char('=')), QString(), QStringLiteral("Variables :")};
    for (const Variable& v : benefitVariables)
        lines << variableLine(v);
    lines << QString(116, QLatin1Char('-'));
    for (const Variable& v : amountVariables)
        lines << variableLine(v);
    lines << QString() << QString(120, QLatin1Char('='));
    return lines;
}

bool WriteDiagnosticHeader(db::Connection& conn, QString* error)
{
    db::Query clear(conn);
    clear.setSql(QStringLiteral("DELETE FROM IRASDIAGNOSTIC"));
    if (!run(clear, error))
        return false;
    db::Query insert(conn);
    // CONTENT is written as text also when empty: an empty line is a line of the legend.
    insert.setSql(QStringLiteral("INSERT INTO IRASDIAGNOSTIC (CONTENT) VALUES (COALESCE(:CONTENT, ''))"));
    // One prepared insert is rebound for each line. The first failure ends the loop, with the
    // delete and the earlier inserts already executed.
    for (const QString& line : DiagnosticHeaderLines()) {
        insert.bind(QStringLiteral("CONTENT"), line);
        if (!run(insert, error))
            return false;
    }
    return true;
}

// Matches the whole string, so "6" does not cover "61" and each sub-line needs its own entry.
bool IsLoggedNegativeLine(const QString& taxLine)
{
    static const QStringList lines{QStringLiteral("6"), QStringLiteral("61"), QStringLiteral("62"),
                                   QStringLiteral("63"), QStringLiteral("4")};
    return lines.contains(taxLine);
}

bool LogNegativeItem(db::Connection& conn, const QString& userId, const QString& empNo, const QString& payCode,
                     const QString& description, Currency amount, const QString& taxLine, QString* error)
{
    // True means that nothing failed, not that a row was written: -50 on line "61" is inserted,
    // while 0 on "61" or -50 on "5" returns here.
    if (!IsLoggedNegativeLine(taxLine) || amount >= Currency())
        return true;
    db::Query q(conn);
    q.setSql(QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, ALW_CODE, ALW_DESC, DESC01, JAN) "
                            "VALUES (:USERID, :EMPCODE, :ALW_CODE, :ALW_DESC, :DESC01, :JAN)"));
    q.bind(QStringLiteral("USERID"), userId);
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("ALW_CODE"), payCode);
    q.bind(QStringLiteral("ALW_DESC"), description);
    // The tax line goes into DESC01 because DeleteNegativeLog finds the row by it; the amount goes
    // into JAN.
    q.bind(QStringLiteral("DESC01"), taxLine);
    q.bind(QStringLiteral("JAN"), amount.toVariant());
    return run(q, error);
}

// Removes all matching rows at once, including repeated items of the same tax line. Finding none
// still counts as success.
bool DeleteNegativeLog(db::Connection& conn, const QString& userId, const QString& empNo, const QString& taxLine,
                       QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("DELETE FROM P_HIST1 WHERE USERID = :USERID AND EMPCODE = :EMPCODE AND DESC01 = :DESC01"));
    q.bind(QStringLiteral("USERID"), userId);
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("DESC01"), taxLine);
    return run(q, error);
}

bool ClearUserHistoryRows(db::Connection& conn, const QString& userId, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("DELETE FROM P_HIST1 WHERE USERID = :USERID"));
    q.bind(QStringLiteral("USERID"), userId);
    return run(q, error);
}

// Test for -1 before using the result as a count, since 0 is a valid answer meaning no rows.
int CountUserHistoryRows(db::Connection& conn, const QString& userId, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM P_HIST1 WHERE USERID = :USERID"));
    q.bind(QStringLiteral("USERID"), userId);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return -1;
    }
    // COUNT(*) without grouping yields exactly one row, even for a user with no entries, so no
    // check for an empty result is needed.
    return q.value(0).toInt();
}
