#include "Ir8sSourceRows.h"

#include "RowAmounts.h"
#include "common/TextFunctions.h"
#include "platform/db/Db.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

// The amount columns of a month, by their names in IR8S and YTDEMPL.
const std::pair<const char*, Currency Ir8sMonthAmounts::*> MonthColumns[] = {
    {"CPFOWWAGE", &Ir8sMonthAmounts::CPFOWWAGE},   {"OWCPFEMPER", &Ir8sMonthAmounts::OWCPFEMPER},
    {"OWCPFEMPEE", &Ir8sMonthAmounts::OWCPFEMPEE}, {"CPFAWWAGE", &Ir8sMonthAmounts::CPFAWWAGE},
    {"AWCPFEMPER", &Ir8sMonthAmounts::AWCPFEMPER}, {"AWCPFEMPEE", &Ir8sMonthAmounts::AWCPFEMPEE},
};

int ColumnOf(const QStringList& names, const char* name)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Reads a month table row by row, each row's columns found by name once: the rows are many and
// each is kept only as the month row it becomes.
bool ReadMonthRows(db::Query& q, const std::function<void(Ir8sMonthRow&&)>& take)
{
    int empCode = -1;
    int period = -1;
    std::vector<std::pair<int, Currency Ir8sMonthAmounts::*>> amounts;
    bool located = false;
    QString lastEmpNo;
    QSet<QString> periods;
    return q.readEach([&](const db::Row& row) {
        if (!located) {
            const QStringList names = q.fieldNames();
            empCode = ColumnOf(names, "EMPCODE");
            period = ColumnOf(names, "PERIOD");
            for (const auto& [name, member] : MonthColumns) {
                if (const int column = ColumnOf(names, name); column >= 0)
                    amounts.emplace_back(column, member);
            }
            located = true;
        }
        // An employee's months come together and the periods are few: their texts are shared.
        Ir8sMonthRow month;
        if (empCode >= 0) {
            const QString empNo = row.toString(empCode);
            if (empNo != lastEmpNo)
                lastEmpNo = empNo;
            month.EMPCODE = lastEmpNo;
        }
        if (period >= 0)
            month.PERIOD = *periods.insert(row.toString(period));
        for (const auto& [column, member] : amounts)
            month.*member = RowAmount(row, column);
        take(std::move(month));
        return true;
    });
}

bool Failed(const db::Query& q, QString* error)
{
    if (error)
        *error = q.lastError();
    return false;
}

} // namespace

const Currency* Ir8sMonthAmounts::Column(const QString& column) const
{
    for (const auto& [name, member] : MonthColumns) {
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return &(this->*member);
    }
    return nullptr;
}

namespace {

// The condition that keeps a read to the listed employees, with its values; none when every
// employee's rows are read.
struct EmployeeCondition {
    QString exact; // " AND EMPCODE IN (...)"
    QVariantMap exactBinds;
    QString anyCase; // YTDEMPL's rows whose EMPCODE is one of them in any case
    QVariantMap anyCaseBinds;
};

// A list longer than this reads every employee: its values would approach the database's limit of
// parameters, and the whole read costs little more than a long list's.
constexpr int ListedEmployeesRead = 500;

std::optional<EmployeeCondition> conditionFor(const QStringList* employees)
{
    if (!employees || employees->isEmpty() || employees->size() > ListedEmployeesRead)
        return std::nullopt;
    QVariantList exact, anyCase;
    for (const QString& empNo : *employees) {
        if (!IsAscii(empNo))
            return std::nullopt;
        exact << empNo;
        anyCase << empNo.toUpper();
    }
    EmployeeCondition condition;
    condition.exact = QStringLiteral(" AND EMPCODE IN (%1)").arg(db::inListPlaceholders(QStringLiteral("E"), exact, condition.exactBinds));
    // The numbers are found on the key's index alone, then their rows by the key: a condition on
    // UPPER(EMPCODE) over the rows themselves reads every row of the year.
    condition.anyCase = QStringLiteral(" AND EMPCODE IN (SELECT EMPCODE FROM YTDEMPL WHERE UPPER(EMPCODE) IN (%1))")
                            .arg(db::inListPlaceholders(QStringLiteral("U"), anyCase, condition.anyCaseBinds));
    return condition;
}

} // namespace

bool Ir8sSourceRows::Load(db::Connection& conn, const QString& incomeYear, const QString& assessmentYear, QString* error)
{
    return LoadRows(conn, incomeYear, assessmentYear, nullptr, error);
}

bool Ir8sSourceRows::Load(db::Connection& conn, const QString& incomeYear, const QString& assessmentYear,
                          const QStringList& employees, QString* error)
{
    return LoadRows(conn, incomeYear, assessmentYear, &employees, error);
}

