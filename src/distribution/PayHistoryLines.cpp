#include "distribution/PayHistoryLines.h"

#include "platform/db/Connection.h"
#include "platform/db/Db.h"

#include <QSqlError>
#include <QSqlQuery>

void PayHistoryLine::SetYtd(int column, Currency value)
{
    ytd_[column - 1] = value;
    ytdSet_ |= quint16(1u << (column - 1));
}

Currency PayHistoryLine::YtdSum(int from, int to) const
{
    Currency sum;
    for (int column = from; column <= to; ++column)
        sum += ytd_[column - 1];
    return sum;
}

PayHistoryLines::EmployeeLines* PayHistoryLines::FindEmployee(const QString& empCode)
{
    if (last_ && empCode == lastEmpCode_)
        return last_;
    const auto it = employees_.find(empCode);
    if (it == employees_.end())
        return nullptr;
    lastEmpCode_ = empCode;
    last_ = &it->second;
    return last_;
}

PayHistoryLines::EmployeeLines& PayHistoryLines::EmployeeOf(const QString& empCode)
{
    if (EmployeeLines* lines = FindEmployee(empCode))
        return *lines;
    lastEmpCode_ = empCode;
    last_ = &employees_[empCode];
    return *last_;
}

PayHistoryLine* PayHistoryLines::Find(const QString& empCode, const QString& id, const QString& code,
                                      const QString& group)
{
    EmployeeLines* lines = FindEmployee(empCode);
    if (!lines)
        return nullptr;
    const auto it = lines->find(LineKey(id, code, group));
    return it == lines->end() ? nullptr : &it->second;
}

PayHistoryLine* PayHistoryLines::FindFirst(const QString& empCode, const QString& id, const QString& code)
{
    EmployeeLines* lines = FindEmployee(empCode);
    if (!lines)
        return nullptr;
    // The empty group sorts first, so the first line at or after it is the one the index meets first.
    const auto it = lines->lower_bound(LineKey(id, code, QString()));
    if (it == lines->end() || std::get<0>(it->first) != id || std::get<1>(it->first) != code)
        return nullptr;
    return &it->second;
}

PayHistoryLine& PayHistoryLines::Insert(const QString& empCode, const QString& id, const QString& code,
                                        const QString& group)
{
    EmployeeLines& lines = EmployeeOf(empCode);
    auto [it, added] = lines.try_emplace(LineKey(id, code, group));
    if (added) {
        it->second.EMPCODE = empCode;
        it->second.ID = id;
        it->second.ALW_CODE = code;
        it->second.DESC01 = group;
    }
    return it->second;
}

int PayHistoryLines::Count() const
{
    int count = 0;
    for (const auto& [empCode, lines] : employees_)
        count += static_cast<int>(lines.size());
    return count;
}

void PayHistoryLines::Clear()
{
    employees_.clear();
    lastEmpCode_.clear();
    last_ = nullptr;
}

bool PayHistoryLines::Write(db::Connection& connection, const QString& userId, QString* error) const
{
    QStringList columns = {QStringLiteral("USERID"), QStringLiteral("EMPCODE"), QStringLiteral("ID"),
                           QStringLiteral("ALW_CODE"), QStringLiteral("ALW_DESC"), QStringLiteral("DESC01")};
    for (int column = 2; column <= 7; ++column)
        columns << QStringLiteral("DESC%1").arg(column, 2, 10, QLatin1Char('0'));
    for (int column = 1; column <= 12; ++column)
        columns << QStringLiteral("YTD%1").arg(column, 2, 10, QLatin1Char('0'));
    columns << QStringLiteral("DEC");
    QStringList quoted;
    QStringList marks;
    for (const QString& c : columns) {
        quoted << '"' + c + '"';
        marks << QStringLiteral("?");
    }
    const auto fail = [&](const QSqlQuery& query) {
        const QString refusal = connection.takeRefusal();
        if (error)
            *error = refusal.isEmpty() ? query.lastError().text() : refusal;
        connection.setLastError(refusal.isEmpty() ? query.lastError().text() : refusal);
        return false;
    };
    // Thousands of rows per run: one statement prepared once, as the payroll's own writers do.
    QSqlQuery insert(connection.database());
    connection.setStatementPasswords(nullptr);
    if (!insert.prepare(QStringLiteral("INSERT INTO P_HIST1 (%1) VALUES (%2)")
                            .arg(quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
        return fail(insert);
    const QVariant user = db::toSqlValue(userId);
    for (const auto& [empCode, lines] : employees_) {
        for (const auto& [key, line] : lines) {
            int i = 0;
            insert.bindValue(i++, user);
            insert.bindValue(i++, db::toSqlValue(line.EMPCODE));
            insert.bindValue(i++, db::toSqlValue(line.ID));
            insert.bindValue(i++, db::toSqlValue(line.ALW_CODE));
            insert.bindValue(i++, db::toSqlValue(line.ALW_DESC));
            insert.bindValue(i++, db::toSqlValue(line.DESC01));
            for (const QString& label : line.Labels)
                insert.bindValue(i++, db::toSqlValue(label));
            for (int column = 1; column <= 12; ++column)
                insert.bindValue(i++, line.HasYtd(column) ? line.Ytd(column).toVariant() : QVariant());
            insert.bindValue(i++, line.HasDec() ? line.Dec().toVariant() : QVariant());
            if (!insert.exec())
                return fail(insert);
        }
    }
    return true;
}
