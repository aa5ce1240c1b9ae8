// The pay-history dialog, its printed report and the company checking export over the demo company
// of each kind: a small employee of the test's own (T001, its pay rows as each case needs them), the
// demo's hide-wage user, and career rows for the company comparison.
#include "distribution/DM_Report.h"
#include "distribution/QRFormEmpYTD1.h"
#include "distribution/ui/QRprnForm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"
#include "platform/report/Report.h"
#include "platform/xls/XlsxReader.h"
#include "shell/HideWageClause.h"
#include "support/DemoCompany.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"
#include "support/StatementCounter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSet>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

namespace {

using testing_support::column;
using testing_support::exec;

// A desktop without a program for any document.
class NoDesktopUi : public testing_support::ScriptedUi {
public:
    // Answering false stands for a refused open. Message recording is inherited unchanged, so
    // messages() still shows what the user was told afterwards.
    bool openDocument(const QString&) override { return false; }
};

// Each test gets its own context, dialog options and feedback, and hands them to the modules and
// forms it makes. build() writes the lines to P_HIST1 under the context's user id, and a form
// prints them from there. A test can therefore alter P_HIST1 between the two steps, or print again
// without building.
class PayHistoryReport : public testing_support::RolledBackDemoTest<> {
protected:
    // The base class has to run first, because everything below uses its connection.
    void SetUp() override {
        RolledBackDemoTest::SetUp();
        // A failed ASSERT in the base SetUp ends only that function, so without this check the
        // inserts below would run on a setup that never finished.
        if (HasFatalFailure())
            return;
        context.IncomeYear = QStringLiteral("2022");
        context.UserId = QStringLiteral("PHREPORT");
        context.QueryName = QStringLiteral("ALL");
        context.CompanyName = QStringLiteral("Kovra Demo Pte Ltd");
        context.CoReg =
            column(*conn, QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
        exec(*conn,
             QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES ('T001', 'Test Employee')"));
        // The row carries the same user id as context.UserId. A test that switches the user, like
        // the hide-wage one, has to fill EMPSERV for the new id itself.
        exec(*conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('T001', 'PHREPORT')"));
        dialog.FromEmployee = QStringLiteral("T001");
        dialog.ToEmployee = QStringLiteral("T001");
    }
    // Adds one pay row of cycle E for T001, with the same amount as basic and net wage. It only
    // inserts, so a second call for a period adds a row and replaces nothing. The company matters
    // only to the multi-company and company checking tests.
    void pay(const char* period, const char* basic, const char* company = "KVA") {
        exec(*conn,
             QStringLiteral("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY, BASIC, NETT_WAGE) VALUES "
                            "('T001', :P, 'E', :CO, :B, :B)"),
             {{"P", period}, {"CO", company}, {"B", basic}});
    }

    ::testing::AssertionResult build() {
        // The dialog's PreviewClick leaves this same kind in the context. build() goes around the
        // dialog, so it has to set the kind itself.
        context.PayHistoryKind = QStringLiteral("Pay-History-ByEmp");
        TDM_Report module(*conn, context, dialog, feedback);
        RunResult result = module.DM_ReportCreate();
        // The second step runs only if the first succeeded, so the message reported below belongs
        // to the step that failed first.
        if (result.IsOk())
            result = module.ProcessHistoryFile();
        if (result.IsOk())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << result.Message.toStdString();
    }

    // Builds the lines of the dialog's range and prints them; the preview's pages.
    report::RenderedReport print(const char* from, const char* to, int format) {
        // The range and format stay in the dialog options after the call. Later prints in the same
        // test that pass `dialog` directly repeat this range.
        dialog.FromPeriod = QString::fromLatin1(from);
        dialog.ToPeriod = QString::fromLatin1(to);
        dialog.PrintFormat = format;
        // EXPECT and not ASSERT, here and below: ASSERT returns without a value and does not
        // compile in a function that returns a report.
        EXPECT_TRUE(build());
        TQRFormEmpYTD1 form(*conn, context, QString(), QStringLiteral("Letter"));
        report::OutputGuard output;
        const RunResult printed = form.PrintPayHistory(dialog);
        EXPECT_TRUE(printed.IsOk()) << printed.Message.toStdString();
        const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
        // Without a preview the caller gets an empty report instead of a null pointer being read,
        // and its own expectations then fail.
        if (!preview)
            return {};
        EXPECT_EQ(preview->caption, QStringLiteral("Pay History Report"));
        EXPECT_EQ(preview->zoom, 85);
        return preview->rendered;
    }

    // The year's lines of T001 built, with the flag sources the flag tests read: allowance AL1 (N/0)
    // and the rest-day parameters (R/5).
    void flagSources() {
        // One pay row gives build() something to turn into lines. Tests add their own lines with
        // addLine() afterwards, next to the built ones.
        pay("202201", "100");
        dialog.FromPeriod = QStringLiteral("202201");
        dialog.ToPeriod = QStringLiteral("202212");
        // ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
        // stop as well.
        ASSERT_TRUE(build());
        // AL1 goes so that the row inserted next is its only one. ZZ8 and ZZ9 go so that these
        // codes surely have no allowance and their flags must come from somewhere else.
        exec(*conn, QStringLiteral("DELETE FROM ALLOWNCE WHERE ALLOW_CODE IN ('AL1', 'ZZ8', 'ZZ9')"));
        exec(*conn, QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, \"DESC\", IS_TAX, IS_FUND) VALUES "
                                   "('AL1', '2022', 'Site allowance', '0', 'N')"));
        // R/5 differs from the allowance's N/0, so a printed pair tells which source it was taken
        // from.
        exec(*conn,
             QStringLiteral("UPDATE PAYPARA1 SET RESTDAY_FUND = 'R', RESTDAY_TAX = '5' WHERE YEAR = '2022'"));
    }
    // Writes a line straight into P_HIST1 without amounts, as the flags depend on the code and the
    // text alone. The id need not be unique: the test over the flag sources gives all five lines
    // the id 1.
    void addLine(const char* id, const char* code, const char* text) {
        exec(*conn,
             QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, ID, ALW_CODE, ALW_DESC) VALUES "
                            "('PHREPORT', 'T001', :I, :C, :D)"),
             {{"I", id}, {"C", code}, {"D", text}});
    }
    // The flags "CPF/tax" on each printed line of a description.
    static QStringList flagsOn(const report::RenderedReport& pages, const char* description) {
        QStringList flags;
        // The three lists are matched by position: the flags at index i belong to the description
        // at index i. This holds as long as each printed line yields one item of each name.
        const auto descriptions = pages.findAll(QStringLiteral("ppDBTextDesc"));
        const auto cpf = pages.findAll(QStringLiteral("ppLabel23"));
        const auto tax = pages.findAll(QStringLiteral("ppLabel24"));
        EXPECT_EQ(descriptions.size(), cpf.size());
        for (size_t i = 0; i < descriptions.size() && i < cpf.size() && i < tax.size(); ++i)
            if (descriptions[i]->text == QLatin1String(description))
                flags << cpf[i]->text + QLatin1Char('/') + tax[i]->text;
        return flags;
    }
    // The flags of a description as `form` prints the dialog's range.
    QStringList printedFlags(TQRFormEmpYTD1& form, const char* description) {
        // Prints what P_HIST1 holds now and does not call build(), so lines added by hand and
        // changed flag sources reach the paper as they stand.
        report::OutputGuard output;
        EXPECT_TRUE(form.PrintPayHistory(dialog).IsOk());
        const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
        EXPECT_NE(preview, nullptr);
        return preview ? flagsOn(preview->rendered, description) : QStringList();
    }

