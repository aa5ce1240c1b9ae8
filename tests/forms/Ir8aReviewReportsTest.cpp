// The IR8A review reports over a small fixture: user RV with employee E00001 (current-year and
// supplementary record, company A, department D1) and E00002 (current-year record, company B, a
// department without description); the checking report, Form E, the Medisave report, the remuneration
// report, the customised layout and the Excel export.
#include "FormFixture.h"
#include "forms/FormIR8A.h"
#include "forms/FormIR8ACHK.h"
#include "platform/paths/Paths.h"
#include "platform/report/Report.h"
#include "platform/xls/XlsxReader.h"
#include "support/RecordingRunFeedback.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// Runs the review reports on two employees and compares the rendered pages, the PDF files and the
// Excel workbook with figures worked out from the fixture's rows. SetUp stores the rows and basic
// options, a test picks the layout with ReportMode, and print() starts the run, checks the
// preview's caption and returns its pages. Other tests open the employee query without printing,
// or write a layout to PDF and read it back with command-line tools. The expected totals all rest
// on the three records of SetUp, so a change to an amount there reaches many tests.
const QString NaText = QStringLiteral("NA");

// Holds the rows, the options and the helpers for reading a rendered report by element name.
class ReviewReports : public form_test::FormDemo {
protected:
    void SetUp() override {
        FormDemo::SetUp();
        // The base SetUp may have failed fatally, which does not stop this function by itself.
        if (HasFatalFailure())
            return;
        context.UserId = QStringLiteral("RV");
        for (const char* emp : {"E00001", "E00002"}) {
            exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES (:E, 'RV')"), {{"E", emp}});
            exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :E"), {{"E", emp}});
        }
        // Records left under this user would change the page counts and totals, so they go before
        // the three below are added.
        exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'RV'"));
        // The details that the tests read back: M prints as MARRIED, the NRIC leaves the FIN
        // caption struck, and the empty ADDR2 lets the customised layout close the gap in the
        // address.
        exec(QStringLiteral(
            "UPDATE EMPLOYEE SET EMP_NAME = 'TAN AH KOW', MARITAL_STATUS = 'M', NEW_IC = 'S1234567D', "
            "ADDR1 = 'BLK 1 KOVAN ROAD', ADDR2 = '', ADDR3 = 'SINGAPORE', POSTAL_CODE = '123456', "
            "DEPARTMENT_CODE = 'D1', COMPANY_CODE = 'A', FUND_AC_NO = 'CPF123', PASSPORT_NO = '', "
            "EMP_PASS_AC_NO = '' WHERE EMP_NO = 'E00001'"));
        // This employee has a pass number for Form E, and a department code that gets no
        // description, so that the reports have to print the code itself.
        exec(QStringLiteral(
            "UPDATE EMPLOYEE SET EMP_NAME = 'ZARA LIM', DEPARTMENT_CODE = 'NODESC', COMPANY_CODE = 'B', "
            "FUND_AC_NO = '', PASSPORT_NO = '', EMP_PASS_AC_NO = 'EP998877' WHERE EMP_NO = 'E00002'"));
        // The codes are deleted first, so that the insert meets no older rows and NODESC is left
        // without a description.
        exec(QStringLiteral("DELETE FROM CODE WHERE (CATEGORY = 'COM' AND CODE IN ('A', 'B')) OR "
                            "(CATEGORY = 'DEP' AND CODE IN ('D1', 'NODESC'))"));
        exec(QStringLiteral(
            "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('COM', 'A', 'Alpha Pte Ltd'), "
            "('COM', 'B', 'Beta Pte Ltd'), ('DEP', 'D1', 'Finance')"));
        // Gross wages are 12,345.67 and 500 for E00001 and 30,000 for E00002, 42,845.67 together.
        // The 0.67 shows which reports print cents and which round.
        exec(QStringLiteral(
            "INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, BONUS, CPFEE, TRANSAMT, PROFIT) "
            "VALUES ('RV', 'E00001', 'C', 'O', 12345.67, 1000, 900, 120, 0), "
            "('RV', 'E00001', 'L', 'O', 500, 0, 0, 0, 0), ('RV', 'E00002', 'C', 'O', 30000, 0, 600, 0, 0)"));
        // The appendix row has to exist before the update that follows, which fills in its
        // approval date and tax mark. Rows that a test adds later do not get these two values.
        irdx8a("O", 1, 100.40);
        exec(QStringLiteral("UPDATE IRDX8A SET DIRECTOR_APPROVAL = '2022-04-30', INCOME_TAX = 'P' "
                            "WHERE EMPCODE = 'E00001'"));

        options.EmpNo1 = QStringLiteral("E00001");
        // One employee with two records, so a print gives two pages unless a test widens the range
        // or filters the type.
        options.EmpNo2 = QStringLiteral("E00001");
        options.BatchLetter = QStringLiteral("O");
        options.BatchRevision = 1;
        options.ActionCode = QStringLiteral("V");
        options.PaperName = QStringLiteral("Letter");
    }

