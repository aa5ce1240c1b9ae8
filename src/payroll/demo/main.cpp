// kovra-demo DATAFOLDER [--employees N] [--free-tables] [--before-upgrade] [--program-folder DIR]
// Builds the demo installation the program starts on.
#include "payroll/DemoBuilder.h"
#include "platform/paths/Paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

// The exit code is 2 for a command line that cannot be used, 1 for a build that fails and 0 once
// the companies are written. Complaints go to stderr, so stdout carries just the closing line.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kovra-demo"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds the Kovra IRAS demo companies (demo data only)."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DATAFOLDER"), QStringLiteral("Folder for the company list and companies."));
    const QCommandLineOption employees(QStringLiteral("employees"), QStringLiteral("Staff of the DEMO company."),
                                       QStringLiteral("N"), QStringLiteral("40"));
    const QCommandLineOption freeTables(QStringLiteral("free-tables"), QStringLiteral("Free-table company DEMOFT."));
    const QCommandLineOption beforeUpgrade(QStringLiteral("before-upgrade"),
                                           QStringLiteral("Companies as the payroll application alone leaves them."));
    const QCommandLineOption programFolder(QStringLiteral("program-folder"),
                                           QStringLiteral("Folder for KOVRA.ini and the private settings."),
                                           QStringLiteral("DIR"));
    parser.addOptions({employees, freeTables, beforeUpgrade, programFolder});
    // For --help or an unknown option, process() prints its text and ends the program itself, so
    // the code below sees only options that parsed.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 1) {
        err << "Usage: kovra-demo DATAFOLDER [--employees N] [--free-tables] [--before-upgrade]"
               " [--program-folder DIR]\n";
        return 2;
    }
    payroll::DemoOptions options;
    bool numberOk = false;
    // toInt() gives 0 for text it cannot read, so without the flag "--employees abc" would pass as
    // a staff of zero. When the option is left out, its default "40" takes the same path.
    options.employees = parser.value(employees).toInt(&numberOk);
    if (!numberOk) {
        err << "--employees needs a whole number, not \"" << parser.value(employees) << "\".\n";
        return 2;
    }
    options.freeTables = parser.isSet(freeTables);
    options.beforeUpgrade = parser.isSet(beforeUpgrade);
    // The folder is set before buildDemo() is called, so that the whole build runs with it.
    // Without the option no folder is set here.
    if (parser.isSet(programFolder))
        paths::setProgramFolder(parser.value(programFolder));

    QElapsedTimer timer;
    timer.start();
    payroll::DemoSummary summary;
    QString error;
    // On failure the reason comes back in `error`, and the summary is left unused.
    if (!payroll::buildDemo(args.front(), options, &summary, &error)) {
        err << "kovra-demo: " << error << "\n";
        return 1;
    }
    out << "Demo companies " << summary.companies.join(QStringLiteral(", ")) << " written to " << summary.dataFolder
        << " in " << timer.elapsed() << " ms; settings in " << summary.programFolder << "\n";
    return 0;
}
