/*
 * Computes a residence value with integer arithmetic on ten-thousandths, so no binary fraction
 * error enters. ComputeResidenceValue picks the shared annual value plus furniture, or else the
 * furniture rent, and takes off the rent the employee paid. Each part is brought to cents before
 * the subtraction.
 */
#include "engine/ResidenceValue.h"

#include "common/DecimalNumber.h"
#include "common/RoundingFunctions.h"

using kovra::detail::Int128;

namespace {

Int128 Abs128(Int128 v) { return v < 0 ? -v : v; }

// n / d rounded to the nearest integer, an exact half going to the even neighbour (d > 0).
Int128 DivideHalfEven(Int128 n, Int128 d)
{
    const Int128 q = n / d;  // toward zero
    const Int128 r = n % d;
    const Int128 twice = Abs128(r) * 2;
    // 7 / 2 leaves a tie on the odd 3 and gives 4; 5 / 2 ties on the even 2 and stays 2.
    const bool awayFromZero = twice > d || (twice == d && q % 2 != 0);
    if (!awayFromZero) return q;
    // The sign comes from n because q may be 0: -3 / 4 has q 0 and must become -1.
    return n < 0 ? q - 1 : q + 1;
}

}  // namespace

Currency TruncateCurrency(int factor, Currency amount)
{
    if (factor <= 0 || Currency::Scale % factor != 0) return amount;
    const std::int64_t unit = Currency::Scale / factor;
    // Integer division drops the rest: with factor 100 the unit is 100, so 12.3456 (raw 123456)
    // becomes 12.34, and -12.3456 becomes -12.34.
    return Currency::fromRaw(amount.raw() / unit * unit);
}

Currency ApportionedAnnualValue(Currency days, int daysInYear, Currency annualValue, int sharers)
{
    if (sharers < 1 || daysInYear < 1 || annualValue.raw() <= 0) return Currency();
    // In ten-thousandths: days.raw / Scale / daysInYear * annual.raw / sharers. Both raws are below
    // 2^63, so the product fits in 128 bits.
    const Int128 numerator = Int128(days.raw()) * Int128(annualValue.raw());
    // 100 days of 365, an annual value of 36500 and 2 sharers give 5000.00.
    const Int128 denominator = Int128(Currency::Scale) * daysInYear * sharers;
    const Int128 raw = DivideHalfEven(numerator, denominator);
    const Int128 limit = Currency::MaxRaw;
    // Clamped before the cast, since a larger value would not fit in 64 bits.
    const Int128 clamped = raw > limit ? limit : (raw < -limit ? -limit : raw);
    return TruncateCurrency(100, Currency::fromRaw(static_cast<std::int64_t>(clamped)));
}

Currency EmployeeRentPaid(const ResidenceRow& row)
{
    // Only the generated part loses its sign: -100 and 20 give 120.
    return RoundDecimals(2, row.AvRentEmployee.abs() + row.AvRentEmployee1);
}

Currency FurnitureShare(const QString& furnitureIndicator, Currency annualValue)
{
    Currency::Rate rate;
    if (furnitureIndicator == QLatin1String("F"))
        rate = {5, 1};
    else if (furnitureIndicator == QLatin1String("P"))
        rate = {4, 1};
    else
        return Currency();
    return TruncateCurrency(100, annualValue.multiplied(rate, 4, RoundingMode::HalfAwayFromZero));
}

ResidenceValueResult ComputeResidenceValue(const ResidenceRow& row, int daysInYear)
{
    ResidenceValueResult result;
    Currency value;
    if (row.AvRentEmployer.raw() > 0 && row.NoOfEmpShare > 0) {
        result.branch = ResidenceBranch::AnnualValueShare;
        result.annualValue = ApportionedAnnualValue(row.NoOfDay, daysInYear, row.AvRentEmployer, row.NoOfEmpShare);
        result.furnitureValue = FurnitureShare(row.FurnitureIndicator, result.annualValue);
        value = result.annualValue + result.furnitureValue;
    } else {
        // A positive employer rent gets here only when the sharers are below 1.
        result.sharersMissing = row.AvRentEmployer.raw() > 0;
        if (row.FurnitureRent.raw() > 0) {
            result.branch = ResidenceBranch::FurnitureRent;
            value = row.FurnitureRent;
        }
    }
    result.rentPaid = EmployeeRentPaid(row);
    // Rent above the value gives a negative result: 500 less 600 is -100.
    result.residenceValue = TruncateCurrency(100, value) - result.rentPaid;
    return result;
}
