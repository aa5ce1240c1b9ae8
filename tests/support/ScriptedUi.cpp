#include "ScriptedUi.h"
#include "MessageListScript.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace testing_support {

void ScriptedUi::answer(ui::Answer a, const QString& expectedText) { answers_.push_back({a, expectedText}); }
void ScriptedUi::onDialog(std::function<int(QDialog&)> handler) { dialogs_.push_back(std::move(handler)); }
namespace {
std::vector<ShownMessageList> shownLists;
std::deque<std::function<int(QDialog&)>> listHandlers;
} // namespace

const std::vector<ShownMessageList>& shownMessageLists() { return shownLists; }

void onMessageList(std::function<int(QDialog&)> handler) { listHandlers.push_back(std::move(handler)); }

void ScriptedUi::onOpenFile(const QString& path) { openFiles_.push_back(path); }
void ScriptedUi::onSaveFile(const QString& path) { saveFiles_.push_back(path); }
void ScriptedUi::onFolder(const QString& path) { folders_.push_back(path); }
void ScriptedUi::onPrinter(bool accept) { printers_.push_back(accept); }

QStringList ScriptedUi::texts() const
{
    QStringList out;
    for (const auto& s : shown_)
        out << s.text;
    return out;
}

QStringList ScriptedUi::messages() const
{
    QStringList out;
    for (const auto& s : shown_)
        if (!s.isQuestion)
            out << s.text;
    return out;
}

QStringList ScriptedUi::questions() const
{
    QStringList out;
    for (const auto& s : shown_)
        if (s.isQuestion)
            out << s.text;
    return out;
}

bool ScriptedUi::sawText(const QString& part) const
{
    for (const auto& s : shown_)
        if (s.text.contains(part))
            return true;
    return false;
}

void ScriptedUi::message(const QString& text, ui::Icon icon, const QString& caption)
{
    shown_.push_back({text, icon, caption, false});
}

ui::Answer ScriptedUi::question(const QString& text, ui::Buttons, ui::Answer defaultAnswer, ui::Icon icon,
                                const QString& caption)
{
    shown_.push_back({text, icon, caption, true});
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return defaultAnswer;
    }
    auto next = answers_.front();
    answers_.pop_front();
    if (!next.expected.isEmpty()) {
        EXPECT_TRUE(text.contains(next.expected))
            << "question \"" << text.toStdString() << "\" was answered with the answer meant for \""
            << next.expected.toStdString() << "\"";
    }
    return next.answer;
}

int ScriptedUi::execDialog(QDialog& dialog)
{
    // A run's message list may come at the end of any run; it does not take another dialog's turn.
    if (dialog.objectName() == QLatin1String("FormInit")) {
        QString text;
        if (const auto* memo = dialog.findChild<QPlainTextEdit*>())
            text = memo->toPlainText();
        shownLists.push_back({dialog.windowTitle(), text});
        if (listHandlers.empty())
            return QDialog::Rejected;
        auto handler = std::move(listHandlers.front());
        listHandlers.pop_front();
        return handler(dialog);
    }
    dialogTitles.push_back(dialog.windowTitle());
    if (dialogs_.empty()) {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog.windowTitle().toStdString();
        return QDialog::Rejected;
    }
    auto handler = std::move(dialogs_.front());
    dialogs_.pop_front();
    return handler(dialog);
}

namespace {
QString take(std::deque<QString>& queue, const char* what, const QString& caption)
{
    if (queue.empty()) {
        ADD_FAILURE() << "unexpected " << what << " choice: " << caption.toStdString();
        return {};
    }
    QString v = queue.front();
    queue.pop_front();
    return v;
}
} // namespace

QString ScriptedUi::openFileName(const QString& caption, const QString&, const QString&)
{
    return take(openFiles_, "open-file", caption);
}
QString ScriptedUi::saveFileName(const QString& caption, const QString&, const QString&)
{
    return take(saveFiles_, "save-file", caption);
}
QString ScriptedUi::folder(const QString& caption, const QString&) { return take(folders_, "folder", caption); }

bool ScriptedUi::choosePrinter(QPrinter&)
{
    if (printers_.empty()) {
        ADD_FAILURE() << "unexpected printer choice";
        return false;
    }
    bool v = printers_.front();
    printers_.pop_front();
    return v;
}

bool ScriptedUi::openDocument(const QString& path)
{
    openedDocuments << path;
    return true;
}

void ScriptedUi::quit(int exitCode) { quitCode = exitCode; }

ScriptedUiGuard::ScriptedUiGuard()
{
    shownLists.clear();
    listHandlers.clear();
    auto scripted = std::make_unique<ScriptedUi>();
    ui_ = scripted.get();
    previous_ = ui::install(std::move(scripted));
}

ScriptedUiGuard::~ScriptedUiGuard()
{
    EXPECT_EQ(ui_->pendingAnswers(), 0) << "queued answers were never asked for";
    ui::install(std::move(previous_));
}

} // namespace testing_support