    // Adds one appendix row of E00001 for 2022; a different document or revision makes it an
    // amendment beside the original of SetUp.
    void irdx8a(const char* document, int revision, double fund) {
        exec(QStringLiteral(
                 "INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, "
                 "IS_MANDATORY, IS_CHARGED, FUND_PAID_EMPLOYER) VALUES ('E00001', '2022', 'O', :D, :R, 1, "
                 "'F', 'T', :F)"),
             {{"D", document}, {"R", revision}, {"F", fund}});
    }

    // Runs a print and returns the preview's pages.
    template <class Form> report::RenderedReport print(Form& form) {
        // The guard has to be in place before the run starts, since it records the output that is
        // read below.
        report::OutputGuard output;
        const ReportStepResult result = form.ButtonPrintClick();
        EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
        const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
        // Without a preview the result has no pages, so the page count in the test fails instead
        // of a null pointer being followed.
        if (!preview)
            return {};
        // Each listing's preview is captioned with its page title; the forms' with "IR8A Report".
        const std::map<int, QString> listings = {{99, QStringLiteral("FORM E")},
                                                 {50, QStringLiteral("MEDISAVE REPORT")},
                                                 {100, QStringLiteral("EMPLOYEE REMUNERATION REPORT")}};
        // In multi-company mode Form E prints the remuneration report of each company.
        const auto listing = listings.find(options.ReportMode == 99 && context.MultiCompany ? 100 : options.ReportMode);
        // Checked with each print, so that a run which shows the wrong listing fails here,
        // whatever the test goes on to look at.
        EXPECT_EQ(preview->caption, listing != listings.end() ? listing->second : QStringLiteral("IR8A Report"));
        return preview->rendered;
    }

    // Returns null for an element that the page does not have; the pointer belongs to the page and
    // is valid as long as the page is.
    static const report::RenderItem* item(const report::RenderPage& page, const char* name) {
        return page.find(QString::fromLatin1(name));
    }
    // False both for plain type and for an element that is not on the page.
    static bool struck(const report::RenderPage& page, const char* name) {
        const report::RenderItem* i = item(page, name);
        return i && i->font.strikeOut();
    }
    // Collects the visible texts of one element over all pages, so a list shows the number of
    // printed lines as well as their order.
    static QStringList texts(const report::RenderedReport& pages, const char* name) {
        QStringList out;
        for (const report::RenderItem* i : pages.findAll(QString::fromLatin1(name)))
            if (i->visible)
                out << i->text;
        return out;
    }

    // The PDF of a layout, read back: page count, page size and text.
    struct PdfFacts {
        QString pages, info, text;
    };
    // Reading a PDF back needs all three programs; the tests skip their PDF part when one is not
    // installed.
    static bool pdfToolsMissing() {
        for (const char* tool : {"qpdf", "pdfinfo", "pdftotext"})
            if (!form_test::haveTool(tool))
                return true;
        return false;
    }
    // Writes the layout into a temporary directory that is deleted on return, so the three tools
    // read the file before that and the facts are handed back as text.
    static PdfFacts pdf(report::Layout& layout) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        const report::WriteResult written = report::writePdf(layout, path);
        // A function that returns a value cannot use ASSERT, so a failed write is noted and the
        // tools still run.
        EXPECT_TRUE(written.ok) << written.error.toStdString();
        using form_test::run;
        // The page count is trimmed of its line end for an exact comparison. The option -layout
        // keeps the text in its printed columns, and the last dash sends it to standard output.
        return {run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path}).trimmed(),
                run(QStringLiteral("pdfinfo"), {path}),
                run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})};
    }

    FormRunOptions options;
};

} // namespace

