/*
 * Enters or changes one IR8A_ADJ row of an employee for the context's income year. A new
 * adjustment goes from EmployeeChosen through btnAddRecordClick, which opens the rows and appends
 * one, and optionally btnIRASClick, which fills in computed amounts, to btnSaveClick, which
 * decides the revision. An existing one enters through PrepareEdit, which fixes the key and skips
 * the first steps. All of them share the record set QueryAdj: setRowFilter chooses its rows, its
 * hooks complete a row, and its editing state together with `locked_` decides whether Save is
 * enabled.
 */
#include "maintenance/ui/UntEmpAdj.h"
#include "engine/ui/NegativeAmountPreview.h"

#include "common/Currency.h"
#include "maintenance/AdjustmentEditor.h"
#include "maintenance/AdjustmentList.h"
#include "maintenance/ui/FormAddEmpAdj.h"
#include "platform/dataui/BoundControls.h"
#include "platform/db/Query.h"
#include "platform/db/RecordSet.h"
#include "platform/db/Transaction.h"
#include "platform/ui/QtUi.h"
#include "platform/ui/ScrollingPage.h"
#include "shell/ui/LookupDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using maintenance::NewAdjustmentMarker;

namespace {

// Ties a column of IR8A_ADJ to the label in front of its edit box.
struct AmountCaption {
    const char* column;
    const char* caption;
};

// The order here is the order of the lines on the page, and each column must exist in IR8A_ADJ
// because the edit box is bound to it by name. GRATUITYAMT has no line, since the before-post hook
// computes it.
const AmountCaption kAmountCaptions[] = {
    {"GROSSWAGE", "a) Gross Salary, Fees,  Leave Pay, Wages and Overtime Pay: "},
    {"BONUS", "b) Bonus (non-contractual  && contractual)"},
    {"DIRECTORFEE", "c) Director Fees"},
    {"TRANSAMT", "d) Allowances  : Transport"},
    {"ENTERAMT", "Entertainment"},
    {"OTHERAMT", "Others"},
    {"COMMISSIONAMT", "d1) Gross Commission"},
    {"PENSIONAMT", "2) Pension :"},
    {"GRATUITY1", "d2) Lump sump payment :         Gratuity "},
    {"GRATUITY2", "Compensation for loss of office "},
    {"GRATUITY3", "Notice Pay "},
    {"GRATUITY4", "Ex-gratia payment "},
    {"GRATUITY5", "Others (please state nature) "},
    {"VARIANCE", "g) Excess/Voluntary contribution to CPF by employer (less amount refunded/to be refunded)"},
    {"PROFIT", "h) Gains and profits from Employee Stock Option (ESOP)/ Other forms of Employee Share "},
    {"PROFIT_BEFORE_2003", "Share option profit for S(10)G "},
    {"PROFIT_AFTER_2003", "Share option profit for S(10)B "},
    {"VALUEINKIND", "i) Value of Benefits-in-kind "},
    {"CPFEE", "a) EMPLOYEE'S COMPULSORY  contribution to *  CPF / Designated Pension/Provident Fund"},
    {"FUNDAMT", "b) Donations deducted through salaries for Yayasan Mendaki Fund/ Community Chest of Singapore/ SINDA/ "
                "CDAC/ ECF/ Other tax exempt donations"},
    {"MOSQ", "c) Contributions,   deducted through salaries for Mosque Building Fund "},
    {"LIPD", "DEDUCTIONS - Life insurance premiums deducted through salaries"},
    {"NSPAMT", "(Less : NSP )"},
};

// The caption is what the user sees, and the code travels as the item's data, which
// BatchIndicator, YearType and selectCode work with.
QComboBox* choice(const QList<std::pair<const char*, const char*>>& items, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const auto& [caption, code] : items)
        box->addItem(QString::fromLatin1(caption), QString::fromLatin1(code));
    return box;
}

