/*
 * Drives one print dialog whose report mode decides which controls appear and which run starts.
 * PrepareFormMenu sets the mode and its controls, the first show adjusts them and loads the lists,
 * and a run button records its action code and calls Button1Click. That method copies the controls
 * into a FormRunOptions, passes it with a step factory and a generation callback to RunFormDialog,
 * and shows the outcome. Tick boxes go out as ticked plus shown, so hiding or showing one also
 * changes what the run is told.
 */
#include "QrFormMenu.h"
#include "shell/ui/OpenInExcel.h"

#include "EmployeeLookupCombo.h"
#include "FormDosRun.h"
#include "engine/DataModuleEmp.h"
#include "engine/ui/NegativeAmountPreview.h"
#include "forms/ResidenceValueReport.h"
#include "forms/EmployeePdfRun.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/LookupDialog.h"
#include "shell/ui/ShellRunFeedback.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// The dialog constructed last, or null once that one is destroyed. It does not own the dialog, and
// closing an older dialog leaves it alone because the destructor compares first.
TQrFormMenu* QrFormMenu = nullptr;

namespace {

// Window heights in pixels: DesignHeight is set by the constructor, CompactHeight by FormShow for
// the modes that hide whole groups.
constexpr int CompactHeight = 480;
constexpr int DesignHeight = 640;

QCheckBox* checkBox(const char* name, const QString& caption, bool visible, bool ticked, QLayout* layout) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(ticked);
    // The box must join the layout before its visibility is set. Once it has a parent, showing it
    // only marks it for when the window opens; without one it would pop up as a window of its own.
    // The layout passed in must therefore already be installed on a widget.
    layout->addWidget(box);
    box->setVisible(visible);
    return box;
}

CheckState stateOf(const QCheckBox* box) {
    // isHidden asks for the box's own flag, while isVisible would be false whenever the dialog,
    // its tab or its group is not on screen. In mode 4, for example, GroupPrint is hidden as a
    // whole, yet chkIR8A inside it still counts as shown.
    return {box->isChecked(), !box->isHidden()};
}

QStandardItemModel* gridModel(QObject* parent, const QString& codeTitle, const QString& nameTitle) {
    auto* model = new QStandardItemModel(0, 3, parent);
    model->setHorizontalHeaderLabels({codeTitle, nameTitle, QStringLiteral("Selected")});
    return model;
}

QTableView* gridView(const char* name, QStandardItemModel* model, int codeChars, int nameChars) {
    auto* view = new QTableView;
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This bars typing into the cells only; the tick boxes of the third column still answer to the
    // mouse.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    const int charWidth = view->fontMetrics().averageCharWidth();
    view->setColumnWidth(0, codeChars * charWidth + 8);
    view->setColumnWidth(1, nameChars * charWidth + 8);
    return view;
}

void addGridRow(QStandardItemModel& model, const QString& code, const QString& name, bool selected) {
    auto* check = new QStandardItem;
    check->setCheckable(true);
    check->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
    auto* codeItem = new QStandardItem(code);
    auto* nameItem = new QStandardItem(name);
    // The column order is fixed: locate, SetSelected and selectedCodes read the code from column
    // 0, and the last two use the tick in column 2.
    model.appendRow({codeItem, nameItem, check});
}

// The support account's windows of the PDF runs: the lookup over the employee list and a message per
// employee.
class LookupDiagnostics : public PdfRunDiagnostics {
public:
    explicit LookupDiagnostics(db::Connection& conn) : conn_(conn) {}
    // Returns the index in employees at which the run is to start. A failed query or a cancelled
    // dialog gives 0, the first employee. For three employees the statement gets the marks :E0,
    // :E1, :E2, each bound to its number, so no number is pasted into the SQL.
    int ChooseStart(const QStringList& employees) override {
        db::Query q(conn_);
        QStringList marks;
        for (int i = 0; i < employees.size(); ++i) {
            marks << QStringLiteral(":E%1").arg(i);
            q.bind(QStringLiteral("E%1").arg(i), employees[i]);
        }
        q.setSql(QStringLiteral("SELECT EMP_NO, EMP_NAME FROM EMPLOYEE WHERE EMP_NO IN (%1) ORDER BY EMP_NO")
                     .arg(marks.join(QStringLiteral(", "))));
        if (!q.open())
            return 0;
        shell::LookupDialog dialog(QStringLiteral("Employee"));
        dialog.load(q, {{QStringLiteral("EMP_NO"), 12, QStringLiteral("EMP_NO")},
                        {QStringLiteral("EMP_NAME"), 40, QStringLiteral("EMP_NAME")}});
        dialog.selectRow(0);
        if (ui::execDialog(dialog) != QDialog::Accepted)
            return 0;
        // The lookup lists the employees by number, which need not be the order of the run, so the
        // chosen number is searched for in the run's own list. A number that is not found gives
        // -1, which becomes 0.
        return qMax(0, int(employees.indexOf(dialog.text(QStringLiteral("EMP_NO")))));
    }
    void Tell(const QString& text) override { ui::showMessage(text); }

private:
    db::Connection& conn_;
};

} // namespace

TQrFormMenu::TQrFormMenu(db::Connection& connection, const shell::WorkingContext& context,
                         RunFeedback* feedback, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context), feedback_(feedback) {
    // As the fallback only: a feedback passed by the caller is used as it is and must outlive the
    // dialog.
    if (!feedback_) {
        ownFeedback_ = std::make_unique<ShellRunFeedback>();
        feedback_ = ownFeedback_.get();
    }
    setObjectName(QStringLiteral("QrFormMenu"));
    setWindowTitle(QStringLiteral("IR8A Form Dialog"));
    // Comes first because loadCodes below fills models that are created here. The data module must
    // exist before the first RebuildEmployeeLookup, which uses its queries and runs on the first
    // show.
    buildWidgets();
    resize(560, DesignHeight);
    QrFormMenu = this;

    dataModuleEmp_ = std::make_unique<TDataModuleEmp>(conn_, context_);
    const RunResult created = dataModuleEmp_->DataModuleEmpCreate(*feedback_);
    // A failed creation is shown, but the dialog still opens.
    if (!created.IsOk())
        showError(created.Message);
    // These two lists are loaded once for the dialog's life; the employee grid is filled anew by
    // each RebuildEmployeeLookup.
    loadCodes(*DepartmentRows, QStringLiteral("DEP"));
    loadCodes(*CostCentreRows, QStringLiteral("CST"));
}

