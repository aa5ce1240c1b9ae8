/*
 * Turns each employee's IR8A record into the lines of the IR8A file, and with a derived class into
 * those of the supplement. Write fills a MessageLoop and leaves the file handling to RunMessage;
 * for each employee it looks up the record and codes, gathers them in a Detail and calls
 * DetailLines, which puts the segments together through virtual methods. The amount methods add to
 * totals_ as they build their lines, and Trailer writes those sums, so it must run after the last
 * employee. Bad or absent data is logged and the line is still written, which keeps the layout
 * whole.
 */
#include "Ir8aMessage.h"

#include "IraslineFields.h"
#include "common/DateFunctions.h"
#include "common/IdentityChecks.h"
#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "engine/Ir8aRecord.h"
#include "engine/RecordCompletion.h"
#include "shell/WorkingContext.h"
#include "submission/DataModule4.h"
#include "submission/EmployeeFields.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/IncomeTaxFields.h"
#include "submission/QualifiesForIr8s.h"
#include "submission/SubmissionEmployee.h"

namespace gateway {

namespace {

QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }
QString YesNo(bool yes) { return yes ? QStringLiteral("Y") : QStringLiteral("N"); }

// The tags carry their two blanks, so a qualifier appended to one starts at the sixth character.
const QString RFF = QStringLiteral("RFF  ");
const QString MOA = QStringLiteral("MOA  ");
const QString DTM = QStringLiteral("DTM  ");

// Ignores surrounding blanks but not case: " S1234567D" counts as an NRIC, "s1234567d" does not.
bool StartsWithNric(const QString& newIc)
{
    const QString t = TrimStr(newIc);
    return t.startsWith(QLatin1Char('S')) || t.startsWith(QLatin1Char('T'));
}

// A commission period "YYYYMM" with a real month.
bool ValidPeriod(const QString& period)
{
    // With the length fixed at six, the month is exactly the last two characters. "202312" passes,
    // "202313" and "202300" fail on the month and "2023-1" on the dash.
    if (period.size() != 6)
        return false;
    for (const QChar c : period) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // The loop has let through ASCII digits alone, so toInt cannot fail here.
    const int month = period.mid(4, 2).toInt();
    return month >= 1 && month <= 12;
}

// The supplement reports a bonus for the year before the income year. It keeps the base's Write,
// DetailLines and Trailer and replaces the steps between them. Each replaced list must keep the
// number and order of lines of the base's list, as both files share one layout.
class SupplementMessage : public Ir8aMessage {
public:
    using Ir8aMessage::Ir8aMessage;

protected:
    QString Path() const override { return w_.options.SupplementFile; }
    GatewayFile Kind() const override { return GatewayFile::Supplement; }
    QString RecordType() const override { return QStringLiteral("L"); }
    // A negative bonus is taken as well; a bonus of zero skips the employee, who then gets no
    // sequence number.
    bool Takes(const Ir8aRecord& r) const override { return r.BONUS != Currency(); }
    bool ReadsAppendix8A() const override { return false; }
    bool ChecksIdentityForms() const override { return false; }
    QString ReadyText() const override { return QStringLiteral("Ready for writing.......... ") + Path(); }
    QString DoneText() const override { return QStringLiteral("File (IR8A Supplementary) have been generated."); }
    QString CountLabelText() const override { return QStringLiteral("Total IR8A Supplement Employee Count : "); }

    // Returns the same eleven qualifiers in the same order as the base. Most are a fixed "N" or
    // blank, because a bonus-only record has no benefits, gratuities or commission to tell of.
    QStringList Indicators(const Detail& d) override
    {
        const QString n2 = QStringLiteral("N  ");
        // No Appendix 8A row is read for the supplement, so the company setting alone decides
        // whether the tax is borne.
        const bool borne = TrimStr(w_.dm.ir8apara().Text(QStringLiteral("INCOME_TAX"))) == QLatin1String("T");
        const QDate hired = HiredDate(d.e);
        const QString address = TrimStr(d.e.ADDR1 + d.e.ADDR2 + d.e.ADDR3);
        // The foreign test comes first, so a foreign employee without any address still gets "F".
        // Otherwise "C" stands for an address on file and "N" for none.
        const QString addressKind = TrimStr(d.e.IS_EA_OLD) == QLatin1String("F") ? QStringLiteral("F")
                                    : !address.isEmpty()                          ? QStringLiteral("C")
                                                                                  : QStringLiteral("N");
        return {RFF + QStringLiteral("AWQ") + n2,
                RFF + QStringLiteral("AWR") + n2,
                RFF + QStringLiteral("AWS") + FixWidthLeft(borne ? QStringLiteral("F") : QStringLiteral("N"), 3),
                RFF + QStringLiteral("AWT") + FixWidthLeft(QStringLiteral("N"), 3),
                RFF + QStringLiteral("AWU") + n2,
                RFF + QStringLiteral("AWV") +
                    YesNo(!IsEmptyDate(hired) && hired < QDate(1969, 1, 1) && InYear(d.e.TERMINATION_DATE, Year())) +
                    Blanks(2),
                RFF + QStringLiteral("AWWN"),
                RFF + QStringLiteral("AWX") + Blanks(3),
                RFF + QStringLiteral("AWB") + addressKind + Blanks(2),
                RFF + QStringLiteral("AWC") + n2,
                RFF + QStringLiteral("AWD") + Blanks(3)};
    }