    static QStringList clipped(const report::RenderedReport& pages) { return pages.layoutFaults(); }
    // A hidden element yields the marker <hidden>, so it can be told from a visible one with empty
    // text. The landscape test relies on both: a hidden company label in a single company, an
    // empty one for a month without pay.
    static QStringList texts(const report::RenderedReport& pages, const QString& name) {
        QStringList out;
        for (const report::RenderItem* i : pages.findAll(name))
            out << (i->visible ? i->text : QStringLiteral("<hidden>"));
        return out;
    }
    static QStringList texts(const report::RenderedReport& pages, const char* name) {
        return texts(pages, QString::fromLatin1(name));
    }
    // The texts of an element on the lines of one description.
    static QStringList onLine(const report::RenderedReport& pages, const char* description,
                              const char* name) {
        // Descriptions and cells are paired page by page, so the position of a cell counts only
        // within its own page. A description printed on two pages gives two entries, in page
        // order.
        QStringList out;
        for (const report::RenderPage& page : pages.pages) {
            const auto descriptions = page.findAll(QStringLiteral("ppDBTextDesc"));
            const auto cells = page.findAll(QString::fromLatin1(name));
            for (size_t i = 0; i < descriptions.size() && i < cells.size(); ++i)
                if (descriptions[i]->text == QLatin1String(description))
                    out << cells[i]->text;
        }
        return out;
    }

    shell::WorkingContext context;
    PayHistoryOptions dialog;
    RecordingRunFeedback feedback;
};

} // namespace

