/*
 * Turns one employee's row, look-ups in the data module and the income year into the texts, dates
 * and amounts that the submission records are built from. The functions keep no state between
 * calls: what they need is passed in, and the run's error log is the one thing they write to. A
 * problem adds a row to that log and the function still returns a value, so one run can report
 * many problems. The employer functions take their row from the data module, which alone decides
 * which company it belongs to.
 */
#include "EmployeeFields.h"

#include "DataModule4.h"
#include "IncomeTaxErrorLog.h"
#include "IncomeTaxFields.h"
#include "SubmissionEmployee.h"
#include "common/DateFunctions.h"
#include "common/IdentityChecks.h"
#include "common/TextFunctions.h"
#include "engine/RecordCompletion.h"
#include "engine/ResidenceValue.h"

namespace {

// Blanks around the text and its case do not count, so " y " is ticked; "YES" and an empty text
// are not.
bool Ticked(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    return t == QLatin1String("T") || t == QLatin1String("TRUE") || t == QLatin1String("1") || t == QLatin1String("Y");
}

} // namespace

QString GetOccupationDesc(const SubmissionEmployee& employee, const TDataModule4& dm, IncomeTaxErrorLog& log)
{
    // A code without a row gives an empty description, which ends in the "cannot be blank" row
    // below.
    const Appendix8ARow* code = dm.Code(QStringLiteral("OCU"), employee.OCCUPATION);
    QString desc = code ? code->Text(QStringLiteral("DESC")) : QString();
    // Checked on the description as stored, before the steps below change it, so the logged row
    // speaks of what the table holds.
    const QString special = SpecialCharacterRow(log, employee.EMP_NO, QStringLiteral("OCCUPATION"), desc);
    if (!special.isEmpty())
        log.AppendErrorLog(special);
    desc = TrimStr(Latin1Only(desc));
    // These are the six typed characters, not a real line break. A description that holds nothing
    // else becomes empty here and is logged, so the blank test has to come after the removal.
    desc.remove(QStringLiteral("#$D#$A"), Qt::CaseInsensitive);
    if (desc.isEmpty())
        log.AppendErrorLog(QStringLiteral("Employee ") + employee.EMP_NO +
                           QStringLiteral(" Occupation description cannot be blank!"));
    return desc;
}

void CheckEmployeeIdNo(const QString& column, const QString& value, const SubmissionEmployee& employee,
                       IncomeTaxErrorLog& log)
{
    const QString prefix = QStringLiteral("Employee ID: ") + employee.EMP_NO;
    if (column == QLatin1String("INCOME_TAX_AC_NO")) {
        QString expected;
        const QString message = prefix + QStringLiteral(" FIN# : ") + value + QStringLiteral(" Invalid FIN#");
        // A number that is no FIN at all fails both tests and is logged twice.
        if (!CheckFin(value, expected))
            log.AppendErrorLog(message);
        if (value != expected)
            log.AppendErrorLog(message);
    } else if (column == QLatin1String("EMP_PASS_AC_NO")) {
        // The older work-permit form with a blank as second character is not a FIN.
        if (value.size() > 1 && value[1] == QLatin1Char(' '))
            return;
        // Needed only for the call: a work permit is judged by the result alone, unlike the tax
        // number above.
        QString expected;
        if (!CheckFin(value, expected))
            log.AppendErrorLog(prefix + QStringLiteral(" WP# : ") + value + QStringLiteral(" Invalid WP#"));
    } else if (column == QLatin1String("NEW_IC")) {
        QString digitForm, letter, cleaned;
        if (!CheckNric(value, digitForm, letter, cleaned))
            log.AppendErrorLog(prefix + QStringLiteral(" NRIC# : ") + value + QStringLiteral(" Invalid NRIC#"));
    }
}

QDate LinkedEmployeeHiredDate(const SubmissionEmployee& employee, const QDate& date, const TDataModule4& dm)
{
    // A merge row wins even when its HIRED_DATE is empty: the result is then a null date and not
    // the date passed in.
    const Appendix8ARow* merge = dm.EmpMerge(employee.EMP_NO);
    return merge ? RowDate(*merge, QStringLiteral("HIRED_DATE")) : date;
}

QString GetEmployerName(const TDataModule4& dm)
{
    return dm.HasEmployerRow() ? dm.EmployerRow().Text(QStringLiteral("COMPANY")) : QString();
}

QString GetEmployerName(const TDataModule4& dm, IncomeTaxErrorLog& log)
{
    // Logs first and then shares the silent overload, so both give the same name; without the row
    // that is an empty text.
    if (!dm.HasEmployerRow())
        log.AppendErrorLogOnce(dm.MissingEmployerRowMessage());
    return GetEmployerName(dm);
}

