// Form IR8S over fixture employees of user FX (ZS001: NRIC, Section B row, four refunds, PR from 2020;
// ZS002: a FIN holder known by passport, wages at the ceiling, a merged earlier record; ZS003: below
// the ceiling with a refund of 2021 only; ZS004: not among FX's employees): the pages and their cells
// at the form's positions, print and preview, the E-IR8S store and the archive export with their PDFs;
// and on the demo company the print run after the real generation.
#include "FormFixture.h"
#include "forms/FormDialogRun.h"
#include "forms/FormIR8SRB.h"
#include "payroll/DemoStaff.h"
#include "platform/report/Report.h"
#include "support/StatementCounter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using form_test::pdfText;
using form_test::pdfToolsInstalled;
using form_test::run;

// Fixture shared by the tests below. SetUp writes four employees whose rows differ in one deciding
// point each, and the tests then adjust options, context or the tables before they build a
// TFormIR8SRB. Amounts and dates asserted in the tests trace back to the inserts here, so a
// changed value in SetUp moves expectations further down.
class Ir8sForm : public form_test::StoreDemo {
protected:
    // The fatal-failure check is needed because an ASSERT that fails inside the base SetUp returns
    // from that function alone; without the check the inserts would run against a database that
    // may not be open.
    void SetUp() override {
        StoreDemo::SetUp();
        if (HasFatalFailure())
            return;
        context.UserId = QStringLiteral("FX");
        context.PrintDate = QDate(2023, 2, 15);
        // ZS002 has both a NEW_IC and a PASSPORT_NO, so the page must choose between them. The
        // cost centres C1 to C3 run in the same order as the employee numbers of FX's three, while
        // the names do not: LIM sorts before LOW and TAN.
        exec(QStringLiteral(
            "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, INCOME_TAX_AC_NO, PASSPORT_NO, DOB, HIRED_DATE, "
            "TERMINATION_DATE, PR_APPROVE_DATE, COST_CENTRE_CODE) VALUES "
            "('ZS001', 'TAN AH KOW', 'S1234567D', '', '', '1980-05-06', '2015-01-01', NULL, '2020-01-01', "
            "'C1'), "
            "('ZS002', 'LIM BEE HOON', 'G1234567N', '', 'E7654321', '1990-01-02', '2022-02-01', "
            "'2022-09-30', "
            "'2019-12-31', 'C2'), "
            "('ZS003', 'LOW WAGE', 'S7654321A', '', '', NULL, NULL, NULL, NULL, 'C3'), "
            "('ZS004', 'NOT MINE', 'S1111111A', '', '', NULL, NULL, NULL, NULL, 'C4')"));
        // The EMPSERV row is what makes an employee one of FX's. ZS004 gets none, so it must stay
        // off the pages although it lies in the selected range and has wages and an IR8AR amount.
        for (const char* emp : {"ZS001", "ZS002", "ZS003"})
            exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES (:E, 'FX')"), {{"E", emp}});
        // The wages sit on either side of the ceiling of 102,000: ZS002 has 60,000 + 42,000 =
        // 102,000 exactly, ZS003 has 60,000 + 41,999.99, one cent less. ZS001 earns 15,000 + 2,000
        // and so needs another ground for its page. Its negative February contribution tests the
        // sign: the year's total is 100 - 30 + 850 = 920.
        exec(QStringLiteral(
            "INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, CPFAWWAGE, OWCPFEMPER, AWCPFEMPEE) "
            "VALUES "
            "('ZS001', '202201', '1', 5000, 0, 100, 0), ('ZS001', '202202', '1', 5000, 0, -30, 0), "
            "('ZS001', '202212', '1', 5000, 2000, 850, 400), "
            "('ZS002', '202201', '1', 60000, 42000, 0, 0), "
            "('ZS003', '202201', '1', 60000, 41999.99, 0, 0), ('ZS004', '202201', '1', 5000, 0, 0, 0)"));
        // ZS001 qualifies through the 50 in VOLEMPEE. ZS003 has a row too, but with zero amounts,
        // so the mere presence of an IR8AR row must not give a page.
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, VARIANCE, PAYMENT_IN_LIEU, "
                            "VOLEMPEE) VALUES "
                            "('FX', 'ZS001', 'C', 'O', 0, 0, 50), ('FX', 'ZS004', 'C', 'O', 0, 0, 50), "
                            "('FX', 'ZS003', 'L', 'O', 0, 0, 0)"));
        // The row with REC_ID P goes in before the one with O, yet the page is expected to show
        // the O row. A read that relied on insertion order would print SECOND ROW and tick the
        // other box.
        exec(QStringLiteral(
            "INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, PR_CONT_STATUS, "
            "REMARK, "
            "RENOUNCEMENT_SPR) VALUES ('ZS001', '2022', 'P', 'O', 1, 1, 'F', 'SECOND ROW', NULL), "
            "('ZS001', '2022', 'O', 'O', 1, 1, 'T', 'FIRST ROW', '2022-08-01')"));
        // The first three refunds of 2022 each lack something different: the first is complete,
        // the second has just an end date, the third just an employer's refund. The 999 is a
        // fourth refund, which the page does not show, and the 777 belongs to 2021. The 500 of
        // ZS003 is also of 2021 and must not earn it a page.
        exec(QStringLiteral(
            "INSERT INTO IRREFUND (EMPCODE, YEAR1, ADD_WAGES, ADD_FROM_DATE, ADD_TO_DATE, ADD_PAY_DATE, "
            "ER_REFUND, "
            "REFUND_ER_DATE) VALUES "
            "('ZS001', '2022', 1500, '2022-03-01', '2022-03-31', '2022-03-31', 255, '2022-07-15'), "
            "('ZS001', '2022', 0, NULL, '2022-03-31', NULL, 0, NULL), "
            "('ZS001', '2022', 0, NULL, NULL, NULL, 12.5, NULL), "
            "('ZS001', '2022', 999, NULL, NULL, NULL, 0, NULL), "
            "('ZS001', '2021', 777, NULL, NULL, NULL, 0, NULL), "
            "('ZS003', '2021', 500, NULL, NULL, NULL, 0, NULL)"));
        // ZS002 was hired on 2022-02-01 under its present number and on 2010-04-01 under the
        // merged ZX009. The earlier date is the one expected on its page.
        exec(QStringLiteral("INSERT INTO EMPMERGE (EMP_NO1, EMP_NO2, HIRED_DATE) VALUES ('ZX009', 'ZS002', "
                            "'2010-04-01')"));
        // The range deliberately reaches to ZS004, so its absence from the pages comes from
        // EMPSERV and not from the selection. The first flag of CheckBox1 limits the run to
        // employees with a ground for the form; clearing it admits everyone of the user with wages
        // in the year.
        options.EmpNo1 = QStringLiteral("ZS001");
        options.EmpNo2 = QStringLiteral("ZS004");
        options.ActionCode = QStringLiteral("V");
        options.ReportMode = 2;
        options.CheckBox1 = {true, true};
    }

    static report::RenderedReport preview(TFormIR8SRB& form) {
        return printed(form, QStringLiteral("IR8S Report"));
    }
    // Returns a reference even when the item is missing: the failure is recorded and a static
    // blank item is handed back, which stays valid after the call. ASSERT_NE cannot be used here,
    // since it needs a function returning void. The test goes on, so one missing cell may bring
    // further failures after it.
    static const report::RenderItem& item(const report::RenderPage& page, const char* name) {
        static const report::RenderItem none;
        const report::RenderItem* found = page.find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found ? *found : none;
    }

    // The run's choices, preset by SetUp for a ticked preview of ZS001 to ZS004. Tests set what
    // they need before building the form that is to use it.
    FormRunOptions options;
};

} // namespace

