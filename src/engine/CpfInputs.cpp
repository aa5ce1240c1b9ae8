#include "CpfInputs.h"

#include "CpfPeriod.h"
#include "RowAmounts.h"
#include "platform/db/Query.h"
#include "shell/UserEmployees.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>

namespace {

bool openQuery(db::Query& q, QString* error)
{
    if (q.open())
        return true;
    if (error)
        *error = q.lastError() + QStringLiteral(" SQL ") + q.sql();
    return false;
}

// The pay-to-date row's amounts; the rows of one month are added up as they are read.
QString monthColumns(const QString& table)
{
    return QStringLiteral("%1.CPFOWWAGE AS CPFOWWAGE, %1.CPFAWWAGE AS CPFAWWAGE, %1.ACTUAL_AW_PAID AS PAID, "
                          "%1.EMPLOYEECPF AS EMPLOYEECPF, %1.EMPLOYERCPF AS EMPLOYERCPF")
        .arg(table);
}

// Puts one owner's rows in period order and joins the rows of one period into one month; returns
// how many months are left at the front. An amount missing on any row of the month is missing for
// the month, so it is reported instead of summed as zero. Rows usually come in period order.
std::size_t foldMonths(std::span<CpfMonth> rows)
{
    if (rows.size() < 2)
        return rows.size();
    const auto byPeriod = [](const CpfMonth& a, const CpfMonth& b) { return a.PERIOD < b.PERIOD; };
    if (!std::is_sorted(rows.begin(), rows.end(), byPeriod))
        std::stable_sort(rows.begin(), rows.end(), byPeriod);
    const auto join = [](CpfAmount& sum, CpfAmount amount) {
        sum = sum && amount ? CpfAmount(*sum + *amount) : std::nullopt;
    };
    std::size_t kept = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        CpfMonth& month = rows[kept];
        if (rows[i].PERIOD != month.PERIOD) {
            if (++kept != i)
                rows[kept] = std::move(rows[i]);
            continue;
        }
        join(month.CPFOWWAGE, rows[i].CPFOWWAGE);
        join(month.CPFAWWAGE, rows[i].CPFAWWAGE);
        join(month.PAID, rows[i].PAID);
        join(month.EMPLOYEECPF, rows[i].EMPLOYEECPF);
        join(month.EMPLOYERCPF, rows[i].EMPLOYERCPF);
    }
    return kept + 1;
}

