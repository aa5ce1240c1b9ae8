/*
 * Builds the main window's command table and the buttons, pop-up menus and items that mirror it,
 * then routes clicks back through that table. build() first fills commands_ with paths, rules and
 * closures, then makes the widgets from it in the same order and files them by path in w_. A click
 * calls execute() with its path, which runs the entry's closure or opens the button's pop-up. The
 * closures reach the database and the current company through form_, so they see the state at the
 * moment of the click. Visibility is set from the same table by applyVisibility() and
 * showCustomerMenus().
 */
#include "app/MainCommands.h"

#include "platform/settings/PrivateSettings.h"
#include "distribution/ui/FormEIRASZip.h"
#include "distribution/ui/FormEmail.h"
#include "distribution/ui/PayHistoryArchiveCommand.h"
#include "distribution/ui/QRprnForm.h"
#include "engine/ui/FormMOSQ.h"
#include "engine/ui/FormVariance.h"
#include "forms/EmployeePdfRun.h"
#include "forms/ReportStepFactory.h"
#include "forms/ui/FormRPT.h"
#include "gateway/ui/FormGenerate.h"
#include "forms/ui/QrFormMenu.h"
#include "maintenance/ui/FormAddEmp.h"
#include "maintenance/ui/FormAddEmpAdj.h"
#include "maintenance/ui/FormBonus1.h"
#include "maintenance/ui/FormEmpLink.h"
#include "maintenance/ui/FormIR8S.h"
#include "maintenance/ui/FormShareList.h"
#include "setup/ui/FormAllowCode.h"
#include "setup/ui/FormLEvySetup.h"
#include "setup/ui/FormVol.h"
#include "setup/ui/FormVolRpt.h"
#include "submission/ui/FormCheckIRAS.h"
#include "submission/ui/FormIRMenu.h"
#include "submission/ui/FormIRASAPI.h"
#include "submission/ui/FormIR8API.h"
#include "submission/ui/FormIrasApiReport.h"
#include "platform/ui/QtUi.h"
#include "platform/ui/WindowFit.h"
#include "shell/CompanySelection.h"
#include "shell/ui/ShowNotices.h"
#include "app/ClearEIrasRecords.h"
#include "app/FormCompany.h"
#include "app/FormMain.h"
#include "app/PickerGlobals.h"
#include "app/SelectionCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>

// Lookup tables from a command's path to its widget. The pointers are borrowed: a menu belongs to
// its button or parent menu, so deleting this struct deletes no widget. A path is in buttons or in
// actions, not in both; a sub-menu is in menus and in actions.
struct TMainCommands::Widgets {
    QMap<QString, QPushButton*> buttons;
    QMap<QString, QMenu*> menus;     // a button's pop-up or a sub-menu, by path
    QMap<QString, QAction*> actions; // items, separators and sub-menu entries, by path
    bool eIrasShown = false;
    bool archiveShown = false;
};

namespace {

// Works on its own copy, so the caller's caption keeps its accelerator mark: "&IR8A Report"
// becomes "IR8A Report", and "Modify IR8S " loses its trailing blank.
QString plain(QString caption) { return caption.remove(QLatin1Char('&')).trimmed(); }

// The submissions of a multi-company database run only when the selected employees share the
// registration number; otherwise the user is told which companies differ.
bool SelectionSharesCoReg(db::Connection& conn, const shell::WorkingContext& context)
{
    // Outside multi-company mode there is nothing to compare, so the database is not asked.
    if (!context.MultiCompany)
        return true;
    shell::Notices notices;
    // The notices are shown whatever the result; the caller only has to stop on false.
    const bool same = shell::CheckSameCoReg(conn, context, notices);
    shell::ShowNotices(notices);
    return same;
}

// An empty result marks a top-level button. The last bar decides, so "IR8A Report|Archive and
// Manifest File|Pay History Report" gives "IR8A Report|Archive and Manifest File"; a caption
// therefore must not contain a bar.
QString parentOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('|'));
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace

QString TMainCommands::notAvailableText(const QString& caption)
{
    return QStringLiteral("\"%1\" is not available in this version yet.").arg(plain(caption));
}

