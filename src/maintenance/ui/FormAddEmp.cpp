/*
 * Shows benefit records in a list window and passes what the user does there on to the record
 * editor, the deletion or the workbook import. The handlers take the keys they need from the
 * list's rows, and those for new, edit and import finish by reading the list again. The document
 * type fixed at construction selects the rows and goes into the editor requests and the deletion;
 * the import does not receive it. RunBenefitsList() publishes the window through the global
 * pointer for as long as it is shown.
 */
#include "maintenance/ui/FormAddEmp.h"

#include "maintenance/BenefitImport.h"
#include "maintenance/BenefitList.h"
#include "maintenance/BenefitRecords.h"
#include "maintenance/ui/FormEmpRec.h"
#include "maintenance/ui/FormLogMessage.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

TFormAddEmp* FormAddEmp = nullptr;

using dataui::GridColumn;

namespace {

// Each entry is the field name followed by its heading, as "SUB_DATE" under "SUBMISSION DATE". The
// edit and delete handlers read the list by field names such as "Revision", so a renamed field has
// to change there too.
const QList<GridColumn>& benefitColumns()
{
    const auto date = GridColumn::Editor::Date;
    static const QList<GridColumn> columns{{QStringLiteral("EMP_NO"), QStringLiteral("EMP_NO")},
                                           {QStringLiteral("EMP_NAME"), QStringLiteral("EMP_NAME")},
                                           {QStringLiteral("COMPANY_CODE"), QStringLiteral("COMPANY_CODE")},
                                           {QStringLiteral("DEPARTMENT_CODE"), QStringLiteral("DEPARTMENT_CODE")},
                                           {QStringLiteral("LAST_PAYMENT_DATE"), QStringLiteral("LAST_PAYMENT_DATE"), date},
                                           {QStringLiteral("HIRED_DATE"), QStringLiteral("HIRED_DATE"), date},
                                           {QStringLiteral("TERMINATION_DATE"), QStringLiteral("TERMINATION_DATE"), date},
                                           {QStringLiteral("Revision"), QStringLiteral("REVISION")},
                                           {QStringLiteral("SUB_DATE"), QStringLiteral("SUBMISSION DATE"), date}};
    return columns;
}

// Only an exact "O" counts as original; any other text gives the window its amendment form.
bool original(const QString& document)
{
    return document == QLatin1String("O");
}

} // namespace

TFormAddEmp::TFormAddEmp(db::Connection& connection, const shell::WorkingContext& context, const QString& document, QWidget* parent)
    : ImportListWindow(connection, context,
                       {original(document) ? QStringLiteral("Benefits In Kind (Original Record)")
                                           : QStringLiteral("Benefits In Kind (Amendment Record)"),
                        QSize(980, 500), benefitColumns(), QStringLiteral("Import_Detail_Template"), ListPosition::Kept},
                       parent),
      DocumentType(document)
{
    BitBtnImport = new QPushButton(QStringLiteral("&Import"), this);
    LayOutButtons({}, {BitBtnImport});
    connect(BitBtnImport, &QPushButton::clicked, this, &TFormAddEmp::BitBtnImportClick);
    // The marker in place of an employee number selects the new-record path, where the editor
    // itself reports which employee was chosen. An edit hands back the number it was given.
    ShowEditor = [this](const BenefitEditorRequest& request) {
        if (request.RequestedEmpNo == maintenance::NewBenefitMarker)
            return ShowEmpRecForNew(conn_, context_, request.DocumentType, this);
        ShowEmpRecForEdit(conn_, context_,
                          {request.RequestedEmpNo, request.RequestedEmpName, request.RecordCompanyCode, request.DocumentType,
                           request.RecordRevision},
                          this);
        return request.RequestedEmpNo;
    };
    // ImportBenefitInKind() is not told a document type, so the import and its template controls
    // are offered for originals alone.
    if (!original(document)) {
        BitBtnImport->hide();
        BitBtnDownload->hide();
        cboFileType->hide();
    }
    // Opened here and not by the base constructor, during which a virtual call would not reach
    // this class's OpenListQuery() and DocumentType would not yet be set.
    OpenList();
}

