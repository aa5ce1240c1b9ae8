// The demo cast of the tax records: each role's rows in the demo company of both kinds, the year's
// tax parameters, and the cast's values in the columns that the program's schema upgrade adds.
#include "DemoInstall.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "payroll/DemoStaff.h"
#include "payroll/PayrollSchema.h"
#include "platform/db/Admin.h"
#include "platform/db/Query.h"

#include <QSet>
#include <tuple>
#include <gtest/gtest.h>

using namespace payroll;
using testing_payroll::DemoInstall;
using testing_payroll::DemoPasswordGate;

namespace {

// Every row of the statement, its columns joined by "|"; `:E` is bound to the employee number and
// every payroll table gets its free-table password.
QStringList rows(db::Connection& conn, const QString& sql, const QString& empNo = {})
{
    db::Query q(conn);
    q.setSql(sql);
    // The test is a plain search for the text ":E", so a statement about the whole company leaves
    // empNo empty and nothing is bound.
    if (sql.contains(QLatin1String(":E")))
        q.bind(QStringLiteral("E"), empNo);
    // Set before open() and for tables the statement may not name, so that the helper needs no
    // knowledge of which ones a join or subquery reads.
    for (const TableDef& t : payrollTables())
        q.setTablePassword(t.name, demoPasswords().admin);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. A failed open
    // is recorded with the statement's text and the function still goes on to return a list.
    EXPECT_TRUE(q.open()) << sql.toStdString() << ": " << q.lastError().toStdString();
    QStringList out;
    // A result without rows gives an empty list, which is not equal to the list holding "0" that
    // the counting statements expect.
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        QStringList cells;
        // Values are compared as text. The statements therefore fix the decimals of amounts with
        // printf and turn a null into '' or 0 with COALESCE where one can occur in an expected
        // row.
        for (int i = 0; i < q.fieldNames().size(); ++i)
            cells << q.value(i).toString();
        // Some statements put the same "|" inside a printf, so one column can look like several
        // here: '%.2f|%.2f|%.2f' over 900, 2700 and 3600 reads "900.00|2700.00|3600.00".
        out << cells.join('|');
    }
    return out;
}

// Runs a statement whose rows, if any, are not wanted. A failing ASSERT leaves only this helper:
// the calling test is marked as failed but carries on with its next line.
void exec(db::Connection& conn, const char* sql)
{
    db::Query q(conn);
    q.setSql(QString::fromLatin1(sql));
    ASSERT_TRUE(q.exec()) << sql << ": " << q.lastError().toStdString();
}

// One entry of the role table: the first test looks up the member that plays the role, binds its
// number to :E, and compares what the statement returns with the expected rows.
struct RoleCase {
    CastRole role;
    // Labels the failures of the case, so it has to differ from the name of every other case; the
    // first test checks this.
    const char* name;
    const char* sql;
    // One string per row, in the order and format that rows() returns. A statement that finds
    // several rows needs an ORDER BY, or the comparison would depend on the order the database
    // happens to deliver.
    QStringList expected;
};

// The sharers of the employee's residence: the other employees at its address.
const char* const SharedResidenceSql =
    "SELECT A.NO_OF_EMP_SHARE, A.OCCP_FROM, printf('%.0f', A.NO_OF_DAY), printf('%.2f', A.RESIDENCE_VALUE), "
    "COUNT(B.EMPCODE) FROM IRDX8A A JOIN IRDX8A B ON B.ADDR1 = A.ADDR1 AND B.EMPCODE <> A.EMPCODE "
    "WHERE A.EMPCODE = :E GROUP BY A.EMPCODE";