// Two pages are expected from four employees: ZS001 for its Section B amount and ZS002 for wages
// at the ceiling. ZS003 misses the ceiling by a cent and ZS004 is not FX's.
TEST_F(Ir8sForm, PrintRunGivesAPagePerEmployeeOfTheFilterWithItsCellsAtTheFormsPositions) {
    TFormIR8SRB form(*conn, context, options, feedback);
    const report::RenderedReport pages = preview(form);
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText17")), (QStringList{"TAN AH KOW", "LIM BEE HOON"}));
    EXPECT_EQ(form.Messages, QStringList());
    const report::RenderPage& first = pages.pages[0];

    // Positions are compared with a tolerance of one unit either way, so a rounding step does not
    // fail the test but a shifted column or row does.
    const report::RenderItem& january = item(first, "ppLabel5");
    EXPECT_NEAR(january.rect.left(), 24130, 1);
    EXPECT_NEAR(january.rect.top(), 95144, 1);
    const report::RenderItem& total = item(first, "ppLabel82");
    EXPECT_NEAR(total.rect.left(), 175472, 1);
    EXPECT_NEAR(total.rect.top(), 155734, 1);
    EXPECT_NEAR(item(first, "ppLabel66").rect.left(), 170127 + 5080, 1);
    EXPECT_EQ(january.text, QStringLiteral("5,000.00"));
    EXPECT_EQ(text(first, "ppLabel17"), QStringLiteral("100.00"));
    // February is stored as -30 but its cell shows 30.00 without a sign. The total in ppLabel78
    // still subtracts it: 100 - 30 + 850 = 920, not 980. A change that drops the sign before
    // summing would show up there.
    EXPECT_EQ(text(first, "ppLabel18"), QStringLiteral("30.00"));
    EXPECT_EQ(text(first, "ppLabel78"), QStringLiteral("920.00"));
    EXPECT_EQ(text(first, "ppLabel52"), QStringLiteral("2,000.00"));
    EXPECT_EQ(total.text, QStringLiteral("400.00"));

    EXPECT_EQ(text(first, "ppDBText16"), QStringLiteral("S1234567D"));
    // The identity heading that does not apply is struck out. ZS001 has an NRIC, so FIN is struck;
    // the second page expects the reverse.
    EXPECT_FALSE(item(first, "ppLabelNRIC").font.strikeOut());
    EXPECT_TRUE(item(first, "ppLabelFIN").font.strikeOut());
    EXPECT_EQ(text(first, "ppDBText1"), QStringLiteral("06/05/1980"));
    // Stays empty although ZS001 has a hire date of 2015-01-01; on the second page the same cell
    // carries a date.
    EXPECT_EQ(text(first, "ppLabel208"), QString());
    EXPECT_EQ(text(first, "ppLabel210"), QStringLiteral("01/01/2020"));
    EXPECT_EQ(text(first, "ppLabel209"), QStringLiteral("01/08/2022"));
    EXPECT_EQ(text(first, "ppLabel102"), QStringLiteral("FIRST ROW"));
    EXPECT_TRUE(item(first, "myCheckBoxSPRYES").checked);
    EXPECT_FALSE(item(first, "myCheckBoxSPRNO").checked);
    // A stored zero prints as 0.00 here, whereas ZS002, with no IR8AR row at all, leaves the same
    // cells empty. The two cases must stay distinct.
    EXPECT_EQ(text(first, "ppDBText23"), QStringLiteral("0.00"));
    EXPECT_EQ(text(first, "ppDBText24"), QStringLiteral("50.00"));
    EXPECT_EQ(text(first, "ppLabel83"), QStringLiteral("15/02/2023"));
    // The list runs over both pages: 1,500.00 is the first refund of ZS001, and 0.00 is what ZS002
    // shows without a refund.
    EXPECT_EQ(pages.textsOf(QStringLiteral("QRLabelAmt1")), (QStringList{"1,500.00", "0.00"}));
    EXPECT_EQ(text(first, "QRLabelPeriodFm1"), QStringLiteral("01/03/2022 to 31/03/2022"));
    EXPECT_EQ(text(first, "QRLabelPaid1"), QStringLiteral("31/03/2022"));
    EXPECT_EQ(text(first, "QRLabelErDate1"), QStringLiteral("15/07/2022"));
    // The second refund has no start date, so the text begins with the blank before "to". With
    // both dates missing the cell is wholly empty, as the second page checks.
    EXPECT_EQ(text(first, "QRLabelPeriodFm2"), QStringLiteral(" to 31/03/2022"));
    EXPECT_EQ(text(first, "QRLabelContER3"), QStringLiteral("12.50"));
    // Searches all texts of the page rather than one cell, so the fourth refund and the one of
    // 2021 are caught wherever they might land.
    for (const QString& refund : {QStringLiteral("999.00"), QStringLiteral("777.00")})
        EXPECT_FALSE(first.texts().contains(refund)) << refund.toStdString();

    const report::RenderPage& second = pages.pages[1];
    // ZS002 also has G1234567N in NEW_IC, but the passport number is the one printed, under the
    // FIN heading.
    EXPECT_EQ(text(second, "ppDBText16"), QStringLiteral("E7654321"));
    EXPECT_TRUE(item(second, "ppLabelNRIC").font.strikeOut());
    EXPECT_FALSE(item(second, "ppLabelFIN").font.strikeOut());
    EXPECT_EQ(text(second, "ppLabel210"), QString());
    EXPECT_EQ(text(second, "ppLabel208"), QStringLiteral("01/04/2010"));
    EXPECT_EQ(text(second, "ppLabel211"), QStringLiteral("30/09/2022"));
    // Without an IRDX8A row neither box is ticked: a missing answer is not printed as a "no".
    EXPECT_FALSE(item(second, "myCheckBoxSPRYES").checked);
    EXPECT_FALSE(item(second, "myCheckBoxSPRNO").checked);
    EXPECT_EQ(text(second, "ppLabel209"), QString());
    EXPECT_EQ(text(second, "ppLabel102"), QString());
    EXPECT_EQ(text(second, "ppDBText23"), QString());
    EXPECT_EQ(text(second, "ppDBText24"), QString());
    // Refund amounts behave differently from the Section B cells above: with no row they print
    // 0.00, while the period text stays empty.
    for (const char* cell : {"QRLabelAmt1", "QRLabelContER3", "QRLabelEeInt2"})
        EXPECT_EQ(text(second, QString::fromLatin1(cell)), QStringLiteral("0.00")) << cell;
    EXPECT_EQ(text(second, "QRLabelPeriodFm1"), QString());
    EXPECT_EQ(text(second, "ppLabel80"), QStringLiteral("42,000.00"));

    // The form's own texts carry the year after the wages: wages of 2022 give form 1/2023 and the
    // deadline of 1 Mar 2023.
    EXPECT_EQ(text(first, "ppLabel92"), QStringLiteral("IR8S(1/2023)"));
    EXPECT_EQ(text(first, "ppLabel98"),
              QStringLiteral("Fill in this form, if applicable and give it to your employee by 1 Mar 2023"));
    EXPECT_TRUE(faults(pages).isEmpty()) << faults(pages).join(QLatin1Char('\n')).toStdString();
}

