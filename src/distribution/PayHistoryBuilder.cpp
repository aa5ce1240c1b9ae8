/*
 * Turns one employee's pay rows and their detail rows into report lines in TableP_Hist1, found
 * again by employee, half, code and group. Apart from the head count, a line is built in one
 * pattern: the month slots are reset, LineCode and LineText are set, amounts are added to the
 * slots, and a write method finds or inserts the line and adds them. The helpers read the module's
 * datasets at their current row, so the pay row must stay in place while its lines are built. A
 * failed query leaves its text in error_ and ends the build with false.
 */
#include "distribution/PayHistoryBuilder.h"

#include "common/DateFunctions.h"
#include "distribution/DM_Report.h"
#include "distribution/PayHistoryLines.h"
#include "distribution/PayHistoryOptions.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <tuple>

namespace {

// The first month of each half has no entry here, so index 0 belongs to column 2.
const char* const FirstHalfLabels[] = {"FEB", "MAR", "APR", "MAY", "JUN"};
const char* const SecondHalfLabels[] = {"AUG", "SEP", "OCT", "NOV", "DEC"};

// The fixed lines of a pay row: code, text and column, in the order they are built.
const TPayHistoryBuilder::FixedLine BeforeAllowances[] = {
    {QStringLiteral(" 1"), QStringLiteral("Basic Salary"), QStringLiteral("BASIC")},
    {QStringLiteral(" 2"), QStringLiteral("Total No Pay Leave"), QStringLiteral("TOTAL_NPL")},
    {QStringLiteral(" 4"), QStringLiteral("Total OT"), QStringLiteral("OTAMT")},
    {QStringLiteral(" 5"), QStringLiteral("Tot. Shift Prem."), QStringLiteral("SHIFTAMT")},
    {QStringLiteral(" 6"), QStringLiteral("Total RestDay"), QStringLiteral("RESTAMT")},
};
// A code is part of the key under which a line is found again, so two entries with the same code
// would add into one line. AddPayRowLine also picks out the nett line by its code "zzz".
const TPayHistoryBuilder::FixedLine AfterAllowances[] = {
    {QStringLiteral("z00"), QStringLiteral("Gross Wages"), QStringLiteral("GROSS_WAGE")},
    {QStringLiteral("z01"), QStringLiteral("CPF Wages"), QStringLiteral("CPF_WAGE")},
    {QStringLiteral("z02"), QStringLiteral("Employee CPF"), QStringLiteral("CPFEMPEE")},
    {QStringLiteral("z03"), QStringLiteral("Vol Employee CPF"), QStringLiteral("VOLCPFEE")},
    {QStringLiteral("zzz"), QStringLiteral("Nett Pay"), QStringLiteral("NETT_WAGE")},
    {QStringLiteral("zzz1"), QStringLiteral("Employer CPF"), QStringLiteral("CPFEMPER")},
    {QStringLiteral("zzz2"), QStringLiteral("VOL Employer CPF"), QStringLiteral("VOLCPFER")},
    {QStringLiteral("zzz4"), QStringLiteral("Total CPF"), QStringLiteral("TOTAL_CPF")},
};
// Kept apart from AfterAllowances because the YTDEMPL lines are built between the two groups.
const TPayHistoryBuilder::FixedLine LevyLines[] = {
    {QStringLiteral("zzz21"), QStringLiteral("FWL"), QStringLiteral("FWL")},
    {QStringLiteral("zzz22"), QStringLiteral("SDF"), QStringLiteral("SDF")},
};

} // namespace

// `column` must be 2 to 6, since column - 2 indexes five labels. Column 2 of the second half gives
// AUG and column 6 gives DEC.
QString PortraitMonthLabel(bool secondHalf, int column)
{
    return QString::fromLatin1(secondHalf ? SecondHalfLabels[column - 2] : FirstHalfLabels[column - 2]);
}

// A null `dialog` drops the whole " plus (...)" part. With a dialog whose employee range is not
// shown, the brackets stay and are empty: " plus ()".
QString BuildSelectionCaption(const shell::WorkingContext& context, const PayHistoryOptions* dialog)
{
    QString range;
    if (dialog) {
        range = QStringLiteral(" plus (");
        if (dialog->EmployeeRangeShown)
            range += QStringLiteral("Emp :") + dialog->FromEmployee + QStringLiteral(" To Emp :") + dialog->ToEmployee +
                     QLatin1Char(' ');
        range += QLatin1Char(')');
    }
    QString caption = context.QueryDescription.isEmpty()
                          ? context.QueryName + QLatin1Char(' ') + range
                          : context.QueryName + QStringLiteral(" ( ") + context.QueryDescription +
                                QStringLiteral(" ) ") + range;
    if (context.HideWageRight == QLatin1String("T") || context.HideWageRight == QLatin1String("Q"))
        caption += QStringLiteral(" (Exclude Hide Wage Employee)");
    return caption;
}

// Limits the amount to a ceiling chosen by the year in the period's first four characters. 5500
// becomes 5000 for 201512 but stays 5500 for 201601, where the ceiling is 6000.
Currency CapOrdinaryWage(Currency amount, const QString& capPeriod)
{
    // Comparing as text gives the order of the years as long as the period starts with four
    // digits.
    const Currency ceiling = Currency::fromWhole(capPeriod.left(4) < QLatin1String("2016") ? 5000 : 6000);
    return amount >= ceiling ? ceiling : amount;
}

TPayHistoryBuilder::TPayHistoryBuilder(TDM_Report& module) : module_(module) {}

// False means that a query failed. An employee without a matching pay row still gives true, with
// PayRowFound left false.
bool TPayHistoryBuilder::BuildEmployeePayHistory()
{
    ResetMonthSlots();
    return BuildPayHistoryLines();
}

// Run before a line is filled; amounts left in the slots would be added to the next line as well.
void TPayHistoryBuilder::ResetMonthSlots() { MonthSlots.fill(Currency()); }