    void CheckParty(const Detail& d) override
    {
        // Asks whether the occupation code has a row, not whether its description has text. The
        // base's checks on passport holders and postal codes are not run for this file.
        if (!d.hasOccupation)
            w_.log.AppendErrorLog(QStringLiteral("Employee ") + d.e.EMP_NO +
                                  QStringLiteral(" Occupation description cannot be blank!"));
    }

    // The bonus is the only income here, so it is both the gross amount and the bonus amount. A
    // bonus of 1500.75 with a CPFEE of 300.40 writes 1500 under 128 and 369 and 300 under 368, and
    // adds the same whole dollars to the totals. The totals not touched here stay at the zero
    // Write gave them.
    QStringList Amounts(const Detail& d) override
    {
        const QString zero = QStringLiteral("0");
        const qint64 bonus = TruncCurrencyToDollars(d.r.BONUS);
        const qint64 cpf = TruncCurrencyToDollars(d.r.CPFEE);
        totals_[T353] += bonus;
        totals_[T355] += bonus;
        totals_[T359] += cpf;
        QStringList lines = {Moa(QStringLiteral("128"), QString::number(bonus), d),
                             Moa(QStringLiteral("367"), zero, d),
                             Moa(QStringLiteral("368"), QString::number(cpf), d),
                             Moa(QStringLiteral("67 "), zero, d),
                             Moa(QStringLiteral("776"), zero, d),
                             Moa(QStringLiteral("369"), QString::number(bonus), d),
                             Moa(QStringLiteral("340"), zero, d)};
        // The other qualifiers are still written, each with zero, which brings the list to the 27
        // lines of the base in the same order.
        for (const char* q : {"275", "265", "341", "342", "343", "344", "345", "346", "347", "348", "349", "350",
                              "351", "352", "366", "370", "371", "372", "373", "374"})
            lines << Moa(QLatin1String(q), zero, d);
        return lines;
    }

    // Covers the whole year before the income year: for income year 2023 the period runs from
    // 20220101 to 20221231, and the latter is also given as the bonus date under 161. A
    // termination date appears only if it falls in that earlier year.
    QStringList Dates(const Detail& d) override
    {
        const int previous = Year() - 1;
        const QString year = QString::number(previous);
        return {DTM + QStringLiteral("155") + year + QStringLiteral("0101"),
                DTM + QStringLiteral("156") + year + QStringLiteral("1231"),
                DTM + QStringLiteral("157") + DateField(HiredDate(d.e)),
                DTM + QStringLiteral("158") +
                    (InYear(d.e.TERMINATION_DATE, previous) ? DateField(d.e.TERMINATION_DATE) : Blanks(8)),
                DTM + QStringLiteral("159") + Blanks(8),
                DTM + QStringLiteral("160") + Blanks(8),
                DTM + QStringLiteral("161") + year + QStringLiteral("1231"),
                DTM + QStringLiteral("162") + Blanks(8),
                DTM + QStringLiteral("163") + Blanks(8),
                DTM + QStringLiteral("164") + Blanks(8)};
    }

    QString FundDescription(const Detail&) override { return QStringLiteral("FTX  AEV") + Blanks(60); }
};

} // namespace

// A fresh message object serves each file, so the totals of one file cannot run into the next.
IncomeTaxFileResult WriteIr8aFile(const GatewayWriter& writer) { return Ir8aMessage(writer).Write(); }

IncomeTaxFileResult WriteIr8aSupplementFile(const GatewayWriter& writer)
{
    writer.feedback.SetProgressText(QStringLiteral("Prepare for writing........please wait"));
    return SupplementMessage(writer).Write();
}