// One statement per role that finds the member's rows, with what it must return.
const RoleCase RoleCases[] = {
    {CastRole::Director, "director",
     "SELECT E.OCCUPATION_CODE, COUNT(A.AMOUNT) FROM EMPLOYEE E LEFT JOIN P_DTRXAW A ON A.EMPCODE = E.EMP_NO "
     "AND A.ALLW_DED_CODE = 'DIRFEE' WHERE E.EMP_NO = :E GROUP BY E.OCCUPATION_CODE",
     {"DIR|1"}},
    {CastRole::Commission, "commission",
     "SELECT COUNT(*), printf('%.2f', SUM(AMOUNT)) FROM P_DTRXAW WHERE EMPCODE = :E AND ALLW_DED_CODE = 'COMM'",
     {"12|18000.00"}},
    {CastRole::OtherBenefit, "other benefit",
     "SELECT printf('%.2f', OTHER_BENEFIT1), BENEFIT_REMARK FROM IRDX8A WHERE EMPCODE = :E AND OTHER_BENEFIT1 <> 0",
     {"2400.00|Personal tax filing fees paid by the employer"}},
    {CastRole::SharesOnTwoGroups, "shares on two groups",
     "SELECT GRPID, SHARE_TYPE FROM APPD8B WHERE EMP_NO = :E ORDER BY GRPID", {"1|ESOP", "6|ESOW"}},
    {CastRole::EsopBefore2003, "ESOP before 2003",
     "SELECT A.TYPE, A.SHARE_TYPE, A.DATE_SOG, X.ID_NOS, printf('%.2f', A.GROSS_SOG) FROM APPD8B A JOIN IRDX8A X "
     "ON X.EMPCODE = A.EMP_NO AND X.REC_ID = 'O' AND X.DOCUMENT = 'O' WHERE A.EMP_NO = :E AND A.DATE_SOG < '2003-01-01'",
     {"A_ESOP|ESOP|2002-06-03|E|12000.00"}},
    {CastRole::ErisStartUp, "ERIS start-up",
     "SELECT TYPE, printf('%.2f|%.2f|%.2f|%.2f', EESOP, CSOP, ERIS, GROSS_NQTE), printf('%.2f', GROSS_SOG), "
     "RCB_NO FROM APPD8B WHERE EMP_NO = :E",
     {"D_ERIS|0.00|0.00|4050.00|1350.00|5400.00|201012345W"}},
    {CastRole::EesopSme, "ERIS SME",
     "SELECT TYPE, printf('%.2f|%.2f|%.2f', EESOP, GROSS_NQTE, GROSS_SOG) FROM APPD8B WHERE EMP_NO = :E AND TYPE <> 'REM'",
     {"B_EESOP|4725.00|1575.00|6300.00"}},
    {CastRole::CsopAllCorporations, "ERIS all corporations",
     "SELECT TYPE, printf('%.2f|%.2f|%.2f', CSOP, GROSS_NQTE, GROSS_SOG) FROM APPD8B WHERE EMP_NO = :E",
     {"C_CSOP|900.00|2700.00|3600.00"}},
    {CastRole::PartlyFurnished, "partly furnished",
     "SELECT FURNITURE_INDICATOR, NO_OF_EMP_SHARE, printf('%.2f|%.2f|%.2f|%.2f', \"AV/RENT_EMPLOYER\", "
     "AVRENT_EMPLOYEE1, FURNITURE_VALUE, RESIDENCE_VALUE) FROM IRDX8A WHERE EMPCODE = :E",
     {"P|1|60000.00|12000.00|24000.00|72000.00"}},
    {CastRole::SharedResidenceFirst, "shared residence, first",
     SharedResidenceSql,
     {"2|2022-01-01|365|27000.00|1"}},
    {CastRole::SharedResidenceSecond, "shared residence, second",
     SharedResidenceSql,
     {"2|2022-04-01|275|20342.46|1"}},
    {CastRole::HotelStay, "hotel stay",
     "SELECT printf('%.2f|%.2f', HOTEL_ACCOMMODATION, HOTEL_AMT) FROM IRDX8A WHERE EMPCODE = :E "
     "AND HOTEL_ACCOMMODATION <> 0",
     {"3960.00|0.00"}},
    {CastRole::RentedFlat, "rented flat",
     "SELECT REC_ID, OCCP_FROM, OCCP_TO, printf('%.2f|%.2f|%.2f', \"AV/RENT_EMPLOYER\", FURNITURE_RENT, "
     "RESIDENCE_VALUE) FROM IRDX8A WHERE EMPCODE = :E AND REC_ID = 'O'",
     {"O|2022-01-01|2022-05-31|0.00|19000.00|19000.00"}},
    {CastRole::SecondAddress, "second address",
     "SELECT REC_ID, DOCUMENT, ADDR1, OCCP_FROM, OCCP_TO FROM IRDX8A WHERE EMPCODE = :E ORDER BY REC_ID",
     {"O|O|8 Tanjong Rhu Road #05-02|2022-01-01|2022-05-31", "P|O|21 Meyer Road #10-07|2022-06-01|2022-12-31"}},
    {CastRole::AmendedBenefits, "amended benefits",
     "SELECT X.DOCUMENT, printf('%.2f', X.CAR_BENEFIT1), A.BATCH_IND, printf('%.2f', A.VALUEINKIND) FROM IRDX8A X "
     "JOIN IR8A_ADJ A ON A.EMPCODE = X.EMPCODE AND A.BATCH_IND = X.DOCUMENT WHERE X.EMPCODE = :E",
     {"A|1200.00|A|1200.00"}},
    {CastRole::OriginalAdjustment, "original adjustment",
     "SELECT A.BATCH_IND, A.TYPE, printf('%.2f|%.2f', A.GRATUITY4, A.GRATUITYAMT), E.TERMINATION_DATE "
     "FROM IR8A_ADJ A JOIN EMPLOYEE E ON E.EMP_NO = A.EMPCODE WHERE A.EMPCODE = :E",
     {"O|C|5000.00|5000.00|2021-11-30"}},
    {CastRole::AmendedTwice, "amended twice",
     "SELECT BATCH_IND, printf('%.2f|%.2f', COALESCE(COMMISSIONAMT, 0), COALESCE(BONUS, 0)) FROM IR8A_ADJ "
     "WHERE EMPCODE = :E ORDER BY rowid",
     {"A|800.00|0.00", "A|0.00|500.00"}},
    {CastRole::MedicalClaims, "medical claims",
     "SELECT C.CATEGORY, M.CLAIM_APPROVED, printf('%.2f', M.EMPLOYER_AMOUNT) FROM MEDICAL M JOIN CODE C "
     "ON C.CODE = COALESCE(M.SUBCODE, M.MEDICAL_CODE) AND C.CATEGORY IN ('MED', 'SUB') WHERE M.EMPCODE = :E "
     "ORDER BY C.CATEGORY, M.CLAIM_APPROVED",
     {"MED|0|120.00", "MED|1|350.00", "SUB|0|450.00", "SUB|1|800.00"}},
    {CastRole::FullRefund, "full refund",
     "SELECT printf('%.2f|%.2f|%.2f|%.2f|%.2f', ADD_WAGES, EE_INT, EE_REFUND, ER_INT, ER_REFUND), ADD_FROM_DATE, "
     "ADD_TO_DATE, ADD_PAY_DATE, REFUND_EE_DATE, REFUND_ER_DATE FROM IRREFUND WHERE EMPCODE = :E AND YEAR1 = '2022'",
     {"1500.00|3.25|300.00|2.76|255.00|2022-03-01|2022-03-31|2022-03-31|2022-07-15|2022-07-15"}},
    {CastRole::EmployeeRefundOnly, "employee refund only",
     "SELECT printf('%.2f', EE_REFUND), COALESCE(ER_REFUND, 0), COALESCE(REFUND_EE_DATE, '') FROM IRREFUND "
     "WHERE EMPCODE = :E AND YEAR1 = '2022'",
     {"96.00|0|"}},
    {CastRole::NextYearBonus, "next-year bonus",
     "SELECT PERIOD, CYCLE, printf('%.2f', BONUS) FROM EMPBONUS WHERE EMPCODE = :E ORDER BY PERIOD",
     {"202303|B|8000.00"}},
    {CastRole::LeaverRehired, "leaver rehired",
     "SELECT O.TERMINATION_DATE, N.HIRED_DATE, M.HIRED_DATE, O.INCOME_TAX_AC_NO = N.INCOME_TAX_AC_NO FROM EMPMERGE M "
     "JOIN EMPLOYEE O ON O.EMP_NO = M.EMP_NO1 JOIN EMPLOYEE N ON N.EMP_NO = M.EMP_NO2 WHERE M.EMP_NO1 = :E",
     // The link keeps the earlier hire date of its two records: the leaver's first one.
     {"2022-04-15|2022-09-01|2011-04-01|1"}},
    {CastRole::RehiredRecord, "rehired record",
     "SELECT COUNT(*) FROM EMPMERGE WHERE EMP_NO2 = :E", {"1"}},
    // The ceased later record is linked to the active earlier one, with the active record's hire date.
    {CastRole::SharedTaxNumberActive, "shared tax number, active",
     "SELECT N.HIRED_DATE, COALESCE(N.TERMINATION_DATE, ''), O.HIRED_DATE, O.TERMINATION_DATE, M.HIRED_DATE, "
     "O.INCOME_TAX_AC_NO = N.INCOME_TAX_AC_NO, O.EMP_NAME = N.EMP_NAME, (SELECT COUNT(DISTINCT S.COMPANY) FROM EMPSERV S WHERE S.EMP_NO IN (O.EMP_NO, N.EMP_NO)) "
     "FROM EMPMERGE M "
     "JOIN EMPLOYEE O ON O.EMP_NO = M.EMP_NO1 JOIN EMPLOYEE N ON N.EMP_NO = M.EMP_NO2 WHERE M.EMP_NO2 = :E",
     {"2021-03-01||2022-03-01|2022-06-30|2021-03-01|1|1|1"}},
    {CastRole::SharedTaxNumberCeased, "shared tax number, ceased",
     "SELECT (SELECT COUNT(*) FROM EMPMERGE WHERE EMP_NO1 = :E), (SELECT MIN(PERIOD) || '-' || MAX(PERIOD) FROM "
     "P_HTRX WHERE EMPCODE = :E), (SELECT COUNT(*) FROM EMPLOYEE E JOIN EMPLOYEE F ON F.INCOME_TAX_AC_NO = "
     "E.INCOME_TAX_AC_NO WHERE E.EMP_NO = :E)",
     {"1|202203-202206|2"}},
    {CastRole::SocsoOldE, "IS_SOCSO_OLD E", "SELECT FUND_LEVY, IS_SOCSO_OLD FROM EMPLOYEE WHERE EMP_NO = :E",
     {"CLASS1|E"}},
    {CastRole::SocsoOldNone, "IS_SOCSO_OLD empty",
     "SELECT FUND_LEVY, COALESCE(IS_SOCSO_OLD, '') FROM EMPLOYEE WHERE EMP_NO = :E", {"FOREIGN|"}},
    // 4,800.00 a month in the first year: 17 % and 5 % give 816 and 240, nothing booked voluntary.
    {CastRole::PrFullEmployerShare, "full employer share",
     "SELECT DISTINCT E.FUND_LEVY, E.CATEGORY, E.PR_APPROVE_DATE, (SELECT COUNT(*) FROM EMPVOL V WHERE V.EMP_NO = :E), "
     "printf('%.2f %.2f %.2f %.2f %.2f', Y.CPFOWWAGE, Y.EMPLOYEECPF, Y.EMPLOYERCPF, Y.NSPDAILY, Y.NSPRATE) "
     "FROM EMPLOYEE E JOIN YTDEMPL Y ON Y.EMPCODE = E.EMP_NO WHERE E.EMP_NO = :E",
     {"PR_ER|PR|2021-12-06|0|4800.00 -240.00 816.00 0.00 0.00"}},
};

