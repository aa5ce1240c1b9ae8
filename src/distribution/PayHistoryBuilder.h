#pragma once
// The pay-history line builder: for one employee of the data module's employee query it turns the
// pay rows of the run's periods into lines of month amounts in the user's P_HIST1 rows, in the
// portrait layout (two rows of six months) or the landscape one (one row of twelve). The data
// module owns it, sets the range and slot periods, and calls BuildEmployeePayHistory per employee.
#include "common/Currency.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <optional>

namespace db {
class Query;
}
namespace shell {
class WorkingContext;
}
struct PayHistoryLine;
struct PayHistoryOptions;
class TDM_Report;

// The caption behind the report's "Query : " label; the employee range is named only while a
// dialog exists (`dialog` set) and shows its range.
QString BuildSelectionCaption(const shell::WorkingContext& context, const PayHistoryOptions* dialog);

// The ordinary wage of a month capped at the monthly ceiling of the year of `capPeriod`: 5,000.00
// before 2016, 6,000.00 from then on; amounts below the ceiling (and negative ones) pass unchanged.
Currency CapOrdinaryWage(Currency amount, const QString& capPeriod);

// The cycle condition on YTDEMPL of the CPF wages per period, from the first four letters of the
// dialog's cycle selection (a missing letter compares with an empty text).
QString CpfCycleClause(const QString& cycleSelection);

// The label of a portrait column 2 to 6: "FEB" to "JUN" on the first half's row, "AUG" to "DEC" on the
// second's. The labels name column positions, not the periods in them.
QString PortraitMonthLabel(bool secondHalf, int column);

class TPayHistoryBuilder {
public:
    explicit TPayHistoryBuilder(TDM_Report& module);

    // ResetMonthSlots, then BuildPayHistoryLines. False when a statement failed (LastError).
    bool BuildEmployeePayHistory();
    // Every line of the employee on the current row of the module's QueryEmp.
    bool BuildPayHistoryLines();
    void ResetMonthSlots();

    // Adds the column of the dataset's current row to the slot of the row's PERIOD: "CPFOWWAGE" is
    // capped (and sets CapPeriod), "CPFOWWAGE_1" reads CPFOWWAGE uncapped; a period after the last
    // slot period goes to slot 12, one before the first is dropped.
    void AddPayColumnToSlots(const QString& column, const db::Query& dataset);
    // The same for a pay-detail row, without the later-period rule.
    void AddFieldToSlots(const db::Query& dataset, const QString& column);

    // Adds the slots to the current line of the source row's EMPCODE and PERIOD.
    void WritePayRowLine(const db::Query& source);
    // The same for the employee of QueryEmp, for amounts that may lie after the slot periods.
    void WriteEmployeeLine(const db::Query& source);
    // Adds each leave row's DAY to the slot of its date's month.
    void AddLeaveDaysToSlots(db::Query& leave);
    // Writes slots gathered over the whole range: row "2" of a portrait line only for a range of
    // six months' difference or more.
    void WriteRangeLine();
    // The "~ZZ1" head-count line of the employee of QueryEmp: one for each month with figures.
    bool AddHeadCountLines();
    // DEPARTMENT or COSTCENTE of the pay record of an employee's period (cycle "E" first, else its
    // first record); "NONE" when it is empty or there is none. Empty on a failed statement.
    std::optional<QString> GetPayRecordText(const QString& column, const QString& empCode, const QString& period);
    // The department of the employee's career row in force at the end of the period's pay month.
    std::optional<QString> GetDepartmentAtPeriodEnd(const QString& empCode, const QString& period);

    QString BuildSelectionCaption() const;
    QString GetReportUserId() const;

    // Builder state, shared with the data module.
    std::array<Currency, 12> MonthSlots{};
    QString LineCode;
    QString LineText;
    QString LineGroup;
    // Changed by every capped addition; kept from one employee to the next.
    QString CapPeriod;
    QString LastLeavePeriod;
    bool PayRowFound = false;

    QString LastError() const { return error_; }

    struct FixedLine {
        QString code;
        QString text;
        QString column;
    };

private:
    // One fixed line from a column of the current pay row.
    bool AddPayRowLine(const QString& empCode, const FixedLine& fixed);
    // WritePayRowLine for the employee and period of a source row; the second form takes the
    // period's slot (-1 for none) and portrait half.
    void WriteLine(const QString& empCode, const QString& period);
    void WriteLine(const QString& empCode, const QString& period, int slot, const QString& half);
    bool AllSlotsZero() const;
    // 0-based slot whose period equals `period`, or -1.
    int SlotOf(const QString& period) const;
    void AddToSlot(const QString& period, Currency value, bool laterToLast);
    // The half of a portrait line: "2" after the sixth slot period.
    QString HalfOf(const QString& period) const;
    // Adds slot `slot` to its portrait column of the line and writes that column's label.
    static void AddToPortraitColumn(PayHistoryLine& line, int slot, Currency amount);
    static void CompletePortraitRow(PayHistoryLine& line);

    int Column(const db::Query& dataset, const QString& field);
    Currency Amount(const db::Query& dataset, const QString& field);
    QString Text(const db::Query& dataset, const QString& field);

    // The lines of the current pay row from its detail tables, its YTDEMPL row, leave and ISP; the
    // per-period CPF wages and the bonus rows of the employee. False when a statement failed.
    bool AddAllowanceLines();
    bool AddYtdEmplLines(int ytdRow);
    bool AddLeaveLines();
    bool AnySlot(int from, int to) const;
    bool AddIspLine();
    bool AddDetailLines();
    bool AddNoPayDayLines();
    bool AddNoPayHourLines();
    bool AddAbsenceLines();
    bool AddOvertimeLines();
    bool AddShiftLines();
    bool AddRestDayLines();
    bool AddPeriodCpfWageLines();
    bool AddPeriodCpfWageRows(const QString& empNo);
    bool AddBonusLines();
    bool SetPayRowGroup();
    // LineGroup of the grouped report kinds for an employee's period.
    bool SetLineGroup(const QString& empCode, const QString& period);
    bool SubtractExtraAllowances();
    void WriteComparisonLine(const QString& empCode, const QString& period);
    void SetPeriodRowGroup(const db::Query& row);

    // One line per detail row, numbered by the row's place among the pay row's rows.
    bool AddNumberedLines(db::Query& table, const QString& marker, const QString& typeColumn,
                          const QString& quantityColumn);
    bool AddEmployeeBonusLines(db::Query& source, const QString& year, const QString& code, const QString& text,
                               const QString& column);
    // False when the pay row has no rows in the sparse table (the module's read of its keys).
    bool PayRowMayHave(const db::Query& table);
    // Binds the current pay row's key and opens the table.
    bool OpenForPayRow(db::Query& table);
    bool LoadAllowanceCodes();
    bool Fail(const db::Query& query);

    TDM_Report& module_;
    QString error_;
    // The current pay row's PERIOD, its slot, the slot its amounts go to and its portrait half.
    QString payPeriod_;
    int paySlot_ = -1;
    int payAddSlot_ = -1;
    QString payHalf_;
    // Field positions per dataset, checked against the name before each use.
    QHash<std::pair<const db::Query*, QString>, int> columns_;
    // The QueryYTDEMPL rows whose lines the employee already has.
    QSet<int> usedYtdRows_;
    struct AllowanceCode {
        QString desc;
        bool nonPayroll = false;
    };
    // ALLOWNCE of the income year, read once per run.
    QHash<QString, AllowanceCode> allowances_;
    bool allowancesLoaded_ = false;
};
