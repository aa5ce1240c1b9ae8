#pragma once
// The ui service of the windows' tests: RecordingUi, and modal dialogs answered from a queue of
// handlers (a dialog nobody expected fails the test).
#include "support/RecordingUi.h"

#include <functional>

class QDialog;

namespace testing_support {

class ScriptedUi : public RecordingUi {
public:
    ScriptedUi();
    // Queue what the next modal dialog does: the handler gets the dialog and returns its result code.
    void onDialog(std::function<int(QDialog&)> handler);

    std::vector<QString> dialogTitles;

    int execDialog(QDialog& dialog) override;

private:
    std::deque<std::function<int(QDialog&)>> dialogs_;
};

using ScriptedUiGuard = UiGuard<ScriptedUi>;

} // namespace testing_support
