#include "ScriptedUi.h"
#include "MessageListScript.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace testing_support {

namespace {
std::vector<ShownMessageList> shownLists;
std::deque<std::function<int(QDialog&)>> listHandlers;
} // namespace

const std::vector<ShownMessageList>& shownMessageLists() { return shownLists; }

void onMessageList(std::function<int(QDialog&)> handler) { listHandlers.push_back(std::move(handler)); }

// Each test's guard makes a new one: the lists of an earlier test are forgotten.
ScriptedUi::ScriptedUi()
{
    shownLists.clear();
    listHandlers.clear();
}

void ScriptedUi::onDialog(std::function<int(QDialog&)> handler) { dialogs_.push_back(std::move(handler)); }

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

} // namespace testing_support
