#pragma once
// One printable element of a band: a label, a field's text, a memo, a line, a shape, a check box, a
// system variable, a sum or count, or a variable whose text a handler computes. Geometry is in units
// (thousandths of a millimetre) from the band's top left corner. Handlers may change the element's
// text, visibility and font for the record being printed; the changes last until a handler changes
// them again, and every rendering starts again from the state the layout had before it.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QVariant>
#include <functional>

namespace report {

class Band;

enum class ElementKind { Label, DataText, Memo, Line, Shape, CheckBox, SystemVariable, Calc, Variable };
enum class Align { Left, Center, Right };
enum class SystemVariableKind {
    PrintDate,      // date of printing, "dd/mm/yyyy" unless the element has a format
    PrintTime,      // "hh:nn:ss"
    PrintDateTime,  // "dd/mm/yyyy hh:nn:ss"
    PageNumber,     // "3"
    PageCount,      // "5"
    PageNumberDesc, // "Page 3"
    PageSetDesc     // "Page 3 of 5"
};
enum class CalcKind { Sum, Count };
// Which edge of its box a line is drawn on.
enum class LinePosition { Top, Bottom, Left, Right };

class Element {
public:
    using PrintHandler = std::function<void(Element&)>;
    using TextHandler = std::function<void(Element&, QString& text)>;

    // The properties a handler may change; a rendering restores them when it ends.
    struct Properties {
        QRect geometry;
        QString caption;
        QFont font;
        Align alignment = Align::Left;
        QString format;
        bool visible = true;
        bool wordWrap = false;
        bool stretch = false;
        bool autoSize = false;
        bool shrinkToFit = false;
        QColor textColor = Qt::black;
        QColor background;  // invalid: transparent
        QString field;
        QString source;     // empty: the layout's main source
        LinePosition linePosition = LinePosition::Top;
        double penWidth = 0.75; // points
        bool doubleLine = false;
        QColor penColor = Qt::black;
        Qt::BrushStyle brush = Qt::NoBrush;
        QColor brushColor = Qt::black;
        bool checked = false;
    };

    Element(ElementKind kind, const QString& name);

    ElementKind kind() const { return kind_; }
    const QString& name() const { return name_; }
    Band* band() const { return band_; }

    // Position and size in units; a height of 0 means one line of the element's font.
    Element& setGeometry(int left, int top, int width, int height = 0);
    Element& setCaption(const QString& caption);
    Element& setFont(const QFont& font);
    Element& setFont(const QString& family, double points);
    Element& setFontSize(double points);
    Element& setBold(bool on = true);
    Element& setItalic(bool on = true);
    Element& setUnderline(bool on = true);
    Element& setStrikeOut(bool on = true);
    Element& setAlignment(Align alignment);
    // Display format of the value ("#,##0.00", "dd/mm/yyyy"); see DisplayFormat.h.
    Element& setFormat(const QString& format);
    Element& setVisible(bool visible);
    Element& setWordWrap(bool on = true);
    // The element (and so its band) grows to hold its word-wrapped text.
    Element& setStretch(bool on = true);
    // The width follows the text.
    Element& setAutoSize(bool on = true);
    // A text that does not fit the element (on one line, or in its lines when word-wrapped) is printed
    // in a smaller size of its font that fits, down to a size still legible on paper: a long name
    // prints whole in a box the form gives it.
    Element& setShrinkToFit(bool on = true);
    Element& setTextColor(const QColor& color);
    Element& setBackground(const QColor& color);
    // The field this element shows, from the main source or from the named secondary source.
    Element& setField(const QString& field, const QString& source = {});
    Element& setLinePosition(LinePosition position);
    Element& setPenWidth(double points);
    Element& setDoubleLine(bool on = true);
    Element& setPenColor(const QColor& color);
    // Fill of a shape: a solid colour, or a pattern such as Qt::DiagCrossPattern for hatching.
    Element& setFill(const QColor& color, Qt::BrushStyle style = Qt::SolidPattern);
    Element& setChecked(bool checked);

    // A sum or count is reset when this group starts; without a group it runs over the report.
    Element& setResetGroup(const QString& groupName);
    Element& setCalc(CalcKind kind, const QString& field = {});
    Element& setSystemVariable(SystemVariableKind kind);

    // Before the element prints, once per record: may change visibility, font, caption, geometry.
    Element& onBeforePrint(PrintHandler handler);
    // After the text is computed (formatted value, caption, calc): may replace it.
    Element& onGetText(TextHandler handler);

    const Properties& properties() const { return p_; }
    Properties& properties() { return p_; }
    QRect geometry() const { return p_.geometry; }
    QString caption() const { return p_.caption; }
    QFont font() const { return p_.font; }
    Align alignment() const { return p_.alignment; }
    QString format() const { return p_.format; }
    bool isVisible() const { return p_.visible; }
    bool isChecked() const { return p_.checked; }
    QString field() const { return p_.field; }
    QString source() const { return p_.source; }
    QString resetGroup() const { return resetGroup_; }
    CalcKind calcKind() const { return calcKind_; }
    SystemVariableKind systemVariable() const { return systemVariable_; }
    // The value the element shows for the record being printed (field value, sum, count, page
    // number); handlers read it when they decide on a text.
    QVariant value() const { return value_; }

    const PrintHandler& beforePrintHandler() const { return beforePrint_; }
    const TextHandler& textHandler() const { return getText_; }

private:
    friend class Band;
    friend class Renderer;

    ElementKind kind_;
    QString name_;
    Band* band_ = nullptr;
    Properties p_;
    QString resetGroup_;
    CalcKind calcKind_ = CalcKind::Sum;
    SystemVariableKind systemVariable_ = SystemVariableKind::PrintDate;
    PrintHandler beforePrint_;
    TextHandler getText_;
    QVariant value_;
};

} // namespace report
