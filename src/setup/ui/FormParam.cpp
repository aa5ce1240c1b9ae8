/*
 * Edits the year's parameter rows, each held as a map from column name to value, with one row at a
 * time on the Setup page. showRow copies a row into stored_ (as read), loaded_ (as first shown)
 * and row_ (being edited). The controls' signals write into row_, and loadControls brings row_
 * back to the controls, with loading_ set so that the two do not answer each other. postRow checks
 * row_, stores it and rereads the list. The reference row ref_ and the residence tick are kept
 * apart from row_ and stored on closing. FormShow must run before the dialog is executed, since it
 * fills the lists and loads the rows.
 */
#include "setup/ui/FormParam.h"

#include "platform/dataui/DateBox.h"
#include "platform/ui/QtUi.h"
#include "platform/ui/ScrollingPage.h"
#include "setup/ui/FormPrdInit.h"
#include "shell/ui/LookupDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using setup::ParameterRow;
using setup::Text;

TFormParam* FormParam = nullptr;

namespace {

const QString Hint = QStringLiteral("   <F4>/<Right Click>  - Delete  code   <Insert>/<Double Click> - Add Code      ");
// Used by both ways of deleting, DeleteRowKey and NavigatorDelete.
const QString DefaultSetting = QStringLiteral("Deletion failed. Can not delete default setting!");

// The caption is what the user sees and the code is the entry's data, which is what gets stored:
// "Monthly" writes "M". Look-ups go by the code, so captions can change without touching stored
// rows.
QComboBox* codeList(const std::vector<std::pair<QString, QString>>& entries)
{
    auto* box = new QComboBox;
    for (const auto& [caption, code] : entries)
        box->addItem(caption, code);
    return box;
}

// The key of a row's identity within its map; reloadRows uses it to find the same row again after
// a reread.
QString rowIdKey() { return QString::fromLatin1(setup::RowIdKey); }

} // namespace

