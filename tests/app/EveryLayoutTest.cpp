// Every printed layout of the program, rendered over the demo company, prints each of its texts
// whole: a heading or value wider than its element would be cut on paper.
#include "app/FormQueryRpt.h"
#include "engine/DataModule2.h"
#include "engine/DataModuleCPFMAX.h"
#include "engine/ui/FormVariance.h"
#include "shell/FormInit.h"
#include "shell/SelectionDemo.h"

namespace {

class EveryLayout : public selectiontest::SelectionDemo {
protected:
    void SetUp() override
    {
        openDemo(QStringLiteral("DEMO"), 40);
        context.UserId = QStringLiteral("MASTER");
        context.IncomeYear = QStringLiteral("2022");
        context.CompanyName = QStringLiteral("Demo Company Pte Ltd");
    }
    void TearDown() override
    {
        FreeFormInit();
        selectiontest::SelectionDemo::TearDown();
    }

    // "name: text" of every text printed cut.
    static QStringList clipped(const report::RenderedReport& r)
    {
        QStringList out;
        for (const report::RenderItem* item : r.clippedItems())
            out << item->name + QStringLiteral(": ") + item->text;
        return out;
    }
};

} // namespace

TEST_F(EveryLayout, CpfVarianceReportPrintsItsTextsWhole)
{
    SilentRunFeedback feedback;
    const CpfMergeListResult older = TDataModule2(conn(), context).DataModule2Create(feedback);
    ASSERT_TRUE(older.IsOk()) << older.Message.toStdString();
    TDataModuleCPFMAX current(conn(), context);
    const CpfMaxResult opened = current.DataModule2Create(feedback, &older);
    ASSERT_TRUE(opened.IsOk()) << opened.Message.toStdString();
    TFormVariance form(current, context.CompanyName);
    const report::RenderedReport r = form.ppReport1.render();
    ASSERT_GT(r.textsOf(QStringLiteral("txtEMP_NO")).size(), 0) << "rows are listed";
    EXPECT_EQ(r.textsOf(QStringLiteral("hd1OWAW")).value(0), QStringLiteral("CPF CAPPING"));
    EXPECT_TRUE(clipped(r).isEmpty()) << clipped(r).join('\n').toStdString();
}

TEST_F(EveryLayout, QueryListingPrintsItsTextsWhole)
{
    TFormQueryRpt rpt(QStringLiteral("Management staff"), context.CompanyName);
    db::Query q(conn());
    ASSERT_TRUE(SetQueryListingStatement(q, context, QStringLiteral("MGT"), QStringLiteral("employee.emp_name")));
    ASSERT_TRUE(LoadQueryListing(q, context, rpt.DataSource1));
    ASSERT_GT(rpt.DataSource1.rowCount(), 0);
    const report::RenderedReport r = rpt.ppReport1.render();
    EXPECT_TRUE(clipped(r).isEmpty()) << clipped(r).join('\n').toStdString();
}
