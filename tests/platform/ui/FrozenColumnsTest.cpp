#include "platform/ui/FrozenColumns.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

struct Grid {
    Grid()
    {
        view.resize(300, 200);
        for (int c = 0; c < 5; ++c)
            view.setColumnWidth(c, 40 + 10 * c);
        for (int r = 0; r < 50; ++r)
            for (int c = 0; c < 5; ++c)
                view.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1/%2").arg(r).arg(c)));
        view.show();
    }
    QTableWidget view{50, 5};
};

} // namespace

TEST(FrozenColumns, TheLeadingColumnsStayOverTheGridAndFollowItsRows)
{
    Grid g;
    ui::FrozenColumns frozen(&g.view);
    EXPECT_FALSE(frozen.overlay()->isVisible()) << "nothing is frozen at first";

    frozen.setCount(2);
    QTableView* overlay = frozen.overlay();
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->model(), g.view.model());
    EXPECT_EQ(overlay->selectionModel(), g.view.selectionModel()) << "one selection for both";
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(overlay->isColumnHidden(c), c >= 2) << c;
    EXPECT_EQ(overlay->width(), 40 + 50);

    // Scrolling the grid down scrolls the frozen columns with it, so each row stays beside its own.
    g.view.verticalScrollBar()->setValue(10);
    EXPECT_EQ(overlay->verticalScrollBar()->value(), 10);

    // A widened column widens the frozen part; a column beyond it does not.
    g.view.setColumnWidth(1, 80);
    EXPECT_EQ(overlay->width(), 40 + 80);
    g.view.setColumnWidth(3, 200);
    EXPECT_EQ(overlay->width(), 40 + 80);

    frozen.setCount(0);
    EXPECT_FALSE(overlay->isVisible());
}

TEST(FrozenColumns, AViewTakenDownWithColumnsFrozenTakesItsFrozenPartWithIt)
{
    // The model signals a reset while the view's children go; the frozen part must not touch them.
    for (int i = 0; i < 20; ++i) {
        auto* view = new QTableWidget(3, 4);
        auto* frozen = new ui::FrozenColumns(view);
        frozen->setCount(i % 3);
        view->show();
        delete view;
    }
    SUCCEED();
}
