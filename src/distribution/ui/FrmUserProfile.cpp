/*
 * Edits the single mail profile row of EMAILPROFILE through a form whose widgets are tied to
 * column names. After construction the form is closed until FormShow reads which columns the table
 * has and reopen loads the first row. From there a row state (closed, browse, edit, insert)
 * decides which controls work. Saving gathers the widgets into a map, builds an INSERT or UPDATE
 * from its keys and reads the row back, so the form shows what was stored. Closing goes through
 * the same save when an edit is pending, and a failed save keeps the dialog open.
 */
#include "distribution/ui/FrmUserProfile.h"

#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/ui/Ui.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString Table = QStringLiteral("EMAILPROFILE");

QLineEdit* edit(QWidget* parent, bool secret = false)
{
    auto* e = new QLineEdit(parent);
    if (secret) {
        e->setEchoMode(QLineEdit::Password);
        // Qt takes the masking character as a character code; 42 is the asterisk.
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    return e;
}

} // namespace

TfrmUserProfile::TfrmUserProfile(db::Connection& connection, QWidget* parent) : QDialog(parent), conn_(connection)
{
    setWindowTitle(QStringLiteral("Kovra Software : User Profile "));
    auto* top = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("USER PROFILE"), this);
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    top->addWidget(header);

    auto* pages = new QTabWidget(this);
    auto* entry = new QWidget(pages);
    auto* form = new QGridLayout(entry);
    int r = 0;
    const auto row = [&](const QString& label, QWidget* w, int column = 0) {
        auto* caption = new QLabel(label, entry);
        // The buddy link is also how FormShow finds the caption that belongs to a field it hides.
        caption->setBuddy(w);
        form->addWidget(caption, r, column);
        form->addWidget(w, r, column + 1);
        if (column == 2)
            ++r;
    };
    edtUserId = edit(entry);
    edtIp = edit(entry);
    edtName = edit(entry);
    edtEmail = edit(entry);
    edtPwd = edit(entry, true);
    edtDataPath = edit(entry);
    btn1 = new QPushButton(QStringLiteral("..."), entry);
    edtDesc1 = edit(entry);
    edtDesc2 = edit(entry);
    edtLotusFile = edit(entry);
    edtLotusPassword = edit(entry, true);
    edtLotusUser = edit(entry);
    edtLotusServer = edit(entry);
    edtPort = edit(entry);
    cbSslMode = new QComboBox(entry);
    // These texts are what the SSLMODE column holds, as load looks the stored text up here and row
    // writes the chosen text back; rewording one leaves rows stored with the old wording
    // unmatched.
    cbSslMode->addItems({QStringLiteral("None"), QStringLiteral("Dedicated Port"), QStringLiteral("Use StartTLS")});
    edtSslProtocal = edit(entry);
    edtClientEmail = edit(entry);
    edtTempFolder = edit(entry);
    chkLoginRequired = new QCheckBox(QStringLiteral("Login Required"), entry);

    row(QStringLiteral("SMTP User ID"), edtUserId);
    row(QStringLiteral("SMTP IP Address"), edtIp, 2);
    row(QStringLiteral("SMTP User Name"), edtName);
    row(QStringLiteral("SMTP Email Address"), edtEmail, 2);
    row(QStringLiteral("SMTP Password"), edtPwd);
    // The path and its browse button share one grid cell, so the caption's buddy is the box and
    // not the line edit.
    auto* pathBox = new QWidget(entry);
    auto* pathLayout = new QHBoxLayout(pathBox);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    pathLayout->addWidget(edtDataPath);
    pathLayout->addWidget(btn1);
    row(QStringLiteral("Data path"), pathBox, 2);
    auto* protocol = new QWidget(entry);
    auto* protocolLayout = new QHBoxLayout(protocol);
    protocolLayout->setContentsMargins(0, 0, 0, 0);
    rbExchange = new QRadioButton(QStringLiteral("EXCHANGE SERVER"), protocol);
    rbLotus = new QRadioButton(QStringLiteral("LOTUS NOTES"), protocol);
    rbSmtp = new QRadioButton(QStringLiteral("SMTP"), protocol);
    for (QRadioButton* b : {rbExchange, rbLotus, rbSmtp})
        protocolLayout->addWidget(b);
    row(QStringLiteral("Protocal"), protocol);
    row(QStringLiteral("IRAS Subject"), edtDesc1, 2);
    row(QStringLiteral("IRAS Password Subject"), edtDesc2);
    row(QStringLiteral("Lotus Notes DB Name"), edtLotusFile, 2);
    row(QStringLiteral("Lotus Notes Password"), edtLotusPassword);
    row(QStringLiteral("Lotus User Name"), edtLotusUser, 2);
    row(QStringLiteral("Lotus Server Name"), edtLotusServer);
    row(QStringLiteral("IP Port"), edtPort, 2);
    row(QStringLiteral("SSL Mode"), cbSslMode);
    row(QStringLiteral("SSL Protocal"), edtSslProtocal, 2);
    row(QStringLiteral("Client email"), edtClientEmail);
    row(QStringLiteral("Temp Directory"), edtTempFolder, 2);
    // The check box carries its own text and gets no caption, so it is placed without the row
    // helper and r is moved on by hand.
    form->addWidget(chkLoginRequired, r, 1);
    ++r;
    form->addWidget(new QLabel(QStringLiteral("List of Function"), entry), r, 0);
    lstFunctions = new QListWidget(entry);
    lstFunctions->addItems({QStringLiteral("<#DATEFORMAT>"), QStringLiteral("<#EMPLOYEE_NO>"),
                            QStringLiteral("<#GENDER_TITLE>"), QStringLiteral("<#EMPLOYEE_NAME>"),
                            QStringLiteral("<#ALIAS>"), QStringLiteral("<#MAIL_PASSWORD>"),
                            QStringLiteral("<#DEPARTMENT>"), QStringLiteral("<#NRIC>"), QStringLiteral("<#ADDRESS1>"),
                            QStringLiteral("<#ADDRESS2>"), QStringLiteral("<#ADDRESS3>")});
    form->addWidget(lstFunctions, r, 1, 1, 3);
    pages->addTab(entry, QStringLiteral("Entry Setup"));
    auto* gridPage = new QWidget(pages);
    auto* gridLayout = new QVBoxLayout(gridPage);
    grdAll = new QTableView(gridPage);
    gridModel_ = new QStandardItemModel(this);
    grdAll->setModel(gridModel_);
    grdAll->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAll->setContextMenuPolicy(Qt::ActionsContextMenu);
    DeleteRecord1 = new QAction(QStringLiteral("Delete Record"), grdAll);
    DeleteRecord1->setShortcut(Qt::Key_F4);
    // The key works only while the grid itself has the focus; F4 pressed in an entry field does
    // not reach this action.
    DeleteRecord1->setShortcutContext(Qt::WidgetShortcut);
    grdAll->addAction(DeleteRecord1);
    connect(DeleteRecord1, &QAction::triggered, this, [this] { DeleteRecord1Click(); });
    gridLayout->addWidget(grdAll);
    pages->addTab(gridPage, QStringLiteral("Grid"));
    // The page is hidden, yet its model is still refilled by refreshGrid at each reopen.
    pages->setTabVisible(1, false);
    top->addWidget(pages);

    pgcMemo = new QTabWidget(this);
    memIras = new QPlainTextEdit(pgcMemo);
    memPassword = new QPlainTextEdit(pgcMemo);
    memPasswordFile = new QPlainTextEdit(pgcMemo);
    pgcMemo->addTab(memIras, QStringLiteral("Body Messages of IRAS Email (PDF)"));
    pgcMemo->addTab(memPassword, QStringLiteral("Body Messages of Password Sending"));
    pgcMemo->addTab(memPasswordFile, QStringLiteral("Body Messages of Password File"));
    top->addWidget(pgcMemo);

    auto* buttons = new QHBoxLayout;
    btnNew = new QPushButton(QStringLiteral("&New"), this);
    btnEdit = new QPushButton(QStringLiteral("&Edit"), this);
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnDelete = new QPushButton(QStringLiteral("&Delete"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BitBtn4 = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {btnNew, btnEdit, btnSave, btnDelete, btnCancel, BitBtn4}) {
        buttons->addWidget(b);
    }
    top->addLayout(buttons);

    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // For a visible dialog, close() ends in reject() and so in done(), where the pending edit is
    // handled.
    connect(BitBtn4, &QPushButton::clicked, this, [this] { close(); });
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    // clicked is sent for the user's own clicks and not for setChecked, so filling the form does
    // not start a save here.
    connect(chkLoginRequired, &QCheckBox::clicked, this, [this] { chkLoginRequiredClick(); });

    // The column each widget reads and writes, used by load, row and setState alike; a new plain
    // field needs an entry here. The protocol buttons and the login check box are missing on
    // purpose, as their values need translating and load and row treat them separately.
    bindings_ = {{QStringLiteral("USERID"), edtUserId},         {QStringLiteral("IP"), edtIp},
                 {QStringLiteral("NAME"), edtName},             {QStringLiteral("EMAIL"), edtEmail},
                 {QStringLiteral("PWD"), edtPwd},               {QStringLiteral("DATAPATH"), edtDataPath},
                 {QStringLiteral("DESC1"), edtDesc1},           {QStringLiteral("DESC2"), edtDesc2},
                 {QStringLiteral("LOTUS_FILE_NAME"), edtLotusFile},
                 {QStringLiteral("LOTUS_PASSWORD"), edtLotusPassword},
                 {QStringLiteral("LOTUS_USER_NAME"), edtLotusUser},
                 {QStringLiteral("LOTUS_SERVER_NAME"), edtLotusServer},
                 {QStringLiteral("PORT_NO"), edtPort},          {QStringLiteral("SSLMODE"), cbSslMode},
                 {QStringLiteral("SSL_PROTOCAL"), edtSslProtocal},
                 {QStringLiteral("CLIENT_EMAIL"), edtClientEmail},
                 {QStringLiteral("TEMPFOLDER"), edtTempFolder},
                 {QStringLiteral("MEMO"), memIras},             {QStringLiteral("MEMO2"), memPassword},
                 {QStringLiteral("MEMO3"), memPasswordFile}};
    // Has to follow the bindings, because setState walks them to lock the fields.
    setState(RowState::Closed);
}

