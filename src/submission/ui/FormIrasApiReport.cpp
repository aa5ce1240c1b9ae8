/*
 * Lists submissions in a combo box with a table as its popup, and previews the employees of the
 * chosen one. A report passes through two steps in fixed order: FillApiReportTable writes the rows
 * for the current Report fields and SubmissionId, then OpenReportRows reads them back into the
 * layout. The dialog sets those fields from the chosen entry, while PreviewGeneratedEmployees sets
 * them itself and never loads the list. Either step can fail, and then the error is shown and
 * nothing is previewed.
 */
#include "submission/ui/FormIrasApiReport.h"

#include "platform/ui/QtUi.h"
#include "shell/WorkingContext.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TFormIrasApiReport* FormIrasApiReport = nullptr;

namespace {

struct ListColumn {
    int width;  // characters
    const char* title;
};
const ListColumn ListColumns[] = {{12, "SubmissionDate"}, {12, "Submitted By"}, {20, "(C)IR8A/(L)SUPP"},
                                  {12, "Batch"},          {12, "Revision"},     {12, "Records"}};

// Capital MM is the month and small mm the minutes; hh without an AM/PM mark counts to 23, so 3 pm
// reads 15. An invalid date gives an empty text, which BtnReportClick later refuses.
QString DateTimeText(const QDateTime& value) { return value.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

} // namespace

TFormIrasApiReport::TFormIrasApiReport(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    FormIrasApiReport = this;
    setWindowTitle(QStringLiteral("IRAS API Report"));
    resize(489, 244);
    GroupBox1 = new QGroupBox(QStringLiteral("Filter By"));
    wwDBLookupComboSubDate1 = new QComboBox;
    auto* list = new QTableView;
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->verticalHeader()->hide();
    // The combo box takes ownership of the view and is the parent of the model, so both go with
    // it. LoadSubmissionList casts them back to these exact types without a check, so a change of
    // type here must be made there too.
    wwDBLookupComboSubDate1->setView(list);
    wwDBLookupComboSubDate1->setModel(new QStandardItemModel(0, std::size(ListColumns), wwDBLookupComboSubDate1));
    BtnReport = new QPushButton(QStringLiteral("Report"));
    BitBtn1 = new QPushButton(QStringLiteral("Close"));

    auto* filter = new QHBoxLayout(GroupBox1);
    filter->addWidget(new QLabel(QStringLiteral("Submit Date")));
    filter->addWidget(wwDBLookupComboSubDate1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BtnReport);
    bottom->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);
    layout->addLayout(bottom);

