/*
 * Takes the user from a picked company to the main window. RunLogonSequence holds the order:
 * company and secrets are checked, the picker's connection is reopened on the company database,
 * the schema is upgraded and the API rows are written, and only then does the login dialog appear.
 * A good login fills the main window's working context, which the later checks and the main window
 * rely on. The other functions are its single steps; some only warn, while others stop the logon.
 * The picked code, the database path and the login dialog are globals shared along the way.
 */
#include "app/LogonSequence.h"

#include "common/Currency.h"
#include "shell/ui/FormMsg.h"
#include "platform/settings/PrivateSettings.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"
#include "platform/ui/Ui.h"
#include "shell/DbHelpers.h"
#include "shell/ui/FormLogin.h"
#include "shell/ui/FormUpdate.h"
#include "shell/SchemaUpgrade.h"
#include "shell/ui/ShowNotices.h"
#include "app/FormCompany.h"
#include "app/FormMain.h"
#include "app/PickerGlobals.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// The raw value carries four decimals: 92800 / 10000 = 9.28.
const Currency SupportedPayrollVersion = Currency::fromRaw(92800);  // 9.28

// Puts a good login's user, rights and filters into the working context.
void applyRights(shell::WorkingContext& c, const LoginRights& r)
{
    c.UserId = r.UserId;
    c.HideWageRight = r.HideWageRight;
    c.ViewDataRight = r.ViewDataRight;
    c.ApiRight = r.ApiRight;
    c.AccessFilter = r.AccessFilter;
    c.SelectionFilter = r.SelectionFilter;
    c.HideWageFilter = r.HideWageFilter;
}

// Releases the login dialog of the logon on every way out.
struct LoginDialogRelease {
    ~LoginDialogRelease()
    {
        delete FormLogin;
        // Clearing the pointer matters as much as the delete, since UserMayRunProgram tests
        // FormLogin before using it.
        FormLogin = nullptr;
    }
};

} // namespace

bool WarnOutdatedSubmitter()
{
    const QString path = paths::join(paths::join(paths::programFolder(), QStringLiteral("IRASAPI")),
                                     paths::executableName(QStringLiteral("Kovrasys.IRASAPI.exe")));
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const QDateTime stamp = info.lastModified();
    // Only the day is compared, so a file stamped at any hour of the cut-off day passes.
    if (stamp.date() >= QDate(2020, 12, 16))
        return false;
    ui::showMessage(QStringLiteral("The Kovrasys.IRASAPI.exe dated ") +
                    stamp.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
                    QStringLiteral(" is outdated. please contacts support for assistance!"));
    return true;
}

// False has two meanings, versions agree or the query failed, and only the failure fills error.
// The caller must pass a valid, empty string to tell them apart.
bool WarnOutdatedDatabase(db::Connection& conn, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT VERSION FROM PAYPARA"));
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    const Currency version = Currency::fromVariant(q.value(QStringLiteral("VERSION")));
    // Tests equality, not order: 9.27 and 9.29 would both bring up the message.
    if (version == SupportedPayrollVersion)
        return false;
    ui::showMessage(QStringLiteral("Current database Version is ") + version.toString(2) + QStringLiteral(".\n") +
                    QStringLiteral("Your program is outdated. Kindly login to your Pendra8 application for database "
                                   "update before login to IRAS.\n") +
                    QStringLiteral("Thank you."));
    return true;
}

bool UpsertApiSetup(db::Connection& conn, QString* error)
{
    const QString values[3][2] = {
        {QStringLiteral("API_URL"), PrivateSettings::value(PrivateSettings::ApiUrl).value_or(QString())},
        {QStringLiteral("API_CLIENTID"), PrivateSettings::value(PrivateSettings::ApiClientId).value_or(QString())},
        {QStringLiteral("API_CLIENTSECRET"), QString()},
    };
    // The three rows belong together: commit is reached only after each of them was written, and a
    // failure on the way returns without it.
    db::Transaction tx(conn);
    if (!tx.isOpen()) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    for (const auto& v : values) {
        db::Query found(conn);
        found.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM IRASAPI_SETUP WHERE CODE = :CODE"));
        found.bind(QStringLiteral("CODE"), v[0]);
        db::Query write(conn);
        bool ok = found.open();
        if (ok) {
            // COUNT(*) yields a row even when nothing matches, so a successful open is enough to
            // read N. Zero leads to the insert, more to the update; both use the same two
            // parameter names, so the binds below fit either.
            write.setSql(found.asInt(QStringLiteral("N")) > 0
                             ? QStringLiteral("UPDATE IRASAPI_SETUP SET PARAMETER = :PARAMETER WHERE CODE = :CODE")
                             : QStringLiteral("INSERT INTO IRASAPI_SETUP (CODE, PARAMETER) VALUES (:CODE, :PARAMETER)"));
            write.bind(QStringLiteral("CODE"), v[0]);
            write.bind(QStringLiteral("PARAMETER"), v[1]);
            ok = write.exec();
        }
        if (!ok) {
            if (error)
                *error = found.lastError().isEmpty() ? write.lastError() : found.lastError();
            return false;
        }
    }
    if (!tx.commit()) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    return true;
}

bool DecideMultiCompany(db::Connection& conn)
{
    if (!QFileInfo::exists(paths::join(paths::programFolder(), QStringLiteral("COMDLL.DLL"))))
        return false;
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM PAYPARA2"));
    // One row is not enough, and a query that fails counts as a single company without any
    // message.
    return q.open() && q.recordCount() > 1;
}

