#include "submission/ui/FormIRMenu.h"

#include "platform/db/Query.h"
#include "platform/ui/Ui.h"
#include "shell/Connections.h"
#include "shell/EmployeeList.h"
#include "shell/FormMsg.h"
#include "shell/WorkingContext.h"
#include "submission/ui/FormCodeSetup.h"
#include "submission/ui/FormCodeSetupNAT.h"
#include "submission/ui/FormGenIRASTxt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

TFormIRMenu* FormIRMenu = nullptr;

namespace {

QCheckBox* TextOnTheLeft(const QString& text, bool ticked)
{
    auto* box = new QCheckBox(text);
    box->setLayoutDirection(Qt::RightToLeft);
    box->setChecked(ticked);
    return box;
}

} // namespace

TFormIRMenu::TFormIRMenu(db::Connection& connection, shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    FormIRMenu = this;
    setWindowTitle(QStringLiteral("IRAS Generator - Income Tax Format"));
    setFixedSize(671, 453);

    Edit1 = new QLineEdit;
    Button3 = new QPushButton(QStringLiteral("..."));
    Button3->setToolTip(QStringLiteral("Change Path"));
    edt8S = new QLineEdit;
    edt8a = new QLineEdit;
    edtSUPP = new QLineEdit;
    EditIR8AB = new QLineEdit;
    LabelIR8AB = new QLabel(QStringLiteral("IR8AB "));
    chkIR21 = TextOnTheLeft(QStringLiteral("Staffs Excluded From IR8A Submission Run ?"), true);
    CheckBoxIr8a = TextOnTheLeft(QStringLiteral("Generate  IR8A Supplement File ?"), false);
    chkZero = new QCheckBox(QStringLiteral("Global update IRAS submission to zero values?"));
    chkZero->hide();
    wwDBComboBoxBATCHDisplay = new QComboBox;
    wwDBComboBoxBATCH = NewBatchLetterList();
    wwDBComboBoxCPF = NewFundList();
    lblIR8ASUP = new QLabel(QStringLiteral("Total IR8A Supplementary Employee Count : 0 "));
    lblIR8A = new QLabel(QStringLiteral("Total IR8A Employee Count : 0 "));
    lblIR8S = new QLabel(QStringLiteral("Total IR8S Employee Count : 0 "));
    lblAP8A = new QLabel(QStringLiteral("Total  AP8A  Employee Count :0 "));
    lblIR8AB = new QLabel(QStringLiteral("Total   IR8AB Employee Count :  0"));
    lblAmendment = new QLabel(QStringLiteral("Amendment : 0"));
    BitBtnClose = new QPushButton(QStringLiteral("Close"));
    BitBtn2 = new QPushButton(QStringLiteral("&Generate"));

    auto* group = new QGroupBox(QStringLiteral("File Detail"));
    auto* form = new QFormLayout(group);
    auto* ir8aRow = new QHBoxLayout;
    ir8aRow->addWidget(Edit1, 1);
    ir8aRow->addWidget(Button3);
    form->addRow(QStringLiteral("IR8A"), ir8aRow);
    form->addRow(QStringLiteral("IR8S"), edt8S);
    form->addRow(QStringLiteral("Appendix 8A"), edt8a);
    form->addRow(QStringLiteral("IR8A Supplement"), edtSUPP);
    form->addRow(LabelIR8AB, EditIR8AB);
    form->addRow(chkIR21);
    form->addRow(CheckBoxIr8a);
    form->addRow(chkZero);
    form->addRow(QStringLiteral("Batch Indicator"), wwDBComboBoxBATCHDisplay);
    form->addRow(wwDBComboBoxBATCH);
    form->addRow(QStringLiteral("Name of CPF Fund"), wwDBComboBoxCPF);
    for (QLabel* label : {lblIR8ASUP, lblIR8A, lblIR8S, lblAP8A, lblIR8AB, lblAmendment})
        form->addRow(label);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtnClose);
    bottom->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(bottom);

    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    FormCreate();
}

TFormIRMenu::~TFormIRMenu()
{
    if (FormIRMenu == this)
        FormIRMenu = nullptr;
}

void TFormIRMenu::FormCreate()
{
    ApiMode = false;
    EditIR8AB->show();
    LabelIR8AB->show();

    LoadSupplementChoice(*CheckBoxIr8a, conn_, context_);
    const QString folder = IncomeTaxOutputFolder();
    MakeOutputFolder(folder);
    SetOutputNames(IncomeTaxFileNames(folder, context_.ActiveCompanyCode));
    // A dialog driven without being shown still has a batch chosen.
    LoadBatchList();
}

