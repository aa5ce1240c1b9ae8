/*
 * Runs the yearly tax archive from a small modal window and shows its progress as one status label
 * per document. A click on Generate hands RunTaxStatementArchive two callbacks, one that runs a
 * hidden form dialog for a step and one that zips the files, together with a feedback object that
 * writes on the labels. The steps, the table in buildWidgets and statusLabels must keep the same
 * order, because they are matched by position alone. While a run is on, running_ blocks a second
 * start and keeps the window open.
 */
#include "FormEIRASZip.h"

#include "distribution/ui/ZipFolder.h"
#include "common/RunFeedback.h"
#include "forms/ui/QrFormMenu.h"
#include "platform/ui/QtUi.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <exception>
#include <memory>

TFormEIRASZip* FormEIRASZip = nullptr;

namespace {

const QString Waiting = QStringLiteral("[...]");
const QString Generating = QStringLiteral("[ Generating ]");
const QString Completed = QStringLiteral("[ Completed ]");

// The archive run's progress on the window's status labels, one a step: all waiting when the run
// begins, the next one generating at a step's text and completed at its end. Its question and notice
// are boxes; the run writes no message list.
class StatusLabelsFeedback : public SilentRunFeedback {
public:
    explicit StatusLabelsFeedback(std::array<QLabel*, 5> labels) : labels_(labels) {}

    // Starts again at the first label, so a run that follows another does not keep its completed
    // marks. The step count and the text passed in are not used.
    void BeginProgress(int, const QString&) override
    {
        done_ = 0;
        for (QLabel* label : labels_)
            show(*label, Waiting);
    }
    // Marks the label at done_ without moving on; the index advances in StepProgress. After two
    // finished steps done_ is 2 and the third label, LabelSApp8A, turns to generating.
    void SetProgressText(const QString&) override
    {
        if (done_ < labels_.size())
            show(*labels_[done_], Generating);
    }
    [[nodiscard]] bool StepProgress() override
    {
        // The bound keeps a sixth step from writing past the five labels. Such a step leaves the
        // window as it is and still returns true.
        if (done_ < labels_.size())
            show(*labels_[done_++], Completed);
        return true;
    }
    void ShowNotice(Notice kind, const QString& text) override
    {
        if (kind == Notice::Error)
            ui::showError(text);
        else
            ui::showMessage(text);
    }
    [[nodiscard]] bool AskYesNo(const QString& question) override { return ui::confirm(question, ui::Answer::No); }

private:
    static void show(QLabel& label, const QString& text)
    {
        label.setText(text);
        // The run holds the window's thread, so an ordinary update would wait until events are
        // handled again. repaint draws the new text at once.
        label.repaint();
    }

    std::array<QLabel*, 5> labels_;
    size_t done_ = 0;
};

} // namespace

TFormEIRASZip::TFormEIRASZip(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    setObjectName(QStringLiteral("FormEIRASZip"));
    setWindowTitle(QStringLiteral("Annual Tax Statement"));
    buildWidgets();
    FormCreate();
    FormEIRASZip = this;
}

// The global is cleared only while it still refers to this window, so destroying an older window
// cannot take the pointer away from a newer one.
TFormEIRASZip::~TFormEIRASZip()
{
    if (FormEIRASZip == this)
        FormEIRASZip = nullptr;
}

