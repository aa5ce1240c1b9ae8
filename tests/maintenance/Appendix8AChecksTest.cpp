// The checks of an Appendix 8A record before it is stored: texts, kinds and order of the findings
// of each address, and the tax-basis amounts cleared on the way.
#include "MaintenanceDemo.h"
#include "maintenance/Appendix8AChecks.h"

#include <gtest/gtest.h>

using maintenance::Appendix8AFinding;

namespace {

// E builds a finding that ends the checks, M a message after which they go on; the flag is part of
// the comparison, so the two cannot be swapped.
Appendix8AFinding E(const char* text) { return {true, QString::fromLatin1(text)}; }
Appendix8AFinding M(const char* text) { return {false, QString::fromLatin1(text)}; }

// The defaults stand for an original record of a single company; tests change a copy for other
// situations.
maintenance::Appendix8ACheckContext context()
{
    maintenance::Appendix8ACheckContext c;
    c.IncomeYear = QStringLiteral("2022");
    c.RecordYear = 2022;
    c.LookupEmpNo = QStringLiteral("E1");
    return c;
}

// An address complete enough to give no findings by itself, so a case built on it shows the effect
// of its own changes.
QVariantMap housed()
{
    return {{"ADDR1", "1 ORCHARD ROAD"}, {"OCCP_FROM", "2022-01-01"}, {"OCCP_TO", "2022-12-31"}, {"NO_OF_DAY", 365},
            {"FURNITURE_VALUE", 1200}};
}

// EMPCODE is set before the changes are applied, so a case can replace it, as the one with E9
// does. The record is taken by value and the caller's map stays as it was.
QVariantMap with(QVariantMap record, const QVariantMap& changes)
{
    record.insert("EMPCODE", "E1");
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

TEST(Appendix8AChecks, FirstAddressFindingsInOrderEndingAtTheFirstError)
{
    // The lists fix both order and count. Days without an address give the address message once,
    // as in the hotel case; with a rent and a furniture type added it is expected twice, so
    // repeats are not merged. Dates from 2022-06-01 to 2021-12-31 break two rules and give two
    // messages. In the hotel case the message comes first and the error (500 paid against 400)
    // closes the list.
    const struct {
        const char* name;
        QVariantMap record;
        QList<Appendix8AFinding> expected;
    } cases[] = {
        {"a housed record", with(housed(), {}), {}},
        {"another employee", with({}, {{"EMPCODE", "E9"}}), {E("Error 1200. Unable to locate employee# E1")}},
        {"a residence value without sharers", with(housed(), {{"RESIDENCE_VALUE", 100}}),
         {E("Employee# E1 Number of employee sharing the Quarter cannot be blank or zero!")}},
        {"amounts without an address", with({}, {{"NO_OF_DAY", 10}, {"AV/RENT_EMPLOYER", 50}, {"FURNITURE_INDICATOR", "F"}, {"NO_OF_EMP_SHARE", 1}}),
         {M("Employee# E1 Address 1 cannot be blank !"), M("Employee# E1 Address 1 cannot be blank !")}},
        {"dates across years and reversed", with(housed(), {{"OCCP_FROM", "2022-06-01"}, {"OCCP_TO", "2021-12-31"}}),
         {M("Employee# E1 Occp From & Occp To must be same basis year !"),
          M("Employee# E1 Occp From Date cannot be greater than Occp To Date !")}},
        {"an address without days", with(housed(), {{"NO_OF_DAY", 0}}), {M("Employee# E1 Occp From & Occp To & Day cannot be zero !")}},
        {"overseas contribution without dates", with({}, {{"OVERSEA_CONTRIBUTE", "Y"}, {"OVERSEA_FROM", "2022-02-01"}}),
         {M("Employee# E1 Oversea From & To date must not be blank !"), M("Employee# E1 Oversea From & To must be same basis year !")}},
        {"overseas dates without the answer", with({}, {{"OVERSEA_FROM", "2022-02-01"}, {"OVERSEA_TO", "2022-03-01"}}),
         {M("Employee# E1 Oversea Voluntary CPF contributions are obligatory by contract of employment must be Yes or No !")}},
        {"a fund without accrued amounts", with({}, {{"FUND_DESC", "PENSION"}}), {M("Employee# E1 Accured amount cannot be blank !")}},
        {"a bonus declared in another year", with({}, {{"DIRECTOR_APPROVAL", "2021-05-01"}}),
         {M("Employee# E1 Bonus Declaration Date must within 2022 !")}},
        {"tax borne by the employer without income", with({}, {{"INCOME_TAX", "P"}}),
         {E("zero amount of employment income for which tax is borne by employer not allowed!")}},
        {"tax borne by the employee without an amount", with({}, {{"INCOME_TAX", "H"}}),
         {E("zero Fixed Amount of income tax liability for which tax borne by employee not allowed!")}},
        {"a hotel paid above its value, after an earlier message", with({}, {{"NO_OF_DAY", 5}, {"HOTEL_AMT", 500}, {"HOTEL_ACCOMMODATION", 400}}),
         {M("Employee# E1 Address 1 cannot be blank !"),
          E("Value in Hotel amount paid by the employee cannot larger than Actual Hotel accommodation amount.")}},
        {"rent without a furniture type", with(housed(), {{"AV/RENT_EMPLOYER", 900}, {"NO_OF_EMP_SHARE", 1}}),
         {E("Employee# E1 Please select Furniture Type to Partially/Fully Furnished")}},
        {"rent without sharers", with(housed(), {{"AV/RENT_EMPLOYER", 900}, {"FURNITURE_INDICATOR", "P"}}),
         {E("Employee# E1 Number of employee sharing the Quarter cannot be blank or zero")}},
        {"furniture rent with a furniture type", with(housed(), {{"FURNITURE_RENT", 50}, {"FURNITURE_INDICATOR", "F"}}),
         {E("Employee# E1 Please select Furniture Type to NA")}},
        {"an address without rent or furniture", with(housed(), {{"FURNITURE_VALUE", 0}}),
         {E("Employee# E1 Employer AV rent or Rent paid to landlord cannot be zero.")}},
        {"an address of blanks", with({}, {{"ADDR1", "   "}}), {}},
    };
    for (const auto& c : cases) {
        // The check may clear amounts in the record it is given, so it needs a changeable copy of
        // the constant case.
        QVariantMap record = c.record;
        EXPECT_EQ(maintenance::CheckFirstAddressRecord(record, context()), c.expected) << c.name;
    }
}

TEST(Appendix8AChecks, CompanyHotelAndTaxBasisDependOnTheContext)
{
    auto multi = context();
    // The same E9 record gives "Unable to locate employee#" in a single company; with several
    // companies the missing company is reported instead.
    multi.MultiCompany = true;
    QVariantMap record = with({}, {{"EMPCODE", "E9"}});
    EXPECT_EQ(maintenance::CheckFirstAddressRecord(record, multi),
              QList<Appendix8AFinding>{E("CompanyCode is blank!. Please select the company to save the IRAS record.")});

    auto amendment = context();
    // 500 paid against 400 is an error for an original record but passes in an amendment.
    amendment.Original = false;
    record = with({}, {{"HOTEL_AMT", 500}, {"HOTEL_ACCOMMODATION", 400}});
    EXPECT_TRUE(maintenance::CheckFirstAddressRecord(record, amendment).isEmpty());

    // The amounts that do not belong to the chosen tax basis are cleared in the caller's record: F
    // clears both the 1000 and the 20, H clears the employer's 1000 and keeps the employee's 20.
    // Callers must therefore store the record after the check, not a copy made before it.
    record = with({}, {{"INCOME_TAX", "F"}, {"INC_BORNE_ER", 1000}, {"INC_BORNE_EE", 20}});
    EXPECT_TRUE(maintenance::CheckFirstAddressRecord(record, context()).isEmpty());
    EXPECT_EQ(record.value("INC_BORNE_ER").toDouble(), 0.0);
    EXPECT_EQ(record.value("INC_BORNE_EE").toDouble(), 0.0);
    record = with({}, {{"INCOME_TAX", "H"}, {"INC_BORNE_ER", 1000}, {"INC_BORNE_EE", 20}});
    EXPECT_TRUE(maintenance::CheckFirstAddressRecord(record, context()).isEmpty());
    EXPECT_EQ(record.value("INC_BORNE_ER").toDouble(), 0.0);
    EXPECT_EQ(record.value("INC_BORNE_EE").toDouble(), 20.0);
}

// The reminder is expected for a director with claim 302 and a fee of 1000 as long as S45 is
// missing. Any answer given there settles it, even N.
TEST(Appendix8AChecks, TheSection45ReminderFollowsTheDirectorsIdentity)
{
    auto director = context();
    director.OccupationDesc = QStringLiteral("Managing Director");
    director.NewIc = QStringLiteral("S1234567D");
    director.NationalityClaim = QStringLiteral("302");
    // Compared character by character, including the blank at the end.
    const auto reminder = M("Emloyee :E1 Please indicate (tick / un-tick) the 'Section 45  applicable indicator' ");
    QVariantMap record = with({}, {{"DIRECTOR_FEE", 1000}});
    EXPECT_EQ(maintenance::CheckFirstAddressRecord(record, director), QList<Appendix8AFinding>{reminder});
    record.insert("S45", "N");
    EXPECT_TRUE(maintenance::CheckFirstAddressRecord(record, director).isEmpty());
    director.NationalityClaim = QStringLiteral("301");
    // S45 is taken out again so that an answer cannot be what keeps the reminder away; the claim
    // of 301 and the fee of 0 are in force together here.
    record.remove("S45");
    record.insert("DIRECTOR_FEE", 0);
    EXPECT_TRUE(maintenance::CheckFirstAddressRecord(record, director).isEmpty());
}

TEST(Appendix8AChecks, TheSecondAddressHasOnlyTheResidenceChecksAndCountsBlanksAsAnAddress)
{
    // Three blanks count as an address here, so the missing rent is an error; the same record
    // gives no findings as a first address.
    EXPECT_EQ(maintenance::CheckSecondAddressRecord(with({}, {{"ADDR1", "   "}}), context()),
              QList<Appendix8AFinding>{E("Employee# E1 Employer AV rent or Rent paid to landlord cannot be zero.")});
    // INCOME_TAX P without an income is an error in the first address check; here it must pass
    // unnoticed, as must the hotel amount.
    EXPECT_TRUE(maintenance::CheckSecondAddressRecord(with(housed(), {{"HOTEL_AMT", 500}, {"INCOME_TAX", "P"}, {"EMPCODE", "E1"}}),
                                                      context())
                    .isEmpty());
    EXPECT_EQ(maintenance::CheckSecondAddressRecord(with({}, {{"NO_OF_DAY", 3}}), context()),
              QList<Appendix8AFinding>{M("Employee# E1 Address 1 cannot be blank !")});
}

// The other tests hand the facts over directly and need no database; this fixture is for reading
// them from the tables.
class Section45Facts : public maintenance_demo::MaintenanceDemoTest {};

TEST_P(Section45Facts, TheEmployeesOccupationAndNationalityClaimAreLookedUp)
{
    // Removes any codes of the same names first, so the inserted rows are the only ones the lookup
    // can find.
    exec("DELETE FROM CODE WHERE CATEGORY IN ('OCU', 'NAT') AND CODE IN ('ZDIR', 'ZNAT')");
    exec("INSERT INTO CODE (CATEGORY, CODE, \"DESC\", N1CLAIM) VALUES ('OCU', 'ZDIR', 'Sole Director', NULL), "
         "('NAT', 'ZNAT', 'Elsewhere', '302')");
    // The occupation is set on the employee's EMPSERV row of user MASTER, the same user id that is
    // passed to the lookup.
    exec("UPDATE EMPSERV SET OCCUPATION = 'ZDIR' WHERE EMP_NO = :E AND USERID = 'MASTER'", {{"E", emp}});
    exec("UPDATE EMPLOYEE SET NATIONAL_CODE = 'ZNAT', NEW_IC = 'S1234567D', PASSPORT_NO = 'K99' WHERE EMP_NO = :E", {{"E", emp}});
    maintenance::Appendix8ACheckContext facts;
    QString error;
    ASSERT_TRUE(maintenance::LoadSection45Facts(*conn, QStringLiteral("MASTER"), emp, facts, &error)) << error.toStdString();
    EXPECT_EQ(facts.OccupationDesc, "Sole Director");
    EXPECT_EQ(facts.NationalityClaim, "302");
    EXPECT_EQ(facts.NewIc, "S1234567D");
    EXPECT_EQ(facts.PassportNo, "K99");

    // The same facts object is loaded again while it still holds "Sole Director", so the lookup
    // has to reset the description when the code is not found, and still report success.
    exec("UPDATE EMPSERV SET OCCUPATION = 'NONE' WHERE EMP_NO = :E", {{"E", emp}});
    ASSERT_TRUE(maintenance::LoadSection45Facts(*conn, QStringLiteral("MASTER"), emp, facts, &error));
    EXPECT_EQ(facts.OccupationDesc, QString()) << "a code missing from CODE gives no description";
}

INSTANTIATE_TEST_SUITE_P(BothKinds, Section45Facts, KOVRA_BOTH_DEMO_KINDS);

} // namespace