QString Ir8aMessage::Path() const { return w_.options.Ir8aFile; }

QString Ir8aMessage::ReadyText() const { return QStringLiteral("Ready for writing..........") + Path(); }

int Ir8aMessage::Year() const { return w_.dm.Context().IncomeYearNo(); }

// Both ends of the year count. An empty date is in no year, so callers need not test for one
// first.
bool Ir8aMessage::InYear(const QDate& date, int year) const
{
    return !IsEmptyDate(date) && date >= QDate(year, 1, 1) && date <= QDate(year, 12, 31);
}

QDate Ir8aMessage::HiredDate(const SubmissionEmployee& e) const { return LinkedEmployeeHiredDate(e, e.HIRED_DATE, w_.dm); }

QString Ir8aMessage::Text(const QString& value, const QString& segment) { return Latin1Text(value, segment, w_.log); }

// Keeps the cents, unlike the amounts that go through TruncCurrencyToDollars. The batch letter is
// passed on because the formatting depends on it.
QString Ir8aMessage::Cents(Currency amount) const
{
    return FormatSubmissionAmount(QStringLiteral("0.00"), amount, w_.options.Batch);
}

// The qualifier must come in three characters, which is why 67 is passed with a trailing blank; it
// is trimmed only for the text that names the field in the log.
QString Ir8aMessage::Moa(const QString& qualifier, const QString& amount, const Detail& d)
{
    return MOA + qualifier +
           NumberFieldLeft(amount, 13, d.where + QStringLiteral(" MOA ") + qualifier.trimmed(), w_.log);
}

IncomeTaxFileResult Ir8aMessage::Write()
{
    // Reset here, so calling Write again on the same object does not add to the sums of the first
    // call.
    totals_ = {};
    int count = 0;
    MessageLoop loop;
    loop.Kind = Kind();
    loop.Path = Path();
    loop.ReadyText = ReadyText();
    loop.EmployeeText = QStringLiteral("IR8A Process Employee ");
    loop.DoneText = DoneText();
    loop.Employee = [&](const SubmissionEmployee& e, QStringList& lines, QString&) {
        // An employee may be in the run through a record of another type, so a missing record of
        // this type is a skip and not an error.
        const Ir8aRecord* record = w_.dm.Ir8ar(e.EMP_NO, RecordType());
        if (!record || !Takes(*record))
            return true;
        // Stays an empty row when it is not read or the employee has none; the code below takes
        // its blank texts and zero amounts as "not given".
        Appendix8ARow a8;
        if (ReadsAppendix8A())
            FindRunIrdx8a(w_, e.EMP_NO, a8);
        const Appendix8ARow* occupation = w_.dm.Code(QStringLiteral("OCU"), e.OCCUPATION);
        const Appendix8ARow* nation = w_.dm.Code(QStringLiteral("NAT"), e.NATIONAL_CODE);
        // Both code rows may be null. hasOccupation keeps a code without a row apart from a row
        // with a blank description, since both leave the text empty. The nationality is kept raw
        // and goes through Text where it is written, so that the log names the right segment.
        const Detail d{e,
                       *record,
                       a8,
                       QStringLiteral("Employee ") + e.EMP_NO,
                       occupation ? Text(occupation->Text(QStringLiteral("DESC")), QStringLiteral("NAD")) : QString(),
                       occupation != nullptr,
                       nation ? nation->Text(QStringLiteral("N1CLAIM")) : QString()};
        // Counted only after the skips above, so the sequence numbers run 1, 2, 3 without gaps and
        // the last one equals the trailer's count.
        lines = DetailLines(d, ++count);
        return true;
    };
    // Takes count by reference: RunMessage calls this after the last employee, when the count is
    // final.
    loop.Trailer = [&] { return Trailer(count); };
    IncomeTaxFileResult result = RunMessage(w_, loop);
    // The result of a cancelled or failed file keeps its default count and label.
    if (result.IsOk()) {
        result.Count = count;
        result.CountLabel = CountLabelText() + QString::number(count);
    }
    return result;
}

