/*
 * Runs the dialog that maintains one income year's ALLOWNCE codes in a grid. Edits travel from the
 * grid through model_ into the record set codes_, whose hooks pass new rows, changes and deletions
 * to store_; that object applies the rules and returns messages for the dialog to show. The
 * constructor builds the widgets, but the rows are opened by FormCreate, so RunTaxLineSetup calls
 * FormCreate, then FormShow, and then executes the dialog. The record set's insert state decides
 * whether the code column can be typed in and whether storeRow adds or changes.
 */
#include "setup/ui/FormAllowCode.h"

#include "platform/dataui/RecordGrid.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/FrozenColumns.h"
#include "platform/ui/QtUi.h"
#include "setup/IrasParameters.h"
#include "setup/TableRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using setup::AllowanceRow;

// Points to the running dialog while RunTaxLineSetup is active and is null otherwise; the
// destructor clears it too.
TFormAllowCode* FormAllowCode = nullptr;

namespace {

const QString Hint = QStringLiteral("   <F4>/<Right Click>  - Delete  code   <Insert>/<Double Click> - Add Code      ");
// Indexed by TFormAllowCode::Column. The model's columns and the widths in build follow the same
// order, so a new column has to be added in step in each place.
const char* const ColumnFields[] = {"ALLOW_CODE", "DESC", "IS_TAX", "BFIELD"};

QString field(TFormAllowCode::Column column)
{
    return QString::fromLatin1(ColumnFields[column]);
}

// Null and blank text both come out empty, so comparing two cells ignores that difference and
// outer blanks.
QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// `withEmpty` puts a blank item first, through which the user can clear the field. The benefit
// column has it, the tax column doesn't.
QList<dataui::DbChoice::Item> choices(const std::vector<setup::ListEntry>& entries, bool withEmpty)
{
    QList<dataui::DbChoice::Item> items;
    if (withEmpty)
        items.append({QString(), QString()});
    for (const setup::ListEntry& e : entries)
        items.append({e.caption, e.value});
    return items;
}

// Accepts whatever is typed and so leaves the message argument unused; checks on the value are
// left to storeRow.
std::optional<QVariant> trimmedText(const QString& typed, QString*)
{
    return QVariant(typed.trimmed());
}

} // namespace

