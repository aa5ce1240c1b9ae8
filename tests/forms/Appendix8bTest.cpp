// The Appendix 8B statement over a small fixture (user FX, employees E00001 to E00003): the duplicate
// check with its error listing, the statement's pages and cells at the form's positions, and the PDF
// runs of modes 103 and 1004 through the program's factory.
#include "forms/Appendix8b.h"
#include "FormFixture.h"
#include "PrintDateCases.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"
#include "support/StatementCounter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using form_test::haveTool;
using form_test::run;

// Compared whole with the listing's line, so wording and spacing both count. It names the employee
// and the section, but not the groups that hold the two records.
const char* const DuplicateLine = "Employee No E00001 Section A (EEBR) - Duplicate sub-record exists. Please "
                                  "combine the same transaction in one "
                                  "record.";

// Shared fixture: SetUp prepares the employees and the form's parameters, share() adds records,
// range() picks the employees and preview() runs the form and hands back what it rendered. Tests
// add their own records, since APPD8B starts empty.
class Appendix8b : public form_test::FormDemo {
protected:
    // The base set-up must come first, because the connection and context used below belong to it.
    // A fatal failure there only leaves the base method, so it is checked before any SQL runs.
    void SetUp() override {
        FormDemo::SetUp();
        if (HasFatalFailure())
            return;
        context.UserId = QStringLiteral("FX");
        for (const char* emp : {"E00001", "E00002", "E00003"})
            exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES (:E, 'FX')"), {{"E", emp}});
        // Both tables are emptied so that page counts and error rows come from the test's own
        // records alone.
        exec(QStringLiteral("DELETE FROM APPD8B"));
        exec(QStringLiteral("DELETE FROM ERRORLOG"));
        exec(QStringLiteral("UPDATE EMPLOYEE SET NEW_IC = 'S1234567D' WHERE EMP_NO = 'E00001'"));
        // These values are read back from the page: the person appears in ppLabel34, and the null
        // date leaves ppLabel54 blank.
        exec(QStringLiteral("UPDATE IR8APARA SET ERIS_DATE = NULL, AUTHORISED_PERSON = 'Tan Ah Kow' "
                            "WHERE YEAR = '2022'"));
    }

    // One share record of 2022 with grant and exercise dates.
    void share(const char* emp, int group, const char* type, double shares, double price = 1.25,
               double marketAtGrant = 1.5, double eesop = 0, double csop = 0, double eris = 0,
               double nqte = 800, double gross = 1000) {
        // Year, dates, company and market value at exercise are fixed, and the rest varies by
        // caller. The values bound to I, J and K feed columns (i), (j) and (k), of which a section
        // uses at most one, and M is the gross amount printed in ppDBText17. A test that needs
        // another year has to update the row afterwards.
        exec(QStringLiteral(
                 "INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, RCB_NO, COMPY_NAME, SHARE_TYPE, DATE_SOG, "
                 "DATE_ESO, PRICE_SO, MKT_VAL_SOG, MKT_VAL_ESO, NUM_SHARE_ACQ, EESOP, CSOP, ERIS, "
                 "GROSS_NQTE, GROSS_SOG) VALUES (:E, '2022', :G, :T, '199912345K', 'Kovra Holdings', "
                 "'ESOP', '2020-01-15', '2022-06-30', :P, :MG, 2.05, :N, :I, :J, :K, :L, :M)"),
             {{"E", emp},
              {"G", group},
              {"T", type},
              {"P", price},
              {"MG", marketAtGrant},
              {"N", shares},
              {"I", eesop},
              {"J", csop},
              {"K", eris},
              {"L", nqte},
              {"M", gross}});
    }

    // The print run; the preview it ended in.
    report::RecordingOutput::Request preview(Appendix8bReport& form, Appendix8bReport::Printed expected) {
        // The guard has to exist before the click, since the checks below read the requests it
        // recorded during the run.
        report::OutputGuard output;
        // Starts at Nothing, so a run that fails to report its outcome cannot match the statement
        // or listing that the callers expect.
        Appendix8bReport::Printed printed = Appendix8bReport::Printed::Nothing;
        const RunResult result = form.BitBtn1Click(&printed);
        EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
        EXPECT_EQ(printed, expected);
        EXPECT_EQ(output->count(report::RecordingOutput::Kind::Print), 0);
        EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
        const auto* last = output->last(report::RecordingOutput::Kind::Preview);
        // Returns a copy, because the recorded requests belong to the guard, which ends with this
        // method. If no preview was recorded, the caller gets an empty request instead of a null
        // pointer to follow.
        return last ? *last : report::RecordingOutput::Request{};
    }