// The current record prints its amounts, while the supplementary one prints NA or blanks in the
// same cells.
TEST_F(ReviewReports, CheckingReportPrintsEachRecordWithItsNaTextsAndStrikes) {
    options.ReportMode = 4;
    TFormIR8ACHK form(*conn, context, options);
    const report::RenderedReport pages = print(form);
    ASSERT_EQ(pages.pageCount(), 2);
    // Letter paper, as the fixture's PaperName asks: 215.9 by 279.4 mm.
    EXPECT_EQ(pages.page.pageSize(), QSize(report::mm(215.9), report::mm(279.4)));
    EXPECT_TRUE(faults(pages).isEmpty()) << faults(pages).join(QLatin1Char('\n')).toStdString();

    const report::RenderPage& current = pages.pages[0];
    EXPECT_EQ(text(current, "ppLabel85"), QString());
    EXPECT_EQ(text(current, "ppDBText9"), QStringLiteral("MARRIED"));
    EXPECT_EQ(text(current, "ppDBText13"), QStringLiteral("30/04/2022"));
    EXPECT_EQ(text(current, "ppLabel26"),
              QStringLiteral(" and/or contractual bonus for service rendered in  2022)"));
    // The text belongs to the P that SetUp stored in INCOME_TAX.
    EXPECT_EQ(text(current, "ppDBText18"), QStringLiteral("Tax Partially borne by Employer"));
    EXPECT_EQ(text(current, "ppLabelGROSS"), QStringLiteral("12,345.67"));
    EXPECT_EQ(text(current, "ppDBText23"), QStringLiteral("120.00"));
    EXPECT_EQ(text(current, "ppDBText31"), QStringLiteral("100.40"));
    EXPECT_EQ(text(current, "ppDBText12"), QStringLiteral("E00001"));
    EXPECT_EQ(text(current, "ppLabel12"), QStringLiteral("S1234567D"));
    // The caption that applies stays plain and the other is struck out: the employee has an NRIC,
    // not a FIN.
    EXPECT_FALSE(struck(current, "ppLabelNRIC"));
    EXPECT_TRUE(struck(current, "ppLabelFIN"));
    EXPECT_FALSE(struck(current, "ppLabelCPFIND"));
    EXPECT_TRUE(struck(current, "ppLabelDesignated"));
    EXPECT_TRUE(struck(current, "ppLabelOFund"));
    EXPECT_TRUE(struck(current, "ppLabelSINDA"));
    EXPECT_FALSE(item(current, "ppLabelBRAXEL")->visible);

    const report::RenderPage& supplement = pages.pages[1];
    EXPECT_EQ(text(supplement, "ppLabel85"), QStringLiteral("Supplementary"));
    // The appendix amount of 100.40 belongs to the current record, so ppDBText31 is NA here as
    // well.
    for (const char* na : {"ppDBText23", "ppDBText24", "ppDBText25", "ppDBText33", "ppDBText29", "ppDBText30",
                           "ppDBText31", "ppDBText14", "ppDBText5"})
        EXPECT_EQ(text(supplement, na), NaText) << na;
    // These cells stay empty and do not print NA, the approval date among them.
    for (const char* blank :
         {"ppDBText28", "ppDBText45", "ppDBText46", "ppDBText36", "ppDBText13", "ppLabel22"})
        EXPECT_EQ(text(supplement, blank), QString()) << blank;
    EXPECT_TRUE(struck(supplement, "ppLabelCPFIND"));
}

// An unknown status such as X prints as SINGLE, the same as S.
TEST_F(ReviewReports, CheckingReportMaritalStatusAndCommencementTexts) {
    options.ReportMode = 4;
    // Restricts the print to the current record, which makes one page for each status.
    options.chkIR8A = {true, true};
    const struct {
        const char* status;
        const char* shown;
    } cases[] = {{"M", "MARRIED"}, {"S", "SINGLE"},    {"D", "DIVORCED"},
                 {"W", "WIDOWED"}, {"P", "SEPARATED"}, {"X", "SINGLE"}};
    for (const auto& c : cases) {
        exec(QStringLiteral("UPDATE EMPLOYEE SET MARITAL_STATUS = :S WHERE EMP_NO = 'E00001'"),
             {{"S", c.status}});
        TFormIR8ACHK form(*conn, context, options);
        const report::RenderedReport pages = print(form);
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(text(pages.pages[0], "ppDBText9"), QString::fromLatin1(c.shown)) << c.status;
    }
    // A hire date of an earlier year prints nothing, and so does a missing one.
    for (const char* hired : {"2021-03-01", ""}) {
        // The income year is 2022, so a date in March 2021 is already too early to print.
        exec(QStringLiteral("UPDATE EMPLOYEE SET HIRED_DATE = :H WHERE EMP_NO = 'E00001'"), {{"H", hired}});
        exec(QStringLiteral("DELETE FROM EMPMERGE WHERE EMP_NO2 = 'E00001'"));
        TFormIR8ACHK form(*conn, context, options);
        EXPECT_EQ(text(print(form).pages.at(0), "ppDBText10"), QString()) << hired;
    }
}

TEST_F(ReviewReports, CheckingReportFinalRecordAddsTheOriginalAndEveryAmendment) {
    irdx8a("A", 1, 50.70);
    irdx8a("A", 2, 20.90);
    options.ReportMode = 4;
    options.chkIR8A = {true, true};
    const struct {
        const char* batch;
        int revision;
        bool withOriginal;
        const char* fund;
    } cases[] = {{"O", 1, true, "100.40"},
                 {"Z", 1, true, "172.00"},
                 {"A", 2, true, "20.90"},
                 {"Z", 1, false, "71.60"}};
    for (const auto& c : cases) {
        // The deleted original is not put back, so a case without it has to stand last in the
        // table.
        if (!c.withOriginal)
            exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = 'E00001' AND DOCUMENT = 'O'"));
        options.BatchLetter = QString::fromLatin1(c.batch);
        options.BatchRevision = c.revision;
        TFormIR8ACHK form(*conn, context, options);
        const report::RenderedReport pages = print(form);
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(text(pages.pages[0], "ppDBText31"), QString::fromLatin1(c.fund))
            << c.batch << c.withOriginal;
    }
}