TFormAddEmp::~TFormAddEmp()
{
    // Cleared only when it points to this window, so destroying one instance leaves the pointer to
    // another intact.
    if (FormAddEmp == this)
        FormAddEmp = nullptr;
}

bool TFormAddEmp::OpenListQuery(db::Query& query)
{
    return maintenance::OpenBenefitList(query, context_, DocumentType);
}

void TFormAddEmp::BitBtnNewClick()
{
    if (!ShowEditor)
        return;
    BenefitEditorRequest request;
    request.RequestedEmpNo = maintenance::NewBenefitMarker;
    request.DocumentType = DocumentType;
    // Without a selected company the request carries the text "NONE", not an empty code.
    request.RecordCompanyCode = context_.SelectedCompany.isEmpty() ? QStringLiteral("NONE") : context_.SelectedCompany;
    const QString chosen = ShowEditor(request);
    // The list is read before the move because a record just created has no row in the old one. An
    // empty answer skips the move.
    OpenList();
    if (!chosen.isEmpty())
        MoveToRow("EMP_NO", chosen);
}

void TFormAddEmp::BitBtnEditClick()
{
    const int row = CurrentRow();
    if (row < 0 || !ShowEditor)
        return;
    BenefitEditorRequest request;
    request.RequestedEmpNo = ListText(row, "EMP_NO");
    request.RequestedEmpName = ListText(row, "EMP_NAME");
    // The company comes from the row, not from the working context, which may have none selected.
    request.RecordCompanyCode = ListText(row, "COMPANY_CODE");
    request.DocumentType = DocumentType;
    request.RecordRevision = list->value(row, QStringLiteral("Revision")).toInt();
    request.CompanyBoxEnabled = false;
    ShowEditor(request);
    OpenList();
}

void TFormAddEmp::BitBtnDeleteClick()
{
    const std::optional<QList<int>> marked = MarkedRowsToDelete(DeleteQuestion::First);
    if (!marked)
        return;
    // The keys are copied out of the rows before anything is deleted. Revision is part of the key:
    // revisions 1 and 2 of one employee are separate entries, and marking the second passes only
    // that one.
    QList<maintenance::BenefitListKey> rows;
    for (int row : *marked)
        rows.append({ListText(row, "EMP_NO"), ListText(row, "COMPANY_CODE"), list->value(row, QStringLiteral("Revision")).toInt()});
    const RunResult deleted = maintenance::DeleteBenefitRecords(conn_, context_, DocumentType, rows);
    ReportDeletion(deleted);
}

void TFormAddEmp::BitBtnImportClick()
{
    // Tested before the file is chosen, so the user does not pick a workbook for an import that
    // cannot start.
    if (context_.MultiCompany && context_.SelectedCompany.isEmpty()) {
        ui::showError(QStringLiteral("Please select Company Code to import Benefit in Kind"));
        return;
    }
    TFormLogMessage messages(this);
    messages.Clear();
    messages.setWindowTitle(QStringLiteral("Error Listing Dialog"));
    const QString fileName = ChooseWorkbook();
    if (!fileName.isEmpty()) {
        ShellRunFeedback feedback;
        const maintenance::BenefitImportResult result = maintenance::ImportBenefitInKind(conn_, context_, fileName, feedback);
        for (const QString& line : result.Lines)
            messages.AddLine(line);
        // Reported lines take precedence over the outcome: if 3 lines were reported in an
        // otherwise successful run, the log opens and the summary is not shown. A result that is
        // neither an error nor Ok, and has no lines, shows nothing.
        if (messages.HasLines())
            ui::execDialog(messages);
        else if (result.IsError())
            ui::showError(result.Message);
        else if (result.IsOk())
            ui::showMessage(result.Summary.Text());
    }
    // Painting is held back while the list is read again, which happens even when no file was
    // chosen.
    wwDBGrid1->setUpdatesEnabled(false);
    OpenList();
    wwDBGrid1->setUpdatesEnabled(true);
}

void RunBenefitsList(db::Connection& connection, const shell::WorkingContext& context, const QString& document)
{
    TFormAddEmp form(connection, context, document);
    // Set before the modal loop starts, so code running inside it can reach the list, and reset
    // before the local window is destroyed.
    FormAddEmp = &form;
    ui::execDialog(form);
    FormAddEmp = nullptr;
}