// Puts the segments in the order of the message. The calls also decide the order of the log rows,
// since the checks run while the lines are built. A blank sex or date of birth is logged and its
// line written all the same; the logged row later keeps the set from being published.
QStringList Ir8aMessage::DetailLines(const Detail& d, int sequence)
{
    QStringList lines;
    lines << QStringLiteral("LIN  ") + NumberFieldLeft(QString::number(sequence), 4, d.where + QStringLiteral(" LIN"), w_.log);
    lines << RFF + QStringLiteral("AWJ1") + Blanks(2);
    lines << IdentityTypeLine(d.e, ChecksIdentityForms(), w_.log);
    lines << Nationality(d);
    if (TrimStr(d.e.SEX).isEmpty())
        w_.log.AppendErrorLog(QStringLiteral("Employee No ") + d.e.EMP_NO + QStringLiteral(" Sex cannot be blank !"));
    lines << RFF + QStringLiteral("AWP") + Text(d.e.SEX, QStringLiteral("RFF")) + Blanks(2);
    lines << Indicators(d);
    lines << RFF + BankCodeToIrasChar(d.e.BANK_ID);
    lines << Party(d);
    lines << Amounts(d);
    if (IsEmptyDate(d.e.DOB))
        w_.log.AppendErrorLog(QStringLiteral("Employee ") + d.e.EMP_NO + QStringLiteral(" DOB cannot be blank!"));
    lines << DTM + QStringLiteral("329") + DateField(d.e.DOB);
    lines << Dates(d);
    lines << FundDescription(d);
    // The fund is named only when there is a CPFEE amount; otherwise its 60 characters stay blank.
    // An empty FundName is the box's first choice and gives the default text.
    QString fund = Blanks(60);
    if (d.r.CPFEE != Currency())
        fund = FixWidthLeft(w_.FundName.isEmpty() ? QStringLiteral("CENTRAL PROVIDENT FUND") : Text(w_.FundName, QStringLiteral("FTX")), 60);
    lines << QStringLiteral("FTX  AEW") + Blanks(26) + fund;
    return lines;
}

// A nationality code without a row is written as 999 and not logged here. A row whose N1CLAIM is
// blank is logged, because it can be put right in the code table.
QString Ir8aMessage::Nationality(const Detail& d)
{
    // Looked up again because d.nationality is empty both for a missing row and for a blank
    // N1CLAIM, and the two are handled differently.
    const Appendix8ARow* nation = w_.dm.Code(QStringLiteral("NAT"), d.e.NATIONAL_CODE);
    QString code = QStringLiteral("999");
    if (nation) {
        code = Text(d.nationality, QStringLiteral("RFF"));
        if (TrimStr(code).isEmpty())
            w_.log.AppendErrorLog(QStringLiteral("Employee # ") + d.e.EMP_NO + QStringLiteral(" blank IRAS national_code ID : ") +
                                  d.e.NATIONAL_CODE);
    }
    return RFF + QStringLiteral("AWO") + code;
}

// A given S45 value is used as it stands, whether or not the indicator is needed. "N" is filled in
// only when it is needed and S45 is blank.
QString Ir8aMessage::Section45(const Detail& d)
{
    const QString s = TrimStr(d.a8.Text(QStringLiteral("S45")));
    const bool applies = NeedsSection45Indicator(d.e.NEW_IC, d.e.PASSPORT_NO, d.occupation, d.r.DIRECTORFEE, d.nationality);
    return RFF + QStringLiteral("AWR") + (applies && s.isEmpty() ? QStringLiteral("N") : Text(s, QStringLiteral("RFF"))) +
           Blanks(2);
}

