/*
 * Edits one employee's yearly rows of YTDEMPL in a grid whose period and cycle are fixed.
 * Everything runs through the single record set rows_: choosing an employee posts the pending
 * edit, sets a new filter and opens the set again, and closing the window posts once more. A
 * failed post stops either action, so the user stays on the row that was refused. The lookup only
 * supplies the employee number for ChooseEmployee.
 */
#include "maintenance/ui/FormBonus1.h"

#include "platform/dataui/RecordGrid.h"
#include "platform/db/Query.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/LookupDialog.h"
#include "shell/UserEmployees.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using dataui::GridColumn;

namespace {

// Makes a number column with the common amount mask, so that the six amount columns are edited in
// the same way.
GridColumn amount(const char* field, const char* title)
{
    GridColumn c{QString::fromLatin1(field), QString::fromLatin1(title), GridColumn::Editor::Number};
    c.mask = dataui::amountMask();
    return c;
}

} // namespace

TFormBonus1::TFormBonus1(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : ui::ClosingDialog(parent), conn_(connection), context_(context)
{
    setWindowTitle(QStringLiteral("Bonus Record"));
    resize(760, 420);
    rows_ = new db::RecordSet(conn_, QStringLiteral("YTDEMPL"), this);
    rows_->table().setIndexFields(QStringLiteral("EMPCODE;PERIOD;CYCLE"));
    // PERIOD and CYCLE belong to the index that orders the rows, so they are locked in the record
    // set itself as well as in the grid columns below.
    rows_->setFieldReadOnly(QStringLiteral("PERIOD"));
    rows_->setFieldReadOnly(QStringLiteral("CYCLE"));

    EditEmployee = new QLineEdit(this);
    EditEmployee->setReadOnly(true);
    BtnLookup = new QPushButton(QStringLiteral("..."), this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Employee#"), this));
    header->addWidget(EditEmployee);
    header->addWidget(BtnLookup);
    header->addStretch(1);

    GridColumn period{QStringLiteral("PERIOD"), QStringLiteral("PERIOD")};
    period.readOnly = true;
    GridColumn cycle{QStringLiteral("CYCLE"), QStringLiteral("CYCLE")};
    cycle.readOnly = true;
    const QList<GridColumn> columns = {period,
                                       cycle,
                                       amount("BONUSP", "BONUSP"),
                                       amount("BONUSPEE", "BONUSPEE"),
                                       amount("BONUSPER", "BONUSPER"),
                                       amount("NSPRATE", "Voluntary Er"),
                                       amount("NSPDAILY", "Voluntary Ee"),
                                       amount("ACTUAL_AW_PAID", "Earned Additional Wages")};
    auto* pages = new QTabWidget(this);
    wwDBGrid1 = new dataui::RecordGrid(pages);
    wwDBGrid1->setRecordModel(new dataui::RecordGridModel(rows_, columns, this));
    // Rows can be neither added nor deleted here, only the amounts of existing ones changed.
    wwDBGrid1->setAllowInsert(false);
    wwDBGrid1->setAllowDelete(false);
    pages->addTab(wwDBGrid1, QStringLiteral("IR8A Bonus Record"));
    BitBtnClose = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    connect(BtnLookup, &QPushButton::clicked, this, &TFormBonus1::EmployeeLookupClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::close);
    // Run with an empty number so that the filter is set and the record set opened before an
    // employee is picked.
    ChooseEmployee(QString());
}

TFormBonus1::~TFormBonus1() = default;

void TFormBonus1::EmployeeLookupClick()
{
    db::Query q(conn_);
    q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME"));
    // The first line has no FROM clause, so the text added here has to supply it. It must stay
    // between the column list and ORDER BY.
    shell::AppendUserEmployees(q, context_);
    q.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    if (!q.open()) {
        ui::showError(q.lastError());
        return;
    }
    shell::LookupDialog dialog(QStringLiteral("Lookup"), this);
    dialog.load(q, {{QStringLiteral("EMP_NO"), 12, QStringLiteral("EMP_NO")}, {QStringLiteral("EMP_NAME"), 30, QStringLiteral("EMP_NAME")}});
    // Puts the lookup on the employee already shown, if there is one.
    if (!EditEmployee->text().isEmpty())
        dialog.selectWhere(QStringLiteral("EMP_NO"), EditEmployee->text());
    if (ui::execDialog(dialog) != QDialog::Accepted)
        return;
    ChooseEmployee(dialog.text(QStringLiteral("EMP_NO")));
}

void TFormBonus1::ChooseEmployee(const QString& empNo)
{
    // The pending edit has to be posted while the old filter still holds. On failure the method
    // returns before EditEmployee changes, so the number shown still matches the rows in the grid.
    // An empty error text means there is nothing to show, yet the switch is still given up.
    if (!rows_->postPending()) {
        if (!rows_->lastError().isEmpty())
            ui::showError(rows_->lastError());
        return;
    }
    EditEmployee->setText(empNo);
    rows_->close();
    // BETWEEN includes both ends, so the rows of the first and of the last period are both shown.
    rows_->table().setFilter(QStringLiteral("EMPCODE = :E AND PERIOD BETWEEN :Y01 AND :Y12"),
                             {{QStringLiteral("E"), empNo},
                              {QStringLiteral("Y01"), context_.FirstPeriod()},
                              {QStringLiteral("Y12"), context_.LastPeriod()}});
    if (!rows_->open())
        ui::showError(rows_->lastError());
}

void TFormBonus1::closeEvent(QCloseEvent* event)
{
    if (!rows_->postPending()) {
        if (!rows_->lastError().isEmpty())
            ui::showError(rows_->lastError());
        // Ignoring the event keeps the window open with the unposted edit in it.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void RunBonusRecord(db::Connection& connection, const shell::WorkingContext& context)
{
    TFormBonus1 dialog(connection, context);
    ui::execDialog(dialog);
}