// The month columns' places in a query of monthColumns, found once per query.
struct MonthFields {
    explicit MonthFields(const db::Query& q)
    {
        const QStringList names = q.fieldNames();
        const auto at = [&](const char* name) {
            for (int i = 0; i < names.size(); ++i)
                if (names[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        period = at("PERIOD");
        ow = at("CPFOWWAGE");
        aw = at("CPFAWWAGE");
        paid = at("PAID");
        employee = at("EMPLOYEECPF");
        employer = at("EMPLOYERCPF");
    }
    int period, ow, aw, paid, employee, employer;
};

// The period texts read, one shared copy each: a year's rows hold a dozen distinct periods.
class PeriodTexts {
public:
    QString of(const db::Row& row, int column)
    {
        if (row.isNull(column))
            return {};
        const QByteArrayView text = row.toUtf8(column);
        for (const auto& [utf8, period] : seen_)
            if (QByteArrayView(utf8) == text)
                return period;
        seen_.emplace_back(text.toByteArray(), row.toString(column));
        return seen_.back().second;
    }

private:
    std::vector<std::pair<QByteArray, QString>> seen_;
};

CpfMonth monthOf(const db::Row& row, const MonthFields& f, PeriodTexts& periods)
{
    return {periods.of(row, f.period), RowAmountOrNull(row, f.ow), RowAmountOrNull(row, f.aw),
            RowAmountOrNull(row, f.paid), RowAmountOrNull(row, f.employee), RowAmountOrNull(row, f.employer)};
}

// Reads a months query (EMPCODE first, rows in any order) into `blocks`: months[owner] is the
// owner's months in period order, joined by period; `ownerOf` gives an employee number's owner
// (below `owners`), or nothing for an employee not read. Reading the rows in the table's own order
// and sorting each employee's few months costs less than having the database sort every row.
template <typename OwnerOf>
bool readMonths(db::Query& q, std::size_t owners, OwnerOf ownerOf, CpfMonthBlocks& blocks,
                std::vector<std::span<CpfMonth>>& months, QString* error)
{
    months.assign(owners, {});
    std::optional<MonthFields> fields;
    PeriodTexts periods;
    bool started = false;
    QByteArray lastEmpNo;  // UTF-8, compared with each row's without a copy
    std::optional<std::size_t> owner;
    // The rows of the employee being read, moved to the blocks when the next employee's rows begin.
    std::vector<CpfMonth> pending;
    const auto settle = [&] {
        if (owner && !pending.empty()) {
            std::span<CpfMonth>& own = months[*owner];
            // Rows of an owner read earlier, apart from these, go before them.
            pending.insert(pending.begin(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
            own = blocks.add(pending);
        }
        pending.clear();
    };
    const bool read = q.readEach([&](const db::Row& row) {
        if (!fields)
            fields.emplace(q);
        const QByteArrayView empNo = row.toUtf8(0);
        if (!started || empNo != QByteArrayView(lastEmpNo)) {
            settle();
            started = true;
            lastEmpNo = empNo.toByteArray();
            owner = ownerOf(row.toString(0));
        }
        if (owner)
            pending.push_back(monthOf(row, *fields, periods));
        return true;
    });
    settle();
    if (!read) {
        if (error)
            *error = q.lastError() + QStringLiteral(" SQL ") + q.sql();
        return false;
    }
    for (std::span<CpfMonth>& own : months)
        own = own.first(foldMonths(own));
    return true;
}

// The user's employees (with the pay rows of `joins`), then the one employee when asked for.
void addSelection(db::Query& q, const CpfSelection& s, const QString& joins = {})
{
    shell::AppendUserEmployees(q, s.context, {true, s.hideWage}, joins);
    if (!s.empNo.isEmpty())
        q.addLine(QStringLiteral("AND EMPLOYEE.EMP_NO = :EMP_NO"));
}

void bindSelection(db::Query& q, const CpfSelection& s)
{
    q.bind(QStringLiteral("PERIOD1"), FirstPeriod(s.incomeYear));
    q.bind(QStringLiteral("PERIOD2"), LastPeriod(s.incomeYear));
    if (!s.empNo.isEmpty())
        q.bind(QStringLiteral("EMP_NO"), s.empNo);
}

Currency::Rate rateOf(const db::Query& q, const QString& field)
{
    return Currency::Rate::fromDouble(q.asDouble(field));
}

} // namespace

bool LoadCpfRateTables(db::Connection& conn, CpfRateTables& rates, QString* error)
{
    rates = {};
    for (const CpfRateTableName table : {CpfRateTableName::CPF, CpfRateTableName::CPFNEW, CpfRateTableName::CPFNEW2}) {
        db::Query q(conn);
        q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY YEAR, CPF_CAT, CPF_AGE_TYPE").arg(SqlTableName(table)));
        if (!openQuery(q, error))
            return false;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            CpfRateRow row;
            row.YEAR = q.asString(QStringLiteral("YEAR")).trimmed().toInt();
            row.CPF_CAT = q.asString(QStringLiteral("CPF_CAT")).trimmed();
            row.ageFrom = YearsInHundredths(q.asDouble(QStringLiteral("AGE_FROM")));
            row.ageTo = YearsInHundredths(q.asDouble(QStringLiteral("AGE_TO")));
            for (int i = 0; i < 5; ++i)
                row.SALARY_TO[i] = Currency::fromVariant(q.value(QStringLiteral("SALARY_TO%1").arg(i + 1)));
            for (int i = 0; i < 4; ++i) {
                const QString s = QStringLiteral("S%1_").arg(i + 1);
                CpfBandColumns& b = row.bandColumns[i];
                b.employerRate = rateOf(q, s + QStringLiteral("ER%"));
                b.employeeRate = rateOf(q, s + QStringLiteral("EE%"));
                b.employerAddition = Currency::fromVariant(q.value(s + QStringLiteral("ADD_ER")));
                b.employeeAddition = Currency::fromVariant(q.value(s + QStringLiteral("ADD_EE")));
                b.employerDeduction = Currency::fromVariant(q.value(s + QStringLiteral("MINUS_ER")));
                b.employeeDeduction = Currency::fromVariant(q.value(s + QStringLiteral("MINUS_EE")));
            }
            row.S5_ER_OW = rateOf(q, QStringLiteral("S5_ER_OW"));
            row.S5_AW_EE = rateOf(q, QStringLiteral("S5_AW_EE"));
            rates.addRow(table, row);
        }
    }
    return true;
}

std::span<CpfMonth> CpfMonthBlocks::add(std::span<CpfMonth> months)
{
    constexpr std::size_t BlockMonths = 16384;
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < months.size()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(BlockMonths, months.size()));
    }
    std::vector<CpfMonth>& block = blocks_.back();
    const std::size_t first = block.size();
    std::move(months.begin(), months.end(), std::back_inserter(block));
    return std::span<CpfMonth>(block).subspan(first);
}

bool LoadCpfEmployeeSet(db::Connection& conn, const CpfSelection& selection, bool fromWorkRows, CpfEmployeeSet& set,
                        QString* error)
{
    set = {};
    std::vector<CpfMaxRow>& employees = set.rows;
    const QString pay = fromWorkRows ? QStringLiteral("WK_YTDEMPL") : QStringLiteral("YTDEMPL");
    const QString ownRows = fromWorkRows ? QStringLiteral(" AND WK_YTDEMPL.USERID = :USERID") : QString();

    db::Query people(conn);
    people.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.FUND_AC_NO, EMPLOYEE.DOB, "
                                  "EMPLOYEE.FUND_LEVY, EMPLOYEE.PR_APPROVE_DATE, EMPLOYEE.TERMINATION_DATE, "
                                  "EMPLOYEE.LAST_PAYMENT_DATE"));
    addSelection(people, selection);
    // EMPSERV.EMP_NO is EMPLOYEE.EMP_NO by the join; ordered by it, the rows come in the order of the
    // user's index without a sort. Those without months in the year are left out below, once the
    // months are read, instead of looking each one up in the pay rows here.
    people.addLine(QStringLiteral("ORDER BY EMPSERV.EMP_NO"));
    bindSelection(people, selection);
    // Room for every employee of the user's list at once: growing the list as it is read would move
    // every read employee again at each step.
    db::Query count(conn);
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM EMPSERV WHERE USERID = :USERID"));
    count.bind(QStringLiteral("USERID"), selection.context.UserId);
    if (count.open())
        employees.reserve(static_cast<std::size_t>(std::max(0, count.value(0).toInt())));
    QHash<QString, std::size_t> index;
    index.reserve(static_cast<qsizetype>(employees.capacity()));
    // The columns in the order of the select list above.
    const bool peopleRead = people.readEach([&](const db::Row& row) {
        CpfEmployee& e = employees.emplace_back().employee;
        e.EMP_NO = row.toString(0);
        e.EMP_NAME = row.toString(1);
        e.FUND_AC_NO = row.toString(2);
        e.DOB = row.toDate(3);
        e.FUND_LEVY = row.toString(4).trimmed();
        e.PR_APPROVE_DATE = row.toDate(5);
        e.TERMINATION_DATE = row.toDate(6);
        e.LAST_PAYMENT_DATE = row.toDate(7);
        index[e.EMP_NO] = employees.size() - 1;
        return true;
    });
    if (!peopleRead) {
        if (error)
            *error = people.lastError() + QStringLiteral(" SQL ") + people.sql();
        set = {};
        return false;
    }
    if (employees.empty())
        return true;

    // The months of every employee; those of employees not listed above are passed over, which costs
    // less than joining the selection to every pay row.
    db::Query months(conn);
    months.addLine(QStringLiteral("SELECT %1.EMPCODE, %1.PERIOD, %2 FROM %1").arg(pay, monthColumns(pay)));
    months.addLine(QStringLiteral("WHERE %1.PERIOD >= :PERIOD1 AND %1.PERIOD <= :PERIOD2%2").arg(pay, ownRows));
    if (!selection.empNo.isEmpty())
        months.addLine(QStringLiteral("AND %1.EMPCODE = :EMP_NO").arg(pay));
    bindSelection(months, selection);
    if (fromWorkRows)
        months.bind(QStringLiteral("USERID"), selection.context.UserId);
    std::vector<std::span<CpfMonth>> read;
    const bool monthsRead = readMonths(
        months, employees.size(),
        [&](const QString& empNo) {
            const auto it = index.constFind(empNo);
            return it == index.constEnd() ? std::nullopt : std::optional<std::size_t>(*it);
        },
        set.blocks, read, error);

    db::Query vol(conn);
    vol.addLine(QStringLiteral("SELECT EMP_NO, PERIOD, EE_VOL, ER_VOL FROM EMPVOL WHERE PERIOD >= :PERIOD1 AND "
                               "PERIOD <= :PERIOD2 ORDER BY EMP_NO, PERIOD"));
    vol.bind(QStringLiteral("PERIOD1"), FirstPeriod(selection.incomeYear));
    vol.bind(QStringLiteral("PERIOD2"), LastPeriod(selection.incomeYear));
    if (!monthsRead || !openQuery(vol, error)) {
        set = {};
        return false;
    }
    for (bool more = vol.first(); more && !vol.eof(); more = vol.next()) {
        const auto it = index.constFind(vol.asString(QStringLiteral("EMP_NO")));
        if (it != index.constEnd())
            employees[*it].employee.voluntaryRates[vol.asString(QStringLiteral("PERIOD"))] = {
                PercentAsFraction(rateOf(vol, QStringLiteral("EE_VOL"))),
                PercentAsFraction(rateOf(vol, QStringLiteral("ER_VOL")))};
    }
    // Only employees with months in the year are listed.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < employees.size(); ++i) {
        if (read[i].empty())
            continue;
        if (kept != i)
            employees[kept] = std::move(employees[i]);
        employees[kept].months = read[i];
        ++kept;
    }
    employees.resize(kept);
    return true;
}