TEST_F(Ir8sForm, UntickedBoxPrintsEveryEmployeeWithWagesOfTheYearInTheChosenOrder) {
    // Clearing the first flag brings in ZS003, which has wages but no ground for a form. A
    // SortIndex of -1, no choice made, falls back to cost centre and then name: C1 TAN, C2 LIM, C3
    // LOW.
    options.CheckBox1 = {false, true};
    options.SortIndex = -1;
    TFormIR8SRB form(*conn, context, options, feedback);
    EXPECT_EQ(preview(form).textsOf(QStringLiteral("ppDBText17")),
              (QStringList{"TAN AH KOW", "LIM BEE HOON", "LOW WAGE"}));
    EXPECT_TRUE(
        form.EmployeeSql().endsWith(QStringLiteral("order by employee.cost_centre_code,employee.emp_name")));

    // The centres are given as C3, C2 but the pages come as LIM (C2), LOW (C3), so the selection
    // filters without setting the order. TAN drops out because C1 is not selected.
    options.SelectedCostCentres = QStringList{QStringLiteral("C3"), QStringLiteral("C2")};
    options.SortIndex = 1;
    TFormIR8SRB chosen(*conn, context, options, feedback);
    EXPECT_EQ(preview(chosen).textsOf(QStringLiteral("ppDBText17")),
              (QStringList{"LIM BEE HOON", "LOW WAGE"}));
}

