/*
 * Edits an employee's benefit records in IRDX8A, one for each of two addresses, together with
 * adjustment rows and benefit items. The caller fills the public record fields and calls FormShow,
 * which loads the employee lookup and, for an existing record, opens it; for a new one,
 * EmployeeChosen does the opening and adds the record. Bound controls write into record sets,
 * whose signals then refresh dependent controls. Saving commits typed text, posts adjustments,
 * recomputes and checks each record in edit, saves both addresses together, and posts the benefit
 * items last.
 */
#include "maintenance/ui/FormEmpRec.h"

#include "common/Currency.h"
#include "maintenance/Appendix8AChecks.h"
#include "maintenance/Appendix8AValues.h"
#include "maintenance/AdjustmentEditor.h"
#include "maintenance/AdjustmentQuery.h"
#include "maintenance/ImportAmounts.h"
#include "maintenance/ValueInKindCsv.h"
#include "maintenance/ui/ValueInKindImportUi.h"
#include "platform/dataui/RecordGrid.h"
#include "platform/dataui/BoundControls.h"
#include "platform/db/Query.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/QtUi.h"
#include "platform/ui/ScrollingPage.h"
#include "shell/DbHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using maintenance::BenefitAddress;

// Set by FormShow rather than by the constructor, and cleared by the destructor.
TFormEmpRec* FormEmpRec = nullptr;

namespace {

const QString kFirst = QStringLiteral("First");

// Accepts T, TRUE, 1 and Y after trimming and in either case, so " t " counts as ticked. Anything
// else, null and empty included, counts as not ticked.
bool ticked(const QVariant& value)
{
    const QString text = value.toString().trimmed().toUpper();
    return text == QLatin1String("T") || text == QLatin1String("TRUE") || text == QLatin1String("1") || text == QLatin1String("Y");
}

QDate dateOf(const QVariant& value)
{
    // A value that is not already a date is read from its first ten characters, so
    // "2023-04-05T00:00:00" becomes 5 April 2023. Text that does not fit gives an invalid date.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// Puts values into the record (in edit); false with the record set's error.
bool putValues(db::RecordSet& set, const QVariantMap& values)
{
    // The map is walked in key order, not in the order the caller wrote the pairs. The walk stops
    // at the first refused value, and the fields set before it keep their new values.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!set.setValue(it.key(), it.value()))
            return false;
    return true;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // A form's row is as tall as a wrapped caption only while the caption may not shrink: else it takes
    // the height of its box and cuts the caption's lines.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

} // namespace

// Builds the pages first, then opens the records with an empty employee number and locks them. The
// caller sets the public fields after construction, so nothing here may depend on the requested
// employee.
TFormEmpRec::TFormEmpRec(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context), feedback_(&shellFeedback_)
{
    setWindowTitle(QStringLiteral("Additional Employee record"));
    RecordYear = context_.IncomeYear;
    // The upper limit passed to every day count check below, taken from the income year so that
    // leap years are covered.
    DaysInYear = static_cast<quint16>(maintenance::DaysInYear(context_.IncomeYearNo()));

    // Two record sets on one table, one for each address. Each has its own current row and edit
    // state, so both addresses can be in edit at the same time until they are saved together.
    wwTableAPDX8A = new db::RecordSet(conn_, QStringLiteral("IRDX8A"), this);
    AdsQryAPDX8A = new db::RecordSet(conn_, QStringLiteral("IRDX8A"), this);
    Address1.which = BenefitAddress::First;
    Address1.record = wwTableAPDX8A;
    Address2.which = BenefitAddress::Second;
    Address2.record = AdsQryAPDX8A;
    // Both addresses get the same hooks and checks. The lambdas capture the set and the address by
    // value, because the loop's variables end with each pass.
    for (AddressPage* page : {&Address1, &Address2}) {
        db::RecordSet* set = page->record;
        const BenefitAddress which = page->which;
        set->setNewRecordHook([this, which](db::RecordSet& row) { newRecordValues(row, which); });
        set->setLatin1Only();
        set->setControlCharactersAllowed(maintenance::RemarksReachingNoFile());
        set->setFieldCheck(QStringLiteral("NO_OF_DAY"), [this](db::RecordSet&, const QVariant& value) {
            // Dividing the raw amount by the scale leaves whole days, so 12.75 is checked as 12.
            return maintenance::CheckDayCount(Currency::fromVariant(value).raw() / Currency::Scale, DaysInYear);
        });
        for (const char* column : {"OCCP_FROM", "OCCP_TO"}) {
            // Each date column is checked together with the other one, so the partner's name is
            // worked out once here and captured.
            const QString other = QLatin1String(column) == QLatin1String("OCCP_FROM") ? QStringLiteral("OCCP_TO")
                                                                                       : QStringLiteral("OCCP_FROM");
            const bool isFrom = other == QLatin1String("OCCP_TO");
            set->setFieldCheck(QLatin1String(column), [this, other, isFrom](db::RecordSet& row, const QVariant& value) {
                // The entered value is passed in separately, while the partner date is read from
                // the row. Entering a start of 1 March against a stored end of 31 March therefore
                // checks the count from 1 to 31 March.
                const QDate entered = dateOf(value);
                const QDate stored = dateOf(row.value(other));
                const std::optional<int> days =
                    isFrom ? maintenance::OccupationDays(entered, stored) : maintenance::OccupationDays(stored, entered);
                // When no count can be made, for instance because a date is still missing, the
                // empty text raises no objection.
                return days ? maintenance::CheckDayCount(*days, DaysInYear) : QString();
            });
        }
        // Keeps NO_OF_DAY in step with the two dates. Setting it raises the same signal again, but
        // for a field that is neither date, so the handler returns at once and does not loop.
        connect(set, &db::RecordSet::valueChanged, this, [set](const QString& field) {
            if (field.compare(QLatin1String("OCCP_FROM"), Qt::CaseInsensitive) != 0 &&
                field.compare(QLatin1String("OCCP_TO"), Qt::CaseInsensitive) != 0)
                return;
            const std::optional<int> days =
                maintenance::OccupationDays(dateOf(set->value(QStringLiteral("OCCP_FROM"))), dateOf(set->value(QStringLiteral("OCCP_TO"))));
            if (days)
                set->setValue(QStringLiteral("NO_OF_DAY"), *days);
        });
    }

    employeePanel_ = new QWidget(this);
    wwDBLookupComboEmp = new dataui::CloseUpCombo(employeePanel_);
    wwDBLookupComboEmp->setObjectName(QStringLiteral("wwDBLookupComboEmp"));
    EditName = new QLineEdit(employeePanel_);
    EditName->setReadOnly(true);
    LabelCompany = new QLabel(QStringLiteral("Company"), employeePanel_);
    wwDBLookupComboCompany = new dataui::DbLookupCombo(wwTableAPDX8A, QStringLiteral("COMPANY_CODE"), employeePanel_);
    // Registered for the commit of typed text only. It is not in dataControls_, so
    // EnableFieldControl has to switch it by name.
    links_ << wwDBLookupComboCompany;
    auto* panel = new QHBoxLayout(employeePanel_);
    panel->addWidget(new QLabel(QStringLiteral("Employee No"), employeePanel_));
    panel->addWidget(wwDBLookupComboEmp, 1);
    panel->addWidget(EditName, 2);
    panel->addWidget(LabelCompany);
    panel->addWidget(wwDBLookupComboCompany, 1);
    // With a single company the box is hidden but still built and bound to the first address's
    // record.
    LabelCompany->setVisible(context_.MultiCompany);
    wwDBLookupComboCompany->setVisible(context_.MultiCompany);

    // Every page scrolls where a laptop's screen is too small for it, the buttons below staying in
    // reach; the hidden pages too, as the window is as tall as its tallest page.
    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(ui::scrolling(buildAdditionalPage()), QStringLiteral("IR8A Additional Record"));
    PageControlHousing = new QTabWidget(PageControl1);
    // buildAddressPage returns a page that is already wrapped for scrolling, so it is not wrapped
    // again here.
    PageControlHousing->addTab(buildAddressPage(Address1), QStringLiteral("Address1"));
    PageControlHousing->addTab(buildAddressPage(Address2), QStringLiteral("Address2"));
    PageControl1->addTab(PageControlHousing, QStringLiteral("Housing"));
    PageControl1->addTab(ui::scrolling(buildHotelPage()), QStringLiteral("Hotel/Travel"));
    PageControl1->addTab(ui::scrolling(buildOthersPage()), QStringLiteral("Others"));
    PageControl1->addTab(ui::scrolling(buildRemarksPage()), QStringLiteral("Remarks"));
    PageControl1->addTab(ui::scrolling(buildMiscPage()), QStringLiteral("Misc"));
    // These three pages stay hidden but must still be built: their builders create AdsQueryAdj,
    // wwTableIR8AREC and the controls that openEmployeeRows, showItemRate and the save use.
    TabSheetValueInKind = ui::scrolling(buildValueInKindPage());
    TabSheetAdjustment = ui::scrolling(buildAdjustmentPage());
    TabSheetHotel = ui::scrolling(buildHotelRatesPage());
    for (const auto& [page, title] : {std::pair{TabSheetValueInKind, QStringLiteral("Value in Kind ")},
                                      std::pair{TabSheetAdjustment, QStringLiteral("IR8A Adjustment")},
                                      std::pair{TabSheetHotel, QString()}})
        PageControl1->setTabVisible(PageControl1->addTab(page, title), false);

    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnSave, btnCancel, btnClose}) {
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(employeePanel_);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // Choosing an employee in the box runs the whole opening sequence in EmployeeChosen.
    wwDBLookupComboEmp->closedUp = [this](const QString& empNo) { EmployeeChosen(empNo); };
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TFormEmpRec::btnCancelClick);
    connect(btnClose, &QPushButton::clicked, this, &TFormEmpRec::btnCloseClick);
    for (db::RecordSet* set : {wwTableAPDX8A, AdsQryAPDX8A}) {
        // Both sets refresh the dependent controls on a move to another row as well as on a change
        // of value.
        connect(set, &db::RecordSet::currentChanged, this, &TFormEmpRec::updateDependentControls);
        connect(set, &db::RecordSet::valueChanged, this, &TFormEmpRec::updateDependentControls);
    }

