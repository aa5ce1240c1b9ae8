#pragma once
// Controls bound to one field of a record set: they show the current row's value, typing into them
// puts the record in edit, and the typed value goes into the record when the control is left or the
// record is stored. A refused value is shown in an error box and the control shows the record's value
// again.
#include "platform/db/RecordSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <functional>
#include <optional>

namespace dataui {

// Shows the record set's last error in an error box (none when it is empty: a control has already
// said why); false, so that callers can return it.
bool showError(const db::RecordSet& set);
// Stores a pending edit, showing why when that fails (the record stays in edit).
bool postOrShow(db::RecordSet& set);

// Digits before and after the point, with or without a minus.
struct NumberMask {
    int digitsBefore = 12;
    int digitsAfter = 2;
    bool allowMinus = true;
};
inline NumberMask amountMask() { return {12, 2, true}; }
inline NumberMask wholeNumberMask() { return {9, 0, true}; }

// The text a mask allows while typing ("-12.5", "3.", "").
QRegularExpression numberPattern(const NumberMask& mask);
// The number text of a stored value for a mask ("" for null), and back (null for empty text; nothing
// for text the mask does not allow).
QString numberText(const QVariant& value, const NumberMask& mask);
std::optional<QVariant> numberValue(const QString& text, const NumberMask& mask);

// A Qt date format with its two-digit year widened to four digits ("d/M/yy", a desktop's short
// format, gives "d/M/yyyy"), so that a date shown in it names its century; other formats as they are.
QString fourDigitYearFormat(const QString& format);
// A date typed in a Qt date format. Where the format's year has two digits, two typed digits are a year
// of 2000-2099 (Qt alone reads 1900-1999) and four are taken as typed; a four-digit year takes four. A
// day or month of two digits may be typed with one. Invalid when the text does not fit.
QDate typedDate(const QString& text, const QString& format);
// What a date box takes from its text, by the rule above: an empty text is no date (an invalid
// QDate); a text that is no date in `format` gives nothing, with the words that refuse it in *error.
std::optional<QDate> readDate(const QString& text, const QString& format, QString* error);

// What the bound controls share: the record set, the field and the typed text not yet taken.
class FieldLink {
public:
    FieldLink(db::RecordSet* set, const QString& field);
    virtual ~FieldLink();
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    db::RecordSet* recordSet() const { return set_; }
    QString field() const { return field_; }
    // Takes what was typed into the record; false (after showing why) when it is refused.
    bool commit();
    // Shows the record's value, dropping what was typed.
    void reload();
    bool hasTypedValue() const { return modified_; }

protected:
    // Called on the first keystroke: puts the record in edit; false when it cannot be edited.
    bool beginTyping();
    void markTyped(bool modified) { modified_ = modified; }
    bool isLoading() const { return loading_; }
    void connectSet(QObject* context);
    // Typing into the line edit puts the record in edit; leaving it takes the text.
    void followTyping(QLineEdit* edit, QObject* context);
    // A click or a choice is taken at once.
    void takeChoice();

    virtual void showValue(const QVariant& value) = 0;
    // The typed value; nothing, with a message, when the text is not acceptable.
    virtual std::optional<QVariant> typedValue(QString* error) const = 0;

private:
    QPointer<db::RecordSet> set_;
    QString field_;
    int pendingId_ = 0;
    bool modified_ = false;
    bool loading_ = false;
    bool startingEdit_ = false;
};

// Text, or a masked number (amount, whole number or any mask) when a mask is set.
class DbEdit : public QLineEdit, public FieldLink {
    Q_OBJECT
public:
    DbEdit(db::RecordSet* set, const QString& field, QWidget* parent = nullptr);
    void setNumberMask(const NumberMask& mask);

protected:
    void showValue(const QVariant& value) override;
    std::optional<QVariant> typedValue(QString* error) const override;

private:
    std::optional<NumberMask> mask_;
};

// A date typed as dd/mm/yyyy (or another format, such as the system's short one: a two-digit year is
// read as typedDate says and shown with its century); empty is no date.
class DbDateEdit : public QLineEdit, public FieldLink {
    Q_OBJECT
public:
    DbDateEdit(db::RecordSet* set, const QString& field, QWidget* parent = nullptr);
    void setDateFormat(const QString& format);  // Qt format, "dd/MM/yyyy" by default
    static QString systemShortFormat();

protected:
    void showValue(const QVariant& value) override;
    std::optional<QVariant> typedValue(QString* error) const override;

private:
    QString format_ = QStringLiteral("dd/MM/yyyy");
};

// A check box storing one of two codes ("T"/"F", "Y"/"N").
class DbCheckBox : public QCheckBox, public FieldLink {
    Q_OBJECT
public:
    DbCheckBox(const QString& caption, db::RecordSet* set, const QString& field, const QString& checkedCode = QStringLiteral("T"),
               const QString& uncheckedCode = QStringLiteral("F"), QWidget* parent = nullptr);

protected:
    void showValue(const QVariant& value) override;
    std::optional<QVariant> typedValue(QString* error) const override;

private:
    QString checked_, unchecked_;
};

// A choice of captions, each storing its code; an empty code and a blank are different codes.
class DbChoice : public QComboBox, public FieldLink {
    Q_OBJECT
public:
    struct Item {
        QString caption;
        QString code;
    };
    DbChoice(db::RecordSet* set, const QString& field, const QList<Item>& items, QWidget* parent = nullptr);
    // The code of the caption shown; empty when none is.
    QString currentCode() const;

protected:
    void showValue(const QVariant& value) override;
    std::optional<QVariant> typedValue(QString* error) const override;

private:
    QList<Item> items_;
};

// A key chosen from rows shown in columns in its drop-down, or typed; optionally through a look-up
// dialog that returns the chosen key (empty when cancelled).
class DbLookupCombo : public QComboBox, public FieldLink {
    Q_OBJECT
public:
    DbLookupCombo(db::RecordSet* set, const QString& field, QWidget* parent = nullptr);
    // Rows of the drop-down: the key first, then the columns shown beside it.
    void setRows(const QStringList& titles, const QList<QStringList>& rows);
    void setLookupDialog(std::function<QString(const QString& current)> dialog) { dialog_ = std::move(dialog); }
    // Opens the look-up dialog (F2 or the button of the screen) and takes its choice.
    void openLookup();

protected:
    void showValue(const QVariant& value) override;
    std::optional<QVariant> typedValue(QString* error) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<QString(const QString&)> dialog_;
};

} // namespace dataui