bool Ir8sSourceRows::LoadRows(db::Connection& conn, const QString& incomeYear, const QString& assessmentYear,
                              const QStringList* employees, QString* error)
{
    year_ = incomeYear;
    ir8s_.clear();
    ytd_.clear();
    periods_.clear();
    bonuses_.clear();
    if (employees && employees->isEmpty())
        return true;
    const QString first = incomeYear + QStringLiteral("01");
    const QString last = incomeYear + QStringLiteral("12");
    const std::optional<EmployeeCondition> listed = conditionFor(employees);

    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM IR8S WHERE PERIOD >= :PERIOD1 AND PERIOD <= :PERIOD2%1 ORDER BY EMPCODE, PERIOD")
                 .arg(listed ? listed->exact : QString()));
    q.bind(QStringLiteral("PERIOD1"), first);
    q.bind(QStringLiteral("PERIOD2"), last);
    if (listed)
        q.bindAll(listed->exactBinds);
    const bool formRead = ReadMonthRows(q, [&](Ir8sMonthRow&& row) {
        MonthKey key{row.EMPCODE, row.PERIOD};
        ir8s_.emplace(std::move(key), std::move(row));
    });
    if (!formRead)
        return Failed(q, error);

    // Each row as it is stored: the months are summed below, where employee numbers that differ only
    // in case come together, so a grouping in SQL would only add its lookups and sorting.
    const QString period = db::scanTerm(conn, QStringLiteral("PERIOD"));
    q.setSql(QStringLiteral("SELECT EMPCODE, PERIOD, CPFOWWAGE, OWCPFEMPER, OWCPFEMPEE, CPFAWWAGE, AWCPFEMPER, "
                            "AWCPFEMPEE FROM YTDEMPL WHERE %1 >= :PERIOD1 AND %1 <= :PERIOD2%2")
                 .arg(period, listed ? listed->anyCase : QString()));
    q.bind(QStringLiteral("PERIOD1"), first);
    q.bind(QStringLiteral("PERIOD2"), last);
    if (listed)
        q.bindAll(listed->anyCaseBinds);
    QHash<QString, int> periodPlaces;
    const bool ytdRead = ReadMonthRows(q, [&](Ir8sMonthRow&& row) {
        auto place = periodPlaces.constFind(row.PERIOD);
        if (place == periodPlaces.cend()) {
            place = periodPlaces.insert(row.PERIOD, static_cast<int>(periods_.size()));
            periods_.push_back(row.PERIOD);
        }
        const int periodPlace = *place;
        // Employee numbers that differ only in case are one employee to the IR8S figures.
        std::vector<YtdMonth>& months = ytd_[row.EMPCODE.toUpper()];
        // At most the twelve periods of the year: grown by doubling, the lists of all employees would
        // hold a third more than their rows.
        if (months.empty())
            months.reserve(12);
        const auto at = std::find_if(months.begin(), months.end(),
                                     [&](const YtdMonth& month) { return month.period == periodPlace; });
        if (at == months.end()) {
            months.push_back({static_cast<const Ir8sMonthAmounts&>(row), periodPlace});
            return;
        }
        for (const auto& [name, member] : MonthColumns)
            at->amounts.*member += row.*member;
    });
    if (!ytdRead)
        return Failed(q, error);

    q.setSql(QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, BONUS, BONUSP FROM EMPBONUS WHERE PERIOD >= :PERIOD1 AND "
                            "PERIOD <= :PERIOD2%1 ORDER BY EMPCODE, PERIOD, CYCLE")
                 .arg(listed ? listed->exact : QString()));
    q.bind(QStringLiteral("PERIOD1"), first);
    q.bind(QStringLiteral("PERIOD2"), assessmentYear + QStringLiteral("12"));
    if (listed)
        q.bindAll(listed->exactBinds);
    // The columns by their places in the select list above.
    const bool bonusesRead = q.readEach([&](const db::Row& row) {
        EmployeeBonusRow bonus{row.toString(0), row.toString(1), row.toString(2), RowAmount(row, 3), row.toString(4)};
        bonuses_[bonus.EMPCODE].push_back(std::move(bonus));
        return true;
    });
    return bonusesRead || Failed(q, error);
}

const Ir8sMonthRow* Ir8sSourceRows::Ir8sRow(const QString& empNo, const QString& period) const
{
    const auto it = ir8s_.find({empNo, period});
    return it == ir8s_.end() ? nullptr : &it->second;
}

bool Ir8sSourceRows::HasIr8sJanuary(const QString& empNo) const
{
    return Ir8sRow(empNo, year_ + QStringLiteral("01")) != nullptr;
}

const Ir8sMonthAmounts* Ir8sSourceRows::YtdSums(const QString& empNo, const QString& period) const
{
    const auto place = std::find(periods_.cbegin(), periods_.cend(), period);
    const auto it = ytd_.constFind(empNo.toUpper());
    if (place == periods_.cend() || it == ytd_.constEnd())
        return nullptr;
    const int periodPlace = static_cast<int>(place - periods_.cbegin());
    const auto at =
        std::find_if(it->cbegin(), it->cend(), [&](const YtdMonth& month) { return month.period == periodPlace; });
    return at == it->cend() ? nullptr : &at->amounts;
}

const std::vector<EmployeeBonusRow>& Ir8sSourceRows::Bonuses(const QString& empNo) const
{
    static const std::vector<EmployeeBonusRow> none;
    const auto it = bonuses_.find(empNo);
    return it == bonuses_.end() ? none : *it;
}
