/*
 * Runs the year-end window for one company and income year: it fills the caption and status
 * panels, counts the employees of the current query and insists on usable tax parameters before
 * work starts. Context carries the year, filters and names from command to command, and the panels
 * repeat parts of it. Execute is the way in: it refreshes everything through FormShow, which may
 * already ask for a close, and only then enters the dialog's loop. The printer functions at the
 * end turn the printer index in Context into names.
 */
#include "app/FormMain.h"

#include "platform/ui/QtUi.h"
#include "maintenance/ui/FormEmpLink.h"
#include "setup/ui/FormParam.h"
#include "setup/ui/FormPrdInit.h"
#include "shell/CompanySelection.h"
#include "shell/EmpServRows.h"
#include "shell/LoginTables.h"
#include "shell/SelectedEmployees.h"
#include "shell/ui/QuerySelectionDialog.h"
#include "app/MainCommands.h"
#include "app/SelectionCommands.h"

#include <QGridLayout>
#include <QLabel>
#include <QPageSize>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QVBoxLayout>

TFormMain* FormMain = nullptr;

namespace {

const char* const ParameterMessage = "IRAS Parameter not defined!. Please update the setup.";

} // namespace

QString PaperNameForCode(int paperCode)
{
    if (paperCode == 9)
        return QStringLiteral("A4");
    if (paperCode == 1)
        return QStringLiteral("Letter");
    return QStringLiteral("Letter 8 1/2 x 11 in");
}

