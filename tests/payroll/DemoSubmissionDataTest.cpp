// What the demo gives the submission files beyond the pay: an address for everyone, six-digit postal
// codes at home and one foreign address, an authority code for every nationality in use, and each
// month's recorded CPF split into its ordinary and additional part.
#include "DemoInstall.h"
#include "support/SqlHelpers.h"

#include <gtest/gtest.h>

using testing_support::column;

namespace {

// Installs the demo once for the whole suite. The tests share the installation, so they should
// only read from it.
class DemoSubmissionData : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dictionary = new testing_payroll::DemoInstall(); }
    static void TearDownTestSuite()
    {
        delete dictionary;
        dictionary = nullptr;
    }
    // The installation reports failure through ok(), which is checked before each test; a fatal
    // failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(dictionary->ok()) << dictionary->error().toStdString(); }

    static inline testing_payroll::DemoInstall* dictionary = nullptr;
};

} // namespace

// Each company must satisfy the rules by itself. Most statements count offending rows and expect
// none.
TEST_F(DemoSubmissionData, EveryCompanyHasWhatTheFilesCheck)
{
    for (const char* code : {"DEMO", "MULTI"}) {
        SCOPED_TRACE(code);
        auto conn = dictionary->openAsAdmin(QString::fromLatin1(code));
        ASSERT_TRUE(conn->isConnected());
        // NULL lines count as empty, so one filled address line is enough.
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE TRIM(COALESCE(ADDR1, '') || "
                                               "COALESCE(ADDR2, '') || COALESCE(ADDR3, '')) = ''")),
                  QStringList{"0"});
        // Employees with no flag count as living at home. A NULL postal code passes this
        // condition, because its length is NULL too; a separate check below catches it.
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE COALESCE(IS_EA_OLD, '') <> 'F' AND "
                                               "(LENGTH(POSTAL_CODE) <> 6 OR POSTAL_CODE GLOB '*[^0-9]*')")),
                  QStringList{"0"});
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE IS_EA_OLD = 'F'")), QStringList{"1"});
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE POSTAL_CODE IS NULL")), QStringList{"0"});
        // The left join treats a nationality missing from CODE like one without an authority code.
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE E LEFT JOIN CODE C ON C.CATEGORY = 'NAT' AND "
                                               "C.CODE = E.NATIONAL_CODE WHERE COALESCE(C.N1CLAIM, '') = ''")),
                  QStringList{"0"});
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT N1CLAIM FROM CODE WHERE CATEGORY = 'NAT' AND CODE = 'SG'")),
                  QStringList{"301"});
        // One nationality is mapped only through the older table, and its code is in the authority's list.
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT C.CODE || ' ' || M.CODE || ' ' || N.COUNTRY FROM CODE C "
                                               "JOIN IR8ACODE M ON M.NATIONAL_CODE = C.CODE JOIN IRAS_NAT_2007 N ON "
                                               "N.IRAS_NAT_CODE = M.CODE WHERE C.CATEGORY = 'NAT' AND "
                                               "COALESCE(C.N1CLAIM, '') = ''")),
                  QStringList{"JP 310 JAPAN"});
        // Each row carries its CPF in one part only: in the ordinary part if it has ordinary
        // wages, in the additional part if it has additional wages alone. The tolerance is half of
        // the fourth decimal.
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM YTDEMPL WHERE "
                                               "ABS(EMPLOYEECPF - OWCPFEMPEE - AWCPFEMPEE) > 0.00005 OR "
                                               "ABS(EMPLOYERCPF - OWCPFEMPER - AWCPFEMPER) > 0.00005 OR "
                                               "(CPFAWWAGE <> 0 AND CPFOWWAGE = 0 AND (OWCPFEMPEE <> 0 OR OWCPFEMPER <> 0)) OR "
                                               "(CPFOWWAGE <> 0 AND (AWCPFEMPEE <> 0 OR AWCPFEMPER <> 0))")),
                  QStringList{"0"});
        // Shows that the split above was tested on real additional shares. An empty result
        // converts to 0 and fails instead of crashing.
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM YTDEMPL WHERE AWCPFEMPEE < 0")).value(0).toInt() > 0,
                  true)
            << "the additional run's employee shares, stored negative like EMPLOYEECPF";
    }
}
