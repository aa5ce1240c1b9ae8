#pragma once
// What the scripted ui does with a run's message list (the dialog named "FormInit"), which may come
// at the end of any run without taking another dialog's turn: lists nobody queued a handler for are
// closed at once. Both are reset when a ScriptedUiGuard is made.
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

namespace testing_support {

struct ShownMessageList {
    QString caption;
    QString text;
};

// Every list shown to the scripted ui, in order.
const std::vector<ShownMessageList>& shownMessageLists();
// Queues what the next list does: the handler gets the list and returns its result code.
void onMessageList(std::function<int(QDialog&)> handler);

} // namespace testing_support