TEST_F(ReviewReports, CheckingReportQueryErrorEndsTheRunWithoutPreview) {
    // The employee query needs this table, so the rename makes the database refuse it.
    exec(QStringLiteral("ALTER TABLE EMPSERV RENAME TO EMPSERV_AWAY"));
    options.ReportMode = 4;
    TFormIR8ACHK form(*conn, context, options);
    report::OutputGuard output;
    const ReportStepResult result = form.ButtonPrintClick();
    EXPECT_TRUE(result.IsError());
    EXPECT_FALSE(result.Message.isEmpty());
    // The error has to come before any output: no preview and no print request.
    EXPECT_EQ(output->requests.size(), 0u);
}

TEST_F(ReviewReports, CheckingReportPdfHoldsThePageTexts) {
    if (pdfToolsMissing())
        GTEST_SKIP() << "qpdf, pdfinfo or pdftotext is not installed";
    options.ReportMode = 4;
    TFormIR8ACHK form(*conn, context, options);
    // Writing a layout straight to PDF goes round ButtonPrintClick, so the query that feeds it is
    // opened here.
    ASSERT_TRUE(form.OpenEmployeeQuery().IsOk());
    const PdfFacts facts = pdf(form.ppReport1);
    EXPECT_EQ(facts.pages, QStringLiteral("2"));
    // Letter size in points: 8.5 by 11 inches at 72 points an inch.
    EXPECT_TRUE(facts.info.contains(QStringLiteral("612 x 792"))) << facts.info.toStdString();
    for (const char* expected : {"MARRIED", "30/04/2022", "Tax Partially borne by Employer", "Supplementary",
                                 "contractual bonus for service rendered in 2022)"})
        EXPECT_TRUE(facts.text.simplified().contains(QString::fromLatin1(expected)))
            << expected << "\n"
            << facts.text.toStdString();
}

// Current records come first and supplementary ones after them, each group under its own heading,
// with one running number and one total across both.
TEST_F(ReviewReports, FormEGroupsByRecordTypeAndTotalsBoth) {
    options.ReportMode = 99;
    options.EmpNo2 = QStringLiteral("E00002");
    TFormIR8A form(*conn, context, options);
    const report::RenderedReport pages = print(form);
    ASSERT_EQ(pages.pageCount(), 1);
    // Letter paper in landscape, so the two sides change places.
    EXPECT_EQ(pages.page.pageSize(), QSize(report::mm(279.4), report::mm(215.9)));
    const QString resident = QStringLiteral("SINGAPOREAN CITIZEN INCLUDING PERMANENT RESIDENT");
    // Both groups carry the same heading text; the two entries show that there are two groups.
    EXPECT_EQ(texts(pages, "ppDBText42"), (QStringList{resident, resident}));
    EXPECT_EQ(texts(pages, "ppDBCalc1"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(texts(pages, "ppDBText41"), (QStringList{"E00001", "E00002", "E00001"}));
    // Whole dollars, rounded to the nearest: 12,345.67 becomes 12,346 and is not cut to 12,345.
    EXPECT_EQ(texts(pages, "ppDBText37"), (QStringList{"12,346", "30,000", "500"}));
    EXPECT_EQ(texts(pages, "ppLabel113"), (QStringList{"", "EP998877", ""}));
    // 12,346 + 30,000 + 500 = 42,846, which is also the exact sum of 42,845.67 rounded.
    EXPECT_EQ(texts(pages, "ppDBCalc2"), QStringList{"42,846"});
    // The CPF amounts of the two current records, 900 + 600; the supplementary one adds 0.
    EXPECT_EQ(texts(pages, "ppDBCalc3"), QStringList{"1,500"});
    EXPECT_EQ(texts(pages, "ppLabel118"), QStringList{"Demo Company Pte Ltd"});
    EXPECT_TRUE(faults(pages).isEmpty()) << faults(pages).join(QLatin1Char('\n')).toStdString();

    // The skip comes after the checks of the rendered pages, so those run even where the PDF tools
    // are absent.
    if (pdfToolsMissing())
        GTEST_SKIP() << "qpdf, pdfinfo or pdftotext is not installed";
    // The print above has already opened the query, so the same form can write its layout again.
    const PdfFacts facts = pdf(form.ppReport2);
    EXPECT_EQ(facts.pages, QStringLiteral("1"));
    EXPECT_TRUE(facts.info.contains(QStringLiteral("792 x 612"))) << facts.info.toStdString();
    for (const char* expected : {"RETURN OF EMPLOYEE REMUNERATION", "FORM E", "Grand Total", "42,846"})
        EXPECT_TRUE(facts.text.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                        << facts.text.toStdString();
}

// The cases cover thousands separators, a negative amount, zero, which prints as 0.00 and not as
// NA, and a third decimal: 0.456 becomes 0.46.
TEST_F(ReviewReports, MedisaveReportPrintsAmountsAsMoney) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"1234.5", "1,234.50"}, {"-340", "-340.00"}, {"0", "0.00"}, {"0.456", "0.46"}};
    options.ReportMode = 50;
    options.chkIR8A = {true, true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // All four columns get the same value, so one expected text serves them all.
        exec(QStringLiteral("UPDATE IR8AR SET VARIANCE = :V, VOLEMPER = :V, FOOD = :V, LEAVEPAY = :V "
                            "WHERE USERID = 'RV' AND EMPCODE = 'E00001' AND TYPE = 'C'"),
             {{QStringLiteral("V"), QString::fromLatin1(c.stored).toDouble()}});
        TFormIR8A form(*conn, context, options);
        const report::RenderedReport pages = print(form);
        ASSERT_EQ(pages.pageCount(), 1);
        // One record is listed, so the four totals (ppDBCalc5 to ppDBCalc8) equal the four amounts
        // of its line.
        for (const char* name : {"ppDBText49", "ppDBText52", "ppDBText50", "ppDBText51", "ppDBCalc5", "ppDBCalc6",
                                 "ppDBCalc7", "ppDBCalc8"})
            EXPECT_EQ(texts(pages, name), QStringList{QString::fromLatin1(c.shown)}) << name;
        EXPECT_EQ(texts(pages, "ppDBText44"), QStringList{"TAN AH KOW"});
    }
}

