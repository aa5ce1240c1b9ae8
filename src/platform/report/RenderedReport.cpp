#include "RenderedReport.h"

namespace report {

bool RenderItem::operator==(const RenderItem& o) const
{
    return kind == o.kind && name == o.name && band == o.band && rect == o.rect && text == o.text &&
           font == o.font && alignment == o.alignment && wordWrap == o.wordWrap && visible == o.visible &&
           textColor == o.textColor && background == o.background && linePosition == o.linePosition &&
           penWidth == o.penWidth && doubleLine == o.doubleLine && penColor == o.penColor && brush == o.brush &&
           brushColor == o.brushColor && checked == o.checked && clipped == o.clipped;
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

} // namespace report
