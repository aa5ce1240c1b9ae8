// Form IR8A over a small fixture (user FX, employee E00001 with NRIC S1234567D and a current-year and a
// supplementary record): the pages, their cells at the form's positions, the final-record sums and
// the IR8E heading; and the employee query's filters and orders.
#include "FormFixture.h"
#include "forms/FormIR8A.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

namespace {

// Prints Form IR8A from a small set of rows and checks the rendered elements by name, and checks
// the employee query by its row count and SQL. SetUp fills the tables and a basic set of options;
// a test then changes rows, context or options, builds a TFormIR8A from them and prints it or
// opens its query. Where options change within a test, a new form is built afterwards. Tests of
// the heading call ApplyHeading before printing.
class Ir8aForm : public form_test::FormDemo {
protected:
    void SetUp() override {
        FormDemo::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // tested here before the connection is used.
        if (HasFatalFailure())
            return;
        context.UserId = QStringLiteral("FX");
        for (const char* emp : {"E00001", "E00002"}) {
            exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES (:E, 'FX')"), {{"E", emp}});
            // The appendix rows are cleared so that a test starts without them and adds its own
            // through irdx8a(); the test of the NA texts depends on this.
            exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :E"), {{"E", emp}});
        }
        exec(QStringLiteral("UPDATE EMPLOYEE SET NEW_IC = 'S1234567D' WHERE EMP_NO = 'E00001'"));
        // Three records in all: a current one (C) and a supplementary one (L) for E00001, and a
        // current one for E00002. The row counts expected of the employee query come from these,
        // and the zeros of the L record are what make its amounts print as NA.
        exec(QStringLiteral(
            "INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, TRANSAMT, NSPAMT, CPFEE) "
            "VALUES ('FX', 'E00001', 'C', 'O', 45000, 1200, -150.50, 900), "
            "('FX', 'E00001', 'L', 'O', 0, 0, 0, 0), ('FX', 'E00002', 'C', 'O', 30000, 0, 0, 0)"));
        // The range covers E00001 alone, so E00002 stays out until a test moves EmpNo2.
        options.EmpNo1 = QStringLiteral("E00001");
        options.EmpNo2 = QStringLiteral("E00001");
        options.BatchLetter = QStringLiteral("O");
        options.BatchRevision = 1;
        options.RoundDown = true;
        options.ActionCode = QStringLiteral("V");
        options.ReportMode = 1;
    }

    static report::RenderedReport print(TFormIR8A& form) {
        return printed(form, QStringLiteral("IR8A Report"));
    }
    // Adds one appendix row of E00001 for 2022. Document and revision tell the original (O) from
    // its amendments (A), and the two amounts are the ones that the final record adds up.
    void irdx8a(const char* document, int revision, const char* fund, const char* exempt) {
        exec(QStringLiteral(
                 "INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, IS_MANDATORY, "
                 "IS_CHARGED, FUND_PAID_EMPLOYER, EXEMPT_INCOME, EXEMPT_IND) VALUES ('E00001', '2022', 'O', "
                 ":D, "
                 ":R, 1, 'F', 'T', :F, :X, '3')"),
             {{"D", document}, {"R", revision}, {"F", fund}, {"X", exempt}});
    }

    // GoogleTest builds a new fixture object for each test, so changes to the options do not carry
    // over to the next one.
    FormRunOptions options;
};

} // namespace

