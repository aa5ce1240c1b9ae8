#include "FormEIRASZip.h"

#include "distribution/ui/ZipFolder.h"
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

using distribution::TaxStepState;

namespace {

const QString Waiting = QStringLiteral("[...]");
const QString Generating = QStringLiteral("[ Generating ]");
const QString Completed = QStringLiteral("[ Completed ]");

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
    cbbBATCH->addItem(QStringLiteral("Original"), QStringLiteral("O"));
    cbbBATCH->addItem(QStringLiteral("Amendment"), QStringLiteral("A"));
    cbbBATCH->addItem(QStringLiteral("Final record"), QStringLiteral("Z"));
    cbbBATCH->setCurrentIndex(0);
    batchRow->addWidget(cbbBATCH);

    auto* heading = new QLabel(QStringLiteral("Status"));
    root->addWidget(heading);
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    const struct {
        QLabel** label;
        const char* name;
        const char* caption;
    } rows[] = {
        {&LabelSIR8A, "LabelSIR8A", "IR8A"},
        {&LabelSIR8S, "LabelSIR8S", "IR8S"},
        {&LabelSApp8A, "LabelSApp8A", "Appendix 8A"},
        {&LabelSIR8ASupp, "LabelSIR8ASupp", "IR8A Supplement"},
        {&LabelSApp8B, "LabelSApp8B", "Appendix 8B"},
    };
    int row = 0;
    for (const auto& r : rows) {
        *r.label = new QLabel(Waiting);
        (*r.label)->setObjectName(QString::fromLatin1(r.name));
        grid->addWidget(new QLabel(QString::fromLatin1(r.caption)), row, 0);
        grid->addWidget(*r.label, row, 1);
        ++row;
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
    ReportNames.clear();
    for (const distribution::TaxStatementStep& step : distribution::TaxStatementSteps())
        ReportNames << QString::fromLatin1(step.ReportName);
}

std::array<QLabel*, 5> TFormEIRASZip::statusLabels() const
{
    return {LabelSIR8A, LabelSIR8S, LabelSApp8A, LabelSIR8ASupp, LabelSApp8B};
}

QString TFormEIRASZip::BatchValue() const
{
    return cbbBATCH->currentData().toString();
}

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
        const QString message = QString::fromLocal8Bit(e.what());
        ui::showError(message);
        return RunResult::Failure(message);
    }
}

void TFormEIRASZip::BitBtnGenerateClick()
{
    if (running_)
        return;
    running_ = true;
    BitBtnGenerate->setEnabled(false);
    const auto restore = qScopeGuard([this] {
        BitBtnGenerate->setEnabled(true);
        running_ = false;
    });

    distribution::TaxStatementArchiveHooks hooks;
    hooks.Status = [this](int index, TaxStepState state) {
        QLabel* label = statusLabels().at(size_t(index));
        label->setText(state == TaxStepState::Waiting ? Waiting
                       : state == TaxStepState::Generating ? Generating
                                                           : Completed);
        label->repaint();
    };
    hooks.RunStep = [this](const distribution::TaxStatementStepInput& input) { return RunReportStep(input); };
    hooks.Zip = [](const distribution::ZipJob& job, int* count) { return ZipRunFiles(job, count); };
    hooks.Notice = [](const QString& text) { ui::showMessage(text); };
    hooks.Ask = [](const QString& question) { return ui::confirm(question, ui::Answer::No); };
    lastRun_ = distribution::RunTaxStatementArchive(conn_, context_, BatchValue(), hooks);
    // A step's dialog has already shown why it stopped.
    if (!lastRun_.IsOk() && lastRun_.StoppedAtStep < 0 && !lastRun_.Message.isEmpty())
        ui::showError(lastRun_.Message);
}

void TFormEIRASZip::reject()
{
    if (!running_)
        QDialog::reject();
}

void RunAnnualTaxStatement(db::Connection& connection, const shell::WorkingContext& context,
                           const QString& paperName, const QString& printerName)
{
    TFormEIRASZip form(connection, context);
    form.PaperName = paperName;
    form.PrinterName = printerName;
    ui::execDialog(form);
}
