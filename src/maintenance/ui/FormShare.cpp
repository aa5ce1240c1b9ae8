/*
 * Edits one employee's share-option rows through a single record set on APPD8B that all four grids
 * and the remark boxes share. What is shown depends on its filter: employee, income year, page
 * number, plan kind and, with several companies, the company. PrepareForm must run first, as it
 * fills the employee list and settles whether the employee is fixed or still to be chosen. After
 * that, a change of tab, page number or employee goes through PageControl1Change, which posts the
 * pending row before it filters again. Creating, deleting and recalculating work on the connection
 * instead of the record set, so each reloads the rows afterwards.
 */
#include "maintenance/ui/FormShare.h"

#include "maintenance/ImportAmounts.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/Query.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/LookupDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using dataui::GridColumn;

namespace {

const char* const kPageCaptions[] = {"EEBR", "ERIS - SME", "ERIS - ALL CORP", "ERIS - START-UP", "Remark"};
// Indexed by page. The null entry means that the first page has no exemption column, which makes
// it one column shorter than the other three.
const char* const kExemptColumns[] = {nullptr, "EESOP", "CSOP", "ERIS"};

// Fields and titles are paired by position, so PageTitles must return exactly as many titles, in
// the same order: 9 + 2 = 11 on page 0 and 9 + 1 + 2 = 12 on pages 1 to 3.
QList<GridColumn> pageColumns(int page)
{
    const QStringList titles = TFormShare::PageTitles(page);
    QStringList fields = {"RCB_NO", "COMPY_NAME", "SHARE_TYPE", "DATE_SOG", "DATE_ESO", "PRICE_SO", "MKT_VAL_SOG",
                          "MKT_VAL_ESO", "NUM_SHARE_ACQ"};
    if (kExemptColumns[page])
        fields << QString::fromLatin1(kExemptColumns[page]);
    fields << "GROSS_NQTE" << "GROSS_SOG";
    const dataui::NumberMask price{9, 5, true};
    QList<GridColumn> columns;
    for (int i = 0; i < fields.size(); ++i) {
        GridColumn c;
        c.field = fields[i];
        c.title = titles[i];
        if (c.field == QLatin1String("SHARE_TYPE")) {
            c.editor = GridColumn::Editor::Choice;
            c.choices = {{QStringLiteral("ESOP"), QStringLiteral("ESOP")}, {QStringLiteral("ESOW"), QStringLiteral("ESOW")}};
        } else if (c.field.startsWith(QLatin1String("DATE_"))) {
            c.editor = GridColumn::Editor::Date;
        } else if (i >= 5) {
            c.editor = GridColumn::Editor::Number;
            // Positions 5 to 8 are the price, the two market values and the number of shares,
            // which are typed in. From 9 on come the amounts: GROSS_NQTE and GROSS_SOG at 9 and 10
            // on page 0, or the exemption column at 9 and those two at 10 and 11 elsewhere. A
            // field inserted earlier in the list would shift these limits.
            c.mask = i <= 8 ? price : dataui::amountMask();
            c.readOnly = i > 8;  // the computed amounts
        }
        columns.append(c);
    }
    return columns;
}

} // namespace

// The wording and the breaks differ slightly from page to page, so the titles are chosen one by
// one. The order is that of the fields in pageColumns; a title added here needs its field there.
QStringList TFormShare::PageTitles(int page)
{
    QStringList titles = {QStringLiteral("RCB No"), QStringLiteral("Company name"), QStringLiteral("Plan Type"),
                          QStringLiteral("ESOP/ESOW~Granted Date"), QStringLiteral("Date of ~Exercise of ~Stock Option"),
                          QStringLiteral("Exercise ~Price of ~Stock Option"), QStringLiteral("Mkt Value ~at Time of Stock ~Option Grant $")};
    titles << (page == 0   ? QStringLiteral("Mkt Value ~at Time of ~Exercise of Stock Option $")
               : page == 1 ? QStringLiteral("Mkt Value ~at Time of Exercise~ of Stock Option $")
                           : QStringLiteral("Mkt Value ~at Time of Exercise ~of Stock Option $"));
    titles << (page == 1 ? QStringLiteral("Number of ~Shares ~Acquired") : QStringLiteral("Number of ~Shares Acquired"));
    if (page == 1)
        titles << QStringLiteral("EESOP Scheme $");
    else if (page == 2)
        titles << QStringLiteral("CSOP Scheme $");
    else if (page == 3)
        titles << QStringLiteral("ERIS(Start Up)$");
    titles << (page == 0   ? QStringLiteral("Gross Amt Not ~Qualifying for ~Tax Exemption $")
               : page == 1 ? QStringLiteral("Gross Amt ~Not Qualifying ~for Tax Exemption $")
                           : QStringLiteral("Gross Amt Not ~Qualifying for~ Tax Exemption $"));
    titles << (page <= 1 ? QStringLiteral("Gross Amt ~of Stock ~Option Gain $") : QStringLiteral("Gross Amt of ~Stock Option Gain $"));
    return titles;
}

