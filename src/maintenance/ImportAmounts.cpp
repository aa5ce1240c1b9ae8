/*
 * Tests imported amounts and texts against the limits of the column they go to, and returns the
 * reason for a refusal or an empty string. The two column functions give the bound;
 * AmountOutOfBound applies it to the parsed amount, and CellOutOfBound also looks at the typed
 * digits, which the amount may no longer show. FileTextProblem does the same for text. No value is
 * changed, and the only state is two constant tables.
 */
#include "maintenance/ImportAmounts.h"

#include "common/TextFunctions.h"

#include <QHash>

namespace maintenance {

// The order of the tests decides which reason is shown when several apply: sign, then size, then
// decimals.
QString AmountOutOfBound(Currency amount, const AmountBound& bound)
{
    if (!bound.allowNegative && amount.sign() < 0)
        return QStringLiteral("cannot be negative");
    // For 7 digits the limit is 10,000 x 10^7 = 10^11 raw, so 9,999,999.99 passes and
    // 10,000,000.00 is refused. The loop stops before a multiplication could overflow.
    std::int64_t limit = Currency::Scale;  // 10^digitsBefore in ten-thousandths, capped at the type's range
    for (int i = 0; i < bound.digitsBefore && limit <= Currency::MaxRaw / 10; ++i)
        limit *= 10;
    if (amount.abs().raw() >= limit)
        return QStringLiteral("has more than %1 digits before the decimal point").arg(bound.digitsBefore);
    // For 2 decimals the unit is 100: 12.345 is raw 123450 and leaves 50, so it is refused. With 4
    // or more the unit stays 1 and refuses nothing.
    std::int64_t unit = 1;
    for (int i = bound.digitsAfter; i < 4; ++i)
        unit *= 10;
    if (amount.raw() % unit != 0)
        return QStringLiteral("has more than %1 decimals").arg(bound.digitsAfter);
    return {};
}

QString CellOutOfBound(const QString& text, Currency amount, const AmountBound& bound)
{
    if (const QString outside = AmountOutOfBound(amount, bound); !outside.isEmpty())
        return outside;
    const QString trimmed = text.trimmed();
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    if (point < 0)
        return {};
    // Holds the place of the last non-zero decimal, so trailing zeros cost nothing: "1.2300"
    // counts 2, "1.00001" counts 5. The scan ends at the first character that is no digit.
    qsizetype decimals = 0;
    for (qsizetype i = point + 1; i < trimmed.size() && trimmed.at(i).isDigit(); ++i) {
        if (trimmed.at(i) != QLatin1Char('0'))
            decimals = i - point;
    }
    return decimals > bound.digitsAfter ? QStringLiteral("has more than %1 decimals").arg(bound.digitsAfter) : QString();
}

AmountBound BenefitAmountBound(const QString& column)
{
    // Built once, on the first call. The lookup is case-sensitive, and a column not listed gets
    // kAmountBound.
    static const QHash<QString, AmountBound> bounds = [] {
        QHash<QString, AmountBound> b;
        for (const char* app8a : {"AVRENT_EMPLOYEE1", "FURNITURE_VALUE", "FURNITURE_RENT", "PUBLICUTILITIES", "TEL", "PAGER",
                                  "SUITCASE", "GOLFBAG", "CAMERA", "SERVANT", "DRIVER", "UPKEEP", "HOTEL_ACCOMMODATION",
                                  "HOTEL_AMT", "COST_OF_HOME", "HOME_LEAVE_PASSAGE", "INTEREST_PAYMENT1", "LIFE_INSURANCE1",
                                  "FREE_HOLIDAY1", "EDUCATIOANL_EXPENSE1", "NON_MONETORY_AWARD1", "CLUD_FEE1", "ASSET_GAIN1",
                                  "VEHICLE_COST1", "CAR_BENEFIT1", "OTHER_BENEFIT1"})
            b.insert(QLatin1String(app8a), {7, 2, true});
        b.insert(QStringLiteral("RESIDENCE_VALUE"), {7, 2, false});
        b.insert(QStringLiteral("AV/RENT_EMPLOYER"), {7, 2, false});
        for (const char* ir8a : {"ACCRUED_1", "ACCRUED_2", "FUND_PAID_EMPLOYER"})
            b.insert(QLatin1String(ir8a), {9, 2, true});
        b.insert(QStringLiteral("NO_OF_DAY"), kDayBound);
        b.insert(QStringLiteral("NO_OF_EMP_SHARE"), kSharerBound);
        b.insert(QStringLiteral("OTHER_CPFEE"), {8, 2, true});
        b.insert(QStringLiteral("OTHER_CPFER"), {8, 2, true});
        b.insert(QStringLiteral("VARIANCE_ER"), {12, 0, true});
        b.insert(QStringLiteral("INC_BORNE_ER"), {6, 2, true});
        b.insert(QStringLiteral("INC_BORNE_EE"), {6, 2, true});
        b.insert(QStringLiteral("EXEMPT_INCOME"), {6, 2, true});
        return b;
    }();
    return bounds.value(column, kAmountBound);
}

AmountBound AdjustmentAmountBound(const QString& column)
{
    if (column == QLatin1String("CPFEE"))
        return {7, 2, true};
    if (column == QLatin1String("FUNDAMT") || column == QLatin1String("MOSQ") || column == QLatin1String("LIPD"))
        return {5, 2, true};
    return {9, 2, true};
}

const QStringList& RemarksReachingNoFile()
{
    static const QStringList remarks = {QStringLiteral("REMARK"),        QStringLiteral("GRATUITY_REMARK"),
                                        QStringLiteral("LUMPSUM_DESC1"), QStringLiteral("LUMPSUM_DESC2"),
                                        QStringLiteral("BENEFIT_REMARK"), QStringLiteral("REMARK1"),
                                        QStringLiteral("REMARK2")};
    return remarks;
}

QString FileTextProblem(const QString& text, const QString& column)
{
    // This rule has no exception; the remarks are let off the control character test only.
    if (!IsLatin1Text(text))
        return QStringLiteral("holds characters outside Latin-1");
    if (HasControlCharacter(text) && !RemarksReachingNoFile().contains(column, Qt::CaseInsensitive))
        return QStringLiteral("holds a control character");
    return {};
}

} // namespace maintenance