TFormParam::TFormParam(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : SetupDialog(parent), conn_(connection), ctx_(context), store_(connection, context)
{
    setWindowTitle(QStringLiteral("IRAS Parameter Setup"));
    build();
}

TFormParam::~TFormParam()
{
    if (FormParam == this)
        FormParam = nullptr;
}

QString TFormParam::year() const { return ctx_.IncomeYear; }

// Creates the controls and their connections once, from the constructor. Texts that contain a year
// and the period and NSP lists are left to FormShow.
void TFormParam::build()
{
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget;
    TabMain = new QWidget;
    // The page of answers is taller than a laptop's screen: it scrolls there, the navigator and Close
    // staying in reach below it.
    auto* setupPage = new ui::ScrollingPage;
    TabSetup = setupPage;
    PageControl1->addTab(TabMain, QStringLiteral("Main"));
    PageControl1->addTab(TabSetup, QStringLiteral("Setup"));
    layout->addWidget(PageControl1);

    auto* mainLayout = new QVBoxLayout(TabMain);
    Grid = new QTableWidget(0, 3);
    Grid->setHorizontalHeaderLabels({QStringLiteral("COMPANY_CODE"), QStringLiteral("CO_REG"), QStringLiteral("COMPANY")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is for display and choice of a row; the registration number is changed through
    // ChooseCoReg.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    watchGridKeys(Grid);
    mainLayout->addWidget(Grid);
    // A double click on CO_REG (column 1) of a row being inserted reopens the choice of company.
    // On other cells, and on stored rows, it starts a new row.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == 1 && current_ >= 0 && inserting_)
            ChooseCoReg();
        else
            AddRow();
    });
    connect(Grid, &QWidget::customContextMenuRequested, this, [this] { DeleteRowKey(); });
    // Moves made by the form itself happen under loading_ and must not post or switch rows.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!loading_)
            GridRowChanged(row);
    });

    auto* setupContent = new QWidget;
    auto* setupLayout = new QVBoxLayout(setupContent);
    auto* company = new QGroupBox(QStringLiteral("Company Infomation"));
    auto* companyForm = new QFormLayout(company);
    CompanyType = codeList({{"Mindef", "1"}, {"Govt Dept", "4"}, {"Statutory Boards", "5"}, {"Private Sector", "6"},
                            {"Others", "9"}});
    companyForm->addRow(QStringLiteral("Type of  Organisation"), CompanyType);
    // "NA" carries an empty code, so a row without a payment code is shown as "NA" rather than as
    // a blank box.
    CommPayment = codeList({{"Monthly", "M"}, {"Others", "O"}, {"NA", ""}});
    companyForm->addRow(QStringLiteral("1.  Gross Commission\npayment by"), CommPayment);
    CommPeriod1 = new QComboBox;
    CommPeriod2 = new QComboBox;
    auto* comm = new QHBoxLayout;
    comm->addWidget(CommPeriod1);
    comm->addWidget(new QLabel(QStringLiteral("To")));
    comm->addWidget(CommPeriod2);
    companyForm->addRow(QStringLiteral("Gross Commission for period"), comm);
    PayerId = codeList({{"UEN -- BUSINESS (ROB)", "7"}, {"UEN -- LOCAL COMPANY (ROC)", "8"}, {"ASGD", "A"}, {"ITR", "I"},
                        {"UEN - OTHERS", "U"}});
    companyForm->addRow(QStringLiteral("Payer's ID Type"), PayerId);
    DirectorApproval = new dataui::DateBox;
    companyForm->addRow(QStringLiteral("Director's fee approval Date"), DirectorApproval);
    BonusFrom = new QComboBox;
    BonusTo = new QComboBox;
    auto* bonus = new QHBoxLayout;
    bonus->addWidget(BonusFrom);
    bonus->addWidget(new QLabel(QStringLiteral("To")));
    bonus->addWidget(BonusTo);
    companyForm->addRow(QStringLiteral("Bonus for period"), bonus);
    BonusDeclared = new dataui::DateBox;
    BonusDeclaredLabel = new QLabel;
    companyForm->addRow(BonusDeclaredLabel, BonusDeclared);
    setupLayout->addWidget(company);

    auto* contact = new QGroupBox;
    auto* contactForm = new QFormLayout(contact);
    AuthorisedPerson = new QLineEdit;
    AuthorisedPerson->setMaxLength(40);
    Designation = new QLineEdit;
    Designation->setMaxLength(40);
    EmailAddr = new QLineEdit;
    EmailAddr->setMaxLength(50);
    contactForm->addRow(QStringLiteral("5.  Authorised person\nmaking the declaration *"), AuthorisedPerson);
    contactForm->addRow(QStringLiteral("Designation *"), Designation);
    contactForm->addRow(QStringLiteral("Email address of contact person*"), EmailAddr);
    IncomeTax = new QCheckBox(QStringLiteral("  Employee's Income Tax Borne By employer?"));
    contactForm->addRow(IncomeTax);
    setupLayout->addWidget(contact);

    auto* supplementary = new QGroupBox(QStringLiteral("IR8A Supplimentary Form (If Applicable)"));
    auto* suppForm = new QFormLayout(supplementary);
    Paid19971998 = new QCheckBox;
    suppForm->addRow(Paid19971998);
    BonusPeriod = new QComboBox;
    BonusPeriodLabel = new QLabel;
    suppForm->addRow(BonusPeriodLabel, BonusPeriod);
    Include1 = new QCheckBox;
    suppForm->addRow(Include1);
    setupLayout->addWidget(supplementary);

    auto* other = new QGroupBox(QStringLiteral("Other Parameters "));
    auto* otherForm = new QFormLayout(other);
    Nsp1 = new QComboBox;
    Nsp2 = new QComboBox;
    otherForm->addRow(QStringLiteral("NSP Code 1"), Nsp1);
    otherForm->addRow(QStringLiteral("NSP Code 2"), Nsp2);
    IsConverted = new QCheckBox;
    otherForm->addRow(IsConverted);
    ConvertPeriod = new QComboBox;
    otherForm->addRow(QStringLiteral(" up to Period"), ConvertPeriod);
    ErisDate = new dataui::DateBox;
    otherForm->addRow(QStringLiteral("ERIS START-UPs Date\n(Share Option only)"), ErisDate);
    ComputeResidence = new QCheckBox(QStringLiteral("Auto Compute Residence Value (For Appendix 8A)"));
    otherForm->addRow(ComputeResidence);
    RecalculateCpf = new QCheckBox(QStringLiteral("Recalculate CPF"));
    otherForm->addRow(RecalculateCpf);
    OverwriteHlp = new QCheckBox(QStringLiteral("Overwrite Benefit In Kind - Cost of Home Leave Passage based on "
                                                "computation from Payroll - Allowance"));
    otherForm->addRow(OverwriteHlp);
    setupLayout->addWidget(other);

    auto* bonusp = new QGroupBox(QStringLiteral("BONUSP setting Parameter"));
    auto* bonuspForm = new QVBoxLayout(bonusp);
    BonusPaid1999 = new QCheckBox;
    Include2 = new QCheckBox;
    RefInclude2 = new QCheckBox;
    bonuspForm->addWidget(BonusPaid1999);
    bonuspForm->addWidget(Include2);
    bonuspForm->addWidget(RefInclude2);
    setupLayout->addWidget(bonusp);
    setupPage->setContent(setupContent);

    // A row may have none of these dates, and an empty box has to be able to show that.
    for (dataui::DateBox* d : {DirectorApproval, BonusDeclared, ErisDate})
        d->setEmptyAllowed(true);

    auto* bottom = new QHBoxLayout;
    Navigator = new QWidget;
    auto* nav = new QHBoxLayout(Navigator);
    nav->setContentsMargins(0, 0, 0, 0);
    // The controls write into row_ as soon as they change, so there is no edit mode to enter and
    // Edit has an empty handler.
    const std::pair<const char*, std::function<void()>> buttons[] = {
        {"Insert", [this] { AddRow(); }},
        {"Delete", [this] { NavigatorDelete(); }},
        {"Edit", [] {}},
        {"Post", [this] { wwDBNavigator1PostClick(); }},
        {"Cancel", [this] { NavigatorCancel(); }},
        {"Refresh", [this] { NavigatorRefresh(); }},
    };
    for (const auto& [caption, handler] : buttons) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        connect(b, &QPushButton::clicked, this, handler);
        nav->addWidget(b);
    }
    bottom->addWidget(Navigator);
    HintPanel = new QLabel(Hint);
    // The hint wraps rather than widen the window past a laptop's screen, which would push Close off it;
    // a few words to a line, so that it does not grow tall instead.
    HintPanel->setWordWrap(true);
    HintPanel->setMinimumWidth(HintPanel->fontMetrics().averageCharWidth() * 20);
    bottom->addWidget(HintPanel, 1);
    CloseButton = new QPushButton(QStringLiteral("&Close"));
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);

    // The helpers from here on tie a control to a column of row_. The column name is captured as a
    // bare pointer, so it must be a string literal, which lives as long as the program. Each name
    // must match the one loadControls reads for the same control.
    auto bindCode = [this](QComboBox* box, const char* column) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, column](int) {
            if (!loading_)
                row_.insert(QString::fromLatin1(column), box->currentData().toString());
        });
    };
    bindCode(CompanyType, "COMPANY_TYPE");
    bindCode(PayerId, "PAYER_ID");
    bindCode(CommPayment, "COMM_PAYMENT");
    bindCode(CommPeriod1, "COMM_PERIOD1");
    bindCode(CommPeriod2, "COMM_PERIOD2");
    bindCode(BonusFrom, "BONUS_FROM");
    bindCode(BonusTo, "BONUS_TO");
    bindCode(BonusPeriod, "BONUS_PERIOD");
    bindCode(ConvertPeriod, "CONVERTPERIOD");
    bindCode(Nsp1, "NSP1");
    bindCode(Nsp2, "NSP2");
    // activated comes from a choice by the user and not from setCurrentIndex, so loading a row
    // cannot start the follow-up in BonusPeriodCloseUp. It arrives after currentIndexChanged, when
    // BONUS_PERIOD is already in row_.
    connect(BonusPeriod, &QComboBox::activated, this, &TFormParam::BonusPeriodCloseUp);
    auto bindDate = [this](dataui::DateBox* edit, const char* column) {
        connect(edit, &dataui::DateBox::dateChanged, this, [this, column](const QDate& d) {
            if (!loading_)
                row_.insert(QString::fromLatin1(column), QVariant(d));
        });
    };
    bindDate(DirectorApproval, "DIRECTOR_APPROVAL");
    bindDate(BonusDeclared, "1998_BONUS_DECLARED");
    bindDate(ErisDate, "ERIS_DATE");
    auto bindText = [this](QLineEdit* edit, const char* column) {
        connect(edit, &QLineEdit::textEdited, this, [this, column](const QString& t) {
            if (!loading_)
                row_.insert(QString::fromLatin1(column), t);
        });
    };
    bindText(AuthorisedPerson, "AUTHORISED_PERSON");
    bindText(Designation, "DESIGNATION");
    bindText(EmailAddr, "EMAIL_ADDR");
    // These columns hold the letters "T" and "F". A box that is not toggled leaves its column
    // untouched, so an empty flag does not turn into "F" just by being shown.
    auto bindFlag = [this](QCheckBox* box, const char* column) {
        connect(box, &QCheckBox::toggled, this, [this, column](bool on) {
            if (!loading_)
                row_.insert(QString::fromLatin1(column), on ? QStringLiteral("T") : QStringLiteral("F"));
        });
    };
    bindFlag(IncomeTax, "INCOME_TAX");
    bindFlag(Include1, "INCLUDE1");
    bindFlag(BonusPaid1999, "BONUS_PAID_1999");
    bindFlag(Include2, "INCLUDE2");
    bindFlag(IsConverted, "IS_CONVERTED");
    // Not bound with bindFlag, because clearing this answer must clear INCLUDE1 too.
    connect(Paid19971998, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading_)
            Item3Clicked(on);
    });
    // This tick belongs to the reference row: it goes into ref_ and is written by postReference,
    // not by postRow.
    connect(RefInclude2, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading_)
            ref_.insert(QStringLiteral("INCLUDE2"), on ? QStringLiteral("T") : QStringLiteral("F"));
    });
    // Unlike the letter flags, these two columns hold real booleans, and loadControls reads them
    // with toBool.
    auto bindLogical = [this](QCheckBox* box, const char* column) {
        connect(box, &QCheckBox::toggled, this, [this, column](bool on) {
            if (!loading_)
                row_.insert(QString::fromLatin1(column), on);
        });
    };
    bindLogical(RecalculateCpf, "RECALCULATE_CPF");
    bindLogical(OverwriteHlp, "IS_OVERWRITE_HLP");
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormParam::PageChanged);
}