TFormAllowCode::TFormAllowCode(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : SetupDialog(parent), conn_(connection), ctx_(context), store_(connection, context)
{
    setWindowTitle(QStringLiteral("Allowance / Deduction Code Maintenance"));
    build();
}

TFormAllowCode::~TFormAllowCode()
{
    // Another instance may be the registered one, and its pointer must survive this one's end.
    if (FormAllowCode == this)
        FormAllowCode = nullptr;
}

void TFormAllowCode::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    SearchLabel = new QLabel(QStringLiteral("Search Code :"));
    SearchEdit = new QLineEdit;
    SearchEdit->setMaxLength(8);
    SortedBy = new QComboBox;
    SortedBy->addItem(QStringLiteral("ALLOW_CODE"), QStringLiteral("ALLOW_CODE"));
    SortedBy->addItem(QStringLiteral("DESC"), QStringLiteral("DESC"));
    FixedCol = new QSpinBox;
    FixedCol->setRange(0, 4);
    top->addWidget(SearchLabel);
    top->addWidget(SearchEdit);
    top->addWidget(new QLabel(QStringLiteral("Sorted by")));
    top->addWidget(SortedBy);
    top->addWidget(new QLabel(QStringLiteral("Fixed Col")));
    top->addWidget(FixedCol);
    layout->addLayout(top);

    codes_ = new db::RecordSet(conn_, QStringLiteral("ALLOWNCE"), this);
    // The filter is bound once, so the dialog stays with the income year it was built for.
    codes_->table().setFilter(QStringLiteral("YEAR = :YEAR"), {{QStringLiteral("YEAR"), ctx_.IncomeYear}});
    codes_->setNewRecordHook([this](db::RecordSet& set) {
        const AllowanceRow defaults = store_.NewRow();
        // Null defaults, and keys that aren't fields of the set, are skipped, so the row keeps
        // what the set gave it there.
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            if (!it.value().isNull() && set.hasField(it.key()))
                set.setValue(it.key(), it.value());
    });
    codes_->setStoreHook([this](db::RecordSet&, QString* why) { return storeRow(why); });
    codes_->setRemoveHook([this](db::RecordSet&, QString* why) { return deleteRow(why); });
    // The code is typed only while its row is being inserted.
    codes_->setFieldReadOnly(field(ColCode));
    // Reapplied at each change of state: the code opens for typing when an insert starts and locks
    // again once it is stored or cancelled. A view-only user doesn't get it open at all.
    connect(codes_, &db::RecordSet::stateChanged, this,
            [this] { codes_->setFieldReadOnly(field(ColCode), readOnly_ || !isInserting()); });

    using dataui::GridColumn;
    // An invalid QColor leaves the cell without a special background.
    const auto red = [this](const db::RecordSet&, int row) { return isRed(row) ? QColor(Qt::red) : QColor(); };
    GridColumn code{field(ColCode), QStringLiteral("Code")};
    GridColumn desc{field(ColDesc), QStringLiteral("Description")};
    for (GridColumn* c : {&code, &desc}) {
        c->parse = trimmedText;
        c->background = red;
    }
    GridColumn tax{field(ColTax), QStringLiteral("TAX"), GridColumn::Editor::Choice};
    tax.choices = choices(setup::TaxItems(), false);
    GridColumn benefit{field(ColBenefit), QStringLiteral("Benefit~In Kind"), GridColumn::Editor::Choice};
    benefit.choices = choices(setup::BenefitColumns(), true);
    model_ = new dataui::RecordGridModel(codes_, {code, desc, tax, benefit}, this);

    Grid = new dataui::RecordGrid;
    Grid->setRecordModel(model_);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid->setDeleteQuestion(QStringLiteral("Are you sure to delete record ?"), ui::Icon::Warning);
    // Widths are counted in average characters of the grid's font, so they scale with it.
    const int widths[] = {16, 34, 27, 30};
    const int charWidth = Grid->fontMetrics().averageCharWidth();
    for (int c = 0; c < 4; ++c)
        Grid->setColumnWidth(c, widths[c] * charWidth);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    watchGridKeys(Grid);
    layout->addWidget(Grid);
    frozen_ = new ui::FrozenColumns(Grid);

    auto* bottom = new QHBoxLayout;
    HintPanel = new QLabel(Hint);
    CloseButton = new QPushButton(QStringLiteral("&Close"));
    bottom->addWidget(HintPanel, 1);
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);

    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    // Connected after the items were added: filling an empty combo box changes its current index
    // and would have called SortedByChanged before codes_ existed.
    connect(SortedBy, &QComboBox::currentIndexChanged, this, &TFormAllowCode::SortedByChanged);
    connect(SearchEdit, &QLineEdit::textChanged, this, &TFormAllowCode::SearchChanged);
    connect(FixedCol, &QSpinBox::valueChanged, this, [this](int columns) { frozen_->setCount(columns); });
    // A right click deletes directly instead of opening a menu; the question set on the grid above
    // stands before the deletion.
    connect(Grid, &QWidget::customContextMenuRequested, this, [this] { DeleteCode(); });
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click on the item column (IS_TAX) belongs to its list, not to adding.
        if (!field(Column(index.column())).startsWith(QLatin1String("IS")))
            AddCode();
    });
}

void TFormAllowCode::FormCreate()
{
    // This informs the user and doesn't stop the dialog; the rows are still opened below.
    if (!store_.HasCompanySetup())
        ui::showMessage(QStringLiteral("Company Setup undefined !"));
    // "T" in ViewDataRight means view only, and readOnly_ also guards AddCode and DeleteCode.
    readOnly_ = ctx_.ViewDataRight == QLatin1String("T");
    // A user who may only view changes the Appendix 8A column alone.
    for (Column c : {ColCode, ColDesc, ColTax})
        codes_->setFieldReadOnly(field(c), readOnly_ || c == ColCode);
    Grid->setAllowInsert(!readOnly_);
    Grid->setAllowDelete(!readOnly_);
    // Taken before the rows are opened, because isRed consults it when the grid asks for a cell's
    // colour.
    usedCodes_ = store_.UsedCodes();
    reload({});
}

