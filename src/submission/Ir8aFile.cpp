/*
 * Builds a fixed-width income tax file of 1200-character records, in a normal and a supplementary
 * variant. WriteIr8aProfileFile opens the file, writes the header, looks up each employee's pay
 * row, has Detail lay it out as one record, and closes with the trailer. Detail adds whole dollars
 * to a Totals array that the writer owns and Trailer prints, so the trailer must come after the
 * last detail. Data problems go to the shared error log and the record is still built, while a
 * failed lookup or write drops the file. Some header and date helpers are also open to other
 * files.
 */
#include "Ir8aFile.h"

#include "DataModule4.h"
#include "EmployeeFields.h"
#include "IncomeTaxErrorLog.h"
#include "IncomeTaxFields.h"
#include "IncomeTaxRecordFile.h"
#include "QualifiesForIr8s.h"
#include "SubmissionEmployee.h"
#include "common/IdentityChecks.h"
#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "engine/Ir8aRecord.h"
#include "engine/RecordCompletion.h"
#include "shell/WorkingContext.h"

#include <array>

namespace {

const QString file = QStringLiteral("IR8A");

QString Blanks(int width) { return QString(width, QLatin1Char(' ')); }

// Off is a blank, not "N".
QString Flag(bool on) { return on ? QStringLiteral("Y") : QStringLiteral(" "); }

// Both ends of the year count, so 31 December 2023 is in 2023. An empty date is in no year, which
// callers rely on for employees without a termination date.
bool InYear(const QDate& date, int year)
{
    return !IsEmptyDate(date) && date >= QDate(year, 1, 1) && date <= QDate(year, 12, 31);
}

// Whole dollars of the detail amounts that the trailer adds up, in the trailer's order.
enum Total { Amount, Salary, Bonus, DirectorFee, Others, Exempt, BorneByEr, BorneByEe, Donation, Cpf, Insurance, Mbf };
using Totals = std::array<qint64, 12>;

// The six totals the supplementary trailer carries. The lambda "whole" in Detail asks this before
// adding, so the other six print as zero.
bool SupplementTotal(Total total)
{
    return total == Amount || total == Salary || total == Bonus || total == DirectorFee || total == Others || total == Cpf;
}

// Pos 1 to 1200: 9 characters up to the payer type, 221 of employer fields, 30 blanks, the file
// name in 10 and 930 blanks. The supplementary variant takes the same values but skips the company
// type, payer and company name checks.
QString Header(const IncomeTaxWriter& w, const Ir8aProfile& profile)
{
    const bool supplement = profile.Supplement;
    IncomeTaxErrorLog& log = w.log;
    const Appendix8ARow& para = w.dm.ir8apara();
    // The log keeps a current employee between calls; it is cleared because a header problem
    // belongs to none.
    log.IncomeTaxCurrentEmployee.clear();

    QString companyType = TrimStr(RowText(para, QStringLiteral("COMPANY_TYPE"), log));
    // The length test is needed beside contains(), which is also true for an empty string and for
    // a run such as "45". Anything but one of the five digits is logged and written as "9".
    if (!supplement && (companyType.size() != 1 || !QStringLiteral("14569").contains(companyType))) {
        companyType = QStringLiteral("9");
        log.AppendErrorLog(QStringLiteral("Undefined Company Type!"));
    }
    const QString payerIdType = TrimStr(RowText(para, QStringLiteral("PAYER_ID"), log));
    if (payerIdType.isEmpty() && !supplement)
        log.AppendErrorLog(QStringLiteral(
            "Payer ID Type cannot be blank ! Please select Payer ID Type in Parameter Setup. "));
    // Reading these three into locals fixes the order of their log rows. Inside the long
    // concatenation below, C++ would not promise which operand is evaluated first.
    const QString authorised = AuthorisedPersonField(w);
    const QString registration = EmployerRegistrationField(w.dm, log);
    const QString employer = Latin1Text(GetEmployerName(w.dm, log), QStringLiteral("COMPANY"), log);
    if (TrimStr(employer).isEmpty() && !supplement)
        log.AppendErrorLog(QStringLiteral("Company name cannot be blank!. Please specify company in Parameter Setup. "));

    // The supplementary file is dated one year back: with income year 2024 its header says 2023.
    // Detail makes the same shift in periodYear, and the two must agree.
    const int year = w.dm.Context().IncomeYearNo() - (supplement ? 1 : 0);
    return QStringLiteral("0") + PadTextField(companyType, 1) + PadTextField(QString::number(year), 4) + QStringLiteral("08") +
           PadTextField(payerIdType, 1) + EmployerHeaderFields(w, registration, authorised, employer) + Blanks(30) +
           PadTextField(file, 10) + Blanks(930);
}

// Pos 1 is the type, 2 to 7 the count, then twelve totals of 12 characters from 8 to 151, and 1049
// blanks up to 1200. The totals print in the order of the Total enumerators, so reordering the
// enum moves the columns.
QString Trailer(int count, const Totals& totals, IncomeTaxErrorLog& log)
{
    // Totals the profile does not sum stay 0 because its details never add to them.
    log.IncomeTaxCurrentEmployee.clear();
    QString record = QStringLiteral("2") + PadTextField(QString::number(count), 6);
    int position = 8;
    for (const qint64 total : totals) {
        record += NumberField(FormatIncomeTaxAmount(QStringLiteral("0"), total), 12, TrailerPlace(file), position, log);
        position += 12;
    }
    return record + Blanks(1049);
}

// Pos 2 to 14: the type and the number with every "/" removed.
QString Identity(const SubmissionEmployee& e, const Ir8aProfile& profile, IncomeTaxErrorLog& log)
{
    const bool supplement = profile.Supplement;
    const QString emp = e.EMP_NO;
    QString type;
    QString number;
    // The first number that fits wins: NEW_IC starting with S or T, then the tax number, the pass
    // number and the passport. A NEW_IC with another first letter is passed over, even when it is
    // filled.
    if (e.NEW_IC.startsWith(QLatin1Char('S')) || e.NEW_IC.startsWith(QLatin1Char('T'))) {
        type = QStringLiteral("1");
        number = e.NEW_IC;
        CheckEmployeeIdNo(QStringLiteral("NEW_IC"), e.NEW_IC, e, log);
    } else if (!TrimStr(e.INCOME_TAX_AC_NO).isEmpty()) {
        const QChar first = e.INCOME_TAX_AC_NO.at(0);
        // The non-blank test above makes at(0) valid. The character is read untrimmed, so a
        // leading space is logged too. The check only logs; the number is still written as type 2.
        if (!supplement && first != QLatin1Char('F') && first != QLatin1Char('M') && first != QLatin1Char('G'))
            log.AppendErrorLog(QStringLiteral("Invalid Fin Number# Employee ID: ") + emp);
        type = QStringLiteral("2");
        number = e.INCOME_TAX_AC_NO;
        CheckEmployeeIdNo(QStringLiteral("INCOME_TAX_AC_NO"), e.INCOME_TAX_AC_NO, e, log);
    } else if (!TrimStr(e.EMP_PASS_AC_NO).isEmpty()) {
        // The second character has to be a blank, as in "5 1234567". The size is tested first so
        // that at(1) is never reached on a one-character number.
        if (!supplement && (e.EMP_PASS_AC_NO.size() < 2 || e.EMP_PASS_AC_NO.at(1) != QLatin1Char(' ')))
            log.AppendErrorLog(QStringLiteral("Invalid WP Number# Employee ID: ") + emp);
        type = QStringLiteral("4");
        number = e.EMP_PASS_AC_NO;
        CheckEmployeeIdNo(QStringLiteral("EMP_PASS_AC_NO"), e.EMP_PASS_AC_NO, e, log);
    } else if (!TrimStr(e.PASSPORT_NO).isEmpty()) {
        type = QStringLiteral("6");
        number = e.PASSPORT_NO;
    } else {
        type = QStringLiteral(" ");
        if (supplement)
            log.AppendErrorLog(QStringLiteral("NRIC, FIN/Income Tax No, Employment Pass & Passport Number is empty. "
                                              "Employee ID: ") + emp);
        else
            log.AppendErrorLog(QStringLiteral("Employee ") + emp +
                               QStringLiteral(" NRIC/Fin/Work Permit#/Passport# cannot be blank!"));
    }
    // Slashes go after the checks, which see the stored value, and before the padding, so
    // "12/3456" becomes "123456" and is then filled to 12. Removing them after padding would
    // shorten the record.
    number.remove(QLatin1Char('/'));
    return type + PadTextField(Latin1Text(number, QStringLiteral("NEW_IC"), log), 12);
}

// The IRAS code of the employee's nationality, with the check's rows; empty when there is none.
QString IrasNationCode(const SubmissionEmployee& e, const TDataModule4& dm, bool country, const Ir8aProfile& profile,
                       IncomeTaxErrorLog& log)
{
    // A claim that holds a value is final, and the fallbacks below are for no claim at all.
    if (const std::optional<QString> claim = NationClaimCode(e, dm, country, log))
        return *claim;
    // The supplementary variant writes 999 for an unknown nationality and logs nothing. An unknown
    // country is still logged there and comes back empty, which the caller pads to three blanks.
    if (profile.Supplement && !country)
        return QStringLiteral("999");
    log.AppendErrorLog(QStringLiteral("Employee No ") + e.EMP_NO +
                       (country ? QStringLiteral("  Invalid Country Code!")
                                : QStringLiteral("  Invalid Nationality Code!")));
    return {};
}

// Pos 387 to 395: whether IRAS approved the compensation, and when.
QString CompensationApproval(const Appendix8ARow& a8, bool hasA8, bool compensation, const QString& emp,
                             IncomeTaxErrorLog& log)
{
    // Both columns are read whether or not there is compensation, because the return line writes
    // them in either case. The checks only add log rows.
    const QString approved = TrimStr(RowText(a8, QStringLiteral("RETRENCH_APPROVED"), log));
    const QDate approvalDate = RowDate(a8, QStringLiteral("RETRENCH_APPR_DATE"));
    if (compensation) {
        if (!hasA8)
            log.AppendErrorLog(QStringLiteral("ERR 1000 Employee # ") + emp +
                               QStringLiteral(" Kindly set the value for Approval obtained from IRAS for "
                                              "Compensation/Retrenchment benefits in Benefit In Kind."));
        else if (approved == QLatin1String("Y") && IsEmptyDate(approvalDate))
            log.AppendErrorLog(QStringLiteral("Employee # ") + emp +
                               QStringLiteral(" Approval date from IRAS, must not be blank if compensation/retrenchment "
                                              "is not blank"));
    }
    // A filled approval column is written as it stands. A blank one turns into "Y" when there is
    // compensation and stays blank otherwise, so the missing-row case logged above still yields
    // "Y".
    return (approved.isEmpty() ? Flag(compensation) : PadTextField(approved, 1)) + DateField(approvalDate);
}

// Completes a yyyyMM period with its last day: "202402" becomes "20240229". The QDate is built on
// day 1 so that it is valid for any real month, leap years included. An invalid month adds a
// single "0".
QString CommissionPeriodTo(const QString& period)
{
    const QDate month(period.left(4).toInt(), period.mid(4, 2).toInt(), 1);
    return period + QString::number(month.isValid() ? month.daysInMonth() : 0);
}

// Appends the fields strictly from left to right. The positions handed to the field helpers are
// literals, not computed from the text so far, so changing one width means correcting every later
// position and the closing blanks. Both branches of each profile test must add the same number of
// characters, and log rows come out in field order.
QString Detail(const IncomeTaxWriter& w, const SubmissionEmployee& e, const Ir8aRecord& r, const Ir8aProfile& profile,
               Totals& totals)
{
    const bool supplement = profile.Supplement;
    IncomeTaxErrorLog& log = w.log;
    const TDataModule4& dm = w.dm;
    const Appendix8ARow& para = dm.ir8apara();
    const QString emp = e.EMP_NO;
    const int year = dm.Context().IncomeYearNo();
    const QString place = DetailPlace(emp, file);
    Appendix8ARow a8;
    bool hasA8 = false;
    if (supplement) {
        const std::vector<Appendix8ARow> rows =
            w.dm.Irdx8a(emp, QStringLiteral("O"), QStringLiteral("X"), w.options.Revision);
        // When several rows come back the first is used, so the order of the lookup decides.
        // Without a row a8 stays default-constructed, and hasA8 is what tells CompensationApproval
        // so.
        hasA8 = !rows.empty();
        if (hasA8)
            a8 = rows.front();
    } else {
        hasA8 = FindRunIrdx8a(w, emp, a8);
    }
    const QString zeros9(9, QLatin1Char('0'));
    const QString zeros11(11, QLatin1Char('0'));
    const int periodYear = supplement ? year - 1 : year;
    const bool foreignAddress = TrimStr(e.IS_EA_OLD) == QLatin1String("F");

    // Formats a whole-dollar field and, if "add" is set, also adds the truncated amount to the
    // trailer total. The profile filter sits here, so callers need not know which totals the
    // supplementary trailer sums.
    const auto whole = [&](Currency amount, int width, int position, Total total = Total::Amount, bool add = false) {
        if (add && (!supplement || SupplementTotal(total)))
            totals[total] += TruncCurrencyToDollars(amount);
        return WholeDollarField(amount, width, place, position, log);
    };
    // Cents fields never reach the trailer, so this one takes no total.
    const auto cents = [&](Currency amount, int width, int position) {
        return CentsField(amount, width, place, position, log);
    };

    QString rec = QStringLiteral("1") + Identity(e, profile, log);

    const QString name = Latin1Text(TrimStr(e.EMP_NAME), QStringLiteral("EMP_NAME"), log);
    if (name.isEmpty())
        log.AppendErrorLog(supplement ? QStringLiteral("Employee Name# empty. Employee ID: ") + emp
                                      : QStringLiteral("Employee ") + emp + QStringLiteral(" Name cannot be blank !"));
    rec += PadTextField(name, 40) + Blanks(40);

    const QString address = Latin1Text(EmployeeAddressText(e), QStringLiteral("ADDRESS"), log);
    const bool hasAddress = !address.isEmpty();
    // "F" wins even when the address is empty. Otherwise "C" marks a local address that is present
    // and "N" a missing one.
    rec += foreignAddress ? QStringLiteral("F") : (hasAddress ? QStringLiteral("C") : QStringLiteral("N"));
    // These 56 blanks fill pos 96 to 151. The address goes into the three 30-character lines after
    // them, pos 152 to 241.
    rec += Blanks(10 + 32 + 3 + 5 + 6);
    const QStringList lines = hasAddress ? AddressFields(address) : QStringList{Blanks(30), Blanks(30), Blanks(30)};
    rec += lines.join(QString());

    // A postal code is expected only with a local address. "000000" counts as missing, and a
    // trimmed length other than 6 is logged, but the stored code is written in both cases.
    if (!foreignAddress && hasAddress) {
        const QString postal = TrimStr(e.POSTAL_CODE);
        if (postal.isEmpty() || postal == QLatin1String("000000"))
            log.AppendErrorLog(QStringLiteral("ERR 1000. Employee No ") + emp + QStringLiteral(" Invalid Postal code!"));
        else if (postal.size() != 6)
            log.AppendErrorLog(QStringLiteral("Employee No ") + emp + QStringLiteral(" Postal code must be 6 digits lengths!"));
        rec += PadTextField(Latin1Text(e.POSTAL_CODE, QStringLiteral("POSTAL_CODE"), log), 6);
    } else {
        rec += Blanks(6);
    }
    rec += foreignAddress ? PadTextField(IrasNationCode(e, dm, true, profile, log), 3) : Blanks(3);
    // Kept in a variable because the Section 45 test further down needs it too. A second call
    // could log the same problem twice.
    const QString nationality = IrasNationCode(e, dm, false, profile, log);
    rec += PadTextField(nationality, 3);

    rec += SexAndBirthFields(e, log);

    // Each part loses its cents before the sum, so the amount equals the four whole-dollar fields
    // at 310 to 345: 1000.60 and 200.70 give 1200, where truncating their sum would give 1201. The
    // trailer's Amount therefore equals its Salary, Bonus, DirectorFee and Others together.
    const qint64 amount = TruncCurrencyToDollars(r.GROSSWAGE) + TruncCurrencyToDollars(r.BONUS) +
                          TruncCurrencyToDollars(r.TOTAL) + TruncCurrencyToDollars(r.DIRECTORFEE);
    totals[Total::Amount] += amount;
    rec += NumberField(FormatIncomeTaxAmount(QStringLiteral("0"), amount), 9, place, 263, log);

    const QDate hired = LinkedEmployeeHiredDate(e, e.HIRED_DATE, dm);
    const bool leavesInYear = InYear(e.TERMINATION_DATE, year);
    if (supplement) {
        rec += QString::number(periodYear) + QStringLiteral("0101") + QString::number(periodYear) + QStringLiteral("1231");
        // Ten zeros stand in for the two 5-character amounts at 288 and 293, and the five zeros
        // below for the one at 305. This branch adds 38 characters, as the other does.
        rec += QStringLiteral("0000000000");
        rec += whole(r.CPFEE, 7, 298, Total::Cpf, true);
        rec += QStringLiteral("00000");
    } else {
        // The period is cut to the employment within the year. For 2023, someone hired on 10 April
        // and still employed gets 20230410 to 20231231; a hire date in another year gives
        // 20230101.
        rec += InYear(hired, year) ? DateField(hired) : QString::number(year) + QStringLiteral("0101");
        rec += leavesInYear ? DateField(e.TERMINATION_DATE) : QString::number(year) + QStringLiteral("1231");
        rec += whole(r.MOSQ, 5, 288, Total::Mbf, true);
        rec += whole(r.FUNDAMT, 5, 293, Total::Donation, true);
        rec += whole(r.CPFEE, 7, 298, Total::Cpf, true);
        rec += whole(r.LIPD, 5, 305, Total::Insurance, true);
    }
    rec += whole(r.GROSSWAGE, 9, 310, Total::Salary, true);
    rec += whole(r.BONUS, 9, 319, Total::Bonus, true);
    rec += whole(r.DIRECTORFEE, 9, 328, Total::DirectorFee, true);
    rec += whole(r.TOTAL, 9, 337, Total::Others, true);
    if (supplement) {
        // Covers the four 9-character amounts from 346 to 381.
        rec += zeros9.repeated(4);
    } else {
        rec += whole(r.PROFIT_BEFORE_2003, 9, 346);
        rec += whole(a8.Amount(QStringLiteral("EXEMPT_INCOME")), 9, 355, Total::Exempt, true);
        rec += whole(a8.Amount(QStringLiteral("INC_BORNE_ER")), 9, 364, Total::BorneByEr, true);
        rec += whole(a8.Amount(QStringLiteral("INC_BORNE_EE")), 9, 373, Total::BorneByEe, true);
    }

    rec += Flag(r.VALUEINKIND != Currency());
    const QString s45 = TrimStr(RowText(a8, QStringLiteral("S45"), log));
    const Appendix8ARow* occupation = dm.Code(QStringLiteral("OCU"), e.OCCUPATION);
    // When the indicator is needed, a blank Section 45 value becomes "N". When it is not, a stored
    // "N" is blanked, while other values are kept. The occupation code may not be found, and then
    // an empty description goes into the test.
    if (supplement)
        rec += Blanks(1);
    else if (NeedsSection45Indicator(e.NEW_IC, e.PASSPORT_NO, occupation ? occupation->Text(QStringLiteral("DESC")) : QString(),
                                r.DIRECTORFEE, nationality))
        rec += s45.isEmpty() ? QStringLiteral("N") : PadTextField(s45, 1);
    else
        rec += s45 == QLatin1String("N") ? QStringLiteral(" ") : PadTextField(s45, 1);
    // The employee's own setting comes before the parameter. A filled but unknown value gives a
    // blank and does not fall back; the parameter's "T" counts only when the employee's value is
    // empty.
    const QString borne = TrimStr(a8.Text(QStringLiteral("INCOME_TAX")));
    if (!borne.isEmpty())
        rec += (borne == QLatin1String("F") || borne == QLatin1String("P") || borne == QLatin1String("H")) ? borne
                                                                                                          : QStringLiteral(" ");
    else
        rec += TrimStr(para.Text(QStringLiteral("INCOME_TAX"))) == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral(" ");
    // GRATUITY2 is left out because it is the compensation, with its own flag at 386 and its own
    // amount at 483. Adding it here would report it twice.
    const Currency gratuity = r.GRATUITY1 + r.GRATUITY3 + r.GRATUITY5 + r.GRATUITY4;
    const bool compensation = r.GRATUITY2 != Currency();
    if (supplement) {
        rec += Blanks(3 + 8);
    } else {
        rec += Flag(gratuity != Currency());
        rec += Flag(compensation);
        rec += CompensationApproval(a8, hasA8, compensation, emp, log);
    }
    if (supplement) {
        rec += Blanks(4);
    } else {
        // Marks an employee hired before 1969 who leaves within the income year.
        // GetCommencementDate has the same cut-off, so the two should change together.
        rec += Flag(!IsEmptyDate(hired) && hired < QDate(1969, 1, 1) && leavesInYear);
        // The IR8S writer selects its employees with this same test, there on the type "C" row.
        rec += Flag(QualifiesForIr8s(e, r, a8, dm));
        rec += PadTextField(RowText(a8, QStringLiteral("EXEMPT_IND"), log), 1);
        rec += Blanks(1);
    }

    rec += cents(r.COMMISSIONAMT, 11, 400);
    // The three branches each fill the 17 characters from 411 to 427: two dates and an indicator,
    // or blanks when there is no commission.
    if (r.COMMISSIONAMT != Currency() && supplement) {
        rec += QString::number(periodYear) + QStringLiteral("0101") + QString::number(periodYear) + QStringLiteral("1231");
        rec += PadTextField(RowText(para, QStringLiteral("COMM_PAYMENT"), log), 1);
    } else if (r.COMMISSIONAMT != Currency()) {
        // The parameter holds months, so "202301" and "202312" become 20230101 and 20231231.
        rec += TrimStr(RowText(para, QStringLiteral("COMM_PERIOD1"), log)) + QStringLiteral("01");
        rec += CommissionPeriodTo(TrimStr(RowText(para, QStringLiteral("COMM_PERIOD2"), log)));
        const QString indicator = TrimStr(RowText(para, QStringLiteral("COMM_PAYMENT"), log));
        if (indicator.isEmpty())
            log.AppendErrorLog(QStringLiteral("Invalid blank commission indicator!"));
        rec += PadTextField(indicator, 1);
    } else {
        rec += Blanks(17);
    }
    rec += supplement ? zeros11 : cents(r.PENSIONAMT, 11, 428);
    rec += cents(r.TRANSAMT, 11, 439);
    rec += cents(r.ENTERAMT, 11, 450);
    rec += cents(r.OTHERAMT, 11, 461);
    rec += cents(gratuity, 11, 472);
    rec += cents(r.GRATUITY2, 11, 483);
    if (supplement) {
        // Five 11-character amounts, pos 494 to 548.
        rec += zeros11.repeated(5);
    } else {
        rec += cents(a8.Amount(QStringLiteral("ACCRUED_1")), 11, 494);
        rec += cents(a8.Amount(QStringLiteral("ACCRUED_2")), 11, 505);
        rec += cents(EmployerContribution(a8), 11, 516);
        rec += cents(r.VARIANCE, 11, 527);
        // The profit loses its cents although it goes into a cents field: 1234.56 is passed on as
        // 1234.
        rec += cents(r.PROFIT.truncatedWhole(), 11, 538);
    }
    rec += cents(r.VALUEINKIND, 11, 549);
    rec += supplement ? QStringLiteral("0000000") : whole(a8.Amount(QStringLiteral("OVERSEA_CONT_EE")), 7, 560);
    rec += PadTextField(GetOccupationDesc(e, dm, log), 30);
    if (supplement)
        rec += (leavesInYear ? DateField(hired) : Blanks(8)) + Blanks(8);
    else
        rec += GetCommencementDate(w, e) + (leavesInYear ? DateField(e.TERMINATION_DATE) : Blanks(8));

    // The parameter's date for a paid amount; without one the field stays blank and is logged.
    const auto paidDate = [&](Currency amount, const QString& column, const QString& what) {
        // In the supplementary variant a negative amount still needs its date, since only zero is
        // left out. Normally just a positive amount does.
        if (supplement ? amount == Currency() : amount <= Currency())
            return Blanks(8);
        const QDate date = RowDate(para, column);
        if (IsEmptyDate(date))
            log.AppendErrorLog(QStringLiteral("Employee ") + emp + QStringLiteral(" Date of ") + what +
                               QStringLiteral(" cannot be blank!"));
        return DateField(date);
    };
    if (supplement) {
        // Here the bonus date comes from a different column, and a missing one is not logged.
        const QDate declared = RowDate(para, QStringLiteral("1997_BONUS_DECLARED"));
        rec += r.BONUS != Currency() ? DateField(declared) : Blanks(8);
    } else {
        rec += paidDate(r.BONUS, QStringLiteral("1998_BONUS_DECLARED"), QStringLiteral("declaration of bonus"));
    }
    rec += paidDate(r.DIRECTORFEE, QStringLiteral("DIRECTOR_APPROVAL"), QStringLiteral("approval of director fee"));
    rec += PadTextField(Latin1Text(a8.Text(QStringLiteral("FUND_DESC")), QStringLiteral("FUND_DESC"), log), 60);
    // The fund is named only when there is an employee contribution, the same CPFEE that was
    // written at 298.
    if (r.CPFEE != Currency())
        rec += PadTextField(w.options.DesignatedFund ? QStringLiteral("Designated Pension/Provident Fund")
                                                     : QStringLiteral("CENTRAL PROVIDENT FUND"),
                            60);
    else
        rec += Blanks(60);
    rec += supplement ? Blanks(1) : PadTextField(BankIdToCode(e.BANK_ID), 1);
    // Closes the record: 749 characters are in place, and 8 + 393 + 50 = 451 more reach 1200.
    rec += Blanks(8 + 393 + 50);
    return rec;
}

} // namespace