bool TfrmUserProfile::hasColumn(const QString& column) const { return columns_.contains(column); }

void TfrmUserProfile::FormShow()
{
    columns_.clear();
    // Names are kept in upper case because the bindings and the value map are matched by exact
    // upper-case keys. The list must be complete before reopen, which copies only the columns
    // named in it.
    for (const db::ColumnInfo& c : db::columns(conn_, Table))
        columns_ << c.name.toUpper();
    const bool port = hasColumn(QStringLiteral("PORT_NO"));
    const bool ssl = hasColumn(QStringLiteral("SSL_PROTOCAL"));
    const bool client = hasColumn(QStringLiteral("CLIENT_EMAIL"));
    // A field and its caption show only when the database has its column.
    const auto show = [this](QWidget* field, bool visible) {
        field->setVisible(visible);
        for (QLabel* caption : findChildren<QLabel*>())
            if (caption->buddy() == field)
                caption->setVisible(visible);
    };
    show(edtPort, port);
    show(edtSslProtocal, ssl);
    show(edtClientEmail, client);
    // The folder field needs both columns: with TEMPFOLDER present but CLIENT_EMAIL absent it
    // stays hidden.
    show(edtTempFolder, client && hasColumn(QStringLiteral("TEMPFOLDER")));
    show(cbSslMode, hasColumn(QStringLiteral("SSLMODE")));
    reopen();
}