    // The creation's set-up: the optional home-leave column, the item reference, the company list.
    hasHomeLeaveColumn_ = shell::TableHasField(conn_, QStringLiteral("IRDX8A"), QStringLiteral("HOME_LEAVE_PASSAGE"), true);
    HomeLeavePassageEdit->setVisible(hasHomeLeaveColumn_);
    const RunResult reference = maintenance::UpdateBenefitItemReference(conn_);
    // A failure here is reported, but the window is still set up.
    if (!reference.IsOk())
        ui::showError(reference.Message);
    db::Query companies(conn_);
    // DESC is an SQL keyword, so the column name has to stay in quotes.
    companies.setSql(QStringLiteral("SELECT CODE, \"DESC\" FROM CODE WHERE CATEGORY = 'COM' ORDER BY CATEGORY, CODE"));
    QList<QStringList> companyRows;
    if (companies.open())
        for (bool more = companies.first(); more; more = companies.next())
            companyRows.append({companies.asString(QStringLiteral("CODE")), companies.asString(QStringLiteral("DESC"))});
    wwDBLookupComboCompany->setRows({QStringLiteral("CODE"), QStringLiteral("DESC")}, companyRows);
    PageControlHousing->setCurrentIndex(0);
    // Opened without an employee so that the bound controls have an open record set behind them.
    // The sets are then made read only, because there is nobody yet to whom an entry could belong.
    OpenEmployeeRecords(QString(), RecordYear, RecordRevision, QString(), DocumentType);
    setRecordsEditable(false);
    updateOverwriteEdits(Address1);
    updateOverwriteEdits(Address2);
}

TFormEmpRec::~TFormEmpRec()
{
    if (FormEmpRec == this)
        FormEmpRec = nullptr;
}

// Registers a control twice over: in dataControls_ for locking and, when it is a bound field, in
// links_ for committing typed text. Plain check boxes and buttons fail the cast and are only
// locked. A control created without this call takes part in neither.
template <class Control>
Control* TFormEmpRec::track(Control* control)
{
    dataControls_ << control;
    if (auto* link = dynamic_cast<dataui::FieldLink*>(control))
        links_ << link;
    return control;
}

// For amounts with the common mask. Fields of another width set their own mask.
dataui::DbEdit* TFormEmpRec::amountEdit(db::RecordSet* set, const QString& column, QWidget* parent)
{
    auto* edit = track(new dataui::DbEdit(set, column, parent));
    edit->setNumberMask(dataui::amountMask());
    return edit;
}

QWidget* TFormEmpRec::buildAdditionalPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    db::RecordSet* r = wwTableAPDX8A;
    // Same as amountEdit, but with a mask chosen for each field.
    const auto mask = [&](const QString& column, dataui::NumberMask m) {
        auto* edit = track(new dataui::DbEdit(r, column, page));
        edit->setNumberMask(m);
        return edit;
    };
    auto* feeRow = new QHBoxLayout;
    feeRow->addWidget(new QLabel(QStringLiteral("amount"), page));
    feeRow->addWidget(amountEdit(r, QStringLiteral("DIRECTOR_FEE"), page), 1);
    form->addRow(caption(QStringLiteral("Director's fees approved at the company 's AGM "), page), feeRow);
    form->addRow(caption(QStringLiteral("Pension / Provident fund : "), page), track(new dataui::DbEdit(r, QStringLiteral("FUND_DESC"), page)));
    form->addRow(caption(QStringLiteral("Amount accrued up to 31-12-1992 $"), page), amountEdit(r, QStringLiteral("ACCRUED_1"), page));
    form->addRow(caption(QStringLiteral("Amount accrued from 1993 "), page), amountEdit(r, QStringLiteral("ACCRUED_2"), page));
    form->addRow(caption(QStringLiteral("Contribution made by employer to any Pension/Provident Fund constituted outside Singapore "), page),
                 amountEdit(r, QStringLiteral("FUND_PAID_EMPLOYER"), page));
    form->addRow(caption(QStringLiteral("Pension / Provident fund : "), page), track(new dataui::DbEdit(r, QStringLiteral("REMARK"), page)));
    form->addRow(track(new dataui::DbCheckBox(QStringLiteral("Are Contributions Mandatory?"), r, QStringLiteral("IS_MANDATORY"))));
    form->addRow(track(new dataui::DbCheckBox(
        QStringLiteral("Full Wages contributions charged/deductions claimed by a Singapore permanent establishment?"), r,
        QStringLiteral("IS_CHARGED"))));
    // Stores Y and N, unlike the other check boxes on this page, which use the control's default
    // values.
    form->addRow(track(new dataui::DbCheckBox(
        QStringLiteral("Section 45  applicable indicator ? (applicable for foreign director's withholding tax)"), r, QStringLiteral("S45"),
        QStringLiteral("Y"), QStringLiteral("N"))));
    // Not applicable is stored as an empty text here, while OTHER_CONTRIBUTE and RETRENCH_APPROVED
    // below store a single space for it. The codes must be kept apart when these fields are
    // compared.
    form->addRow(caption(QStringLiteral("Whether approval has been obtained from CPF board to make full contributions ( for SPR status "
                                        "granted on/\nafter 31 Dec 2002):"),
                         page),
                 track(new dataui::DbChoice(r, QStringLiteral("PR_CONT_STATUS"),
                                            {{QStringLiteral("Yes"), QStringLiteral("T")},
                                             {QStringLiteral("No"), QStringLiteral("F")},
                                             {QStringLiteral("NA"), QString()}},
                                            page)));
    form->addRow(caption(QStringLiteral("Renouncement of SPR"), page), track(new dataui::DbDateEdit(r, QStringLiteral("RENOUNCEMENT_SPR"), page)));

    const dataui::NumberMask cpfMask{8, 2, true};
    form->addRow(track(new dataui::DbCheckBox(QStringLiteral("Adjust Voluntary Contribution ?"), r, QStringLiteral("ID_TYPE"))));
    auto* eeLabel = caption(QStringLiteral("Adjusted Employee's Contribution : "), page);
    auto* ee = mask(QStringLiteral("OTHER_CPFEE"), cpfMask);
    auto* erLabel = caption(QStringLiteral("Adjusted Employer's Contribution : "), page);
    auto* er = mask(QStringLiteral("OTHER_CPFER"), cpfMask);
    form->addRow(eeLabel, ee);
    form->addRow(erLabel, er);
    // Captions are kept with their edits, so that updateDependentControls hides or shows each pair
    // as a whole.
    voluntaryControls_ = {eeLabel, ee, erLabel, er};
    form->addRow(track(new dataui::DbCheckBox(QStringLiteral("Adjust Employer Variance  ?"), r, QStringLiteral("RECORD_INDICATOR"))));
    auto* varianceLabel = caption(QStringLiteral("Variance Amount  "), page);
    auto* variance = mask(QStringLiteral("VARIANCE_ER"), {12, 0, true});
    form->addRow(varianceLabel, variance);
    varianceControls_ = {varianceLabel, variance};

    form->addRow(caption(QStringLiteral("Whether Voluntary CPF contribution are obligatory by contract of employment ?"), page),
                 track(new dataui::DbChoice(r, QStringLiteral("OTHER_CONTRIBUTE"),
                                            {{QStringLiteral("Yes"), QStringLiteral("T")},
                                             {QStringLiteral("No"), QStringLiteral("F")},
                                             {QStringLiteral("NA"), QStringLiteral(" ")}},
                                            page)));
    form->addRow(caption(QStringLiteral("Approval obtained from IRAS for Compensation/ Retrenchment benefits"), page),
                 track(new dataui::DbChoice(r, QStringLiteral("RETRENCH_APPROVED"),
                                            {{QStringLiteral("Yes"), QStringLiteral("Y")},
                                             {QStringLiteral("No"), QStringLiteral("N")},
                                             {QStringLiteral("NA"), QStringLiteral(" ")}},
                                            page)));
    auto* approval = track(new dataui::DbDateEdit(r, QStringLiteral("RETRENCH_APPR_DATE"), page));
    approval->setDateFormat(dataui::DbDateEdit::systemShortFormat());
    form->addRow(caption(QStringLiteral("Date of Approval"), page), approval);
    // The stored code also decides which amount below is shown: P brings up the employer's amount,
    // H the employee's, and F and N neither.
    form->addRow(caption(QStringLiteral("Employee's Income Tax Borne by Employer?"), page),
                 track(new dataui::DbChoice(r, QStringLiteral("INCOME_TAX"),
                                            {{QStringLiteral("Tax Fully borne by Employer"), QStringLiteral("F")},
                                             {QStringLiteral("Tax Partially borne by Employer"), QStringLiteral("P")},
                                             {QStringLiteral("A fixed amount of income Tax borne by Employee"), QStringLiteral("H")},
                                             {QStringLiteral("Not Applicable"), QStringLiteral("N")}},
                                            page)));
    const dataui::NumberMask borneMask{6, 2, true};
    incBorneErLabel_ = caption(QStringLiteral("Amount of employment income for which tax is borne by employer"), page);
    incBorneEr_ = mask(QStringLiteral("INC_BORNE_ER"), borneMask);
    form->addRow(incBorneErLabel_, incBorneEr_);
    incBorneEeLabel_ = caption(QStringLiteral("Fixed Amount of income tax liability for which tax borne by employee"), page);
    incBorneEe_ = mask(QStringLiteral("INC_BORNE_EE"), borneMask);
    form->addRow(incBorneEeLabel_, incBorneEe_);
    form->addRow(caption(QStringLiteral("Gains from exercise of stock option?"), page),
                 track(new dataui::DbChoice(r, QStringLiteral("ID_NOS"),
                                            {{QStringLiteral("exercise employment in Singapore"), QStringLiteral("E")},
                                             {QStringLiteral("not exercise employment in Singapore"), QStringLiteral("N")}},
                                            page)));
    return page;
}

