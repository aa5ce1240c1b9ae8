/*
 * Puts a dialog over the income-tax file generator and gives it two ways to run. RunGenerator
 * takes the revision and batch letter from the dialog's choices, keeps the result in lastRun_ and
 * shows the counts. RunForApiBatch takes the revision and batch number from the public Api fields
 * and returns its result without touching lastRun_. Both get their options from RunOptions, so the
 * state of the controls counts in either case.
 */
#include "submission/ui/FormIRMenu.h"
#include "engine/ui/NegativeAmountPreview.h"

#include "platform/ui/Ui.h"
#include "submission/ui/FormGenIRASTxt.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormIRMenu* FormIRMenu = nullptr;

// The initialiser list copies pointers held by the base class, whose constructor has already run,
// so both names reach the same widget.
TFormIRMenu::TFormIRMenu(db::Connection& connection, shell::WorkingContext& context, QWidget* parent)
    : GeneratorDialog(connection, context,
                      {QStringLiteral("IRAS Generator - Income Tax Format"),
                       QStringLiteral("Staffs Excluded From IR8A Submission Run ?"), QStringLiteral("INCOMETAX"), {}, {}},
                      parent),
      edt8S(ir8sName_), edt8a(app8aName_), edtSUPP(supplementName_), LabelIR8AB(app8bLabel_)
{
    FormIRMenu = this;
    setFixedSize(671, 453);

    // Right-to-left layout puts the tick box to the right of its caption.
    for (QCheckBox* box : {chkIR21, CheckBoxIr8a})
        box->setLayoutDirection(Qt::RightToLeft);
    chkZero->hide();
    lblIR8ASUP = new QLabel(QStringLiteral("Total IR8A Supplementary Employee Count : 0 "));
    lblIR8A = new QLabel(QStringLiteral("Total IR8A Employee Count : 0 "));
    lblIR8S = new QLabel(QStringLiteral("Total IR8S Employee Count : 0 "));
    lblAP8A = new QLabel(QStringLiteral("Total  AP8A  Employee Count :0 "));
    lblIR8AB = new QLabel(QStringLiteral("Total   IR8AB Employee Count :  0"));
    BitBtnClose = new QPushButton(QStringLiteral("Close"));
    LayOut({}, {lblIR8ASUP, lblIR8A, lblIR8S, lblAP8A, lblIR8AB}, {BitBtnClose, BitBtn2});

    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TFormIRMenu::~TFormIRMenu()
{
    // A dialog built later has taken over the global pointer, and its entry must survive the end
    // of this one.
    if (FormIRMenu == this)
        FormIRMenu = nullptr;
}

void TFormIRMenu::FormCreate()
{
    // The constructor ends by calling this, so API mode has to be switched on after construction.
    ApiMode = false;
    const QString folder = IncomeTaxOutputFolder();
    FillAtCreation(folder, IncomeTaxFileNames(folder, context_.ActiveCompanyCode));
}

void TFormIRMenu::LoadBatchList()
{
    LoadBatches();
}

int TFormIRMenu::GetSelectedRevision() const
{
    return ChosenRevision();
}

QString TFormIRMenu::GetSelectedBatchInd()
{
    return ChooseBatchLetter();
}

IncomeTaxRunOptions TFormIRMenu::RunOptions(const QString& kind) const
{
    IncomeTaxRunOptions options = OptionsFromControls();
    options.Kind = kind;
    options.ApiMode = ApiMode;
    options.ApiBatchNo = ApiBatchNo;
    return options;
}

void TFormIRMenu::RunGenerator()
{
    {
        TFormGenIRASTxt generator(conn_, context_);
        generator.PaperName = PaperName;
        hide();
        generator.show();
        IncomeTaxRunOptions options = RunOptions(QStringLiteral("C"));
        options.Revision = GetSelectedRevision();
        options.Batch = GetSelectedBatchInd();
        // A run that logs a row, stops or fails puts no file out and leaves the previous set as it was.
        lastRun_ = generator.GenerateIncomeTaxFiles(options);
        if (lastRun_.ErrorsLogged)
            ui::showMessage(ValidationErrorsMessage);
    }
    // Generated and IsOk are tested apart: the report depends on the first, the counts on the
    // second. The generator window is already destroyed here, so everything below reads lastRun_.
    if (lastRun_.Generated)
        OfferNegativeAmountReport(conn_, context_, lastRun_.Generation.NegativeItemsLogged);
    if (lastRun_.IsOk()) {
        ShowCounts({{lblIR8A, lastRun_.LabelIR8A}, {lblIR8S, lastRun_.LabelCountIR8S}, {lblAP8A, lastRun_.LabelAP8A},
                    {lblIR8AB, lastRun_.LabelIR8AB}, {lblIR8ASUP, lastRun_.LabelIR8ASUP}});
        ShowAmendmentCount(lastRun_.Generation.AmendmentCount);
    }
}

IncomeTaxRunResult TFormIRMenu::RunForApiBatch(const QString& kind)
{
    TFormGenIRASTxt generator(conn_, context_, nullptr, ApiMessages);
    generator.PaperName = PaperName;
    generator.show();
    IncomeTaxRunOptions options = RunOptions(kind);
    options.ApiBatchNo = ApiBatchNo;
    // The revision is the caller's, and GetSelectedRevision and GetSelectedBatchInd are not called
    // on this path.
    options.Revision = ApiRevision;
    IncomeTaxRunResult result = generator.GenerateIncomeTaxFiles(options);
    // An empty name leaves the field alone: if batch 1 returned a name and batch 2 none, the name
    // from batch 1 still stands.
    if (!result.App8bName.isEmpty())
        EditIR8AB->setText(result.App8bName);
    return result;
}

void RunIncomeTaxFormat(db::Connection& connection, shell::WorkingContext& context)
{
    TFormIRMenu form(connection, context);
    form.ExecUntilClosed();
}
