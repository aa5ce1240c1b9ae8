/*
 * Lets the wages of records that share an account number count together, in two separate ways. One
 * builds twelve work rows by adding up whole months of the matching records, limited by leaving
 * date. The other sums only the capped ordinary wages and the additional wages paid of the
 * matching records, with no leaving-date test, feeds them into the yearly recomputation as extra
 * use of the ceiling, and tests the resulting figures. Both rely on the same account match.
 */
#include "CpfMerge.h"

#include <algorithm>

namespace {

CpfAmount plus(CpfAmount a, CpfAmount b)
{
    if (!a || !b)
        return std::nullopt;  // an empty amount stays visible to the recomputation, which reports it
    return *a + *b;
}

void addInto(CpfMonth& into, const CpfMonth& m)
{
    into.CPFOWWAGE = plus(into.CPFOWWAGE, m.CPFOWWAGE);
    into.CPFAWWAGE = plus(into.CPFAWWAGE, m.CPFAWWAGE);
    into.PAID = plus(into.PAID, m.PAID);
    into.EMPLOYEECPF = plus(into.EMPLOYEECPF, m.EMPLOYEECPF);
    into.EMPLOYERCPF = plus(into.EMPLOYERCPF, m.EMPLOYERCPF);
}

// Account numbers are fixed-width text: trailing blanks do not make another account.
bool sharesAccount(const CpfAccountRecord& employee, const CpfAccountRecord& other)
{
    const QString account = employee.FUND_AC_NO.trimmed();
    // Without the blank test, records lacking an account would match each other. The EMP_NO test
    // lets companyRecords contain the employee's own record without counting it twice.
    return !account.isEmpty() && other.FUND_AC_NO.trimmed() == account && other.EMP_NO != employee.EMP_NO;
}

// A record that has left takes only the records that had left by then, so a re-hire's later wages
// never reach the earlier record.
bool mergesInto(const CpfAccountRecord& employee, const CpfAccountRecord& other)
{
    if (!employee.TERMINATION_DATE.isValid())
        return true;
    // An invalid QDate sorts before valid ones, so without the validity test a record still
    // employed would pass as having left earlier.
    return other.TERMINATION_DATE.isValid() && other.TERMINATION_DATE <= employee.TERMINATION_DATE;
}

}  // namespace

bool IsMergeCandidate(const CpfYearFigures& f)
{
    if (f.CPFAWWAGE + f.CPFOWWAGE >= Currency::fromWhole(85000))
        return true;
    // The variances are netted first: 50 and -50 cancel and do not list the employee.
    return !(f.empeeVariance + f.EmperVariance).isZero();
}

std::vector<CpfMonth> BuildMergedMonths(const CpfAccountRecord& employee, const std::vector<CpfAccountRecord>& companyRecords, int incomeYear)
{
    std::vector<CpfMonth> rows;
    rows.reserve(12);
    for (int month = 1; month <= 12; ++month) {
        const QString period = QStringLiteral("%1%2").arg(incomeYear).arg(month, 2, 10, QLatin1Char('0'));
        // Rows start at zero, not empty, because plus() keeps an empty side empty and would lose
        // every later amount.
        rows.push_back({period, Currency(), Currency(), Currency(), Currency(), Currency()});
    }
    const auto addMonths = [&](const CpfAccountRecord& record) {
        for (const CpfMonth& m : record.months) {
            auto row = std::find_if(rows.begin(), rows.end(), [&](const CpfMonth& r) { return r.PERIOD == m.PERIOD; });
            // A month of another year finds no row and is dropped.
            if (row != rows.end())
                addInto(*row, m);
        }
    };
    addMonths(employee);
    for (const CpfAccountRecord& other : companyRecords)
        if (sharesAccount(employee, other) && mergesInto(employee, other))
            addMonths(other);
    return rows;
}

CpfSameAccountResult SumSameAccount(const CpfAccountRecord& employee, const std::vector<CpfAccountRecord>& companyRecords,
                                    const QString& firstPeriod, const QString& lastPeriod)
{
    CpfSameAccountResult result;
    for (const CpfAccountRecord& other : companyRecords) {
        if (!sharesAccount(employee, other))
            continue;
        for (const CpfMonth& m : other.months) {
            if (m.PERIOD < firstPeriod || m.PERIOD > lastPeriod)
                continue;
            if (!m.CPFOWWAGE)
                result.issues.append({EngineIssueKind::NullAmount, other.EMP_NO, m.PERIOD, QStringLiteral("CPFOWWAGE")});
            if (!m.PAID)
                result.issues.append({EngineIssueKind::NullAmount, other.EMP_NO, m.PERIOD, QStringLiteral("ACTUAL_AW_PAID")});
            // Each record's month is capped by itself. An empty amount counts as zero here but has
            // already left an issue.
            result.sums.cappedOrdinaryWages += CapOrdinaryWage(m.PERIOD, m.CPFOWWAGE.value_or(Currency()));
            result.sums.additionalWagesPaid += m.PAID.value_or(Currency());
        }
    }
    return result;
}

CpfMergeCheck CheckEmployeeCpf(const CpfEmployee& employee, const std::vector<CpfMonth>& months,
                               const std::vector<CpfAccountRecord>& companyRecords, const QString& periodBox, const CpfYearInput& input)
{
    const CpfAccountRecord self{employee.EMP_NO, employee.FUND_AC_NO, employee.TERMINATION_DATE, {}};
    const CpfSameAccountResult others = SumSameAccount(self, companyRecords, periodBox.left(4) + QStringLiteral("01"), periodBox);
    CpfYearInput older = input;
    // The recomputation takes sameAccount into account for the Older kind only.
    older.kind = CpfModuleKind::Older;
    older.sameAccount = others.sums;
    const CpfYearResult year = ComputeEmployeeCpfYear(employee, months, older);
    CpfMergeCheck check;
    check.issues = others.issues + year.issues;
    check.candidate = check.issues.isEmpty() && year.figures && IsMergeCandidate(*year.figures);
    return check;
}
