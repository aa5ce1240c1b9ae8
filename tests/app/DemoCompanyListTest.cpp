// The picker over the demo installation the demo builder writes (KOVRA.ini in the program folder,
// the company list and company databases in the data folder).
#include "app/FormCompany.h"

#include "payroll/DemoBuilder.h"
#include "app/PickerGlobals.h"
#include "support/DemoCompany.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Installs demo companies into a temporary environment, opens the company picker over them and
// compares its list, staff total and dictionary mode with what the demo builder describes. The
// parameter chooses between companies with a data dictionary and one made of free tables. The
// installation has to come before the picker is built, since the picker already has its rows when
// the constructor returns.
struct DemoCase {
    const char* name;
    bool freeTables;
};

class DemoCompanyListTest : public ::testing::TestWithParam<DemoCase> {};

TEST_P(DemoCompanyListTest, ListsTheDemoCompaniesWithTheirStaffTotal)
{
    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    payroll::DemoOptions options;
    options.employees = 5;
    options.freeTables = GetParam().freeTables;
    payroll::DemoSummary summary;
    QString error;
    ASSERT_TRUE(testing_support::installDemo(env.path(), options, &summary, &error)) << error.toStdString();

    QStringList expectedCodes;
    qint64 expectedStaff = 0;
    // The expected values come from the builder's own description of the companies, so the staff
    // total follows the option of 5 employees without a fixed number here.
    for (const payroll::DemoCompany& company : payroll::demoCompanies(options)) {
        expectedCodes << company.code;
        expectedStaff += static_cast<qint64>(payroll::DemoCompanyWriter(company).staff().size());
    }
    // The picker lists the companies by code, whatever order the builder gives them in.
    expectedCodes.sort();

    TFormCompany form;
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    QStringList codes;
    for (const CompanyRow& row : form.TableMCompany->rows())
        codes << row.code;
    EXPECT_EQ(codes, expectedCodes);
    // Written out as well, so that an empty list on both sides could not pass.
    EXPECT_EQ(codes, options.freeTables ? QStringList{"DEMOFT"} : QStringList({"DEMO", "MULTI"}));
    EXPECT_EQ(TotalStaff, expectedStaff);
    EXPECT_EQ(form.PanelTotalStaff->text(), QString::number(expectedStaff));
    EXPECT_EQ(DictionaryMode, options.freeTables ? "NO" : "YES");

    // Each listed company's database is where the logon will look for it.
    for (const QString& code : codes) {
        const QFileInfo target(TFormCompany::companyDbPathFor(code));
        // A free-table company is a folder of tables, while one with a dictionary is reached
        // through a single file.
        EXPECT_TRUE(options.freeTables ? target.isDir() : target.isFile()) << target.filePath().toStdString();
    }
}

// The last argument names each run after its case, so results read "Dictionaries" or "FreeTables"
// and not a bare index.
INSTANTIATE_TEST_SUITE_P(Kinds, DemoCompanyListTest,
                         ::testing::Values(DemoCase{"Dictionaries", false}, DemoCase{"FreeTables", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
