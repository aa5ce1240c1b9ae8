#pragma once
// A page of a window that scrolls where the screen is too small for it. It asks for the whole size of
// its content, so that a window fitted to the screen shows all of it where the screen allows, and gives
// way down to a few lines, scrolling, where it does not: the window's buttons below it stay on the
// screen of a small laptop.
#include <QScrollArea>

namespace ui {

class ScrollingPage : public QScrollArea {
public:
    explicit ScrollingPage(QWidget* parent = nullptr);

    // The content; its layout is set before it is handed over.
    void setContent(QWidget* content);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize around(const QSize& content) const;
};

// `content`, its layout set, as such a page: a window's page of fields that may be taller than a
// laptop's screen, its buttons kept outside it.
ScrollingPage* scrolling(QWidget* content);

} // namespace ui
