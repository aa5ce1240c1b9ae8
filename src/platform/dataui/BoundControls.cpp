/*
 * Moves values between one field of a record set and the widget showing it, with conversions for
 * dates and masked numbers. The record set's signals lead to reload(), which hands the stored
 * value to the widget's showValue(). In the other direction a keystroke or choice goes through
 * beginTyping(), which puts the record in edit, and commit() then stores what typedValue() reads
 * from the widget. The modified_ flag marks text not yet stored and protects it from most reloads,
 * while startingEdit_ holds reloads back as an edit begins. Derived constructors call connectSet()
 * last, when their widget is ready to show a value.
 */
#include "platform/dataui/BoundControls.h"

#include "platform/ui/Ui.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>

namespace dataui {

bool showError(const db::RecordSet& set)
{
    if (!set.lastError().isEmpty())
        ui::showError(set.lastError());
    return false;
}

bool postOrShow(db::RecordSet& set)
{
    // The error box comes up only when the post fails, and showError()'s false then becomes the
    // result.
    return set.postPending() || showError(set);
}

namespace {

// Takes a real date or ISO text. Only the first ten characters of text count, so
// "2022-07-01T08:30:00" gives 1 July 2022; null or other text gives an invalid date.
QDate storedDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// A day, month or year part of a Qt date format: its letter, how many times it stands and where.
struct DatePart {
    QChar letter;
    qsizetype length;
    qsizetype at;
    bool numeric() const { return letter == QLatin1Char('y') || length <= 2; }  // not "MMM" or "dddd"
    bool twoDigitYear() const { return letter == QLatin1Char('y') && length == 2; }
};

// Finds runs of d, M and y outside quotes: "dd/MM/yyyy" gives d (length 2, at 0), M (length 2, at
// 3) and y (length 4, at 6). Quoted text is skipped so that a letter in a literal word is not
// taken for a part.
QList<DatePart> datePartsOf(const QString& format)
{
    QList<DatePart> parts;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // Quoted text, where '' is one quote.
            for (++i; i < format.size(); ++i) {
                if (format[i] != QLatin1Char('\''))
                    continue;
                if (i + 1 < format.size() && format[i + 1] == QLatin1Char('\'')) {
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format[end] == c)
            ++end;
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
            parts.append({c, end - i, i});
        i = end;
    }
    return parts;
}

} // namespace

QString fourDigitYearFormat(const QString& format)
{
    QString widened = format;
    const QList<DatePart> parts = datePartsOf(format);
    // From the last part back, so that the places of the earlier ones hold.
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        if (part->twoDigitYear())
            widened.replace(part->at, part->length, QStringLiteral("yyyy"));
    }
    return widened;
}

// Pairs each run of digits in the text with a numeric part of the format, in order. Month and day
// names are left out of the pairing and stay in the text for Qt to read.
QDate typedDate(const QString& text, const QString& format)
{
    const QString typed = text.trimmed();
    QList<DatePart> numeric;
    bool twoDigitYear = false;
    for (const DatePart& part : datePartsOf(format)) {
        if (part.numeric())
            numeric.append(part);
        twoDigitYear = twoDigitYear || part.twoDigitYear();
    }
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QList<QRegularExpressionMatch> numbers;
    for (auto it = digits.globalMatch(typed); it.hasNext();)
        numbers.append(it.next());
    // "220701" in "yyMMdd" is one run of digits against three parts; Qt reads it as 1922, and the
    // added century makes it 1 July 2022.
    if (numbers.size() != numeric.size()) {
        // Parts typed without separators ("yyMMdd"): only Qt tells them apart, a century early.
        const QDate date = QDate::fromString(typed, format);
        return date.isValid() && twoDigitYear ? date.addYears(100) : date;
    }
    // Each part is read at its full width: a day or month of one digit gains a "0" in front ("1/7/2022"
    // in dd/MM/yyyy), and the year is read as four digits, two gaining "20" where the format's year has
    // two (29/2/00 is a leap day then too). From the last part back, so the places of the earlier hold.
    QString widened = typed;
    // With "1/7/22" in "dd/MM/yy" the text becomes "1/7/2022", then "1/07/2022", then
    // "01/07/2022", which is read as "dd/MM/yyyy".
    for (qsizetype i = numbers.size() - 1; i >= 0; --i) {
        const DatePart& part = numeric[i];
        const QRegularExpressionMatch& number = numbers[i];
        if (part.letter == QLatin1Char('y')) {
            // A two-digit year is widened only if the format has one too. "1/7/22" in "dd/MM/yyyy"
            // is refused rather than given a guessed century, as is a year of three digits.
            if (part.twoDigitYear() && number.capturedLength() == 2)
                widened.insert(number.capturedStart(), QStringLiteral("20"));
            else if (number.capturedLength() != 4)
                return {};
        } else if (part.length == 2 && number.capturedLength() == 1) {
            widened.insert(number.capturedStart(), QLatin1Char('0'));
        }
    }
    return QDate::fromString(widened, fourDigitYearFormat(format));
}