// Prepares the year, sets captions and visibility, fills the lists and loads the rows last. The
// lists must come before the rows: loadControls looks the stored codes up in them and would append
// each one it misses as an extra entry.
void TFormParam::FormShow()
{
    loading_ = true;
    // Switches the checks in wwTableParaBeforePost off until the rows are loaded.
    checkAttached_ = false;
    // Runs before the rows are read, so that YearRows sees what the preparation stored. A failure
    // is shown and loading goes on with the rows that are there.
    const RunResult prepared = store_.PrepareYear();
    if (!prepared.IsOk())
        ui::showError(prepared.Message);
    for (const QString& line : prepared.Lines)
        ui::showError(line);

    HintPanel->hide();
    Navigator->hide();
    // The Main page with its grid is for several companies; with a single one the user sees just
    // the Setup page and no navigator.
    PageControl1->setTabVisible(0, false);
    if (ctx_.MultiCompany) {
        PageControl1->setTabVisible(0, true);
        Navigator->show();
    }
    PageControl1->setCurrentWidget(TabSetup);
    // The page switches above can run PageChanged, which shows the hint for Main; the window opens
    // on Setup, where it stays hidden.
    HintPanel->hide();

    ComputeResidence->setChecked(store_.ComputeResidence());
    // The tick is not a column of row_, so its starting value is kept here for changedByUser and
    // FormCloseQuery to compare with.
    residenceLoaded_ = ComputeResidence->isChecked();

    const auto reference = store_.ReferenceRow();
    // Both copies start equal. Without a reference row both are empty, and postReference then has
    // nothing to do.
    refStored_ = ref_ = reference ? *reference : ParameterRow();
    // These stay hidden until ShowHiddenControls. IncomeTax shows from the start when the
    // reference row has it as "T".
    Include1->hide();
    Include2->hide();
    RefInclude2->hide();
    IncomeTax->setVisible(Text(ref_, QStringLiteral("INCOME_TAX")) == QLatin1String("T"));

    const QString y = year();
    // For income year 2023 this is "2022"; the captions below are put together from prev, y and
    // next.
    const QString prev = QString::number(ctx_.IncomeYearNo() - 1);
    const QString next = ctx_.AssessmentYear();
    Paid19971998->setText(QStringLiteral("3.  Do you have ") + prev + QStringLiteral("  Bonus that are paid in ") + y +
                          QStringLiteral(" ( Y/N) ? (Exclude BONUSP)"));
    BonusPeriodLabel->setText(QStringLiteral("For ") + prev + QStringLiteral(" Bonus  paid in ") + y + QStringLiteral(" up to"));
    Include1->setText(QStringLiteral("Do you wish to include ") + prev +
                      QStringLiteral(" bonus's CPF contribution  in  the supplimentary form ?"));
    BonusPaid1999->setText(QStringLiteral("4.  Do you have ") + y + QStringLiteral(" Bonus that are paid in ") + next +
                           QStringLiteral(" ( Y/N) ? (For BONUSP Only)"));
    Include2->setText(QStringLiteral("Do you wish to include ") + next +
                      QStringLiteral(" Bonus' CPF contribution in Current Year Tax assessment?"));
    RefInclude2->setText(QStringLiteral("Do you wish to include ") + y +
                         QStringLiteral(" Bonus' CPF contribution in Current Year Tax assessment?"));
    IsConverted->setText(QStringLiteral("Please tick if your Database was converted from other payroll software in year ") + y);
    BonusDeclaredLabel->setText(QStringLiteral("2. ") + y + QStringLiteral(" Non-Contractual Bonus declared date on"));

    RecalculateCpf->setVisible(false);
    // Offered just when the table has the column.
    OverwriteHlp->setVisible(store_.columns().overwriteHlp);

    // The empty entry comes first, so an entry's index is its month: for 2023, index 3 is
    // "202303". BonusPeriodCloseUp relies on this.
    for (QComboBox* box : {CommPeriod1, CommPeriod2, BonusFrom, BonusTo, BonusPeriod, ConvertPeriod}) {
        box->clear();
        box->addItem(QString(), QString());
        for (int m = 1; m <= 12; ++m) {
            const QString p = y + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
            box->addItem(p, p);
        }
    }
    for (QComboBox* box : {Nsp1, Nsp2}) {
        // Clearing first keeps a second FormShow from doubling the entries, and drops values that
        // loadControls had appended.
        box->clear();
        box->addItem(QString(), QString());
        for (const auto& [code, desc] : store_.AllowanceCodes())
            box->addItem(code + QStringLiteral(" - ") + desc, code);
    }

    // Looks for the row of the working company's registration number, then falls back to the first
    // row. With no rows current_ stays -1 and the page shows an empty row.
    rows_ = store_.YearRows();
    current_ = -1;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        if (Text(rows_[i], QStringLiteral("CO_REG")) == ctx_.CoReg.trimmed()) {
            current_ = i;
            break;
        }
    if (current_ < 0 && !rows_.empty())
        current_ = 0;
    // The row is passed on by its identity, not its index, because reloadRows reads the list
    // again.
    reloadRows(current_ >= 0 ? rows_[current_].value(rowIdKey()) : QVariant());
    checkAttached_ = true;
    loading_ = false;
    setWindowTitle(QStringLiteral("IRAS Parameter Setup - [ ") + ctx_.CoReg + QStringLiteral(" ]"));
}

