/*
 * Drives the window that mails tax forms or passwords to employees picked in a grid. FormShow
 * loads the settings, the memo, the stored queries and the grid on first show; the query buttons
 * then change the grid's condition or the selection. The selection handler keeps the order in
 * which rows were picked, and selectedRows turns it into the list an SMTP or Exchange run
 * receives. setRunning disables the commands for the length of a run, and done refuses to close
 * until it ends. Settings are edited in memory and written by FormClose.
 */
#include "distribution/ui/FormEmail.h"

#include "distribution/ClientBundles.h"
#include "distribution/EmailConditions.h"
#include "distribution/ExchangeMailRun.h"
#include "distribution/MapiSession.h"
#include "distribution/MailRun.h"
#include "distribution/SentMailReports.h"
#include "distribution/ui/EmailDialogs.h"
#include "distribution/ui/FrmChgPass.h"
#include "distribution/ui/FrmUserProfile.h"
#include "distribution/ui/MailWindowFeedback.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/ui/QtUi.h"
#include "platform/ui/WindowFit.h"
#include "shell/DbHelpers.h"
#include "shell/ui/InputBox.h"
#include "shell/LoginTables.h"
#include "shell/ui/ShellRunFeedback.h"
#include "shell/WorkingContext.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

// Set by MailIRAS1Click before the window is shown and cleared by the destructor.
TFormEmail* FormEmail = nullptr;

namespace {

// These values serve as tab indexes, so they must follow the order of the tab calls in the
// constructor.
enum Tab { OptionTab, SmtpTab, ExchangeTab, LotusTab, ExchangeLoginTab };

} // namespace

// Replaces rows and columns together between the two reset calls, so the view never sees new rows
// under old columns. The reset also drops the view's selection and, through modelReset, the
// window's selection order. There are five columns, or six when the grid has send dates.
void EmailGridModel::reset(const distribution::EmailGrid& grid)
{
    beginResetModel();
    grid_ = grid;
    columns_ = {{QStringLiteral("Selected"), 9, QStringLiteral("Send To?")},
                {QStringLiteral("EMP_NO"), 12, QStringLiteral("Employee No")},
                {QStringLiteral("EMP_NAME"), 12, QStringLiteral("Employee Name")},
                {QStringLiteral("EMAIL_AC_NO"), 22, QStringLiteral("Email Address")},
                {QStringLiteral("Department_Code"), 22, QStringLiteral("Dept. Code")}};
    if (grid.HasSendDate)
        columns_.push_back({QStringLiteral("SEND_DATE"), 10, QStringLiteral("Email Date")});
    endResetModel();
}

int EmailGridModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children, so a valid parent has to report zero rows; the column count follows
    // the same rule.
    return parent.isValid() ? 0 : static_cast<int>(grid_.Rows.size());
}

int EmailGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant EmailGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const distribution::EmailGridRow& r = grid_.Rows.at(static_cast<size_t>(index.row()));
    // Upper case makes the test independent of how the column list spells a name: Department_Code
    // matches DEPARTMENT_CODE. The Selected column matches no case and stays blank, since the
    // highlight of the row shows the selection.
    const QString field = columns_.at(static_cast<size_t>(index.column())).field.toUpper();
    if (field == QLatin1String("EMP_NO"))
        return r.EmpNo;
    if (field == QLatin1String("EMP_NAME"))
        return r.EmpName;
    if (field == QLatin1String("EMAIL_AC_NO"))
        return r.EmailAcNo;
    if (field == QLatin1String("DEPARTMENT_CODE"))
        return r.DepartmentCode;
    // An employee without a send date gets an empty cell.
    if (field == QLatin1String("SEND_DATE"))
        return r.SendDate.isValid() ? r.SendDate.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    return {};
}

QVariant EmailGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The test on section keeps a request beyond the last column away from at(), which would
    // throw; it goes to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columnCount())
        return columns_.at(static_cast<size_t>(section)).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Builds widgets and connections only; apart from the period label, the window has no data until
