#pragma once
// Lays a layout out into pages: runs the handlers, evaluates the elements record by record, breaks
// groups and pages, and returns the render model. Counters, sums and page numbers live in one
// rendering only; the layout's elements are put back as they were, so rendering again gives the same
// pages. A layout that shows the page count is rendered twice, the first time only to count pages.
// Within a band all print handlers run first, then the text handlers, so a handler may change any
// element of its band whatever the order the elements were added in.
#include "Layout.h"
#include "RenderedReport.h"

#include <QHash>
#include <vector>

namespace report {

class Renderer {
public:
    explicit Renderer(Layout& layout);
    RenderedReport render();

    // Size of a text in units as the painter will draw it; width 0 means a single unwrapped line.
    static QSizeF measureText(const QString& text, const QFont& font, int wrapWidth);
    static int lineHeight(const QFont& font);
    // The font, or a smaller size of it in which the text fits the box (Element::setShrinkToFit).
    static QFont fittingFont(const QString& text, const QFont& font, QSize box, bool wordWrap);
    // Whether the item's text, laid out in its box as the painter draws it, does not fit.
    static bool isClipped(const RenderItem& item);
    // Where the item's glyphs lie as the painter draws them (RenderItem::ink).
    static QRect inkRect(const RenderItem& item);

private:
    struct Accumulator {
        qint64 sum = 0;  // ten-thousandths
        qint64 count = 0;
    };
    struct Evaluated {
        std::vector<RenderItem> items;
        std::vector<std::pair<size_t, Element*>> pageVariables;
        int height = 0;
    };

    // Where a kept-together group began, to lay it out again from there on a new page.
    struct Trial {
        int group = 0;
        int row = 0;
        size_t pages = 0;
        size_t items = 0;  // on the last page
        int y = 0;
        bool pageHasBody = false;
        std::vector<bool> inGroup;
        QHash<Element*, Accumulator> calcs;
        std::vector<QVariant> keys;
        Layout::State state;
    };

    void runPass(RenderedReport& out);
    void rollBack(const Trial& trial, std::vector<QVariant>& keys);
    void startPage(bool continuingGroup);
    void endPage();
    void placeBand(Band& band, bool detail = false);
    Evaluated evaluate(Band& band);
    void evaluateText(Element& e, RenderItem& item);
    QString systemVariableText(const Element& e) const;
    void accumulate();
    void resetCalcs(const QString& group);
    int bodyBottom() const;
    bool isBodyBand(const Band& band) const;
    RenderPage& page() { return out_->pages.back(); }

    Layout& layout_;
    RenderedReport* out_ = nullptr;
    QDateTime printTime_;
    int knownPageCount_ = 0;
    int y_ = 0;
    bool pageHasBody_ = false;
    std::vector<bool> inGroup_;
    QHash<Element*, Accumulator> calcs_;
};

} // namespace report
