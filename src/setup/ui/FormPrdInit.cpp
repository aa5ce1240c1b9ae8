/*
 * Runs the yearly CPF recalculation from a dialog that can be shown modally or driven without
 * being shown. Both routes build the window through PeriodInitializeWindows, prepare the year and
 * the payroll tables in PrepareYear, and end in BitBtn1Click, which turns the tick boxes into run
 * options and shows the outcome. A failed table opening is remembered in openError_ and blocks the
 * run, while running_ keeps the window from closing or starting again during one. The free
 * functions at the end add the question to the user and the stored flag around the unseen run.
 */
#include "FormPrdInit.h"

#include "platform/ui/QtUi.h"
#include "shell/ui/FormInit.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using report::mm;

TFormPrdInit* FormPrdInit = nullptr;

TFormPrdInit::TFormPrdInit(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), ctx_(context)
{
    setWindowTitle(QStringLiteral("Period Initialize"));
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QLabel(QStringLiteral("Process Pay Transaction"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Panel);
    layout->addWidget(Panel1);
    Label1 = new QLabel(QStringLiteral("This function will compute:"));
    Label2 = new QLabel(QStringLiteral("1. Voluntary Contribution"));
    Label3 = new QLabel(QStringLiteral("2. Supplementary Bonus"));
    Label4 = new QLabel(QStringLiteral("3. CPF contribution"));
    for (QLabel* label : {Label1, Label2, Label3, Label4})
        layout->addWidget(label);
    CheckBox1 = new QCheckBox(QStringLiteral("Recalculate Ordinary/Additional Wages ?"));
    CheckBoxClear = new QCheckBox(QStringLiteral("Clear  Voluntary record ?"));
    CheckBoxClear->setChecked(true);
    CheckBoxExclude = new QCheckBox(QStringLiteral("Excluding BONUSP  except for CPF Contribution "));
    CheckBoxCPFMax = new QCheckBox(QStringLiteral("Do not include BONUSP in the CPFMAX calculation?"));
    // All four boxes start hidden and FormKeyDown reveals the first three on F10. Their ticks are
    // still read while hidden, except that of CheckBox1.
    for (QCheckBox* box : {CheckBox1, CheckBoxClear, CheckBoxExclude, CheckBoxCPFMax}) {
        box->setVisible(false);
        layout->addWidget(box);
    }
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("&Process"));
    BitBtn3 = new QPushButton(QStringLiteral("&Cancel"));
    BitBtn1->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { (void)BitBtn1Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, &TFormPrdInit::reject);
    buildReport();
    FormCreate();
}

TFormPrdInit::~TFormPrdInit() = default;

void TFormPrdInit::buildReport()
{
    memoRows_.setFields({QStringLiteral("MEMO")});
    ppReport1.page().setPaper(report::Paper::Letter, report::Orientation::Portrait).setMargins(6350);
    ppReport1.setDocumentName(QStringLiteral("Checking report")).setPreviewCaption(QStringLiteral("Checking report"));
    // The layout reads its lines from memoRows_, so PrintCheckingReport only has to refill those
    // rows before each preview.
    ppReport1.setMainSource(&memoRows_);
    auto& header = ppReport1.pageHeader().setHeight(mm(14));
    header.addLabel(QStringLiteral("ppLabel1"), QStringLiteral("ERROR CHECKING REPORT "))
        .setGeometry(0, 0, mm(120), mm(6))
        .setFontSize(12)
        .setBold();
    header.addSystemVariable(QStringLiteral("ppSystemVariable1"), report::SystemVariableKind::PrintDateTime)
        .setGeometry(mm(142), 0, mm(60), mm(5))
        .setFontSize(8)
        .setAlignment(report::Align::Right);
    header.addLine(QStringLiteral("ppLine1"), report::LinePosition::Bottom).setGeometry(0, mm(8), mm(202), mm(1));
    ppReport1.detail().setHeight(mm(5)).addMemo(QStringLiteral("ppLabel2"), QStringLiteral("MEMO"))
        .setGeometry(0, 0, mm(202), mm(5))
        .setFontSize(9);
}

