#pragma once
// The user's pay-history lines (the rows of P_HIST1) while a run builds them: found and changed in
// memory on the table's key USERID;EMPCODE;ID;ALW_CODE;DESC01 and written once, in key order, when
// the run ends. An empty line group and a missing one are the same key, as NULL and '' are on the
// table's index.
#include "common/Currency.h"

#include <QString>
#include <array>
#include <map>
#include <memory>
#include <tuple>

namespace db {
class Connection;
}

struct PayHistoryLine {
    QString EMPCODE;
    QString ID;
    QString ALW_CODE;
    QString ALW_DESC;
    QString DESC01;
    std::array<QString, 6> Labels;  // DESC02 to DESC07

    // YTD01 to YTD12 by column number 1 to 12; a column never written stays NULL and reads 0.
    Currency Ytd(int column) const { return ytd_[column - 1]; }
    bool HasYtd(int column) const { return (ytdSet_ >> (column - 1)) & 1u; }
    void SetYtd(int column, Currency value);
    void AddYtd(int column, Currency value) { SetYtd(column, Ytd(column) + value); }
    // YTD0from + ... + YTD0to.
    Currency YtdSum(int from, int to) const;

    // DEC (the landscape total); NULL until set.
    bool HasDec() const { return hasDec_; }
    Currency Dec() const { return dec_; }
    void SetDec(Currency value)
    {
        dec_ = value;
        hasDec_ = true;
    }

    QString Label(int column) const { return Labels[column - 2]; }  // DESC02 to DESC07
    void SetLabel(int column, const QString& text) { Labels[column - 2] = text; }

private:
    std::array<Currency, 12> ytd_{};
    quint16 ytdSet_ = 0;
    Currency dec_;
    bool hasDec_ = false;
};

class PayHistoryLines {
public:
    using LineKey = std::tuple<QString, QString, QString>;  // ID, ALW_CODE, DESC01
    using EmployeeLines = std::map<LineKey, PayHistoryLine>;

    // The line of the whole key, or null.
    PayHistoryLine* Find(const QString& empCode, const QString& id, const QString& code, const QString& group);
    // The first line (in key order) of the employee, row number and code, whatever its group.
    PayHistoryLine* FindFirst(const QString& empCode, const QString& id, const QString& code);
    // A new line with the key's columns set; an existing line of that key is returned as it is.
    PayHistoryLine& Insert(const QString& empCode, const QString& id, const QString& code, const QString& group);

    bool IsEmpty() const { return employees_.empty(); }
    void Clear();

    // Every line in key order; the callback may add lines to the same employee.
    template <class Visit>
    void ForEach(Visit visit)
    {
        for (auto& [empCode, lines] : employees_)
            for (auto& [key, line] : lines)
                visit(line);
    }

    // Inserts every line held for the user, in key order, inside the caller's transaction, and lets
    // them go: a run that is done with some employees writes theirs and goes on. Rows are sent
    // several to a statement; FinishWrite sends the rest. False with the driver's message.
    bool Flush(db::Connection& connection, const QString& userId, QString* error);
    bool FinishWrite(QString* error);
    // Lines written by Flush since the last Clear.
    int Written() const { return written_; }

private:
    class Writer;
    std::shared_ptr<Writer> writer_;
    int written_ = 0;

    EmployeeLines& EmployeeOf(const QString& empCode);
    EmployeeLines* FindEmployee(const QString& empCode);

    std::map<QString, EmployeeLines> employees_;
    // The employee of the last call: a run works on one employee at a time.
    QString lastEmpCode_;
    EmployeeLines* last_ = nullptr;
};