// The connection and the context are kept by reference, so both must outlive the form.
TFormShare::TFormShare(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : ui::ClosingDialog(parent), conn_(connection), context_(context)
{
    setWindowTitle(QStringLiteral("Stock Option Data Entry"));
    resize(1100, 520);
    wwTable1 = new db::RecordSet(conn_, QStringLiteral("APPD8B"), this);
    wwTable1->setLatin1Only();
    wwTable1->setControlCharactersAllowed(maintenance::RemarksReachingNoFile());
    // The filter of PageControl1Change fixes the first four of these fields, which leaves INC_NO
    // to tell the shown rows apart.
    wwTable1->table().setIndexFields(QStringLiteral("EMP_NO;YEAR;GRPID;TYPE;INC_NO"));
    // Runs before a row is posted, while the loop below closes the five amount fields to entry, so
    // that they are not typed over.
    wwTable1->setBeforePostHook(maintenance::ComputeShareRow);
    for (const char* computed : {"EESOP", "CSOP", "ERIS", "GROSS_NQTE", "GROSS_SOG"})
        wwTable1->setFieldReadOnly(QString::fromLatin1(computed));
    // Gives a new row the employee, year, page number and plan kind that PageControl1Change
    // filters on, read at the moment the row is added. The boxes it reads are created further
    // down, which is fine because the hook does not run during construction.
    wwTable1->setNewRecordHook([this](db::RecordSet& row) {
        row.setValue(QStringLiteral("YEAR"), context_.IncomeYear);
        row.setValue(QStringLiteral("EMP_NO"), currentEmployee());
        row.setValue(QStringLiteral("GRPID"), SpinEdit1->value());
        row.setValue(QStringLiteral("TYPE"), pageKind());
        const maintenance::ShareRowDefaults defaults = maintenance::ShareDefaults(conn_, context_, chkPopulateRcb->isChecked());
        if (chkPopulateRcb->isChecked()) {
            row.setValue(QStringLiteral("RCB_NO"), defaults.rcbNo);
            row.setValue(QStringLiteral("COMPY_NAME"), defaults.companyName);
            if (context_.MultiCompany)
                row.setValue(QStringLiteral("COMPANY_CODE"), defaults.companyCode);
        }
        // The warnings are shown whether or not the box is ticked; only the company fields above
        // depend on it.
        for (const QString& warning : defaults.warnings)
            ui::showWarning(warning);
    });

    wwDBLookupComboEmp = new dataui::CloseUpCombo(this);
    wwDBLookupComboEmp->setObjectName(QStringLiteral("wwDBLookupComboEmp"));
    EditName = new QLineEdit(this);
    EditName->setReadOnly(true);
    chkPopulateRcb = new QCheckBox(QStringLiteral("Populate RCB No"), this);
    chkPopulateRcb->setChecked(true);
    SpinEdit1 = new QSpinBox(this);
    // GRPID is taken from this box, so a group entered here is numbered from 1 to 99.
    SpinEdit1->setRange(1, 99);
    EmployeeLookupButton = new QPushButton(QStringLiteral("..."), this);
    EmployeeLookupButton->setToolTip(QStringLiteral("Lookup"));
    wwDBLookupComboEmp->installEventFilter(this);
    auto* employeeBox = new QHBoxLayout;
    employeeBox->addWidget(wwDBLookupComboEmp, 1);
    employeeBox->addWidget(EmployeeLookupButton);
    auto* header = new QFormLayout;
    header->addRow(QStringLiteral("Employee Code "), employeeBox);
    header->addRow(QStringLiteral("Employee Name  "), EditName);
    header->addRow(chkPopulateRcb);
    header->addRow(QStringLiteral("Next Page No"), SpinEdit1);

    PageControl1 = new QTabWidget(this);
    for (int page = 0; page < 4; ++page) {
        // The four models read the same record set, so a hidden grid has no rows of its own;
        // switching tabs changes the filter beneath all of them.
        models_[page] = new dataui::RecordGridModel(wwTable1, pageColumns(page), this);
        grids[page] = new dataui::RecordGrid(PageControl1);
        grids[page]->setRecordModel(models_[page]);
        PageControl1->addTab(grids[page], QString::fromLatin1(kPageCaptions[page]));
    }
    auto* remarks = new QWidget(PageControl1);
    auto* remarkLayout = new QFormLayout(remarks);
    EditRemark1 = new dataui::DbEdit(wwTable1, QStringLiteral("REMARK1"), remarks);
    EditRemark2 = new dataui::DbEdit(wwTable1, QStringLiteral("REMARK2"), remarks);
    remarkLayout->addRow(QStringLiteral("Remark 1"), EditRemark1);
    remarkLayout->addRow(QStringLiteral("Remark 2"), EditRemark2);
    // This tab has index 4, outside the four plan kinds, and pageKind relies on that to answer
    // with the remark kind.
    PageControl1->addTab(remarks, QString::fromLatin1(kPageCaptions[4]));

    BitBtnNew = new QPushButton(QStringLiteral("&New"), this);
    BitBtnDelete = new QPushButton(QStringLiteral("&Delete"), this);
    BitBtnSave = new QPushButton(QStringLiteral("&Save"), this);
    BitBtnClose = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {BitBtnNew, BitBtnDelete, BitBtnSave, BitBtnClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // Connected only now because adding the first tab and raising the spin box from 0 to 1 both
    // send these signals, which would load rows before an employee is known.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { PageControl1Change(); });
    wwDBLookupComboEmp->closedUp = [this](const QString& empNo) { EmployeeChosen(empNo); };
    // A click on the button does not enter the code box, so the return to page number 1 that its
    // focus event would bring is called by hand.
    connect(EmployeeLookupButton, &QPushButton::clicked, this, [this] {
        wwDBLookupComboEmpEnter();
        wwDBLookupComboEmpCustomDlg();
    });
    connect(BitBtnNew, &QPushButton::clicked, this, &TFormShare::NewShareGroup);
    connect(BitBtnDelete, &QPushButton::clicked, this, &TFormShare::DeleteShareGroup);
    connect(BitBtnSave, &QPushButton::clicked, this, &TFormShare::BitBtnSaveClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::close);
}

TFormShare::~TFormShare() = default;

// Tabs 0 to 3 pick their plan kind by position, so the tab order must match SharePlanKinds. Any
// other index, including -1 for no tab, counts as the remark page.
QString TFormShare::pageKind() const
{
    const int page = PageControl1->currentIndex();
    return page >= 0 && page < 4 ? maintenance::SharePlanKinds()[page] : maintenance::kRemarkKind;
}

// This is the text of the box, empty when no employee is chosen. It is not checked against the
// list here; NewShareGroup does that itself.
QString TFormShare::currentEmployee() const
{
    return wwDBLookupComboEmp->currentText();
}

// Covers an opener that did not call PrepareForm itself. The reject is queued so that the dialog
// closes after the show has finished, not in the middle of it.
void TFormShare::showEvent(QShowEvent* event)
{
    if (!prepared_ && !PrepareForm())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    QDialog::showEvent(event);
}

bool TFormShare::PrepareForm()
{
    // Set before anything can fail, so a later show does not run the preparation and its messages
    // a second time.
    prepared_ = true;
    const bool isNew = EntryEmployeeNo == NewEmployeeMarker;
    QString error;
    employees_ = maintenance::ShareEmployees(conn_, context_, !isNew, &error);
    if (!error.isEmpty()) {
        ui::showError(error);
        return false;
    }
    wwDBLookupComboEmp->clear();
    for (const maintenance::ShareEmployee& e : employees_)
        wwDBLookupComboEmp->addItem(e.empNo);
    // With several companies the filter binds the selected company, so a blank one is refused
    // before any rows are opened.
    if (context_.MultiCompany && context_.SelectedCompany.isEmpty()) {
        ui::showError(QStringLiteral("Invalid blank Company Code!"));
        return false;
    }
    if (isNew) {
        setEmployeeBoxEnabled(true);
        // Filling an empty combo box selects its first entry, so the choice has to be taken back
        // to leave the employee open.
        wwDBLookupComboEmp->setCurrentIndex(-1);
        EditName->clear();
    } else {
        setEmployeeBoxEnabled(false);
        wwDBLookupComboEmp->setCurrentIndex(wwDBLookupComboEmp->findText(EntryEmployeeNo));
        EditName->setText(EntryEmployeeName);
    }
    PageControl1->setCurrentIndex(0);
    // Called directly because setCurrentIndex sends no signal when the first tab is already in
    // front.
    PageControl1Change();
    return true;
}

// The pending row is posted while the old filter still holds; if that fails, the filter stays as
// it is and the edit is not lost. For employee E1 with page number 2 on the second tab, the new
// filter asks for EMP_NO E1, GRPID 2 and the second entry of SharePlanKinds.
void TFormShare::PageControl1Change()
{
    if (!dataui::postOrShow(*wwTable1))
        return;
    QString filter = QStringLiteral("EMP_NO = :EMP_NO AND YEAR = :YEAR AND GRPID = :GRPID AND TYPE = :TYPE");
    QVariantMap binds{{QStringLiteral("EMP_NO"), currentEmployee()},
                      {QStringLiteral("YEAR"), context_.IncomeYear},
                      {QStringLiteral("GRPID"), SpinEdit1->value()},
                      {QStringLiteral("TYPE"), pageKind()}};
    if (context_.MultiCompany) {
        filter += QStringLiteral(" AND COMPANY_CODE = :COMPANY_CODE");
        binds.insert(QStringLiteral("COMPANY_CODE"), context_.SelectedCompany);
    }
    wwTable1->table().setFilter(filter, binds);
    if (!wwTable1->open())
        dataui::showError(*wwTable1);
}

void TFormShare::EmployeeChosen(const QString& empNo)
{
    wwDBLookupComboEmp->setCurrentIndex(wwDBLookupComboEmp->findText(empNo));
    // A number that is not in the list leaves the shown name as it was.
    for (const maintenance::ShareEmployee& e : employees_) {
        if (e.empNo == empNo)
            EditName->setText(e.name);
    }
    // In a form opened for a new employee, the first valid choice is final: the box and its button
    // are closed and the group is created at once if it does not exist. An unknown number gives
    // index -1 and leaves the box open.
    if (EntryEmployeeNo == NewEmployeeMarker && wwDBLookupComboEmp->currentIndex() >= 0) {
        setEmployeeBoxEnabled(false);
        NewShareGroup();
    }
    PageControl1Change();
}

void TFormShare::setEmployeeBoxEnabled(bool enabled)
{
    wwDBLookupComboEmp->setEnabled(enabled);
    EmployeeLookupButton->setEnabled(enabled);
}

bool TFormShare::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == wwDBLookupComboEmp && event->type() == QEvent::FocusIn)
        wwDBLookupComboEmpEnter();
    return QDialog::eventFilter(watched, event);
}

