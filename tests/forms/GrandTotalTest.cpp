// The company grand total over a small fixture: two employees of their own user with current-year and
// supplementary IR8AR rows, and Appendix 8A rows with a mandatory overseas fund, a second address and
// amendments, each test inside a transaction that is rolled back.
#include "FormFixture.h"
#include "forms/FormTotal.h"
#include "platform/report/Report.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Adds up a small set of known amounts through TFormTotal and compares the resulting page with
// sums that can be done by hand. SetUp fixes the locale, clears the two employees' earlier rows
// and writes new ones through ir8ar() and irdx8a(); the options must be final before a test
// constructs the form with them. Most page checks go through render(), which insists on a single
// preview, while the tests of printing, errors and PDF output call the form themselves. Changing
// an amount in SetUp changes the expected texts of several tests.
class GrandTotal : public generation_test::GenerationDemo {
protected:
    void SetUp() override {
        GenerationDemo::SetUp();
        if (HasFatalFailure())
            return;
        previousLocale = QLocale();
        // The default locale belongs to the whole process. Fixing it keeps locale-dependent dates
        // and amounts from following the machine's settings, and TearDown has to put the old one
        // back for the tests that run later.
        QLocale::setDefault(QLocale(QStringLiteral("en_SG")));
        context.UserId = QStringLiteral("GT");
        for (const char* emp : {"E00001", "E00002"}) {
            exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES (:E, 'GT')"), {{"E", emp}});
            exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :E"), {{"E", emp}});
        }
        exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'GT'"));
        // Type C rows feed the current-year cells and the type L row the supplementary ones: gross
        // salary is 1000.10 + 2000.20 = 3000.30, while the bonuses of 200 and 50.25 stay in
        // separate cells.
        ir8ar("E00001", "C", {{"GROSSWAGE", 1000.10}, {"BONUS", 200}, {"ENTERAMT", 100.50}, {"TOTAL", 100}});
        ir8ar("E00001", "L", {{"BONUS", 50.25}, {"CPFEE", 10}});
        ir8ar("E00002", "C", {{"GROSSWAGE", 2000.20}, {"TRANSAMT", 200.75}, {"TOTAL", 200}});
        // First address, mandatory fund: its employer amount adds nothing.
        irdx8a("E00001", "O", 1, 1, "T", 500, 30.30, 0);
        // Second address: nothing of it counts.
        irdx8a("E00001", "O", 1, 2, "F", 70, 9, 80);
        // One employee has two amendments with different amounts, 5 and 7, so the overseas total
        // reveals which revision was read.
        irdx8a("E00002", "A", 1, 1, "F", 0, 5, 0);
        irdx8a("E00002", "A", 2, 1, "F", 0, 7, 0);
        // The column name begins with a digit, so SQL accepts it only as a quoted identifier.
        exec(
            QStringLiteral("UPDATE IR8APARA SET \"1997_BONUS_DECLARED\" = '2022-03-15' WHERE YEAR = '2022'"));

        options.EmpNo1 = QStringLiteral("E00001");
        options.EmpNo2 = QStringLiteral("E00002");
        options.BatchLetter = QStringLiteral("O");
        options.BatchRevision = 1;
        options.ActionCode = QStringLiteral("V");
        options.PaperName = QStringLiteral("Letter");
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp failed. The locale is still right then,
        // because the member was constructed from the default in force before SetUp changed
        // anything.
        QLocale::setDefault(previousLocale);
        GenerationDemo::TearDown();
    }

