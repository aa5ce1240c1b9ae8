/*
 * Offers the parts of an import list screen as free functions, for a window that owns its own
 * model and layout. CreateMarkedListView comes first, since CreateSearchRow needs the view it
 * returns. ChooseImportWorkbook stands alone and works from the file type's text.
 */
#include "maintenance/ui/ImportScreen.h"

#include "platform/dataui/RecordGrid.h"
#include "platform/paths/Paths.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

QTableView* CreateMarkedListView(dataui::QueryGridModel* list, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setModel(list);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list, not the view, is the context object, so the lambda cannot outlive the pointer it
    // captured.
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, list, [list](int section) {
        if (section == 0)
            list->toggleSelectAll();
    });
    return view;
}

QHBoxLayout* CreateSearchRow(dataui::QueryGridModel* list, QTableView* view, QComboBox** fieldChoice, QLineEdit** text,
                             QWidget* parent)
{
    *fieldChoice = new QComboBox(parent);
    *text = new QLineEdit(parent);
    // Both output pointers must be filled before this line, because the search object receives the
    // two new widgets. It is not returned; the parent passed as its last argument is the only link
    // kept here.
    new dataui::GridSearch(list, view, *fieldChoice, *text,
                           {{QStringLiteral("EMP_NO"), QStringLiteral("EMP_NO")}, {QStringLiteral("EMP_NAME"), QStringLiteral("EMP_NAME")}},
                           true, parent);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Search By "), parent));
    row->addWidget(*fieldChoice);
    row->addWidget(*text, 1);
    return row;
}

QString ChooseImportWorkbook(const QString& fileType)
{
    const bool xlsFirst = fileType == QLatin1String("Excel (*.xls)");
    const QString filter = xlsFirst ? QStringLiteral("*.XLS (*.XLS *.xls);;*.XLSX (*.XLSX *.xlsx)")
                                    : QStringLiteral("*.XLSX (*.XLSX *.xlsx);;*.XLS (*.XLS *.xls)");
    QString fileName = ui::chooseOpenFile(QStringLiteral("Open"), paths::programFolder(), filter);
    return fileName.remove(QLatin1Char('"'));
}
