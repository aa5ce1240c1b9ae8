// The benefits editor's record operations: the employee lookups by document, the two reads of an
// employee's records, a new record's values, the "Address?" fill and the day count.
#include "MaintenanceDemo.h"
#include "maintenance/BenefitRecords.h"

#include <gtest/gtest.h>

namespace {

using maintenance::BenefitAddress;
using maintenance::BenefitLookup;

// Exercises the operations behind the benefits editor, first those that work on values alone and
// then those that read and write the demo database. An employee found by ReloadEmployeeLookup
// supplies the address fill, NewBenefitRecordValues prepares a new record's columns,
// StoreBenefitRecord saves them under a key, and OpenEmployeeRecords reads both addresses back by
// that key. The fixture empties IRDX8A and IR8A_ADJ, so records and revisions come from the rows a
// test plants.
TEST(BenefitRecords, AddressFillTakesOccupationFromHireAndTermination)
{
    // The occupation period is the employment cut to the income year 2022, with both end days
    // counted. From 15 March that is 17 days of March plus 275 from April to December, or 292;
    // from 1 January to 30 June it is 181. A termination in 2023 is cut back to 31 December.
    const struct {
        const char* name;
        QDate hired, terminated;
        QDate from, to;
        int days;
    } cases[] = {
        {"hired in the year", {2022, 3, 15}, {}, {2022, 3, 15}, {2022, 12, 31}, 292},
        {"hired before, left in the year", {2019, 5, 1}, {2022, 6, 30}, {2022, 1, 1}, {2022, 6, 30}, 181},
        {"left after the year", {2010, 1, 1}, {2023, 2, 1}, {2022, 1, 1}, {2022, 12, 31}, 365},
    };
    for (const auto& c : cases) {
        maintenance::BenefitEmployee e;
        e.Addr1 = QStringLiteral("1 ORCHARD");
        e.PostalCode = QStringLiteral("238801");
        e.HiredDate = c.hired;
        e.TerminationDate = c.terminated;
        const QVariantMap v = maintenance::AddressFromEmployee(e, 2022);
        EXPECT_EQ(v.value("OCCP_FROM").toDate(), c.from) << c.name;
        EXPECT_EQ(v.value("OCCP_TO").toDate(), c.to) << c.name;
        EXPECT_EQ(v.value("NO_OF_DAY").toInt(), c.days) << c.name;
        EXPECT_EQ(v.value("NO_OF_EMP_SHARE").toInt(), 1) << c.name;
        EXPECT_EQ(v.value("ADDR1").toString(), "1 ORCHARD") << c.name;
        EXPECT_EQ(v.value("POSTAL").toString(), "238801") << c.name;
    }
}

TEST(BenefitRecords, AnUntickedAddressEmptiesTheFirstAndNullsTheSecond)
{
    // The two addresses are cleared differently: the first gets an empty, non-null ADDR1 and the
    // second a null one. Code that compares or stores these columns has to keep the two apart.
    const QVariantMap first = maintenance::ClearedAddress(BenefitAddress::First);
    const QVariantMap second = maintenance::ClearedAddress(BenefitAddress::Second);
    EXPECT_FALSE(first.value("ADDR1").isNull());
    EXPECT_EQ(first.value("ADDR1").toString(), "");
    EXPECT_TRUE(second.value("ADDR1").isNull());
    // The columns must be present with a null value. A missing key would also read as null, but
    // would leave the old value in place when the map is merged into a record.
    for (const char* column : {"OCCP_FROM", "OCCP_TO", "NO_OF_DAY", "NO_OF_EMP_SHARE"}) {
        EXPECT_TRUE(first.contains(column) && first.value(column).isNull()) << column;
        EXPECT_TRUE(second.contains(column) && second.value(column).isNull()) << column;
    }
    const QVariantMap cleared = maintenance::ClearedResidence(BenefitAddress::First);
    EXPECT_TRUE(cleared.contains("RESIDENCE_VALUE") && cleared.value("RESIDENCE_VALUE").isNull());
    EXPECT_EQ(cleared.value("FURNITURE_INDICATOR").toString(), "");
}

TEST(BenefitRecords, TheDayCountStopsAtTheDaysOfTheYear)
{
    const int leap = maintenance::DaysInYear(2024);
    EXPECT_EQ(leap, 366);
    EXPECT_EQ(maintenance::DaysInYear(2022), 365);
    // Both the first and the last day count, so a full leap year gives 366 and not 365. A missing
    // date gives no count at all, which differs from a count of zero.
    EXPECT_EQ(maintenance::OccupationDays({2024, 1, 1}, {2024, 12, 31}), 366);
    EXPECT_EQ(maintenance::OccupationDays({}, {2024, 12, 31}), std::nullopt);
    // An empty message means the count is accepted. The limit itself, 366, still passes and 367 is
    // the first to be refused.
    EXPECT_EQ(maintenance::CheckDayCount(366, leap), "");
    EXPECT_EQ(maintenance::CheckDayCount(367, leap), "No of Day cannot exceed 366");
}

class BenefitRecordsDemo : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this check
        // stops the deletes from running on a fixture that was not set up.
        if (HasFatalFailure())
            return;
        exec("DELETE FROM IRDX8A");
        exec("DELETE FROM IR8A_ADJ");
    }

    // The defaults describe a first-address record with a null company and an empty address.
    // recCount is a QVariant so that a test can store a null count as well.
    void addRecord(const QString& empNo, const char* document, int revision, int recordId, const QVariant& recCount,
                   const char* recId = "O", const QVariant& company = {}, const char* addr1 = "")
    {
        exec("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, Revision, Recordid, REC_COUNT_ID, COMPANY_CODE, ADDR1) "
             "VALUES (:E, '2022', :I, :D, :R, :ID, :C, :CO, :A)",
             {{"E", empNo}, {"I", recId}, {"D", document}, {"R", revision}, {"ID", recordId}, {"C", recCount},
              {"CO", company}, {"A", addr1}});
    }

    QStringList offered(BenefitLookup lookup, const char* document = "O", const char* company = "")
    {
        const maintenance::BenefitEmployees list =
            maintenance::ReloadEmployeeLookup(*conn, context, lookup, QString::fromLatin1(document), QString::fromLatin1(company));
        // EXPECT is needed here: the ASSERT macros return without a value and do not compile in a
        // function that returns a list.
        EXPECT_TRUE(list.IsOk()) << list.Message.toStdString();
        QStringList numbers;
        for (const auto& e : list.Employees)
            numbers << e.EmpNo;
        return numbers;
    }
};

