#pragma once
// The user's IR8AR rows of a generation run, built in memory per employee and written once at the end
// of the run, so a run that stops leaves the table as it was. The record operations that the run's
// steps use act on this set; what a later step reads is what an earlier step left in it.
#include "common/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

namespace db {
class Connection;
}

// One IR8AR row: TYPE "C" the income-year record, "L" the supplementary record. A new row has every
// amount at 0 and BATCH_IND "O".
struct Ir8aRecord {
    QString USERID;
    QString EMPCODE;
    QString TYPE;
    QString BATCH_IND = QStringLiteral("O");
    int REVISION = 0;
    Currency BONUS, GROSSWAGE, ENTERAMT, TRANSAMT, OTHERAMT, FUNDAMT;
    QString ISSINDA, ISCDAC, ISMOSQ, ISEUCF, ISCOMC;
    Currency NSPAMT, GRATUITYAMT, RETIREAMT, PENSIONAMT, COMMISSIONAMT, TOTAL, VALUEINKIND;
    QString PAIDCPF;
    Currency DIRECTORFEE, VARIANCE, CPFEE, FOOD, PAYMENT_IN_LIEU, LEAVEPAY, VOLEMPEE, VOLEMPER, PROFIT, MOSQ;
    Currency GRATUITY1, GRATUITY2, GRATUITY3, GRATUITY4, GRATUITY5, OTHER_FUND, PROFIT_BEFORE_2003,
        PROFIT_AFTER_2003, LIPD;

    // The amount column of that name (case-insensitive), or null for a name that is not one.
    Currency* Amount(const QString& column);
    const Currency* Amount(const QString& column) const;
    // The 32 amount columns in the table's order.
    static const QStringList& AmountColumns();
    // The 43 columns in the order the generation module declares them.
    static const QStringList& Columns();
};

class Ir8aRecordSet {
public:
    explicit Ir8aRecordSet(QString userId = {});

    const QString& UserId() const { return userId_; }
    // The user's row of the employee and type, or null.
    Ir8aRecord* Find(const QString& empNo, const QString& type);
    const Ir8aRecord* Find(const QString& empNo, const QString& type) const;
    // The row, appended with EMPCODE, USERID and TYPE when missing.
    Ir8aRecord& FindOrAppend(const QString& empNo, const QString& type);
    void Remove(const QString& empNo, const QString& type);
    void Clear() { rows_.clear(); }
    int Count() const { return static_cast<int>(rows_.size()); }
    // The rows in index order (EMPCODE, TYPE).
    std::vector<Ir8aRecord*> Rows();
    std::vector<const Ir8aRecord*> Rows() const;

    // BONUS += bonus and CPFEE += cpf on the employee's row of the type (appended when missing).
    void AddBonusAndCpf(const QString& empNo, const QString& type, Currency bonus, Currency cpf);
    // The named column += amount and TOTAL += amount. False for a name that is no amount column.
    [[nodiscard]] bool AddToIR8ARColumn(const QString& column, const QString& empNo, const QString& type,
                                        Currency amount);

    // Replaces the user's IR8AR rows by this set. Columns the table lacks (REVISION before the
    // schema upgrade) are left out. Runs inside the caller's transaction when one is open.
    bool Write(db::Connection& conn, QString* error) const;

private:
    QString userId_;
    std::map<std::pair<QString, QString>, Ir8aRecord> rows_;
};

// Whole dollars cut toward zero when `roundDown` is set (12.99 gives 12, -12.99 gives -12); otherwise
// the amount unchanged.
Currency RoundAmount(Currency amount, bool roundDown);
// Community-fund amounts: rounded up to the next whole dollar (2.40 gives 3, -2.40 gives -2) unless
// `noRoundFund` is set.
Currency RoundFundAmount(Currency amount, bool noRoundFund);

// What the pro-rating of the year's fixed allowance reads: the year's IR8APARA row (ALLW, METHOD,
// GROUPID) and the employee in hand.
struct FixedAllowanceInput {
    Currency ALLW;
    QString METHOD;    // "H" monthly, "O" daily, anything else: no allowance
    QString GROUPID;   // "N": only employees of SOCSO_CLASS "0" get it
    QString SOCSO_CLASS;
    QDate HIRED_DATE;
    QDate TERMINATION_DATE;
    int year = 0;
    int daysInYear = 365;
    bool formE = false;  // Form E: allowances are not pro-rated, none is given
};
Currency GetProRatedAllowance(const FixedAllowanceInput& input);
// Daily method: ALLW for the inclusive number of days employed in the year (hire 2 July 2022 to
// 31 December is 183 days), rounded to cents, never above ALLW.
Currency DailyProRatedAllowance(Currency allw, const QDate& hired, const QDate& terminated, int year, int daysInYear);
// Monthly method: ALLW / 12 per full month, plus the termination day and the hire month's remaining
// days as dollars, each at most a month's share. A hire on 1 January counts as employed all year; an
// empty termination date means no termination month. Not capped.
Currency MonthlyProRatedAllowance(Currency allw, const QDate& hired, const QDate& terminated, int year);
