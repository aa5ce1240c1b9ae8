/*
 * Takes the notices out of the caller's object, then shows each in turn, choosing the box by kind.
 */
#include "shell/ui/ShowNotices.h"

#include "platform/ui/Ui.h"

namespace shell {

void ShowNotices(Notices&& notices)
{
    const Notices shown = notices.Take();
    for (const Notice& n : shown.items()) {
        if (n.kind == Notice::Kind::Error)
            ui::showError(n.text);
        else
            ui::showMessage(n.text);
    }
}

} // namespace shell
