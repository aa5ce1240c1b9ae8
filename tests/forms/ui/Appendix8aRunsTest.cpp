// The Appendix 8A runs of the dialog over the demo company with the real generation: the preview of
// mode 3 and the E-Appendix 8A store of mode 102.
#include "forms/FormFixture.h"
#include "forms/ui/QrFormMenu.h"
#include "platform/report/Report.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The user's generated Appendix 8A records of the year that carry a residence value or a benefit.
const QString RecordsWithABenefit = QStringLiteral(
    "FROM IRDX8A X INNER JOIN IR8AR R ON R.EMPCODE = X.EMPCODE AND R.USERID = 'MASTER' AND R.TYPE = 'C' "
    "WHERE X.YEAR = '2022' AND X.DOCUMENT = 'O' AND (X.REC_ID = 'O' OR COALESCE(X.ADDR1, '') <> '') AND ("
    "COALESCE(X.RESIDENCE_VALUE, 0) <> 0 OR ABS(COALESCE(X.PUBLICUTILITIES, 0)) + ABS(COALESCE(X.TEL, 0)) + "
    "ABS(COALESCE(X.PAGER, 0)) + ABS(COALESCE(X.SUITCASE, 0)) + ABS(COALESCE(X.GOLFBAG, 0)) + "
    "ABS(COALESCE(X.CAMERA, 0)) + ABS(COALESCE(X.SERVANT, 0)) + ABS(COALESCE(X.DRIVER, 0)) + "
    "ABS(COALESCE(X.UPKEEP, 0)) + ABS(COALESCE(X.HOTEL_ACCOMMODATION, 0) - COALESCE(X.HOTEL_AMT, 0)) + "
    "ABS(COALESCE(X.COST_OF_HOME, 0)) + ABS(COALESCE(X.HOME_LEAVE_PASSAGE, 0)) + "
    "ABS(COALESCE(X.INTEREST_PAYMENT, 0) + COALESCE(X.INTEREST_PAYMENT1, 0)) + "
    "ABS(COALESCE(X.LIFE_INSURANCE, 0) + COALESCE(X.LIFE_INSURANCE1, 0)) + "
    "ABS(COALESCE(X.FREE_HOLIDAY, 0) + COALESCE(X.FREE_HOLIDAY1, 0)) + "
    "ABS(COALESCE(X.EDUCATIOANL_EXPENSE, 0) + COALESCE(X.EDUCATIOANL_EXPENSE1, 0)) + "
    "ABS(COALESCE(X.NON_MONETORY_AWARD, 0) + COALESCE(X.NON_MONETORY_AWARD1, 0)) + "
    "ABS(COALESCE(X.CLUD_FEE, 0) + COALESCE(X.CLUD_FEE1, 0)) + "
    "ABS(COALESCE(X.ASSET_GAIN, 0) + COALESCE(X.ASSET_GAIN1, 0)) + "
    "ABS(COALESCE(X.VEHICLE_COST, 0) + COALESCE(X.VEHICLE_COST1, 0)) + "
    "ABS(COALESCE(X.CAR_BENEFIT, 0) + COALESCE(X.CAR_BENEFIT1, 0)) + "
    "ABS(COALESCE(X.OTHER_BENEFIT, 0) + COALESCE(X.OTHER_BENEFIT1, 0)) > 0)");

class Appendix8aRuns : public form_test::StoreDemo {
protected:
    // PrepareFormMenu sets the mode before FormShow runs, so the dialog is shown already prepared
    // for the form under test. It is handed back by pointer because a Qt widget can be neither
    // copied nor moved.
    std::unique_ptr<TQrFormMenu> open(int mode) {
        auto d = std::make_unique<TQrFormMenu>(*conn, context, &feedback);
        PrepareFormMenu(*d, mode);
        d->FormShow();
        return d;
    }

    testing_support::ScriptedUiGuard ui;
};

} // namespace

TEST_F(Appendix8aRuns, PreviewShowsAPagePerResidenceRecordWithABenefit) {
    // The guard has to exist before the click, since the preview request is read back from it
    // afterwards.
    report::OutputGuard output;
    auto d = open(3);
    d->Button1->click();
    ASSERT_TRUE(d->LastRun().IsOk()) << d->LastRun().Message.toStdString();
    ASSERT_EQ(output->requests.size(), 1u);
    EXPECT_EQ(output->requests[0].kind, report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(output->requests[0].caption, QStringLiteral("APPENDIX 8A"));
    // The expected page count is taken from the tables after the run, because the click itself
    // generates these records. The shared text starts at FROM, so the select list is put in front
    // of it here.
    const int records = rows(QStringLiteral("SELECT COUNT(*) ") + RecordsWithABenefit).value(0).toInt();
    // Without this an empty generation would pass, with zero pages matching zero records.
    ASSERT_GT(records, 0);
    EXPECT_EQ(output->requests[0].rendered.pageCount(), records);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
}

TEST_F(Appendix8aRuns, EAppendix8aStoresOnePdfPerEmployeeWithBenefitsInKind) {
    auto d = open(102);
    d->btnPDF->click();
    ASSERT_TRUE(d->LastRun().IsOk()) << d->LastRun().Message.toStdString();
    // An employee counts when the IR8AR record has a non-zero value in kind and a first Appendix
    // 8A record exists for the year. DISTINCT keeps repeated joins from listing anyone twice.
    const QStringList employees = rows(QStringLiteral(
        "SELECT DISTINCT R.EMPCODE FROM IR8AR R INNER JOIN IRDX8A X ON X.EMPCODE = R.EMPCODE AND X.YEAR = "
        "'2022' "
        "AND X.DOCUMENT = 'O' AND X.REC_COUNT_ID = 1 WHERE R.USERID = 'MASTER' AND R.TYPE = 'C' AND "
        "COALESCE(R.VALUEINKIND, 0) <> 0 ORDER BY 1"));
    ASSERT_FALSE(employees.isEmpty());
    // Both lists are sorted by the database, so they compare position by position. This query has
    // no DISTINCT, so a second stored document for one employee would make the lists differ.
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS WHERE TYPE = '3' AND YEAR = '2022' ORDER BY 1")),
              employees);
    // Counts stored reports that do not begin with the PDF signature. The comparison is a plain
    // inequality, so the percent sign is an ordinary character here and not a wildcard.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT COUNT(*) FROM E_IRAS WHERE SUBSTR(CAST(REPORT AS TEXT), 1, 4) <> '%PDF'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(ui->messages(),
              QStringList{QStringLiteral("%1 Appendix Documents generated.").arg(employees.size())});
    // The run must leave nothing behind in the work directory, neither files nor folders; the
    // documents are kept in E_IRAS.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}
