// Form IR8A on presealed stationery over a small fixture (user FX, employee E00001 with an IR8A
// record and a supplementary record): the data at the stationery's positions, the strike marks and
// texts of the Part's rules, the parameter row of the year, the print then preview, and the PDF.
#include "forms/FormIRBLK.h"
#include "FormFixture.h"
#include "PrintDateCases.h"
#include "platform/report/Report.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using form_test::haveTool;
using form_test::run;

// Prints one employee's two IR8AR rows through the stationery report step and inspects what the
// recording output received. SetUp writes the rows and parameters into the demo database and fills
// the options; a test may then change rows, options or context before it calls print(), which runs
// the step and hands back the requests. The page checks read the rendered pages by item name, so
// they depend on item names, texts and positions but need no printer. The type C row comes out as
// the first page and the type L row as the second.
class Stationery : public form_test::FormDemo {
protected:
    void SetUp() override {
        FormDemo::SetUp();
        // An ASSERT in the base SetUp only returns from that function, so this check keeps the
        // statements below from running without a working database.
        if (HasFatalFailure())
            return;
        context.UserId = QStringLiteral("FX");
        context.CoReg = QStringLiteral("199912345K");
        exec(QStringLiteral(
            "INSERT INTO EMPSERV (EMP_NO, USERID, LEN_OF_SVS_YRS) VALUES ('E00001', 'FX', 3.5)"));
        exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = 'E00001'"));
        exec(QStringLiteral("DELETE FROM EMPMERGE WHERE EMP_NO2 = 'E00001'"));
        exec(QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = 'TAN AH KOW', NEW_IC = 'S1234567D', SEX = 'M', "
                            "HIRED_DATE = '2022-03-01' WHERE EMP_NO = 'E00001'"));
        // SQLite has no conditional form of ADD COLUMN and reports an error for a column that
        // exists, so each address column is looked up first and added only where the demo table
        // lacks it.
        for (const char* column : {"CADDR1", "CADDR2", "CADDR3", "CPOSTAL_CODE"})
            if (rows(QStringLiteral("SELECT name FROM pragma_table_info('PAYPARA1') WHERE name = :C"),
                     {{"C", column}})
                    .isEmpty())
                exec(
                    QStringLiteral("ALTER TABLE PAYPARA1 ADD COLUMN %1 CHAR(40)").arg(QLatin1String(column)));
        exec(QStringLiteral("UPDATE PAYPARA1 SET COMPANY = 'KOVRA DEMO PTE LTD', CO_REG = '199912345K', "
                            "CADDR1 = '1 KOVRA ROAD', CADDR2 = '#02-01', CADDR3 = 'SINGAPORE', "
                            "CPOSTAL_CODE = '049315' WHERE YEAR = '2022'"));
        // Another year's row of the company sorts first; the form reads the income year's.
        exec(QStringLiteral("DELETE FROM IR8APARA WHERE CO_REG = '199912345K'"));
        // The rows that already carry this registration number are deleted before this update
        // gives it to the 2022 row. The company is thus left with just the rows written here, and
        // the signatory expected on the page can come only from them.
        exec(QStringLiteral("UPDATE IR8APARA SET CO_REG = '199912345K', COMM_PERIOD1 = '202201', "
                            "COMM_PERIOD2 = '202212', COMM_PAYMENT = 'O', AUTHORISED_PERSON = 'LIM BEE LIAN' "
                            "WHERE YEAR = '2022'"));
        exec(QStringLiteral("INSERT INTO IR8APARA (YEAR, CO_REG, AUTHORISED_PERSON) "
                            "VALUES ('2021', '199912345K', 'FORMER SIGNATORY')"));
        // Both rows carry the same five X flags, so any difference between the strike marks of the
        // two pages comes from the type or the amounts, not from the flags.
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, BONUS, "
                            "COMMISSIONAMT, GRATUITY1, "
                            "ISMOSQ, ISCOMC, ISSINDA, ISCDAC, ISEUCF) VALUES "
                            "('FX', 'E00001', 'C', 'O', 45000, 5000, 1000, 0, 'X', 'X', 'X', 'X', 'X'), "
                            "('FX', 'E00001', 'L', 'O', 0, 0, 0, 0, 'X', 'X', 'X', 'X', 'X')"));
        exec(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, RETRENCH_APPROVED) "
                            "VALUES ('E00001', '2022', 'O', 'O', 'Y')"));
        // The first and last employee are the same, which narrows the range to one person and
        // makes two pages the full result.
        options.EmpNo1 = QStringLiteral("E00001");
        options.EmpNo2 = QStringLiteral("E00001");
        options.ReportMode = 1;
        options.ActionCode = QStringLiteral("P");
    }

    // The step of mode 1 with the stationery box: the recording output's requests.
    std::vector<report::RecordingOutput::Request> print() {
        // The guard supplies the recording output for this scope only. The requests are returned
        // by value, so they stay readable after it is gone, and each call starts with a list of
        // its own.
        report::OutputGuard output;
        // The step is named directly instead of being derived from the mode, so CheckBox1 need not
        // be ticked here, although StepForMode asks for it before mode 1 leads to the stationery.
        const ReportStepResult printed = ReportStepFactory::Default().Run(
            ReportStep::PrintIr8aOnStationery, {*conn, context, options, feedback});
        EXPECT_TRUE(printed.IsOk()) << printed.Message.toStdString();
        return output->requests;
    }

    // The tests change these options before calling print(). GoogleTest builds a new fixture
    // object for each test, so a change lasts until the end of that test, including its later
    // runs.
    FormRunOptions options;
    RecordingRunFeedback feedback;
};

} // namespace