// In this mode the records follow one another with no company or department headings and no
// company totals, and a single total closes the report.
TEST_F(ReviewReports, RemunerationReportWithoutGroupsInMode100) {
    options.ReportMode = 100;
    options.EmpNo2 = QStringLiteral("E00002");
    TFormIR8A form(*conn, context, options);
    const report::RenderedReport pages = print(form);
    ASSERT_EQ(pages.pageCount(), 1);
    // A4 in landscape.
    EXPECT_EQ(pages.page.pageSize(), QSize(report::mm(297), report::mm(210)));
    EXPECT_TRUE(texts(pages, "ppDBText70").isEmpty());
    EXPECT_TRUE(texts(pages, "ppDBText85").isEmpty());
    EXPECT_TRUE(texts(pages, "sumCompanyGROSSWAGE").isEmpty());
    // One employee line for the two records of E00001.
    EXPECT_EQ(texts(pages, "ppDBCalc14"), (QStringList{"1", "2"}));
    // Amounts print with their cents and without thousands separators, unlike Form E.
    EXPECT_EQ(texts(pages, "txtGROSSWAGE"), (QStringList{"12345.67", "500.00", "30000.00"}));
    // 12345.67 + 500.00 + 30000.00 = 42845.67.
    EXPECT_EQ(texts(pages, "sumReportGROSSWAGE"), QStringList{"42845.67"});
    // Value and caption are both absent, so the column is left out as a whole.
    EXPECT_TRUE(texts(pages, "txtRETIREAMT").isEmpty());
    EXPECT_TRUE(texts(pages, "lblRETIREAMT").isEmpty());
    EXPECT_EQ(texts(pages, "lblVARIANCE2"), QStringList{" Variance"});
    EXPECT_TRUE(faults(pages).isEmpty()) << faults(pages).join(QLatin1Char('\n')).toStdString();
}

// Mode 99 prints Form E for a single company; with MultiCompany set it gives the remuneration
// report, one page for each of the two companies.
TEST_F(ReviewReports, RemunerationReportPagesEachCompanyInMultiCompanyMode99) {
    context.MultiCompany = true;
    options.ReportMode = 99;
    options.EmpNo2 = QStringLiteral("E00002");
    TFormIR8A form(*conn, context, options);
    const report::RenderedReport pages = print(form);
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(text(pages.pages[0], "ppDBText70"), QStringLiteral("Alpha Pte Ltd"));
    EXPECT_EQ(text(pages.pages[0], "ppDBText85"), QStringLiteral("Finance"));
    // Company A holds both records of E00001: 12345.67 + 500.00 = 12845.67.
    EXPECT_EQ(text(pages.pages[0], "sumCompanyGROSSWAGE"), QStringLiteral("12845.67"));
    EXPECT_EQ(text(pages.pages[1], "ppDBText70"), QStringLiteral("Beta Pte Ltd"));
    // The department has no description, so its code takes the place.
    EXPECT_EQ(text(pages.pages[1], "ppDBText85"), QStringLiteral("NODESC"));
    const QStringList onSecond = pages.pages[1].texts();
    const qsizetype companyTotal =
        onSecond.indexOf(QStringLiteral("30000.00"), onSecond.indexOf(QStringLiteral("Beta Pte Ltd")) + 2);
    // indexOf gives -1 for a text that is not found, so this also proves that the amount stands on
    // the page.
    EXPECT_GT(companyTotal, 0);
    // The total of the report has to follow the amounts of the last company.
    EXPECT_GT(onSecond.indexOf(QStringLiteral("42845.67")), companyTotal);
    EXPECT_EQ(text(pages.pages[1], "sumReportGROSSWAGE"), QStringLiteral("42845.67"));

    if (pdfToolsMissing())
        GTEST_SKIP() << "qpdf, pdfinfo or pdftotext is not installed";
    const PdfFacts facts = pdf(form.ppReport4);
    EXPECT_EQ(facts.pages, QStringLiteral("2"));
    // The short side of A4 is 595 points. The long side is left out of the comparison.
    EXPECT_TRUE(facts.info.contains(QStringLiteral("x 595"))) << facts.info.toStdString();
}

