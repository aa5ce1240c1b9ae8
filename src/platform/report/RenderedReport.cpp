/*
 * Searches, compares and checks the pages of a rendered report. Lookups return pointers into the
 * pages' item lists, so they hold only while the report lives and its lists stay unchanged. The
 * layout check gathers three kinds of fault: texts cut at their box, texts drawn over each other,
 * and texts that a frame's edge runs through. The last two work on the ink rectangles the renderer
 * stored, not on the element boxes, so boxes may overlap where no glyphs meet.
 */
#include "RenderedReport.h"

namespace report {

// Written out by hand: a field added to the item must be added here too, or pages and reports that
// differ in it would compare equal.
bool RenderItem::operator==(const RenderItem& o) const
{
    return kind == o.kind && name == o.name && band == o.band && rect == o.rect && text == o.text &&
           font == o.font && alignment == o.alignment && wordWrap == o.wordWrap && visible == o.visible &&
           textColor == o.textColor && background == o.background && linePosition == o.linePosition &&
           penWidth == o.penWidth && doubleLine == o.doubleLine && penColor == o.penColor && brush == o.brush &&
           brushColor == o.brushColor && checked == o.checked && clipped == o.clipped && ink == o.ink;
}

const RenderItem* RenderPage::find(const QString& name) const
{
    for (const auto& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

std::vector<const RenderItem*> RenderPage::findAll(const QString& name) const
{
    std::vector<const RenderItem*> out;
    for (const auto& item : items)
        if (item.name == name)
            out.push_back(&item);
    return out;
}

QStringList RenderPage::texts() const
{
    QStringList out;
    for (const auto& item : items) {
        // The same three kinds that the renderer treats as having no text.
        const bool textual = item.kind != ElementKind::Line && item.kind != ElementKind::Shape &&
                             item.kind != ElementKind::CheckBox;
        if (item.visible && textual)
            out << item.text;
    }
    return out;
}

std::vector<const RenderItem*> RenderedReport::findAll(const QString& name) const
{
    std::vector<const RenderItem*> out;
    for (const auto& page : pages)
        for (const auto* item : page.findAll(name))
            out.push_back(item);
    return out;
}

// Hidden items are left out, so the list can be shorter than what findAll gives for the name. The
// kind is not tested: a visible line or shape of that name adds an empty text.
QStringList RenderedReport::textsOf(const QString& name) const
{
    QStringList out;
    for (const auto* item : findAll(name))
        if (item->visible)
            out << item->text;
    return out;
}

std::vector<const RenderItem*> RenderedReport::clippedItems() const
{
    std::vector<const RenderItem*> out;
    for (const auto& page : pages)
        for (const auto& item : page.items)
            if (item.visible && item.clipped)
                out.push_back(&item);
    return out;
}

bool RenderedReport::operator==(const RenderedReport& o) const
{
    // Of the page set-up only the resulting size counts: A4 and a custom paper of 210000 x 297000
    // compare equal, and margins show only through the item positions.
    return documentName == o.documentName && page.pageSize() == o.page.pageSize() && pages == o.pages;
}

namespace {

// Glyphs closer than this still read apart (a hundredth of an inch).
constexpr int tolerance = 254;

// Whether a line at `edge` passes between `from` and `to` with room to spare on either side.
bool runsThrough(int edge, int from, int to) { return edge > from + tolerance && edge < to - tolerance; }

} // namespace

std::vector<std::pair<const RenderItem*, const RenderItem*>> RenderedReport::overlappingTexts() const
{
    std::vector<std::pair<const RenderItem*, const RenderItem*>> out;
    for (const auto& page : pages) {
        std::vector<const RenderItem*> texts;
        for (const auto& item : page.items)
            if (item.visible && !item.ink.isEmpty())
                texts.push_back(&item);
        for (size_t i = 0; i < texts.size(); ++i) {
            // Starting after i reports a pair once and keeps a text from being paired with itself.
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const QRect common = texts[i]->ink.intersected(texts[j]->ink);
                // Both directions must pass the tolerance: inks sharing a strip 5000 wide but 200
                // high are accepted, while one 300 high is reported.
                if (common.width() > tolerance && common.height() > tolerance)
                    out.emplace_back(texts[i], texts[j]);
            }
        }
    }
    return out;
}

namespace {

// The visible texts of a page that an edge of a frame runs through, each with its frame.
std::vector<std::pair<const RenderItem*, const RenderItem*>> textsCrossedByFrames(const std::vector<RenderPage>& pages)
{
    std::vector<std::pair<const RenderItem*, const RenderItem*>> out;
    for (const auto& page : pages) {
        for (const auto& frame : page.items) {
            // A filled shape is a shading behind its texts, not a frame around them.
            if (!frame.visible || frame.kind != ElementKind::Shape || frame.penWidth <= 0 || frame.brush != Qt::NoBrush)
                continue;
            const QRect& f = frame.rect;
            for (const auto& text : page.items) {
                if (!text.visible || text.ink.isEmpty())
                    continue;
                const QRect& ink = text.ink;
                // A horizontal edge matters only where frame and ink share some width. For ink
                // from 1000 to 4000 an edge at 1200 merely grazes the text, while one at 1300 runs
                // through it, the limits being 1254 and 3746. A text wholly inside or outside the
                // frame meets neither test.
                const bool acrossTopOrBottom = ink.left() < f.right() && ink.right() > f.left() &&
                                               (runsThrough(f.top(), ink.top(), ink.bottom()) ||
                                                runsThrough(f.bottom(), ink.top(), ink.bottom()));
                // The same for the two upright edges, with the axes exchanged.
                const bool acrossASide = ink.top() < f.bottom() && ink.bottom() > f.top() &&
                                         (runsThrough(f.left(), ink.left(), ink.right()) ||
                                          runsThrough(f.right(), ink.left(), ink.right()));
                // A text crossed by several edges of one frame is still listed once for that
                // frame.
                if (acrossTopOrBottom || acrossASide)
                    out.emplace_back(&text, &frame);
            }
        }
    }
    return out;
}

} // namespace

// Faults come grouped by kind, not by page, and one text may appear under more than one kind. An
// empty list means that none of the three checks found anything.
QStringList RenderedReport::layoutFaults() const
{
    const auto named = [](const RenderItem* item) { return item->name + QStringLiteral(": ") + item->text; };
    QStringList out;
    for (const RenderItem* item : clippedItems())
        out << QStringLiteral("clipped ") + named(item);
    for (const auto& [a, b] : overlappingTexts())
        out << QStringLiteral("overlapping ") + named(a) + QStringLiteral(" / ") + named(b);
    for (const auto& [text, frame] : textsCrossedByFrames(pages))
        out << QStringLiteral("crossed by a frame ") + named(text) + QStringLiteral(" / ") + frame->name;
    return out;
}

} // namespace report