bool TPayHistoryBuilder::BuildPayHistoryLines()
{
    // State of the previous employee is dropped here. The column positions and the allowance codes
    // are kept, as they do not depend on the employee.
    error_.clear();
    PayRowFound = false;
    LineGroup.clear();
    LastLeavePeriod.clear();
    usedYtdRows_.clear();
    const shell::WorkingContext& context = module_.Context();
    const PayHistoryOptions& dialog = module_.Dialog();
    db::Query& pay = module_.QueryP_HTRX;
    const QString empNo = Text(module_.QueryEmp, QStringLiteral("EMP_NO"));
    // Rows are filtered by company only when several companies are in use and one of them is
    // selected.
    const bool oneCompany = context.MultiCompany && !context.SelectedCompany.isEmpty();
    // "F" switches the cycle filter off; otherwise the selection is a run of cycle letters, so
    // "EM" takes the rows of cycles E and M.
    const bool everyCycle = dialog.CycleSelection == QLatin1String("F");

    // A negative index means no pay rows. The loop stops at the first row of another employee, so
    // the dataset must keep an employee's rows together.
    const int first = module_.FirstPayRow(empNo);
    for (int row = first; row >= 0 && row < pay.recordCount(); ++row) {
        pay.seek(row);
        if (Text(pay, QStringLiteral("EMPCODE")) != empNo)
            break;
        if (oneCompany && Text(pay, QStringLiteral("COMPANY")) != context.SelectedCompany)
            continue;
        if (!everyCycle && !dialog.CycleSelection.contains(Text(pay, QStringLiteral("CYCLE"))))
            continue;
        ResetMonthSlots();
        // The group has to be set before the first line of the row, because it is part of the key
        // of every line written below.
        if (!SetPayRowGroup())
            return false;
        PayRowFound = true;
        // Period, slot and half are worked out once here and reused by the fifteen fixed lines of
        // the row.
        payPeriod_ = Text(pay, QStringLiteral("PERIOD"));
        paySlot_ = SlotOf(payPeriod_);
        payAddSlot_ = paySlot_ >= 0 || payPeriod_ <= module_.SlotPeriods[11] ? paySlot_ : 11;
        // A comparison pass puts every amount into the first slot.
        if (module_.ComparisonMode)
            payAddSlot_ = 0;
        payHalf_ = HalfOf(payPeriod_);

        for (const FixedLine& fixed : BeforeAllowances)
            if (!AddPayRowLine(empNo, fixed))
                return false;
        if (!AddAllowanceLines())
            return false;
        for (const FixedLine& fixed : AfterAllowances)
            if (!AddPayRowLine(empNo, fixed))
                return false;
        // A negative index means that the period and cycle have no YTDEMPL row, and those lines
        // are then left out.
        const int ytdRow = module_.FindYtdRow(empNo, payPeriod_, Text(pay, QStringLiteral("CYCLE")));
        if (ytdRow >= 0 && !AddYtdEmplLines(ytdRow))
            return false;
        for (const FixedLine& fixed : LevyLines)
            if (!AddPayRowLine(empNo, fixed))
                return false;
        if (!dialog.chkSection && !AddLeaveLines())
            return false;
        if (!module_.IspEmployeeCode.isEmpty() && !AddIspLine())
            return false;
        if (!AddDetailLines())
            return false;
    }
    // These wages come from one query over the whole period range, so they are added once after
    // the loop and not per pay row.
    if (PayRowFound && !AddPeriodCpfWageLines())
        return false;
    // Bonus lines are built even when no pay row matched, since they read their own datasets over
    // whole years.
    return AddBonusLines();
}

// Puts one column of the current pay row into its slot and writes the line under the cached
// period, slot and half. A zero amount writes nothing and still returns true.
bool TPayHistoryBuilder::AddPayRowLine(const QString& empCode, const FixedLine& fixed)
{
    // The pay row's key is read once per row; the line is AddPayColumnToSlots and WritePayRowLine.
    ResetMonthSlots();
    LineCode = fixed.code;
    LineText = fixed.text;
    if (payAddSlot_ >= 0)
        MonthSlots[payAddSlot_] += Amount(module_.QueryP_HTRX, fixed.column);
    // The deduction must come before the write, because WriteLine adds the slot's amount to the
    // line as it then stands.
    if (fixed.code == QLatin1String("zzz") && module_.Context().ClientCode == QLatin1String("XKT") &&
        !SubtractExtraAllowances())
        return false;
    WriteLine(empCode, payPeriod_, paySlot_, payHalf_);
    return true;
}

// Takes the context's three extra allowances for this employee, period and cycle off the amount
// already in the slots. With 3000 in the slot and rows of 100 and 50, 2850 is left.
bool TPayHistoryBuilder::SubtractExtraAllowances()
{
    const shell::WorkingContext& context = module_.Context();
    db::Query& extra = module_.adsqryAW;
    extra.bind(QStringLiteral("ALLW1"), context.ExtraAllowance1);
    extra.bind(QStringLiteral("ALLW2"), context.ExtraAllowance2);
    extra.bind(QStringLiteral("ALLW3"), context.ExtraAllowance3);
    if (!OpenForPayRow(extra))
        return false;
    for (bool more = extra.first(); more && !extra.eof(); more = extra.next()) {
        const int slot = module_.ComparisonMode ? 0 : SlotOf(Text(extra, QStringLiteral("PERIOD")));
        if (slot >= 0)
            MonthSlots[slot] -= Amount(extra, QStringLiteral("AMOUNT"));
    }
    return true;
}

// Finds a field's position without regard to case and remembers it per dataset and field, as the
// same columns are read for row after row. Returns -1 when the dataset has no such field.
int TPayHistoryBuilder::Column(const db::Query& dataset, const QString& field)
{
    const auto key = std::make_pair(&dataset, field);
    const auto it = columns_.constFind(key);
    const QStringList names = dataset.fieldNames();
    // A remembered position is used only while that column still carries the name, so a dataset
    // reopened with other columns is searched again.
    if (it != columns_.constEnd() && *it < names.size() &&
        (names[*it] == field || names[*it].compare(field, Qt::CaseInsensitive) == 0))
        return *it;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(field, Qt::CaseInsensitive) == 0) {
            columns_.insert(key, i);
            return i;
        }
    return -1;
}

// A null value counts as zero, so callers can add the result without a test.
Currency TPayHistoryBuilder::Amount(const db::Query& dataset, const QString& field)
{
    const QVariant value = dataset.value(Column(dataset, field));
    // Most pay columns are 0 or empty; they need no decimal conversion.
    if (value.isNull() || (value.typeId() == QMetaType::Double && value.toDouble() == 0.0))
        return {};
    return Currency::fromVariant(value);
}

// A null value gives an empty text, which lets keys and codes be compared directly.
QString TPayHistoryBuilder::Text(const db::Query& dataset, const QString& field)
{
    const QVariant value = dataset.value(Column(dataset, field));
    return value.isNull() ? QString() : value.toString();
}

// Gives the index, 0 to 11, of the month slot whose period equals `period`, or -1 when the period
// lies outside the twelve slots.
int TPayHistoryBuilder::SlotOf(const QString& period) const
{
    for (int k = 0; k < 12; ++k)
        if (module_.SlotPeriods[k] == period)
            return k;
    return -1;
}

// Outside a comparison pass, a period without a slot is dropped unless `laterToLast` is set and it
// lies after the last slot. With slots 202401 to 202412, an amount of 202501 then goes into slot
// 11, while one of 202312 is dropped either way.
void TPayHistoryBuilder::AddToSlot(const QString& period, Currency value, bool laterToLast)
{
    int slot = module_.ComparisonMode ? 0 : SlotOf(period);
    if (slot < 0 && laterToLast && period > module_.SlotPeriods[11])
        slot = 11;
    if (slot >= 0)
        MonthSlots[slot] += value;
}