// Gives -1 with the error text when the query fails, so callers must tell a failure from an empty
// table, which gives 0.
int TfrmUserProfile::rowCount(QString* error) const
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM EMAILPROFILE"));
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return -1;
    }
    return q.asInt(QStringLiteral("N"));
}

bool TfrmUserProfile::reopen()
{
    db::Query q(conn_);
    // Takes the first row in insertion order together with its row identifier, which later picks
    // the same row for UPDATE and DELETE.
    q.setSql(QStringLiteral("Select %1 AS ROW_ID, * from EMAILPROFILE ORDER BY %2 LIMIT 1")
                 .arg(db::rowId(conn_), db::insertionOrder(conn_)));
    if (!q.open()) {
        ui::showError(q.lastError());
        // Closed disables every editing command, so nothing can be written over a row that was not
        // read.
        setState(RowState::Closed);
        return false;
    }
    QVariantMap values;
    // An invalid rowId_ in Browse state means the table is empty; the edit, delete and login
    // handlers test for exactly that. load then gets an empty map and blanks the form.
    rowId_ = QVariant();
    if (!q.eof()) {
        rowId_ = q.value(QStringLiteral("ROW_ID"));
        for (const QString& c : columns_)
            values.insert(c, q.value(c));
    }
    load(values);
    setState(RowState::Browse);
    refreshGrid();
    return true;
}