// w_ must exist before build() runs, as build() files the widgets in it. The click handlers keep a
// pointer to this object but are tied to the buttons' lifetime, so the object has to live as long
// as its buttons can be clicked.
TMainCommands::TMainCommands(TFormMain& form, QGridLayout& buttons) : form_(form), w_(new Widgets)
{
    build(buttons);
}

TMainCommands::~TMainCommands() { delete w_; }

void TMainCommands::notAvailable(const QString& caption) { ui::showMessage(notAvailableText(caption)); }

// Opens the shared report dialog prepared for one report mode. The support check comes first, so
// an unsupported mode ends with the message and touches neither the dialog nor the stored rows.
void TMainCommands::formDialog(int mode, const QString& caption)
{
    if (!ReportStepFactory::Default().Supports(StepForMode(mode), mode)) {
        notAvailable(caption);
        return;
    }
    // The E-form runs leave no stored PDF without its employee, also when the dialog failed.
    const auto clean = qScopeGuard([this, mode] {
        // The guard is declared before the dialog, so it runs after the dialog has been destroyed,
        // on a normal return and on an exception alike. Modes outside the E-forms delete nothing.
        if (!IsEFormMode(mode))
            return;
        if (const RunResult removed = DeleteEIrasRowsWithoutEmployee(form_.connection()); !removed.IsOk())
            ui::showError(removed.Message);
    });
    TQrFormMenu dialog(form_.connection(), form_.Context);
    PrepareFormMenu(dialog, mode);
    // Paper and printer are read from the main window at each call and set after
    // PrepareFormMenu(), so they win over values the preparation may have set.
    dialog.PaperName = form_.GetPaperName();
    dialog.PrinterName = form_.GetPrinterName();
    ui::execDialog(dialog);
    // Mode 2 is the "IR8S Report" button. Events still queued are handled here, while the dialog
    // object exists, before control goes back to the click handler.
    if (mode == 2)
        QCoreApplication::processEvents();
}

// Only multi-company mode with nothing selected fails; a single-company database passes even with
// an empty SelectedCompany.
bool TMainCommands::companyCheck(const QString& message)
{
    if (form_.Context.MultiCompany && form_.Context.SelectedCompany.isEmpty()) {
        ui::showError(message);
        return false;
    }
    return true;
}