TEST_P(BenefitRecordsDemo, TheLookupOffersWhatTheDocumentAllows)
{
    const QStringList all = offered(BenefitLookup::All);
    ASSERT_TRUE(all.contains(emp) && all.contains(other));

    // An unsubmitted original takes the employee off the list for a new original and puts the same
    // employee on the list for editing.
    addRecord(emp, "O", 1, 0, 1);
    EXPECT_FALSE(offered(BenefitLookup::New, "O").contains(emp));
    EXPECT_TRUE(offered(BenefitLookup::New, "O").contains(other));
    EXPECT_EQ(offered(BenefitLookup::Edit), QStringList{emp});

    // Recordid 5 makes this amendment a submitted one, so the employee may start another. The
    // other employee's amendment is still open (Recordid 0) and keeps that employee off the list.
    addRecord(emp, "A", 1, 5, 1);
    addRecord(other, "A", 1, 0, 1);
    const QStringList amendment = offered(BenefitLookup::New, "A");
    EXPECT_TRUE(amendment.contains(emp)) << "a submitted amendment does not stand in the way";
    EXPECT_FALSE(amendment.contains(other));

    // The planted records have a null company. In multi-company mode they do not block company C2,
    // but they do block the empty company, which is treated as the same as null.
    context.MultiCompany = true;
    EXPECT_TRUE(offered(BenefitLookup::New, "O", "C2").contains(emp)) << "another company's record";
    EXPECT_FALSE(offered(BenefitLookup::New, "O", "").contains(emp)) << "a null company is the empty one";
    EXPECT_EQ(offered(BenefitLookup::All), all);

    // The income year is 2022, so a last payment in June 2021 drops the employee from the Paid
    // list. The All list is unaffected.
    exec("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = '2021-06-30' WHERE EMP_NO = :E", {{"E", other}});
    EXPECT_FALSE(offered(BenefitLookup::Paid).contains(other)) << "paid last before the year";
    EXPECT_TRUE(offered(BenefitLookup::Paid).contains(emp));
    EXPECT_EQ(offered(BenefitLookup::All), all);
}

TEST_P(BenefitRecordsDemo, TheLookupCarriesTheEmployeesFacts)
{
    exec("UPDATE EMPLOYEE SET ADDR1 = '9 BUKIT TIMAH', POSTAL_CODE = '259700', HIRED_DATE = '2022-03-15' WHERE EMP_NO = :E",
         {{"E", emp}});
    // Company and occupation come from EMPSERV, from the row of the user MASTER, while the address
    // and hire date come from EMPLOYEE. The lookup has to join the two.
    exec("UPDATE EMPSERV SET COMPANY = 'C7', OCCUPATION = 'DIR' WHERE EMP_NO = :E AND USERID = 'MASTER'", {{"E", emp}});
    const maintenance::BenefitEmployees list = maintenance::ReloadEmployeeLookup(*conn, context);
    ASSERT_TRUE(list.IsOk()) << list.Message.toStdString();
    const maintenance::BenefitEmployee* e = list.Find(emp);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Addr1, "9 BUKIT TIMAH");
    EXPECT_EQ(e->CompanyCode, "C7");
    EXPECT_EQ(e->Occupation, "DIR");
    // Feeds the looked-up employee straight into the address fill: hired on 15 March 2022 gives
    // 292 days, which shows that the dates survive the trip through the database.
    const QVariantMap fill = maintenance::AddressFromEmployee(*e, context.IncomeYearNo());
    EXPECT_EQ(fill.value("NO_OF_DAY").toInt(), 292);
    EXPECT_EQ(fill.value("POSTAL").toString(), "259700");
    EXPECT_EQ(list.Find(QStringLiteral("NOBODY")), nullptr);
}