// Builds the same page for either address. The lambdas below keep a pointer to p, so it has to
// outlive the page's controls; the constructor passes its members Address1 and Address2.
QWidget* TFormEmpRec::buildAddressPage(AddressPage& p)
{
    auto* page = new QWidget(this);
    db::RecordSet* r = p.record;
    auto* layout = new QHBoxLayout(page);

    auto* residence = new QGroupBox(QStringLiteral("Value of Place of residence"), page);
    auto* form = new QGridLayout(residence);
    int line = 0;
    for (const char* column : {"ADDR1", "ADDR2", "ADDR3"}) {
        // Only the first of the three address lines carries a caption.
        form->addWidget(new QLabel(line == 0 ? QStringLiteral("Addr") : QString(), residence), line, 0);
        form->addWidget(track(new dataui::DbEdit(r, QLatin1String(column), residence)), line, 1, 1, 3);
        ++line;
    }
    form->addWidget(new QLabel(QStringLiteral("Postal"), residence), line, 0);
    form->addWidget(track(new dataui::DbEdit(r, QStringLiteral("POSTAL"), residence)), line, 1);
    // Bound to no column. It is a command in the shape of a check box: a click fills or clears the
    // address through AddressClick.
    p.AddressBox = track(new QCheckBox(QStringLiteral("Address?"), residence));
    form->addWidget(p.AddressBox, line++, 2);
    form->addWidget(new QLabel(QStringLiteral("Period of occupation"), residence), line, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("From"), residence));
    dates->addWidget(track(new dataui::DbDateEdit(r, QStringLiteral("OCCP_FROM"), residence)));
    dates->addWidget(new QLabel(QStringLiteral("To "), residence));
    dates->addWidget(track(new dataui::DbDateEdit(r, QStringLiteral("OCCP_TO"), residence)));
    form->addLayout(dates, line++, 1, 1, 3);
    const auto masked = [&](const char* column, dataui::NumberMask m) {
        auto* edit = track(new dataui::DbEdit(r, QLatin1String(column), residence));
        edit->setNumberMask(m);
        return edit;
    };
    // Places a caption and its control on the current line and then moves to the next, so the
    // order of the calls is the order on the page.
    const auto row = [&](const QString& text, QWidget* control) {
        form->addWidget(caption(text, residence), line, 0);
        form->addWidget(control, line++, 1, 1, 3);
    };
    const dataui::NumberMask threeDigits{3, 0, false};
    row(QStringLiteral("No of Days"), masked("NO_OF_DAY", threeDigits));
    row(QStringLiteral("Number of employee sharing the Quarter"), masked("NO_OF_EMP_SHARE", threeDigits));
    p.AnnualValueEdit = masked("AV/RENT_EMPLOYER", dataui::amountMask());
    row(QStringLiteral("Annual value"), p.AnnualValueEdit);
    p.FurnitureType = track(new dataui::DbChoice(r, QStringLiteral("FURNITURE_INDICATOR"),
                                                 {{QStringLiteral("Fully Furnished"), QStringLiteral("F")},
                                                  {QStringLiteral("Partially Furnished"), QStringLiteral("P")},
                                                  {QStringLiteral("NA"), QString()}},
                                                 residence));
    row(QStringLiteral("Furniture Type"), p.FurnitureType);
    p.FurnitureValueEdit = masked("FURNITURE_VALUE", dataui::amountMask());
    row(QStringLiteral("Total Value of Furniture/Fitting"), p.FurnitureValueEdit);
    p.LandlordRentEdit = masked("FURNITURE_RENT", dataui::amountMask());
    row(QStringLiteral("Rent paid to landlord including rental of Furniture/Fittings"), p.LandlordRentEdit);
    row(QStringLiteral("Rent paid by employee  "), masked("AVRENT_EMPLOYEE1", dataui::amountMask()));
    p.ResidenceEdit = masked("RESIDENCE_VALUE", {8, 2, true});
    row(QStringLiteral("Residence"), p.ResidenceEdit);
    // Stores 1 and 0 rather than the control's defaults. ClearClick relies on this when it writes
    // 0 to untick the box.
    p.OverwriteBox = track(new dataui::DbCheckBox(QStringLiteral("Overwrite?"), r, QStringLiteral("OVERWRITE"), QStringLiteral("1"),
                                                  QStringLiteral("0"), residence));
    p.CalculateButton = track(new QPushButton(QStringLiteral("Calculate"), residence));
    p.ClearButton = track(new QPushButton(QStringLiteral("Clear"), residence));
    auto* actions = new QHBoxLayout;
    actions->addWidget(p.OverwriteBox);
    actions->addWidget(p.CalculateButton);
    actions->addWidget(p.ClearButton);
    form->addLayout(actions, line++, 1, 1, 3);
    layout->addWidget(residence, 3);

    // The doubled ampersand shows as a single one, since Qt takes a lone ampersand as a shortcut
    // mark.
    auto* items = new QGroupBox(QStringLiteral("Value of Furniture && fitting/Driver/Gardener "), page);
    auto* itemForm = new QFormLayout(items);
    const std::pair<const char*, const char*> itemCaptions[] = {
        {"PUBLICUTILITIES", "Public Utilities"}, {"TEL", "Telephone"},   {"PAGER", "Pager"},
        {"SUITCASE", "Suitcase"},                {"CAMERA", "Camera"},   {"GOLFBAG", "Golf Bag/accessories"},
        {"SERVANT", "Servant / Gardener / Upkeep of Compound"},          {"DRIVER", "Driver"},
    };
    for (const auto& [column, text] : itemCaptions)
        itemForm->addRow(caption(QString::fromLatin1(text), items), amountEdit(r, QLatin1String(column), items));
    layout->addWidget(items, 2);

    AddressPage* self = &p;
    // Uses clicked, not toggled, because the code itself unticks this box in AddressClick and
    // ClearClick, and that must not start another fill or clear.
    connect(p.AddressBox, &QCheckBox::clicked, this, [this, self](bool on) { AddressClick(*self, on); });
    connect(p.CalculateButton, &QPushButton::clicked, this, [this, self] { CalculateClick(*self); });
    connect(p.ClearButton, &QPushButton::clicked, this, [this, self] { ClearClick(*self); });
    // Uses toggled, so the two edits also follow when the box changes because the record's value
    // changed.
    connect(p.OverwriteBox, &QCheckBox::toggled, this, [this, self] { updateOverwriteEdits(*self); });
    // textEdited is raised only by the user's typing, so values that the program writes into this
    // edit do not start the furniture and rent rules.
    connect(p.AnnualValueEdit, &QLineEdit::textEdited, this, [this, self](const QString& text) { annualValueTyped(*self, text); });
    connect(p.FurnitureType, &QComboBox::activated, this, [self] {
        // An empty code is the NA choice. Without furniture, the annual value and the furniture
        // value are both set to 0, but only in a record already in edit.
        if (self->FurnitureType->currentCode().isEmpty() && self->record->isEditing())
            putValues(*self->record, {{QStringLiteral("AV/RENT_EMPLOYER"), 0}, {QStringLiteral("FURNITURE_VALUE"), 0}});
    });
    // Keeps the scrolling wrapper and not the inner page, because the wrapper is what the Housing
    // tabs hold. EmployeeChosen compares it with the current tab.
    p.page = ui::scrolling(page);
    return p.page;
}

