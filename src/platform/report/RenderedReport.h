#pragma once
// The render model: the pages of a rendered layout with every element placed on them. The painter
// draws it on any device; tests read it. Positions are in units from the sheet's top left corner.
#include "Band.h"
#include "PageSetup.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

namespace report {

struct RenderItem {
    ElementKind kind = ElementKind::Label;
    QString name;        // the element's name
    BandKind band = BandKind::Detail;
    QRect rect;          // units, on the sheet
    QString text;
    QFont font;
    Align alignment = Align::Left;
    bool wordWrap = false;
    bool visible = true;
    QColor textColor = Qt::black;
    QColor background;
    LinePosition linePosition = LinePosition::Top;
    double penWidth = 0.75;
    bool doubleLine = false;
    QColor penColor = Qt::black;
    Qt::BrushStyle brush = Qt::NoBrush;
    QColor brushColor = Qt::black;
    bool checked = false;
    // A visible text that does not fit its box: the page shows it cut, so layouts are checked for it.
    bool clipped = false;
    // Where a visible text's glyphs lie on the sheet (a line as high as its glyphs reach, wrapped text
    // from the capitals of its first line to the descenders of its last; as wide as it is drawn,
    // within its box); empty for no text.
    QRect ink;

    bool operator==(const RenderItem& other) const;
};

struct RenderPage {
    int number = 0;  // 1-based
    std::vector<RenderItem> items;

    // The item of that element on this page (the first when the element prints more than once).
    const RenderItem* find(const QString& name) const;
    std::vector<const RenderItem*> findAll(const QString& name) const;
    // Texts of the visible text items, in print order.
    QStringList texts() const;
    bool operator==(const RenderPage& other) const = default;
};

class RenderedReport {
public:
    QString documentName;
    PageSetup page;
    std::vector<RenderPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
    QSize pageSize() const { return page.pageSize(); }
    // Every item of that element on all pages, in print order.
    std::vector<const RenderItem*> findAll(const QString& name) const;
    // Visible texts of that element on all pages, in print order.
    QStringList textsOf(const QString& name) const;
    // The visible texts printed cut, in print order.
    std::vector<const RenderItem*> clippedItems() const;
    // The pairs of visible texts of one page that are drawn over each other, in print order.
    std::vector<std::pair<const RenderItem*, const RenderItem*>> overlappingTexts() const;
    // "name: text" of every clipped text and "name: text / name: text" of every overlapping pair: the
    // faults a layout must not have.
    QStringList layoutFaults() const;
    bool operator==(const RenderedReport& other) const;
};

} // namespace report