TQrFormMenu::~TQrFormMenu() {
    // The generated records live only as long as the dialog.
    db::Query remove(conn_);
    // Rows are matched by user alone, so those of another dialog open for the same user go as
    // well. A failure is only logged, as a destructor has no result to return.
    remove.addLine(QStringLiteral("DELETE FROM Ir8ar"));
    remove.addLine(QStringLiteral("WHERE USERID=:USERID"));
    remove.bind(QStringLiteral("USERID"), context_.UserId);
    if (!remove.exec())
        qWarning("IR8A form dialog: the user's IR8AR rows were not deleted: %s",
                 qPrintable(remove.lastError()));
    dataModuleEmp_.reset();
    if (QrFormMenu == this)
        QrFormMenu = nullptr;
}

void TQrFormMenu::buildWidgets() {
    auto* root = new QVBoxLayout(this);
    // The compact modes set a height below what every control would need.
    root->setSizeConstraint(QLayout::SetNoConstraint);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(PageControl1);

    auto* mainPage = new QWidget;
    auto* mainLayout = new QVBoxLayout(mainPage);
    PageControl1->addTab(mainPage, QStringLiteral("MAIN"));

    auto* range = new QGridLayout;
    mainLayout->addLayout(range);
    LabelSort = new QLabel(QStringLiteral("Sorted  By"));
    LabelSort->setObjectName(QStringLiteral("LabelSort"));
    wwDBComboBox1 = new QComboBox;
    wwDBComboBox1->setObjectName(QStringLiteral("wwDBComboBox1"));
    const char* sorts[] = {"Emp No",  "Employee Name",     "Department ", "Category",
                           "Nric No", "Income Tax Ref No", "Cost Centre", "Section"};
    // The item data runs from "1" to "8", one above the index, and the bound must match the array.
    // RunOptions passes the index: "Category" goes out as SortIndex 3 although its data is "4".
    for (int i = 0; i < 8; ++i)
        wwDBComboBox1->addItem(QString::fromLatin1(sorts[i]), QString::number(i + 1));
    range->addWidget(LabelSort, 0, 0);
    range->addWidget(wwDBComboBox1, 0, 1, 1, 3);
    LabelEmp = new QLabel(QStringLiteral("Employee"));
    LabelTo = new QLabel(QStringLiteral("To"));
    wwDBLookupComboEmp1 = NewEmployeeLookupCombo(QStringLiteral("wwDBLookupComboEmp1"));
    wwDBLookupComboEmp2 = NewEmployeeLookupCombo(QStringLiteral("wwDBLookupComboEmp2"));
    range->addWidget(wwDBLookupComboEmp1, 1, 1);
    range->addWidget(LabelTo, 1, 2);
    range->addWidget(wwDBLookupComboEmp2, 1, 3);

    GroupPrint = new QGroupBox;
    GroupPrint->setObjectName(QStringLiteral("GroupPrint"));
    auto* print = new QVBoxLayout(GroupPrint);
    mainLayout->addWidget(GroupPrint);
    CheckBox1 =
        checkBox("CheckBox1", QStringLiteral("Print CPF wages  exceeds 85,000 or Voluntary Contribution ?"),
                 false, false, print);
    chkIR8A = checkBox("chkIR8A", QStringLiteral("Print Current Year IR8A Forms Only ?"), true, false, print);
    CheckBoxSuppOnly =
        checkBox("CheckBoxSuppOnly", QStringLiteral("Print Supplementary Forms Only (if applicable)  ?"),
                 true, false, print);
    CheckBoxIR8E = checkBox("CheckBoxIR8E", QStringLiteral("To print  IR8E Heading  ?"), false, true, print);
    CheckBoxEmp =
        checkBox("CheckBoxEmp", QStringLiteral("Print Employee Number on IR8A Form ?"), false, false, print);
    CheckBoxPostal =
        checkBox("CheckBoxPostal", QStringLiteral("Print (POSTAL CODE )  ?"), false, false, print);
    chkDept = checkBox("chkDept", QStringLiteral("Print Department?"), false, false, print);
    chkCustomEA = checkBox("chkCustomEA", QStringLiteral("Print Customised EA Form?"), false, false, print);
    chkYRS = checkBox("chkYRS", QStringLiteral("Do not Print the Service Years?"), true, false, print);
    CheckBoxDos = checkBox("CheckBoxDos", QStringLiteral("Print in DOS mode ?"), false, false, print);
    chkStatement =
        checkBox("chkStatement", QStringLiteral("Remove the \"Signature not required\" statement?"), false,
                 false, print);

    GroupGeneration = new QGroupBox;
    GroupGeneration->setObjectName(QStringLiteral("GroupGeneration"));
    auto* generation = new QVBoxLayout(GroupGeneration);
    mainLayout->addWidget(GroupGeneration);
    CheckBoxRound = checkBox("CheckBoxRound", QStringLiteral("Do not round the Community Fund/Donations?"),
                             true, false, generation);
    chkRound =
        checkBox("chkRound", QStringLiteral("Do not round down to the nearest dollar in the IR8A Report? "),
                 true, false, generation);
    Label7 = new QLabel(QStringLiteral("( Except Value of Item D )"));
    Label7->setObjectName(QStringLiteral("Label7"));
    generation->addWidget(Label7);
    chkZero = checkBox("chkZero", QStringLiteral("Global update IRAS submission to zero values?"), false,
                       false, generation);
    chkIR21 = checkBox("chkIR21", QStringLiteral("Staff excluded from IR8A Submission Run"), true, true,
                       generation);
    auto* batchRow = new QHBoxLayout;
    generation->addLayout(batchRow);
    LabelBatch = new QLabel(QStringLiteral("Batch Indicator?"));
    cbbBATCH = new QComboBox;
    cbbBATCH->setObjectName(QStringLiteral("cbbBATCH"));
    // Typed text is kept as the batch value.
    cbbBATCH->setEditable(true);
    cbbBATCH->setInsertPolicy(QComboBox::NoInsert);
    batchRow->addWidget(LabelBatch);
    batchRow->addWidget(cbbBATCH);
    auto* fundRow = new QHBoxLayout;
    generation->addLayout(fundRow);
    LabelFundName = new QLabel(QStringLiteral("Name of CPF Fund"));
    LabelFundName->setObjectName(QStringLiteral("LabelFundName"));
    wwDBComboBoxCPF = new QComboBox;
    wwDBComboBoxCPF->setObjectName(QStringLiteral("wwDBComboBoxCPF"));
    wwDBComboBoxCPF->addItem(QStringLiteral("CPF "), QStringLiteral("0"));
    wwDBComboBoxCPF->addItem(QStringLiteral("Designated Pension/Provident Fund"), QStringLiteral("1"));
    fundRow->addWidget(LabelFundName);
    fundRow->addWidget(wwDBComboBoxCPF);
    // Shown again by PrepareFormMenu for modes 1, 555, 1001 and 1002. RunOptions reads the fund in
    // other modes too, where it stays at the first entry.
    LabelFundName->hide();
    wwDBComboBoxCPF->hide();
    chkExportExcel =
        checkBox("chkExportExcel", QStringLiteral("Export IRAS data to excel?"), true, false, generation);
    auto* excelRow = new QHBoxLayout;
    generation->addLayout(excelRow);
    LabelIRAS = new QLabel(QStringLiteral("File Location"));
    LabelIRAS->setObjectName(QStringLiteral("LabelIRAS"));
    edtIRAS = new QLineEdit(QStringLiteral("C:\\TEMP\\IRAS.xlsx"));
    edtIRAS->setObjectName(QStringLiteral("edtIRAS"));
    btnBrowse = new QPushButton(QStringLiteral("..."));
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    excelRow->addWidget(LabelIRAS);
    excelRow->addWidget(edtIRAS);
    excelRow->addWidget(btnBrowse);
    // The file row follows chkExportExcel, which starts unticked; ExcelSwitchClick shows and hides
    // the three together.
    LabelIRAS->hide();
    edtIRAS->hide();
    btnBrowse->hide();
    CheckBoxGrossWage = checkBox("CheckBoxGrossWage", QStringLiteral("Show Employee with Zero Wage"), false,
                                 false, generation);

    GroupCount = new QGroupBox;
    GroupCount->setObjectName(QStringLiteral("GroupCount"));
    auto* counts = new QGridLayout(GroupCount);
    mainLayout->addWidget(GroupCount);
    // Each entry holds the address of a label member, so the loop can create the label and store
    // it in the member in one go.
    const struct {
        QLabel** label;
        const char* name;
        const char* caption;
    } countLabels[] = {
        {&lblLBL_IR8A, "lblLBL_IR8A", "Total  IR8A [original** ]  Employee Count"},
        {&lblLBL_IR8A_ADJ, "lblLBL_IR8A_ADJ",
         "Total  IR8A [Adjustment Record as original** ]  Employee Count"},
        {&lblLBL_IR8A_A, "lblLBL_IR8A_A", "Total  IR8A  (amendment)  Employee Count"},
        {&lblLBL_IR8IR21, "lblLBL_IR8IR21", "Total   IR21 Employee Count"},
    };
    int row = 0;
    for (const auto& c : countLabels) {
        *c.label = new QLabel(QStringLiteral("0"));
        (*c.label)->setObjectName(QString::fromLatin1(c.name));
        counts->addWidget(new QLabel(QString::fromLatin1(c.caption)), row, 0);
        counts->addWidget(*c.label, row, 1);
        ++row;
    }
    mainLayout->addStretch();

    const struct {
        QTableView** view;
        QStandardItemModel** model;
        QLineEdit** search;
        const char* page;
        const char* grid;
        const char* edit;
        const char* searchCaption;
        const char* codeTitle;
        const char* nameTitle;
        int nameChars;
    } pages[] = {
        {&wwDBGrid1, &EmployeeRows, &edtEmployee, "EMPLOYEE", "wwDBGrid1", "edtEmployee", "Search ", "EMP_NO",
         "EMP_NAME", 40},
        {&wwDBGridDEP, &DepartmentRows, &edtDepartment, "DEPARTMENT", "wwDBGridDEP", "edtDepartment",
         "Search", "CODE", "DESC", 30},
        {&wwDBGridCST, &CostCentreRows, &edtCostCentre, "COST CENTRE", "wwDBGridCST", "edtCostCentre",
         "Search", "CODE", "DESC", 30},
    };
    // The code column is 12 characters wide on a page whose title starts with E, which is EMPLOYEE
    // alone, and 8 on the others. A further page with that initial would get the wide column too.
    for (const auto& p : pages) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* searchRow = new QHBoxLayout;
        searchRow->addWidget(new QLabel(QString::fromLatin1(p.searchCaption)));
        *p.search = new QLineEdit;
        (*p.search)->setObjectName(QString::fromLatin1(p.edit));
        searchRow->addWidget(*p.search);
        layout->addLayout(searchRow);
        *p.model = gridModel(this, QString::fromLatin1(p.codeTitle), QString::fromLatin1(p.nameTitle));
        *p.view = gridView(p.grid, *p.model, p.page[0] == 'E' ? 12 : 8, p.nameChars);
        layout->addWidget(*p.view);
        PageControl1->addTab(page, QString::fromLatin1(p.page));
    }

    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
        bool visible;
    } buttonDefs[] = {
        {&Preview, "Preview", "&Print", true},   {&Button1, "Button1", "Pre&view", true},
        {&btnPDF, "btnPDF", "&Generate", false}, {&btn1, "btn1", "Residence Value Report", false},
        {&Button2, "Button2", "Button2", false}, {&BitBtn1, "BitBtn1", "&Close", true},
    };
    for (const auto& b : buttonDefs) {
        *b.button = new QPushButton(QString::fromLatin1(b.caption));
        (*b.button)->setObjectName(QString::fromLatin1(b.name));
        buttons->addWidget(*b.button);
        (*b.button)->setVisible(b.visible);
    }
    // Enter presses this button unless another push button has the focus.
    Preview->setDefault(true);

    // Names and captions cross here: the member Preview carries the caption Print and sends "P",
    // while Button1 carries the caption Preview and sends "V".
    const struct {
        QPushButton* button;
        const char* code;
    } actions[] = {{Preview, "P"}, {Button1, "V"}, {btnPDF, "G"}};
    // The action is the button's that was activated, by mouse or keyboard: the focus may move while
    // the run disables the buttons, so it says nothing about the action.
    for (const auto& a : actions) {
        // Captured by value, because the actions array is gone when the button is clicked.
        const QString code = QString::fromLatin1(a.code);
        connect(a.button, &QPushButton::clicked, this, [this, code] {
            ActionCode = code;
            Button1Click();
        });
    }
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    // activated is sent for a choice by the user only; code that changes the sort order must call
    // RebuildEmployeeLookup itself.
    connect(wwDBComboBox1, QOverload<int>::of(&QComboBox::activated), this,
            [this] { RebuildEmployeeLookup(); });
    // clicked stays silent on setChecked, so the ticks set by PrepareFormMenu and FormShow do not
    // run these handlers. The Excel boxes below use toggled, which also fires from code, so the
    // file row keeps in step there.
    for (QCheckBox* box : {CheckBox1, chkZero, chkRound, chkStatement, chkIR21, chkYRS})
        connect(box, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    for (QCheckBox* box : {CheckBoxRound, CheckBoxDos, CheckBoxEmp, CheckBoxPostal, chkDept})
        connect(box, &QCheckBox::clicked, this, [this] { CheckBoxRoundClick(); });
    for (QCheckBox* box : {chkExportExcel, CheckBoxGrossWage})
        connect(box, &QCheckBox::toggled, this, [this] { ExcelSwitchClick(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { BrowseExcelClick(); });
    connect(edtEmployee, &QLineEdit::textEdited, this, [this](const QString& t) { SearchEmployee(t); });
    connect(edtDepartment, &QLineEdit::textEdited, this, [this](const QString& t) { SearchDepartment(t); });
    connect(edtCostCentre, &QLineEdit::textEdited, this, [this](const QString& t) { SearchCostCentre(t); });
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] { FormKeyDown(Qt::Key_F10); });
}