TEST_F(Ir8sForm, ActionPPrintsOnceThenPreviewsAndVOnlyPreviews) {
    for (const char* action : {"P", "V"}) {
        options.ActionCode = QString::fromLatin1(action);
        // A new guard for each action keeps the counts apart; otherwise the preview of the P run
        // would be counted in the V run as well.
        report::OutputGuard output;
        const ReportStepResult result = ReportStepFactory::Default().Run(ReportStep::PrintIr8sReport,
                                                                         {*conn, context, options, feedback});
        ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
        EXPECT_EQ(result.Documents, 2);
        EXPECT_EQ(output->count(report::RecordingOutput::Kind::Print), action[0] == 'P' ? 1 : 0) << action;
        // Fatal, unlike the check before it, because the recorded preview is dereferenced right
        // after.
        ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1) << action;
        const auto* shown = output->last(report::RecordingOutput::Kind::Preview);
        EXPECT_EQ(shown->caption, QStringLiteral("IR8S Report"));
        EXPECT_EQ(shown->zoom, 100);
        EXPECT_EQ(shown->documentName, QStringLiteral("IR8S"));
        if (action[0] == 'P') {
            EXPECT_EQ(output->last(report::RecordingOutput::Kind::Print)->rendered.pageCount(), 2);
        }
    }
    EXPECT_TRUE(feedback.progressTexts.contains(QStringLiteral("Preparing Report....")));
}