QString EmployerRegistrationField(const TDataModule4& dm, IncomeTaxErrorLog& log)
{
    if (!dm.HasEmployerRow()) {
        log.AppendErrorLogOnce(dm.MissingEmployerRowMessage());
        // The blanks keep the field's width, so what the header puts after it stays in its column.
        return QString(12, QLatin1Char(' '));
    }
    const QString registration = Latin1Text(dm.EmployerRow().Text(QStringLiteral("CO_REG")), QStringLiteral("CO_REG"), log);
    return PadRightText(NormalisePayerId(registration, log), 12, QLatin1Char(' '));
}

QString EmployeeAddressText(const SubmissionEmployee& employee)
{
    // An empty part still leaves its blank: with ADDR2 empty, "A" and "C" give "A  C" with two
    // blanks. The joined text is trimmed only for the test below, not in the result.
    const QString joined = TrimStr(employee.ADDR1) + QLatin1Char(' ') + TrimStr(employee.ADDR2) + QLatin1Char(' ') +
                           TrimStr(employee.ADDR3);
    return TrimStr(joined).isEmpty() ? QString() : joined;
}

QString EmployeeNameField(const SubmissionEmployee& employee, IncomeTaxErrorLog& log)
{
    return PadTextField(Latin1Text(TrimStr(employee.EMP_NAME), QStringLiteral("EMP_NAME"), log), 40) +
           QString(40, QLatin1Char(' '));
}

QString SexAndBirthFields(const SubmissionEmployee& employee, IncomeTaxErrorLog& log)
{
    // A blank sex is logged but still padded to one character, so the date of birth keeps its
    // position.
    if (TrimStr(employee.SEX).isEmpty())
        log.AppendErrorLog(QStringLiteral("Employee No ") + employee.EMP_NO + QStringLiteral(" Sex cannot be blank !"));
    const QString sex = PadTextField(employee.SEX, 1);
    if (IsEmptyDate(employee.DOB))
        log.AppendErrorLog(QStringLiteral("Employee ") + employee.EMP_NO + QStringLiteral(" DOB cannot be blank!"));
    return sex + DateField(employee.DOB);
}

QString RowText(const Appendix8ARow& row, const QString& column, IncomeTaxErrorLog& log)
{
    return Latin1Text(row.Text(column), column, log);
}

std::optional<QString> NationClaimCode(const SubmissionEmployee& employee, const TDataModule4& dm, bool country,
                                       IncomeTaxErrorLog& log)
{
    const Appendix8ARow* code = dm.Code(QStringLiteral("NAT"), employee.NATIONAL_CODE);
    // No row and a blank code are different answers: no row returns nothing and logs nothing here,
    // a blank N1CLAIM is logged and returned as an empty text.
    if (!code)
        return std::nullopt;
    const QString claim = TrimStr(RowText(*code, QStringLiteral("N1CLAIM"), log));
    if (claim.isEmpty())
        log.AppendErrorLog(QStringLiteral("Employee # ") + employee.EMP_NO +
                           (country ? QStringLiteral(" blank IRAS Country ID : ")
                                    : QStringLiteral(" blank IRAS national_code ID : ")) +
                           employee.NATIONAL_CODE);
    return claim;
}

Currency ApportionApp8aAnnualValue(const Appendix8ARow& row, int incomeYear)
{
    const Currency annualValue = row.Amount(QStringLiteral("AV/RENT_EMPLOYER"));
    // An overwritten value is taken as entered: the days and the number of sharers are not looked
    // at.
    if (Ticked(row.Text(QStringLiteral("OVERWRITE"))))
        return TruncateCurrency(100, annualValue);
    // toInt gives 0 for an empty or non-numeric text, so a missing number of sharers yields a zero
    // amount and no apportionment.
    const int sharers = row.Text(QStringLiteral("NO_OF_EMP_SHARE")).toInt();
    if (sharers <= 0)
        return {};
    // The days are set against the length of the income year itself: 366 for 2024, 365 for 2023.
    return ApportionedAnnualValue(row.Amount(QStringLiteral("NO_OF_DAY")), LeapYear(incomeYear) ? 366 : 365,
                                  annualValue, sharers);
}

PlainIdentity EmployeePlainIdentity(const SubmissionEmployee& e)
{
    // The first match wins. NEW_IC counts only when it starts with a capital S or T; otherwise the
    // tax number, the work permit and the passport are tried in that order, each passed over when
    // blank.
    PlainIdentity id{QStringLiteral(" "), QString()};
    if (e.NEW_IC.startsWith(QLatin1Char('S')) || e.NEW_IC.startsWith(QLatin1Char('T')))
        id = {QStringLiteral("1"), e.NEW_IC};
    else if (!TrimStr(e.INCOME_TAX_AC_NO).isEmpty())
        id = {QStringLiteral("2"), e.INCOME_TAX_AC_NO};
    else if (!TrimStr(e.EMP_PASS_AC_NO).isEmpty())
        id = {QStringLiteral("4"), e.EMP_PASS_AC_NO};
    else if (!TrimStr(e.PASSPORT_NO).isEmpty())
        id = {QStringLiteral("6"), e.PASSPORT_NO};
    id.number.remove(QLatin1Char('/'));
    return id;
}