void TfrmUserProfile::refreshGrid()
{
    // clear() drops the header labels along with the rows, so they are set again after it.
    gridModel_->clear();
    gridModel_->setHorizontalHeaderLabels(columns_);
    db::Query q(conn_);
    q.setSql(QStringLiteral("Select * from EMAILPROFILE ORDER BY ") + db::insertionOrder(conn_));
    if (!q.open())
        return;
    for (bool on = q.first(); on; on = q.next()) {
        QList<QStandardItem*> items;
        // Both password columns show a fixed asterisk, whatever is stored and even when nothing
        // is.
        for (const QString& c : columns_)
            items << new QStandardItem(c == QLatin1String("PWD") || c == QLatin1String("LOTUS_PASSWORD")
                                           ? QStringLiteral("*")
                                           : q.asString(c));
        gridModel_->appendRow(items);
    }
}

// Fills every widget from the map. A column without an entry gives empty text, so a map holding
// one key sets that one and blanks the rest, which is how a new record starts.
void TfrmUserProfile::load(const QVariantMap& values)
{
    loading_ = true;
    for (const Binding& b : bindings_) {
        const QString text = values.value(b.column).toString();
        if (auto* e = qobject_cast<QLineEdit*>(b.widget))
            e->setText(text);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(b.widget))
            m->setPlainText(text);
        else if (auto* c = qobject_cast<QComboBox*>(b.widget))
            c->setCurrentIndex(text.isEmpty() ? -1 : c->findText(text));
    }
    const QString protocol = values.value(QStringLiteral("PROTOCAL")).toString().trimmed();
    // An exclusive group refuses to uncheck its checked button. Exclusivity is lifted for the
    // moment so that all three can end up clear, as they must when the stored protocol is empty or
    // unknown.
    rbExchange->setAutoExclusive(false);
    rbLotus->setAutoExclusive(false);
    rbSmtp->setAutoExclusive(false);
    rbExchange->setChecked(protocol == QLatin1String("0"));
    rbLotus->setChecked(protocol == QLatin1String("1"));
    rbSmtp->setChecked(protocol == QLatin1String("2"));
    for (QRadioButton* b : {rbExchange, rbLotus, rbSmtp})
        b->setAutoExclusive(true);
    // Only the upper-case word TRUE ticks the box; an empty value or "true" leaves it clear.
    chkLoginRequired->setChecked(values.value(QStringLiteral("LOGIN_REQUIRED")).toString().trimmed()
                                 == QLatin1String("TRUE"));
    loading_ = false;
}

// The reverse of load. Bound columns the database lacks are left out, so the statement built from
// these keys does not name them.
QVariantMap TfrmUserProfile::row() const
{
    QVariantMap values;
    for (const Binding& b : bindings_) {
        if (!hasColumn(b.column))
            continue;
        QString text;
        if (auto* e = qobject_cast<QLineEdit*>(b.widget))
            text = e->text();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(b.widget))
            text = m->toPlainText();
        else if (auto* c = qobject_cast<QComboBox*>(b.widget))
            text = c->currentText();
        values.insert(b.column, text);
    }
    // Stays empty when no button is checked, which load turns back into three clear buttons.
    QString protocol;
    if (rbExchange->isChecked())
        protocol = QStringLiteral("0");
    else if (rbLotus->isChecked())
        protocol = QStringLiteral("1");
    else if (rbSmtp->isChecked())
        protocol = QStringLiteral("2");
    values.insert(QStringLiteral("PROTOCAL"), protocol);
    values.insert(QStringLiteral("LOGIN_REQUIRED"),
                  chkLoginRequired->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    return values;
}