void TFormAllowCode::FormShow()
{
    Grid->setFocus();
    SortedBy->setCurrentIndex(0);
}

void TFormAllowCode::reload(const QString& keepCode)
{
    // Drops an unfinished edit, so a caller that wants to keep it has to store it first, as
    // SortedByChanged does.
    codes_->cancel();
    // Descriptions may repeat, so the code is the second key and fixes the order among equal ones.
    codes_->table().setIndexFields(order_ == QLatin1String("DESC") ? QStringLiteral("DESC;ALLOW_CODE")
                                                                   : QStringLiteral("ALLOW_CODE"));
    // Opened again: the order's columns are taken at opening.
    if (!codes_->open()) {
        ui::showError(codes_->lastError());
        return;
    }
    // Falls back to the first row when no code was given or the code is no longer in the table.
    if (keepCode.isEmpty() || !codes_->locate(field(ColCode), {keepCode}))
        codes_->first();
}

// Takes the current row as the table holds it, ignoring pending edits, where editedRow reads the
// edited values. Both use upper-case field names as keys, which lets storeRow compare them. The
// row id goes along under its own key.
AllowanceRow TFormAllowCode::storedRow() const
{
    AllowanceRow row;
    const int at = codes_->recNo();
    for (const QString& f : codes_->fieldNames())
        row.insert(f.toUpper(), codes_->table().valueAt(at, f));
    row.insert(QString::fromLatin1(setup::RowIdKey), codes_->table().rowidAt(at));
    return row;
}

AllowanceRow TFormAllowCode::editedRow() const
{
    AllowanceRow row;
    for (const QString& f : codes_->fieldNames())
        row.insert(f.toUpper(), codes_->value(f));
    return row;
}

bool TFormAllowCode::storeRow(QString* why)
{
    const bool adding = isInserting();
    const AllowanceRow values = editedRow();
    if (!adding) {
        const AllowanceRow stored = storedRow();
        bool changed = false;
        // An edit that alters nothing but blanks, such as "BONUS" to "BONUS ", counts as unchanged
        // and succeeds without calling store_.
        for (const QString& f : codes_->fieldNames())
            changed = changed || textOf(values.value(f.toUpper())) != textOf(stored.value(f.toUpper()));
        if (!changed)
            return true;
    }
    // Change needs the stored row beside the new values; an added row has no stored counterpart.
    const setup::CodeStoreResult stored = adding ? store_.Add(values) : store_.Change(storedRow(), values);
    if (!stored.result.IsOk()) {
        *why = stored.result.Message;
        return false;
    }
    // Notices accompany a successful store and don't undo it.
    for (const QString& notice : stored.notices)
        ui::showMessage(notice);
    return true;
}

bool TFormAllowCode::deleteRow(QString* why)
{
    const AllowanceRow values = storedRow();
    const setup::DeletionPlan plan = store_.PlanDeletion(values);
    // A notice is shown here and the row stays; `why` is left untouched. An error goes back
    // through `why` instead.
    if (!plan.notice.isEmpty()) {
        ui::showMessage(plan.notice);
        return false;
    }
    if (!plan.error.isEmpty()) {
        *why = plan.error;
        return false;
    }
    // Asked only when the plan calls for it, with No as the default, so pressing Enter by reflex
    // keeps the code.
    if (plan.asksReserved && ui::ask(QStringLiteral("You try to delete reserved code  ?"), ui::Buttons::YesNo,
                                     ui::Answer::No, ui::Icon::Warning) != ui::Answer::Yes) {
        *why = QStringLiteral("Press any key to continue !");
        return false;
    }
    const RunResult deleted = store_.Delete(values, plan.keepsReportColumn);
    *why = deleted.Message;
    return deleted.IsOk();
}

QString TFormAllowCode::cell(int row, Column column) const
{
    return textOf(codes_->valueAt(row, field(column)));
}

