/*
 * Lets the user set one class code per employee in a four-column grid and writes the changed rows
 * one at a time. RunFundClassSetup builds the dialog, has FormCreate read the class list and the
 * employees, and shows it modally if both reads worked. Leaving a row or closing leads to
 * StoreRow, which compares the cell with the copy in employees_ and writes on a difference. Grid
 * row r stands for employees_[r], so the grid must not be sorted or gain rows by itself. loading_
 * keeps the filling of the grid from being taken for a move by the user.
 */
#include "setup/ui/FormLEvySetup.h"

#include "platform/ui/QtUi.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

TFormLEvySetup* FormLEvySetup = nullptr;

namespace {

// The class look-up of the "Actual  CPF" column: a drop-down over "CLASS" and "DESC" that also takes
// a typed value, which the store then checks.
class ClassLookupDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference to the caller's list, not a copy: build() creates the delegate while the
    // list is still empty, and FormCreate fills it later.
    ClassLookupDelegate(const std::vector<setup::FundClass>& classes, QObject* parent)
        : QStyledItemDelegate(parent), classes_(classes)
    {
    }

    // A new drop-down is built for each edit, so it shows the classes held at that moment.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        auto* model = new QStandardItemModel(0, 2, box);
        model->setHorizontalHeaderLabels({QStringLiteral("CLASS"), QStringLiteral("DESC")});
        for (const setup::FundClass& c : classes_)
            model->appendRow({new QStandardItem(c.CLASS), new QStandardItem(c.DESC)});
        auto* view = new QTableView(box);
        box->setModel(model);
        box->setView(view);
        const int charWidth = view->fontMetrics().averageCharWidth();
        // Widths are set after the model is attached, because a table view without columns ignores
        // them. The columns take 8 + 35 = 43 characters and the view at least 45.
        view->setColumnWidth(0, 8 * charWidth);
        view->setColumnWidth(1, 35 * charWidth);
        view->setMinimumWidth(45 * charWidth);
        view->verticalHeader()->hide();
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Sets the text without selecting an entry, so a stored code that is not in the list still
        // appears as it is.
        static_cast<QComboBox*>(editor)->setEditText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Choosing an entry puts its CLASS text in the edit field, so typed and chosen values
        // arrive the same way; " a " becomes "A".
        model->setData(index, static_cast<QComboBox*>(editor)->currentText().trimmed().toUpper());
    }

private:
    const std::vector<setup::FundClass>& classes_;
};

} // namespace

TFormLEvySetup::TFormLEvySetup(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : SetupDialog(parent), conn_(connection), ctx_(context)
{
    setWindowTitle(QStringLiteral("Employee Fund Class"));
    build();
}

TFormLEvySetup::~TFormLEvySetup()
{
    if (FormLEvySetup == this)
        FormLEvySetup = nullptr;
}

void TFormLEvySetup::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    SearchEdit = new QLineEdit;
    SearchEdit->setMaxLength(12);
    top->addWidget(new QLabel(QStringLiteral("Search Employee #")));
    top->addWidget(SearchEdit);
    top->addStretch(1);
    layout->addLayout(top);

    Grid = new QTableWidget(0, 4);
    Grid->setHorizontalHeaderLabels({QStringLiteral("EMPNO"), QStringLiteral("NAME"),
                                     QStringLiteral("Paid CPF\nLevy Fund"), QStringLiteral("Actual  CPF\nLevy Fund")});
    const int widths[] = {12, 43, 10, 11};
    const int charWidth = Grid->fontMetrics().averageCharWidth();
    for (int c = 0; c < 4; ++c)
        Grid->setColumnWidth(c, widths[c] * charWidth);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not take ownership of a delegate, hence Grid as its parent.
    Grid->setItemDelegateForColumn(ColCategory, new ClassLookupDelegate(classes_, Grid));
    watchGridKeys(Grid);
    layout->addWidget(Grid);

    auto* bottom = new QHBoxLayout;
    CloseButton = new QPushButton(QStringLiteral("&Close"));
    bottom->addStretch(1);
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);

    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(SearchEdit, &QLineEdit::textChanged, this, &TFormLEvySetup::SearchChanged);
    // Answering true while loading_ is set lets FormCreate place the cursor without a write.
    storeRowsOnRowChange(Grid, [this](int row) { return loading_ || StoreRow(row); });
}