// For income year 2023, a hire on 1 March 2015 gives blanks, because the ordinary hire date counts
// only within the year. The same date taken from ORIGINAL_HIRED_DATE gives 20150301, as that one
// is dropped only when it lies after the year's end. A date before 1969 is written in either case
// if the employee leaves within the year.
QString GetCommencementDate(const IncomeTaxWriter& writer, const SubmissionEmployee& e)
{
    const int year = writer.dm.Context().IncomeYearNo();
    const bool original = TrimStr(writer.dm.ir8apara().Text(QStringLiteral("DATEOFCOMMENCEMENT"))) == QLatin1String("T") &&
                          !IsEmptyDate(e.ORIGINAL_HIRED_DATE);
    const QDate d = original ? e.ORIGINAL_HIRED_DATE : LinkedEmployeeHiredDate(e, e.HIRED_DATE, writer.dm);
    if (!IsEmptyDate(d) && d < QDate(1969, 1, 1) && InYear(e.TERMINATION_DATE, year))
        return DateField(d);
    if (original)
        return d > QDate(year, 12, 31) ? Blanks(8) : DateField(d);
    return InYear(d, year) ? DateField(d) : Blanks(8);
}

// A blank name is logged but still returned, unpadded; EmployerHeaderFields brings it to its 30
// characters.
QString AuthorisedPersonField(const IncomeTaxWriter& w)
{
    const QString authorised =
        Latin1Text(w.dm.ir8apara().Text(QStringLiteral("AUTHORISED_PERSON")), QStringLiteral("AUTHORISED_PERSON"), w.log);
    if (TrimStr(authorised).isEmpty())
        w.log.AppendErrorLog(QStringLiteral(
            "Authorised person cannot be blank ! Please specify authorised person in Parameter Setup. "));
    return authorised;
}