std::optional<QDate> readDate(const QString& text, const QString& format, QString* error)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    const QDate date = typedDate(t, format);
    if (!date.isValid()) {
        *error = QStringLiteral("'%1' is not a valid date.").arg(t);
        return std::nullopt;
    }
    return date;
}

// amountMask() gives ^-?\d{0,12}(\.\d{0,2})?$. Zero digits are allowed so that a half-typed number
// gets past the validator; numberValue() later turns away a lone "-" or ".".
QRegularExpression numberPattern(const NumberMask& mask)
{
    QString pattern = QStringLiteral("^%1\\d{0,%2}").arg(mask.allowMinus ? QStringLiteral("-?") : QString()).arg(mask.digitsBefore);
    if (mask.digitsAfter > 0)
        pattern += QStringLiteral("(\\.\\d{0,%1})?").arg(mask.digitsAfter);
    return QRegularExpression(pattern + QLatin1Char('$'));
}

QString numberText(const QVariant& value, const NumberMask& mask)
{
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Stored text that is not a number is shown unchanged instead of as a misleading 0.
    if (!ok)
        return value.toString();
    return QString::number(number, 'f', mask.digitsAfter);
}

std::optional<QVariant> numberValue(const QString& text, const NumberMask& mask)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    if (!numberPattern(mask).match(t).hasMatch() || t == QLatin1String("-") || t == QLatin1String("."))
        return std::nullopt;
    // Whole numbers stay integers and do not pass through a double. toLongLong() gives 0 on
    // overflow, but the nine digits of wholeNumberMask() are far below that limit.
    if (mask.digitsAfter == 0)
        return QVariant(t.toLongLong());
    return QVariant(t.toDouble());
}

// The callback lets the record set collect text still sitting in the widget, and answers false
// when that text is refused. It captures `this`, so the destructor has to take it back.
FieldLink::FieldLink(db::RecordSet* set, const QString& field) : set_(set), field_(field)
{
    if (set_)
        pendingId_ = set_->addPendingInput([this] { return !modified_ || commit(); });
}

FieldLink::~FieldLink()
{
    // set_ turns null by itself if the record set is destroyed first, and then there is nothing to
    // unregister.
    if (set_)
        set_->removePendingInput(pendingId_);
}

// Must not be called from FieldLink's own constructor: the closing reload() calls showValue(),
// which is pure virtual until the derived class is built. The connections end with `context`,
// since FieldLink is no QObject itself.
void FieldLink::connectSet(QObject* context)
{
    if (!set_)
        return;
    // Typed text survives this signal as long as the record is still in edit.
    QObject::connect(set_.data(), &db::RecordSet::currentChanged, context, [this] {
        if (!startingEdit_ && (!modified_ || !set_->isEditing()))
            reload();
    });
    // Once editing has ended, whether stored or cancelled, the record's value replaces whatever
    // the widget holds.
    QObject::connect(set_.data(), &db::RecordSet::stateChanged, context, [this] {
        if (!startingEdit_ && !set_->isEditing())
            reload();
    });
    // Keeps several widgets on one field in step. commit() leaves modified_ set during setValue(),
    // so a signal from its own store does not reload the box halfway.
    QObject::connect(set_.data(), &db::RecordSet::valueChanged, context, [this](const QString& changed) {
        if (!startingEdit_ && !modified_ && changed.compare(field_, Qt::CaseInsensitive) == 0)
            reload();
    });
    reload();
}

void FieldLink::reload()
{
    modified_ = false;
    loading_ = true;
    // A missing or closed record set shows as null, which leaves the widget blank or unchecked.
    showValue(set_ && set_->isOpen() ? set_->value(field_) : QVariant());
    loading_ = false;
}

