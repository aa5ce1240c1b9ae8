/*
 * Keeps a user's IR8AR rows in a map keyed by employee number and type, and writes them to the
 * table in place of the user's stored rows. Two tables pair column names with record members;
 * lookups by name, additions to a named column and the final write all go through them, so a
 * column is described in one place. The free functions at the end are independent of the set: they
 * round amounts and work out the part of a yearly allowance due for the time employed.
 */
#include "Ir8aRecord.h"

#include "common/DateFunctions.h"
#include "platform/db/Admin.h"
#include "platform/db/InsertRows.h"
#include "platform/db/Query.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace {

// Pairs a column name with a pointer to member, so code that knows a column only by name can reach
// the field in whichever record it holds.
struct AmountField {
    const char* name;
    Currency Ir8aRecord::*member;
};

// The amount columns in the table's order.
const AmountField amountFields[] = {
    {"BONUS", &Ir8aRecord::BONUS},
    {"GROSSWAGE", &Ir8aRecord::GROSSWAGE},
    {"ENTERAMT", &Ir8aRecord::ENTERAMT},
    {"TRANSAMT", &Ir8aRecord::TRANSAMT},
    {"OTHERAMT", &Ir8aRecord::OTHERAMT},
    {"FUNDAMT", &Ir8aRecord::FUNDAMT},
    {"NSPAMT", &Ir8aRecord::NSPAMT},
    {"GRATUITYAMT", &Ir8aRecord::GRATUITYAMT},
    {"RETIREAMT", &Ir8aRecord::RETIREAMT},
    {"PENSIONAMT", &Ir8aRecord::PENSIONAMT},
    {"COMMISSIONAMT", &Ir8aRecord::COMMISSIONAMT},
    {"TOTAL", &Ir8aRecord::TOTAL},
    {"VALUEINKIND", &Ir8aRecord::VALUEINKIND},
    {"DIRECTORFEE", &Ir8aRecord::DIRECTORFEE},
    {"VARIANCE", &Ir8aRecord::VARIANCE},
    {"CPFEE", &Ir8aRecord::CPFEE},
    {"FOOD", &Ir8aRecord::FOOD},
    {"PAYMENT_IN_LIEU", &Ir8aRecord::PAYMENT_IN_LIEU},
    {"LEAVEPAY", &Ir8aRecord::LEAVEPAY},
    {"VOLEMPEE", &Ir8aRecord::VOLEMPEE},
    {"VOLEMPER", &Ir8aRecord::VOLEMPER},
    {"PROFIT", &Ir8aRecord::PROFIT},
    {"MOSQ", &Ir8aRecord::MOSQ},
    {"GRATUITY1", &Ir8aRecord::GRATUITY1},
    {"GRATUITY2", &Ir8aRecord::GRATUITY2},
    {"GRATUITY3", &Ir8aRecord::GRATUITY3},
    {"GRATUITY4", &Ir8aRecord::GRATUITY4},
    {"GRATUITY5", &Ir8aRecord::GRATUITY5},
    {"OTHER_FUND", &Ir8aRecord::OTHER_FUND},
    {"PROFIT_BEFORE_2003", &Ir8aRecord::PROFIT_BEFORE_2003},
    {"PROFIT_AFTER_2003", &Ir8aRecord::PROFIT_AFTER_2003},
    {"LIPD", &Ir8aRecord::LIPD},
};

struct TextField {
    const char* name;
    QString Ir8aRecord::*member;
};

// REVISION is an int and stands in neither this table nor amountFields; Write handles it as the
// remaining case.
const TextField textFields[] = {
    {"USERID", &Ir8aRecord::USERID},   {"EMPCODE", &Ir8aRecord::EMPCODE}, {"TYPE", &Ir8aRecord::TYPE},
    {"BATCH_IND", &Ir8aRecord::BATCH_IND}, {"ISSINDA", &Ir8aRecord::ISSINDA}, {"ISCDAC", &Ir8aRecord::ISCDAC},
    {"ISMOSQ", &Ir8aRecord::ISMOSQ},   {"ISEUCF", &Ir8aRecord::ISEUCF},   {"ISCOMC", &Ir8aRecord::ISCOMC},
    {"PAIDCPF", &Ir8aRecord::PAIDCPF},
};