// Two runs with the same employees: first Form IR8A with its department lines, then the IR8E
// statement, which replaces the title text and hides the parts that belong to the form.
TEST_F(ReviewReports, CustomisedLayoutCarriesEachEmployeesAddressBlock) {
    options.ReportMode = 1;
    options.chkCustomEA.ticked = true;
    options.chkDept.ticked = true;
    options.EmpNo2 = QStringLiteral("E00002");
    options.chkIR8A = {true, true};
    // With ADDR2 filled, this employee's address needs both lines, in contrast to that of E00001.
    exec(QStringLiteral("UPDATE EMPLOYEE SET ADDR2 = 'LEVEL 2', ADDR3 = 'JURONG', POSTAL_CODE = '654321' "
                        "WHERE EMP_NO = 'E00002'"));
    TFormIR8A form(*conn, context, options);
    form.ApplyHeading(false, false);
    const report::RenderedReport pages = print(form);
    ASSERT_EQ(pages.pageCount(), 2);
    // A4 in portrait, although the fixture asks for Letter.
    EXPECT_EQ(pages.page.pageSize(), QSize(report::mm(210), report::mm(297)));
    const report::RenderPage& first = pages.pages[0];
    EXPECT_EQ(text(first, "ppDBText203"), QStringLiteral("TAN AH KOW (E00001)"));
    // ADDR2 is empty, so the last address line with its postal code moves up and the next line
    // stays blank.
    EXPECT_EQ(text(first, "pdbtxtADDR1"), QStringLiteral("SINGAPORE (123456)"));
    EXPECT_EQ(text(first, "pdbtxtADDR2"), QString());
    EXPECT_EQ(text(first, "pdbtxtDEPARTMENT_CODE"), QStringLiteral("Finance"));
    EXPECT_EQ(text(first, "plbl150"), QStringLiteral("Department :"));
    // The gross wage keeps its cents in this layout.
    EXPECT_EQ(text(first, "plbl245"), QStringLiteral("12,345.67"));
    EXPECT_EQ(
        text(first, "plbTITLE1"),
        QStringLiteral("This Form will take about 10 minutes to complete. Please get ready the employee's "
                       "personal particulars and details of his/her"));
    EXPECT_TRUE(item(first, "ppLine89")->visible);
    EXPECT_TRUE(item(first, "plbl270")->visible);
    const struct {
        const char* name;
        double left;
        double top;
    } places[] = {{"plbl245", 166.2, 50.3}, {"ppDBText238", 170.1, 163.2}, {"plbl211", 47.4, 193.1}};
    for (const auto& p : places) {
        const report::RenderItem* placed = item(first, p.name);
        ASSERT_NE(placed, nullptr) << p.name;
        // The positions in the table are measured inside the form's part of the page. The page
        // offsets are added here, and for the top also the 47.9 mm by which the form lies below
        // the address block.
        EXPECT_NEAR(placed->rect.left(), report::mm(2.5 + p.left), 50) << p.name;
        EXPECT_NEAR(placed->rect.top(), report::mm(2.54 + 47.9 + p.top), 50) << p.name;
        EXPECT_EQ(placed->font.pointSizeF(), 6) << p.name;
    }
    const report::RenderPage& second = pages.pages[1];
    EXPECT_EQ(text(second, "ppDBText203"), QStringLiteral("ZARA LIM (E00002)"));
    // Both lines are used here, and the postal code goes with the last one.
    EXPECT_EQ(text(second, "pdbtxtADDR1"), QStringLiteral("LEVEL 2"));
    EXPECT_EQ(text(second, "pdbtxtADDR2"), QStringLiteral("JURONG (654321)"));
    EXPECT_EQ(text(second, "pdbtxtDEPARTMENT_CODE"), QStringLiteral("NODESC"));

    // The department box is cleared so that its caption and value have to vanish in the second run
    // too.
    options.chkDept.ticked = false;
    options.CheckBoxIR8E.ticked = true;
    TFormIR8A statement(*conn, context, options);
    statement.ApplyHeading(true, false);
    const report::RenderedReport ir8e = print(statement);
    ASSERT_EQ(ir8e.pageCount(), 2);
    EXPECT_EQ(
        text(ir8e.pages[0], "plbTITLE1"),
        QStringLiteral("The income and deductions printed on this statement are NOT REQUIRED to be reported "
                       "in your tax form."));
    // The elements are still on the page but not visible; the pointer is followed unchecked, so
    // each name has to exist in the layout.
    for (const char* hidden : {"ppLine89", "plbl270", "plblMESSAGE", "plbl150", "pdbtxtDEPARTMENT_CODE"})
        EXPECT_FALSE(item(ir8e.pages[0], hidden)->visible) << hidden;
    EXPECT_EQ(text(ir8e.pages[0], "plbl154"), QStringLiteral("FORM IR8E"));

    if (pdfToolsMissing())
        GTEST_SKIP() << "qpdf, pdfinfo or pdftotext is not installed";
    const PdfFacts facts = pdf(statement.ppReportCustomization);
    EXPECT_EQ(facts.pages, QStringLiteral("2"));
    // The page size may be written with or without decimals, so both forms of A4 are accepted.
    EXPECT_TRUE(facts.info.contains(QStringLiteral("595 x 842")) ||
                facts.info.contains(QStringLiteral("595.276 x 841.89")))
        << facts.info.toStdString();
}

