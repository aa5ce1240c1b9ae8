/*
 * Keeps the program's one ui service and sends the free functions through it. Each wrapper looks
 * the service up anew, so a newly installed one takes effect from the next call.
 */
#include "Ui.h"
#include "ConsoleUi.h"

namespace ui {

namespace {
// Built on first use, so it is ready even for a call made during static initialisation.
std::unique_ptr<Service>& slot()
{
    static std::unique_ptr<Service> current;
    return current;
}
} // namespace

Service& service()
{
    auto& s = slot();
    // Also true after install() was given null: the next call then makes a new console service.
    if (!s)
        s = std::make_unique<ConsoleService>();
    return *s;
}

// The caller owns what comes back, and references taken earlier from service() live only as long
// as it does. It is null when no service was there yet.
std::unique_ptr<Service> install(std::unique_ptr<Service> next)
{
    auto previous = std::move(slot());
    slot() = std::move(next);
    return previous;
}

void showMessage(const QString& text, Icon icon, const QString& caption) { service().message(text, icon, caption); }
void showError(const QString& text, const QString& caption) { service().message(text, Icon::Error, caption); }
void showWarning(const QString& text, const QString& caption) { service().message(text, Icon::Warning, caption); }

bool confirm(const QString& text, Answer defaultAnswer, const QString& caption)
{
    // Any answer but Yes, a closed box included, counts as a refusal.
    return service().question(text, Buttons::YesNo, defaultAnswer, Icon::Question, caption) == Answer::Yes;
}

Answer ask(const QString& text, Buttons buttons, Answer defaultAnswer, Icon icon, const QString& caption)
{
    return service().question(text, buttons, defaultAnswer, icon, caption);
}

QString chooseOpenFile(const QString& caption, const QString& dir, const QString& filter)
{
    return service().openFileName(caption, dir, filter);
}
QString chooseSaveFile(const QString& caption, const QString& dir, const QString& filter)
{
    return service().saveFileName(caption, dir, filter);
}
QString chooseFolder(const QString& caption, const QString& dir) { return service().folder(caption, dir); }
bool openDocument(const QString& path) { return service().openDocument(path); }
bool openWebPage(const QUrl& address) { return service().openWebPage(address); }
void quit(int exitCode) { service().quit(exitCode); }

} // namespace ui