QStringList Ir8aMessage::Indicators(const Detail& d)
{
    const SubmissionEmployee& e = d.e;
    const Ir8aRecord& r = d.r;
    const Appendix8ARow& para = w_.dm.ir8apara();
    const QString y2 = QStringLiteral("  ");

    // The employee's own value comes first and the company setting fills in for a blank. A value
    // other than "F", "P" or "H" becomes "N"; it does not fall back to the company setting.
    QString borne = TrimStr(d.a8.Text(QStringLiteral("INCOME_TAX")));
    if (borne.isEmpty())
        borne = TrimStr(para.Text(QStringLiteral("INCOME_TAX"))) == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral("N");
    else if (borne != QLatin1String("F") && borne != QLatin1String("P") && borne != QLatin1String("H"))
        borne = QStringLiteral("N");

    const QDate hired = HiredDate(e);
    // Needs both a hire date before 1969 and a termination in the income year. Hired on 31
    // December 1968 and leaving this year gives "Y"; hired a day later gives "N".
    const bool before1969 = !IsEmptyDate(hired) && hired < QDate(1969, 1, 1) && InYear(e.TERMINATION_DATE, Year());
    // Both branches are meant to fill three characters, a one-letter payment code with two blanks
    // or three blanks, so the line keeps its length.
    const QString commission =
        r.COMMISSIONAMT != Currency() ? Text(para.Text(QStringLiteral("COMM_PAYMENT")), QStringLiteral("RFF")) + y2 : Blanks(3);
    const QString address = TrimStr(e.ADDR1 + e.ADDR2 + e.ADDR3);
    const QString addressKind = TrimStr(e.IS_EA_OLD) == QLatin1String("F") ? QStringLiteral("F")
                                : !address.isEmpty()                       ? QStringLiteral("C")
                                                                           : QStringLiteral("N");
    const QString exempt = TrimStr(d.a8.Text(QStringLiteral("EXEMPT_IND")));
    const QString approved = TrimStr(d.a8.Text(QStringLiteral("RETRENCH_APPROVED")));
    // One blank stands for "no such payment", while "N" stands for a GRATUITY2 amount without an
    // approval on record.
    QString approval = QStringLiteral(" ");
    if (r.GRATUITY2 != Currency())
        approval = approved.isEmpty() ? QStringLiteral("N") : Text(approved, QStringLiteral("RFF"));

    // The order of the list is the order in the file. GRATUITY2 has its own indicator, AWU, and is
    // therefore left out of the test under AWT, which asks about the other four.
    return {RFF + QStringLiteral("AWQ") + YesNo(r.VALUEINKIND != Currency()) + y2,
            Section45(d),
            RFF + QStringLiteral("AWS") + FixWidthLeft(borne, 3),
            RFF + QStringLiteral("AWT") +
                FixWidthLeft(YesNo(r.GRATUITY1 != Currency() || r.GRATUITY3 != Currency() || r.GRATUITY5 != Currency() ||
                                   r.GRATUITY4 != Currency()),
                             3),
            RFF + QStringLiteral("AWU") + YesNo(r.GRATUITY2 != Currency()) + y2,
            RFF + QStringLiteral("AWV") + YesNo(before1969) + y2,
            // The IR8S file asks the same question, so the indicator and that file agree.
            RFF + QStringLiteral("AWW") + YesNo(QualifiesForIr8s(e, r, d.a8, w_.dm)) + y2,
            RFF + QStringLiteral("AWX") + commission,
            RFF + QStringLiteral("AWB") + addressKind + y2,
            RFF + QStringLiteral("AWC") + FixWidthLeft(exempt.isEmpty() ? QStringLiteral("N") : Text(exempt, QStringLiteral("RFF")), 3),
            RFF + QStringLiteral("AWD") + approval + y2};
}

void Ir8aMessage::CheckParty(const Detail& d)
{
    const SubmissionEmployee& e = d.e;
    // True when the passport is the identity IdentityTypeLine would pick, that is, when the three
    // before it are blank.
    const bool passportOnly = !StartsWithNric(e.NEW_IC) && TrimStr(e.INCOME_TAX_AC_NO).isEmpty() &&
                              TrimStr(e.EMP_PASS_AC_NO).isEmpty() && !TrimStr(e.PASSPORT_NO).isEmpty();
    const QString occupation = d.occupation.toUpper();
    // The upper-cased description need only contain one of the words, so "Managing Director"
    // passes. An occupation code without a row gives an empty description and is logged.
    if (passportOnly && !occupation.contains(QLatin1String("DIRECTOR")) && !occupation.contains(QLatin1String("SEAMAN")) &&
        !occupation.contains(QLatin1String("SEAMEN")) && !occupation.contains(QLatin1String("SEAFARER")))
        w_.log.AppendErrorLog(QStringLiteral("Employee # ") + e.EMP_NO +
                              QStringLiteral(" The occupation is not \"DIRECTOR/SEAMAN/SEAMEN/SEAFARER\" "));
    const bool hasAddress = !TrimStr(e.ADDR1 + e.ADDR2 + e.ADDR3).isEmpty();
    // Asked only for a local address, since Party leaves the postal code blank for a foreign one
    // or when there is no address.
    if (hasAddress && TrimStr(e.IS_EA_OLD) != QLatin1String("F") && TrimStr(e.POSTAL_CODE).isEmpty())
        w_.log.AppendErrorLog(QStringLiteral("Employee ") + e.EMP_NO + QStringLiteral(" Postal code cannot be blank!"));
}

