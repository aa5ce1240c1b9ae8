/*
 * Lets the user choose a month or the whole year, an employee range and a contributors-only
 * option, and previews the report for them. RunVoluntaryReport sets the order: construct the
 * dialog, set its two heading texts, call FormCreate to fill the range lists, and enter the modal
 * loop only if that succeeded. Each press of Preview builds a new request from the widgets and
 * loads the report again before showing it. The connection and the context are held by reference,
 * so both must outlive the dialog.
 */
#include "setup/ui/FormVolRpt.h"

#include "engine/DataModuleEmp.h"
#include "platform/report/Report.h"
#include "platform/ui/QtUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormVolRpt* FormVolRpt = nullptr;

TFormVolRpt::TFormVolRpt(db::Connection& connection, const shell::WorkingContext& context, const QString& printerName,
                         const QString& paperName, QWidget* parent)
    : QDialog(parent),
      conn_(connection),
      ctx_(context),
      printerName_(printerName),
      paperName_(paperName),
      module_(std::make_unique<TDataModuleEmp>(connection, context))
{
    setWindowTitle(QStringLiteral("CPF Voluntary Report"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Selection = new QComboBox;
    Selection->addItems(setup::VoluntaryReportSelections(context.IncomeYear));
    Selection->setCurrentText(QString::fromLatin1(setup::VoluntaryReportDetail));
    EmployeeFrom = new QComboBox;
    EmployeeTo = new QComboBox;
    // Editable, so a number can be typed instead of picked; NoInsert keeps typed text from being
    // added to the list as if it were an employee.
    for (QComboBox* lookup : {EmployeeFrom, EmployeeTo}) {
        lookup->setEditable(true);
        lookup->setInsertPolicy(QComboBox::NoInsert);
    }
    ContributorsBox = new QCheckBox(QStringLiteral("Print Employee with Voluntary Contribution ? "));
    ContributorsBox->setChecked(true);
    grid->addWidget(new QLabel(QStringLiteral("Selection")), 0, 0);
    grid->addWidget(Selection, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Employee")), 1, 0);
    grid->addWidget(EmployeeFrom, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("To")), 2, 0);
    grid->addWidget(EmployeeTo, 2, 1);
    grid->addWidget(ContributorsBox, 3, 0, 1, 2);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    PreviewButton = new QPushButton(QStringLiteral("&Preview"));
    CloseButton = new QPushButton(QStringLiteral("&Close"));
    buttons->addStretch(1);
    buttons->addWidget(PreviewButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    // The result can be dropped: PreviewClick has already shown any error, and the dialog stays
    // open either way.
    connect(PreviewButton, &QPushButton::clicked, this, [this] { (void)PreviewClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    applyPrinter();
}

TFormVolRpt::~TFormVolRpt()
{
    // Clears the global only when it points to this instance, so destroying another dialog of the
    // class leaves it alone.
    if (FormVolRpt == this)
        FormVolRpt = nullptr;
}

// Runs at construction and again after each load, just before the preview. An empty paper name
// leaves the page's paper as it is, while the printer name is passed on even when empty.
void TFormVolRpt::applyPrinter()
{
    Report.ppReport.setPrinterName(printerName_);
    if (!paperName_.isEmpty())
        Report.ppReport.page().setPaperName(paperName_);
}

// Call it once, before showing the dialog: the range lists are empty until then, and a second call
// would append every number again.
bool TFormVolRpt::FormCreate()
{
    SilentRunFeedback quiet;
    const RunResult opened = module_->DataModuleEmpCreate(quiet);
    if (!opened.IsOk()) {
        ui::showError(opened.Message);
        return false;
    }
    for (db::Query* list : {&module_->wwTableEmp}) {
        for (bool more = list->first(); more && !list->eof(); more = list->next()) {
            const QString empNo = list->asString(QStringLiteral("EMP_NO"));
            EmployeeFrom->addItem(empNo);
            EmployeeTo->addItem(empNo);
        }
    }
    // The lists keep the order of the table, so rows A1, A2, A3 preset the range A1 to A3. Without
    // employees both boxes stay blank.
    if (EmployeeFrom->count() > 0) {
        EmployeeFrom->setCurrentIndex(0);
        EmployeeTo->setCurrentIndex(EmployeeTo->count() - 1);
    }
    return true;
}

bool TFormVolRpt::PreviewClick()
{
    setup::VoluntaryReportRequest request;
    request.selection = Selection->currentText();
    request.firstEmployee = EmployeeFrom->currentText().trimmed();
    request.lastEmployee = EmployeeTo->currentText().trimmed();
    request.contributorsOnly = ContributorsBox->isChecked();
    request.companyName = CompanyName;
    request.queryLine = QueryLine;
    QString error;
    if (!Report.Load(conn_, ctx_, request, &error)) {
        ui::showError(error);
        // Load tells a refused range apart only by its message text, so the comparison must use
        // the same constant. The focus then goes to the start of the range for correction.
        if (error == QLatin1String(setup::InvalidEmployeeRangeText))
            EmployeeFrom->setFocus();
        return false;
    }
    applyPrinter();
    report::preview(Report.ppReport);
    return true;
}

void RunVoluntaryReport(db::Connection& connection, const shell::WorkingContext& context, const QString& printerName,
                        const QString& paperName)
{
    FormVolRpt = new TFormVolRpt(connection, context, printerName, paperName);
    FormVolRpt->CompanyName = context.CompanyName;
    FormVolRpt->QueryLine = QStringLiteral("Query : ") + context.QueryName;
    if (FormVolRpt->FormCreate())
        ui::execDialog(*FormVolRpt);
    delete FormVolRpt;
    FormVolRpt = nullptr;
}
