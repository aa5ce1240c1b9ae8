/*
 * Edits the N1CLAIM column of the CODE rows in category NAT. The constructor lays out the window
 * and builds the row model with its save callback; FormCreate then pre-fills the table and reload
 * reads it into the model. Typing in a cell and picking from the search dialog both change that
 * one model, so the callback is the common way to the database. Closing by any route passes
 * through done(), which posts what is still pending first.
 */
#include "submission/ui/FormCodeSetup.h"

#include "platform/db/Query.h"
#include "platform/ui/Ui.h"
#include "shell/ui/FormSearch2.h"
#include "submission/IncomeTaxPreparation.h"
#include "submission/ui/RowEditGrid.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormCodeSetup* FormCodeSetup = nullptr;

namespace {
const QString N1Claim = QStringLiteral("N1CLAIM");
}

TFormCodeSetup::TFormCodeSetup(db::Connection& connection, QWidget* parent) : QDialog(parent), conn_(connection)
{
    FormCodeSetup = this;
    setWindowTitle(QStringLiteral("Nationality Code Setup"));
    resize(468, 540);
    const GridWindowParts parts =
        LayOutGridWindow(*this, QStringLiteral("Please map the IRAS Nationality code to their respective Pendra8.0 "
                                               "Nationality code.\n\nTIP: You can search the code by typing into the dropdown box."));
    wwDBGrid1 = parts.grid;
    Label1 = parts.note;
    BitBtnClose = parts.close;

    model_ = new RowEditModel(
        [this](QVariantMap& row, const QVariantMap& changes, QString* error) {
            QString saved;
            QString message;
            // The row takes the code from saved, which the save call fills, rather than the raw
            // typed text, so the grid shows what was stored. A message can come with a successful
            // save; a failure travels through error and leaves the row as it was.
            if (!SaveNationalityMapping(conn_, row.value(QStringLiteral("CODE")).toString(), changes.value(N1Claim).toString(),
                                        saved, &message, error))
                return false;
            row.insert(N1Claim, saved);
            if (!message.isEmpty())
                ui::showMessage(message);
            return true;
        },
        this);
    model_->setColumns({{QStringLiteral("CODE"), 11, QStringLiteral("CODE"), GridEditor::Plain, {}},
                        {QStringLiteral("DESC"), 39, QStringLiteral("DESC"), GridEditor::Plain, {}},
                        {N1Claim, 14, QStringLiteral("IRASCODE"), GridEditor::Plain, N1Claim}});
    // CODE is the key the save callback uses to find the row, so it must not change in the grid.
    model_->setReadOnly({QStringLiteral("CODE"), QStringLiteral("DESC")});
    grid_ = new RowEditGrid(*wwDBGrid1, *model_);
    const QFontMetrics metrics(wwDBGrid1->font());
    // Widths are given in characters and scaled by the width of a zero plus 8 pixels of margin:
    // with a zero 7 pixels wide, the CODE column gets 11 * 7 + 8 = 85 pixels.
    for (int i = 0; i < model_->columnCount(); ++i)
        wwDBGrid1->setColumnWidth(i, metrics.horizontalAdvance(QLatin1Char('0')) * model_->columns()[i].Width + 8);
    // Entering the code cell opens the search; typing into it edits the code directly.
    wwDBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    connect(wwDBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() == model_->columnOf(N1Claim))
            wwDBComboIRASClick();
    });
    // Comes last because it fills model_ through reload.
    FormCreate();
}

TFormCodeSetup::~TFormCodeSetup()
{
    // A form created later may have taken over the pointer, so it is cleared only while it still
    // names this one.
    if (FormCodeSetup == this)
        FormCodeSetup = nullptr;
}

void TFormCodeSetup::FormCreate()
{
    QStringList messages;
    QString error;
    // The pre-fill runs before reload so that the filled codes appear in the grid; if it fails,
    // the existing mappings are still read.
    if (!PrefillNationalityMapping(conn_, &messages, &error))
        ui::showMessage(error);
    for (const QString& m : messages)
        ui::showMessage(m);
    if (!reload(&error))
        ui::showError(error);
}

bool TFormCodeSetup::reload(QString* error)
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT CODE,CATEGORY,N1CLAIM,\"DESC\"  FROM CODE where CATEGORY='NAT'  "));
    q.addLine(QStringLiteral("ORDER BY CATEGORY, CODE"));
    // A failed query returns before load, so the model keeps the rows it had.
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    model_->load(q);
    return true;
}

bool TFormCodeSetup::OpenUnmapped(QStringList& codes, QString* error) const
{
    return UnmappedNationalityCodes(conn_, codes, error);
}

void TFormCodeSetup::wwDBComboIRASClick()
{
    int row = wwDBGrid1->currentIndex().row();
    // With no current cell the first row is used; an empty grid leaves row at -1 and nothing
    // opens.
    if (row < 0 && model_->rowCount() > 0)
        row = 0;
    if (row < 0)
        return;
    QString value;
    const bool chosen = shell::ShowSearchDialog(QStringLiteral("SELECT IRAS_NAT_CODE, COUNTRY FROM IRAS_NAT_2007 "), QStringLiteral("IRAS_NAT_CODE"),
                            {QStringLiteral("COUNTRY"), QStringLiteral("IRAS_NAT_CODE")}, value, {},
                            {QStringLiteral("IRAS_NAT_2007")});
    // An empty choice is treated like a cancelled search, so the search dialog cannot clear a
    // mapping.
    if (!chosen || value.isEmpty())
        return;
    const QModelIndex cell = model_->index(row, model_->columnOf(N1Claim));
    if (!model_->setData(cell, value))
        ui::showError(model_->lastError());
    wwDBGrid1->setCurrentIndex(cell);
}

void TFormCodeSetup::GTForm1GTOnCloseQuery()
{
    const QModelIndex at = wwDBGrid1->currentIndex();
    // Text in an open cell editor is not in the model yet. It is pushed there first, otherwise
    // post() would save the row without it.
    if (QWidget* editor = wwDBGrid1->indexWidget(at))
        wwDBGrid1->itemDelegateForIndex(at)->setModelData(editor, model_, at);
    if (!model_->post())
        ui::showError(model_->lastError());
}

void TFormCodeSetup::done(int result)
{
    GTForm1GTOnCloseQuery();
    QDialog::done(result);
}
