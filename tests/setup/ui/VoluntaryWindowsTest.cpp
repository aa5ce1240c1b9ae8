// The voluntary CPF report and the windows of the fund class and voluntary CPF set-up, over the demo
// company.
#include "engine/DataModuleEmp.h"
#include "payroll/DemoStaff.h"
#include "platform/report/Report.h"
#include "setup/PeriodInitialize.h"
#include "setup/VoluntaryCpfReport.h"
#include "setup/ui/FormLEvySetup.h"
#include "setup/ui/FormVol.h"
#include "setup/ui/FormVolRpt.h"
#include "support/RecordingRunFeedback.h"
#include "../SetupFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace setup;
using payroll::CastRole;
using payroll::DemoStaff;

namespace {

// Loads the voluntary CPF report over a recalculated demo company and reads the rendered pages
// back by item name. The one report object is reused within a test, so RowCount() tells of the
// latest Load, not of the pages a test may still hold from an earlier render.
class VoluntaryReportTest : public setup_fixture::FullDemoTest {
protected:
    // Has to run before a report is loaded, because the tests expect figures of the recalculated
    // year. A failed ASSERT_TRUE leaves just this helper; the calling test goes on and fails again
    // at its own checks.
    void recalculate()
    {
        RecordingRunFeedback feedback;
        const PeriodInitializeResult run = RunPeriodInitialize(*conn, ctx, {}, feedback);
        ASSERT_TRUE(run.IsOk()) << run.Message.toStdString();
    }
    // A refused Load is recorded as a failure but does not stop the rendering, so this helper
    // suits requests that must succeed. The print time is fixed before rendering, which keeps the
    // pages independent of the clock.
    report::RenderedReport render(const VoluntaryReportRequest& request)
    {
        QString error;
        EXPECT_TRUE(report.Load(*conn, ctx, request, &error)) << error.toStdString();
        report.ppReport.setPrintDateTime(QDateTime(QDate(2023, 1, 5), QTime(9, 30)));
        return report.ppReport.render();
    }
    // Covers the range E00001 to E00042 and leaves selection and contributorsOnly at their
    // defaults. With those defaults the report is the year's and lists contributors alone; the
    // tests change one field at a time from here.
    VoluntaryReportRequest yearRequest()
    {
        VoluntaryReportRequest r;
        r.firstEmployee = QStringLiteral("E00001");
        r.lastEmployee = QStringLiteral("E00042");
        r.companyName = QStringLiteral("Kovra Demo Pte Ltd");
        r.queryLine = QStringLiteral("Query : ");
        return r;
    }
    VoluntaryCpfReport report;
};

} // namespace

// Two employees contribute, each with twelve months, which gives the 24 rows. Their figures
// differ, so a sum booked to the wrong employee or column shows in the footers.
TEST_F(VoluntaryReportTest, TheYearsReportListsTheVoluntaryEmployeesWithRatesAndSums)
{
    recalculate();
    const QString voluntary = DemoStaff::castMember(CastRole::VoluntaryCpf);
    const QString resident = DemoStaff::castMember(CastRole::PrFullEmployerShare);
    const report::RenderedReport pages = render(yearRequest());
    EXPECT_EQ(pages.textsOf("lblTitle").value(0), "YTD CPF VOLUNTARY REPORT AS AT PERIOD 12");
    EXPECT_EQ(pages.textsOf("lblCompany").value(0), "Kovra Demo Pte Ltd");
    // Sorted because DemoStaff chooses the numbers; this test checks who is listed, not the order
    // of the groups.
    QStringList groups = pages.textsOf("txtEmpNo");
    groups.sort();
    EXPECT_EQ(groups, (QStringList{voluntary, resident}));
    EXPECT_EQ(report.RowCount(), 24);
    // The voluntary employee's months carry the EMPVOL rates; the resident has none.
    const QStringList ee = pages.textsOf("txtEE_VOL");
    // The exact count finds the twelve voluntary months. The filter below counts texts with a
    // percent sign of whatever rate, so twelve there as well means that the other twelve months
    // print none.
    EXPECT_EQ(ee.count("2.00%"), 12);
    EXPECT_EQ(ee.filter("%").size(), 12) << "no rate on the resident's months";
    EXPECT_EQ(pages.textsOf("txtER_VOL").count("3.00%"), 12);
    // Footers: 12 x 100.00 employee, 12 x 150.00 employer; 12 x 624.00 for the resident's employer.
    QStringList employee = pages.textsOf("sumCPFEMPEE");
    QStringList employer = pages.textsOf("sumCPFEMPER");
    QStringList total = pages.textsOf("sumTOTAL");
    // The three lists are sorted apart from each other as text, so equal positions need not belong
    // to the same employee. The totals tie them together: 1200.00 + 1800.00 = 3000.00 and 0.00 +
    // 7488.00 = 7488.00.
    employee.sort();
    employer.sort();
    total.sort();
    EXPECT_EQ(employee, (QStringList{"0.00", "1200.00"}));
    EXPECT_EQ(employer, (QStringList{"1800.00", "7488.00"}));
    EXPECT_EQ(total, (QStringList{"3000.00", "7488.00"}));
    EXPECT_TRUE(pages.layoutFaults().isEmpty()) << pages.layoutFaults().join('\n').toStdString();
}

