/*
 * Maintains pairs of linked employees held in EMPMERGE. The grid edits the record set links_
 * through LinkGridModel, which adds the two name columns from names_, a map read when the window
 * is built. Generating and clearing change the table behind the record set, so both drop the
 * pending edit first and refresh afterwards. The same class also serves without being shown:
 * RunEmployeeLinking builds it and calls Button1Click directly.
 */
#include "maintenance/ui/FormEmpLink.h"

#include "maintenance/EmployeeLinks.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/db/Query.h"
#include "platform/db/RecordSet.h"
#include "platform/report/Output.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

using dataui::GridColumn;

namespace {

const QString kName1 = QStringLiteral("NAME1");
const QString kName2 = QStringLiteral("NAME2");

// The names beside the two numbers are looked up, not stored.
class LinkGridModel : public dataui::RecordGridModel {
public:
    // The names map is borrowed, not copied, so it has to stay alive as long as the model reads
    // from it.
    LinkGridModel(db::RecordSet* set, const QList<GridColumn>& columns, const QHash<QString, QString>* names,
                  QObject* parent)
        : RecordGridModel(set, columns, parent), names_(names)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const GridColumn* column = columnAt(index.column());
        if (column && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            if (column->field == kName1 || column->field == kName2) {
                // NAME1 takes its number from EMP_NO1 and NAME2 from EMP_NO2. A number that is not
                // in the map gives an empty name, and longer names are cut to 30 characters.
                const QString numberField = column->field == kName1 ? QStringLiteral("EMP_NO1") : QStringLiteral("EMP_NO2");
                return names_->value(recordSet()->valueAt(index.row(), numberField).toString()).left(30);
            }
            // Shows the stored employee number in the cell. The choice's own label also carries
            // the name and two dates, which would be too long here.
            if (column->editor == GridColumn::Editor::Choice && role == Qt::DisplayRole)
                return recordSet()->valueAt(index.row(), column->field).toString();
        }
        return RecordGridModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const GridColumn* column = columnAt(index.column());
        // Leaving out the editable flag keeps the name cells read only, as they have no stored
        // field to write to.
        if (column && (column->field == kName1 || column->field == kName2))
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return RecordGridModel::flags(index);
    }

private:
    const QHash<QString, QString>* names_;
};

} // namespace

TFormEmpLink::TFormEmpLink(db::Connection& connection, const shell::WorkingContext& context, RunFeedback* feedback,
                           QWidget* parent)
    : ui::ClosingDialog(parent), conn_(connection), context_(context), feedback_(feedback)
{
    setWindowTitle(QStringLiteral("Linked Employee data record"));
    resize(760, 420);
    designedSize_ = size();

    links_ = new db::RecordSet(conn_, QStringLiteral("EMPMERGE"), this);
    links_->table().setIndexFields(QStringLiteral("EMP_NO1"));
    // Both numbers of a row go through CheckLinkRow before the row is posted.
    links_->setBeforePostHook([](db::RecordSet& row) {
        return maintenance::CheckLinkRow(row.value(QStringLiteral("EMP_NO1")).toString(),
                                         row.value(QStringLiteral("EMP_NO2")).toString());
    });
    loadNames();

    QList<dataui::DbChoice::Item> employees;
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT EMP_NO, EMP_NAME, HIRED_DATE, LAST_PAYMENT_DATE FROM EMPLOYEE ORDER BY EMP_NO"));
    if (q.open()) {
        for (q.first(); !q.eof(); q.next()) {
            const QString no = q.asString(QStringLiteral("EMP_NO"));
            // The label joins number, name, hired date and last payment date with two spaces,
            // while only the number is the stored value. A missing date gives an empty part, so
            // the label is shorter but the choice still works.
            employees.push_back({QStringList{no, q.asString(QStringLiteral("EMP_NAME")),
                                             q.asDate(QStringLiteral("HIRED_DATE")).toString(QStringLiteral("dd/MM/yyyy")),
                                             q.asDate(QStringLiteral("LAST_PAYMENT_DATE")).toString(QStringLiteral("dd/MM/yyyy"))}
                                     .join(QStringLiteral("  ")),
                                 no});
        }
    }
    GridColumn first{QStringLiteral("EMP_NO1"), QStringLiteral("Employee No "), GridColumn::Editor::Choice};
    first.choices = employees;
    GridColumn second{QStringLiteral("EMP_NO2"), QStringLiteral("Linked  to Employee "), GridColumn::Editor::Choice};
    second.choices = employees;
    const QList<GridColumn> columns = {first,
                                       {kName1, QStringLiteral("Name")},
                                       second,
                                       {kName2, QStringLiteral("Name")},
                                       {QStringLiteral("HIRED_DATE"), QStringLiteral("Hired Date"), GridColumn::Editor::Date}};
    model_ = new LinkGridModel(links_, columns, &names_, this);
    wwDBGrid1 = new dataui::RecordGrid(this);
    wwDBGrid1->setRecordModel(model_);
    wwDBGrid1->setDeleteQuestion(QStringLiteral("Delete record ?"));

    BitBtn3 = new QPushButton(QStringLiteral("Generate"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Clear All"), this);
    BitBtn1 = new QPushButton(QStringLiteral("Report"), this);
    BitBtnClose = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn3, BitBtn2, BitBtn1})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wwDBGrid1, 1);
    layout->addLayout(buttons);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormEmpLink::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormEmpLink::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormEmpLink::BitBtn1Click);
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::close);

    // Opened last, when the model and grid are in place. A failure is shown and the window is
    // still built.
    if (!links_->open())
        ui::showError(links_->lastError());
}

