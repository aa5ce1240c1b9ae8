/*
 * Answers the requests of the Service interface without a window: texts are printed to standard
 * error, and whatever would need a user gets a fixed reply. File and folder choices come back
 * empty and the printer, document and web page calls return false, so callers see them as not
 * done.
 */
#include "ConsoleUi.h"

#include <QTextStream>
#include <cstdlib>

namespace ui {

namespace {
void print(const QString& text)
{
    QTextStream err(stderr);
    err << text << "\n";
}
} // namespace

void ConsoleService::message(const QString& text, Icon, const QString&) { print(text); }

Answer ConsoleService::question(const QString& text, Buttons, Answer defaultAnswer, Icon, const QString&)
{
    print(text);
    return defaultAnswer;
}

int ConsoleService::execDialog(QDialog&)
{
    print(QStringLiteral("A window is not shown by a command-line tool."));
    // As a dialog the user closed (QDialog::Rejected).
    return 0;
}

QString ConsoleService::openFileName(const QString&, const QString&, const QString&) { return {}; }
QString ConsoleService::saveFileName(const QString&, const QString&, const QString&) { return {}; }
QString ConsoleService::folder(const QString&, const QString&) { return {}; }
bool ConsoleService::choosePrinter(QPrinter&) { return false; }
bool ConsoleService::openDocument(const QString&) { return false; }
bool ConsoleService::openWebPage(const QUrl&) { return false; }
// Does not return; std::exit leaves the callers' local objects undestroyed.
void ConsoleService::quit(int exitCode) { std::exit(exitCode); }

} // namespace ui