TEST_F(VoluntaryReportTest, AMonthHasNoSumsAndUntickingListsEveryEmployeeWithRows)
{
    recalculate();
    // A selection in the form YYYYMM turns the year's report into a month's: the title takes its
    // last two digits, 03, and the two contributors leave one row each. With a single month per
    // employee no footer of sums is printed.
    VoluntaryReportRequest month = yearRequest();
    month.selection = QStringLiteral("202203");
    const report::RenderedReport pages = render(month);
    EXPECT_EQ(pages.textsOf("lblTitle").value(0), "MONTHLY CPF VOLUNTARY REPORT AS AT PERIOD 03");
    EXPECT_TRUE(pages.textsOf("sumTOTAL").isEmpty());
    EXPECT_EQ(pages.textsOf("txtPERIOD"), (QStringList{"202203", "202203"}));

    // With contributorsOnly off, employees without voluntary amounts are listed too. The expected
    // number is counted from YTDEMPL itself, and DISTINCT makes several rows of one employee in
    // one period count once, as the report shows them.
    VoluntaryReportRequest everyone = yearRequest();
    everyone.contributorsOnly = false;
    render(everyone);
    const QStringList withRows = column(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT DISTINCT EMPCODE, PERIOD FROM YTDEMPL WHERE PERIOD LIKE '2022%')"));
    EXPECT_EQ(QString::number(report.RowCount()), withRows.value(0));
}

// Both contributors get the same name, so grouping by name alone would merge their 24 months under
// one header and one footer. The lists are not sorted here: the groups must come in this order,
// and the sums must follow the same order.
TEST_F(VoluntaryReportTest, NamesakesKeepTheirOwnGroupsAndARangeBackwardsIsRefused)
{
    recalculate();
    const QString voluntary = DemoStaff::castMember(CastRole::VoluntaryCpf);
    const QString resident = DemoStaff::castMember(CastRole::PrFullEmployerShare);
    exec(QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = 'Tan Ah Kow' WHERE EMP_NO IN (:A, :B)"),
         {{"A", voluntary}, {"B", resident}});
    const report::RenderedReport pages = render(yearRequest());
    EXPECT_EQ(pages.textsOf("txtEmpNo"), (QStringList{voluntary, resident}));
    EXPECT_EQ(pages.textsOf("sumCPFEMPER"), (QStringList{"1800.00", "7488.00"}));

    // E00040 to E00002 runs backwards, so Load refuses it and hands the message back through
    // error. The report was filled by the render above, so a row count of 0 shows that a refused
    // request leaves no old rows behind.
    VoluntaryReportRequest backwards = yearRequest();
    backwards.firstEmployee = QStringLiteral("E00040");
    backwards.lastEmployee = QStringLiteral("E00002");
    QString error;
    EXPECT_FALSE(report.Load(*conn, ctx, backwards, &error));
    EXPECT_EQ(error, "Invalid Employee code Range !");
    EXPECT_EQ(report.RowCount(), 0);
}