// A code that the box does not hold leaves the present choice standing, because findData then
// gives -1.
void selectCode(QComboBox* box, const QString& code)
{
    const int i = box->findData(code);
    if (i >= 0)
        box->setCurrentIndex(i);
}

} // namespace

// RequestedEmpNo starts as the marker, so the dialog counts as a new adjustment until PrepareEdit
// replaces it.
TUntEmpAdj::TUntEmpAdj(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), RequestedEmpNo(NewAdjustmentMarker), conn_(connection), context_(context), feedback_(&shellFeedback_)
{
    setWindowTitle(QStringLiteral("IR8A Record"));
    QueryAdj = new db::RecordSet(conn_, QStringLiteral("IR8A_ADJ"), this);
    QueryAdj->setLatin1Only();
    // Gives an appended row its employee, year and starting codes. C and O are only defaults:
    // btnAddRecordClick writes the chosen codes over them straight after the append.
    QueryAdj->setNewRecordHook([this](db::RecordSet& row) {
        row.setValue(QStringLiteral("EMPCODE"), CurrentEmployee());
        row.setValue(QStringLiteral("IRYEAR"), context_.IncomeYear);
        row.setValue(QStringLiteral("TYPE"), QStringLiteral("C"));
        row.setValue(QStringLiteral("BATCH_IND"), QStringLiteral("O"));
        if (context_.MultiCompany)
            row.setValue(QStringLiteral("COMPANY_CODE"), context_.SelectedCompany);
    });
    // For a new row the two boxes are read once more, so a choice changed after Add Record is the
    // one stored. A row being edited keeps its TYPE and BATCH_IND.
    QueryAdj->setBeforePostHook([this](db::RecordSet& row) {
        if (row.state() == db::RecordSet::State::Insert) {
            row.setValue(QStringLiteral("TYPE"), YearType());
            row.setValue(QStringLiteral("BATCH_IND"), maintenance::StoredBatch(BatchIndicator()));
        }
        const auto amount = [&row](const char* column) { return Currency::fromVariant(row.value(QLatin1String(column))); };
        // The total is rebuilt at every post, so it follows whatever was typed. With GRATUITY1
        // 1000, GRATUITY3 500, GRATUITY4 0 and GRATUITY5 200 it becomes 1700; GRATUITY2 is not
        // part of it.
        row.setValue(QStringLiteral("GRATUITYAMT"),
                     (amount("GRATUITY1") + amount("GRATUITY3") + amount("GRATUITY4") + amount("GRATUITY5")).toVariant());
        return QString();
    });

    LabelNote = new QLabel(QStringLiteral("Important Note: You may input the adjustment in the event of the manual "
                                          "adjustment is required. \n"
                                          "Original : The values entered will overwrite the system generated IR8A.\n"
                                          "Amendment : The values entered are the difference against the IR8A form "
                                          "submitted before."),
                           this);
    LabelNote->setWordWrap(true);

    wdblkpcmbdlgCode = new dataui::CloseUpCombo(this);
    wdblkpcmbdlgCode->setObjectName(QStringLiteral("wdblkpcmbdlgCode"));
    EmployeeLookupButton = new QPushButton(QStringLiteral("..."), this);
    EditName = new QLineEdit(this);
    EditName->setReadOnly(true);
    wwCbTYPE = choice({{"Current Year", "C"}, {"Last Year", "L"}}, this);
    wwCbBATCH_IND = choice({{"Original", "O"}, {"Amendment", "A"}, {"Amendment(Additional)", "B"}}, this);
    LabelCompany = new QLabel(QStringLiteral("Company Code"), this);
    cbbCOMPANY_CODE = new QComboBox(this);
    // The company controls appear only in a multi-company context, once an employee is chosen or
    // an existing row is opened. Until then the box has no entries and its text is empty.
    LabelCompany->hide();
    cbbCOMPANY_CODE->hide();

    auto* header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("Employee No"), this), 0, 0);
    auto* employeeBox = new QHBoxLayout;
    employeeBox->addWidget(wdblkpcmbdlgCode, 1);
    employeeBox->addWidget(EmployeeLookupButton);
    employeeBox->addWidget(EditName, 2);
    header->addLayout(employeeBox, 0, 1, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("IRAS Year"), this), 1, 0);
    header->addWidget(wwCbTYPE, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Batch Indicator"), this), 1, 2);
    header->addWidget(wwCbBATCH_IND, 1, 3);
    header->addWidget(LabelCompany, 2, 0);
    header->addWidget(cbbCOMPANY_CODE, 2, 1);

    PageControl1 = new QTabWidget(this);
    auto* page = new QWidget(PageControl1);
    auto* amounts = new QGridLayout(page);
    int line = 0;
    // Each box is also kept in `amountEdits` under its column name, which is how setAmountsEnabled
    // reaches them all.
    for (const AmountCaption& a : kAmountCaptions) {
        const QString column = QString::fromLatin1(a.column);
        auto* edit = new dataui::DbEdit(QueryAdj, column, page);
        edit->setNumberMask(dataui::amountMask());
        edit->setAlignment(Qt::AlignRight);
        amountEdits.insert(column, edit);
        amounts->addWidget(new QLabel(QString::fromLatin1(a.caption), page), line, 0);
        amounts->addWidget(edit, line, 1);
        ++line;
    }
    // The amounts are taller than a laptop's screen: they scroll there, the buttons below staying in reach.
    PageControl1->addTab(ui::scrolling(page), QStringLiteral("INCOME/DEDUCTION"));

    btnAddRecord = new QPushButton(QStringLiteral("1 -   Add Record"), this);
    btnIRAS = new QPushButton(QStringLiteral("2 -  Populate IR8A"), this);
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAddRecord, btnIRAS})
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton* b : {btnSave, btnCancel, btnClose})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelNote);
    layout->addLayout(header);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // The drop-down and the lookup dialog both end in EmployeeChosen, so an employee picked either
    // way prepares the form alike.
    wdblkpcmbdlgCode->closedUp = [this](const QString& empNo) { EmployeeChosen(empNo); };
    connect(EmployeeLookupButton, &QPushButton::clicked, this, &TUntEmpAdj::wdblkpcmbdlgCodeCustomDlg);
    connect(btnAddRecord, &QPushButton::clicked, this, &TUntEmpAdj::btnAddRecordClick);
    connect(btnIRAS, &QPushButton::clicked, this, &TUntEmpAdj::btnIRASClick);
    connect(btnSave, &QPushButton::clicked, this, &TUntEmpAdj::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TUntEmpAdj::btnCancelClick);
    connect(btnClose, &QPushButton::clicked, this, &TUntEmpAdj::btnCloseClick);
    // Save follows the record set's state through this connection, so code that starts or ends an
    // edit need not touch the button.
    connect(QueryAdj, &db::RecordSet::stateChanged, this, &TUntEmpAdj::updateButtons);
    // Nothing can be typed before an employee is chosen or a row is opened, as there is no record
    // to take the amounts.
    setAmountsEnabled(false);
    btnIRAS->setEnabled(false);
    updateButtons();
}