// Rereads the year's rows, fills the grid and shows the row with the given identity. If that is
// invalid or no longer there, the first row is shown, or none when the list is empty.
void TFormParam::reloadRows(const QVariant& keepRowId)
{
    // The earlier value is put back at the end instead of false: FormShow calls this while it is
    // loading itself and must stay muted afterwards.
    const bool wasLoading = loading_;
    loading_ = true;
    rows_ = store_.YearRows();
    int current = rows_.empty() ? -1 : 0;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        if (keepRowId.isValid() && rows_[i].value(rowIdKey()) == keepRowId)
            current = i;
    Grid->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        int c = 0;
        for (const char* column : {"COMPANY_CODE", "CO_REG", "COMPANY"})
            Grid->setItem(i, c++, new QTableWidgetItem(Text(rows_[i], QString::fromLatin1(column))));
    }
    // Under loading_ this move does not reach GridRowChanged, so showRow is called directly below.
    if (current >= 0)
        Grid->setCurrentCell(current, 0);
    showRow(current);
    loading_ = wasLoading;
}

// Every move to a stored row comes here, so that the page and the caption always name the same row.
void TFormParam::showRow(int index)
{
    const bool wasLoading = loading_;
    loading_ = true;
    current_ = index;
    // An index outside the list, such as -1 for an empty year, gives an empty row.
    stored_ = index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[index] : ParameterRow();
    row_ = stored_;
    // May put a conversion period into row_ that the stored row lacks. stored_ is taken before
    // this and loaded_ after it, so an offered value counts as something to store (isEditing) but
    // not as a change by the user (changedByUser).
    setup::OfferConvertPeriod(row_, year());
    loaded_ = row_;
    inserting_ = false;
    loadControls();
    updateCaption();
    loading_ = wasLoading;
}