// Adds one column of the dataset's current row to the slot of that row's PERIOD, with later
// periods going to the last slot. CPFOWWAGE is the one column that is capped on the way.
void TPayHistoryBuilder::AddPayColumnToSlots(const QString& column, const db::Query& dataset)
{
    const QString period = Text(dataset, QStringLiteral("PERIOD"));
    Currency value;
    if (column == QLatin1String("CPFOWWAGE")) {
        // CapPeriod picks the ceiling, so it has to be set from this row before the cap is
        // applied.
        CapPeriod = period;
        value = CapOrdinaryWage(Amount(dataset, column), CapPeriod);
    } else if (column == QLatin1String("CPFOWWAGE_1")) {
        // "CPFOWWAGE_1" is a marker and not a column name: it reads CPFOWWAGE without the ceiling.
        value = Amount(dataset, QStringLiteral("CPFOWWAGE"));
    } else {
        value = Amount(dataset, column);
    }
    AddToSlot(period, value, true);
}

// Unlike AddPayColumnToSlots, this drops a period after the last slot and applies no ceiling.
void TPayHistoryBuilder::AddFieldToSlots(const db::Query& dataset, const QString& column)
{
    AddToSlot(Text(dataset, QStringLiteral("PERIOD")), Amount(dataset, column), false);
}

// The write methods use this to leave out lines without amounts. A single non-zero slot, negative
// ones included, is enough to keep the line.
bool TPayHistoryBuilder::AllSlotsZero() const
{
    for (const Currency& slot : MonthSlots)
        if (!slot.isZero())
            return false;
    return true;
}

// Half "2" starts after the sixth slot: with slots from 202401, period 202406 gives "1" and 202407
// gives "2". A period outside the slots gets a half too.
QString TPayHistoryBuilder::HalfOf(const QString& period) const
{
    return period > module_.SlotPeriods[5] ? QStringLiteral("2") : QStringLiteral("1");
}

// Maps a slot to one of the six month columns of its half. Slot 3 is column 4 of the first half,
// labelled APR; slot 7 is column 2 of the second half, labelled AUG. Column 1 gets no label here.
void TPayHistoryBuilder::AddToPortraitColumn(PayHistoryLine& line, int slot, Currency amount)
{
    const bool second = slot >= 6;
    const int column = second ? slot - 5 : slot + 1;
    line.AddYtd(column, amount);
    if (column >= 2)
        line.SetLabel(column, PortraitMonthLabel(second, column));
}

// The total in column 7 is summed afresh from columns 1 to 6 and not added to, so the method can
// run after each change to the line.
void TPayHistoryBuilder::CompletePortraitRow(PayHistoryLine& line)
{
    line.SetLabel(7, QStringLiteral("Y-T-D"));
    line.SetYtd(7, line.YtdSum(1, 6));
}

// Takes the line's employee and period from `source`, which may be the pay row or a row of the
// period wage query, as both carry EMPCODE and PERIOD.
void TPayHistoryBuilder::WritePayRowLine(const db::Query& source)
{
    if (AllSlotsZero())
        return;
    WriteLine(Text(source, QStringLiteral("EMPCODE")), Text(source, QStringLiteral("PERIOD")));
}

// For callers without a cached slot and half; both are derived from the period.
void TPayHistoryBuilder::WriteLine(const QString& empCode, const QString& period)
{
    WriteLine(empCode, period, SlotOf(period), HalfOf(period));
}

// A comparison line has two amount columns under half "1": the dialog's FromPeriod goes to column
// 1 and any other period to column 2. The amount is read from slot 0, where comparison passes
// collect it.
void TPayHistoryBuilder::WriteComparisonLine(const QString& empCode, const QString& period)
{
    PayHistoryLine* line = module_.TableP_Hist1.Find(empCode, QStringLiteral("1"), LineCode, LineGroup);
    if (!line) {
        line = &module_.TableP_Hist1.Insert(empCode, QStringLiteral("1"), LineCode, LineGroup);
        line->ALW_DESC = LineText;
        line->SetYtd(1, Currency());
        line->SetYtd(2, Currency());
    }
    // Left on the module as the name of the column that was filled last.
    module_.ComparisonColumn =
        period == module_.Dialog().FromPeriod ? QStringLiteral("YTD01") : QStringLiteral("YTD02");
    line->AddYtd(period == module_.Dialog().FromPeriod ? 1 : 2, MonthSlots[0]);
}

// Finds or inserts the line for the current code and group, then adds the one slot given. Repeated
// calls for a key accumulate, which is how several cycles of a month end up in one figure. A
// negative slot adds no amount.
void TPayHistoryBuilder::WriteLine(const QString& empCode, const QString& period, int slot, const QString& half)
{
    if (AllSlotsZero())
        return;
    if (module_.ComparisonMode) {
        WriteComparisonLine(empCode, period);
        return;
    }
    PayHistoryLines& lines = module_.TableP_Hist1;
    // Portrait splits the year into two lines per code, "1" and "2", with six months each;
    // landscape keeps all twelve months on line "1".
    if (!module_.Dialog().Landscape()) {
        PayHistoryLine* line = lines.Find(empCode, half, LineCode, LineGroup);
        if (!line) {
            line = &lines.Insert(empCode, half, LineCode, LineGroup);
            line->SetYtd(1, Currency());
            line->SetYtd(2, Currency());
        }
        line->ALW_DESC = LineText;
        if (slot >= 0)
            AddToPortraitColumn(*line, slot, MonthSlots[slot]);
        CompletePortraitRow(*line);
        return;
    }
    PayHistoryLine* line = lines.Find(empCode, QStringLiteral("1"), LineCode, LineGroup);
    if (!line) {
        line = &lines.Insert(empCode, QStringLiteral("1"), LineCode, LineGroup);
        for (int column = 1; column <= 12; ++column)
            line->SetYtd(column, Currency());
    }
    line->ALW_DESC = LineText;
    if (slot >= 0)
        line->AddYtd(slot + 1, MonthSlots[slot]);
    // The landscape total is summed again from the twelve columns after each addition, so it
    // cannot drift from them.
    line->SetDec(line->YtdSum(1, 12));
}