// A portrait line has six month columns and then a total. Three ranges are printed: twelve months
// need two sets of columns, six fill one set exactly, and three leave columns free, so the total
// moves left into the first free one.
TEST_P(PayHistoryReport, PortraitColumnsFollowTheRangeAndTheTotalMovesIntoAShortRange) {
    // The four amounts sit at the edges of the two halves: April and September bound the first,
    // October and March the second. The fraction and the thousands also show the number format,
    // 12345.5 becoming 12,345.50.
    pay("202204", "12345.5");
    pay("202209", "200");
    pay("202210", "300");
    pay("202303", "400");
    const report::RenderedReport year = print("202204", "202303", 0);
    ASSERT_GT(year.pageCount(), 0);
    EXPECT_TRUE(clipped(year).isEmpty()) << clipped(year).join('|').toStdString();
    EXPECT_EQ(texts(year, "QRLabelTitle").value(0),
              QStringLiteral("PAY HISTORY BY EMPLOYEE FROM PERIOD 202204 To 202303"));
    EXPECT_EQ(texts(year, "ppLabel15").value(0), QStringLiteral("Kovra Demo Pte Ltd"));
    EXPECT_EQ(texts(year, "ppLabel18").value(0), QStringLiteral("Userid : PHREPORT"));
    QStringList firstHalf, secondHalf;
    for (int k = 1; k <= 6; ++k) {
        const QStringList captions = texts(year, QStringLiteral("ppLabelCol%1").arg(k));
        // Each caption element must occur exactly twice, once for each half of the year. For k = 1
        // these are Apr and Oct, for k = 6 Sep and Mar.
        ASSERT_EQ(captions.size(), 2);
        firstHalf << captions[0];
        secondHalf << captions[1];
    }
    EXPECT_EQ(firstHalf, (QStringList{"Apr", "May", "Jun", "Jul", "Aug", "Sep"}));
    EXPECT_EQ(secondHalf, (QStringList{"Oct", "Nov", "Dec", "Jan", "Feb", "Mar"}));
    // The two total captions exclude each other: the first half shows only the sub total, the
    // second only the year's total.
    EXPECT_EQ(texts(year, "PPLabelTotal1"), (QStringList{"SUB TOTAL", "<hidden>"}));
    EXPECT_EQ(texts(year, "ppLabel5"), (QStringList{"<hidden>", "YTD TOTAL"}));
    // The first column means a different month in each half, so the same element gives April's
    // 12345.5 and then October's 300.
    EXPECT_EQ(onLine(year, "Basic Salary", "ppDBTextYTD01"), (QStringList{"12,345.50", "300.00"}));
    EXPECT_EQ(onLine(year, "Basic Salary", "ppLabel1"), (QStringList{"O", "O"}));
    EXPECT_EQ(onLine(year, "Basic Salary", "ppLabel2"), (QStringList{"1", "1"}));
    EXPECT_EQ(texts(year, "lblNote2").value(0),
              QStringLiteral(" Gross Wage = (Basic - Total NPL$ - $Deduction - ABS - NPL) + Allowance"));

    const report::RenderedReport half = print("202201", "202206", 0);
    // Six months fit in one set of columns, so there is no sub total and its label carries the
    // year's caption instead.
    EXPECT_EQ(texts(half, "PPLabelTotal1"), QStringList{"YTD TOTAL"});
    EXPECT_EQ(texts(half, "ppLabelCol6"), QStringList{"Jun"});

    const report::RenderedReport quarter = print("202204", "202206", 0);
    EXPECT_EQ(texts(quarter, "ppLabelCol3"), QStringList{"Jun"});
    // April to June use columns 1 to 3. Column 4 is the first free one; its caption is hidden and
    // its left edge is where the total must go.
    EXPECT_EQ(texts(quarter, "ppLabelCol4"), QStringList{"<hidden>"});
    const report::RenderItem* column4 = quarter.findAll(QStringLiteral("ppLabelCol4")).at(0);
    const report::RenderItem* total = quarter.findAll(QStringLiteral("PPLabelTotal1")).at(0);
    EXPECT_EQ(total->text, QStringLiteral("YTD TOTAL"));
    EXPECT_EQ(total->rect.left(), column4->rect.left());
    const auto totals = quarter.findAll(QStringLiteral("ppDBText8"));
    ASSERT_FALSE(totals.empty());
    // The amounts have to move together with their caption, or the totals would stand under no
    // heading.
    EXPECT_EQ(totals[0]->rect.left(), column4->rect.left());
    // "Hide Employee Header": the portrait header keeps the dates and the fund class only.
    {
        // The lines of the April to June build are still in P_HIST1 and `dialog` still holds that
        // range, so only the header option differs from the print before.
        TQRFormEmpYTD1 hidden(*conn, context, QString(), QString());
        hidden.HideEmployeeHeader = true;
        report::OutputGuard output;
        ASSERT_TRUE(hidden.PrintPayHistory(dialog).IsOk());
        const report::RenderedReport& pages = output->last(report::RecordingOutput::Kind::Preview)->rendered;
        for (const char* name : {"ppDBText9", "ppDBText10", "ppDBText12", "lblEmployee"})
            EXPECT_EQ(texts(pages, name), QStringList{"<hidden>"}) << name;
        EXPECT_EQ(texts(pages, "lblHired"), QStringList{"Hired Date : "});
    }
    // A null amount prints 0.00.
    exec(*conn,
         QStringLiteral(
             "UPDATE P_HIST1 SET YTD01 = NULL WHERE USERID = 'PHREPORT' AND ALW_DESC = 'Basic Salary'"));
    // Printed without a new build(), so the form reads the NULL just stored.
    TQRFormEmpYTD1 form(*conn, context, QString(), QString());
    report::OutputGuard output;
    ASSERT_TRUE(form.PrintPayHistory(dialog).IsOk());
    ASSERT_NE(output->last(report::RecordingOutput::Kind::Preview), nullptr);
    EXPECT_EQ(onLine(output->last(report::RecordingOutput::Kind::Preview)->rendered, "Basic Salary",
                     "ppDBTextYTD01"),
              QStringList{"0.00"});
}