TEST_F(Ir8sForm, MissingParameterRowsAreReportedAndTheirCellsStayEmpty) {
    // A registration number and a company that match no rows make both lookups fail in one run.
    // The messages are expected in the order of the lookups, and the run still prints its two
    // pages, since a missing parameter row is reported but does not stop it.
    context.CoReg = QStringLiteral("NO-SUCH-REG");
    context.MultiCompany = true;
    context.SelectedCompany = QStringLiteral("NOPE");
    TFormIR8SRB form(*conn, context, options, feedback);
    const report::RenderedReport pages = preview(form);
    EXPECT_EQ(form.Messages,
              (QStringList{"Unable to locate IR8Apara Year Database!", "Company Name not found !"}));
    ASSERT_EQ(pages.pageCount(), 2);
    for (const char* cell : {"ppLabel1", "ppLabel4", "ppLabel2", "ppLabel112"})
        EXPECT_EQ(text(pages.pages[0], QString::fromLatin1(cell)), QString()) << cell;
}

TEST_F(Ir8sForm, StoreRunKeepsOnePdfForTheEmployeeThatPassesAndARerunReplacesIt) {
    // With ZS002 gone, ZS001 is the single employee left that passes the filter, so the count and
    // the text of the closing line can be exact.
    exec(QStringLiteral("DELETE FROM EMPLOYEE WHERE EMP_NO = 'ZS002'"));
    options.ReportMode = 101;
    // Builds a new form for each run, so the rerun below cannot lean on state kept from the first
    // and has to find the earlier document in E_IRAS.
    const auto store = [this] {
        TFormIR8SRB form(*conn, context, options, feedback);
        return form.btnPrintPDFClick();
    };
    PdfRunResult result = store();
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.Count, 1);
    EXPECT_TRUE(result.Lines.contains(QStringLiteral("1 IR8S Documents generated.")))
        << result.Lines.join('|').toStdString();
    EXPECT_TRUE(feedback.progressTexts.contains(QStringLiteral("Generating PDF file for: ZS001")));
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO || '|' || YEAR || '|' || TYPE || '|' || USERID FROM E_IRAS")),
              QStringList{QStringLiteral("ZS001|2022|2|FX")});
    // The PDF is built by way of files, and none may stay behind in the work folder once it is
    // stored.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // The content checks need external PDF tools, so they are skipped where those are not
    // installed; the checks on the table run either way.
    if (pdfToolsInstalled()) {
        const QString path = work.filePath(QStringLiteral("stored.pdf"));
        ASSERT_NO_FATAL_FAILURE(saveStoredPdf(QStringLiteral("ZS001"), path));
        const QString text = pdfText(path, 1);
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        // 595 by 842 points is the A4 page size.
        EXPECT_TRUE(info.contains(QStringLiteral("595")) && info.contains(QStringLiteral("842")))
            << info.toStdString();
        for (const char* expected :
             {"FORM IR8S", "TAN AH KOW", "IR8S(1/2023)", "31 DEC 2022", "BY 1 MAR 2023", "in the year 2022",
              "Year of Assessment 2023", "1 Jan 2020", "5,000.00", "920.00"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                      << text.toStdString();
        // Catches a year written as fixed text in the form instead of being worked out from the
        // year of the run.
        EXPECT_FALSE(text.contains(QStringLiteral("2012")));
        EXPECT_FALSE(text.contains(QStringLiteral("2013")));
        QFile::remove(path);
    }

    // Marks the stored row so that the rerun shows what it touches. Afterwards there is still one
    // row, REPORT begins with the PDF signature again, and USERID is still CLERK: the row is
    // updated in place and its user kept, not deleted and inserted anew.
    exec(QStringLiteral("UPDATE E_IRAS SET USERID = 'CLERK', REPORT = 'old'"));
    result = store();
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT USERID || '|' || substr(CAST(REPORT AS TEXT), 1, 5) FROM E_IRAS")),
              QStringList{QStringLiteral("CLERK|%PDF-")});
}

