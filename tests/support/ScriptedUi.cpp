#include "ScriptedUi.h"

#include <QDialog>

namespace testing_support {

void ScriptedUi::onDialog(std::function<int(QDialog&)> handler) { dialogs_.push_back(std::move(handler)); }

int ScriptedUi::execDialog(QDialog& dialog)
{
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