// Writes a line under the employee of QueryEmp rather than the source row's EMPCODE. The landscape
// branch adds all twelve slots, so the caller must reset them after each source row or earlier
// amounts are added twice.
void TPayHistoryBuilder::WriteEmployeeLine(const db::Query& source)
{
    if (AllSlotsZero())
        return;
    const QString empNo = Text(module_.QueryEmp, QStringLiteral("EMP_NO"));
    const QString period = Text(source, QStringLiteral("PERIOD"));
    PayHistoryLines& lines = module_.TableP_Hist1;
    if (!module_.Dialog().Landscape()) {
        const QString half = HalfOf(period);
        // The lookup leaves the group out and a new line gets an empty one, so in portrait these
        // amounts are not split by LineGroup.
        PayHistoryLine* line = lines.FindFirst(empNo, half, LineCode);
        if (!line) {
            line = &lines.Insert(empNo, half, LineCode, QString());
            line->ALW_DESC = LineText;
        }
        // This matches AddPayColumnToSlots, which puts periods after the last slot into slot 11.
        // With the last slot at 202412, a row of 202503 has its amount there and is read from
        // there.
        const int slot = period >= module_.SlotPeriods[11] ? 11 : SlotOf(period);
        if (slot >= 0)
            AddToPortraitColumn(*line, slot, MonthSlots[slot]);
        CompletePortraitRow(*line);
        return;
    }
    PayHistoryLine* line = lines.Find(empNo, QStringLiteral("1"), LineCode, LineGroup);
    if (!line) {
        line = &lines.Insert(empNo, QStringLiteral("1"), LineCode, LineGroup);
        line->ALW_DESC = LineText;
        for (int column = 1; column <= 12; ++column)
            line->SetYtd(column, Currency());
    }
    for (int k = 0; k < 12; ++k)
        line->AddYtd(k + 1, MonthSlots[k]);
    line->SetDec(line->YtdSum(1, 12));
}

QString TPayHistoryBuilder::BuildSelectionCaption() const
{
    return ::BuildSelectionCaption(module_.Context(), &module_.Dialog());
}

QString TPayHistoryBuilder::GetReportUserId() const { return module_.Context().UserId; }

bool TPayHistoryBuilder::SetPayRowGroup()
{
    const db::Query& pay = module_.QueryP_HTRX;
    return SetLineGroup(Text(pay, QStringLiteral("EMPCODE")), Text(pay, QStringLiteral("PERIOD")));
}

// Sets LineGroup for the three report kinds that group by cost centre or department. For other
// kinds the group stays as it is. False means that the lookup query failed.
bool TPayHistoryBuilder::SetLineGroup(const QString& empCode, const QString& period)
{
    const QString& kind = module_.Context().PayHistoryKind;
    std::optional<QString> group;
    if (kind == QLatin1String("Pay-History-ByCostCentre"))
        group = GetPayRecordText(QStringLiteral("COSTCENTE"), empCode, period);
    else if (kind == QLatin1String("Pay-History-ByDept"))
        group = GetPayRecordText(QStringLiteral("DEPARTMENT"), empCode, period);
    else if (kind == QLatin1String("VAR-BYDEPT"))
        group = GetDepartmentAtPeriodEnd(empCode, period);
    else
        return true;
    if (!group)
        return false;
    LineGroup = *group;
    return true;
}

// Reads a grouping column from one P_HTRX row of the period, so all pay rows of that period fall
// under the same group. An empty value or a missing row gives "NONE"; nullopt is kept for a failed
// query.
std::optional<QString> TPayHistoryBuilder::GetPayRecordText(const QString& column, const QString& empCode,
                                                            const QString& period)
{
    db::Query q(module_.Connection());
    // Cycle E is preferred; without it the lowest cycle and then the earliest pay day decide, so
    // the choice does not hang on the order of storage.
    q.setSql(QStringLiteral("SELECT DEPARTMENT, COSTCENTE FROM P_HTRX WHERE EMPCODE = :EMPCODE AND PERIOD = :PERIOD "
                            "ORDER BY CASE WHEN CYCLE = 'E' THEN 0 ELSE 1 END, CYCLE, PAYDAY LIMIT 1"));
    q.bind(QStringLiteral("EMPCODE"), empCode);
    q.bind(QStringLiteral("PERIOD"), period);
    if (!q.open()) {
        Fail(q);
        return std::nullopt;
    }
    const QString text = q.eof() ? QString() : q.asString(column);
    return text.isEmpty() ? QStringLiteral("NONE") : text;
}

// Finds the department in force on the last day of the pay group's period. With rows A from
// 2023-01-01 and B from 2024-03-15, an end of 2024-02-29 gives A and an end of 2024-03-31 gives B.
std::optional<QString> TPayHistoryBuilder::GetDepartmentAtPeriodEnd(const QString& empCode, const QString& period)
{
    db::Query q(module_.Connection());
    q.setSql(QStringLiteral("SELECT END_DATE FROM PGRP_TRX WHERE PAY_GROUP = :PAY_GROUP AND PERIOD = :PERIOD"));
    q.bind(QStringLiteral("PAY_GROUP"), Text(module_.QueryEmp, QStringLiteral("pay_group")));
    q.bind(QStringLiteral("PERIOD"), period);
    if (!q.open()) {
        Fail(q);
        return std::nullopt;
    }
    QDate end = q.eof() ? QDate() : q.asDate(QStringLiteral("END_DATE"));
    // Without a usable END_DATE, the end of the calendar month named by the period is taken;
    // 202402 is read as 2024-02-01 first.
    if (!end.isValid())
        end = MonthEndDate(QDate(period.left(4).toInt(), period.mid(4, 2).toInt(), 1));
    q.setSql(QStringLiteral("SELECT PAY_EFFECTIVE_DATE, DEPARTMENT FROM EMP_PROS WHERE EMP_CODE = :EMP_CODE "
                            "ORDER BY PAY_EFFECTIVE_DATE, ID"));
    q.bind(QStringLiteral("EMP_CODE"), empCode);
    if (!q.open()) {
        Fail(q);
        return std::nullopt;
    }
    // An employee without EMP_PROS rows gets an empty group, not a failure.
    if (q.eof())
        return QString();
    // The earliest row counts when none is effective yet.
    QString department = q.asString(QStringLiteral("DEPARTMENT"));
    // Rows come in date order, so the last one not after `end` wins. On equal dates the higher ID
    // wins, being read later.
    for (bool more = true; more && !q.eof(); more = q.next()) {
        if (q.asDate(QStringLiteral("PAY_EFFECTIVE_DATE")) > end)
            break;
        department = q.asString(QStringLiteral("DEPARTMENT"));
    }
    return department;
}

