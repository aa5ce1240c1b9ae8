/*
 * Builds a listing's headings, detail texts and closing rule from a table of columns measured in
 * millimetres. A heading and its text share left edge, width and alignment, so they line up.
 */
#include "ListingColumns.h"

#include "PageSetup.h"

namespace report {

void addListingColumns(Band& header, Band& detail, std::initializer_list<ListingColumn> columns, int top)
{
    for (const ListingColumn& c : columns) {
        header.addLabel(QStringLiteral("hd") + QLatin1String(c.name), QString::fromLatin1(c.caption))
            .setGeometry(mm(c.left), mm(top), mm(c.width), mm(4))
            .setFontSize(9)
            .setBold()
            .setAlignment(c.align);
        // Without a field no "txt" element is made.
        if (!c.field)
            continue;
        Element& text = detail.addDataText(QStringLiteral("txt") + QLatin1String(c.name), QString::fromLatin1(c.field))
                            .setGeometry(mm(c.left), 0, mm(c.width), mm(4))
                            .setFontSize(9)
                            .setAlignment(c.align)
                            .setShrinkToFit();
        if (c.format)
            text.setFormat(QString::fromLatin1(c.format));
    }
    // The rule starts where the headings end: with top at 10 it lies at 14 mm.
    header.addLine(QStringLiteral("lineHeader"), LinePosition::Bottom).setGeometry(0, mm(top + 4), mm(203), mm(1));
}

} // namespace report