// Both lists are read before a member changes, so a failure leaves the form as it was. The
// employees are not read once the classes have failed, which keeps the first message in error.
bool TFormLEvySetup::FormCreate()
{
    QString error;
    const auto classes = setup::FundClassesOfYear(conn_, ctx_.IncomeYear, &error);
    const auto employees = classes ? setup::FundClassEmployees(conn_, ctx_, &error) : std::nullopt;
    if (!classes || !employees) {
        ui::showError(error);
        return false;
    }
    classes_ = *classes;
    employees_ = *employees;
    loading_ = true;
    Grid->setRowCount(static_cast<int>(employees_.size()));
    for (int r = 0; r < static_cast<int>(employees_.size()); ++r) {
        const setup::FundClassEmployee& e = employees_[r];
        // The texts stand in the order of the Column enum, since c serves as index to both.
        const QString texts[] = {e.EMP_NO, e.EMP_NAME, e.FUND_LEVY, e.CATEGORY};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c != ColCategory)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            Grid->setItem(r, c, item);
        }
    }
    if (!employees_.empty())
        Grid->setCurrentCell(0, ColCategory);
    loading_ = false;
    return true;
}

bool TFormLEvySetup::FormCloseQuery() { return storeCurrentRow(Grid); }

int TFormLEvySetup::rowCount() const { return Grid->rowCount(); }

int TFormLEvySetup::currentRow() const { return Grid->currentRow(); }

void TFormLEvySetup::setCurrentRow(int row) { Grid->setCurrentCell(row, ColCategory); }

QString TFormLEvySetup::cell(int row, Column column) const
{
    const QTableWidgetItem* item = Grid->item(row, column);
    return item ? item->text() : QString();
}

void TFormLEvySetup::setCategory(int row, const QString& category)
{
    if (QTableWidgetItem* item = Grid->item(row, ColCategory))
        item->setText(category.trimmed().toUpper());
}

int TFormLEvySetup::rowOf(const QString& empNo) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (cell(r, ColEmpNo) == empNo)
            return r;
    return -1;
}

// The range test makes row -1, which an empty grid reports, count as unedited. Blanks around the
// cell's text do not count as a change.
bool TFormLEvySetup::rowEdited(int row) const
{
    return row >= 0 && row < static_cast<int>(employees_.size()) && cell(row, ColCategory).trimmed() != employees_[row].CATEGORY;
}

bool TFormLEvySetup::StoreRow(int row)
{
    if (!rowEdited(row))
        return true;
    const QString value = cell(row, ColCategory).trimmed();
    const RunResult stored = setup::StoreFundClass(conn_, ctx_.IncomeYear, employees_[row].EMP_NO, value);
    if (!stored.IsOk()) {
        ui::showError(stored.Message);
        return false;
    }
    // The copy follows the database after a successful write. A refused row therefore still
    // differs from it and is tried again at the next move or close.
    employees_[row].CATEGORY = value;
    return true;
}

void TFormLEvySetup::SearchChanged(const QString& text)
{
    // An empty search must stop here, as every number starts with an empty text and the cursor
    // would jump to the first row.
    const QString wanted = text.trimmed().toUpper();
    if (wanted.isEmpty())
        return;
    for (int r = 0; r < rowCount(); ++r) {
        if (cell(r, ColEmpNo).toUpper().startsWith(wanted)) {
            // Goes to the first match in grid order: "00" finds 0010 before 0020. This is a row
            // change like the user's own, so an edit in the row being left is stored first.
            setCurrentRow(r);
            return;
        }
    }
}

void RunFundClassSetup(db::Connection& connection, const shell::WorkingContext& context)
{
    FormLEvySetup = new TFormLEvySetup(connection, context);
    // When the lists cannot be read the dialog is not shown; FormCreate has already told the user
    // why.
    if (FormLEvySetup->FormCreate())
        ui::execDialog(*FormLEvySetup);
    delete FormLEvySetup;
    FormLEvySetup = nullptr;
}