bool LoadSelectedCpfEmployees(db::Connection& conn, const CpfSelection& selection, bool fromWorkRows,
                              std::vector<CpfEmployeeYear>& employees, QString* error)
{
    employees.clear();
    CpfEmployeeSet set;
    if (!LoadCpfEmployeeSet(conn, selection, fromWorkRows, set, error))
        return false;
    employees.reserve(set.rows.size());
    for (CpfMaxRow& row : set.rows)
        employees.push_back({std::move(row.employee), {row.months.begin(), row.months.end()}});
    return true;
}

bool LoadCompanyAccountRecords(db::Connection& conn, int incomeYear, std::vector<CpfAccountRecord>& records,
                               QString* error)
{
    records.clear();
    db::Query people(conn);
    people.setSql(QStringLiteral("SELECT EMP_NO, FUND_AC_NO, TERMINATION_DATE FROM EMPLOYEE ORDER BY EMP_NO"));
    if (!openQuery(people, error))
        return false;
    QHash<QString, std::size_t> index;
    for (bool more = people.first(); more && !people.eof(); more = people.next()) {
        CpfAccountRecord r;
        r.EMP_NO = people.asString(QStringLiteral("EMP_NO"));
        r.FUND_AC_NO = people.asString(QStringLiteral("FUND_AC_NO")).trimmed();
        r.TERMINATION_DATE = people.asDate(QStringLiteral("TERMINATION_DATE"));
        index[r.EMP_NO] = records.size();
        records.push_back(std::move(r));
    }
    db::Query months(conn);
    months.addLine(QStringLiteral("SELECT YTDEMPL.EMPCODE, YTDEMPL.PERIOD, %1 FROM YTDEMPL")
                       .arg(monthColumns(QStringLiteral("YTDEMPL"))));
    months.addLine(QStringLiteral("WHERE YTDEMPL.PERIOD >= :PERIOD1 AND YTDEMPL.PERIOD <= :PERIOD2"));
    months.bind(QStringLiteral("PERIOD1"), FirstPeriod(incomeYear));
    months.bind(QStringLiteral("PERIOD2"), LastPeriod(incomeYear));
    CpfMonthBlocks blocks;
    std::vector<std::span<CpfMonth>> read;
    const bool monthsRead = readMonths(
        months, records.size(),
        [&](const QString& empNo) {
            const auto it = index.constFind(empNo);
            return it == index.constEnd() ? std::nullopt : std::optional<std::size_t>(*it);
        },
        blocks, read, error);
    if (!monthsRead) {
        records.clear();
        return false;
    }
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].months.assign(std::make_move_iterator(read[i].begin()), std::make_move_iterator(read[i].end()));
    return true;
}
