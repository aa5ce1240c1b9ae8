/*
 * Lists the employees of one submitted document and cancels them one at a time. Details keeps the
 * loaded rows and the grid is filled from it in the same order, so a grid row number is also an
 * index into Details; the search and the cancellation both rest on that. OpenDocument has to come
 * first, because it sets the record id used for loading and searching and the submission id used
 * for cancelling. After a cancellation the rows are loaded again rather than changed in place.
 */
#include "submission/ui/FormAPIDTL.h"

#include "platform/db/Query.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/LookupDialog.h"
#include "shell/WorkingContext.h"
#include "submission/ApiCancellation.h"
#include "submission/ui/ApiRecordTable.h"
#include "submission/ui/FormConfirm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormAPIDTL* FormAPIDTL = nullptr;

namespace {

std::vector<shell::LookupColumn> DetailColumns()
{
    // The order here is the grid's order from left to right. The titles stay empty at first and
    // are filled from the field names in one pass at the end.
    std::vector<shell::LookupColumn> columns = {{"EMPCODE", 12, {}}, {"ACTIVE", 1, {}}, {"Type", 1, {}}};
    for (const char* f : {"BONUS", "GROSSWAGE", "ENTERAMT", "TRANSAMT", "OTHERAMT", "FUNDAMT", "NSPAMT", "GRATUITYAMT",
                          "RETIREAMT", "PENSIONAMT", "COMMISSIONAMT", "TOTAL", "VALUEINKIND"})
        columns.push_back({QString::fromLatin1(f), 10, {}});
    columns.push_back({QStringLiteral("PAIDCPF"), 1, {}});
    for (const char* f : {"DIRECTORFEE", "VARIANCE", "CPFEE", "PAYMENT_IN_LIEU", "PROFIT"})
        columns.push_back({QString::fromLatin1(f), 10, {}});
    for (auto& c : columns)
        c.title = c.field;
    return columns;
}

} // namespace

