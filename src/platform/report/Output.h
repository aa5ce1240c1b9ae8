#pragma once
// Where printed and previewed reports go. The program uses the Qt output (print dialog through
// ui::choosePrinter, QPrintPreviewDialog through ui::execDialog); tests install a RecordingOutput.
#include <QString>
#include <memory>

namespace report {

class Layout;

struct PrintOptions {
    // Ask for the printer first; false prints straight to `printerName` (or the layout's, or the default).
    bool showDialog = true;
    QString printerName;
    int copies = 1;
};

class Output {
public:
    virtual ~Output() = default;
    // Renders the layout and prints it; false when the user cancelled or the printer failed (the
    // failure is shown to the user).
    virtual bool print(Layout& layout, const PrintOptions& options) = 0;
    // Renders the layout and shows it in the preview window, from which the user may print it.
    virtual void preview(Layout& layout) = 0;
};

// The installed output: the program installs the Qt one (kovra_platform_report_print) at its start, tests
// their recording one; a windowless one until then.
Output& output();
// Installs an output and returns the one it replaces.
std::unique_ptr<Output> installOutput(std::unique_ptr<Output> next);

bool print(Layout& layout, const PrintOptions& options = {});
void preview(Layout& layout);
// The reports' usual road: to the printer first when asked (the print dialog may cancel that part),
// then to the preview in every case. False when the printer was asked for and nothing was printed.
[[nodiscard]] bool printAndPreview(Layout& layout, bool toPrinter);

} // namespace report
