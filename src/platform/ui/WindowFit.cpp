#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTreeView>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

int columnTitleWidth(const QHeaderView& header, int logical)
{
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.section = logical;
    option.orientation = header.orientation();
    option.text = header.model() ? header.model()->headerData(logical, header.orientation()).toString() : QString();
    QFont font = header.font();
    if (header.model()) {
        const QVariant own = header.model()->headerData(logical, header.orientation(), Qt::FontRole);
        if (own.canConvert<QFont>())
            font = qvariant_cast<QFont>(own);
    }
    // A highlighted title (the sorted or the current column's) is drawn bold: it must fit that way too.
    font.setBold(true);
    option.fontMetrics = QFontMetrics(font);
    return header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header).width();
}

namespace {

// Widens the columns whose title, or whose values in the first rows, do not fit; a long text
// gets at most `widest`. Columns that the header sizes itself stay as they are.
void fitColumns(QHeaderView* header, const std::function<int(int)>& content, int widest)
{
    if (!header || header->isHidden())
        return;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionResizeMode(i) != QHeaderView::Interactive)
            continue;
        const int wanted = std::max(columnTitleWidth(*header, i), std::min(content(i), widest));
        if (header->sectionSize(i) < wanted)
            header->resizeSection(i, wanted);
    }
}

// The height that shows the grid's first rows, up to `rows`, under its titles and over a scroll bar.
// An empty grid is often filled as its window appears: it gets room for `rows`.
int heightForRows(const QTableView& grid, int rows)
{
    const QAbstractItemModel* model = grid.model();
    const int count = model ? model->rowCount() : 0;
    const QHeaderView* rowHeader = grid.verticalHeader();
    int height = 2 * grid.frameWidth() + grid.horizontalScrollBar()->sizeHint().height();
    if (!grid.horizontalHeader()->isHidden())
        height += grid.horizontalHeader()->sizeHint().height();
    if (count == 0)
        return height + rows * rowHeader->defaultSectionSize();
    for (int row = 0; row < std::min(rows, count); ++row)
        height += rowHeader->sectionSize(row);
    return height;
}

// The frame a window manager draws around a window, as it drew it around the window itself once shown,
// else around the active window, from which it is opened (none without a window manager).
QMargins decorationOf(const QWidget& window)
{
    const QWidget* shown = window.isVisible() ? &window : QApplication::activeWindow();
    if (!shown || !shown->isVisible())
        return {};
    const QRect frame = shown->frameGeometry();
    const QRect inner = shown->geometry();
    return {std::max(0, inner.left() - frame.left()), std::max(0, inner.top() - frame.top()),
            std::max(0, frame.right() - inner.right()), std::max(0, frame.bottom() - inner.bottom())};
}

// The application's style, with the combo box's list kept off the box.
class PopupRuleStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// `rect` moved into `room` where it lies partly outside; one too big for it starts at room's corner.
QRect movedInto(QRect rect, const QRect& room)
{
    rect.moveLeft(qBound(room.left(), rect.left(), std::max(room.left(), room.right() - rect.width() + 1)));
    rect.moveTop(qBound(room.top(), rect.top(), std::max(room.top(), room.bottom() - rect.height() + 1)));
    return rect;
}

// Sets a window's client area, keeping it maximised where it was, so that a window manager that
// maximises still treats it so (setting the geometry drops the state).
void placeWindow(QWidget& window, const QRect& client)
{
    const bool maximised = window.windowState() & Qt::WindowMaximized;
    window.setGeometry(client);
    if (maximised)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

// Keeps a window's title bar on the screen once a window manager has framed it. A window placed
// before it was shown is placed by its client area where the manager has not yet said how big its
// frame is, so a window as tall as the screen would get its title bar above the screen's top, out of
// the officer's reach; one sized before the active window's frame was known is too tall with its own.
// A maximised window too: a manager that does not maximise frames it where its client was put. The
// window's first frame is checked once; a move of the officer's later is left alone. The frame is
// read off the window's handle: the widget's own frame geometry is not renewed when the manager
// frames it.
class FrameOnScreen : public QObject {
public:
    static constexpr const char* Name = "kovraFrameOnScreen";

    explicit FrameOnScreen(QWidget& window) : QObject(&window), window_(window)
    {
        setObjectName(QLatin1String(Name));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The manager frames the window between its show and its first paint or activation.
        const QEvent::Type type = event->type();
        if (watched == &window_ && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
                                    type == QEvent::Paint || type == QEvent::WindowActivate))
            check();
        return false;
    }

private:
    void check()
    {
        const QMargins margins = window_.windowHandle() ? window_.windowHandle()->frameMargins() : QMargins();
        if (!window_.isVisible() || margins.isNull())
            return; // not framed (yet, or ever without a window manager)
        window_.removeEventFilter(this);
        deleteLater();
        const QScreen* screen = window_.screen();
        if (!screen || (window_.windowState() & Qt::WindowFullScreen))
            return;
        const QRect available = screen->availableGeometry();
        // A window sized before anything told how big the frame is may be too big with it.
        const QSize room = available.size().shrunkBy(margins);
        const QRect client(window_.geometry().topLeft(),
                           window_.size().boundedTo(room).expandedTo(window_.minimumSize()));
        const QRect frame = client.marginsAdded(margins);
        if (client == window_.geometry() && available.contains(frame))
            return; // a manager that maximises puts the frame on the available area
        // Placed by its client area: the widget's own idea of its frame may still be the unframed one.
        placeWindow(window_, movedInto(frame, available).marginsRemoved(margins));
    }

    QWidget& window_;
};

