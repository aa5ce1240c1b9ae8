// The Appendix 8A statement over a small fixture (user FX; E00001 with two residences, E00002 whose
// IR8A record carries no benefit in kind and whose original record has no revision, E00003 whose
// Appendix 8A record carries nothing): the pages
// of the print run with their cells at the form's positions, the employer block and its messages, the
// E_IRAS store and the archive export with their PDFs.
#include "FormFixture.h"
#include "forms/FormAppendix.h"
#include "platform/report/Report.h"
#include "support/StatementCounter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using form_test::pdfText;
using form_test::pdfToolsInstalled;
using form_test::run;

class Appendix8aForm : public form_test::StoreDemo {
protected:
    void SetUp() override {
        StoreDemo::SetUp();
        // A fatal failure in the base SetUp does not stop this function by itself; without the
        // check the inserts would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        context.UserId = QStringLiteral("FX");
        for (const char* emp : {"E00001", "E00002", "E00003"}) {
            exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES (:E, 'FX')"), {{"E", emp}});
            // Clears whatever the demo data holds for these employees, so that page counts and
            // texts in the tests depend only on the rows inserted below.
            exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :E"), {{"E", emp}});
        }
        exec(QStringLiteral("UPDATE EMPLOYEE SET NEW_IC = 'S1234567D' WHERE EMP_NO = 'E00001'"));
        // Source of the employer block: CADDR3 and CPOSTAL_CODE come out together as "SINGAPORE
        // (049315)", CTEL_NO as the telephone. All rows of the year are updated, so it does not
        // matter which company's row is read.
        exec(QStringLiteral("UPDATE PAYPARA1 SET CADDR1 = '1 RAFFLES PLACE', CADDR2 = '#10-01', "
                            "CADDR3 = 'SINGAPORE', CPOSTAL_CODE = '049315', CTEL_NO = '62345678' "
                            "WHERE YEAR = '2022'"));
        // VALUEINKIND decides about the PDFs: E00002 with 0 is left out of the store and the
        // export, yet its page still appears in the print run. E00003 has 10 here but no amounts
        // in its Appendix 8A record.
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, VALUEINKIND) VALUES "
                            "('FX', 'E00001', 'C', 'O', 4285), ('FX', 'E00002', 'C', 'O', 0), "
                            "('FX', 'E00003', 'C', 'O', 10)"));
        // Amounts with cents show where rounding takes place: TEL and PAGER at 2.60 each give 5.20
        // unrounded, but 2 + 2 = 4 when each is cut first. HOTEL_ACCOMMODATION 300 less HOTEL_AMT
        // 500 gives -200, and the four award and benefit amounts 100 + 50 + 20 + 100 give 270.
        exec(QStringLiteral(
            "INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, ADDR1, ADDR2, "
            "ADDR3, "
            "POSTAL, OCCP_FROM, OCCP_TO, NO_OF_DAY, NO_OF_EMP_SHARE, \"AV/RENT_EMPLOYER\", "
            "FURNITURE_INDICATOR, "
            "FURNITURE_VALUE, RESIDENCE_VALUE, TEL, PAGER, HOTEL_ACCOMMODATION, HOTEL_AMT, "
            "NON_MONETORY_AWARD, "
            "NON_MONETORY_AWARD1, OTHER_BENEFIT, OTHER_BENEFIT1) VALUES "
            "('E00001', '2022', 'O', 'O', 1, 1, '1 FIRST ROAD', '#01-01', 'SINGAPORE', '123456', "
            "'2022-01-01', "
            "'2022-07-02', 183, 2, 12000, 'P', 1203.28, 4211.49, 2.60, 2.60, 300, 500, 100, 50, 20, 100)"));
        // The null REVISION of E00002 must still be found by a run for document O, revision 1.
        // E00003's zeros make it a record that exists but gets no page.
        exec(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, "
                            "ADDR1, RESIDENCE_VALUE, "
                            "TEL) VALUES ('E00002', '2022', 'O', 'O', NULL, 1, '9 OTHER ROAD', 500, 0), "
                            "('E00003', '2022', 'O', 'O', 1, 1, '3 EMPTY ROAD', 0, 0)"));
        // Starting values for the tests, which change single options before they build the form
        // concerned: the range covers all three employees, the document is the original, and
        // amounts keep their cents.
        options.EmpNo1 = QStringLiteral("E00001");
        options.EmpNo2 = QStringLiteral("E00003");
        options.BatchLetter = QStringLiteral("O");
        options.BatchRevision = 1;
        options.RoundDown = false;
        options.ActionCode = QStringLiteral("V");
        options.ReportMode = 3;
    }

    // Adds residence 2 of E00001 to the same year, document and revision. Columns not named stay
    // null, so its page has no dates, postal code or furniture. Callers vary the two amounts:
    // either one above zero is enough to give the residence a page.
    void secondResidence(const char* residenceValue, const char* tel) {
        exec(QStringLiteral(
                 "INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, ADDR1, "
                 "ADDR3, RESIDENCE_VALUE, TEL) VALUES ('E00001', '2022', 'O', 'O', 1, 2, "
                 "'2 SECOND ROAD', 'SINGAPORE', :V, :T)"),
             {{"V", residenceValue}, {"T", tel}});
    }

    // Fixes the caption at the one the preview request carries, so that tests which only look at
    // pages need pass nothing but the form.
    static report::RenderedReport print(TFormAppendix& form) {
        return printed(form, QStringLiteral("APPENDIX 8A"));
    }

    FormRunOptions options;
};

} // namespace