// Works in two passes: the table first, then the widgets. Table order is screen order, so moving
// an add() call moves a button or item, and a parent has to be added before its children or they
// get no widget. The closures outlive this call, so they copy the strings they need instead of
// referring to locals.
void TMainCommands::build(QGridLayout& grid)
{
    using K = Kind;
    using S = Shown;
    const QString checkA = QStringLiteral("Please select Company Code to update Benefits in kind");
    const QString checkB = QStringLiteral("Please select Company Code to update share option.");
    const QString checkC = QStringLiteral("Please select Company Code to update IR8A adjustment record.");

    // Returns the path rather than a reference to the entry, because a later push_back may move
    // the vector's entries. The path is the key for the widgets and for execute(), so a caption
    // may occur only once under its parent. "PR" under "Voluntary CPF Setup" gets "Voluntary CPF
    // Setup|PR".
    auto add = [this](const QString& parent, const QString& caption, K kind, S shown, std::function<void()> run) {
        const QString path = parent.isEmpty() ? caption : parent + QLatin1Char('|') + caption;
        commands_.push_back({path, caption, kind, shown, std::move(run)});
        return path;
    };

    // Row 1.
    const QString settings = add({}, QStringLiteral("1.) IRAS Settings"), K::Menu, S::Always, {});
    add(settings, QStringLiteral("Parameters"), K::Item, S::Always, [this] { form_.ParametersCommand(); });
    add(settings, QStringLiteral("Linked Employee Setup"), K::Item, S::Always,
        [this] { RunLinkedEmployeeSetup(form_.connection(), form_.Context); });
    add(settings, QStringLiteral("Modify Bonus Record"), K::Item, S::Never,
        [this] { RunBonusRecord(form_.connection(), form_.Context); });
    // The button and its first item share a caption but not a path: "Benefits In Kind" is the
    // button, "Benefits In Kind|Benefits In Kind" the item.
    const QString bik = add({}, QStringLiteral("Benefits In Kind"), K::Menu, S::Always, {});
    add(bik, QStringLiteral("Benefits In Kind"), K::Item, S::Always,
        [this] { RunBenefitsList(form_.connection(), form_.Context, QStringLiteral("O")); });
    add(bik, QStringLiteral("Benefits In Kind Amendment"), K::Item, S::Always,
        [this] { RunBenefitsList(form_.connection(), form_.Context, QStringLiteral("A")); });
    // Makes a closure and opens nothing yet: mode and caption are copied in, and formDialog() runs
    // at the click.
    auto dialog = [this](int mode, const QString& caption) { return [this, mode, caption] { formDialog(mode, caption); }; };
    add({}, QStringLiteral("Appendix 8A"), K::Button, S::Always, dialog(3, QStringLiteral("Appendix 8A")));
    const QString vol = add({}, QStringLiteral("Voluntary CPF Setup"), K::Menu, S::Always, {});
    add(vol, QStringLiteral("Singaporean"), K::Item, S::Always,
        [this] { RunVoluntarySetup(form_.connection(), form_.Context); });
    add(vol, QStringLiteral("PR"), K::Item, S::Always, [this] { RunFundClassSetup(form_.connection(), form_.Context); });
    add(vol, QStringLiteral("Template Setup"), K::Item, S::Never, [] {});
    // Row 2.
    add({}, QStringLiteral("2.) Tax Line Setup"), K::Button, S::Always,
        [this] { RunTaxLineSetup(form_.connection(), form_.Context); });
    // The trailing blank belongs to the path too, so a lookup has to ask for "Modify IR8S "
    // exactly.
    add({}, QStringLiteral("Modify IR8S "), K::Button, S::Always,
        [this] { RunIr8sEditor(form_.connection(), form_.Context); });
    add({}, QStringLiteral("IR8S Report"), K::Button, S::Always, dialog(2, QStringLiteral("IR8S Report")));
    add({}, QStringLiteral("MOSQ Setup"), K::Button, S::Always, [this] { RunMosqSetup(form_.Context); });
    // Row 3.
    add({}, QStringLiteral("3.) Recalculate CPF *"), K::Button, S::Always, [this] { form_.SpeedButton4Click(); });
    // The ampersand stays in the path, so the entries of this menu start with "&Query|".
    const QString query = add({}, QStringLiteral("&Query"), K::Menu, S::Always, {});
    // The command returns what changed and the main window takes it over through
    // ApplySelectionResult(); the closure itself keeps nothing.
    add(query, QStringLiteral("Query Expert"), K::Item, S::Always,
        [this] { form_.ApplySelectionResult(RunQueryGenerator(form_.connection(), form_.Context)); });
    add(query, QStringLiteral("Query Selection"), K::Item, S::Always, [this] { form_.QuerySelectionCommand(); });
    add(query, QStringLiteral("Adhoc Query"), K::Item, S::Always,
        [this] { form_.ApplySelectionResult(RunAdhocQuery(form_.connection(), form_.Context)); });
    // Passes the Parameters command as a callback, so that the company choice can open that setup
    // in the middle of its run when the chosen company has no IRAS parameter.
    add(query, QStringLiteral("Select Company"), K::Item, S::MultiCompany, [this] {
        form_.ApplySelectionResult(
            RunSelectCompany(form_.connection(), form_.Context, [this] { form_.ParametersCommand(); }));
    });
    add(query, QStringLiteral("Quick Search By NRIC"), K::Item, S::Always,
        [this] { RunQuickSearchByNric(form_.connection(), form_.Context); });
    // The path is "&Query|-"; a second separator in this menu would get the same path and take its
    // place in the action map.
    add(query, QStringLiteral("-"), K::Separator, S::Always, {});
    add(query, QStringLiteral("&Parameter - Company Selection"), K::Item, S::MultiCompany,
        [this] { form_.ApplySelectionResult(RunParameterCompanySelection(form_.connection(), form_.Context)); });
    add({}, QStringLiteral("Appendix 8B"), K::Button, S::Always,
        [this] { RunAppendix8bReport(form_.connection(), form_.Context); });
    add({}, QStringLiteral("Shares Option"), K::Button, S::Always, [this, checkB] {
        if (companyCheck(checkB))
            RunShareList(form_.connection(), form_.Context);
    });
    // Row 4.
    const QString reports = add({}, QStringLiteral("IR8A Report"), K::Menu, S::Always, {});
    add(reports, QStringLiteral("&IR8A Report"), K::Item, S::Always, [this] {
        // The CPF check comes before this dialog only; the other report modes go straight to
        // formDialog().
        form_.CheckRecalculateCpf();
        formDialog(1, QStringLiteral("&IR8A Report"));
    });
    // The form dialog's commands: caption and report mode.
    const auto dialogItem = [&](const QString& parent, const char* caption, int mode) {
        // dialogItem may refer to locals because it is called only while build() runs; what it
        // stores is the closure from dialog(), which holds copies.
        add(parent, QString::fromLatin1(caption), K::Item, S::Always, dialog(mode, QString::fromLatin1(caption)));
    };
    dialogItem(reports, "IR8A &Checking Report", 4);
    dialogItem(reports, "Grand Total IR8A Checking Report ", 5);
    add(reports, QStringLiteral("User Defined IRAS Submission Indicator Checklist Report"), K::Item, S::Always,
        [this] { RunIrasChecklist(form_.connection(), form_.Context); });
    dialogItem(reports, "FORM E", 99);
    dialogItem(reports, "Employee Medisave Report", 50);
    dialogItem(reports, "IR8A Checking Report Landscape format", 100);
    const QString eIras =
        add(reports, QStringLiteral("E- IRAS (For Email / Web Report)"), K::Menu, S::CustomerSwitchEIras, {});
    // These entries are marked Always, yet they appear only with their sub-menu, whose own rule
    // decides for the whole group.
    dialogItem(eIras, "E - IR8A Report", 555);
    dialogItem(eIras, "E - IR8S Report", 101);
    dialogItem(eIras, "E - Appendix 8A", 102);
    dialogItem(eIras, "E - Appendix 8B", 103);
    add(eIras, QStringLiteral("E - Pay History"), K::Item, S::Always,
        [this] { RunEPayHistory(form_.connection(), form_.Context, form_.GetPaperName()); });
    add(eIras, QStringLiteral("Mail E - IRAS"), K::Item, S::Always, [this] { MailIRAS1Click(form_.connection(), form_.Context); });
    add(eIras, QStringLiteral("Clear All E-IRAS Records"), K::Item, S::Always,
        [this] { ClearAllEIrasRecords(form_.connection(), form_.Context); });
    const QString archive = add(reports, QStringLiteral("Archive and Manifest File"), K::Menu, S::CustomerSwitchArchive, {});
    add(archive, QStringLiteral("Annual Tax Statement"), K::Item, S::Always, [this] {
        RunAnnualTaxStatement(form_.connection(), form_.Context, form_.GetPaperName(), form_.GetPrinterName());
    });
    add(archive, QStringLiteral("Pay History Report"), K::Item, S::Always,
        [this] { RunPayHistoryArchiveCommand(form_.connection(), form_.Context, form_.GetPaperName()); });
    add(reports, QStringLiteral("IR8A Adjustment  Record"), K::Item, S::Always, [this, checkC] {
        if (companyCheck(checkC))
            RunAdjustmentList(form_.connection(), form_.Context);
    });
    add(reports, QStringLiteral("Voluntary Report"), K::Item, S::Always, [this] {
        RunVoluntaryReport(form_.connection(), form_.Context, form_.GetPrinterName(), form_.GetPaperName());
    });
    add(reports, QStringLiteral("Pay History Report By Employee"), K::Item, S::Always,
        [this] { RunPayHistoryReportByEmployee(form_.connection(), form_.Context, form_.GetPaperName()); });
    add(reports, QStringLiteral("IRAS API Report"), K::Item, S::ApiRight, [this] {
        RunIrasApiReport(form_.connection(), form_.Context, form_.Context.SelectedCompany);
    });
    add(reports, QStringLiteral("Company Checking Report"), K::Item, S::Always,
        [this] { RunCompanyCheckingReport(form_.connection(), form_.Context); });
    const QString submission = add({}, QStringLiteral("4.) e-Submission"), K::Menu, S::Always, {});
    add(submission, QStringLiteral("Income Tax Format"), K::Item, S::Always, [this] {
        if (!SelectionSharesCoReg(form_.connection(), form_.Context))
            return;
        RunIncomeTaxFormat(form_.connection(), form_.Context);
    });
    // Passes its gates in order: a shared registration number, an IR8APARA row for the year and
    // registration number, a contact email, then dictionary mode. The first that fails ends the
    // command, so the console opens only when all of them hold.
    add(submission, QStringLiteral("IRAS AIS API Submission"), K::Item, S::ApiRight, [this] {
        shell::WorkingContext& c = form_.Context;
        if (!SelectionSharesCoReg(form_.connection(), c))
            return;
        db::Query q(form_.connection());
        // When several rows share the year and registration number, the lowest COMPANY_CODE
        // supplies the one row whose email is tested.
        q.setSql(QStringLiteral("SELECT EMAIL_ADDR FROM IR8APARA WHERE YEAR = :YEAR AND CO_REG = :CO_REG "
                                "ORDER BY YEAR, CO_REG, COMPANY_CODE LIMIT 1"));
        q.bind(QStringLiteral("YEAR"), c.IncomeYear);
        q.bind(QStringLiteral("CO_REG"), c.CoReg);
        if (!q.open()) {
            ui::showError(q.lastError());
            return;
        }
        // With no matching row there is no address to test, and the command ends without a
        // message.
        if (q.eof())
            return;
        // An address made of blanks only counts as missing.
        if (q.asString(QStringLiteral("EMAIL_ADDR")).trimmed().isEmpty()) {
            ui::showMessage(QStringLiteral("Please fill up - Email address of contact person\n"
                                           "From menu : IRAS Settings -> Parameters "));
            return;
        }
        // The comparison is exact, so "Yes" or an empty value is refused as well.
        if (DictionaryMode != QLatin1String("YES")) {
            ui::showMessage(QStringLiteral("IRAS API Submission is currently not supported in your NON-DD Database."));
            return;
        }
        // Both values live in the picker form; when that form does not exist, the console gets the
        // text "false" and an empty proxy setting.
        RunIrasApiConsole(form_.connection(), c, FormCompany ? FormCompany->TaxAgent : QStringLiteral("false"),
                          FormCompany ? FormCompany->ProxySetting : QString());
    });
    add(submission, QStringLiteral("Crimson Logic Format"), K::Item, S::Always, [this] {
        if (!SelectionSharesCoReg(form_.connection(), form_.Context))
            return;
        RunCrimsonLogicFormat(form_.connection(), form_.Context, form_.GetPaperName());
    });
    add(submission, QStringLiteral("Address Checker for Crimson Logic Format"), K::Item, S::Never, [] {});
    add(submission, QStringLiteral("IRAS File Checker"), K::Item, S::Always, [] { RunIrasFileChecker(); });
    add(submission, QStringLiteral("Cancellation of IRAS API Submission"), K::Item, S::Always,
        [this] { RunApiCancellation(form_.connection(), form_.Context); });
    add({}, QStringLiteral("CPF Excess/Short"), K::Button, S::Always, [this] {
        // The run processes window messages; a second click must not start another run meanwhile.
        QPushButton* b = button(QStringLiteral("CPF Excess/Short"));
        // The button is looked up at the click and not captured, because it does not exist yet
        // when this closure is stored.
        if (b)
            b->setEnabled(false);
        // Enables the button again on every way out, also when the report throws; otherwise one
        // failure would leave it disabled.
        const auto enable = qScopeGuard([b] {
            if (b)
                b->setEnabled(true);
        });
        RunCpfVarianceReport(form_.Context);
    });
    add({}, QStringLiteral("E-FAQ"), K::Button, S::Always, [this] {
        // The vendor's help host is a deployment setting; the page is fixed.
        const auto host = PrivateSettings::value("Help/InfoHost");
        if (!host) {
            ui::showMessage(QStringLiteral("No help address is configured for \"E-FAQ\". Set Help/InfoHost in %1 to "
                                           "the name of the help host.")
                                .arg(QDir::toNativeSeparators(PrivateSettings::filePath())));
            return;
        }
        // Built by its parts, so that a host name can only ever be a host: a "/", "?" or "@" typed
        // into the setting makes the address invalid rather than another page.
        QUrl page;
        page.setScheme(QStringLiteral("https"));
        page.setHost(host->trimmed(), QUrl::StrictMode);
        page.setPath(QStringLiteral("/update/"));
        page.setQuery(QStringLiteral("drawer=irasinfo"));
        // Strict mode leaves the host empty for text it rejects, such as "a/b"; without this test
        // the address would go on with a path but no host.
        if (page.host().isEmpty() || !page.isValid()) {
            ui::showError(QStringLiteral("The help host \"%1\" of Help/InfoHost in %2 is not a host name.")
                              .arg(host->trimmed(), QDir::toNativeSeparators(PrivateSettings::filePath())));
            return;
        }
        if (!ui::openWebPage(page))
            ui::showError(QStringLiteral("The help page %1 could not be opened: the desktop has no web browser "
                                         "that took it.")
                              .arg(page.toString()));
    });
    // "Benefits In Kind" checks the company before its pop-up opens.
    for (Command& c : commands_)
        if (c.path == bik)
            c.run = [this, checkA, bik] {
                // A menu entry with a closure of its own is no longer opened by execute(), so the
                // closure has to call popup() itself.
                if (companyCheck(checkA))
                    popup(bik);
            };

    // Widgets: sixteen buttons in four rows of four; menus and items under them.
    int index = 0;
    // Second pass. The counter advances only for buttons, so its value gives the grid cell: "IR8S
    // Report" is the seventh button, index 6, and lands in row 6 / 4 = 1, column 6 % 4 = 2.
    for (const Command& c : commands_) {
        const QString parent = parentOf(c.path);
        if (parent.isEmpty()) {
            auto* b = new QPushButton(c.caption);
            b->setMinimumSize(151, 135);
            grid.addWidget(b, index / 4, index % 4);
            ++index;
            w_->buttons.insert(c.path, b);
            const QString path = c.path;
            // The button is the context object, so the connection ends with it. The closure holds
            // a copy of the path, since the loop's reference is gone by the time of the click.
            QObject::connect(b, &QPushButton::clicked, b, [this, path] { execute(path); });
            // The menu is a child of the button but is not attached with setMenu(), which would
            // open it on a press without passing through execute() and its company check.
            if (c.kind == K::Menu)
                w_->menus.insert(c.path, new QMenu(b));
            continue;
        }
        // Null when the parent has no menu; the entry then gets no widget and can be reached only
        // through execute().
        QMenu* owner = w_->menus.value(parent);
        if (!owner)
            continue;
        if (c.kind == K::Separator) {
            w_->actions.insert(c.path, owner->addSeparator());
        } else if (c.kind == K::Menu) {
            QMenu* sub = owner->addMenu(c.caption);
            w_->menus.insert(c.path, sub);
            // A sub-menu is shown or hidden through its menu action, so that action is filed like
            // an item's.
            w_->actions.insert(c.path, sub->menuAction());
        } else {
            QAction* a = owner->addAction(c.caption);
            w_->actions.insert(c.path, a);
            const QString path = c.path;
            QObject::connect(a, &QAction::triggered, a, [this, path] { execute(path); });
        }
    }
    // Starts with the restricted entries hidden; they appear once applyVisibility() or
    // showCustomerMenus() is called with true.
    applyVisibility(false, false);
}

