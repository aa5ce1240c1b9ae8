/*
 * Computes the check character that belongs to an identity number, and decides from a person's
 * data whether the Section 45 question applies. Both number checks collect seven digits, turn them
 * into a check value from 1 to 11 with shared weights and a prefix-dependent offset, and look that
 * value up in their own letter row. They clear their outputs first, so a rejected number leaves no
 * result of an earlier call behind.
 */
#include "IdentityChecks.h"

#include <array>

namespace {

constexpr std::array<int, 7> Weights = {2, 7, 6, 5, 4, 3, 2};

// v = 11 - ((weighted digits + offset) mod 11), 1..11.
int checkValue(const QString& digits, int offset)
{
    int sum = offset;
    for (int i = 0; i < 7; ++i)
        sum += Weights[static_cast<std::size_t>(i)] * (digits[i].unicode() - u'0');
    // Digits 1234567 with offset 0 sum to 106, remainder 7, so the value is 4; offset 4 gives 110,
    // remainder 0 and the value 11. It is never 0, so v - 1 fits the eleven-character rows.
    return 11 - sum % 11;
}

// Accepts ASCII digits only, unlike QChar::isDigit, because checkValue subtracts the code of '0'
// and needs 0 to 9.
bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

}  // namespace

bool CheckNric(const QString& number, QString& digitForm, QString& letter, QString& cleaned)
{
    digitForm.clear();
    letter.clear();
    cleaned.clear();
    if (number.isEmpty())
        return false;
    const QChar first = number[0];
    if (first.toUpper() != u'S' && first.toUpper() != u'T')
        return false;
    QString digits;
    for (qsizetype i = 1; i < number.size() && digits.size() < 7; ++i) {
        const QChar c = number[i];
        if (c == u'/')
            break;
        if (!isDigit(c))
            return false;
        digits += c;
    }
    if (digits.size() < 7)
        return false;

    static const char Letters[] = "ABCDEFGHIZJ";
    static const char DigitForms[] = "123456789-0";
    const int v = checkValue(digits, first == u'T' ? 4 : 0);
    letter = QStringLiteral(".") + QChar::fromLatin1(Letters[v - 1]);
    digitForm = QStringLiteral(".") + QChar::fromLatin1(DigitForms[v - 1]);
    cleaned = first + digits;
    return true;
}

// A false result carries a reason only for a stray character among the digits; an empty number,
// another first letter or too few digits leave it empty.
bool CheckFin(const QString& number, QString& expected, QString* reason)
{
    expected.clear();
    if (reason)
        reason->clear();
    if (number.isEmpty())
        return false;
    static const QString OldPrefix = QStringLiteral("8/0 ");
    const bool oldForm = number.startsWith(OldPrefix);
    // The older form has no letter: its seven digits start right after the prefix.
    const QString body = oldForm ? number.mid(OldPrefix.size(), 7) : number;
    const QChar first = body.isEmpty() ? QChar() : body[0];
    if (!oldForm && first.toUpper() != u'F' && first.toUpper() != u'G' && first.toUpper() != u'M')
        return false;

    QString digits;
    // Without the prefix, index 0 is the letter and the digits lie at 1 to 7; in the older form
    // they lie at 0 to 6.
    for (qsizetype i = oldForm ? 0 : 1; i < body.size() && i < (oldForm ? 7 : 8); ++i) {
        const QChar c = body[i];
        if (c == u'/')
            break;
        if (!isDigit(c)) {
            if (reason)
                *reason = QStringLiteral("Invalid Fin Number");
            return false;
        }
        digits += c;
    }
    if (digits.size() < 7)
        return false;

    if (oldForm) {
        expected = OldPrefix + digits + QString::number(checkValue(digits, 0));
        return true;
    }
    const int offset = first == u'G' ? 4 : (first == u'M' ? 3 : 0);
    const int v = checkValue(digits, offset);
    static const char Letters[] = "KLMNPQRTUWX";
    // Value 3 would pick 'M' from the row, the same as the prefix letter, so M numbers take 'J'
    // there.
    const QChar letter = (v == 3 && first == u'M') ? QChar(u'J') : QChar::fromLatin1(Letters[v - 1]);
    expected = first + digits + letter;
    return true;
}

// A director's occupation settles the answer, except for a holder of an S or T number with
// nationality code 301, who falls through to the fee test. Without an identity number, the
// presence of a passport number decides.
bool NeedsSection45Indicator(const QString& identityNumber, const QString& passportNumber,
                             const QString& occupation, Currency directorFee, const QString& nationalityCode)
{
    const bool singaporean = nationalityCode == QStringLiteral("301");
    if (occupation.toUpper().contains(QStringLiteral("DIRECTOR"))) {
        if (identityNumber.isEmpty())
            return !passportNumber.isEmpty();
        if (identityNumber.startsWith(u'S') || identityNumber.startsWith(u'T')) {
            if (!singaporean)
                return true;
        } else {
            return !singaporean;
        }
    }
    return !directorFee.isZero();
}