// The tests of this fixture share the two installs that BothDemoKinds builds once per suite, so
// they only read; a change made by one test would be seen by the next.
class DemoCast : public testing_payroll::BothDemoKinds<> {
protected:
    // The demo company of each kind.
    std::vector<std::pair<const char*, std::unique_ptr<db::Connection>>> companies()
    {
        // Each call opens new connections, owned by the returned vector. A range-for over
        // companies() keeps that vector alive until the loop ends, so the connections stay open
        // for the whole body. Whether they connected is left to the caller to check.
        std::vector<std::pair<const char*, std::unique_ptr<db::Connection>>> out;
        out.emplace_back("DEMO", dictionary->openAsAdmin(QStringLiteral("DEMO")));
        out.emplace_back("DEMOFT", freeTables->openFreeTables(QStringLiteral("DEMOFT")));
        return out;
    }
    // Built before each test body and destroyed after it, so the free-table passwords are in place
    // from the moment companies() opens DEMOFT until its connections are gone.
    DemoPasswordGate gate;
};

} // namespace

// Runs the whole role table against both kinds with the same expected rows, so a value written
// differently to the dictionary and to the free tables fails for one of them, and the trace tells
// which.
TEST_F(DemoCast, EveryRoleHasItsOwnMemberWhoseRowsAreInBothDemoKinds)
{
    // A set drops duplicates: two cases with the same name make it smaller than the table, and the
    // comparison below fails.
    QSet<QString> seenRoles;
    for (const RoleCase& c : RoleCases)
        seenRoles.insert(QString::fromLatin1(c.name));
    EXPECT_EQ(seenRoles.size(), int(std::size(RoleCases)));
    for (auto& [code, conn] : companies()) {
        // ASSERT ends the test here, since without a connection every case would fail and bury the
        // one error that matters.
        ASSERT_TRUE(conn->isConnected()) << code << ": " << conn->lastError().toStdString();
        for (const RoleCase& c : RoleCases) {
            SCOPED_TRACE(std::string(code) + ", " + c.name);
            // The number comes from the role alone, not from the company, so the same member must
            // hold the role in DEMO and in DEMOFT.
            const QString empNo = DemoStaff::castMember(c.role);
            // An empty number would match no employee and look like missing rows, so the test
            // stops before running the statement.
            ASSERT_FALSE(empNo.isEmpty());
            // The expected amounts hang together, so change them as a set. Partly furnished:
            // 60,000 rent + 24,000 furniture - 12,000 paid by the employee = 72,000. ERIS
            // start-up: 4,050 exempt + 1,350 = 5,400 gain. Shared residence: the second sharer
            // moves in on 1 April and stays 275 days, and 27,000 x 275 / 365 = 20,342.4657 is
            // expected as 20,342.46, not rounded up.
            EXPECT_EQ(rows(*conn, QString::fromLatin1(c.sql), empNo), c.expected) << empNo.toStdString();
        }
    }
}

