#include "distribution/PayHistoryLines.h"

#include "platform/db/Connection.h"
#include "platform/db/Db.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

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
    for (const QString& c : columns)
        quoted << '"' + c + '"';
    const QString row = '(' + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + ')';
    const QString insertInto = QStringLiteral("INSERT INTO P_HIST1 (%1) VALUES ").arg(quoted.join(QLatin1Char(',')));

    const auto fail = [&](const QSqlQuery& query) {
        const QString refusal = connection.takeRefusal();
        const QString message = refusal.isEmpty() ? query.lastError().text() : refusal;
        if (error)
            *error = message;
        connection.setLastError(message);
        return false;
    };
    // Tens of thousands of rows per run: a statement of several rows, prepared once, and one for the
    // rows left over.
    constexpr int RowsPerStatement = 32;
    const auto prepare = [&](QSqlQuery& query, int rows) {
        connection.setStatementPasswords(nullptr);
        return query.prepare(insertInto + QStringList(rows, row).join(QLatin1Char(',')));
    };
    QSqlQuery batch(connection.database());
    if (!prepare(batch, RowsPerStatement))
        return fail(batch);

    const QVariant user = db::toSqlValue(userId);
    std::vector<const PayHistoryLine*> pending;
    pending.reserve(RowsPerStatement);
    const auto flush = [&](QSqlQuery& query) {
        int i = 0;
        for (const PayHistoryLine* line : pending) {
            query.bindValue(i++, user);
            query.bindValue(i++, db::toSqlValue(line->EMPCODE));
            query.bindValue(i++, db::toSqlValue(line->ID));
            query.bindValue(i++, db::toSqlValue(line->ALW_CODE));
            query.bindValue(i++, db::toSqlValue(line->ALW_DESC));
            query.bindValue(i++, db::toSqlValue(line->DESC01));
            for (const QString& label : line->Labels)
                query.bindValue(i++, db::toSqlValue(label));
            for (int column = 1; column <= 12; ++column)
                query.bindValue(i++, line->HasYtd(column) ? line->Ytd(column).toVariant() : QVariant());
            query.bindValue(i++, line->HasDec() ? line->Dec().toVariant() : QVariant());
        }
        pending.clear();
        return query.exec();
    };
    for (const auto& [empCode, lines] : employees_) {
        for (const auto& [key, line] : lines) {
            pending.push_back(&line);
            if (static_cast<int>(pending.size()) == RowsPerStatement && !flush(batch))
                return fail(batch);
        }
    }
    if (!pending.empty()) {
        QSqlQuery rest(connection.database());
        if (!prepare(rest, static_cast<int>(pending.size())) || !flush(rest))
            return fail(rest);
    }
    return true;
}
