#include "gateway/ui/FormGenerate.h"

#include "engine/NegativeAmountReport.h"
#include "gateway/ui/Form2.h"
#include "platform/ui/Ui.h"
#include "shell/WorkingContext.h"
#include "submission/ui/FormIRMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

TFormGenerate* FormGenerate = nullptr;

TFormGenerate::TFormGenerate(db::Connection& connection, shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    FormGenerate = this;
    setWindowTitle(QStringLiteral("IRAS Generator - Crimson Logic Format"));

    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit3 = new QLineEdit;
    EditSupplement = new QLineEdit;
    EditIR8AB = new QLineEdit;
    Label5 = new QLabel(QStringLiteral("IR8AB "));
    // Hidden in the design; the creation shows them.
    EditIR8AB->hide();
    Label5->hide();
    Button3 = new QPushButton(QStringLiteral("..."));
    Button3->setToolTip(QStringLiteral("Change Path"));
    chkIR21 = new QCheckBox(QStringLiteral("Staffs Excludes From IR8A Submission Run ?"));
    chkIR21->setChecked(true);
    CheckBoxIr8a = new QCheckBox(QStringLiteral("Generate  IR8A Supplement File ?"));
    CheckBoxResident = new QCheckBox(QStringLiteral("Auto Compute Residence Value"));
    CheckBoxResident->setChecked(true);
    CheckBoxResident->hide();
    chkZero = new QCheckBox(QStringLiteral("Global update IRAS submission to zero values?"));
    wwDBComboBoxBATCHDisplay = new QComboBox;
    wwDBComboBoxBATCH = NewBatchLetterList();
    wwDBComboBoxCPF = NewFundList();
    LabelIR8A = new QLabel(QStringLiteral("Total IR8A Employee Count : 0 "));
    LabelCountIR8S = new QLabel(QStringLiteral("Total IR8S Employee Count : 0 "));
    LabelCountAP8A = new QLabel(QStringLiteral("Total  AP8A  Employee Count :0 "));
    LabelCountIR8AB = new QLabel(QStringLiteral("Total   IR8AB Employee Count :  0"));
    LabelIR8ASUP = new QLabel(QStringLiteral("Total IR8A Supplement Employee Count : 0 "));
    lblAmendment = new QLabel(QStringLiteral("Amendment : 0"));
    BitBtn2 = new QPushButton(QStringLiteral("&Generate"));
    BitBtn1 = new QPushButton(QStringLiteral("&Close"));

    auto* group = new QGroupBox(QStringLiteral("File Detail"));
    auto* form = new QFormLayout(group);
    auto* ir8aRow = new QHBoxLayout;
    ir8aRow->addWidget(Edit1, 1);
    ir8aRow->addWidget(Button3);
    form->addRow(QStringLiteral("IR8A"), ir8aRow);
    form->addRow(QStringLiteral("IR8S"), Edit2);
    form->addRow(QStringLiteral("Appendix 8A"), Edit3);
    form->addRow(QStringLiteral("IR8A Supplement"), EditSupplement);
    form->addRow(Label5, EditIR8AB);
    form->addRow(chkIR21);
    form->addRow(CheckBoxIr8a);
    form->addRow(CheckBoxResident);
    form->addRow(chkZero);
    form->addRow(QStringLiteral("Batch Indicator"), wwDBComboBoxBATCHDisplay);
    form->addRow(wwDBComboBoxBATCH);
    form->addRow(QStringLiteral("Name of CPF Fund"), wwDBComboBoxCPF);
    for (QLabel* label : {LabelIR8A, LabelCountIR8S, LabelCountAP8A, LabelCountIR8AB, LabelIR8ASUP, lblAmendment})
        form->addRow(label);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    group->setMinimumWidth(620);

    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    FormCreate();
}

TFormGenerate::~TFormGenerate()
{
    if (FormGenerate == this)
        FormGenerate = nullptr;
}

void TFormGenerate::FormCreate()
{
    EditIR8AB->show();
    Label5->show();
    LoadSupplementChoice(*CheckBoxIr8a, conn_, context_);
    const QString folder = gateway::CrimsonLogicOutputFolder();
    MakeOutputFolder(folder);
    SetOutputNames(gateway::CrimsonLogicDefaultNames(folder, context_.ActiveCompanyCode));
    // A dialog driven without being shown still has a batch chosen.
    LoadBatchChoices();
}