// Looks at APPD8B as a whole, where the role cases look at one member each: a share row added for
// anyone in the demo company changes the counts here.
TEST_F(DemoCast, SharePlansCoverEverySectionAndBothAppendix8BChunks)
{
    for (auto& [code, conn] : companies()) {
        SCOPED_TRACE(code);
        // The list is in text order, which is why the remark type REM follows the four plan types.
        EXPECT_EQ(rows(*conn, "SELECT DISTINCT TYPE FROM APPD8B ORDER BY 1"),
                  QStringList({"A_ESOP", "B_EESOP", "C_CSOP", "D_ERIS", "REM"}));
        // The SME plan's group carries a remark row.
        EXPECT_EQ(rows(*conn, "SELECT R.GRPID || '|' || (R.REMARK1 <> '') FROM APPD8B R JOIN APPD8B P ON P.EMP_NO = R.EMP_NO "
                              "AND P.GRPID = R.GRPID AND P.TYPE = 'B_EESOP' WHERE R.TYPE = 'REM'"),
                  QStringList{"1|1"});
        // Five plan rows fall in groups 1 to 5: one from each of the four single-plan roles and
        // group 1 of the member with shares on two groups. With that member's group 6 and the one
        // remark row this makes the seven row numbers counted at the end.
        EXPECT_EQ(rows(*conn, "SELECT COUNT(*) FROM APPD8B WHERE GRPID BETWEEN 1 AND 5 AND TYPE <> 'REM'"), QStringList{"5"});
        // Remark rows are not excluded here, so one placed in groups 6 to 10 would raise the count
        // to 2 and fail.
        EXPECT_EQ(rows(*conn, "SELECT COUNT(*) FROM APPD8B WHERE GRPID BETWEEN 6 AND 10"), QStringList{"1"});
        // Every gain is the shares times the rise over the exercise price, split into exempt and not.
        EXPECT_EQ(rows(*conn, "SELECT COUNT(*) FROM APPD8B WHERE ROUND(GROSS_SOG - NUM_SHARE_ACQ * (MKT_VAL_ESO - PRICE_SO), 2) "
                              "<> 0 OR ROUND(GROSS_SOG - GROSS_NQTE - EESOP - CSOP - ERIS, 2) <> 0"),
                  QStringList{"0"});
        // The row numbers are the database's own.
        EXPECT_EQ(rows(*conn, "SELECT COUNT(DISTINCT INC_NO) FROM APPD8B"), QStringList{"7"});
    }
}

