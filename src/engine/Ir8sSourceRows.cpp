#include "Ir8sSourceRows.h"

#include "platform/db/Query.h"

namespace {

Currency Amount(const db::Query& q, const char* column) { return Currency::fromVariant(q.value(QString::fromLatin1(column))); }

// The amount columns of a month row, by their names in IR8S and YTDEMPL.
const std::pair<const char*, Currency Ir8sMonthRow::*> MonthColumns[] = {
    {"CPFOWWAGE", &Ir8sMonthRow::CPFOWWAGE},     {"OWCPFEMPER", &Ir8sMonthRow::OWCPFEMPER},
    {"OWCPFEMPEE", &Ir8sMonthRow::OWCPFEMPEE},   {"CPFAWWAGE", &Ir8sMonthRow::CPFAWWAGE},
    {"AWCPFEMPER", &Ir8sMonthRow::AWCPFEMPER},   {"AWCPFEMPEE", &Ir8sMonthRow::AWCPFEMPEE},
    {"EMPLOYEECPF", &Ir8sMonthRow::EmployeeCPF}, {"EMPLOYERCPF", &Ir8sMonthRow::EmployerCPF},
    {"ACTUAL_AW_PAID", &Ir8sMonthRow::ACTUAL_AW_PAID},
};

Ir8sMonthRow MonthRowOf(const db::Query& q)
{
    Ir8sMonthRow r;
    r.EMPCODE = q.asString(QStringLiteral("EMPCODE"));
    r.PERIOD = q.asString(QStringLiteral("PERIOD"));
    for (const auto& [name, member] : MonthColumns) {
        const QString column = QString::fromLatin1(name);
        if (q.hasField(column))
            r.*member = Amount(q, name);
    }
    return r;
}

bool Failed(const db::Query& q, QString* error)
{
    if (error)
        *error = q.lastError();
    return false;
}

} // namespace

const Currency* Ir8sMonthRow::Column(const QString& column) const
{
    for (const auto& [name, member] : MonthColumns) {
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return &(this->*member);
    }
    return nullptr;
}

bool Ir8sSourceRows::Load(db::Connection& conn, const QString& incomeYear, const QString& assessmentYear, QString* error)
{
    year_ = incomeYear;
    ir8s_.clear();
    ytd_.clear();
    bonuses_.clear();
    const QString first = incomeYear + QStringLiteral("01");
    const QString last = incomeYear + QStringLiteral("12");

    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM IR8S WHERE PERIOD >= :PERIOD1 AND PERIOD <= :PERIOD2 ORDER BY EMPCODE, PERIOD"));
    q.bind(QStringLiteral("PERIOD1"), first);
    q.bind(QStringLiteral("PERIOD2"), last);
    if (!q.open())
        return Failed(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        Ir8sMonthRow row = MonthRowOf(q);
        ir8s_.emplace(MonthKey{row.EMPCODE, row.PERIOD}, std::move(row));
    }

    q.setSql(QStringLiteral("SELECT EMPCODE, PERIOD, SUM(ACTUAL_AW_PAID) AS ACTUAL_AW_PAID, SUM(CPFOWWAGE) AS CPFOWWAGE, "
                            "SUM(OWCPFEMPEE) AS OWCPFEMPEE, SUM(AWCPFEMPER) AS AWCPFEMPER, SUM(AWCPFEMPEE) AS AWCPFEMPEE, "
                            "SUM(OWCPFEMPER) AS OWCPFEMPER, SUM(CPFAWWAGE) AS CPFAWWAGE, SUM(EMPLOYERCPF) AS EMPLOYERCPF, "
                            "SUM(EMPLOYEECPF) AS EMPLOYEECPF FROM YTDEMPL WHERE PERIOD >= :PERIOD1 AND PERIOD <= :PERIOD2 "
                            "GROUP BY EMPCODE, PERIOD ORDER BY EMPCODE, PERIOD"));
    q.bind(QStringLiteral("PERIOD1"), first);
    q.bind(QStringLiteral("PERIOD2"), last);
    if (!q.open())
        return Failed(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        Ir8sMonthRow row = MonthRowOf(q);
        const MonthKey key{row.EMPCODE.toUpper(), row.PERIOD};
        auto [at, added] = ytd_.emplace(key, row);
        if (!added) {
            // Employee numbers that differ only in case are one employee to the IR8S figures.
            for (const auto& [name, member] : MonthColumns)
                at->second.*member += row.*member;
        }
    }

    q.setSql(QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, BONUS, BONUSP FROM EMPBONUS WHERE PERIOD >= :PERIOD1 AND "
                            "PERIOD <= :PERIOD2 ORDER BY EMPCODE, PERIOD, CYCLE"));
    q.bind(QStringLiteral("PERIOD1"), first);
    q.bind(QStringLiteral("PERIOD2"), assessmentYear + QStringLiteral("12"));
    if (!q.open())
        return Failed(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        EmployeeBonusRow row{q.asString(QStringLiteral("EMPCODE")), q.asString(QStringLiteral("PERIOD")),
                             q.asString(QStringLiteral("CYCLE")), Amount(q, "BONUS"),
                             q.asString(QStringLiteral("BONUSP"))};
        bonuses_[row.EMPCODE].push_back(std::move(row));
    }
    return true;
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

const Ir8sMonthRow* Ir8sSourceRows::YtdSums(const QString& empNo, const QString& period) const
{
    const auto it = ytd_.find({empNo.toUpper(), period});
    return it == ytd_.end() ? nullptr : &it->second;
}

const std::vector<EmployeeBonusRow>& Ir8sSourceRows::Bonuses(const QString& empNo) const
{
    static const std::vector<EmployeeBonusRow> none;
    const auto it = bonuses_.find(empNo);
    return it == bonuses_.end() ? none : *it;
}
