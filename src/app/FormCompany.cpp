/*
 * Reads the settings, opens the company list through AdsConnection2 and starts the logon or the
 * re-index, which work with AdsConnection1. FormCreate is the hub, run at construction and again
 * on later activations. Its steps depend on their order: the settings give the data folder, the
 * folder decides which list is opened, and the loaded list gives the staff total. Message boxes
 * and long jobs let events in, so flags guard against re-entry: inSetup_ and setupRaisedMessage_
 * keep a box from restarting the set-up, and busy_ blocks a second job and the closing of the
 * window.
 */
#include "FormCompany.h"

#include "shell/ui/FormMsg.h"
#include "platform/settings/PrivateSettings.h"
#include "platform/db/Admin.h"
#include "platform/db/CompanyList.h"
#include "platform/db/Dialect.h"
#include "platform/db/ServerAddress.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"
#include "platform/ui/Ui.h"
#include "app/FormMain.h"
#include "app/IniSettings.h"
#include "app/LogonSequence.h"
#include "app/PickerGlobals.h"
#include "shell/SchemaUpgrade.h"
#include "shell/ui/ShowNotices.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

TFormCompany* FormCompany = nullptr;

namespace {
const char* const WorkFolderText = "C:\\TEMP";
const char* const FallbackWorkFolderText = "C:\\KOVRATMP";
} // namespace

QString GetFileDateText(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return info.lastModified().toString(QStringLiteral("dd/MM/yyyy"));
}

QString databaseClientVersionText(db::Engine engine)
{
    return QStringLiteral("Qt SQL %1 (%2)").arg(QString::fromLatin1(qVersion()), db::engineLibraryVersion(engine));
}

TFormCompany::TFormCompany(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    // The user name has to be in place before FormCreate, which sets the password only while this
    // connection still belongs to the payroll user. The window is built first as well, since the
    // set-up fills its model and panel.
    AdsConnection1.setUserName(QString::fromLatin1(db::PayrollUser));
    AdsConnection1.setAfterConnect([this](db::Connection&) { AdsConnection1AfterConnect(); });
    AdsConnection2.setKind(db::Kind::FreeTables);
    buildWindow();
    FormCreate();
}

TFormCompany::~TFormCompany()
{
    // The callback captures this picker, while the connection is only referenced by it. Left in
    // place, a later connect would call into a destroyed object.
    AdsConnection1.setAfterConnect({});
    AdsConnection1.disconnect();
    AdsConnection2.disconnect();
    // Another picker may have been stored in the global meanwhile, so it is cleared only when it
    // points here.
    if (FormCompany == this)
        FormCompany = nullptr;
}

void TFormCompany::buildWindow()
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    TableMCompany = new CompanyListModel(this);
    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setModel(TableMCompany);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->verticalHeader()->hide();
    wwDBGrid1->setAlternatingRowColors(true);
    // Widths are counted in average characters so that they follow the font: 15 + 51 + 12 makes
    // 78, and the minimum of 80 leaves a little room, which the stretched last column takes up.
    const int charWidth = wwDBGrid1->fontMetrics().averageCharWidth();
    wwDBGrid1->setColumnWidth(CompanyListModel::CodeColumn, 15 * charWidth);
    wwDBGrid1->setColumnWidth(CompanyListModel::NameColumn, 51 * charWidth);
    wwDBGrid1->setColumnWidth(CompanyListModel::StaffColumn, 12 * charWidth);
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    wwDBGrid1->setMinimumWidth(80 * charWidth);
    wwDBGrid1->setMinimumHeight(18 * wwDBGrid1->fontMetrics().height());
    // The grid, the search box and both buttons share this filter, so the window's keys work
    // wherever the focus is and are seen before the widget's own handling.
    wwDBGrid1->installEventFilter(this);
    connect(wwDBGrid1, &QTableView::doubleClicked, this, [this] { wwDBGrid1DblClick(); });

    LabelTotalStaff = new QLabel(QStringLiteral("Total Staff"), this);
    QFont bold = LabelTotalStaff->font();
    bold.setBold(true);
    LabelTotalStaff->setFont(bold);
    PanelTotalStaff = new QLabel(QStringLiteral("0"), this);
    PanelTotalStaff->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelTotalStaff->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PanelTotalStaff->setMinimumWidth(12 * charWidth);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(LabelTotalStaff);
    totals->addWidget(PanelTotalStaff);

    auto* searchLabel = new QLabel(QStringLiteral("Search"), this);
    wwIncrementalSearch1 = new QLineEdit(this);
    wwIncrementalSearch1->setMaxLength(8);
    wwIncrementalSearch1->installEventFilter(this);
    // textEdited reports only the user's typing. With textChanged, the completion's own setText
    // would call the handler again.
    connect(wwIncrementalSearch1, &QLineEdit::textEdited, this,
            [this](const QString& text) { wwIncrementalSearch1Change(text); });
    BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Logon"), this);
    BitBtn3->setDefault(true);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    BitBtn4 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Exit"), this);
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    BitBtn3->installEventFilter(this);
    BitBtn4->installEventFilter(this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(searchLabel);
    bottom->addWidget(wwIncrementalSearch1);
    bottom->addStretch();
    bottom->addWidget(BitBtn3);
    bottom->addWidget(BitBtn4);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wwDBGrid1);
    layout->addLayout(totals);
    layout->addLayout(bottom);
    wwDBGrid1->setFocus();
}

