#pragma once
// "Adhoc Query": one list of employees or codes; the highlighted rows (or all but them) become the
// current selection on "Use Query", which sets Tag to 99 so that the main window recounts.
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TFormACQuery : public QDialog {
    Q_OBJECT
public:
    TFormACQuery(db::Connection& conn, shell::WorkingContext& context, QWidget* parent = nullptr);

    // The value of the chosen "Query Field" entry (EMP_NO, DEP, ...).
    QString fieldValue() const;
    // Reloads the list for the chosen field; called on opening and on every change of the field.
    bool FieldChange();
    // The "Search" box: jumps to the first row whose first column begins with the text.
    void SearchChange(const QString& text);
    // "Use Query": nothing without a highlighted row; otherwise the selection, the ADHOC row, Tag 99
    // and the form closes.
    void UseQueryClick();
    void CloseClick();

    // Highlights a row in addition to those already highlighted (as a ctrl-click does).
    void highlightRow(int row);
    // The values "Use Query" takes from the highlighted rows, in the order they were highlighted.
    QStringList highlightedValues() const;

    int Tag = 0;
    QString StatusText;  // status panel 3 after "Use Query"

    QComboBox* ComboField;
    QLineEdit* EditSearch;
    QTableWidget* Grid;
    QCheckBox* CheckExclusion;
    QPushButton* ButtonUseQuery;
    QPushButton* ButtonClose;

private:
    db::Query list_;
    shell::WorkingContext& context_;
    QList<int> highlightOrder_;
};