// The APY_MSG of a claim code is the name of an IRDX8A column. A name that is no column of the
// table definition would leave the claim without a place to go.
TEST_F(DemoCast, ClaimCodesNameAppendix8AColumns)
{
    for (auto& [code, conn] : companies()) {
        SCOPED_TRACE(code);
        const QStringList named = rows(*conn, "SELECT APY_MSG FROM CODE WHERE CATEGORY IN ('MED', 'SUB') ORDER BY CATEGORY");
        // The spelling has to be the one in the table definition, letter for letter. Tidying it
        // here or in the CODE rows alone would make the lookup below fail.
        EXPECT_EQ(named, QStringList({"NON_MONETORY_AWARD", "EDUCATIOANL_EXPENSE"}));
        // The lookup goes to the program's own table definition, not to the opened database.
        for (const QString& column : named)
            EXPECT_TRUE(findPayrollTable("IRDX8A")->column(column)) << column.toStdString();
    }
}

TEST_F(DemoCast, IsSocsoOldIsEForCpfMembersAndEmptyForOthers)
{
    for (auto& [code, conn] : companies()) {
        SCOPED_TRACE(code);
        // Grouping reduces the staff to the combinations that occur, and exactly two are allowed.
        // A single foreign worker with an E would add the row "1|E". Null and empty count as the
        // same.
        EXPECT_EQ(rows(*conn, "SELECT FUND_LEVY = 'FOREIGN', COALESCE(IS_SOCSO_OLD, '') FROM EMPLOYEE GROUP BY 1, 2 "
                              "ORDER BY 1"),
                  QStringList({"0|E", "1|"}));
    }
}

