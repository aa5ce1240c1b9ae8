#pragma once
// Page geometry of a layout. Every length of the report layer is in thousandths of a millimetre
// ("units"), the unit the layouts are drawn in.
#include <QPageSize>
#include <QSize>
#include <QString>

namespace report {

constexpr int unitsPerMm = 1000;
constexpr double unitsPerInch = 25400.0;
constexpr double unitsPerPoint = unitsPerInch / 72.0;

// Millimetres to units, rounded to the nearest unit.
constexpr int mm(double millimetres)
{
    return static_cast<int>(millimetres * unitsPerMm + (millimetres < 0 ? -0.5 : 0.5));
}

enum class Paper { A4, Letter, Custom };
enum class Orientation { Portrait, Landscape };

struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class PageSetup {
public:
    PageSetup& setPaper(Paper paper, Orientation orientation = Orientation::Portrait);
    // Paper names as the printer set-up gives them: "A4", "Letter", "8 1/2x11"; false for an unknown name.
    bool setPaperName(const QString& name);
    PageSetup& setOrientation(Orientation orientation);
    // Width and height of a custom paper in portrait, in units.
    PageSetup& setCustomSize(int width, int height);
    PageSetup& setMargins(int left, int top, int right, int bottom);
    PageSetup& setMargins(int all) { return setMargins(all, all, all, all); }

    Paper paper() const { return paper_; }
    Orientation orientation() const { return orientation_; }
    const Margins& margins() const { return margins_; }
    // Size of the sheet as it lies (landscape swaps the sides), in units.
    QSize pageSize() const;
    int printableWidth() const { return pageSize().width() - margins_.left - margins_.right; }
    int printableHeight() const { return pageSize().height() - margins_.top - margins_.bottom; }
    QPageSize qtPageSize() const;

private:
    Paper paper_ = Paper::A4;
    Orientation orientation_ = Orientation::Portrait;
    QSize custom_{210000, 297000};
    Margins margins_;
};

} // namespace report
