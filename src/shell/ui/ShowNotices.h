#pragma once
#include "shell/Notices.h"

namespace shell {

// Shows each notice as its message box, in order; empties `notices`.
void ShowNotices(Notices&& notices);
inline void ShowNotices(Notices& notices) { ShowNotices(notices.Take()); }

} // namespace shell
