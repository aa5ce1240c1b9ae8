#pragma once
// The columns of a listing across a Letter page: a bold heading in the page header over each field's
// text in the detail band, and the rule under the headings.
#include "Band.h"

#include <initializer_list>

namespace report {

struct ListingColumn {
    const char* name;   // the elements are "hd" + name and "txt" + name
    const char* caption;
    const char* field;  // none: a heading only
    int left;           // millimetres
    int width;
    Align align = Align::Left;
    const char* format = nullptr;
};

// Headings 4 mm high at `top` mm, texts 4 mm high at the detail's top, both of 9 points (a text too
// long for its column in smaller type, one line per row), and the header's "lineHeader" 203 mm long
// under the headings.
void addListingColumns(Band& header, Band& detail, std::initializer_list<ListingColumn> columns, int top);

} // namespace report
