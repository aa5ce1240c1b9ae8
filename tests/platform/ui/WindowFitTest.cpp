// A window opened through the ui service shows its content without a window manager: a grid
// window made small in its constructor and scrolled to its last column, and a maximised preview.
#include "platform/ui/QtUi.h"
#include "platform/ui/WindowFit.h"
#include "support/ScriptedUi.h"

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