void TQrFormMenu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_)
        FormShow();
}

void TQrFormMenu::FormShow() {
    // Set here and not in showEvent, so that a caller who runs FormShow before the window appears
    // does not have the selection reset a second time.
    shown_ = true;
    ResetSelection();
    // Works on top of what PrepareFormMenu has set up and goes by ReportMode, which must be set
    // before the first show. Modes without a case keep the full height.
    switch (ReportMode) {
    case 2:
        // Mode 2 uses this box for a question of its own and starts with it ticked.
        CheckBox1->setChecked(true);
        CheckBox1->setText(QStringLiteral("Print IR8S for employees with Section B / Section C "));
        CheckBox1->show();
        for (QWidget* w :
             std::initializer_list<QWidget*>{chkIR8A, CheckBoxSuppOnly, CheckBoxDos, CheckBoxEmp, chkYRS,
                                             CheckBoxPostal, GroupGeneration, GroupCount})
            w->hide();
        resize(width(), CompactHeight);
        break;
    case 3:
        for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, chkIR8A, CheckBoxSuppOnly, CheckBoxDos,
                                                          chkYRS, CheckBoxPostal, GroupPrint, GroupCount,
                                                          chkExportExcel, CheckBoxRound, Label7})
            w->hide();
        CheckBoxEmp->show();
        GroupGeneration->show();
        resize(width(), CompactHeight);
        break;
    case 4:
    case 5:
    case 50:
    case 99:
    case 100:
        GroupPrint->hide();
        resize(width(), CompactHeight);
        break;
    default:
        break;
    }
    PageControl1->setCurrentIndex(0);
}

