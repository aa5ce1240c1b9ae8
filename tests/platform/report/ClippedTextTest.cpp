// A text wider or taller than its element is marked in the render model, whatever made it so: a
// narrow label, a handler's text, a page number, word-wrapped text without room to grow.
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <functional>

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