// The one place where state_ changes, so buttons and fields cannot drift from it. New, Edit and
// Delete work in Browse only, Save and Cancel in Edit and Insert only. The login check box is not
// touched here, because a click on it in Browse is itself a way to start and store an edit.
void TfrmUserProfile::setState(RowState state)
{
    state_ = state;
    const bool editing = state == RowState::Edit || state == RowState::Insert;
    const bool open = state != RowState::Closed;
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
    btn1->setEnabled(editing);
    lstFunctions->setEnabled(editing);
    btnNew->setEnabled(open && !editing);
    btnDelete->setEnabled(open && !editing);
    btnEdit->setEnabled(open && !editing);
    for (const Binding& b : bindings_) {
        // Text fields turn read-only instead of disabled, so their contents can still be selected
        // and copied.
        if (auto* e = qobject_cast<QLineEdit*>(b.widget))
            e->setReadOnly(!editing);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(b.widget))
            m->setReadOnly(!editing);
        else
            b.widget->setEnabled(editing);
    }
    for (QRadioButton* b : {rbExchange, rbLotus, rbSmtp})
        b->setEnabled(editing);
}

void TfrmUserProfile::btnNewClick()
{
    QString error;
    // Counted afresh in the database, not taken from rowId_, so a row added elsewhere since the
    // last reopen is noticed.
    const int rows = rowCount(&error);
    if (rows < 0) {
        ui::showError(error);
        return;
    }
    if (rows > 0) {
        ui::showMessage(QStringLiteral("System only allow one User Profile for administrator."));
        return;
    }
    // No identifier exists until the row is stored and reopen reads it back.
    rowId_ = QVariant();
    load({{QStringLiteral("LOGIN_REQUIRED"), QStringLiteral("FALSE")}});
    setState(RowState::Insert);
}

// Starts a new record like btnNewClick but silently: a row already there and a failed count (-1)
// both leave the form as it is.
void TfrmUserProfile::GridInsertRecord()
{
    QString error;
    if (rowCount(&error) != 0)
        return;
    rowId_ = QVariant();
    load({{QStringLiteral("LOGIN_REQUIRED"), QStringLiteral("FALSE")}});
    setState(RowState::Insert);
}

void TfrmUserProfile::btnEditClick()
{
    if (state_ != RowState::Browse)
        return;
    // With an empty table there is nothing to update, so Edit starts an insert instead.
    if (!rowId_.isValid()) {
        GridInsertRecord();
        return;
    }
    setState(RowState::Edit);
}

// Stores the form without any message of its own; post and FormCloseQuery each decide what to tell
// the user. State and widgets are not changed here, so after a failure the typed values are still
// in edit.
bool TfrmUserProfile::postQuietly(QString* error)
{
    const QVariantMap values = row();
    db::Query q(conn_);
    if (state_ == RowState::Insert) {
        // A second row is never stored: the insert is cancelled without a word.
        const int rows = rowCount(error);
        if (rows < 0)
            return false;
        // Reported as success, so the caller carries on; its reopen then replaces the typed values
        // with the row already stored.
        if (rows > 0)
            return true;
        QStringList names;
        QStringList params;
        // Column names and parameter names come from the same map in the same order, so the two
        // lists match; a map with IP and NAME gives "IP, NAME" and ":IP, :NAME".
        for (auto it = values.begin(); it != values.end(); ++it) {
            names << it.key();
            params << QLatin1Char(':') + it.key();
        }
        q.setSql(QStringLiteral("INSERT INTO EMAILPROFILE (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")),
                                                                                params.join(QStringLiteral(", "))));
    } else {
        QStringList sets;
        for (auto it = values.begin(); it != values.end(); ++it)
            sets << it.key() + QStringLiteral(" = :") + it.key();
        q.setSql(QStringLiteral("UPDATE EMAILPROFILE SET %1 WHERE %2 = :ROW_ID").arg(sets.join(QStringLiteral(", ")), db::rowId(conn_)));
        q.bind(QStringLiteral("ROW_ID"), rowId_);
    }
    for (auto it = values.begin(); it != values.end(); ++it) {
        // These two columns are stored as numbers: "465" is bound as 465 and a blank field as
        // null, while text that is no number becomes 0.
        if (it.key() == QLatin1String("PORT_NO") || it.key() == QLatin1String("SSL_PROTOCAL"))
            q.bind(it.key(), it.value().toString().trimmed().isEmpty() ? QVariant() : QVariant(it.value().toString().toInt()));
        else
            q.bind(it.key(), it.value());
    }
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    return true;
}

