/*
 * Collects an employee range and four switches and hands them to an Appendix 8B report object that
 * lives as long as the window. The range lists are loaded on the first show. Both run buttons copy
 * the controls into the report's switches before they start, so changes made between two runs
 * count. Two free functions are the entry points: one shows the window modally, the other runs the
 * checklist without it.
 */
#include "FormRPT.h"

#include "EmployeeLookupCombo.h"

#include "common/RunFeedback.h"
#include "forms/IrasChecklist.h"
#include "platform/db/Query.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/ShellRunFeedback.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

QCheckBox* checkBox(const char* name, const QString& caption, QVBoxLayout* layout) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    return box;
}

} // namespace

TFormRPT::TFormRPT(db::Connection& connection, const shell::WorkingContext& context, RunFeedback* feedback,
                   QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context), feedback_(feedback),
      report_(std::make_unique<Appendix8bReport>(connection, context)) {
    // Feedback is created here only when the caller passes none; a passed object stays the
    // caller's and must outlive the window.
    if (!feedback_) {
        ownFeedback_ = std::make_unique<ShellRunFeedback>();
        feedback_ = ownFeedback_.get();
    }
    setObjectName(QStringLiteral("FormRPT"));
    setWindowTitle(QStringLiteral("Report Printing"));
    auto* main = new QVBoxLayout(this);
    auto* range = new QGridLayout;
    main->addLayout(range);
    Label1 = new QLabel(QStringLiteral("From Employee :"));
    Label2 = new QLabel(QStringLiteral("To  Employee"));
    const QStringList headings{QStringLiteral("EMP NO"), QStringLiteral("EMP NAME")};
    wwDBLookupCombo3 = NewEmployeeLookupCombo(QStringLiteral("wwDBLookupCombo3"), headings);
    wwDBLookupCombo4 = NewEmployeeLookupCombo(QStringLiteral("wwDBLookupCombo4"), headings);
    range->addWidget(Label1, 0, 0);
    range->addWidget(wwDBLookupCombo3, 0, 1);
    range->addWidget(Label2, 1, 0);
    range->addWidget(wwDBLookupCombo4, 1, 1);
    auto* boxes = new QVBoxLayout;
    main->addLayout(boxes);
    CheckBox1 = checkBox("CheckBox1", QStringLiteral("Print FORM8E Heading"), boxes);
    CheckBoxRevised = checkBox("CheckBoxRevised", QStringLiteral("Print Revised Copy"), boxes);
    CheckBox2 = checkBox("CheckBox2", QStringLiteral("Order By Name?"), boxes);
    CheckBoxEmp8B =
        checkBox("CheckBoxEmp8B", QStringLiteral("Print Employee Number on Appendix 8B Form ?"), boxes);
    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    BitBtn1 = new QPushButton(QStringLiteral("&Preview"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&Close"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    Button1 = new QPushButton(QStringLiteral("PDF"));
    Button1->setObjectName(QStringLiteral("Button1"));
    // Hidden but still connected, so a click made from code reaches Button1Click.
    Button1->hide();
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Defined here because the header only declares RunFeedback, and the unique_ptr member needs the
// full type to delete it.
TFormRPT::~TFormRPT() = default;

void TFormRPT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events come again each time the window is hidden and shown or restored; loading once
    // keeps the range the user has set.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFormRPT::FormShow() {
    db::Query q(conn_);
    q.addLine(
        QStringLiteral("select employee.last_payment_date,INCOME_TAX_AC_NO,employee.emp_no,employee.emp_name,"
                       "employee.hired_date,employee.termination_date,employee.pay_group,"
                       "employee.department_code"));
    // This call supplies the statement between the column list and the order by, so the three
    // parts must be added in this order.
    shell::AppendUserEmployees(q, context_, {true, false});
    q.addLine(QStringLiteral("order by employee.emp_no"));
    if (!q.open()) {
        ui::showError(q.lastError());
        return;
    }
    // The query is opened once and walked twice, q.first() going back to the start for the second
    // combo. Each combo has a model of its own and gets its own items, because an item can belong
    // to one model only.
    for (QComboBox* combo : {wwDBLookupCombo3, wwDBLookupCombo4}) {
        // The cast relies on NewEmployeeLookupCombo having installed a QStandardItemModel.
        auto* model = static_cast<QStandardItemModel*>(combo->model());
        model->removeRows(0, model->rowCount());
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            model->appendRow({new QStandardItem(q.asString(QStringLiteral("EMP_NO"))),
                              new QStandardItem(q.asString(QStringLiteral("EMP_NAME")))});
    }
    const int rows = wwDBLookupCombo3->count();
    wwDBLookupCombo3->setCurrentIndex(rows > 0 ? 0 : -1);
    // With 25 employees the range runs from index 0 to 24; with none, rows - 1 is -1, which
    // selects nothing, as in the first combo.
    wwDBLookupCombo4->setCurrentIndex(rows - 1);
    // The text is set along with the index because takeSwitches reads the text; an empty list
    // leaves both ends blank.
    wwDBLookupCombo3->setEditText(rows > 0 ? wwDBLookupCombo3->itemText(0) : QString());
    wwDBLookupCombo4->setEditText(rows > 0 ? wwDBLookupCombo4->itemText(rows - 1) : QString());
}

void TFormRPT::takeSwitches() {
    Appendix8bSwitches& s = report_->Switches;
    // The text is taken, not the chosen row, so a number typed by hand goes through even when the
    // list does not hold it.
    s.EmpNo1 = wwDBLookupCombo3->currentText();
    s.EmpNo2 = wwDBLookupCombo4->currentText();
    s.CheckBox1 = CheckBox1->isChecked();
    s.CheckBoxRevised = CheckBoxRevised->isChecked();
    s.CheckBox2 = CheckBox2->isChecked();
    s.CheckBoxEmp8B = CheckBoxEmp8B->isChecked();
}

void TFormRPT::BitBtn1Click() {
    takeSwitches();
    // The run reports through lastPrinted_ what it printed. A run without an error may still have
    // found nothing, and the user is told so, since no preview would appear.
    const RunResult run = report_->BitBtn1Click(&lastPrinted_);
    if (run.IsError())
        ui::showError(run.Message);
    else if (lastPrinted_ == Appendix8bReport::Printed::Nothing)
        ui::showMessage(QStringLiteral("There is no Appendix 8B record to print for the selected employees."));
}

void TFormRPT::Button1Click() {
    takeSwitches();
    // Only the range is filled in here, the other options keep their defaults; the tick boxes
    // reach the report through its Switches.
    FormRunOptions options;
    options.EmpNo1 = report_->Switches.EmpNo1;
    options.EmpNo2 = report_->Switches.EmpNo2;
    const PdfRunResult run = report_->Button1Click(options, *feedback_, nullptr);
    if (run.IsError()) {
        ui::showError(run.Message);
        return;
    }
    // Each note of a finished run gets a message box of its own; after an error the notes are not
    // shown.
    for (const QString& line : run.Lines)
        ui::showMessage(line);
}

void RunAppendix8bReport(db::Connection& connection, const shell::WorkingContext& context) {
    TFormRPT form(connection, context);
    ui::execDialog(form);
}

void RunIrasChecklist(db::Connection& connection, const shell::WorkingContext& context) {
    TFormIRASCHECK form(connection, context);
    const RunResult printed = form.PrintChecklist();
    // Only a failure is reported from here; any other outcome ends without a message.
    if (printed.IsError())
        ui::showError(printed.Message);
}