QString Ir8aMessage::PartyOccupation(const Detail& d)
{
    // "NONE" stands for a code without a row; a row with a blank description writes blanks.
    return d.hasOccupation ? d.occupation : QStringLiteral("NONE");
}

// Builds the longest line of the employee, a fixed layout of 595 characters. The identity comes
// first and CheckParty second, so their log rows appear in that order, and both run before the
// address is put together.
QString Ir8aMessage::Party(const Detail& d)
{
    const SubmissionEmployee& e = d.e;
    IncomeTaxErrorLog& log = w_.log;
    const QString id = PayeeIdentity(e, true, log);
    CheckParty(d);

    const bool foreign = TrimStr(e.IS_EA_OLD) == QLatin1String("F");
    const QString joined = TrimStr(e.ADDR1) + QLatin1Char(',') + TrimStr(e.ADDR2) + QLatin1Char(',') + TrimStr(e.ADDR3);
    // Tested on the bare fields, because the joined text holds its two commas even when all three
    // parts are blank.
    const bool hasAddress = !TrimStr(e.ADDR1 + e.ADDR2 + e.ADDR3).isEmpty();
    // Wrapped at 29 for fields of 30, so at least one blank stays between an address line and what
    // follows.
    const QStringList wrapped = hasAddress ? WrapAddressLines(Text(joined, QStringLiteral("NAD")), 29) : QStringList();

    QString country = Blanks(3);
    // A foreign address needs the country. A missing nationality row and a blank country code are
    // logged with different texts, and in both cases three blanks are written, so the line keeps
    // its length.
    if (foreign) {
        const Appendix8ARow* nation = w_.dm.Code(QStringLiteral("NAT"), e.NATIONAL_CODE);
        if (!nation)
            log.AppendErrorLog(QStringLiteral("Employee No ") + e.EMP_NO + QStringLiteral("  Invalid Country Code!"));
        else if (TrimStr(d.nationality).isEmpty())
            log.AppendErrorLog(QStringLiteral("Employee # ") + e.EMP_NO + QStringLiteral(" blank IRAS Country ID : ") +
                               e.NATIONAL_CODE);
        country = FixWidthLeft(Text(d.nationality, QStringLiteral("NAD")), 3);
    }
    // The postal code is filled with zeros to six places. Without a local address the six places
    // are blank, which keeps "no postal code" apart from zeros.
    const QString postal = !foreign && hasAddress ? FixWidthLeft(Text(e.POSTAL_CODE, QStringLiteral("NAD")), 6, QLatin1Char('0'))
                                                  : Blanks(6);

    QString line = QStringLiteral("NAD  PE ") + id + Blanks(29) +
                   FixWidthLeft(PartyOccupation(d), 30) + Blanks(40);
    // value(i) gives an empty string past the end of the list, so a short or missing address still
    // fills its three fields of 30 and 5.
    for (int i = 0; i < 3; ++i)
        line += FixWidthLeft(wrapped.value(i), 30) + Blanks(5);
    line += FixWidthLeft(Text(e.EMP_NAME, QStringLiteral("NAD")), 80);
    // Nine unused fields, 282 blanks in all. The postal code and country must follow them to land
    // in their places.
    for (const int filler : {98, 10, 25, 32, 38, 3, 32, 5, 39})
        line += Blanks(filler);
    return line + postal + country;
}