// Lists everybody to get enough groups for several pages, then turns each page into a string of
// letters and matches it against the pattern of whole groups.
TEST_F(VoluntaryReportTest, EachEmployeesMonthsAreKeptTogetherOnAPage)
{
    recalculate();
    VoluntaryReportRequest everyone = yearRequest();
    everyone.contributorsOnly = false;
    const report::RenderedReport pages = render(everyone);
    // With few pages there would hardly be a page break to test, so the test stops here if the
    // data no longer fills more than two.
    ASSERT_GT(pages.pageCount(), 2);
    // Per page its employees' parts: "H" the group header, "M" a month, "F" the footer of sums. A page
    // holds whole groups only.
    const QRegularExpression wholeGroups(QStringLiteral("^(HM+F)+$"));
    // "HMMMF" and "HMFHMMF" match. "MMF" fails because its header stayed on the page before, "HMM"
    // because its footer moved to the next, and a page without a group fails because the pattern
    // needs at least one.
    int groups = 0;
    for (const report::RenderPage& page : pages.pages) {
        QString parts;
        // The letters follow the order of page.items, so the check also relies on a header coming
        // before its months and the footer after them. Items with other names are passed over.
        for (const report::RenderItem& item : page.items) {
            if (item.name == QLatin1String("txtEmpNo"))
                parts += QLatin1Char('H');
            else if (item.name == QLatin1String("txtPERIOD"))
                parts += QLatin1Char('M');
            else if (item.name == QLatin1String("sumTOTAL"))
                parts += QLatin1Char('F');
        }
        EXPECT_TRUE(wholeGroups.match(parts).hasMatch()) << "page " << page.number << ": " << parts.toStdString();
        groups += static_cast<int>(parts.count(QLatin1Char('H')));
    }
    // One header per employee over all pages: a group repeated on a second page would make this
    // number too high, and a lost group would make it too low.
    EXPECT_EQ(QString::number(groups),
              column(QStringLiteral("SELECT COUNT(DISTINCT EMPCODE) FROM YTDEMPL WHERE PERIOD LIKE '2022%'")).value(0));
    // Every loaded row is printed exactly as often as it was loaded, so moving groups to the next
    // page neither drops nor doubles a month.
    EXPECT_EQ(pages.textsOf("txtPERIOD").size(), report.RowCount());
}

// Writes into a temporary folder that goes away with dir at the end of the test. The file is
// opened again and its first five bytes compared with the PDF signature, so an empty or foreign
// file fails although writePdf reported success.
TEST_F(VoluntaryReportTest, TheReportWritesAPdf)
{
    recalculate();
    render(yearRequest());
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/voluntary.pdf");
    const auto written = report::writePdf(report.ppReport, path);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

namespace {

using VoluntaryWindowsTest = setup_fixture::FullDemoTest;

} // namespace

// Walks through one edit that is refused, one stored by changing the row and one stored by
// closing. The database is read after each, because the grid alone would not show whether a value
// was saved.
TEST_F(VoluntaryWindowsTest, FundClassWindowRefusesAnUnlistedClassAndStoresOnRowChangeAndClosing)
{
    TFormLEvySetup form(*conn, ctx);
    ASSERT_TRUE(form.FormCreate());
    EXPECT_EQ(form.windowTitle(), "Employee Fund Class");
    QStringList headers;
    for (int c = 0; c < form.Grid->columnCount(); ++c)
        headers << form.Grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"EMPNO", "NAME", "Paid CPF\nLevy Fund", "Actual  CPF\nLevy Fund"}));
    const QString resident = DemoStaff::castMember(CastRole::PrFullEmployerShare);
    const int row = form.rowOf(resident);
    // The row is used as an index from here on, so a missing employee ends the test.
    ASSERT_GE(row, 0);
    EXPECT_EQ(form.cell(row, TFormLEvySetup::ColFund), "PR_ER");
    EXPECT_EQ(form.cell(row, TFormLEvySetup::ColCategory), "PR");

    // A class of 2021 only: refused, the row stays current and edited, nothing stored.
    form.setCurrentRow(row);
    // Typed in small letters and read back as VOL1 below: the window turns the class into capitals
    // even when it then refuses it.
    form.setCategory(row, QStringLiteral("vol1"));
    // Leaving the row is what starts the check. The window must take the current row back to the
    // refused one, otherwise the wrong class would stay in a row the user has already left.
    form.setCurrentRow(0);
    EXPECT_EQ(ui->messages(), QStringList{"Invalid Class Code !"});
    EXPECT_EQ(form.currentRow(), row);
    EXPECT_EQ(form.cell(row, TFormLEvySetup::ColCategory), "VOL1");
    EXPECT_FALSE(form.FormCloseQuery()) << "closing keeps the window open with the refused class";
    // The table still holds PR, the class from before the edit, after both the row change and the
    // attempt to close.
    EXPECT_EQ(one(QStringLiteral("SELECT CATEGORY FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", resident}}), "PR");

    // Moving to another row stores a listed class; closing stores the one still being edited.
    form.setCategory(row, QStringLiteral("PR_ER"));
    form.setCurrentRow(0);
    EXPECT_EQ(one(QStringLiteral("SELECT CATEGORY FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", resident}}), "PR_ER");
    // Row 0 is edited twice without a row change in between, so at closing one edit is pending and
    // its last value, CLASS1, is the one that must reach EMPLOYEE.
    form.setCategory(0, QString());
    form.setCategory(0, QStringLiteral("CLASS1"));
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_EQ(one(QStringLiteral("SELECT CATEGORY FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", form.cell(0, TFormLEvySetup::ColEmpNo)}}),
              "CLASS1");

    // The search moves to the first number that begins with the text.
    form.SearchEdit->setText(QStringLiteral("e0001"));
    // Small letters are accepted. E00001 does not match, since it begins with E0000, so the first
    // number that begins with E0001 is E00010.
    EXPECT_EQ(form.cell(form.currentRow(), TFormLEvySetup::ColEmpNo), "E00010");
}

