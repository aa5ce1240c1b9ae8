/*
 * Shows employees in an editable grid described by a FixupGrid and writes the changed columns of a
 * row back to its employee. The constructor loads the nationality codes for the look-up editor;
 * the caller then passes the same FixupGrid to Configure for the columns and to OpenQuery for the
 * rows. Closing goes through done(), which keeps the window open when a pending edit cannot be
 * saved.
 */
#include "submission/ui/FormCodeSetupNAT.h"

#include "platform/db/Query.h"
#include "platform/ui/Ui.h"
#include "submission/ui/RowEditGrid.h"

#include <QAbstractItemDelegate>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormCodeSetupNAT* FormCodeSetupNAT = nullptr;

TFormCodeSetupNAT::TFormCodeSetupNAT(db::Connection& connection, QWidget* parent) : QDialog(parent), conn_(connection)
{
    FormCodeSetupNAT = this;
    setWindowTitle(QStringLiteral("Nationality Code Setup"));
    resize(609, 523);
    const GridWindowParts parts =
        LayOutGridWindow(*this, QStringLiteral("Please map the IRAS Nationality code to their respective Pendra8.0 "
                                               "Nationality code\n\nTIP: You can searchthe code by typing into the dropdown box."));
    wwDBGrid1 = parts.grid;
    Label1 = parts.note;

    model_ = new RowEditModel(
        [this](QVariantMap& row, const QVariantMap& changes, QString* error) {
            // The employee is found by EMP_NO from the row, so each fix-up query has to select
            // that column even if the grid does not show it.
            return UpdateEmployeeColumns(conn_, row.value(QStringLiteral("EMP_NO")).toString(), changes, error);
        },
        this);
    grid_ = new RowEditGrid(*wwDBGrid1, *model_);
    FormCreate();
}

TFormCodeSetupNAT::~TFormCodeSetupNAT()
{
    if (FormCodeSetupNAT == this)
        FormCodeSetupNAT = nullptr;
}

void TFormCodeSetupNAT::FormCreate()
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT CODE, \"DESC\" FROM CODE WHERE CATEGORY = 'NAT' ORDER BY CODE"));
    // On a failure the look-up editor gets no codes, but the window still opens and the other
    // columns can be edited.
    if (!q.open()) {
        ui::showError(q.lastError());
        return;
    }
    QList<QPair<QString, QString>> codes;
    for (bool row = !q.eof(); row; row = q.next())
        codes.append({q.asString(QStringLiteral("CODE")), q.asString(QStringLiteral("DESC"))});
    grid_->setNationalityCodes(codes);
}

void TFormCodeSetupNAT::Configure(const FixupGrid& grid)
{
    setWindowTitle(grid.Caption);
    Label1->setText(grid.Note);
    genderVisible_ = grid.GenderVisible;
    lookupBound_ = grid.LookupBound;
    // A copy, because the editors may be changed below while the caller's grid description stays
    // as it is.
    QList<GridColumn> columns = grid.Columns;
    // A grid without the look-up has no NAT editor to offer.
    if (!lookupBound_) {
        for (GridColumn& c : columns)
            if (c.Editor == GridEditor::NationalityLookup)
                c.Editor = GridEditor::Plain;
    }
    model_->setColumns(columns);
    model_->setReadOnly(grid.ReadOnly);
    const QFontMetrics metrics(wwDBGrid1->font());
    for (int i = 0; i < columns.size(); ++i)
        wwDBGrid1->setColumnWidth(i, metrics.horizontalAdvance(QLatin1Char('0')) * columns[i].Width + 8);
}

bool TFormCodeSetupNAT::OpenQuery(const FixupGrid& grid, const EmployeeInList& employees,
                                  const shell::WorkingContext& context, QString* error)
{
    db::Query q(conn_);
    PrepareFixupQuery(q, grid, employees, context);
    // A failed query returns before load, so earlier rows stay in the model and RowCount() still
    // counts them.
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    model_->load(q);
    return true;
}

int TFormCodeSetupNAT::RowCount() const
{
    return model_->rowCount();
}

bool TFormCodeSetupNAT::FormCloseQuery()
{
    // Without a pending edit the window closes with no question.
    if (!model_->isEditing())
        return true;
    if (ui::ask(QStringLiteral("Save changes ?"), ui::Buttons::YesNo, ui::Answer::Yes, ui::Icon::Question) == ui::Answer::No) {
        model_->cancel();
        return true;
    }
    // False when the save is refused; done() then leaves the window open so the user can correct
    // the value.
    return grid_->postShowingError();
}

void TFormCodeSetupNAT::done(int result)
{
    // The cell being typed into is part of the edit.
    const QModelIndex at = wwDBGrid1->currentIndex();
    // Must run before FormCloseQuery: text that is still only in the cell editor might not count
    // as an edit, and the window would close without asking.
    if (QWidget* editor = wwDBGrid1->indexWidget(at))
        wwDBGrid1->itemDelegateForIndex(at)->setModelData(editor, model_, at);
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}