void TFormCompany::FormCreate()
{
    // A message box shown below lets events run, and an activation arriving then must not start a
    // second set-up inside the first.
    if (inSetup_)
        return;
    inSetup_ = true;
    // The set-up also runs when the picker is reactivated in the middle of a logon, whose schema
    // upgrade may have switched the connection to the administrator: only the payroll user's
    // password is set here, never over the administrator's. One that is not configured is reported
    // by the logon, which needs it.
    const QString payrollPassword = PrivateSettings::value(PrivateSettings::PayrollUserPassword).value_or(QString());
    if (AdsConnection1.userName() == QLatin1String(db::PayrollUser))
        AdsConnection1.setPassword(payrollPassword);
    // A company list on a server is read by the payroll user of its database.
    AdsConnection2.setPassword(payrollPassword);
    if (!exposureReported_) {
        if (const auto warning = PrivateSettings::exposureWarning()) {
            // Set only when there is a warning to show, so the check is repeated at each set-up
            // until one was reported, and then no more.
            exposureReported_ = true;
            report(*warning, false);
        }
    }
    ProcessYear = 2022;
    DataFolder = paths::programFolder();
    // The plain title stands until the list has been opened; only then are the file date and the
    // database version added.
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    // The activation that runs the set-up again may come after the click that caused it (a window
    // system without a window manager activates on the click): the row the officer chose stays
    // chosen while the reloaded list still holds it.
    const QString chosen = currentCompanyCode();
    ReadIniSettings();
    if (!openCompanyList()) {
        // A list that cannot be opened ends the set-up: no work folder, no caption. The emptied list
        // still shows its own total (0), never the total of the list it replaced.
        SumTotalStaff();
        inSetup_ = false;
        return;
    }
    SumTotalStaff();
    // Must come after SumTotalStaff, which moves to the first row. A code that is no longer listed
    // gives a negative row, and the first row stays current.
    if (const int row = TableMCompany->findCode(chosen); row >= 0)
        setCurrentRow(row);
    chooseWorkFolder();
    setWindowTitle(QString::fromLatin1(ApplicationTitle) + QLatin1Char(' ') +
                   GetFileDateText(QCoreApplication::applicationFilePath()) + QStringLiteral("  ") +
                   databaseClientVersionText(db::engineOf(AdsConnection2)));
    inSetup_ = false;
}