// Both ways out of an archive run are checked on one form. Leaving it gives Rejected and no
// message; a refused run still gives Accepted and closes, so the caller can tell the two apart.
TEST_P(PayHistoryReport, AnArchiveRunMakesOneAttemptAndHasNoExitButtonButEscCancelsIt) {
    testing_support::ScriptedUiGuard ui;
    TQRprnForm form(*conn, context, feedback, QString());
    ASSERT_TRUE(form.FormShow());
    form.SetArchiveMode(QStringLiteral("PAYHIST"), QStringLiteral("C:\\ARCHIVE"), QStringLiteral("%EMPNO%"));
    // isHidden() reads the widget's own flag and works before the form is shown, when isVisible()
    // would be false for every child.
    EXPECT_TRUE(form.Exit->isHidden());
    EXPECT_TRUE(form.Preview->isHidden());
    EXPECT_FALSE(form.btnGenerate->isHidden());
    // Esc or the window's close leaves it without a run: a cancelled archive.
    form.show();
    // QDialog calls reject() on Esc, so calling it here takes the same path as the key.
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.PdfsGenerated);
    EXPECT_TRUE(ui->messages().isEmpty());
    // The form has to be visible again, or the check below that the attempt closed it would hold
    // without any attempt.
    form.show();
    // B001 sorts after A999, so the range is refused and the one attempt ends in a message.
    form.wwDBLookupComboEmp1->setEditText(QStringLiteral("B001"));
    form.wwDBLookupComboEmp2->setEditText(QStringLiteral("A999"));
    form.btnGenerateClick();
    EXPECT_EQ(ui->messages(), QStringList{"Invalid Employee code Range !"});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_P(PayHistoryReport, CpfAndTaxFlagsTakeTheAllowanceThenTheFixedTextsThenTheParameters) {
    ASSERT_NO_FATAL_FAILURE(flagSources());
    // Only the lowest overtime type of the year gets A/7, so the line with the text Total OT must
    // take its flags from that row.
    exec(*conn,
         QStringLiteral("UPDATE PPARA_OT SET IS_FUND = 'A', IS_TAX = 7 WHERE YEAR = '2022' AND OTTYPE = "
                        "(SELECT MIN(OTTYPE) FROM PPARA_OT WHERE YEAR = '2022')"));
    // Every case expects a different pair, so a wrong source cannot pass for the right one. The
    // first has both an allowance code and a fixed text: AL1 with Total OT must print N/0 and not
    // A/7. ZZ9 matches no source and prints two empty flags.
    const struct {
        const char* code;
        const char* text;
        const char* cpf;
        const char* tax;
    } cases[] = {{"AL1", "Total OT", "N", "0"},
                 {"OT", "Total OT", "A", "7"},
                 {"RD", "Total RestDay", "R", "5"},
                 {"NPL", "Total No Pay Leave", "O", "1"},
                 {"ZZ9", "Something else", "", ""}};
    for (const auto& c : cases)
        addLine("1", c.code, c.text);
    TQRFormEmpYTD1 form(*conn, context, QString(), QString());
    for (const auto& c : cases) {
        const QStringList flags = printedFlags(form, c.text);
        // Contains and not equals, because two cases share the text Total OT: a print returns both
        // N/0 and A/7 for it.
        EXPECT_TRUE(
            flags.contains(QString::fromLatin1(c.cpf) + QLatin1Char('/') + QString::fromLatin1(c.tax)))
            << c.code << " " << flags.join(' ').toStdString();
    }
}

TEST_P(PayHistoryReport, FlagsAreReadOnceACodeAndTextForARunAndAgainForTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(flagSources());
    // The same code and text on several lines, and one code without allowance under two texts, whose
    // flags come from the texts.
    addLine("1", "AL1", "Site allowance");
    addLine("2", "AL1", "Site allowance");
    addLine("3", "AL1", "Site allowance");
    addLine("4", "ZZ8", "Total RestDay");
    addLine("5", "ZZ8", "Total No Pay Leave");
    // The expected number of reads is counted from the lines themselves, because build() has added
    // lines of its own. Of the five lines added here, the three of AL1 make one pair and the two
    // of ZZ8 make two.
    const int pairs = column(*conn, QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT ALW_CODE, ALW_DESC "
                                                   "FROM P_HIST1 WHERE USERID = 'PHREPORT')"))
                          .value(0)
                          .toInt();
    TQRFormEmpYTD1 form(*conn, context, QString(), QString());
    {
        // The counter lives only in this block, so the reads of the later prints do not count
        // towards the pairs.
        testing_support::StatementCounter reads(*conn, "FROM ALLOWNCE");
        EXPECT_EQ(printedFlags(form, "Site allowance"), QStringList({"N/0", "N/0", "N/0"}));
        EXPECT_EQ(reads.count(), pairs);
    }
    // ZZ8 prints R/5 here and O/1 below. Flags remembered by code alone would give both lines the
    // same pair, so the text belongs to the key.
    EXPECT_EQ(printedFlags(form, "Total RestDay"), QStringList{"R/5"});
    EXPECT_EQ(printedFlags(form, "Total No Pay Leave"), QStringList{"O/1"});
    // A later run of the same form sees the allowance as it stands then.
    exec(*conn, QStringLiteral("UPDATE ALLOWNCE SET IS_FUND = 'Y', IS_TAX = '1' WHERE ALLOW_CODE = 'AL1'"));
    // The form is the one that printed N/0 before, so it must not carry remembered flags from one
    // print to the next.
    EXPECT_EQ(printedFlags(form, "Site allowance"), QStringList({"Y/1", "Y/1", "Y/1"}));
}