bool FieldLink::beginTyping()
{
    if (!set_)
        return false;
    // The keystroke or click has already changed the widget, so every refusal here reloads to undo
    // it.
    if (set_->isFieldReadOnly(field_)) {
        reload();
        return false;
    }
    if (set_->isEditing())
        return true;
    // On an empty form the edit creates the record, whose values every box then shows: every box but
    // this one, which holds the key, click or choice that created it, for the new record to take.
    startingEdit_ = true;
    const bool editing = set_->edit();
    startingEdit_ = false;
    if (!editing) {
        if (!set_->lastError().isEmpty())
            showError(*set_);
        reload();
        return false;
    }
    return true;
}

void FieldLink::followTyping(QLineEdit* edit, QObject* context)
{
    // textEdited comes from the user alone, not from setText(), so showing a value does not start
    // an edit.
    QObject::connect(edit, &QLineEdit::textEdited, context, [this] {
        if (beginTyping())
            markTyped(true);
    });
    QObject::connect(edit, &QLineEdit::editingFinished, context, [this] { commit(); });
}

void FieldLink::takeChoice()
{
    // When the record cannot be edited, beginTyping() has already put the old choice back.
    if (!beginTyping())
        return;
    markTyped(true);
    commit();
}

bool FieldLink::commit()
{
    if (!modified_ || !set_)
        return true;
    QString error;
    // An empty optional means refusal. An optional holding a null QVariant is an accepted value,
    // such as an emptied date, and is stored.
    const std::optional<QVariant> value = typedValue(&error);
    if (!value) {
        ui::showError(error);
        reload();
        return false;
    }
    if (!set_->setValue(field_, *value)) {
        showError(*set_);
        reload();
        return false;
    }
    // Cleared only after the store succeeded; on the refusals above reload() clears it, so the
    // same text is not offered again.
    modified_ = false;
    return true;
}

DbEdit::DbEdit(db::RecordSet* set, const QString& field, QWidget* parent) : QLineEdit(parent), FieldLink(set, field)
{
    setObjectName(field);
    followTyping(this, this);
    connectSet(this);
}

void DbEdit::setNumberMask(const NumberMask& mask)
{
    mask_ = mask;
    setValidator(new QRegularExpressionValidator(numberPattern(mask), this));
    setAlignment(Qt::AlignRight);
    // The constructor has already shown the value without a mask, so it is shown again in the
    // mask's form.
    reload();
}

void DbEdit::showValue(const QVariant& value)
{
    setText(mask_ ? numberText(value, *mask_) : value.toString());
}

std::optional<QVariant> DbEdit::typedValue(QString* error) const
{
    // Without a mask the text is taken exactly as typed, spaces included.
    if (!mask_)
        return QVariant(text());
    const std::optional<QVariant> value = numberValue(text(), *mask_);
    if (!value)
        *error = QStringLiteral("'%1' is not a valid value.").arg(text());
    return value;
}

DbDateEdit::DbDateEdit(db::RecordSet* set, const QString& field, QWidget* parent) : QLineEdit(parent), FieldLink(set, field)
{
    setObjectName(field);
    followTyping(this, this);
    connectSet(this);
}

void DbDateEdit::setDateFormat(const QString& format)
{
    format_ = format;
    reload();
}

QString DbDateEdit::systemShortFormat()
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

void DbDateEdit::showValue(const QVariant& value)
{
    const QDate date = storedDate(value);
    // The full year makes shown text read back as the same date: with a "dd/MM/yy" format, 1998
    // shown as "98" would come back as 2098.
    setText(date.isValid() ? date.toString(fourDigitYearFormat(format_)) : QString());
}

std::optional<QVariant> DbDateEdit::typedValue(QString* error) const
{
    const std::optional<QDate> date = readDate(text(), format_, error);
    if (!date)
        return std::nullopt;
    // readDate() reports empty text as an invalid date, which is stored as null.
    return date->isValid() ? QVariant(*date) : QVariant();
}

DbCheckBox::DbCheckBox(const QString& caption, db::RecordSet* set, const QString& field, const QString& checkedCode,
                       const QString& uncheckedCode, QWidget* parent)
    : QCheckBox(caption, parent), FieldLink(set, field), checked_(checkedCode), unchecked_(uncheckedCode)
{
    setObjectName(field);
    // clicked, unlike toggled, is not sent by setChecked(), so showing a record does not store
    // anything.
    connect(this, &QCheckBox::clicked, this, [this] {
        takeChoice();
    });
    connectSet(this);
}

