/*
 * Shows the gateway dialog, collects its choices and hands them to a TForm2 that does the run. The
 * shared controls and the reading of batch, revision and options come from GeneratorDialog; this
 * class adds the gateway's file names, count labels and fund name. The outcome is kept in
 * lastRun_, which feeds the labels and the follow-up reports.
 */
#include "gateway/ui/FormGenerate.h"

#include "engine/ui/NegativeAmountPreview.h"
#include "gateway/ui/Form2.h"
#include "platform/ui/Ui.h"
#include "shell/WorkingContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

TFormGenerate* FormGenerate = nullptr;

TFormGenerate::TFormGenerate(db::Connection& connection, shell::WorkingContext& context, QWidget* parent)
    : GeneratorDialog(connection, context,
                      {QStringLiteral("IRAS Generator - Crimson Logic Format"),
                       QStringLiteral("Staffs Excludes From IR8A Submission Run ?"), QStringLiteral("CRIMSON"),
                       GatewayFinStopMessage, GatewayGenderStopMessage},
                      parent),
      Edit2(ir8sName_), Edit3(app8aName_), EditSupplement(supplementName_), Label5(app8bLabel_)
{
    FormGenerate = this;

    // Checked and explicitly hidden, so it stays out of sight when the dialog is shown and the
    // user cannot change it.
    CheckBoxResident = new QCheckBox(QStringLiteral("Auto Compute Residence Value"));
    CheckBoxResident->setChecked(true);
    CheckBoxResident->hide();
    LabelIR8A = new QLabel(QStringLiteral("Total IR8A Employee Count : 0 "));
    LabelCountIR8S = new QLabel(QStringLiteral("Total IR8S Employee Count : 0 "));
    LabelCountAP8A = new QLabel(QStringLiteral("Total  AP8A  Employee Count :0 "));
    LabelCountIR8AB = new QLabel(QStringLiteral("Total   IR8AB Employee Count :  0"));
    LabelIR8ASUP = new QLabel(QStringLiteral("Total IR8A Supplement Employee Count : 0 "));
    BitBtn1 = new QPushButton(QStringLiteral("&Close"));
    QGroupBox* group = LayOut({CheckBoxResident}, {LabelIR8A, LabelCountIR8S, LabelCountAP8A, LabelCountIR8AB, LabelIR8ASUP},
                              {BitBtn2, BitBtn1});
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    group->setMinimumWidth(620);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TFormGenerate::~TFormGenerate()
{
    if (FormGenerate == this)
        FormGenerate = nullptr;
}

void TFormGenerate::FormCreate()
{
    const QString folder = gateway::CrimsonLogicOutputFolder();
    FillAtCreation(folder, gateway::CrimsonLogicDefaultNames(folder, context_.ActiveCompanyCode));
}

void TFormGenerate::LoadBatchChoices()
{
    LoadBatches();
}

QString TFormGenerate::SelectedBatchLetter()
{
    return ChooseBatchLetter();
}

int TFormGenerate::SelectedRevision() const
{
    return ChosenRevision();
}

IncomeTaxRunOptions TFormGenerate::RunOptions() const
{
    return OptionsFromControls();
}

QString TFormGenerate::FundName() const
{
    // The first entry stands for no special fund and is passed on as an empty name.
    return wwDBComboBoxCPF->currentIndex() == 0 ? QString() : wwDBComboBoxCPF->currentText();
}

// The inner block destroys the run window before the counts and follow-up questions appear.
// lastRun_ has to be a copy, because the returned reference points into that window.
void TFormGenerate::RunGenerator()
{
    {
        TForm2 runner(conn_, context_);
        runner.PaperName = PaperName;
        hide();
        runner.show();
        IncomeTaxRunOptions options = RunOptions();
        // The letter from the batch choice replaces whatever RunOptions put into Batch.
        options.Batch = SelectedBatchLetter();
        // Must precede the call below, which reads Revision at its start.
        runner.Revision = SelectedRevision();
        lastRun_ = runner.GenerateCrimsonLogicFiles(options, FundName());
        // Comes after the error listing, which the run window has already shown by the time its
        // call returns.
        if (lastRun_.ErrorsLogged)
            ui::showMessage(gateway::GatewayValidationErrorsMessage);
    }
    ShowCounts({{LabelIR8A, lastRun_.LabelIR8A}, {LabelCountIR8S, lastRun_.LabelCountIR8S},
                {LabelCountAP8A, lastRun_.LabelCountAP8A}, {LabelCountIR8AB, lastRun_.LabelCountIR8AB},
                {LabelIR8ASUP, lastRun_.LabelIR8ASUP}});
    // Without a completed generation there are no negative items or amendments to report, though
    // the counts above are still refreshed.
    if (lastRun_.Generated) {
        OfferNegativeAmountReport(conn_, context_, lastRun_.Generation.NegativeItemsLogged);
        ShowAmendmentCount(lastRun_.Generation.AmendmentCount);
    }
}

void RunCrimsonLogicFormat(db::Connection& connection, shell::WorkingContext& context, const QString& paperName)
{
    TFormGenerate form(connection, context);
    form.PaperName = paperName;
    form.ExecUntilClosed();
}