void TFormEIRASZip::buildWidgets()
{
    auto* root = new QVBoxLayout(this);
    auto* batchRow = new QHBoxLayout;
    root->addLayout(batchRow);
    batchRow->addWidget(new QLabel(QStringLiteral("Batch Indicator?")));
    cbbBATCH = new QComboBox;
    cbbBATCH->setObjectName(QStringLiteral("cbbBATCH"));
    // The second argument is the item's data, which BatchValue returns in place of the visible
    // caption. A caption can change without touching the run; the letters cannot.
    cbbBATCH->addItem(QStringLiteral("Original"), QStringLiteral("O"));
    cbbBATCH->addItem(QStringLiteral("Amendment"), QStringLiteral("A"));
    cbbBATCH->addItem(QStringLiteral("Final record"), QStringLiteral("Z"));
    cbbBATCH->setCurrentIndex(0);
    batchRow->addWidget(cbbBATCH);

    auto* heading = new QLabel(QStringLiteral("Status"));
    root->addWidget(heading);
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    // In the order of the run's steps, each under the step's caption.
    const struct {
        QLabel** label;
        const char* name;
    } rows[] = {
        {&LabelSIR8A, "LabelSIR8A"},
        {&LabelSIR8S, "LabelSIR8S"},
        {&LabelSApp8A, "LabelSApp8A"},
        {&LabelSIR8ASupp, "LabelSIR8ASupp"},
        {&LabelSApp8B, "LabelSApp8B"},
    };
    // Row n of the table belongs to step n, so the step list may not grow beyond the table's five
    // rows, and a new order has to be made in both places.
    const auto& steps = distribution::TaxStatementSteps();
    for (int row = 0; row < int(steps.size()); ++row) {
        // A reference to the member pointer itself, so the assignment below sets the window's own
        // LabelSIR8A and its siblings. Those members have no value before this loop.
        QLabel*& label = *rows[row].label;
        label = new QLabel(Waiting);
        label->setObjectName(QString::fromLatin1(rows[row].name));
        grid->addWidget(new QLabel(QString::fromLatin1(steps[size_t(row)].Caption)), row, 0);
        grid->addWidget(label, row, 1);
    }

    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    BitBtnGenerate = new QPushButton(QStringLiteral("&Generate"));
    BitBtnGenerate->setObjectName(QStringLiteral("BitBtnGenerate"));
    BitBtnClose = new QPushButton(QStringLiteral("&Close"));
    BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
    buttons->addStretch();
    buttons->addWidget(BitBtnGenerate);
    buttons->addWidget(BitBtnClose);
    connect(BitBtnGenerate, &QPushButton::clicked, this, [this] { BitBtnGenerateClick(); });
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormEIRASZip::FormCreate()
{
    ArchiveModule = QString::fromLatin1(distribution::TaxStatementArchiveModule);
    // Emptied first so that a repeated call does not list the names twice.
    ReportNames.clear();
    for (const distribution::TaxStatementStep& step : distribution::TaxStatementSteps())
        ReportNames << QString::fromLatin1(step.ReportName);
}

// Must list the labels in the order of the table in buildWidgets, since the feedback picks them by
// index.
std::array<QLabel*, 5> TFormEIRASZip::statusLabels() const
{
    return {LabelSIR8A, LabelSIR8S, LabelSApp8A, LabelSIR8ASupp, LabelSApp8B};
}

QString TFormEIRASZip::BatchValue() const
{
    return cbbBATCH->currentData().toString();
}

// Each step gets a new dialog that lives for this call alone, so no setting of one document
// reaches the next. PrepareFormMenu runs first, and the archive fields set after it are the ones
// that hold when Button1Click starts the run. LastRun then carries the outcome back.
RunResult TFormEIRASZip::RunReportStep(const distribution::TaxStatementStepInput& input)
{
    try {
        TQrFormMenu dialog(conn_, context_, Feedback, this);
        PrepareFormMenu(dialog, input.Step.ReportMode);
        dialog.ArchiveReportName = QString::fromLatin1(input.Step.ReportName);
        dialog.ArchiveFolder = input.ArchiveFolder;
        dialog.ArchiveFileTemplate = input.FileTemplate;
        // The archive run takes the typed batch value and picks the matching entry itself.
        dialog.cbbBATCH->setEditText(input.Batch);
        dialog.PaperName = PaperName;
        dialog.PrinterName = PrinterName;
        if (Factory)
            dialog.Factory = Factory;
        if (Generator)
            dialog.Generator = Generator;
        dialog.Button1Click();
        return dialog.LastRun();
    } catch (const std::exception& e) {
        // An exception becomes a failed result here, after its message is shown, so the archive
        // run stops through its normal path and the click handler is not left by a throw.
        const QString message = QString::fromLocal8Bit(e.what());
        ui::showError(message);
        return RunResult::Failure(message);
    }
}

void TFormEIRASZip::BitBtnGenerateClick()
{
    // Message boxes handle events while they are open, so this method could be entered again
    // during a run; the flag turns such a call away.
    if (running_)
        return;
    running_ = true;
    BitBtnGenerate->setEnabled(false);
    // Runs on each way out, exceptions included. Without it a failed run would leave the button
    // disabled and the window impossible to close.
    const auto restore = qScopeGuard([this] {
        BitBtnGenerate->setEnabled(true);
        running_ = false;
    });

    distribution::TaxStatementArchiveTools tools;
    // Captures the window, which outlives the call because reject refuses to close during a run.
    tools.RunStep = [this](const distribution::TaxStatementStepInput& input) { return RunReportStep(input); };
    tools.Zip = [](const distribution::ZipJob& job, int* count) { return ZipRunFiles(job, count); };
    StatusLabelsFeedback labels(statusLabels());
    lastRun_ = distribution::RunTaxStatementArchive(conn_, context_, BatchValue(), tools, labels);
    // A step's dialog has already shown why it stopped.
    if (!lastRun_.IsOk() && lastRun_.StoppedAtStep < 0 && !lastRun_.Message.isEmpty())
        ui::showError(lastRun_.Message);
}

// QDialog sends Escape and the title bar's close button through reject too, so this one test
// covers them along with the Close button.
void TFormEIRASZip::reject()
{
    if (!running_)
        QDialog::reject();
}

void RunAnnualTaxStatement(db::Connection& connection, const shell::WorkingContext& context,
                           const QString& paperName, const QString& printerName)
{
    // Paper and printer are set before the window opens, because each step copies them into its
    // dialog. Leaving this function destroys the window and clears the global.
    TFormEIRASZip form(connection, context);
    form.PaperName = paperName;
    form.PrinterName = printerName;
    ui::execDialog(form);
}