    void range(Appendix8bReport& form, const char* from = "E00001", const char* to = "E00003") {
        form.Switches.EmpNo1 = QString::fromLatin1(from);
        form.Switches.EmpNo2 = QString::fromLatin1(to);
    }

    // The fixture of the statement: E00001 with group 1 (sections A and B) and group 2 (C and D).
    void twoGroups() {
        // Gross amounts are chosen so that the group totals differ: 800 + 500 = 1,300 for group 1
        // and 500 + 300 = 800 for group 2. The REM row belongs to group 2 but opens no section, so
        // the statement still has four.
        share("E00001", 1, "A_ESOP", 1000, 1.25, 1.5, 0, 0, 0, 800, 800);
        share("E00001", 1, "B_EESOP", 0, 0.9, 1.1, 300, 0, 0, 200, 500);
        share("E00001", 2, "C_CSOP", 2000, 1.1, 1.2, 0, 400, 0, 100, 500);
        share("E00001", 2, "D_ERIS", 500, 0.5, 0.75, 0, 0, 250, 50, 300);
        share("E00001", 2, "REM", 0);
    }
};

} // namespace

// The two records share employee, year and section and differ only in group, which is enough to
// count as a duplicate. The run then ends in the listing and no statement is previewed.
TEST_F(Appendix8b, DuplicateSubRecordsPreviewTheErrorListingInPlaceOfTheStatement) {
    share("E00001", 1, "A_ESOP", 1000);
    share("E00001", 2, "A_ESOP", 1000);
    // One old row of the same user and one of another user show how far the clean-up goes. The
    // first must not appear in the listing, and the second must still be there afterwards.
    exec(QStringLiteral("INSERT INTO ERRORLOG (USERID, MSG) VALUES ('FX', 'left by an earlier run'), "
                        "('OTHER', 'another user''s finding')"));
    Appendix8bReport form(*conn, context);
    range(form);
    const auto listing = preview(form, Appendix8bReport::Printed::ErrorListing);
    EXPECT_EQ(listing.caption, QStringLiteral("A8B ERROR LISTING"));
    ASSERT_EQ(listing.rendered.pageCount(), 1);
    EXPECT_EQ(listing.rendered.textsOf(QStringLiteral("ppDBMemo1")),
              QStringList{QString::fromLatin1(DuplicateLine)});
    EXPECT_EQ(listing.rendered.textsOf(QStringLiteral("ppLabel2")), QStringList{QStringLiteral("Date :")});
    // The user's own findings are removed again once the listing has been made, so the table does
    // not carry them into the next run.
    EXPECT_TRUE(rows(QStringLiteral("SELECT MSG FROM ERRORLOG WHERE USERID = 'FX'")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT MSG FROM ERRORLOG")),
              QStringList{QStringLiteral("another user's finding")});
}

// Same layout as the duplicate case, section A in groups 1 and 2, but with no shares acquired.
// Such records pass the check, and the statement gives each group its own page and heading.
TEST_F(Appendix8b, RecordsThatAreNoDuplicateOfTheStatementPreviewTheStatement) {
    const struct {
        const char* name;
        double shares;
        const char* from;
        int pages;
        int headings;
    } cases[] = {{"no shares acquired", 0, "E00001", 2, 2}};
    for (const auto& c : cases) {
        // Clears the previous round's records, which would otherwise add pages or turn into
        // duplicates once a second case is added to the table.
        exec(QStringLiteral("DELETE FROM APPD8B"));
        share("E00001", 1, "A_ESOP", c.shares);
        share("E00001", 2, "A_ESOP", c.shares);
        Appendix8bReport form(*conn, context);
        range(form, c.from);
        const auto statement = preview(form, Appendix8bReport::Printed::Statement);
        EXPECT_EQ(statement.rendered.pageCount(), c.pages) << c.name;
        EXPECT_EQ(statement.rendered.textsOf(QStringLiteral("ppDBText5")).size(), c.headings) << c.name;
        EXPECT_TRUE(rows(QStringLiteral("SELECT MSG FROM ERRORLOG")).isEmpty()) << c.name;
    }
}

// Group 1 fills the first page with sections A and B, group 2 the second with C and D. Lists
// gathered over all pages therefore run in the order A, B, C, D, and index s below stands for the
// section.
TEST_F(Appendix8b, StatementPrintsAPagePerGroupWithItsSectionsTotalsAndDeclaration) {
    twoGroups();
    Appendix8bReport form(*conn, context);
    range(form);
    const auto statement = preview(form, Appendix8bReport::Printed::Statement);
    const report::RenderedReport& pages = statement.rendered;
    ASSERT_EQ(pages.pageCount(), 2);
    const report::RenderPage& first = pages.pages[0];
    const report::RenderPage& second = pages.pages[1];

    // The heading shows the year after that of the records: 2022 in the table, 2023 on the form.
    EXPECT_EQ(text(first, "ppLabel23"), QStringLiteral("2023"));
    EXPECT_EQ(text(first, "ppLabel39"), QStringLiteral("Appendix 8B"));
    EXPECT_EQ(text(first, "ppLabel74"), QStringLiteral(" 31 DEC 2022"));
    EXPECT_EQ(text(first, "ppLabelFill"),
              QStringLiteral(
                  "Fill in this form and give it to your employee / submit to IRAS by 1 Mar 2023. Please "
                  "read the explanatory notes when completing this form."));
    // No switch is set in this test, so the revised mark is hidden and the employee number blank.
    // The switches test covers the opposite.
    EXPECT_FALSE(shown(first, "ppLabelREVISED"));
    EXPECT_EQ(text(first, "ppLabelEmpNo"), QString());
    EXPECT_EQ(text(first, "ppDBText1"), QStringLiteral("S1234567D"));
    EXPECT_EQ(text(first, "ppLabel53"), QStringLiteral("App8B (1/2023)"));
    EXPECT_EQ(text(first, "ppLabel34"), QStringLiteral("Tan Ah Kow"));
    EXPECT_EQ(text(first, "ppLabel54"), QString());
    EXPECT_EQ(text(first, "ppLabel36"), QStringLiteral("62345678"));
    EXPECT_TRUE(text(first, "ppLabelNote1").contains(QStringLiteral("*ERIS (SMEs) \u2013 This is only")));

    EXPECT_EQ(pages.textsOf(QStringLiteral("ppLabel21")),
              (QStringList{"SECTION A: EMPLOYEE EQUITY-BASED REMUNERATION (EEBR) SCHEME",
                           "SECTION B: EQUITY REMUNERATION INCENTIVE SCHEME (ERIS) SMEs",
                           "SECTION C: EQUITY REMUNERATION INCENTIVE SCHEME (ERIS) ALL CORPORATION",
                           "SECTION D: EQUITY REMUNERATION INCENTIVE SCHEME (ERIS) START-UPs"}));
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppLabel22")),
              (QStringList{"(I)   TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION A ",
                           "(II)  TOTAL OF GROSS ESOP/ESOW IN SECTION B ",
                           "(III) TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION C ",
                           "(IV) TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION D "}));
    // Formula captions per section: (i), (j), (k), (l), (m).
    const QStringList captions[] = {{"", "", "", "(l)=(g-e)xh", "(m)=(l)"},
                                    {"(i)=(g-f)xh", "", "", "(l)=(f-e)xh", "(m)=(i)+(l)"},
                                    {"", "(j)=(g-f)xh", "", "(l)=(f-e)xh", "(m)=(j)+(l)"},
                                    {"", "", "(k)=(g-f)xh", "(l)=(f-e)xh", "(m)=(k)+(l)"}};
    // The order follows the columns of captions, not the numbers in the names: ppLabelC6 holds (k)
    // and so stands third, before ppLabelC3 for (l).
    const char* const formulaNames[] = {"ppLabelC1", "ppLabelC2", "ppLabelC6", "ppLabelC3", "ppLabelC4"};
    for (int s = 0; s < 4; ++s)
        for (int c = 0; c < 5; ++c) {
            const auto items = pages.findAll(QString::fromLatin1(formulaNames[c]));
            // Fatal on purpose: the next line indexes by section and would read past the end if an
            // item were missing.
            ASSERT_EQ(items.size(), 4u);
            EXPECT_EQ(items[s]->text, captions[s][c]) << "section " << s << " " << formulaNames[c];
        }
    // Hatching by section over the section header, detail and footer: (i), (j), (k); (f) in A's detail.
    const bool hatched[4][3] = {
        {true, true, true}, {false, true, true}, {true, false, true}, {true, true, false}};
    // Indexed by column first and then by header, detail and footer, whereas hatched is indexed by
    // section first. Section B uses column (i), so its (i) shapes are hidden and those of (j) and
    // (k) are shown.
    const char* const shapes[3][3] = {{"ppShapeLERIS1", "ppShapeLERIS2", "ppShapeLERIS3"},
                                      {"ppShapeLERISCOPR1", "ppShapeLERISCOPR2", "ppShapeLERISCOPR3"},
                                      {"ppShapeLERIST1", "ppShapeLERIST2", "ppShapeLERIST3"}};
    for (int column = 0; column < 3; ++column)
        for (const char* shape : shapes[column]) {
            const auto items = pages.findAll(QString::fromLatin1(shape));
            ASSERT_EQ(items.size(), 4u) << shape;
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(items[s]->visible, hatched[s][column]) << shape << " section " << s;
                // The pattern is checked on hidden shapes too: only visibility changes between
                // sections, the brush stays the same.
                EXPECT_EQ(items[s]->brush, Qt::DiagCrossPattern);
            }
        }
    const auto sectA = pages.findAll(QStringLiteral("ppShapeSECTA"));
    ASSERT_EQ(sectA.size(), 4u);
    EXPECT_TRUE(sectA[0]->visible);
    EXPECT_FALSE(sectA[1]->visible);
    // This line works the other way round from ppShapeSECTA: hidden in section A, where the
    // hatching is shown, and visible in section B.
    const auto line21 = pages.findAll(QStringLiteral("ppLine21"));
    ASSERT_EQ(line21.size(), 4u);
    EXPECT_FALSE(line21[0]->visible);
    EXPECT_TRUE(line21[1]->visible);

    // Values: blanks leave the totals intact, hatched columns show nothing.
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText10")),
              (QStringList{"1.25000", "0.90000", "1.10000", "0.50000"}));
    // Section A's record does store a market value at grant of 1.5, but the column is hatched
    // there, so the cell must be blank.
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText11")), (QStringList{"", "1.1000", "1.2000", "0.7500"}));
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText14")), (QStringList{"", "300.00", "", ""}));
    // The section totals follow the same rule as the cells: only B has a total in (i), and the
    // other three print blank instead of 0.00.
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBCalc1")), (QStringList{"", "300.00", "", ""}));
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBCalc2")), (QStringList{"", "", "400.00", ""}));
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText7")),
              (QStringList{"199912345K", "", "199912345K", "199912345K"}));
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBText17")),
              (QStringList{"800.00", "500.00", "500.00", "300.00"}));
    // One total per group, with a thousands separator: 800 + 500 = 1,300.00, then 500 + 300 =
    // 800.00. The sum starts afresh with the second group.
    EXPECT_EQ(pages.textsOf(QStringLiteral("ppDBCalc5")), (QStringList{"1,300.00", "800.00"}));
    EXPECT_EQ(text(second, "ppDBCalc5"), QStringLiteral("800.00"));
    EXPECT_EQ(text(second, "ppDBText5"), text(first, "ppDBText5"));

    // Positions, in units from the sheet's corner: margins 5.08 mm left and 2.54 mm top.
    const struct {
        const char* name;
        int left;
        int width;
        int top; // -1 where the band's place depends on the rows
    } positions[] = {{"ppLabel23", 13758, 12435, 1852},    {"ppLabel39", 124354, 32544, 1852},
                     {"ppLabelFill", 5821, 260351, 11906}, {"ppLabel21", 4233, 185209, -1},
                     {"ppDBText10", 110596, 16404, -1},    {"ppDBText17", 268817, 16827, -1},
                     {"ppDBCalc5", 268023, 17627, -1},     {"ppLabel54", 256911, 22490, -1},
                     {"ppLabel53", 7144, 20902, -1}};
    for (const auto& p : positions) {
        const report::RenderItem* item = first.find(QString::fromLatin1(p.name));
        ASSERT_NE(item, nullptr) << p.name;
        EXPECT_EQ(item->rect.left(), 5080 + p.left) << p.name;
        EXPECT_EQ(item->rect.width(), p.width) << p.name;
        if (p.top >= 0) {
            EXPECT_EQ(item->rect.top(), 2540 + p.top) << p.name;
        }
    }
    // About 297 by 210 mm, which is A4 in landscape.
    EXPECT_EQ(pages.pageSize(), QSize(296863, 210079));
    EXPECT_TRUE(pages.layoutFaults().isEmpty()) << pages.layoutFaults().join('\n').toStdString();
    // The heading's captions keep clear of the column rules, and column (m)'s amounts of the frame.
    const auto crossing = [&first](const report::RenderItem* text) {
        QStringList out;
        // A rule crosses a caption if it lies strictly between the left and right ends of the
        // text's ink and the two overlap in height. Ink is used instead of the label's box, since
        // a box may reach over a rule while its text stays clear. The names are collected for the
        // failure message.
        for (const report::RenderItem& item : first.items)
            if (item.visible && item.kind == report::ElementKind::Line &&
                item.linePosition == report::LinePosition::Left && text->ink.left() < item.rect.left() &&
                item.rect.left() < text->ink.right() && item.rect.top() < text->ink.bottom() &&
                text->ink.top() < item.rect.bottom())
                out << item.name;
        return out;
    };
    for (const char* caption : {"ppLabelGains", "ppLabelQualifying", "ppLabelHeadl", "ppLabelHeadm"}) {
        const report::RenderItem* item = first.find(QString::fromLatin1(caption));
        ASSERT_NE(item, nullptr) << caption;
        EXPECT_TRUE(crossing(item).isEmpty()) << caption << ": " << crossing(item).join(' ').toStdString();
    }
    const report::RenderItem* frame = first.find(QStringLiteral("ppLineCol14"));
    ASSERT_NE(frame, nullptr);
    for (const char* amount : {"ppDBText17", "ppDBCalc4", "ppDBCalc5"}) {
        for (const report::RenderItem* item : pages.findAll(QString::fromLatin1(amount))) {
            // Blank amounts have no ink and so no right edge to compare. The others must end more
            // than 200 units, or 0.2 mm, before the frame line.
            if (!item->ink.isEmpty()) {
                EXPECT_LT(item->ink.right(), frame->rect.left() - 200) << amount << " " << item->text.toStdString();
            }
        }
    }

    // Placed after the layout checks so that they run even where the tool is missing; only the
    // look into the PDF is skipped.
    if (!haveTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a8b.pdf"));
    ASSERT_TRUE(report::writePdf(pages, pdf).ok);
    // The tool writes the text to standard output, and simplified() turns line breaks and runs of
    // spaces into single spaces, so a heading is found even if it is broken over lines.
    const QString words = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    for (const char* expected :
         {"SECTION A: EMPLOYEE EQUITY-BASED", "SECTION B: EQUITY REMUNERATION",
          "SECTION C: EQUITY REMUNERATION", "SECTION D: EQUITY REMUNERATION", "DECLARATION"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(expected))) << expected;
}