QWidget* TFormEmpRec::buildHotelPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    db::RecordSet* r = wwTableAPDX8A;
    const std::pair<const char*, const char*> captions[] = {
        {"HOTEL_ACCOMMODATION", "1. Actual cost of Hotel accommodation /Service Apartment within hotel building"},
        {"HOTEL_AMT", "2. Amount paid by the employee"},
        {"COST_OF_HOME", "3. a. Cost of home leave passages and incidental benefits provided to employee and his family"},
        {"INTEREST_PAYMENT1", "b. Interest payment made by the employer to a third party on behalf of an employee and/or "
                              "interest benefits arising from loans provided by employer interest free or at a rate "
                              "below market rate to the employee who has substantial shareholding or control or "
                              "influence over the company"},
        {"FREE_HOLIDAY1", "c. Free or subsidised holidays including air passage,etc."},
    };
    for (const auto& [column, text] : captions)
        form->addRow(caption(QString::fromLatin1(text), page), amountEdit(r, QLatin1String(column), page));
    form->addRow(caption(QStringLiteral("From QN8 System"), page));
    // These amounts come from another system and are shown for reference. They are not tracked, so
    // they are neither committed nor switched by the lock; they are read only from the start.
    for (const char* column : {"INTEREST_PAYMENT", "FREE_HOLIDAY"}) {
        auto* edit = new dataui::DbEdit(r, QLatin1String(column), page);
        edit->setNumberMask(dataui::amountMask());
        edit->setReadOnly(true);
        form->addRow(caption(QLatin1String(column), page), edit);
    }
    // Built whether or not the table has the column. The constructor hides it afterwards when the
    // column is missing.
    HomeLeavePassageEdit = new dataui::DbEdit(r, QStringLiteral("HOME_LEAVE_PASSAGE"), page);
    HomeLeavePassageEdit->setNumberMask(dataui::amountMask());
    HomeLeavePassageEdit->setReadOnly(true);
    form->addRow(HomeLeavePassageEdit);
    // Closed in the record set as well as in the edits, so no other control bound to these columns
    // can change them.
    for (const char* column : {"INTEREST_PAYMENT", "FREE_HOLIDAY", "HOME_LEAVE_PASSAGE"})
        r->setFieldReadOnly(QLatin1String(column));
    return page;
}

QWidget* TFormEmpRec::buildOthersPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    db::RecordSet* r = wwTableAPDX8A;
    grid->addWidget(caption(QStringLiteral("From QN8 System"), page), 0, 2);
    // The first entry of each pair is the column's name in the table, so its spelling has to stay
    // exactly as it is.
    const std::pair<const char*, const char*> captions[] = {
        {"EDUCATIOANL_EXPENSE", "Education expenses including tutor provided"},
        {"CLUD_FEE", "Entrance/transfer fees and annual subscription to social or recreational clubs"},
        {"ASSET_GAIN", "Gains from assets,e.g. vehicles,property,etc sold to employees at a price lower than open market value"},
        {"VEHICLE_COST", "Full cost of motor vehicle given to employee"},
        {"CAR_BENEFIT", "Car benefit. Please refer to IRAS website for more detailed information."},
        {"LIFE_INSURANCE", "Insurance premiums paid by the employer"},
        {"NON_MONETORY_AWARD", "Other Non-monetary awards/benefits which do not fall within the above items :"},
    };
    int line = 1;
    for (const auto& [column, text] : captions) {
        // Each benefit has two columns, the one from the other system and an editable one with a 1
        // added. VEHICLE_COST is shown read only on the right, while VEHICLE_COST1 beside it takes
        // the entry.
        const QString twin = QLatin1String(column);
        grid->addWidget(caption(QString::fromLatin1(text), page), line, 0);
        grid->addWidget(amountEdit(r, twin + QLatin1Char('1'), page), line, 1);
        auto* outside = new dataui::DbEdit(r, twin, page);
        outside->setNumberMask(dataui::amountMask());
        outside->setReadOnly(true);
        r->setFieldReadOnly(twin);
        grid->addWidget(outside, line++, 2);
    }
    return page;
}

QWidget* TFormEmpRec::buildRemarksPage()
{
    auto* page = new QWidget(this);
    auto* form = new QVBoxLayout(page);
    db::RecordSet* r = wwTableAPDX8A;
    const std::pair<const char*, const char*> captions[] = {
        {"GRATUITY_REMARK", "Detailed Information  for Gratuity/Compensation  : (Please fill in if Gratuity/Compensation is not 0)"},
        {"LUMPSUM_DESC1", "Reason for payment for the lump sum payment : (Please fill in if lump sum payment is not 0)"},
        {"LUMPSUM_DESC2", "Basis of arriving at the payment : (Please fill in if basis of arriving is not 0)"},
    };
    for (const auto& [column, text] : captions) {
        form->addWidget(caption(QString::fromLatin1(text), page));
        form->addWidget(track(new dataui::DbEdit(r, QLatin1String(column), page)));
    }
    form->addStretch(1);
    return page;
}

QWidget* TFormEmpRec::buildMiscPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QFormLayout;
    db::RecordSet* r = wwTableAPDX8A;
    const std::pair<const char*, const char*> captions[] = {
        {"SUPP_EE", "Supplementary  Employee CPF"},
        {"SUPP_ER", "Adjusted  Employee CPF"},
        {"VOL_EE", "Supplementary Vol Ee  CPF"},
        {"VOL_ER", "Supplementary Vol Er  CPF"},
    };
    for (const auto& [column, text] : captions)
        top->addRow(caption(QString::fromLatin1(text), page), amountEdit(r, QLatin1String(column), page));
    layout->addLayout(top);
    auto* group = new QGroupBox(QStringLiteral("For IRAS e-Submission Only"), page);
    auto* form = new QFormLayout(group);
    // updateDependentControls follows this code: any code opens the income amount, and only 6 and
    // 7 open the overseas posting. The empty N/A closes both.
    auto* indicator = track(new dataui::DbChoice(
        r, QStringLiteral("EXEMPT_IND"),
        {{QStringLiteral("Tax Remission on Overseas Cost of Living Allowance (OCLA)"), QStringLiteral("1")},
         {QStringLiteral("Seaman"), QStringLiteral("3")},
         {QStringLiteral("Exemption"), QStringLiteral("4")},
         {QStringLiteral("Overseas Pension Fund with Tax Concession"), QStringLiteral("5")},
         {QStringLiteral("Income from Overseas Employment"), QStringLiteral("6")},
         {QStringLiteral("Income from Overseas Employment and Overseas Pension Fund with Tax Concession"), QStringLiteral("7")},
         {QStringLiteral("N/A"), QString()}},
        group));
    form->addRow(caption(QStringLiteral("Remission / Overseas Posting / Exempt Indicator"), group), indicator);
    exemptIncome_ = track(new dataui::DbEdit(r, QStringLiteral("EXEMPT_INCOME"), group));
    exemptIncome_->setNumberMask({6, 2, true});
    form->addRow(caption(QStringLiteral("Exempt / Remitted / Overseas Income"), group), exemptIncome_);
    overseaPosting_ = track(new dataui::DbChoice(r, QStringLiteral("EXAMPT_OVERSEA_POSTING"),
                                                 {{QStringLiteral("Full Year"), QStringLiteral("1")},
                                                  {QStringLiteral("Part of the Year"), QStringLiteral("2")},
                                                  {QStringLiteral("N/A"), QString()}},
                                                 group));
    form->addRow(caption(QStringLiteral("Overseas Posting:"), group), overseaPosting_);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