// Brings the controls in line with row_, and RefInclude2 with ref_. It can be called after a
// change to either map, since loading_ stops the controls from writing back.
void TFormParam::loadControls()
{
    const bool wasLoading = loading_;
    loading_ = true;
    auto pick = [this](QComboBox* box, const char* column) {
        const QString value = Text(row_, QString::fromLatin1(column));
        int i = box->findData(value);
        // A stored code outside the list is appended with the code as its caption, so the box
        // shows it instead of going blank. A period 202212 in a row of 2023 is kept this way.
        if (i < 0 && !value.isEmpty()) {
            box->addItem(value, value);
            i = box->count() - 1;
        }
        // An empty value selects the empty entry where the list has one; otherwise -1 leaves the
        // box blank.
        box->setCurrentIndex(i < 0 ? -1 : i);
    };
    pick(CompanyType, "COMPANY_TYPE");
    pick(PayerId, "PAYER_ID");
    pick(CommPayment, "COMM_PAYMENT");
    pick(CommPeriod1, "COMM_PERIOD1");
    pick(CommPeriod2, "COMM_PERIOD2");
    pick(BonusFrom, "BONUS_FROM");
    pick(BonusTo, "BONUS_TO");
    pick(BonusPeriod, "BONUS_PERIOD");
    pick(ConvertPeriod, "CONVERTPERIOD");
    pick(Nsp1, "NSP1");
    pick(Nsp2, "NSP2");
    auto date = [this](dataui::DateBox* edit, const char* column) {
        edit->setDate(setup::DateOf(row_, QString::fromLatin1(column)));
    };
    date(DirectorApproval, "DIRECTOR_APPROVAL");
    date(BonusDeclared, "1998_BONUS_DECLARED");
    date(ErisDate, "ERIS_DATE");
    AuthorisedPerson->setText(Text(row_, QStringLiteral("AUTHORISED_PERSON")));
    Designation->setText(Text(row_, QStringLiteral("DESIGNATION")));
    EmailAddr->setText(Text(row_, QStringLiteral("EMAIL_ADDR")));
    auto flag = [this](QCheckBox* box, const char* column) {
        // Just "T" ticks the box; "F", an empty value and other letters leave it clear.
        box->setChecked(Text(row_, QString::fromLatin1(column)) == QLatin1String("T"));
    };
    flag(IncomeTax, "INCOME_TAX");
    flag(Paid19971998, "PAID_1997_1998");
    flag(Include1, "INCLUDE1");
    flag(BonusPaid1999, "BONUS_PAID_1999");
    flag(Include2, "INCLUDE2");
    flag(IsConverted, "IS_CONVERTED");
    RefInclude2->setChecked(Text(ref_, QStringLiteral("INCLUDE2")) == QLatin1String("T"));
    RecalculateCpf->setChecked(row_.value(QStringLiteral("RECALCULATE_CPF")).toBool());
    OverwriteHlp->setChecked(row_.value(QStringLiteral("IS_OVERWRITE_HLP")).toBool());
    loading_ = wasLoading;
}

// Tells whether postRow has something to write. A new row counts even if nothing was typed,
// because it is not in the table yet.
bool TFormParam::isEditing() const { return inserting_ || !setup::SameValues(row_, stored_); }