// FormShow runs. The grid's model and the view have to exist before the handlers below are
// connected, because these refer to both.
TFormEmail::TFormEmail(db::Connection& connection, shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    setWindowTitle(QStringLiteral("Kovra Software : Mail E - IRAS"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    top->setMenuBar(bar);

    PageControl1 = new QTabWidget(this);
    // Makes one page with a button for each caption and handler, in list order. The page is
    // returned so that its buttons can be looked up afterwards.
    const auto tab = [&](const QString& caption, std::initializer_list<std::pair<QString, std::function<void()>>> buttons) {
        auto* page = new QWidget(PageControl1);
        auto* row = new QHBoxLayout(page);
        for (const auto& [text, run] : buttons) {
            auto* b = new QPushButton(text, page);
            connect(b, &QPushButton::clicked, this, run);
            row->addWidget(b);
        }
        row->addStretch();
        PageControl1->addTab(page, caption);
        return page;
    };
    tab(QStringLiteral("Option"), {{QStringLiteral("User Profile"), [this] { UserProfile1Click(); }},
                                   {QStringLiteral("Preview"), [this] { Preview1Click(); }},
                                   {QStringLiteral("Mail Password"), [this] { MailPassword1Click(); }},
                                   {QStringLiteral("Generate Password"), [this] { GeneratePasswordforallemployees1Click(); }},
                                   {QStringLiteral("Select All"), [this] { mxXPButton9Click(); }},
                                   {QStringLiteral("Clear Selection"), [this] { mxXPButton10Click(); }},
                                   {QStringLiteral("Exit"), [this] { Exit1Click(); }}});
    const QWidget* smtp = tab(QStringLiteral("SMTP"), {{QStringLiteral("Send Document"), [this] { mpSendBySmtpClick(); }},
                                                    {QStringLiteral("Send Password"), [this] { mpPasswordBySMTP1Click(); }}});
    // findChildren returns the buttons in the order they were created, so position 0 is Send
    // Document and 1 is Send Password. A button put before them in the list above would shift both
    // members.
    const QList<QPushButton*> smtpButtons = smtp->findChildren<QPushButton*>();
    mxBtnSendBySMTP = smtpButtons.at(0);
    mxBtnPasswordBySMTP = smtpButtons.at(1);
    const QWidget* exchange =
        tab(QStringLiteral("MS Exchange"),
            {{QStringLiteral("Send Document"), [this] { mpSendByExchangeClick(); }},
             {QStringLiteral("Send Password"), [this] { mpPasswordByExchangeServer1Click(); }}});
    const QList<QPushButton*> exchangeButtons = exchange->findChildren<QPushButton*>();
    mxBtnSendByExchange = exchangeButtons.at(0);
    mxBtnPasswordByExchange = exchangeButtons.at(1);
    tab(QStringLiteral("Lotus Notes"), {});
    tab(QStringLiteral("Exchange Login"),
        {{QStringLiteral("Login To MS Exchange"), [this] { mpLogintoExchangeServer1Click(); }},
         {QStringLiteral("Log off MS Exchange"), [this] { mpLogoffExchangeServer1Click(); }}});
    // ShowProtocolTabs hides this tab again on each call, so the login commands are reached
    // through the Setting menu.
    PageControl1->setTabVisible(ExchangeLoginTab, false);
    top->addWidget(PageControl1);

    wwDBGrid1IButton = new QPushButton(QStringLiteral("Field Editor"), this);
    connect(wwDBGrid1IButton, &QPushButton::clicked, this, [this] { wwDBGrid1IButtonClick(); });
    top->addWidget(wwDBGrid1IButton, 0, Qt::AlignLeft);

    wwDBGrid1 = new QTableView(this);
    model_ = new EmailGridModel(this);
    wwDBGrid1->setModel(model_);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Selected rows: yellow with black text, focused or not.
    QPalette palette = wwDBGrid1->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(g, QPalette::Highlight, Qt::yellow);
        palette.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    wwDBGrid1->setPalette(palette);
    // Mouse presses on a table view arrive at its viewport, so a filter on the view itself would
    // miss the right click that opens the pop-up menu.
    wwDBGrid1->viewport()->installEventFilter(this);
    // The grid's selection list: rows in the order they were selected, the order a run mails them.
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // Deselected rows leave the list and new ones go to its end. Clicking the row of
                // E3 and then adding E1 gives E3, E1, although E1 stands higher in the grid.
                // Deselected indexes come one per cell, so only column 0 is counted. The row
                // bounds guard against a selection that is larger than the present grid.
                const auto& rows = model_->grid().Rows;
                for (const QModelIndex& index : deselected.indexes())
                    if (index.column() == 0 && index.row() < int(rows.size()))
                        selectionOrder_.removeAll(rows[size_t(index.row())].EmpNo);
                for (const QItemSelectionRange& range : selected)
                    for (int r = range.top(); r <= range.bottom() && r < int(rows.size()); ++r)
                        if (!selectionOrder_.contains(rows[size_t(r)].EmpNo))
                            selectionOrder_ << rows[size_t(r)].EmpNo;
            });
    // A model reset clears the view's selection without sending selectionChanged, so the order
    // list has to be emptied on its own; otherwise it would keep employees of the former grid.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { selectionOrder_.clear(); });
    connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < model_->columnCount())
            wwDBGrid1TitleButtonClick(model_->columns().at(static_cast<size_t>(section)).field);
    });
    top->addWidget(wwDBGrid1);
    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("Select All")), &QAction::triggered, this, [this] { SelectAll1Click(); });
    connect(PopupMenu1->addAction(QStringLiteral("Unselect All")), &QAction::triggered, this, [this] { mxXPButton10Click(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Select Query"), this));
    wwDBLookupComboDlg1 = new QComboBox(this);
    bottom->addWidget(wwDBLookupComboDlg1);
    BitBtn1 = new QPushButton(QStringLiteral("Refresh Query"), this);
    btn1 = new QPushButton(QStringLiteral("Select &All"), this);
    btn2 = new QPushButton(QStringLiteral("Unselect All"), this);
    Button1 = new QPushButton(QStringLiteral("Email Report"), this);
    wwDBComboBox1 = new QComboBox(this);
    wwDBComboBox1->addItems({QStringLiteral("Skip emailed records"), QStringLiteral("Resend emailed records")});
    // Index 0 is tested in fillRunChoices as the choice to skip mailed records, so the two entries
    // may not change places.
    wwDBComboBox1->setCurrentIndex(0);
    for (QPushButton* b : {BitBtn1, btn1, btn2, Button1}) {
        bottom->addWidget(b);
    }
    bottom->addWidget(wwDBComboBox1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btn2, &QPushButton::clicked, this, [this] { mxXPButton10Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Edit2 = new QLineEdit(this);
    Edit2->setVisible(false);
    Edit2->installEventFilter(this);
    top->addLayout(bottom);

    auto* status = new QHBoxLayout;
    for (QLabel*& panel : StatusPanels) {
        panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        status->addWidget(panel);
    }
    top->addLayout(status);
    buildMenus(bar);

    // Holds until FormShow, which replaces the whole Settings object with the one read from the
    // file.
    Settings.FileType = QStringLiteral("PDF");
    StatusPanels[1]->setText(QStringLiteral("Period: ") + context_.PeriodText);
}

TFormEmail::~TFormEmail()
{
    // Clears the global only when it refers to this window, so another instance's entry survives.
    if (FormEmail == this)
        FormEmail = nullptr;
}

// Fills the menu bar and keeps pointers to those actions that ShowProtocolTabs shows or hides
// later. Most entries call the same handlers as the buttons, so a change in a handler affects both
// ways in.
void TFormEmail::buildMenus(QMenuBar* bar)
{
    // The handler is moved into the connection, which then owns it. Entries marked hidden are
    // built in full but made invisible and collected in HiddenItems.
    const auto action = [this](QMenu* menu, const QString& caption, std::function<void()> run, bool hidden = false) {
        QAction* a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, std::move(run));
        if (hidden) {
            a->setVisible(false);
            HiddenItems.push_back(a);
        }
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    action(file, QStringLiteral("Preview IRAS Report"), [this] { Preview1Click(); });
    action(file, QStringLiteral("View/Edit Password"), [this] { MailPassword1Click(); });
    action(file, QStringLiteral("Generate password for all employees"),
           [this] { GeneratePasswordforallemployees1Click(); });
    action(file, QStringLiteral("Exit"), [this] { Exit1Click(); });

    QMenu* admin = bar->addMenu(QStringLiteral("Administrator"));
    QMenu* send = admin->addMenu(QStringLiteral("Send"));
    IrasBySmtp1 = action(send, QStringLiteral("IRAS By SMTP"), [this] { mpSendBySmtpClick(); });
    PasswordBySmtp1 = action(send, QStringLiteral("Password By SMTP"), [this] { mpPasswordBySMTP1Click(); });
    IrasByExchange1 = action(send, QStringLiteral("IRAS By Exchange Server"), [this] { mpSendByExchangeClick(); });
    PasswordByExchange1 =
        action(send, QStringLiteral("Password By Exchange Server"), [this] { mpPasswordByExchangeServer1Click(); });
    IrasByLotus1 = action(send, QStringLiteral("IRAS By Lotus Note"), [] {});
    PasswordByLotus1 = action(send, QStringLiteral("Password By Lotus Notes"), [] {});

    QMenu* setting = bar->addMenu(QStringLiteral("Setting"));
    action(setting, QStringLiteral("User Profile"), [this] { UserProfile1Click(); });
    LoginToExchange1 =
        action(setting, QStringLiteral("Login to MS Exchange"), [this] { mpLogintoExchangeServer1Click(); });
    LogoffExchange1 =
        action(setting, QStringLiteral("Log off MS Exchange Server"), [this] { mpLogoffExchangeServer1Click(); });
    action(setting, QStringLiteral("SMTP Server"), [this] { SMTPServer1Click(); }, true);
    action(setting, QStringLiteral("User Name"), [this] { UserName1Click(); }, true);
    action(setting, QStringLiteral("User Email"), [this] { UserEmail1Click(); }, true);
    action(setting, QStringLiteral("Temporary Directory"), [this] { TemporaryDirectory1Click(); }, true);
    action(setting, QStringLiteral("Payslip File Type"), [this] { PayslipFileType1Click(); }, true);
    action(setting, QStringLiteral("Edit Mail Message"), [this] { EditMailMessage1Click(); }, true);
    QMenu* lotus = setting->addMenu(QStringLiteral("Lotus Note"));
    lotus->menuAction()->setVisible(false);
    HiddenItems.push_back(lotus->menuAction());
    action(lotus, QStringLiteral("Setting"), [this] { User1Click(); });
    auto* group = new QActionGroup(this);
    // The protocol number is captured by value, because the action fires long after this function
    // has ended. The numbers 0, 2 and 11 must agree with the tests in markProtocolItem. The action
    // group keeps a single entry checked.
    const auto radio = [&](const QString& caption, int protocol) {
        QAction* a = action(lotus, caption, [this, protocol] { AutomaticDetect1Click(protocol); });
        a->setCheckable(true);
        group->addAction(a);
        return a;
    };
    AutomaticDetect1 = radio(QStringLiteral("Automatic Detect"), 0);
    VendorIndependentMessaging1 = radio(QStringLiteral("Vendor Independent Messaging"), 2);
    LotusNotesApi1 = radio(QStringLiteral(" Lotus Notes API"), 11);
}

void TFormEmail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window gets a show event each time it reappears. FormShow sets shown_, so settings and
    // memo are read once and edits made since then are not overwritten.
    if (!shown_)
        FormShow();
}

// Returning true for the right click stops it from reaching the grid, so opening the pop-up menu
// leaves the selection untouched. The focus event of Edit2 is passed on after its text has been
// taken over.
bool TFormEmail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == wwDBGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            wwDBGrid1MouseDown(Qt::RightButton, mouse->position().toPoint());
            return true;
        }
    }
    if (watched == Edit2 && event->type() == QEvent::FocusOut)
        Edit2Exit();
    return QDialog::eventFilter(watched, event);
}