TFormMain::TFormMain(db::Connection& connection, QWidget* parent) : QDialog(parent), conn_(connection)
{
    setWindowTitle(QStringLiteral("Year End Program"));
    auto* grid = new QGridLayout;
    commands_ = std::make_unique<TMainCommands>(*this, *grid);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // The loop variable is a reference to the pointer, so the array itself is filled. By index,
    // the panels show the user (0), the employee count (1), the query (2) and the text from
    // SetCoReg (3).
    for (QLabel*& panel : panels_) {
        panel = new QLabel(StatusBar1);
        StatusBar1->addWidget(panel, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(StatusBar1);
    FormCreate();
}

TFormMain::~TFormMain() = default;

bool TFormMain::readCompanyYear(QString* company)
{
    // A failed query and a missing year both give false, each with its own message, and *company
    // is written only on success.
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT * FROM PAYPARA1 WHERE YEAR = :YEAR"));
    q.bind(QStringLiteral("YEAR"), Context.IncomeYear);
    if (!q.open()) {
        ui::showError(q.lastError());
        return false;
    }
    if (q.eof()) {
        ui::showMessage(QStringLiteral("Unable to Locate Company Year ") + Context.IncomeYear);
        return false;
    }
    *company = q.asString(QStringLiteral("COMPANY")).trimmed();
    return true;
}

void TFormMain::FormCreate()
{
    // The income year, its dates and EditPeriod come with the context itself.
    QString company;
    if (readCompanyYear(&company))
        Context.CompanyName = company;
}

void TFormMain::FormShow()
{
    // Reset first, because an earlier showing of the same window may have ended with a close
    // request.
    closeRequested_ = false;
    commands_->applyVisibility(Context.MultiCompany, Context.ApiRight == QLatin1String("T"));
    QString company;
    const bool found = readCompanyYear(&company);
    // When the year is not found, Context keeps its earlier company name while the caption below
    // is built with an empty one.
    if (found)
        Context.CompanyName = company;
    SetCoReg({});
    Context.PrinterIndex = -1;
    setWindowTitle(shell::MainWindowCaption(Context, found ? company : QString()));
    Context.QueryName = QStringLiteral("ALL");
    setPanelText(0, QStringLiteral("User ID :") + Context.UserId);
    setPanelText(2, QStringLiteral("Query: ") + Context.QueryName);
    CountUserEmployees();
    customerSwitches();

    bool empty = false;
    // Each test reads the table again, because the set-up between them may have changed it. With
    // no row the set-up is offered; a row whose contact fields are all blank brings the message
    // and the set-up once more; if they are still blank the window closes.
    if (!parameterRow(false, &empty)) {
        ui::showMessage(QString::fromLatin1(ParameterMessage));
        ParametersCommand();
    }
    if (parameterRow(false, &empty) && empty) {
        ui::showMessage(QString::fromLatin1(ParameterMessage));
        ParametersCommand();
    }
    if (parameterRow(false, &empty) && empty)
        requestClose();
}

int TFormMain::Execute(const QDate& printDate)
{
    // Set before FormShow, so that whatever runs during the refresh already finds the new date.
    Context.PrintDate = printDate;
    FormShow();
    // A close requested during FormShow came before the loop was running, so it is honoured here
    // by not opening the dialog at all.
    if (closeRequested_)
        return QDialog::Rejected;
    running_ = true;
    const int result = ui::execDialog(*this);
    running_ = false;
    return result;
}

void TFormMain::requestClose()
{
    closeRequested_ = true;
    // done() is called only while the dialog's loop runs; before that, the flag alone carries the
    // request to Execute.
    if (running_)
        done(QDialog::Rejected);
}

void TFormMain::customerSwitches()
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT PARAMETER FROM CUSTOM"));
    bool eIras = false;
    bool archive = false;
    // A query that fails is passed over without a message and leaves both switches off. Matches
    // add up over the rows, so one row is enough to turn a switch on and no later row turns it
    // off.
    if (q.open()) {
        for (bool on = q.first(); on && !q.eof(); on = q.next()) {
            const QString p = q.asString(QStringLiteral("PARAMETER")).trimmed();
            eIras = eIras || p == QLatin1String("E-PAYSLIP") || p == QLatin1String("E-IR8A");
            archive = archive || p == QLatin1String("E-IRASZIP");
        }
    }
    // Comes after the table, so for such a login both menus are shown whatever the rows say.
    if (login::isVerifiedSupportLogin(Context.UserId))
        eIras = archive = true;
    commands_->showCustomerMenus(eIras, archive);
}

bool TFormMain::parameterRow(bool withCoReg, bool* contactsEmpty)
{
    db::Query q(conn_);
    // Several rows may fit the year. The fixed order with LIMIT 1 makes the same one decide each
    // time: the lowest company code, within the current CO_REG when that is asked for.
    q.setSql(withCoReg ? QStringLiteral("SELECT * FROM IR8APARA WHERE YEAR = :YEAR AND CO_REG = :CO_REG "
                                        "ORDER BY YEAR, CO_REG, COMPANY_CODE LIMIT 1")
                       : QStringLiteral("SELECT * FROM IR8APARA WHERE YEAR = :YEAR ORDER BY YEAR, COMPANY_CODE LIMIT 1"));
    q.bind(QStringLiteral("YEAR"), Context.IncomeYear);
    if (withCoReg)
        q.bind(QStringLiteral("CO_REG"), Context.CoReg);
    if (!q.open()) {
        ui::showError(q.lastError());
        // contactsEmpty is left untouched whenever the result is false, so callers must test the
        // result first, as their && and || chains do. One filled contact field of the three is
        // enough to make it false; blanks alone do not count as filled.
        return false;
    }
    if (q.eof())
        return false;
    *contactsEmpty = q.asString(QStringLiteral("AUTHORISED_PERSON")).trimmed().isEmpty() &&
                     q.asString(QStringLiteral("DESIGNATION")).trimmed().isEmpty() &&
                     q.asString(QStringLiteral("EMAIL_ADDR")).trimmed().isEmpty();
    return true;
}

void TFormMain::SpeedButton4Click() { ShowPeriodInitialize(conn_, Context); }

void TFormMain::CheckRecalculateCpf() { OfferRecalculateCpf(conn_, Context); }

void TFormMain::ParametersCommand()
{
    RunEmployeeLinking(conn_, Context);
    // "No" to the item-5 question leaves the company, as its text says.
    const bool leftWithoutItem5 = RunParameterSetup(conn_, Context);
    bool empty = false;
    // The row is looked up again with the current CO_REG after the set-up. The order of the tests
    // matters, since empty has a meaning only once the row was found.
    if (leftWithoutItem5 || !parameterRow(true, &empty) || empty)
        requestClose();
}

void TFormMain::QuerySelectionCommand()
{
    // QueryClick works on Context itself. If nothing was applied, the four query fields are put
    // back from this copy, so the filters go on matching the query named in the panel.
    const shell::WorkingContext before = Context;
    const shell::QuerySelectionOutcome outcome = shell::QueryClick(conn_, Context);
    if (!outcome.applied) {
        Context.QueryFilter = before.QueryFilter;
        Context.SelectionFilter = before.SelectionFilter;
        Context.QueryName = before.QueryName;
        Context.QueryDescription = before.QueryDescription;
        return;
    }
    setPanelText(2, outcome.statusText);
    CountUserEmployees();
}

void TFormMain::ApplySelectionResult(const SelectionCommandResult& result)
{
    // An empty text means that the command left this item alone, so its panel keeps what it shows.
    // The stored count changes only together with panel 1, so the two agree.
    if (!result.statusQuery.isEmpty())
        setPanelText(2, result.statusQuery);
    if (!result.statusEmpSize.isEmpty()) {
        setPanelText(1, result.statusEmpSize);
        employeeCount_ = result.employeeCount;
    }
    if (!result.statusCoReg.isEmpty())
        setPanelText(3, result.statusCoReg);
    if (!result.caption.isEmpty())
        setWindowTitle(result.caption);
}

bool TFormMain::EmployedInYear(const db::Query& employee) const
{
    // The leading :: is needed: inside the class the member of the same name would hide the free
    // function that does the comparison.
    return ::EmployedInYear(employee.asDate(QStringLiteral("LAST_PAYMENT_DATE")),
                            employee.asDate(QStringLiteral("HIRED_DATE")), Context.YearStart(), Context.YearEnd());
}

void TFormMain::CountUserEmployees()
{
    int count = 0;
    QString error;
    // An error is shown but does not end the method; panel and stored count are still set, from a
    // count that starts at 0.
    if (!shell::CountSelectedEmployees(conn_, Context, &count, &error))
        ui::showError(error);
    employeeCount_ = count;
    setPanelText(1, shell::EmpSizeText(count));
}

void TFormMain::SetCoReg(const QString& coReg) { setPanelText(3, shell::SetCoReg(conn_, Context, coReg)); }

PrinterSetup PrinterSetup::system()
{
    PrinterSetup setup;
    // Copies what the name functions need into plain data, so they can work on any list of
    // printers and not only on the installed ones.
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        setup.printers.push_back({p.printerName(), p.defaultPageSize().id()});
    const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
    if (!standard.isNull())
        setup.defaultPageSize = standard.defaultPageSize().id();
    return setup;
}

QString PrinterNameFor(const PrinterSetup& setup, int printerIndex)
{
    if (printerIndex < 0)
        return QStringLiteral("Default");
    // With two printers, index 1 names the second and index 2 gives an empty name; a negative
    // index was already answered as the default printer.
    return printerIndex < static_cast<int>(setup.printers.size()) ? setup.printers[static_cast<size_t>(printerIndex)].name
                                                                   : QString();
}

QString PaperNameFor(const PrinterSetup& setup, int printerIndex)
{
    std::optional<QPageSize::PageSizeId> size = setup.defaultPageSize;
    if (printerIndex >= 0) {
        // Drops the default printer's size, so an index beyond the list does not borrow it. An
        // empty size equals neither value below and ends at the last return, as does any other
        // size, such as A3.
        size.reset();
        if (printerIndex < static_cast<int>(setup.printers.size()))
            size = setup.printers[static_cast<size_t>(printerIndex)].pageSize;
    }
    if (size == QPageSize::A4)
        return PaperNameForCode(9);
    if (size == QPageSize::Letter)
        return PaperNameForCode(1);
    return PaperNameForCode(0);
}

QString TFormMain::GetPrinterName() const { return PrinterNameFor(PrinterSetup::system(), Context.PrinterIndex); }

QString TFormMain::GetPaperName() const { return PaperNameFor(PrinterSetup::system(), Context.PrinterIndex); }

QString TFormMain::panelText(int index) const
{
    return index >= 0 && index < 4 ? panels_[index]->text() : QString();
}

void TFormMain::setPanelText(int index, const QString& text)
{
    if (index >= 0 && index < 4)
        panels_[index]->setText(text);
}
