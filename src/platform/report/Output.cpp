#include "Output.h"
#include "QtOutput.h"

namespace report {

namespace {
std::unique_ptr<Output>& slot()
{
    static std::unique_ptr<Output> current;
    return current;
}
} // namespace

Output& output()
{
    auto& s = slot();
    if (!s)
        s = std::make_unique<QtOutput>();
    return *s;
}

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
    const bool printed = !toPrinter || print(layout);
    preview(layout);
    return printed;
}

} // namespace report
