/*
 * Edits one employee's IR8S rows by period and refund rows by income year, on two grid pages bound
 * to two record sets. The code box decides whose rows are shown: choosing a code or name, or
 * stepping through the list, ends in LoadEmployeeRows, which filters and reopens both sets.
 * Pending grid edits go through postBoth before the employee changes, rows are generated or the
 * window closes, and a refused post stops that action. Generating and bulk deleting work through
 * the maintenance functions on the connection, so the sets are read again afterwards.
 */
#include "maintenance/ui/FormIR8S.h"

#include "platform/dataui/RecordGrid.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QCloseEvent>
#include <algorithm>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using dataui::GridColumn;

namespace {

// Builds a numeric column with two decimals and the shared amount mask, so the money columns of
// both grids take input alike. Field and title are read as Latin-1, so other characters in these
// literals would come out wrong.
GridColumn amount(const char* field, const char* title)
{
    GridColumn c{QString::fromLatin1(field), QString::fromLatin1(title), GridColumn::Editor::Number};
    c.format = QStringLiteral("0.00");
    c.mask = dataui::amountMask();
    return c;
}

GridColumn date(const char* field, const char* title)
{
    return {QString::fromLatin1(field), QString::fromLatin1(title), GridColumn::Editor::Date};
}

// Collects the dates and amounts of a refund row for RefundWarnings. A null date column becomes an
// invalid QDate, and wagesSet keeps a null ADD_WAGES apart from an entered zero, which the amount
// alone may not show.
maintenance::RefundValues refundValues(const db::RecordSet& row)
{
    auto d = [&row](const char* f) { return row.value(QString::fromLatin1(f)).toDate(); };
    auto money = [&row](const char* f) { return Currency::fromVariant(row.value(QString::fromLatin1(f))); };
    maintenance::RefundValues v;
    v.wagesSet = !row.value(QStringLiteral("ADD_WAGES")).isNull();
    v.wages = money("ADD_WAGES");
    v.from = d("ADD_FROM_DATE");
    v.to = d("ADD_TO_DATE");
    v.paid = d("ADD_PAY_DATE");
    v.employeeRefund = d("REFUND_EE_DATE");
    v.employerRefund = d("REFUND_ER_DATE");
    v.employeeInterest = money("EE_INT");
    v.employerInterest = money("ER_INT");
    return v;
}

} // namespace

