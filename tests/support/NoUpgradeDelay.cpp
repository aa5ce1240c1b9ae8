// The windows' tests upgrade demo companies through the upgrade window: its steps run without the
// pause a user sees between them.
#include "shell/ui/FormUpdate.h"

namespace {
[[maybe_unused]] const bool noUpgradeDelay = (TFormUpdate::StepDelayMs = 0, true);
}
