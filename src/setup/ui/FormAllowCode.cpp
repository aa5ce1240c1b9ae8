#include "setup/ui/FormAllowCode.h"

#include "platform/ui/FrozenColumns.h"
#include "platform/ui/Ui.h"
#include "setup/IrasParameters.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using setup::AllowanceRow;

TFormAllowCode* FormAllowCode = nullptr;

namespace {

const QString Hint = QStringLiteral("   <F4>/<Right Click>  - Delete  code   <Insert>/<Double Click> - Add Code      ");
const char* const ColumnFields[] = {"ALLOW_CODE", "DESC", "IS_TAX", "BFIELD"};

QString textOf(const AllowanceRow& row, const char* column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString().trimmed();
}

QComboBox* listBox(const std::vector<setup::ListEntry>& entries, bool withEmpty)
{
    auto* box = new QComboBox;
    if (withEmpty)
        box->addItem(QString(), QString());
    for (const setup::ListEntry& e : entries)
        box->addItem(e.caption, e.value);
    return box;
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

    Grid = new QTableWidget(0, 4);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("TAX"),
                                     QStringLiteral("Benefit\nIn Kind")});
    const int widths[] = {16, 34, 27, 30};
    const int charWidth = Grid->fontMetrics().averageCharWidth();
    for (int c = 0; c < 4; ++c)
        Grid->setColumnWidth(c, widths[c] * charWidth);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    watchGridKeys(Grid);
    layout->addWidget(Grid);
    frozen_ = new ui::FrozenColumns(Grid);

    auto* bottom = new QHBoxLayout;
    HintPanel = new QLabel(Hint);
    CloseButton = new QPushButton(QStringLiteral("&Close"));
    CloseButton->setAutoDefault(false);
    bottom->addWidget(HintPanel, 1);
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);

    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(SortedBy, &QComboBox::currentIndexChanged, this, &TFormAllowCode::SortedByChanged);
    connect(SearchEdit, &QLineEdit::textChanged, this, &TFormAllowCode::SearchChanged);
    connect(FixedCol, &QSpinBox::valueChanged, this, [this](int columns) { frozen_->setCount(columns); });
    connect(Grid, &QWidget::customContextMenuRequested, this, [this] {
        if (!readOnly_)
            DeleteCode();
    });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        // A double click on the item column (IS_TAX) belongs to its list, not to adding.
        if (!readOnly_ && !QString::fromLatin1(ColumnFields[column]).startsWith(QLatin1String("IS")))
            AddCode();
    });
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (!loading_)
            rowChanged(row, previous);
    });
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!loading_)
            paintRow(item->row());
    });
}

void TFormAllowCode::FormCreate()
{
    if (!store_.HasCompanySetup())
        ui::showMessage(QStringLiteral("Company Setup undefined !"));
    readOnly_ = ctx_.ViewDataRight == QLatin1String("T");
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
    loading_ = true;
    QString error;
    rows_ = store_.YearRows(order_, &error);
    if (!error.isEmpty())
        ui::showError(error);
    Grid->clearContents();
    Grid->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        fillRow(i, rows_[i]);
    inserting_ = false;
    int current = rows_.empty() ? -1 : 0;
    if (!keepCode.isEmpty() && rowOf(keepCode) >= 0)
        current = rowOf(keepCode);
    if (current >= 0)
        Grid->setCurrentCell(current, ColCode);
    loading_ = false;
}

void TFormAllowCode::fillRow(int row, const AllowanceRow& values)
{
    const bool wasLoading = loading_;
    loading_ = true;
    const bool newRow = row >= static_cast<int>(rows_.size());
    for (Column c : {ColCode, ColDesc}) {
        auto* item = new QTableWidgetItem(textOf(values, ColumnFields[c]));
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        // The code is typed only while its row is being inserted.
        const bool editable = !readOnly_ && (c == ColDesc || newRow);
        if (editable)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        Grid->setItem(row, c, item);
    }
    auto* tax = listBox(setup::TaxItems(), false);
    tax->setCurrentIndex(tax->findData(textOf(values, "IS_TAX")));
    tax->setEnabled(!readOnly_);
    auto* benefit = listBox(setup::BenefitColumns(), true);
    benefit->setCurrentIndex(std::max(0, benefit->findData(textOf(values, "BFIELD"))));
    Grid->setCellWidget(row, ColTax, tax);
    Grid->setCellWidget(row, ColBenefit, benefit);
    connect(tax, &QComboBox::currentIndexChanged, this, [this, tax] {
        for (int r = 0; r < Grid->rowCount(); ++r)
            if (Grid->cellWidget(r, ColTax) == tax)
                paintRow(r);
    });
    paintRow(row);
    loading_ = wasLoading;
}

