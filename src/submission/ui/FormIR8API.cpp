/*
 * Lists the submitted documents and opens the employees of the current one in a second dialog.
 * Creation builds the table and fills it from Documents, which stays the source for later lookups:
 * the table supplies only a row number, and the record's keys are read from the vector.
 */
#include "submission/ui/FormIR8API.h"

#include "platform/ui/QtUi.h"
#include "shell/WorkingContext.h"
#include "submission/ApiCancellation.h"
#include "submission/ui/ApiRecordTable.h"
#include "submission/ui/FormAPIDTL.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormIR8API* FormIR8API = nullptr;

TFormIR8API::TFormIR8API(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    FormIR8API = this;
    setWindowTitle(QStringLiteral("IRAS Submission Dialog"));
    wwDBGrid1 = NewRecordTable();
    BitBtn2 = new QPushButton(QStringLiteral("Record Details"));
    BitBtnClose = new QPushButton(QStringLiteral("Close"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wwDBGrid1, 1);
    layout->addLayout(bottom);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after the table exists, since it fills it. Its result is not used here: when loading
    // fails the error is shown and the dialog opens with an unfilled table.
    FormCreate();
}

TFormIR8API::~TFormIR8API()
{
    if (FormIR8API == this)
        FormIR8API = nullptr;
}

bool TFormIR8API::FormCreate()
{
    QString error;
    if (!LoadSubmittedDocuments(conn_, context_, Documents, &error)) {
        ui::showError(error);
        return false;
    }
    // Row n of the table must stay Documents[n], because BitBtn2Click uses the row number as the
    // index. Sorting or filtering only the table would open the wrong document.
    FillRecordTable(*wwDBGrid1, Documents,
                    {{QStringLiteral("SUBMISSIONID"), 9, QStringLiteral("SubmissionId")},
                     {QStringLiteral("IR8ATYPE"), 8, QStringLiteral("document\nType")},
                     {QStringLiteral("REVISION"), 10, QStringLiteral("Revision")},
                     {QStringLiteral("COMPANY_CODE"), 14, QStringLiteral("CompanyCD")},
                     {QStringLiteral("BATCH"), 12, QStringLiteral("Batch")},
                     {QStringLiteral("DOCUMENT_IND"), 14, QStringLiteral("Document\nIndicator")},
                     {QStringLiteral("DOCUMENTID"), 12, QStringLiteral("DocumentId")},
                     {QStringLiteral("SUB_DATE"), 18, QStringLiteral("Submission\nDate")},
                     {QStringLiteral("TOTAL"), 10, QStringLiteral("Headcount")}});
    // Gives "Record Details" a document to open before the user has clicked a row.
    if (!Documents.empty())
        wwDBGrid1->selectRow(0);
    return true;
}

void TFormIR8API::BitBtn2Click()
{
    const int row = wwDBGrid1->currentRow();
    // currentRow() is -1 when no cell is current, as in an empty list; the size is cast so that
    // both sides of the comparison are signed.
    if (row < 0 || row >= static_cast<int>(Documents.size()))
        return;
    const QVariantMap& document = Documents[row];
    TFormAPIDTL details(conn_, context_, this);
    // RECORDID is not a grid column but is carried in the record. If the document cannot be
    // opened, the details dialog is not shown.
    if (!details.OpenDocument(RecordValue(document, QStringLiteral("RECORDID")).toLongLong(),
                              RecordValue(document, QStringLiteral("SUBMISSIONID")).toString().trimmed()))
        return;
    ui::execDialog(details);
}

void RunApiCancellation(db::Connection& connection, const shell::WorkingContext& context)
{
    // The form lives on the stack, so leaving this function destroys it and its destructor clears
    // FormIR8API.
    TFormIR8API form(connection, context);
    ui::execDialog(form);
}
