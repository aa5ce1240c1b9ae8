/*
 * Turns a payroll month, an age and a wage into whole-dollar contributions. The period selects the
 * table and the rate year, the row search adds category and age, the wage then selects a band of
 * that row, and the band's rates, additions and deductions price the amount. Rates are held as an
 * integer mantissa with a decimal scale, so sums and percent conversions stay exact within the
 * size limits. Rows must be loaded before searching, as a search returns a pointer into the stored
 * rows.
 */
#include "CpfRateTable.h"

#include "common/DecimalNumber.h"

#include <cmath>

using kovra::detail::Int128;

namespace {

constexpr int MaxRateScale = 30;
constexpr Int128 MaxRateMantissa = 999'999'999'999'999'999;

Int128 pow10(int n) { return kovra::detail::powerOfTen128(n); }

// Brings an exact mantissa * 10^-scale into a Rate, dropping trailing digits (half away from zero)
// while it does not fit.
Currency::Rate makeRate(Int128 mantissa, int scale)
{
    // Each pass gives up one decimal: 1234567890123456789 at scale 2 becomes 123456789012345679 at
    // scale 1. At scale 0 there are no decimals left to drop, so a mantissa still too large is
    // clamped below.
    while ((mantissa > MaxRateMantissa || mantissa < -MaxRateMantissa || scale > MaxRateScale) && scale > 0) {
        mantissa = kovra::detail::divideRounded(mantissa, 10, RoundingMode::HalfAwayFromZero);
        --scale;
    }
    if (mantissa > MaxRateMantissa)
        mantissa = MaxRateMantissa;
    if (mantissa < -MaxRateMantissa)
        mantissa = -MaxRateMantissa;
    return Currency::Rate{static_cast<std::int64_t>(mantissa), scale};
}

// Compares the value with 1 without dividing: 17 at scale 0 exceeds 1 and is a percentage, 17 at
// scale 2 stays below 100 and is a fraction. Exactly 1 counts as a fraction, the whole amount.
bool isPercentage(const Currency::Rate& rate) { return Int128(rate.mantissa) > pow10(rate.scale); }

// A rate above 1 is stored in percent units.
Currency::Rate asFraction(const Currency::Rate& rate)
{
    return isPercentage(rate) ? PercentAsFraction(rate) : rate;
}

Currency timesRate(Currency amount, const Currency::Rate& rate)
{
    return amount.multiplied(rate, 4, RoundingMode::HalfAwayFromZero);
}

Currency wholeRounded(Currency x) { return x.rounded(0, RoundingMode::HalfAwayFromZero); }

}  // namespace

QString SqlTableName(CpfRateTableName table)
{
    switch (table) {
    case CpfRateTableName::CPF:
        return QStringLiteral("CPF");
    case CpfRateTableName::CPFNEW:
        return QStringLiteral("CPFNEW");
    case CpfRateTableName::CPFNEW2:
        return QStringLiteral("CPFNEW2");
    }
    return {};
}

CpfRateTableName CpfRateTableForPeriod(const QString& period)
{
    if (period < QLatin1String("200707"))
        return CpfRateTableName::CPF;
    if (period < QLatin1String("201009"))
        return CpfRateTableName::CPFNEW;
    return CpfRateTableName::CPFNEW2;
}

int CpfRateYear(const QString& period, int incomeYear)
{
    const auto within = [&](const char* from, const char* to) {
        return period >= QLatin1String(from) && period <= QLatin1String(to);
    };
    // Every listed range ends by December 2018, so a later month (every month of a current year)
    // is settled with one comparison.
    if (period > QLatin1String("201812"))
        return incomeYear;
    if (period <= QLatin1String("201102"))
        return 2011;
    if (within("201103", "201108"))
        return 2012;
    if (within("201109", "201112"))
        return 2013;
    // The later range is tested first, as the payroll has always done.
    if (within("201209", "201312"))
        return 2014;
    if (within("201201", "201208"))
        return 2013;
    if (within("201401", "201412"))
        return 2015;
    if (within("201501", "201512"))
        return 2016;
    if (within("201601", "201712"))
        return 2017;
    if (within("201801", "201812"))
        return 2018;
    // The ranges above cover each real month up to 201812, so only a text between them, such as
    // "201113", gets here.
    return incomeYear;
}

int YearsInHundredths(double years)
{
    const auto value = Currency::fromDouble(years);
    if (!value)
        return 0;
    // Raw values count ten-thousandths: 55.5 is 555000 and gives 5550.
    return static_cast<int>(value->rounded(2).raw() / 100);
}

void CpfRateTables::addRow(CpfRateTableName table, CpfRateRow row)
{
    std::vector<CpfRateRow>& rows = rows_[static_cast<std::size_t>(table)];
    // The place is taken before the push, when size() is still the new row's index, and YEAR is
    // read before the row is moved away. Indexes stay right when the vector reallocates; pointers
    // from findRateRow do not.
    byYear_[static_cast<std::size_t>(table)][row.YEAR].push_back(rows.size());
    rows.push_back(std::move(row));
}