QString TFormAllowCode::cell(int row, Column column) const
{
    if (column == ColTax || column == ColBenefit) {
        auto* box = qobject_cast<QComboBox*>(Grid->cellWidget(row, column));
        return box && box->currentIndex() >= 0 ? box->currentData().toString() : QString();
    }
    const QTableWidgetItem* item = Grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

void TFormAllowCode::setCell(int row, Column column, const QString& value)
{
    if (column == ColTax || column == ColBenefit) {
        auto* box = qobject_cast<QComboBox*>(Grid->cellWidget(row, column));
        if (box && box->isEnabled())
            box->setCurrentIndex(box->findData(value));
        return;
    }
    QTableWidgetItem* item = Grid->item(row, column);
    if (item && (item->flags() & Qt::ItemIsEditable))
        item->setText(value);
}

int TFormAllowCode::currentRow() const { return Grid->currentRow(); }

void TFormAllowCode::setCurrentRow(int row) { Grid->setCurrentCell(row, ColCode); }

int TFormAllowCode::rowOf(const QString& code) const
{
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (cell(r, ColCode) == code)
            return r;
    return -1;
}

AllowanceRow TFormAllowCode::editedRow(int row) const
{
    AllowanceRow values = row < static_cast<int>(rows_.size()) ? rows_[row] : store_.NewRow();
    for (Column c : {ColCode, ColDesc, ColTax, ColBenefit})
        values.insert(QString::fromLatin1(ColumnFields[c]), cell(row, c));
    return values;
}

bool TFormAllowCode::rowEdited(int row) const
{
    if (row < 0)
        return false;
    if (row >= static_cast<int>(rows_.size()))
        return inserting_;
    for (Column c : {ColCode, ColDesc, ColTax, ColBenefit})
        if (cell(row, c) != textOf(rows_[row], ColumnFields[c]))
            return true;
    return false;
}

bool TFormAllowCode::isRed(int row) const
{
    AllowanceRow values;
    values.insert(QStringLiteral("ALLOW_CODE"), cell(row, ColCode));
    values.insert(QStringLiteral("IS_TAX"), cell(row, ColTax));
    return setup::ShowsRed(values, usedCodes_);
}

void TFormAllowCode::paintRow(int row)
{
    const bool red = isRed(row);
    for (Column c : {ColCode, ColDesc}) {
        if (QTableWidgetItem* item = Grid->item(row, c)) {
            item->setBackground(red ? QBrush(Qt::red) : QBrush());
            item->setForeground(red ? QBrush(Qt::black) : QBrush());
        }
    }
}

void TFormAllowCode::rowChanged(int row, int previous)
{
    if (previous < 0 || previous == row || !rowEdited(previous))
        return;
    if (!StoreCurrentAt(previous)) {
        loading_ = true;
        Grid->setCurrentCell(previous, ColCode);
        loading_ = false;
    }
}

bool TFormAllowCode::StoreCurrent() { return StoreCurrentAt(currentRow()); }

bool TFormAllowCode::StoreCurrentAt(int row)
{
    if (!rowEdited(row))
        return true;
    const AllowanceRow values = editedRow(row);
    const bool adding = row >= static_cast<int>(rows_.size());
    const setup::CodeStoreResult stored = adding ? store_.Add(values) : store_.Change(rows_[row], values);
    if (!stored.result.IsOk()) {
        if (!stored.result.Message.isEmpty())
            ui::showError(stored.result.Message);
        return false;
    }
    for (const QString& notice : stored.notices)
        ui::showMessage(notice);
    reload(textOf(values, "ALLOW_CODE"));
    return true;
}

void TFormAllowCode::CancelCurrent() { reload(cell(currentRow(), ColCode)); }

void TFormAllowCode::AddCode()
{
    if (readOnly_ || inserting_ || !StoreCurrent())
        return;
    const int row = Grid->rowCount();
    loading_ = true;
    Grid->setRowCount(row + 1);
    fillRow(row, store_.NewRow());
    inserting_ = true;
    Grid->setCurrentCell(row, ColCode);
    loading_ = false;
}

void TFormAllowCode::DeleteCode()
{
    const int row = currentRow();
    if (readOnly_ || row < 0)
        return;
    if (ui::ask(QStringLiteral("Are you sure to delete record ?"), ui::Buttons::YesNo, ui::Answer::No,
                ui::Icon::Warning) != ui::Answer::Yes)
        return;
    if (row >= static_cast<int>(rows_.size())) {
        reload({});
        return;
    }
    const AllowanceRow& values = rows_[row];
    const setup::DeletionPlan plan = store_.PlanDeletion(values);
    if (!plan.notice.isEmpty()) {
        ui::showMessage(plan.notice);
        return;
    }
    if (!plan.error.isEmpty()) {
        ui::showError(plan.error);
        return;
    }
    if (plan.asksReserved && ui::ask(QStringLiteral("You try to delete reserved code  ?"), ui::Buttons::YesNo,
                                     ui::Answer::No, ui::Icon::Warning) != ui::Answer::Yes) {
        ui::showError(QStringLiteral("Press any key to continue !"));
        return;
    }
    const RunResult deleted = store_.Delete(values, plan.keepsReportColumn);
    if (!deleted.IsOk()) {
        if (!deleted.Message.isEmpty())
            ui::showError(deleted.Message);
        return;
    }
    reload({});
}

void TFormAllowCode::SortedByChanged(int index)
{
    order_ = SortedBy->itemData(index).toString();
    SearchLabel->setText(order_ == QLatin1String("ALLOW_CODE") ? QStringLiteral("Search Code :")
                                                               : QStringLiteral("Search Desc :"));
    if (StoreCurrent())
        reload(cell(currentRow(), ColCode));
}

void TFormAllowCode::SearchChanged(const QString& text)
{
    if (text.isEmpty())
        return;
    const Column column = order_ == QLatin1String("ALLOW_CODE") ? ColCode : ColDesc;
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (cell(r, column).startsWith(text, Qt::CaseInsensitive)) {
            setCurrentRow(r);
            return;
        }
}

bool TFormAllowCode::FormCloseQuery()
{
    const int row = currentRow();
    if (!rowEdited(row))
        return true;
    if (ui::ask(QStringLiteral("Code Table Changed, Save ?"), ui::Buttons::YesNo, ui::Answer::Yes,
                ui::Icon::Information) == ui::Answer::Yes)
        return StoreCurrentAt(row);
    CancelCurrent();
    return true;
}

void TFormAllowCode::keyPressEvent(QKeyEvent* event)
{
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
    delete FormAllowCode;
    FormAllowCode = nullptr;
}
