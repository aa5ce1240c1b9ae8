/*
 * Derives the amounts and the revision of an Appendix 8A record and carries an amendment's total
 * into IR8A_ADJ. The residence and benefit amounts come from the engine's functions, fed with a
 * row view of the record map. The revision follows from three facts about the employee's
 * adjustment rows, which can be read for one employee with a single statement or for a whole batch
 * at once. Both ways end in the same small rule, so a change to how one reads the facts has to be
 * made in the other too.
 */
#include "maintenance/Appendix8AValues.h"

#include "engine/RecordCompletion.h"
#include "engine/ResidenceApply.h"
#include "engine/ResidenceValue.h"
#include "maintenance/AdjustmentList.h"
#include "platform/db/PreparedQueries.h"

#include <algorithm>
#include <vector>

namespace maintenance {

void RecomputeResidence(QVariantMap& record, bool overwrite, int daysInYear)
{
    // Returns before either column is touched, so a residence value entered by hand and its
    // furniture value both stay.
    if (overwrite)
        return;
    const ResidenceValueResult value = ComputeResidenceValue(ResidenceRowOf(Appendix8ARow(record)), daysInYear);
    // In the other branches FURNITURE_VALUE is left out of the record's update, while
    // RESIDENCE_VALUE below is set whichever branch was taken.
    if (value.branch == ResidenceBranch::AnnualValueShare)
        record.insert(QStringLiteral("FURNITURE_VALUE"), value.furnitureValue.toVariant());
    record.insert(QStringLiteral("RESIDENCE_VALUE"), value.residenceValue.toVariant());
}

// Say the first record has benefits of 1000, furniture of 200 and a residence value of 3000 with 2
// sharers, and the second has furniture of 100 and a residence value of 500 with no sharers.
// Without the home leave column the total is 1000 + 200 + 3000 + 100 = 4300. An empty list gives
// zero.
Currency ComputeValueInKindTotal(const QList<QVariantMap>& records, bool hasHomeLeaveColumn)
{
    Currency total;
    for (int i = 0; i < records.size(); ++i) {
        const Appendix8ARow row(records[i]);
        // The benefits belong to the employee and not to an address, so the list must start with
        // the first address; another order would count the wrong record's benefits.
        if (i == 0) {
            total += RecordBenefitValue(row);
            if (hasHomeLeaveColumn)
                total += row.Amount(QStringLiteral("HOME_LEAVE_PASSAGE"));
        }
        total += RecordFurnitureValue(row);
        if (ResidenceRowOf(row).NoOfEmpShare != 0)
            total += row.Amount(QStringLiteral("RESIDENCE_VALUE"));
    }
    return total;
}

RunResult PostValueInKindAdjustment(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                                    int revision, const QString& company, Currency total)
{
    db::Query q(connection);
    // The same key serves the lookup and the write, so it is bound again after each setSql.
    const auto bindKey = [&] {
        q.bind(QStringLiteral("IRYEAR"), context.IncomeYear);
        q.bind(QStringLiteral("EMPCODE"), empNo);
        q.bind(QStringLiteral("BATCH_IND"), QStringLiteral("A"));
        q.bind(QStringLiteral("REVISION"), revision);
        if (context.MultiCompany)
            q.bind(QStringLiteral("Company_Code"), company);
    };
    const QString key = QStringLiteral(" WHERE IRYEAR=:IRYEAR  AND EMPCODE=:EMPCODE AND \"BATCH_IND\"=:BATCH_IND AND "
                                       "REVISION=:REVISION") +
                        AdjustmentCompanyCondition(context);
    // An aggregate without grouping gives one row even when nothing matches, with N = 0, so a
    // missing first row is treated as a failure like a failed open.
    q.setSql(QStringLiteral("select COUNT(*) AS N, MAX(Recordid) AS SUBMITTED from IR8A_ADJ") + key);
    bindKey();
    if (!q.open() || !q.first())
        return RunResult::Failure(q.lastError());
    const bool exists = q.asInt(QStringLiteral("N")) > 0;
    // The highest Recordid is enough: one submitted row under the key refuses the save.
    if (exists && q.asInt(QStringLiteral("SUBMITTED")) > 0)
        return RunResult::Failure(QStringLiteral("Fail to save. The IR8A adjustment record had been submitted to IRAS API."));
    if (exists) {
        // The total replaces the stored one and is not added to it, so saving twice leaves the
        // same amount.
        q.setSql(QStringLiteral("UPDATE IR8A_ADJ SET VALUEINKIND =:VALUEINKIND") + key);
    } else {
        // Recordid 0 marks the new row as unsubmitted, which is how the revision rule below
        // recognises an open revision.
        q.setSql(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, TYPE, BATCH_IND, IRYEAR, Revision, Recordid, VALUEINKIND, "
                                "COMPANY_CODE) VALUES (:EMPCODE, 'C', :BATCH_IND, :IRYEAR, :REVISION, 0, :VALUEINKIND, "
                                ":COMPANY_CODE)"));
        // In single-company mode the insert still names the column, so it is given NULL.
        q.bind(QStringLiteral("COMPANY_CODE"), context.MultiCompany ? QVariant(company) : QVariant());
    }
    bindKey();
    q.bind(QStringLiteral("VALUEINKIND"), total.toVariant());
    return q.exec() ? RunResult::Success() : RunResult::Failure(q.lastError());
}