    // Inserts one IR8AR row for user GT with just the amounts given; the other columns are left to
    // the table's defaults. Each column name serves twice, as the column and as its placeholder,
    // so BONUS is bound to :BONUS. Names go into the SQL text itself and must be real column
    // names, not values.
    void ir8ar(const char* emp, const char* type,
               std::initializer_list<std::pair<const char*, double>> amounts) {
        QString columns = QStringLiteral("USERID, EMPCODE, TYPE");
        QString values = QStringLiteral("'GT', :E, :T");
        QVariantMap binds{{"E", emp}, {"T", type}};
        for (const auto& [column, amount] : amounts) {
            columns += QStringLiteral(", ") + QLatin1String(column);
            values += QStringLiteral(", :") + QLatin1String(column);
            binds.insert(QLatin1String(column), amount);
        }
        exec(QStringLiteral("INSERT INTO IR8AR (%1) VALUES (%2)").arg(columns, values), binds);
    }
    // Inserts one IRDX8A row for 2022. The record identifier follows from the address count, P for
    // a second address and O otherwise, so amendments with document A also carry O when they hold
    // a first address.
    void irdx8a(const char* emp, const char* document, int revision, int recCount, const char* mandatory,
                double fund, double overseasEe, double accrued2) {
        exec(QStringLiteral(
                 "INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, IS_MANDATORY, "
                 "FUND_PAID_EMPLOYER, OVERSEA_CONT_EE, ACCRUED_2) VALUES (:E, '2022', :R, :D, :V, :C, :M, "
                 ":F, :O, :A)"),
             {{"E", emp},
              {"R", recCount == 2 ? "P" : "O"},
              {"D", document},
              {"V", revision},
              {"C", recCount},
              {"M", mandatory},
              {"F", fund},
              {"O", overseasEe},
              {"A", accrued2}});
    }
    // Runs the form for a preview and returns its pages by value, as the recording ends with this
    // function. It expects no print request, so it suits only action V.
    report::RenderedReport render(TFormTotal& form) {
        report::OutputGuard output;
        const ReportStepResult result = form.PrintGrandTotal();
        EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
        EXPECT_EQ(output->count(report::RecordingOutput::Kind::Print), 0);
        EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
        const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
        // EXPECT lets the function continue after a failure, so the pointer needs its own check
        // before it is used.
        if (!preview)
            return {};
        EXPECT_EQ(preview->caption, QStringLiteral("Grand Total Report"));
        return preview->rendered;
    }
    // Gives the first text of the element, or an empty string if the page has none. An absent
    // element therefore looks like a blank one, and the tests for absence ask textsOf() instead.
    static QString text(const report::RenderedReport& r, const char* element) {
        return r.textsOf(QString::fromLatin1(element)).value(0);
    }

    QLocale previousLocale;
    FormRunOptions options;
};

} // namespace

