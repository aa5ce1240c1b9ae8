#pragma once
// Printing and preview on real Qt devices.
#include "Output.h"

class QPrinter;
class QPrintPreviewDialog;

namespace report {

class PageSetup;
class RenderedReport;

class QtOutput : public Output {
public:
    bool print(Layout& layout, const PrintOptions& options) override;
    void preview(Layout& layout) override;

    // Sets a printer to the page of a layout; the origin is the sheet's corner.
    static void setUpPrinter(QPrinter& printer, const PageSetup& page, const QString& documentName);
    // Paints a rendered report on a printer; false (and the message shown) when the printer fails.
    static bool printRendered(QPrinter& printer, const RenderedReport& rendered);
    // Builds the preview window of a rendered report: maximised, captioned, zoomed, and printing
    // through ui::choosePrinter. The caller shows it.
    static void preparePreview(QPrintPreviewDialog& dialog, const RenderedReport& rendered, const QString& caption,
                               int zoomPercent);
};

} // namespace report
