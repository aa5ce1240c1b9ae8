#pragma once
// A group of consecutive records of the main source with the same break value: a header band before
// its first record and a footer band after its last. Groups nest in the order they are added (the
// first is the outermost); a break of an outer group breaks every inner one.
#include "Band.h"

#include <QVariant>
#include <functional>

namespace report {

class Group {
public:
    Group(const QString& name, const QString& breakField, Layout* layout);

    const QString& name() const { return name_; }
    // An empty break field switches the group off: no breaks, no header or footer.
    Group& setBreakField(const QString& field);
    QString breakField() const { return breakField_; }
    // A computed break value in place of a field.
    Group& setBreakValue(std::function<QVariant()> value);
    // Each group after the first starts on a new page.
    Group& setNewPage(bool on = true);
    bool newPage() const { return newPage_; }
    // The header is printed again at the top of a page that continues the group.
    Group& setReprintHeader(bool on = true);
    bool reprintHeader() const { return reprintHeader_; }
    // A group that does not fit in the rest of the page it would begin on starts on the next page
    // instead; one taller than a page then breaks across pages as any group. The group is laid out
    // again when it moves, so its handlers run again for its records. Within such a group an inner
    // group's option has no effect.
    Group& setKeepTogether(bool on = true);
    bool keepTogether() const { return keepTogether_; }

    bool isActive() const { return !breakField_.isEmpty() || static_cast<bool>(breakValue_); }
    QVariant currentBreakValue() const;

    Band& header() { return header_; }
    Band& footer() { return footer_; }
    const Band& header() const { return header_; }
    const Band& footer() const { return footer_; }

private:
    QString name_;
    QString breakField_;
    std::function<QVariant()> breakValue_;
    bool newPage_ = false;
    bool reprintHeader_ = false;
    bool keepTogether_ = false;
    Layout* layout_;
    Band header_;
    Band footer_;
};

} // namespace report
