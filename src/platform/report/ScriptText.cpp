/*
 * Lays text out with Qt's text layout and works from the resulting glyph runs, so size, ink and
 * painting all rest on the same positions. The constructor does the whole layout and records the
 * bounds and whether glyphs and characters match one for one; ink and draw then read the finished
 * lines and shift them sideways for the alignment. isPlain builds such a layout on the measuring
 * device and remembers the answer per thread. Where the match fails and the caller wants text that
 * can be read back, draw fills outlines and lays invisible characters over them.
 */
#include "ScriptText.h"
#include "Fonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Scripts written from these blocks on are drawn from fallback fonts or shaped.
constexpr char16_t firstFallbackScript = 0x0590;

// The characters the glyph runs of a line stand for, each once and in order, blanks aside.
bool glyphsStandForCharacters(const QString& text, const QTextLine& line)
{
    // Walks glyphs and characters in step. A ligature, a reordered glyph or a contextual form
    // differs from the glyph its character has alone, so the first such place ends the walk with
    // false.
    const QList<QGlyphRun> runs = line.glyphRuns();
    const QString chars = text.mid(line.textStart(), line.textLength());
    qsizetype next = 0;
    const auto nextCharacter = [&]() -> char32_t {
        while (next < chars.size()) {
            // A surrogate without its partner counts as a single unit, so the walk never reads
            // past the end.
            const char32_t c = chars.at(next).isHighSurrogate() && next + 1 < chars.size()
                                   ? QChar::surrogateToUcs4(chars.at(next), chars.at(next + 1))
                                   : chars.at(next).unicode();
            next += c > 0xFFFF ? 2 : 1;
            if (!QChar::isSpace(c))
                return c;
        }
        return 0;
    };
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> blank = font.glyphIndexesForString(QStringLiteral(" "));
        for (const quint32 glyph : run.glyphIndexes()) {
            // Blanks are skipped here because nextCharacter skips them too; skipping on one side
            // only would put the two walks out of step.
            if (!blank.isEmpty() && glyph == blank.first())
                continue;
            const char32_t c = nextCharacter();
            if (c == 0)
                return false;
            const QList<quint32> own = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
            if (own.size() != 1 || own.first() != glyph)
                return false;
        }
    }
    // Characters left over got no glyph of their own, for instance when several were merged into
    // one.
    return nextCharacter() == 0;
}

// The font of the runs that has a glyph for the character, the first run's when none has.
QRawFont fontFor(const QList<QGlyphRun>& runs, char32_t c)
{
    for (const QGlyphRun& run : runs)
        if (run.rawFont().supportsCharacter(c))
            return run.rawFont();
    // Needs at least one run; drawCharacters returns before this when the line has none.
    return runs.first().rawFont();
}

// Where the run's glyphs lie (a run's own bounding rectangle is as high as its line).
QRectF inkOf(const QGlyphRun& run)
{
    QRectF out;
    const QRawFont font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype g = 0; g < glyphs.size(); ++g)
        out |= font.boundingRect(glyphs[g]).translated(positions[g]);
    return out;
}

} // namespace

const QImage& measuringDevice()
{
    constexpr int dotsPerInch = 1200;
    static const QImage image = [] {
        QImage img(8, 8, QImage::Format_ARGB32);
        // 1200 / 0.0254 rounds to 47244 dots per metre. The image supplies this resolution, not a
        // surface to paint on.
        const int dotsPerMetre = static_cast<int>(std::lround(dotsPerInch / 0.0254));
        img.setDotsPerMeterX(dotsPerMetre);
        img.setDotsPerMeterY(dotsPerMetre);
        return img;
    }();
    return image;
}

bool ScriptText::isPlain(const QString& text, const QFont& font)
{
    // An empty text also passes here, so the layout below always has a character to work on.
    // Surrogates lie above the limit and take the long way.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < firstFallbackScript; }))
        return true;
    thread_local QHash<QString, bool> known;
    // The font belongs in the key because the same text can be plain in one font and not in
    // another.
    const QString key = font.toString() + QLatin1Char('\n') + text;
    if (const auto it = known.constFind(key); it != known.cend())
        return *it;
    const ScriptText laidOut(text, font, &measuringDevice(), 0);
    const QFontMetricsF fm(drawingFont(font), &measuringDevice());
    const QTextLine line = laidOut.layout_.lineAt(0);
    // A hundredth of a dot apart is the same line.
    constexpr qreal same = 0.01;
    // A fallback font taller than the requested one makes the text not plain even when each glyph
    // matches its character.
    const bool plain = laidOut.oneForOne_ && line.ascent() <= fm.ascent() + same && line.descent() <= fm.descent() + same;
    // Bounds the memory: the cache is emptied as a whole once it holds 4097 entries, then starts
    // again with this one.
    if (known.size() > 4096)
        known.clear();
    known.insert(key, plain);
    return plain;
}