TEST_F(Ir8aForm, CurrentAndSupplementaryRecordsPrintTheirPages) {
    TFormIR8A form(*conn, context, options);
    form.ApplyHeading(false, false);
    const report::RenderedReport pages = print(form);
    // The pages are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(pages.pageCount(), 2);
    const report::RenderPage& current = pages.pages[0];
    EXPECT_EQ(text(current, "ppLabel2"), QStringLiteral("FORM IR8A"));
    // The heading carries the year after the income year: 2023 for income of 2022. The
    // supplementary page lies one year back in both texts, with 2022 and 2021.
    EXPECT_EQ(text(current, "ppLabel1"), QStringLiteral("2023"));
    EXPECT_EQ(text(current, "ppLabel3"),
              QStringLiteral("Return of Employee's Remuneration for the year ended 31 Dec 2022"));
    EXPECT_EQ(text(current, "ppLabel91"), QStringLiteral("IR8A(1/2023)"));
    EXPECT_EQ(text(current, "ppLabel12"), QStringLiteral("S1234567D"));
    // The line runs through the kind of number that does not apply. S1234567D is an NRIC, so the
    // FIN line shows and the NRIC line does not.
    EXPECT_TRUE(shown(current, "ppLabelFIN_LINE"));
    EXPECT_FALSE(shown(current, "ppLabelNRIC_LINE"));
    EXPECT_EQ(text(current, "ppLabelGROSS"), QStringLiteral("45,000.00"));
    // The stored amount is -150.50; the note prints it without its sign.
    EXPECT_EQ(text(current, "ppLabel22"), QStringLiteral("(Less NSP 150.50)"));
    EXPECT_EQ(text(current, "ppDBText23"), QStringLiteral("1,200.00"));
    EXPECT_EQ(text(current, "ppLabel85"), QString());
    EXPECT_FALSE(shown(current, "ppLabelIR8E"));
    const report::RenderItem* gross = current.find(QStringLiteral("ppLabelGROSS"));
    ASSERT_NE(gross, nullptr);
    // The expected place is the sum of a page offset and the cell's own position. The tolerance of
    // 50 is in the units that mm() returns and absorbs rounding.
    EXPECT_NEAR(gross->rect.left(), report::mm(7.62 + 166.4), 50);
    EXPECT_NEAR(gross->rect.top(), report::mm(2.54 + 73.6), 50);
    EXPECT_NEAR(gross->rect.width(), report::mm(27.3), 50);
    EXPECT_FALSE(shown(current, "plnCPF"));

    const report::RenderPage& supplement = pages.pages[1];
    EXPECT_EQ(text(supplement, "ppLabel1"), QStringLiteral("2022"));
    EXPECT_EQ(text(supplement, "ppLabel3"),
              QStringLiteral("Return of Employee's Remuneration for the year ended 31 Dec 2021"));
    EXPECT_EQ(text(supplement, "ppLabel85"), QStringLiteral("Supplimentary"));
    // The record holds a transport amount of 0, which prints as NA and not as 0.00.
    EXPECT_EQ(text(supplement, "ppDBText23"), QStringLiteral("NA"));
    EXPECT_EQ(text(supplement, "ppLabel96"), QStringLiteral("Yes/No"));
    EXPECT_EQ(text(supplement, "plbl_CHARGE"), QStringLiteral("Yes/No"));
    EXPECT_EQ(text(supplement, "ppLabel22"), QString());
    EXPECT_TRUE(shown(supplement, "plnCPF"));
    EXPECT_TRUE(faults(pages).isEmpty()) << faults(pages).join(QLatin1Char('\n')).toStdString();
}

// Batch Z prints the original and its amendments as one record. The two amounts are added
// differently, so the figures below are chosen to show where the cents go.
TEST_F(Ir8aForm, FinalRecordAddsTheAmendmentsAndTheIr8eHeadingReplacesTheInstructions) {
    irdx8a("O", 1, "100.40", "10.90");
    irdx8a("A", 1, "50.70", "5.50");
    irdx8a("A", 2, "20.90", "2.50");
    options.BatchLetter = QStringLiteral("Z");
    options.CheckBoxIR8E.ticked = true;
    // Leaves out the supplementary record, so one page is expected.
    options.chkIR8A = {true, true};
    TFormIR8A form(*conn, context, options);
    form.ApplyHeading(true, false);
    const report::RenderedReport pages = print(form);
    ASSERT_EQ(pages.pageCount(), 1);
    const report::RenderPage& page = pages.pages[0];
    // This sum keeps its cents: 100.40 + 50.70 + 20.90 = 172.00. Cutting the parts first would
    // give 170.00.
    EXPECT_EQ(text(page, "ppDBText31"), QStringLiteral("172.00"));
    // Here the cents of each part are dropped before adding: 10 + 5 + 2 = 17. Adding first and
    // cutting the sum of 18.90 would give 18.
    EXPECT_EQ(text(page, "pdbtxt4"), QStringLiteral("17.00"));
    EXPECT_EQ(text(page, "ppLabel2"), QStringLiteral("FORM IR8E"));
    EXPECT_TRUE(shown(page, "ppLabelIR8E"));
    for (const char* hidden : {"ppLabel66", "ppLabel67", "ppLabel4", "ppLabel91", "ppLabel92", "ppLabel93",
                               "ppLabel68", "ppLabel305", "ppLine6"})
        EXPECT_FALSE(shown(page, hidden)) << hidden;

    // With the box ticked the parts keep their cents, so 10.90 + 5.50 + 2.50 prints as 18.90.
    options.chkRound.ticked = true;
    TFormIR8A exact(*conn, context, options);
    exact.ApplyHeading(true, false);
    EXPECT_EQ(text(print(exact).pages.at(0), "pdbtxt4"), QStringLiteral("18.90"));
}

