#pragma once
// The layouts name Windows fonts; on Linux they are drawn with the metric-compatible Liberation fonts,
// so that texts keep their widths and positions.
#include <QFont>

namespace report {

// Maps Arial, Courier New and Times New Roman to Liberation Sans, Mono and Serif; safe to call often.
void installFontSubstitutions();
// The font as the report draws and measures it (no hinting, so widths scale with the resolution).
QFont drawingFont(const QFont& font);

} // namespace report