// The IR8A parameter's own number is used only in API mode and when it is filled; otherwise
// paypara1 supplies it.
QString HeaderTelephone(const IncomeTaxWriter& w)
{
    const QString own = w.dm.ir8apara().Text(QStringLiteral("CTEL_NO"));
    const QString telephone =
        w.options.ApiMode && !TrimStr(own).isEmpty() ? own : w.dm.paypara1().Text(QStringLiteral("CTEL_NO"));
    return Latin1Text(telephone, QStringLiteral("CTEL_NO"), w.log);
}

// The registration number is the one argument not padded here, so it must already have its full
// width: 221 less the 209 characters added below leaves 12.
QString EmployerHeaderFields(const IncomeTaxWriter& w, const QString& registration, const QString& authorised,
                             const QString& employer)
{
    const Appendix8ARow& para = w.dm.ir8apara();
    return registration + PadTextField(authorised, 30) +
           PadTextField(Latin1Text(para.Text(QStringLiteral("DESIGNATION")), QStringLiteral("DESIGNATION"), w.log), 30) +
           PadTextField(employer, 60) + PadTextField(HeaderTelephone(w), 20) +
           PadTextField(Latin1Text(para.Text(QStringLiteral("EMAIL_ADDR")), QStringLiteral("EMAIL_ADDR"), w.log), 60) +
           (w.options.Batch == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("A")) +
           w.options.EffectiveRunDate().toString(QStringLiteral("yyyyMMdd"));
}

