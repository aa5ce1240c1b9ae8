#pragma once
// Every message box, question, modal show, file/folder/printer choice, document opening and the
// program's end go through this one service, so that tests can script the answers and read the texts.
// The modal show and the printer choice are called through platform/ui/QtUi.h, in the windows'
// library: logic raises no dialog.
#include <QString>
#include <QStringList>
#include <memory>

class QDialog;
class QPrinter;
class QUrl;

namespace ui {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesCancel, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

class Service {
public:
    virtual ~Service() = default;

    virtual void message(const QString& text, Icon icon, const QString& caption) = 0;
    virtual Answer question(const QString& text, Buttons buttons, Answer defaultAnswer, Icon icon,
                            const QString& caption) = 0;
    // Shows the dialog modally and returns its result code (QDialog::Accepted / Rejected or done(n)).
    virtual int execDialog(QDialog& dialog) = 0;
    // An empty text means the user cancelled.
    virtual QString openFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString folder(const QString& caption, const QString& dir) = 0;
    // Lets the user choose and set up a printer; false when cancelled.
    virtual bool choosePrinter(QPrinter& printer) = 0;
    // Opens a document with the desktop's application for it.
    virtual bool openDocument(const QString& path) = 0;
    // Opens a web address in the desktop's browser; false when the desktop could not.
    virtual bool openWebPage(const QUrl& address) = 0;
    // Ends the program.
    virtual void quit(int exitCode) = 0;
};

// The installed service: the program installs the Qt one at its start, tests their scripted one;
// the console one until then.
Service& service();
// Installs a service and returns the one it replaces (tests restore it afterwards).
std::unique_ptr<Service> install(std::unique_ptr<Service> next);

// Convenience wrappers used throughout the program.
void showMessage(const QString& text, Icon icon = Icon::Information, const QString& caption = {});
void showError(const QString& text, const QString& caption = {});
void showWarning(const QString& text, const QString& caption = {});
// Yes/No question; true for Yes.
bool confirm(const QString& text, Answer defaultAnswer = Answer::Yes, const QString& caption = {});
Answer ask(const QString& text, Buttons buttons, Answer defaultAnswer = Answer::Yes,
           Icon icon = Icon::Question, const QString& caption = {});
QString chooseOpenFile(const QString& caption, const QString& dir = {}, const QString& filter = {});
QString chooseSaveFile(const QString& caption, const QString& dir = {}, const QString& filter = {});
QString chooseFolder(const QString& caption, const QString& dir = {});
bool openDocument(const QString& path);
bool openWebPage(const QUrl& address);
void quit(int exitCode = 0);

} // namespace ui
