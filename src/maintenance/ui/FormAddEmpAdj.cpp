#include "maintenance/ui/FormAddEmpAdj.h"

#include "maintenance/AdjustmentImport.h"
#include "maintenance/AdjustmentEditor.h"
#include "maintenance/AdjustmentList.h"
#include "maintenance/TemplateDownload.h"
#include "maintenance/ui/FormDownload.h"
#include "maintenance/ui/ImportScreen.h"
#include "maintenance/ui/PrintLog.h"
#include "maintenance/ui/UntEmpAdj.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/Query.h"
#include "platform/ui/Ui.h"
#include "shell/ShellRunFeedback.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

TFormAddEmpAdj* FormAddEmpAdj = nullptr;

using dataui::GridColumn;

TFormAddEmpAdj::TFormAddEmpAdj(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    setWindowTitle(QStringLiteral("Adjustment Employee Record"));
    resize(980, 500);
    const auto date = GridColumn::Editor::Date;
    list = new dataui::QueryGridModel({{QStringLiteral("BATCH_IND"), QStringLiteral("Source Document")},
                                       {QStringLiteral("EMP_NO"), QStringLiteral("EmployeeNo")},
                                       {QStringLiteral("EMP_NAME"), QStringLiteral("Name")},
                                       {QStringLiteral("COMPANY_CODE"), QStringLiteral("Company")},
                                       {QStringLiteral("DEPARTMENT_CODE"), QStringLiteral("Department")},
                                       {QStringLiteral("HIRED_DATE"), QStringLiteral("Hired Date"), date},
                                       {QStringLiteral("TERMINATION_DATE"), QStringLiteral("Termination Date"), date},
                                       {QStringLiteral("LAST_PAYMENT_DATE"), QStringLiteral("Last Payment Date"), date},
                                       {QStringLiteral("Revision"), QStringLiteral("Revision")},
                                       {QStringLiteral("SUB_DATE"), QStringLiteral("Submission Date"), date}},
                                      this);
    wwDBGrid1 = CreateMarkedListView(list, this);
    QHBoxLayout* searchRow = CreateSearchRow(list, wwDBGrid1, &cboSearch, &EditSearch, this);

    BitBtnNew = new QPushButton(QStringLiteral("&New"), this);
    BitBtnEdit = new QPushButton(QStringLiteral("&Edit"), this);
    BitBtnDelete = new QPushButton(QStringLiteral("&Delete"), this);
    BitBtnDownload = new QPushButton(QStringLiteral("D&ownload Template"), this);
    cboFileType = new QComboBox(this);
    cboFileType->addItems(maintenance::TemplateFileTypes());
    BitBtnImportAmendment = new QPushButton(QStringLiteral("&Import Amendment"), this);
    BitBtnImportOriginal = new QPushButton(QStringLiteral("&Import Orginal"), this);
    BitBtnClose = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtnNew, BitBtnEdit, BitBtnDelete, BitBtnDownload, cboFileType,
                                                      BitBtnImportAmendment, BitBtnImportOriginal})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(wwDBGrid1, 1);
    layout->addLayout(buttons);

    connect(BitBtnNew, &QPushButton::clicked, this, &TFormAddEmpAdj::BitBtnNewClick);
    connect(BitBtnEdit, &QPushButton::clicked, this, &TFormAddEmpAdj::BitBtnEditClick);
    connect(BitBtnDelete, &QPushButton::clicked, this, &TFormAddEmpAdj::BitBtnDeleteClick);
    connect(BitBtnDownload, &QPushButton::clicked, this, &TFormAddEmpAdj::BitBtnDownloadClick);
    connect(BitBtnImportAmendment, &QPushButton::clicked, this, &TFormAddEmpAdj::BitBtnImportAmendmentClick);
    connect(BitBtnImportOriginal, &QPushButton::clicked, this, &TFormAddEmpAdj::BitBtnImportOriginalClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::close);
    OpenList();
}

TFormAddEmpAdj::~TFormAddEmpAdj()
{
    if (FormAddEmpAdj == this)
        FormAddEmpAdj = nullptr;
}

void TFormAddEmpAdj::OpenList()
{
    db::Query q(conn_);
    if (!maintenance::OpenAdjustmentList(q, context_)) {
        ui::showError(q.lastError());
        return;
    }
    const int row = wwDBGrid1->currentIndex().row();
    list->setRows(q);
    if (list->rowCount() > 0)
        wwDBGrid1->setCurrentIndex(list->index(std::clamp(row, 0, list->rowCount() - 1), 0));
}

void TFormAddEmpAdj::BitBtnNewClick()
{
    TUntEmpAdj editor(conn_, context_, this);
    editor.RequestedEmpNo = maintenance::NewAdjustmentMarker;
    if (editor.PrepareForm())
        ui::execDialog(editor);
}

void TFormAddEmpAdj::BitBtnEditClick()
{
    const int row = wwDBGrid1->currentIndex().row();
    if (row < 0 || row >= list->rowCount())
        return;
    const auto text = [&](const char* field) { return list->value(row, QLatin1String(field)).toString(); };
    TUntEmpAdj editor(conn_, context_, this);
    if (!editor.PrepareEdit(text("EMP_NO"), text("EMP_NAME"), text("TYPE"), text("BATCH_IND"),
                            list->value(row, QStringLiteral("Revision")).toInt(), text("COMPANY_CODE")))
        return;
    ui::execDialog(editor);
}

void TFormAddEmpAdj::BitBtnDeleteClick()
{
    if (ui::ask(QStringLiteral("Delete Record?"), ui::Buttons::YesNo, ui::Answer::No) == ui::Answer::No || list->rowCount() == 0)
        return;
    const QList<int> marked = list->selectedRows();
    if (marked.isEmpty()) {
        ui::showError(QStringLiteral("Please select at least a record to delete!"));
        return;
    }
    QList<maintenance::AdjustmentKey> rows;
    for (int row : marked)
        rows.append({list->value(row, QStringLiteral("EMP_NO")).toString(), list->value(row, QStringLiteral("BATCH_IND")).toString(),
                     list->value(row, QStringLiteral("Revision")).toInt()});
    const RunResult deleted = maintenance::DeleteAdjustments(conn_, context_, rows);
    if (!deleted.IsOk()) {
        list->clearSelection();
        ui::showError(deleted.Message);
        return;
    }
    OpenList();
    ui::showMessage(QStringLiteral("Records Deleted."));
}

void TFormAddEmpAdj::BitBtnDownloadClick()
{
    DownloadImportTemplate(QStringLiteral("Import_IR8AAdjustment_Template"), cboFileType->currentText(), this);
}

void TFormAddEmpAdj::BitBtnImportAmendmentClick()
{
    importWorkbook(maintenance::AdjustmentBatch::Amendment);
}

void TFormAddEmpAdj::BitBtnImportOriginalClick()
{
    importWorkbook(maintenance::AdjustmentBatch::Original);
}

void TFormAddEmpAdj::importWorkbook(maintenance::AdjustmentBatch batch)
{
    const QString fileName = ChooseImportWorkbook(cboFileType->currentText());
    if (!fileName.isEmpty()) {
        TDataModule_LOGGER log(conn_);
        ShellRunFeedback feedback;
        const maintenance::AdjustmentImportResult result = maintenance::ImportAdjustments(conn_, context_, fileName, batch, log, feedback);
        if (result.IsOk())
            ui::showMessage(result.Message);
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
    FormAddEmpAdj = nullptr;
}