TEST_F(Appendix8b, SwitchesChangeTheHeadingAndAnEmployeeWithoutNricShowsTheTaxNumber) {
    share("E00002", 1, "A_ESOP", 1000);
    // Without an NRIC the form falls back to the income tax number, which must then appear in
    // ppDBText1, the same cell that otherwise shows the NRIC.
    exec(QStringLiteral(
        "UPDATE EMPLOYEE SET NEW_IC = NULL, INCOME_TAX_AC_NO = 'T1234' WHERE EMP_NO = 'E00002'"));
    // Replaces the null from SetUp. Day and month differ, so the expected 02/03/2015 proves that
    // the day is printed first.
    exec(QStringLiteral("UPDATE IR8APARA SET ERIS_DATE = '2015-03-02' WHERE YEAR = '2022'"));
    Appendix8bReport form(*conn, context);
    range(form);
    // All three switches are set together, so the checks below show their joint effect: another
    // form title, the revised mark, the employee number and a different filling instruction.
    form.Switches.CheckBox1 = true;
    form.Switches.CheckBoxRevised = true;
    form.Switches.CheckBoxEmp8B = true;
    const auto statement = preview(form, Appendix8bReport::Printed::Statement);
    ASSERT_EQ(statement.rendered.pageCount(), 1);
    const report::RenderPage& page = statement.rendered.pages[0];
    EXPECT_EQ(text(page, "ppLabel39"), QStringLiteral("Appendix 8E"));
    EXPECT_EQ(text(page, "ppLabelREVISED"), QStringLiteral("REVISED COPY"));
    EXPECT_EQ(text(page, "ppLabelEmpNo"), QStringLiteral("Employee No : E00002"));
    EXPECT_TRUE(
        text(page, "ppLabelFill").startsWith(QStringLiteral("The Information printed on this statement")));
    EXPECT_EQ(text(page, "ppDBText1"), QStringLiteral("T1234"));
    EXPECT_EQ(text(page, "ppLabel54"), QStringLiteral("02/03/2015"));
}

