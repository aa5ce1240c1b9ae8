/*
 * Decides where a pay item's amount goes, without touching the database or the record. Overtime,
 * shift and rest-day items have integer tax lines and go through IntegerTaxLineTotal into
 * TaxLineTotals. Allowances have text tax lines and go through MapAllowanceItem, which draws on
 * the dispatch table and the gratuity, benefit and community fund rules and returns an
 * AllowanceEffects for the caller to apply. The two ways do not give every number the same
 * meaning, so a change to one does not carry over to the other.
 */
#include "engine/TaxLineRules.h"

#include "engine/TaxLineMessages.h"

std::optional<LineTotal> IntegerTaxLineTotal(int code)
{
    switch (code) {
    case 1: return LineTotal::Line1;
    case 2: return LineTotal::Line2;
    case 3: return LineTotal::Line3;
    case 4: return LineTotal::Line4;
    case 5: return LineTotal::Line5;
    case 6:
    case 61: return LineTotal::Line6And61;
    case 62: return LineTotal::Line62;
    case 63: return LineTotal::Line63;
    case 7: return LineTotal::Line7;
    case 8: return LineTotal::Line8;
    case 98: return LineTotal::Line98;
    default: return std::nullopt;
    }
}

bool TaxLineTotals::AddToTaxLine(int code, Currency amount)
{
    const std::optional<LineTotal> line = IntegerTaxLineTotal(code);
    // A code without a total leaves the totals unchanged, and the false result tells the caller
    // so.
    if (!line) return false;
    Add(*line, amount);
    return true;
}

// The enumerator's value is the index into totals_, so a new LineTotal needs room in that array.
void TaxLineTotals::Add(LineTotal line, Currency amount) { totals_[static_cast<std::size_t>(line)] += amount; }

Currency TaxLineTotals::Total(LineTotal line) const { return totals_[static_cast<std::size_t>(line)]; }

AllowanceDispatch DispatchAllowanceLine(const QString& line)
{
    struct Entry {
        const char* line;
        AllowanceAction action;
        LineTotal total;
        const char* column;
    };
    // MapAllowanceItem reads the total only for LineTotal entries and the column only for
    // RecordColumn entries; Line1 and the empty text elsewhere are fillers.
    static const Entry kTable[] = {
        {"1", AllowanceAction::LineTotal, LineTotal::Line1, ""},
        {"3", AllowanceAction::RecordColumn, LineTotal::Line1, "DIRECTORFEE"},
        {"4", AllowanceAction::RecordColumn, LineTotal::Line1, "COMMISSIONAMT"},
        {"5", AllowanceAction::RecordColumn, LineTotal::Line1, "PENSIONAMT"},
        {"61", AllowanceAction::LineTotal, LineTotal::Line6And61, ""},
        {"62", AllowanceAction::LineTotal, LineTotal::Line62, ""},
        {"6", AllowanceAction::LineTotal, LineTotal::Line63, ""},
        {"98", AllowanceAction::LineTotal, LineTotal::Line98, ""},
        {"9", AllowanceAction::FundPaidByEmployer, LineTotal::Line1, ""},
        {"8", AllowanceAction::InvalidLine8, LineTotal::Line1, ""},
        {"11", AllowanceAction::RecordColumn, LineTotal::Line1, "PROFIT"},
        {"12", AllowanceAction::Benefit, LineTotal::Line1, ""},
        {"10", AllowanceAction::LineTotal, LineTotal::Line10, ""},
    };
    // Tested by the first character, so 7, 71 and 79 all count as gratuity, while the table below
    // compares the whole text.
    if (line.startsWith(QLatin1Char('7'))) return {AllowanceAction::Gratuity, LineTotal::Line1, QString()};
    for (const Entry& e : kTable)
        if (line == QLatin1String(e.line)) return {e.action, e.total, QString::fromLatin1(e.column)};
    return {};
}

GratuityTarget GratuityRule(const QString& line)
{
    if (line == QLatin1String("71")) return {QStringLiteral("GRATUITY1"), true, false};
    if (line == QLatin1String("72")) return {QStringLiteral("GRATUITY2"), false, true};
    if (line == QLatin1String("73")) return {QStringLiteral("GRATUITY3"), true, false};
    if (line == QLatin1String("74")) return {QStringLiteral("GRATUITY4"), true, false};
    if (line == QLatin1String("75")) return {QStringLiteral("GRATUITY5"), true, false};
    return {};
}

std::optional<ColumnChange> BenefitRule(const QString& benefitField, Currency amount, const BenefitSetup& setup)
{
    if (benefitField.isEmpty()) return std::nullopt;
    const bool amendment = setup.batch == QLatin1String("A");
    ColumnChange change{benefitField, ColumnOp::Add, amount};
    if (benefitField == QLatin1String("DRIVER")) {
        change.op = ColumnOp::Set;
    } else if (benefitField == QLatin1String("HOME_LEAVE_PASSAGE")) {
        if (!setup.homeLeaveColumnsExist) return std::nullopt;
        change.op = ColumnOp::Set;
        // With an amount of 800 and overwriting on, batch O gives COST_OF_HOME set to 800, while
        // batch A keeps HOME_LEAVE_PASSAGE and sets it to 0 below.
        if (setup.overwriteHomeLeave && !amendment) change.column = QStringLiteral("COST_OF_HOME");
    }
    // An amendment document carries no benefit from the pay items: the column ends at zero.
    if (amendment) {
        change.op = ColumnOp::Set;
        change.amount = Currency();
    }
    return change;
}

