/*
 * Stands in for a printer and a preview window by appending a request with the rendered pages to a
 * list, which count and last then search. The guard swaps such an output in and restores the
 * previous one at its end.
 */
#include "RecordingOutput.h"
#include "Layout.h"

namespace report {

bool RecordingOutput::print(Layout& layout, const PrintOptions& options)
{
    Request r{Kind::Print, options, layout.documentName(), QString(), 0, RenderedReport()};
    if (options.printerName.isEmpty())
        r.options.printerName = layout.printerName();
    // A cancelled print dialog renders nothing, as with a real printer.
    if (options.showDialog && !acceptPrint) {
        requests.push_back(std::move(r));
        return false;
    }
    r.rendered = layout.render();
    requests.push_back(std::move(r));
    return true;
}

void RecordingOutput::preview(Layout& layout)
{
    requests.push_back({Kind::Preview, PrintOptions{}, layout.documentName(), layout.previewCaption(),
                        layout.previewZoom(), layout.render()});
}

int RecordingOutput::count(Kind kind) const
{
    int n = 0;
    for (const auto& r : requests)
        n += r.kind == kind ? 1 : 0;
    return n;
}

// The pointer goes into the request list, so a later print or preview may invalidate it.
const RecordingOutput::Request* RecordingOutput::last(Kind kind) const
{
    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
        if (it->kind == kind)
            return &*it;
    return nullptr;
}

OutputGuard::OutputGuard()
{
    auto recording = std::make_unique<RecordingOutput>();
    // Taken before ownership moves to the installed output; it stays valid while that output is
    // installed.
    recording_ = recording.get();
    previous_ = installOutput(std::move(recording));
}

// The returned recording output is destroyed here, so guards must end in reverse order.
OutputGuard::~OutputGuard() { installOutput(std::move(previous_)); }

} // namespace report