TEST_F(DemoCast, YearParametersAreCompleteWithAnEmptyCompanyCodeInASingleCompanyDatabase)
{
    // One row per company code, with the code first so that the rest can be compared across
    // companies. The two columns whose names begin with a digit must stay in double quotes.
    // Joining with || gives null as soon as one part is null, so each joined group also proves
    // that none of its columns is null.
    const QString year = QStringLiteral(
        "SELECT COALESCE(COMPANY_CODE, ''), COMPANY_TYPE, PAYER_ID, NSP1, COMM_PAYMENT, COMM_PERIOD1 || '-' || "
        "COMM_PERIOD2, BONUS_FROM || '-' || BONUS_TO, DIRECTOR_APPROVAL, \"1998_BONUS_DECLARED\", "
        "\"1997_BONUS_DECLARED\", INCOME_TAX || PAID_1997_1998 || INCLUDE1 || BONUS_PAID_1999 || INCLUDE2 || "
        "IS_CONVERTED, CONVERTPERIOD, ERIS_DATE, AUTHORISED_PERSON <> '' AND DESIGNATION <> '' AND EMAIL_ADDR LIKE "
        "'%@%' FROM IR8APARA WHERE YEAR = '2022' ORDER BY COMPANY_CODE");
    // Starts with "|" because the company code before it is empty in a single-company database.
    // FFFTFF are the six joined flags in the order of the statement, so the T is BONUS_PAID_1999.
    // The closing 1 says that person, designation and e-mail address are all filled in.
    const QString rest = QStringLiteral("|6|8|NSP|M|202201-202212|202201-202212|2022-12-15|2022-12-31|2021-12-31|"
                                        "FFFTFF|202212|2010-06-01|1");
    for (auto& [code, conn] : companies()) {
        SCOPED_TRACE(code);
        EXPECT_EQ(rows(*conn, year), QStringList{rest});
        // The row of year '9998' is checked for INCLUDE2 alone, which is T there and F in the row
        // of 2022.
        EXPECT_EQ(rows(*conn, "SELECT INCLUDE2 FROM IR8APARA WHERE YEAR = '9998'"), QStringList{"T"});
    }
    auto multi = dictionary->openAsAdmin(QStringLiteral("MULTI"));
    // Each of the three companies has a row of its own under its code, with otherwise the same
    // values as the single company.
    EXPECT_EQ(rows(*multi, year), QStringList({"KVA" + rest, "KVB" + rest, "KVC" + rest}));
}