TUntEmpAdj::~TUntEmpAdj() = default;

// PrepareForm and btnSaveClick branch on this: a new adjustment has a free choice of employee and
// a revision to decide, an existing one has neither.
bool TUntEmpAdj::isNew() const
{
    return RequestedEmpNo == NewAdjustmentMarker;
}

// This is the code of the box, O, A or B. The code written to a new row is what
// maintenance::StoredBatch makes of it, so the two must not be mixed up in a comparison.
QString TUntEmpAdj::BatchIndicator() const
{
    return wwCbBATCH_IND->currentData().toString();
}

QString TUntEmpAdj::YearType() const
{
    return wwCbTYPE->currentData().toString();
}

// Empty when no employee is chosen. setRowFilter and the new-record hook read the employee from
// here, so the box must be set before the rows are opened.
QString TUntEmpAdj::CurrentEmployee() const
{
    return wdblkpcmbdlgCode->currentText().trimmed();
}

// `locked_` is kept apart from the record set's state because a submitted record can be loaded
// into a row that is being edited: the set is then editing, yet Save must stay disabled.
void TUntEmpAdj::setAmountsEnabled(bool enabled)
{
    locked_ = !enabled;
    for (dataui::DbEdit* edit : amountEdits)
        edit->setEnabled(enabled);
    updateButtons();
}

