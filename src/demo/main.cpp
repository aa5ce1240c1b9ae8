// kovra-demo DATAFOLDER [--employees N] [--free-tables] [--before-upgrade] [--program-folder DIR]
// kovra-demo --server postgresql://host[:port]/database [options]
// Builds the demo installation the program starts on, in a data folder or on a database server.
#include "common/RunFeedback.h"
#include "payroll/DemoBuilder.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Connection.h"
#include "platform/paths/Paths.h"
#include "platform/ui/ConsoleUi.h"
#include "shell/FreeTablePassword.h"
#include "shell/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

// Brings each company to the program's current schema level, as the first logon would, and gives
// the demo cast its values in the columns that the upgrade adds.
bool upgradeCompanies(const payroll::DemoSummary& summary, bool freeTables, QString* error)
{
    // main hands the same flag to buildDemo, so the connection kind fits the tables that were just
    // written.
    const db::Kind kind = freeTables ? db::Kind::FreeTables : db::Kind::Dictionary;
    const payroll::DemoPasswords& passwords = payroll::demoPasswords();
    // Set before the loop opens a connection. Both providers ask demoPasswords() at each call and
    // capture nothing, so they stay valid after this function returns.
    db::setPasswordProviders({[] { return payroll::demoPasswords().admin; },
                              [] { return payroll::demoPasswords().securityTable; }});
    // The statements give the passwords of the settings the builder has just written.
    shell::InstallFreeTablePasswordRule();
    ConsoleRunFeedback feedback;
    for (const QString& code : summary.companies) {
        db::Connection conn(QStringLiteral("kovra-demo-upgrade-") + code);
        conn.setKind(kind);
        conn.setConnectPath(payroll::DemoCompanyWriter::connectPath(summary.dataFolder, code, kind));
        conn.setUserName(QString::fromLatin1(db::PayrollUser));
        conn.setPassword(passwords.payrollUser);
        // error is written without a null test, so the caller has to pass a string. The first
        // company that fails ends the loop; companies before it keep their upgrade.
        if (!conn.connect()) {
            *error = code + ": " + conn.lastError();
            return false;
        }
        const shell::UpgradeResult result = shell::UpgradeCompanyDatabase(conn, feedback);
        // An incomplete upgrade is an error here; its notices, joined with spaces, become part of
        // the message.
        if (!result.complete) {
            *error = code + ": the schema upgrade did not complete. " + result.notices.Texts().join(QLatin1Char(' '));
            return false;
        }
        QString castError;
        // The result is held in castDone so that the disconnect below runs on success and on
        // failure alike.
        const bool castDone = payroll::completeDemoCastAfterUpgrade(conn, &castError);
        conn.disconnect();
        if (!castDone) {
            *error = code + ": " + castError;
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // A command-line tool: no screen, the upgrade's steps printed and its questions answered by default.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kovra-demo"));
    ui::install(std::make_unique<ui::ConsoleService>());
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds the Kovra IRAS demo companies (demo data only)."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DATAFOLDER"), QStringLiteral("Folder for the company list and companies."));
    // The default text makes the number check further down pass when the option is absent.
    const QCommandLineOption employees(QStringLiteral("employees"), QStringLiteral("Staff of the DEMO company."),
                                       QStringLiteral("N"), QStringLiteral("42"));
    const QCommandLineOption freeTables(QStringLiteral("free-tables"), QStringLiteral("Free-table company DEMOFT."));
    const QCommandLineOption beforeUpgrade(QStringLiteral("before-upgrade"),
                                           QStringLiteral("Companies as the payroll application alone leaves them."));
    const QCommandLineOption programFolder(QStringLiteral("program-folder"),
                                           QStringLiteral("Folder for KOVRA.ini and the private settings."),
                                           QStringLiteral("DIR"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Company list database on a server (companies beside it); the "
                                                   "server's administrator from PGUSER and PGPASSWORD."),
                                    QStringLiteral("ADDRESS"));
    parser.addOptions({employees, freeTables, beforeUpgrade, programFolder, server});
    // process ends the program itself for --help and for an option it does not know, so the lines
    // below see only options declared above.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // With --server the address names the target and a folder is refused; without it exactly one
    // folder is needed. A misuse returns 2, a failed build or upgrade 1.
    if (args.size() != (parser.isSet(server) ? 0 : 1)) {
        err << "Usage: kovra-demo DATAFOLDER [--employees N] [--free-tables] [--before-upgrade]"
               " [--program-folder DIR]\n"
               "       kovra-demo --server postgresql://host[:port]/database [--employees N] [--free-tables]"
               " [--before-upgrade] [--program-folder DIR]\n";
        return 2;
    }
    payroll::DemoOptions options;
    // toInt clears numberOk for text such as "12x", for an empty value and for a number too large
    // for an int; the 0 it returns must not be used then.
    bool numberOk = false;
    options.employees = parser.value(employees).toInt(&numberOk);
    if (!numberOk) {
        err << "--employees needs a whole number, not \"" << parser.value(employees) << "\".\n";
        return 2;
    }
    options.freeTables = parser.isSet(freeTables);
    options.beforeUpgrade = parser.isSet(beforeUpgrade);
    options.server = parser.value(server);
    // Set before buildDemo runs, so the folder is in force for the whole build and upgrade.
    if (parser.isSet(programFolder))
        paths::setProgramFolder(parser.value(programFolder));

    QElapsedTimer timer;
    timer.start();
    payroll::DemoSummary summary;
    QString error;
    // value(0) gives an empty string when there is no positional argument, as with --server, where
    // args[0] would be out of range.
    if (!payroll::buildDemo(args.value(0), options, &summary, &error)) {
        err << "kovra-demo: " << error << "\n";
        return 1;
    }
    // --before-upgrade skips this step through the short circuit. When the upgrade fails, the
    // program returns 1 and nothing here removes the companies already built.
    if (!options.beforeUpgrade && !upgradeCompanies(summary, options.freeTables, &error)) {
        err << "kovra-demo: " << error << "\n";
        return 1;
    }
    // The time covers the build and, unless it was skipped, the upgrade.
    out << "Demo companies " << summary.companies.join(QStringLiteral(", ")) << " written to " << summary.dataFolder
        << " in " << timer.elapsed() << " ms; settings in " << summary.programFolder << "\n";
    return 0;
}