// Uses an install of its own instead of the shared ones, because it adds columns and renumbers
// rows that the other tests read.
TEST(DemoCastAfterUpgrade, TheUpgradesColumnsGetTheSecondAddressTheRevisionsAndTheCompanies)
{
    // The companies as the payroll application leaves them, given the upgrade's columns by hand below.
    payroll::DemoOptions payrollAlone;
    payrollAlone.beforeUpgrade = true;
    DemoInstall install(payrollAlone);
    ASSERT_TRUE(install.ok()) << install.error().toStdString();
    // DEMO holds one company and MULTI several, and they also enter the call in different states:
    // revisions empty in DEMO, already numbered in MULTI. Apart from the company codes both must
    // end with the same result.
    for (const char* code : {"DEMO", "MULTI"}) {
        SCOPED_TRACE(code);
        auto conn = install.openAsAdmin(QString::fromLatin1(code));
        QString error;
        // Without the new columns the call has to refuse and say that the schema upgrade is what
        // is missing, not report success with nothing filled in.
        EXPECT_FALSE(completeDemoCastAfterUpgrade(*conn, &error));
        EXPECT_TRUE(error.contains("schema upgrade")) << error.toStdString();

        // What the upgrade adds and numbers, and nothing of the cast.
        for (const auto& [table, column, type] :
             {std::tuple{"IRDX8A", "REC_COUNT_ID", "I"}, std::tuple{"IRDX8A", "REVISION", "I"},
              std::tuple{"IRDX8A", "COMPANY_CODE", "C"}, std::tuple{"IR8A_ADJ", "REVISION", "I"},
              std::tuple{"APPD8B", "COMPANY_CODE", "C"}})
            ASSERT_TRUE(db::addColumn(*conn, table, column, type, 12, &error)) << error.toStdString();
        // MULTI as the upgrade leaves it, its rows numbered; DEMO with the new columns still empty.
        const bool multi = QLatin1String(code) == QLatin1String("MULTI");
        if (multi) {
            // Every adjustment now has revision 1, also both of the member amended twice. The call
            // therefore has to raise the second one to 2 and cannot merely fill in empty
            // revisions.
            exec(*conn, "UPDATE IR8A_ADJ SET REVISION = 1");
            exec(*conn, "UPDATE IRDX8A SET REVISION = 1");
        }

        ASSERT_TRUE(completeDemoCastAfterUpgrade(*conn, &error)) << error.toStdString();
        // COUNT(*) > 0 prints 1 for any number of rows, so the same list fits both companies
        // whatever their size. A record left without its number would show up as a third group.
        EXPECT_EQ(rows(*conn, "SELECT REC_ID, REC_COUNT_ID, COUNT(*) > 0 FROM IRDX8A GROUP BY 1, 2 ORDER BY 1"),
                  QStringList({"O|1|1", "P|2|1"}));
        // Each adjustment has only one of the two amounts, so their sum identifies it: 800 + 0 is
        // the commission entered first and 0 + 500 the bonus entered later. The revisions must
        // follow that order.
        EXPECT_EQ(rows(*conn, "SELECT printf('%.2f', COALESCE(COMMISSIONAMT, 0) + COALESCE(BONUS, 0)), REVISION "
                              "FROM IR8A_ADJ WHERE EMPCODE = :E ORDER BY REVISION",
                       DemoStaff::castMember(CastRole::AmendedTwice)),
                  QStringList({"800.00|1", "500.00|2"}));
        // The amended benefits: the amendment document and its adjustment, both of revision 1.
        EXPECT_EQ(rows(*conn, "SELECT 'IRDX8A ' || DOCUMENT || ' ' || REVISION FROM IRDX8A WHERE EMPCODE = :E AND "
                              "DOCUMENT = 'A' UNION ALL SELECT 'IR8A_ADJ ' || BATCH_IND || ' ' || REVISION FROM "
                              "IR8A_ADJ WHERE EMPCODE = :E AND BATCH_IND = 'A' ORDER BY 1",
                       DemoStaff::castMember(CastRole::AmendedBenefits)),
                  QStringList({"IR8A_ADJ A 1", "IRDX8A A 1"}));
        // Whether or not the upgrade numbered them, no row is left without a revision: an original
        // without one is never read by the files, which take revision 1.
        EXPECT_EQ(rows(*conn, "SELECT COUNT(*) FROM IR8A_ADJ WHERE REVISION IS NULL"), QStringList{"0"});
        EXPECT_EQ(rows(*conn, "SELECT COUNT(*) FROM IRDX8A WHERE REVISION IS NULL"), QStringList{"0"});
        // In IRDX8A every document stays at revision 1, amendments included; the one revision 2 is
        // in IR8A_ADJ.
        EXPECT_EQ(rows(*conn, "SELECT DOCUMENT, REVISION, COUNT(*) > 0 FROM IRDX8A GROUP BY 1, 2 ORDER BY 1"),
                  QStringList({"A|1|1", "O|1|1"}));
        // Both statements count the rows that break one rule: with more than one row in PAYPARA2,
        // COMPANY_CODE is the company of the employee's EMPSERV row for MASTER, otherwise it is
        // empty. The CASE has no ELSE and so gives null for a single company, which COALESCE makes
        // equal to an empty code.
        for (const char* sql : {"SELECT COUNT(*) FROM IRDX8A X WHERE COALESCE(X.COMPANY_CODE, '') <> COALESCE((SELECT "
                                "CASE WHEN (SELECT COUNT(*) FROM PAYPARA2) > 1 THEN S.COMPANY END FROM EMPSERV S WHERE "
                                "S.EMP_NO = X.EMPCODE AND S.USERID = 'MASTER'), '')",
                                "SELECT COUNT(*) FROM APPD8B A WHERE COALESCE(A.COMPANY_CODE, '') <> COALESCE((SELECT "
                                "CASE WHEN (SELECT COUNT(*) FROM PAYPARA2) > 1 THEN S.COMPANY END FROM EMPSERV S WHERE "
                                "S.EMP_NO = A.EMP_NO AND S.USERID = 'MASTER'), '')"})
            EXPECT_EQ(rows(*conn, sql), QStringList{"0"});
        // Guards the check above, which would also count zero if MULTI had only one PAYPARA2 row
        // and no codes at all. COUNT(DISTINCT) skips nulls, so DEMO gives 0 > 1, that is 0.
        EXPECT_EQ(rows(*conn, "SELECT COUNT(DISTINCT COMPANY_CODE) > 1 FROM IRDX8A"), QStringList{multi ? "1" : "0"});
        // A second run changes nothing.
        ASSERT_TRUE(completeDemoCastAfterUpgrade(*conn, &error));
        // Still only the 500.00 bonus adjustment: numbering again must not push any other row to
        // revision 2.
        EXPECT_EQ(rows(*conn, "SELECT COUNT(*) FROM IR8A_ADJ WHERE REVISION = 2"), QStringList{"1"});
    }
}