void TMainCommands::popup(const QString& path)
{
    // Needs both a menu and a button, so the path of a sub-menu or of a plain button does nothing
    // here.
    QMenu* m = w_->menus.value(path);
    QPushButton* b = w_->buttons.value(path);
    if (!m || !b)
        return;
    // At the button's lower-left corner where the menu fits below; else above or beside the button,
    // never over it, where the click that opened it would land on an item.
    m->ensurePolished();
    // The menu is polished first because its size hint depends on the style. popup() returns at
    // once; the chosen item arrives later as an execute() call of its own.
    m->popup(ui::popupPlace(*b, m->sizeHint()));
}

// Finds the entry by its exact path. A closure takes precedence over the pop-up, which is how a
// menu button can check something before it opens. True means that the path is known, not that the
// command did its work: a separator or a sub-menu returns true as well. Visibility plays no part
// here.
bool TMainCommands::execute(const QString& path)
{
    for (const Command& c : commands_) {
        if (c.path != path)
            continue;
        if (c.run)
            c.run();
        else if (c.kind == Kind::Menu && parentOf(path).isEmpty())
            popup(path);
        return true;
    }
    return false;
}

// Sets only entries that have an action; buttons have none and stay as they are. The company and
// API rules are set both ways, so the method can be called again whenever the mode or the right
// changes.
void TMainCommands::applyVisibility(bool multiCompany, bool apiRight)
{
    for (const Command& c : commands_) {
        QAction* a = w_->actions.value(c.path);
        if (!a)
            continue;
        switch (c.shown) {
        case Shown::Always:
            break;
        case Shown::Never:
            a->setVisible(false);
            break;
        case Shown::MultiCompany:
            a->setVisible(multiCompany);
            break;
        case Shown::ApiRight:
            a->setVisible(apiRight);
            break;
        case Shown::CustomerSwitchEIras:
            // Uses the remembered flag and not an argument, so a repeated call with new rights
            // keeps the sub-menu as showCustomerMenus() left it.
            a->setVisible(w_->eIrasShown);
            break;
        case Shown::CustomerSwitchArchive:
            a->setVisible(w_->archiveShown);
            break;
        }
    }
}

