/*
 * Records an element's settings through setters that return the element, so a layout can chain
 * them. Appearance, geometry and data binding go into p_, the block of properties open to
 * handlers; the calc kind, reset group, system variable and the handlers themselves are kept
 * outside it. Values are stored as given, and a later call overwrites an earlier one.
 */
#include "Element.h"

namespace report {

Element::Element(ElementKind kind, const QString& name) : kind_(kind), name_(name)
{
    p_.font = QFont(QStringLiteral("Arial"));
    p_.font.setPointSizeF(8);
    // Memos start out wrapping and growing; a later setWordWrap(false) or setStretch(false) turns
    // that off.
    if (kind == ElementKind::Memo) {
        p_.wordWrap = true;
        p_.stretch = true;
    }
}

Element& Element::setGeometry(int left, int top, int width, int height)
{
    p_.geometry = QRect(left, top, width, height);
    return *this;
}

Element& Element::setCaption(const QString& caption)
{
    p_.caption = caption;
    return *this;
}

// Replaces the whole font, so bold or italic set earlier is lost unless the new font has it.
Element& Element::setFont(const QFont& font)
{
    p_.font = font;
    return *this;
}

// Changes family and size only, so bold, italic and underline set earlier remain.
Element& Element::setFont(const QString& family, double points)
{
    p_.font.setFamily(family);
    p_.font.setPointSizeF(points);
    return *this;
}

Element& Element::setFontSize(double points)
{
    p_.font.setPointSizeF(points);
    return *this;
}

Element& Element::setBold(bool on)
{
    p_.font.setBold(on);
    return *this;
}

Element& Element::setItalic(bool on)
{
    p_.font.setItalic(on);
    return *this;
}

Element& Element::setUnderline(bool on)
{
    p_.font.setUnderline(on);
    return *this;
}

Element& Element::setStrikeOut(bool on)
{
    p_.font.setStrikeOut(on);
    return *this;
}

Element& Element::setAlignment(Align alignment)
{
    p_.alignment = alignment;
    return *this;
}

Element& Element::setFormat(const QString& format)
{
    p_.format = format;
    return *this;
}

Element& Element::setVisible(bool visible)
{
    p_.visible = visible;
    return *this;
}

Element& Element::setWordWrap(bool on)
{
    p_.wordWrap = on;
    return *this;
}

Element& Element::setStretch(bool on)
{
    p_.stretch = on;
    return *this;
}

Element& Element::setAutoSize(bool on)
{
    p_.autoSize = on;
    return *this;
}

Element& Element::setShrinkToFit(bool on)
{
    p_.shrinkToFit = on;
    return *this;
}

Element& Element::setTextColor(const QColor& color)
{
    p_.textColor = color;
    return *this;
}

Element& Element::setBackground(const QColor& color)
{
    p_.background = color;
    return *this;
}

Element& Element::setField(const QString& field, const QString& source)
{
    p_.field = field;
    // Overwritten even when the argument is left out, which turns the element back to the main
    // source.
    p_.source = source;
    return *this;
}

Element& Element::setLinePosition(LinePosition position)
{
    p_.linePosition = position;
    return *this;
}

Element& Element::setPenWidth(double points)
{
    p_.penWidth = points;
    return *this;
}

Element& Element::setDoubleLine(bool on)
{
    p_.doubleLine = on;
    return *this;
}

Element& Element::setPenColor(const QColor& color)
{
    p_.penColor = color;
    return *this;
}

Element& Element::setFill(const QColor& color, Qt::BrushStyle style)
{
    p_.brushColor = color;
    // Leaving the style out of a later call turns an earlier hatching into a solid fill.
    p_.brush = style;
    return *this;
}

Element& Element::setChecked(bool checked)
{
    p_.checked = checked;
    return *this;
}

Element& Element::setResetGroup(const QString& groupName)
{
    resetGroup_ = groupName;
    return *this;
}

Element& Element::setCalc(CalcKind kind, const QString& field)
{
    calcKind_ = kind;
    // Shares the slot that setField fills, so a call without a field clears it; the source stays
    // as it was.
    p_.field = field;
    return *this;
}

Element& Element::setSystemVariable(SystemVariableKind kind)
{
    systemVariable_ = kind;
    return *this;
}

Element& Element::onBeforePrint(PrintHandler handler)
{
    // One handler is kept: a second call replaces the first, and an empty function removes it.
    beforePrint_ = std::move(handler);
    return *this;
}

Element& Element::onGetText(TextHandler handler)
{
    getText_ = std::move(handler);
    return *this;
}

} // namespace report