TFormIR8S::TFormIR8S(db::Connection& connection, const shell::WorkingContext& context, RunFeedback* feedback,
                     QWidget* parent)
    : ui::ClosingDialog(parent), conn_(connection), context_(context), feedback_(feedback)
{
    setWindowTitle(QStringLiteral("IR8S FORM"));
    resize(900, 460);
    // Kept for keyPressEvent, where Escape returns the window to this size.
    designedSize_ = size();

    ir8s_ = new db::RecordSet(conn_, QStringLiteral("IR8S"), this);
    ir8s_->table().setIndexFields(QStringLiteral("EMPCODE;PERIOD"));
    // New rows take the employee from the code box at the moment they are created, so the box has
    // to agree with the rows loaded in the grid.
    ir8s_->setNewRecordHook([this](db::RecordSet& row) { row.setValue(QStringLiteral("EMPCODE"), CurrentCode()); });
    ir8s_->setFieldCheck(QStringLiteral("PERIOD"), [this](db::RecordSet&, const QVariant& value) {
        return maintenance::CheckIr8sPeriodEntry(context_.IncomeYear, value.toString());
    });
    // The period is checked again for the whole row, because the field check above looks only at a
    // value being entered and a row can be posted with its period never typed.
    ir8s_->setBeforePostHook([this](db::RecordSet& row) {
        return maintenance::CheckIr8sRow(context_.IncomeYear, row.value(QStringLiteral("PERIOD")).toString());
    });
    refund_ = new db::RecordSet(conn_, QStringLiteral("IRREFUND"), this);
    refund_->table().setIndexFields(QStringLiteral("EMPCODE;YEAR1;RECNO"));
    // LoadEmployeeRows filters on both of these columns, so a refund row lacking either would drop
    // out of the grid at the next load.
    refund_->setNewRecordHook([this](db::RecordSet& row) {
        row.setValue(QStringLiteral("EMPCODE"), CurrentCode());
        row.setValue(QStringLiteral("YEAR1"), context_.IncomeYear);
    });
    // The warnings are only displayed. An empty string is returned whatever they say, so
    // questionable dates or interest never hold back the post here.
    refund_->setBeforePostHook([this](db::RecordSet& row) {
        for (const QString& warning : maintenance::RefundWarnings(context_.IncomeYear, refundValues(row)))
            ui::showWarning(warning);
        return QString();
    });

    EditCode = new QComboBox(this);
    EditCode->setEditable(true);
    EditName = new QComboBox(this);
    EditName->setEditable(true);
    auto* header = new QFormLayout;
    header->addRow(QStringLiteral("Employee Code "), EditCode);
    header->addRow(QStringLiteral("Employee Name  "), EditName);

    const QList<GridColumn> ir8sColumns = {
        {QStringLiteral("PERIOD"), QStringLiteral("Period")},
        amount("CPFOWWAGE", "Ordinary~ Wages"),
        amount("OWCPFEMPER", "Ordinary~ Er CPF"),
        amount("OWCPFEMPEE", "Ordinary~ Ee CPF"),
        amount("CPFAWWAGE", "Additional~Wages"),
        amount("AWCPFEMPER", "Additional ~ Er CPF"),
        amount("AWCPFEMPEE", "Additioanl~ Ee CPF"),
    };
    const QList<GridColumn> refundColumns = {
        amount("ADD_WAGES", "OW or AW~Wages"),
        date("ADD_FROM_DATE", "OW or AW~Wages~From Date"),
        date("ADD_TO_DATE", "OW or AW~Wages~To Date"),
        date("ADD_PAY_DATE", "OW or AW~Wages~Paid Date"),
        amount("EE_INT", "Employee's~Interest~Refund"),
        amount("EE_REFUND", "Employee's~Refund"),
        amount("ER_INT", "Employer's~Interest"),
        amount("ER_REFUND", "Employer's~Refund"),
        date("REFUND_EE_DATE", "Employee~Refund~date"),
        date("REFUND_ER_DATE", "Employer~Refund~Date"),
    };
    PageControl1 = new QTabWidget(this);
    GridIr8s = new dataui::RecordGrid(PageControl1);
    GridIr8s->setRecordModel(new dataui::RecordGridModel(ir8s_, ir8sColumns, this));
    GridIr8s->setDeleteQuestion(QStringLiteral("Delete record ?"));
    GridRefund = new dataui::RecordGrid(PageControl1);
    GridRefund->setRecordModel(new dataui::RecordGridModel(refund_, refundColumns, this));
    GridRefund->setDeleteQuestion(QStringLiteral("Delete record ?"));
    // The order of the tabs matters: BitBtnDeleteClick takes index 1 to be the refund page.
    PageControl1->addTab(GridIr8s, QStringLiteral("IR8S DETAILS"));
    PageControl1->addTab(GridRefund, QStringLiteral("REFUND INFO"));

    auto button = [this](const char* caption, auto slot) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button("&New", [this] { BitBtnNewClick(); }));
    buttons->addWidget(button("&Delete", [this] { BitBtnDeleteClick(); }));
    buttons->addWidget(button("&Save", [this] { BitBtnSaveClick(); }));
    buttons->addWidget(button("&Cancel", [this] { BitBtnCancelClick(); }));
    buttons->addWidget(button("&Get Excess", [this] { BitBtnGetExcessClick(); }));
    // Steps of 2 and -2 mean last and first, not two places; Navigate treats them apart from 1 and
    // -1.
    buttons->addWidget(button("|<", [this] { Navigate(-2); }));
    buttons->addWidget(button("<", [this] { Navigate(-1); }));
    buttons->addWidget(button(">", [this] { Navigate(1); }));
    buttons->addWidget(button(">|", [this] { Navigate(2); }));
    buttons->addStretch(1);
    buttons->addWidget(button("Close", [this] { close(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // Picking from the list and finishing typing take the same path. The line edit also reports
    // the end of editing on a mere loss of focus, and ChooseCode ignores that while the code is
    // unchanged.
    connect(EditCode, &QComboBox::activated, this, [this] { ChooseCode(EditCode->currentText().trimmed()); });
    connect(EditCode->lineEdit(), &QLineEdit::editingFinished, this, [this] { ChooseCode(EditCode->currentText().trimmed()); });
    connect(EditName, &QComboBox::activated, this, [this] { ChooseName(EditName->currentText()); });
    connect(EditName->lineEdit(), &QLineEdit::editingFinished, this, [this] { ChooseName(EditName->currentText()); });

    buildList();
    if (!employees_.isEmpty()) {
        current_ = 0;
        EditCode->setEditText(employees_.front().empNo);
    }
    // Also runs when there are no employees, so that both sets are filtered and opened in any
    // case.
    LoadEmployeeRows();
}

TFormIR8S::~TFormIR8S() = default;

// Fills both boxes from the user's employees. Signals are blocked because clearing and refilling
// would otherwise announce changes, and the texts are saved first since clear() wipes them.
void TFormIR8S::buildList()
{
    QString error;
    employees_ = maintenance::Ir8sEmployees(conn_, context_, false, &error);
    if (!error.isEmpty())
        ui::showError(error);
    const QSignalBlocker codeBlock(EditCode);
    const QSignalBlocker nameBlock(EditName);
    const QString code = EditCode->currentText();
    const QString name = EditName->currentText();
    EditCode->clear();
    EditName->clear();
    QList<maintenance::Ir8sEmployee> byName = employees_;
    // Only a copy is sorted. employees_ must keep its own order because current_ is an index into
    // it, and equal names stay in that order too.
    std::stable_sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& e : employees_)
        EditCode->addItem(e.empNo);
    for (const auto& e : byName)
        EditName->addItem(e.name, e.empNo);
    EditCode->setEditText(code);
    EditName->setEditText(name);
}

int TFormIR8S::listIndexOf(const QString& empNo) const
{
    for (int i = 0; i < employees_.size(); ++i) {
        if (employees_.at(i).empNo == empNo)
            return i;
    }
    return -1;
}

QString TFormIR8S::CurrentCode() const { return EditCode->currentText().trimmed(); }

// Reloads both grids for the code in the box. A listed code also moves current_ and fills in the
// name; an unlisted one leaves both as they were, so Navigate continues from the last listed
// employee.
void TFormIR8S::LoadEmployeeRows()
{
    const QString code = CurrentCode();
    const int at = listIndexOf(code);
    if (at >= 0)
        current_ = at;
    // A number outside the user's employees shows nothing.
    const QString known = at >= 0 ? code : QString();
    // Remembers the code as entered, even when unlisted, so that ChooseCode does not load the same
    // code again.
    loaded_ = code;
    ir8s_->close();
    // BETWEEN includes both ends, so the first and the last period of the income year are shown.
    ir8s_->table().setFilter(QStringLiteral("EMPCODE = :E AND PERIOD BETWEEN :Y01 AND :Y12"),
                             {{QStringLiteral("E"), known},
                              {QStringLiteral("Y01"), context_.FirstPeriod()},
                              {QStringLiteral("Y12"), context_.LastPeriod()}});
    refund_->close();
    refund_->table().setFilter(QStringLiteral("EMPCODE = :E AND YEAR1 = :Y"),
                               {{QStringLiteral("E"), known}, {QStringLiteral("Y"), context_.IncomeYear}});
    if (!ir8s_->open())
        ui::showError(ir8s_->lastError());
    if (!refund_->open())
        ui::showError(refund_->lastError());
    if (at >= 0) {
        const QSignalBlocker block(EditName);
        EditName->setEditText(employees_.at(at).name);
    }
}

void TFormIR8S::ChooseCode(const QString& empNo)
{
    // The open check lets the same code be tried again after its IR8S rows failed to open.
    if (empNo == loaded_ && ir8s_->isOpen())
        return;
    // Must come before the reload, which closes both sets and with them the row being edited.
    if (!postBoth())
        return;
    const QSignalBlocker block(EditCode);
    EditCode->setEditText(empNo);
    LoadEmployeeRows();
}

void TFormIR8S::ChooseName(const QString& name)
{
    if (!postBoth())
        return;
    QString found;
    for (const auto& e : employees_) {
        if (e.name == name) {
            found = e.empNo;
            break;
        }
    }
    // An unknown name leaves the code box alone, so the load below shows the same employee again
    // and, if that code is listed, puts the proper name back.
    if (found.isEmpty()) {
        ui::showError(QStringLiteral("Unable to locate EMP_NO!"));
    } else {
        const QSignalBlocker block(EditCode);
        EditCode->setEditText(found);
    }
    LoadEmployeeRows();
}

// Posts the IR8S row first, then the refund row, and stops at the first refusal; an IR8S row
// already posted is not taken back. A refusal without an error text returns false without a
// message.
bool TFormIR8S::postBoth()
{
    for (db::RecordSet* set : {ir8s_, refund_}) {
        if (!set->postPending()) {
            if (!set->lastError().isEmpty())
                ui::showError(set->lastError());
            return false;
        }
    }
    return true;
}

void TFormIR8S::BitBtnNewClick()
{
    const QString code = CurrentCode();
    if (listIndexOf(code) < 0 || !postBoth())
        return;
    const RunResult result = maintenance::NewIr8sRows(conn_, context_, code);
    if (result.IsError())
        ui::showError(result.Message);
    // The rows now exist with their periods, so PERIOD is locked, and the reload brings in what
    // NewIr8sRows stored. Both happen after an error as well.
    ir8s_->setFieldReadOnly(QStringLiteral("PERIOD"));
    LoadEmployeeRows();
}

void TFormIR8S::BitBtnDeleteClick()
{
    if (current_ < 0 || current_ >= employees_.size())
        return;
    const bool refunds = PageControl1->currentIndex() == 1;
    const QString question = refunds ? QStringLiteral("Delete All Refund record ? ") : QStringLiteral("Delete All IR8S record ? ");
    // This removes all the employee's rows of the chosen kind, unlike the grids' own question
    // about a single record.
    if (ui::ask(question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    (refunds ? refund_ : ir8s_)->cancel();
    const QString empNo = employees_.at(current_).empNo;
    const RunResult result = refunds ? maintenance::DeleteRefundRows(conn_, context_, empNo)
                                     : maintenance::DeleteIr8sRows(conn_, context_, empNo);
    if (result.IsError())
        ui::showError(result.Message);
    (refunds ? refund_ : ir8s_)->refresh();
}

bool TFormIR8S::BitBtnSaveClick() { return postBoth(); }

void TFormIR8S::BitBtnCancelClick()
{
    ir8s_->cancel();
    refund_->cancel();
}

void TFormIR8S::BitBtnGetExcessClick()
{
    const QString code = CurrentCode();
    if (listIndexOf(code) < 0 || !postBoth())
        return;
    ShellRunFeedback shellFeedback;
    // The local feedback is used when none was passed in. It is declared in this scope because the
    // reference must stay valid until the messages have been shown.
    RunFeedback& feedback = feedback_ ? *feedback_ : static_cast<RunFeedback&>(shellFeedback);
    feedback.ClearMessages();
    const RunResult result = maintenance::GetIr8sExcess(conn_, context_, code, feedback);
    for (const QString& line : result.Lines) {
        // Lines the run has already reported through the feedback are not listed twice.
        if (!feedback.Messages().contains(line))
            feedback.AddMessage(line);
    }
    feedback.ShowMessages(QStringLiteral("Payroll Initialization"));
    if (result.IsError())
        ui::showError(result.Message);
    ir8s_->setFieldReadOnly(QStringLiteral("PERIOD"));
    LoadEmployeeRows();
}

void TFormIR8S::Navigate(int step)
{
    // Besides having nothing to show, an empty list would give std::clamp an upper bound of -1
    // below its lower bound of 0, which is undefined.
    if (employees_.isEmpty())
        return;
    int to = current_;
    if (step == -2)
        to = 0;
    else if (step == 2)
        to = static_cast<int>(employees_.size()) - 1;
    else
        to = std::clamp(current_ + step, 0, static_cast<int>(employees_.size()) - 1);
    // current_ moves only after the post succeeds, so a refused row keeps its employee on screen.
    if (!postBoth())
        return;
    current_ = to;
    const QSignalBlocker block(EditCode);
    EditCode->setEditText(employees_.at(to).empNo);
    LoadEmployeeRows();
}

void TFormIR8S::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first showing selects the IR8S page; later ones keep the page the user was on.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    PageControl1->setCurrentIndex(0);
}

void TFormIR8S::keyPressEvent(QKeyEvent* event)
{
    // QDialog would close on Escape. Accepting the key here restores the size instead and keeps
    // the window open.
    if (event->key() == Qt::Key_Escape) {
        resize(designedSize_);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormIR8S::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open with the refused row still there to correct or
    // cancel.
    if (!postBoth()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void RunIr8sEditor(db::Connection& connection, const shell::WorkingContext& context)
{
    // The dialog lives on the stack, so it must not be set to delete itself on closing.
    TFormIR8S dialog(connection, context);
    ui::execDialog(dialog);
}
