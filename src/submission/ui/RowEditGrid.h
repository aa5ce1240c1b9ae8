#pragma once
// The grid over a RowEditModel as the fix-up and mapping windows use it: leaving a row saves it (a
// refused save shows the database's message and brings the grid back to that row), Enter between
// edits moves to the next cell, and each column gets its editor (plain, the NAT look-up, gender).
#include "submission/ui/RowEditModel.h"

#include <QObject>
#include <QStyledItemDelegate>

class QDialog;
class QLabel;
class QPushButton;
class QTableView;

// The window layout of the grid dialogs: the grid filling the window, a bold note under it and a
// Close button (which rejects the dialog) at the bottom right.
struct GridWindowParts {
    QTableView* grid;
    QLabel* note;
    QPushButton* close;
};
GridWindowParts LayOutGridWindow(QDialog& dialog, const QString& note);

class RowEditGrid : public QObject {
    Q_OBJECT
public:
    // Attaches to `view` showing `model`; both outlive the attachment (children of one window).
    RowEditGrid(QTableView& view, RowEditModel& model);

    // The 'NAT' codes the look-up editor offers: code and description.
    void setNationalityCodes(const QList<QPair<QString, QString>>& codes) { codes_ = codes; }
    const QList<QPair<QString, QString>>& nationalityCodes() const { return codes_; }
    // Moves to the next cell, on to the next row's first editable cell after the last column.
    void moveToNextCell();
    // Posts the row in edit; a refusal is shown and the grid goes back to the row.
    bool postShowingError();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView& view_;
    RowEditModel& model_;
    QList<QPair<QString, QString>> codes_;
};

class RowEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowEditDelegate(RowEditGrid& grid, RowEditModel& model, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    RowEditGrid& grid_;
    RowEditModel& model_;
};