// Going from 3 to 1 reloads the rows through the spin box's signal; when 1 is already shown,
// nothing is sent and nothing reloads.
void TFormShare::wwDBLookupComboEmpEnter() { SpinEdit1->setValue(1); }

void TFormShare::wwDBLookupComboEmpCustomDlg()
{
    db::Query employees(conn_);
    // Takes the same new-or-existing flag as PrepareForm gives ShareEmployees, and the rows are
    // tested with IsShareEmployee on loading, to keep the dialog in step with the code box.
    maintenance::PrepareShareEmployeeQuery(employees, context_, EntryEmployeeNo != NewEmployeeMarker);
    if (!employees.open()) {
        ui::showError(employees.lastError());
        return;
    }
    shell::LookupDialog dialog(QStringLiteral("Employee Code "), this);
    dialog.load(employees,
                {{QStringLiteral("EMP_NO"), 12, QStringLiteral("EMP_NO")},
                 {QStringLiteral("EMP_NAME"), 40, QStringLiteral("EMP_NAME")},
                 {QStringLiteral("LAST_PAYMENT_DATE"), 12, QStringLiteral("LAST_PAYMENT_DATE")},
                 {QStringLiteral("TERMINATION_DATE"), 12, QStringLiteral("TERMINATION_DATE")},
                 {QStringLiteral("HIRED_DATE"), 12, QStringLiteral("HIRED_DATE")}},
                [this](const db::Query& q) { return maintenance::IsShareEmployee(q, context_); });
    if (!currentEmployee().isEmpty())
        dialog.selectWhere(QStringLiteral("EMP_NO"), currentEmployee());
    // An accepted dialog without rows has no employee to read, so it is treated as cancelled.
    if (ui::execDialog(dialog) != QDialog::Accepted || dialog.rowCount() == 0)
        return;
    EmployeeChosen(dialog.text(QStringLiteral("EMP_NO")));
}

