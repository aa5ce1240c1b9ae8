/*
 * Holds a group's settings and its two bands, and supplies the value whose change marks a new
 * group. The setters return the group so that calls can be chained.
 */
#include "Group.h"
#include "Layout.h"

namespace report {

Group::Group(const QString& name, const QString& breakField, Layout* layout)
    : name_(name), breakField_(breakField), layout_(layout), header_(BandKind::GroupHeader, layout),
      footer_(BandKind::GroupFooter, layout)
{
}

Group& Group::setBreakField(const QString& field)
{
    breakField_ = field;
    return *this;
}

Group& Group::setBreakValue(std::function<QVariant()> value)
{
    breakValue_ = std::move(value);
    return *this;
}

Group& Group::setNewPage(bool on)
{
    newPage_ = on;
    return *this;
}

Group& Group::setReprintHeader(bool on)
{
    reprintHeader_ = on;
    return *this;
}

Group& Group::setKeepTogether(bool on)
{
    keepTogether_ = on;
    return *this;
}

// A computed value wins over the break field. The main source is looked up at each call, so it may
// be set after the group was added.
QVariant Group::currentBreakValue() const
{
    if (breakValue_)
        return breakValue_();
    DataSource* main = layout_ ? layout_->mainSource() : nullptr;
    return main ? main->value(breakField_) : QVariant();
}

} // namespace report
