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

// Texts that repeat over many rows (periods, fund classes), one shared copy each: a year's rows hold
// a dozen distinct periods.
class SharedTexts {
public:
    // The column's text, trimmed when asked.
    QString of(const db::Row& row, int column, bool trimmed = false)
    {
        if (row.isNull(column))
            return {};
        const QByteArrayView text = row.toUtf8(column);
        // An employee's rows usually come month after month: the text after the last one found is
        // tried first.
        for (std::size_t tried = 0, i = last_ + 1; tried < seen_.size(); ++tried, ++i) {
            const std::size_t at = i % seen_.size();
            if (QByteArrayView(seen_[at].first) == text) {
                last_ = at;
                return seen_[at].second;
            }
        }
        last_ = seen_.size();
        seen_.emplace_back(text.toByteArray(), trimmed ? row.toString(column).trimmed() : row.toString(column));
        return seen_.back().second;
    }

private:
    std::vector<std::pair<QByteArray, QString>> seen_;  // in the order first read
    std::size_t last_ = 0;
};

CpfMonth monthOf(const db::Row& row, const MonthFields& f, SharedTexts& periods)
{
    return {periods.of(row, f.period), RowAmountOrNull(row, f.ow), RowAmountOrNull(row, f.aw),
            RowAmountOrNull(row, f.paid), RowAmountOrNull(row, f.employee), RowAmountOrNull(row, f.employer)};
}

// Reads a months query (EMPCODE first, rows in any order) and hands each run of one employee's rows
// to `onRun(owner, rows)` as the next employee's rows begin; `ownerOf` gives an employee number's
// owner, or nothing for an employee not read. An owner whose rows are not stored together gets more
// than one run. Reading the rows in the table's own order costs less than having the database sort
// every row.
template <typename OwnerOf, typename OnRun>
bool readMonthRuns(db::Query& q, OwnerOf ownerOf, OnRun onRun, QString* error)
{
    std::optional<MonthFields> fields;
    SharedTexts periods;
    bool started = false;
    QByteArray lastEmpNo;  // UTF-8, compared with each row's without a copy
    std::optional<std::size_t> owner;
    std::vector<CpfMonth> run;  // one buffer for every run, so no run allocates
    const auto settle = [&] {
        if (owner && !run.empty())
            onRun(*owner, run);
        run.clear();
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
            run.push_back(monthOf(row, *fields, periods));
        return true;
    });
    settle();
    if (!read && error)
        *error = q.lastError() + QStringLiteral(" SQL ") + q.sql();
    return read;
}

// An employee number's place in the list read, or nothing for an employee not in it.
auto ownerIn(const QHash<QString, std::size_t>& index)
{
    return [&index](const QString& empNo) {
        const auto it = index.constFind(empNo);
        return it == index.constEnd() ? std::nullopt : std::optional<std::size_t>(*it);
    };
}