// The employee number prints whole after its caption, up to the widest number the payroll keeps.
TEST_F(Appendix8b, EmployeeNumberPrintsWholeAfterItsCaption) {
    share("E00002", 1, "A_ESOP", 1000);
    Appendix8bReport form(*conn, context);
    range(form);
    form.Switches.CheckBoxEmp8B = true;
    const auto statement = preview(form, Appendix8bReport::Printed::Statement);
    ASSERT_EQ(statement.rendered.pageCount(), 1);
    const report::RenderItem* label = statement.rendered.pages[0].find(QStringLiteral("ppLabelEmpNo"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, QStringLiteral("Employee No : E00002"));
    EXPECT_FALSE(label->clipped);
    // The text must fit in its own box and also cause no fault in the rest of the layout.
    EXPECT_TRUE(statement.rendered.layoutFaults().isEmpty())
        << statement.rendered.layoutFaults().join('\n').toStdString();
    // EMP_NO holds twelve characters; twelve of the widest letter still fit the label.
    const QString widest = QStringLiteral("Employee No : ") + QString(12, QLatin1Char('W'));
    // Measures the text in the label's own font without printing it. The caption counts towards
    // the width as well, so a longer caption or a narrower label can fail here although E00002
    // still prints whole.
    EXPECT_LE(report::Renderer::measureText(widest, label->font, 0).width(), label->rect.width());
}

// A remark row opens no section, and the second case asks for E00002 onwards while the only record
// is E00001's. Both runs succeed and produce no output at all.
TEST_F(Appendix8b, NoStatementRowsPreviewNothing) {
    const struct {
        const char* name;
        const char* type;
        const char* from;
    } cases[] = {{"only a remark row", "REM", "E00001"}, {"employee outside the range", "A_ESOP", "E00002"}};
    for (const auto& c : cases) {
        exec(QStringLiteral("DELETE FROM APPD8B"));
        share("E00001", 1, c.type, 1000);
        Appendix8bReport form(*conn, context);
        range(form, c.from);
        // preview() cannot serve here, as it requires exactly one preview.
        report::OutputGuard output;
        // Starts at a wrong value on purpose, so that Nothing can only come from the run itself.
        Appendix8bReport::Printed printed = Appendix8bReport::Printed::Statement;
        const RunResult result = form.BitBtn1Click(&printed);
        EXPECT_TRUE(result.IsOk()) << c.name << ": " << result.Message.toStdString();
        EXPECT_EQ(form.RowCount(), 0) << c.name;
        EXPECT_EQ(printed, Appendix8bReport::Printed::Nothing) << c.name;
        EXPECT_EQ(output->requests.size(), 0u) << c.name << ": no blank form is previewed";
    }
}

namespace {

// Runs the same statement through the report steps that make PDFs. E00001 has two groups, E00003
// has one record, and E00002 has only a record of another year, so two documents are expected from
// a run over all three.
class Appendix8bPdfs : public form_test::WithStore<Appendix8b> {
protected:
    void SetUp() override {
        WithStore::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("DELETE FROM P_HIST2"));
        twoGroups();
        share("E00003", 1, "B_EESOP", 100, 1.0, 1.2, 20, 0, 0, 0, 20);
        share("E00002", 1, "A_ESOP", 100);
        // share() writes 2022, so the year is changed afterwards. E00002 stays inside the employee
        // range but has nothing to print for 2022.
        exec(QStringLiteral("UPDATE APPD8B SET YEAR = '2021' WHERE EMP_NO = 'E00002'"));
        options.EmpNo1 = QStringLiteral("E00001");
        options.EmpNo2 = QStringLiteral("E00003");
    }

    // The step comes from the default factory instead of a form built by hand, so its registration
    // is tested too. Options set by the test before the call are passed on, and only the mode is
    // overwritten.
    ReportStepResult step(ReportStep s, int mode) {
        options.ReportMode = mode;
        return ReportStepFactory::Default().Run(s, {*conn, context, options, feedback});
    }

    FormRunOptions options;
};

} // namespace