TEST_P(PayHistoryReport, LandscapeCaptionsStartAtTheFromMonth) {
    // July 2021 and June 2022 are the two ends of a twelve-month range that crosses the year.
    pay("202107", "100");
    pay("202206", "200");
    const report::RenderedReport pages = print("202107", "202206", 1);
    QStringList captions;
    for (int slot = 1; slot <= 12; ++slot)
        captions << texts(pages, QStringLiteral("lblMonth%1").arg(slot)).value(0);
    EXPECT_EQ(captions, (QStringList{"July", "August", "Sept", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar",
                                     "April", "May", "June"}));
    // The columns count from the start of the range and not from January: 202107 lands in the
    // first, 202206 in the twelfth.
    EXPECT_EQ(onLine(pages, "Basic Salary", "ppDBTextYTD01"), QStringList{"100.00"});
    EXPECT_EQ(onLine(pages, "Basic Salary", "ppDBTextYTD12"), QStringList{"200.00"});
    EXPECT_TRUE(texts(pages, "ppLabelCompany01").value(0) == QStringLiteral("<hidden>"));

    context.MultiCompany = true;
    // The 202206 row of company KVA from above falls in this range too. January therefore shows
    // KVB, June KVA, and February, with no pay, a visible but empty label.
    pay("202201", "50", "KVB");
    const report::RenderedReport multi = print("202201", "202212", 1);
    EXPECT_EQ(texts(multi, "lblMonth1").value(0), QStringLiteral("Jan"));
    EXPECT_EQ(texts(multi, "ppLabelCompany01").value(0), QStringLiteral("KVB"));
    EXPECT_EQ(texts(multi, "ppLabelCompany06").value(0), QStringLiteral("KVA"));
    EXPECT_EQ(texts(multi, "ppLabelCompany02").value(0), QString());
}

// The build still writes lines for protected employees, and it is the print that has to leave them
// out. The test therefore compares the lines in P_HIST1 with the printed headers.
TEST_P(PayHistoryReport, TheHideWageUserPrintsNoProtectedEmployeeWhoseLinesExist) {
    context.UserId = QStringLiteral("HRUSER");
    context.HideWageRight = QStringLiteral("T");
    context.HideWageFilter = shell::HideWageClause(QStringLiteral("T"));
    exec(*conn, QStringLiteral("DELETE FROM EMPSERV WHERE USERID = 'HRUSER'"));
    // HRUSER gets every employee except T001, the protected ones included, so a missing header
    // cannot come from a missing EMPSERV row.
    exec(*conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) SELECT EMP_NO, 'HRUSER' FROM EMPLOYEE "
                               "WHERE EMP_NO <> 'T001'"));
    const QStringList protectedEmployees =
        column(*conn, QStringLiteral("SELECT EMP_NO FROM EMPLOYEE WHERE HIDE_WAGE = 'T' ORDER BY EMP_NO"));
    // Without a protected employee the loop below would run no check at all.
    ASSERT_FALSE(protectedEmployees.isEmpty());
    const QStringList all =
        column(*conn, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'HRUSER' ORDER BY EMP_NO"));
    ASSERT_FALSE(all.isEmpty());
    dialog.FromEmployee = all.first();
    dialog.ToEmployee = all.last();
    const report::RenderedReport pages = print("202201", "202212", 1);
    // Read after print(), which is what builds the lines of this user.
    const QStringList lined = column(
        *conn,
        QStringLiteral("SELECT DISTINCT EMPCODE FROM P_HIST1 WHERE USERID = 'HRUSER' ORDER BY EMPCODE"));
    EXPECT_TRUE(clipped(pages).isEmpty()) << clipped(pages).join('|').toStdString();
    const QStringList printed = texts(pages, "ppDBText9");
    ASSERT_FALSE(printed.isEmpty());
    int protectedWithLines = 0;
    for (const QString& emp : protectedEmployees) {
        if (lined.contains(emp))
            ++protectedWithLines;
        // The header starts with the employee number, two spaces and a bracket. Matching these too
        // keeps a number such as A1 from also matching the header of A10.
        for (const QString& header : printed)
            EXPECT_FALSE(header.startsWith(emp + QStringLiteral("  ("))) << emp.toStdString();
    }
    // At least one protected employee must have had lines; otherwise their absence on paper would
    // prove nothing.
    EXPECT_GT(protectedWithLines, 0);
}

