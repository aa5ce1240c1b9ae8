/*
 * Prepares fonts for report text: the family substitutions are registered program-wide, and
 * drawingFont makes sure of them before it adjusts its copy of the font.
 */
#include "Fonts.h"

namespace report {

void installFontSubstitutions()
{
    // A static initialiser runs once, even when several threads call, so repeated calls add no
    // duplicate substitutions.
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

} // namespace report