TEST_F(Appendix8aForm, PrintRunShowsAPagePerResidenceWithTheFormsCells) {
    secondResidence("1200", "0");
    // With the range cut to one employee, the two pages expected below can only be its two
    // residences.
    options.EmpNo2 = QStringLiteral("E00001");
    // Unrounded, the total is 4211.49 + 5.20 - 200.00 + 270.00 = 4286.69; rounded down it is 4211
    // + 4 - 200 + 270 = 4285. The first cell is the residence value less the furniture value,
    // 4211.49 - 1203.28 = 3008.21.
    const struct {
        bool noRounding;
        QStringList cells; // ppDBText11, pdbtxt14, pdbtxt13, pdbtxt11, pdbtxt12, ppDBText47, ppDBText53
    } runs[] = {
        {true, {"3008.21", "1203.28", "4211.49", "5.20", "-200.00", "270.00", "4286.69"}},
        {false, {"3008.00", "1203.00", "4211.00", "4.00", "-200.00", "270.00", "4285.00"}},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.noRounding ? "chkRound ticked" : "rounded down");
        // The table speaks of the tick box, which asks for no rounding, while the option says the
        // opposite; hence the negation.
        options.RoundDown = !r.noRounding;
        TFormAppendix form(*conn, context, options);
        const report::RenderedReport pages = print(form);
        ASSERT_EQ(pages.pageCount(), 2);
        EXPECT_EQ(pages.documentName, QStringLiteral("APPENDIX8A"));
        const report::RenderPage& first = pages.pages[0];
        QStringList cells;
        // The names stand in the same order as the expected cells of the table; a change to one
        // list needs the same change to the other.
        for (const char* name :
             {"ppDBText11", "pdbtxt14", "pdbtxt13", "pdbtxt11", "pdbtxt12", "ppDBText47", "ppDBText53"})
            cells << text(first, name);
        EXPECT_EQ(cells, r.cells);
        // Of the two cells pdbtxt14 and pdbtxt15 this page shows only the first, for a record with
        // FURNITURE_INDICATOR 'P'; the second residence has no indicator and hides both.
        EXPECT_EQ(text(first, "pdbtxt15"), QStringLiteral("<hidden>"));
        EXPECT_EQ(text(first, "ppDBText1"), QStringLiteral("S1234567D"));
        EXPECT_EQ(text(first, "ppDBText7"), QStringLiteral("01/01/2022"));
        EXPECT_EQ(text(first, "ppDBText9"), QStringLiteral("183"));
        EXPECT_EQ(text(first, "ppDBText33"), QStringLiteral("2.00"));
        EXPECT_EQ(text(first, "ppDBText5"), QStringLiteral("SINGAPORE 123456"));
        EXPECT_EQ(text(first, "ppLabel143"), QStringLiteral("62345678"));
        // Without the employee tick the label is still on the page but empty, which differs from
        // the "<hidden>" of the furniture cells.
        EXPECT_EQ(text(first, "ppLabelEmpNo"), QString());
        const report::RenderItem* total = first.find(QStringLiteral("ppDBText53"));
        ASSERT_NE(total, nullptr);
        // Positions are compared with a tolerance of 50 report units, because converting
        // millimetres need not give whole numbers.
        EXPECT_NEAR(total->rect.left(), report::mm(172.55), 50);
        EXPECT_NEAR(total->rect.top(), report::mm(223.9), 50);
        // Amounts and counts stand at the right of their boxes, texts at the left; captions keep their style.
        const auto item = [&first](const char* name) {
            const report::RenderItem* found = first.find(QString::fromLatin1(name));
            return found ? *found : report::RenderItem{};
        };
        for (const char* right : {"ppDBText53", "ppDBText9", "ppDBText33"})
            EXPECT_EQ(item(right).alignment, report::Align::Right) << right;
        for (const char* left : {"ppDBText2", "ppDBText5", "ppLabel136"})
            EXPECT_EQ(item(left).alignment, report::Align::Left) << left;
        EXPECT_EQ(item("ppDBText2").font.pointSizeF(), 8);
        EXPECT_TRUE(item("lblItem1").font.bold());
        EXPECT_TRUE(item("lbl2aNote").font.italic());
        EXPECT_FALSE(item("lblAddress").font.bold() || item("lblAddress").font.italic());

        const report::RenderPage& second = pages.pages[1];
        EXPECT_EQ(text(second, "ppDBText3"), QStringLiteral("2 SECOND ROAD"));
        EXPECT_EQ(text(second, "pdbtxt14"), QStringLiteral("<hidden>"));
        EXPECT_EQ(text(second, "pdbtxt15"), QStringLiteral("<hidden>"));
        // No cents and no other amounts, so the total equals the residence value in both passes.
        EXPECT_EQ(text(second, "ppDBText53"), QStringLiteral("1200.00"));
        // The missing OCCP_FROM prints as an empty cell, not as a default date.
        EXPECT_EQ(text(second, "ppDBText7"), QString());
        for (const report::RenderPage& page : pages.pages) {
            // The captions mix two years: the income year 2022 for the benefits, and the year
            // after it, 2023, for the form number, the deadline and this label.
            EXPECT_EQ(text(page, "ppLabel145"), QStringLiteral("2023"));
            EXPECT_EQ(text(page, "ppLabel1"),
                      QStringLiteral("Value of Benefits-in-Kind for the Year Ended 31 Dec 2022"));
            EXPECT_EQ(text(page, "ppLabeltitle"),
                      QStringLiteral(
                          "(Fill in this form if applicable and give it to your employee by 1 Mar 2023)"));
            EXPECT_EQ(text(page, "ppLabel138"), QStringLiteral("IR8A(A/1/2023)"));
            EXPECT_EQ(text(page, "ppLabel136"), QStringLiteral("SINGAPORE (049315)"));
        }
        EXPECT_TRUE(faults(pages).isEmpty()) << faults(pages).join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(Appendix8aForm, PostalCaptionEmployeeNumberAndThePrinter) {
    options.CheckBoxPostal.ticked = true;
    options.CheckBoxEmp.ticked = true;
    // With "P" the click sends the document to the printer and then shows it as a preview, so two
    // requests are expected, in that order.
    options.ActionCode = QStringLiteral("P");
    TFormAppendix form(*conn, context, options);
    // Has to exist before the click, since it collects the print and preview requests that the
    // test reads.
    report::OutputGuard output;
    ASSERT_TRUE(form.ButtonPrintClick().IsOk());
    ASSERT_EQ(output->requests.size(), 2u);
    EXPECT_EQ(output->requests[0].kind, report::RecordingOutput::Kind::Print);
    EXPECT_EQ(output->requests[1].kind, report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(output->requests[1].caption, QStringLiteral("APPENDIX 8A"));
    const report::RenderedReport& pages = output->requests[1].rendered;
    // Three employees are in range, but E00003's record of zeros yields no page.
    ASSERT_EQ(pages.pageCount(), 2) << form.EmployeeSql().toStdString();
    const report::RenderPage& page = pages.pages[0];
    // The two postal captions are built differently: the employer's follows the place with no
    // space between, the residence's has two spaces before and a colon after. Both strings are
    // matched exactly.
    EXPECT_EQ(text(page, "ppLabel136"), QStringLiteral("SINGAPOREPOSTAL CODE (049315)"));
    EXPECT_EQ(text(page, "ppDBText5"), QStringLiteral("SINGAPORE  POSTAL CODE : 123456"));
    EXPECT_EQ(text(page, "ppLabelEmpNo"), QStringLiteral("Employee No : E00001"));
    // The label follows the employee of each page and is not set once for the whole run.
    EXPECT_EQ(text(pages.pages[1], "ppLabelEmpNo"), QStringLiteral("Employee No : E00002"));
}

TEST_F(Appendix8aForm, EmployeeQueryTakesTheUsersCurrentRecordsOfTheDocument) {
    // Decoys for the IR8AR side: a row of another TYPE and a row of another user, both for E00001.
    // A join that overlooked either column would print that employee's page more than once.
    exec(QStringLiteral(
        "INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND) VALUES ('FX', 'E00001', 'L', 'O'), "
        "('OTHER', 'E00001', 'C', 'O')"));
    // Decoys for the IRDX8A side, each differing from the wanted record in DOCUMENT and REVISION,
    // in REC_ID, or in YEAR. The 'P' row has an empty address, so if it were selected it would
    // show as an extra empty entry in the list of pages.
    exec(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, ADDR1, "
                        "RESIDENCE_VALUE) "
                        "VALUES ('E00001', '2022', 'O', 'A', 2, 1, 'AMENDED', 700), ('E00001', '2022', 'P', "
                        "'O', 1, 3, '', 800), "
                        "('E00001', '2021', 'O', 'O', 1, 1, 'LAST YEAR', 900)"));
    // Letter Z gives the same pages as O. For A the revision has to match: 2 finds the amended
    // record, 3 finds nothing. Empty lists of employees or departments set no limit, while a
    // department that does not exist leaves no page.
    const struct {
        const char* batch;
        int revision;
        QStringList employees;
        QStringList departments;
        QStringList pages; // ppDBText3 of each page
    } cases[] = {
        {"O", 1, {}, {}, {"1 FIRST ROAD", "9 OTHER ROAD"}},
        {"Z", 1, {}, {}, {"1 FIRST ROAD", "9 OTHER ROAD"}},
        {"A", 2, {}, {}, {"AMENDED"}},
        {"A", 3, {}, {}, {}},
        {"O", 1, {"E00002"}, {}, {"9 OTHER ROAD"}},
        {"O", 1, {}, {"NO SUCH DEPARTMENT"}, {}},
    };
    for (const auto& c : cases) {
        // All four options are set on each pass, so no choice carries over from the case before.
        options.BatchLetter = QString::fromLatin1(c.batch);
        options.BatchRevision = c.revision;
        options.SelectedEmployees = c.employees;
        options.SelectedDepartments = c.departments;
        TFormAppendix form(*conn, context, options);
        const report::RenderedReport pages = print(form);
        EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText3")), c.pages) << form.EmployeeSql().toStdString();
    }
}

TEST_F(Appendix8aForm, MissingRowsAreReportedAndTheirCellsStayEmpty) {
    // A company that does not exist, in a year that does: the employees are still found and
    // printed, and only the lookups for the employer block fail.
    context.MultiCompany = true;
    context.SelectedCompany = QStringLiteral("NOSUCH");
    context.CoReg = QStringLiteral("NOSUCH");
    TFormAppendix form(*conn, context, options);
    report::OutputGuard output;
    const ReportStepResult result = form.ButtonPrintClick();
    ASSERT_TRUE(result.IsOk());
    // Missing rows do not end the run. The result stays OK and each failed lookup adds one line,
    // in the order of the lookups.
    EXPECT_EQ(result.Lines, (QStringList{"Company Name not found !", "IR8Apara Year NOT FOUND!"}));
    const report::RenderPage& page =
        output->last(report::RecordingOutput::Kind::Preview)->rendered.pages.at(0);
    EXPECT_EQ(text(page, "ppLabel133"), QString());
    EXPECT_EQ(text(page, "ppLabel136"), QString());
    EXPECT_EQ(text(page, "ppLabel139"), QString());
    // The telephone still prints although the address beside it is empty, so its lookup does not
    // depend on the unknown company.
    EXPECT_EQ(text(page, "ppLabel143"), QStringLiteral("62345678"));

    // The other way round: a year without any rows and no choice of company. The first message
    // changes its wording, and a run without documents still counts as OK.
    context.IncomeYear = QStringLiteral("2030");
    context.MultiCompany = false;
    TFormAppendix later(*conn, context, options);
    const ReportStepResult none = later.ButtonPrintClick();
    ASSERT_TRUE(none.IsOk());
    EXPECT_EQ(none.Documents, 0);
    EXPECT_EQ(none.Lines, (QStringList{"COMPANY Year NOT FOUND!", "IR8Apara Year NOT FOUND!"}));
}

TEST_F(Appendix8aForm, StoreKeepsOnePdfOfTheGeneratedDocumentPerEmployee) {
    // A residence with no value of its own but with TEL 100, next to a second IR8AR row of type L
    // and an amended record: neither of the latter may add a document or change the figures of the
    // original.
    secondResidence("0", "100");
    exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, VALUEINKIND) VALUES "
                        "('FX', 'E00001', 'L', 'O', 50)"));
    exec(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, ADDR1, "
                        "RESIDENCE_VALUE) VALUES ('E00001', '2022', 'O', 'A', 1, 1, 'AMENDED', 700)"));
    options.RoundDown = true;
    options.EmpNo2 = QStringLiteral("E00002");
    TFormAppendix form(*conn, context, options);
    const PdfRunResult stored = form.btnPrintPDFClick(feedback);
    ASSERT_TRUE(stored.IsOk()) << stored.Message.toStdString();
    // One document for two employees in range: E00002 is left out because its IR8AR row has
    // VALUEINKIND 0, and E00001's two residences share one PDF.
    EXPECT_EQ(stored.Count, 1);
    EXPECT_EQ(stored.Lines, QStringList{"1 Appendix Documents generated."});
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO || '|' || YEAR || '|' || TYPE || '|' || USERID FROM E_IRAS")),
              QStringList{"E00001|2022|3|FX"});
    // The PDFs are made in the work folder and end up in the table; no file may stay behind.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // The skip stands after the database checks, so those run on machines without the PDF tools
    // too.
    if (!pdfToolsInstalled())
        GTEST_SKIP() << "qpdf or pdftotext is not installed";
    QTemporaryDir check;
    const QString path = check.filePath(QStringLiteral("a8a.pdf"));
    // saveStoredPdf reports trouble through its own fatal assertions, which would not stop this
    // test without the wrapper.
    ASSERT_NO_FATAL_FAILURE(saveStoredPdf(QStringLiteral("E00001"), path));
    const QString text = pdfText(path, 1);
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {path}).contains(QStringLiteral("(A4)")));
    // The stored PDF spells its heading "benefits-in-Kind", unlike the "Benefits-in-Kind" of the
    // print run, so the two expected texts are not interchangeable. 4285.00 is the rounded total
    // worked out for the print run.
    for (const char* expected : {"APPENDIX 8A", "Value of benefits-in-Kind for the Year Ended 31 Dec 2022",
                                 "IR8A(A/1/2023)", "4285.00", "1 FIRST ROAD"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("AMENDED")));
}