TEST_P(PayHistoryReport, ADatabaseErrorOfThePrintIsShownAndNothingIsPreviewed) {
    pay("202201", "100");
    testing_support::ScriptedUiGuard ui;
    report::OutputGuard output;
    TQRprnForm form(*conn, context, feedback, QString());
    ASSERT_TRUE(form.FormShow());
    form.wwDBLookupComboEmp1->setEditText(QStringLiteral("T001"));
    form.wwDBLookupComboEmp2->setEditText(QStringLiteral("T001"));
    // Renamed only after FormShow(), so the dialog opens normally and the error comes up during
    // PreviewClick().
    exec(*conn, QStringLiteral("ALTER TABLE EMPLOYEE RENAME COLUMN FUND_LEVY TO FUND_LEVY_AWAY"));
    form.PreviewClick();
    EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 0);
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages()[0].contains(QStringLiteral("FUND_LEVY"))) << ui->messages()[0].toStdString();
    // The button must be usable after the error, so the user can try again in the same dialog.
    EXPECT_TRUE(form.Preview->isEnabled());
}

TEST_P(PayHistoryReport, TheDialogsDefaultsAndItsChecksInOrder) {
    pay("202201", "100");
    testing_support::ScriptedUiGuard ui;
    QStringList titles;
    // The checks run inside the callback, while RunPayHistoryReportByEmployee has its dialog open.
    // The cast holds because that call opens no other kind of dialog, which the single title below
    // confirms.
    ui->onDialog([&](QDialog& d) {
        auto& form = static_cast<TQRprnForm&>(d);
        titles << form.windowTitle();
        EXPECT_EQ(form.wwDBLookupComboPrd1->currentText(), QStringLiteral("202201"));
        EXPECT_EQ(form.wwDBLookupComboPrd2->currentText(), QStringLiteral("202212"));
        // Two years of twelve months are offered: the income year first, then the year before,
        // from index 12.
        EXPECT_EQ(form.wwDBLookupComboPrd1->count(), 24);
        EXPECT_EQ(form.wwDBLookupComboPrd1->itemText(12), QStringLiteral("202101"));
        EXPECT_TRUE(form.CycleItems[4]->isChecked());
        EXPECT_FALSE(form.RadioGroupCycle->isEnabled());
        EXPECT_TRUE(form.CheckBoxSort->isChecked());
        // These two options are on although the user cannot see them, so both the state and the
        // hiding are checked.
        EXPECT_TRUE(form.chkSection->isChecked() && form.chkSection->isHidden());
        EXPECT_TRUE(form.CheckBoxZero->isChecked() && form.CheckBoxZero->isHidden());
        EXPECT_EQ(form.wwDBComboBox1->currentIndex(), 1);
        EXPECT_TRUE(form.btnGenerate->isHidden());
        EXPECT_EQ(form.Preview->text(), QStringLiteral("P&rocess"));
        EXPECT_FALSE(form.wwDBLookupComboEmp1->currentText().isEmpty());
        // The global points at the open dialog and must be null again once the call returns, or it
        // would refer to a destroyed form.
        EXPECT_EQ(QRprnForm, &form);
        return 0;
    });
    RunPayHistoryReportByEmployee(*conn, context, QString());
    EXPECT_EQ(titles, QStringList{"Reports  Parameter"});
    EXPECT_EQ(QRprnForm, nullptr);

    const struct {
        const char* from;
        const char* to;
        const char* first;
        const char* last;
        const char* message; // nullptr: the report runs
    } cases[] = {
        {"202201", "202212", "T001", "T001", nullptr},
        {"202201", "202301", "T001", "T001", "Sorry,Period Selected cannot greater than 12 month !"},
        {"202212", "202201", "T001", "T001", "Invalid Period Range ! "},
        {"202107", "202206", "T001", "T001", nullptr},
        {"202201", "202212", "B001", "A999", "Invalid Employee code Range !"},
        {"202201", "202212", "A2", "A10", "Invalid Employee code Range !"},
        {"2022AB", "202212", "T001", "T001", "Invalid Period Range ! "},
        {"202201", "202213", "T001", "T001", "Invalid Period Range ! "},
    };
    // 202201 to 202301 is thirteen months and is refused, while 202107 to 202206 is exactly twelve
    // and runs across the year. A2 to A10 is refused because codes compare as text, where 2 sorts
    // after 1. Month 13 and letters in a period count as a bad range.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to + " " + c.first + "-" + c.last);
        TQRprnForm form(*conn, context, feedback, QString());
        ASSERT_TRUE(form.FormShow());
        form.wwDBLookupComboPrd1->setEditText(QString::fromLatin1(c.from));
        form.wwDBLookupComboPrd2->setEditText(QString::fromLatin1(c.to));
        form.wwDBLookupComboEmp1->setEditText(QString::fromLatin1(c.first));
        form.wwDBLookupComboEmp2->setEditText(QString::fromLatin1(c.last));
        ui->clear();
        // Lines of an earlier case would still be there, so they are removed first. An empty
        // P_HIST1 afterwards then proves that the refused run wrote nothing.
        exec(*conn, QStringLiteral("DELETE FROM P_HIST1 WHERE USERID = 'PHREPORT'"));
        report::OutputGuard output;
        form.PreviewClick();
        // Checked before the branch, so the kind must be set for a refused run as well.
        EXPECT_EQ(context.PayHistoryKind, QStringLiteral("Pay-History-ByEmp"));
        if (c.message) {
            EXPECT_EQ(ui->messages(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 0);
            EXPECT_TRUE(column(*conn, QStringLiteral("SELECT EMPCODE FROM P_HIST1 WHERE USERID = 'PHREPORT'"))
                            .isEmpty());
        } else {
            EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
            EXPECT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
        }
        EXPECT_TRUE(form.Preview->isEnabled());
    }

    TQRprnForm cycles(*conn, context, feedback, QString());
    ASSERT_TRUE(cycles.FormShow());
    // The handler is called directly because the cycle group is disabled in this dialog. Going
    // from choice 0 to 2 must also clear the tick, so that no disabled option stays selected.
    cycles.RadioGroupCycleClick(0);
    EXPECT_TRUE(cycles.SpecBox->isEnabled() && cycles.BonusBox->isEnabled());
    cycles.SpecBox->setChecked(true);
    cycles.RadioGroupCycleClick(2);
    EXPECT_FALSE(cycles.SpecBox->isEnabled() || cycles.SpecBox->isChecked());
}