QStringList Ir8aMessage::Amounts(const Detail& d)
{
    const Ir8aRecord& r = d.r;
    const Appendix8ARow& a8 = d.a8;
    // Writes an amount in whole dollars and adds those same dollars to the total, so the trailer
    // agrees with the sum of the printed lines. A total of -1 means the trailer has no sum for the
    // amount.
    const auto whole = [&](const QString& qualifier, Currency amount, int total) {
        const qint64 dollars = TruncCurrencyToDollars(amount);
        if (total >= 0)
            totals_[total] += dollars;
        return Moa(qualifier, QString::number(dollars), d);
    };
    const auto cents = [&](const QString& qualifier, Currency amount) { return Moa(qualifier, Cents(amount), d); };

    const qint64 gross = TruncCurrencyToDollars(r.GROSSWAGE) + TruncCurrencyToDollars(r.BONUS) +
                         TruncCurrencyToDollars(r.TOTAL) + TruncCurrencyToDollars(r.DIRECTORFEE);
    totals_[T353] += gross;
    QStringList lines;
    lines << Moa(QStringLiteral("128"), QString::number(gross), d);
    lines << whole(QStringLiteral("367"), r.FUNDAMT, T358);
    lines << whole(QStringLiteral("368"), r.CPFEE, T359);
    lines << whole(QStringLiteral("67 "), r.LIPD, T360);
    lines << whole(QStringLiteral("776"), r.GROSSWAGE, T354);
    lines << whole(QStringLiteral("369"), r.BONUS, T355);
    // The approval date is one company setting, so while it is empty a row is logged for each
    // employee with a director's fee.
    if (IsEmptyDate(RowDate(w_.dm.ir8apara(), QStringLiteral("DIRECTOR_APPROVAL"))) && r.DIRECTORFEE != Currency())
        w_.log.AppendErrorLog(QStringLiteral("Director Fee is not zero, Director approval date cannot be blank !  Empcode : ") +
                              d.e.EMP_NO);
    lines << whole(QStringLiteral("340"), r.DIRECTORFEE, T356);
    lines << whole(QStringLiteral("275"), r.TOTAL, T357);
    // From here to 351 the amounts keep their cents and have no total in the trailer.
    lines << cents(QStringLiteral("265"), r.COMMISSIONAMT);
    lines << cents(QStringLiteral("341"), r.PENSIONAMT);
    lines << cents(QStringLiteral("342"), r.TRANSAMT);
    lines << cents(QStringLiteral("343"), r.ENTERAMT);
    lines << cents(QStringLiteral("344"), r.OTHERAMT);
    lines << cents(QStringLiteral("345"), r.GRATUITYAMT);
    lines << cents(QStringLiteral("346"), a8.Amount(QStringLiteral("ACCRUED_1")));
    lines << cents(QStringLiteral("347"), a8.Amount(QStringLiteral("ACCRUED_2")));
    const Currency paid = a8.Amount(QStringLiteral("FUND_PAID_EMPLOYER"));
    const bool mandatoryNotCharged = TrimStr(a8.Text(QStringLiteral("IS_MANDATORY"))) == QLatin1String("T") &&
                                     TrimStr(a8.Text(QStringLiteral("IS_CHARGED"))) == QLatin1String("F");
    // A fund payment that is mandatory and not charged is written as zero. Both flags must be set
    // that way; a blank flag lets the amount through.
    lines << (paid != Currency() && mandatoryNotCharged ? Moa(QStringLiteral("348"), QStringLiteral("0"), d)
                                                         : cents(QStringLiteral("348"), paid));
    lines << cents(QStringLiteral("349"), r.VARIANCE);
    lines << cents(QStringLiteral("350"), r.PROFIT);
    lines << cents(QStringLiteral("351"), r.VALUEINKIND);
    lines << whole(QStringLiteral("352"), a8.Amount(QStringLiteral("OVERSEA_CONT_EE")), -1);
    lines << whole(QStringLiteral("366"), r.MOSQ, T361);
    lines << whole(QStringLiteral("370"), a8.Amount(QStringLiteral("EXEMPT_INCOME")), T362);
    lines << whole(QStringLiteral("371"), a8.Amount(QStringLiteral("INC_BORNE_ER")), T363);
    lines << whole(QStringLiteral("372"), a8.Amount(QStringLiteral("INC_BORNE_EE")), T364);
    // Only a positive GRATUITY2 is written with its amount; zero goes through the plain "0"
    // instead of the batch's format.
    lines << (r.GRATUITY2 > Currency() ? cents(QStringLiteral("373"), r.GRATUITY2) : Moa(QStringLiteral("373"), QStringLiteral("0"), d));
    lines << whole(QStringLiteral("374"), r.PROFIT_BEFORE_2003, -1);
    return lines;
}