ScriptText::ScriptText(const QString& text, const QFont& font, const QPaintDevice* device, qreal wrapWidth)
    : text_(text), layout_(QString(), drawingFont(font), const_cast<QPaintDevice*>(device))
{
    // A line break in a one-line text is a blank, as the painter draws it.
    if (wrapWidth > 0)
        text_.replace(QLatin1Char('\n'), QChar::LineSeparator);
    else
        text_.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Set only after the breaks are replaced, so that the start and length of a line index text_
    // correctly later.
    layout_.setText(text_);
    QTextOption option;
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout_.setTextOption(option);
    const QFontMetricsF fm(drawingFont(font), const_cast<QPaintDevice*>(device));
    qreal baseline = fm.ascent();
    qreal width = 0;
    QRectF glyphs;
    layout_.beginLayout();
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e9);
        // Puts the line on the baseline given by the font itself. With a font ascent of 100 and a
        // line ascent of 130 the line starts at -30, and its baseline stays at 100.
        line.setPosition(QPointF(0, baseline - line.ascent()));
        width = std::max(width, line.naturalTextWidth());
        baseline += std::max(fm.height(), line.height());
    }
    layout_.endLayout();
    qreal lastBaseline = fm.ascent();
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        lastBaseline = line.y() + line.ascent();
        for (const QGlyphRun& run : line.glyphRuns())
            glyphs |= inkOf(run);
        oneForOne_ = oneForOne_ && glyphsStandForCharacters(text_, line);
    }
    // Glyphs rising above the first line extend the bounds upwards: a glyph top of -12 and a
    // bottom of 140 give a height of 152.
    const qreal top = glyphs.isEmpty() ? 0 : std::min<qreal>(0, glyphs.top());
    const qreal bottom = std::max(lastBaseline + fm.descent(), glyphs.isEmpty() ? 0 : glyphs.bottom());
    bounds_ = QRectF(0, top, width, bottom - top);
}

qreal ScriptText::lineOffset(int line, qreal boxWidth, Align alignment) const
{
    // Negative when the line is wider than the box: a line of 80 in a box of 60 is moved by -10
    // when centred and by -20 when right-aligned.
    const qreal spare = boxWidth - layout_.lineAt(line).naturalTextWidth();
    switch (alignment) {
    case Align::Left: return 0;
    case Align::Center: return spare / 2;
    case Align::Right: return spare;
    }
    return 0;
}

QRectF ScriptText::ink(qreal boxWidth, Align alignment) const
{
    // Relative to the top left corner of the box, which the caller has to add.
    QRectF out;
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const qreal dx = lineOffset(i, boxWidth, alignment);
        for (const QGlyphRun& run : layout_.lineAt(i).glyphRuns())
            out |= inkOf(run).translated(dx, 0);
    }
    return out;
}

void ScriptText::draw(QPainter& painter, const QRectF& box, Align alignment, bool readableBack) const
{
    const bool outlines = readableBack && !oneForOne_;
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        const QPointF origin = box.topLeft() + QPointF(lineOffset(i, box.width(), alignment), 0);
        if (!outlines) {
            for (const QGlyphRun& run : line.glyphRuns())
                painter.drawGlyphRun(origin, run);
            continue;
        }
        QPainterPath path;
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size(); ++g)
                path.addPath(font.pathForGlyph(glyphs[g]).translated(origin + positions[g]));
        }
        // fillPath takes no colour from the pen, so it is passed on to match the text drawn as
        // glyph runs.
        painter.fillPath(path, painter.pen().color());
        drawCharacters(painter, line, origin + QPointF(0, line.y() + line.ascent()));
    }
}

// The line's characters in reading order, each with its own glyph from the font that has it, spread
// over the width of the drawn line and invisible: what a PDF reader gives back for the line.
void ScriptText::drawCharacters(QPainter& painter, const QTextLine& line, QPointF baseline) const
{
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.isEmpty())
        return;
    const QString chars = text_.mid(line.textStart(), line.textLength());
    std::vector<QGlyphRun> pieces;
    qreal x = 0;
    for (qsizetype i = 0; i < chars.size();) {
        const char32_t c = chars.at(i).isHighSurrogate() && i + 1 < chars.size()
                               ? QChar::surrogateToUcs4(chars.at(i), chars.at(i + 1))
                               : chars.at(i).unicode();
        const qsizetype length = c > 0xFFFF ? 2 : 1;
        const QRawFont font = fontFor(runs, c);
        const QList<quint32> glyph = font.glyphIndexesForString(chars.mid(i, length));
        // Advanced before the check, so a character without exactly one glyph is passed over and
        // the loop still ends.
        i += length;
        if (glyph.size() != 1)
            continue;
        // A glyph run holds one font, so each change of font starts a new piece, while x runs on
        // across the pieces.
        if (pieces.empty() || pieces.back().rawFont() != font) {
            pieces.emplace_back();
            pieces.back().setRawFont(font);
        }
        QGlyphRun& piece = pieces.back();
        piece.setGlyphIndexes(piece.glyphIndexes() << glyph.first());
        piece.setPositions(piece.positions() << QPointF(x, 0));
        x += font.advancesForGlyphIndexes(glyph).first().x();
    }
    // Also keeps the scale below from dividing by zero.
    if (x <= 0)
        return;
    // The pen must come back afterwards, since draw fills the next line's outlines in the pen's
    // colour.
    painter.save();
    painter.translate(baseline);
    // If the characters add up to 200 and the drawn line is 150 wide, they are squeezed to 0.75 of
    // their width.
    painter.scale(line.naturalTextWidth() / x, 1);
    painter.setPen(QColor(0, 0, 0, 0));
    for (const QGlyphRun& piece : pieces)
        painter.drawGlyphRun(QPointF(0, 0), piece);
    painter.restore();
}

} // namespace report
