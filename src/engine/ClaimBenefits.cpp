/*
 * Collects the medical and subsidy codes that feed a benefit column, along with the year's
 * approved claims of all employees, then adds one employee's sums to the Appendix 8A main row.
 * LoadClaimBenefitCodes has to run first: FillMedicalBenefits works from the vector it fills and
 * queries no claims itself, so claims approved after loading are not counted. In multi-company
 * mode the employee's career rows decide which claims belong to the company.
 */
#include "ClaimBenefits.h"

#include "Appendix8AStore.h"
#include "platform/db/Query.h"

#include <optional>

bool IsAppendix8ABenefitColumn(const QString& column)
{
    const QString c = column.toUpper();
    static const QStringList others{QStringLiteral("AV/RENT_EMPLOYEE"), QStringLiteral("HOME_LEAVE_PASSAGE"),
                                    QStringLiteral("COST_OF_HOME")};
    return BenefitPairColumns().contains(c) || FurnitureItemColumns().contains(c) || others.contains(c);
}

bool LoadClaimBenefitCodes(db::Connection& conn, const Appendix8AStore& store, std::vector<ClaimBenefitCode>& codes,
                           QStringList& problems, QString* error)
{
    codes.clear();
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT CODE,APY_MSG AS BENEFIT_IN_KIND ,MAPFIELD AS ALLOW_CODE FROM CODE WHERE "
                            "CATEGORY=:CATEGORY AND APY_MSG IS NOT NULL ORDER BY CODE"));
    // The same statement is opened once per category, with only the binding changed; the order
    // here puts the MED codes ahead of the SUB codes in the result.
    for (const QString& category : {QStringLiteral("MED"), QStringLiteral("SUB")}) {
        q.bind(QStringLiteral("CATEGORY"), category);
        if (!q.open()) {
            if (error)
                *error = q.lastError();
            return false;
        }
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            const QString column = q.asString(QStringLiteral("BENEFIT_IN_KIND")).trimmed();
            // A code with an ALLOW_CODE is passed over silently, before the column check, so it
            // never shows up as a setup problem.
            if (column.isEmpty() || !q.asString(QStringLiteral("ALLOW_CODE")).trimmed().isEmpty())
                continue;
            const QString code = q.asString(QStringLiteral("CODE")).trimmed();
            if (!IsAppendix8ABenefitColumn(column) || !store.HasColumn(column)) {
                problems << QStringLiteral("Benefit code %1 (%2) names %3, which is not an Appendix 8A benefit column.")
                                .arg(code, category, column);
                continue;
            }
            // The upper-case spelling lets two codes naming one column in different case share a
            // single entry when FillMedicalBenefits builds its zeros.
            codes.push_back({category, code, column.toUpper(), {}});
        }
    }
    if (codes.empty())
        return true;

    const int year = store.Key().year.toInt();
    q.setSql(QStringLiteral("SELECT EMPCODE,MEDICAL_CODE,SUBCODE,MEDICAL_DATE, EMPLOYER_AMOUNT AS AMOUNT FROM MEDICAL "
                            "WHERE CLAIM_APPROVED = 1 AND MEDICAL_DATE>=:DATE1 AND MEDICAL_DATE<=:DATE2"));
    q.bind(QStringLiteral("DATE1"), QDate(year, 1, 1));
    q.bind(QStringLiteral("DATE2"), QDate(year, 12, 31));
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // Kept apart by category, since a medical code and a subsidy code may have the same text.
    QHash<QString, ClaimBenefitCode*> medical;
    QHash<QString, ClaimBenefitCode*> subsidy;
    // The maps point into `codes`, so the vector must not grow or be reordered until the claims
    // are distributed.
    for (ClaimBenefitCode& c : codes)
        (c.category == QLatin1String("MED") ? medical : subsidy).insert(c.CODE, &c);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString subCode = q.asString(QStringLiteral("SUBCODE"));
        // A filled SUBCODE decides alone: when it matches no subsidy code taking part, the claim
        // is dropped instead of falling back to its MEDICAL_CODE.
        ClaimBenefitCode* code = subCode.trimmed().isEmpty() ? medical.value(q.asString(QStringLiteral("MEDICAL_CODE")))
                                                             : subsidy.value(subCode);
        if (code)
            code->claims[q.asString(QStringLiteral("EMPCODE"))].push_back(
                {q.asDate(QStringLiteral("MEDICAL_DATE")), Currency::fromVariant(q.value(QStringLiteral("AMOUNT")))});
    }
    return true;
}