TEST_F(Appendix8aForm, EmptyRangeStoresNothing) {
    // No employee number lies between X and Y. An empty selection is a normal result with a count
    // of 0, not an error.
    options.EmpNo1 = QStringLiteral("X");
    options.EmpNo2 = QStringLiteral("Y");
    TFormAppendix form(*conn, context, options);
    const PdfRunResult stored = form.StoreAppendix8aPdfs(feedback);
    ASSERT_TRUE(stored.IsOk());
    EXPECT_EQ(stored.Lines, QStringList{"0 Appendix Documents generated."});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM E_IRAS")), QStringList{"0"});
}

TEST_F(Appendix8aForm, ExportWritesTheGpidFileWithEveryResidenceAndLogsIt) {
    secondResidence("0", "100");
    exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, VALUEINKIND) VALUES "
                        "('FX', 'E00001', 'L', 'O', 50)"));
    // The file name follows the demo data: a CHAR10 of " G77 " would give "G77_A8A.pdf", and a
    // blank or missing one falls back to the employee number, "E00001_A8A.pdf".
    const QString gpid = rows(QStringLiteral("SELECT CHAR10 FROM EMPMISC WHERE EMP_NO = 'E00001'")).value(0);
    const QString expectedName =
        (gpid.trimmed().isEmpty() ? QStringLiteral("E00001") : gpid.trimmed()) + QStringLiteral("_A8A.pdf");
    QTemporaryDir archive;
    // Only a path so far: the folder does not exist when the export starts, and the files are
    // expected in it afterwards.
    const QString folder = archive.filePath(QStringLiteral("eapp8a"));
    options.ReportMode = 1003;
    options.ArchiveFolder = folder;
    options.ArchiveFileTemplate = QStringLiteral("<GPID>_A8A.pdf");
    options.ArchiveReportName = QStringLiteral("EAPP8A");
    // Runs through the step factory, so the mapping from report mode 1003 to its step is tested
    // along with the export.
    const ReportStepResult exported = ReportStepFactory::Default().Run(
        StepForMode(options.ReportMode), {*conn, context, options, feedback, nullptr});
    ASSERT_TRUE(exported.IsOk()) << exported.Message.toStdString();
    // Only E00001 is left of the three: E00002 has no benefit in kind, and E00003's record shows
    // nothing.
    EXPECT_EQ(exported.Documents, 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{expectedName});
    const QString date =
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("-00:00");
    // One log row per exported file, under the user of the run: employee, report name, the day
    // with the fixed ending "-00:00", and the file name.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT EMP_NO || '|' || DEPT_CODE || '|' || COL_DESC1 || '|' || COL_DESC2 || "
                            "'|' || CAST(COL_VAL1 AS INTEGER) FROM P_HIST2 WHERE USERID = 'FX'")),
        QStringList{"E00001|EAPP8A|" + date + "|" + expectedName + "|3"});
    if (!pdfToolsInstalled())
        GTEST_SKIP() << "qpdf or pdftotext is not installed";
    // The second residence, with value 0 and TEL 100, must have its own page in the same file.
    const QString text = pdfText(QDir(folder).filePath(expectedName), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("2 SECOND ROAD"))) << text.toStdString();
}

