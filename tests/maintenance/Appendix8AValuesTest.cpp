// The residence value of the benefits editor on the engine's computation: the worked values, the
// rent paid, the furniture-rent branch and a ticked "Overwrite?".
#include "MaintenanceDemo.h"
#include "common/Currency.h"
#include "maintenance/Appendix8AValues.h"

#include <gtest/gtest.h>

namespace {

// Checks the residence value and its consequences, first as pure arithmetic on record maps, then
// on adjustment rows in the demo database. RecomputeResidence writes FURNITURE_VALUE and
// RESIDENCE_VALUE into a record, and ComputeValueInKindTotal sums such records into the amount
// that PostValueInKindAdjustment stores in IR8A_ADJ. The revision tests plant rows there and ask
// which revision a new benefits record takes, for one employee and for a whole run. A nonzero
// Recordid marks a row as submitted, which decides between reusing a revision and moving to the
// next.
QString amount(const QVariantMap& record, const char* column)
{
    return Currency::fromVariant(record.value(QLatin1String(column))).toString(2);
}

TEST(Appendix8AValues, RecomputeResidenceGivesTheWorkedValues)
{
    // Worked through: 10000 × 100 / 366 days / 3 sharers is 910.7468, and 40% of it for "P" is
    // 364.2987. The expected 364.29 and 1275.03 (910.74 + 364.29) come from cutting each amount to
    // cents, where rounding would give 1275.05.
    const QVariantMap shared{{"NO_OF_DAY", 100}, {"AV/RENT_EMPLOYER", 10000}, {"NO_OF_EMP_SHARE", 3},
                             {"FURNITURE_INDICATOR", "P"}, {"FURNITURE_VALUE", 1}};
    // Entered rent is subtracted: 1275.03 - 100.125 = 1174.905, shown as 1174.90. Generated rent
    // is held as a negative amount, so -50 lowers the value further to 1124.90. With landlord's
    // rent and no sharers the furniture value stays as entered and the result is 18000 - 1000 =
    // 17000, or plain 300 even though an annual value of 5000 is present.
    const struct {
        const char* name;
        QVariantMap record;
        int daysInYear;
        const char* furniture;
        const char* residence;
    } cases[] = {
        {"fully furnished, whole year", {{"NO_OF_DAY", 365}, {"AV/RENT_EMPLOYER", 24000}, {"NO_OF_EMP_SHARE", 1}, {"FURNITURE_INDICATOR", "F"}},
         365, "12000.00", "36000.00"},
        {"partly furnished, shared by three", shared, 366, "364.29", "1275.03"},
        {"with entered rent paid", [&] { auto r = shared; r.insert("AVRENT_EMPLOYEE1", 100.125); return r; }(), 366, "364.29", "1174.90"},
        {"with generated rent paid too", [&] { auto r = shared; r.insert("AVRENT_EMPLOYEE1", 100.125); r.insert("AV/RENT_EMPLOYEE", -50); return r; }(),
         366, "364.29", "1124.90"},
        {"rent to the landlord keeps the furniture value", {{"FURNITURE_RENT", 18000}, {"FURNITURE_VALUE", 777}, {"AVRENT_EMPLOYEE1", 1000}}, 365,
         "777.00", "17000.00"},
        {"no sharers take the landlord's rent", {{"AV/RENT_EMPLOYER", 5000}, {"FURNITURE_RENT", 300}, {"FURNITURE_VALUE", 9}}, 365, "9.00", "300.00"},
    };
    for (const auto& c : cases) {
        // RecomputeResidence changes the map it is given, so it works on a copy of the constant
        // case.
        QVariantMap record = c.record;
        maintenance::RecomputeResidence(record, false, c.daysInYear);
        EXPECT_EQ(amount(record, "FURNITURE_VALUE"), c.furniture) << c.name;
        EXPECT_EQ(amount(record, "RESIDENCE_VALUE"), c.residence) << c.name;
    }
}

TEST(Appendix8AValues, ATickedOverwriteKeepsTheEnteredValues)
{
    // Without the tick these inputs would give 36000.00 and 12000.00, so the entered 5000 and 10
    // prove that neither value was recomputed.
    QVariantMap record{{"NO_OF_DAY", 365}, {"AV/RENT_EMPLOYER", 24000}, {"NO_OF_EMP_SHARE", 1}, {"FURNITURE_INDICATOR", "F"},
                       {"RESIDENCE_VALUE", 5000}, {"FURNITURE_VALUE", 10}};
    maintenance::RecomputeResidence(record, true, 365);
    EXPECT_EQ(amount(record, "RESIDENCE_VALUE"), "5000.00");
    EXPECT_EQ(amount(record, "FURNITURE_VALUE"), "10.00");
}

TEST(Appendix8AValues, TheAmendmentTotalCountsAsAGenerationDoes)
{
    QVariantMap first{{"NO_OF_DAY", 100}, {"AV/RENT_EMPLOYER", 10000}, {"NO_OF_EMP_SHARE", 3}, {"FURNITURE_INDICATOR", "P"},
                      {"HOTEL_ACCOMMODATION", 1000}, {"HOTEL_AMT", 300}, {"TEL", 40}, {"HOME_LEAVE_PASSAGE", 5}};
    // The total reads RESIDENCE_VALUE from the record, so it must be computed first. The first
    // case is then 1275.03 + (1000 - 300) hotel + 40 telephone = 2015.03, and home leave adds 5.
    maintenance::RecomputeResidence(first, false, 366);
    // From this record the telephone's 10 counts, giving 2025.03, while the hotel's 999 does not.
    // Its residence of 2000 joins once the sharer count is above zero, giving 4025.03.
    QVariantMap second{{"ADDR1", "2 RIVER VALLEY"}, {"RESIDENCE_VALUE", 2000}, {"NO_OF_EMP_SHARE", 0}, {"TEL", 10},
                       {"HOTEL_ACCOMMODATION", 999}};
    const struct {
        const char* name;
        QList<QVariantMap> records;
        bool homeLeave;
        const char* total;
    } cases[] = {
        {"the residence, the hotel less what was paid and the telephone", {first}, false, "2015.03"},
        {"with the home-leave column", {first}, true, "2020.03"},
        {"a second address adds its furniture items, not its benefits nor an unshared residence", {first, second}, false, "2025.03"},
        {"a shared second residence counts", {first, [&] { auto r = second; r.insert("NO_OF_EMP_SHARE", 2); return r; }()}, false,
         "4025.03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maintenance::ComputeValueInKindTotal(c.records, c.homeLeave).toString(2), c.total) << c.name;
}

class ValueInKindAdjustment : public maintenance_demo::MaintenanceDemoTest {
protected:
    // One string per row lets a single comparison check the number of rows as well as their
    // contents.
    QStringList adjustments()
    {
        return rows("SELECT EMPCODE || '|' || TYPE || '|' || BATCH_IND || '|' || Revision || '|' || Recordid || '|' || "
                    "printf('%.2f', VALUEINKIND) FROM IR8A_ADJ ORDER BY Revision");
    }
};

TEST_P(ValueInKindAdjustment, TheRevisionsRowIsAddedThenUpdatedAndASubmittedOneRefuses)
{
    exec("DELETE FROM IR8A_ADJ");
    const Currency first = *Currency::parse(u"1275.03");
    ASSERT_TRUE(maintenance::PostValueInKindAdjustment(*conn, context, emp, 2, {}, first).IsOk());
    // Posting to the same unsubmitted revision replaces the amount: one row with 700.00 remains,
    // not a second row or a sum of 1975.03.
    ASSERT_TRUE(maintenance::PostValueInKindAdjustment(*conn, context, emp, 2, {}, Currency::fromWhole(700)).IsOk());
    EXPECT_EQ(adjustments(), QStringList{emp + "|C|A|2|0|700.00"});

    // Giving the row a Recordid turns it into a submitted one, after which the same call must
    // refuse and leave 700.00 in place.
    exec("UPDATE IR8A_ADJ SET Recordid = 5");
    const RunResult refused = maintenance::PostValueInKindAdjustment(*conn, context, emp, 2, {}, first);
    EXPECT_EQ(refused.Message, "Fail to save. The IR8A adjustment record had been submitted to IRAS API.");
    EXPECT_EQ(adjustments(), QStringList{emp + "|C|A|2|5|700.00"});
}

TEST_P(ValueInKindAdjustment, ANewBenefitsRecordTakesTheRevisionOfItsAdjustmentRows)
{
    // The highest revision decides: it is reused while unsubmitted, otherwise the next one is
    // taken. So {1, 0}, {2, 5} gives 3 although revision 1 is still open. An original differs in
    // its row revision, which stays 1 while the record moves to 2.
    const struct {
        const char* name;
        const char* document;
        std::vector<std::pair<int, int>> rows;  // Revision, Recordid of the document's rows
        int record;
        int row;
    } cases[] = {
        {"no rows", "A", {}, 1, 1},
        {"revision 2 unsubmitted", "A", {{1, 3}, {2, 0}}, 2, 2},
        {"revision 2 submitted", "A", {{1, 3}, {2, 5}}, 3, 3},
        {"an original after a submitted one", "O", {{1, 4}}, 2, 1},
        {"revision 1 unsubmitted, revision 2 submitted", "A", {{1, 0}, {2, 5}}, 3, 3},
        {"two unsubmitted rows of revision 2", "A", {{2, 0}, {1, 3}, {2, 0}}, 2, 2},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM IR8A_ADJ");
        for (const auto& [revision, recordId] : c.rows)
            exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid) VALUES (:E, '2022', 'C', :B, :R, :I)",
                 {{"E", emp}, {"B", c.document}, {"R", revision}, {"I", recordId}});
        // Another employee's open revision 9 would turn the answers into 9 if the query did not
        // filter by employee.
        exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid) VALUES (:E, '2022', 'C', 'A', 9, 0)",
             {{"E", other}});
        const maintenance::BenefitRevision revision = maintenance::NewBenefitRevision(*conn, context, emp, c.document, {});
        ASSERT_TRUE(revision.IsOk()) << revision.Message.toStdString();
        EXPECT_EQ(revision.RecordRevision, c.record) << c.name;
        EXPECT_EQ(revision.RowRevision, c.row) << c.name;