// The order matters: the settings come first because the memo's folder, the checked protocol entry
// and the server texts are taken from them. The grid is loaded last, sorted by employee number,
// and is loaded even if the list of stored queries could not be read.
void TFormEmail::FormShow()
{
    shown_ = true;
    ShowProtocolTabs();
    setWindowTitle(QStringLiteral("Kovra Software : Mail E - IRAS"));
    MailMemo.clear();
    PreviewFiles.clear();
    Settings = distribution::ReadMailSettings(distribution::MailSettingsPath(), context_.UserId);
    // Without a memo file MailMemo keeps the empty list set above.
    if (QFileInfo::exists(distribution::MailMemoPath(Settings.MailFolder)))
        MailMemo = distribution::ReadMailMemo(Settings.MailFolder);
    markProtocolItem();
    StatusPanels[0]->setText(QStringLiteral("Ready to send"));
    StatusPanels[2]->setText(QStringLiteral("Server:") + Settings.SmtpServer);
    Edit2->setText(Settings.SmtpServer);

    wwDBLookupComboDlg1->clear();
    db::Query headers(conn_);
    headers.setSql(QStringLiteral("SELECT CODE FROM QUERYHD ORDER BY CODE"));
    if (headers.open()) {
        for (bool on = headers.first(); on; on = headers.next())
            wwDBLookupComboDlg1->addItem(headers.asString(QStringLiteral("CODE")).trimmed());
        // The selection in force, so that the bottom "Select All" picks the employees the grid lists. A
        // selection without a stored query ("ALL" without its row, an ad-hoc one) has no condition of
        // its own here: it selects every listed employee.
        QString inForce = context_.QueryName.trimmed();
        // Removes a closing mark with the blanks before it, so "SALES (AR)" is looked up as
        // "SALES". Names without the mark stay as they are.
        inForce.remove(QRegularExpression(QStringLiteral("\\s*\\(AR\\)$")));
        if (inForce.isEmpty())
            inForce = QStringLiteral("ALL");
        // findText gives -1 when the name is not listed. The name is then put on top and chosen,
        // so the box still shows the selection in force.
        int current = wwDBLookupComboDlg1->findText(inForce);
        if (current < 0) {
            wwDBLookupComboDlg1->insertItem(0, inForce);
            current = 0;
        }
        wwDBLookupComboDlg1->setCurrentIndex(current);
    } else {
        ui::showError(headers.lastError());
    }
    LoadEmailGrid(QStringLiteral("EMP_NO"));
}

