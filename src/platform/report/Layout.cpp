/*
 * Holds the parts of a report and finds them by name, while the Renderer does the laying out.
 * Bands own their elements, and the layout keeps a name index that points to them. captureState
 * and restoreState work as a pair around changes to bands, elements and source rows, and both
 * depend on allBands giving the same order.
 */
#include "Layout.h"
#include "RenderedReport.h"
#include "Renderer.h"

#include <QDebug>

namespace report {

Layout::Layout()
    : title_(BandKind::Title, this), pageHeader_(BandKind::PageHeader, this), detail_(BandKind::Detail, this),
      pageFooter_(BandKind::PageFooter, this), summary_(BandKind::Summary, this)
{
}

Layout::~Layout() = default;

Layout& Layout::setDocumentName(const QString& name)
{
    documentName_ = name;
    return *this;
}

Layout& Layout::setPreviewCaption(const QString& caption)
{
    previewCaption_ = caption;
    return *this;
}

Layout& Layout::setPreviewZoom(int percent)
{
    previewZoom_ = percent;
    return *this;
}

Layout& Layout::setPrinterName(const QString& name)
{
    printerName_ = name;
    return *this;
}

Layout& Layout::setPrintDateTime(const QDateTime& when)
{
    printDateTime_ = when;
    return *this;
}

Layout& Layout::setMainSource(DataSource* source)
{
    main_ = source;
    return *this;
}

// A name already present, whatever its case, gets the new source in its old position: "Lines" and
// "LINES" are one entry. The layout keeps the plain pointer and does not delete the source.
Layout& Layout::addSource(const QString& name, DataSource* source)
{
    for (auto& s : sources_) {
        if (s.first.compare(name, Qt::CaseInsensitive) == 0) {
            s.second = source;
            return *this;
        }
    }
    sources_.emplace_back(name, source);
    return *this;
}

DataSource* Layout::source(const QString& name) const
{
    if (name.isEmpty())
        return main_;
    for (const auto& s : sources_)
        if (s.first.compare(name, Qt::CaseInsensitive) == 0)
            return s.second;
    return nullptr;
}

// Groups sit behind unique_ptr, so the returned reference stays valid when later groups make the
// vector grow.
Group& Layout::addGroup(const QString& name, const QString& breakField)
{
    groups_.push_back(std::make_unique<Group>(name, breakField, this));
    return *groups_.back();
}

// The match is case-sensitive, unlike the one for sources.
Group* Layout::group(const QString& name) const
{
    for (const auto& g : groups_)
        if (g->name() == name)
            return g.get();
    return nullptr;
}

// The first element keeps the name; a later one with the same name is not reachable through find.
void Layout::registerElement(Element& element)
{
    if (elements_.contains(element.name()))
        qWarning() << "report: duplicate element name" << element.name();
    else
        elements_.insert(element.name(), &element);
}

Element* Layout::find(const QString& name) const { return elements_.value(name, nullptr); }

Element& Layout::element(const QString& name)
{
    if (Element* e = find(name))
        return *e;
    qWarning() << "report: no element named" << name;
    // This element belongs to no band, so settings made on it do not reach a page. The next
    // unknown name replaces it, which ends the life of the reference returned here.
    detached_ = std::make_unique<Element>(ElementKind::Label, name);
    return *detached_;
}

Layout& Layout::onBeforeRender(std::function<void()> handler)
{
    beforeRender_ = std::move(handler);
    return *this;
}

RenderedReport Layout::render() { return Renderer(*this).render(); }

std::vector<Band*> Layout::allBands()
{
    // The snapshot is matched by position, so this order must not change between capture and
    // restore.
    std::vector<Band*> bands{&title_, &pageHeader_, &detail_, &pageFooter_, &summary_};
    for (auto& g : groups_) {
        bands.push_back(&g->header());
        bands.push_back(&g->footer());
    }
    return bands;
}

bool Layout::usesPageCount() const
{
    for (Element* e : elements_) {
        if (e->kind() == ElementKind::SystemVariable &&
            (e->systemVariable() == SystemVariableKind::PageCount ||
             e->systemVariable() == SystemVariableKind::PageSetDesc))
            return true;
    }
    return false;
}

// Element properties go into one flat list across the bands: if the first band has two elements,
// the second band's first is at index 2. The main source's row is kept only if that source was
// also added by name.
Layout::State Layout::captureState()
{
    State s;
    for (Band* b : allBands()) {
        s.bands.emplace_back(b->height(), b->isVisible());
        for (const auto& e : b->elements())
            s.elements.push_back(e->properties());
    }
    // A null source still takes a slot, so that the indices stay in step with sources_.
    for (const auto& src : sources_)
        s.sourceRows.push_back(src.second ? src.second->currentRow() : 0);
    return s;
}

void Layout::restoreState(const State& s)
{
    size_t bi = 0, ei = 0;
    for (Band* b : allBands()) {
        if (bi < s.bands.size()) {
            b->setHeight(s.bands[bi].first);
            b->setVisible(s.bands[bi].second);
        }
        ++bi;
        for (const auto& e : b->elements()) {
            if (ei < s.elements.size())
                e->properties() = s.elements[ei];
            // Counts on even past the end of the snapshot, where elements are left as they are.
            ++ei;
        }
    }
    for (size_t i = 0; i < sources_.size() && i < s.sourceRows.size(); ++i)
        if (sources_[i].second)
            sources_[i].second->setCurrentRow(s.sourceRows[i]);
}

} // namespace report
