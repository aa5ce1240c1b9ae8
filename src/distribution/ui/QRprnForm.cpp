/*
 * Asks for periods, employees and layout of the pay-history report, checks them and produces it on
 * the printer or as PDFs. FormShow must succeed before the dialog is executed, since it fills the
 * lists and defaults. Both run buttons lead through the parameter check to one run, where
 * TDM_Report builds the data and TQRFormEmpYTD1 puts it out. Whether btnGenerate is hidden decides
 * between printing and PDFs, and PdfsGenerated carries the outcome to the caller. The free
 * functions at the end open the dialog, and one exports a checking workbook without it.
 */
#include "distribution/ui/QRprnForm.h"
#include "shell/ui/OpenInExcel.h"

#include "distribution/DM_Report.h"
#include "distribution/QRFormEmpYTD1.h"
#include "engine/DataModuleEmp.h"
#include "engine/ui/NegativeAmountPreview.h"
#include "forms/EmployeePdfRun.h"
#include "forms/FormDialogRun.h"
#include "platform/paths/DriveFolders.h"
#include "platform/ui/QtUi.h"
#include "shell/DbHelpers.h"
#include "shell/ui/FormInit.h"
#include "shell/ui/ShellRunFeedback.h"
#include "shell/WorkingContext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

// The functions that open the dialog with new set this pointer, and their scope guards delete the
// dialog and set it back to null.
TQRprnForm* QRprnForm = nullptr;

namespace {

const char* const TwelveMonthsText = "Sorry,Period Selected cannot greater than 12 month !";
const char* const EmployeeRangeText = "Invalid Employee code Range !";
const char* const PeriodRangeText = "Invalid Period Range ! ";

// Six characters hold a period such as 202401. NoInsert keeps a typed period out of the list when
// Enter is pressed.
QComboBox* periodCombo() {
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(6);
    return combo;
}

} // namespace

