/*
 * Sends printing and previewing to one program-wide Output. When none is installed, the first use
 * creates one that just shows a message.
 */
#include "Output.h"

#include "platform/ui/Ui.h"

namespace report {

namespace {
// Until the program installs the Qt output: a command-line tool has no printer or preview window.
class WindowlessOutput : public Output {
public:
    bool print(Layout&, const PrintOptions&) override
    {
        ui::showError(QStringLiteral("A report is not printed by a command-line tool."));
        return false;
    }
    void preview(Layout&) override { ui::showMessage(QStringLiteral("A report is not previewed by a command-line tool.")); }
};

std::unique_ptr<Output>& slot()
{
    // Built on first use, so it does not depend on the start-up order of other static objects.
    static std::unique_ptr<Output> current;
    return current;
}
} // namespace

Output& output()
{
    auto& s = slot();
    if (!s)
        s = std::make_unique<WindowlessOutput>();
    return *s;
}

// Hands back the former output, possibly null, so the caller can reinstall it later.
std::unique_ptr<Output> installOutput(std::unique_ptr<Output> next)
{
    auto previous = std::move(slot());
    slot() = std::move(next);
    return previous;
}

bool print(Layout& layout, const PrintOptions& options) { return output().print(layout, options); }

void preview(Layout& layout) { output().preview(layout); }

bool printAndPreview(Layout& layout, bool toPrinter)
{
    // The preview follows even a failed print, and the result is true when no print was asked for.
    const bool printed = !toPrinter || print(layout);
    preview(layout);
    return printed;
}

} // namespace report
