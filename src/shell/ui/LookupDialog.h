#pragma once
// The look-up dialog the shell's commands show over a query: chosen columns with their widths (in
// characters) and titles, one highlighted row, OK or a double-click picks it.
#include "platform/db/Query.h"
#include "shell/LookupColumn.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QDialogButtonBox;
class QPushButton;
class QTableWidget;

namespace shell {

class LookupDialog : public QDialog {
    Q_OBJECT
public:
    explicit LookupDialog(const QString& caption, QWidget* parent = nullptr);

    // Fills the grid with every row of the open query (or those `keep` accepts); empty `columns`
    // shows all its fields.
    void load(db::Query& query, std::vector<LookupColumn> columns = {},
              const std::function<bool(const db::Query&)>& keep = {});
    int rowCount() const;
    // Highlights the first row whose field holds the value; false when there is none.
    bool selectWhere(const QString& field, const QString& value);
    bool selectRow(int row);
    // A field of the highlighted row (every field of the query is kept, shown or not).
    QVariant value(const QString& field) const;
    QString text(const QString& field) const;
    // An extra button beside OK and Cancel that leaves the dialog open (a caller's re-sort, say).
    QPushButton* addButton(const QString& caption);

    QTableWidget* Grid;

private:
    QDialogButtonBox* buttons_;
    QStringList fields_;
    std::vector<QVariantList> rows_;
};

} // namespace shell
