/*
 * Lets mail passwords be typed over in a grid, with an in-memory copy of the employee rows between
 * the view and the database. Loading fills the copy with the rows that pass the password filter;
 * typing changes the copy and marks that one row as in edit, and posting writes its password back
 * by employee number. The dialog posts when the current row changes, so at most one row is waiting
 * to be written. It only borrows the model, which the caller has to load and keep alive longer
 * than the dialog.
 */
#include "distribution/ui/FrmChgPass.h"

#include "distribution/EmailList.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

MailPasswordModel::MailPasswordModel(db::Connection& connection, QObject* parent)
    : QAbstractTableModel(parent), conn_(connection)
{
}

bool MailPasswordModel::load(const QDate& today, bool passwordEditMode, const QSet<QString>& gridEmployees,
                             const QSet<QString>& sentList, QString* error)
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT EMP_NO, EMP_NAME, E_PASS, TERMINATION_DATE FROM EMPLOYEE ORDER BY EMP_NAME, EMP_NO"));
    // A failed query returns before the model reset begins, so the rows already shown and a
    // pending edit stay as they were.
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    beginResetModel();
    rows_.clear();
    // editRow_ is an index into rows_ and has to be dropped together with them; an edit not posted
    // before a reload is lost.
    editRow_ = -1;
    for (bool on = q.first(); on; on = q.next()) {
        const QString number = q.asString(QStringLiteral("EMP_NO"));
        if (distribution::PasswordRowVisible(number, q.asDate(QStringLiteral("TERMINATION_DATE")), today,
                                             passwordEditMode, gridEmployees, sentList))
            rows_.push_back({number, q.asString(QStringLiteral("EMP_NAME")), q.asString(QStringLiteral("E_PASS"))});
    }
    endResetModel();
    return true;
}

bool MailPasswordModel::post(QString* error)
{
    // Nothing in edit counts as success, so callers can post without asking first.
    if (editRow_ < 0)
        return true;
    db::Query q(conn_);
    q.setSql(QStringLiteral("UPDATE EMPLOYEE SET E_PASS = :E_PASS WHERE EMP_NO = :EMP_NO"));
    q.bind(QStringLiteral("E_PASS"), rows_[static_cast<size_t>(editRow_)].password);
    q.bind(QStringLiteral("EMP_NO"), rows_[static_cast<size_t>(editRow_)].empNo);
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // Cleared only once the update went through; after a failure the row stays marked and the next
    // post tries it again.
    editRow_ = -1;
    return true;
}

int MailPasswordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MailPasswordModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant MailPasswordModel::data(const QModelIndex& index, int role) const
{
    // The edit role gets the same text as the display role, so the cell editor opens with the
    // current password.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Row& r = rows_.at(static_cast<size_t>(index.row()));
    switch (index.column()) {
    case 0:
        return r.empNo;
    case 1:
        return r.name;
    default:
        return r.password;
    }
}

QVariant MailPasswordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // One title for each column that columnCount reports; a fourth column needs an entry here, or
    // the index runs past the array.
    static const char* const titles[] = {"EMP NO", "EMP NAME", "Password"};
    return QString::fromLatin1(titles[section]);
}

Qt::ItemFlags MailPasswordModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 2)
        f |= Qt::ItemIsEditable;
    return f;
}

bool MailPasswordModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 2 || role != Qt::EditRole)
        return false;
    // Typing in another row posts the one in edit first, as leaving a row does.
    if (editRow_ >= 0 && editRow_ != index.row() && !post(nullptr))
        return false;
    // A 20-character entry keeps its first 16. The change lives in rows_ alone until post runs.
    const QString text = value.toString().left(16);
    rows_[static_cast<size_t>(index.row())].password = text;
    editRow_ = index.row();
    emit dataChanged(index, index);
    return true;
}

TfrmChgPass::TfrmChgPass(MailPasswordModel& model, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Change Password"));
    auto* layout = new QVBoxLayout(this);
    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setModel(&model);
    // Widths in characters, turned into pixels with 8 to spare: at an average of 7 pixels, 12
    // characters give 12 * 7 + 8 = 92.
    const int widths[] = {12, 35, 16};
    const int charWidth = wwDBGrid1->fontMetrics().averageCharWidth();
    for (int c = 0; c < 3; ++c)
        wwDBGrid1->setColumnWidth(c, widths[c] * charWidth + 8);
    layout->addWidget(wwDBGrid1);
    auto* buttons = new QHBoxLayout;
    btnReport = new QPushButton(QStringLiteral("Report"), this);
    btnReset = new QPushButton(QStringLiteral("Reset"), this);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    for (QPushButton* b : {btnReport, btnReset, btnClose}) {
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btnReport, &QPushButton::clicked, this, [this] { btnReportClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [&model](const QModelIndex&, const QModelIndex&) { model.post(nullptr); });
}

void TfrmChgPass::btnReportClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
}

void TfrmChgPass::btnResetClick() {}