void TUntEmpAdj::updateButtons()
{
    btnSave->setEnabled(!locked_ && QueryAdj->isEditing());
}

// Narrows the rows to the current employee and income year plus the caller's condition, which must
// begin with AND. The set is left closed, so the caller has to open it. The EMPCODE and IRYEAR
// binds are inserted last and replace any the caller passed under those names.
void TUntEmpAdj::setRowFilter(const QString& condition, const QVariantMap& binds)
{
    QueryAdj->close();
    QVariantMap all = binds;
    all.insert(QStringLiteral("EMPCODE"), CurrentEmployee());
    all.insert(QStringLiteral("IRYEAR"), context_.IncomeYear);
    QueryAdj->table().setFilter(QStringLiteral("EMPCODE =:EMPCODE AND IRYEAR =:IRYEAR ") + condition, all);
}

// Fills the employee box, with everybody the query gives for a new adjustment or only the
// requested employee for an existing one. It returns false, with the error shown, when the query
// fails; the box is then unchanged.
bool TUntEmpAdj::PrepareForm()
{
    db::Query employees(conn_);
    maintenance::PrepareAdjustmentEmployeeQuery(employees, context_, isNew() ? QString() : RequestedEmpNo);
    if (!employees.open()) {
        ui::showError(employees.lastError());
        return false;
    }
    // Taken before the box is cleared, so that a second call for an existing adjustment returns to
    // the employee that was shown.
    const QString keep = CurrentEmployee();
    wdblkpcmbdlgCode->clear();
    for (bool more = employees.first(); more; more = employees.next())
        wdblkpcmbdlgCode->addItem(employees.asString(QStringLiteral("EMP_NO")), employees.asString(QStringLiteral("EMP_NAME")));
    if (isNew()) {
        // Adding the first item to an empty combo box makes it current, so the choice is taken
        // back and the user has to pick an employee.
        wdblkpcmbdlgCode->setCurrentIndex(-1);
        wdblkpcmbdlgCode->setEnabled(true);
        EmployeeLookupButton->setEnabled(true);
        return true;
    }
    // When the query did not return the employee, findText gives -1 and the box shows none;
    // PrepareEdit deals with that case.
    wdblkpcmbdlgCode->setCurrentIndex(wdblkpcmbdlgCode->findText(keep.isEmpty() ? RequestedEmpNo : keep));
    wdblkpcmbdlgCode->setEnabled(false);
    EmployeeLookupButton->setEnabled(false);
    EditName->setText(RequestedEmpName);
    return true;
}

