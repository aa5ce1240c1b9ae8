/*
 * Lists employees with their share-option data and starts the work on it: entry, deletion,
 * recalculation and import from a workbook. Entry and recalculation both go through a TFormShare
 * on the stack, which is prepared here before use. An action that goes ahead ends with OpenList,
 * so the list shows what the database now holds, after a failure too. TFormImportShare only
 * displays the messages an import leaves behind.
 */
#include "maintenance/ui/FormShareList.h"

#include "maintenance/ShareImport.h"
#include "maintenance/ShareOptions.h"
#include "maintenance/ui/FormShare.h"
#include "platform/db/Query.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using dataui::GridColumn;

namespace {

// Built once and shared by reference. The handlers below read EMP_NO and EMP_NAME back from the
// list by name, so those two columns have to stay.
const QList<GridColumn>& shareColumns()
{
    const auto date = GridColumn::Editor::Date;
    static const QList<GridColumn> columns{{QStringLiteral("EMP_NO"), QStringLiteral("EMP_NO")},
                                           {QStringLiteral("EMP_NAME"), QStringLiteral("EMP_NAME")},
                                           {QStringLiteral("PAY_GROUP"), QStringLiteral("PAY_GROUP")},
                                           {QStringLiteral("DEPARTMENT_CODE"), QStringLiteral("DEPARTMENT_CODE")},
                                           {QStringLiteral("LAST_PAYMENT_DATE"), QStringLiteral("LAST_PAYMENT_DATE"), date},
                                           {QStringLiteral("HIRED_DATE"), QStringLiteral("HIRED_DATE"), date},
                                           {QStringLiteral("TERMINATION_DATE"), QStringLiteral("TERMINATION_DATE"), date},
                                           {QStringLiteral("COMPANY_CODE"), QStringLiteral("COMPANY_CODE")}};
    return columns;
}

} // namespace

TFormShareList::TFormShareList(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : ImportListWindow(connection, context,
                       {QStringLiteral("Stock Option Data"), QSize(900, 480), shareColumns(), QStringLiteral("Import_Share_Template"),
                        ListPosition::First},
                       parent)
{
    // Both names point to the same edit box, and the object name is changed with it.
    EditLookup = EditSearch;
    EditLookup->setObjectName(QStringLiteral("Lookup"));
    BitBtnRecalc = new QPushButton(QStringLiteral("&Recalculate"), this);
    BitBtnImport = new QPushButton(QStringLiteral("&Import"), this);
    LayOutButtons({BitBtnRecalc}, {BitBtnImport});
    connect(BitBtnRecalc, &QPushButton::clicked, this, &TFormShareList::BitBtnRecalcClick);
    connect(BitBtnImport, &QPushButton::clicked, this, &TFormShareList::BitBtnImportClick);
    // Comes last, once the columns and buttons exist. A call from the base constructor could not
    // reach this class's OpenListQuery.
    OpenList();
}

TFormShareList::~TFormShareList() = default;

bool TFormShareList::OpenListQuery(db::Query& query)
{
    return maintenance::OpenShareList(query, context_);
}

// The entry fields must be set before PrepareForm, which reads them. Calling it here also keeps
// the form's own show event from preparing it again. When it returns false the user has already
// seen the message, so the dialog is skipped.
void TFormShareList::showEntry(const QString& empNo, const QString& empName)
{
    TFormShare entry(conn_, context_, this);
    entry.EntryEmployeeNo = empNo;
    entry.EntryEmployeeName = empName;
    if (entry.PrepareForm()) {
        if (beforeEntryShown)
            beforeEntryShown(entry);
        ui::execDialog(entry);
    }
    OpenList();
}

void TFormShareList::BitBtnNewClick()
{
    // The marker makes the form start with an open code box instead of a fixed employee.
    showEntry(TFormShare::NewEmployeeMarker, {});
}

void TFormShareList::BitBtnEditClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    showEntry(ListText(row, "EMP_NO"), ListText(row, "EMP_NAME"));
}

void TFormShareList::BitBtnDeleteClick()
{
    const std::optional<QList<int>> marked = MarkedRowsToDelete(DeleteQuestion::AfterMarks);
    // No value means that the deletion does not go ahead, so the list is left as it stands,
    // without a reload.
    if (!marked)
        return;
    // Row positions hold only until the list is reopened, so they are turned into employee numbers
    // first.
    QStringList empNos;
    for (int row : *marked)
        empNos << ListText(row, "EMP_NO");
    const RunResult deleted = maintenance::DeleteYearShares(conn_, context_.IncomeYear, empNos);
    if (!deleted.IsOk())
        ui::showError(deleted.Message);
    OpenList();
}

void TFormShareList::BitBtnRecalcClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    if (ui::ask(QStringLiteral("Recalculate Record?"), ui::Buttons::YesNo, ui::Answer::No) == ui::Answer::No)
        return;
    // This form is never shown; it supplies the employee list. BitBtnReCalClick passes on every
    // employee in that list, not just the current row: with 40 in the list, 40 numbers go to the
    // recalculation.
    TFormShare entry(conn_, context_, this);
    entry.EntryEmployeeNo = ListText(row, "EMP_NO");
    entry.EntryEmployeeName = ListText(row, "EMP_NAME");
    if (entry.PrepareForm()) {
        ShellRunFeedback feedback;
        const RunResult result = entry.BitBtnReCalClick(feedback);
        // A result that is neither a success nor an error ends without a message.
        if (result.IsOk())
            ui::showMessage(QStringLiteral("Process Recalculation Done !"));
        else if (result.IsError())
            ui::showError(result.Message);
    }
    OpenList();
}

void TFormShareList::BitBtnImportClick()
{
    if (ui::ask(QStringLiteral("Import will OVERWRITE all the record(s). Proceed to import ?"), ui::Buttons::YesNo) ==
        ui::Answer::No) {
        OpenList();
        return;
    }
    const QString fileName = ChooseWorkbook();
    // An empty name means that no workbook was chosen, and nothing is replaced.
    if (!fileName.isEmpty()) {
        TFormImportShare dialog(this);
        ShellRunFeedback feedback;
        const maintenance::ShareImportResult result = maintenance::ReplaceYearShares(conn_, context_, fileName, feedback);
        if (result.IsOk())
            ui::showMessage(maintenance::kShareImportCompleted + QLatin1Char('\n') + result.Summary.Text());
        else if (result.IsError())
            ui::showError(result.Message);
        // The lines are gathered whatever the outcome, so a failed import can still show its
        // details after the error message. Without lines the dialog stays closed.
        for (const QString& line : result.Lines)
            dialog.AddLine(line);
        if (!dialog.Lines().isEmpty())
            ui::execDialog(dialog);
    }
    OpenList();
}

TFormImportShare::TFormImportShare(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Import / Download Share option "));
    resize(700, 400);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
}

QStringList TFormImportShare::Lines() const
{
    // An empty memo must give an empty list, because the import decides by it whether to show the
    // dialog; a plain split would return one empty entry.
    const QString text = Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TFormImportShare::AddLine(const QString& line)
{
    Memo1->appendPlainText(line);
}

void RunShareList(db::Connection& connection, const shell::WorkingContext& context)
{
    TFormShareList list(connection, context);
    // Returns only when the window is closed, which keeps the list on the stack alive as long as
    // it is in use.
    ui::execDialog(list);
}