QWidget* TFormEmpRec::buildValueInKindPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    db::RecordSet* r = wwTableAPDX8A;
    // The older page: its controls take part in "&Save" but not in the lock of the visible pages.
    const auto bound = [&](const char* column, const char* text, std::optional<dataui::NumberMask> mask) {
        // These columns are the same ones that the Address1 page edits, in the same record set, so
        // two controls can show one field. commitTyped copes with that by writing only the
        // controls that were typed into.
        auto* edit = new dataui::DbEdit(r, QLatin1String(column), page);
        // The prefix tells these edits apart from those of the address page for the same column.
        edit->setObjectName(QStringLiteral("ValueInKind_") + QLatin1String(column));
        if (mask)
            edit->setNumberMask(*mask);
        links_ << edit;
        form->addRow(caption(QString::fromLatin1(text), page), edit);
    };
    bound("ADDR1", "Addr", std::nullopt);
    bound("ADDR2", "", std::nullopt);
    bound("ADDR3", "", std::nullopt);
    bound("POSTAL", "Postal", std::nullopt);
    for (const char* column : {"OCCP_FROM", "OCCP_TO"}) {
        auto* date = new dataui::DbDateEdit(r, QLatin1String(column), page);
        links_ << date;
        form->addRow(caption(QLatin1String(column) == QLatin1String("OCCP_FROM") ? QStringLiteral("From") : QStringLiteral("To "), page),
                     date);
    }
    bound("NO_OF_DAY", "No of Days", dataui::NumberMask{3, 0, false});
    bound("NO_OF_EMP_SHARE", "Number of employee sharing the Quarter", dataui::NumberMask{3, 0, false});
    bound("AV/RENT_EMPLOYER", "Annual value", dataui::amountMask());
    auto* furniture = new dataui::DbChoice(r, QStringLiteral("FURNITURE_INDICATOR"),
                                           {{QStringLiteral("Fully Furnished"), QStringLiteral("F")},
                                            {QStringLiteral("Partially Furnished"), QStringLiteral("P")},
                                            {QStringLiteral("NA"), QString()}},
                                           page);
    links_ << furniture;
    form->addRow(caption(QStringLiteral("Furniture Type"), page), furniture);
    bound("FURNITURE_VALUE", "Total Value of Furniture/Fitting", dataui::amountMask());
    bound("FURNITURE_RENT", "Rent paid to landlord including rental of Furniture/Fittings", dataui::amountMask());
    bound("AVRENT_EMPLOYEE1", "Rent paid by employee  ", dataui::amountMask());
    bound("RESIDENCE_VALUE", "Residence", dataui::NumberMask{8, 2, true});
    bound("PUBLICUTILITIES", "Public Utilities", dataui::amountMask());
    bound("TEL", "Telephone", dataui::amountMask());
    bound("PAGER", "Pager", dataui::amountMask());
    bound("SUITCASE", "Suitcase", dataui::amountMask());
    bound("CAMERA", "Camera", dataui::amountMask());
    bound("GOLFBAG", "Golf Bag/accessories", dataui::amountMask());
    bound("SERVANT", "Servant / Gardener / Upkeep of Compound", dataui::amountMask());
    bound("DRIVER", "Driver", dataui::amountMask());
    return page;
}

QWidget* TFormEmpRec::buildAdjustmentPage()
{
    auto* page = new QWidget(this);
    // Created here rather than in the constructor, and opened only by openEmployeeRows once an
    // employee is known.
    AdsQueryAdj = new db::RecordSet(conn_, QStringLiteral("IR8A_ADJ"), this);
    AdsQueryAdj->setLatin1Only();
    // CurrentEmpNo is read when a row is added, not when the hook is set, so the row goes to the
    // employee shown at that time.
    AdsQueryAdj->setNewRecordHook([this](db::RecordSet& row) { maintenance::FillNewAdjustmentRow(row, CurrentEmpNo, context_); });
    AdsQueryAdj->setBeforePostHook([this](db::RecordSet& row) {
        // The two boxes are not bound to the record. Their codes are written into the row just
        // before it is posted, and the empty return text raises no objection.
        maintenance::ApplyAdjustmentPageChoices(row, {wwCbTYPE->currentData().toString(), wwCbBATCH_IND->currentData().toString()});
        return QString();
    });
    auto* layout = new QVBoxLayout(page);
    auto* header = new QFormLayout;
    EmployeeList = new QComboBox(page);
    header->addRow(caption(QStringLiteral("Employee No"), page), EmployeeList);
    wwCbTYPE = new QComboBox(page);
    wwCbTYPE->addItem(QStringLiteral("Current Year"), QStringLiteral("C"));
    wwCbTYPE->addItem(QStringLiteral("Last Year"), QStringLiteral("L"));
    wwCbBATCH_IND = new QComboBox(page);
    wwCbBATCH_IND->addItem(QStringLiteral("Original"), QStringLiteral("O"));
    wwCbBATCH_IND->addItem(QStringLiteral("Amendment"), QStringLiteral("A"));
    // Starts on Amendment, the second entry.
    wwCbBATCH_IND->setCurrentIndex(1);
    header->addRow(caption(QStringLiteral("IRAS Year"), page), wwCbTYPE);
    header->addRow(caption(QStringLiteral("Batch Indicator"), page), wwCbBATCH_IND);
    layout->addLayout(header);
    auto* amounts = new QGridLayout;
    int line = 0;
    for (const QString& column : maintenance::AdjustmentAmountColumns()) {
        auto* edit = new dataui::DbEdit(AdsQueryAdj, column, page);
        edit->setObjectName(QStringLiteral("Adjustment_") + column);
        edit->setNumberMask(dataui::amountMask());
        links_ << edit;
        // Lays the amounts out two to a line. The item at index 3 goes to row 3 / 2 = 1, with its
        // caption in column 2 and its edit in column 3.
        amounts->addWidget(caption(column, page), line / 2, (line % 2) * 2);
        amounts->addWidget(edit, line / 2, (line % 2) * 2 + 1);
        ++line;
    }
    layout->addLayout(amounts);
    btnQuery = new QPushButton(QStringLiteral("&Query"), page);
    layout->addWidget(btnQuery);
    connect(btnQuery, &QPushButton::clicked, this, &TFormEmpRec::btnQueryClick);
    return page;
}

QWidget* TFormEmpRec::buildHotelRatesPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    db::RecordSet* r = wwTableAPDX8A;
    auto* grid = new QGridLayout;
    grid->addWidget(caption(QStringLiteral("AXBX12xC/365"), page), 0, 0, 1, 5);
    // One line of the table for each age band: the field of the rate, then the columns for
    // persons, days and value.
    const struct {
        const char* rate;
        const char* person;
        const char* days;
        const char* value;
    } bands[] = {
        {"RATEG20", "PERSONSELF", "DAYSELF", "VALUESELF"},
        {"RATE8TO20", "PERSON8TO20YEAROLD", "DAY8TO20YEAROLD", "VALUE8TO20YEAROLD"},
        {"RATE3TO7", "PERSON3TO7YEAROLD", "DAY3TO7YEAROLD", "VALUE3TO7YEAROLD"},
        {"RATE3", "PERSONL3YEAROLD", "DAYL3YEAROLD", "VALUEL3YEAROLD"},
    };
    // Keyed by field name so that the order of the returned rates does not matter. A band without
    // a rate shows the default amount.
    QMap<QString, Currency> rates;
    for (const maintenance::HotelRate& rate : maintenance::HotelRatesPerPerson())
        rates.insert(rate.Field, rate.Rate);
    int line = 1;
    for (const auto& band : bands) {
        auto* rate = new QLineEdit(rates.value(QLatin1String(band.rate)).toString(2), page);
        rate->setObjectName(QLatin1String(band.rate));
        rate->setReadOnly(true);
        HotelRateEdits.insert(QLatin1String(band.rate), rate);
        grid->addWidget(rate, line, 0);
        int column = 1;
        for (const char* field : {band.person, band.days}) {
            auto* edit = new dataui::DbEdit(r, QLatin1String(field), page);
            edit->setNumberMask({3, 0, false});
            links_ << edit;
            grid->addWidget(edit, line, column++);
        }
        // After the persons and days edits the counter stands at 3, so the value goes into the
        // fourth column.
        auto* value = new dataui::DbEdit(r, QLatin1String(band.value), page);
        value->setNumberMask(dataui::amountMask());
        links_ << value;
        grid->addWidget(value, line++, column);
    }
    auto* base = new dataui::DbEdit(r, QStringLiteral("2%BASE_SALARY"), page);
    base->setNumberMask(dataui::amountMask());
    links_ << base;
    grid->addWidget(caption(QStringLiteral("2% Base Salary"), page), line, 0);
    grid->addWidget(base, line, 1);
    layout->addLayout(grid);

    wwTableIR8AREC = new db::RecordSet(conn_, QStringLiteral("IR8AREC"), this);
    wwTableIR8AREC->table().setIndexFields(QStringLiteral("EMPCODE;YEAR;REC_ID;CODE"));
    // The same employee, year and REC_ID as the filter in openEmployeeRows, so that a new row
    // belongs to the set it was added to.
    wwTableIR8AREC->setNewRecordHook([this](db::RecordSet& row) {
        row.setValue(QStringLiteral("EMPCODE"), CurrentEmpNo);
        row.setValue(QStringLiteral("YEAR"), context_.IncomeYear);
        row.setValue(QStringLiteral("REC_ID"), QStringLiteral("O"));
    });
    auto* items = new dataui::RecordGridModel(wwTableIR8AREC, {{QStringLiteral("CODE"), QStringLiteral("Code")}}, page);
    auto* itemView = new QTableView(page);
    itemView->setModel(items);
    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(itemView, 1);
    ItemRateEdit = new QLineEdit(page);
    ItemRateEdit->setObjectName(QStringLiteral("RATE"));
    ItemRateEdit->setReadOnly(true);
    itemRow->addWidget(caption(QStringLiteral("Rate"), page));
    itemRow->addWidget(ItemRateEdit);
    layout->addLayout(itemRow);
    // The rate is not part of the item's row, so it has to be looked up again whenever another
    // item becomes current.
    connect(wwTableIR8AREC, &db::RecordSet::currentChanged, this, &TFormEmpRec::showItemRate);

    btnImport = new QPushButton(QStringLiteral("&Import"), page);
    auto* menu = new QMenu(btnImport);
    for (const auto& [text, kind] : {std::pair{"Benefit In Kind -1", "BenInKind"}, std::pair{"Benefit In Kind -2  [Detailed]", "BenInKind2"},
                                     std::pair{"Fitting && Furniture", "Fitting"}}) {
        // Turned into a string of its own so that the action holds a copy of the kind after the
        // loop has ended.
        const QString name = QString::fromLatin1(kind);
        menu->addAction(QString::fromLatin1(text), this, [this, name] { RunValueInKindImport(name); });
    }
    btnImport->setMenu(menu);
    layout->addWidget(btnImport);
    layout->addStretch(1);
    return page;
}

