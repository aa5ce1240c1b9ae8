// A window opened through the ui service shows its content without a window manager: a grid
// window made small in its constructor and scrolled to its last column, and a maximised preview.
#include "platform/ui/QtUi.h"
#include "platform/ui/WindowFit.h"
#include "support/CloseThroughWindow.h"
#include "support/ScriptedUi.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Like the fund class window: four columns, the last one current, a size from the old design.
class GridWindow : public QDialog {
public:
    GridWindow()
    {
        setWindowTitle(QStringLiteral("Employee Fund Class"));
        auto* layout = new QVBoxLayout(this);
        grid = new QTableWidget(12, 4, this);
        grid->setHorizontalHeaderLabels({QStringLiteral("EMPNO"), QStringLiteral("NAME"),
                                         QStringLiteral("COMPANY_CODE_OF_THE_EMPLOYEE"), QStringLiteral("CATEGORY")});
        for (int c = 0; c < 4; ++c)
            grid->setColumnWidth(c, 60);
        for (int r = 0; r < 12; ++r) {
            grid->setItem(r, 0, new QTableWidgetItem(QStringLiteral("E%1").arg(r, 5, 10, QLatin1Char('0'))));
            grid->setItem(r, 1, new QTableWidgetItem(QStringLiteral("Employee number %1 of the demo").arg(r)));
            grid->setItem(r, 3, new QTableWidgetItem(QStringLiteral("SPR")));
        }
        layout->addWidget(grid);
        resize(278, 270);
        grid->setCurrentCell(0, 3);
    }
    QTableWidget* grid;
};

} // namespace

TEST(WindowFit, WindowsOpenAtTheSizeOfTheirContent)
{
    testing_support::ScriptedUiGuard ui;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    GridWindow grid;
    ui->onDialog([&](QDialog& d) {
        EXPECT_GE(d.width(), std::min(d.sizeHint().width(), area.width()));
        EXPECT_GE(d.height(), std::min(d.sizeHint().height(), area.height()));
        d.show();
        const QHeaderView* header = grid.grid->horizontalHeader();
        for (int c = 0; c < header->count(); ++c)
            EXPECT_GE(header->sectionSize(c), ui::columnTitleWidth(*header, c)) << "title of column " << c << " cut";
        EXPECT_GE(header->sectionSize(1), grid.grid->fontMetrics().horizontalAdvance(grid.grid->item(1, 1)->text()))
            << "the names are whole";
        for (int c = 0; c < 2; ++c) {
            EXPECT_GE(header->sectionViewportPosition(c), 0) << "key column " << c;
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), grid.grid->viewport()->width())
                << "key column " << c;
        }
        EXPECT_GE(grid.grid->viewport()->height(), grid.grid->verticalHeader()->length()) << "every row in view";
        d.hide();
        return int(QDialog::Rejected);
    });
    ui::execDialog(grid);

    QDialog preview;
    preview.setWindowTitle(QStringLiteral("APPENDIX 8B"));
    preview.resize(771, 109);
    preview.setWindowState(Qt::WindowMaximized);
    ui->onDialog([&](QDialog& d) {
        EXPECT_EQ(d.geometry(), area) << "maximised before any window manager sees it";
        return int(QDialog::Rejected);
    });
    ui::execDialog(preview);
}

namespace {

QRect OnScreen(const QWidget& w)
{
    return {w.mapToGlobal(QPoint(0, 0)), w.size()};
}

// A pop-up opens at its control's lower-left corner where it fits below; else above the control, else
// beside it; never over it, and within the screen.
TEST(PopupPlace, APopupOpensBelowItsControlElseAboveElseBesideNeverOverIt)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    enum class Side { Below, Above, Right, Left };
    const struct {
        QPoint control;  // the control's place, from the screen's top-left corner
        QSize control_size;
        QSize popup;
        Side side;
    } cases[] = {
        {{40, 40}, {150, 130}, {390, 300}, Side::Below},
        {{40, room.height() - 140}, {150, 130}, {390, 300}, Side::Above},
        {{room.width() - 160, room.height() - 140}, {150, 130}, {390, 300}, Side::Above},
        {{40, room.height() / 2 - 65}, {150, 130}, {390, room.height() / 2}, Side::Right},
        {{room.width() - 160, room.height() / 2 - 65}, {150, 130}, {390, room.height() / 2}, Side::Left},
    };
    for (const auto& c : cases) {
        QWidget control(nullptr, Qt::FramelessWindowHint);
        control.setGeometry(QRect(room.topLeft() + c.control, c.control_size));
        ASSERT_TRUE(testing_support::ShowActive(control));
        const QRect at = OnScreen(control);
        const QRect popup(ui::popupPlace(control, c.popup), c.popup);
        SCOPED_TRACE(testing::Message() << "control at " << at.x() << "," << at.y());
        EXPECT_FALSE(popup.intersects(at));
        EXPECT_TRUE(room.contains(popup));
        switch (c.side) {
        case Side::Below:
            EXPECT_EQ(popup.topLeft(), at.bottomLeft() + QPoint(0, 1));
            break;
        case Side::Above:
            EXPECT_EQ(popup.bottom(), at.top() - 1);
            break;
        case Side::Right:
            EXPECT_EQ(popup.left(), at.right() + 1);
            break;
        case Side::Left:
            EXPECT_EQ(popup.right(), at.left() - 1);
            break;
        }
    }
}

// A combo box's list drops below the box, or above it at the screen's foot, never over it: a click on
// a box with no choice yet chooses nothing.
TEST(PopupPlace, AComboBoxListOpensClearOfItsBox)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    for (const int top : {room.top() + 40, room.bottom() - 60}) {
        QDialog window;
        auto* box = new QComboBox(&window);
        box->addItems({QStringLiteral("UEN -- BUSINESS (ROB)"), QStringLiteral("UEN -- LOCAL COMPANY (ROC)"), QStringLiteral("ASGD")});
        box->setCurrentIndex(-1);
        (new QVBoxLayout(&window))->addWidget(box);
        window.move(room.left() + 40, top);
        ASSERT_TRUE(testing_support::ShowActive(window));
        testing_support::ClickThroughWindow(window, *box);
        const QWidget* list = box->view()->window();
        ASSERT_TRUE(list->isVisible()) << top;
        // Qt lays the list's edge on the box's own edge line.
        EXPECT_FALSE(OnScreen(*list).intersects(OnScreen(*box).adjusted(0, 1, 0, -1))) << top;
        box->hidePopup();
        EXPECT_EQ(box->currentIndex(), -1) << top;
    }
}

} // namespace
