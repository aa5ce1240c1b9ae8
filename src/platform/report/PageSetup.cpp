/*
 * Holds the paper, orientation and margins of a layout and answers for its size both in units and
 * as a Qt page size. Sizes are stored in portrait, and orientation is applied when the size in
 * units is asked for.
 */
#include "PageSetup.h"

namespace report {

PageSetup& PageSetup::setPaper(Paper paper, Orientation orientation)
{
    paper_ = paper;
    orientation_ = orientation;
    return *this;
}

bool PageSetup::setPaperName(const QString& name)
{
    // Case and surplus blanks don't matter; an unknown name leaves the paper as it was.
    const QString n = name.simplified().toLower();
    if (n == "a4") {
        paper_ = Paper::A4;
        return true;
    }
    if (n == "letter" || n == "8 1/2x11" || n == "8 1/2 x 11") {
        paper_ = Paper::Letter;
        return true;
    }
    return false;
}

PageSetup& PageSetup::setOrientation(Orientation orientation)
{
    orientation_ = orientation;
    return *this;
}

PageSetup& PageSetup::setCustomSize(int width, int height)
{
    paper_ = Paper::Custom;
    custom_ = QSize(width, height);
    return *this;
}

PageSetup& PageSetup::setMargins(int left, int top, int right, int bottom)
{
    margins_ = {left, top, right, bottom};
    return *this;
}

QSize PageSetup::pageSize() const
{
    QSize portrait;
    switch (paper_) {
    case Paper::A4: portrait = QSize(210000, 297000); break;
    case Paper::Letter: portrait = QSize(215900, 279400); break;
    case Paper::Custom: portrait = custom_; break;
    }
    // Landscape A4 gives 297000 x 210000; a custom size is swapped likewise.
    return orientation_ == Orientation::Landscape ? portrait.transposed() : portrait;
}

// Stays in portrait, because QtOutput::setUpPrinter passes the orientation separately.
QPageSize PageSetup::qtPageSize() const
{
    switch (paper_) {
    case Paper::A4: return QPageSize(QPageSize::A4);
    case Paper::Letter: return QPageSize(QPageSize::Letter);
    case Paper::Custom: break;
    }
    return QPageSize(QSizeF(custom_.width() / 1000.0, custom_.height() / 1000.0), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
}

} // namespace report