// A window about to be shown gets its first frame checked.
void watchFrame(QWidget& window)
{
    if (!window.isVisible() && !window.findChild<QObject*>(QLatin1String(FrameOnScreen::Name), Qt::FindDirectChildrenOnly))
        new FrameOnScreen(window);
}

} // namespace

void installPopupRule()
{
    if (!dynamic_cast<PopupRuleStyle*>(QApplication::style()))
        QApplication::setStyle(new PopupRuleStyle);
}

void fitWindow(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The window with its title bar and frame keeps to the screen.
    const QMargins decoration = decorationOf(window);
    const QRect area = available.marginsRemoved(decoration);
    if (window.windowState() & Qt::WindowMaximized) {
        // Without a window manager nobody else maximises it; a manager that frames it but does not
        // maximise it keeps its frame on the screen too.
        placeWindow(window, area);
        watchFrame(window);
        return;
    }
    const int widest = area.width() / 3;
    // Grids show their first ten rows, or all when fewer, unless the window could not then fit the
    // screen (its buttons must stay in reach) or keeps a fixed height.
    std::vector<std::pair<QTableView*, int>> heightsBefore;
    const bool fixedHeight = window.minimumHeight() == window.maximumHeight();
    for (QTableView* grid : window.findChildren<QTableView*>()) {
        if (fixedHeight || grid->isHidden())
            continue;
        const int wanted = heightForRows(*grid, GridRowsShown);
        if (grid->minimumHeight() < wanted) {
            heightsBefore.emplace_back(grid, grid->minimumHeight());
            grid->setMinimumHeight(wanted);
        }
    }
    if (QLayout* layout = window.layout()) {
        layout->activate();
        if (window.minimumSizeHint().height() > area.height()) {
            for (const auto& [grid, height] : heightsBefore)
                grid->setMinimumHeight(height);
        }
    }
    for (QTableView* grid : window.findChildren<QTableView*>()) {
        const QAbstractItemView* view = grid;
        fitColumns(grid->horizontalHeader(), [view](int column) { return view->sizeHintForColumn(column); }, widest);
        if (grid->sizeAdjustPolicy() == QAbstractScrollArea::AdjustIgnored)
            grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
        grid->horizontalScrollBar()->setValue(0);
    }
    for (QTreeView* tree : window.findChildren<QTreeView*>()) {
        const QAbstractItemView* view = tree;
        fitColumns(tree->header(), [view](int column) { return view->sizeHintForColumn(column); }, widest);
    }
    if (QLayout* layout = window.layout())
        layout->activate();
    const QSize wanted = window.size().expandedTo(window.sizeHint()).boundedTo(area.size());
    if (wanted != window.size())
        window.resize(wanted);
    // A window placed partly off the screen comes back into it, frame and all (a window's position is
    // that of its frame).
    const QRect placed(window.pos(), window.size().grownBy(decoration));
    if (!available.contains(placed))
        window.move(movedInto(placed, available).topLeft());
    watchFrame(window);
}