// Adds 1 to the month column for each head-count row that has a figure, under the group of that
// period. The rows of one employee must be adjacent, as the loop ends at the first other EMPCODE.
bool TPayHistoryBuilder::AddHeadCountLines()
{
    const QString empNo = Text(module_.QueryEmp, QStringLiteral("EMP_NO"));
    const QString& kind = module_.Context().PayHistoryKind;
    db::Query& counts = module_.QueryHeadCount;
    ResetMonthSlots();
    LineCode = QStringLiteral("~ZZ1");
    LineText = QStringLiteral("Total Employee : ");
    // Only this layout uses twelve month columns with a yearly total. The VAR kinds keep the
    // six-column layout even when the dialog is set to landscape.
    const bool yearCount = !kind.startsWith(QLatin1String("VAR")) && module_.Dialog().Landscape();
    for (int row = module_.FirstHeadCountRow(empNo); row >= 0 && row < counts.recordCount(); ++row) {
        counts.seek(row);
        if (Text(counts, QStringLiteral("EMPCODE")) != empNo)
            break;
        const QString period = Text(counts, QStringLiteral("PERIOD"));
        // Set per row, since the employee may belong to another group in another month, and the
        // line is looked up by that group.
        if (!SetLineGroup(empNo, period))
            return false;
        bool figures = false;
        for (const char* column : {"GROSS_WAGE", "DEDUCTION", "SDF", "TOTAL_CPF", "FWL"})
            figures = figures || !Amount(counts, QString::fromLatin1(column)).isZero();
        // A month whose five figures are all zero does not count the employee.
        if (!figures)
            continue;
        const int slot = SlotOf(period);
        const QString id = yearCount || module_.ComparisonMode ? QStringLiteral("1") : HalfOf(period);
        PayHistoryLines& lines = module_.TableP_Hist1;
        PayHistoryLine* line = lines.Find(empNo, id, LineCode, LineGroup);
        if (!line) {
            line = &lines.Insert(empNo, id, LineCode, LineGroup);
            line->ALW_DESC = LineText;
        }
        const Currency one = Currency::fromWhole(1);
        // The yearly layout is finished here; the Y-T-D label and the six-column total below would
        // overwrite its seventh month.
        if (yearCount) {
            if (slot >= 0)
                line->AddYtd(slot + 1, one);
            line->SetDec(line->YtdSum(1, 12));
            continue;
        }
        // In a comparison the column tells the two periods apart. Otherwise a slot becomes a
        // column of its half: slot 2 is column 3 of line "1", and slot 8 is column 3 of line "2".
        if (module_.ComparisonMode)
            line->AddYtd(period == module_.Dialog().FromPeriod ? 1 : 2, one);
        else if (slot >= 0)
            line->AddYtd(slot < 6 ? slot + 1 : slot - 5, one);
        line->SetLabel(7, QStringLiteral("Y-T-D"));
        line->SetYtd(7, line->YtdSum(1, 6));
    }
    return true;
}

// Takes the group from the row's own columns, so it needs no query and cannot fail. Kinds without
// grouping leave LineGroup alone.
void TPayHistoryBuilder::SetPeriodRowGroup(const db::Query& row)
{
    const QString& kind = module_.Context().PayHistoryKind;
    if (kind == QLatin1String("Pay-History-ByCostCentre"))
        LineGroup = Text(row, QStringLiteral("COSTCENTE"));
    else if (kind == QLatin1String("Pay-History-ByDept") || kind == QLatin1String("VAR-BYDEPT"))
        LineGroup = Text(row, QStringLiteral("DEPARTMENT"));
}

// Returns false every time, so a caller can store the error and leave in one statement.
bool TPayHistoryBuilder::Fail(const db::Query& query)
{
    error_ = query.lastError();
    return false;
}

// Asks the module whether the current pay row can have rows in `table`; on false the callers skip
// opening the query and add nothing.
bool TPayHistoryBuilder::PayRowMayHave(const db::Query& table)
{
    const db::Query& pay = module_.QueryP_HTRX;
    return module_.MayHaveDetailRows(table, Text(pay, QStringLiteral("EMPCODE")), Text(pay, QStringLiteral("PERIOD")),
                                     Text(pay, QStringLiteral("CYCLE")));
}

// Opens a detail query for the current pay row by binding its period, cycle and employee. Further
// parameters have to be bound by the caller beforehand.
bool TPayHistoryBuilder::OpenForPayRow(db::Query& table)
{
    const db::Query& pay = module_.QueryP_HTRX;
    table.bind(QStringLiteral("PERIOD"), Text(pay, QStringLiteral("PERIOD")));
    table.bind(QStringLiteral("CYCLE"), Text(pay, QStringLiteral("CYCLE")));
    table.bind(QStringLiteral("EMPCODE"), Text(pay, QStringLiteral("EMPCODE")));
    return table.open() || Fail(table);
}

// Reads the allowance codes of the income year once and keeps them for the life of the builder.
// After a failed read the flag stays false, so the next call tries again.
bool TPayHistoryBuilder::LoadAllowanceCodes()
{
    if (allowancesLoaded_)
        return true;
    db::Query q(module_.Connection());
    q.setSql(QStringLiteral("SELECT ALLOW_CODE, \"DESC\", IS_ABSENT FROM ALLOWNCE WHERE \"YEAR\" = :YEAR"));
    q.bind(QStringLiteral("YEAR"), module_.Context().IncomeYear);
    if (!q.open())
        return Fail(q);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        allowances_.insert(q.asString(QStringLiteral("ALLOW_CODE")),
                           {q.asString(QStringLiteral("DESC")), q.asString(QStringLiteral("IS_ABSENT")) ==
                                                                    QLatin1String("X")});
    allowancesLoaded_ = true;
    return true;
}

// Writes a line per allowance or deduction item of the pay row. Items with the same code land on
// the same line and add up, because WriteLine looks the code up first.
bool TPayHistoryBuilder::AddAllowanceLines()
{
    if (!LoadAllowanceCodes())
        return false;
    db::Query& items = module_.TableDTrxAW;
    if (!OpenForPayRow(items))
        return false;
    for (bool more = items.first(); more && !items.eof(); more = items.next()) {
        ResetMonthSlots();
        const QString code = Text(items, QStringLiteral("ALLW_DED_CODE"));
        LineCode = code;
        const auto found = allowances_.constFind(code);
        if (found == allowances_.constEnd()) {
            // An unknown code keeps its amount in the report under a text that names it. The
            // non-payroll choice cannot leave it out, as its flag is not known.
            LineText = code + QStringLiteral(" Code Not found");
        } else {
            if (module_.Dialog().BoxNonPayroll && found->nonPayroll)
                continue;
            if (code.startsWith(QLatin1Char('-'))) {
                // The leading minus becomes an underscore and at most seven more characters are
                // kept, so "-LOAN12345" is stored as "_LOAN123". The text carries no sign of the
                // change.
                LineCode = QLatin1Char('_') + code.mid(1, 7);
                LineText = found->desc;
            } else if (code.startsWith(QLatin1Char('$'))) {
                LineText = QLatin1Char('$') + found->desc;
            } else if (code.startsWith(QLatin1String("@$"))) {
                LineText = QStringLiteral("@$") + found->desc;
            } else {
                LineText = found->desc;
            }
        }
        AddFieldToSlots(items, QStringLiteral("AMOUNT"));
        WritePayRowLine(module_.QueryP_HTRX);
    }
    return true;
}

