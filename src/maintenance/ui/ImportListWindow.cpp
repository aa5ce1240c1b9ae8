/*
 * Builds a list dialog around one QueryGridModel shown in a QTableView, leaving the statement and
 * the New, Edit and Delete commands to the derived screen. The constructor creates the controls
 * but places none, so the derived constructor must call LayOutButtons, then OpenList to fill the
 * grid. Row marks live in the model: a click on the first column's header toggles them,
 * MarkedRowsToDelete collects them, and the screen hands its outcome to ReportDeletion. The file
 * type box serves both the template download and the order of the filters in ChooseWorkbook.
 */
#include "maintenance/ui/ImportListWindow.h"

#include "maintenance/TemplateDownload.h"
#include "maintenance/ui/FormDownload.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

ImportListWindow::ImportListWindow(db::Connection& connection, const shell::WorkingContext& context, const Design& design,
                                   QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context), templateBaseName_(design.templateBaseName), position_(design.position)
{
    setWindowTitle(design.title);
    resize(design.size);
    list = new dataui::QueryGridModel(design.columns, this);
    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setModel(list);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is the connection's context object, so the lambda that uses it is dropped when the
    // list is destroyed. Clicks on other column headers do nothing here.
    connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, list, [this](int section) {
        if (section == 0)
            list->toggleSelectAll();
    });

    cboSearch = new QComboBox(this);
    EditSearch = new QLineEdit(this);
    new dataui::GridSearch(list, wwDBGrid1, cboSearch, EditSearch,
                           {{QStringLiteral("EMP_NO"), QStringLiteral("EMP_NO")}, {QStringLiteral("EMP_NAME"), QStringLiteral("EMP_NAME")}},
                           true, this);

    BitBtnNew = new QPushButton(QStringLiteral("&New"), this);
    BitBtnEdit = new QPushButton(QStringLiteral("&Edit"), this);
    BitBtnDelete = new QPushButton(QStringLiteral("&Delete"), this);
    BitBtnDownload = new QPushButton(QStringLiteral("D&ownload Template"), this);
    cboFileType = new QComboBox(this);
    cboFileType->addItems(maintenance::TemplateFileTypes());
    BitBtnClose = new QPushButton(QStringLiteral("Close"), this);

    // The handlers are virtual: they are reached at click time, when the screen is complete.
    connect(BitBtnNew, &QPushButton::clicked, this, [this] { BitBtnNewClick(); });
    connect(BitBtnEdit, &QPushButton::clicked, this, [this] { BitBtnEditClick(); });
    connect(BitBtnDelete, &QPushButton::clicked, this, [this] { BitBtnDeleteClick(); });
    connect(BitBtnDownload, &QPushButton::clicked, this, &ImportListWindow::BitBtnDownloadClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::close);
}

void ImportListWindow::LayOutButtons(const QList<QWidget*>& afterDelete, const QList<QWidget*>& imports)
{
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Search By "), this));
    searchRow->addWidget(cboSearch);
    searchRow->addWidget(EditSearch, 1);

    auto* buttons = new QHBoxLayout;
    QList<QWidget*> row{BitBtnNew, BitBtnEdit, BitBtnDelete};
    // The optional widgets are spliced into one row, so an empty `afterDelete` puts the download
    // button straight after Delete, and an empty `imports` ends the row with the file type.
    row << afterDelete << BitBtnDownload << cboFileType << imports;
    for (QWidget* w : row)
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(wwDBGrid1, 1);
    layout->addLayout(buttons);
}

void ImportListWindow::OpenList()
{
    // A failed statement returns before setRows, which is why the old rows and their marks stay on
    // the screen.
    db::Query q(conn_);
    if (!OpenListQuery(q)) {
        ui::showError(q.lastError());
        return;
    }
    // The row number is taken before setRows replaces the rows, because the view's current index
    // can be lost with them.
    const int row = wwDBGrid1->currentIndex().row();
    list->setRows(q);
    if (list->rowCount() == 0)
        return;
    if (position_ == ListPosition::First)
        wwDBGrid1->setCurrentIndex(list->index(0, 1));
    else
        wwDBGrid1->setCurrentIndex(list->index(std::clamp(row, 0, list->rowCount() - 1), 0));
}

int ImportListWindow::CurrentRow() const
{
    const int row = wwDBGrid1->currentIndex().row();
    if (row >= 0 && row < list->rowCount())
        return row;
    return list->rowCount() > 0 ? 0 : -1;
}

QString ImportListWindow::ListText(int row, const char* field) const
{
    return list->value(row, QLatin1String(field)).toString();
}

bool ImportListWindow::MoveToRow(const char* field, const QString& text)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        if (ListText(row, field) == text) {
            wwDBGrid1->setCurrentIndex(list->index(row, 0));
            return true;
        }
    }
    return false;
}

std::optional<QList<int>> ImportListWindow::MarkedRowsToDelete(DeleteQuestion question)
{
    const auto confirmed = [] {
        return ui::ask(QStringLiteral("Delete Record?"), ui::Buttons::YesNo, ui::Answer::No) == ui::Answer::Yes;
    };
    // Asked here, the question comes up even for an empty list or one without marks; those cases
    // are tested only after a Yes.
    if (question == DeleteQuestion::First && !confirmed())
        return std::nullopt;
    if (list->rowCount() == 0)
        return std::nullopt;
    const QList<int> marked = list->selectedRows();
    if (marked.isEmpty()) {
        ui::showError(QStringLiteral("Please select at least a record to delete!"));
        return std::nullopt;
    }
    if (question == DeleteQuestion::AfterMarks && !confirmed())
        return std::nullopt;
    return marked;
}

// On a refusal the rows are not read again, so the grid still shows what it held before the
// deletion.
void ImportListWindow::ReportDeletion(const RunResult& deleted)
{
    if (!deleted.IsOk()) {
        list->clearSelection();
        ui::showError(deleted.Message);
        return;
    }
    OpenList();
    ui::showMessage(QStringLiteral("Records Deleted."));
}

void ImportListWindow::BitBtnDownloadClick()
{
    DownloadImportTemplate(templateBaseName_, cboFileType->currentText(), this);
}

QString ImportListWindow::ChooseWorkbook() const
{
    // The text must equal the entry of maintenance::TemplateFileTypes exactly; with another text
    // the xlsx filter comes first. Qt's file dialogs start with the first filter of the list.
    const bool xlsFirst = cboFileType->currentText() == QLatin1String("Excel (*.xls)");
    const QString filter = xlsFirst ? QStringLiteral("*.XLS (*.XLS *.xls);;*.XLSX (*.XLSX *.xlsx)")
                                    : QStringLiteral("*.XLSX (*.XLSX *.xlsx);;*.XLS (*.XLS *.xls)");
    QString fileName = ui::chooseOpenFile(QStringLiteral("Open"), paths::programFolder(), filter);
    return fileName.remove(QLatin1Char('"'));
}
