#pragma once
// Reports written to files without any dialog: PDF (fonts embedded) and PNG images of single pages.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace report {

class Layout;
class RenderedReport;

// The outcome of a file write; `error` says what went wrong, and no partial file is left behind.
struct WriteResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

WriteResult writePdf(Layout& layout, const QString& path);
WriteResult writePdf(const RenderedReport& rendered, const QString& path);
// The same PDF into memory, for a caller that stores it rather than files it; `name` is the one the
// error text gives.
WriteResult writePdf(Layout& layout, QByteArray& pdf, const QString& name);

// One page (0-based) as an image at the given resolution, white background.
QImage renderPageImage(const RenderedReport& rendered, int pageIndex, int dpi = 150);
WriteResult writePng(const RenderedReport& rendered, int pageIndex, const QString& path, int dpi = 150);

} // namespace report