// Opens one existing row, identified by employee, year type, batch, revision and, with several
// companies, the company. The batch goes into the filter as it is passed, so it must be the stored
// code. False means that a query failed and its error was shown.
bool TUntEmpAdj::PrepareEdit(const QString& empNo, const QString& empName, const QString& yearType,
                             const QString& batch, int revision, const QString& company)
{
    // Must be set before PrepareForm, which would otherwise take the branch for a new adjustment.
    RequestedEmpNo = empNo;
    RequestedEmpName = empName;
    btnAddRecord->hide();
    btnIRAS->hide();
    if (!PrepareForm())
        return false;
    // The employee may be absent from the query's result. The entry is added by hand because
    // setRowFilter takes EMPCODE from this box, and without it the row would not be found.
    if (wdblkpcmbdlgCode->currentIndex() < 0) {
        wdblkpcmbdlgCode->addItem(empNo, empName);
        wdblkpcmbdlgCode->setCurrentIndex(wdblkpcmbdlgCode->count() - 1);
    }
    selectCode(wwCbTYPE, yearType);
    selectCode(wwCbBATCH_IND, batch);
    wwCbTYPE->setEnabled(false);
    wwCbBATCH_IND->setEnabled(false);
    QString condition = QStringLiteral("AND BATCH_IND=:BATCH_IND AND  TYPE=:TYPE and revision=:revision ");
    QVariantMap binds{{QStringLiteral("BATCH_IND"), batch}, {QStringLiteral("TYPE"), yearType}, {QStringLiteral("revision"), revision}};
    if (context_.MultiCompany) {
        // COALESCE makes a row whose company is NULL match an empty company, which a plain
        // comparison would miss.
        condition += QStringLiteral("AND COALESCE(COMPANY_CODE, '')=COALESCE(:COMPANY_CODE, '') ");
        binds.insert(QStringLiteral("COMPANY_CODE"), company);
        cbbCOMPANY_CODE->clear();
        cbbCOMPANY_CODE->addItem(company);
        LabelCompany->show();
        cbbCOMPANY_CODE->show();
        cbbCOMPANY_CODE->setEnabled(false);
    }
    setRowFilter(condition, binds);
    if (!QueryAdj->open()) {
        ui::showError(QueryAdj->lastError());
        return false;
    }
    // A Recordid other than 0 marks a submitted row: with 0 the amounts can be edited, with 57 the
    // set is read-only and the boxes are disabled. When no row is found the boxes are disabled
    // too, but the form still opens.
    const bool submitted = QueryAdj->recordCount() > 0 && QueryAdj->value(QStringLiteral("Recordid")).toInt() != 0;
    QueryAdj->setReadOnly(submitted);
    setAmountsEnabled(!submitted && QueryAdj->recordCount() > 0);
    return true;
}

// Starts afresh for the chosen employee. An empty number or one that is not in the box is ignored,
// and the form stays as it was.
void TUntEmpAdj::EmployeeChosen(const QString& empNo)
{
    const int i = wdblkpcmbdlgCode->findText(empNo);
    if (empNo.isEmpty() || i < 0)
        return;
    wdblkpcmbdlgCode->setCurrentIndex(i);
    EditName->setText(wdblkpcmbdlgCode->itemData(i).toString());
    // Closing drops the rows of the employee shown before. Populate is enabled below although
    // nothing is open yet; btnIRASClick checks for that and asks for Add Record first.
    QueryAdj->close();
    QueryAdj->setReadOnly(false);
    setAmountsEnabled(true);
    btnIRAS->setEnabled(true);
    if (context_.MultiCompany) {
        QString error;
        const QStringList companies = maintenance::AdjustmentCompanies(conn_, context_, empNo, &error);
        if (!error.isEmpty())
            ui::showError(error);
        cbbCOMPANY_CODE->clear();
        cbbCOMPANY_CODE->addItems(companies);
        LabelCompany->show();
        cbbCOMPANY_CODE->show();
        // If the selected company is not among the employee's, findText gives -1 and no company is
        // chosen, so btnAddRecordClick reads an empty text.
        cbbCOMPANY_CODE->setCurrentIndex(cbbCOMPANY_CODE->findText(context_.SelectedCompany));
    }
}

// Runs the employee query anew for the dialog instead of using the box's entries. The pick still
// passes through EmployeeChosen, which accepts it only if the box holds that number.
void TUntEmpAdj::wdblkpcmbdlgCodeCustomDlg()
{
    db::Query employees(conn_);
    maintenance::PrepareAdjustmentEmployeeQuery(employees, context_);
    if (!employees.open()) {
        ui::showError(employees.lastError());
        return;
    }
    shell::LookupDialog dialog(QStringLiteral("Employee Code "), this);
    dialog.load(employees, {{QStringLiteral("EMP_NO"), 12, QStringLiteral("EMP_NO")},
                            {QStringLiteral("EMP_NAME"), 40, QStringLiteral("EMP_NAME")},
                            {QStringLiteral("LAST_PAYMENT_DATE"), 12, QStringLiteral("LAST_PAYMENT_DATE")},
                            {QStringLiteral("TERMINATION_DATE"), 12, QStringLiteral("TERMINATION_DATE")},
                            {QStringLiteral("HIRED_DATE"), 12, QStringLiteral("HIRED_DATE")}});
    if (!CurrentEmployee().isEmpty())
        dialog.selectWhere(QStringLiteral("EMP_NO"), CurrentEmployee());
    // OK in an empty dialog counts as a cancel, since there is no row to read the number from.
    if (ui::execDialog(dialog) != QDialog::Accepted || dialog.rowCount() == 0)
        return;
    EmployeeChosen(dialog.text(QStringLiteral("EMP_NO")));
}