// Runs the export three ways: twice to a good path, once into a directory that does not exist, and
// once to the proposed path on a new installation. The preview is expected beside the export.
TEST_F(ReviewReports, ExcelExportListsEveryRecordOfTheUser) {
    testing_support::RecordingUiGuard ui;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("IRAS.xlsx"));
    options.ReportMode = 100;
    options.chkExportExcel.ticked = true;
    options.ExcelFileName = file;
    // The payroll total column appears with RoundDown and is absent without it.
    const struct {
        bool roundDown;
        bool payrollTotal;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        options.RoundDown = c.roundDown;
        TFormIR8A form(*conn, context, options);
        report::OutputGuard output;
        const ReportStepResult result = form.ButtonPrintClick();
        ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
        // The guard is new in each round, so the count covers this run alone.
        EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
        EXPECT_TRUE(result.Lines.contains(QStringLiteral("Excel file is exported. Filename : ") + file));
        // The workbook is handed back for the window to open; the report itself opens nothing.
        EXPECT_EQ(result.ExcelFile, file);
        EXPECT_TRUE(ui->openedDocuments.isEmpty());

        xls::CellMap cells;
        QString reason;
        ASSERT_TRUE(xls::readXlsx(file, {}, &cells, &reason)) << reason.toStdString();
        QStringList header;
        // The header ends at the first empty cell of row 1, so a gap in the titles would hide the
        // columns after it.
        for (int column = 1; cells.contains(xls::cellKey(1, column)); ++column)
            header << cells.value(xls::cellKey(1, column)).text;
        EXPECT_EQ(header.contains(QStringLiteral("Total (Payroll)")), c.payrollTotal);
        for (const char* title : {"BATCH_IND", "EMP_NAME", "SHARE_OPTION", "COMPENSATION FOR LOSS OF OFFICE",
                                  "Employer Contribution Outside Singapore", "Retirement Benefits",
                                  "CPF_CONTRIBUTION", "Donations"})
            EXPECT_TRUE(header.contains(QString::fromLatin1(title))) << title;
        // Finds a cell by its title, since the column numbers shift with the options. The list
        // counts from 0 and the sheet from 1, hence the added 1; an unknown title leads to column
        // 0, which has no cell.
        const auto cell = [&](int row, const char* title) {
            return cells.value(
                xls::cellKey(row, static_cast<int>(header.indexOf(QString::fromLatin1(title))) + 1));
        };
        // Every record of the user whatever the range of the print: E00001's two and E00002's, by type
        // and name.
        EXPECT_EQ(cell(2, "EMP_NO").text, QStringLiteral("E00001"));
        // The print is limited to E00001, yet the sheet also holds E00002. Row 4 is the
        // supplementary record, and row 5 has to be empty.
        EXPECT_EQ(cell(3, "EMP_NO").text, QStringLiteral("E00002"));
        EXPECT_EQ(cell(4, "TYPE").text, QStringLiteral("L"));
        EXPECT_FALSE(cells.contains(xls::cellKey(5, 1)));
        // The cents stay in the sheet in both rounds, with RoundDown set and without it.
        EXPECT_EQ(cell(2, "GROSSWAGE").text, QStringLiteral("12345.67"));
        EXPECT_EQ(cell(2, "Employer Contribution Outside Singapore").text, QStringLiteral("100.4"));
        // An employee without an appendix row gets 0 here, not NA or an empty cell.
        EXPECT_EQ(cell(3, "Employer Contribution Outside Singapore").text, QStringLiteral("0"));
        EXPECT_EQ(cell(3, "Retirement Benefits").text, QStringLiteral("0"));
    }

    options.ExcelFileName = dir.filePath(QStringLiteral("missing/IRAS.xlsx"));
    TFormIR8A form(*conn, context, options);
    report::OutputGuard output;
    const ReportStepResult refused = form.ButtonPrintClick();
    EXPECT_TRUE(refused.IsError());
    EXPECT_TRUE(refused.Message.contains(QStringLiteral("IRAS.xlsx"))) << refused.Message.toStdString();
    // The preview is still made when the workbook cannot be written; the error concerns the file
    // alone.
    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    // No path is handed back, so the window has nothing to open.
    EXPECT_TRUE(refused.ExcelFile.isEmpty());

    // The proposed file on a fresh installation, whose C:\TEMP does not exist yet.
    const testing_support::TestEnvironment fresh;
    options.ExcelFileName = QStringLiteral("C:\\TEMP\\IRAS.xlsx");
    const QString proposed = paths::mapWindowsPath(options.ExcelFileName);
    // Without this condition the run could succeed merely because the directory was there already.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(proposed).absolutePath()));
    TFormIR8A proposing(*conn, context, options);
    const ReportStepResult written = proposing.ButtonPrintClick();
    // Here the missing directory is no error, unlike the missing one of the run before: the file
    // is written and exists afterwards.
    EXPECT_TRUE(written.IsOk()) << written.Message.toStdString();
    // Both paths are mapped before they are compared, so it does not matter in which notation the
    // result gives its own.
    EXPECT_EQ(paths::mapWindowsPath(written.ExcelFile), proposed);
    EXPECT_TRUE(QFileInfo(proposed).isFile());
}

