#pragma once
// A horizontal strip of a layout holding elements. The detail band prints once per record of the main
// source; headers, footers, title and summary at their places. A band grows when a stretching element
// needs more room than its height; a band that a handler hides takes no room.
#include "Element.h"

#include <functional>
#include <memory>
#include <vector>

namespace report {

class Layout;

enum class BandKind { Title, PageHeader, Detail, GroupHeader, GroupFooter, PageFooter, Summary };

class Band {
public:
    using Handler = std::function<void(Band&)>;

    Band(BandKind kind, Layout* layout);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }
    Layout* layout() const { return layout_; }

    Band& setHeight(int units);
    int height() const { return height_; }
    Band& setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Summary only: start the summary on a page of its own.
    Band& setNewPage(bool on = true);
    bool newPage() const { return newPage_; }

    Element& addLabel(const QString& name, const QString& caption);
    Element& addDataText(const QString& name, const QString& field, const QString& source = {});
    Element& addMemo(const QString& name, const QString& field = {}, const QString& source = {});
    Element& addLine(const QString& name, LinePosition position = LinePosition::Top);
    Element& addShape(const QString& name);
    // A check box bound to a field (ticked for true, "T", "Y", "1", "X"), or set by a handler.
    Element& addCheckBox(const QString& name, const QString& field = {}, const QString& source = {});
    Element& addSystemVariable(const QString& name, SystemVariableKind kind);
    // Sum of a field of the main source over the records printed since the group (or report) began.
    Element& addSum(const QString& name, const QString& field, const QString& resetGroup = {});
    // Count of the detail records printed since the group (or report) began.
    Element& addCount(const QString& name, const QString& resetGroup = {});
    // A text that the element's onGetText handler computes.
    Element& addVariable(const QString& name);

    // Before the band prints (per record for the detail band): may hide the band, change elements,
    // or move secondary sources.
    Band& onBeforePrint(Handler handler);
    const Handler& beforePrintHandler() const { return beforePrint_; }

    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    Element* find(const QString& name) const;

private:
    friend class Renderer;
    Element& add(ElementKind kind, const QString& name);

    BandKind kind_;
    Layout* layout_;
    int height_ = 0;
    bool visible_ = true;
    bool newPage_ = false;
    Handler beforePrint_;
    std::vector<std::unique_ptr<Element>> elements_;
};

} // namespace report
