#pragma once
// The cells the printed forms place by the millimetre: texts worked out per page, fixed captions and
// lines, each a row of a table in the layout that adds them.
#include "platform/report/Band.h"

#include <QString>
#include <functional>
#include <vector>

namespace forms {

struct TextCell {
    const char* name;
    double left;  // millimetres
    double top;
    double width;
    std::function<QString()> text;
    bool right = false;  // aligned to the right edge
    double points = 0;   // 0: the table's
};

struct CaptionCell {
    enum class Style { Plain, Bold, Italic };
    const char* name;
    const char* caption;
    double left;  // millimetres
    double top;
    double width;
    Style style = Style::Plain;
    double points = 0; // 0: the table's
};

// A rule along the top of its box, 0.3 mm high: a strike or signature line of a form.
struct LineCell {
    const char* name;
    double left; // millimetres
    double top;
    double width;
    bool shown = true;
};

// The look shared by a table of cells.
struct CellLook {
    double height;  // millimetres
    double points;  // Arial
    bool autoSize = false;
    double largerHeight = 0; // of a cell in larger type than the table's; 0: height
};

// Each cell a variable element of the band printing its text.
void AddTextCells(report::Band& band, const std::vector<TextCell>& cells, const CellLook& look);
// Each caption a label of the band.
void AddCaptionCells(report::Band& band, const std::vector<CaptionCell>& captions, const CellLook& look);
// Each line a line element of the band.
void AddLineCells(report::Band& band, const std::vector<LineCell>& lines);
// The captions of one printed line, where the form changes type within a sentence (an underlined
// word): each one blank after the text of the one before, as wide as its text.
void ChainCaptions(report::Band& band, std::initializer_list<const char*> names);

} // namespace forms