void TFormGenerate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormGenerate::FormShow()
{
    LoadBatchChoices();
}

void TFormGenerate::LoadBatchChoices()
{
    FillBatchList(*wwDBComboBoxBATCHDisplay, conn_, context_);
}

QString TFormGenerate::SelectedBatchLetter()
{
    return SelectBatchLetter(*wwDBComboBoxBATCHDisplay, *wwDBComboBoxBATCH);
}

int TFormGenerate::SelectedRevision() const
{
    return RevisionOfBatch(wwDBComboBoxBATCHDisplay->currentData().toString());
}

void TFormGenerate::Button3Click()
{
    (void)RunPathSelection(context_, this, QStringLiteral("CRIMSON"));
}

void TFormGenerate::SetOutputNames(const OutputNames& names)
{
    Edit1->setText(names.Ir8a);
    Edit2->setText(names.Ir8s);
    Edit3->setText(names.App8a);
    EditSupplement->setText(names.Supplement);
    EditIR8AB->setText(names.App8b);
}

IncomeTaxRunOptions TFormGenerate::RunOptions() const
{
    IncomeTaxRunOptions options;
    options.Ir8aFile = Edit1->text();
    options.Ir8sFile = Edit2->text();
    options.App8aFile = Edit3->text();
    options.App8bFile = EditIR8AB->text();
    options.SupplementFile = EditSupplement->text();
    options.Batch = wwDBComboBoxBATCH->currentData().toString();
    options.Revision = SelectedRevision();
    options.ExcludeIR21 = chkIR21->isChecked();
    options.GlobalZero = chkZero->isChecked();
    options.DesignatedFund = wwDBComboBoxCPF->currentIndex() == 1;
    options.WriteSupplement = CheckBoxIr8a->isChecked();
    options.RunDate = RunDate;
    return options;
}

QString TFormGenerate::FundName() const
{
    return wwDBComboBoxCPF->currentIndex() == 0 ? QString() : wwDBComboBoxCPF->currentText();
}

bool TFormGenerate::TakeReopen()
{
    return std::exchange(reopen_, false);
}

void TFormGenerate::BitBtn2Click()
{
    if (CheckAndMarkEmployees(conn_, context_, chkIR21->isChecked(), EmployeeInList, GatewayFinStopMessage,
                              GatewayGenderStopMessage))
        RunGenerator();
}

void TFormGenerate::RunGenerator()
{
    BitBtn2->setEnabled(false);
    const bool wasVisible = isVisible();
    {
        TForm2 runner(conn_, context_);
        runner.PaperName = PaperName;
        hide();
        runner.show();
        IncomeTaxRunOptions options = RunOptions();
        options.Batch = SelectedBatchLetter();
        runner.Revision = SelectedRevision();
        lastRun_ = runner.GenerateCrimsonLogicFiles(options, FundName());
        if (lastRun_.ErrorsLogged)
            ui::showMessage(gateway::GatewayValidationErrorsMessage);
    }
    for (const auto& [label, text] :
         {std::pair{LabelIR8A, lastRun_.LabelIR8A}, std::pair{LabelCountIR8S, lastRun_.LabelCountIR8S},
          std::pair{LabelCountAP8A, lastRun_.LabelCountAP8A}, std::pair{LabelCountIR8AB, lastRun_.LabelCountIR8AB},
          std::pair{LabelIR8ASUP, lastRun_.LabelIR8ASUP}})
        if (!text.isEmpty())
            label->setText(text);
    if (lastRun_.Generated) {
        if (lastRun_.Generation.NegativeItemsLogged) {
            NegativeAmountReport negative;
            QString error;
            if (negative.Load(conn_, context_.UserId, context_.CompanyName, &error))
                report::preview(negative.ppReportRPT);
            else
                ui::showError(error);
        }
        lblAmendment->setText(QStringLiteral("Amendment : ") + QString::number(lastRun_.Generation.AmendmentCount));
    }
    show();
    reopen_ = wasVisible;
    BitBtn2->setEnabled(true);
}

void RunCrimsonLogicFormat(db::Connection& connection, shell::WorkingContext& context, const QString& paperName)
{
    TFormGenerate form(connection, context);
    form.PaperName = paperName;
    ExecGeneratorDialog(form, [&form] { return form.TakeReopen(); });
}