// setChecked does not send triggered, so marking an entry here does not call AutomaticDetect1Click
// again. A value other than 2 or 11 shows as automatic detection, while the stored number stays
// unchanged.
void TFormEmail::markProtocolItem()
{
    if (Settings.MailProtocol == 2)
        VendorIndependentMessaging1->setChecked(true);
    else if (Settings.MailProtocol == 11)
        LotusNotesApi1->setChecked(true);
    else
        AutomaticDetect1->setChecked(true);
}

// Shows the commands of the one protocol in the profile: "2" for SMTP, "0" for Exchange, "1" for
// Lotus Notes. Any other text hides the tabs and send entries of all three. These codes are not
// those of Settings.MailProtocol, where 2 means a Lotus menu entry. The profile is read afresh, so
// a changed one takes effect at the next call.
void TFormEmail::ShowProtocolTabs()
{
    const QString protocol = distribution::ProfileProtocol(conn_);
    const bool smtp = protocol == QLatin1String("2");
    const bool exchange = protocol == QLatin1String("0");
    const bool lotus = protocol == QLatin1String("1");
    PageControl1->setTabVisible(SmtpTab, smtp);
    PageControl1->setTabVisible(ExchangeTab, exchange);
    PageControl1->setTabVisible(LotusTab, lotus);
    PageControl1->setTabVisible(ExchangeLoginTab, false);
    IrasBySmtp1->setVisible(smtp);
    PasswordBySmtp1->setVisible(smtp);
    for (QAction* a : {IrasByExchange1, PasswordByExchange1, LoginToExchange1, LogoffExchange1})
        a->setVisible(exchange);
    IrasByLotus1->setVisible(lotus);
    PasswordByLotus1->setVisible(lotus);
}