void TQrFormMenu::ResetSelection() {
    // The rebuild comes first because the indexes below refer to the new rows. It puts the former
    // texts back, and setTo then replaces them with the full range, first to last employee. In an
    // empty list count() - 1 is -1, which leaves the text blank as well.
    RebuildEmployeeLookup();
    const auto setTo = [](QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        combo->setEditText(index >= 0 ? combo->itemText(index) : QString());
    };
    setTo(wwDBLookupComboEmp1, wwDBLookupComboEmp1->count() > 0 ? 0 : -1);
    setTo(wwDBLookupComboEmp2, wwDBLookupComboEmp2->count() - 1);
    FillBatchCombo();
}

// Refills the two range combos and the EMPLOYEE grid from two separate queries, keeping the typed
// range and the ticks. The combos list the user's employees in the chosen order. The grid is
// always by number and leaves out those whose last payment lies before the start of the year.
// Either query may fail without stopping the other.
void TQrFormMenu::RebuildEmployeeLookup() {
    // Read before the rows are removed, since emptying the model also clears the combo's text.
    const QString first = wwDBLookupComboEmp1->currentText();
    const QString last = wwDBLookupComboEmp2->currentText();
    const QString columns =
        QStringLiteral("EMPLOYEE.EMP_NO,EMPLOYEE.EMP_NAME,EMPLOYEE.PAY_GROUP,EMPLOYEE.HIRED_DATE,"
                       "EMPLOYEE.LAST_PAYMENT_DATE,EMPLOYEE.TERMINATION_DATE");

    db::Query& lookup = dataModuleEmp_->Query1;
    lookup.close();
    lookup.clear();
    lookup.addLine(QStringLiteral("SELECT ") + columns);
    // The selection counts only in multi-company mode, where it holds the chosen company.
    shell::AppendUserEmployees(lookup, context_, {context_.MultiCompany, false});
    lookup.addLine(QStringLiteral("GROUP BY ") + columns);
    // Index 0, or -1 for no choice, sorts by number; every other entry sorts this list by name, so
    // "Department", index 2, does too.
    lookup.addLine(wwDBComboBox1->currentIndex() <= 0 ? QStringLiteral("ORDER BY EMPLOYEE.EMP_NO")
                                                      : QStringLiteral("ORDER BY EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO"));
    std::vector<EmpLookupRow> rows;
    // When the query fails, rows stays empty: the combos lose their entries, but the typed range
    // is still put back below.
    if (const RunResult opened = dataModuleEmp_->OpenDataset(lookup); opened.IsOk())
        rows = dataModuleEmp_->FilteredEmployees(lookup);
    else
        showError(opened.Message);
    for (QComboBox* combo : {wwDBLookupComboEmp1, wwDBLookupComboEmp2}) {
        auto* model = static_cast<QStandardItemModel*>(combo->model());
        model->removeRows(0, model->rowCount());
        for (const EmpLookupRow& r : rows)
            model->appendRow({new QStandardItem(r.EMP_NO), new QStandardItem(r.EMP_NAME)});
    }
    wwDBLookupComboEmp1->setEditText(first);
    wwDBLookupComboEmp2->setEditText(last);

    // Ticks are remembered by employee number before the grid is emptied. An employee who is not
    // in the new result loses the tick.
    const QStringList picked = selectedCodes(*EmployeeRows);
    db::Query& grid = dataModuleEmp_->AdsQueryEmp;
    grid.close();
    grid.clear();
    grid.addLine(QStringLiteral("SELECT ") + columns);
    shell::AppendUserEmployees(grid, context_, {true, false});
    // The line begins with AND, so it relies on the condition that AppendUserEmployees has already
    // written. Employees without a last payment date are kept.
    grid.addLine(QStringLiteral("AND (LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE>=:DATE1) "));
    grid.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    grid.bind(QStringLiteral("DATE1"), context_.YearStart());
    // Emptied before the query is opened, so a failure leaves an empty grid and not the old rows.
    EmployeeRows->removeRows(0, EmployeeRows->rowCount());
    if (const RunResult opened = dataModuleEmp_->OpenDataset(grid); opened.IsOk()) {
        for (const EmpLookupRow& r : dataModuleEmp_->FilteredEmployees(grid))
            addGridRow(*EmployeeRows, r.EMP_NO, r.EMP_NAME, picked.contains(r.EMP_NO));
    } else {
        showError(opened.Message);
    }
}