void DbCheckBox::showValue(const QVariant& value)
{
    // Any value but the checked code, null included, shows as unchecked; the field keeps that
    // value until the user clicks.
    setChecked(value.toString() == checked_);
}

std::optional<QVariant> DbCheckBox::typedValue(QString*) const
{
    return QVariant(isChecked() ? checked_ : unchecked_);
}

DbChoice::DbChoice(db::RecordSet* set, const QString& field, const QList<Item>& items, QWidget* parent)
    : QComboBox(parent), FieldLink(set, field), items_(items)
{
    setObjectName(field);
    // Captions go in by the order of items_, so the combo's index is also the index of the code.
    for (const Item& item : items_)
        addItem(item.caption);
    connect(this, &QComboBox::activated, this, [this] {
        takeChoice();
    });
    connectSet(this);
}

void DbChoice::showValue(const QVariant& value)
{
    const QString code = value.isNull() ? QString() : value.toString();
    // The first item with the code wins. An unknown code leaves -1, which shows no caption rather
    // than a wrong one, and typedValue() refuses that state.
    int found = -1;
    for (int i = 0; i < items_.size() && found < 0; ++i) {
        if (items_[i].code == code)
            found = i;
    }
    setCurrentIndex(found);
}

QString DbChoice::currentCode() const
{
    const int i = currentIndex();
    return i >= 0 && i < items_.size() ? items_[i].code : QString();
}

std::optional<QVariant> DbChoice::typedValue(QString* error) const
{
    const int i = currentIndex();
    if (i < 0 || i >= items_.size()) {
        *error = QStringLiteral("Please choose a value.");
        return std::nullopt;
    }
    return QVariant(items_[i].code);
}

DbLookupCombo::DbLookupCombo(db::RecordSet* set, const QString& field, QWidget* parent) : QComboBox(parent), FieldLink(set, field)
{
    setObjectName(field);
    setEditable(true);
    // Keeps a typed key from being added to the drop-down as a new row.
    setInsertPolicy(QComboBox::NoInsert);
    auto* view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    setView(view);
    // lineEdit() is null until setEditable(true) has run, so this has to come after it.
    followTyping(lineEdit(), this);
    connect(this, &QComboBox::activated, this, [this] {
        takeChoice();
    });
    connectSet(this);
}

void DbLookupCombo::setRows(const QStringList& titles, const QList<QStringList>& rows)
{
    auto* model = new QStandardItemModel(int(rows.size()), int(titles.size()), this);
    model->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < rows.size(); ++r) {
        // A row shorter than the titles leaves its last cells empty; cells beyond the titles are
        // dropped.
        for (int c = 0; c < titles.size() && c < rows[r].size(); ++c)
            model->setItem(r, c, new QStandardItem(rows[r][c]));
    }
    // QComboBox deletes a previous model it owns itself; one it did not delete is still ours.
    QPointer<QAbstractItemModel> old = this->model();
    setModel(model);
    // The first column holds the key, so it is the one shown in the edit box and searched by
    // findText().
    setModelColumn(0);
    if (old && old->parent() == this)
        old->deleteLater();
    reload();
}

void DbLookupCombo::openLookup()
{
    if (!dialog_)
        return;
    const QString chosen = dialog_(currentText());
    // The edit begins only after a key was chosen, so cancelling the dialog leaves the record
    // untouched.
    if (chosen.isEmpty() || !beginTyping())
        return;
    // Set after beginTyping(), whose edit may change the record. setEditText() does not send
    // textEdited, so the text is marked as typed by hand.
    setEditText(chosen);
    markTyped(true);
    commit();
}

void DbLookupCombo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 && dialog_) {
        openLookup();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbLookupCombo::showValue(const QVariant& value)
{
    const QString key = value.toString();
    const int row = findText(key, Qt::MatchExactly);
    // Selecting the row makes the drop-down open on it but also overwrites the text. The key is
    // therefore written last, which also shows a key found in no row.
    if (row >= 0)
        setCurrentIndex(row);
    setEditText(key);
}

std::optional<QVariant> DbLookupCombo::typedValue(QString*) const
{
    // The key is not checked against the rows here; accepting or refusing it is left to setValue()
    // in commit().
    return QVariant(currentText().trimmed());
}

} // namespace dataui
