#pragma once
// An output for tests: records each print and preview with the rendered pages instead of using a
// printer or a window. Install it with OutputGuard for the length of a test.
#include "Output.h"
#include "RenderedReport.h"

#include <vector>

namespace report {

class RecordingOutput : public Output {
public:
    enum class Kind { Print, Preview };
    struct Request {
        Kind kind;
        PrintOptions options;    // print only
        QString documentName;
        QString caption;         // preview only
        int zoom = 0;            // preview only
        RenderedReport rendered;  // empty for a print whose dialog was cancelled
    };

    // The answer of the print dialog for the next prints (true: printed).
    bool acceptPrint = true;
    std::vector<Request> requests;

    bool print(Layout& layout, const PrintOptions& options) override;
    void preview(Layout& layout) override;

    int count(Kind kind) const;
    const Request* last(Kind kind) const;
};

// Installs a RecordingOutput and puts the previous output back when it goes out of scope.
class OutputGuard {
public:
    OutputGuard();
    ~OutputGuard();
    OutputGuard(const OutputGuard&) = delete;
    OutputGuard& operator=(const OutputGuard&) = delete;
    RecordingOutput* operator->() { return recording_; }
    RecordingOutput& get() { return *recording_; }

private:
    RecordingOutput* recording_;
    std::unique_ptr<Output> previous_;
};

} // namespace report