TEST_F(Stationery, PrintThenPreviewPlacesTheDataOfEachRecordOnItsPage) {
    const auto requests = print();
    // The sizes are asserted rather than expected, because the indexing that follows would read
    // past the end of a shorter list.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, report::RecordingOutput::Kind::Print);
    EXPECT_EQ(requests[1].kind, report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(requests[1].caption, QStringLiteral("IR8A Report"));
    const report::RenderedReport& pages = requests[1].rendered;
    ASSERT_EQ(pages.pageCount(), 2);
    // Sizes are in thousandths of a millimetre: 215900 by 279400 is 215.9 by 279.4 mm, the Letter
    // sheet.
    EXPECT_EQ(pages.pageSize(), QSize(215900, 279400));
    const report::RenderPage& current = pages.pages[0];
    const report::RenderPage& supplement = pages.pages[1];

    // A blank expectation still demands a visible item, since text() gives "<hidden>" for one that
    // is absent or not shown.
    EXPECT_EQ(text(current, "plbl15"), QString());
    EXPECT_EQ(text(supplement, "plbl15"), QStringLiteral("Supplementary"));
    EXPECT_EQ(text(current, "ppDBText35"), QStringLiteral("S1234567D"));
    EXPECT_EQ(text(current, "ppDBText69"), QStringLiteral("45,000.00"));
    // COMM_PERIOD1 is stored as 202201 and printed with a slash as 2022/01. The supplementary page
    // leaves the same item blank, although both pages are printed with the same parameter row.
    EXPECT_EQ(text(current, "ppDBText58"), QStringLiteral("2022/01"));
    EXPECT_EQ(text(current, "ppDBText59"), QStringLiteral("2022/12"));
    EXPECT_EQ(text(current, "ppDBText62"), QStringLiteral("-----"));
    EXPECT_EQ(text(current, "ppDBText64"), QString());
    EXPECT_EQ(text(supplement, "ppDBText58"), QString());
    // The answer is struck by position: nine blanks before the dashes for the approved value Y,
    // one blank for the other answer. The supplementary page has the second form even though the
    // stored answer is Y.
    EXPECT_EQ(text(current, "ppDBText104"), QStringLiteral("         ----"));
    EXPECT_EQ(text(supplement, "ppDBText104"), QStringLiteral(" -----"));
    EXPECT_EQ(text(current, "plbl10"), QStringLiteral(" "));
    EXPECT_EQ(text(current, "plbl8"), QString());
    EXPECT_EQ(text(supplement, "plbl10"), QStringLiteral("---"));
    // The long strike stops at its box, short of the next fund's.
    EXPECT_EQ(text(supplement, "plbl8"), QStringLiteral(" -------------"));
    EXPECT_EQ(text(supplement, "plbl9"), QStringLiteral(" ----------"));
    EXPECT_EQ(text(current, "plbl18"), QString());
    // The second and third address lines are joined by a blank and the postal code follows in
    // brackets. The code is kept as text, so its leading zero survives.
    EXPECT_EQ(text(current, "ppDBText105"), QStringLiteral("#02-01 SINGAPORE(049315)"));
    EXPECT_EQ(text(current, "ppDBText86"), QStringLiteral("LIM BEE LIAN"));
    EXPECT_EQ(text(current, "ppDBText41"), QStringLiteral("01/03/2022"));
    EXPECT_EQ(text(current, "plblTEXT"),
              QStringLiteral("This is a computer generated document. No Signature is required."));

    // Positions in units from the sheet's corner: margins 6.35 mm left and 1.27 mm top.
    const struct {
        const char* name;
        double left;
        double top;
    } positions[] = {{"plbl19", 24.606, 3.175},        {"ppDBText35", 113.242, 27.252},
                     {"ppDBText69", 167.746, 68.527},  {"ppDBText58", 48.683, 96.309},
                     {"ppDBText104", 93.134, 118.269}, {"plbl10", 64.557, 218.546},
                     {"ppDBText105", 40.481, 250.032}, {"plblTEXT", 27.252, 264.848}};
    for (const auto& p : positions) {
        const report::RenderItem* item = current.find(QString::fromLatin1(p.name));
        ASSERT_NE(item, nullptr) << p.name;
        EXPECT_NEAR(item->rect.left(), 6350 + report::mm(p.left), 1) << p.name;
        EXPECT_NEAR(item->rect.top(), 1270 + report::mm(p.top), 1) << p.name;
    }

    // Texts wider than their box print whole: an amount keeps its right end.
    const report::RenderItem* bonus = current.find(QStringLiteral("ppDBText73"));
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->text, QStringLiteral("5,000.00"));
    // The right edge is checked instead of the left, because a right-aligned amount that outgrows
    // its box extends to the left. The box ends at 181.240 + 10.583 = 191.823 mm inside the
    // margin, that is 198173 units from the sheet's edge.
    EXPECT_NEAR(bonus->rect.left() + bonus->rect.width(), 6350 + report::mm(181.240 + 10.583), 1);
    EXPECT_TRUE(faults(pages).isEmpty()) << faults(pages).join(QLatin1Char('\n')).toStdString();

    // Skipping leaves the test here, after all layout checks have run, so a machine without the
    // tool loses only the PDF part.
    if (!haveTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stationery.pdf"));
    ASSERT_TRUE(report::writePdf(pages, pdf).ok);
    const QString words = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The commission of 1,000.00 is a useful probe because it is not a part of 45,000.00 or
    // 5,000.00, so neither of those can satisfy it by accident.
    for (const char* expected : {"TAN AH KOW", "45,000.00", "1,000.00", "KOVRA DEMO PTE LTD"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(expected))) << expected;
}

TEST_F(Stationery, StatementBoxTypeBoxesAndRetrenchmentAnswersChangeThePages) {
    exec(QStringLiteral("UPDATE IRDX8A SET RETRENCH_APPROVED = 'N' WHERE EMPCODE = 'E00001'"));
    // Action V gives a preview alone, hence one request where the fixture's P gives two. It stays
    // in force for the second run below.
    options.ActionCode = QStringLiteral("V");
    options.chkStatement.ticked = true;
    options.chkIR8A = {true, true};
    const auto requests = print();
    ASSERT_EQ(requests.size(), 1u);
    const report::RenderedReport& pages = requests[0].rendered;
    ASSERT_EQ(pages.pageCount(), 1);
    // Ticking the statement box hides the sentence about the computer generated document, which
    // the test above finds on the page when the box is left alone.
    EXPECT_EQ(text(pages.pages[0], "plblTEXT"), QStringLiteral("<hidden>"));
    EXPECT_EQ(text(pages.pages[0], "ppDBText104"), QStringLiteral(" -----"));

    // The options are kept between runs, so the IR8A box has to be cleared here before the
    // supplementary box can select the other record on its own.
    options.chkIR8A = {false, true};
    options.CheckBoxSuppOnly = {true, true};
    const auto supplementOnly = print();
    ASSERT_EQ(supplementOnly.size(), 1u);
    ASSERT_EQ(supplementOnly[0].rendered.pageCount(), 1);
    EXPECT_EQ(text(supplementOnly[0].rendered.pages[0], "plbl15"), QStringLiteral("Supplementary"));
}

// The declaration of every page is dated with the logon's print date, whenever the form is printed.
TEST_F(Stationery, TheDeclarationOfEachPageIsDatedWithThePrintDateOfTheLogon) {
    for (const form_test::PrintDateCase& c : form_test::PrintDateCases) {
        context.PrintDate = c.printDate;
        const auto requests = print();
        ASSERT_EQ(requests.size(), 2u) << c.name;
        // Both the printed and the previewed copy are checked, which makes four dated pages for
        // each case. The same rows are printed again for every case, so a run must leave them
        // usable for the next.
        for (const report::RecordingOutput::Request& request : requests) {
            const report::RenderedReport& pages = request.rendered;
            ASSERT_EQ(pages.pageCount(), 2) << c.name;
            for (const report::RenderPage& page : pages.pages)
                EXPECT_EQ(text(page, "ppSystemVariable2").toStdString(), c.printed) << c.name;
        }
    }
}