// Writes the values into the current row, which must already be in edit or insert state. It stops
// at the first refusal and shows it; values set before that one remain in the row. A QVariantMap
// runs in key order, not in the order in which it was written.
void TUntEmpAdj::putAmounts(const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!QueryAdj->setValue(it.key(), it.value())) {
            dataui::showError(*QueryAdj);
            return;
        }
    }
}

// Opens the rows of the chosen key, then takes one of three ways: a submitted record is shown
// locked, an existing row is left open for changes, or a new row is appended. Nothing is stored
// before Save.
void TUntEmpAdj::btnAddRecordClick()
{
    const QString empNo = CurrentEmployee();
    if (context_.MultiCompany && context_.SelectedCompany.isEmpty()) {
        ui::showError(QStringLiteral("Please select the company code at the [Select Company] Query!"));
        return;
    }
    if (empNo.isEmpty()) {
        ui::showError(QStringLiteral("Please select an Employee No."));
        return;
    }
    const QString company = cbbCOMPANY_CODE->currentText();
    QueryAdj->setReadOnly(false);
    // There is no revision in this condition, so every revision with this key is found and any of
    // them counts as an existing record.
    setRowFilter(QStringLiteral("AND BATCH_IND=:BATCH_IND AND  TYPE=:TYPE AND COALESCE(COMPANY_CODE, '')=COALESCE(:COMPANY_CODE, '')"),
                 {{QStringLiteral("BATCH_IND"), BatchIndicator()},
                  {QStringLiteral("TYPE"), YearType()},
                  {QStringLiteral("COMPANY_CODE"), company}});
    if (!QueryAdj->open()) {
        ui::showError(QueryAdj->lastError());
        return;
    }
    const QString stored = maintenance::StoredBatch(BatchIndicator());
    const QVariantMap newRow{{QStringLiteral("EMPCODE"), empNo},
                             {QStringLiteral("TYPE"), YearType()},
                             {QStringLiteral("BATCH_IND"), stored},
                             {QStringLiteral("IRYEAR"), context_.IncomeYear},
                             {QStringLiteral("COMPANY_CODE"), company},
                             {QStringLiteral("Recordid"), 0}};
    const maintenance::AmountsResult submitted =
        maintenance::LoadIRASAPISubmittedOrginalRecord(conn_, context_, empNo, YearType(), BatchIndicator());
    if (!submitted.IsOk()) {
        ui::showError(submitted.Message);
        return;
    }
    if (submitted.Amounts) {
        // The submitted amounts are put into the row that was found, or into an appended one when
        // there is none, so that the bound boxes can show them.
        if (QueryAdj->recordCount() > 0 ? !QueryAdj->edit() : !QueryAdj->append()) {
            dataui::showError(*QueryAdj);
            return;
        }
        // Only an appended row needs the key values; a row that was found keeps its own.
        if (QueryAdj->state() == db::RecordSet::State::Insert)
            putAmounts(newRow);
        putAmounts(*submitted.Amounts);
        // The row is now being edited, and locking is what keeps Save disabled, so the submitted
        // amounts are only displayed.
        setAmountsEnabled(false);
        btnIRAS->setEnabled(false);
        ui::showMessage(QStringLiteral("Record is submitted."));
        ui::showError(QStringLiteral("Record already existed!"));
        return;
    }
    setAmountsEnabled(true);
    btnIRAS->setEnabled(true);
    // The row that was found stays open and its amounts are enabled, so after the message the user
    // can go on changing it.
    if (QueryAdj->recordCount() > 0) {
        ui::showError(QStringLiteral("Record already existed!"));
        return;
    }
    // The key is built from the stored batch code, the form in which the row is written, and not
    // from the code of the box.
    const maintenance::AdjustmentRecordRows key = maintenance::AdjustmentRecordKey(context_, empNo, stored, YearType());
    QueryAdj->table().setRecordKey(key.Condition, key.Binds);
    if (!QueryAdj->append()) {
        dataui::showError(*QueryAdj);
        return;
    }
    // Overwrites the defaults of the new-record hook: with "Last Year" chosen, TYPE goes from C to
    // L.
    putAmounts(newRow);
}