IncomeTaxFileResult WriteIr8aFile(const IncomeTaxWriter& writer) { return WriteIr8aProfileFile(writer, Ir8aProfile{}); }

// The totals and the count live in this call, so each run starts from zero. Every exit before the
// end goes through "fail" or StopFile with the open file, so no partial file is reported as
// finished.
IncomeTaxFileResult WriteIr8aProfileFile(const IncomeTaxWriter& w, const Ir8aProfile& profile)
{
    IncomeTaxFileResult result;
    const bool supplement = profile.Supplement;
    // The supplementary variant fixes the row type at "L" and ignores the kind chosen in the
    // options.
    const QString kind = supplement ? QStringLiteral("L") : w.options.Kind;
    const QString path = supplement ? w.options.SupplementFile : w.options.Ir8aFile;
    w.feedback.SetProgressText((supplement ? QStringLiteral("Ready for writing.......... ")
                                           : QStringLiteral("Ready for writing..........")) +
                               path);

    IncomeTaxRecordFile out;
    QString error;
    const auto fail = [&](const QString& message) { return DropFile(w, out, path, result, RunStatus::Error, message); };
    if (TrimStr(path).isEmpty())
        return fail(supplement ? QStringLiteral("The IR8A supplement file has no name.")
                               : QStringLiteral("The IR8A file has no name."));
    if (!OpenRunFile(w, out, path, &error))
        return fail(error);
    if (!out.WriteRecord(Header(w, profile), &error))
        return fail(error);

    Totals totals{};
    const QString label = QStringLiteral("IR8A Process Employee ");
    w.feedback.BeginProgress(static_cast<int>(w.employees.size()), label);
    for (const SubmissionEmployee& e : w.employees) {
        if (!StepEmployee(w, label, e.EMP_NO))
            return StopFile(w, out, path, result, RunStatus::Cancelled);
        const Ir8aRecord* record = w.dm.Ir8ar(e.EMP_NO, kind);
        // Tested before the null check; otherwise a failed lookup would pass for an employee
        // without a row and be skipped.
        if (!w.dm.LookupError().isEmpty())
            return fail(w.dm.LookupError());
        if (!record && supplement)
            continue;
        if (!record) {
            w.feedback.AddMessage(QStringLiteral("Employee ") + e.EMP_NO +
                                  QStringLiteral(" Unable to locate IR8AR record.  Type : ") + kind);
            continue;
        }
        const auto detail = [&] {
            const QString rec = Detail(w, e, *record, profile, totals);
            // Fields are appended without a running length check, so this is where a wrong width
            // shows up. It is only logged, and the record is still returned for writing.
            if (rec.size() != 1200 && !supplement)
                w.log.AppendErrorLog(QStringLiteral("Employee ID: ") + e.EMP_NO +
                                     QStringLiteral(" The record length is invalid. Record length must be as follows: "
                                                    "IR8A - 1200 byte."));
            return rec;
        };
        // Nothing in this function raises result.Count; it is handed over here, and the trailer
        // and the keep-or-remove decision read it afterwards.
        if (!WriteDetailRecord(w, out, e.EMP_NO, QStringLiteral("IR8A"), detail, result.Count, &error))
            return fail(error);
    }
    w.feedback.EndProgress();

    if (!out.WriteRecord(Trailer(result.Count, totals, w.log), &error))
        return fail(error);
    if (!FinishFile(out, path, !supplement || result.Count > 0, &error))
        return fail(error);
    // Checked last because the header, details and trailer all write to the log. If the log itself
    // failed, its rows are incomplete, and the finished file is dropped.
    if (!w.log.Error().isEmpty())
        return fail(w.log.Error());
    w.feedback.SetProgressText(supplement ? QStringLiteral("File(IR8A) Supplement have been generated.")
                                          : QStringLiteral("File(IR8A) have been generated."));
    result.CountLabel = (supplement ? QStringLiteral("Total IR8A Supplement Employee Count : ")
                                    : QStringLiteral("Total IR8A Employee Count : ")) +
                        QString::number(result.Count);
    return result;
}