// The range holds three records, two current and one supplementary. A type box takes effect with
// both of its values true: supplementary-only with {true, false} is ignored, which leaves the two
// current records. When both boxes are in force, supplementary-only wins and gives 1. A list of
// selected employees narrows the range, and mode 99 lists all three records in spite of the
// supplementary box.
TEST_F(Ir8aForm, EmployeeQueryFollowsTheTypeBoxesGridsAndSortOrder) {
    options.EmpNo2 = QStringLiteral("E00002");
    const struct {
        CheckState suppOnly;
        CheckState ir8a;
        QStringList employees;
        int mode;
        int rows;
    } cases[] = {
        {{false, true}, {false, true}, {}, 1, 3},
        {{true, true}, {true, true}, {}, 1, 1},
        {{true, false}, {true, true}, {}, 1, 2},
        {{false, true}, {true, false}, {}, 1, 3},
        {{false, true}, {false, true}, {QStringLiteral("E00002")}, 1, 1},
        {{true, true}, {false, true}, {}, 99, 3},
    };
    for (const auto& c : cases) {
        options.CheckBoxSuppOnly = c.suppOnly;
        options.chkIR8A = c.ir8a;
        options.SelectedEmployees = c.employees;
        options.ReportMode = c.mode;
        TFormIR8A form(*conn, context, options);
        ASSERT_TRUE(form.OpenEmployeeQuery().IsOk());
        EXPECT_EQ(form.RowCount(), c.rows) << form.EmployeeSql().toStdString();
    }
    // The other options still hold the last case of the table, so this order is the one of mode
    // 99. The clause is compared to the letter, spaces included.
    options.SortIndex = 1;
    TFormIR8A byName(*conn, context, options);
    ASSERT_TRUE(byName.OpenEmployeeQuery().IsOk());
    EXPECT_TRUE(byName.EmployeeSql().endsWith(QStringLiteral("order by  IR8AR.TYPE , employee.emp_name")))
        << byName.EmployeeSql().toStdString();
}

// IR8AR holds the same two records with a gross wage of 45,000, so the page count cannot tell the
// tables apart; the 777 can. The batch value is given in lower case on purpose of the name: qq
// selects IR8AR_FINAL.
TEST_F(Ir8aForm, BatchValueQqReadsTheFinalRecordsTable) {
    exec(QStringLiteral(
        "INSERT INTO IR8AR_FINAL (USERID, EMPCODE, TYPE, GROSSWAGE) VALUES ('FX', 'E00001', 'C', 777), "
        "('FX', 'E00001', 'L', 0)"));
    options.BatchValue = QStringLiteral("qq");
    TFormIR8A form(*conn, context, options);
    form.ApplyHeading(false, false);
    const report::RenderedReport pages = print(form);
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(text(pages.pages[0], "ppLabelGROSS"), QStringLiteral("777.00"));

    // The filter on current records works on the final table too and drops its L record.
    options.chkIR8A = {true, true};
    TFormIR8A current(*conn, context, options);
    ASSERT_TRUE(current.OpenEmployeeQuery().IsOk());
    EXPECT_EQ(current.RowCount(), 1);
}