bool TFormParam::changedByUser() const
{
    // Compares with loaded_, not stored_, so that a period offered by showRow does not raise the
    // save question on closing. The residence tick is added because row_ does not hold it.
    return inserting_ || !setup::SameValues(row_, loaded_) || ComputeResidence->isChecked() != residenceLoaded_;
}

// For changes made by code: row_ first, then the controls. While loading, the refresh is left to
// the loading in progress.
void TFormParam::setValue(const QString& column, const QVariant& value)
{
    row_.insert(column, value);
    if (!loading_)
        loadControls();
}

void TFormParam::updateCaption()
{
    setWindowTitle(QStringLiteral("IRAS Parameter Setup - [ ") + Text(row_, QStringLiteral("CO_REG")) + QStringLiteral(" ]"));
}

bool TFormParam::wwTableParaBeforePost()
{
    if (!checkAttached_)
        return true;
    QStringList notices;
    // Notices are shown and the post goes on; an error is shown and refuses it.
    const QString error = setup::BeforePostError(row_, ctx_, &notices);
    for (const QString& n : notices)
        ui::showMessage(n);
    if (!error.isEmpty()) {
        ui::showError(error);
        return false;
    }
    return true;
}

// Stores row_ if it differs from what was read. True means that the row is stored or needed no
// storing, so callers may move on; on false the message has been shown and row_ is unchanged,
// ready to be corrected.
bool TFormParam::postRow()
{
    if (!isEditing())
        return true;
    // One row per registration number: refused in words before the store, whatever the engine would say.
    if (inserting_ || Text(row_, QStringLiteral("CO_REG")) != Text(stored_, QStringLiteral("CO_REG"))) {
        const QString taken = store_.RegistrationTaken(row_);
        if (!taken.isEmpty()) {
            ui::showError(taken);
            return false;
        }
    }
    if (!wwTableParaBeforePost())
        return false;
    ParameterRow stored;
    const RunResult result = store_.Store(row_, &stored);
    if (!result.IsOk()) {
        ui::showError(result.Message);
        return false;
    }
    // The identity comes from the row the store handed back. The reread ends in showRow, which
    // also ends inserting and makes the stored values the new base for comparison.
    reloadRows(stored.value(rowIdKey()));
    return true;
}

bool TFormParam::postReference()
{
    // Empty means that the year has no reference row, and equal means that its tick was not
    // changed; neither needs a write.
    if (ref_.isEmpty() || setup::SameValues(ref_, refStored_))
        return true;
    const RunResult result = store_.Store(ref_);
    if (!result.IsOk()) {
        ui::showError(result.Message);
        return false;
    }
    // Moves the base along, so a further attempt to close does not write the same row again.
    refStored_ = ref_;
    return true;
}

// Offers the recalculation after a post, as long as the table has the column and the row is not
// marked as done. A refusal or failure leaves the mark off, so the offer returns at the next post.
void TFormParam::PromptRecalculateCpf()
{
    if (!store_.columns().recalculateCpf || row_.value(QStringLiteral("RECALCULATE_CPF")).toBool())
        return;
    QString error;
    const std::optional<bool> defined = setup::PayrollYearDefined(conn_, ctx_.IncomeYear, &error);
    // No value means that the query failed; a value of false means that payroll does not have this
    // year set up.
    if (!defined) {
        ui::showError(error);
        return;
    }
    if (!*defined) {
        ui::showMessage(QStringLiteral("Cannot locate company setup ! "));
        return;
    }
    if (!AskAndRecalculateCpf(conn_, ctx_))
        return;
    // The mark is set after the recalculation has reported success, and needs a post of its own
    // because the row was stored before.
    setValue(QStringLiteral("RECALCULATE_CPF"), true);
    postRow();
}