// The months of the income year from `pay` (YTDEMPL or the user's WK_YTDEMPL rows), optionally of one
// employee.
void setMonthsQuery(db::Query& q, const CpfSelection& selection, bool fromWorkRows)
{
    const QString pay = fromWorkRows ? QStringLiteral("WK_YTDEMPL") : QStringLiteral("YTDEMPL");
    q.addLine(QStringLiteral("SELECT %1.EMPCODE, %1.PERIOD, %2 FROM %1").arg(pay, monthColumns(pay)));
    q.addLine(QStringLiteral("WHERE %1.PERIOD >= :PERIOD1 AND %1.PERIOD <= :PERIOD2").arg(pay));
    if (fromWorkRows) {
        q.addLine(QStringLiteral("AND WK_YTDEMPL.USERID = :USERID"));
        q.bind(QStringLiteral("USERID"), selection.context.UserId);
    }
    q.bind(QStringLiteral("PERIOD1"), FirstPeriod(selection.incomeYear));
    q.bind(QStringLiteral("PERIOD2"), LastPeriod(selection.incomeYear));
    if (!selection.empNo.isEmpty()) {
        q.addLine(QStringLiteral("AND %1.EMPCODE = :EMP_NO").arg(pay));
        q.bind(QStringLiteral("EMP_NO"), selection.empNo);
    }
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

template <typename Row>
bool ReadCpfEmployeeMonths(db::Connection& conn, const CpfSelection& selection, bool fromWorkRows,
                           std::vector<Row>& rows, const std::function<void(Row&, std::span<const CpfMonth>)>& use,
                           QString* error)
{
    rows.clear();
    const auto failed = [&](const db::Query& q) {
        if (error)
            *error = q.lastError() + QStringLiteral(" SQL ") + q.sql();
        rows.clear();
        return false;
    };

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
        rows.reserve(static_cast<std::size_t>(std::max(0, count.value(0).toInt())));
    QHash<QString, std::size_t> index;
    index.reserve(static_cast<qsizetype>(rows.capacity()));
    SharedTexts fundClasses;
    // The columns in the order of the select list above.
    const bool peopleRead = people.readEach([&](const db::Row& row) {
        CpfEmployee& e = rows.emplace_back().employee;
        e.EMP_NO = row.toString(0);
        e.EMP_NAME = row.toString(1);
        e.FUND_AC_NO = row.toString(2);
        e.DOB = row.toDate(3);
        e.FUND_LEVY = fundClasses.of(row, 4, true);
        e.PR_APPROVE_DATE = row.toDate(5);
        e.TERMINATION_DATE = row.toDate(6);
        e.LAST_PAYMENT_DATE = row.toDate(7);
        index[e.EMP_NO] = rows.size() - 1;
        return true;
    });
    if (!peopleRead)
        return failed(people);
    if (rows.empty())
        return true;
    const auto ownerOf = ownerIn(index);

    // The voluntary rates first: the months are used as soon as they are read.
    db::Query vol(conn);
    vol.addLine(QStringLiteral("SELECT EMP_NO, PERIOD, EE_VOL, ER_VOL FROM EMPVOL WHERE PERIOD >= :PERIOD1 AND "
                               "PERIOD <= :PERIOD2 ORDER BY EMP_NO, PERIOD"));
    vol.bind(QStringLiteral("PERIOD1"), FirstPeriod(selection.incomeYear));
    vol.bind(QStringLiteral("PERIOD2"), LastPeriod(selection.incomeYear));
    if (!vol.open())
        return failed(vol);
    for (bool more = vol.first(); more && !vol.eof(); more = vol.next())
        if (const std::optional<std::size_t> owner = ownerOf(vol.asString(QStringLiteral("EMP_NO"))))
            rows[*owner].employee.voluntaryRates[vol.asString(QStringLiteral("PERIOD"))] = {
                PercentAsFraction(rateOf(vol, QStringLiteral("EE_VOL"))),
                PercentAsFraction(rateOf(vol, QStringLiteral("ER_VOL")))};

    // The months of every employee; those of employees not listed above are passed over, which costs
    // less than joining the selection to every pay row.
    enum : char { NoMonths, Handed, Scattered };
    std::vector<char> state(rows.size(), NoMonths);
    db::Query months(conn);
    setMonthsQuery(months, selection, fromWorkRows);
    const bool monthsRead = readMonthRuns(
        months, ownerOf,
        [&](std::size_t owner, std::vector<CpfMonth>& run) {
            if (state[owner] != NoMonths) {
                state[owner] = Scattered;
                return;
            }
            state[owner] = Handed;
            run.resize(foldMonths(run));
            use(rows[owner], run);
        },
        error);
    if (!monthsRead) {
        rows.clear();
        return false;
    }
    // Employees whose rows lie apart in the table are read again, alone, with every month.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (state[i] != Scattered)
            continue;
        CpfSelection one = selection;
        one.empNo = rows[i].employee.EMP_NO;
        db::Query again(conn);
        setMonthsQuery(again, one, fromWorkRows);
        std::vector<CpfMonth> all;
        const bool read = readMonthRuns(
            again, [](const QString&) { return std::optional<std::size_t>(0); },
            [&](std::size_t, std::vector<CpfMonth>& run) {
                all.insert(all.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
            },
            error);
        if (!read) {
            rows.clear();
            return false;
        }
        all.resize(foldMonths(all));
        use(rows[i], all);
    }
    // Only employees with months in the year are listed.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (state[i] == NoMonths)
            continue;
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        ++kept;
    }
    rows.resize(kept);
    return true;
}

template bool ReadCpfEmployeeMonths<CpfMaxRow>(db::Connection&, const CpfSelection&, bool, std::vector<CpfMaxRow>&,
                                               const std::function<void(CpfMaxRow&, std::span<const CpfMonth>)>&,
                                               QString*);

bool LoadSelectedCpfEmployees(db::Connection& conn, const CpfSelection& selection, bool fromWorkRows,
                              std::vector<CpfEmployeeYear>& employees, QString* error)
{
    return ReadCpfEmployeeMonths<CpfEmployeeYear>(
        conn, selection, fromWorkRows, employees,
        [](CpfEmployeeYear& e, std::span<const CpfMonth> months) { e.months.assign(months.begin(), months.end()); },
        error);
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
    CpfSelection every;
    every.incomeYear = incomeYear;
    db::Query months(conn);
    setMonthsQuery(months, every, false);
    const bool monthsRead = readMonthRuns(
        months, ownerIn(index),
        [&](std::size_t owner, std::vector<CpfMonth>& run) {
            std::vector<CpfMonth>& own = records[owner].months;
            own.insert(own.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
        },
        error);
    if (!monthsRead) {
        records.clear();
        return false;
    }
    for (CpfAccountRecord& r : records)
        r.months.resize(foldMonths(r.months));
    return true;
}