TEST_F(Ir8aForm, MissingYearRowsAreReportedAndAnEmployeeWithoutAppendixPrintsNa) {
    context.IncomeYear = QStringLiteral("2030");
    TFormIR8A form(*conn, context, options);
    // The messages are there as soon as the form is built, before a query is opened or a page
    // printed. The income year therefore has to be set in the context beforehand.
    EXPECT_EQ(form.Messages, (QStringList{"Company Year not found!", "IRPARA Year not found!"}));
    form.ApplyHeading(false, false);
    const report::RenderedReport pages = print(form);
    ASSERT_FALSE(pages.pages.empty());
    EXPECT_EQ(text(pages.pages[0], "ppDBText31"), QStringLiteral("NA"));
    EXPECT_EQ(text(pages.pages[0], "ppLabel80"), QString());
    EXPECT_EQ(text(pages.pages[0], "ppDBText28"), QString());
}

TEST_F(Ir8aForm, TheCustomisedLayoutPrintsItsAddressBlockAndTheFormInSmallType) {
    options.chkCustomEA.ticked = true;
    options.chkDept.ticked = true;
    TFormIR8A form(*conn, context, options);
    form.ApplyHeading(false, false);
    const report::RenderedReport pages = print(form);
    ASSERT_GE(pages.pageCount(), 1);
    const report::RenderPage& page = pages.pages[0];
    // An element that is not found becomes an empty item, so a wrong name fails the comparison
    // instead of following a null pointer.
    const auto item = [&page](const char* name) {
        const report::RenderItem* found = page.find(QString::fromLatin1(name));
        return found ? *found : report::RenderItem{};
    };
    // The address block in 10 points, its department caption at the right of its box.
    EXPECT_TRUE(text(page, "ppDBText203").endsWith(QStringLiteral(" (E00001)"))) << text(page, "ppDBText203").toStdString();
    EXPECT_EQ(item("ppDBText203").font.pointSizeF(), 10);
    EXPECT_EQ(item("ppDBText203").alignment, report::Align::Left);
    EXPECT_EQ(item("plbl150").alignment, report::Align::Right);
    EXPECT_NEAR(item("plbl150").rect.height(), report::mm(4.2), 50);
    // The form's cells and captions in 6 points.
    EXPECT_EQ(text(page, "plbl154"), QStringLiteral("FORM IR8A"));
    EXPECT_EQ(item("plbl154").alignment, report::Align::Center);
    for (const char* small : {"plbl154", "ppDBText240", "lblGross", "plbTITLE1"})
        EXPECT_EQ(item(small).font.pointSizeF(), 6) << small;
    // The form's cells are 2.6 mm high, against 4.2 mm in the address block, to suit the smaller
    // type.
    EXPECT_NEAR(item("ppDBText240").rect.height(), report::mm(2.6), 50);
    EXPECT_EQ(text(page, "lblGross"), QStringLiteral("a) Gross Salary, Fees, Leave Pay, Wages and Overtime Pay : "));
    EXPECT_TRUE(item("plbTITLE1").font.bold());
    EXPECT_FALSE(item("lblGross").font.bold());
}

// The bank line names the employee's bank and branch; a bank query that fails stops the run with its
// message instead of printing the line empty.
TEST_F(Ir8aForm, BankLineNamesTheEmployeesBankAndAFailingBankQueryStopsTheRun) {
    exec(QStringLiteral("UPDATE EMPLOYEE SET BANK_ID = '7339', BANK_BRANCH_CODE = '001' WHERE EMP_NO = 'E00001'"));
    {
        // The block ends this form's life before the table is renamed for the second run.
        TFormIR8A form(*conn, context, options);
        const report::RenderedReport pages = print(form);
        ASSERT_FALSE(pages.pages.empty());
        EXPECT_EQ(text(pages.pages[0], "pdbtxt1"), QStringLiteral("OCBC Bank"));
    }
    exec(QStringLiteral("ALTER TABLE PAY_BANK RENAME TO PAY_BANK_GONE"));
    TFormIR8A form(*conn, context, options);
    // The run is started directly, because its error result and the recorded output are what is
    // checked.
    report::OutputGuard output;
    const ReportStepResult result = form.ButtonPrintClick();
    // The table gets its name back before the checks, so a failed expectation cannot leave it
    // renamed.
    exec(QStringLiteral("ALTER TABLE PAY_BANK_GONE RENAME TO PAY_BANK"));
    EXPECT_TRUE(result.IsError());
    EXPECT_TRUE(result.Message.contains(QStringLiteral("PAY_BANK"), Qt::CaseInsensitive))
        << result.Message.toStdString();
    EXPECT_TRUE(output->requests.empty()) << "nothing is printed or previewed with an empty bank line";
}