TEST_F(Appendix8aForm, TheWholeCompanysRunReadsAloneOnlyTheEmployeesWithARecord) {
    // Every employee of the company in range: those without a selected record (E00002's carries no
    // benefit, the others have none) cost the run no statement of their own.
    options.EmpNo1 = QStringLiteral("0");
    // "0" to "ZZZZZZZZ" takes in the whole company, so the count of statements would grow with the
    // number of employees if each were read alone.
    options.EmpNo2 = QStringLiteral("ZZZZZZZZ");
    options.ArchiveFileTemplate = QStringLiteral("<GPID>_A8A.pdf");
    options.ArchiveReportName = QStringLiteral("EAPP8A");
    QTemporaryDir archive;
    const struct {
        const char* name;
        ReportStep step;
        int documents; // the export leaves out E00003, whose record shows nothing
    } cases[] = {{"store", ReportStep::StoreAppendix8aPdfs, 2}, {"export", ReportStep::ExportAppendix8aPdfs, 1}};
    for (const auto& c : cases) {
        options.ArchiveFolder = archive.filePath(QString::fromLatin1(c.name));
        // Created inside the loop, so each step is counted from zero. Only statements containing
        // this condition count, which are those that read a single employee.
        testing_support::StatementCounter perEmployee(*conn, "EMPLOYEE.EMP_NO = :");
        const ReportStepResult ran =
            ReportStepFactory::Default().Run(c.step, {*conn, context, options, feedback, nullptr});
        ASSERT_TRUE(ran.IsOk()) << c.name << ": " << ran.Message.toStdString();
        EXPECT_EQ(ran.Documents, c.documents) << c.name;
        // Two for both steps, for E00001 and E00003. The export has to read E00003 as well before
        // it can tell that its record shows nothing, hence two statements but one document.
        EXPECT_EQ(perEmployee.count(), 2) << c.name;
    }
    // Read after both steps: the rows are those of the store, and the export has added none.
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS ORDER BY EMPNO")), (QStringList{"E00001", "E00003"}));
}