// Goes through the model, so the column's parser and the field locks apply as they do for typing.
// A cell that isn't editable is silently left alone.
void TFormAllowCode::setCell(int row, Column column, const QString& value)
{
    const QModelIndex index = model_->index(row, column);
    if (model_->flags(index) & Qt::ItemIsEditable)
        model_->setData(index, value, Qt::EditRole);
}

// A row being inserted comes after the stored ones: with five records, at 0 to 4, it is row 5. An
// empty table gives -1.
int TFormAllowCode::currentRow() const
{
    if (isInserting())
        return codes_->recordCount();
    return codes_->recordCount() > 0 ? codes_->recNo() : -1;
}

void TFormAllowCode::setCurrentRow(int row) { Grid->moveToRow(row); }

bool TFormAllowCode::isInserting() const { return codes_->state() == db::RecordSet::State::Insert; }

// The match is exact and case-sensitive against the trimmed cell, so a `code` with outer blanks
// isn't found.
int TFormAllowCode::rowOf(const QString& code) const
{
    for (int r = 0; r < model_->rowCount(); ++r)
        if (cell(r, ColCode) == code)
            return r;
    return -1;
}

bool TFormAllowCode::isRed(int row) const
{
    AllowanceRow values;
    values.insert(field(ColCode), cell(row, ColCode));
    values.insert(field(ColTax), cell(row, ColTax));
    return setup::ShowsRed(values, usedCodes_);
}

bool TFormAllowCode::StoreCurrent() { return dataui::postOrShow(*codes_); }

void TFormAllowCode::CancelCurrent() { codes_->cancel(); }

void TFormAllowCode::AddCode()
{
    // A second double click during an insert must not start another row.
    if (readOnly_ || isInserting())
        return;
    Grid->insertRow();
}

void TFormAllowCode::DeleteCode()
{
    if (!readOnly_)
        Grid->deleteCurrentRow();
}

void TFormAllowCode::SortedByChanged(int index)
{
    order_ = SortedBy->itemData(index).toString();
    SearchLabel->setText(order_ == QLatin1String("ALLOW_CODE") ? QStringLiteral("Search Code :")
                                                               : QStringLiteral("Search Desc :"));
    // The edit is stored before reload, which would cancel it. The current code is passed on so
    // that the cursor returns to the same record in the new order.
    if (StoreCurrent())
        reload(cell(currentRow(), ColCode));
}

void TFormAllowCode::SearchChanged(const QString& text)
{
    // Moving to another record would leave a pending edit behind, so it is stored first; if that
    // fails, the cursor stays where it is. Clearing the search box doesn't move it either.
    if (text.isEmpty() || !StoreCurrent())
        return;
    db::LocateOptions options;
    // With both options a typed "bo" can find "BONUS", so the search narrows as the user types.
    options.partialKey = true;
    options.caseInsensitive = true;
    codes_->locate(field(order_ == QLatin1String("ALLOW_CODE") ? ColCode : ColDesc), {text}, options);
}

bool TFormAllowCode::FormCloseQuery()
{
    // Text still in a cell editor hasn't reached the record set, so without this the isEditing
    // test below could miss it and the change would be lost.
    Grid->commitOpenEditor();
    if (!codes_->isEditing())
        return true;
    // Yes allows closing only if the row could be stored, so a refused row keeps the dialog open.
    // No discards the edit and closes.
    if (ui::ask(QStringLiteral("Code Table Changed, Save ?"), ui::Buttons::YesNo, ui::Answer::Yes,
                ui::Icon::Information) == ui::Answer::Yes)
        return StoreCurrent();
    CancelCurrent();
    return true;
}

void TFormAllowCode::keyPressEvent(QKeyEvent* event)
{
    // Enter moves to the next field; passed on to QDialog, it would press the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RunTaxLineSetup(db::Connection& connection, const shell::WorkingContext& context)
{
    FormAllowCode = new TFormAllowCode(connection, context);
    FormAllowCode->FormCreate();
    FormAllowCode->FormShow();
    ui::execDialog(*FormAllowCode);
    // The dialog was created without a parent, so nothing else frees it.
    delete FormAllowCode;
    FormAllowCode = nullptr;
}