TEST_P(PayHistoryReport, CompanyCheckingComparesEachPayRecordWithTheCareerRowInForce) {
    exec(
        *conn,
        QStringLiteral(
            "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES ('T002', 'No Career'), ('T003', 'Late Career')"));
    // Clears the career rows of the three test employees, so that those inserted next are the only
    // ones the comparison can find.
    exec(*conn, QStringLiteral("DELETE FROM EMP_PROS WHERE EMP_CODE IN ('T001', 'T002', 'T003')"));
    exec(*conn,
         QStringLiteral("INSERT INTO EMP_PROS (EMP_CODE, PAY_EFFECTIVE_DATE, ID, CODE, COMPANY) VALUES "
                        "('T001', '2020-01-01', 1, 'NEW', 'A'), ('T001', '2022-03-15', 2, 'TRF', 'B'), "
                        "('T003', '2022-06-01', 1, 'NEW', 'C')"));
    // Both months are paid in company A, but T001 moves to B on 15 March. February matches, while
    // March already counts as B although the change falls in mid-month.
    pay("202202", "100", "A");
    pay("202203", "100", "A");
    exec(*conn,
         QStringLiteral(
             "INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY) VALUES ('T002', '202201', 'E', 'A'), "
             "('T003', '202201', 'E', 'C'), ('T003', '202112', 'E', 'C')"));
    testing_support::ScriptedUiGuard ui;
    ASSERT_TRUE(QDir().mkpath(paths::mapWindowsPath(QStringLiteral("C:\\TEMP"))));
    const QString file = paths::mapWindowsPath(QStringLiteral("C:\\TEMP\\CHECKING_RPT.xlsx"));
    // An old workbook is removed first, so the one read below must come from this run.
    QFile::remove(file);
    RunCompanyCheckingReport(*conn, context);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    EXPECT_EQ(ui->openedDocuments, QStringList{file});

    xls::CellMap cells;
    QString reason;
    ASSERT_TRUE(xls::readXlsx(file, {}, &cells, &reason)) << reason.toStdString();
    QStringList header;
    for (int c = 1; c <= 6; ++c)
        header << cells.value(xls::cellKey(1, c)).text;
    EXPECT_EQ(header, (QStringList{"EMPCODE", "PERIOD", "CYCLE", "COMPANY", "COMPANY_FROM_CAREER", "MATCH"}));
    QStringList ours;
    // Row 1 holds the headings, and the first row with an empty first column ends the list. Rows
    // of the demo's own employees are skipped.
    for (int row = 2; cells.contains(xls::cellKey(row, 1)); ++row) {
        const QString emp = cells.value(xls::cellKey(row, 1)).text;
        if (!emp.startsWith(QLatin1String("T00")))
            continue;
        QStringList line;
        for (int c = 1; c <= 6; ++c)
            line << cells.value(xls::cellKey(row, c)).text;
        ours << line.join(QLatin1Char('|'));
    }
    // T002 has no career, so both the career company and the match stay empty. The only career row
    // of T003 starts in June, yet its January pay is compared with it and matches. Its 202112 row
    // is missing because it lies outside the income year.
    EXPECT_EQ(ours, (QStringList{"T001|202202|E|A|A|TRUE", "T001|202203|E|A|B|FALSE", "T002|202201|E|A||",
                                 "T003|202201|E|C|C|TRUE"}));

    // A fresh installation has no C:\TEMP yet: the proposed folder is made and the workbook written.
    ui->openedDocuments.clear();
    ui->clear();
    const QString temp = paths::mapWindowsPath(QStringLiteral("C:\\TEMP"));
    ASSERT_TRUE(QDir(temp).removeRecursively());
    RunCompanyCheckingReport(*conn, context);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
    EXPECT_EQ(ui->openedDocuments, QStringList{file});
    EXPECT_TRUE(QFileInfo(file).isFile());

    // No desktop program opens workbooks: the user is told where the file is.
    {
        auto owned = std::make_unique<NoDesktopUi>();
        NoDesktopUi& noDesktop = *owned;
        // install() takes over the new service and hands back the one before, which has to be kept
        // so it can be put back.
        std::unique_ptr<ui::Service> previous = ui::install(std::move(owned));
        RunCompanyCheckingReport(*conn, context);
        // Copied before the service is replaced: the next line discards the returned NoDesktopUi
        // and so destroys it, leaving `noDesktop` without an object. Restoring comes before the
        // ASSERT, so a failure cannot leave the wrong service installed.
        const QStringList said = noDesktop.messages();
        ui::install(std::move(previous));
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].contains(QDir::toNativeSeparators(file))) << said[0].toStdString();
    }

    // A file where the folder should be: the error is shown and nothing is opened.
    ui->openedDocuments.clear();
    ui->clear();
    ASSERT_TRUE(QDir(temp).removeRecursively());
    {
        // A plain file with the folder's name makes creating the folder fail. The inner block
        // closes it before the export runs.
        QFile blocker(temp);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    RunCompanyCheckingReport(*conn, context);
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages()[0].contains(QDir::toNativeSeparators(temp))) << ui->messages()[0].toStdString();
    EXPECT_TRUE(ui->openedDocuments.isEmpty());
    // The blocking file has to go, because the next test creates a folder at this same path.
    QFile::remove(temp);
}