// Puts the computed amounts into the open row and leaves them unsaved. There are three outcomes: a
// failure changes nothing, a success without amounts locks the form, and a success with amounts
// fills the row.
void TUntEmpAdj::btnIRASClick()
{
    if (!QueryAdj->isOpen()) {
        ui::showError(QStringLiteral("Please click on Add Record button before populate record"));
        return;
    }
    const QString empNo = CurrentEmployee();
    if (empNo.isEmpty()) {
        ui::showError(QStringLiteral("Please select an Employee No."));
        return;
    }
    const maintenance::AmountsResult computed =
        maintenance::PopulateFromGeneration(conn_, context_, empNo, maintenance::StoredBatch(BatchIndicator()), *feedback_);
    // Offered before the result is checked, so that negative items logged by a run that failed can
    // be seen as well.
    OfferNegativeAmountReport(conn_, context_, computed.NegativeItemsLogged);
    if (!computed.IsOk()) {
        // A failure may come without a message; it then ends here without a further word to the
        // user.
        if (!computed.Message.isEmpty())
            ui::showError(computed.Message);
        return;
    }
    if (!computed.Amounts) {
        setAmountsEnabled(false);
        btnIRAS->setEnabled(false);
        return;
    }
    if (!QueryAdj->edit()) {
        dataui::showError(*QueryAdj);
        return;
    }
    putAmounts(*computed.Amounts);
    if (context_.MultiCompany)
        putAmounts({{QStringLiteral("COMPANY_CODE"), context_.SelectedCompany}});
}

// Stores the row and reads it back by its key. An existing adjustment keeps its revision and is
// simply posted; a new one has its revision decided first, inside a transaction.
void TUntEmpAdj::btnSaveClick()
{
    if (!QueryAdj->isEditing())
        return;
    if (!isNew()) {
        // The key is read while the saved row is still the current one, since reopenSavedRow needs
        // it to find the row again.
        const QVariantMap key = savedRowKey();
        if (!QueryAdj->post()) {
            dataui::showError(*QueryAdj);
            return;
        }
        ui::showMessage(QStringLiteral("Record saved."));
        reopenSavedRow(key);
        return;
    }
    // The revision is decided and the row stored under one write lock, so that another user's row
    // made meanwhile is found (the record set refuses the new row then).
    QString failure;
    bool madeByAnother = false;
    QVariantMap key;
    {
        // Inside this block, once the transaction is open, failures are only noted. They are shown
        // after it ends, so that the write lock is not held while a message waits for the user.
        db::Transaction transaction(conn_);
        if (!transaction.isOpen()) {
            ui::showError(conn_.lastError());
            return;
        }
        const maintenance::NewAdjustmentRevision decision =
            maintenance::DecideNewAdjustmentRevision(conn_, context_, CurrentEmployee(), maintenance::StoredBatch(BatchIndicator()),
                                                     QueryAdj->state() == db::RecordSet::State::Insert);
        if (!decision.IsOk()) {
            failure = decision.Message;
        } else {
            // Without a decided revision the row keeps the one it has. With one, Recordid is set
            // to 0 as well, which marks the row as not submitted.
            if (decision.Revision)
                putAmounts({{QStringLiteral("Revision"), *decision.Revision}, {QStringLiteral("Recordid"), 0}});
            // Read after the revision was put in, so that the key carries the new number.
            key = savedRowKey();
            // The before-post hook takes these two from the boxes when it stores a new row. The
            // key must do the same, or the row would be looked for under codes it no longer has.
            if (QueryAdj->state() == db::RecordSet::State::Insert) {
                key.insert(QStringLiteral("TYPE"), YearType());
                key.insert(QStringLiteral("BATCH_IND"), maintenance::StoredBatch(BatchIndicator()));
            }
            if (!QueryAdj->post()) {
                failure = QueryAdj->lastError();
                madeByAnother = QueryAdj->lastRefusal() == db::Table::Refusal::MadeByAnotherUser;
            } else if (!transaction.commit()) {
                failure = conn_.lastError();
            }
        }
    }
    // Done after the transaction's block, and before the message, so that the other user's row is
    // already on the screen when the refusal is read.
    if (madeByAnother)
        showNewestRecord();
    if (!failure.isEmpty()) {
        ui::showError(failure);
        return;
    }
    ui::showMessage(QStringLiteral("Record saved."));
    reopenSavedRow(key);
}