// Moves QueryYTDEMPL to the given row and writes its wage lines, filed under the current pay row's
// employee and period. Rows already used are remembered per employee, so only the first pay row
// that reaches one adds its figures.
bool TPayHistoryBuilder::AddYtdEmplLines(int ytdRow)
{
    // A cycle paid under two companies has two pay rows but one set of CPF wage figures.
    if (usedYtdRows_.contains(ytdRow))
        return true;
    usedYtdRows_.insert(ytdRow);
    db::Query& ytd = module_.QueryYTDEMPL;
    ytd.seek(ytdRow);
    const struct {
        const char* code;
        const char* text;
        const char* column;
        bool fromPayRow;
    } lines[] = {
        {"zzz201", "CPF Ordinary Wages", "CPFOWWAGE_1", false},
        {"zzz202", "CPF Additional Wages", "CPFAWWAGE", false},
        {"zzz203", "Actual Additional Wages", "ACTUAL_AW_PAID", false},
        {"zzz904", "Ee.CPF borned by Employer", "VOLER", false},
        {"zzz205", "MediSave", "ANLV_BAL", true},
    };
    for (const auto& line : lines) {
        ResetMonthSlots();
        LineCode = QString::fromLatin1(line.code);
        LineText = QString::fromLatin1(line.text);
        // The flag in the table above decides the source: MediSave is read from the pay row, the
        // others from the YTDEMPL row.
        AddPayColumnToSlots(QString::fromLatin1(line.column), line.fromPayRow ? module_.QueryP_HTRX : ytd);
        WritePayRowLine(module_.QueryP_HTRX);
    }
    return true;
}

// Builds a condition from the first four characters of the selection. Positions past its end give
// empty strings, so "E" matches the cycles 'E' and ''.
QString CpfCycleClause(const QString& cycleSelection)
{
    const auto letter = [&](int i) { return cycleSelection.mid(i, 1); };
    return QStringLiteral("(YTDEMPL.\"CYCLE\"  = '") + letter(0) + QStringLiteral("' or YTDEMPL.\"CYCLE\" = '") +
           letter(1) + QStringLiteral("' or ") + QStringLiteral("YTDEMPL.\"CYCLE\" = '") + letter(2) +
           QStringLiteral("' or YTDEMPL.\"CYCLE\" = '") + letter(3) + QStringLiteral("')");
}

// Counts sick and annual leave days in the calendar month of the period. The range is built from
// the period itself: 202402 starts at 2024-02-01.
bool TPayHistoryBuilder::AddLeaveLines()
{
    const db::Query& pay = module_.QueryP_HTRX;
    const QString period = Text(pay, QStringLiteral("PERIOD"));
    // Once per period, however many cycles paid it.
    if (period == LastLeavePeriod)
        return true;
    // Only the last period is remembered, so the rule holds as long as pay rows of the same period
    // follow each other.
    LastLeavePeriod = period;
    const QDate start(period.left(4).toInt(), period.mid(4, 2).toInt(), 1);
    const QDate end = MonthEndDate(start);
    db::Query& leave = module_.AdsQueryLEAVE;
    for (const auto& [code, text, leaveCode] :
         {std::tuple{"zzz23", "Sick leave taken ", "SICK"}, std::tuple{"zzz24", "Annual leave taken ", "ANNU"}}) {
        ResetMonthSlots();
        LineCode = QString::fromLatin1(code);
        LineText = QString::fromLatin1(text);
        leave.bind(QStringLiteral("LEAVE_CODE"), QString::fromLatin1(leaveCode));
        leave.bind(QStringLiteral("EMPCODE"), Text(pay, QStringLiteral("EMPCODE")));
        leave.bind(QStringLiteral("PERIOD1"), start.toString(Qt::ISODate));
        leave.bind(QStringLiteral("PERIOD2"), end.toString(Qt::ISODate));
        if (!leave.open())
            return Fail(leave);
        // No leave of this kind means no line; the other kind is still tried.
        if (leave.recordCount() == 0)
            continue;
        AddLeaveDaysToSlots(leave);
        WriteRangeLine();
    }
    return true;
}

// The slot follows the date of each leave row, not the pay row: a day dated 2024-03-05 goes to the
// slot of 202403. Days outside the slots are not counted.
void TPayHistoryBuilder::AddLeaveDaysToSlots(db::Query& leave)
{
    for (bool more = leave.first(); more && !leave.eof(); more = leave.next()) {
        const int slot = SlotOf(leave.asDate(QStringLiteral("DATE")).toString(QStringLiteral("yyyyMM")));
        if (slot >= 0)
            MonthSlots[slot] += Amount(leave, QStringLiteral("DAY"));
    }
}

// The range is half-open: `to` itself is not tested, so 6 and 12 cover the second half.
bool TPayHistoryBuilder::AnySlot(int from, int to) const
{
    for (int k = from; k < to; ++k)
        if (!MonthSlots[k].isZero())
            return true;
    return false;
}

// Writes all filled slots at once, where WriteLine adds the single slot of one period. In portrait
// each half gets its own line, and a half without amounts gets none.
void TPayHistoryBuilder::WriteRangeLine()
{
    const QString empCode = Text(module_.QueryP_HTRX, QStringLiteral("EMPCODE"));
    if (module_.ComparisonMode) {
        if (!AllSlotsZero())
            WriteComparisonLine(empCode, Text(module_.QueryP_HTRX, QStringLiteral("PERIOD")));
        return;
    }
    PayHistoryLines& lines = module_.TableP_Hist1;
    // Finds the line or inserts it with its first `zeroColumns` columns set to zero. Text and
    // zeros are set on insertion only, so an existing line keeps what it has collected.
    const auto lineOf = [&](const QString& id, int zeroColumns) -> PayHistoryLine& {
        PayHistoryLine* line = lines.Find(empCode, id, LineCode, LineGroup);
        if (!line) {
            line = &lines.Insert(empCode, id, LineCode, LineGroup);
            line->ALW_DESC = LineText;
            for (int column = 1; column <= zeroColumns; ++column)
                line->SetYtd(column, Currency());
        }
        return *line;
    };
    if (module_.Dialog().Landscape()) {
        PayHistoryLine& line = lineOf(QStringLiteral("1"), 12);
        for (int k = 0; k < 12; ++k)
            line.AddYtd(k + 1, MonthSlots[k]);
        line.SetDec(line.YtdSum(1, 12));
        return;
    }
    const auto writeHalf = [&](const QString& id, int firstSlot) {
        if (!AnySlot(firstSlot, firstSlot + 6))
            return;
        PayHistoryLine& line = lineOf(id, 2);
        for (int k = 0; k < 6; ++k)
            line.AddYtd(k + 1, MonthSlots[firstSlot + k]);
        CompletePortraitRow(line);
    };
    writeHalf(QStringLiteral("1"), 0);
    // The difference is taken between the periods as plain numbers: 202401 to 202406 gives 5 and
    // leaves the second half out, 202401 to 202407 gives 6 and writes it.
    if (module_.ToPeriod.toInt() - module_.FromPeriod.toInt() >= 6)
        writeHalf(QStringLiteral("2"), 6);
}

