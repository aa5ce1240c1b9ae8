// The print dialogs' employee drop-down: its value is the chosen row's number, a number the list does
// not hold may be typed and stays out of the list, and its columns are titled only when asked.
#include "forms/ui/EmployeeLookupCombo.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

// Builds the drop-down through NewEmployeeLookupCombo and examines it as a plain QComboBox, held
// in a unique_ptr because the test gives it no parent to delete it. One case fills the item model,
// selects a row and then types a number that is missing; the other builds the widget with and
// without headings and inspects its table. The static casts rely on the factory installing a
// QStandardItemModel and a QTableView.
TEST(EmployeeLookupCombo, TheValueIsTheRowsNumberAndATypedNumberIsNotAdded) {
    std::unique_ptr<QComboBox> combo(NewEmployeeLookupCombo(QStringLiteral("wwDBLookupComboEmp1")));
    EXPECT_EQ(combo->objectName(), QStringLiteral("wwDBLookupComboEmp1"));
    auto* model = static_cast<QStandardItemModel*>(combo->model());
    model->appendRow(
        {new QStandardItem(QStringLiteral("E00001")), new QStandardItem(QStringLiteral("Tan Ah Kow"))});
    model->appendRow(
        {new QStandardItem(QStringLiteral("E00002")), new QStandardItem(QStringLiteral("Lim Bee Hoon"))});
    combo->setCurrentIndex(1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("E00002"));

    combo->setEditText(QStringLiteral("E00099"));
    // Return in the line edit is what ends an entry in an editable combo. Under Qt's default
    // insert policy it would append the typed text as a row, and the count below would be 3.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo->lineEdit(), &enter);
    EXPECT_EQ(combo->currentText(), QStringLiteral("E00099"));
    EXPECT_EQ(combo->count(), 2);
}

TEST(EmployeeLookupCombo, ColumnsAreTitledOnlyWhenHeadingsAreGiven) {
    const QStringList headings{QStringLiteral("EMP NO"), QStringLiteral("EMP NAME")};
    // The empty list is the case without headings, where the horizontal header must be hidden.
    for (const QStringList& given : {headings, QStringList()}) {
        SCOPED_TRACE(given.join(QLatin1Char('/')).toStdString());
        std::unique_ptr<QComboBox> combo(NewEmployeeLookupCombo(QStringLiteral("combo"), given));
        auto* view = static_cast<QTableView*>(combo->view());
        EXPECT_EQ(combo->model()->columnCount(), 2);
        EXPECT_EQ(view->horizontalHeader()->isHidden(), given.isEmpty());
        EXPECT_TRUE(view->verticalHeader()->isHidden());
        if (!given.isEmpty()) {
            EXPECT_EQ(combo->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("EMP NAME"));
        }
        EXPECT_GT(view->columnWidth(1), view->columnWidth(0)) << "the name column is the wider";
    }
}