TEST_P(PayHistoryReport, CompanyCheckingKeepsToTheUsersAccessQuery) {
    exec(*conn, QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES ('T002', 'Other Dept'), "
                               "('T003', 'Other Company')"));
    exec(*conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('T002', 'PHREPORT'), ('T003', 'PHREPORT')"));
    exec(*conn, QStringLiteral("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY) VALUES ('T001', '202201', 'E', 'A'), "
                               "('T002', '202201', 'E', 'A'), ('T003', '202201', 'E', 'B')"));
    const QString file = paths::mapWindowsPath(QStringLiteral("C:\\TEMP\\ACCESS_RPT.xlsx"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    // Each call makes a new form from the current context, so the access filter set further down
    // takes effect in the second call. The result is a set, so the order of the rows and several
    // rows for one employee do not matter.
    const auto listed = [&] {
        TQRFormEmpYTD1 form(*conn, context, QString(), QString());
        const RunResult written = form.ExportCompanyCheckingReport(file);
        EXPECT_TRUE(written.IsOk()) << written.Message.toStdString();
        xls::CellMap cells;
        QString reason;
        EXPECT_TRUE(xls::readXlsx(file, {}, &cells, &reason)) << reason.toStdString();
        QSet<QString> employees;
        for (int row = 2; cells.contains(xls::cellKey(row, 1)); ++row)
            employees << cells.value(xls::cellKey(row, 1)).text;
        return employees;
    };
    // Paid employees of the demo who were given no EMPSERV row for this user here, used to show
    // how far the unfiltered list reaches.
    const QStringList demoEmployees = column(*conn, QStringLiteral("SELECT DISTINCT EMPCODE FROM P_HTRX WHERE "
                                                                   "PERIOD LIKE '2022%' AND EMPCODE NOT LIKE 'T00%'"));
    ASSERT_FALSE(demoEmployees.isEmpty());

    // Without an access query every employee of every company is listed, work rows or not.
    const QSet<QString> all = listed();
    for (const char* emp : {"T001", "T002", "T003"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(emp))) << emp;
    EXPECT_TRUE(all.contains(demoEmployees.first()));

    // The text starts with AND because it is a continuation of a condition, and it names the
    // EMPLOYEE table, which the query therefore has to include.
    context.AccessFilter = QStringLiteral("AND EMPLOYEE.EMP_NAME <> 'Other Dept'");
    // The filter itself removes only T002. The demo employees drop out as well, so with an access
    // query the list also keeps to the user's EMPSERV rows. T003 stays although its pay is in
    // company B.
    EXPECT_EQ(listed(), (QSet<QString>{"T001", "T003"}));
}

// Runs every test above once for each kind of demo company. Without this line the parameterised
// tests would have no parameters to run with.
INSTANTIATE_TEST_SUITE_P(BothKinds, PayHistoryReport, KOVRA_BOTH_DEMO_KINDS);