TEST_F(Appendix8aForm, ADatabaseErrorEndsTheRunWithTheDriversMessage) {
    // The filter becomes part of the employee query, so an unknown column makes the driver refuse
    // the statement.
    context.SelectionFilter = QStringLiteral(" and EMPLOYEE.NO_SUCH_COLUMN = 'X'");
    TFormAppendix printed(*conn, context, options);
    report::OutputGuard output;
    const ReportStepResult print = printed.ButtonPrintClick();
    EXPECT_TRUE(print.IsError());
    EXPECT_TRUE(print.Message.contains(QStringLiteral("NO_SUCH_COLUMN"))) << print.Message.toStdString();
    // The query fails before anything is sent out, so neither a print nor a preview request may
    // exist.
    EXPECT_TRUE(output->requests.empty());

    TFormAppendix stored(*conn, context, options);
    const PdfRunResult store = stored.StoreAppendix8aPdfs(feedback);
    EXPECT_TRUE(store.IsError());
    EXPECT_TRUE(store.Message.contains(QStringLiteral("NO_SUCH_COLUMN"))) << store.Message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM E_IRAS")), QStringList{"0"});

    // The parameter table itself missing is no "not found" message but the end of the run.
    context.SelectionFilter.clear();
    exec(QStringLiteral("DROP TABLE IR8APARA"));
    TFormAppendix withoutParameters(*conn, context, options);
    const PdfRunResult parameters = withoutParameters.StoreAppendix8aPdfs(feedback);
    EXPECT_TRUE(parameters.IsError());
    // The comparison is case-sensitive, so the ordinary line "IR8Apara Year NOT FOUND!" could not
    // satisfy it.
    EXPECT_TRUE(parameters.Message.contains(QStringLiteral("IR8APARA"))) << parameters.Message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM E_IRAS")), QStringList{"0"});
}