        // A run over many employees reads every employee's rows at once, with the same answers.
        const maintenance::BenefitRevisions all = maintenance::ReadBenefitRevisions(*conn, context, c.document);
        ASSERT_TRUE(all.IsOk()) << all.Message.toStdString();
        for (const QString& e : {emp, other, QStringLiteral("NOBODY")}) {
            const maintenance::BenefitRevision one = maintenance::NewBenefitRevision(*conn, context, e, c.document, {});
            EXPECT_EQ(all.Revision(e, {}).RecordRevision, one.RecordRevision) << c.name << " " << e.toStdString();
            EXPECT_EQ(all.Revision(e, {}).RowRevision, one.RowRevision) << c.name << " " << e.toStdString();
        }
    }
}

// In multi-company mode each company's rows count apart, and an empty company matches none.
TEST_P(ValueInKindAdjustment, TheRevisionsOfEveryEmployeeReadAtOnceAnswerAsEachReadAlone)
{
    context.MultiCompany = true;
    exec("DELETE FROM IR8A_ADJ");
    // The row without a company is submitted at revision 4, so matching it to the empty company
    // would give 5 instead of the expected 1. CO1 moves past its submitted row to 2, while CO2
    // reuses its open revision 2.
    const struct {
        const char* company;
        int revision;
        int recordId;
    } rows[] = {{"CO1", 1, 3}, {"CO2", 1, 0}, {"CO2", 2, 0}, {nullptr, 4, 7}};
    for (const auto& r : rows)
        exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid, COMPANY_CODE) "
             "VALUES (:E, '2022', 'C', 'A', :R, :I, :C)",
             {{"E", emp}, {"R", r.revision}, {"I", r.recordId}, {"C", r.company ? QVariant(QString::fromLatin1(r.company)) : QVariant()}});
    const maintenance::BenefitRevisions all = maintenance::ReadBenefitRevisions(*conn, context, QStringLiteral("A"));
    ASSERT_TRUE(all.IsOk()) << all.Message.toStdString();
    const struct {
        const char* company;
        int record;
    } cases[] = {{"CO1", 2}, {"CO2", 2}, {"CO3", 1}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        const QString company = QString::fromLatin1(c.company);
        const maintenance::BenefitRevision one = maintenance::NewBenefitRevision(*conn, context, emp, QStringLiteral("A"), company);
        ASSERT_TRUE(one.IsOk()) << one.Message.toStdString();
        EXPECT_EQ(one.RecordRevision, c.record);
        EXPECT_EQ(all.Revision(emp, company).RecordRevision, c.record);
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ValueInKindAdjustment, KOVRA_BOTH_DEMO_KINDS);

} // namespace