TEST_P(BenefitRecordsDemo, OpenEmployeeRecordsReadsBothAddressesOfTheKey)
{
    // A record with a null REC_COUNT_ID is read as the first address. The other rows differ from
    // the key in revision or document, so their addresses would show up if either were ignored.
    addRecord(emp, "A", 2, 0, QVariant(), "O", QVariant(), "OLDER FIRST");
    addRecord(emp, "A", 2, 0, 2, "O", QVariant(), "SECOND");
    addRecord(emp, "A", 1, 0, 1, "O", QVariant(), "REVISION ONE");
    addRecord(emp, "O", 1, 0, 1, "O", QVariant(), "ORIGINAL");
    maintenance::BenefitRecordKey key{emp, QStringLiteral("2022"), 2, QString(), QStringLiteral("A")};
    maintenance::BenefitRecords records = maintenance::OpenEmployeeRecords(*conn, context, key);
    ASSERT_TRUE(records.IsOk()) << records.Message.toStdString();
    ASSERT_TRUE(records.First && records.Second);
    EXPECT_EQ(records.First->value("ADDR1").toString(), "OLDER FIRST");
    EXPECT_EQ(records.Second->value("ADDR1").toString(), "SECOND");

    // Revision 1 of the amendment has no second address. The result must then be empty and not
    // fall back to the one of revision 2.
    key.Revision = 1;
    records = maintenance::OpenEmployeeRecords(*conn, context, key);
    ASSERT_TRUE(records.First);
    EXPECT_EQ(records.First->value("ADDR1").toString(), "REVISION ONE");
    EXPECT_FALSE(records.Second);

    // In multi-company mode the key's company counts: the record with a null company is not found
    // under C2, but it is found once the company is empty.
    context.MultiCompany = true;
    key = {emp, QStringLiteral("2022"), 1, QStringLiteral("C2"), QStringLiteral("O")};
    EXPECT_FALSE(maintenance::OpenEmployeeRecords(*conn, context, key).First);
    key.Company.clear();
    records = maintenance::OpenEmployeeRecords(*conn, context, key);
    ASSERT_TRUE(records.First) << "a null company code is the empty one";
    EXPECT_EQ(records.First->value("ADDR1").toString(), "ORIGINAL");
}

TEST_P(BenefitRecordsDemo, ANewRecordTakesTheRevisionRuleAndTheDefaults)
{
    // Without an employee number the call is refused with a message for the user.
    const maintenance::NewBenefitRecord none =
        maintenance::NewBenefitRecordValues(*conn, context, QString(), QStringLiteral("A"), QString(), BenefitAddress::First);
    EXPECT_FALSE(none.IsOk());
    EXPECT_EQ(none.Message, "Please select an Employee No.");

    // Both adjustment rows are submitted, so the amendment cannot reuse revision 2 and takes 3.
    // The Recordid of the new record starts at 0, meaning not submitted.
    for (const auto& [rev, recordId] : {std::pair{1, 9}, std::pair{2, 5}})
        exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid) VALUES (:E, '2022', 'C', 'A', :R, :I)",
             {{"E", emp}, {"R", rev}, {"I", recordId}});
    const maintenance::NewBenefitRecord amendment =
        maintenance::NewBenefitRecordValues(*conn, context, emp, QStringLiteral("A"), QStringLiteral("C1"), BenefitAddress::First);
    ASSERT_TRUE(amendment.IsOk()) << amendment.Message.toStdString();
    EXPECT_EQ(amendment.RecordRevision, 3);
    const QVariantMap& v = amendment.Values;
    EXPECT_EQ(v.value("REVISION").toInt(), 3);
    EXPECT_EQ(v.value("REC_COUNT_ID").toInt(), 1);
    EXPECT_EQ(v.value("RECORDID").toInt(), 0);
    EXPECT_EQ(v.value("REC_ID").toString(), "O");
    EXPECT_EQ(v.value("COMPANY_CODE").toString(), "C1");
    for (const char* column : {"IS_MANDATORY", "IS_CHARGED", "ID_TYPE", "RECORD_INDICATOR"})
        EXPECT_EQ(v.value(column).toString(), "F") << column;
    EXPECT_EQ(v.value("S45").toString(), "N");
    EXPECT_EQ(v.value("INCOME_TAX").toString(), "N");
    for (const char* column : {"GRATUITY_REMARK", "DETAIL_SHARE", "REMARK", "RETIRE_NAME", "BENEFIT_REMARK", "LUMPSUM_DESC1",
                               "LUMPSUM_DESC2", "TAX_REMARK"})
        EXPECT_EQ(v.value(column).toString(), "NA") << column;

    // An open row of revision 4 for the original separates two numbers: RecordRevision follows the
    // adjustment rows and is 4, while the REVISION column to be stored is 1. The submitted
    // amendment rows planted before do not affect the original.
    exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid) VALUES (:E, '2022', 'C', 'O', 4, 0)",
         {{"E", emp}});
    const maintenance::NewBenefitRecord second =
        maintenance::NewBenefitRecordValues(*conn, context, emp, QStringLiteral("O"), QString(), BenefitAddress::Second);
    ASSERT_TRUE(second.IsOk());
    EXPECT_EQ(second.RecordRevision, 4) << "the editor's revision follows the rule";
    EXPECT_EQ(second.Values.value("REVISION").toInt(), 1) << "an original's record is revision 1";
    EXPECT_EQ(second.Values.value("REC_ID").toString(), "P");
    EXPECT_EQ(second.Values.value("REC_COUNT_ID").toInt(), 2);
    EXPECT_FALSE(second.Values.contains("REMARK")) << "the second address takes no defaults";
}