// Reads the grid under the current QueryCondition and gives it to the model. Each path resets the
// model, so a reload drops the selection and callers that need the selected rows must fetch them
// before.
void TFormEmail::LoadEmailGrid(const QString& orderField)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    distribution::EmailGrid grid =
        distribution::LoadEmailGrid(conn_, context_, QueryCondition, orderField);
    // For the support login the statement is also written to a file, each load replacing the one
    // before. A file that cannot be opened is passed over without a message.
    if (login::isVerifiedSupportLogin(context_.UserId)) {
        const QString path = paths::mapWindowsPath(QStringLiteral("C:\\Temp\\sIrasEmail.txt"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            file.write(grid.Sql.toUtf8());
    }
    QApplication::restoreOverrideCursor();
    if (!grid.Error.isEmpty()) {
        // The rows are emptied so that a failed load does not leave employees on screen who do not
        // belong to the condition in force.
        grid.Rows.clear();
        model_->reset(grid);
        // The database's own words after the formula: a grid that fails with no formula in force
        // (a right of the user's that the database refused) says why.
        ui::showError(distribution::QueryFormulaMessage(QueryCondition) + QStringLiteral("\n") + grid.Error);
        return;
    }
    model_->reset(grid);
    // A width is counted in average characters plus 8 pixels. With 7 pixels a character the
    // employee number column gets 12 * 7 + 8 = 92, or its title's width if that is larger.
    const int charWidth = wwDBGrid1->fontMetrics().averageCharWidth();
    // The designed widths, but never narrower than the column's whole title.
    for (int c = 0; c < model_->columnCount(); ++c)
        wwDBGrid1->setColumnWidth(c, std::max(model_->columns().at(static_cast<size_t>(c)).width * charWidth + 8,
                                              ui::columnTitleWidth(*wwDBGrid1->horizontalHeader(), c)));
}

// Returns the selected numbers in grid order from top to bottom. selectedRows gives the order of
// selection, which is what a run uses.
QStringList TFormEmail::selectedEmployees() const
{
    QStringList numbers;
    const QItemSelectionModel* selection = wwDBGrid1->selectionModel();
    for (int r = 0; r < model_->rowCount(); ++r)
        if (selection->isRowSelected(r, {}))
            numbers << model_->grid().Rows.at(static_cast<size_t>(r)).EmpNo;
    return numbers;
}

// The current row is the one with the focus, which need not be the only selected one. -1 stands
// for no current row.
int TFormEmail::currentRow() const
{
    const QModelIndex current = wwDBGrid1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFormEmail::setCurrentRow(int row)
{
    // Column 1 holds the employee number. Setting the current index also selects the row in this
    // selection mode.
    wwDBGrid1->setCurrentIndex(model_->index(row, 1));
}

// Gathers the matching rows first and applies them in one step, so the selection handler is not
// called for each employee. The rows are added to what is already selected, which is why callers
// clear first. Numbers that the grid does not list are ignored.
void TFormEmail::selectEmployees(const QStringList& numbers, Qt::CaseSensitivity cs)
{
    QItemSelection selection;
    const auto& rows = model_->grid().Rows;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (const QString& n : numbers) {
            if (rows[static_cast<size_t>(r)].EmpNo.compare(n, cs) == 0) {
                selection.select(model_->index(r, 0), model_->index(r, model_->columnCount() - 1));
                break;
            }
        }
    }
    wwDBGrid1->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    wwDBGrid1->viewport()->update();
}

// Turns the chosen query into a condition for the selecting buttons. On failure the message has
// been shown and the output is left alone, so a caller only has to return.
bool TFormEmail::selectionCondition(QString* condition)
{
    const shell::SqlFragment f = distribution::SelectionQueryCondition(conn_, wwDBLookupComboDlg1->currentText(), context_);
    if (!f.ok()) {
        ui::showError(distribution::QueryFormulaMessage(f.error));
        return false;
    }
    *condition = f.sql;
    return true;
}

// Clears first, so a formula or database error leaves nothing selected. The employees come from a
// query of their own, and those missing from the grid drop out in selectEmployees. Numbers are
// compared with case here and without it in btn1Click.
void TFormEmail::mxXPButton9Click()
{
    wwDBGrid1->clearSelection();
    QString condition;
    if (!selectionCondition(&condition))
        return;
    const distribution::EmployeeSelection s = distribution::SelectByQuery(conn_, context_, condition);
    if (!s.Error.isEmpty()) {
        ui::showError(s.Error);
        return;
    }
    selectEmployees(s.EmpNos, Qt::CaseSensitive);
}

void TFormEmail::btn1Click()
{
    wwDBGrid1->clearSelection();
    QString condition;
    if (!selectionCondition(&condition))
        return;
    ShellRunFeedback shellFeedback;
    // Uses the feedback set from outside when there is one, otherwise the local one, which has to
    // live until the query below returns.
    RunFeedback& feedback = Feedback ? *Feedback : shellFeedback;
    const distribution::EmployeeSelection s =
        distribution::SelectByQueryWithProgress(conn_, context_, condition, feedback);
    if (!s.Error.isEmpty()) {
        ui::showError(s.Error);
        return;
    }
    selectEmployees(s.EmpNos, Qt::CaseInsensitive);
}

void TFormEmail::mxXPButton10Click() { wwDBGrid1->clearSelection(); }

// Takes each row of the grid as it stands and ignores the query chosen below, unlike the two
// buttons that select by query.
void TFormEmail::SelectAll1Click() { wwDBGrid1->selectAll(); }

// Applies the chosen query to the grid itself. The condition is kept in QueryCondition, so later
// reloads, such as sorting or the one after a document run, stay within it.
void TFormEmail::BitBtn1Click()
{
    const shell::SqlFragment f =
        distribution::EmailQueryCondition(conn_, wwDBLookupComboDlg1->currentText(), context_);
    if (!f.ok()) {
        // With a bad formula both the condition and the grid are emptied, so the window does not
        // show rows of the former query under the new name.
        QueryCondition.clear();
        model_->reset({});
        ui::showError(distribution::QueryFormulaMessage(f.error));
        return;
    }
    QueryCondition = f.sql;
    LoadEmailGrid(QStringLiteral("EMP_NO"));
}

void TFormEmail::wwDBGrid1TitleButtonClick(const QString& fieldName)
{
    // Cleared before the column is checked, so a click on Selected or SEND_DATE drops the
    // selection although it does not sort. For the other columns the database sorts, through a
    // reload.
    wwDBGrid1->clearSelection();
    const QString field = fieldName.toUpper();
    if (field == QLatin1String("SELECTED") || field == QLatin1String("SEND_DATE"))
        return;
    LoadEmailGrid(field);
}

void TFormEmail::wwDBGrid1MouseDown(Qt::MouseButton button, const QPoint& position)
{
    if (button != Qt::RightButton)
        return;
    LastPopupPosition = position + mapToGlobal(QPoint(0, 0)) + QPoint(20, 20);
    PopupMenu1->popup(LastPopupPosition);
}

// The global is valid only while the editor runs. The dialog reads the settings file itself and
// does not see values changed in Settings.
void TFormEmail::wwDBGrid1IButtonClick()
{
    Form3 = new TForm3;
    Form3->FormShow(distribution::MailSettingsPath());
    ui::execDialog(*Form3);
    delete Form3;
    Form3 = nullptr;
}

void TFormEmail::Exit1Click() { close(); }

void TFormEmail::UserProfile1Click()
{
    {
        // The inner block destroys the profile window before the protocol is read again, since the
        // user may have chosen another one there.
        TfrmUserProfile profile(conn_, this);
        profile.FormShow();
        ui::execDialog(profile);
    }
    ShowProtocolTabs();
}

// Writes and opens the files of the current row, not of the whole selection. Without a current row
// it does nothing.
void TFormEmail::Preview1Click()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Made at the first preview and kept until the window closes, because the viewers still read
    // the files. A folder that could not be made is dropped again, so the next click starts with a
    // new attempt.
    if (!previewFolder_) {
        previewFolder_ = std::make_unique<QTemporaryDir>();
        if (!previewFolder_->isValid()) {
            ui::showError(previewFolder_->errorString());
            previewFolder_.reset();
            return;
        }
    }
    const distribution::PreviewFiles files = distribution::WritePreviewFiles(
        conn_, context_, model_->grid().Rows.at(static_cast<size_t>(row)).EmpNo, previewFolder_->path());
    // Files written before an error are still opened, and the error is shown after them. The paths
    // are remembered for removal in FormClose.
    for (const QString& path : files.Paths) {
        ui::openDocument(path);
        PreviewFiles << path;
    }
    if (!files.Error.isEmpty())
        ui::showError(files.Error);
}