void TFormShare::NewShareGroup()
{
    const QString empNo = currentEmployee();
    // The text has to match an entry of the list, so that no rows are created for an unknown
    // employee.
    if (empNo.isEmpty() || wwDBLookupComboEmp->findText(empNo) < 0) {
        ui::showError(QStringLiteral("Invalid Employee#  !"));
        return;
    }
    PageControl1->setCurrentIndex(0);
    PageControl1Change();
    // An existing group has just been loaded by the call above, so New then only shows it and adds
    // nothing.
    if (maintenance::ShareGroupExists(conn_, empNo, context_.IncomeYear, SpinEdit1->value()))
        return;
    // The rows are written through the connection, so the record set's new-record hook does not
    // run for them and the defaults have to be fetched here.
    const maintenance::ShareRowDefaults defaults = maintenance::ShareDefaults(conn_, context_, chkPopulateRcb->isChecked());
    for (const QString& warning : defaults.warnings)
        ui::showWarning(warning);
    const RunResult added = maintenance::NewShareGroupRows(conn_, empNo, context_.IncomeYear, SpinEdit1->value(), defaults);
    if (!added.IsOk())
        ui::showError(added.Message);
    PageControl1Change();
    wwTable1->first();
}

void TFormShare::DeleteShareGroup()
{
    if (!ui::confirm(QStringLiteral("Delete the record?"), ui::Answer::No))
        return;
    // Drops an unsaved edit first; otherwise PageControl1Change would try to post a row of the
    // group just deleted.
    wwTable1->cancel();
    // Neither the plan kind nor the current row is passed: the delete is by employee, year and
    // page number, not by the selected row.
    const RunResult deleted = maintenance::DeleteShareGroup(conn_, currentEmployee(), context_.IncomeYear, SpinEdit1->value());
    if (!deleted.IsOk())
        ui::showError(deleted.Message);
    PageControl1Change();
}