QPoint popupPlace(const QWidget& anchor, const QSize& size)
{
    const QRect control(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    const QScreen* screen = anchor.screen() ? anchor.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return control.bottomLeft() + QPoint(0, 1);
    const QRect room = screen->availableGeometry();
    const int left = qBound(room.left(), control.left(), std::max(room.left(), room.right() - size.width() + 1));
    if (control.bottom() + size.height() <= room.bottom())
        return {left, control.bottom() + 1};
    if (control.top() - size.height() >= room.top())
        return {left, control.top() - size.height()};
    const int top = qBound(room.top(), control.top(), std::max(room.top(), room.bottom() - size.height() + 1));
    if (control.right() + size.width() <= room.right())
        return {control.right() + 1, top};
    if (control.left() - size.width() >= room.left())
        return {control.left() - size.width(), top};
    // Too big for any side: where the most of it shows, below or above.
    if (room.bottom() - control.bottom() >= control.top() - room.top())
        return {left, control.bottom() + 1};
    return {left, room.top()};
}

namespace {

// Whether the window system has the window on the screen now. The window's own isExposed() follows
// the expose events as they are delivered, so a window hidden and shown again a moment later may
// still read as exposed from its earlier showing; the platform's window knows it from the moment of
// the hide.
bool mapped(const QWindow& handle)
{
    return handle.handle() && handle.handle()->isExposed();
}

// The hide of a window, done once the window manager has mapped the window and handled its map to the
// end: a manager (twm) that gets the withdrawal before either maps the window all the same (while
// handling the map it maps the window's frame and everything in it again), and one that gets it
// before the map may destroy the window with its frame. The map is seen by the window's expose; that
// the manager has handled it, by a window of the program's that is never shown: the manager takes
// what comes to it in order and answers the resize of a window it does not manage by doing it, so
// that window hears of its new size only once the manager has handled all that came before. Without
// a manager the X server answers at once. Meanwhile the window's input is dropped, so that a key or
// click meant for what follows the run never reaches a window that is leaving.
class HideWhenManaged : public QObject {
public:
    static constexpr const char* Name = "kovraHideWhenManaged";

    HideWhenManaged(QWidget& window, QWindow& handle) : QObject(&handle), window_(window)
    {
        setObjectName(QLatin1String(Name));
        handle.installEventFilter(this);
        window.installEventFilter(this);
        if (mapped(handle))
            askManager();
    }

    static HideWhenManaged* of(const QWidget& window)
    {
        const QWindow* handle = window.windowHandle();
        return handle ? handle->findChild<HideWhenManaged*>(QLatin1String(Name), Qt::FindDirectChildrenOnly) : nullptr;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_) {
            if (event->type() == QEvent::Hide && !event->spontaneous())
                drop(); // hidden by other means
            return false;
        }
        if (watched == probe_.get()) {
            if (event->type() == QEvent::Resize && static_cast<QResizeEvent*>(event)->size() == Answered) {
                drop();
                window_.hide();
            }
            return false;
        }
        if (event->type() == QEvent::Expose && !probe_ && mapped(*static_cast<QWindow*>(watched)))
            askManager();
        return event->isInputEvent();
    }

    // Done: no longer found on the window, and deleted once the event in hand is over.
    void drop()
    {
        if (QObject* handle = parent()) {
            handle->removeEventFilter(this);
            window_.removeEventFilter(this);
            if (probe_)
                probe_->removeEventFilter(this);
            setParent(nullptr);
            deleteLater();
        }
    }

private:
    static constexpr QSize Answered{2, 1};

    void askManager()
    {
        probe_ = std::make_unique<QWindow>();
        probe_->setGeometry(0, 0, 1, 1);
        probe_->create();
        probe_->installEventFilter(this);
        probe_->resize(Answered);
    }

    QWidget& window_;
    std::unique_ptr<QWindow> probe_;
};

} // namespace

void hideWindow(QWidget& window)
{
    if (!window.isVisible() || hiding(window))
        return;
    QWindow* handle = window.windowHandle();
    // A window the manager has iconified is off the screen by the manager's own doing: it is withdrawn
    // as it is.
    if (handle && !(window.windowState() & Qt::WindowMinimized) && QGuiApplication::platformName() == QLatin1String("xcb")) {
        new HideWhenManaged(window, *handle);
        return;
    }
    window.hide();
}

bool hiding(const QWidget& window)
{
    return HideWhenManaged::of(window) != nullptr;
}

bool takeBackHide(QWidget& window)
{
    HideWhenManaged* waiting = HideWhenManaged::of(window);
    if (waiting)
        waiting->drop();
    return waiting != nullptr;
}

} // namespace ui
