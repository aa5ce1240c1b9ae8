#pragma once
// Draws pages of the render model with a QPainter on any device (printer, PDF writer, image). The
// painter's device must be set up so that its origin is the sheet's top left corner.
#include "RenderedReport.h"

class QPainter;
class QPagedPaintDevice;

namespace report {

class PagePainter {
public:
    static void paint(QPainter& painter, const RenderPage& page);
    // Paints every page, starting a new device page between them; false when the painter is not active.
    static bool paintAll(QPainter& painter, const RenderedReport& report, QPagedPaintDevice& device);
};

} // namespace report
