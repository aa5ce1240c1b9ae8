#pragma once
// What the list screens of the imports share: the list with its "Selected" column, the search row
// and the choice of the workbook to import.
#include <QString>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QTableView;
class QWidget;

namespace dataui {
class QueryGridModel;
}

// A view over the list whose "Selected" title marks or clears every row.
QTableView* CreateMarkedListView(dataui::QueryGridModel* list, QWidget* parent);

// "Search By " with the EMP_NO/EMP_NAME choice and the text box that moves the view.
QHBoxLayout* CreateSearchRow(dataui::QueryGridModel* list, QTableView* view, QComboBox** fieldChoice, QLineEdit** text,
                             QWidget* parent);

// The file dialog in the program folder, the file type's extension first; double quotes removed.
// Empty when cancelled.
QString ChooseImportWorkbook(const QString& fileType);
