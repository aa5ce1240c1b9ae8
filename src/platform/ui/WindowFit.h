#pragma once
// Windows open at a size that shows their content, whether or not a window manager places them.
class QHeaderView;
class QWidget;

namespace ui {

constexpr int GridRowsShown = 10;

// Called before a window is shown. A maximised window covers the screen's available area (without
// a window manager nobody else maximises it); any other window grows to at least its layout's size
// hint within that area. Every grid in it gets column titles that are whole, room for its first
// GridRowsShown rows (all when fewer) while the window still fits the screen, and is sized to its
// content on first show and scrolled to its first columns, so the key columns are in view.
void fitWindow(QWidget& window);

// The width that shows a column's title whole, also when the style draws it bold.
int columnTitleWidth(const QHeaderView& header, int logical);

} // namespace ui