// Rebuilds the batch list with the value to pass on as item data: "Original" is O, revision 1 is
// "Amendment", revision 2 is "Amendment 2", and "Final Record" is Z. The revisions are those
// recorded in the income year for the user's employees. If the query fails, the fixed entries
// remain usable. The choice always returns to "Original".
void TQrFormMenu::FillBatchCombo() {
    cbbBATCH->clear();
    db::Query q(conn_);
    q.addLine(QStringLiteral("select distinct IR8A_ADJ.Revision"));
    shell::AppendUserEmployees(q, context_, {true, false},
                               QStringLiteral("INNER JOIN IR8A_ADJ ON IR8A_ADJ.EMPCODE = EMPLOYEE.EMP_NO"));
    q.addLine(QStringLiteral("AND IR8A_ADJ.IRYEAR=:YEAR AND IR8A_ADJ.Revision IS NOT NULL"));
    // Sorts by the first selected column, the revision.
    q.addLine(QStringLiteral("ORDER BY 1"));
    q.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    cbbBATCH->addItem(QStringLiteral("Original"), QStringLiteral("O"));
    if (q.open()) {
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            const QString revision = q.value(0).toString();
            cbbBATCH->addItem(revision == QLatin1String("1") ? QStringLiteral("Amendment")
                                                             : QStringLiteral("Amendment ") + revision,
                              revision);
        }
    } else {
        showError(q.lastError());
    }
    // Mode 3 gets no final record, so ReportMode must be right before the list is filled.
    if (ReportMode != 3)
        cbbBATCH->addItem(QStringLiteral("Final Record"), QStringLiteral("Z"));
    cbbBATCH->setCurrentIndex(0);
}

QString TQrFormMenu::SelectedBatchValue() const {
    const int index = cbbBATCH->currentIndex();
    // The item's data counts only while the text still matches the item. Choosing "Amendment 2"
    // gives "2"; typing 7 over "Original" leaves the index at 0 but gives the typed "7".
    if (index >= 0 && cbbBATCH->currentText() == cbbBATCH->itemText(index))
        return cbbBATCH->itemData(index).toString();
    return cbbBATCH->currentText();
}

QString TQrFormMenu::SelectedBatchIndicator() const {
    // The leading :: picks the free function; the plain name would find this member, which takes
    // no argument.
    return ::SelectedBatchIndicator(SelectedBatchValue());
}

int TQrFormMenu::SelectedRevision() const {
    return ::SelectedRevision(SelectedBatchValue());
}

// Selects by item data, such as "O" or "2", not by caption. An unknown value returns false and
// leaves the choice as it was.
bool TQrFormMenu::SelectBatchValue(const QString& value) {
    const int index = cbbBATCH->findData(value);
    if (index < 0)
        return false;
    cbbBATCH->setCurrentIndex(index);
    // Text and index must agree, or SelectedBatchValue would return the text in place of the data.
    cbbBATCH->setEditText(cbbBATCH->itemText(index));
    return true;
}

