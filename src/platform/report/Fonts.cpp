#include "Fonts.h"

#include <QImage>
#include <cmath>

namespace report {

void installFontSubstitutions()
{
    static const bool installed = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        return true;
    }();
    (void)installed;
}

QFont drawingFont(const QFont& font)
{
    installFontSubstitutions();
    QFont f = font;
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

const QImage& measuringDevice()
{
    constexpr int dotsPerInch = 1200;
    static const QImage image = [] {
        QImage img(8, 8, QImage::Format_ARGB32);
        const int dotsPerMetre = static_cast<int>(std::lround(dotsPerInch / 0.0254));
        img.setDotsPerMeterX(dotsPerMetre);
        img.setDotsPerMeterY(dotsPerMetre);
        return img;
    }();
    return image;
}

} // namespace report
