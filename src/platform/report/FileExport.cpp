/*
 * Turns a rendered report into a PDF, on disk or in memory, or into a PNG of one page. The PDF
 * variants share one painting helper, and files are written through a QSaveFile, so a file already
 * at the path is replaced only by a finished one. Each write answers with a WriteResult whose text
 * names the target.
 */
#include "FileExport.h"
#include "Layout.h"
#include "PagePainter.h"
#include "RenderedReport.h"
#include "platform/paths/WholeFile.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>

namespace report {

namespace {

WriteResult committed(QSaveFile& file, const QString& path)
{
    QString error;
    if (!paths::commitWhole(file, &error))
        return {false, QStringLiteral("Cannot write the file %1: %2").arg(path, error)};
    return {true, QString()};
}

} // namespace

WriteResult writePdf(Layout& layout, const QString& path) { return writePdf(layout.render(), path); }

namespace {

// Paints the pages as one PDF into `device`; false when the painter could not start or a page failed.
bool paintPdf(const RenderedReport& rendered, QIODevice* device)
{
    QPdfWriter writer(device);
    // The writer is set up before the painter begins, because begin opens the first page with
    // these settings.
    writer.setResolution(1200);
    writer.setTitle(rendered.documentName);
    writer.setCreator(QStringLiteral("kovra-iras"));
    writer.setPageSize(rendered.page.qtPageSize());
    writer.setPageOrientation(rendered.page.orientation() == Orientation::Landscape ? QPageLayout::Landscape
                                                                                    : QPageLayout::Portrait);
    // With zero margins the painter's origin is the corner of the paper.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const bool painted = PagePainter::paintAll(painter, rendered, writer);
    // Ending the painter writes the closing part of the PDF, so it has to happen before the file
    // is committed or the buffer is used.
    painter.end();
    return painted;
}

} // namespace

WriteResult writePdf(const RenderedReport& rendered, const QString& path)
{
    const paths::OutputScope scope;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, QStringLiteral("Cannot create the file %1: %2").arg(path, file.errorString())};
    if (!paintPdf(rendered, &file)) {
        // Drops the temporary file; whatever stood at the path before stays as it was.
        file.cancelWriting();
        return {false, QStringLiteral("Cannot write the PDF file %1.").arg(path)};
    }
    return committed(file, path);
}

WriteResult writePdf(Layout& layout, QByteArray& pdf, const QString& name)
{
    pdf.clear();
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    if (!paintPdf(layout.render(), &buffer)) {
        // A failed paint may have left part of a PDF in the buffer, so the caller gets an empty
        // array instead.
        pdf.clear();
        return {false, QStringLiteral("Cannot write the PDF file %1.").arg(name)};
    }
    return {true, QString()};
}

QImage renderPageImage(const RenderedReport& rendered, int pageIndex, int dpi)
{
    // The null image is the signal writePng tests for.
    if (pageIndex < 0 || pageIndex >= rendered.pageCount() || dpi <= 0)
        return QImage();
    const QSize size = rendered.pageSize();
    // Layout units become pixels: a page 8.5 inches wide at 150 dpi gives 1275.
    const int w = static_cast<int>(std::lround(size.width() * dpi / unitsPerInch));
    const int h = static_cast<int>(std::lround(size.height() * dpi / unitsPerInch));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // An inch is 0.0254 m, so 150 dpi is 5906 dots per metre. It is set before the painter starts,
    // since point-sized fonts scale by it.
    const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // A new QImage has undefined pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    PagePainter::paint(painter, rendered.pages[static_cast<size_t>(pageIndex)]);
    painter.end();
    return image;
}

WriteResult writePng(const RenderedReport& rendered, int pageIndex, const QString& path, int dpi)
{
    // Rendering first means a bad page index fails before any file is opened.
    const QImage image = renderPageImage(rendered, pageIndex, dpi);
    if (image.isNull())
        return {false, QStringLiteral("The report has no page %1.").arg(pageIndex + 1)};
    const paths::OutputScope scope;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, QStringLiteral("Cannot create the file %1: %2").arg(path, file.errorString())};
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return {false, QStringLiteral("Cannot write the image %1.").arg(path)};
    }
    return committed(file, path);
}

} // namespace report