QString TFormCompany::ReadIniSettings()
{
    const QString programFolder = paths::programFolder();
    // The INI is looked for in the folder derived from the program folder alone. Its DIR entry can
    // move DataFolder only afterwards, so every set-up reads the same INI, whatever folder the
    // previous one ended with.
    DataFolder = dataFolderFor(programFolder, {});
    const IniSettings ini = readIniSettings(DataFolder + QLatin1String(IniFileName));
    // A read error is reported but does not stop the set-up, which goes on with the values the
    // returned structure holds.
    if (!ini.readError.isEmpty())
        report(QStringLiteral("%1 cannot be read: %2").arg(QLatin1String(IniFileName), ini.readError));
    DictionaryMode = ini.dictionary;
    ProxySetting = ini.proxy;
    TaxAgent = ini.taxAgent;
    SqlLimit = ini.sqlLimitOn();
    AdDomain = ini.adDomain;
    ConsolidatedDatabase = ini.consolidatedDatabase;
    // This switch and the two below are only ever turned on here. Taking the entry out of the INI
    // has no effect until the program is restarted, while the values assigned above follow the
    // file at each set-up.
    if (ini.cipherOn())
        CipherName = QStringLiteral("Cryptograph");
    if (ini.remoteServerOnly())
        RemoteServerOnly = true;
    if (ini.tcpIp())
        TcpIp = true;
    if (!ini.dir.isEmpty())
        DataFolder = dataFolderFor(programFolder, ini.dir);
    // Only the company connection follows the dictionary setting; the kind of the list's
    // connection is not set here.
    AdsConnection1.setKind(ini.dictionaryMode() ? db::Kind::Dictionary : db::Kind::FreeTables);
    if (!ini.taxAgentValid())
        report(QString::fromLatin1(TaxAgentMessage), false);
    return ini.dir;
}

bool TFormCompany::openCompanyList()
{
    // The data folder may have changed since the last set-up, so the old connection is dropped
    // before anything is checked.
    AdsConnection2.disconnect();
    if (const QString refusal = db::locationRefusal(DataFolder, RemoteServerOnly); !refusal.isEmpty()) {
        report(refusal);
        // Without this the grid would go on offering companies of the list that was open before.
        TableMCompany->clear();
        return false;
    }
    // A failed connection is reported and start-up goes on: the opening of the list that follows
    // then fails with the database's own message.
    if (!db::openCompanyList(AdsConnection2, DataFolder))
        report(AdsConnection2.lastError() + QStringLiteral(" Connection Path : ") + DataFolder);
    QString error;
    if (!TableMCompany->load(AdsConnection2, &error)) {
        report(error);
        return false;
    }
    return true;
}

void TFormCompany::SumTotalStaff()
{
    // Adds up the rows already loaded, so it is right only after a load. Rows of 120, 45 and 0
    // show 165, and an emptied list shows 0. A caller that wants a row other than the first must
    // select it afterwards.
    qint64 sum = 0;
    for (const CompanyRow& row : TableMCompany->rows())
        sum += row.totalStaff;
    TotalStaff = static_cast<qint32>(sum);
    PanelTotalStaff->setText(QString::number(TotalStaff));
    setCurrentRow(0);
}

void TFormCompany::chooseWorkFolder()
{
    // The fallback is assumed first and replaced only when the usual folder already exists; that
    // one is never created here. TempFolder keeps the Windows spelling, and the mapped path is
    // used just for the test and the creation. If the creation fails, the message is shown and
    // TempFolder still names the fallback.
    TempFolder = QString::fromLatin1(FallbackWorkFolderText);
    if (QFileInfo(paths::mapWindowsPath(QString::fromLatin1(WorkFolderText))).isDir()) {
        TempFolder = QString::fromLatin1(WorkFolderText);
        return;
    }
    // The work folder receives the user's statements and exports: its owner's alone.
    const QString folder = paths::mapWindowsPath(TempFolder);
    QString error;
    if (!paths::makePrivateFolder(folder, &error))
        report(error + QStringLiteral(". create Error.txt fails!"));
}

void TFormCompany::report(const QString& text, bool error)
{
    // Marked before the box opens, because the activation that onActivated has to ignore can
    // arrive as soon as it closes.
    if (inSetup_)
        setupRaisedMessage_ = true;
    if (error)
        ui::showError(text);
    else
        ui::showMessage(text);
}