TEST_F(Ir8sForm, TheWholeCompanysStoreReadsAloneOnlyTheEmployeesWithAPage) {
    // Every employee of the demo in range: only those the range's read gives a page cost the run a
    // statement of their own, and only theirs are grouped on the columns a page prints (grouping the
    // whole range on them to find the few with a page costs ten times the read of their wages).
    options.ReportMode = 101;
    // These bounds sort around the employee numbers of the demo, so the range covers the whole
    // company and not just the ZS rows.
    options.EmpNo1 = QStringLiteral("0");
    options.EmpNo2 = QStringLiteral("ZZZZZZZZ");
    // One run for each piece of SQL, counted on its own. The second run meets the rows the first
    // one stored, so the check of COUNT(*) against the run's count also shows that a rerun adds no
    // rows.
    for (const char* piece : {"EMPLOYEE.EMP_NO = :", "group by EMPLOYEE.COST_CENTRE_CODE"}) {
        TFormIR8SRB form(*conn, context, options, feedback);
        testing_support::StatementCounter statements(*conn, piece);
        const PdfRunResult result = form.StoreIr8sPdfs();
        ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
        // Without this a run that stored nothing would pass the next check with 0 = 0.
        ASSERT_GE(result.Count, 1);
        EXPECT_EQ(statements.count(), result.Count) << piece;
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM E_IRAS")), QStringList{QString::number(result.Count)});
        // Gives the statement count its meaning: with more than ten employees lacking a page, a
        // run that read each employee of the range separately would exceed the number of
        // documents.
        EXPECT_GT(rows(QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE")).value(0).toInt(), result.Count + 10);
    }
}

TEST_F(Ir8sForm, StoreRunKeepsTheEmployeesThatThePrintRunGivesAPage) {
    const struct {
        bool ticked;
        QStringList stored;
    } cases[] = {
        // ZS001 has a Section B amount, ZS002 wages at the ceiling; ZS003 only a refund of another year.
        {true, {QStringLiteral("ZS001"), QStringLiteral("ZS002")}},
        {false, {QStringLiteral("ZS001"), QStringLiteral("ZS002"), QStringLiteral("ZS003")}},
    };
    for (const auto& c : cases) {
        // Rows left by the previous case would otherwise be read as results of this one.
        exec(QStringLiteral("DELETE FROM E_IRAS"));
        options.CheckBox1 = {c.ticked, true};
        options.ReportMode = 101;
        TFormIR8SRB form(*conn, context, options, feedback);
        const PdfRunResult result = form.StoreIr8sPdfs();
        ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS ORDER BY EMPNO")), c.stored) << c.ticked;
        // Switches from storing to printing with the same tick, so both paths choose from the same
        // employees. The stored side is compared by number, the printed side by the count of
        // names.
        options.ReportMode = 2;
        TFormIR8SRB printing(*conn, context, options, feedback);
        EXPECT_EQ(preview(printing).textsOf(QStringLiteral("ppDBText17")).size(), c.stored.size()) << c.ticked;
    }
}

TEST_F(Ir8sForm, AnEmptySelectionPreviewsNoForm) {
    options.EmpNo1 = options.EmpNo2 = QStringLiteral("ZZ999");
    TFormIR8SRB form(*conn, context, options, feedback);
    const report::RenderedReport pages = preview(form);
    // Either no page or a single page without the form is accepted; the missing title is what
    // proves that no blank IR8S is shown.
    EXPECT_LE(pages.pageCount(), 1);
    EXPECT_TRUE(pages.findAll(QStringLiteral("lblFormTitle")).empty());
}

TEST_F(Ir8sForm, StoreRunOverAnEmptyRangeCountsNothing) {
    // An empty range is a success with a count of zero, not an error, and the closing line is the
    // sole line reported.
    options.EmpNo1 = options.EmpNo2 = QStringLiteral("ZZ999");
    TFormIR8SRB form(*conn, context, options, feedback);
    const PdfRunResult result = form.StoreIr8sPdfs();
    ASSERT_TRUE(result.IsOk());
    EXPECT_EQ(result.Lines, QStringList{QStringLiteral("0 IR8S Documents generated.")});
}

TEST_F(Ir8sForm, ArchiveExportNamesTheFileByGpidAndUpdatesItsRowOnARerun) {
    exec(QStringLiteral("DELETE FROM EMPMISC WHERE EMP_NO LIKE 'ZS%'"));
    // CHAR10 supplies the value that replaces <gpid> in the file template, so G0001 gives
    // G0001_IR8S.pdf. The delete before it prevents a second EMPMISC row for ZS001.
    exec(QStringLiteral("INSERT INTO EMPMISC (EMP_NO, CHAR10) VALUES ('ZS001', 'G0001')"));
    exec(QStringLiteral("DELETE FROM EMPLOYEE WHERE EMP_NO IN ('ZS002', 'ZS003')"));
    QTemporaryDir archive;
    options.ReportMode = 1005;
    // The subfolder does not exist yet, so the export has to create it. The temporary folder must
    // live until the end of the test, since the rerun writes there again.
    options.ArchiveFolder = archive.filePath(QStringLiteral("ir8s"));
    options.ArchiveFileTemplate = QStringLiteral("<gpid>_IR8S.pdf");
    options.ArchiveReportName = QStringLiteral("EIR8S");
    const auto exportRun = [this] {
        return ReportStepFactory::Default().Run(ReportStep::ExportIr8sPdfs,
                                                {*conn, context, options, feedback});
    };
    const ReportStepResult result = exportRun();
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.Documents, 1);
    const QString file = QDir(options.ArchiveFolder).filePath(QStringLiteral("G0001_IR8S.pdf"));
    EXPECT_EQ(QDir(options.ArchiveFolder).entryList(QDir::Files),
              QStringList{QStringLiteral("G0001_IR8S.pdf")});
    if (pdfToolsInstalled()) {
        EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), file}).trimmed(),
                  QStringLiteral("1"));
    }
    // The expected date is read from the file itself, not from the clock. A file changed on 5
    // March 2024 gives 2024-03-05-00:00; the suffix is part of the stored text.
    const QString fileDate = QFileInfo(file).lastModified().date().toString(QStringLiteral("yyyy-MM-dd")) +
                             QStringLiteral("-00:00");
    const QString row = "FX|EIR8S|ZS001|" + fileDate + "|G0001_IR8S.pdf|G0001|2";
    const QString sql =
        QStringLiteral("SELECT USERID || '|' || DEPT_CODE || '|' || EMP_NO || '|' || COL_DESC1 || '|' || "
                       "COL_DESC2 || '|' || "
                       "COL_DESC3 || '|' || CAST(COL_VAL1 AS INTEGER) FROM P_HIST2 WHERE USERID = 'FX'");
    EXPECT_EQ(rows(sql), QStringList{row});

    // Spoils the file name in the stored row. The rerun must put it back and leave one row, so
    // both an untouched row and a second inserted one fail the comparison.
    exec(QStringLiteral("UPDATE P_HIST2 SET COL_DESC2 = 'stale' WHERE USERID = 'FX'"));
    ASSERT_TRUE(exportRun().IsOk());
    EXPECT_EQ(rows(sql), QStringList{row});
}