QString CompanyAtClaimDate(const std::vector<CareerRow>& career, const QDate& claimDate)
{
    if (career.empty())
        return {};
    for (const CareerRow& row : career) {
        if (row.PAY_EFFECTIVE_DATE >= claimDate)
            return row.COMPANY;
    }
    return career.back().COMPANY;
}

namespace {

bool loadCareer(db::Connection& conn, const QString& empNo, std::vector<CareerRow>& career, QString* error)
{
    db::Query q(conn);
    // CompanyAtClaimDate takes the first row that fits, so it depends on this order; among rows of
    // the same date the lowest ID wins.
    q.setSql(QStringLiteral("SELECT EMP_CODE,PAY_EFFECTIVE_DATE,ID,COMPANY FROM EMP_PROS WHERE EMP_CODE = :EMP_CODE "
                            "ORDER BY PAY_EFFECTIVE_DATE, ID"));
    q.bind(QStringLiteral("EMP_CODE"), empNo);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        career.push_back({q.asDate(QStringLiteral("PAY_EFFECTIVE_DATE")), q.asInt(QStringLiteral("ID")),
                          q.asString(QStringLiteral("COMPANY")).trimmed()});
    return true;
}

} // namespace

bool FillMedicalBenefits(db::Connection& conn, Appendix8AStore& store, const std::vector<ClaimBenefitCode>& codes,
                         const QString& empNo, int year, const QString& companyCode, QString* error)
{
    if (codes.empty())
        return true;
    QString readError;
    // A null result has two meanings: with an empty readError the row doesn't exist yet and there
    // is nothing to clear, otherwise the read failed.
    if (store.FindMain(empNo, &readError)) {
        // Zeroing keeps a second run from adding the same claims again. All columns are cleared
        // before any sum is added because codes may share one: sums of 30 and 20 give 50, whereas
        // clearing code by code would leave 20.
        QVariantMap zeros;
        for (const ClaimBenefitCode& c : codes)
            zeros.insert(c.BENEFIT_IN_KIND, 0.0);
        if (!store.UpdateMain(empNo, zeros, error))
            return false;
    } else if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return false;
    }

    // Read at most once per employee, and only when a company is given and some code has claims
    // for the employee.
    std::optional<std::vector<CareerRow>> career;
    for (const ClaimBenefitCode& c : codes) {
        const auto claims = c.claims.constFind(empNo);
        if (claims == c.claims.cend())
            continue;
        if (!companyCode.isEmpty() && !career) {
            career.emplace();
            if (!loadCareer(conn, empNo, *career, error))
                return false;
        }
        Currency sum;
        for (const ClaimRow& claim : *claims) {
            if (claim.MEDICAL_DATE.year() != year)
                continue;
            // An employee without career rows has an empty company, which never equals the given
            // one, so none of the claims count.
            if (!companyCode.isEmpty() && CompanyAtClaimDate(*career, claim.MEDICAL_DATE) != companyCode)
                continue;
            sum += claim.AMOUNT;
        }
        // A zero sum is not written, so an employee without counted claims gets no main row from
        // here.
        if (!sum.isZero() && !store.AddToMain(empNo, c.BENEFIT_IN_KIND, sum, error))
            return false;
    }
    return true;
}
