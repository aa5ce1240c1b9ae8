// A text wider or taller than its element is marked in the render model, whatever made it so: a
// narrow label, a handler's text, a page number, word-wrapped text without room to grow.
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace report;

namespace {

// One element to place in the page header and whether its text should be marked as clipped. The
// add function names the element "x", the name the test looks it up by.
struct Case {
    const char* label;
    std::function<void(Band&)> add;
    bool clipped;
};

// Renders an A4 page with nothing on it but what the callback puts in a 40 mm page header. The
// callback runs at once, before render, so it may safely capture locals of the calling test by
// reference.
RenderedReport renderHeader(const std::function<void(Band&)>& add)
{
    Layout layout;
    // Margins of 10 mm leave 190 mm of the 210 mm sheet, and the boxes in these tests stay within
    // that width.
    layout.page().setPaper(Paper::A4, Orientation::Portrait).setMargins(mm(10));
    add(layout.pageHeader().setHeight(mm(40)));
    return layout.render();
}

} // namespace

TEST(ClippedText, TextThatDoesNotFitItsBoxIsMarked)
{
    const QString heading = QStringLiteral("CPF CAPPING");
    const QString sentence = QStringLiteral("Negative variance means short CPF contribution");
    const Case cases[] = {
        {"wide enough", [&](Band& b) { b.addLabel("x", heading).setGeometry(0, 0, mm(40), mm(5)).setFontSize(8); }, false},
        {"too narrow", [&](Band& b) { b.addLabel("x", heading).setGeometry(0, 0, mm(8), mm(5)).setFontSize(8); }, true},
        {"too low", [&](Band& b) { b.addLabel("x", heading).setGeometry(0, 0, mm(40), mm(1)).setFontSize(8); }, true},
        {"one line by default", [&](Band& b) { b.addLabel("x", heading).setGeometry(0, 0, mm(40)).setFontSize(8); }, false},
        {"right-aligned too narrow",
         [&](Band& b) {
             b.addLabel("x", heading).setGeometry(0, 0, mm(8), mm(5)).setFontSize(8).setAlignment(Align::Right);
         },
         true},
        {"handler's text too long",
         [&](Band& b) {
             // The variable has no caption of its own. The handler writes its text through the
             // reference, so clipping has to be judged on what the handler leaves there.
             b.addVariable("x").setGeometry(0, 0, mm(15), mm(5)).setFontSize(8).onGetText(
                 [&](Element&, QString& t) { t = sentence; });
         },
         true},
        {"wrapped with room", [&](Band& b) {
             b.addLabel("x", sentence).setGeometry(0, 0, mm(30), mm(20)).setFontSize(8).setWordWrap();
         }, false},
        {"wrapped without room", [&](Band& b) {
             // Same text, width and font as the case before. Only the height drops from 20 mm to 4
             // mm, which no longer holds the wrapped lines.
             b.addLabel("x", sentence).setGeometry(0, 0, mm(30), mm(4)).setFontSize(8).setWordWrap();
         }, true},
        {"memo stretching", [&](Band& b) { b.addMemo("x").setCaption(sentence).setGeometry(0, 0, mm(30), mm(4)).setFontSize(8); },
         false},
        {"memo held to its height", [&](Band& b) {
             // A memo stretches unless told otherwise, as the case before shows with the same box,
             // so only setStretch(false) makes this one clip.
             b.addMemo("x").setCaption(sentence).setGeometry(0, 0, mm(30), mm(4)).setFontSize(8).setStretch(false);
         }, true},
        {"sized to its text", [&](Band& b) { b.addLabel("x", sentence).setGeometry(0, 0, mm(5), mm(5)).setAutoSize(); }, false},
        {"sized to its text in small type",
         [&](Band& b) {
             // 6 pt is about 2.1 mm, so the 2.6 mm height leaves little to spare. The 5 mm width
             // is too small for the text, and automatic sizing has to widen it.
             b.addLabel("x", "F1649013W").setGeometry(0, 0, mm(5), mm(2.6)).setFont("Arial", 6).setAutoSize();
         },
         false},
        {"hidden", [&](Band& b) { b.addLabel("x", heading).setGeometry(0, 0, mm(8), mm(5)).setVisible(false); }, false},
        {"page of pages too narrow",
         [&](Band& b) {
             b.addSystemVariable("x", SystemVariableKind::PageSetDesc).setGeometry(0, 0, mm(5), mm(5)).setFontSize(8);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RenderedReport r = renderHeader(c.add);
        ASSERT_EQ(r.pageCount(), 1);
        const RenderItem* item = r.pages[0].find("x");
        // This holds for the hidden case too: a hidden element stays in the render model and can
        // be found by name, but carries no clipped mark.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->clipped, c.clipped);
        // The report's own list must agree with the mark on the item, so a clipped text is listed
        // once and an unclipped one not at all.
        EXPECT_EQ(r.clippedItems().size(), c.clipped ? 1u : 0u);
    }
}

// Two texts whose glyphs lie over each other are a fault of the layout; texts whose boxes overlap
// while their glyphs stay apart (a wide box holding a short caption, lines a line apart) are not.
TEST(OverlappingText, TextsDrawnOverEachOtherAreFound)
{
    const QString caption = QStringLiteral("Gains from ESOP / ESOW Plans");
    const struct {
        const char* label;
        std::function<void(Band&)> add;
        bool overlapping;
    } cases[] = {
        {"side by side",
         [&](Band& b) {
             // The first box ends at 60 mm and the second starts at 61 mm, so the boxes themselves
             // do not meet.
             b.addLabel("a", caption).setGeometry(0, 0, mm(60), mm(4)).setFontSize(8);
             b.addLabel("b", caption).setGeometry(mm(61), 0, mm(60), mm(4)).setFontSize(8);
         },
         false},
        {"on the same spot",
         [&](Band& b) {
             // The second text starts 20 mm along and 1 mm down, inside the 60 by 4 mm box of the
             // first and on top of its caption.
             b.addLabel("a", caption).setGeometry(0, 0, mm(60), mm(4)).setFontSize(8);
             b.addLabel("b", QStringLiteral("*****Gross Amount")).setGeometry(mm(20), mm(1), mm(60), mm(4)).setFontSize(8);
         },
         true},
        {"a wide box holding a short caption",
         [&](Band& b) {
             // The second box, from 20 to 40 mm, lies wholly inside the first, but the three
             // characters of the first end well before 20 mm.
             b.addLabel("a", QStringLiteral("(i)")).setGeometry(0, 0, mm(100), mm(4)).setFontSize(8);
             b.addLabel("b", QStringLiteral("(j)")).setGeometry(mm(20), 0, mm(20), mm(4)).setFontSize(8);
         },
         false},
        {"right-aligned into a left-aligned text",
         [&](Band& b) {
             // Both boxes start at 0, but right alignment makes the amount end at 45 mm, and it
             // runs back from there into the end of the caption.
             b.addLabel("a", caption).setGeometry(0, 0, mm(60), mm(4)).setFontSize(8);
             b.addLabel("b", QStringLiteral("12,345.00")).setGeometry(0, 0, mm(45), mm(4)).setFontSize(8).setAlignment(Align::Right);
         },
         true},
        {"lines a line apart",
         [&](Band& b) {
             // 8 pt is about 2.8 mm, so a step of 3.5 mm keeps the lines apart. The next case
             // repeats the texts with a step of 1.8 mm, which is less than the type size.
             b.addLabel("a", QStringLiteral("EMPLOYER'S TAX REF. NO.")).setGeometry(0, 0, mm(40)).setFontSize(8);
             b.addLabel("b", QStringLiteral(" / UEN")).setGeometry(0, mm(3.5), mm(40)).setFontSize(8);
         },
         false},
        {"lines touching",
         [&](Band& b) {
             b.addLabel("a", QStringLiteral("EMPLOYER'S TAX REF. NO.")).setGeometry(0, 0, mm(40)).setFontSize(8);
             b.addLabel("b", QStringLiteral(" / UEN")).setGeometry(0, mm(1.8), mm(40)).setFontSize(8);
         },
         true},
        {"a rule of dashes a little above a line of capitals",
         [&](Band& b) {
             // The step of 2.9 mm is less than the 3.5 mm of 10 pt type, so the boxes overlap. The
             // ink does not, because a dash marks only a thin strip in the middle of its line.
             b.addLabel("a", QStringLiteral("----------------------")).setGeometry(mm(17), 0, mm(50)).setFont("Courier New", 10).setBold();
             b.addLabel("b", QStringLiteral("CENTRAL PROVIDENT FUND")).setGeometry(0, mm(2.9), mm(50)).setFont("Courier New", 10).setBold();
         },
         false},
        {"a line of capitals over the next one's descenders",
         [&](Band& b) {
             // The step of 2.7 mm is close to that of the dashes, but here the tails of y, p and g
             // hang down into the capitals below.
             b.addLabel("a", QStringLiteral("Typography")).setGeometry(0, 0, mm(40)).setFontSize(10);
             b.addLabel("b", QStringLiteral("CENTRAL")).setGeometry(0, mm(2.7), mm(40)).setFontSize(10);
         },
         true},
        {"one of them hidden",
         [&](Band& b) {
             // Both labels have the same text and box, so visibility alone decides that there is
             // no pair.
             b.addLabel("a", caption).setGeometry(0, 0, mm(60), mm(4)).setFontSize(8);
             b.addLabel("b", caption).setGeometry(0, 0, mm(60), mm(4)).setFontSize(8).setVisible(false);
         },
         false},
        {"a text over a line or a box",
         [&](Band& b) {
             // Only texts are paired with each other. The shape also has its edges exactly on the
             // text's box, which must not count as a frame running through the text.
             b.addLabel("a", caption).setGeometry(0, 0, mm(60), mm(4)).setFontSize(8);
             b.addLine("b", LinePosition::Top).setGeometry(0, mm(1), mm(60), mm(1));
             b.addShape("c").setGeometry(0, 0, mm(60), mm(4));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RenderedReport r = renderHeader(c.add);
        const auto pairs = r.overlappingTexts();
        EXPECT_EQ(pairs.size(), c.overlapping ? 1u : 0u);
        // The overlap must be the only fault. A text that was also clipped, or a pair reported
        // twice, would raise the count above one.
        EXPECT_EQ(r.layoutFaults().size(), c.overlapping ? 1 : 0) << r.layoutFaults().join('\n').toStdString();
        // A failed EXPECT does not stop the test, so the check for an empty list keeps pairs[0]
        // from reading past its end. The text added first comes first in the pair.
        if (c.overlapping && !pairs.empty()) {
            EXPECT_EQ(pairs[0].first->name, "a");
            EXPECT_EQ(pairs[0].second->name, "b");
        }
    }
}

// A name too long for its box prints whole in a smaller size (in its lines, when it wraps); one that
// fits keeps its size.
TEST(ShrinkToFit, ALongTextPrintsWholeInASmallerSize)
{
    // The words of 9, 9, 9 and 10 letters and the three blanks between them make 40 characters,
    // nearly all of them the widest letters of the alphabet.
    const QString longName = QStringLiteral("WWWWWWWWW MMMMMMMMM WWWWWWWWW MMMMMMMMMM");
    ASSERT_EQ(longName.size(), 40);
    const QString tamilName = QString::fromUtf8("\u0bae\u0bc1\u0ba4\u0bcd\u0ba4\u0bc1\u0b9a\u0bbe\u0bae\u0bbf "
                                                "\u0b95\u0bbf\u0bb0\u0bc1\u0bb7\u0bcd\u0ba3\u0ba9\u0bcd");
    // Width and height are in millimetres, and smaller tells whether the size must drop below 8
    // pt. The long name shows the limits: on one line of 60 mm it shrinks, wrapped at 60 by 8 mm
    // it keeps its size, and wrapped at 45 by 8 mm it shrinks again.
    const struct {
        const char* label;
        QString text;
        bool wrap;
        double width;
        double height;
        bool smaller;
    } cases[] = {
        {"short name", QStringLiteral("TAN AH KOW"), false, 60, 4, false},
        {"long name on one line", longName, false, 60, 4, true},
        {"long name with room for two lines", longName, true, 60, 8, false},
        {"long name in two short lines", longName, true, 45, 8, true},
        // Taller scripts are fitted by their width alone: the fallback font's taller line is no reason
        // to print a name smaller.
        {"Tamil name", tamilName, false, 60, 3.8, false},
        {"Tamil name too wide", tamilName, false, 22, 3.8, true},
        {"Tamil name wrapped", tamilName, true, 60, 3.8, false},
        {"Chinese name", QString::fromUtf8("\u9648\u5927\u6587"), false, 60, 3.8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RenderedReport r = renderHeader([&](Band& b) {
            b.addLabel("x", c.text).setGeometry(0, 0, mm(c.width), mm(c.height)).setFont("Arial", 8).setWordWrap(c.wrap).setShrinkToFit();
        });
        const RenderItem* item = r.pages[0].find("x");
        ASSERT_NE(item, nullptr);
        // Fitting may change only the font. The text must not be cut or shortened to make room,
        // and the clipped mark is judged on the reduced size.
        EXPECT_EQ(item->text, c.text);
        EXPECT_FALSE(item->clipped);
        EXPECT_EQ(item->font.pointSizeF() < 8, c.smaller) << item->font.pointSizeF();
        // 5 pt is the least size accepted for these cases, so a text cannot be made to fit by
        // printing it too small to read.
        EXPECT_GE(item->font.pointSizeF(), 5);
    }
}

// Lines of an address four millimetres apart, in a script whose font has a much taller line than the
// report's (Tamil) or a slightly taller one (Chinese), mixed with Latin lines: each line stands on the
// baseline a Latin line has in its box, whole, and clear of the line below.
TEST(TallerScripts, AnAddressLineKeepsItsBaselineAndLeavesTheNextLineClear)
{
    const QString tamil = QString::fromUtf8("12 \u0bb5\u0bb3\u0bcd\u0bb3\u0bc1\u0bb5\u0bb0\u0bcd "
                                            "\u0ba4\u0bc6\u0bb0\u0bc1");
    const QString chinese = QString::fromUtf8("\u6587\u793c\u8def 12 \u53f7");
    const QString latin = QStringLiteral("#05-123 JURONG WEST");
    const struct {
        const char* label;
        QStringList lines;
    } cases[] = {
        {"Tamil above Latin", {tamil, latin, latin}},
        {"Latin above Tamil above Latin", {latin, tamil, latin}},
        {"Tamil lines", {tamil, tamil, tamil}},
        {"Chinese above Latin", {chinese, latin, tamil}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RenderedReport r = renderHeader([&](Band& b) {
            // The boxes start at 0, 4 and 8 mm and are 3.8 mm high, which leaves 0.2 mm between
            // one line and the next.
            for (int i = 0; i < c.lines.size(); ++i)
                b.addLabel(QStringLiteral("line%1").arg(i), c.lines[i])
                    .setGeometry(0, mm(4 * i), mm(80), mm(3.8))
                    .setFont("Arial", 8);
            // The reference has the same font and box height as the lines and starts at 100 mm,
            // clear of their 80 mm width, so it cannot cause an overlap itself.
            b.addLabel("latin", latin).setGeometry(mm(100), 0, mm(80), mm(3.8)).setFont("Arial", 8);
        });
        // This covers all the lines together: a clipped line, or glyphs that reach into the next
        // line, would appear here with its description.
        EXPECT_TRUE(r.layoutFaults().isEmpty()) << r.layoutFaults().join('\n').toStdString();
        const RenderItem* reference = r.pages[0].find("latin");
        ASSERT_NE(reference, nullptr);
        for (int i = 0; i < c.lines.size(); ++i) {
            const RenderItem* line = r.pages[0].find(QStringLiteral("line%1").arg(i));
            ASSERT_NE(line, nullptr);
            EXPECT_FALSE(line->clipped) << i;
            // The size must stay at 8 pt, so a tall script may not be made to fit by shrinking it.
            EXPECT_DOUBLE_EQ(line->font.pointSizeF(), 8) << i;
            // Its glyphs begin above the Latin line's lowest ink and end within its box: the line is not
            // pushed down by its font's taller ascent.
            EXPECT_LT(line->ink.top() - line->rect.top(), reference->ink.bottom() - reference->rect.top()) << i;
            // Both positions are taken from the top of the line's own box, so the same limits
            // serve the lines at 0, 4 and 8 mm.
            EXPECT_LT(line->ink.bottom() - line->rect.top(), mm(3.8)) << i;
        }
    }
}

// A frame's edge through a text's glyphs cuts it as much as its own box would: the second line of a
// wrapped name under the top of the frame below it, a text across a frame's side. Edges along a text,
// a frame around it, and a strike line through it are no fault.
TEST(FramedText, AFrameRunningThroughATextIsFound)
{
    const QString name = QStringLiteral("WWWWWWWWW MMMMMMMMM WWWWWWWWW MMMMMMMMMM");
    const struct {
        const char* label;
        std::function<void(Band&)> add;
        bool crossed;
    } cases[] = {
        {"frame below a two-line name", [&](Band& b) {
             // The name's box ends at 6.5 mm and the frame starts at 7 mm. The next case moves the
             // frame's top up to 5 mm, which lies in the second of the two lines.
             b.addLabel("x", name).setGeometry(0, 0, mm(60), mm(6.5)).setFont("Arial", 8).setWordWrap();
             b.addShape("frame").setGeometry(0, mm(7), mm(100), mm(20));
         }, false},
        {"frame top through the second line", [&](Band& b) {
             b.addLabel("x", name).setGeometry(0, 0, mm(60), mm(6.5)).setFont("Arial", 8).setWordWrap();
             b.addShape("frame").setGeometry(0, mm(5), mm(100), mm(20));
         }, true},
        {"frame side through the text", [&](Band& b) {
             // The text's box runs from 10 to 50 mm across and from 10 to 14 mm down. The frame's
             // left side at 15 mm crosses it, while its top at 5 mm and bottom at 25 mm stay
             // clear.
             b.addLabel("x", QStringLiteral("TAN AH KOW")).setGeometry(mm(10), mm(10), mm(40), mm(4)).setFont("Arial", 8);
             b.addShape("frame").setGeometry(mm(15), mm(5), mm(50), mm(20));
         }, true},
        {"text inside the frame", [&](Band& b) {
             // The frame runs from 5 to 55 mm across and from 9 to 15 mm down, so it encloses the
             // text's box with at least 1 mm to spare on each side.
             b.addLabel("x", QStringLiteral("TAN AH KOW")).setGeometry(mm(10), mm(10), mm(40), mm(4)).setFont("Arial", 8);
             b.addShape("frame").setGeometry(mm(5), mm(9), mm(50), mm(6));
         }, false},
        {"strike line through the text", [&](Band& b) {
             b.addLabel("x", QStringLiteral("TAN AH KOW")).setGeometry(mm(10), mm(10), mm(40), mm(4)).setFont("Arial", 8);
             // At 11.5 mm the line passes through the text's box, but it is added as a line and
             // not as a shape, and only shapes count as frames here.
             b.addLine("strike", LinePosition::Top).setGeometry(mm(10), mm(11.5), mm(20), mm(0.3));
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RenderedReport r = renderHeader(c.add);
        const QStringList faults = r.layoutFaults();
        EXPECT_EQ(faults.size(), c.crossed ? 1 : 0) << faults.join('\n').toStdString();
        if (c.crossed && !faults.isEmpty()) {
            // The fault names the text that is cut, x, and not the frame that cuts it.
            EXPECT_TRUE(faults[0].startsWith("crossed by a frame x:")) << faults[0].toStdString();
        }
    }
}

// A thread keeps what it measured: a text in one font, box and alignment must never answer for the
// same text in another. Each variant measured after all the others in one thread gives what a thread
// that measured nothing before gives.
TEST(MeasuredText, EachFontBoxAndAlignmentIsMeasuredForItself)
{
    RenderItem base;
    base.text = QStringLiteral("Gains from ESOP / ESOW Plans");
    base.font = QFont(QStringLiteral("Arial"), 8);
    base.rect = QRect(mm(20), mm(5), mm(30), mm(4));
    std::vector<std::pair<const char*, RenderItem>> variants = {{"as it is", base}};
    const auto vary = [&](const char* label, const std::function<void(RenderItem&)>& change) {
        // Each variant starts from a fresh copy of the base, so changes do not add up and a wrong
        // answer points to the one property that was overlooked.
        RenderItem item = base;
        change(item);
        variants.emplace_back(label, item);
    };
    vary("larger", [](RenderItem& i) { i.font.setPointSizeF(10); });
    vary("bold", [](RenderItem& i) { i.font.setBold(true); });
    vary("italic", [](RenderItem& i) { i.font.setItalic(true); });
    vary("another family", [](RenderItem& i) { i.font.setFamily(QStringLiteral("Courier New")); });
    vary("letter-spaced", [](RenderItem& i) { i.font.setLetterSpacing(QFont::AbsoluteSpacing, 2); });
    vary("narrower box", [](RenderItem& i) { i.rect.setWidth(mm(12)); });
    vary("lower box", [](RenderItem& i) { i.rect.setHeight(mm(1)); });
    // The box keeps its size and only moves. The ink rectangle is given in sheet positions, so a
    // result kept without regard to the place would be wrong here.
    vary("elsewhere on the sheet", [](RenderItem& i) { i.rect.moveTo(mm(100), mm(50)); });
    vary("right-aligned", [](RenderItem& i) { i.alignment = Align::Right; });
    vary("centred", [](RenderItem& i) { i.alignment = Align::Center; });
    vary("wrapped", [](RenderItem& i) { i.wordWrap = true; });
    vary("wrapped in a narrow box", [](RenderItem& i) {
        i.wordWrap = true;
        i.rect.setWidth(mm(12));
    });
    vary("another text", [](RenderItem& i) { i.text = QStringLiteral("12,345.00"); });
    vary("blanks around it", [](RenderItem& i) { i.text = QStringLiteral("  12,345.00  "); });

    // Everything measured for one item. The defaulted comparison covers all four fields, so a
    // difference in any of them fails the test.
    struct Measures {
        bool clipped = false;
        QRect ink;
        QSizeF line, wrapped;
        bool operator==(const Measures&) const = default;
    };
    const auto measure = [](const RenderItem& item) {
        // A width of 0 measures the text without wrapping, and the box's width measures it
        // wrapped, whether or not the item itself wraps.
        return Measures{Renderer::isClipped(item), Renderer::inkRect(item), Renderer::measureText(item.text, item.font, 0),
                        Renderer::measureText(item.text, item.font, item.rect.width())};
    };
    for (size_t v = 0; v < variants.size(); ++v) {
        SCOPED_TRACE(variants[v].first);
        Measures alone, afterOthers;
        // A new thread starts with nothing measured, which makes its answer the standard. Joining
        // at once keeps the two threads from running together and lets the results be read without
        // a lock.
        std::thread([&] { alone = measure(variants[v].second); }).join();
        std::thread([&] {
            // The other 14 variants go first and the one under test last, so whatever the thread
            // has kept by then has had its chance to be mistaken for it.
            for (size_t other = 0; other < variants.size(); ++other)
                if (other != v)
                    measure(variants[other].second);
            afterOthers = measure(variants[v].second);
        }).join();
        EXPECT_EQ(afterOthers, alone);
        // Two empty rectangles would also be equal, so this makes sure that something was really
        // measured.
        EXPECT_FALSE(alone.ink.isEmpty());
    }
    // A long run's many amounts neither lose nor change what its captions measure.
    Measures alone, afterAmounts;
    std::thread([&] { alone = measure(base); }).join();
    std::thread([&] {
        // The caption is measured before the amounts so that there is a kept result for them to
        // push out or damage.
        measure(base);
        RenderItem amount = base;
        for (int i = 0; i < 5000; ++i) {
            // The amounts run from 0.00 to 34993.00 in steps of 7, which gives 5000 different
            // texts in the same font and box.
            amount.text = QString::number(i * 7) + QStringLiteral(".00");
            measure(amount);
            // Every hundredth round, beginning with the first, measures the caption again, 50
            // times in all, so a result that goes wrong only for a while is caught as well as one
            // that is wrong at the end.
            if (i % 100 == 0) {
                EXPECT_EQ(measure(base), alone) << i;
            }
        }
        afterAmounts = measure(base);
    }).join();
    EXPECT_EQ(afterAmounts, alone);
}
