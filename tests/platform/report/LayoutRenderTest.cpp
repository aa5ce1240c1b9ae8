/*
 * Renders complete layouts and checks the page model that comes out: which items land on which
 * page, where they stand, what they say and how handlers changed them. Rows from a memory source
 * drive the detail band, groups break when their field changes, and sums and counts follow the
 * groups. Lengths are in thousandths of a millimetre, so 168 mm is 168000. The form tests share a
 * fixture with two sources, and the keep-together tests share a struct that builds employee groups
 * of chosen sizes. Layouts are given pointers to their sources, so a source has to live as long as
 * its layout renders.
 */
#include "ListingFixture.h"

#include <gtest/gtest.h>
#include <map>

using namespace report;
using report_testing::makeListing;
using report_testing::money;

namespace {

// 6.35 mm, the margin the listing is expected to have at the top, left and bottom.
constexpr int kMargin = 6350;
constexpr int kLetterHeight = 279400;

TEST(ReportRender, ListingBreaksIntoLetterPagesWithHeadersGroupSumsAndPageOfPages)
{
    auto listing = makeListing(100);
    const RenderedReport r = listing->layout.render();

    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_EQ(r.pageSize(), QSize(215900, 279400));
    // The page footer takes the lowest 10000 above the margin, so the body ends at 279400 - 6350 -
    // 10000 = 263050.
    const int bodyBottom = kLetterHeight - kMargin - 10000;
    for (int p = 0; p < 3; ++p) {
        const RenderPage& page = r.pages[p];
        const RenderItem* title = page.find("lblTitle");
        ASSERT_NE(title, nullptr) << "page " << p + 1;
        EXPECT_EQ(title->rect.topLeft(), QPoint(kMargin, kMargin));
        ASSERT_NE(page.find("sysPage"), nullptr);
        // The total is only known once the whole report has been laid out, yet page 1 must already
        // show it.
        EXPECT_EQ(page.find("sysPage")->text, QString("Page %1 of 3").arg(p + 1));
        EXPECT_EQ(page.find("sysDate")->text, "28/02/2023 09:30:00");
        const RenderItem* footer = page.find("lblFooter");
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(footer->rect.top(), bodyBottom + 3000);
        // Items outside the page header and footer have to start below the 20000 high header, at
        // 26350 or lower, and leave 5000 for their own line before the body ends.
        for (const auto& item : page.items) {
            if (item.band != BandKind::PageHeader && item.band != BandKind::PageFooter) {
                EXPECT_GE(item.rect.top(), kMargin + 20000) << item.name.toStdString();
                EXPECT_LE(item.rect.top() + 5000, bodyBottom) << item.name.toStdString();
            }
        }
    }

    // Every row once, in order, with its running number.
    const QStringList empNos = r.textsOf("txtEmpNo");
    ASSERT_EQ(empNos.size(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(empNos[i], QString("E%1").arg(i + 1, 4, 10, QChar('0')));
    EXPECT_EQ(r.textsOf("calcSeq").first(), "1");
    EXPECT_EQ(r.textsOf("calcSeq").last(), "100");
    EXPECT_EQ(r.textsOf("txtAmount")[3], money(listing->cents[3]));

    // The expected totals are added up in whole cents, apart from the layout's own sums, so no
    // floating-point error can creep into the comparison.
    std::map<QString, qint64> deptCents;
    std::map<QString, int> deptCount;
    qint64 all = 0;
    for (size_t i = 0; i < listing->cents.size(); ++i) {
        deptCents[listing->depts[static_cast<int>(i)]] += listing->cents[i];
        deptCount[listing->depts[static_cast<int>(i)]] += 1;
        all += listing->cents[i];
    }
    // Three headings for a hundred rows mean that each department's rows stand together; a
    // department that came back later would print its heading again.
    EXPECT_EQ(r.textsOf("txtDept"), QStringList({"D1", "D2", "D3"}));
    EXPECT_EQ(r.textsOf("calcDeptTotal"),
              QStringList({money(deptCents["D1"]), money(deptCents["D2"]), money(deptCents["D3"])}));
    EXPECT_EQ(r.textsOf("calcDeptCount"), QStringList({QString::number(deptCount["D1"]),
                                                       QString::number(deptCount["D2"]),
                                                       QString::number(deptCount["D3"])}));
    EXPECT_EQ(r.textsOf("calcGrandTotal"), QStringList({money(all)}));

    // A group footer follows the last line of its group directly; the summary comes last.
    const RenderPage& last = r.pages[2];
    ASSERT_NE(last.find("lblGrand"), nullptr);
    // Page footer items are placed after the body, so the footer label is the last item even
    // behind the summary.
    EXPECT_EQ(last.items.back().name, "lblFooter");
}

TEST(ReportRender, RenderingAgainGivesTheSameModel)
{
    auto listing = makeListing(100);
    // A handler that changes an element and never changes it back: within one rendering the change
    // lasts, the next rendering starts again from the declared layout.
    int seen = 0;
    // The handler only ever sets the strike-out, so any clearing has to come from the renderer. It
    // also counts its calls.
    listing->layout.element("txtName").onBeforePrint([&](Element& e) {
        if (listing->rows.text("EMP_NO") == "E0050")
            e.setStrikeOut();
        ++seen;
    });
    const RenderedReport first = listing->layout.render();
    const RenderedReport second = listing->layout.render();
    EXPECT_EQ(seen, 2 * 2 * 100) << "two passes for the page count, two renderings";
    EXPECT_TRUE(first == second);
    const auto names = first.findAll("txtName");
    // Index 48 is E0049, the row before the change. The first pass has already struck the element
    // out at E0050, so a plain font here shows that the second pass began from the declared state
    // again.
    EXPECT_FALSE(names[48]->font.strikeOut());
    EXPECT_TRUE(names[49]->font.strikeOut());
    EXPECT_TRUE(names[99]->font.strikeOut());
    // The change was made on the element itself, so the declared font has to be restored once
    // rendering ends.
    EXPECT_FALSE(listing->layout.element("txtName").font().strikeOut());
}

TEST(ReportRender, NestedGroupsBreakInnerGroupsAndStartNewPages)
{
    MemoryDataSource rows({"EMP_NO", "GRPID", "TYPE", "GROSS"});
    // GRPID goes back to 1 for the fifth row, so a group has to break on a change of value, not on
    // a value it has not met before.
    const struct {
        const char* emp;
        int grp;
        const char* type;
        double gross;
    } data[] = {
        {"E1", 1, "A_ESOP", 10.5}, {"E1", 1, "A_ESOP", 20.25}, {"E1", 1, "B_EESOP", 5},
        {"E1", 2, "B_EESOP", 7},   {"E2", 1, "B_EESOP", 1},    {"E2", 1, "B_EESOP", 2.5},
    };
    for (const auto& d : data)
        rows.addRow(QVariantList{d.emp, d.grp, d.type, d.gross});

    Layout l;
    l.page().setPaper(Paper::A4, Orientation::Landscape).setMargins(5080, 2540, 2540, 2540);
    l.setMainSource(&rows);
    l.pageHeader().setHeight(16140).addSystemVariable("sysPageNo", SystemVariableKind::PageNumber).setGeometry(
        0, 0, 10000);
    // Groups nest in the order they are added: GRPID is the outermost, then EMP_NO, then TYPE. A
    // break in one also closes and reopens those inside it.
    Group& byPage = l.addGroup("grpPage", "GRPID").setNewPage();
    Group& byEmp = l.addGroup("grpEmp", "EMP_NO");
    byEmp.header().setHeight(5000).addDataText("txtEmp", "EMP_NO").setGeometry(0, 0, 20000);
    byEmp.footer().setHeight(5000).addSum("calcE", "GROSS", "grpEmp").setGeometry(0, 0, 30000).setFormat("#,##0.00");
    Group& byType = l.addGroup("grpType", "TYPE");
    byType.header().setHeight(4498).addDataText("txtType", "TYPE").setGeometry(0, 0, 30000);
    byType.footer().setHeight(5027).addSum("calcT", "GROSS", "grpType").setGeometry(0, 0, 30000).setFormat(
        "#,##0.00");
    l.detail().setHeight(4233).addDataText("txtGross", "GROSS").setGeometry(0, 0, 30000);
    (void)byPage;

    const RenderedReport r = l.render();
    // GRPID changes 1 -> 2 -> 1: three pages, and the break of the outer group breaks the inner ones
    // even where the employee stays the same.
    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_EQ(r.textsOf("txtEmp"), QStringList({"E1", "E1", "E2"}));
    EXPECT_EQ(r.textsOf("txtType"), QStringList({"A_ESOP", "B_EESOP", "B_EESOP", "B_EESOP"}));
    // The first two rows give 10.5 + 20.25 = 30.75 and the last two 1 + 2.5 = 3.50. B_EESOP
    // appears three times in a row but is summed separately, because the outer groups break in
    // between.
    EXPECT_EQ(r.textsOf("calcT"), QStringList({"30.75", "5.00", "7.00", "3.50"}));
    // E1 has two totals, one for each GRPID: 30.75 + 5 = 35.75 on the first page and 7.00 on the
    // second.
    EXPECT_EQ(r.textsOf("calcE"), QStringList({"35.75", "7.00", "3.50"}));
    // Texts come in print order: page number, employee heading, type heading, the unformatted
    // detail, then the type footer before the employee footer, as inner groups close first.
    EXPECT_EQ(r.pages[1].texts(), QStringList({"2", "E1", "B_EESOP", "7", "7.00", "7.00"}));
    EXPECT_EQ(r.pageSize(), QSize(297000, 210000));
}

// A one-record-per-page form: elements at their declared places, handlers that strike out labels,
// show lines and replace texts per record, and a secondary source moved by the band handler.
class FormPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        employees.setFields({"EMP_NO", "NEW_IC", "CPFEE", "COMMISSIONAMT"});
        employees.addRow(QVariantList{"E1", "S1234567D", 0.0, 1500.0});
        employees.addRow(QVariantList{"E2", "G7654321X", 1234.56, 0.0});
        employees.addRow(QVariantList{"E3", "T0000001A", 99.5, 10.0});
        // The remarks are in another order than the employees and have none for E2, so reading
        // them by position would show up as wrong text.
        extra.setFields({"EMPCODE", "REMARK"});
        extra.addRow(QVariantList{"E3", "Third"});
        extra.addRow(QVariantList{"E1", "First"});

        layout.page().setPaper(Paper::A4).setMargins(7620, 2540, 5080, 0);
        layout.setMainSource(&employees);
        layout.addSource("irdx", &extra);
        // A4 is 297 mm high and the top margin takes 2.54 mm, so a second band of 292.63 mm cannot
        // share the page and each record gets its own.
        Band& detail = layout.detail().setHeight(mm(292.63));
        // The band handler runs before the band's elements read their values, so the remark
        // belongs to the current employee. For E2 the search fails and leaves no current row,
        // which prints as empty text.
        detail.onBeforePrint([this](Band&) { extra.locate("EMPCODE", employees.value("EMP_NO")); });
        detail.addLabel("ppLabel2", "FORM IR8A").setGeometry(mm(2.9), mm(0.8), mm(192.4)).setFont("Arial", 14)
            .setBold().setAlignment(Align::Center);
        // The handler sets the strike-out either way for each record. Setting it only when needed
        // would carry E2's strike-out over to E3, since a change lasts for the rest of the
        // rendering.
        detail.addLabel("ppLabelNRIC", "*NRIC").setGeometry(mm(145.0), mm(23.0), mm(8.5)).onBeforePrint(
            [this](Element& e) { e.setStrikeOut(!isNric()); });
        // The line is declared ahead of the label whose handler shows or hides it, yet it is
        // expected to match the same record. The handler therefore has to take effect before the
        // line is put on the page.
        detail.addLine("ppLabelFIN_LINE").setGeometry(mm(155.3), mm(24.6), mm(37.8), 0).setVisible(false);
        detail.addLabel("ppLabelFIN", "FIN(Foreign Identification No.)")
            .setGeometry(mm(155.3), mm(23.0), mm(37.8))
            .onBeforePrint([this](Element&) { layout.element("ppLabelFIN_LINE").setVisible(isNric()); });
        // The text handler receives the formatted text and may replace it: a fee of 0 would read
        // "0.00" and becomes "NA", while 1234.56 stays "1,234.56".
        detail.addDataText("ppDBText5", "CPFEE").setGeometry(mm(168.0), mm(231.5), mm(25.4)).setFormat("##,##0.00")
            .setAlignment(Align::Right)
            .onGetText([this](Element&, QString& text) {
                if (employees.value("CPFEE").toDouble() == 0)
                    text = "NA";
            });
        detail.addLabel("ppLabelMTH", "Monthly and").setGeometry(mm(109.2), mm(100.5), mm(15.0)).onBeforePrint(
            [this](Element& e) { e.setStrikeOut(employees.value("COMMISSIONAMT").toDouble() != 0); });
        detail.addDataText("ppDBText13", "REMARK", "irdx").setGeometry(mm(73.3), mm(161.4), mm(96.8));
        detail.addCheckBox("chkNric").setGeometry(mm(177.5), mm(156.9), mm(6.35), mm(3.7)).onBeforePrint(
            [this](Element& e) { e.setChecked(isNric()); });
    }

    // Decides by the first letter of the trimmed number, so the S and T records count and the G
    // record does not. An empty value gives false.
    bool isNric() const
    {
        const QString ic = employees.text("NEW_IC").trimmed();
        return ic.startsWith('S') || ic.startsWith('T');
    }

    // Both sources are declared before the layout that points at them, so they are destroyed after
    // it.
    MemoryDataSource employees;
    MemoryDataSource extra;
    Layout layout;
};

TEST_F(FormPageTest, PlacesElementsAtTheirPositionsOnePagePerRecord)
{
    const RenderedReport r = layout.render();
    ASSERT_EQ(r.pageCount(), 3);
    for (const RenderPage& page : r.pages) {
        const RenderItem* cpf = page.find("ppDBText5");
        ASSERT_NE(cpf, nullptr);
        // A position on the page is the margin plus the declared place within the band, here 7620
        // + 168000 from the left.
        EXPECT_EQ(cpf->rect.left(), 7620 + 168000);
        EXPECT_EQ(cpf->rect.top(), 2540 + 231500);
        EXPECT_EQ(cpf->rect.width(), 25400);
        // No height was declared, so it comes from the font: 8 points are 8/72 inch, about 2820
        // units.
        EXPECT_GT(cpf->rect.height(), 2000) << "one line of 8 point text";
        EXPECT_EQ(cpf->alignment, Align::Right);
        EXPECT_EQ(page.find("ppLabel2")->rect.topLeft(), QPoint(7620 + 2900, 2540 + 800));
        EXPECT_EQ(page.find("ppLabel2")->font.pointSizeF(), 14);
        EXPECT_TRUE(page.find("ppLabel2")->font.bold());
    }
    EXPECT_EQ(r.textsOf("ppDBText5"), QStringList({"NA", "1,234.56", "99.50"}));
    // The empty text for E2 shows that the remark found for E1 does not linger when the search
    // fails.
    EXPECT_EQ(r.textsOf("ppDBText13"), QStringList({"First", "", "Third"}));
}

TEST_F(FormPageTest, HandlersStrikeOutAndShowElementsPerRecord)
{
    const RenderedReport r = layout.render();
    ASSERT_EQ(r.pageCount(), 3);
    const bool nric[] = {true, false, true};
    // Follows the commission amounts 1500, 0 and 10; an amount other than zero strikes the label
    // out.
    const bool commission[] = {true, false, true};
    for (int p = 0; p < 3; ++p) {
        const RenderPage& page = r.pages[p];
        EXPECT_EQ(page.find("ppLabelNRIC")->font.strikeOut(), !nric[p]) << "page " << p + 1;
        // A hidden element still has an item on its page, marked as not visible, so find gives no
        // null pointer here.
        EXPECT_EQ(page.find("ppLabelFIN_LINE")->visible, nric[p]) << "page " << p + 1;
        EXPECT_EQ(page.find("ppLabelMTH")->font.strikeOut(), commission[p]) << "page " << p + 1;
        EXPECT_EQ(page.find("chkNric")->checked, nric[p]) << "page " << p + 1;
        EXPECT_FALSE(page.find("ppLabel2")->font.strikeOut());
    }
    // The declared layout is untouched afterwards.
    EXPECT_FALSE(layout.element("ppLabelFIN_LINE").isVisible());
    EXPECT_FALSE(layout.element("ppLabelNRIC").font().strikeOut());
}

TEST(ReportRender, MemosStretchTheirBandAndHiddenBandsTakeNoRoom)
{
    MemoryDataSource rows({"MSG", "SHOW"});
    rows.addRow(QVariantList{"Short message", true});
    // Twelve copies of a 38-character sentence make 456 characters, far more than one line of 10
    // point text in a width of 100 mm.
    rows.addRow(QVariantList{QString("A long validation message that wraps. ").repeated(12), true});
    rows.addRow(QVariantList{"Filtered out", false});
    rows.addRow(QVariantList{"Last", true});

    Layout l;
    l.page().setPaper(Paper::A4, Orientation::Landscape).setMargins(6350);
    l.setMainSource(&rows);
    Band& detail = l.detail().setHeight(4233);
    // Sets the visibility both ways for each row; otherwise the band would stay hidden for the row
    // after the filtered one.
    detail.onBeforePrint([&](Band& b) { b.setVisible(rows.value("SHOW").toBool()); });
    detail.addMemo("memoMsg", "MSG").setGeometry(0, 0, 100000).setFontSize(10);
    detail.addCount("calcN").setGeometry(120000, 0, 10000);
    l.summary().setHeight(5000).addCount("calcTotal").setGeometry(0, 0, 10000);

    const RenderedReport r = l.render();
    ASSERT_EQ(r.pageCount(), 1);
    const auto memos = r.findAll("memoMsg");
    // Unlike a hidden element, a hidden band puts no items on the page at all, so four rows give
    // three memos.
    ASSERT_EQ(memos.size(), 3u);
    EXPECT_EQ(memos[0]->rect.top(), 6350);
    EXPECT_EQ(memos[1]->rect.top(), 6350 + 4233);
    EXPECT_GT(memos[1]->rect.height(), 3 * memos[0]->rect.height()) << "wrapped over several lines";
    // QRect::bottom() is top + height - 1, hence the 1 added to reach the first free position
    // below the memo.
    EXPECT_EQ(memos[2]->rect.top(), memos[1]->rect.bottom() + 1) << "the band grew with its memo";
    EXPECT_EQ(memos[2]->text, "Last");
    // The hidden row does not count either: the last row is number 3, and the summary agrees.
    EXPECT_EQ(r.textsOf("calcN"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(r.textsOf("calcTotal"), QStringList({"3"}));
}

TEST(ReportRender, EmptySourcePrintsHeadingsOnlyAndNoSourcePrintsTheDetailOnce)
{
    MemoryDataSource none({"EMP_NO"});
    Layout l;
    l.page().setPaper(Paper::Letter);
    l.setMainSource(&none);
    l.pageHeader().setHeight(10000).addLabel("lblHead", "Employee#").setGeometry(0, 0, 20000);
    l.detail().setHeight(4000).addDataText("txtEmp", "EMP_NO").setGeometry(0, 0, 20000);
    l.summary().setHeight(4000).addCount("calcCount").setGeometry(0, 0, 10000);
    RenderedReport r = l.render();
    ASSERT_EQ(r.pageCount(), 1);
    // With no rows the detail band is skipped, but the page header and the summary still print,
    // with a count of 0.
    EXPECT_EQ(r.pages[0].texts(), QStringList({"Employee#", "0"}));

    // Without a source there is nothing to step through, so the detail prints a single time and
    // counts as one record. The empty source above printed none.
    l.setMainSource(nullptr);
    l.detail().addLabel("lblOnce", "GRAND TOTAL").setGeometry(0, 0, 20000);
    r = l.render();
    EXPECT_EQ(r.textsOf("lblOnce"), QStringList({"GRAND TOTAL"}));
    EXPECT_EQ(r.textsOf("calcCount"), QStringList({"1"}));
}

TEST(ReportRender, GroupHeaderIsReprintedOnContinuationPagesWhenAsked)
{
    MemoryDataSource rows({"DEPT", "N"});
    // Between the margins a Letter page has 266700, room for 53 bands of 5000. The heading and 80
    // rows need 81, so the group runs on to a second page.
    for (int i = 0; i < 80; ++i)
        rows.addRow(QVariantList{"D1", i});
    Layout l;
    l.page().setPaper(Paper::Letter).setMargins(mm(6.35));
    l.setMainSource(&rows);
    Group& g = l.addGroup("grpDept", "DEPT").setReprintHeader();
    g.header().setHeight(5000).addDataText("txtDept", "DEPT").setGeometry(0, 0, 20000);
    l.detail().setHeight(5000).addDataText("txtN", "N").setGeometry(0, 0, 20000);
    RenderedReport r = l.render();
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.textsOf("txtDept").size(), 2);
    // The repeated heading has to come before the first row of the continuation page.
    EXPECT_EQ(r.pages[1].items.front().name, "txtDept");

    g.setReprintHeader(false);
    r = l.render();
    EXPECT_EQ(r.textsOf("txtDept").size(), 1);
}

// Letter pages with 10 mm bands: 26 bands fit between the margins. Employees of the given row counts,
// all in one department, each a group with a header, a detail per row and a footer summing N; the page
// footer shows the page number.
struct KeptGroups {
    explicit KeptGroups(const std::vector<int>& sizes)
    {
        // Runs on across the employees, so N is also the row's index in the source.
        // employeesByPage relies on that to look up the employee of a printed number.
        int n = 0;
        for (size_t e = 0; e < sizes.size(); ++e)
            for (int r = 0; r < sizes[e]; ++r)
                rows.addRow(QVariantList{"D1", QStringLiteral("E%1").arg(e + 1), n++});
        l.page().setPaper(Paper::Letter).setMargins(mm(6.35));
        l.setMainSource(&rows);
        // A height of 0 keeps the page footer from taking room, which would upset the count of 26
        // bands; the same goes for the department header below.
        l.pageFooter().setHeight(0).addSystemVariable("sysPage", SystemVariableKind::PageNumber).setGeometry(0, 0, 20000, 0);
        Group& dept = l.addGroup("grpDept", "DEPT").setReprintHeader();
        dept.header().setHeight(0);
        emp = &l.addGroup("grpEmp", "EMP").setKeepTogether();
        emp->header().setHeight(10000).addDataText("txtEmp", "EMP").setGeometry(0, 0, 20000);
        l.detail().setHeight(10000).addDataText("txtN", "N").setGeometry(0, 0, 20000);
        emp->footer().setHeight(10000).addSum("calcN", "N", "grpEmp").setGeometry(0, 0, 20000).setFormat("0");
        // Shares the footer band with the sum, and its item marks the end of a group in
        // employeesByPage.
        emp->footer().addCount("calcRows", "grpEmp").setGeometry(30000, 0, 20000);
    }

    // Per page, the employees whose header, rows or footer it holds, in print order.
    std::vector<QStringList> employeesByPage(const RenderedReport& r) const
    {
        std::vector<QStringList> pages;
        for (const RenderPage& page : r.pages) {
            QStringList on;
            for (const RenderItem& item : page.items) {
                QString emp;
                if (item.name == "txtEmp")
                    emp = item.text;
                else if (item.name == "txtN")
                    emp = rows.valueAt(item.text.toInt(), "EMP").toString();
                else if (item.name == "calcRows")
                    emp = QStringLiteral("end");
                // Only a change from the previous entry is recorded, so a heading and its rows
                // make one entry. Items that match none of the three names leave the text empty
                // and are passed over.
                if (!emp.isEmpty() && (on.isEmpty() || on.back() != emp))
                    on << emp;
            }
            pages.push_back(on);
        }
        return pages;
    }

    MemoryDataSource rows{QStringList{"DEPT", "EMP", "N"}};
    Layout l;
    // Set by the constructor to the employee group inside the layout, so a test can change its
    // options between renderings.
    Group* emp = nullptr;
};

// Gives the numbers from first to last, both included, as texts; the list is empty when the first
// is greater than the last.
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

TEST(ReportRender, AKeptTogetherGroupThatDoesNotFitTheRestOfThePageStartsOnTheNext)
{
    // E1 takes 17 of the 26 bands; E2 needs 17 more.
    KeptGroups report({15, 15, 2});
    RenderedReport r = report.l.render();
    // After E1 there are 9 bands left, too few for the 17 of E2, which moves to page 2. There it
    // leaves 9 again, enough for the 4 of E3.
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(report.employeesByPage(r),
              (std::vector<QStringList>{{"E1", "end"}, {"E2", "end", "E3", "end"}}));
    // Each record once, in order; the sums and counts of the group laid out again are its own only.
    EXPECT_EQ(r.textsOf("txtN"), numbers(0, 31));
    // The rows hold 0 to 14, 15 to 29 and 30 to 31, which add up to 105, 330 and 61. Rows counted
    // twice when E2 is moved would raise the second sum.
    EXPECT_EQ(r.textsOf("calcN"), (QStringList{"105", "330", "61"}));
    EXPECT_EQ(r.textsOf("calcRows"), (QStringList{"15", "15", "2"}));
    EXPECT_EQ(r.textsOf("sysPage"), (QStringList{"1", "2"}));

    // Without the option the group breaks where the page ends.
    report.emp->setKeepTogether(false);
    r = report.l.render();
    // E2 now uses the 9 free bands for its heading and 8 rows, and its other 7 rows and the footer
    // follow on page 2. The sums stay the same, as a page break does not reset them.
    EXPECT_EQ(report.employeesByPage(r), (std::vector<QStringList>{{"E1", "end", "E2"}, {"E2", "end", "E3", "end"}}));
    EXPECT_EQ(r.textsOf("calcN"), (QStringList{"105", "330", "61"}));
}

TEST(ReportRender, AKeptTogetherGroupTallerThanAPageStartsOnANewPageAndBreaks)
{
    // E2's 42 bands fill more than a page; E1 at the top of page 1 stays there; E3 fits after E2.
    KeptGroups report({3, 40, 2});
    const RenderedReport r = report.l.render();
    ASSERT_EQ(r.pageCount(), 3);
    // E2 gets a heading and 25 rows on page 2. The remaining 15 rows and its footer take 16 bands
    // of page 3, which leaves 10 for the 4 of E3.
    EXPECT_EQ(report.employeesByPage(r), (std::vector<QStringList>{{"E1", "end"}, {"E2"}, {"E2", "end", "E3", "end"}}));
    EXPECT_EQ(r.textsOf("txtN"), numbers(0, 44));
    EXPECT_EQ(r.textsOf("calcRows"), (QStringList{"3", "40", "2"}));
    EXPECT_EQ(r.textsOf("sysPage"), (QStringList{"1", "2", "3"}));

    // A group that fills a page exactly stays whole on it.
    KeptGroups exact({24, 24});
    // A heading, 24 rows and a footer make exactly 26 bands, so a full page must not be mistaken
    // for one that overflows.
    EXPECT_EQ(exact.employeesByPage(exact.l.render()), (std::vector<QStringList>{{"E1", "end"}, {"E2", "end"}}));
}

TEST(ReportRender, AMovedGroupGetsTheOuterGroupsHeaderReprintedAbove)
{
    // With the department heading, E1 brings page 1 to 1 + 22 = 23 bands. The 12 bands of E2 do
    // not fit in the remaining 3, so the group moves.
    KeptGroups report({20, 10});
    Group* dept = report.l.group("grpDept");
    dept->header().setHeight(10000).addDataText("txtDept", "DEPT").setGeometry(0, 0, 20000);
    const RenderedReport r = report.l.render();
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.pages[1].items.front().name, "txtDept");
    // One heading where the department starts and one reprinted on page 2; laying the moved group
    // out again must not add a third.
    EXPECT_EQ(r.textsOf("txtDept").size(), 2u);
    EXPECT_EQ(report.employeesByPage(r), (std::vector<QStringList>{{"E1", "end"}, {"E2", "end"}}));
}

TEST(ReportRender, MissingElementNameGivesADetachedElementInsteadOfACrash)
{
    Layout l;
    l.detail().setHeight(1000).addLabel("lblA", "A");
    // The lookup returns a reference and so cannot signal a missing name with null. The caller
    // gets an element outside the layout, and hiding it changes nothing in the output. Use find,
    // which returns null, to test whether a name exists.
    Element& ghost = l.element("lblMisspelt");
    ghost.setVisible(false);
    EXPECT_EQ(l.find("lblMisspelt"), nullptr);
    EXPECT_EQ(l.render().textsOf("lblA"), QStringList({"A"}));
}

} // namespace
