#include "RenderedReport.h"

namespace report {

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
    return documentName == o.documentName && page.pageSize() == o.page.pageSize() && pages == o.pages;
}

std::vector<std::pair<const RenderItem*, const RenderItem*>> RenderedReport::overlappingTexts() const
{
    // Glyphs closer than this still read apart (a hundredth of an inch).
    constexpr int tolerance = 254;
    std::vector<std::pair<const RenderItem*, const RenderItem*>> out;
    for (const auto& page : pages) {
        std::vector<const RenderItem*> texts;
        for (const auto& item : page.items)
            if (item.visible && !item.ink.isEmpty())
                texts.push_back(&item);
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const QRect common = texts[i]->ink.intersected(texts[j]->ink);
                if (common.width() > tolerance && common.height() > tolerance)
                    out.emplace_back(texts[i], texts[j]);
            }
        }
    }
    return out;
}

QStringList RenderedReport::layoutFaults() const
{
    const auto named = [](const RenderItem* item) { return item->name + QStringLiteral(": ") + item->text; };
    QStringList out;
    for (const RenderItem* item : clippedItems())
        out << QStringLiteral("clipped ") + named(item);
    for (const auto& [a, b] : overlappingTexts())
        out << QStringLiteral("overlapping ") + named(a) + QStringLiteral(" / ") + named(b);
    return out;
}

} // namespace report