void LoadSupplementChoice(QCheckBox& box, db::Connection& connection, const shell::WorkingContext& context)
{
    db::Query para(connection);
    para.setSql(QStringLiteral("SELECT PAID_1997_1998 FROM IR8APARA WHERE YEAR = :YEAR AND CO_REG = :CO_REG "
                               "ORDER BY YEAR, CO_REG, COMPANY_CODE LIMIT 1"));
    para.bind(QStringLiteral("YEAR"), context.IncomeYear);
    para.bind(QStringLiteral("CO_REG"), context.CoReg);
    if (!para.open()) {
        ui::showError(para.lastError());
    } else if (!para.eof()) {
        const bool paid = para.asString(QStringLiteral("PAID_1997_1998")) == QLatin1String("T");
        box.setEnabled(paid);
        box.setChecked(paid);
    }
}

void MakeOutputFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        ui::showError(QStringLiteral("The output folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder)));
}

void TFormIRMenu::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormIRMenu::FormShow()
{
    LoadBatchList();
}

void FillBatchList(QComboBox& combo, db::Connection& connection, const shell::WorkingContext& context)
{
    QList<BatchItem> items;
    QString error;
    if (!LoadBatchItems(connection, context, items, &error))
        ui::showError(error);
    combo.clear();
    for (const BatchItem& item : items)
        combo.addItem(item.Display, item.Value);
    combo.setCurrentIndex(0);
}

QComboBox* NewBatchLetterList()
{
    auto* letters = new QComboBox;
    letters->addItem(QStringLiteral("Original"), QStringLiteral("O"));
    letters->addItem(QStringLiteral("Amendment"), QStringLiteral("A"));
    letters->hide();
    return letters;
}

QComboBox* NewFundList()
{
    auto* funds = new QComboBox;
    funds->addItem(QStringLiteral("CPF "), 0);
    funds->addItem(QStringLiteral("Designated Pension/Provident Fund"), 1);
    return funds;
}

QString SelectBatchLetter(const QComboBox& display, QComboBox& letters)
{
    const QString letter = BatchIndOfBatch(display.currentData().toString());
    letters.setCurrentIndex(letter == QLatin1String("O") ? 0 : 1);
    return letter;
}

void ExecGeneratorDialog(QDialog& dialog, const std::function<bool()>& takeReopen)
{
    do {
        dialog.hide();
        ui::execDialog(dialog);
    } while (takeReopen());
}

void TFormIRMenu::LoadBatchList()
{
    FillBatchList(*wwDBComboBoxBATCHDisplay, conn_, context_);
}

int TFormIRMenu::GetSelectedRevision() const
{
    return RevisionOfBatch(wwDBComboBoxBATCHDisplay->currentData().toString());
}

QString TFormIRMenu::GetSelectedBatchInd()
{
    return SelectBatchLetter(*wwDBComboBoxBATCHDisplay, *wwDBComboBoxBATCH);
}

void TFormIRMenu::Button3Click()
{
    (void)RunPathSelection(context_, this, QStringLiteral("INCOMETAX"));
}

void TFormIRMenu::SetOutputNames(const OutputNames& names)
{
    Edit1->setText(names.Ir8a);
    edt8S->setText(names.Ir8s);
    edt8a->setText(names.App8a);
    edtSUPP->setText(names.Supplement);
    EditIR8AB->setText(names.App8b);
}

IncomeTaxRunOptions TFormIRMenu::RunOptions(const QString& kind) const
{
    IncomeTaxRunOptions options;
    options.Ir8aFile = Edit1->text();
    options.Ir8sFile = edt8S->text();
    options.App8aFile = edt8a->text();
    options.App8bFile = EditIR8AB->text();
    options.SupplementFile = edtSUPP->text();
    options.Kind = kind;
    options.Batch = wwDBComboBoxBATCH->currentData().toString();
    options.Revision = GetSelectedRevision();
    options.ExcludeIR21 = chkIR21->isChecked();
    options.GlobalZero = chkZero->isChecked();
    options.DesignatedFund = wwDBComboBoxCPF->currentIndex() == 1;
    options.WriteSupplement = CheckBoxIr8a->isChecked();
    options.ApiMode = ApiMode;
    options.ApiBatchNo = ApiBatchNo;
    options.RunDate = RunDate;
    return options;
}

bool TFormIRMenu::TakeReopen()
{
    return std::exchange(reopen_, false);
}

bool CheckNationalityMapping(db::Connection& connection)
{
    TFormCodeSetup mapping(connection);
    QStringList codes;
    QString error;
    if (!mapping.OpenUnmapped(codes, &error)) {
        ui::showError(error);
        return false;
    }
    if (!codes.isEmpty()) {
        ui::showMessage(NationalityNotDefinedMessage);
        ui::execDialog(mapping);
    }
    if (!mapping.OpenUnmapped(codes, &error)) {
        ui::showError(error);
        return false;
    }
    if (!codes.isEmpty()) {
        ui::showMessage(NationalityStopMessage);
        return false;
    }
    return true;
}

bool RunFixupGrid(db::Connection& connection, const FixupGrid& grid, const EmployeeInList& employees,
                  const shell::WorkingContext& context)
{
    TFormCodeSetupNAT form(connection);
    form.Configure(grid);
    QString error;
    if (!form.OpenQuery(grid, employees, context, &error)) {
        ui::showError(error);
        return false;
    }
    if (form.RowCount() == 0)
        return true;
    ui::execDialog(form);
    // The rows are counted as they were opened: a grid that was shown stops this Generate.
    ui::showMessage(grid.Message);
    return false;
}

bool CheckEmployeeData(db::Connection& connection, const shell::WorkingContext& context, bool excludeIr21,
                       EmployeeInList& employees, const QString& finMessage, const QString& genderMessage)
{
    employees = {};
    ShowProgress(5, ValidatingEmployeesText);
    (void)StepProgress();
    db::Query support(connection);
    const bool listed = shell::BuildEmployeeInList(support, excludeIr21, employees.Condition, employees.Binds, context);
    CloseProgress();
    if (!listed || !CheckNationalityMapping(connection))
        return false;
    if (employees.IsEmpty())
        return true;
    QList<FixupGrid> grids = IncomeTaxFixupGrids();
    if (!finMessage.isEmpty())
        grids[1].Message = finMessage;
    if (!genderMessage.isEmpty())
        grids[2].Message = genderMessage;
    for (const FixupGrid& grid : grids)
        if (!RunFixupGrid(connection, grid, employees, context))
            return false;
    return true;
}

bool CheckAndMarkEmployees(db::Connection& connection, const shell::WorkingContext& context, bool excludeIr21,
                           EmployeeInList& employees, const QString& finMessage, const QString& genderMessage)
{
    if (!CheckEmployeeData(connection, context, excludeIr21, employees, finMessage, genderMessage))
        return false;
    QString error;
    const int marked = MarkForeignAddresses(connection, context, employees, &error);
    if (marked < 0) {
        ui::showError(error);
        return false;
    }
    if (marked > 0)
        ui::showMessage(ForeignAddressMessage(marked));
    return true;
}

void TFormIRMenu::BitBtn2Click()
{
    if (CheckAndMarkEmployees(conn_, context_, chkIR21->isChecked(), EmployeeInList))
        RunGenerator();
}

void TFormIRMenu::RunGenerator()
{
    BitBtn2->setEnabled(false);
    const bool wasVisible = isVisible();
    {
        TFormGenIRASTxt generator(conn_, context_);
        generator.PaperName = PaperName;
        hide();
        generator.show();
        IncomeTaxRunOptions options = RunOptions(QStringLiteral("C"));
        options.Revision = GetSelectedRevision();
        options.Batch = GetSelectedBatchInd();
        lastRun_ = generator.GenerateIncomeTaxFiles(options);
        if (!lastRun_.IsOk() || lastRun_.ErrorsLogged) {
            for (const QString& name : IncomeTaxRunFileNames(options))
                if (!name.trimmed().isEmpty())
                    QFile::remove(name);
        }
        if (lastRun_.ErrorsLogged)
            ui::showMessage(ValidationErrorsMessage);
    }
    if (lastRun_.IsOk()) {
        for (const auto& [label, text] : {std::pair{lblIR8A, lastRun_.LabelIR8A}, std::pair{lblIR8S, lastRun_.LabelCountIR8S},
                                          std::pair{lblAP8A, lastRun_.LabelAP8A}, std::pair{lblIR8AB, lastRun_.LabelIR8AB},
                                          std::pair{lblIR8ASUP, lastRun_.LabelIR8ASUP}})
            if (!text.isEmpty())
                label->setText(text);
        lblAmendment->setText(QStringLiteral("Amendment : ") + QString::number(lastRun_.Generation.AmendmentCount));
    }
    show();
    reopen_ = wasVisible;
    BitBtn2->setEnabled(true);
}

IncomeTaxRunResult TFormIRMenu::RunForApiBatch(const QString& kind)
{
    TFormGenIRASTxt generator(conn_, context_);
    generator.PaperName = PaperName;
    generator.show();
    IncomeTaxRunOptions options = RunOptions(kind);
    options.ApiBatchNo = ApiBatchNo;
    options.Revision = ApiRevision;
    IncomeTaxRunResult result = generator.GenerateIncomeTaxFiles(options);
    if (!result.App8bName.isEmpty())
        EditIR8AB->setText(result.App8bName);
    return result;
}

void RunIncomeTaxFormat(db::Connection& connection, shell::WorkingContext& context)
{
    TFormIRMenu form(connection, context);
    ExecGeneratorDialog(form, [&form] { return form.TakeReopen(); });
}