// Matches case exactly, which is enough for the upper-case names of Columns() that Write passes
// in; findAmount ignores case because outside callers name amount columns too.
const TextField* findText(const QString& column)
{
    for (const TextField& f : textFields) {
        if (column == QLatin1String(f.name))
            return &f;
    }
    return nullptr;
}

const AmountField* findAmount(const QString& column)
{
    for (const AmountField& f : amountFields) {
        if (column.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// Names are upper-cased so that Write can compare them with Columns() whatever case the database
// reports. An empty set means that the read failed or that there is no such table.
QSet<QString> tableColumns(db::Connection& conn, const QString& table, QString* error)
{
    QSet<QString> out;
    for (const QString& name : db::columnNames(conn, table, error))
        out.insert(name.toUpper());
    return out;
}

} // namespace

// The pointer leads into this record, so it must not be kept after the record is removed from its
// set.
Currency* Ir8aRecord::Amount(const QString& column)
{
    const AmountField* f = findAmount(column);
    return f ? &(this->*(f->member)) : nullptr;
}

const Currency* Ir8aRecord::Amount(const QString& column) const
{
    const AmountField* f = findAmount(column);
    return f ? &(this->*(f->member)) : nullptr;
}

const QStringList& Ir8aRecord::AmountColumns()
{
    static const QStringList names = [] {
        QStringList out;
        for (const AmountField& f : amountFields)
            out << QString::fromLatin1(f.name);
        return out;
    }();
    return names;
}

const QStringList& Ir8aRecord::Columns()
{
    // A name added here also needs an entry in amountFields or textFields; without one, Write
    // would fill that column with the revision number.
    static const QStringList names = QStringLiteral(
        "EMPCODE,TYPE,BONUS,GROSSWAGE,ENTERAMT,TRANSAMT,OTHERAMT,FUNDAMT,ISSINDA,ISCDAC,ISMOSQ,ISEUCF,ISCOMC,NSPAMT,"
        "GRATUITYAMT,RETIREAMT,PENSIONAMT,COMMISSIONAMT,TOTAL,VALUEINKIND,PAIDCPF,DIRECTORFEE,VARIANCE,CPFEE,FOOD,"
        "PAYMENT_IN_LIEU,LEAVEPAY,VOLEMPEE,VOLEMPER,PROFIT,USERID,MOSQ,GRATUITY1,GRATUITY2,GRATUITY3,GRATUITY4,"
        "GRATUITY5,OTHER_FUND,PROFIT_BEFORE_2003,PROFIT_AFTER_2003,BATCH_IND,LIPD,REVISION").split(QLatin1Char(','));
    return names;
}

Ir8aRecordSet::Ir8aRecordSet(QString userId) : userId_(std::move(userId)) {}

// The returned pointer stays valid while other rows are added or removed, since map nodes do not
// move; it ends with Remove of this row or Clear.
Ir8aRecord* Ir8aRecordSet::Find(const QString& empNo, const QString& type)
{
    const auto it = rows_.find({empNo, type});
    return it == rows_.end() ? nullptr : &it->second;
}

const Ir8aRecord* Ir8aRecordSet::Find(const QString& empNo, const QString& type) const
{
    const auto it = rows_.find({empNo, type});
    return it == rows_.end() ? nullptr : &it->second;
}

Ir8aRecord& Ir8aRecordSet::FindOrAppend(const QString& empNo, const QString& type)
{
    // try_emplace creates a record only when the key is new, so an existing row keeps its amounts
    // and its identifying fields are not set again.
    auto [it, added] = rows_.try_emplace({empNo, type});
    if (added) {
        it->second.USERID = userId_;
        it->second.EMPCODE = empNo;
        it->second.TYPE = type;
    }
    return it->second;
}

void Ir8aRecordSet::Remove(const QString& empNo, const QString& type) { rows_.erase({empNo, type}); }

// The rows can be changed through these pointers, but EMPCODE and TYPE should stay as they are:
// changing them does not move the row to another key, and Find would still look under the old one.
std::vector<Ir8aRecord*> Ir8aRecordSet::Rows()
{
    std::vector<Ir8aRecord*> out;
    for (auto& [key, row] : rows_)
        out.push_back(&row);
    return out;
}

std::vector<const Ir8aRecord*> Ir8aRecordSet::Rows() const
{
    std::vector<const Ir8aRecord*> out;
    for (const auto& [key, row] : rows_)
        out.push_back(&row);
    return out;
}

// Only the two columns change; TOTAL is not adjusted here, unlike in AddToIR8ARColumn.
void Ir8aRecordSet::AddBonusAndCpf(const QString& empNo, const QString& type, Currency bonus, Currency cpf)
{
    Ir8aRecord& row = FindOrAppend(empNo, type);
    row.BONUS += bonus;
    row.CPFEE += cpf;
}

bool Ir8aRecordSet::AddToIR8ARColumn(const QString& column, const QString& empNo, const QString& type, Currency amount)
{
    // Checked before FindOrAppend so that an unknown name does not leave an empty row behind, and
    // so that Amount below cannot return null.
    if (!findAmount(column))
        return false;
    Ir8aRecord& row = FindOrAppend(empNo, type);
    *row.Amount(column) += amount;
    row.TOTAL += amount;
    return true;
}

bool Ir8aRecordSet::Write(db::Connection& conn, QString* error) const
{
    const QSet<QString> present = tableColumns(conn, QStringLiteral("IR8AR"), error);
    if (present.isEmpty()) {
        // An error text that is already set is kept, as it tells more than the missing table does.
        if (error && error->isEmpty())
            *error = QStringLiteral("The table IR8AR does not exist.");
        return false;
    }
    QStringList columns;
    for (const QString& c : Ir8aRecord::Columns()) {
        if (present.contains(c))
            columns << c;
    }

    // Runs even when the set holds no rows, so writing an empty set clears the user's rows from
    // the table.
    db::Query remove(conn);
    remove.setSql(QStringLiteral("DELETE FROM IR8AR WHERE USERID = :USERID"));
    remove.bind(QStringLiteral("USERID"), userId_);
    if (!remove.exec()) {
        if (error)
            *error = remove.lastError();
        return false;
    }

    db::InsertRows insert(conn, QStringLiteral("IR8AR"), columns);
    // Each column's place in the record, found once for all rows.
    std::vector<std::function<QVariant(const Ir8aRecord&)>> values;
    // The getters follow the order of columns, which is also the order given to the insert; the
    // two must stay in step or values land in the wrong columns. The captured pointers lead into
    // the static tables and outlive the loop.
    for (const QString& c : columns) {
        if (const AmountField* f = findAmount(c))
            values.emplace_back([f](const Ir8aRecord& r) { return (r.*(f->member)).toVariant(); });
        else if (const TextField* t = findText(c))
            values.emplace_back([t](const Ir8aRecord& r) { return QVariant(r.*(t->member)); });
        else
            values.emplace_back([](const Ir8aRecord& r) { return QVariant(r.REVISION); });
    }
    QVariantList row;
    row.reserve(static_cast<qsizetype>(values.size()));
    bool written = true;
    for (auto it = rows_.cbegin(); written && it != rows_.cend(); ++it) {
        row.clear();
        for (const auto& value : values)
            row << value(it->second);
        written = insert.add(row);
    }
    // finish is called only when every row was accepted, and its own failure fails the write too.
    if (!written || !insert.finish()) {
        if (error)
            *error = insert.lastError();
        return false;
    }
    return true;
}

Currency RoundAmount(Currency amount, bool roundDown) { return roundDown ? amount.truncatedWhole() : amount; }

// The flag works the opposite way to RoundAmount's: true here leaves the amount as it is.
Currency RoundFundAmount(Currency amount, bool noRoundFund)
{
    return noRoundFund ? amount : amount.rounded(0, RoundingMode::Ceiling);
}

namespace {

// numerator / denominator in ten-thousandths, rounded half away from zero to cents.
Currency dividedToCents(std::int64_t numeratorRaw, std::int64_t denominator)
{
    const std::int64_t cents = Currency::Scale / 100;
    // Dividing once by denominator and cents together rounds only once. For 1000.00 over 183 of
    // 365 days, 1830000000 / 36500 gives 50136 with remainder 36000; twice that exceeds 36500, so
    // the result is 50137 cents, 501.37.
    const std::int64_t d = denominator * cents;
    std::int64_t q = numeratorRaw / d;
    const std::int64_t r = numeratorRaw % d;
    // The remainder has the numerator's sign, so its size is compared. The direction comes from
    // the numerator because q may be 0 and carry no sign.
    if (2 * (r < 0 ? -r : r) >= d)
        q += numeratorRaw < 0 ? -1 : 1;
    return Currency::fromRaw(q * cents);
}

Currency dollars(int whole) { return Currency::fromWhole(whole); }

} // namespace

Currency DailyProRatedAllowance(Currency allw, const QDate& hired, const QDate& terminated, int year, int daysInYear)
{
    const QDate yearStart(year, 1, 1);
    const QDate yearEnd(year, 12, 31);
    // An empty date, or one in another year, gives way to the first or last day of the year.
    const QDate start = hired.isValid() && hired.year() == year ? hired : yearStart;
    const QDate end = terminated.isValid() && terminated.year() == year ? terminated : yearEnd;
    // A whole year returns ALLW before any division, so it is neither rounded nor affected by
    // daysInYear.
    if (start == yearStart && end == yearEnd)
        return allw;
    const qint64 days = start.daysTo(end) + 1;
    // A termination before the hire date in the same year gives no days: hired 10 March and
    // terminated 9 March counts -1 + 1 = 0. The check also keeps the division from a zero divisor.
    if (days <= 0 || daysInYear <= 0)
        return Currency();
    const Currency result = dividedToCents(allw.raw() * days, daysInYear);
    return result > allw ? allw : result;
}

// With ALLW 1200, hired 15 March and terminated 20 October, April to September are 6 full months,
// 600; October adds 20 and March 31 - 15 + 1 = 17, giving 637.
Currency MonthlyProRatedAllowance(Currency allw, const QDate& hired, const QDate& terminated, int year)
{
    // ALLW / 12 kept to four decimals, as the currency type holds it.
    const Currency monthly = [&] {
        std::int64_t q = allw.raw() / 12;
        const std::int64_t r = allw.raw() % 12;
        if (2 * (r < 0 ? -r : r) >= 12)
            q += allw.raw() < 0 ? -1 : 1;
        return Currency::fromRaw(q);
    }();
    // Employed from the first day of the year is employed all year.
    const bool hiredInYear = hired.isValid() && hired.year() == year && hired != QDate(year, 1, 1);
    const bool terminatedInYear = terminated.isValid() && terminated.year() == year;
    if (!hiredInYear && !terminatedInYear)
        return allw;
    // Month and day 0 stand for no hire or termination within the year, as no real date has them.
    const int hireMonth = hiredInYear ? hired.month() : 0;
    const int hireDay = hiredInYear ? hired.day() : 0;
    const int termMonth = terminatedInYear ? terminated.month() : 0;
    const int termDay = terminatedInYear ? terminated.day() : 0;

    int fullMonths = 0;
    for (int m = 1; m <= 12; ++m) {
        // The termination month and those after it are never full months, and the hire month is
        // left out by the strict comparison below; both are added as days after the loop.
        if (terminatedInYear && m >= termMonth)
            break;
        if (!hiredInYear || m > hireMonth)
            ++fullMonths;
    }
    Currency result = monthly.times(fullMonths);
    result += std::min(monthly, dollars(termDay));
    // When hire and termination fall in the same month, that month is counted once, through the
    // termination day.
    if (hireDay != 0 && (!terminatedInYear || hireMonth != termMonth))
        result += std::min(monthly, dollars(DaysOfMonth(hireMonth, year) - hireDay + 1));
    return result;
}

// The exclusions come before the method, so Form E, an ALLW of zero or less, or a group the
// employee is outside gives zero whatever METHOD says. The codes are compared case-sensitively.
Currency GetProRatedAllowance(const FixedAllowanceInput& input)
{
    if (input.formE || input.ALLW <= Currency())
        return Currency();
    if (input.GROUPID == QLatin1String("N") && input.SOCSO_CLASS != QLatin1String("0"))
        return Currency();
    if (input.METHOD == QLatin1String("H"))
        return MonthlyProRatedAllowance(input.ALLW, input.HIRED_DATE, input.TERMINATION_DATE, input.year);
    if (input.METHOD == QLatin1String("O"))
        return DailyProRatedAllowance(input.ALLW, input.HIRED_DATE, input.TERMINATION_DATE, input.year,
                                      input.daysInYear);
    return Currency();
}