void TMainCommands::showCustomerMenus(bool eIras, bool archive)
{
    // An earlier yes is kept: a call with (true, false) followed by one with (false, true) leaves
    // both sub-menus shown.
    w_->eIrasShown = w_->eIrasShown || eIras;
    w_->archiveShown = w_->archiveShown || archive;
    for (const Command& c : commands_) {
        QAction* a = w_->actions.value(c.path);
        if (a && c.shown == Shown::CustomerSwitchEIras)
            a->setVisible(w_->eIrasShown);
        if (a && c.shown == Shown::CustomerSwitchArchive)
            a->setVisible(w_->archiveShown);
    }
}

// The three lookups give null for a path they do not hold: a button's path has no action, and an
// item's path has neither a button nor a menu.
QAction* TMainCommands::action(const QString& path) const { return w_->actions.value(path); }
QPushButton* TMainCommands::button(const QString& path) const { return w_->buttons.value(path); }
QMenu* TMainCommands::menu(const QString& path) const { return w_->menus.value(path); }

// An item's own flag is not enough, because the items of a hidden sub-menu keep theirs set. The
// method therefore climbs: for "IR8A Report|E- IRAS (For Email / Web Report)|E - Pay History" it
// asks the item, then the sub-menu, and stops there because the next parent is a button.
bool TMainCommands::isVisible(const QString& path) const
{
    // isHidden() asks about the button itself; isVisible() would also be false while the window is
    // not on screen.
    if (w_->buttons.contains(path))
        return !w_->buttons.value(path)->isHidden();
    QAction* a = w_->actions.value(path);
    if (!a || !a->isVisible())
        return false;
    const QString parent = parentOf(path);
    return w_->buttons.contains(parent) || isVisible(parent);
}

// Lists direct children only: the parent path must match in full, so a sub-menu's caption is
// listed but its entries are not. An empty path lists the buttons.
QStringList TMainCommands::visibleItems(const QString& path) const
{
    QStringList out;
    for (const Command& c : commands_)
        if (parentOf(c.path) == path && isVisible(c.path))
            out << c.caption;
    return out;
}