// Adds the employee and employer ISP items of the pay row into one line. The signs are removed
// before summing, so -50 and 80 give 130.
bool TPayHistoryBuilder::AddIspLine()
{
    ResetMonthSlots();
    LineCode = QStringLiteral("zzz30");
    LineText = QStringLiteral("Total ISP ");
    db::Query& isp = module_.adsqryAWISP;
    // The same text for every pay row of the run: built and compiled once.
    if (isp.lines().isEmpty()) {
        isp.addLine(QStringLiteral("SELECT EMPCODE,PERIOD,SUM(ABS(AMOUNT)) AS AMOUNT FROM P_DTRXAW "));
        isp.addLine(QStringLiteral(
            "WHERE (ALLW_DED_CODE=:ALLW1 OR ALLW_DED_CODE=:ALLW2) AND PERIOD=:PERIOD AND EMPCODE=:EMPCODE"));
        isp.addLine(QStringLiteral("AND   CYCLE=:CYCLE "));
        isp.addLine(QStringLiteral("GROUP BY EMPCODE,PERIOD "));
        isp.setKeepPrepared(true);
    }
    if (!PayRowMayHave(isp))
        return true;
    isp.bind(QStringLiteral("ALLW1"), module_.IspEmployeeCode);
    isp.bind(QStringLiteral("ALLW2"), module_.IspEmployerCode);
    if (!OpenForPayRow(isp))
        return false;
    // With one employee and one period bound, the grouping gives at most one row, so reading the
    // first is enough.
    if (isp.recordCount() == 0)
        return true;
    isp.first();
    AddPayColumnToSlots(QStringLiteral("AMOUNT"), isp);
    WritePayRowLine(module_.QueryP_HTRX);
    return true;
}

// Writes the detail rows of the current pay row as lines numbered by position, such as "~OT1" and
// "~OT2". The text comes from `typeColumn` and the amount from `quantityColumn`.
bool TPayHistoryBuilder::AddNumberedLines(db::Query& table, const QString& marker, const QString& typeColumn,
                                          const QString& quantityColumn)
{
    if (!PayRowMayHave(table))
        return true;
    if (!OpenForPayRow(table))
        return false;
    int n = 0;
    for (bool more = table.first(); more && !table.eof(); more = table.next()) {
        // Counted before the write, so a row with zero quantity writes no line but still uses its
        // number. Starting at 1 also keeps the marker "zzz3" clear of "zzz30", the code of the ISP
        // line.
        ++n;
        ResetMonthSlots();
        LineCode = marker + QString::number(n);
        LineText = Text(table, typeColumn);
        AddFieldToSlots(table, quantityColumn);
        WritePayRowLine(module_.QueryP_HTRX);
    }
    return true;
}

bool TPayHistoryBuilder::AddNoPayDayLines()
{
    return AddNumberedLines(module_.TableDTrxNPLDay, QStringLiteral("zzz3"), QStringLiteral("NPL_DAY_TYPE"),
                            QStringLiteral("FREQUENCY"));
}

bool TPayHistoryBuilder::AddNoPayHourLines()
{
    return AddNumberedLines(module_.TableDtrxNPLHour, QStringLiteral("zzz4"), QStringLiteral("NPL_HOUR_TYPE"),
                            QStringLiteral("FREQUENCY"));
}

bool TPayHistoryBuilder::AddAbsenceLines()
{
    return AddNumberedLines(module_.TableDtrxAbsent, QStringLiteral("~AS"), QStringLiteral("ABSENT_TYPE"),
                            QStringLiteral("FREQUENCY"));
}

bool TPayHistoryBuilder::AddOvertimeLines()
{
    return AddNumberedLines(module_.TableDTrxOT, QStringLiteral("~OT"), QStringLiteral("OT_DESC"),
                            QStringLiteral("OTHRS"));
}

bool TPayHistoryBuilder::AddShiftLines()
{
    return AddNumberedLines(module_.TableDtrxSF, QStringLiteral("~SF"), QStringLiteral("SHIFT_DESC"),
                            QStringLiteral("SHIFT_NO"));
}

bool TPayHistoryBuilder::AddRestDayLines()
{
    return AddNumberedLines(module_.TableDtrxRestDay, QStringLiteral("~RD"), QStringLiteral("RESTDAY_TYPE"),
                            QStringLiteral("FREQUENCY"));
}

// The calls are chained so that the first failed query stops the rest and its error text is kept.
bool TPayHistoryBuilder::AddDetailLines()
{
    return AddNoPayDayLines() && AddNoPayHourLines() && AddAbsenceLines() && AddOvertimeLines() && AddShiftLines() &&
           AddRestDayLines();
}