TQRprnForm::TQRprnForm(db::Connection& connection, shell::WorkingContext& context, RunFeedback& feedback,
                       const QString& paperName, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context), feedback_(feedback), paperName_(paperName),
      module_(std::make_unique<TDataModuleEmp>(connection, context)) {
    setWindowTitle(QStringLiteral("Reports  Parameter"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    wwDBLookupComboPrd1 = periodCombo();
    wwDBLookupComboPrd2 = periodCombo();
    grid->addWidget(new QLabel(QStringLiteral("From Period")), 0, 0);
    grid->addWidget(wwDBLookupComboPrd1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To")), 0, 2);
    grid->addWidget(wwDBLookupComboPrd2, 0, 3);

    RadioGroupCycle = new QGroupBox(QStringLiteral("Select Pay Cycle"));
    auto* cycles = new QGridLayout(RadioGroupCycle);
    auto* cycleGroup = new QButtonGroup(this);
    const char* const cycleNames[] = {"Mid Month",     "End Month",  "Special Period",
                                      "Bonus Period ", "Full Month", "Mid And End"};
    // The button ids follow the order of cycleNames, and RadioGroupCycleClick and FormShow rely on
    // them: 4 is "Full Month", placed in row 1, column 1. Reordering the names means changing
    // those numbers too.
    for (int i = 0; i < 6; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(cycleNames[i]));
        cycleGroup->addButton(item, i);
        cycles->addWidget(item, i / 3, i % 3);
        CycleItems << item;
    }
    // Buttons in a disabled group take no clicks, so while it stays disabled the special and bonus
    // boxes keep the state given below.
    RadioGroupCycle->setEnabled(false);
    connect(cycleGroup, &QButtonGroup::idClicked, this, [this](int id) { RadioGroupCycleClick(id); });
    SpecBox = new QCheckBox(QStringLiteral("Included Special"));
    BonusBox = new QCheckBox(QStringLiteral("Included Bonus"));
    SpecBox->setEnabled(false);
    BonusBox->setEnabled(false);
    grid->addWidget(RadioGroupCycle, 1, 0, 1, 4);
    grid->addWidget(SpecBox, 2, 0, 1, 2);
    grid->addWidget(BonusBox, 2, 2, 1, 2);

    wwDBLookupComboEmp1 = new QComboBox;
    wwDBLookupComboEmp2 = new QComboBox;
    for (QComboBox* combo : {wwDBLookupComboEmp1, wwDBLookupComboEmp2}) {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
    }
    grid->addWidget(new QLabel(QStringLiteral("Employee")), 3, 0);
    grid->addWidget(wwDBLookupComboEmp1, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("To")), 3, 2);
    grid->addWidget(wwDBLookupComboEmp2, 3, 3);

    CheckBoxPgBrkDept = new QCheckBox(QStringLiteral("New page for second half ?"));
    CheckBoxSort = new QCheckBox(QStringLiteral("Sorted by Employee Name ?"));
    CheckBoxSort->setChecked(true);
    BoxNonPayroll = new QCheckBox(QStringLiteral("Exclude Non Payroll items?"));
    CheckBox1 = new QCheckBox(QStringLiteral("Hide Employee Header"));
    // Hidden but checked, like CheckBoxZero below: Options() still reads both, so the report gets
    // true for them although the user sees no box.
    chkSection = new QCheckBox(QStringLiteral("Exclude Leave info?"));
    chkSection->setChecked(true);
    chkSection->setVisible(false);
    CheckBoxZero = new QCheckBox(QStringLiteral("Exclude employees with IR21?"));
    CheckBoxZero->setChecked(true);
    CheckBoxZero->setVisible(false);
    grid->addWidget(CheckBoxPgBrkDept, 4, 0, 1, 2);
    grid->addWidget(CheckBoxSort, 4, 2, 1, 2);
    grid->addWidget(BoxNonPayroll, 5, 0, 1, 2);
    grid->addWidget(CheckBox1, 5, 2, 1, 2);
    grid->addWidget(chkSection, 6, 0, 1, 2);
    grid->addWidget(CheckBoxZero, 6, 2, 1, 2);
    wwDBComboBox1 = new QComboBox;
    wwDBComboBox1->addItems({QStringLiteral("Portrait Format"), QStringLiteral("Landscape Format")});
    wwDBComboBox1->setCurrentIndex(1);
    grid->addWidget(new QLabel(QStringLiteral("Print Format")), 7, 0);
    grid->addWidget(wwDBComboBox1, 7, 1);
    SpeedButton2 = new QToolButton;
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton2->setToolTip(QStringLiteral("Printer"));
    grid->addWidget(SpeedButton2, 7, 3);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    Preview = new QPushButton(QStringLiteral("P&rocess"));
    Preview->setDefault(true);
    // Its hidden state is also the mode switch: RunPayHistoryReport prints while this button is
    // hidden and writes PDFs once it has been made visible.
    btnGenerate = new QPushButton(QStringLiteral("Generate"));
    btnGenerate->setVisible(false);
    Exit = new QPushButton(QStringLiteral("E&xit"));
    buttons->addStretch(1);
    buttons->addWidget(Preview);
    buttons->addWidget(btnGenerate);
    buttons->addWidget(Exit);
    layout->addLayout(buttons);
    connect(Preview, &QPushButton::clicked, this, [this] { PreviewClick(); });
    connect(btnGenerate, &QPushButton::clicked, this, [this] { btnGenerateClick(); });
    connect(Exit, &QPushButton::clicked, this, [this] { ExitClick(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
}

// The pointer is cleared only when it still names this dialog, so destroying one dialog cannot
// wipe out the pointer to another.
TQRprnForm::~TQRprnForm() {
    module_.reset();
    if (QRprnForm == this)
        QRprnForm = nullptr;
}

// Fills the lists and sets the widest default range. False means that the employee data could not
// be opened and the message has been shown; the callers then do not execute the dialog.
bool TQRprnForm::FormShow() {
    const QString from = context_.IncomeYear + QStringLiteral("01");
    const QString to = context_.IncomeYear + QStringLiteral("12");
    const int year = context_.IncomeYear.toInt();
    for (QComboBox* combo : {wwDBLookupComboPrd1, wwDBLookupComboPrd2}) {
        combo->clear();
        // For income year 2024 the list runs 202401 to 202412, then 202301 to 202312. Other
        // periods can still be typed.
        for (int y : {year, year - 1})
            for (int m = 1; m <= 12; ++m)
                combo->addItem(
                    QStringLiteral("%1%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')),
                    QStringLiteral("1"));
        combo->setEnabled(true);
    }
    // Set after filling, because the first entry added to an empty combo box becomes its current
    // text. The default is the whole income year, twelve months, which is the longest range the
    // check accepts for this report.
    wwDBLookupComboPrd1->setEditText(from);
    wwDBLookupComboPrd2->setEditText(to);
    SpecBox->setVisible(true);
    BonusBox->setVisible(true);

    SilentRunFeedback quiet;
    const RunResult opened = module_->DataModuleEmpCreate(quiet);
    if (!opened.IsOk()) {
        ui::showError(opened.Message);
        return false;
    }
    db::Query& employees = module_->wwTableEmp;
    for (QComboBox* combo : {wwDBLookupComboEmp1, wwDBLookupComboEmp2})
        combo->clear();
    // An empty table ends the loop before its first pass and leaves both lists empty.
    for (bool more = employees.first(); more && !employees.eof(); more = employees.next()) {
        const QString empNo = employees.asString(QStringLiteral("EMP_NO"));
        const QString text = empNo + QStringLiteral("  ") + employees.asString(QStringLiteral("EMP_NAME"));
        wwDBLookupComboEmp1->addItem(text, empNo);
        wwDBLookupComboEmp2->addItem(text, empNo);
    }
    // The defaults are the numbers of the first and last rows, so every listed employee is
    // covered. Only the number goes into the edit field, not the "number  name" text of the entry;
    // Options() accepts either form.
    if (wwDBLookupComboEmp1->count() > 0) {
        wwDBLookupComboEmp1->setEditText(wwDBLookupComboEmp1->itemData(0).toString());
        wwDBLookupComboEmp2->setEditText(
            wwDBLookupComboEmp2->itemData(wwDBLookupComboEmp2->count() - 1).toString());
    }
    // Checking a button from code does not emit idClicked, so RadioGroupCycleClick does not run
    // here and leaves the two boxes alone.
    CycleItems[4]->setChecked(true);
    return true;
}

void TQRprnForm::RadioGroupCycleClick(int index) {
    // Mid Month, End Month and Mid And End can include special and bonus pay. For the other cycles
    // the boxes are cleared as well as disabled, so no old tick stays behind.
    const bool cycleBoxes = index == 0 || index == 1 || index == 5;
    for (QCheckBox* box : {SpecBox, BonusBox}) {
        box->setEnabled(cycleBoxes);
        if (!cycleBoxes)
            box->setChecked(false);
    }
    // While the employee fields are disabled the user cannot correct them, so the range goes back
    // to first through last.
    if (!wwDBLookupComboEmp1->isEnabled() && wwDBLookupComboEmp1->count() > 0) {
        wwDBLookupComboEmp1->setEditText(wwDBLookupComboEmp1->itemData(0).toString());
        wwDBLookupComboEmp2->setEditText(
            wwDBLookupComboEmp2->itemData(wwDBLookupComboEmp2->count() - 1).toString());
    }
}

// Reads the controls afresh at each call; the check and the run each take their own copy.
PayHistoryOptions TQRprnForm::Options() const {
    PayHistoryOptions o;
    o.FromPeriod = wwDBLookupComboPrd1->currentText().trimmed();
    o.ToPeriod = wwDBLookupComboPrd2->currentText().trimmed();
    // A picked list entry carries its employee number; typed text is the number itself.
    const auto employee = [](const QComboBox* combo) {
        // The match is on the entry's full text: a picked "E001  name" yields its data, E001,
        // while a typed " E001 " matches nothing and is trimmed to E001.
        const int index = combo->findText(combo->currentText());
        return index >= 0 ? combo->itemData(index).toString() : combo->currentText().trimmed();
    };
    o.FromEmployee = employee(wwDBLookupComboEmp1);
    o.ToEmployee = employee(wwDBLookupComboEmp2);
    // isHidden() reflects the field's own setting, so this holds even when the dialog itself is
    // not on screen, where isVisible() would be false.
    o.EmployeeRangeShown = !wwDBLookupComboEmp1->isHidden() && wwDBLookupComboEmp1->isEnabled();
    o.PrintFormat = wwDBComboBox1->currentIndex();
    o.BoxNonPayroll = BoxNonPayroll->isChecked();
    o.chkSection = chkSection->isChecked();
    o.CheckBoxZero = CheckBoxZero->isChecked();
    o.CycleSelection = CycleSelection;
    return o;
}

void TQRprnForm::PreviewClick() {
    runFromButton();
}

void TQRprnForm::btnGenerateClick() {
    runFromButton();
}

void TQRprnForm::runFromButton() {
    // The run lets window messages through; a second press must not start another run meanwhile.
    if (running_)
        return;
    running_ = true;
    // Set before the check, which reads it: this value does not start with "VAR", so the
    // twelve-month limit applies.
    context_.PayHistoryKind = QStringLiteral("Pay-History-ByEmp");
    Preview->setEnabled(false);
    btnGenerate->setEnabled(false);
    // Runs on every way out. Events still queued are handled first, while the buttons are disabled
    // and running_ is set, so clicks made during the run are dropped instead of starting another
    // one.
    const auto enable = qScopeGuard([this] {
        QCoreApplication::processEvents();
        Preview->setEnabled(true);
        btnGenerate->setEnabled(true);
        running_ = false;
    });
    CheckPayHistoryParameters();
}

void TQRprnForm::ExitClick() {
    // accept() and not reject(): in archive mode the check closes the dialog from inside a run,
    // while running_ is still true, and reject() would then refuse to close.
    accept();
}

QString TQRprnForm::printerName() const {
    // The context keeps a position in the list of available printers. A negative one, or one past
    // the end of the list, gives an empty name.
    return context_.PrinterIndex < 0 ? QString()
                                     : QPrinterInfo::availablePrinterNames().value(context_.PrinterIndex);
}

void TQRprnForm::SpeedButton2Click() {
    QPrinter printer;
    const QString current = printerName();
    if (!current.isEmpty())
        printer.setPrinterName(current);
    if (!ui::choosePrinter(printer))
        return;
    // A printer that is not in the list gives -1, which printerName() reads as no printer chosen.
    const qsizetype index = QPrinterInfo::availablePrinterNames().indexOf(printer.printerName());
    context_.PrinterIndex = static_cast<qint16>(index);
}

// Returns false when a parameter is refused and true once the run has been made, even if that run
// failed; PdfsGenerated tells whether the PDFs were written.
bool TQRprnForm::CheckPayHistoryParameters() {
    // Cleared first, so a refused check cannot leave the result of an earlier run standing.
    PdfsGenerated = false;
    const PayHistoryOptions o = Options();
    const auto refuse = [this](const char* text, QWidget* focus) {
        ui::showError(QString::fromLatin1(text));
        focus->setFocus();
        // In archive mode a refusal also closes the dialog, and the caller finds PdfsGenerated
        // false.
        if (ArchiveMode)
            ExitClick();
        return false;
    };
    // Texts that are no periods are refused before any arithmetic on them.
    if (!TDM_Report::IsPeriodText(o.FromPeriod) || !TDM_Report::IsPeriodText(o.ToPeriod))
        return refuse(PeriodRangeText, wwDBLookupComboPrd1);
    // Counts months across years, both ends included: 202307 is 24283 and 202406 is 24294, so the
    // range is 12 months and passes; up to 202407 it is 13 and is refused.
    const auto monthNumber = [](const QString& p) { return p.left(4).toInt() * 12 + p.mid(4, 2).toInt(); };
    const int months = monthNumber(o.ToPeriod) - monthNumber(o.FromPeriod) + 1;
    // A reversed range gives zero or a negative count, passes here and is refused by the period
    // comparison below.
    if (months > 12 && !context_.PayHistoryKind.startsWith(QLatin1String("VAR")))
        return refuse(TwelveMonthsText, wwDBLookupComboPrd1);
    // Employee numbers are compared as text, character by character: 0009 to 0010 is in order,
    // while 9 to 10 is refused because "9" sorts after "1".
    if (o.FromEmployee > o.ToEmployee)
        return refuse(EmployeeRangeText, wwDBLookupComboEmp1);
    if (o.FromPeriod > o.ToPeriod)
        return refuse(PeriodRangeText, wwDBLookupComboPrd1);
    RunPayHistoryReport();
    if (ArchiveMode)
        ExitClick();
    return true;
}

bool TQRprnForm::RunPayHistoryReport() {
    const PayHistoryOptions o = Options();
    // The text doubles as the failure flag: while it is empty the run goes on, and at the end the
    // method returns true.
    QString failure;
    {
        // The enclosing block destroys the module and the report form before the failure message
        // is shown.
        TDM_Report module(conn_, context_, o, feedback_);
        RunResult built = module.DM_ReportCreate();
        if (built.IsOk())
            built = module.ProcessHistoryFile();
        // A cancelled build is not a failure: printing still goes ahead with what was built, while
        // the PDF branch skips it.
        if (built.IsError())
            failure = built.Message;
        if (failure.isEmpty()) {
            TQRFormEmpYTD1 form(conn_, context_, printerName(), paperName_);
            form.NewPageForSecondHalf = CheckBoxPgBrkDept->isChecked();
            form.SortByName = CheckBoxSort->isChecked();
            form.HideEmployeeHeader = CheckBox1->isChecked();
            form.ArchiveMode = ArchiveMode;
            form.ArchiveReportName = ArchiveReportName;
            form.ArchiveFolder = ArchiveFolder;
            form.ArchiveFileTemplate = ArchiveFileTemplate;
            if (!btnGenerate->isHidden()) {
                // Lines cut short by a stop would give PDFs that leave months out.
                if (!built.IsCancelled()) {
                    form.TellSupport = [](const QString& text) { ui::showMessage(text); };
                    const PdfRunResult generated = form.GeneratePayHistoryPdfs(o, feedback_);
                    if (generated.IsError())
                        failure = generated.Message;
                    // These lines are shown after a failed generation too, ahead of the failure
                    // text.
                    for (const QString& line : generated.Lines)
                        ui::showMessage(line);
                    // Only a complete success counts; an error or a stop leaves it false, and an
                    // archive then gets false from its dialog hook.
                    PdfsGenerated = generated.IsOk();
                }
            } else if (const RunResult printed = form.PrintPayHistory(o); !printed.IsOk()) {
                failure = printed.Message;
            }
            QCoreApplication::processEvents();
        }
    }
    if (!failure.isEmpty()) {
        ui::showError(failure);
        return false;
    }
    return true;
}

// Turns the dialog into a single archive step: Generate is the one button left, PDFs are the
// output, and the dialog closes itself after a run or a refusal.
void TQRprnForm::SetArchiveMode(const QString& reportName, const QString& folder,
                                const QString& fileTemplate) {
    ArchiveMode = true;
    ArchiveReportName = reportName;
    ArchiveFolder = folder;
    ArchiveFileTemplate = fileTemplate;
    Preview->setVisible(false);
    Exit->setVisible(false);
    btnGenerate->setVisible(true);
    wwDBComboBox1->setCurrentIndex(1);
    // Qt hides a window that is already showing when its flags change, so this method belongs
    // before the dialog is executed.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

void TQRprnForm::reject() {
    if (!ArchiveMode) {
        QDialog::reject();
        return;
    }
    // An archive has no exit button, but Esc and the window's close leave it as a cancelled archive:
    // no PDF, so nothing zipped and no manifest. A run under way ends only by its own stop.
    if (running_)
        return;
    if (FormInit && FormInit->isVisible())
        FormInit->close();
    PdfsGenerated = false;
    QDialog::reject();
}

void RunPayHistoryReportByEmployee(db::Connection& connection, shell::WorkingContext& context,
                                   const QString& paperName) {
    ShellRunFeedback feedback;
    QRprnForm = new TQRprnForm(connection, context, feedback, paperName);
    // Declared after feedback, so it runs first at the end and the dialog is gone before the
    // feedback it was given.
    const auto release = qScopeGuard([] {
        delete QRprnForm;
        QRprnForm = nullptr;
    });
    if (QRprnForm->FormShow())
        ui::execDialog(*QRprnForm);
}

void RunEPayHistory(db::Connection& connection, shell::WorkingContext& context, const QString& paperName,
                    RunFeedback* runFeedback) {
    // Declared first so that it runs last on every way out, after the dialog has been deleted, and
    // also when the generation fails or is cancelled.
    const auto clean = qScopeGuard([&connection] {
        if (const RunResult removed = DeleteEIrasRowsWithoutEmployee(connection); !removed.IsOk())
            ui::showError(removed.Message);
    });
    ShellRunFeedback shellFeedback;
    RunFeedback& feedback = runFeedback ? *runFeedback : shellFeedback;
    const GenerationResult generated = RunDialogGeneration(connection, context, GenerationOptions{}, feedback);
    // Before the pay-history run, which clears the user's P_HIST1 rows and the logged items with them.
    OfferNegativeAmountReport(connection, context, generated.NegativeItemsLogged);
    // A cancelled generation also ends here, before the pay-history dialog; without a message it
    // ends silently.
    if (!generated.IsOk()) {
        if (!generated.Message.isEmpty())
            ui::showError(generated.Message);
        return;
    }
    QRprnForm = new TQRprnForm(connection, context, feedback, paperName);
    const auto release = qScopeGuard([] {
        delete QRprnForm;
        QRprnForm = nullptr;
    });
    // Showing Generate selects PDF output without archive mode, so Exit stays available and the
    // dialog remains open after a run.
    QRprnForm->btnGenerate->setVisible(true);
    QRprnForm->Preview->setVisible(false);
    QRprnForm->wwDBComboBox1->setCurrentIndex(1);
    if (QRprnForm->FormShow())
        ui::execDialog(*QRprnForm);
}

// Writes the workbook to a fixed path, creating its folder first, and opens it only after a
// successful write. The printer and paper names are empty because the result is a file.
void RunCompanyCheckingReport(db::Connection& connection, const shell::WorkingContext& context) {
    const QString file = QStringLiteral("C:\\TEMP\\CHECKING_RPT.xlsx");
    if (QString error; !paths::makeDriveFolderOf(file, &error)) {
        ui::showError(error);
        return;
    }
    TQRFormEmpYTD1 form(connection, context, QString(), QString());
    const RunResult written = form.ExportCompanyCheckingReport(file);
    if (!written.IsOk()) {
        ui::showError(written.Message);
        return;
    }
    shell::OpenInExcel(file);
}
