#pragma once
// Where one pay item of an employee goes on the tax record: the line totals of the integer tax
// codes (overtime, shift, rest day), and the effects of one allowance or deduction item on the
// employee's IR8AR row and Appendix 8A main row. Decisions only; the caller looks up the setup
// rows, applies the effects to the records and writes them.
#include "common/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The line totals kept while one employee is mapped; 6 and 61 share one total.
enum class LineTotal { Line1, Line2, Line3, Line4, Line5, Line6And61, Line62, Line63, Line7, Line8, Line98, Line10 };

// The total an integer tax code adds to: 1 to 5, 7, 8, 62, 63 and 98 their own, 6 and 61 the
// shared one; nothing for any other code (10 included).
std::optional<LineTotal> IntegerTaxLineTotal(int code);

class TaxLineTotals {
public:
    // The integer rule; false when the code adds nothing.
    bool AddToTaxLine(int code, Currency amount);
    void Add(LineTotal line, Currency amount);
    Currency Total(LineTotal line) const;
    void Clear() { totals_.fill(Currency()); }

private:
    std::array<Currency, 12> totals_{};
};

enum class AllowanceAction {
    LineTotal,           // add to `total`
    RecordColumn,        // add to the IR8AR column `column`
    Gratuity,            // GratuityTarget
    FundPaidByEmployer,  // the overseas employer contribution of the employee
    InvalidLine8,        // reported, nothing added
    Benefit,             // the benefit rule
    Nothing,
};

struct AllowanceDispatch {
    AllowanceAction action = AllowanceAction::Nothing;
    LineTotal total = LineTotal::Line1;
    QString column;
};

// The dispatch of an allowance item on the text of its tax line ("6" is the other-allowance line
// here, not the transport line it is for overtime).
AllowanceDispatch DispatchAllowanceLine(const QString& line);

struct GratuityTarget {
    QString column;                // GRATUITY1..5; empty for other lines beginning with 7
    bool addsToGratuityAmount = false;
    bool marksRetrenchment = false;  // RETRENCH_APPROVED := "N" where it is empty
};

GratuityTarget GratuityRule(const QString& line);

enum class ColumnOp { Add, Set };

struct ColumnChange {
    QString column;
    ColumnOp op = ColumnOp::Add;
    Currency amount;

    friend bool operator==(const ColumnChange&, const ColumnChange&) = default;
};

struct BenefitSetup {
    QString batch;                   // FBatch
    bool homeLeaveColumnsExist = false;  // IR8APARA.IS_OVERWRITE_HLP and IRDX8A.HOME_LEAVE_PASSAGE
    bool overwriteHomeLeave = false;     // IS_OVERWRITE_HLP of the year
};

// The write into the Appendix 8A main row for a benefit item whose column (BFIELD) is given; no
// change when the home-leave columns are missing or the column is empty.
std::optional<ColumnChange> BenefitRule(const QString& benefitField, Currency amount, const BenefitSetup& setup);

// A community-fund amount rounded up to the next whole dollar, unless the run keeps funds as they are.
Currency RoundFundUp(Currency amount, bool noRoundFund);

// ISCDAC, ISEUCF, ISSINDA, ISMOSQ or ISCOMC for the fund's pay code; empty for other codes.
QString CommunityFundFlagColumn(const QString& payCode);

struct AllowanceItem {
    QString code;          // ALLOW_CODE
    QString taxLine;       // ALLOWNCE.IS_TAX as text
    QString benefitField;  // BFIELD
    Currency amount;
    bool medicalBenefit = false;  // IsMedicalBenefitCode
};

struct MosqFund {
    Currency code1Amount;  // CODE1_AMT, to MOSQ
    Currency code2Amount;  // CODE2_AMT, to FUNDAMT
};

struct AllowanceContext {
    QString empNo;
    QString nsp1;
    QString nsp2;
    bool noRoundFund = false;
    std::optional<MosqFund> mosqFund;  // the employee's CONTR_FUND row of the year, when found
    BenefitSetup benefit;
};

// What one allowance or deduction item (with a setup row) does, in the order the mapping applies it.
struct AllowanceEffects {
    QStringList messages;
    bool cancelEdit = false;  // a setup problem: the employee's record changes are not to be kept
    // A line-21 item, which does nothing else; the caller adds it to the employee's supplementary
    // bonus, so two such items both count.
    std::optional<Currency> supplementaryBonus;
    bool nspItem = false;
    std::optional<LineTotal> lineTotal;  // add the item's amount to this total
    Currency fundPaidByEmployer;         // add to the employee's overseas employer contribution
    QList<ColumnChange> record;          // the employee's IR8AR row, in order
    QStringList recordFlags;             // IR8AR flag columns set to "X"
    // The Appendix 8A main row, opened (or appended) when this is not empty or markRetrenchment is set.
    QList<ColumnChange> appendix;
    bool markRetrenchment = false;
    bool logItem = false;  // handed to the negative-item log
};

AllowanceEffects MapAllowanceItem(const AllowanceItem& item, const AllowanceContext& context);