FormRunOptions TQrFormMenu::RunOptions() const {
    // A snapshot by value: what the user changes in the window afterwards does not reach a run
    // that has started.
    FormRunOptions o;
    o.ReportMode = ReportMode;
    o.ActionCode = ActionCode;
    o.EmpNo1 = wwDBLookupComboEmp1->currentText();
    o.EmpNo2 = wwDBLookupComboEmp2->currentText();
    // A combo without a choice reports -1, which goes out as the first entry.
    o.SortIndex = qMax(0, wwDBComboBox1->currentIndex());
    o.SelectedEmployees = selectedCodes(*EmployeeRows);
    o.SelectedDepartments = selectedCodes(*DepartmentRows);
    o.SelectedCostCentres = selectedCodes(*CostCentreRows);
    // The three batch fields derive from the same text, so they agree with each other.
    o.BatchValue = SelectedBatchValue();
    o.BatchLetter = SelectedBatchIndicator();
    o.BatchRevision = SelectedRevision();
    // The box asks not to round down, hence the reversal; chkRound itself is also passed on
    // unreversed below.
    o.RoundDown = !chkRound->isChecked();
    o.CheckBox1 = stateOf(CheckBox1);
    o.chkIR8A = stateOf(chkIR8A);
    o.CheckBoxSuppOnly = stateOf(CheckBoxSuppOnly);
    o.CheckBoxIR8E = stateOf(CheckBoxIR8E);
    o.CheckBoxEmp = stateOf(CheckBoxEmp);
    o.CheckBoxPostal = stateOf(CheckBoxPostal);
    o.chkDept = stateOf(chkDept);
    o.chkCustomEA = stateOf(chkCustomEA);
    o.chkYRS = stateOf(chkYRS);
    o.CheckBoxDos = stateOf(CheckBoxDos);
    o.CheckBoxRound = stateOf(CheckBoxRound);
    o.chkRound = stateOf(chkRound);
    o.chkZero = stateOf(chkZero);
    o.chkStatement = stateOf(chkStatement);
    o.chkIR21 = stateOf(chkIR21);
    o.chkExportExcel = stateOf(chkExportExcel);
    o.CheckBoxGrossWage = stateOf(CheckBoxGrossWage);
    o.FundIndex = qMax(0, wwDBComboBoxCPF->currentIndex());
    o.FundText = wwDBComboBoxCPF->currentText();
    o.ExcelFileName = edtIRAS->text();
    o.ArchiveFolder = ArchiveFolder;
    o.ArchiveFileTemplate = ArchiveFileTemplate;
    o.ArchiveReportName = ArchiveReportName;
    o.PaperName = PaperName;
    o.PrinterName = PrinterName;
    return o;
}

// The run behind the Print, Preview and Generate buttons, with ActionCode set by the caller
// beforehand. It checks the range, locks the buttons, settles the batch for archive modes, takes
// the options, runs, and then shows workbook, notes and message. lastRun_ holds the outcome on
// each path except a refused second start.
void TQrFormMenu::Button1Click() {
    // Events are processed while a run is under way, so a second call can arrive before the first
    // has ended. The disabled buttons stop clicks, this flag also stops direct calls.
    if (running_)
        return;
    const QString refused =
        FormDialogCheck(context_, wwDBLookupComboEmp1->currentText(), wwDBLookupComboEmp2->currentText());
    if (!refused.isEmpty()) {
        // Recorded as an error as well as shown, so that lastRun_ does not keep the result of an
        // earlier run. Nothing has been locked yet, so there is nothing to restore.
        lastRun_ = {};
        lastRun_.Status = RunStatus::Error;
        lastRun_.Message = refused;
        showError(refused);
        return;
    }

    running_ = true;
    for (QPushButton* b : {Preview, Button1, btnPDF})
        b->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on every way out, the early return below included. Waiting events are processed while
    // the buttons are still disabled, so clicks made during the run are dropped and do not start
    // another one.
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
        for (QPushButton* b : {Preview, Button1, btnPDF})
            b->setEnabled(true);
        running_ = false;
    });

    lastRun_ = {};
    if (IsArchiveMode(ReportMode)) {
        // The archive caller's batch survives the run's own reset of the selection.
        const QString wanted = SelectedBatchValue();
        ResetSelection();
        // A batch other than an amendment is selected again as it was. For an amendment the latest
        // revision is taken, whichever one was asked for.
        if (::SelectedBatchIndicator(wanted) != QLatin1String("A")) {
            SelectBatchValue(wanted);
        } else {
            int highest = 0;
            for (int i = 0; i < cbbBATCH->count(); ++i) {
                bool number = false;
                const int revision = cbbBATCH->itemData(i).toString().toInt(&number);
                // The letters O and Z do not convert to a number and are passed over: from O, 1,
                // 2, Z the result is 2. Zero stays the sign that no revision was found.
                if (number && revision > highest)
                    highest = revision;
            }
            if (highest == 0) {
                lastRun_.Status = RunStatus::Error;
                lastRun_.Message =
                    QStringLiteral("No amendment record found for the year %1.").arg(context_.IncomeYear);
                showError(lastRun_.Message);
                return;
            }
            SelectBatchValue(QString::number(highest));
        }
    }
    // The IR8S PDF runs filter on Section B / C; the box stays ticked for the dialog's life.
    if (ReportMode == 101 || ReportMode == 1005) {
        CheckBox1->setChecked(true);
        CheckBox1->setVisible(true);
    }

    // Taken only now because the batch and CheckBox1 may have been changed above, and both belong
    // in the snapshot.
    const FormRunOptions options = RunOptions();
    LookupDiagnostics diagnostics(conn_);
    // The stationery print's text job ends in the viewer window, so the dialog supplies that step.
    ReportStepFactory factory = *Factory;
    // The step is replaced in the local copy of the factory, so the shared one and later runs are
    // untouched. The replacement also brings its own mode test: it serves modes 1 and 100 only.
    if (options.CheckBoxDos.ticked)
        factory.Register(
            ReportStep::PrintIr8aOnStationery,
            [](const ReportStepInput& in) {
                const DosRunResult printed = PrintIr8aAsText(in.connection, in.context, in.options, in.feedback);
                return ReportStepResult::From(printed, printed.Forms);
            },
            [](int mode) { return mode == 1 || mode == 100; });
    lastRun_ = RunFormDialog(
        conn_, context_, options, factory, *feedback_,
        [this](const GenerationResult& generation) {
            // The counts are written first and the pending events processed last, so the window is
            // up to date before the report step goes on.
            writeCounters(generation);
            OfferNegativeAmountReport(conn_, context_, generation.NegativeItemsLogged);
            QCoreApplication::processEvents();
        },
        Generator ? Generator : GenerationRunner(RunDialogGeneration), &diagnostics);

    if (!lastRun_.ExcelFile.isEmpty())
        shell::OpenInExcel(lastRun_.ExcelFile);
    // The report step's notes ("N IR8A Documents generated." and the like), also after a stop.
    if (lastRun_.StepRan && !lastRun_.IsError())
        for (const QString& line : lastRun_.Lines)
            ui::showMessage(line);
    // Only this mode announces its end, and only when the step has run without an error.
    if (ReportMode == 555 && lastRun_.StepRan && !lastRun_.IsError())
        ui::showMessage(QStringLiteral("IRAS Done"));
    // Covers stops as well as errors. An empty message means there is nothing left to say; the
    // text job, for one, empties its message after showing it.
    if (!lastRun_.IsOk() && !lastRun_.Message.isEmpty())
        showError(lastRun_.Message);
}

