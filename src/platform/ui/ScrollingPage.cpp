#include "platform/ui/ScrollingPage.h"

#include <QScrollBar>

namespace ui {

ScrollingPage::ScrollingPage(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ScrollingPage::setContent(QWidget* content)
{
    setWidget(content);
    // The page keeps the look of the window it lies in.
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

QSize ScrollingPage::around(const QSize& content) const
{
    // Room for the scroll bar beside the content, so that no part of it is hidden when the bar shows.
    const int frame = 2 * frameWidth();
    return content + QSize(frame + verticalScrollBar()->sizeHint().width(), frame);
}

QSize ScrollingPage::sizeHint() const
{
    return widget() ? around(widget()->sizeHint()) : QScrollArea::sizeHint();
}

QSize ScrollingPage::minimumSizeHint() const
{
    if (!widget())
        return QScrollArea::minimumSizeHint();
    // As narrow as the content allows; as low as a few lines.
    return QSize(around(widget()->minimumSizeHint()).width(), 6 * fontMetrics().height());
}

ScrollingPage* scrolling(QWidget* content)
{
    auto* page = new ScrollingPage;
    page->setContent(content);
    return page;
}

} // namespace ui
