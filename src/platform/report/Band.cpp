/*
 * Fills a band with elements and records its settings. The public add calls all go through add(),
 * which creates the element, ties it to this band and registers it with the layout; they then
 * apply the settings their kind needs. They return the element for further chaining, whereas the
 * band's own setters return the band. Elements stay owned by the band, in the order they were
 * added.
 */
#include "Band.h"
#include "Layout.h"

namespace report {

Band::Band(BandKind kind, Layout* layout) : kind_(kind), layout_(layout) {}

Band& Band::setHeight(int units)
{
    height_ = units;
    return *this;
}

Band& Band::setVisible(bool visible)
{
    visible_ = visible;
    return *this;
}

Band& Band::setNewPage(bool on)
{
    newPage_ = on;
    return *this;
}

Element& Band::add(ElementKind kind, const QString& name)
{
    // Each element has its own allocation, so references handed out earlier stay valid when the
    // vector grows.
    elements_.push_back(std::make_unique<Element>(kind, name));
    Element& e = *elements_.back();
    // Set before registration, so the layout already sees which band the element belongs to.
    e.band_ = this;
    if (layout_)
        layout_->registerElement(e);
    return e;
}

Element& Band::addLabel(const QString& name, const QString& caption)
{
    return add(ElementKind::Label, name).setCaption(caption);
}

Element& Band::addDataText(const QString& name, const QString& field, const QString& source)
{
    return add(ElementKind::DataText, name).setField(field, source);
}

Element& Band::addMemo(const QString& name, const QString& field, const QString& source)
{
    return add(ElementKind::Memo, name).setField(field, source);
}

Element& Band::addLine(const QString& name, LinePosition position)
{
    return add(ElementKind::Line, name).setLinePosition(position);
}

Element& Band::addShape(const QString& name) { return add(ElementKind::Shape, name); }

Element& Band::addCheckBox(const QString& name, const QString& field, const QString& source)
{
    return add(ElementKind::CheckBox, name).setField(field, source);
}

Element& Band::addSystemVariable(const QString& name, SystemVariableKind kind)
{
    return add(ElementKind::SystemVariable, name).setSystemVariable(kind);
}

Element& Band::addSum(const QString& name, const QString& field, const QString& resetGroup)
{
    return add(ElementKind::Calc, name).setCalc(CalcKind::Sum, field).setResetGroup(resetGroup);
}

Element& Band::addCount(const QString& name, const QString& resetGroup)
{
    // No field is passed, so setCalc leaves the element's field empty.
    return add(ElementKind::Calc, name).setCalc(CalcKind::Count).setResetGroup(resetGroup);
}

Element& Band::addVariable(const QString& name) { return add(ElementKind::Variable, name); }

Band& Band::onBeforePrint(Handler handler)
{
    beforePrint_ = std::move(handler);
    return *this;
}

Element* Band::find(const QString& name) const
{
    // The comparison is case-sensitive, and of two elements with the same name the one added first
    // is returned.
    for (const auto& e : elements_)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

} // namespace report