namespace {

// The revision rule over the employee's rows of the batch.
BenefitRevision revisionFrom(const BenefitRevisionFacts& facts, const QString& document)
{
    // Without rows both revisions stay 1. With highest revision 2, an unsubmitted row at 2 gives
    // 2, and none gives 3. Rows that have no revision count as highest 0 with nothing open, which
    // gives 1. For document "O" the row's own revision is 1 whatever the record revision is.
    BenefitRevision revision;
    if (facts.Rows > 0)
        revision.RecordRevision = facts.OpenAtHighest > 0 ? facts.Highest : facts.Highest + 1;
    revision.RowRevision = document == QLatin1String("O") ? 1 : revision.RecordRevision;
    return revision;
}

QString revisionKey(const QString& empNo, const QString& company)
{
    // The control character keeps the two parts apart: without it employee "12" of company "3" and
    // employee "1" of company "23" would share a key.
    return empNo + QChar(u'\x1f') + company;
}

} // namespace

BenefitRevision NewBenefitRevision(db::PreparedQueries& queries, const shell::WorkingContext& context, const QString& empNo,
                                   const QString& document, const QString& company)
{
    // The same condition is used three times, for the totals, for the unsubmitted rows and for the
    // highest revision inside them, so all three look at the same rows.
    const QString rows = QStringLiteral("FROM IR8A_ADJ WHERE EMPCODE =:EMPCODE AND IRYEAR =:IRYEAR AND BATCH_IND =:BATCH_IND") +
                         AdjustmentCompanyCondition(context);
    db::Query& q = queries.query(QStringLiteral("SELECT COUNT(*) AS N, MAX(Revision) AS M, (SELECT COUNT(*) ") + rows +
                                 QStringLiteral(" AND Recordid = 0 AND Revision = (SELECT MAX(Revision) ") + rows +
                                 QStringLiteral(")) AS OPEN ") + rows);
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("IRYEAR"), context.IncomeYear);
    q.bind(QStringLiteral("BATCH_IND"), document);
    if (context.MultiCompany)
        q.bind(QStringLiteral("Company_Code"), company);
    BenefitRevisionFacts facts;
    bool read = false;
    const bool ran = q.readEach([&](const db::Row& row) {
        // The query gives a single row, and returning false ends the reading after it.
        read = true;
        facts = {row.toInt64(0), int(row.toInt64(1)), row.toInt64(2)};
        return false;
    });
    // No row is handled as an error too, so that the default revision 1 is not taken for an
    // answer.
    if (!ran || !read) {
        BenefitRevision revision;
        revision.Status = RunStatus::Error;
        revision.Message = q.lastError();
        return revision;
    }
    return revisionFrom(facts, document);
}

BenefitRevisions ReadBenefitRevisions(db::Connection& connection, const shell::WorkingContext& context, const QString& document)
{
    BenefitRevisions result;
    result.Document = document;
    result.MultiCompany = context.MultiCompany;
    db::Query q(connection);
    // A NULL company reads as an empty text, for which Revision does not look up the facts in
    // multi-company mode.
    q.setSql(QStringLiteral("SELECT EMPCODE, COALESCE(Company_Code, ''), Revision, Recordid FROM IR8A_ADJ WHERE IRYEAR =:IRYEAR "
                            "AND BATCH_IND =:BATCH_IND"));
    q.bind(QStringLiteral("IRYEAR"), context.IncomeYear);
    q.bind(QStringLiteral("BATCH_IND"), document);
    // As the single read's subqueries: the rows and the highest revision first, then the unsubmitted
    // rows of that revision.
    struct Tally {
        BenefitRevisionFacts facts;
        bool hasRevision = false;
    };
    QHash<QString, Tally> tallies;
    // The highest revision is known only after the last row, so unsubmitted rows are set aside.
    // For revision 1 unsubmitted and 2 submitted the list holds revision 1, the highest is 2,
    // nothing is open there, and the rule gives 3.
    std::vector<std::pair<QString, int>> open;  // unsubmitted rows: key, revision
    const bool read = q.readEach([&](const db::Row& row) {
        const QString key = revisionKey(row.toString(0), context.MultiCompany ? row.toString(1) : QString());
        Tally& tally = tallies[key];
        ++tally.facts.Rows;
        // A row without a revision still counts as a row but takes no part in the highest, as MAX
        // skips NULL.
        if (row.isNull(2))
            return true;
        const int revision = int(row.toInt64(2));
        // The first revision read replaces the default 0 instead of being compared with it, so the
        // result is a revision that some row has.
        tally.facts.Highest = tally.hasRevision ? std::max(tally.facts.Highest, revision) : revision;
        tally.hasRevision = true;
        // A NULL Recordid is not counted as unsubmitted, matching the SQL condition Recordid = 0.
        if (!row.isNull(3) && row.toInt64(3) == 0)
            open.emplace_back(key, revision);
        return true;
    });
    if (!read) {
        result.Status = RunStatus::Error;
        result.Message = q.lastError();
        return result;
    }
    for (const auto& [key, revision] : open) {
        Tally& tally = tallies[key];
        if (revision == tally.facts.Highest)
            ++tally.facts.OpenAtHighest;
    }
    result.Facts.reserve(tallies.size());
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it)
        result.Facts.insert(it.key(), it.value().facts);
    return result;
}

BenefitRevision BenefitRevisions::Revision(const QString& empNo, const QString& company) const
{
    // An empty company binds as NULL, which no row's company equals.
    if (MultiCompany && company.isEmpty())
        return revisionFrom({}, Document);
    // An employee without rows is not in the hash; the default facts then give revision 1.
    return revisionFrom(Facts.value(revisionKey(empNo, MultiCompany ? company : QString())), Document);
}

BenefitRevision NewBenefitRevision(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                                   const QString& document, const QString& company)
{
    db::PreparedQueries once(connection);
    return NewBenefitRevision(once, context, empNo, document, company);
}

} // namespace maintenance
