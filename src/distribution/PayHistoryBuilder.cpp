#include "distribution/PayHistoryBuilder.h"

#include "distribution/DM_Report.h"
#include "distribution/PayHistoryLines.h"
#include "distribution/PayHistoryOptions.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

namespace {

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
const TPayHistoryBuilder::FixedLine LevyLines[] = {
    {QStringLiteral("zzz21"), QStringLiteral("FWL"), QStringLiteral("FWL")},
    {QStringLiteral("zzz22"), QStringLiteral("SDF"), QStringLiteral("SDF")},
};

} // namespace

QString PortraitMonthLabel(bool secondHalf, int column)
{
    return QString::fromLatin1(secondHalf ? SecondHalfLabels[column - 2] : FirstHalfLabels[column - 2]);
}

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

Currency CapOrdinaryWage(Currency amount, const QString& capPeriod)
{
    const Currency ceiling = Currency::fromWhole(capPeriod.left(4) < QLatin1String("2016") ? 5000 : 6000);
    return amount >= ceiling ? ceiling : amount;
}

TPayHistoryBuilder::TPayHistoryBuilder(TDM_Report& module) : module_(module) {}

bool TPayHistoryBuilder::BuildEmployeePayHistory()
{
    ResetMonthSlots();
    return BuildPayHistoryLines();
}

void TPayHistoryBuilder::ResetMonthSlots() { MonthSlots.fill(Currency()); }

bool TPayHistoryBuilder::BuildPayHistoryLines()
{
    error_.clear();
    PayRowFound = false;
    LineGroup.clear();
    LastLeavePeriod.clear();
    const shell::WorkingContext& context = module_.Context();
    const PayHistoryOptions& dialog = module_.Dialog();
    db::Query& pay = module_.QueryP_HTRX;
    const QString empNo = Text(module_.QueryEmp, QStringLiteral("EMP_NO"));
    const bool oneCompany = context.MultiCompany && !context.SelectedCompany.isEmpty();
    const bool everyCycle = dialog.CycleSelection == QLatin1String("F");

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
        SetPayRowGroup();
        PayRowFound = true;
        payPeriod_ = Text(pay, QStringLiteral("PERIOD"));
        paySlot_ = SlotOf(payPeriod_);
        payAddSlot_ = paySlot_ >= 0 || payPeriod_ <= module_.SlotPeriods[11] ? paySlot_ : 11;
        payHalf_ = HalfOf(payPeriod_);

        for (const FixedLine& fixed : BeforeAllowances)
            AddPayRowLine(empNo, fixed);
        if (!AddAllowanceLines())
            return false;
        for (const FixedLine& fixed : AfterAllowances)
            AddPayRowLine(empNo, fixed);
        const int ytdRow = module_.FindYtdRow(empNo, payPeriod_, Text(pay, QStringLiteral("CYCLE")));
        if (ytdRow >= 0 && !AddYtdEmplLines(ytdRow))
            return false;
        for (const FixedLine& fixed : LevyLines)
            AddPayRowLine(empNo, fixed);
        if (!dialog.chkSection && !AddLeaveLines())
            return false;
        if (!module_.IspEmployeeCode.isEmpty() && !AddIspLine())
            return false;
        if (!AddDetailLines())
            return false;
    }
    if (PayRowFound && !AddPeriodCpfWageLines())
        return false;
    return AddBonusLines();
}

void TPayHistoryBuilder::AddPayRowLine(const QString& empCode, const FixedLine& fixed)
{
    // The pay row's key is read once per row; the line is AddPayColumnToSlots and WritePayRowLine.
    ResetMonthSlots();
    LineCode = fixed.code;
    LineText = fixed.text;
    if (payAddSlot_ >= 0)
        MonthSlots[payAddSlot_] += Amount(module_.QueryP_HTRX, fixed.column);
    WriteLine(empCode, paySlot_, payHalf_);
}