int TFormCompany::currentRow() const
{
    if (TableMCompany->rowCount() == 0)
        return -1;
    const QModelIndex index = wwDBGrid1->currentIndex();
    // With rows but no current index the first row counts as highlighted, so a logon or re-index
    // still has a company to work on.
    return index.isValid() ? index.row() : 0;
}

void TFormCompany::setCurrentRow(int row)
{
    const int count = TableMCompany->rowCount();
    // std::clamp needs an upper bound not below the lower one, which an empty list would break
    // with -1.
    if (count == 0)
        return;
    // Callers may step past either end: Page Down on the last of 10 rows asks for row 10 and gets
    // row 9.
    row = std::clamp(row, 0, count - 1);
    // The column the user was in is kept; without a current index it is -1 and becomes 0.
    const int column = std::max(wwDBGrid1->currentIndex().column(), 0);
    wwDBGrid1->setCurrentIndex(TableMCompany->index(row, column));
    wwDBGrid1->selectRow(row);
}

QString TFormCompany::currentCompanyCode() const
{
    const int row = currentRow();
    return row < 0 ? QString() : TableMCompany->rows()[static_cast<size_t>(row)].code;
}

QString TFormCompany::companyDbPathFor(const QString& companyCode)
{
    if (db::isServerAddress(DataFolder))
        return db::companyServerAddress(DataFolder, companyCode);
    // DataFolder has to end with a separator, as the text is joined directly. For a folder
    // "D:/PAY/" and the code "ABC" this gives "D:/PAY/COMPANY/ABC", and in dictionary mode
    // "D:/PAY/COMPANY/ABC/ABC.ADD".
    const QString folder = DataFolder + QStringLiteral("COMPANY/") + companyCode;
    if (DictionaryMode != QLatin1String("YES"))
        return folder;
    return folder + QLatin1Char('/') + companyCode + QStringLiteral(".ADD");
}

QString TFormCompany::companyLocationRefusal(const QString& companyCode) const
{
    QString error;
    // On a server the code becomes part of the address. A code that gives no address is caught
    // here with its own explanation, before the general check is asked about an empty path.
    if (db::isServerAddress(DataFolder) && db::companyServerAddress(DataFolder, companyCode, &error).isEmpty())
        return error;
    return db::locationRefusal(companyDbPathFor(companyCode), RemoteServerOnly);
}

void TFormCompany::wwIncrementalSearch1Change(const QString& text)
{
    // Typing shows the rest of the matching code selected; deleting only moves the row, or the
    // completion would put back what was just deleted.
    const bool deleting = searchTyped_.startsWith(text) && text.size() < searchTyped_.size();
    searchTyped_ = text;
    if (text.isEmpty())
        return;
    const int row = TableMCompany->findCodePrefix(text);
    // Without a match both the row and the typed text stay as they are.
    if (row < 0)
        return;
    setCurrentRow(row);
    if (deleting)
        return;
    const QString code = TableMCompany->rows()[static_cast<size_t>(row)].code;
    if (code.size() > text.size()) {
        // The typed part is kept as typed and only the rest comes from the code: "AB" against
        // "AB01" adds "01". That rest is selected, so the next character typed replaces it.
        wwIncrementalSearch1->setText(text + code.mid(text.size()));
        wwIncrementalSearch1->setSelection(static_cast<int>(text.size()), static_cast<int>(code.size() - text.size()));
    }
}

bool TFormCompany::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        // The company list is read-only, so there is never a pending change to cancel.
        return true;
    // The page keys move by one company, not by a screenful. They count as handled even at the
    // ends or in an empty list, where currentRow gives -1, so the grid's own paging never sees
    // them.
    case Qt::Key_PageUp:
        if (currentRow() > 0)
            setCurrentRow(currentRow() - 1);
        return true;
    case Qt::Key_PageDown:
        if (currentRow() >= 0)
            setCurrentRow(currentRow() + 1);
        return true;
    default: break;
    }
    return false;
}