TEST_F(Appendix8bPdfs, StoreWritesTheEmployeesWithRecordsAsType5) {
    const ReportStepResult stored = step(ReportStep::StoreAppendix8bPdfs, 103);
    ASSERT_TRUE(stored.IsOk()) << stored.Message.toStdString();
    EXPECT_EQ(stored.Documents, 2);
    EXPECT_EQ(stored.Lines, QStringList{QStringLiteral("2 Appendix 8B Documents generated.")});
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO || '|' || TYPE || '|' || USERID FROM E_IRAS ORDER BY EMPNO")),
              (QStringList{"E00001|5|FX", "E00003|5|FX"}));
    // The work folder must be empty again: the PDFs are kept in the store, and no temporary file
    // may be left behind.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    if (!haveTool("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("E00001.pdf"));
    // The helper's fatal failures would end only the helper, so this stops the test before it
    // reads a file that was not written.
    ASSERT_NO_FATAL_FAILURE(saveStoredPdf(QStringLiteral("E00001"), path));
    // Two pages, one for each group of E00001, shows that the stored document holds the employee's
    // whole statement.
    EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path}).trimmed(),
              QStringLiteral("2"));
}

TEST_F(Appendix8bPdfs, ArchiveExportWritesFilesAndTheirManifestRows) {
    QTemporaryDir folder;
    options.ArchiveFolder = folder.path();
    // The placeholder is filled per employee: G00001 for E00001, and the employee number for
    // E00003. The manifest must repeat the same file name and identifier.
    options.ArchiveFileTemplate = QStringLiteral("<gpid>_A8B_2022.pdf");
    options.ArchiveReportName = QStringLiteral("EAPP8B");
    const ReportStepResult exported = step(ReportStep::ExportAppendix8bPdfs, 1004);
    ASSERT_TRUE(exported.IsOk()) << exported.Message.toStdString();
    EXPECT_EQ(exported.Documents, 2);
    // E00003 has no GPID on record and is named by its number.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"E00003_A8B_2022.pdf", "G00001_A8B_2022.pdf"}));
    // The fields are joined into one text per row so that a single comparison covers them all. The
    // cast gives COL_VAL1 as a plain 5, however the column stores its number.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT EMP_NO || '|' || DEPT_CODE || '|' || COL_DESC2 || '|' || COL_DESC3 || '|' "
                  "|| CAST(COL_VAL1 AS INTEGER) FROM P_HIST2 ORDER BY EMP_NO")),
              (QStringList{"E00001|EAPP8B|G00001_A8B_2022.pdf|G00001|5",
                           "E00003|EAPP8B|E00003_A8B_2022.pdf|E00003|5"}));
    // The export goes to the folder only and must leave no documents in the store's table.
    EXPECT_TRUE(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS")).isEmpty());
}