namespace {

// Stands in for the support dialogs: it keeps what it is given and never waits for an answer.
// ChooseStart returns 0, the first position of the list, so the run covers all listed employees.
class RecordingDiagnostics : public PdfRunDiagnostics {
public:
    int ChooseStart(const QStringList& employees) override {
        listed << employees;
        return 0;
    }
    void Tell(const QString& text) override { told << text; }
    // One entry per call of ChooseStart, so the number of calls can be checked as well as the
    // employees.
    QList<QStringList> listed;
    QStringList told;
};

} // namespace

TEST_F(Appendix8aForm, TheSupportAccountSeesTheStatementTheRowsAndEachPdf) {
    // The selection goes by USERID, so the employees and their IR8AR rows have to move to the new
    // user along with the context; otherwise the run would find nobody.
    exec(QStringLiteral("UPDATE EMPSERV SET USERID = 'OVERLORD' WHERE USERID = 'FX'"));
    exec(QStringLiteral("UPDATE IR8AR SET USERID = 'OVERLORD' WHERE USERID = 'FX'"));
    context.UserId = QStringLiteral("OVERLORD");
    RecordingDiagnostics diagnostics;
    TFormAppendix printed(*conn, context, options);
    report::OutputGuard output;
    ASSERT_TRUE(printed.ButtonPrintClick(&diagnostics).IsOk());
    // A single call with both employees who have a page; E00003 is not offered.
    EXPECT_EQ(diagnostics.listed, (QList<QStringList>{{"E00001", "E00002"}}));
    QFile statement(work.filePath(QStringLiteral("wwQueryEmployee.txt")));
    ASSERT_TRUE(statement.open(QIODevice::ReadOnly));
    // The file must hold exactly the statement the form ran, with nothing added, so that it can be
    // tried out by hand.
    EXPECT_EQ(QString::fromUtf8(statement.readAll()), printed.EmployeeSql());

    // One employee keeps the messages down to two, the second of which names the PDF being made.
    options.EmpNo2 = QStringLiteral("E00001");
    TFormAppendix stored(*conn, context, options);
    ASSERT_TRUE(stored.StoreAppendix8aPdfs(feedback, &diagnostics).IsOk());
    ASSERT_EQ(diagnostics.told.size(), 2);
    EXPECT_TRUE(diagnostics.told[1].startsWith(QStringLiteral("preparing PDF : ")));
    // The working name is made of employee number, "A8A" and income year: E00001 and 2022 give
    // E00001A8A2022.pdf.
    EXPECT_TRUE(diagnostics.told[1].endsWith(QStringLiteral("/E00001A8A2022.pdf")))
        << diagnostics.told[1].toStdString();
    // The store run leaves its statement under a different name than the print run, so the two
    // files do not overwrite each other.
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("sql.txt"))));
}
