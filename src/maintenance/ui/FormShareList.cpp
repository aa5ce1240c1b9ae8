#include "maintenance/ui/FormShareList.h"

#include "maintenance/ShareImport.h"
#include "maintenance/ShareOptions.h"
#include "maintenance/TemplateDownload.h"
#include "maintenance/ui/FormDownload.h"
#include "maintenance/ui/FormShare.h"
#include "maintenance/ui/ImportScreen.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/Query.h"
#include "platform/ui/Ui.h"
#include "shell/ShellRunFeedback.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using dataui::GridColumn;

TFormShareList::TFormShareList(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    setWindowTitle(QStringLiteral("Stock Option Data"));
    resize(900, 480);
    const auto date = GridColumn::Editor::Date;
    list = new dataui::QueryGridModel({{QStringLiteral("EMP_NO"), QStringLiteral("EMP_NO")},
                                       {QStringLiteral("EMP_NAME"), QStringLiteral("EMP_NAME")},
                                       {QStringLiteral("PAY_GROUP"), QStringLiteral("PAY_GROUP")},
                                       {QStringLiteral("DEPARTMENT_CODE"), QStringLiteral("DEPARTMENT_CODE")},
                                       {QStringLiteral("LAST_PAYMENT_DATE"), QStringLiteral("LAST_PAYMENT_DATE"), date},
                                       {QStringLiteral("HIRED_DATE"), QStringLiteral("HIRED_DATE"), date},
                                       {QStringLiteral("TERMINATION_DATE"), QStringLiteral("TERMINATION_DATE"), date},
                                       {QStringLiteral("COMPANY_CODE"), QStringLiteral("COMPANY_CODE")}},
                                      this);
    wwDBGrid1 = CreateMarkedListView(list, this);
    QHBoxLayout* searchRow = CreateSearchRow(list, wwDBGrid1, &cboSearch, &EditLookup, this);
    EditLookup->setObjectName(QStringLiteral("Lookup"));

    BitBtnNew = new QPushButton(QStringLiteral("&New"), this);
    BitBtnEdit = new QPushButton(QStringLiteral("&Edit"), this);
    BitBtnDelete = new QPushButton(QStringLiteral("&Delete"), this);
    BitBtnRecalc = new QPushButton(QStringLiteral("&Recalculate"), this);
    BitBtnDownload = new QPushButton(QStringLiteral("D&ownload Template"), this);
    cboFileType = new QComboBox(this);
    cboFileType->addItems(maintenance::TemplateFileTypes());
    BitBtnImport = new QPushButton(QStringLiteral("&Import"), this);
    BitBtnClose = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtnNew, BitBtnEdit, BitBtnDelete, BitBtnRecalc, BitBtnDownload, cboFileType,
                                                      BitBtnImport})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(wwDBGrid1, 1);
    layout->addLayout(buttons);

    connect(BitBtnNew, &QPushButton::clicked, this, &TFormShareList::BitBtnNewClick);
    connect(BitBtnEdit, &QPushButton::clicked, this, &TFormShareList::BitBtnEditClick);
    connect(BitBtnDelete, &QPushButton::clicked, this, &TFormShareList::BitBtnDeleteClick);
    connect(BitBtnRecalc, &QPushButton::clicked, this, &TFormShareList::BitBtnRecalcClick);
    connect(BitBtnDownload, &QPushButton::clicked, this, &TFormShareList::BitBtnDownloadClick);
    connect(BitBtnImport, &QPushButton::clicked, this, &TFormShareList::BitBtnImportClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::close);
    OpenList();
}

TFormShareList::~TFormShareList() = default;

void TFormShareList::OpenList()
{
    db::Query q(conn_);
    if (!maintenance::OpenShareList(q, context_)) {
        ui::showError(q.lastError());
        return;
    }
    list->setRows(q);
    if (list->rowCount() > 0)
        wwDBGrid1->setCurrentIndex(list->index(0, 1));
}

int TFormShareList::currentRow() const
{
    const int row = wwDBGrid1->currentIndex().row();
    return row >= 0 ? row : (list->rowCount() > 0 ? 0 : -1);
}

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
    showEntry(TFormShare::NewEmployeeMarker, {});
}

void TFormShareList::BitBtnEditClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    showEntry(list->value(row, QStringLiteral("EMP_NO")).toString(), list->value(row, QStringLiteral("EMP_NAME")).toString());
}

void TFormShareList::BitBtnDeleteClick()
{
    if (list->rowCount() == 0)
        return;
    const QList<int> marked = list->selectedRows();
    if (marked.isEmpty()) {
        ui::showError(QStringLiteral("Please select at least a record to delete!"));
        return;
    }
    if (ui::ask(QStringLiteral("Delete Record?"), ui::Buttons::YesNo, ui::Answer::No) == ui::Answer::No)
        return;
    QStringList empNos;
    for (int row : marked)
        empNos << list->value(row, QStringLiteral("EMP_NO")).toString();
    const RunResult deleted = maintenance::DeleteYearShares(conn_, context_.IncomeYear, empNos);
    if (!deleted.IsOk())
        ui::showError(deleted.Message);
    OpenList();
}

void TFormShareList::BitBtnRecalcClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (ui::ask(QStringLiteral("Recalculate Record?"), ui::Buttons::YesNo, ui::Answer::No) == ui::Answer::No)
        return;
    TFormShare entry(conn_, context_, this);
    entry.EntryEmployeeNo = list->value(row, QStringLiteral("EMP_NO")).toString();
    entry.EntryEmployeeName = list->value(row, QStringLiteral("EMP_NAME")).toString();
    if (entry.PrepareForm()) {
        ShellRunFeedback feedback;
        const RunResult result = entry.BitBtnReCalClick(feedback);
        if (result.IsOk())
            ui::showMessage(QStringLiteral("Process Recalculation Done !"));
        else if (result.IsError())
            ui::showError(result.Message);
    }
    OpenList();
}

void TFormShareList::BitBtnDownloadClick()
{
    DownloadImportTemplate(QStringLiteral("Import_Share_Template"), cboFileType->currentText(), this);
}

void TFormShareList::BitBtnImportClick()
{
    if (ui::ask(QStringLiteral("Import will OVERWRITE all the record(s). Proceed to import ?"), ui::Buttons::YesNo) ==
        ui::Answer::No) {
        OpenList();
        return;
    }
    const QString fileName = ChooseImportWorkbook(cboFileType->currentText());
    if (!fileName.isEmpty()) {
        TFormImportShare dialog(this);
        ShellRunFeedback feedback;
        const RunResult result = maintenance::ReplaceYearShares(conn_, context_, fileName, feedback);
        if (result.IsOk())
            ui::showMessage(maintenance::kShareImportCompleted);
        else if (result.IsError())
            ui::showError(result.Message);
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
    ui::execDialog(list);
}
