#pragma once
// A banded report layout: page set-up, bands, groups, data sources and handlers. See Report.h for how
// a layout is declared, rendered, printed, previewed and written to a file.
#include "Band.h"
#include "DataSource.h"
#include "Group.h"
#include "PageSetup.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class RenderedReport;

class Layout {
public:
    Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    ~Layout();

    PageSetup& page() { return page_; }
    const PageSetup& page() const { return page_; }

    // The name of the print job and the title of a PDF file.
    Layout& setDocumentName(const QString& name);
    QString documentName() const { return documentName_; }
    // Caption of the preview window.
    Layout& setPreviewCaption(const QString& caption);
    QString previewCaption() const { return previewCaption_; }
    // Zoom of the preview in percent; 0 fits the page width.
    Layout& setPreviewZoom(int percent);
    int previewZoom() const { return previewZoom_; }
    // The printer a print goes to when the caller names none; empty for the default printer.
    Layout& setPrinterName(const QString& name);
    QString printerName() const { return printerName_; }
    // Fixes the print date and time (tests, reprints); by default each rendering takes the clock's.
    Layout& setPrintDateTime(const QDateTime& when);
    QDateTime printDateTime() const { return printDateTime_; }

    // The source the detail band runs over; without one the detail band prints once.
    Layout& setMainSource(DataSource* source);
    DataSource* mainSource() const { return main_; }
    // A secondary source that elements name; handlers move its current row.
    Layout& addSource(const QString& name, DataSource* source);
    // The named source; the main source for an empty name; nullptr when unknown.
    DataSource* source(const QString& name) const;

    Band& title() { return title_; }
    Band& pageHeader() { return pageHeader_; }
    Band& detail() { return detail_; }
    Band& pageFooter() { return pageFooter_; }
    Band& summary() { return summary_; }

    // Adds a group inside the groups added before it.
    Group& addGroup(const QString& name, const QString& breakField);
    Group* group(const QString& name) const;
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }

    // The element of that name in any band; a missing name is reported with a warning and gives a
    // detached element, so a misspelt handler cannot bring the program down.
    Element& element(const QString& name);
    Element* find(const QString& name) const;

    // Runs at the start of every rendering, before the first band.
    Layout& onBeforeRender(std::function<void()> handler);
    const std::function<void()>& beforeRenderHandler() const { return beforeRender_; }

    // Lays the report out into pages (see Renderer).
    RenderedReport render();

    // True when an element shows the page count, which takes a first pass to count the pages.
    bool usesPageCount() const;

private:
    friend class Band;
    friend class Renderer;
    void registerElement(Element& element);

    struct State {
        std::vector<Element::Properties> elements;
        std::vector<std::pair<int, bool>> bands;
        std::vector<int> sourceRows;
    };
    std::vector<Band*> allBands();
    State captureState();
    void restoreState(const State& state);

    PageSetup page_;
    QString documentName_ = QStringLiteral("Report");
    QString previewCaption_;
    int previewZoom_ = 100;
    QString printerName_;
    QDateTime printDateTime_;
    DataSource* main_ = nullptr;
    std::vector<std::pair<QString, DataSource*>> sources_;
    Band title_;
    Band pageHeader_;
    Band detail_;
    Band pageFooter_;
    Band summary_;
    std::vector<std::unique_ptr<Group>> groups_;
    QHash<QString, Element*> elements_;
    std::unique_ptr<Element> detached_;
    std::function<void()> beforeRender_;
};

} // namespace report