// Opens the password editor on the employees listed in the grid. The model is loaded before the
// dialog and has to outlive it, since the dialog works on it by reference.
void TFormEmail::MailPassword1Click()
{
    PasswordEditMode = true;
    QSet<QString> listed;
    for (const distribution::EmailGridRow& r : model_->grid().Rows)
        listed.insert(r.EmpNo);
    const QSet<QString> sent(SentList.begin(), SentList.end());
    MailPasswordModel employees(conn_);
    QString error;
    if (!employees.load(QDate::currentDate(), PasswordEditMode, listed, sent, &error)) {
        ui::showError(error);
        return;
    }
    TfrmChgPass dialog(employees, this);
    ui::execDialog(dialog);
    // Runs whichever way the dialog was closed, because its result is not looked at.
    if (!employees.post(&error))
        ui::showError(error);
}

void TFormEmail::GeneratePasswordforallemployees1Click()
{
    // Everything after this replaces stored passwords, so a refusal must leave before the cursor
    // changes or the database is touched.
    if (!ui::confirm(QStringLiteral("It will overwrites all the passwords, Continue?"), ui::Answer::No))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const distribution::MailPasswordsResult result = distribution::GenerateMailPasswords(conn_, context_);
    QApplication::restoreOverrideCursor();
    if (!result.IsOk()) {
        ui::showError(result.Message);
        return;
    }
    ui::showMessage(distribution::MailPasswordsMessage(result.Count));
}

void TFormEmail::Button1Click() { PrintEmailReport(); }

// The title is whatever the last SMTP run left in plbltitle, so pressing the button later repeats
// that run's title.
void TFormEmail::PrintEmailReport()
{
    distribution::EmailReport report;
    QString error;
    if (!report.Load(conn_, context_, context_.CompanyName, plbltitle, &error)) {
        ui::showError(error);
        return;
    }
    report::preview(report.ppReportEmail);
}

// Walks the order list and looks up each number's row, asking the selection model again so that
// the list alone does not decide. The search ends at the first selected match, so an employee with
// two grid rows is mailed once. This is a copy, and it stays valid when the grid is reloaded.
std::vector<distribution::EmailGridRow> TFormEmail::selectedRows() const
{
    std::vector<distribution::EmailGridRow> rows;
    const QItemSelectionModel* selection = wwDBGrid1->selectionModel();
    const auto& gridRows = model_->grid().Rows;
    for (const QString& number : selectionOrder_)
        for (int r = 0; r < int(gridRows.size()); ++r)
            if (gridRows[size_t(r)].EmpNo == number && selection->isRowSelected(r, {})) {
                rows.push_back(gridRows[size_t(r)]);
                break;
            }
    return rows;
}

void TFormEmail::setRunning(bool running)
{
    // A second call with the same value must not go on: switching on twice would clear the record
    // of what was disabled, and those commands would stay off.
    if (running == running_)
        return;
    running_ = running;
    if (running) {
        // Every command of the window, menus and pop-up included: a command started from inside a run
        // would start a second run over the same employees.
        disabledForRun_.clear();
        // Only enabled commands are recorded, so the ones that were already off before the run
        // stay off after it.
        for (QAction* a : findChildren<QAction*>())
            if (a->isEnabled()) {
                disabledForRun_.push_back(a);
                a->setEnabled(false);
            }
        for (QWidget* w : findChildren<QWidget*>())
            if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || w == wwDBGrid1 || w == Edit2) &&
                w->isEnabled()) {
                disabledForRun_.push_back(w);
                w->setEnabled(false);
            }
        return;
    }
    // The pointers turn null when an object is destroyed during the run. Both casts then fail and
    // the entry is skipped.
    for (const QPointer<QObject>& o : disabledForRun_) {
        if (auto* a = qobject_cast<QAction*>(o.data()))
            a->setEnabled(true);
        else if (auto* w = qobject_cast<QWidget*>(o.data()))
            w->setEnabled(true);
    }
    disabledForRun_.clear();
}

// Fills the choices that both kinds of run share. PasswordMode has to be set before the call,
// because it is copied from the window.
void TFormEmail::fillRunChoices(distribution::MailRunChoices& choices) const
{
    choices.PasswordMode = PasswordMode;
    choices.SkipEmailed = wwDBComboBox1->currentIndex() == 0;
    choices.FileType = Settings.FileType;
    choices.EncryptedPdfSetting = Settings.EncryptedPdfSetting;
    choices.PauseMilliseconds = MailPauseMilliseconds;
}

