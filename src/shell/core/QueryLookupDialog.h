#pragma once
// The look-up of stored selections that "Query Selection" shows: the QUERYHD rows with their CODE
// and DESCRIPTION; OK or a double-click picks the highlighted one.
#include <QDialog>
#include <QString>

class QTableWidget;

namespace shell {

class QueryLookupDialog : public QDialog {
    Q_OBJECT
public:
    explicit QueryLookupDialog(QWidget* parent = nullptr);

    void addRow(const QString& code, const QString& description);
    int rowCount() const;
    // Highlights the row of the code; false when there is none.
    bool selectCode(const QString& code);
    QString selectedCode() const;
    QString selectedDescription() const;

    QTableWidget* Grid;
};

} // namespace shell