TFormAPIDTL::TFormAPIDTL(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    FormAPIDTL = this;
    setWindowTitle(QStringLiteral("Submission Records Dialog"));
    GroupBox1 = new QGroupBox(QStringLiteral("Search  Name"));
    wwDBLookupComboDlg1 = new QLineEdit;
    wwDBLookupComboDlg1->setReadOnly(true);
    SearchButton = new QPushButton(QStringLiteral("..."));
    ClearButton = new QPushButton(QStringLiteral("Clear"));
    DBGrid1 = NewRecordTable();
    BitBtn2 = new QPushButton(QStringLiteral("Cancel Record"));
    BitBtnClose = new QPushButton(QStringLiteral("Close"));

    auto* search = new QHBoxLayout(GroupBox1);
    search->addWidget(wwDBLookupComboDlg1, 1);
    search->addWidget(SearchButton);
    search->addWidget(ClearButton);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bottom);

    connect(SearchButton, &QPushButton::clicked, this, [this] { wwDBLookupComboDlg1CustomDlg(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearSearch(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFormAPIDTL::~TFormAPIDTL()
{
    // Only the window the global still points to may clear it, so a newer window keeps its entry.
    if (FormAPIDTL == this)
        FormAPIDTL = nullptr;
}

bool TFormAPIDTL::OpenDocument(qint64 recordId, const QString& submissionId)
{
    // Both ids are stored before the load, so after a failed one RefreshDetails can be called
    // again for the same document.
    DetailRecordId = recordId;
    DetailSubmissionId = submissionId;
    return RefreshDetails();
}

bool TFormAPIDTL::RefreshDetails()
{
    // Read before the refill, which clears the grid and with it the current row.
    const int row = CurrentRow();
    QString error;
    if (!LoadDocumentDetails(conn_, DetailRecordId, Details, &error)) {
        ui::showError(error);
        return false;
    }
    FillRecordTable(*DBGrid1, Details, DetailColumns());
    // Goes back to the old row number, kept within the new list: row 7 of a list that now has 5
    // rows becomes 4, and the -1 of a first load becomes 0. The list must not be empty here, as
    // clamp would get an upper bound of -1 below its lower bound of 0.
    if (!Details.empty())
        DBGrid1->selectRow(std::clamp(row, 0, static_cast<int>(Details.size()) - 1));
    return true;
}

void TFormAPIDTL::wwDBLookupComboDlg1CustomDlg()
{
    db::Query names(conn_);
    PrepareDocumentEmployees(names, DetailRecordId);
    if (!names.open()) {
        ui::showError(names.lastError());
        return;
    }
    shell::LookupDialog dialog(QStringLiteral("Search  Name"), this);
    dialog.load(names, {{QStringLiteral("EMP_NAME"), 80, QStringLiteral("EMP_NAME")},
                        {QStringLiteral("EMP_NO"), 12, QStringLiteral("EMP_NO")}});
    if (!SearchEmpNo.isEmpty())
        dialog.selectWhere(QStringLiteral("EMP_NO"), SearchEmpNo);
    // A dialog accepted with no rows has no choice to read, so it counts as a cancel and the
    // earlier search stays.
    if (ui::execDialog(dialog) != QDialog::Accepted || dialog.rowCount() == 0)
        return;
    SearchEmpNo = dialog.text(QStringLiteral("EMP_NO"));
    wwDBLookupComboDlg1->setText(dialog.text(QStringLiteral("EMP_NAME")));
    // No signal of the edit is connected, so the grid has to be moved by this call. It comes after
    // SearchEmpNo is set, since that is the number it looks for.
    wwDBLookupComboDlg1Change();
}

void TFormAPIDTL::ClearSearch()
{
    SearchEmpNo.clear();
    wwDBLookupComboDlg1->clear();
}

void TFormAPIDTL::wwDBLookupComboDlg1Change()
{
    if (SearchEmpNo.isEmpty())
        return;
    // The first matching row wins. Both sides are trimmed, so padding does not prevent a match,
    // but upper and lower case must agree. Without a match the grid stays where it is.
    for (int r = 0; r < static_cast<int>(Details.size()); ++r)
        if (RecordValue(Details[r], QStringLiteral("EMPCODE")).toString().trimmed() == SearchEmpNo.trimmed()) {
            DBGrid1->selectRow(r);
            return;
        }
}

int TFormAPIDTL::CurrentRow() const { return DBGrid1->currentRow(); }

QVariantMap TFormAPIDTL::CurrentDetail() const
{
    // The grid gives -1 when it has no current row. The empty map returned then means "no record",
    // which BitBtn2Click tests for.
    const int row = CurrentRow();
    return row >= 0 && row < static_cast<int>(Details.size()) ? Details[row] : QVariantMap();
}

void TFormAPIDTL::BitBtn2Click()
{
    const QVariantMap detail = CurrentDetail();
    // A row already marked "N" is not cancelled a second time. A row without an ACTIVE value reads
    // as an empty text, so it does go on to the confirmation.
    if (detail.isEmpty() || RecordValue(detail, QStringLiteral("ACTIVE")).toString() == QLatin1String("N"))
        return;
    const QString empCode = RecordValue(detail, QStringLiteral("EMPCODE")).toString().trimmed();
    TFormConfirm confirm(this);
    confirm.CheckBox1->setText(CancelConfirmText(empCode));
    confirm.BitBtn1->setText(QStringLiteral("Proceed"));
    if (ui::execDialog(confirm) != QDialog::Accepted)
        return;
    const RunResult cancelled = CancelSubmissionEmployee(conn_, context_, DetailSubmissionId, empCode);
    if (!cancelled.IsOk()) {
        ui::showError(cancelled.Message);
        return;
    }
    // Loaded again before the message, so the grid behind it has already been refreshed. The
    // message does not depend on the reload, because the cancellation itself has succeeded by this
    // point.
    RefreshDetails();
    ui::showMessage(CancellationDoneMessage);
}
