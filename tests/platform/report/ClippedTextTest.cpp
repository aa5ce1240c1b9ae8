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

struct Case {
    const char* label;
    std::function<void(Band&)> add;
    bool clipped;
};

RenderedReport renderHeader(const std::function<void(Band&)>& add)
{
    Layout layout;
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
             b.addVariable("x").setGeometry(0, 0, mm(15), mm(5)).setFontSize(8).onGetText(
                 [&](Element&, QString& t) { t = sentence; });
         },
         true},
        {"wrapped with room", [&](Band& b) {
             b.addLabel("x", sentence).setGeometry(0, 0, mm(30), mm(20)).setFontSize(8).setWordWrap();
         }, false},
        {"wrapped without room", [&](Band& b) {
             b.addLabel("x", sentence).setGeometry(0, 0, mm(30), mm(4)).setFontSize(8).setWordWrap();
         }, true},
        {"memo stretching", [&](Band& b) { b.addMemo("x").setCaption(sentence).setGeometry(0, 0, mm(30), mm(4)).setFontSize(8); },
         false},
        {"memo held to its height", [&](Band& b) {
             b.addMemo("x").setCaption(sentence).setGeometry(0, 0, mm(30), mm(4)).setFontSize(8).setStretch(false);
         }, true},
        {"sized to its text", [&](Band& b) { b.addLabel("x", sentence).setGeometry(0, 0, mm(5), mm(5)).setAutoSize(); }, false},
        {"sized to its text in small type",
         [&](Band& b) {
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
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->clipped, c.clipped);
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
             b.addLabel("a", caption).setGeometry(0, 0, mm(60), mm(4)).setFontSize(8);
             b.addLabel("b", caption).setGeometry(mm(61), 0, mm(60), mm(4)).setFontSize(8);
         },
         false},
        {"on the same spot",
         [&](Band& b) {
             b.addLabel("a", caption).setGeometry(0, 0, mm(60), mm(4)).setFontSize(8);
             b.addLabel("b", QStringLiteral("*****Gross Amount")).setGeometry(mm(20), mm(1), mm(60), mm(4)).setFontSize(8);
         },
         true},
        {"a wide box holding a short caption",
         [&](Band& b) {
             b.addLabel("a", QStringLiteral("(i)")).setGeometry(0, 0, mm(100), mm(4)).setFontSize(8);
             b.addLabel("b", QStringLiteral("(j)")).setGeometry(mm(20), 0, mm(20), mm(4)).setFontSize(8);
         },
         false},
        {"right-aligned into a left-aligned text",
         [&](Band& b) {
             b.addLabel("a", caption).setGeometry(0, 0, mm(60), mm(4)).setFontSize(8);
             b.addLabel("b", QStringLiteral("12,345.00")).setGeometry(0, 0, mm(45), mm(4)).setFontSize(8).setAlignment(Align::Right);
         },
         true},
        {"lines a line apart",
         [&](Band& b) {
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
             b.addLabel("a", QStringLiteral("----------------------")).setGeometry(mm(17), 0, mm(50)).setFont("Courier New", 10).setBold();
             b.addLabel("b", QStringLiteral("CENTRAL PROVIDENT FUND")).setGeometry(0, mm(2.9), mm(50)).setFont("Courier New", 10).setBold();
         },
         false},
        {"a line of capitals over the next one's descenders",
         [&](Band& b) {
             b.addLabel("a", QStringLiteral("Typography")).setGeometry(0, 0, mm(40)).setFontSize(10);
             b.addLabel("b", QStringLiteral("CENTRAL")).setGeometry(0, mm(2.7), mm(40)).setFontSize(10);
         },
         true},
        {"one of them hidden",
         [&](Band& b) {
             b.addLabel("a", caption).setGeometry(0, 0, mm(60), mm(4)).setFontSize(8);
             b.addLabel("b", caption).setGeometry(0, 0, mm(60), mm(4)).setFontSize(8).setVisible(false);
         },
         false},
        {"a text over a line or a box",
         [&](Band& b) {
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
        EXPECT_EQ(r.layoutFaults().size(), c.overlapping ? 1 : 0) << r.layoutFaults().join('\n').toStdString();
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
    const QString longName = QStringLiteral("WWWWWWWWW MMMMMMMMM WWWWWWWWW MMMMMMMMMM");
    ASSERT_EQ(longName.size(), 40);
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RenderedReport r = renderHeader([&](Band& b) {
            b.addLabel("x", c.text).setGeometry(0, 0, mm(c.width), mm(c.height)).setFont("Arial", 8).setWordWrap(c.wrap).setShrinkToFit();
        });
        const RenderItem* item = r.pages[0].find("x");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text, c.text);
        EXPECT_FALSE(item->clipped);
        EXPECT_EQ(item->font.pointSizeF() < 8, c.smaller) << item->font.pointSizeF();
        EXPECT_GE(item->font.pointSizeF(), 5);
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

    struct Measures {
        bool clipped = false;
        QRect ink;
        QSizeF line, wrapped;
        bool operator==(const Measures&) const = default;
    };
    const auto measure = [](const RenderItem& item) {
        return Measures{Renderer::isClipped(item), Renderer::inkRect(item), Renderer::measureText(item.text, item.font, 0),
                        Renderer::measureText(item.text, item.font, item.rect.width())};
    };
    for (size_t v = 0; v < variants.size(); ++v) {
        SCOPED_TRACE(variants[v].first);
        Measures alone, afterOthers;
        std::thread([&] { alone = measure(variants[v].second); }).join();
        std::thread([&] {
            for (size_t other = 0; other < variants.size(); ++other)
                if (other != v)
                    measure(variants[other].second);
            afterOthers = measure(variants[v].second);
        }).join();
        EXPECT_EQ(afterOthers, alone);
        EXPECT_FALSE(alone.ink.isEmpty());
    }
    // A long run's many amounts neither lose nor change what its captions measure.
    Measures alone, afterAmounts;
    std::thread([&] { alone = measure(base); }).join();
    std::thread([&] {
        measure(base);
        RenderItem amount = base;
        for (int i = 0; i < 5000; ++i) {
            amount.text = QString::number(i * 7) + QStringLiteral(".00");
            measure(amount);
            if (i % 100 == 0) {
                EXPECT_EQ(measure(base), alone) << i;
            }
        }
        afterAmounts = measure(base);
    }).join();
    EXPECT_EQ(afterAmounts, alone);
}