TEST_P(BenefitRecordsDemo, StoreInsertsOnceAndThenUpdatesTheSameRecord)
{
    const maintenance::NewBenefitRecord fresh =
        maintenance::NewBenefitRecordValues(*conn, context, emp, QStringLiteral("O"), QString(), BenefitAddress::Second);
    ASSERT_TRUE(fresh.IsOk());
    maintenance::BenefitRecordKey key{emp, QStringLiteral("2022"), 1, QString(), QStringLiteral("O")};
    QVariantMap values = fresh.Values;
    values.insert(QStringLiteral("AV/RENT_EMPLOYER"), 24000);
    ASSERT_TRUE(maintenance::StoreBenefitRecord(*conn, context, key, BenefitAddress::Second, values).IsOk());
    // The second call passes ADDR1 alone. It must find the record of the first call by key and
    // address and change that column, so the row count stays 1 and the 24000 stored before is
    // still there.
    const auto stored =
        maintenance::StoreBenefitRecord(*conn, context, key, BenefitAddress::Second, {{QStringLiteral("ADDR1"), QStringLiteral("X")}});
    ASSERT_TRUE(stored.IsOk()) << stored.Message.toStdString();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRDX8A"), QStringList{"1"});
    const maintenance::BenefitRecords records = maintenance::OpenEmployeeRecords(*conn, context, key);
    ASSERT_TRUE(records.Second);
    EXPECT_FALSE(records.First);
    EXPECT_EQ(records.Second->value("ADDR1").toString(), "X");
    EXPECT_EQ(records.Second->value("AV/RENT_EMPLOYER").toInt(), 24000);
}

TEST_P(BenefitRecordsDemo, TheItemReferenceIsBroughtUpToDateOnce)
{
    exec("DELETE FROM IR8ATBL");
    // The planted rows cover the possible outcomes: G-1/1 and E-3/1 get a new description, G-1/2
    // stays as it is, and D-5/5 is absent and has to be added.
    exec("INSERT INTO IR8ATBL (CODE, ID, \"DESC\", RATE) VALUES ('G-1', 2, 'POOL B', 1), ('G-1', 1, 'POOL A', 1), "
         "('E-3', 1, 'CCTV', 1)");
    // Running the update twice shows that it can be repeated: a second run must not add D-5/5
    // again.
    ASSERT_TRUE(maintenance::UpdateBenefitItemReference(*conn).IsOk());
    ASSERT_TRUE(maintenance::UpdateBenefitItemReference(*conn).IsOk());
    EXPECT_EQ(rows("SELECT CODE || '/' || ID || '/' || \"DESC\" || '/' || RATE FROM IR8ATBL ORDER BY CODE, ID"),
              (QStringList{"D-5/5/Air Purifier/10.0", "E-3/1/surveillance system/1.0", "G-1/1/Swimming Pool/1.0", "G-1/2/POOL B/1.0"}));
}

// The TEST_P cases run through this instantiation, once for each parameter value; without it they
// would have no parameter to run with.
INSTANTIATE_TEST_SUITE_P(BothKinds, BenefitRecordsDemo, KOVRA_BOTH_DEMO_KINDS);

} // namespace