    connect(BtnReport, &QPushButton::clicked, this, [this] { BtnReportClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TFormIrasApiReport::~TFormIrasApiReport()
{
    // Only the dialog still registered clears the pointer, so a newer one stays reachable.
    if (FormIrasApiReport == this)
        FormIrasApiReport = nullptr;
}

void TFormIrasApiReport::FormCreate()
{
    ReportName = ApiReportName;
    // This is a default from the context; RunIrasApiReport replaces it, while
    // PreviewGeneratedEmployees keeps it.
    ReportCompany = context_.SelectedCompany;
}

void TFormIrasApiReport::FormShow() { LoadSubmissionList(); }

void TFormIrasApiReport::LoadSubmissionList()
{
    SubmittedOnly = QStringLiteral("Y");
    auto* model = static_cast<QStandardItemModel*>(wwDBLookupComboSubDate1->model());
    // Only the rows go, so the column count set in the constructor stays and loading again does
    // not pile up entries.
    model->removeRows(0, model->rowCount());
    QStringList titles;
    for (const ListColumn& c : ListColumns)
        titles << QString::fromLatin1(c.title);
    model->setHorizontalHeaderLabels(titles);
    auto* list = static_cast<QTableView*>(wwDBLookupComboSubDate1->view());
    const int charWidth = QFontMetrics(list->font()).averageCharWidth();
    // With an average character width of 7 pixels, a 20-character column becomes 20 * 7 + 12 = 152
    // pixels wide.
    for (int c = 0; c < static_cast<int>(std::size(ListColumns)); ++c)
        list->setColumnWidth(c, ListColumns[c].width * charWidth + 12);

    QString error;
    if (!LoadApiSubmissions(conn_, context_, ReportCompany, Submissions, &error)) {
        ui::showError(error);
        // Clearing drops whatever the failed load left, so the combo box stays empty and no entry
        // can be reported on.
        Submissions.clear();
    }
    // Row i must stay Submissions[i], because BtnReportClick uses the combo index directly on the
    // vector. With three entries the last index, 2, is selected; with none it is -1, meaning no
    // selection.
    for (const ApiSubmissionChoice& s : Submissions)
        model->appendRow({new QStandardItem(DateTimeText(s.SubDate)), new QStandardItem(s.UserId), new QStandardItem(s.Kind),
                          new QStandardItem(s.BatchInd), new QStandardItem(QString::number(s.Revision)),
                          new QStandardItem(QString::number(s.Total))});
    // The latest submission is the one a user usually wants.
    wwDBLookupComboSubDate1->setCurrentIndex(static_cast<int>(Submissions.size()) - 1);
}

bool TFormIrasApiReport::BtnReportClick()
{
    SubmittedOnly = QStringLiteral("Y");
    const int current = wwDBLookupComboSubDate1->currentIndex();
    // The index is -1 for an empty list, so this test has to come before the vector is read.
    if (current < 0 || current >= static_cast<int>(Submissions.size()) || wwDBLookupComboSubDate1->currentText().isEmpty()) {
        ui::showError(ApiReportNoSubmissionMessage);
        return false;
    }
    SubmissionId = Submissions[current].SubmissionId;
    ReportYear = context_.IncomeYear;
    const RunResult filled = FillApiReportTable();
    // Starts with the fill step's message, because a failed fill skips OpenReportRows and this is
    // then the text shown.
    QString error = filled.Message;
    if (!filled.IsOk() || !OpenReportRows(&error)) {
        ui::showError(error);
        return false;
    }
    Report.ppLabelTitle->setCaption(SubmittedEmployeesTitle);
    Report.ppLabelUser->setCaption(context_.UserId);
    Report.ppLabelQueryName->setCaption(context_.QueryName);
    report::preview(Report.ppReport1);
    return true;
}

RunResult TFormIrasApiReport::FillApiReportTable()
{
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no arguments.
    return ::FillApiReportTable(conn_, context_, {ReportName, ReportCompany, ReportYear, SubmissionId, SubmittedOnly});
}

bool TFormIrasApiReport::OpenReportRows(QString* error)
{
    std::vector<QVariantMap> rows;
    // Rows are read into a local vector first, so a failed read leaves the layout's rows as they
    // were.
    if (!ReadApiReportRows(conn_, context_, ReportName, SubmissionId, rows, error))
        return false;
    Report.SetRows(rows);
    return true;
}

void RunIrasApiReport(db::Connection& connection, const shell::WorkingContext& context, const QString& company)
{
    TFormIrasApiReport form(connection, context);
    // The company must be set before FormShow, which loads the list for it.
    form.ReportCompany = company;
    form.FormShow();
    ui::execDialog(form);
}

bool PreviewGeneratedEmployees(db::Connection& connection, const shell::WorkingContext& context, const QString& year,
                               const QString& submissionId)
{
    TFormIrasApiReport form(connection, context);
    // The empty value stands where the dialog path passes "Y", and lifts the limit to submitted
    // entries. FormShow must not be called here, as loading the list would set "Y" again.
    form.SubmittedOnly.clear();
    form.ReportYear = year;
    form.SubmissionId = submissionId;
    form.Report.ppLabelTitle->setCaption(GeneratedEmployeesTitle);
    form.Report.ppLabelUser->setCaption(context.UserId);
    form.Report.ppLabelQueryName->setCaption(context.QueryName);
    const RunResult filled = form.FillApiReportTable();
    QString error = filled.Message;
    if (!filled.IsOk() || !form.OpenReportRows(&error)) {
        ui::showError(error);
        return false;
    }
    report::preview(form.Report.ppReport1);
    return true;
}