// Shared by the document and the password run. Returns an empty text on success and leaves showing
// an error to the caller, which adds its own words or reloads the grid first.
QString TFormEmail::runSmtp(const std::vector<distribution::EmailGridRow>& rows)
{
    plbltitle = distribution::RunningReportTitle(PasswordMode);
    distribution::MailRunOptions options;
    fillRunChoices(options);
    options.CaFile = MailCaFile;
    ShellRunFeedback shellFeedback;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The lambda ends the feedback's life with the run, so it no longer refers to the status panel
    // when the report opens.
    const distribution::MailRunResult result = [&] {
        MailWindowFeedback feedback(*StatusPanels[0], Feedback ? Feedback : &shellFeedback, int(rows.size()));
        return distribution::SendBySmtp(conn_, context_, rows, options, feedback);
    }();
    QApplication::restoreOverrideCursor();
    // The selection is kept on an error. The password command leaves it so for another attempt,
    // while the document command reloads the grid and loses it.
    if (!result.Error.isEmpty())
        return result.Error;
    wwDBGrid1->clearSelection();
    // The report appears only for a run that got past the profile check, under the title the run
    // itself returned.
    if (result.ProfileChecked) {
        plbltitle = result.ReportTitle;
        PrintEmailReport();
    }
    return {};
}

void TFormEmail::mpSendBySmtpClick()
{
    if (running_)
        return;
    if (ui::ask(QStringLiteral("Send the IRAS Document?"), ui::Buttons::YesNo) == ui::Answer::No)
        return;
    // Switched on before the rows are read, so the selection cannot change in between. Each path
    // from here has to switch it off again, including the early return for an empty selection.
    setRunning(true);
    const std::vector<distribution::EmailGridRow> rows = selectedRows();
    if (rows.empty()) {
        setRunning(false);
        ui::showMessage(QStringLiteral("No employee has been selected."));
        return;
    }
    PasswordMode = false;
    db::Query custom(conn_);
    QString error;
    // When this parameter reads QDX, the rows go to SendClientBundles in place of runSmtp, and no
    // e-mail report follows.
    if (shell::GetCustomParameter(custom, QStringLiteral("QDX"), QStringLiteral("QDX")).trimmed() == QLatin1String("QDX")) {
        MailWindowFeedback feedback(*StatusPanels[0], nullptr);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        (void)distribution::SendClientBundles(conn_, context_, rows, MailCaFile, feedback);
        QApplication::restoreOverrideCursor();
        wwDBGrid1->clearSelection();
    } else {
        error = runSmtp(rows);
    }
    // Reloads on success and on failure alike, since some mails may have gone out before an error.
    // The grid returns to the order of employee numbers.
    LoadEmailGrid(QStringLiteral("EMP_NO"));
    if (!error.isEmpty())
        ui::showError(error);
    setRunning(false);
}

void TFormEmail::mpPasswordBySMTP1Click()
{
    if (running_)
        return;
    if (ui::ask(QStringLiteral("Send the email with Password?"), ui::Buttons::YesNo) == ui::Answer::No)
        return;
    // The selection is checked before the window is locked, so the early return has nothing to
    // undo.
    const std::vector<distribution::EmailGridRow> rows = selectedRows();
    if (rows.empty()) {
        ui::showMessage(QStringLiteral("No employee has been selected."));
        return;
    }
    setRunning(true);
    PasswordMode = true;
    const QString error = runSmtp(rows);
    if (!error.isEmpty())
        ui::showMessage(error + QStringLiteral(" Please check SMTP server configuration on your PC."));
    setRunning(false);
}

// Serves documents and passwords alike. The mode is set before fillRunChoices copies it, and it
// later picks the title of the checking listing.
void TFormEmail::runExchange(bool passwordMode)
{
    if (running_)
        return;
    const std::vector<distribution::EmailGridRow> rows = selectedRows();
    if (rows.empty()) {
        ui::showMessage(QStringLiteral("No employee has been selected."));
        return;
    }
    PasswordMode = passwordMode;
    setRunning(true);
    distribution::ExchangeRunOptions options;
    fillRunChoices(options);
    options.Window = MainWindowHandle;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const distribution::ExchangeRunResult result = [&] {
        MailWindowFeedback feedback(*StatusPanels[0], nullptr);
        return distribution::SendByExchange(conn_, context_, rows, options, feedback);
    }();
    QApplication::restoreOverrideCursor();
    wwDBGrid1->clearSelection();
    // The checking listing is made only for a completed run, from the numbers the run reports as
    // sent. A listing that cannot be read shows its error, and the panel still says that sending
    // is complete.
    if (result.Completed) {
        PasswordEditMode = false;
        SentList = result.SentList;
        distribution::MailCheckingListing listing;
        QString error;
        if (listing.Load(conn_, context_, SentList, PasswordMode, context_.AssessmentYear(), context_.CompanyName,
                         QDate::currentDate(), &error))
            report::preview(listing.ppReport2);
        else
            ui::showError(error);
        StatusPanels[0]->setText(QStringLiteral("Send Completed"));
    }
    // Emptied after the listing, so the password editor opened later does not start from the
    // numbers of this run.
    SentList.clear();
    setRunning(false);
}

void TFormEmail::mpSendByExchangeClick() { runExchange(false); }

void TFormEmail::mpPasswordByExchangeServer1Click() { runExchange(true); }