// Replaces the refused row by what the table now holds. The revision is left out of the condition
// because the one the other user's row received is not known here.
bool TUntEmpAdj::showNewestRecord()
{
    QString condition = QStringLiteral("AND BATCH_IND=:BATCH_IND AND TYPE=:TYPE ");
    QVariantMap binds{{QStringLiteral("BATCH_IND"), maintenance::StoredBatch(BatchIndicator())}, {QStringLiteral("TYPE"), YearType()}};
    if (context_.MultiCompany) {
        condition += QStringLiteral("AND COALESCE(COMPANY_CODE, '')=COALESCE(:COMPANY_CODE, '') ");
        binds.insert(QStringLiteral("COMPANY_CODE"), context_.SelectedCompany);
    }
    setRowFilter(condition, binds);
    if (!QueryAdj->open()) {
        ui::showError(QueryAdj->lastError());
        return false;
    }
    // The rows in the order they were made: the other user's is the last.
    QueryAdj->last();
    return true;
}

// Identifies the current row. The names serve as bind names in reopenSavedRow, so they must match
// the placeholders there.
QVariantMap TUntEmpAdj::savedRowKey() const
{
    QVariantMap key;
    for (const char* field : {"BATCH_IND", "TYPE", "Revision"})
        key.insert(QLatin1String(field), QueryAdj->value(QLatin1String(field)));
    key.insert(QStringLiteral("COMPANY_CODE"), QueryAdj->asString(QStringLiteral("COMPANY_CODE")));
    return key;
}

// Narrows the set to the one saved revision. The key is passed by value because the company is
// taken out when the condition has no placeholder for it.
bool TUntEmpAdj::reopenSavedRow(QVariantMap key)
{
    QString condition = QStringLiteral("AND BATCH_IND=:BATCH_IND AND TYPE=:TYPE AND Revision=:Revision ");
    if (context_.MultiCompany)
        condition += QStringLiteral("AND COALESCE(COMPANY_CODE, '')=COALESCE(:COMPANY_CODE, '') ");
    else
        key.remove(QStringLiteral("COMPANY_CODE"));
    setRowFilter(condition, key);
    if (!QueryAdj->open()) {
        ui::showError(QueryAdj->lastError());
        return false;
    }
    return true;
}

// Drops the unsaved changes; Save is then disabled through the stateChanged connection.
void TUntEmpAdj::btnCancelClick()
{
    QueryAdj->cancel();
}

void TUntEmpAdj::btnCloseClick()
{
    // FormAddEmpAdj may be null. If the list is there it is read again before this dialog closes,
    // so that it shows the saved rows.
    if (FormAddEmpAdj)
        FormAddEmpAdj->OpenList();
    close();
}
