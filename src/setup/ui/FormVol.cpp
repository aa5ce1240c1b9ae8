/*
 * Edits the voluntary contribution rates of one employee at a time, one grid row for each period
 * of the income year. loadList fills employees_ and both lookups in the same order, index_ picks
 * the employee in all three, and ShowEmployee rereads that employee's rates into rates_ and the
 * grid. Edits go to the database row by row through StoreRow, and navigation, lookups, adding and
 * closing first store the pending row and stop if that fails. loading_ is set while code fills the
 * controls, so that those changes are not taken for the user's.
 */
#include "setup/ui/FormVol.h"

#include "engine/DataModuleEmp.h"
#include "platform/ui/QtUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormVol* FormVol = nullptr;

namespace {

// Used both to fill the cells and to compare them in StoreRow. With two different formats,
// untouched rows would look edited.
QString rateText(const Currency& rate) { return rate.toString(2); }

} // namespace

TFormVol::TFormVol(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : SetupDialog(parent), conn_(connection), ctx_(context), module_(std::make_unique<TDataModuleEmp>(connection, context))
{
    setWindowTitle(QStringLiteral("Employee Voluntary Contribution Setup"));
    build();
}

TFormVol::~TFormVol()
{
    // Clears the global only when it points to this window, so destroying another instance leaves
    // it alone.
    if (FormVol == this)
        FormVol = nullptr;
}

void TFormVol::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    EmpNoLookup = new QComboBox;
    NameLookup = new QComboBox;
    for (QComboBox* lookup : {EmpNoLookup, NameLookup}) {
        lookup->setEditable(true);
        // Typed text must not become a new item, since item positions have to match those in
        // employees_.
        lookup->setInsertPolicy(QComboBox::NoInsert);
    }
    top->addWidget(new QLabel(QStringLiteral("Employee #")), 0, 0);
    top->addWidget(EmpNoLookup, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Name")), 1, 0);
    top->addWidget(NameLookup, 1, 1);
    ContributorsBox = new QCheckBox(QStringLiteral("Show  employees who contributed voluntary Fund ?"));
    top->addWidget(ContributorsBox, 2, 0, 1, 2);
    layout->addLayout(top);

    auto* navigation = new QHBoxLayout;
    FirstButton = new QPushButton(QStringLiteral("|<"));
    PriorButton = new QPushButton(QStringLiteral("<"));
    NextButton = new QPushButton(QStringLiteral(">"));
    LastButton = new QPushButton(QStringLiteral(">|"));
    for (QPushButton* b : {FirstButton, PriorButton, NextButton, LastButton}) {
        navigation->addWidget(b);
    }
    navigation->addStretch(1);
    layout->addLayout(navigation);

    Grid = new QTableWidget(0, 3);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Period"), QStringLiteral("Vol 'Ee"), QStringLiteral("Vol ' Er")});
    // Widths are in characters: at an average of 7 pixels, the Period column becomes 10 * 7 = 70
    // pixels wide.
    const int widths[] = {10, 13, 12};
    const int charWidth = Grid->fontMetrics().averageCharWidth();
    for (int c = 0; c < 3; ++c)
        Grid->setColumnWidth(c, widths[c] * charWidth);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->installEventFilter(this);
    layout->addWidget(Grid);

    auto* bottom = new QHBoxLayout;
    AddButton = new QPushButton(QStringLiteral("Add"));
    DeleteButton = new QPushButton(QStringLiteral("Delete"));
    AddAllButton = new QPushButton(QStringLiteral("&Add All"));
    CloseButton = new QPushButton(QStringLiteral("&Close"));
    for (QPushButton* b : {AddButton, DeleteButton, AddAllButton, CloseButton}) {
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    connect(FirstButton, &QPushButton::clicked, this, &TFormVol::First);
    connect(PriorButton, &QPushButton::clicked, this, &TFormVol::Prior);
    connect(NextButton, &QPushButton::clicked, this, &TFormVol::Next);
    connect(LastButton, &QPushButton::clicked, this, &TFormVol::Last);
    connect(AddButton, &QPushButton::clicked, this, &TFormVol::Add);
    connect(DeleteButton, &QPushButton::clicked, this, &TFormVol::Delete);
    connect(AddAllButton, &QPushButton::clicked, this, &TFormVol::AddAll);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ContributorsBox, &QCheckBox::clicked, this, &TFormVol::ContributorsClicked);
    // activated fires for a user's choice and not for setCurrentIndex, so ShowEmployee does not
    // call itself through it. Both lookups carry EMP_NO as item data, so a choice by name arrives
    // as a number too.
    connect(EmpNoLookup, &QComboBox::activated, this, [this](int i) { ChooseEmployee(EmpNoLookup->itemData(i).toString()); });
    connect(NameLookup, &QComboBox::activated, this, [this](int i) { ChooseEmployee(NameLookup->itemData(i).toString()); });
    EmpNoLookup->installEventFilter(this);
    NameLookup->installEventFilter(this);
    // Answering true while loading lets the current cell change during a refill without storing
    // half-filled rows.
    storeRowsOnRowChange(Grid, [this](int row) { return loading_ || StoreRow(row); });
}

bool TFormVol::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EmpNoLookup && event->type() == QEvent::FocusIn)
        EnterLookup(false);
    else if (watched == NameLookup && event->type() == QEvent::FocusIn)
        EnterLookup(true);
    else if (watched == Grid && event->type() == QEvent::KeyPress
             && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
        // Enter moves to the next cell, as Tab does.
        const int column = Grid->currentColumn();
        // The period column is skipped on the way: from ColEr the cursor goes to ColEe of the next
        // row, and in the last row it stays where it is.
        const int row = Grid->currentRow();
        if (column < ColEr)
            Grid->setCurrentCell(row, column + 1);
        else if (row + 1 < Grid->rowCount())
            Grid->setCurrentCell(row + 1, ColEe);
        // The key is swallowed even when the cursor could not move, so the grid does not act on it
        // as well.
        return true;
    }
    return SetupDialog::eventFilter(watched, event);
}