// Follows one employee through editing, filling up, deleting and adding for all. The later steps
// build on the rows left by the earlier ones, so their order matters.
TEST_F(VoluntaryWindowsTest, VoluntarySetupShowsTheYearsPeriodsAddsDeletesAndAddsAll)
{
    const QString voluntary = DemoStaff::castMember(CastRole::VoluntaryCpf);
    // Periods are text in the form YYYYMM, so comparing them as text follows the calendar. This
    // leaves 202201 to 202203, and the row added below for 202401 lies outside the years the
    // window shows: three rows are listed, not four.
    exec(QStringLiteral("DELETE FROM EMPVOL WHERE EMP_NO = :E AND PERIOD > '202203'"), {{"E", voluntary}});
    exec(QStringLiteral("INSERT INTO EMPVOL (EMP_NO, PERIOD, EE_VOL, ER_VOL) VALUES (:E, '202401', 1, 1)"), {{"E", voluntary}});
    TFormVol form(*conn, ctx);
    ASSERT_TRUE(form.FormCreate());
    EXPECT_EQ(form.windowTitle(), "Employee Voluntary Contribution Setup");
    form.ChooseEmployee(voluntary);
    ASSERT_EQ(form.currentEmployee(), voluntary);
    EXPECT_EQ(form.rowCount(), 3);

    // An edited rate is stored on moving to the next employee, and kept by "Add".
    form.setCurrentRow(1);
    form.setCell(1, TFormVol::ColEe, QStringLiteral("4.5"));
    // Going to the next employee and back takes the window off the edited row and returns to it,
    // so the rate read afterwards has outlived the change of employee. It is typed as 4.5 and
    // shown with two decimals.
    form.Next();
    form.Prior();
    ASSERT_EQ(form.currentEmployee(), voluntary);
    EXPECT_EQ(form.cell(1, TFormVol::ColEe), "4.50");

    // A rate of 150 % is refused: the row stays current and edited, nothing is stored.
    form.setCurrentRow(1);
    form.setCell(1, TFormVol::ColEr, QStringLiteral("150"));
    form.setCurrentRow(2);
    EXPECT_EQ(ui->messages(), QStringList{"Voluntary rate must be from 0 to 100 % !"});
    EXPECT_FALSE(form.FormCloseQuery());
    // Row 1 is period 202202. The query formats the stored number itself, so the check does not
    // depend on how the window displays it; the employer rate is still the earlier 3.00.
    EXPECT_EQ(column(QStringLiteral("SELECT printf('%.2f', ER_VOL) FROM EMPVOL WHERE EMP_NO = :E AND PERIOD = '202202'"),
                     {{"E", voluntary}}),
              QStringList{"3.00"});
    // A rate within 0 to 100 ends the refusal before Add is tried. Add then fills the missing
    // periods up to twelve months for each of 2022 and 2023, 24 rows, and leaves the 4.50 of
    // 202202 as it was.
    form.setCell(1, TFormVol::ColEr, QStringLiteral("3"));
    form.Add();
    ASSERT_EQ(form.rowCount(), 24);
    EXPECT_EQ(form.cell(0, TFormVol::ColPeriod), "202201");
    EXPECT_EQ(form.cell(1, TFormVol::ColEe), "4.50");
    EXPECT_EQ(form.cell(23, TFormVol::ColPeriod), "202312");
    EXPECT_EQ(form.cell(23, TFormVol::ColEr), "3.00");

    // The answer is set before the call that asks, together with the question it belongs to. With
    // No the 24 rows stay.
    ui->answer(ui::Answer::No, QStringLiteral("Delete record ?"));
    form.Delete();
    EXPECT_EQ(form.rowCount(), 24);
    ui->answer(ui::Answer::Yes, QStringLiteral("Delete record ?"));
    form.Delete();
    EXPECT_EQ(form.rowCount(), 0);
    // Delete clears the periods the window shows and nothing beyond them: 202401 was never listed
    // and is still in the table.
    EXPECT_EQ(column(QStringLiteral("SELECT PERIOD FROM EMPVOL WHERE EMP_NO = :E"), {{"E", voluntary}}), QStringList{"202401"});

    // The rows come back for the employee on show as well. The rate of 202202 is 2.00 again,
    // because the edited 4.50 went with the deleted rows.
    form.AddAll();
    EXPECT_EQ(form.rowCount(), 24);
    EXPECT_EQ(form.cell(1, TFormVol::ColEe), "2.00");

    // Entering the look-up with the box ticked lists the employees with a standing rate.
    form.ContributorsBox->setChecked(true);
    form.EnterLookup(false);
    // The expected list is sorted, since DemoStaff decides which number is lower, while the
    // window's list is compared as it stands and so must be in ascending order.
    QStringList contributors{voluntary, DemoStaff::castMember(CastRole::StandingEmployerRate)};
    contributors.sort();
    EXPECT_EQ(form.listedEmployees(), contributors);
}