// Moves the adjustment rows and the benefit items to another employee of the same income year.
// Both sets are closed before their filters change and opened again at the end.
void TFormEmpRec::openEmployeeRows(const QString& empNo)
{
    AdsQueryAdj->close();
    AdsQueryAdj->table().setFilter(QStringLiteral("EMPCODE =:EMPCODE AND IRYEAR =:IRYEAR"),
                                   {{QStringLiteral("EMPCODE"), empNo}, {QStringLiteral("IRYEAR"), context_.IncomeYear}});
    wwTableIR8AREC->close();
    wwTableIR8AREC->table().setFilter(QStringLiteral("EMPCODE =:EMPCODE AND YEAR =:YEAR AND REC_ID =:REC_ID"),
                                      {{QStringLiteral("EMPCODE"), empNo},
                                       {QStringLiteral("YEAR"), context_.IncomeYear},
                                       {QStringLiteral("REC_ID"), QStringLiteral("O")}});
    // The rates are filled before the sets are opened, because a change of current row in
    // wwTableIR8AREC makes showItemRate read them.
    itemRates_.clear();
    const maintenance::BenefitItemsResult items = maintenance::ReadBenefitItems(conn_, empNo, context_.IncomeYear);
    for (const maintenance::BenefitItem& item : items.Items)
        itemRates_.insert(item.Code, item.Rate);
    // Each set is opened on its own, so a failure of one is shown without keeping the other
    // closed.
    for (db::RecordSet* set : {AdsQueryAdj, wwTableIR8AREC})
        if (!set->open())
            ui::showError(set->lastError());
    if (!items.IsOk())
        ui::showError(items.Message);
    // This list is read with the Paid mode and kept apart from lookup_, so refilling it does not
    // disturb the employee that the form is working on.
    const maintenance::BenefitEmployees list = maintenance::ReloadEmployeeLookup(conn_, context_, maintenance::BenefitLookup::Paid);
    EmployeeList->clear();
    for (const maintenance::BenefitEmployee& e : list.Employees)
        EmployeeList->addItem(e.EmpNo, e.EmpName);
    // When the employee is not in the list, findText gives -1 and the box is left without a
    // selection.
    EmployeeList->setCurrentIndex(EmployeeList->findText(empNo));
    showItemRate();
}

void TFormEmpRec::showItemRate()
{
    // A closed set or a code without a rate gives a null value, which shows as an empty box rather
    // than as zero.
    const QVariant rate = wwTableIR8AREC->isOpen() ? itemRates_.value(wwTableIR8AREC->asString(QStringLiteral("CODE"))) : QVariant();
    ItemRateEdit->setText(rate.isNull() ? QString() : Currency::fromVariant(rate).toString(2));
}

// Runs for the employee picked in the page's own list, which can differ from CurrentEmpNo. The
// rows arrive in AdsQueryAdj, the set the page's amounts are bound to.
void TFormEmpRec::btnQueryClick()
{
    const QString empNo = EmployeeList->currentText();
    if (empNo.isEmpty())
        return;
    const RunResult result = maintenance::RunAdjustmentQuery(
        conn_, context_, *AdsQueryAdj, empNo, {wwCbTYPE->currentData().toString(), wwCbBATCH_IND->currentData().toString()}, *feedback_);
    // A run that is not OK but carries no message ends silently.
    if (!result.IsOk() && !result.Message.isEmpty())
        ui::showError(result.Message);
}

void TFormEmpRec::RunValueInKindImport(const QString& kind)
{
    // The import gets the current record's key and can change the employee and company in it.
    // Those two are copied back below, while document and revision stay as the form has them.
    maintenance::ValueInKindEditorState state{DocumentType, RecordRevision, RecordCompanyCode, CurrentEmpNo};
    // False means there is nothing to show again, so the form keeps its present records.
    if (!maintenance::RunValueInKindImport(kind, conn_, context_, state, *feedback_))
        return;
    RecordCompanyCode = state.RecordCompanyCode;
    CurrentEmpNo = state.CurrentEmpNo;
    wwDBLookupComboEmp->setCurrentIndex(wwDBLookupComboEmp->findText(CurrentEmpNo));
    // The employee's rows follow only when both address records could be opened.
    if (OpenEmployeeRecords(CurrentEmpNo, RecordYear, RecordRevision, RecordCompanyCode, DocumentType))
        openEmployeeRows(CurrentEmpNo);
}

// Returns a pointer into lookup_, or null when no employee is chosen or the lookup has no match.
// The pointer is good only until lookup_ is loaded again.
const maintenance::BenefitEmployee* TFormEmpRec::LookupEmployee() const
{
    return CurrentEmpNo.isEmpty() ? nullptr : lookup_.Find(CurrentEmpNo);
}

bool TFormEmpRec::ReloadEmployeeLookup()
{
    // Replaces the previous lookup even when the read fails, so pointers taken from the old one
    // must not be used after this.
    lookup_ = maintenance::ReloadEmployeeLookup(conn_, context_);
    if (!lookup_.IsOk()) {
        ui::showError(lookup_.Message);
        return false;
    }
    return true;
}

bool TFormEmpRec::OpenEmployeeRecords(const QString& empNo, const QString& year, int revision, const QString& company,
                                      const QString& document)
{
    // Both addresses are opened under one key of employee, year, revision, company and document.
    // The address is the only difference between the two calls.
    const maintenance::BenefitRecordKey key{empNo, year, revision, company, document};
    for (AddressPage* page : {&Address1, &Address2}) {
        if (!maintenance::OpenBenefitRecord(*page->record, context_, key, page->which)) {
            ui::showError(page->record->lastError());
            // Stops at the first failure, so the second address is not opened when the first could
            // not be.
            return false;
        }
    }
    return true;
}

// Prepares the form for its purpose and has to run after the public fields are set and before the
// dialog is executed. False means that an error was already shown and the dialog should not open.
bool TFormEmpRec::FormShow()
{
    FormEmpRec = this;
    PageControl1->setCurrentIndex(0);
    // New and edit mode load different employee lists. Document and company narrow the lookup,
    // which is why both must be set beforehand.
    const maintenance::BenefitLookup mode = isNew() ? maintenance::BenefitLookup::New : maintenance::BenefitLookup::Edit;
    lookup_ = maintenance::ReloadEmployeeLookup(conn_, context_, mode, DocumentType, RecordCompanyCode);
    if (!lookup_.IsOk()) {
        ui::showError(lookup_.Message);
        return false;
    }
    wwDBLookupComboEmp->clear();
    for (const maintenance::BenefitEmployee& e : lookup_.Employees)
        wwDBLookupComboEmp->addItem(e.EmpNo, e.EmpName);
    // A new record starts with no employee selected and both boxes open. The records are opened
    // later, when EmployeeChosen runs.
    if (isNew()) {
        wwDBLookupComboEmp->setCurrentIndex(-1);
        wwDBLookupComboEmp->setEnabled(true);
        wwDBLookupComboCompany->setEnabled(true);
        return true;
    }
    // Without a name there is no record to load, and the form opens as the constructor left it,
    // with the records read only.
    if (RequestedEmpName.isEmpty())
        return true;
    CurrentEmpNo = RequestedEmpNo;
    wwDBLookupComboEmp->setCurrentIndex(wwDBLookupComboEmp->findText(CurrentEmpNo));
    // The employee and company are part of the record's key, so they cannot be changed while an
    // existing record is edited.
    wwDBLookupComboEmp->setEnabled(false);
    wwDBLookupComboCompany->setEnabled(false);
    EditName->setText(RequestedEmpName);
    if (!OpenEmployeeRecords(CurrentEmpNo, RecordYear, RecordRevision, RecordCompanyCode, DocumentType))
        return false;
    openEmployeeRows(CurrentEmpNo);
    // Has to come before edit below, since the constructor left both sets read only.
    setRecordsEditable(true);
    // A record with a Recordid above 0 is only shown: the controls are locked, edits dropped and
    // both sets made read only. With a Recordid of 0 the first address goes straight into edit.
    if (wwTableAPDX8A->value(QStringLiteral("Recordid")).toInt() > 0) {
        EnableFieldControl(false);
        for (db::RecordSet* set : {wwTableAPDX8A, AdsQryAPDX8A}) {
            // The pending edit is dropped first, so that no unposted change is left in a set that
            // is then read only.
            set->cancel();
            set->setReadOnly(true);
        }
    } else if (!wwTableAPDX8A->edit()) {
        dataui::showError(*wwTableAPDX8A);
    }
    updateOverwriteEdits(Address1);
    updateOverwriteEdits(Address2);
    // Called after the lock is decided, because it leaves the exempt controls alone when the form
    // is locked.
    updateDependentControls();
    return true;
}