TEST_F(Ir8sForm, DemoPrintAfterGenerationShowsTheFilteredEmployeesAndAllWithTheBoxUnticked) {
    context = cpf_demo::contextFor(QStringLiteral("MASTER"));
    // The registration number is taken from the parameter row of 2022, so that the form's lookup
    // finds it.
    context.CoReg = rows(QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
    context.WorkFolder = work.path();
    // The fixture's rows must go before the range is read: ZS numbers could otherwise become the
    // upper bound, and their wages would enter the sums and counts below.
    exec(QStringLiteral("DELETE FROM EMPLOYEE WHERE EMP_NO LIKE 'ZS%'"));
    exec(QStringLiteral("DELETE FROM YTDEMPL WHERE EMPCODE LIKE 'ZS%'"));
    options.EmpNo1 = rows(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPLOYEE")).value(0);
    options.EmpNo2 = rows(QStringLiteral("SELECT MAX(EMP_NO) FROM EMPLOYEE")).value(0);
    // Runs the dialog with the generation step passed in, so the print reads IR8A data the program
    // has produced rather than rows inserted by a test. A run without a preview yields an empty
    // list, which then fails the checks on names instead of crashing.
    const auto names = [&](bool ticked) {
        options.CheckBox1 = {ticked, true};
        report::OutputGuard output;
        const FormRunResult result = RunFormDialog(*conn, context, options, ReportStepFactory::Default(),
                                                   feedback, {}, RunDialogGeneration);
        EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
        const auto* shown = output->last(report::RecordingOutput::Kind::Preview);
        return shown ? shown->rendered.textsOf(QStringLiteral("ppDBText17")) : QStringList();
    };
    const QStringList filtered = names(true);
    const QStringList all = names(false);

    // The pages print names while the tables and the cast are keyed by employee number, so numbers
    // are translated before the comparison.
    const auto nameOf = [this](const QString& empNo) {
        return rows(QStringLiteral("SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", empNo}})
            .value(0);
    };
    // These roles stand for employees who should pass the filter through a refund or a voluntary
    // contribution, whatever their wages.
    for (const payroll::CastRole role : {payroll::CastRole::FullRefund, payroll::CastRole::EmployeeRefundOnly,
                                         payroll::CastRole::VoluntaryCpf})
        EXPECT_TRUE(filtered.contains(nameOf(payroll::DemoStaff::castMember(role)))) << int(role);
    // Works out the other ground for a page independently of the form: ordinary and additional
    // wages of the year together reaching 102,000, with the limit itself included, as for ZS002.
    const QStringList aboveCeiling = rows(QStringLiteral(
        "SELECT EMPCODE FROM YTDEMPL WHERE PERIOD BETWEEN '202201' AND '202212' GROUP BY EMPCODE "
        "HAVING SUM(CPFOWWAGE) + SUM(CPFAWWAGE) >= 102000"));
    // An empty list would let the loop below pass without checking anyone.
    ASSERT_FALSE(aboveCeiling.isEmpty());
    for (const QString& empNo : aboveCeiling)
        EXPECT_TRUE(filtered.contains(nameOf(empNo))) << empNo.toStdString();
    // Strictly fewer, so a filter that lets everyone through fails even though the employees
    // checked above are all present.
    EXPECT_LT(filtered.size(), all.size());
    // Counts employees and not wage rows, since each may have several periods, and joins EMPSERV
    // so that just those of MASTER count. With the box unticked the pages must match this number
    // exactly.
    const int withWages =
        rows(QStringLiteral("SELECT COUNT(DISTINCT YTDEMPL.EMPCODE) FROM YTDEMPL INNER JOIN EMPSERV ON "
                            "EMPSERV.EMP_NO = YTDEMPL.EMPCODE "
                            "AND EMPSERV.USERID = 'MASTER' WHERE PERIOD BETWEEN '202201' AND '202212'"))
            .value(0)
            .toInt();
    EXPECT_EQ(all.size(), withWages);
}