// Checks what the dialog offers on opening, then previews twice: first with a range that must be
// refused, then with a good one.
TEST_F(VoluntaryWindowsTest, VoluntaryReportDialogPresetsAndRefusesABackwardsRange)
{
    // Collects the output requests, so that the preview can be examined as data.
    report::OutputGuard output;
    TFormVolRpt dialog(*conn, ctx, QStringLiteral("Office Laser"), QStringLiteral("A4"));
    ASSERT_TRUE(dialog.FormCreate());
    EXPECT_EQ(dialog.Selection->currentText(), "DETAIL");
    EXPECT_EQ(dialog.Selection->count(), 13);
    EXPECT_EQ(dialog.EmployeeFrom->currentText(), "E00001");
    EXPECT_TRUE(dialog.ContributorsBox->isChecked());
    EXPECT_EQ(dialog.Report.ppReport.printerName(), "Office Laser");

    // The codes are typed into the edit fields instead of being picked from the lists, which is
    // how a backwards range can come about.
    dialog.EmployeeFrom->setEditText(QStringLiteral("E00040"));
    dialog.EmployeeTo->setEditText(QStringLiteral("E00002"));
    EXPECT_FALSE(dialog.PreviewClick());
    EXPECT_EQ(ui->messages(), QStringList{"Invalid Employee code Range !"});
    // The refusal comes before any output: the user gets the message and no preview is asked for.
    EXPECT_TRUE(output->requests.empty());

    dialog.EmployeeFrom->setEditText(QStringLiteral("E00001"));
    dialog.EmployeeTo->setEditText(QStringLiteral("E00042"));
    EXPECT_TRUE(dialog.PreviewClick());
    // Exactly one request, from the second click. The test stops if there is none, because front()
    // on an empty container is undefined.
    ASSERT_EQ(output->requests.size(), 1u);
    EXPECT_EQ(output->requests.front().caption, "CPF Voluntary Report");
    EXPECT_EQ(output->requests.front().rendered.textsOf("lblTitle").value(0), "YTD CPF VOLUNTARY REPORT AS AT PERIOD 12");
}