TEST_F(Appendix8bPdfs, TheWholeCompanysRunReadsAloneOnlyTheEmployeesWithRows) {
    // Every employee of the company in range: those without a row of the year (E00002's is of 2021)
    // cost the run no statement of their own.
    options.EmpNo1 = QStringLiteral("0");
    options.EmpNo2 = QStringLiteral("ZZZZZZZZ");
    options.ArchiveFileTemplate = QStringLiteral("<gpid>_A8B_2022.pdf");
    options.ArchiveReportName = QStringLiteral("EAPP8B");
    QTemporaryDir archive;
    const struct {
        const char* name;
        ReportStep step;
        int mode;
    } cases[] = {{"store", ReportStep::StoreAppendix8bPdfs, 103}, {"export", ReportStep::ExportAppendix8bPdfs, 1004}};
    for (const auto& c : cases) {
        // Each case gets its own folder path below the temporary one. The test does not create it,
        // so the step has to cope with a folder that is not there yet.
        options.ArchiveFolder = archive.filePath(QString::fromLatin1(c.name));
        // Set up before the step, and anew in each round, so it counts the single-employee reads
        // of that run alone. Two are expected, one per document; a read for E00002 or for
        // employees without records would raise the count.
        testing_support::StatementCounter perEmployee(*conn, "EMPLOYEE.EMP_NO = :");
        const ReportStepResult ran = step(c.step, c.mode);
        ASSERT_TRUE(ran.IsOk()) << c.name << ": " << ran.Message.toStdString();
        EXPECT_EQ(ran.Documents, 2) << c.name;
        EXPECT_EQ(perEmployee.count(), 2) << c.name;
    }
    // Checked after both runs: the two rows come from the store step, and the export has added
    // none.
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO FROM E_IRAS ORDER BY EMPNO")), (QStringList{"E00001", "E00003"}));
}