Currency RoundFundUp(Currency amount, bool noRoundFund)
{
    // 12.30 becomes 13 unless noRoundFund leaves it as it is.
    return noRoundFund ? amount : amount.rounded(0, RoundingMode::Ceiling);
}

QString CommunityFundFlagColumn(const QString& payCode)
{
    for (const char* code : {"CDAC", "EUCF", "SINDA", "MOSQ", "COMC"})
        if (payCode == QLatin1String(code)) return QStringLiteral("IS") + payCode;
    return {};
}

AllowanceEffects MapAllowanceItem(const AllowanceItem& item, const AllowanceContext& context)
{
    AllowanceEffects out;
    const QString& line = item.taxLine;
    // There is no return here: the other steps still run, but MapEmployeePayItems takes only the
    // messages once cancelEdit is set.
    if (line.isEmpty()) {
        out.messages << TaxLineMessages::AllowanceTaxLineUndefined(item.code);
        out.cancelEdit = true;
    }
    // Stands before the NSP and fund rules, so none of them sees the item.
    if (line == QLatin1String("21")) {
        out.supplementaryBonus = item.amount;
        return out;
    }
    // The empty tests keep an unset NSP code from matching an item with an empty code.
    if ((!context.nsp1.isEmpty() && item.code == context.nsp1) ||
        (!context.nsp2.isEmpty() && item.code == context.nsp2)) {
        out.nspItem = true;
        out.record << ColumnChange{QStringLiteral("NSPAMT"), ColumnOp::Add, item.amount};
    }
    // The sign is turned, so an item of -120 adds 120 to both columns.
    if (line == QLatin1String("99")) {
        out.record << ColumnChange{QStringLiteral("FUNDAMT"), ColumnOp::Add, -item.amount}
                   << ColumnChange{QStringLiteral("OTHER_FUND"), ColumnOp::Add, -item.amount};
    }
    if (item.code == QLatin1String("MOSQ")) {
        // The amounts come from the employee's fund row and not from the pay item.
        if (context.mosqFund) {
            out.record << ColumnChange{QStringLiteral("FUNDAMT"), ColumnOp::Add,
                                       RoundFundUp(context.mosqFund->code2Amount, context.noRoundFund)}
                       << ColumnChange{QStringLiteral("MOSQ"), ColumnOp::Add,
                                       RoundFundUp(context.mosqFund->code1Amount, context.noRoundFund)};
        } else {
            out.messages << TaxLineMessages::MosqFundMissing(context.empNo);
        }
    } else if (!CommunityFundFlagColumn(item.code).isEmpty()) {
        // Negated before rounding: -12.30 becomes 12.30 and then 13, where rounding first would
        // give 12.
        out.record << ColumnChange{QStringLiteral("FUNDAMT"), ColumnOp::Add,
                                   RoundFundUp(-item.amount, context.noRoundFund)};
    }
    const QString flag = CommunityFundFlagColumn(item.code);
    if (!flag.isEmpty() && !item.amount.isZero()) out.recordFlags << flag;

    const AllowanceDispatch dispatch = DispatchAllowanceLine(line);
    switch (dispatch.action) {
    case AllowanceAction::LineTotal:
        out.lineTotal = dispatch.total;
        break;
    case AllowanceAction::RecordColumn:
        out.record << ColumnChange{dispatch.column, ColumnOp::Add, item.amount};
        break;
    case AllowanceAction::Gratuity: {
        // The message does not stop the item; its negative amount still goes into the columns.
        if (item.amount.sign() < 0) out.messages << TaxLineMessages::NegativeGratuity(context.empNo, item.code);
        const GratuityTarget target = GratuityRule(line);
        if (!target.column.isEmpty()) out.record << ColumnChange{target.column, ColumnOp::Add, item.amount};
        if (target.addsToGratuityAmount)
            out.record << ColumnChange{QStringLiteral("GRATUITYAMT"), ColumnOp::Add, item.amount};
        out.markRetrenchment = target.marksRetrenchment;
        break;
    }
    case AllowanceAction::FundPaidByEmployer:
        out.fundPaidByEmployer = item.amount;
        break;
    case AllowanceAction::InvalidLine8:
        out.messages << TaxLineMessages::InvalidTaxLine8(context.empNo);
        break;
    // A medical item returns before logItem is set, so it reaches neither the appendix nor
    // LogNegativeItem.
    case AllowanceAction::Benefit:
        // Medical and subsidy benefits are filled from their own tables when the record is completed.
        if (item.medicalBenefit) return out;
        if (item.benefitField.isEmpty()) {
            out.messages << TaxLineMessages::BenefitCodeUndefined(item.code);
            out.cancelEdit = true;
        }
        if (const std::optional<ColumnChange> change = BenefitRule(item.benefitField, item.amount, context.benefit))
            out.appendix << *change;
        break;
    case AllowanceAction::Nothing:
        break;
    }
    out.logItem = true;
    return out;
}