bool UserMayRunProgram(const QString& userId)
{
    // The login's own checker answers while the dialog exists and its rights connection is up;
    // otherwise the company connection is asked the same two questions. Either item is enough, and
    // the second is tried only when the first is refused.
    if (FormLogin && FormLogin->RightsChecker && FormLogin->RightsChecker->RightsConnected) {
        TACCESSRIGHT_UTIL& rights = *FormLogin->RightsChecker;
        const bool may = rights.HasAccess(userId, QStringLiteral("PayHistory1")) ||
                         rights.HasAccess(userId, QStringLiteral("Processitem"));
        shell::ShowNotices(rights.TakeNotices());
        return may;
    }
    db::Connection& company = AdsConnection1();
    shell::Notices notices;
    const bool may = HasMenuAccess(company, userId, QStringLiteral("PayHistory1"), notices) ||
                     HasMenuAccess(company, userId, QStringLiteral("Processitem"), notices);
    shell::ShowNotices(notices);
    return may;
}

std::optional<QString> RequireLogonSecrets(QString* error)
{
    const auto payroll =
        PrivateSettings::require(PrivateSettings::PayrollUserPassword, QStringLiteral("The database user password"), error);
    if (!payroll)
        return std::nullopt;
    // Only the presence of this password matters here: its value is not handed on, yet without it
    // the logon stops before the connection is touched.
    if (!PrivateSettings::require(PrivateSettings::AdminPassword, QStringLiteral("The administrator password"), error))
        return std::nullopt;
    return payroll;
}

// Can run at each logon: it blanks the indicator where the residence value is zero or null and
// leaves other rows alone.
bool ClearFurnitureOfEmptyResidences(db::Connection& conn)
{
    db::Query support(conn);
    shell::Notices notices;
    const bool ok = shell::RunSql(support,
                                  QStringLiteral("UPDATE IRDX8A SET FURNITURE_INDICATOR = ''\n"
                                                 "WHERE (RESIDENCE_VALUE = 0 OR RESIDENCE_VALUE IS NULL)"),
                                  shell::SqlExecute, notices);
    shell::ShowNotices(notices);
    return ok;
}

void RunLogonSequence(TFormCompany& picker)
{
    WarnOutdatedSubmitter();

    db::Connection& conn = picker.AdsConnection1;
    PickedCompanyCode = picker.currentCompanyCode();
    if (PickedCompanyCode.isEmpty())
        return;
    CompanyDbPath = TFormCompany::companyDbPathFor(PickedCompanyCode);
    if (const QString refusal = picker.companyLocationRefusal(PickedCompanyCode); !refusal.isEmpty()) {
        ui::showError(refusal);
        return;
    }
    QString error;
    const std::optional<QString> payrollPassword = RequireLogonSecrets(&error);
    if (!payrollPassword) {
        ui::showError(error);
        return;
    }
    // The previous session is closed first, so the connect below opens with the new user, password
    // and path.
    conn.disconnect();
    conn.setUserName(QString::fromLatin1(db::PayrollUser));
    conn.setPassword(*payrollPassword);
    conn.setConnectPath(CompanyDbPath);
    if (!conn.connect()) {
        ui::showError(conn.lastError());
        return;
    }

    // A version mismatch has shown its message and the logon goes on; only a failed query stops
    // it.
    if (!WarnOutdatedDatabase(conn, &error) && !error.isEmpty()) {
        ui::showError(error);
        return;
    }
    UpdateWindowFeedback upgradeSteps;
    shell::UpgradeResult upgraded = shell::UpgradeCompanyDatabase(conn, upgradeSteps);
    // Shown before the result is tested, so the notices of a failed upgrade appear as well.
    shell::ShowNotices(upgraded.notices);
    if (!upgraded.ok)
        return;
    if (!UpsertApiSetup(conn, &error)) {
        ui::showError(error);
        return;
    }

    // Each return above leaves the picker as it was, so the user can choose again. From here on it
    // is hidden and has to be shown again, unless the program ends.
    picker.hide();
    EnsureFormMsg();
    // Created only when there is none yet; a later logon reuses the window and overwrites the
    // values in its context.
    if (!FormMain)
        FormMain = new TFormMain(conn);
    shell::WorkingContext& context = FormMain->Context;
    context.IncomeYear = QString::number(picker.ProcessYear);
    context.CipherMethod = picker.CipherName;
    context.WorkFolder = picker.TempFolder;

    bool showPicker = true;
    {
        // Keeps the dialog alive to the end of this block, because the rights check and the print
        // date still read from it, and removes it before the picker returns.
        LoginDialogRelease release;
        LoginSettings settings;
        settings.company = &conn;
        settings.consolidatedDatabase = picker.ConsolidatedDatabase;
        settings.adDomain = picker.AdDomain;
        settings.cipherMethod = context.CipherMethod;
        settings.context = &context;
        FormLogin = new TFormLogin(settings);
        if (FormLogin->Execute(PickedCompanyCode)) {
            // Must come before the checks below, which take the user id from the context.
            applyRights(context, FormLogin->Rights);
            context.ActiveCompanyCode = PickedCompanyCode;
            context.MultiCompany = DecideMultiCompany(conn);
            if (!UserMayRunProgram(context.UserId)) {
                ui::showMessage(QString::fromLatin1(NoAccessText));
                ui::quit(0);
                // The program is ending, so the picker stays hidden. A login that does not
                // succeed, or work rows that cannot be refreshed, leaves the flag set and leads
                // back to the picker.
                showPicker = false;
            } else if (RefreshLoginWorkRows(conn, context.UserId, context.IncomeYearNo())) {
                picker.SqlBuffer.clear();
                // A failed fix has shown its error; the user's work goes on without it.
                ClearFurnitureOfEmptyResidences(conn);
                FormMain->Execute(FormLogin->printDate());
            }
        }
    }
    if (showPicker)
        picker.show();
}
