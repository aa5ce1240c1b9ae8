/*
 * Turns stored IR8A field values into the text, amounts and strike-out flags that the form shows.
 * The functions keep no state, so they can be called in any order, but some results feed others:
 * the strike-out rules for donations expect the finished cell text, in which "NA" stands for no
 * amount as NaRule writes it. Codes are mostly trimmed before they are compared, while text that
 * is passed through keeps its stored form.
 */
#include "Ir8aCellRules.h"

#include "platform/report/DisplayFormat.h"

namespace ir8a {

namespace {

// a / b rounded half away from zero, for a >= 0 and b > 0.
qint64 roundedQuotient(qint64 a, qint64 b) {
    // Adding half the divisor before the integer division rounds without floating point: 7 / 2
    // becomes (14 + 2) / 4 = 4. A negative `a` would round the wrong way, so callers must rule it
    // out.
    return (2 * a + b) / (2 * b);
}

QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

bool IsNricNumber(const QString& newIc) {
    const QString t = newIc.trimmed().toUpper();
    return t.startsWith(QLatin1Char('S')) || t.startsWith(QLatin1Char('T'));
}

QString EmployeeTaxReference(const QString& newIc, const QString& incomeTaxAcNo, const QString& empPassAcNo,
                             const QString& passportNo) {
    // Trimming serves the tests only; the chosen number is returned as stored. The passport number
    // is the last resort and may itself be blank.
    if (IsNricNumber(newIc))
        return newIc;
    if (!incomeTaxAcNo.trimmed().isEmpty())
        return incomeTaxAcNo;
    if (!empPassAcNo.trimmed().isEmpty())
        return empPassAcNo;
    return passportNo;
}

Currency GetValue(Currency amount, bool noRounding) {
    if (noRounding)
        return amount;
    // Integer division drops the fraction toward zero, so 1234.56 becomes 1234.00 and -1.50
    // becomes -1.00.
    return Currency::fromRaw(amount.raw() / Currency::Scale * Currency::Scale);
}

QString NaRule(Currency amount, const QString& format) {
    // Only an exact zero gives "NA". An amount of 0.60 is printed, but becomes "NA" if GetValue
    // has cut it to 0 first.
    if (amount == Currency())
        return QStringLiteral("NA");
    return report::formatScaled(format, amount.raw(), 4);
}

QString ServiceYearsText(const QDate& originalHired, const QDate& termination, int incomeYear) {
    if (!originalHired.isValid())
        return QStringLiteral("0");
    // The last day of the income year is counted as served, hence the + 1, whereas the termination
    // day is not.
    qint64 days = termination.isValid() ? originalHired.daysTo(termination)
                                        : originalHired.daysTo(QDate(incomeYear, 12, 31)) + 1;
    // A hire date after the end date counts as no service, which also keeps the dividend
    // non-negative for roundedQuotient.
    if (days < 0)
        days = 0;
    // Months to four decimals, then years to two, as the form has always computed them.
    const qint64 monthsScaled = roundedQuotient(days * 12 * 10000, 365);
    // Hired on 1 July 2019 with income year 2021 gives 915 days, 300822 as scaled months, then
    // 300822 / 1200 = 251 hundredths, printed as "2.51".
    const qint64 yearsHundredths = roundedQuotient(monthsScaled, 12 * 100);
    QString text = QString::number(yearsHundredths / 100);
    const qint64 cents = yearsHundredths % 100;
    if (cents != 0) {
        // Padding to two digits keeps 5 hundredths as ".05"; one trailing zero is then dropped, so
        // 50 prints as ".5".
        QString fraction = QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
        if (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        text += QLatin1Char('.') + fraction;
    }
    return text;
}

QString CommencementText(const QDate& hired, int incomeYear) {
    if (!hired.isValid())
        return {};
    if (hired.year() >= 1969 && hired.year() != incomeYear)
        return {};
    return dateText(hired);
}

QString CessationText(const QDate& termination, const QDate& lastPayment, int incomeYear) {
    if (!termination.isValid())
        return {};
    // A payment in the income year is enough, yet the termination date is what prints: leaving on
    // 20/12/2004 with a last payment in January 2005 shows 20/12/2004 for 2005.
    const bool inYear =
        (lastPayment.isValid() && lastPayment.year() == incomeYear) || termination.year() == incomeYear;
    return inYear ? dateText(termination) : QString();
}

QString AddressLineWithPostal(const QString& addr3, const QString& postalCode, bool postalCaption) {
    if (postalCode.trimmed().isEmpty())
        return addr3;
    const QString code = (postalCaption ? QStringLiteral("Postal Code (") : QStringLiteral("(")) +
                         postalCode + QLatin1Char(')');
    if (addr3.trimmed().isEmpty())
        return code;
    return addr3 + QStringLiteral("  ") + code;
}

QString EmployerAddress(const QString& addr1, const QString& addr2, const QString& addr3,
                        const QString& postalCode, bool postalCaption) {
    return addr1 + QLatin1Char(' ') + addr2 + QLatin1Char(' ') + addr3 +
           EmployerPostalSuffix(postalCode, postalCaption);
}

QString EmployerPostalSuffix(const QString& postalCode, bool postalCaption) {
    if (postalCode.trimmed().isEmpty())
        return {};
    return (postalCaption ? QStringLiteral("POSTAL CODE (") : QStringLiteral(" (")) + postalCode +
           QLatin1Char(')');
}

QString SexText(const QString& sex) {
    // The comparison is case-sensitive, so "m" gives an empty text.
    const QString s = sex.trimmed();
    if (s == QLatin1String("M"))
        return QStringLiteral("Male");
    if (s == QLatin1String("F"))
        return QStringLiteral("Female");
    return {};
}

QString NspNote(Currency nspAmount, bool supplement) {
    if (supplement || nspAmount == Currency())
        return {};
    // The sign is dropped because the wording already says "Less"; -150.50 and 150.50 read the
    // same.
    const Currency absolute = nspAmount < Currency() ? -nspAmount : nspAmount;
    return QStringLiteral("(Less NSP ") +
           report::formatScaled(QStringLiteral("####0.00"), absolute.raw(), 4) + QLatin1Char(')');
}

QString TaxBorneText(const QString& recordIncomeTax, const QString& parameterIncomeTax) {
    const QString r = recordIncomeTax.trimmed();
    if (r == QLatin1String("F"))
        return QStringLiteral("YES");
    // These two codes leave the answer blank and do not fall back to the year's parameter, as an
    // unlisted or empty code does.
    if (r == QLatin1String("P") || r == QLatin1String("H"))
        return {};
    if (r == QLatin1String("N"))
        return QStringLiteral("NO");
    return parameterIncomeTax.trimmed() == QLatin1String("T") ? QStringLiteral("YES") : QStringLiteral("NO");
}

bool DonationStrikeShown(const QString& fundFlag, const QString& donationsCell) {
    // The flag "X" with "120.00" leaves the name standing, while "X" with "NA" strikes it out.
    // Only the exact text "NA" counts as no amount.
    return !(fundFlag.trimmed() == QLatin1String("X") && donationsCell != QLatin1String("NA"));
}

bool OtherFundStrikeShown(Currency otherFund, const QString& donationsCell) {
    return !(otherFund != Currency() && donationsCell != QLatin1String("NA"));
}

bool CommissionStruckOut(Currency commission, bool supplement, const QString& commPayment,
                         const QString& kind) {
    // With payment "M" the kind "O" is struck out and "M" stays. A blank payment code strikes out
    // both when there is a current-year commission.
    return commission != Currency() && !supplement && commPayment.trimmed() != kind;
}

QString BatchMark(const QString& batchInd) {
    const QString b = batchInd.trimmed();
    return b == QLatin1String("A") || b == QLatin1String("R") ? QStringLiteral("(A)") : QString();
}

QString DeclarationDate(const QDate& printDate) {
    return printDate.isValid() ? printDate.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace ir8a