bool TfrmUserProfile::post()
{
    QString error;
    if (!postQuietly(&error)) {
        ui::showError(error);
        return false;
    }
    // The reload returns the form to Browse and, after an insert, fetches the identifier of the
    // new row.
    return reopen();
}

void TfrmUserProfile::btnSaveClick()
{
    if (state_ == RowState::Edit || state_ == RowState::Insert)
        post();
}

void TfrmUserProfile::btnCancelClick()
{
    if (state_ == RowState::Edit || state_ == RowState::Insert)
        reopen();
}

void TfrmUserProfile::btnDeleteClick()
{
    if (!ui::confirm(QStringLiteral("Are you sure want to delete this record ?"), ui::Answer::No))
        return;
    DeleteRecord1Click();
}

void TfrmUserProfile::DeleteRecord1Click()
{
    // No row was loaded, so there is nothing to delete.
    if (!rowId_.isValid())
        return;
    db::Query q(conn_);
    q.setSql(QStringLiteral("DELETE FROM EMAILPROFILE WHERE ") + db::rowId(conn_) + QStringLiteral(" = :ROW_ID"));
    q.bind(QStringLiteral("ROW_ID"), rowId_);
    if (!q.exec()) {
        ui::showError(q.lastError());
        return;
    }
    // Shows the row that is now first, or a blank form once the table is empty.
    reopen();
}

void TfrmUserProfile::btn1Click()
{
    if (state_ != RowState::Edit && state_ != RowState::Insert)
        return;
    const QString folder = ui::chooseFolder(QStringLiteral("Kovra Software : Directory Search Dialog"),
                                            paths::mapWindowsPath(QStringLiteral("C:\\")));
    // An empty result means no folder was chosen, and the old path stays.
    if (!folder.isEmpty())
        edtDataPath->setText(folder);
}

// A click on the box is stored at once. In Browse it passes through Edit first, so that a failed
// save leaves the form editable; during an edit it saves the other typed fields along with it.
void TfrmUserProfile::chkLoginRequiredClick()
{
    if (loading_)
        return;
    if (state_ == RowState::Browse && !rowId_.isValid()) {
        // The box has already flipped when clicked arrives, so with no row to store it in the tick
        // is taken back.
        chkLoginRequired->setChecked(false);
        return;
    }
    if (state_ == RowState::Browse)
        setState(RowState::Edit);
    post();
}

// Tells whether the dialog may close. A pending edit is saved first, and false means that the save
// failed and the user is still in edit.
bool TfrmUserProfile::FormCloseQuery()
{
    if (state_ != RowState::Edit && state_ != RowState::Insert)
        return true;
    ui::showMessage(QStringLiteral("Data has not saved yet. System will save your last transaction."));
    QString error;
    // Uses the quiet variant because the failure gets a fixed message here instead of the database
    // text shown by post.
    if (!postQuietly(&error)) {
        ui::showMessage(QStringLiteral("System could not saved transaction, Error found. "));
        return false;
    }
    // Leaves the edit state, so a further close does not save the same values again.
    reopen();
    return true;
}

// Accepting, rejecting, Escape and the window's close button all arrive here, so the check is made
// once for all of them. Returning without calling the base method keeps the dialog open.
void TfrmUserProfile::done(int result)
{
    if (!FormCloseQuery())
        return;
    setState(RowState::Closed);
    QDialog::done(result);
}