// Has to succeed before the window is shown; RunVoluntarySetup skips the dialog on false. An empty
// employee list is no failure and leaves index_ at -1.
bool TFormVol::FormCreate()
{
    SilentRunFeedback quiet;
    const RunResult opened = module_->DataModuleEmpCreate(quiet);
    if (!opened.IsOk()) {
        ui::showError(opened.Message);
        return false;
    }
    if (!loadList({}))
        return false;
    index_ = employees_.empty() ? -1 : 0;
    ShowEmployee();
    return true;
}

// On failure the old list and lookups stay intact. On success index_ still refers to the old list,
// so the caller must set it anew and then call ShowEmployee.
bool TFormVol::loadList(const setup::VoluntaryEmployeeQuery& how)
{
    QString error;
    const auto employees = setup::VoluntaryEmployees(conn_, ctx_, how, &error);
    if (!employees) {
        ui::showError(error);
        return false;
    }
    employees_ = *employees;
    loading_ = true;
    EmpNoLookup->clear();
    NameLookup->clear();
    for (const setup::VoluntaryEmployee& e : employees_) {
        EmpNoLookup->addItem(e.EMP_NO, e.EMP_NO);
        NameLookup->addItem(e.EMP_NAME, e.EMP_NO);
    }
    loading_ = false;
    return true;
}

// Always rereads from the database, so edits not yet stored are lost; callers that want to keep
// them store first. With index_ at -1 the lookups show no selection and the grid is emptied.
void TFormVol::ShowEmployee()
{
    loading_ = true;
    EmpNoLookup->setCurrentIndex(index_);
    NameLookup->setCurrentIndex(index_);
    rates_.clear();
    if (index_ >= 0) {
        QString error;
        const auto rates = setup::VoluntaryRatesOf(conn_, ctx_.IncomeYear, employees_[index_].EMP_NO, &error);
        // After a failed read rates_ stays empty, so the grid has no rows and StoreRow finds
        // nothing to write.
        if (rates)
            rates_ = *rates;
        else
            ui::showError(error);
    }
    Grid->setRowCount(static_cast<int>(rates_.size()));
    for (int r = 0; r < static_cast<int>(rates_.size()); ++r) {
        auto* period = new QTableWidgetItem(rates_[r].PERIOD);
        // The period identifies the record being stored and is taken from rates_, so it cannot be
        // edited here.
        period->setFlags(period->flags() & ~Qt::ItemIsEditable);
        Grid->setItem(r, ColPeriod, period);
        Grid->setItem(r, ColEe, new QTableWidgetItem(rateText(rates_[r].EE_VOL)));
        Grid->setItem(r, ColEr, new QTableWidgetItem(rateText(rates_[r].ER_VOL)));
    }
    if (!rates_.empty())
        Grid->setCurrentCell(0, ColEe);
    loading_ = false;
}

bool TFormVol::StoreRow(int row)
{
    // Having nothing to store counts as success; otherwise an empty grid would block navigation
    // and closing.
    if (row < 0 || row >= static_cast<int>(rates_.size()) || index_ < 0)
        return true;
    const QString eeText = cell(row, ColEe).trimmed();
    const QString erText = cell(row, ColEr).trimmed();
    // The comparison is by text: typing "5" over "5.00" counts as a change, is stored, and is then
    // shown as "5.00" again.
    if (eeText == rateText(rates_[row].EE_VOL) && erText == rateText(rates_[row].ER_VOL))
        return true;
    // An emptied cell means a zero rate. Text that cannot be parsed refuses the whole row, so
    // neither rate is stored without the other.
    const auto ee = eeText.isEmpty() ? std::optional<Currency>(Currency()) : Currency::parse(eeText);
    const auto er = erText.isEmpty() ? std::optional<Currency>(Currency()) : Currency::parse(erText);
    if (!ee || !er) {
        ui::showError(QStringLiteral("'%1' is not a valid rate.").arg(!ee ? eeText : erText));
        return false;
    }
    const setup::PeriodVoluntaryRates changed{rates_[row].PERIOD, *ee, *er};
    const RunResult stored = setup::StoreVoluntaryRates(conn_, employees_[index_].EMP_NO, changed);
    if (!stored.IsOk()) {
        ui::showError(stored.Message);
        return false;
    }
    // Updated only after the database accepted the row. After a failure the cells still differ
    // from rates_, so the next attempt tries to store them again.
    rates_[row] = changed;
    loading_ = true;
    Grid->item(row, ColEe)->setText(rateText(changed.EE_VOL));
    Grid->item(row, ColEr)->setText(rateText(changed.ER_VOL));
    loading_ = false;
    return true;
}