const CpfRateRow* CpfRateTables::findRateRow(CpfRateTableName table, int rateYear, const QString& category, int ageHundredths) const
{
    const auto& byYear = byYear_[static_cast<std::size_t>(table)];
    const auto year = byYear.find(rateYear);
    if (year == byYear.end())
        return nullptr;
    // The ages are compared before the category text, which is the dearer test.
    for (const std::size_t at : year->second) {
        const CpfRateRow& row = rows_[static_cast<std::size_t>(table)][at];
        // Both age limits are inclusive.
        if (ageHundredths < row.ageFrom || (row.ageTo != 0 && ageHundredths > row.ageTo))
            continue;
        if (row.CPF_CAT != category)
            continue;
        return &row;
    }
    return nullptr;
}

Currency::Rate PercentAsFraction(const Currency::Rate& percent) { return makeRate(percent.mantissa, percent.scale + 2); }

Currency::Rate AddRates(const Currency::Rate& a, const Currency::Rate& b)
{
    const int scale = std::max(a.scale, b.scale);
    // Both mantissas are brought to the larger scale: 0.17 and 0.025 become 170 and 25 at scale 3,
    // giving 0.195.
    return makeRate(Int128(a.mantissa) * pow10(scale - a.scale) + Int128(b.mantissa) * pow10(scale - b.scale), scale);
}

bool IsZeroRate(const Currency::Rate& rate) { return rate.mantissa == 0; }

CpfWageBand SelectWageBand(const CpfRateRow& row, Currency wageBase, const std::optional<CpfVoluntaryRate>& voluntary)
{
    CpfWageBand result;
    const auto takeBand = [&](int band) {
        const CpfBandColumns& c = row.bandColumns[static_cast<std::size_t>(band - 1)];
        result.band = band;
        result.employerRate = c.employerRate;
        result.employeeRate = c.employeeRate;
        result.employerAddition = c.employerAddition;
        result.employeeAddition = c.employeeAddition;
        result.employerDeduction = c.employerDeduction;
        result.employeeDeduction = c.employeeDeduction;
    };
    const auto positive = [](const Currency::Rate& r) { return r.mantissa > 0; };

    // Bands are tried from the top down, and a wage equal to a limit belongs to the band below it.
    // Bands 4 and 3 also need a positive employer rate; without one the wage falls through to the
    // next lower test.
    if (wageBase > row.SALARY_TO[4]) {
        result.band = 5;
        result.employerRate = row.S5_ER_OW;
        result.employeeRate = row.S5_AW_EE;
    } else if (wageBase > row.SALARY_TO[3] && positive(row.bandColumns[3].employerRate)) {
        takeBand(4);
    } else if (wageBase > row.SALARY_TO[2] && positive(row.bandColumns[2].employerRate)) {
        takeBand(3);
    } else if (wageBase > row.SALARY_TO[1]) {
        takeBand(2);
    } else if (wageBase > row.SALARY_TO[0]) {
        takeBand(1);
    } else {
        return result;  // band 0: nothing is contributed
    }
    // Conversion must come before the voluntary rates, which are already fractions: 17 and 0.02
    // give 0.19 this way, but adding first would give 17.02, read as 0.1702.
    result.employerRate = asFraction(result.employerRate);
    result.employeeRate = asFraction(result.employeeRate);
    if (result.band == 5 && voluntary) {
        result.employerRate = AddRates(result.employerRate, voluntary->ER_VOL);
        result.employeeRate = AddRates(result.employeeRate, voluntary->EE_VOL);
    }
    return result;
}

CpfContribution ComputeBandContribution(const CpfWageBand& band, Currency amount)
{
    CpfContribution out;
    switch (band.band) {
    case 5: {
        // With rates 0.2 and 0.17 on 1234.56, the employee's 246.912 is cut to 246; the total
        // 456.7872 less 246 leaves 210.7872, so the employer pays 211.
        const Currency employeeShare = timesRate(amount, band.employeeRate).truncatedWhole();
        out.employee = -employeeShare;
        out.employer = wholeRounded(timesRate(amount, AddRates(band.employerRate, band.employeeRate)) - employeeShare);
        break;
    }
    case 2:
    case 3:
    case 4: {
        // A zero rate means no share at all, so its addition is left out too.
        const Currency e = IsZeroRate(band.employeeRate)
            ? Currency()
            : timesRate(amount - band.employeeDeduction, band.employeeRate) + band.employeeAddition;
        const Currency r = IsZeroRate(band.employerRate)
            ? Currency()
            : timesRate(amount - band.employerDeduction, band.employerRate) + band.employerAddition;
        out.employee = -e.truncatedWhole();
        // The total uses the employee's share before it is cut: shares of 60.9 and 102.255 make
        // 163, of which the employee bears 60 and the employer 103.
        out.employer = wholeRounded(e + r) - e.truncatedWhole();
        break;
    }
    case 1:
        // Band 1 charges the employer alone.
        if (!IsZeroRate(band.employerRate))
            out.employer = wholeRounded(timesRate(amount - band.employerDeduction, band.employerRate));
        break;
    default:
        break;
    }
    return out;
}