TEST(DemoStaffOrder, ALaterCastMemberComesLastAndMovesNobodyElse)
{
    const std::vector<StaffMember> demo = DemoStaff::build({});
    // Given the default seed explicitly, so that its people can be compared one by one with those
    // of the default company.
    const std::vector<StaffMember> big = DemoStaff::build({200, {}, DemoStaff::Options().seed});
    // ASSERT, because the loops below index by these sizes. Of the 42 people the first 40, index 0
    // to 39, are compared; the last two are the later members, whose place depends on the size of
    // the company.
    ASSERT_EQ(demo.size(), 42u);
    ASSERT_EQ(big.size(), 200u);
    // Whatever the company's size, the staff before the later members are the same people.
    for (std::size_t i = 0; i + 2 < demo.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(demo[i].empNo, big[i].empNo);
        EXPECT_EQ(demo[i].name, big[i].name);
        EXPECT_EQ(demo[i].nric, big[i].nric);
        EXPECT_EQ(demo[i].terms.salary, big[i].terms.salary);
    }
    // The later members take the last two places, and their numbers follow from the size: 41 and
    // 42 of 42, but 199 and 200 of 200. The tuples hold pointers, so the staff lists are not
    // copied.
    for (const auto& [staff, pr, contract] : {std::tuple{&demo, "E00041", "E00042"}, std::tuple{&big, "E00199", "E00200"}}) {
        EXPECT_TRUE((*staff)[staff->size() - 2].has(CastRole::PrFullEmployerShare));
        EXPECT_EQ((*staff)[staff->size() - 2].empNo, QLatin1String(pr));
        EXPECT_TRUE(staff->back().has(CastRole::SharedTaxNumberCeased));
        EXPECT_EQ(staff->back().empNo, QLatin1String(contract));
    }
    // castMember() takes no size and answers for the default company, so its number does not fit a
    // company built with another number of staff.
    EXPECT_EQ(DemoStaff::castMember(CastRole::PrFullEmployerShare), QStringLiteral("E00041"));
    // A company smaller than the cast has no later member.
    const std::vector<StaffMember> small = DemoStaff::build({10, {}, DemoStaff::Options().seed});
    ASSERT_EQ(small.size(), 10u);
    // The caller gets a null pointer, not some other person, and has to check for it before use.
    EXPECT_EQ(DemoStaff::find(small, CastRole::PrFullEmployerShare), nullptr);
}