bool TFormCompany::wwDBGrid1KeyDown(int key)
{
    if (key != Qt::Key_F10)
        return false;
    runReindex();
    return true;
}

void TFormCompany::BitBtn3Click() { runLogon(); }

void TFormCompany::wwDBGrid1DblClick() { BitBtn3Click(); }

bool TFormCompany::beginBusy()
{
    // The flag is kept besides the disabled state because closeEvent asks for it too. Each
    // successful call needs an endBusy on every way out, or the picker stays disabled.
    if (busy_)
        return false;
    busy_ = true;
    setEnabled(false);
    return true;
}

void TFormCompany::endBusy()
{
    busy_ = false;
    setEnabled(true);
}

void TFormCompany::runLogon()
{
    if (!beginBusy())
        return;
    RunLogonSequence(*this);
    endBusy();
}

void TFormCompany::runReindex()
{
    const QString code = currentCompanyCode();
    // The empty code is tested first: were beginBusy called before it, this return would leave the
    // picker busy.
    if (code.isEmpty() || !beginBusy())
        return;
    CompanyDbPath = companyDbPathFor(code);
    if (const QString refusal = companyLocationRefusal(code); !refusal.isEmpty()) {
        ui::showError(refusal);
        endBusy();
        return;
    }
    ui::showMessage(QStringLiteral("System update require! Please ensure all users logout."));
    const bool confirmed =
        ui::ask(QStringLiteral("Re-indexing tables ?"), ui::Buttons::YesCancel, ui::Answer::Yes) == ui::Answer::Yes;
    // The answer is passed on instead of being tested here, so the call is made after Cancel too
    // and its notices are shown either way.
    shell::ShowNotices(shell::ReindexCompany(AdsConnection1, CompanyDbPath, confirmed).notices);
    endBusy();
}

void TFormCompany::BitBtn4Click()
{
    // Both connections are closed first; close() then goes through closeEvent, which frees the
    // main and progress windows before the program is told to quit.
    AdsConnection1.disconnect();
    AdsConnection2.disconnect();
    close();
    ui::quit(0);
}

void TFormCompany::FormClose()
{
    // The logon creates the main window and the progress window once per run; the picker's close
    // is where the run gives them back.
    if (FormMain) {
        // The global is cleared before the delete, so code that runs during the destruction finds
        // null and not a half-destroyed window.
        TFormMain* form = FormMain;
        FormMain = nullptr;
        delete form;
    }
    if (FormMsg)
        FreeFormMsg();
}

void TFormCompany::AdsConnection1AfterConnect()
{
    const QString version = db::engineVersion(AdsConnection1);
    // Only the first two characters count, so "12.4" matches; for other versions the connection is
    // left as it is.
    if (version.left(2) == QLatin1String("12"))
        db::setStatementLimit(AdsConnection1, 0);
}

bool TFormCompany::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        onActivated();
    return QWidget::event(e);
}

void TFormCompany::onActivated()
{
    if (inSetup_) {
        // The box that took the focus has closed while the set-up is still running.
        setupRaisedMessage_ = false;
        return;
    }
    // An activation caused by one of the set-up's own boxes uses up the flag and does nothing
    // else. The next one, for example on return from another program, finds it cleared and reads
    // the list afresh.
    if (setupRaisedMessage_) {
        setupRaisedMessage_ = false;
        return;
    }
    FormCreate();
}

bool TFormCompany::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // The window's keys come first for all watched widgets; F10 is tried only when the grid
        // itself received the key.
        if (FormKeyDown(key))
            return true;
        if (watched == wwDBGrid1 && wwDBGrid1KeyDown(key))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TFormCompany::closeEvent(QCloseEvent* e)
{
    // Closing runs FormClose, which deletes the main window and the progress window, and a running
    // job may still be using them.
    if (busy_) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void TFormCompany::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Centred at the first showing only, so a position the user chose later is kept.
    if (centred_)
        return;
    centred_ = true;
    // The window's own centre is taken from the screen's: (959, 519) less (399, 299) puts an 800
    // by 600 window at (560, 220) on a free area of 1920 by 1040.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}
