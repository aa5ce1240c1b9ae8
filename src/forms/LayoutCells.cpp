/*
 * Turns tables of cell descriptions into elements of a report band. Text and caption cells share
 * one placing helper, which settles type size, height, font and auto-size from the table's look;
 * lines are placed directly with a fixed height. Captions that form one printed line are moved
 * afterwards by measured text width, so that pass needs the labels to be on the band with their
 * final fonts.
 */
#include "LayoutCells.h"

#include "platform/report/Element.h"
#include "platform/report/PageSetup.h"
#include "platform/report/Renderer.h"

#include <cmath>

namespace forms {

namespace {

report::Element& place(report::Element& e, double left, double top, double width, double points,
                       const CellLook& look) {
    // A cell size of 0 or less takes the table's. With a look of 8 points, height 3.5 and
    // largerHeight 5, a 10 point cell becomes 5 mm high and a 6 point cell stays at 3.5; with
    // largerHeight 0 both get 3.5.
    const double size = points > 0 ? points : look.points;
    const double height = size > look.points && look.largerHeight > 0 ? look.largerHeight : look.height;
    e.setGeometry(report::mm(left), report::mm(top), report::mm(width), report::mm(height))
        .setFont(QStringLiteral("Arial"), size);
    if (look.autoSize)
        e.setAutoSize();
    return e;
}

} // namespace

void AddTextCells(report::Band& band, const std::vector<TextCell>& cells, const CellLook& look) {
    for (const TextCell& cell : cells) {
        report::Element& e = place(band.addVariable(QString::fromLatin1(cell.name)), cell.left, cell.top,
                                   cell.width, cell.points, look);
        if (cell.right)
            e.setAlignment(report::Align::Right);
        // The handler keeps its own copy of the text function, so the table may go once the band
        // is built, but what that function refers to must live until printing.
        e.onGetText([text = cell.text](report::Element&, QString& out) { out = text(); });
    }
}

void AddCaptionCells(report::Band& band, const std::vector<CaptionCell>& captions, const CellLook& look) {
    for (const CaptionCell& c : captions) {
        report::Element& e = place(band.addLabel(QString::fromLatin1(c.name), QString::fromLatin1(c.caption)),
                                   c.left, c.top, c.width, c.points, look);
        if (c.style == CaptionCell::Style::Bold)
            e.setBold();
        else if (c.style == CaptionCell::Style::Italic)
            e.setItalic();
    }
}

void AddLineCells(report::Band& band, const std::vector<LineCell>& lines) {
    for (const LineCell& l : lines)
        band.addLine(QString::fromLatin1(l.name), report::LinePosition::Top)
            .setGeometry(report::mm(l.left), report::mm(l.top), report::mm(l.width), report::mm(0.3))
            .setVisible(l.shown);
}

void ChainCaptions(report::Band& band, std::initializer_list<const char*> names) {
    // Negative means nothing is placed yet: the first caption found keeps its own left edge and
    // starts the chain.
    int left = -1;
    for (const char* name : names) {
        report::Element* e = band.find(QString::fromLatin1(name));
        // A name the band does not hold is passed over and leaves no gap.
        if (!e)
            continue;
        const QRect g = e->geometry();
        const int start = left < 0 ? g.left() : left;
        const QString caption = e->caption();
        const int width = static_cast<int>(std::ceil(report::Renderer::measureText(caption, e->font(), 0).width()));
        e->setGeometry(start, g.top(), width, g.height());
        // The next caption follows one blank after this one's last word, whether or not the caption
        // ends in a blank of its own (an underlined word is underlined without it).
        qsizetype end = caption.size();
        while (end > 0 && caption.at(end - 1).isSpace())
            --end;
        const double words = report::Renderer::measureText(caption.left(end), e->font(), 0).width();
        const double blank = report::Renderer::measureText(QStringLiteral(" "), e->font(), 0).width();
        // Starting at 100 with words 40.2 wide and a blank of 3.1, the next caption starts at 144.
        left = start + static_cast<int>(std::ceil(words + blank));
    }
}

} // namespace forms