void TQrFormMenu::btn1Click() {
    // Compared as text, character by character: from "0020" to "0010" is refused, equal numbers
    // pass.
    if (wwDBLookupComboEmp2->currentText() < wwDBLookupComboEmp1->currentText()) {
        showError(QStringLiteral("Invalid Employee No# range !"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RunResult printed = PrintResidenceValueReport(conn_, context_, RunOptions(),
                                                        Generator ? Generator : GenerationRunner(RunDialogGeneration),
                                                        *feedback_);
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
    // A fresh result first, then only its RunResult part is filled, so step and document counts of
    // an earlier run do not linger.
    lastRun_ = FormRunResult();
    static_cast<RunResult&>(lastRun_) = printed;
    if (!printed.IsOk() && !printed.Message.isEmpty())
        showError(printed.Message);
}

// Runs the text job directly, without a generation and without RunFormDialog. StepRan and
// Documents are therefore set by hand, and no message is shown here because PrintIr8aAsText has
// already done so.
void TQrFormMenu::Button2Click() {
    const DosRunResult printed = PrintIr8aAsText(conn_, context_, RunOptions(), *feedback_);
    lastRun_ = FormRunResult();
    static_cast<RunResult&>(lastRun_) = printed;
    lastRun_.StepRan = true;
    lastRun_.Documents = printed.Forms;
}

// The figures stay on the MAIN page until the next generation overwrites them.
void TQrFormMenu::writeCounters(const GenerationResult& generation) {
    lblLBL_IR8A->setText(QString::number(generation.OriginalCount));
    lblLBL_IR8A_A->setText(QString::number(generation.AmendmentCount));
    lblLBL_IR8IR21->setText(QString::number(generation.IR21Count));
    lblLBL_IR8A_ADJ->setText(QString::number(generation.AdjustmentAsOriginalCount));
}

void TQrFormMenu::showError(const QString& message) {
    ui::showError(message);
}

void TQrFormMenu::FormKeyDown(int key) {
    // F10 brings up two boxes that start hidden. Nothing in the dialog hides them again, and from
    // then on RunOptions reports them as shown.
    if (key != Qt::Key_F10)
        return;
    chkCustomEA->show();
    chkDept->show();
}

void TQrFormMenu::CheckBox1Click() {
    // Button1, captioned Preview, goes away only when text mode and CheckBox1 are both ticked;
    // while the text mode box is hidden the button is left alone.
    if (!CheckBoxDos->isHidden())
        Button1->setVisible(!(CheckBoxDos->isChecked() && CheckBox1->isChecked()));
    // The statement box is offered in mode 1 only, and there only while CheckBox1 is ticked.
    chkStatement->setVisible(CheckBox1->isChecked() && ReportMode == 1);
}

void TQrFormMenu::CheckBoxRoundClick() {
    // The counterpart for the text mode side: without the tick in CheckBox1 the button keeps its
    // present state.
    if (CheckBox1->isChecked())
        Button1->setVisible(!CheckBoxDos->isChecked());
}

void TQrFormMenu::ExcelSwitchClick() {
    // Also called for CheckBoxGrossWage, but only the export box decides.
    const bool on = chkExportExcel->isChecked();
    LabelIRAS->setVisible(on);
    edtIRAS->setVisible(on);
    btnBrowse->setVisible(on);
}

void TQrFormMenu::BrowseExcelClick() {
    QString name = ui::chooseSaveFile(QString(), QString(), QStringLiteral("XLSX (*.XLSX *.xlsx)"));
    // A cancelled dialog returns an empty name and the old location stays.
    if (name.isEmpty())
        return;
    // "report" becomes "report.xlsx"; a name with any ending of its own, such as "report.xls", is
    // kept.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".xlsx");
    edtIRAS->setText(name);
}

// Moves the grid to the first row, in list order, whose code starts with the text, upper and lower
// case being distinct. Without a match the current row stays; clearing the text goes back to the
// first row.
void TQrFormMenu::locate(QTableView& grid, QStandardItemModel& model, const QString& text) {
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.item(row, 0)->text().startsWith(text, Qt::CaseSensitive)) {
            // Painting is held back so that selecting and scrolling appear as one step.
            grid.setUpdatesEnabled(false);
            grid.setCurrentIndex(model.index(row, 0));
            grid.scrollTo(model.index(row, 0));
            grid.setUpdatesEnabled(true);
            return;
        }
    }
}

void TQrFormMenu::SearchDepartment(const QString& text) {
    locate(*wwDBGridDEP, *DepartmentRows, text);
}
void TQrFormMenu::SearchCostCentre(const QString& text) {
    locate(*wwDBGridCST, *CostCentreRows, text);
}
void TQrFormMenu::SearchEmployee(const QString& text) {
    locate(*wwDBGrid1, *EmployeeRows, text);
}

// Sets the tick from code on the rows with exactly this code; an unknown code changes nothing.
void TQrFormMenu::SetSelected(QStandardItemModel& grid, const QString& code, bool selected) {
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.item(row, 0)->text() == code)
            grid.item(row, 2)->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
}