// Shows the notices one after another in the order they arose, each with the box its kind asks
// for. An empty panel text leaves the former status standing.
void TFormEmail::showMapiStep(const distribution::MapiStep& step)
{
    for (const distribution::MapiNotice& notice : step.Notices) {
        switch (notice.kind) {
        case distribution::MapiNotice::Kind::MapiSubsystem:
            ui::showMessage(notice.text, ui::Icon::Error, QStringLiteral("MAPI Subsystem"));
            break;
        case distribution::MapiNotice::Kind::Error:
            ui::showError(notice.text);
            break;
        case distribution::MapiNotice::Kind::Plain:
            ui::showMessage(notice.text, ui::Icon::None);
            break;
        case distribution::MapiNotice::Kind::Information:
            ui::showMessage(notice.text);
            break;
        }
    }
    if (!step.Panel.isEmpty())
        StatusPanels[3]->setText(step.Panel);
}

void TFormEmail::mpLogintoExchangeServer1Click()
{
    distribution::MapiSession& session = distribution::CurrentMapiSession();
    if (session.loggedOn() || session.storeOpen()) {
        ui::showMessage(QStringLiteral("MS Exchanges server connection already established."));
        return;
    }
    // The outcome of the logon comes back as a step, so showMapiStep handles success and failure
    // in one place, as it does for logging off.
    showMapiStep(distribution::LogonExchange(session, MainWindowHandle, distribution::mapi::UseDefault));
}

void TFormEmail::mpLogoffExchangeServer1Click()
{
    distribution::MapiSession& session = distribution::CurrentMapiSession();
    if (!session.loggedOn() || !session.storeOpen()) {
        ui::showMessage(
            QStringLiteral("User not logon into MS Exchange Server. MS Exchanges server connection not yet established."));
        return;
    }
    showMapiStep(distribution::LogoffExchange(session, MainWindowHandle));
}

void TFormEmail::SMTPServer1Click()
{
    QString value = Settings.SmtpServer;
    // A cancelled box returns before anything is changed. A confirmed value lives in Settings and
    // reaches the file when the window closes.
    if (!InputBox::ask(QStringLiteral("SMTP Server"), QStringLiteral("Enter your company SMTP Server"), value))
        return;
    Settings.SmtpServer = value;
    StatusPanels[2]->setText(QStringLiteral("Server:") + value);
}

void TFormEmail::UserName1Click()
{
    QString value = Settings.SenderName;
    if (!InputBox::ask(QStringLiteral("User Name"), QStringLiteral("Enter your name here : "), value))
        return;
    // An emptied name falls back to the user's id, so the sender does not stay nameless.
    Settings.SenderName = value.isEmpty() ? context_.UserId : value;
}

void TFormEmail::UserEmail1Click()
{
    QString value = Settings.SenderAddress;
    // Unlike the name, an emptied address is taken over as it is.
    if (InputBox::ask(QStringLiteral("User Email"), QStringLiteral("Enter your email address here : "), value))
        Settings.SenderAddress = value;
}

void TFormEmail::TemporaryDirectory1Click()
{
    QString value = Settings.MailFolder;
    if (!InputBox::ask(QStringLiteral("Temporary directory"), QStringLiteral("Enter a dir for processing files : "),
                       value))
        return;
    // An emptied folder becomes C:\temp. The folder also decides where FormClose writes the memo.
    Settings.MailFolder = value.isEmpty() ? QStringLiteral("C:\\temp") : value;
}

void TFormEmail::PayslipFileType1Click() {}

void TFormEmail::EditMailMessage1Click()
{
    TfrmMailMsg dialog(MailMemo);
    ui::execDialog(dialog);
    // Without Save the typed text is dropped with the dialog.
    if (dialog.Saved)
        MailMemo = dialog.lines();
}

void TFormEmail::User1Click()
{
    // The location field shows and stores SenderName, the same value that UserName1Click edits, so
    // a change in one place appears in the other.
    TForm6 dialog(Settings.SettingsDataPath, Settings.SenderName, Settings.SenderPassword);
    ui::execDialog(dialog);
    if (!dialog.Saved)
        return;
    Settings.SettingsDataPath = dialog.edtDataPath->text();
    Settings.SenderName = dialog.edtLocation->text();
    Settings.SenderPassword = dialog.edtPassword->text();
}

void TFormEmail::AutomaticDetect1Click(int protocol)
{
    // The value is stored before the mark is set, because markProtocolItem reads it from Settings.
    Settings.MailProtocol = protocol;
    markProtocolItem();
}

void TFormEmail::Edit2Exit() { Settings.SmtpServer = Edit2->text(); }

// The flag makes a second closing call harmless, so the files are written once. Preview files are
// deleted before their folder is released, and the settings are written last.
void TFormEmail::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    distribution::WriteMailMemo(Settings.MailFolder, MailMemo);
    for (const QString& path : PreviewFiles)
        QFile::remove(path);
    PreviewFiles.clear();
    previewFolder_.reset();
    distribution::WriteMailSettings(distribution::MailSettingsPath(), Settings);
}

// QDialog leads accept, reject and the close button through here, so one test holds the window
// open during a run and one call saves its state.
void TFormEmail::done(int result)
{
    // The run's mails and marks belong to the window's connection and state: it closes after the run.
    if (running_)
        return;
    FormClose();
    QDialog::done(result);
}

void MailIRAS1Click(db::Connection& connection, shell::WorkingContext& context)
{
    // The window is freed and the global cleared however the modal loop ends.
    const std::unique_ptr<TFormEmail> form = std::make_unique<TFormEmail>(connection, context);
    if (QWidget* main = QApplication::activeWindow())
        form->MainWindowHandle = main->winId();
    // The global is set before the modal loop starts, so code called from it can find the window.
    // The handle above was taken while the calling window was still the active one.
    FormEmail = form.get();
    ui::execDialog(*form);
}