// Returns ten dates, 155 to 164, in a fixed order. A date that does not apply is written as eight
// blanks so that its line keeps its length.
QStringList Ir8aMessage::Dates(const Detail& d)
{
    const SubmissionEmployee& e = d.e;
    const Ir8aRecord& r = d.r;
    const Appendix8ARow& para = w_.dm.ir8apara();
    const int year = Year();
    const QString yearText = QString::number(year);
    const QDate hired = HiredDate(e);
    const bool leaves = InYear(e.TERMINATION_DATE, year);

    // An empty or impossible commission period leaves its date blank and is logged.
    const auto period = [&](const QString& column, bool end) {
        // Without commission the period is not looked at, so a bad company setting is logged only
        // for employees it matters to.
        if (r.COMMISSIONAMT == Currency())
            return Blanks(8);
        const QString p = TrimStr(para.Text(column));
        if (!ValidPeriod(p)) {
            w_.log.AppendErrorLog(QStringLiteral("Employee ") + e.EMP_NO + QStringLiteral(" Invalid commission period : ") + p);
            return Blanks(8);
        }
        // The first day is "01" and the last comes from the calendar: "202302" gives 20230201 as a
        // start and 20230228 as an end, and "202402" ends on 20240229.
        const int days = DaysOfMonth(p.mid(4, 2).toInt(), p.left(4).toInt());
        return p + (end ? QString::number(days) : QStringLiteral("01"));
    };

    QString declared = Blanks(8);
    // The declaration date is written for a bonus of either sign, but its absence is logged only
    // for a positive one.
    if (r.BONUS != Currency()) {
        const QDate date = RowDate(para, QStringLiteral("1998_BONUS_DECLARED"));
        declared = DateField(date);
        if (IsEmptyDate(date) && r.BONUS > Currency())
            w_.log.AppendErrorLog(QStringLiteral("Employee ") + e.EMP_NO +
                                  QStringLiteral(" Date of declaration of bonus cannot be blank!"));
    }
    const QDate approval = RowDate(para, QStringLiteral("DIRECTOR_APPROVAL"));
    const bool retrenchment = TrimStr(d.a8.Text(QStringLiteral("RETRENCH_APPROVED"))).toUpper() == QLatin1String("Y");

    // The period under 155 and 156 is the part of the income year worked. For 2023, someone hired
    // on 15 March 2023 and still employed gets 20230315 to 20231231; someone hired earlier starts
    // at 20230101. A termination after the year does not shorten it, and 158 then stays blank.
    return {DTM + QStringLiteral("155") + (InYear(hired, year) ? DateField(hired) : yearText + QStringLiteral("0101")),
            DTM + QStringLiteral("156") + (leaves ? DateField(e.TERMINATION_DATE) : yearText + QStringLiteral("1231")),
            DTM + QStringLiteral("157") + DateField(hired),
            DTM + QStringLiteral("158") + (leaves ? DateField(e.TERMINATION_DATE) : Blanks(8)),
            DTM + QStringLiteral("159") + period(QStringLiteral("COMM_PERIOD1"), false),
            DTM + QStringLiteral("160") + period(QStringLiteral("COMM_PERIOD2"), true),
            DTM + QStringLiteral("161") + declared,
            DTM + QStringLiteral("162") +
                (!IsEmptyDate(approval) && r.DIRECTORFEE != Currency() ? DateField(approval) : Blanks(8)),
            DTM + QStringLiteral("163") +
                (retrenchment ? DateField(RowDate(d.a8, QStringLiteral("RETRENCH_APPR_DATE"))) : Blanks(8)),
            DTM + QStringLiteral("164") + Blanks(8)};
}

// The fund's description is given only when one of the two accrued amounts is not zero; otherwise
// blanks of the same width take its place.
QString Ir8aMessage::FundDescription(const Detail& d)
{
    const bool accrued = d.a8.Amount(QStringLiteral("ACCRUED_1")) != Currency() ||
                         d.a8.Amount(QStringLiteral("ACCRUED_2")) != Currency();
    return QStringLiteral("FTX  AEV") + Blanks(26) +
           (accrued ? FixWidthLeft(Text(d.a8.Text(QStringLiteral("FUND_DESC")), QStringLiteral("FTX")), 60) : Blanks(60));
}

// Closes the message with the number of employees and twelve sums. It reads totals_ as the
// employees left it and must not be called before the last of them.
QStringList Ir8aMessage::Trailer(int count)
{
    QStringList lines;
    lines << RFF + QStringLiteral("AWJ2") + Blanks(5);
    const QString where = (Kind() == GatewayFile::Supplement ? QStringLiteral("IR8A supplement") : QStringLiteral("IR8A")) +
                          QStringLiteral(" trailer");
    lines << RFF + QStringLiteral("AWY") + NumberFieldLeft(QString::number(count), 6, where + QStringLiteral(" AWY"), w_.log);
    // The position in totals_ gives the qualifier: index 0 is written as 353 and index 11 as 364.
    // The T constants used by the amount methods must keep that order, or a sum appears under the
    // wrong qualifier.
    for (int i = 0; i < 12; ++i) {
        const QString qualifier = QString::number(353 + i);
        lines << MOA + qualifier +
                     NumberFieldLeft(QString::number(totals_[i]), 13, where + QStringLiteral(" MOA ") + qualifier, w_.log);
    }
    return lines;
}

} // namespace gateway
