/*
 * Carries the controls and the control flow of a generator dialog, while derived dialogs supply
 * the texts, the arrangement through LayOut and the writing through RunGenerator. A Generate runs
 * the employee checks first, then disables its button, lets RunGenerator hide the dialog and
 * write, and finally brings the dialog back. Which way it comes back depends on modalShow_ and
 * reopen_, shared between BitBtn2Click and ExecUntilClosed. The free functions at the end are the
 * checks, each returning false to stop the Generate after telling the user why.
 */
#include "submission/ui/GeneratorDialog.h"

#include "platform/db/Query.h"
#include "platform/ui/QtUi.h"
#include "shell/EmployeeList.h"
#include "shell/ui/FormMsg.h"
#include "shell/ui/ShowNotices.h"
#include "shell/WorkingContext.h"
#include "submission/ui/FormCodeSetup.h"
#include "submission/ui/FormCodeSetupNAT.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The supplement box from the year's IR8APARA row: enabled and ticked exactly when PAID_1997_1998
// is "T"; without the row it keeps its state.
void LoadSupplementChoice(QCheckBox& box, db::Connection& connection, const shell::WorkingContext& context)
{
    db::Query para(connection);
    // Several companies can match the year and CO_REG; the order and the limit make the lowest
    // COMPANY_CODE decide.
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
    // mkpath also succeeds when the folder is already there. A failure is only shown, and the
    // dialog's creation goes on.
    if (!QDir().mkpath(folder))
        ui::showError(QStringLiteral("The output folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder)));
}

// The checks above, then the listed employees without a six-character postal code marked with a
// foreign address (their count said). A database error of the mark is shown and ends the click.
bool CheckAndMarkEmployees(db::Connection& connection, const shell::WorkingContext& context, bool excludeIr21,
                           EmployeeInList& employees, const QString& finMessage, const QString& genderMessage)
{
    // Must come first: it fills `employees`, which the marking below works on.
    if (!CheckEmployeeData(connection, context, excludeIr21, employees, finMessage, genderMessage))
        return false;
    QString error;
    const int marked = MarkForeignAddresses(connection, context, employees, &error);
    // A negative count signals a database error. Zero passes silently, and a count such as 3 is
    // told to the user before the run goes on.
    if (marked < 0) {
        ui::showError(error);
        return false;
    }
    if (marked > 0)
        ui::showMessage(ForeignAddressMessage(marked));
    return true;
}

} // namespace

GeneratorDialog::GeneratorDialog(db::Connection& connection, shell::WorkingContext& context, Texts texts,
                                 QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context), texts_(std::move(texts))
{
    setWindowTitle(texts_.Title);

    // The controls are made without a parent. LayOut hands them to the group or the dialog, which
    // then owns them; BitBtn2 gets its place only when the derived dialog passes it in `buttons`.
    Edit1 = new QLineEdit;
    Button3 = new QPushButton(QStringLiteral("..."));
    Button3->setToolTip(QStringLiteral("Change Path"));
    ir8sName_ = new QLineEdit;
    app8aName_ = new QLineEdit;
    supplementName_ = new QLineEdit;
    EditIR8AB = new QLineEdit;
    app8bLabel_ = new QLabel(QStringLiteral("IR8AB "));
    // Hidden in the design; the creation shows them.
    EditIR8AB->hide();
    app8bLabel_->hide();
    chkIR21 = new QCheckBox(texts_.ExcludeIr21);
    chkIR21->setChecked(true);
    CheckBoxIr8a = new QCheckBox(QStringLiteral("Generate  IR8A Supplement File ?"));
    chkZero = new QCheckBox(QStringLiteral("Global update IRAS submission to zero values?"));
    wwDBComboBoxBATCHDisplay = new QComboBox;
    wwDBComboBoxBATCH = new QComboBox;
    // The order counts: ChooseBatchLetter picks these entries by position, 0 for "O" and 1 for
    // "A".
    wwDBComboBoxBATCH->addItem(QStringLiteral("Original"), QStringLiteral("O"));
    wwDBComboBoxBATCH->addItem(QStringLiteral("Amendment"), QStringLiteral("A"));
    wwDBComboBoxBATCH->hide();
    wwDBComboBoxCPF = new QComboBox;
    // OptionsFromControls tests for position 1 to set DesignatedFund, so the two entries must keep
    // this order.
    wwDBComboBoxCPF->addItem(QStringLiteral("CPF "), 0);
    wwDBComboBoxCPF->addItem(QStringLiteral("Designated Pension/Provident Fund"), 1);
    lblAmendment = new QLabel(QStringLiteral("Amendment : 0"));
    BitBtn2 = new QPushButton(QStringLiteral("&Generate"));

    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

QGroupBox* GeneratorDialog::LayOut(std::initializer_list<QWidget*> extraBoxes, std::initializer_list<QLabel*> counts,
                                   std::initializer_list<QPushButton*> buttons)
{
    auto* group = new QGroupBox(QStringLiteral("File Detail"));
    auto* form = new QFormLayout(group);
    auto* ir8aRow = new QHBoxLayout;
    ir8aRow->addWidget(Edit1, 1);
    ir8aRow->addWidget(Button3);
    form->addRow(QStringLiteral("IR8A"), ir8aRow);
    form->addRow(QStringLiteral("IR8S"), ir8sName_);
    form->addRow(QStringLiteral("Appendix 8A"), app8aName_);
    form->addRow(QStringLiteral("IR8A Supplement"), supplementName_);
    form->addRow(app8bLabel_, EditIR8AB);
    form->addRow(chkIR21);
    form->addRow(CheckBoxIr8a);
    for (QWidget* box : extraBoxes)
        form->addRow(box);
    form->addRow(chkZero);
    form->addRow(QStringLiteral("Batch Indicator"), wwDBComboBoxBATCHDisplay);
    // Laid out although hidden, so that the group owns it; the earlier hide() keeps it off the
    // screen when the dialog is shown.
    form->addRow(wwDBComboBoxBATCH);
    form->addRow(QStringLiteral("Name of CPF Fund"), wwDBComboBoxCPF);
    for (QLabel* label : counts)
        form->addRow(label);
    form->addRow(lblAmendment);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    for (QPushButton* button : buttons)
        bottom->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(bottom);
    return group;
}

void GeneratorDialog::FillAtCreation(const QString& folder, const OutputNames& names)
{
    // LayOut has to have run before this: show() on a widget that still has no parent would open
    // it as a window of its own.
    EditIR8AB->show();
    app8bLabel_->show();
    LoadSupplementChoice(*CheckBoxIr8a, conn_, context_);
    MakeOutputFolder(folder);
    SetOutputNames(names);
    LoadBatches();
}

void GeneratorDialog::showEvent(QShowEvent* event)
{
    // Runs for the show after a Generate as well, so the batch list is then reloaded and a batch
    // chosen earlier is not kept.
    QDialog::showEvent(event);
    FormShow();
}

void GeneratorDialog::FormShow()
{
    LoadBatches();
}

void GeneratorDialog::LoadBatches()
{
    FillBatchList(*wwDBComboBoxBATCHDisplay, conn_, context_);
}

int GeneratorDialog::ChosenRevision() const
{
    return RevisionOfBatch(wwDBComboBoxBATCHDisplay->currentData().toString());
}

QString GeneratorDialog::ChooseBatchLetter()
{
    const QString letter = BatchIndOfBatch(wwDBComboBoxBATCHDisplay->currentData().toString());
    // Moves the hidden list along with the visible one. Any letter but "O" selects position 1,
    // from which OptionsFromControls then reads "A".
    wwDBComboBoxBATCH->setCurrentIndex(letter == QLatin1String("O") ? 0 : 1);
    return letter;
}

void GeneratorDialog::Button3Click()
{
    (void)RunPathSelection(context_, this, texts_.PathMode);
}

void GeneratorDialog::SetOutputNames(const OutputNames& names)
{
    Edit1->setText(names.Ir8a);
    ir8sName_->setText(names.Ir8s);
    app8aName_->setText(names.App8a);
    supplementName_->setText(names.Supplement);
    EditIR8AB->setText(names.App8b);
}

IncomeTaxRunOptions GeneratorDialog::OptionsFromControls() const
{
    IncomeTaxRunOptions options;
    options.Ir8aFile = Edit1->text();
    options.Ir8sFile = ir8sName_->text();
    options.App8aFile = app8aName_->text();
    options.App8bFile = EditIR8AB->text();
    options.SupplementFile = supplementName_->text();
    // Comes from the hidden list, while Revision below comes from the visible one.
    // ChooseBatchLetter must therefore run before this method, or the letter and the revision can
    // describe different batches.
    options.Batch = wwDBComboBoxBATCH->currentData().toString();
    options.Revision = ChosenRevision();
    options.ExcludeIR21 = chkIR21->isChecked();
    options.GlobalZero = chkZero->isChecked();
    options.DesignatedFund = wwDBComboBoxCPF->currentIndex() == 1;
    options.WriteSupplement = CheckBoxIr8a->isChecked();
    options.RunDate = RunDate;
    return options;
}

void GeneratorDialog::ShowCounts(std::initializer_list<std::pair<QLabel*, QString>> counts)
{
    for (const auto& [label, text] : counts)
        if (!text.isEmpty())
            label->setText(text);
}

void GeneratorDialog::ShowAmendmentCount(int count)
{
    lblAmendment->setText(QStringLiteral("Amendment : ") + QString::number(count));
}

bool GeneratorDialog::TakeReopen()
{
    // Reads and clears the flag in one step, so one Generate causes one more round and the loop in
    // ExecUntilClosed ends at the next plain close.
    return std::exchange(reopen_, false);
}

void GeneratorDialog::ExecUntilClosed()
{
    do {
        modalShow_ = true;
        // A Generate is clicked inside this modal show, so BitBtn2Click finishes, and has set
        // reopen_, before the call returns and the loop condition is tested.
        ui::execDialog(*this);
        modalShow_ = false;
    } while (TakeReopen());
}

void GeneratorDialog::BitBtn2Click()
{
    // A failed check returns while the dialog is still visible and its button enabled, so the user
    // can correct the data and click again.
    if (!CheckAndMarkEmployees(conn_, context_, chkIR21->isChecked(), EmployeeInList, texts_.FinStopMessage,
                               texts_.GenderStopMessage))
        return;
    // Keeps a second click from starting another run while this one is handling window messages.
    BitBtn2->setEnabled(false);
    // Has to be read before RunGenerator, which hides the dialog: afterwards isVisible() would be
    // false and the modal case could not be told apart.
    const bool inModalShow = modalShow_ && isVisible();
    RunGenerator();
    // Hiding the dialog for the run ended its modal show, whose next round brings it back. Shown here
    // as well, its window would be hidden and shown again at once: a window manager still framing the
    // first show loses the window, leaving the main window blocked by a dialog nobody can see.
    if (inModalShow)
        reopen_ = true;
    else
        show();
    BitBtn2->setEnabled(true);
}

void FillBatchList(QComboBox& combo, db::Connection& connection, const shell::WorkingContext& context)
{
    QList<BatchItem> items;
    QString error;
    // An error is shown, and the combo is still rebuilt from whatever `items` holds, so no entries
    // of an earlier load remain.
    if (!LoadBatchItems(connection, context, items, &error))
        ui::showError(error);
    combo.clear();
    for (const BatchItem& item : items)
        combo.addItem(item.Display, item.Value);
    // Relies on LoadBatchItems listing "Original" first. With no items the combo stays without a
    // current entry.
    combo.setCurrentIndex(0);
}

bool CheckNationalityMapping(db::Connection& connection)
{
    // Constructed even when nothing turns out to be unmapped, because the form also runs the query
    // that finds the codes.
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
    // Asked again because closing the dialog says nothing about what was mapped. With three codes
    // unmapped and two of them mapped in the dialog, one is left here and the Generate stops.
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
    // A grid without rows is not shown, and the caller goes on to the next one.
    if (form.RowCount() == 0)
        return true;
    // Corrections made in the grid are not tested here; the next Generate opens the query again
    // and passes once it finds no rows.
    ui::execDialog(form);
    // The rows are counted as they were opened: a grid that was shown stops this Generate.
    ui::showMessage(grid.Message);
    return false;
}

bool CheckEmployeeData(db::Connection& connection, const shell::WorkingContext& context, bool excludeIr21,
                       EmployeeInList& employees, const QString& finMessage, const QString& genderMessage)
{
    // Clears the list of an earlier click, so that conditions and bound values do not carry over.
    employees = {};
    ShowProgress(5, ValidatingEmployeesText);
    (void)StepProgress();
    db::Query support(connection);
    shell::Notices notices;
    const bool listed =
        shell::BuildEmployeeInList(support, excludeIr21, employees.Condition, employees.Binds, context, notices);
    shell::ShowNotices(notices);
    // The progress window is closed whether or not the list was built, and before the mapping
    // dialog or a grid can open.
    CloseProgress();
    // The nationality check is skipped when the list failed, but it does run for an empty list,
    // ahead of the early return below.
    if (!listed || !CheckNationalityMapping(connection))
        return false;
    if (employees.IsEmpty())
        return true;
    QList<FixupGrid> grids = IncomeTaxFixupGrids();
    // Positions 1 and 2 are taken to be the FIN and the gender grid. Reordering
    // IncomeTaxFixupGrids would put these messages on the wrong grids.
    if (!finMessage.isEmpty())
        grids[1].Message = finMessage;
    if (!genderMessage.isEmpty())
        grids[2].Message = genderMessage;
    // Stops at the first grid that has rows. If the second one does, the third and fourth are not
    // opened until a later Generate gets that far.
    for (const FixupGrid& grid : grids)
        if (!RunFixupGrid(connection, grid, employees, context))
            return false;
    return true;
}