void TFormPrdInit::FormCreate() { PrepareYear(); }

void TFormPrdInit::FormShow() { PrepareYear(); }

void TFormPrdInit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them keeps the year check and table opening from repeating and the boxes
    // from being reset in mid-use.
    if (!event->spontaneous())
        FormShow();
}

void TFormPrdInit::PrepareYear()
{
    year_ = ctx_.IncomeYear;
    QString error;
    const std::optional<bool> defined = setup::PayrollYearDefined(conn_, year_, &error);
    if (defined && !*defined) {
        ui::showMessage(QStringLiteral("Database Year not defined ! "));
        // The close is queued because this can run inside showEvent; the dialog is then rejected
        // once its event loop runs. In the constructor or an unseen run the window is not visible,
        // so just the message appears.
        if (isVisible())
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
    OpenPayrollTables();
    // Undoes the tick set in the constructor, so voluntary records are cleared only if the user
    // ticks the box after the window has been shown.
    CheckBoxClear->setChecked(false);
}

bool TFormPrdInit::OpenPayrollTables()
{
    ShellRunFeedback feedback;
    const RunResult opened = setup::OpenPayrollTables(conn_, feedback);
    // Kept for BitBtn1Click, which refuses to run while this text is not empty. Each new opening
    // replaces it.
    openError_ = opened.Message;
    if (!opened.IsOk())
        ui::showError(opened.Message);
    return opened.IsOk();
}

bool TFormPrdInit::BitBtn1Click()
{
    if (running_)
        return false;
    if (!openError_.isEmpty()) {
        ui::showError(openError_);
        return false;
    }
    // While this is set, a second start, F10, F11, Cancel and closing the window are all ignored.
    running_ = true;
    BitBtn1->setEnabled(false);
    BitBtn3->setEnabled(false);
    setup::PeriodInitializeBoxes boxes;
    // CheckBox1 counts only once F10 has revealed it. In an unseen run isVisible() is false for
    // it, so wages are never recalculated there.
    boxes.recalculateWages = CheckBox1->isVisible() && CheckBox1->isChecked();
    boxes.clearVoluntary = CheckBoxClear->isChecked();
    boxes.excludeBonusp = CheckBoxExclude->isChecked();
    boxes.noBonusInCpfMax = CheckBoxCPFMax->isChecked();
    ShellRunFeedback feedback(ShellRunFeedback::ListShown::DuringRun);
    lastResult = setup::RunPeriodInitialize(conn_, ctx_, boxes, feedback);
    feedback.FinishMessages();
    // Must be cleared before the result is handled, because reject() does nothing while it is set
    // and the error path below relies on it to close the window.
    running_ = false;
    BitBtn1->setEnabled(true);
    BitBtn3->setEnabled(true);
    // Stopped from the progress window: nothing was written, and the window stays for another try.
    if (lastResult.IsCancelled())
        return false;
    if (lastResult.IsError()) {
        // An undefined year is recognised by its message text. It leaves the window open, whereas
        // any other error closes it.
        if (lastResult.Message == setup::YearNotDefinedText(ctx_.IncomeYear)) {
            ui::showMessage(lastResult.Message);
            return false;
        }
        ui::showError(lastResult.Message);
        if (isVisible())
            reject();
        return false;
    }
    // The window closes first, so the notices and the report preview appear after it has gone.
    if (isVisible())
        accept();
    if (!lastResult.Notices.isEmpty())
        ui::showWarning(setup::NoticeBoxText(lastResult.Notices));
    if (const QStringList lines = setup::CheckingReportLines(lastResult); !lines.isEmpty())
        PrintCheckingReport(lines);
    return true;
}

void TFormPrdInit::PrintCheckingReport(const QStringList& memo)
{
    // Without this, a second preview from the same window would repeat the lines of the first.
    memoRows_.clear();
    for (const QString& text : memo)
        memoRows_.addRow(QVariantList{text});
    report::preview(ppReport1);
}

void TFormPrdInit::FormKeyDown(int key)
{
    if (running_)
        return;
    if (key == Qt::Key_F10) {
        for (QCheckBox* box : {CheckBox1, CheckBoxClear, CheckBoxExclude})
            box->setVisible(true);
    } else if (key == Qt::Key_F11) {
        if (!ui::confirm(QStringLiteral("Are you sure you want to clear Bonus which affect the variance report?")))
            return;
        const RunResult cleared = setup::ClearAllBonusRecords(conn_);
        if (!cleared.IsOk()) {
            ui::showError(cleared.Message);
            return;
        }
        // Reached only when the clearing succeeded; a refusal or an error leaves the window open.
        if (isVisible())
            reject();
    }
}

void TFormPrdInit::keyPressEvent(QKeyEvent* event)
{
    // Both keys are consumed here, even during a run. Others go to QDialog, which gives Escape and
    // Enter their usual meaning.
    if (event->key() == Qt::Key_F10 || event->key() == Qt::Key_F11) {
        FormKeyDown(event->key());
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and the Cancel button both end here, so this one test holds the window open during a run.
void TFormPrdInit::reject()
{
    if (!running_)
        QDialog::reject();
}

void TFormPrdInit::closeEvent(QCloseEvent* event)
{
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

namespace {

// Both windows of a run, in their globals, freed on every path.
struct PeriodInitializeWindows {
    PeriodInitializeWindows(db::Connection& connection, const shell::WorkingContext& context)
    {
        EnsureFormInit();
        FormPrdInit = new TFormPrdInit(connection, context);
        // The start is the year's first month: IncomeYear "2024" gives Period "202401".
        FormPrdInit->Period = context.IncomeYear + QStringLiteral("01");
        FormPrdInit->Cycle = QStringLiteral("E");
    }
    ~PeriodInitializeWindows()
    {
        delete FormPrdInit;
        FormPrdInit = nullptr;
        FreeFormInit();
    }
};

} // namespace

void ShowPeriodInitialize(db::Connection& connection, const shell::WorkingContext& context)
{
    PeriodInitializeWindows windows(connection, context);
    ui::execDialog(*FormPrdInit);
}

bool RunPeriodInitializeUnseen(db::Connection& connection, const shell::WorkingContext& context)
{
    PeriodInitializeWindows windows(connection, context);
    // A window that is never shown gets no show event, so the preparation that FormShow would make
    // is called directly.
    FormPrdInit->PrepareYear();
    return FormPrdInit->BitBtn1Click();
}

bool AskAndRecalculateCpf(db::Connection& connection, const shell::WorkingContext& context)
{
    // On any answer but Yes the && stops here, so no window is created and the result is false.
    return ui::ask(QStringLiteral("Do you want to RECALCULATE CPF ?"), ui::Buttons::YesNo, ui::Answer::Yes,
                   ui::Icon::Warning) == ui::Answer::Yes &&
           RunPeriodInitializeUnseen(connection, context);
}

void OfferRecalculateCpf(db::Connection& connection, const shell::WorkingContext& context)
{
    QString error;
    const std::optional<bool> flag = setup::RecalculateCpfFlag(connection, context.IncomeYear, context.CoReg, &error);
    if (!error.isEmpty()) {
        ui::showError(error);
        return;
    }
    // The order matters: a missing or true flag returns before the user is asked. A declined,
    // cancelled or failed run also returns, leaving the flag unset so that the offer can come
    // again.
    if (!flag || *flag || !AskAndRecalculateCpf(connection, context))
        return;
    const RunResult stored = setup::StoreRecalculateCpfFlag(connection, context.IncomeYear, context.CoReg);
    if (!stored.IsOk())
        ui::showError(stored.Message);
}
