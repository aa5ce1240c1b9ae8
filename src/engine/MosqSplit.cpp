/*
 * Divides each period's deduction by a band table and sums the parts into one row per employee.
 * BuildMosqSplit drives it: it calls SplitMosqDeduction for each usable deduction, which picks its
 * table through MosqBandTableFor. The result is returned in memory, and its error must be checked
 * before its rows are used.
 */
#include "MosqSplit.h"

#include <map>

namespace {

// The raw value counts four decimals, hence the factor: cents(1100) is raw 110000, which is 11.00.
Currency cents(std::int64_t n) { return Currency::fromRaw(n * 100); }

// Order matters twice: tables run from the oldest period range to the open-ended one, and bands
// from the highest limit down, because both lookups take the first match.
std::vector<MosqBandTable> makeTables()
{
    return {
        {QStringLiteral("200902"), {{cents(1100), cents(750)}, {cents(850), cents(500)}, {cents(400), cents(250)}}, std::nullopt},
        {QStringLiteral("201605"),
         {{cents(1600), cents(1075)}, {cents(1250), cents(800)}, {cents(500), cents(360)}, {cents(350), cents(225)}},
         std::nullopt},
        {QString(),
         {{cents(2600), cents(1750)},
          {cents(2400), cents(1600)},
          {cents(2200), cents(1450)},
          {cents(1950), cents(1350)},
          {cents(1500), cents(1100)},
          {cents(650), cents(500)},
          {cents(450), cents(300)}},
         cents(175)},
    };
}

}  // namespace

const std::vector<MosqBandTable>& MosqBandTables()
{
    static const std::vector<MosqBandTable> tables = makeTables();
    return tables;
}

// Periods are compared as text, which follows time while they all have the YYYYMM form: "201003"
// is past "200902" but not past "201605", so it gets the second table.
const MosqBandTable& MosqBandTableFor(const QString& period)
{
    const auto& tables = MosqBandTables();
    for (const MosqBandTable& t : tables)
        if (t.lastPeriod.isEmpty() || period <= t.lastPeriod)
            return t;
    return tables.back();
}

MosqSplitPart SplitMosqDeduction(const QString& period, Currency deduction)
{
    MosqSplitPart part;
    if (deduction.isZero())
        return part;
    const MosqBandTable& table = MosqBandTableFor(period);
    std::optional<Currency> mosq;
    for (const MosqBand& band : table.bands) {
        if (deduction >= band.atLeast) {
            mosq = band.mosqPart;
            break;
        }
    }
    if (!mosq) {
        if (table.fixedPartBelow) {
            mosq = *table.fixedPartBelow;
        } else {
            // Half of a four-decimal amount has five decimals: it is rounded to cents once, from its
            // exact value, never through four decimals first.
            const Currency half = deduction.multiplied(Currency::Rate{5, 1}, 2, RoundingMode::HalfAwayFromZero);
            // In period 201605 a deduction of 3.33 lies below the last band: half is 1.665,
            // MENDAKI gets 1.67 and MOSQ the remaining 1.66, so no cent is lost.
            mosq = deduction - half;
        }
    }
    part.bandPart = *mosq;
    // In the bands listed here the MOSQ part is below the band's limit, so only the fixed part can
    // exceed the deduction: 1.00 against 1.75 gives MOSQ 1.00 and MENDAKI 0.00, while bandPart
    // keeps 1.75 for the message.
    if (*mosq > deduction) {
        part.mosq = deduction;
        part.cutToDeduction = true;
    } else {
        part.mosq = *mosq;
    }
    part.mendaki = deduction - part.mosq;
    return part;
}

MosqSplitResult BuildMosqSplit(const QString& incomeYear, const std::vector<MosqDeductionRow>& deductions,
                               const std::vector<ContrFundRow>& adjustedRows)
{
    MosqSplitResult result;
    std::map<QString, ContrFundRow> adjusted;
    for (const ContrFundRow& row : adjustedRows)
        adjusted.emplace(row.EMP_NO, row);

    std::map<QString, std::size_t> rowOf;  // employee -> index in result.rows
    std::vector<QString> adjustedTouched;
    for (const MosqDeductionRow& d : deductions) {
        // The user's row replaces the computed one, so these deductions are not summed; the
        // employee is only noted for the check at the end.
        if (adjusted.count(d.empcode)) {
            adjustedTouched.push_back(d.empcode);
            continue;
        }
        auto [it, added] = rowOf.try_emplace(d.empcode, result.rows.size());
        // The row is made before the amount is looked at, so an employee with nothing but null
        // amounts or refunds still gets a row of zeros.
        if (added) {
            ContrFundRow fresh;
            fresh.YEAR = incomeYear;
            fresh.EMP_NO = d.empcode;
            result.rows.push_back(fresh);
        }
        ContrFundRow& row = result.rows[it->second];
        if (!d.amount) {
            result.messages.append({EngineIssueKind::NullAmount, d.empcode, d.period, QStringLiteral("the MOSQ deduction")});
            continue;
        }
        if (*d.amount > Currency())
            continue;  // a refund adds nothing
        const Currency a = d.amount->abs();
        row.TOTAL_AMT += a;
        // Each period is split before summing, since the bands apply to one deduction: two of
        // 11.00 in the first table give 15.00 and 7.00, while splitting 22.00 once would give 7.50
        // and 14.50.
        const MosqSplitPart part = SplitMosqDeduction(d.period, a);
        if (part.cutToDeduction) {
            result.messages.append({EngineIssueKind::MosqDeductionBelowPart, d.empcode, d.period,
                                    QStringLiteral("MOSQ deduction %1 is less than the band's MOSQ amount %2; MOSQ %1, MENDAKI 0.00")
                                        .arg(a.toString(2), part.bandPart.toString(2))});
        }
        row.CODE1_AMT += part.mosq;
        row.CODE2_AMT += part.mendaki;
    }

    const auto addsUp = [](const ContrFundRow& r) { return r.CODE1_AMT + r.CODE2_AMT == r.TOTAL_AMT; };
    for (const ContrFundRow& row : result.rows) {
        if (!addsUp(row)) {
            result.error = QStringLiteral("Employee# %1 Invalid MOSQ amount found!").arg(row.EMP_NO);
            return result;
        }
    }
    // Overwritten rows come from the database and can be out of balance; only those whose employee
    // has a deduction this year are checked.
    for (const QString& empNo : adjustedTouched) {
        if (!addsUp(adjusted.at(empNo))) {
            result.error = QStringLiteral("Employee# %1 Invalid MOSQ amount found!").arg(empNo);
            return result;
        }
    }
    return result;
}