// Runs the checks in order, then asks about saving and stores the row, the residence tick and the
// reference row. The first refusal keeps the window open. Some steps change row_ on the way, so
// their order matters.
bool TFormParam::FormCloseQuery()
{
    if (current_ < 0 && !inserting_)
        return true;
    // Taken before the checks below empty the cut-off on their own.
    const bool changed = changedByUser();
    const QString y = year();
    // The three checks are evaluated together, but just the first message found is shown.
    for (const QString& error : {setup::OrganisationTypeError(row_), setup::PayerIdError(row_),
                                 setup::DirectorApprovalError(row_, y)}) {
        if (!error.isEmpty()) {
            ui::showError(error);
            return false;
        }
    }
    if (Text(row_, QStringLiteral("IS_CONVERTED")) == QLatin1String("T")) {
        const QString error = setup::ConvertPeriodError(row_);
        if (!error.isEmpty()) {
            ui::showError(error);
            return false;
        }
    } else if (!Text(row_, QStringLiteral("CONVERTPERIOD")).isEmpty()) {
        // Without the conversion tick a leftover period has no meaning and is emptied in row_. It
        // reaches the table if the row is posted.
        setValue(QStringLiteral("CONVERTPERIOD"), QString());
    }
    // A notice only: a bonus date outside the year does not stop the closing.
    if (setup::BonusDeclaredOutsideYear(row_, y))
        ui::showMessage(setup::BonusDateMessage(y));
    if (Text(row_, QStringLiteral("INCOME_TAX")) == QLatin1String("T") &&
        !ui::confirm(QStringLiteral("Are you sure the employees Income Tax Borne By employer ?"))) {
        // Answering No takes the tick away and posts at once. postRow writes the whole row, so
        // other pending edits are stored with it, before the save question below.
        setValue(QStringLiteral("INCOME_TAX"), QStringLiteral("F"));
        if (!postRow())
            return false;
    }
    if (!setup::IsValidEmail(EmailAddr->text())) {
        ui::showError(QStringLiteral("Invalid Email Address!"));
        return false;
    }
    if (setup::ContactMissing(row_)) {
        if (!ui::confirm(QStringLiteral("Please ensure Item 5 is filled before proceeding! Click on \"No\" to exit."))) {
            // Leaving with Item 5 empty closes without saving: the row, the residence tick and the
            // reference row are all passed over. RunParameterSetup returns this flag to its
            // caller.
            leftWithoutItem5_ = true;
            return true;
        }
        PageControl1->setCurrentWidget(TabSetup);
        AuthorisedPerson->setFocus();
        return false;
    }
    // Opening and closing without a change asks nothing; what the window itself did is dropped.
    if (changed && (isEditing() || ComputeResidence->isChecked() != residenceLoaded_)) {
        if (ui::confirm(QStringLiteral("Save Record ? "))) {
            if (!postRow())
                return false;
            // Stored separately, after the row. If it fails the window stays open with the row
            // already saved, and residenceLoaded_ still differs, so the next close asks again.
            const RunResult residence = store_.SetComputeResidence(ComputeResidence->isChecked());
            if (!residence.IsOk()) {
                ui::showError(residence.Message);
                return false;
            }
            residenceLoaded_ = ComputeResidence->isChecked();
            PromptRecalculateCpf();
        } else {
            // A No also returns before postReference, so a change to RefInclude2 is dropped with
            // the rest.
            return true;
        }
    }
    // Also reached when the row has no changes. A changed RefInclude2 alone does not count in
    // changedByUser and is therefore stored without a question.
    return postReference();
}

void TFormParam::PageChanged(int index)
{
    // The hint describes the grid's keys, so it goes with the Main page.
    if (PageControl1->widget(index) == TabMain) {
        HintPanel->show();
    } else {
        HintPanel->hide();
        updateCaption();
    }
}

// Starts a new row at the end of the grid, with several companies only. The current row is posted
// first, and a refusal there cancels the insert.
void TFormParam::AddRow()
{
    if (!ctx_.MultiCompany || !postRow())
        return;
    loading_ = true;
    // Must be taken before stored_ is cleared; NavigatorCancel uses it to return to this row.
    shownBeforeInsert_ = stored_.value(rowIdKey());
    stored_.clear();
    row_ = setup::NewParameterRow(year(), store_.columns());
    inserting_ = true;
    // The new row exists in the grid but not in rows_: with three stored rows it gets index 3, one
    // past the end of rows_, until a post rereads the list.
    Grid->setRowCount(Grid->rowCount() + 1);
    current_ = Grid->rowCount() - 1;
    Grid->setCurrentCell(current_, 0);
    loadControls();
    updateCaption();
    loading_ = false;
    // Closing the look-up without a choice keeps the new row open; a double click on its CO_REG
    // cell brings the look-up back.
    ChooseCoReg();
}

void TFormParam::ChooseCoReg()
{
    db::Query choices(conn_);
    if (!store_.OpenCoRegChoices(choices)) {
        ui::showError(choices.lastError());
        return;
    }
    shell::LookupDialog dialog(QStringLiteral("Co Registration No"), this);
    dialog.load(choices, {{QStringLiteral("CO_REG"), 20, QStringLiteral("Co Registration No")},
                          {QStringLiteral("COMPANY"), 40, QStringLiteral("Company")}});
    dialog.selectWhere(QStringLiteral("CO_REG"), Text(row_, QStringLiteral("CO_REG")));
    if (ui::execDialog(dialog) != QDialog::Accepted)
        return;
    const QString coReg = dialog.text(QStringLiteral("CO_REG")).trimmed();
    // The number is tried on a copy, so one that is already taken leaves row_ as it was.
    ParameterRow chosen = row_;
    chosen.insert(QStringLiteral("CO_REG"), coReg);
    if (const QString taken = store_.RegistrationTaken(chosen); !taken.isEmpty()) {
        ui::showError(taken);
        return;
    }
    row_.insert(QStringLiteral("CO_REG"), coReg);
    row_.insert(QStringLiteral("COMPANY"), dialog.text(QStringLiteral("COMPANY")).trimmed());
    // For a company other than the working one the code is looked up by registration number; the
    // comparison ignores case. For the working company the row keeps the code it has.
    if (ctx_.MultiCompany && coReg.compare(ctx_.CoReg.trimmed(), Qt::CaseInsensitive) != 0)
        row_.insert(QStringLiteral("COMPANY_CODE"), store_.CompanyCodeOf(coReg));
    // The grid cells are written directly, because the new row is not in rows_ for reloadRows to
    // draw.
    if (current_ >= 0 && current_ < Grid->rowCount()) {
        int c = 0;
        for (const char* column : {"COMPANY_CODE", "CO_REG", "COMPANY"})
            Grid->setItem(current_, c++, new QTableWidgetItem(Text(row_, QString::fromLatin1(column))));
    }
    updateCaption();
}