bool TFormVol::storePending() { return storeCurrentRow(Grid); }

bool TFormVol::FormCloseQuery() { return storePending(); }

// The pending row is stored before index_ changes, because StoreRow writes to the employee that
// index_ names. Out-of-range targets are clamped: with three employees, Next on index 2 asks for 3
// and stays on 2, and Prior on 0 asks for -1 and stays on 0.
void TFormVol::moveTo(int index)
{
    if (employees_.empty() || !storePending())
        return;
    index_ = std::clamp(index, 0, static_cast<int>(employees_.size()) - 1);
    ShowEmployee();
}

void TFormVol::First() { moveTo(0); }
void TFormVol::Prior() { moveTo(index_ - 1); }
void TFormVol::Next() { moveTo(index_ + 1); }
void TFormVol::Last() { moveTo(static_cast<int>(employees_.size()) - 1); }

void TFormVol::EnterLookup(bool byName)
{
    if (loading_ || !storePending())
        return;
    // Taken before loadList replaces employees_, so the same employee can be found again in the
    // new order. If the new list lacks that employee, the first one is shown.
    const QString current = currentEmployee();
    setup::VoluntaryEmployeeQuery how;
    how.rebuilt = true;
    how.contributorsOnly = ContributorsBox->isChecked();
    how.byName = byName;
    if (!loadList(how))
        return;
    index_ = employees_.empty() ? -1 : 0;
    for (int i = 0; i < static_cast<int>(employees_.size()); ++i)
        if (employees_[i].EMP_NO == current)
            index_ = i;
    ShowEmployee();
}

void TFormVol::ChooseEmployee(const QString& empNo)
{
    if (loading_)
        return;
    for (int i = 0; i < static_cast<int>(employees_.size()); ++i) {
        if (employees_[i].EMP_NO == empNo) {
            moveTo(i);
            return;
        }
    }
}

// Only moves to the first employee of the list as loaded. The tick itself is read by EnterLookup,
// when a lookup next gets the focus.
void TFormVol::ContributorsClicked() { moveTo(0); }

void TFormVol::Add()
{
    if (index_ < 0 || !storePending())
        return;
    const RunResult seeded = setup::SeedVoluntaryPeriods(conn_, ctx_.IncomeYear, employees_[index_].EMP_NO);
    if (!seeded.IsOk())
        ui::showError(seeded.Message);
    // Runs after a failure too, so the grid shows what the database holds.
    ShowEmployee();
}

void TFormVol::Delete()
{
    // Edits in the current row are not stored first, as the reread below replaces them anyway.
    if (index_ < 0 || !ui::confirm(QStringLiteral("Delete record ?"), ui::Answer::No))
        return;
    const RunResult deleted = setup::DeleteVoluntaryPeriods(conn_, ctx_.IncomeYear, employees_[index_].EMP_NO);
    if (!deleted.IsOk())
        ui::showError(deleted.Message);
    ShowEmployee();
}

void TFormVol::AddAll()
{
    // Unlike Add, this does not need a current employee.
    if (!storePending())
        return;
    const setup::AddAllResult all = setup::UpdateAllVolEmp(conn_, ctx_);
    if (!all.IsOk())
        ui::showError(all.Message);
    ShowEmployee();
}

QString TFormVol::currentEmployee() const { return index_ >= 0 ? employees_[index_].EMP_NO : QString(); }

QStringList TFormVol::listedEmployees() const
{
    QStringList out;
    for (const setup::VoluntaryEmployee& e : employees_)
        out << e.EMP_NO;
    return out;
}

int TFormVol::rowCount() const { return Grid->rowCount(); }

QString TFormVol::cell(int row, Column column) const
{
    const QTableWidgetItem* item = Grid->item(row, column);
    return item ? item->text() : QString();
}

void TFormVol::setCell(int row, Column column, const QString& text)
{
    // The period column and missing cells are ignored. The new text is only in the grid until
    // StoreRow writes it.
    if (QTableWidgetItem* item = Grid->item(row, column); item && column != ColPeriod)
        item->setText(text);
}

void TFormVol::setCurrentRow(int row) { Grid->setCurrentCell(row, ColEe); }

void RunVoluntarySetup(db::Connection& connection, const shell::WorkingContext& context)
{
    FormVol = new TFormVol(connection, context);
    if (FormVol->FormCreate())
        ui::execDialog(*FormVol);
    // The window has no parent, so it is freed here whether or not it was shown.
    delete FormVol;
    FormVol = nullptr;
}
