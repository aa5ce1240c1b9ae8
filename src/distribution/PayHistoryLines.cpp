/*
 * Holds pay-history lines in memory, grouped by employee and sorted by row key, then inserts them
 * into P_HIST1 in batches. Lookups and inserts go through a one-employee cache, so repeated calls
 * for the same employee skip the outer map search. Flush moves the held lines into a writer that
 * outlives the call, which lets full batches span several flushes. FinishWrite must follow the
 * last Flush, because rows short of a full batch wait in the writer until then.
 */
#include "distribution/PayHistoryLines.h"

#include "platform/db/Connection.h"
#include "platform/db/Db.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

// The column runs from 1 to 12 and is not checked. Each write also sets the column's bit, so
// column 3 sets bit 2 (value 4) and a written zero stays distinct from a column never written.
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
    // The cached pointer survives later inserts because std::map never moves its elements; it has
    // to be reset wherever employees_ is cleared.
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
    // The lookup above has missed, so the subscript creates an empty set of lines for the
    // employee.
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
    // With no line for this row number and code, lower_bound lands on the next greater key or the
    // end, hence the comparison of both parts.
    if (it == lines->end() || std::get<0>(it->first) != id || std::get<1>(it->first) != code)
        return nullptr;
    return &it->second;
}

PayHistoryLine& PayHistoryLines::Insert(const QString& empCode, const QString& id, const QString& code,
                                        const QString& group)
{
    EmployeeLines& lines = EmployeeOf(empCode);
    // try_emplace leaves an existing line untouched, so its amounts and labels survive a repeated
    // Insert.
    auto [it, added] = lines.try_emplace(LineKey(id, code, group));
    if (added) {
        it->second.EMPCODE = empCode;
        it->second.ID = id;
        it->second.ALW_CODE = code;
        it->second.DESC01 = group;
    }
    return it->second;
}

void PayHistoryLines::Clear()
{
    // Dropping the writer also discards rows still queued in it.
    writer_.reset();
    written_ = 0;
    employees_.clear();
    lastEmpCode_.clear();
    last_ = nullptr;
}

// Rows are sent RowsPerStatement to one statement prepared once; the rows left over go through a
// statement of their own when the writing ends.
class PayHistoryLines::Writer {
public:
    static constexpr int RowsPerStatement = 32;

    Writer(db::Connection& connection, const QString& userId)
        : connection_(connection), user_(db::toSqlValue(userId)), batch_(connection.database())
    {
        // The column order must match the binding order in send: 6 key and text columns, 6 labels,
        // 12 amounts and the total, 25 placeholders a row.
        QStringList columns = {QStringLiteral("USERID"), QStringLiteral("EMPCODE"), QStringLiteral("ID"),
                               QStringLiteral("ALW_CODE"), QStringLiteral("ALW_DESC"), QStringLiteral("DESC01")};
        for (int column = 2; column <= 7; ++column)
            columns << QStringLiteral("DESC%1").arg(column, 2, 10, QLatin1Char('0'));
        for (int column = 1; column <= 12; ++column)
            columns << QStringLiteral("YTD%1").arg(column, 2, 10, QLatin1Char('0'));
        columns << QStringLiteral("DEC");
        QStringList quoted;
        // DEC is a reserved word in SQL, so the names are quoted.
        for (const QString& c : columns)
            quoted << '"' + c + '"';
        row_ = '(' + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + ')';
        insertInto_ = QStringLiteral("INSERT INTO P_HIST1 (%1) VALUES ").arg(quoted.join(QLatin1Char(',')));
        pending_.reserve(RowsPerStatement);
    }

    bool Add(PayHistoryLine&& line, QString* error)
    {
        // Success may mean only that the row is queued. Of 70 lines, the 32nd and the 64th each
        // trigger a statement and 6 are left for Finish.
        pending_.push_back(std::move(line));
        if (static_cast<int>(pending_.size()) < RowsPerStatement)
            return true;
        if (!batchPrepared_) {
            if (!prepare(batch_, RowsPerStatement))
                return fail(batch_, error);
            batchPrepared_ = true;
        }
        return send(batch_) || fail(batch_, error);
    }

    bool Finish(QString* error)
    {
        if (pending_.empty())
            return true;
        QSqlQuery rest(connection_.database());
        return (prepare(rest, static_cast<int>(pending_.size())) && send(rest)) || fail(rest, error);
    }

private:
    bool prepare(QSqlQuery& query, int rows)
    {
        connection_.setStatementPasswords(nullptr);
        return query.prepare(connection_.engineStatement(insertInto_ + QStringList(rows, row_).join(QLatin1Char(','))));
    }

    bool send(QSqlQuery& query)
    {
        // The position runs on across rows: the first takes 0 to 24, the second starts at 25.
        int i = 0;
        for (const PayHistoryLine& line : pending_) {
            query.bindValue(i++, user_);
            query.bindValue(i++, db::toSqlValue(line.EMPCODE));
            query.bindValue(i++, db::toSqlValue(line.ID));
            query.bindValue(i++, db::toSqlValue(line.ALW_CODE));
            query.bindValue(i++, db::toSqlValue(line.ALW_DESC));
            query.bindValue(i++, db::toSqlValue(line.DESC01));
            for (const QString& label : line.Labels)
                query.bindValue(i++, db::toSqlValue(label));
            for (int column = 1; column <= 12; ++column)
                query.bindValue(i++, line.HasYtd(column) ? line.Ytd(column).toVariant() : QVariant());
            query.bindValue(i++, line.HasDec() ? line.Dec().toVariant() : QVariant());
        }
        // The query holds its own copies of the bound values, so the queue can be emptied before
        // exec; rows of a failed statement are not kept for another try.
        pending_.clear();
        return query.exec();
    }

    bool fail(const QSqlQuery& query, QString* error)
    {
        // A refusal recorded by the connection takes precedence over the driver's error text.
        const QString refusal = connection_.takeRefusal();
        const QString message = refusal.isEmpty() ? query.lastError().text() : refusal;
        if (error)
            *error = message;
        connection_.setLastError(message);
        return false;
    }

    db::Connection& connection_;
    const QVariant user_;
    QString row_;
    QString insertInto_;
    QSqlQuery batch_;
    bool batchPrepared_ = false;
    std::vector<PayHistoryLine> pending_;
};

bool PayHistoryLines::Flush(db::Connection& connection, const QString& userId, QString* error)
{
    // The connection and user of the first Flush stay in force until FinishWrite or Clear, so that
    // connection must live as long.
    if (!writer_)
        writer_ = std::make_shared<Writer>(connection, userId);
    for (auto& [empCode, lines] : employees_) {
        for (auto& [key, line] : lines) {
            if (!writer_->Add(std::move(line), error))
                return false;
            ++written_;
        }
    }
    // Line pointers obtained earlier from Find, FindFirst or Insert are invalid from here on.
    employees_.clear();
    lastEmpCode_.clear();
    last_ = nullptr;
    return true;
}

bool PayHistoryLines::FinishWrite(QString* error)
{
    // Without a preceding Flush there is nothing to send and the result is true. The writer is
    // released even after a failure, so the next Flush starts a new one.
    const bool finished = !writer_ || writer_->Finish(error);
    writer_.reset();
    return finished;
}