int TPayHistoryBuilder::Column(const db::Query& dataset, const QString& field)
{
    const auto key = std::make_pair(&dataset, field);
    const auto it = columns_.constFind(key);
    const QStringList names = dataset.fieldNames();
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

Currency TPayHistoryBuilder::Amount(const db::Query& dataset, const QString& field)
{
    const QVariant value = dataset.value(Column(dataset, field));
    // Most pay columns are 0 or empty; they need no decimal conversion.
    if (value.isNull() || (value.typeId() == QMetaType::Double && value.toDouble() == 0.0))
        return {};
    return Currency::fromVariant(value);
}

QString TPayHistoryBuilder::Text(const db::Query& dataset, const QString& field)
{
    const QVariant value = dataset.value(Column(dataset, field));
    return value.isNull() ? QString() : value.toString();
}

int TPayHistoryBuilder::SlotOf(const QString& period) const
{
    for (int k = 0; k < 12; ++k)
        if (module_.SlotPeriods[k] == period)
            return k;
    return -1;
}

void TPayHistoryBuilder::AddToSlot(const QString& period, Currency value, bool laterToLast)
{
    int slot = SlotOf(period);
    if (slot < 0 && laterToLast && period > module_.SlotPeriods[11])
        slot = 11;
    if (slot >= 0)
        MonthSlots[slot] += value;
}

void TPayHistoryBuilder::AddPayColumnToSlots(const QString& column, const db::Query& dataset)
{
    const QString period = Text(dataset, QStringLiteral("PERIOD"));
    Currency value;
    if (column == QLatin1String("CPFOWWAGE")) {
        CapPeriod = period;
        value = CapOrdinaryWage(Amount(dataset, column), CapPeriod);
    } else if (column == QLatin1String("CPFOWWAGE_1")) {
        value = Amount(dataset, QStringLiteral("CPFOWWAGE"));
    } else {
        value = Amount(dataset, column);
    }
    AddToSlot(period, value, true);
}

void TPayHistoryBuilder::AddFieldToSlots(const db::Query& dataset, const QString& column)
{
    AddToSlot(Text(dataset, QStringLiteral("PERIOD")), Amount(dataset, column), false);
}

bool TPayHistoryBuilder::AllSlotsZero() const
{
    for (const Currency& slot : MonthSlots)
        if (!slot.isZero())
            return false;
    return true;
}

QString TPayHistoryBuilder::HalfOf(const QString& period) const
{
    return period > module_.SlotPeriods[5] ? QStringLiteral("2") : QStringLiteral("1");
}

void TPayHistoryBuilder::AddToPortraitColumn(PayHistoryLine& line, int slot, Currency amount)
{
    const bool second = slot >= 6;
    const int column = second ? slot - 5 : slot + 1;
    line.AddYtd(column, amount);
    if (column >= 2)
        line.SetLabel(column, PortraitMonthLabel(second, column));
}

void TPayHistoryBuilder::CompletePortraitRow(PayHistoryLine& line)
{
    line.SetLabel(7, QStringLiteral("Y-T-D"));
    line.SetYtd(7, line.YtdSum(1, 6));
}

void TPayHistoryBuilder::WritePayRowLine(const db::Query& source)
{
    if (AllSlotsZero())
        return;
    WriteLine(Text(source, QStringLiteral("EMPCODE")), Text(source, QStringLiteral("PERIOD")));
}

void TPayHistoryBuilder::WriteLine(const QString& empCode, const QString& period)
{
    WriteLine(empCode, SlotOf(period), HalfOf(period));
}

void TPayHistoryBuilder::WriteLine(const QString& empCode, int slot, const QString& half)
{
    if (AllSlotsZero())
        return;
    PayHistoryLines& lines = module_.TableP_Hist1;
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
    line->SetDec(line->YtdSum(1, 12));
}

void TPayHistoryBuilder::WriteEmployeeLine(const db::Query& source)
{
    if (AllSlotsZero())
        return;
    const QString empNo = Text(module_.QueryEmp, QStringLiteral("EMP_NO"));
    const QString period = Text(source, QStringLiteral("PERIOD"));
    PayHistoryLines& lines = module_.TableP_Hist1;
    if (!module_.Dialog().Landscape()) {
        const QString half = HalfOf(period);
        PayHistoryLine* line = lines.FindFirst(empNo, half, LineCode);
        if (!line) {
            line = &lines.Insert(empNo, half, LineCode, QString());
            line->ALW_DESC = LineText;
        }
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

void TPayHistoryBuilder::SetPayRowGroup() {}

bool TPayHistoryBuilder::AddAllowanceLines() { return true; }

bool TPayHistoryBuilder::AddYtdEmplLines(int) { return true; }

bool TPayHistoryBuilder::AddLeaveLines() { return true; }

bool TPayHistoryBuilder::AddIspLine() { return true; }

bool TPayHistoryBuilder::AddDetailLines() { return true; }

bool TPayHistoryBuilder::AddPeriodCpfWageLines() { return true; }

bool TPayHistoryBuilder::AddBonusLines() { return true; }