// The employer's declaration of each stored statement is dated with the logon's print date, whatever
// the day the PDFs are made; the error listing says the day it is printed.
TEST_F(Appendix8bPdfs, TheDeclarationIsDatedWithThePrintDateAndTheErrorListingWithItsOwnDay) {
    if (!form_test::pdfToolsInstalled())
        GTEST_SKIP() << "qpdf or pdftotext is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("E00001.pdf"));
    // Takes the run of non-blank characters after the caption. It may be empty, so a caption
    // without a date still counts as a match and shows up as an empty entry.
    static const QRegularExpression dated(QStringLiteral("Date :[ ]*(\\S*)"));
    for (const form_test::PrintDateCase& c : form_test::PrintDateCases) {
        // Removes the previous round's documents, so the PDF read below is the one made with this
        // round's print date.
        exec(QStringLiteral("DELETE FROM E_IRAS"));
        context.PrintDate = c.printDate;
        const ReportStepResult stored = step(ReportStep::StoreAppendix8bPdfs, 103);
        ASSERT_TRUE(stored.IsOk()) << c.name << ": " << stored.Message.toStdString();
        ASSERT_NO_FATAL_FAILURE(saveStoredPdf(QStringLiteral("E00001"), path));
        QStringList dates;
        for (auto m = dated.globalMatch(form_test::pdfText(path, 2)); m.hasNext();)
            dates << m.next().captured(1);
        // The document must carry the date exactly twice. Joining the matches makes a missing,
        // extra or differing date visible in one comparison.
        EXPECT_EQ(dates.join(QLatin1Char('|')).toStdString(), std::string(c.printed) + '|' + c.printed)
            << c.name;
    }

    // Group 1 already holds a section A record for E00001, so this second one in group 2 makes a
    // duplicate and sends the run to the error listing.
    share("E00001", 2, "A_ESOP", 1000);
    // A fixed print date is set to show that the listing ignores it and prints the current day.
    context.PrintDate = form_test::PrintDateCases[0].printDate;
    Appendix8bReport form(*conn, context);
    range(form);
    // The day is taken before and after the run, and either is accepted, so the test also passes
    // when midnight falls in between.
    const QString before = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const auto listing = preview(form, Appendix8bReport::Printed::ErrorListing);
    const QString after = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QStringList printedOn = listing.rendered.textsOf(QStringLiteral("ppSystemVariable1"));
    // Must hold before printedOn[0] is read, and shows that the listing prints its date once.
    ASSERT_EQ(printedOn.size(), 1);
    EXPECT_TRUE(printedOn[0] == before || printedOn[0] == after) << printedOn[0].toStdString();
}