// Builds the wage query on first use and then runs it for the employee. The cycle selection
// becomes part of the text, so it is fixed from then on; periods and employee are bound at each
// run.
bool TPayHistoryBuilder::AddPeriodCpfWageLines()
{
    const QString empNo = Text(module_.QueryEmp, QStringLiteral("EMP_NO"));
    const QString& cycles = module_.Dialog().CycleSelection;
    db::Query& wages = module_.AdsQuerySQL;
    // The same text for every employee of the run: built and compiled once.
    if (!wages.lines().isEmpty())
        return AddPeriodCpfWageRows(empNo);
    // The cycle's YTDEMPL rows are summed first and joined to one pay row of the cycle (the first by
    // company and pay day), so several pay rows of a cycle never multiply its wages.
    wages.addLine(QStringLiteral(
        "SELECT P_HTRX.EMPCODE,P_HTRX.PERIOD,P_HTRX.DEPARTMENT,P_HTRX.COSTCENTE,SUM(YTDEMPL.CPFOWWAGE) AS CPFOWWAGE,"
        "SUM(YTDEMPL.ACTUAL_AW_PAID) AS ACTUAL_AW_PAID FROM "));
    wages.addLine(QStringLiteral("(SELECT EMPCODE,PERIOD,\"CYCLE\",SUM(CPFOWWAGE) AS CPFOWWAGE,"
                                 "SUM(ACTUAL_AW_PAID) AS ACTUAL_AW_PAID FROM YTDEMPL"));
    wages.addLine(QStringLiteral("WHERE  PERIOD>=:PERIOD1 AND PERIOD<=:PERIOD2 AND EMPCODE=:EMPCODE"));
    // The filter sits inside the inner select, before the summing, so wages of cycles that were
    // not chosen never enter the sums. "F" needs no filter.
    if (cycles != QLatin1String("F"))
        wages.addLine(QStringLiteral("and ") + CpfCycleClause(cycles));
    wages.addLine(QStringLiteral("GROUP BY EMPCODE,PERIOD,\"CYCLE\") YTDEMPL,P_HTRX "));
    wages.addLine(QStringLiteral("WHERE  P_HTRX.EMPCODE=YTDEMPL.EMPCODE AND P_HTRX.PERIOD=YTDEMPL.PERIOD AND "
                                 "P_HTRX.CYCLE=YTDEMPL.CYCLE"));
    // Keeps a pay row only if no other row of its cycle comes before it by company, pay day and
    // insertion order. A cycle with 4000 of wages and pay rows in companies A and B is joined to A
    // alone and counts 4000, not 8000.
    wages.addLine(QStringLiteral(
        "AND NOT EXISTS (SELECT 1 FROM P_HTRX F WHERE F.EMPCODE=P_HTRX.EMPCODE AND F.PERIOD=P_HTRX.PERIOD AND "
        "F.CYCLE=P_HTRX.CYCLE AND (COALESCE(F.COMPANY,'')<COALESCE(P_HTRX.COMPANY,'') OR "
        "(COALESCE(F.COMPANY,'')=COALESCE(P_HTRX.COMPANY,'') AND (COALESCE(F.PAYDAY,'')<COALESCE(P_HTRX.PAYDAY,'') "
        "OR (COALESCE(F.PAYDAY,'')=COALESCE(P_HTRX.PAYDAY,'') AND ")
                  + db::insertionOrder(wages.connection(), QStringLiteral("F")) + QLatin1Char('<')
                  + db::insertionOrder(wages.connection(), QStringLiteral("P_HTRX")) + QStringLiteral(")))))"));
    wages.addLine(QStringLiteral("GROUP BY P_HTRX.EMPCODE,P_HTRX.PERIOD,P_HTRX.DEPARTMENT,P_HTRX.COSTCENTE"));
    wages.addLine(QStringLiteral("ORDER BY P_HTRX.EMPCODE,P_HTRX.PERIOD"));
    wages.setKeepPrepared(true);
    return AddPeriodCpfWageRows(empNo);
}

// Writes the capped ordinary wages and the capped ordinary plus additional wages for each period
// row. Cycles are already summed, so the ceiling applies to their total: 4000 and 3000 in 202403
// count as 6000, not 7000.
bool TPayHistoryBuilder::AddPeriodCpfWageRows(const QString& empNo)
{
    db::Query& wages = module_.AdsQuerySQL;
    wages.bind(QStringLiteral("PERIOD1"), module_.FromPeriod);
    wages.bind(QStringLiteral("PERIOD2"), module_.ToPeriod);
    wages.bind(QStringLiteral("EMPCODE"), empNo);
    if (!wages.open())
        return Fail(wages);
    for (bool more = wages.first(); more && !wages.eof(); more = wages.next()) {
        if (Text(wages, QStringLiteral("EMPCODE")) != empNo || Text(wages, QStringLiteral("PERIOD")) > module_.ToPeriod)
            break;
        // Set for each row before its lines are written, as the group is part of their key and may
        // change between periods.
        SetPeriodRowGroup(wages);
        CapPeriod = Text(wages, QStringLiteral("PERIOD"));
        if (!Amount(wages, QStringLiteral("CPFOWWAGE")).isZero()) {
            ResetMonthSlots();
            LineCode = QStringLiteral("zzz250");
            LineText = QStringLiteral("Earned CPF Ord Wages");
            AddPayColumnToSlots(QStringLiteral("CPFOWWAGE"), wages);
            WritePayRowLine(wages);
        }
        ResetMonthSlots();
        LineCode = QStringLiteral("zzz251");
        LineText = QStringLiteral("CPF Wages (OW+AW)");
        AddPayColumnToSlots(QStringLiteral("CPFOWWAGE"), wages);
        WritePayRowLine(wages);
        // Code and text stay as set above, so this second write adds the additional wages to the
        // same line. With 6000 of capped wages and 2000 additional, "zzz251" ends at 8000.
        ResetMonthSlots();
        AddPayColumnToSlots(QStringLiteral("ACTUAL_AW_PAID"), wages);
        WritePayRowLine(wages);
    }
    return true;
}

// Reads one column of a bonus dataset for a whole year, so 2024 covers 202401 to 202412, and adds
// each row to the employee's line for `code`.
bool TPayHistoryBuilder::AddEmployeeBonusLines(db::Query& source, const QString& year, const QString& code,
                                               const QString& text, const QString& column)
{
    const QString empNo = Text(module_.QueryEmp, QStringLiteral("EMP_NO"));
    ResetMonthSlots();
    source.bind(QStringLiteral("PERIOD1"), year + QStringLiteral("01"));
    source.bind(QStringLiteral("PERIOD2"), year + QStringLiteral("12"));
    source.bind(QStringLiteral("EMPCODE"), empNo);
    if (!source.open())
        return Fail(source);
    for (bool more = source.first(); more && !source.eof(); more = source.next()) {
        if (Text(source, QStringLiteral("EMPCODE")) != empNo)
            continue;
        LineCode = code;
        LineText = text;
        AddPayColumnToSlots(column, source);
        WriteEmployeeLine(source);
        // Needed after each row: the landscape write adds every slot, so amounts left here would
        // be counted again with the next row.
        ResetMonthSlots();
    }
    return true;
}

// Adds the bonus and its employee CPF for the income year, and for the assessment year when the
// module's flags ask for it. The same two datasets are opened again with other period bounds.
bool TPayHistoryBuilder::AddBonusLines()
{
    const QString& incomeYear = module_.Context().IncomeYear;
    const QString assessmentYear = module_.Context().AssessmentYear();
    const QString cpfText = QStringLiteral("BONUSP CPF EMPLOYEE ");
    // The two CPF lines share one text, so only their codes "zzzz927" and "zzzz826" keep the years
    // apart.
    return AddEmployeeBonusLines(module_.QueryP_HTRXBONUS, incomeYear, QStringLiteral("zzzz925"),
                                 QStringLiteral("BONU ") + incomeYear, QStringLiteral("BONUS")) &&
           (!module_.IncludeNextYearBonus ||
            AddEmployeeBonusLines(module_.QueryP_HTRXBONUS, assessmentYear, QStringLiteral("zzzz25"),
                                  QStringLiteral("BONUSP ") + assessmentYear, QStringLiteral("BONUS"))) &&
           AddEmployeeBonusLines(module_.AdsQueryYTD, incomeYear, QStringLiteral("zzzz927"), cpfText,
                                 QStringLiteral("EMPLOYEECPF")) &&
           (!module_.IncludeNextYearBonusCpf ||
            AddEmployeeBonusLines(module_.AdsQueryYTD, assessmentYear, QStringLiteral("zzzz826"), cpfText,
                                  QStringLiteral("EMPLOYEECPF")));
}