TEST_F(GrandTotal, PageHoldsTheSumsOfTheUsersRowsWithTheirCaptionsAndFormats) {
    TFormTotal form(*conn, context, options);
    const report::RenderedReport page = render(form);
    ASSERT_EQ(page.pageCount(), 1);
    EXPECT_EQ(text(page, "lblTitle"), QStringLiteral("GRAND TOTAL FOR Demo Company Pte Ltd"));
    EXPECT_EQ(text(page, "lblGross"), QStringLiteral("Gross Salary, Fees, Leave pay etc."));
    EXPECT_EQ(text(page, "ppLabel3"),
              QStringLiteral("Bonus (non-contractual bonus paid in 2022 and/or contractual bonus)"));
    // The round-down value is what the cents take away: the items are 100.50 + 200.75 = 301.25 and
    // the stored totals 100 + 200 = 300, which leaves 1.25, printed as a deduction. The second
    // address's 80 must not show up, so txtACCRUED_2 stays at 0.00.
    const struct {
        const char* element;
        const char* value;
    } cells[] = {
        {"txtGROSSWAGE", "3,000.30"}, {"txtBONUS", "200.00"},          {"ppDBText3", "50.25"},
        {"ppDBText23", "15/03/2022"}, {"ppDBText25", "10.00"},         {"txtENTERAMT", "100.50"},
        {"txtTRANSAMT", "200.75"},    {"txtTOTAL", "300.00"},          {"txtDIRECTORFEE", ""},
        {"ppDBText12", "0.00"},       {"txtOVERSEA_CONT_EE", "30.30"}, {"txtACCRUED_2", "0.00"},
        {"ppDBText17", ".00"},        {"ppDBText21", "0.00"},          {"Lbl_RounDown", "-$1.25"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(text(page, c.element), QString::fromLatin1(c.value)) << c.element;
    // The form keeps the supplementary sums as Currency members after the run, so they can be
    // compared exactly and apart from their printed format.
    EXPECT_EQ(form.SupplementBonus, Currency::parse(u"50.25").value());
    EXPECT_EQ(form.SupplementCpfEe, Currency::fromWhole(10));
    EXPECT_TRUE(page.pages[0].texts().contains(QStringLiteral("ACTUAL EMPLOYEE CPF")));
    EXPECT_TRUE(page.pages[0].texts().contains(
        QStringLiteral("Round down value per employee for Grand total  (Items d1 to d9)")));
}

TEST_F(GrandTotal, RoundDownLineVanishesWhenRoundingDownIsOff) {
    // SetUp leaves this switch at its default, with which the line is printed. Turning it off
    // removes the caption and the value but leaves the total at 300.00, since that is summed from
    // the stored totals.
    options.RoundDown = false;
    TFormTotal form(*conn, context, options);
    const report::RenderedReport page = render(form);
    EXPECT_TRUE(page.textsOf(QStringLiteral("Lbl_RounDown")).isEmpty());
    EXPECT_TRUE(page.textsOf(QStringLiteral("lblRoundDown")).isEmpty());
    EXPECT_EQ(text(page, "txtTOTAL"), QStringLiteral("300.00"));
}

TEST_F(GrandTotal, AppendixRowsFollowTheBatch) {
    // O, A1 and A2 each pick a single row, while Z takes the original and both amendments: 30.30 +
    // 5 + 7 = 42.30. The second address's 9 is left out, or Z would give 51.30.
    const struct {
        const char* letter;
        int revision;
        const char* overseas;
    } cases[] = {{"O", 1, "30.30"}, {"A", 1, "5.00"}, {"A", 2, "7.00"}, {"Z", 1, "42.30"}};
    for (const auto& c : cases) {
        options.BatchLetter = QString::fromLatin1(c.letter);
        options.BatchRevision = c.revision;
        // A new form is built for each case, after the options have been changed, so no sums carry
        // over from the case before.
        TFormTotal form(*conn, context, options);
        const report::RenderedReport page = render(form);
        EXPECT_EQ(text(page, "txtOVERSEA_CONT_EE"), QString::fromLatin1(c.overseas))
            << c.letter << c.revision;
    }
}

TEST_F(GrandTotal, PrintGoesToThePrinterFirstThenThePreview) {
    options.ActionCode = QStringLiteral("P");
    options.PrinterName = QStringLiteral("Office Laser");
    // The guard is held here rather than through render(), which would fail on the print request
    // this test wants.
    report::OutputGuard output;
    TFormTotal form(*conn, context, options);
    const ReportStepResult result = form.PrintGrandTotal();
    ASSERT_TRUE(result.IsOk());
    ASSERT_EQ(output->requests.size(), 2u);
    EXPECT_EQ(output->requests[0].kind, report::RecordingOutput::Kind::Print);
    EXPECT_EQ(output->requests[1].kind, report::RecordingOutput::Kind::Preview);
    EXPECT_EQ(form.ppReport1.printerName(), QStringLiteral("Office Laser"));
}

TEST_F(GrandTotal, UserWithoutRecordsGetsAnEmptyPage) {
    // Only the IR8AR rows go; the Appendix 8A rows stay. The page is still produced but without
    // its title, so the appendix rows alone do not fill it.
    exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'GT'"));
    TFormTotal form(*conn, context, options);
    const report::RenderedReport page = render(form);
    ASSERT_EQ(page.pageCount(), 1);
    EXPECT_TRUE(page.textsOf(QStringLiteral("lblTitle")).isEmpty());
}

TEST_F(GrandTotal, DatabaseErrorEndsTheRunWithTheDriversMessage) {
    // Renaming the table makes a query of the run fail inside the database. The error must come
    // back as a result that names the table, and nothing may have been printed or previewed by
    // then.
    exec(QStringLiteral("ALTER TABLE IRDX8A RENAME TO IRDX8A_GONE"));
    report::OutputGuard output;
    TFormTotal form(*conn, context, options);
    const ReportStepResult result = form.PrintGrandTotal();
    EXPECT_TRUE(result.IsError());
    EXPECT_TRUE(result.Message.contains(QStringLiteral("IRDX8A"), Qt::CaseInsensitive))
        << result.Message.toStdString();
    EXPECT_TRUE(output->requests.empty());
}

TEST_F(GrandTotal, PdfHasOneLetterPageWithTheTexts) {
    if (!form_test::pdfToolsInstalled())
        GTEST_SKIP() << "qpdf or pdftotext is not installed";
    TFormTotal form(*conn, context, options);
    // The totals are loaded without printing, because writePdf() takes the report as it stands and
    // would otherwise have no sums to write.
    ASSERT_TRUE(form.LoadTotals().IsOk());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("total.pdf"));
    const report::WriteResult written = report::writePdf(form.ppReport1, path);
    ASSERT_TRUE(written.ok) << written.error.toStdString();

    const QString text = form_test::pdfText(path, 1);
    const QString pageSize = form_test::run(QStringLiteral("pdfinfo"), {path});
    // PDF sizes are in points, 72 to the inch, so the Letter paper chosen in SetUp is 8.5 x 72 =
    // 612 by 11 x 72 = 792.
    EXPECT_TRUE(pageSize.contains(QStringLiteral("612 x 792"))) << pageSize.toStdString();
    for (const char* expected : {"GRAND TOTAL FOR Demo Company Pte Ltd", "Gross Salary, Fees, Leave pay etc.",
                                 "3,000.30", "-$1.25", "ACTUAL EMPLOYEE CPF"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
}