void TFormParam::DeleteRowKey()
{
    // A row being inserted has nothing stored to delete; NavigatorCancel is the way to drop it.
    if (current_ < 0 || inserting_)
        return;
    // Tests the stored number, not the edited one, so an unsaved change cannot lift the protection
    // of the working company's own row.
    if (Text(stored_, QStringLiteral("CO_REG")) == ctx_.CoReg.trimmed()) {
        ui::showError(DefaultSetting);
        return;
    }
    // No is the default answer, so a stray Enter does not delete.
    if (ui::ask(QStringLiteral("Are you sure to delete this record ?"), ui::Buttons::YesNo, ui::Answer::No,
                ui::Icon::Warning) != ui::Answer::Yes)
        return;
    const RunResult removed = store_.Remove(stored_);
    if (!removed.IsOk()) {
        ui::showError(removed.Message);
        return;
    }
    // No identity is passed, so the first remaining row is shown.
    reloadRows({});
}

void TFormParam::NavigatorDelete()
{
    if (current_ < 0 || inserting_)
        return;
    // Stricter than the grid's key: a row without a company code is refused as well. The rest,
    // including the question, is shared with DeleteRowKey.
    if (Text(stored_, QStringLiteral("COMPANY_CODE")).isEmpty() ||
        Text(stored_, QStringLiteral("CO_REG")) == ctx_.CoReg.trimmed()) {
        ui::showError(DefaultSetting);
        return;
    }
    DeleteRowKey();
}

void TFormParam::wwDBNavigator1PostClick()
{
    // postRow also returns true when there was nothing to store, so Post can bring up the
    // recalculation offer on an unchanged row.
    if (postRow())
        PromptRecalculateCpf();
}

void TFormParam::NavigatorCancel()
{
    // Dropping edits means rereading: row_ is replaced by the stored values, and a new row
    // disappears from the grid. Changes to RefInclude2 and the residence tick are not undone.
    reloadRows(inserting_ ? shownBeforeInsert_ : stored_.value(rowIdKey()));
}

void TFormParam::NavigatorRefresh()
{
    // Does nothing while the row has unsaved values, since a reread would discard them.
    if (!isEditing())
        reloadRows(stored_.value(rowIdKey()));
}

void TFormParam::GridRowChanged(int row)
{
    // Nothing to do when the cursor is still on the shown row or the grid has no current one.
    if (row == current_ || row < 0)
        return;
    if (!postRow()) {
        // The refused row must stay current, so the cursor goes back to it; loading_ keeps this
        // move from starting another post.
        loading_ = true;
        Grid->setCurrentCell(current_, 0);
        loading_ = false;
        return;
    }
    if (row >= static_cast<int>(rows_.size()))
        return;
    showRow(row);
}

// Called for F10. The controls stay visible until FormShow runs again; the CPF tick needs its
// column in the table.
void TFormParam::ShowHiddenControls()
{
    IncomeTax->show();
    Include1->show();
    Include2->show();
    RefInclude2->show();
    if (store_.columns().recalculateCpf)
        RecalculateCpf->show();
}

void TFormParam::Item3Clicked(bool checked)
{
    row_.insert(QStringLiteral("PAID_1997_1998"), checked ? QStringLiteral("T") : QStringLiteral("F"));
    if (!checked)
        row_.insert(QStringLiteral("INCLUDE1"), QStringLiteral("F"));
    // Shows INCLUDE1 being cleared. The reload runs under loading_, so setting the ticks does not
    // lead back here.
    loadControls();
}

// With the previous year's bonus paid up to a given month, lets the bonus period start in the
// month after it. For 2023, index 3 stores 202303 as BONUS_PERIOD and 202304 as BONUS_FROM. The
// empty entry and the twelfth month, which has no later month in the year, leave BONUS_FROM alone.
void TFormParam::BonusPeriodCloseUp(int index)
{
    // The entries follow an empty first one, so the twelfth month is the last.
    if (Text(row_, QStringLiteral("PAID_1997_1998")) != QLatin1String("T") || index <= 0 || index >= 12)
        return;
    row_.insert(QStringLiteral("BONUS_PERIOD"), BonusPeriod->itemData(index).toString());
    row_.insert(QStringLiteral("BONUS_FROM"), year() + QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0')));
    loadControls();
}

void TFormParam::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F10) {
        ShowHiddenControls();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool RunParameterSetup(db::Connection& connection, const shell::WorkingContext& context)
{
    FormParam = new TFormParam(connection, context);
    FormParam->FormShow();
    ui::execDialog(*FormParam);
    // Read before the form is deleted. True tells the caller that the user left with Item 5
    // unfilled.
    const bool leftWithoutItem5 = FormParam->leftWithoutItem5();
    delete FormParam;
    FormParam = nullptr;
    return leftWithoutItem5;
}