// Item 6 has its line without tax concession, with the amount, and its line with tax concession.
TEST_F(Ir8aForm, ItemSixHasTheLinesWithoutAndWithTaxConcession) {
    TFormIR8A form(*conn, context, options);
    const report::RenderedReport pages = print(form);
    ASSERT_FALSE(pages.pages.empty());
    const report::RenderPage& page = pages.pages[0];
    const struct {
        const char* lead;
        const char* word;
        const char* concession;
    } lines[] = {{"lblOverseas", "lblWithout", "lblWithoutConcession"},
                 {"lblOverseasWith", "lblWith", "lblWithConcession"}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.word);
        const report::RenderItem* lead = page.find(QString::fromLatin1(l.lead));
        const report::RenderItem* word = page.find(QString::fromLatin1(l.word));
        const report::RenderItem* concession = page.find(QString::fromLatin1(l.concession));
        // All three elements are followed as pointers below, so the test ends here if one is
        // absent.
        ASSERT_TRUE(lead && word && concession);
        EXPECT_TRUE(lead->text.contains(QStringLiteral("Contributions made by employer to any Pension/Provident")));
        EXPECT_EQ(concession->text, QStringLiteral("tax concession:"));
        EXPECT_TRUE(word->font.underline());
        EXPECT_EQ(word->rect.top(), lead->rect.top());
        EXPECT_EQ(concession->rect.top(), lead->rect.top());
        // The comparison uses the ink, the extent of the drawn text, and not the box around it:
        // the words must not print over each other, even where the boxes overlap.
        EXPECT_GE(word->rect.left(), lead->ink.right());
        EXPECT_GE(concession->rect.left(), word->ink.right());
    }
    EXPECT_EQ(page.find(QStringLiteral("lblWithout"))->text, QStringLiteral("without"));
    EXPECT_EQ(page.find(QStringLiteral("lblWith"))->text, QStringLiteral("with"));
    // The amount without concession is on its line; the fund's name and full amount follow the other.
    const int withoutTop = page.find(QStringLiteral("lblWithout"))->rect.top();
    const int withTop = page.find(QStringLiteral("lblWith"))->rect.top();
    EXPECT_LT(withoutTop, withTop);
    // Equal tops place the amount on the line without concession; the two elements checked next
    // must lie below the line with concession.
    EXPECT_EQ(page.find(QStringLiteral("ppDBText31"))->rect.top(), withoutTop);
    EXPECT_GT(page.find(QStringLiteral("ppDBText13"))->rect.top(), withTop);
    EXPECT_GT(page.find(QStringLiteral("ppDBTextFUND"))->rect.top(), withTop);
    EXPECT_TRUE(pages.layoutFaults().isEmpty()) << pages.layoutFaults().join('\n').toStdString();
}

// Without a postal code the employer's address ends with its last line, not with "()".
TEST_F(Ir8aForm, EmployerAddressWithoutPostalCodeHasNoEmptyBrackets) {
    exec(QStringLiteral("UPDATE PAYPARA1 SET CADDR1 = '1 Road', CADDR2 = '#01-01', CADDR3 = 'Singapore', "
                        "CPOSTAL_CODE = NULL"));
    // The caption adds words in front of a postal code, so both settings are tried: neither may
    // leave anything behind the address when there is no code.
    for (const bool caption : {false, true}) {
        options.CheckBoxPostal.ticked = caption;
        TFormIR8A form(*conn, context, options);
        const report::RenderedReport pages = print(form);
        ASSERT_FALSE(pages.pages.empty());
        EXPECT_EQ(text(pages.pages[0], "ppLabel81"), QStringLiteral("1 Road #01-01 Singapore"));
    }
}