// Returns the ticked codes in the order of the rows, not of the ticking; with nothing ticked the
// list is empty.
QStringList TQrFormMenu::selectedCodes(const QStandardItemModel& model) const {
    QStringList codes;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.item(row, 2)->checkState() == Qt::Checked)
            codes << model.item(row, 0)->text();
    return codes;
}

void TQrFormMenu::loadCodes(QStandardItemModel& model, const QString& category) {
    db::Query q(conn_);
    // DESC is quoted because it is also an SQL keyword.
    q.addLine(QStringLiteral("select CODE,CODE.\"DESC\"  from CODE"));
    q.addLine(QStringLiteral(" where category = :CATEGORY"));
    q.addLine(QStringLiteral("order by code"));
    q.bind(QStringLiteral("CATEGORY"), category);
    if (!q.open()) {
        showError(q.lastError());
        return;
    }
    // Rows are appended without emptying the model, so a second call for the same list would
    // double it.
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        addGridRow(model, q.asString(QStringLiteral("CODE")), q.asString(QStringLiteral("DESC")), false);
}

// Sets the mode, the title and the controls that differ from the dialog as built. It expects a
// fresh dialog, since changes made for one mode are not taken back for another, and it belongs
// before the first show, because FormShow and FillBatchCombo read ReportMode. An unknown mode
// changes nothing but the number.
void PrepareFormMenu(TQrFormMenu& d, int mode) {
    d.ReportMode = static_cast<qint16>(mode);
    const auto hide = [](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            w->hide();
    };
    const auto show = [](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            w->show();
    };
    // Gives CheckBox1 its question and hides it, so a mode that wants it on screen must show it
    // after this call.
    const auto envelope = [&d] {
        d.CheckBox1->setText(QStringLiteral("Print on presealed envelop form ?"));
        d.CheckBox1->hide();
    };
    const QString ir8a = QStringLiteral("IR8A Form Print Dialog");
    const QString app8a = QStringLiteral("Appendix 8A Form Print Dialog");
    switch (mode) {
    case 1:
        d.setWindowTitle(ir8a);
        envelope();
        hide({d.chkExportExcel, d.CheckBoxGrossWage, d.CheckBoxDos});
        show({d.CheckBoxPostal, d.CheckBoxIR8E, d.CheckBoxEmp, d.LabelFundName, d.wwDBComboBoxCPF});
        d.Button1->setVisible(!d.CheckBoxDos->isChecked());
        d.chkIR21->setText(QStringLiteral("Staff excluded from IR8A Submission Run"));
        break;
    case 2:
        d.setWindowTitle(QStringLiteral("IR8S Form Print Dialog"));
        hide({d.chkIR8A, d.CheckBoxSuppOnly});
        d.chkIR21->setText(QStringLiteral("Staff excluded from IR8S Submission Run"));
        break;
    case 3:
        d.setWindowTitle(app8a);
        d.CheckBoxPostal->show();
        hide({d.chkIR8A, d.CheckBoxSuppOnly});
        d.chkIR21->setText(QStringLiteral("Staff excluded from Appendix 8A Submission Run"));
        // Starts with rounding down switched off: RunOptions turns this tick into RoundDown false.
        d.chkRound->setChecked(true);
        break;
    case 4:
        d.setWindowTitle(QStringLiteral("IR8A Checking Report Print Dialog"));
        show({d.CheckBoxPostal, d.chkIR8A, d.CheckBoxSuppOnly});
        hide({d.chkExportExcel, d.CheckBox1});
        break;
    case 5:
        d.setWindowTitle(QStringLiteral("Grand Total IR8A Checking Report Print Dialog"));
        hide({d.LabelSort, d.wwDBComboBox1, d.chkExportExcel, d.CheckBoxPostal, d.chkIR8A, d.CheckBoxSuppOnly,
              d.CheckBox1});
        break;
    case 50:
    case 99:
    case 100:
        d.setWindowTitle(mode == 100 ? QStringLiteral("IR8A Checking Report Print Dialog") : ir8a);
        envelope();
        hide({d.CheckBoxPostal, d.CheckBoxIR8E, d.CheckBoxEmp, d.chkIR8A, d.CheckBoxSuppOnly, d.CheckBoxDos});
        // Both buttons are left in these modes, so the run can be started with P or V.
        d.Button1->show();
        if (mode == 99)
            d.chkIR21->setText(QStringLiteral("Staff excluded from IR8A Submission Run"));
        if (mode == 100)
            show({d.chkExportExcel, d.CheckBoxGrossWage});
        break;
    case 555:
    case 1001:
    case 1002:
        d.setWindowTitle(ir8a);
        envelope();
        // Must follow envelope, which has just hidden the box: modes 1001 and 1002 offer it, 555
        // does not.
        if (mode != 555)
            d.CheckBox1->show();
        // With Preview and Button1 gone, btnPDF is the only run button, so these modes start with
        // the code G.
        hide({d.chkExportExcel, d.CheckBoxDos, d.Preview, d.Button1});
        show({d.CheckBoxPostal, d.CheckBoxIR8E, d.CheckBoxEmp, d.LabelFundName, d.wwDBComboBoxCPF, d.btnPDF});
        // Mode 1002 is the supplementary run; for 555 and 1001 the tick is removed.
        d.CheckBoxSuppOnly->setChecked(mode == 1002);
        break;
    case 101:
    case 1005:
        d.setWindowTitle(QStringLiteral("IR8S Form Print Dialog"));
        hide({d.chkIR8A, d.chkExportExcel, d.CheckBoxSuppOnly, d.Preview, d.Button1});
        d.btnPDF->show();
        break;
    case 102:
    case 103:
    case 1003:
    case 1004:
        // Modes 103 and 1004 are for Appendix 8B, 102 and 1003 for Appendix 8A; their controls are
        // the same.
        d.setWindowTitle(mode == 103 || mode == 1004 ? QStringLiteral("Appendix 8B Form Print Dialog")
                                                     : app8a);
        show({d.CheckBoxPostal, d.btnPDF});
        hide({d.chkExportExcel, d.chkIR8A, d.CheckBoxSuppOnly, d.Preview, d.Button1});
        break;
    default:
        break;
    }
}