// Loads the chosen employee's records and adds a new one when there is none still open. Everything
// needed for the key, company included, is set before the records are opened.
void TFormEmpRec::EmployeeChosen(const QString& empNo)
{
    const maintenance::BenefitEmployee* employee = lookup_.Find(empNo);
    // A number that is not in the lookup changes nothing.
    if (!employee)
        return;
    RecordCompanyCode = employee->CompanyCode;
    wwDBLookupComboEmp->setCurrentIndex(wwDBLookupComboEmp->findText(empNo));
    EditName->setText(employee->EmpName);
    CurrentEmpNo = empNo;
    // Uses the revision the form holds at this point. The new revision is known only further down,
    // if a record has to be added at all.
    if (!OpenEmployeeRecords(CurrentEmpNo, RecordYear, RecordRevision, RecordCompanyCode, DocumentType))
        return;
    openEmployeeRows(CurrentEmpNo);
    const maintenance::BenefitCount open =
        maintenance::CountUnsubmittedBenefitRecords(conn_, context_, CurrentEmpNo, DocumentType, RecordCompanyCode);
    if (!open.IsOk()) {
        ui::showError(open.Message);
        return;
    }
    // Lifted before any append, since a read only set could not take the new row.
    setRecordsEditable(true);
    // An unsubmitted record already exists, so it is shown as opened above and no second one is
    // added.
    if (open.Count > 0)
        return;
    // The records are keyed by the revision the rule gives, so read them under it before adding.
    const maintenance::NewBenefitRecord fresh = maintenance::NewBenefitRecordValues(
        conn_, context_, CurrentEmpNo, DocumentType, RecordCompanyCode, BenefitAddress::First);
    if (!fresh.IsOk()) {
        ui::showError(fresh.Message);
        return;
    }
    // The form keeps the result's RecordRevision, while the records are opened under the REVISION
    // that the new row will carry.
    RecordRevision = fresh.RecordRevision;
    if (!OpenEmployeeRecords(CurrentEmpNo, RecordYear, fresh.Values.value(QStringLiteral("REVISION")).toInt(), RecordCompanyCode,
                             DocumentType))
        return;
    // Appending runs newRecordValues through the hook, which fills the key and the starting
    // values.
    if (!wwTableAPDX8A->append())
        dataui::showError(*wwTableAPDX8A);
    // The second address gets its row only when its tab is in front. Otherwise only the first
    // address is added.
    if (PageControlHousing->currentWidget() == Address2.page && !AdsQryAPDX8A->append())
        dataui::showError(*AdsQryAPDX8A);
    updateOverwriteEdits(Address1);
    updateOverwriteEdits(Address2);
}

// Hook for both record sets, run for each added row. If the values cannot be read, the row is left
// without them and RecordRevision stays as it was.
void TFormEmpRec::newRecordValues(db::RecordSet& set, BenefitAddress which)
{
    const maintenance::NewBenefitRecord fresh =
        maintenance::NewBenefitRecordValues(conn_, context_, CurrentEmpNo, DocumentType, RecordCompanyCode, which);
    if (!fresh.IsOk())
        return;
    QVariantMap values = fresh.Values;
    // Both addresses are one record of one revision: a second address joins the first one's.
    const bool joinsFirst = which == BenefitAddress::Second && wwTableAPDX8A->recordCount() > 0;
    if (joinsFirst)
        values.insert(QStringLiteral("REVISION"), wwTableAPDX8A->value(QStringLiteral("Revision")));
    else
        RecordRevision = fresh.RecordRevision;
    putValues(set, values);
}

// A locked form stays read only even when the caller asks for editing, because locked_ outweighs
// the argument.
void TFormEmpRec::setRecordsEditable(bool editable)
{
    // Without an employee there is no record to type into.
    for (db::RecordSet* set : {wwTableAPDX8A, AdsQryAPDX8A})
        set->setReadOnly(!editable || locked_);
}

// The parameter ticked hides the helper function of the same name within this method.
void TFormEmpRec::AddressClick(AddressPage& page, bool ticked)
{
    const maintenance::BenefitEmployee* employee = LookupEmployee();
    if (!employee) {
        // Without an employee there is no address to copy, so the tick is taken back.
        page.AddressBox->setChecked(false);
        return;
    }
    // The record must be in edit before any value can be set, and if that fails nothing has been
    // changed.
    if (!page.record->edit()) {
        dataui::showError(*page.record);
        return;
    }
    const QVariantMap values = ticked ? maintenance::AddressFromEmployee(*employee, context_.IncomeYearNo())
                                      : maintenance::ClearedAddress(page.which);
    // The day count follows the dates as they are set; it is written last.
    QVariantMap rest = values;
    // Taken out of the map because NO_OF_DAY sorts before OCCP_FROM and OCCP_TO. Written in key
    // order, it would be replaced by the count that the valueChanged handler makes from the dates.
    const QVariant days = rest.take(QStringLiteral("NO_OF_DAY"));
    if (!putValues(*page.record, rest) || !page.record->setValue(QStringLiteral("NO_OF_DAY"), days))
        dataui::showError(*page.record);
}

void TFormEmpRec::CalculateClick(AddressPage& page)
{
    // Typed text is committed first, so that the calculation sees what is on the screen and not
    // the values from before the typing.
    if (!page.record->isEditing() || !commitTyped())
        return;
    QVariantMap values = maintenance::RecordValues(*page.record);
    maintenance::RecomputeResidence(values, ticked(values.value(QStringLiteral("OVERWRITE"))), DaysInYear);
    // The calculation works on a copy of the record, and only the residence and furniture values
    // are taken over from it.
    if (!putValues(*page.record, {{QStringLiteral("RESIDENCE_VALUE"), values.value(QStringLiteral("RESIDENCE_VALUE"))},
                                  {QStringLiteral("FURNITURE_VALUE"), values.value(QStringLiteral("FURNITURE_VALUE"))}}))
        dataui::showError(*page.record);
    updateOverwriteEdits(page);
}

// Empties the residence part of one address after asking, and leaves the record in edit so that
// the user can still cancel.
void TFormEmpRec::ClearClick(AddressPage& page)
{
    if (!LookupEmployee())
        return;
    if (ui::ask(QStringLiteral(" Are you sure to CLEAR all the entry in \"Value of Place of residence\" ?"),
                ui::Buttons::YesNo) == ui::Answer::No)
        return;
    // Unticking from code does not raise clicked, so AddressClick does not run on top of this
    // clearing.
    page.AddressBox->setChecked(false);
    if (!page.record->edit()) {
        dataui::showError(*page.record);
        return;
    }
    QVariantMap values = maintenance::ClearedResidence(page.which);
    // Added to the cleared values so that the overwrite box is unticked too, which closes the
    // residence and furniture edits again.
    values.insert(QStringLiteral("OVERWRITE"), 0);
    if (!putValues(*page.record, values))
        dataui::showError(*page.record);
    // From here on updateOverwriteEdits and annualValueTyped keep the annual value and the
    // landlord's rent of the first address disabled. The second address has no such lock.
    if (page.which == BenefitAddress::First)
        address1RentLocked_ = true;
    updateOverwriteEdits(page);
}

// Writes text still sitting in controls into their records and stops at the first control that
// refuses. Controls without typed text are skipped, which matters where two of them show the same
// field: the untouched one would otherwise write its old text over the new entry.
bool TFormEmpRec::commitTyped()
{
    for (dataui::FieldLink* link : links_)
        if (link->hasTypedValue() && !link->commit())
            return false;
    return true;
}

// Gets one address ready for saving: recompute the residence, gather the facts for the checks, run
// the checks, write the changes back, then report the findings. False stops the save.
bool TFormEmpRec::prepareRecord(AddressPage& page, const maintenance::BenefitEmployee* employee)
{
    QVariantMap values = maintenance::RecordValues(*page.record);
    // Saving recomputes even if the calculate button was not used, with the overwrite flag
    // deciding how, as in CalculateClick.
    maintenance::RecomputeResidence(values, ticked(values.value(QStringLiteral("OVERWRITE"))), DaysInYear);
    maintenance::Appendix8ACheckContext check;
    check.IncomeYear = context_.IncomeYear;
    check.MultiCompany = context_.MultiCompany;
    check.RecordYear = context_.IncomeYearNo();
    check.Original = DocumentType == QLatin1String("O");
    // Left empty when the employee is not in the lookup, so the checks can tell that case apart.
    check.LookupEmpNo = employee ? employee->EmpNo : QString();
    QString error;
    // Without these facts the checks cannot run, so the save stops before the record is touched.
    if (!maintenance::LoadSection45Facts(conn_, context_.UserId, CurrentEmpNo, check, &error)) {
        ui::showError(error);
        return false;
    }
    // Each address has its own set of checks. Both work on the copied values, which they may
    // change.
    const QList<maintenance::Appendix8AFinding> findings = page.which == BenefitAddress::First
                                                               ? maintenance::CheckFirstAddressRecord(values, check)
                                                               : maintenance::CheckSecondAddressRecord(values, check);
    // The recomputed values (and the checks' own changes) go into the record even when it is refused.
    const QVariantMap before = maintenance::RecordValues(*page.record);
    QVariantMap changed;
    // Only values that differ from the record are written, so untouched fields do not go through
    // their checks and change handlers again.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    if (!putValues(*page.record, changed)) {
        dataui::showError(*page.record);
        return false;
    }
    // Findings are shown in order. A message lets the save go on, while an error ends it: with a
    // message, an error and another message, the user sees the first two and the method returns
    // false.
    for (const maintenance::Appendix8AFinding& finding : findings) {
        if (finding.error) {
            ui::showError(finding.text);
            return false;
        }
        ui::showMessage(finding.text);
    }
    return true;
}

