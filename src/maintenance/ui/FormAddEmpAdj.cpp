/*
 * Shows the adjustment rows in a modal list window and hands each command on to the maintenance
 * functions. ImportListWindow supplies the list, the row helpers and the workbook chooser, while
 * this class adds the columns, the query and the commands. Commands read their keys from the
 * loaded list by row number, so a key has to be taken before the list is opened again.
 * RunAdjustmentList publishes the window through the global FormAddEmpAdj for as long as the
 * dialog runs.
 */
#include "maintenance/ui/FormAddEmpAdj.h"

#include "maintenance/AdjustmentImport.h"
#include "maintenance/AdjustmentEditor.h"
#include "maintenance/AdjustmentList.h"
#include "maintenance/ui/PrintLog.h"
#include "maintenance/ui/UntEmpAdj.h"
#include "platform/db/Query.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QPushButton>
#include <QTableView>

TFormAddEmpAdj* FormAddEmpAdj = nullptr;

using dataui::GridColumn;

namespace {

// Built once on the first call and returned by reference. The list fields read by the commands are
// not limited to these columns: BitBtnEditClick also reads TYPE, which has no column here but has
// to come with the list's rows.
const QList<GridColumn>& adjustmentColumns()
{
    const auto date = GridColumn::Editor::Date;
    static const QList<GridColumn> columns{{QStringLiteral("BATCH_IND"), QStringLiteral("Source Document")},
                                           {QStringLiteral("EMP_NO"), QStringLiteral("EmployeeNo")},
                                           {QStringLiteral("EMP_NAME"), QStringLiteral("Name")},
                                           {QStringLiteral("COMPANY_CODE"), QStringLiteral("Company")},
                                           {QStringLiteral("DEPARTMENT_CODE"), QStringLiteral("Department")},
                                           {QStringLiteral("HIRED_DATE"), QStringLiteral("Hired Date"), date},
                                           {QStringLiteral("TERMINATION_DATE"), QStringLiteral("Termination Date"), date},
                                           {QStringLiteral("LAST_PAYMENT_DATE"), QStringLiteral("Last Payment Date"), date},
                                           {QStringLiteral("Revision"), QStringLiteral("Revision")},
                                           {QStringLiteral("SUB_DATE"), QStringLiteral("Submission Date"), date}};
    return columns;
}

} // namespace

TFormAddEmpAdj::TFormAddEmpAdj(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : ImportListWindow(connection, context,
                       {QStringLiteral("Adjustment Employee Record"), QSize(980, 500), adjustmentColumns(),
                        QStringLiteral("Import_IR8AAdjustment_Template"), ListPosition::Kept},
                       parent)
{
    BitBtnImportAmendment = new QPushButton(QStringLiteral("&Import Amendment"), this);
    BitBtnImportOriginal = new QPushButton(QStringLiteral("&Import Orginal"), this);
    LayOutButtons({}, {BitBtnImportAmendment, BitBtnImportOriginal});
    connect(BitBtnImportAmendment, &QPushButton::clicked, this, &TFormAddEmpAdj::BitBtnImportAmendmentClick);
    connect(BitBtnImportOriginal, &QPushButton::clicked, this, &TFormAddEmpAdj::BitBtnImportOriginalClick);
    // Opened here, not by the base constructor, because OpenListQuery is virtual and this class's
    // override is reachable only once the base part is built.
    OpenList();
}

TFormAddEmpAdj::~TFormAddEmpAdj()
{
    // Clears the global only when it points at this window, so the end of one instance leaves
    // another's pointer alone.
    if (FormAddEmpAdj == this)
        FormAddEmpAdj = nullptr;
}

bool TFormAddEmpAdj::OpenListQuery(db::Query& query)
{
    return maintenance::OpenAdjustmentList(query, context_);
}

void TFormAddEmpAdj::BitBtnNewClick()
{
    TUntEmpAdj editor(conn_, context_, this);
    // The marker stands where an employee number would and has to be in place before PrepareForm
    // runs. When PrepareForm returns false, the editor is not shown.
    editor.RequestedEmpNo = maintenance::NewAdjustmentMarker;
    if (editor.PrepareForm())
        ui::execDialog(editor);
}

void TFormAddEmpAdj::BitBtnEditClick()
{
    const int row = CurrentRow();
    // A negative row means that the list has no current row.
    if (row < 0)
        return;
    TUntEmpAdj editor(conn_, context_, this);
    if (!editor.PrepareEdit(ListText(row, "EMP_NO"), ListText(row, "EMP_NAME"), ListText(row, "TYPE"), ListText(row, "BATCH_IND"),
                            list->value(row, QStringLiteral("Revision")).toInt(), ListText(row, "COMPANY_CODE")))
        return;
    ui::execDialog(editor);
}

void TFormAddEmpAdj::BitBtnDeleteClick()
{
    const std::optional<QList<int>> marked = MarkedRowsToDelete(DeleteQuestion::First);
    // No value ends the command with nothing deleted.
    if (!marked)
        return;
    // A row is identified by employee number, batch indicator and revision together. The keys are
    // copied out first, because row numbers hold only for the list as it is loaded now.
    QList<maintenance::AdjustmentKey> rows;
    for (int row : *marked)
        rows.append({ListText(row, "EMP_NO"), ListText(row, "BATCH_IND"), list->value(row, QStringLiteral("Revision")).toInt()});
    ReportDeletion(maintenance::DeleteAdjustments(conn_, context_, rows));
}

void TFormAddEmpAdj::BitBtnImportAmendmentClick()
{
    importWorkbook(maintenance::AdjustmentBatch::Amendment);
}

void TFormAddEmpAdj::BitBtnImportOriginalClick()
{
    importWorkbook(maintenance::AdjustmentBatch::Original);
}

// Both import buttons end here and differ only in the batch. The list is opened again even when no
// file was chosen.
void TFormAddEmpAdj::importWorkbook(maintenance::AdjustmentBatch batch)
{
    const QString fileName = ChooseWorkbook();
    if (!fileName.isEmpty()) {
        TDataModule_LOGGER log(conn_);
        ShellRunFeedback feedback;
        const maintenance::AdjustmentImportResult result = maintenance::ImportAdjustments(conn_, context_, fileName, batch, log, feedback);
        // A result that is neither OK nor an error shows no message. The log is printed on its own
        // condition, so it can follow a success as well as an error.
        if (result.IsOk())
            ui::showMessage(result.Message + QLatin1Char('\n') + result.Summary.Text());
        else if (result.IsError())
            ui::showError(result.Message);
        if (result.Logged)
            PrintLog(log);
    }
    OpenList();
}

void RunAdjustmentList(db::Connection& connection, const shell::WorkingContext& context)
{
    TFormAddEmpAdj form(connection, context);
    FormAddEmpAdj = &form;
    ui::execDialog(form);
    // Reset before the form goes out of scope, so the global does not point at a window being
    // destroyed.
    FormAddEmpAdj = nullptr;
}