// The same filter rules as for the form: a box with {true, false} is ignored, and
// supplementary-only wins over the current-record box. Sort index 9 has no clause of its own, so
// the query carries no order at all.
TEST_F(ReviewReports, CheckingQueryFollowsTheTypeBoxesAndItsSortClauses) {
    options.ReportMode = 4;
    options.EmpNo2 = QStringLiteral("E00002");
    const struct {
        CheckState suppOnly;
        CheckState ir8a;
        int sort;
        int rows;
        const char* order;
    } cases[] = {
        {{false, true}, {false, true}, 0, 3, "order by employee.emp_no"},
        {{true, true}, {true, true}, 1, 1, "order by employee.emp_name"},
        {{true, false}, {true, true}, 6, 2, "order by employee.cost_centre_code,employee.emp_name"},
        {{false, true}, {true, false}, 9, 3, nullptr},
    };
    for (const auto& c : cases) {
        options.CheckBoxSuppOnly = c.suppOnly;
        options.chkIR8A = c.ir8a;
        options.SortIndex = c.sort;
        TFormIR8ACHK form(*conn, context, options);
        ASSERT_TRUE(form.OpenEmployeeQuery().IsOk()) << form.EmployeeSql().toStdString();
        EXPECT_EQ(form.RowCount(), c.rows) << form.EmployeeSql().toStdString();
        // A null order stands for a query without an order clause; the other cases compare the end
        // of the SQL, where the clause has to stand.
        if (c.order)
            EXPECT_TRUE(form.EmployeeSql().trimmed().endsWith(QString::fromLatin1(c.order)))
                << form.EmployeeSql().toStdString();
        else
            EXPECT_FALSE(form.EmployeeSql().contains(QStringLiteral("order by")))
                << form.EmployeeSql().toStdString();
    }
}

// Goes through the factory instead of building a form directly, and so checks the way from a mode
// to its step and from there to the layout.
TEST_F(ReviewReports, TheProgramsFactoryRunsEachReviewLayoutForItsMode) {
    options.EmpNo2 = QStringLiteral("E00002");
    const struct {
        int mode;
        bool multiCompany;
        const char* element; // an element only that layout has
    } cases[] = {{4, false, "ppLabelCPFIND"},
                 {50, false, "ppDBText52"},
                 {99, false, "ppDBText42"},
                 {99, true, "ppDBCalc14"},
                 {100, false, "ppDBCalc14"}};
    for (const auto& c : cases) {
        options.ReportMode = c.mode;
        // Set anew in each round, because mode 99 occurs twice and this flag alone decides between
        // its two layouts.
        context.MultiCompany = c.multiCompany;
        testing_support::RecordingUiGuard ui;
        report::OutputGuard output;
        RecordingRunFeedback feedback;
        const ReportStepResult result =
            ReportStepFactory::Default().Run(StepForMode(c.mode), {*conn, context, options, feedback});
        ASSERT_TRUE(result.IsOk()) << c.mode << " " << result.Message.toStdString();
        const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
        // The preview is followed as a pointer next, so a run without one ends the test here.
        ASSERT_NE(preview, nullptr) << c.mode;
        // Finding the element proves the layout; its text and position are left to the other
        // tests.
        EXPECT_FALSE(preview->rendered.findAll(QString::fromLatin1(c.element)).empty()) << c.mode;
    }
}