// Runs the save in a fixed order and returns false at the first step that fails, leaving the
// window open. True means that everything was saved and the dialog was accepted.
bool TFormEmpRec::btnSaveClick()
{
    // The lock is tested here as well as on the button, since the method can be called directly.
    // Typed text has to be committed before any record is posted or checked.
    if (locked_ || !commitTyped())
        return false;
    if (CurrentEmpNo.isEmpty()) {
        ui::showError(QStringLiteral("Please select an Employee No."));
        return false;
    }
    // The adjustment row goes first, and its before-post hook adds the type and batch codes.
    if (!dataui::postOrShow(*AdsQueryAdj))
        return false;
    const maintenance::BenefitEmployee* employee = LookupEmployee();
    // Both edit states are noted before either record is prepared. An address that is not in edit
    // is neither recomputed nor checked.
    const bool firstEditing = wwTableAPDX8A->isEditing();
    const bool secondEditing = AdsQryAPDX8A->isEditing();
    if (firstEditing && !prepareRecord(Address1, employee))
        return false;
    if (secondEditing && !prepareRecord(Address2, employee))
        return false;

    // Both addresses go into one call together with the key, so that they are handled as one
    // record of one revision.
    const maintenance::RecordsSaveResult saved = maintenance::SaveBenefitRecords(
        conn_, context_,
        {.First = wwTableAPDX8A, .Second = AdsQryAPDX8A, .EmpNo = CurrentEmpNo, .Revision = RecordRevision,
         .Company = RecordCompanyCode, .Document = DocumentType, .HasHomeLeaveColumn = hasHomeLeaveColumn_});
    if (!saved.IsOk()) {
        ui::showError(saved.Message);
        return false;
    }
    // The benefit items are posted only once the address records have been saved.
    if (!dataui::postOrShow(*wwTableIR8AREC))
        return false;
    wwDBLookupComboEmp->setEnabled(false);
    wwDBLookupComboCompany->setEnabled(false);
    ui::showMessage(QStringLiteral("Record saved."));
    accept();
    return true;
}

void TFormEmpRec::btnCancelClick()
{
    // Drops the pending edits of all four sets. The window stays open and shows the stored values
    // again.
    for (db::RecordSet* set : {wwTableAPDX8A, AdsQryAPDX8A, AdsQueryAdj, wwTableIR8AREC})
        set->cancel();
}

void TFormEmpRec::btnCloseClick()
{
    reject();
}

// Locks or opens the form as a whole. Setting locked_ matters as much as the controls:
// setRecordsEditable, btnSaveClick, annualValueTyped and updateDependentControls all test it.
void TFormEmpRec::EnableFieldControl(bool enabled)
{
    locked_ = !enabled;
    for (QWidget* control : dataControls_)
        control->setEnabled(enabled);
    // Needs its own line because the company box is not among the tracked controls.
    wwDBLookupComboCompany->setEnabled(enabled);
    btnSave->setEnabled(enabled);
}

// The residence and furniture values are normally calculated, so they can be typed only while the
// overwrite box is ticked.
void TFormEmpRec::updateOverwriteEdits(AddressPage& page)
{
    const bool on = page.OverwriteBox->isChecked();
    page.ResidenceEdit->setEnabled(on);
    page.FurnitureValueEdit->setEnabled(on);
    // Applies only after the first address was cleared, and works whether or not the overwrite box
    // is ticked.
    if (page.which == BenefitAddress::First && address1RentLocked_) {
        page.AnnualValueEdit->setEnabled(false);
        page.LandlordRentEdit->setEnabled(false);
    }
}

void TFormEmpRec::annualValueTyped(AddressPage& page, const QString& text)
{
    // Text that cannot be read as an amount is treated like zero or an empty box.
    const std::optional<Currency> value = Currency::parse(text);
    const bool positive = value && *value > Currency();
    // An annual value and the landlord's rent exclude each other. Typing 12000 marks the place as
    // partially furnished, sets the rent to 0 and closes the rent edit. Emptying the box clears
    // the furniture value and type and opens the rent edit again.
    if (positive && page.record->isEditing())
        putValues(*page.record, {{QStringLiteral("FURNITURE_INDICATOR"), QStringLiteral("P")}, {QStringLiteral("FURNITURE_RENT"), 0}});
    if (!positive && page.record->isEditing())
        putValues(*page.record, {{QStringLiteral("FURNITURE_VALUE"), 0}, {QStringLiteral("FURNITURE_INDICATOR"), QString()}});
    const bool rentOpen = text.isEmpty() || !positive;
    // Even without an annual value the rent stays closed on a locked form, and on the first
    // address after it was cleared.
    page.LandlordRentEdit->setEnabled(rentOpen && !locked_ && !(page.which == BenefitAddress::First && address1RentLocked_));
}

// Shows, hides and enables controls from the first address's record. It only reads values, so it
// can be connected to valueChanged without setting itself off.
void TFormEmpRec::updateDependentControls()
{
    const QString tax = wwTableAPDX8A->asString(QStringLiteral("INCOME_TAX"));
    incBorneErLabel_->setVisible(tax == QLatin1String("P"));
    incBorneEr_->setVisible(tax == QLatin1String("P"));
    incBorneEeLabel_->setVisible(tax == QLatin1String("H"));
    incBorneEe_->setVisible(tax == QLatin1String("H"));
    const auto amount = [this](const char* column) { return Currency::fromVariant(wwTableAPDX8A->value(QLatin1String(column))); };
    // An amount other than zero shows the fields even when the box is not ticked, so a stored
    // contribution is not hidden from the user.
    const bool voluntary = wwTableAPDX8A->asString(QStringLiteral("ID_TYPE")) == QLatin1String("T") ||
                           amount("OTHER_CPFEE") != Currency() || amount("OTHER_CPFER") != Currency();
    for (QWidget* w : voluntaryControls_)
        w->setVisible(voluntary);
    // Depends on the flag alone, unlike the contributions above.
    const bool variance = wwTableAPDX8A->asString(QStringLiteral("RECORD_INDICATOR")) == QLatin1String("T");
    for (QWidget* w : varianceControls_)
        w->setVisible(variance);
    const QString exempt = wwTableAPDX8A->asString(QStringLiteral("EXEMPT_IND")).trimmed();
    // On a locked form these two controls are left alone, as enabling them here would undo part of
    // EnableFieldControl.
    if (!locked_) {
        exemptIncome_->setEnabled(!exempt.isEmpty());
        overseaPosting_->setEnabled(exempt == QLatin1String("6") || exempt == QLatin1String("7"));
    }
}

void TFormEmpRec::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    // Enter moves to the next control instead of pressing a button, so a user can go through the
    // fields with it. Inside the employee panel the key keeps its normal dialog handling.
    if (enter && !(focus && employeePanel_->isAncestorOf(focus))) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString ShowEmpRecForNew(db::Connection& connection, const shell::WorkingContext& context, const QString& document, QWidget* parent)
{
    TFormEmpRec form(connection, context, parent);
    // The fields must be filled before FormShow, which reads the marker to tell a new record from
    // an existing one and uses document and company for the lookup.
    form.RequestedEmpNo = maintenance::NewBenefitMarker;
    form.DocumentType = document;
    // NONE stands for the company when none is selected, so the key does not hold an empty code.
    form.RecordCompanyCode = context.SelectedCompany.isEmpty() ? QStringLiteral("NONE") : context.SelectedCompany;
    if (form.FormShow())
        ui::execDialog(form);
    // Returned however the dialog ended, so a number does not prove that a record was saved. It is
    // the last employee chosen, or empty when none was.
    return form.CurrentEmpNo;
}

void ShowEmpRecForEdit(db::Connection& connection, const shell::WorkingContext& context, const EmpRecEditRow& row, QWidget* parent)
{
    TFormEmpRec form(connection, context, parent);
    form.RequestedEmpNo = row.EmpNo;
    form.RequestedEmpName = row.EmpName;
    form.RecordCompanyCode = row.CompanyCode;
    form.DocumentType = row.Document;
    form.RecordRevision = row.Revision;
    // FormShow also disables this box, but only when a name was passed in; setting it here covers
    // a row without a name.
    form.wwDBLookupComboCompany->setEnabled(false);
    if (form.FormShow())
        ui::execDialog(form);
}
