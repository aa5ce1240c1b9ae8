#include "engine/TaxLineSetupCheck.h"

#include "engine/TaxLineMessages.h"

namespace {

bool IsBenefitColumn(const QString& field, const QStringList& appendixColumns)
{
    // Without the home-leave columns such an item writes nothing, which is not a setup fault.
    if (field == QLatin1String("HOME_LEAVE_PASSAGE")) return true;
    return !field.isEmpty() && appendixColumns.contains(field, Qt::CaseInsensitive);
}

std::optional<QString> Problem(const UsedPayCode& used, const QStringList& appendixColumns)
{
    // Covers both a missing setup row and an empty line. Overtime and allowances test for the row
    // first, so `*used.taxLine` is read only when it holds a value.
    const bool lineMissing = !used.taxLine || used.taxLine->isEmpty();
    switch (used.kind) {
    case PayItemKind::Overtime:
        if (!used.taxLine) return TaxLineMessages::OvertimeTypeUndefined(used.code);
        if (lineMissing) return TaxLineMessages::OvertimeTaxLineEmpty(*used.taxLine, used.code);
        return std::nullopt;
    case PayItemKind::Shift:
        if (lineMissing) return TaxLineMessages::ShiftStatusUndefined(used.code);
        return std::nullopt;
    case PayItemKind::RestDay:
        if (lineMissing) return TaxLineMessages::RestDayTypeUndefined(used.code);
        return std::nullopt;
    case PayItemKind::Allowance:
        if (!used.taxLine) return std::nullopt;
        if (lineMissing) return TaxLineMessages::AllowanceTaxLineUndefined(used.code);
        if (*used.taxLine == QLatin1String("12") && !used.medicalBenefit &&
            !IsBenefitColumn(used.benefitField, appendixColumns))
            return TaxLineMessages::BenefitCodeUndefined(used.code);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

QStringList CheckTaxLineSetup(const QList<UsedPayCode>& used, const QStringList& appendixColumns)
{
    QStringList problems;
    for (const UsedPayCode& u : used)
        if (const std::optional<QString> p = Problem(u, appendixColumns)) problems << *p;
    return problems;
}
