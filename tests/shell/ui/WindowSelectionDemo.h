#pragma once
// The selection demo of the windows' tests: its dialogs are answered through the scripted ui service.
#include "shell/SelectionDemo.h"
#include "support/ScriptedUi.h"

namespace selectiontest {

using WindowSelectionDemo = SelectionDemoOf<::testing::Test, testing_support::ScriptedUiGuard>;
using WindowSelectionDemoBothKinds = SelectionDemoOf<::testing::TestWithParam<db::Kind>, testing_support::ScriptedUiGuard>;

} // namespace selectiontest
