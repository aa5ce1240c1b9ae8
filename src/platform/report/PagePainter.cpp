/*
 * Turns the items of a rendered page into painter calls, converting units to device dots by one
 * factor per axis taken from the device's logical resolution. The page painter sends each visible
 * item by its kind to a line, shape, check box or text routine, in list order, so a later item
 * covers an earlier one. Painting a whole report repeats this page by page and needs a painter
 * already begun on the paged device.
 */
#include "PagePainter.h"
#include "Fonts.h"
#include "ScriptText.h"

#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace report {

namespace {

struct Scale {
    double x;
    double y;
    QRectF rect(const QRect& r) const { return QRectF(r.x() * x, r.y() * y, r.width() * x, r.height() * y); }
    double pen(double points) const { return points * x * unitsPerPoint; }
};

Qt::Alignment qtAlign(Align a)
{
    switch (a) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

void drawLine(QPainter& p, const RenderItem& item, const Scale& s)
{
    const QRectF r = s.rect(item.rect);
    // At least one dot wide: 0.75 points at 72 dpi would be only 0.75 of a dot.
    const double w = std::max(s.pen(item.penWidth), 1.0);
    QPen pen(item.penColor, w);
    // Flat ends stop at the box; the default square cap would stick out by half a pen width at
    // both ends.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    // The second rule of a double line lies inside the box, two pen widths away.
    const double gap = item.doubleLine ? 2 * w : 0;
    // The offset runs inwards, hence added at the top and left and subtracted at the bottom and
    // right. With a 12.5 dot pen the second rule lies 25 dots in, leaving 12.5 dots clear between
    // the two.
    auto one = [&](double offset) {
        switch (item.linePosition) {
        case LinePosition::Top: p.drawLine(QPointF(r.left(), r.top() + offset), QPointF(r.right(), r.top() + offset)); break;
        case LinePosition::Bottom:
            p.drawLine(QPointF(r.left(), r.bottom() - offset), QPointF(r.right(), r.bottom() - offset));
            break;
        case LinePosition::Left: p.drawLine(QPointF(r.left() + offset, r.top()), QPointF(r.left() + offset, r.bottom())); break;
        case LinePosition::Right:
            p.drawLine(QPointF(r.right() - offset, r.top()), QPointF(r.right() - offset, r.bottom()));
            break;
        }
    };
    one(0);
    if (item.doubleLine)
        one(gap);
}

void drawShape(QPainter& p, const RenderItem& item, const Scale& s)
{
    const QRectF r = s.rect(item.rect);
    QBrush brush(item.brushColor, item.brush);
    if (item.brush != Qt::SolidPattern && item.brush != Qt::NoBrush) {
        // Hatching keeps its screen spacing whatever the resolution of the device.
        const double k = s.x * unitsPerInch / 96.0;
        brush.setTransform(QTransform::fromScale(k, k));
    }
    p.setBrush(brush);
    // A pen width of zero means no outline; the one-dot minimum would otherwise draw one.
    if (item.penWidth > 0)
        p.setPen(QPen(item.penColor, std::max(s.pen(item.penWidth), 1.0)));
    else
        p.setPen(Qt::NoPen);
    p.drawRect(r);
    p.setBrush(Qt::NoBrush);
}

void drawCheckBox(QPainter& p, const RenderItem& item, const Scale& s)
{
    const QRectF r = s.rect(item.rect);
    const double side = std::min(r.width(), r.height());
    // The box is a square on the shorter side, kept at the top left of the item's rectangle.
    const QRectF box(r.left(), r.top(), side, side);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(item.penColor, std::max(s.pen(item.penWidth), 1.0)));
    p.drawRect(box);
    if (item.checked) {
        // The cross is inset by a fifth on every side: in a box of 100 dots it runs from 20 to 80.
        const QRectF in = box.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
    }
}

void drawText(QPainter& p, const RenderItem& item, const Scale& s)
{
    // The background is filled before the test for an empty text, so an empty field still shows
    // its colour.
    const QRectF r = s.rect(item.rect);
    if (item.background.isValid())
        p.fillRect(r, item.background);
    if (item.text.isEmpty())
        return;
    p.setFont(drawingFont(item.font));
    p.setPen(item.textColor);
    if (!ScriptText::isPlain(item.text, item.font)) {
        // A PDF reader gives such a text back from its characters, not from its shaped glyphs.
        const bool pdf = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf;
        ScriptText(item.text, item.font, p.device(), item.wordWrap ? r.width() : 0).draw(p, r, item.alignment, pdf);
        return;
    }
    // These flags match the ones Renderer::inkRect measures with; changing them on one side only
    // would make the recorded ink differ from what is drawn.
    const int flags = static_cast<int>(qtAlign(item.alignment)) | Qt::AlignTop |
                      (item.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    p.drawText(r, flags, item.text);
}

} // namespace

void PagePainter::paint(QPainter& painter, const RenderPage& page)
{
    QPaintDevice* device = painter.device();
    if (!device)
        return;
    const Scale s{device->logicalDpiX() / unitsPerInch, device->logicalDpiY() / unitsPerInch};
    // Pens, brushes, fonts and hints set by the items are undone at the end, so the caller's
    // painter state survives.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const auto& item : page.items) {
        if (!item.visible)
            continue;
        switch (item.kind) {
        case ElementKind::Line: drawLine(painter, item, s); break;
        case ElementKind::Shape: drawShape(painter, item, s); break;
        case ElementKind::CheckBox: drawCheckBox(painter, item, s); break;
        default: drawText(painter, item, s); break;
        }
    }
    painter.restore();
}

bool PagePainter::paintAll(QPainter& painter, const RenderedReport& report, QPagedPaintDevice& device)
{
    if (!painter.isActive())
        return false;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        // Beginning the painter has already opened the first page, so three pages need two calls
        // of newPage; one before the first would put out a blank sheet. A failure here stops the
        // run with the earlier pages already painted.
        if (i > 0 && !device.newPage())
            return false;
        paint(painter, report.pages[i]);
    }
    return true;
}

} // namespace report
