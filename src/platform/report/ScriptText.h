#pragma once
// Texts in a script that the report's font lacks (Tamil, Chinese) are drawn from a fallback font,
// which can have a much taller line than the report's font, and a shaped script draws a cluster of
// letters with glyphs that do not stand one for one for its characters. Left to Qt, such a line
// sits lower in its box by the fallback font's ascent (so a fitted cell shrinks it to half its size),
// and a PDF maps each glyph back to one character at most, so the text cannot be read back.
// Such texts are laid out here instead: each line's baseline where the report's font puts it, the
// next line as far below as its own fonts need, and on a PDF a shaped text is drawn as the outlines
// of its glyphs with its characters, in reading order, written invisibly over them.
#include "Element.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

class QImage;
class QPaintDevice;
class QPainter;

namespace report {

// The device texts are measured on (1200 dots an inch, the resolution the PDFs are written in).
const QImage& measuringDevice();

class ScriptText {
public:
    // Whether Qt's own drawing serves the text: every glyph of it stands for one character, in
    // order, and its line is no taller than the font's. Kept per text and font.
    static bool isPlain(const QString& text, const QFont& font);

    // The text laid out for the device's resolution, its lines broken at `wrapWidth` device dots
    // (0: one line).
    ScriptText(const QString& text, const QFont& font, const QPaintDevice* device, qreal wrapWidth);

    // From the box's top left corner: as wide as the widest line, from the top of the highest glyph
    // (or the box's top) to the font's descent or the lowest glyph below the last baseline.
    QRectF bounds() const { return bounds_; }
    // Where the glyphs lie in a box of that width, its lines aligned.
    QRectF ink(qreal boxWidth, Align alignment) const;
    // Draws the text in the box; `readableBack`: shaped glyphs as outlines under the characters.
    void draw(QPainter& painter, const QRectF& box, Align alignment, bool readableBack) const;

private:
    qreal lineOffset(int line, qreal boxWidth, Align alignment) const;
    void drawCharacters(QPainter& painter, const QTextLine& line, QPointF baseline) const;

    QString text_;
    QTextLayout layout_;
    QRectF bounds_;
    bool oneForOne_ = true;
};

} // namespace report