TFormEmpLink::~TFormEmpLink() = default;

void TFormEmpLink::loadNames()
{
    // Emptied before the query, so a failed read leaves no names rather than old ones.
    names_.clear();
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT EMP_NO, EMP_NAME FROM EMPLOYEE"));
    if (!q.open())
        return;
    for (q.first(); !q.eof(); q.next())
        names_.insert(q.asString(QStringLiteral("EMP_NO")), q.asString(QStringLiteral("EMP_NAME")));
}

void TFormEmpLink::BitBtn3Click()
{
    // Drops an edit in progress, which would otherwise sit on a row that the generation may
    // replace.
    links_->cancel();
    // Declared outside the choice below so that it lives through the whole run when no feedback
    // object was passed in.
    ShellRunFeedback shellFeedback;
    RunFeedback& feedback = feedback_ ? *feedback_ : static_cast<RunFeedback&>(shellFeedback);
    const maintenance::LinkRun run = maintenance::GenerateLinks(conn_, context_, feedback);
    // Runs after an error too, so the grid shows what the table really holds.
    links_->refresh();
    if (run.result.IsError())
        ui::showError(run.result.Message);
    else
        ui::showMessage(run.message);
}

void TFormEmpLink::BitBtn2Click()
{
    links_->cancel();
    const RunResult result = maintenance::ClearLinks(conn_);
    links_->refresh();
    // Success gives no message; the refreshed grid shows the result.
    if (result.IsError())
        ui::showError(result.Message);
}

void TFormEmpLink::BitBtn1Click()
{
    maintenance::LinkReport printout(context_.CompanyName);
    QString error;
    if (!printout.Load(conn_, &error)) {
        ui::showError(error);
        return;
    }
    report::preview(printout.layout());
}

void TFormEmpLink::Button1Click()
{
    // The constructor has already tried to open the links, so this is a second attempt when that
    // one failed.
    if (!links_->isOpen() && !links_->open()) {
        ui::showError(links_->lastError());
        return;
    }
    // Existing pairs, including any entered by hand, are left alone. Only an empty table is
    // generated, through the same path as the button, with its messages.
    if (maintenance::LinkCount(conn_) == 0)
        BitBtn3Click();
}

void TFormEmpLink::keyPressEvent(QKeyEvent* event)
{
    // QDialog would close on Escape. Here the key restores the designed size of 760 by 420 and the
    // window stays open.
    if (event->key() == Qt::Key_Escape) {
        resize(designedSize_);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormEmpLink::closeEvent(QCloseEvent* event)
{
    // Only a row in edit raises the question. Yes posts it, and a failed post ignores the event so
    // that the window stays open with the edit. No discards the edit and closes.
    if (links_->isEditing()) {
        if (ui::ask(QStringLiteral("save record ?"), ui::Buttons::YesNo) == ui::Answer::Yes) {
            if (!links_->post()) {
                if (!links_->lastError().isEmpty())
                    ui::showError(links_->lastError());
                event->ignore();
                return;
            }
        } else {
            links_->cancel();
        }
    }
    QDialog::closeEvent(event);
}

void RunLinkedEmployeeSetup(db::Connection& connection, const shell::WorkingContext& context)
{
    TFormEmpLink dialog(connection, context);
    ui::execDialog(dialog);
}

void RunEmployeeLinking(db::Connection& connection, const shell::WorkingContext& context)
{
    TFormEmpLink form(connection, context);
    // No dialog is executed. Only the messages raised inside Button1Click can appear.
    form.Button1Click();
}