void TFormShare::BitBtnSaveClick()
{
    // The result is not needed because the form stays open either way; closeEvent does test it.
    dataui::postOrShow(*wwTable1);
}

// Needs PrepareForm to have run, since employees_ is empty before it, but not the form to be
// visible: the list window calls it on a form it never shows. With a single company, an empty
// company code is passed.
RunResult TFormShare::BitBtnReCalClick(RunFeedback& feedback)
{
    QStringList empNos;
    for (const maintenance::ShareEmployee& e : employees_)
        empNos << e.empNo;
    const RunResult result = maintenance::RecalculateShares(conn_, context_.IncomeYear,
                                                            context_.MultiCompany ? context_.SelectedCompany : QString(),
                                                            empNos, feedback);
    PageControl1->setCurrentIndex(0);
    PageControl1Change();
    return result;
}

void TFormShare::closeEvent(QCloseEvent* event)
{
    // Only a row still being edited raises the question. A yes whose post fails keeps the window
    // open with the row; a no throws the edit away.
    if (wwTable1->isEditing()) {
        if (ui::confirm(QStringLiteral("Save record?"))) {
            if (!dataui::postOrShow(*wwTable1)) {
                event->ignore();
                return;
            }
        } else {
            wwTable1->cancel();
        }
    }
    QDialog::closeEvent(event);
}
