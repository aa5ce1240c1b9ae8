/*
 * Turns one Appendix 8A record, held as a map of column values, into an ordered list of findings.
 * A small helper reads columns as text, amounts or dates and collects the findings; the two check
 * functions run it over the first and the second address's record and share its residence and
 * furniture steps. Messages pile up, while an error ends the check. The Section 45 facts have to
 * be loaded into the context before the first-address check, which takes them from there and
 * queries nothing itself.
 */
#include "maintenance/Appendix8AChecks.h"

#include "common/Currency.h"
#include "common/IdentityChecks.h"
#include "platform/db/PreparedQueries.h"

#include <QDate>

namespace maintenance {

namespace {

// Keeps references to the record and the context, so both must outlive it. A change the caller
// makes to the record during the check is seen by the reads that follow.
class Checker {
public:
    Checker(const QVariantMap& record, const Appendix8ACheckContext& context) : r_(record), c_(context) {}

    QString text(const char* column) const { return r_.value(QLatin1String(column)).toString(); }
    // A text of blanks is not empty here but is blank below: "  " gives false for empty and true
    // for blank. The checks choose between the two on purpose of each step, so they are not
    // interchangeable.
    bool empty(const char* column) const { return text(column).isEmpty(); }
    bool blank(const char* column) const { return text(column).trimmed().isEmpty(); }
    Currency amount(const char* column) const { return Currency::fromVariant(r_.value(QLatin1String(column))); }
    bool zero(const char* column) const { return amount(column) == Currency(); }
    QDate date(const char* column) const
    {
        // A column may hold a real date or a text. Of a text the first ten characters count, so
        // "2023-05-01T00:00:00" reads as 1 May 2023; anything else gives an invalid date, which
        // the checks take as unset.
        const QVariant v = r_.value(QLatin1String(column));
        return v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
    }
    bool hasDate(const char* column) const { return date(column).isValid(); }
    // An unset date has no year of the record.
    bool otherYear(const char* column) const { return !hasDate(column) || date(column).year() != c_.RecordYear; }

    // Texts that begin with a blank name the employee first.
    void add(bool error, const QString& message)
    {
        // " Address 1 cannot be blank !" for employee 1001 becomes "Employee# 1001 Address 1
        // cannot be blank !". A text without the leading blank is kept as it is.
        const QString shown = message.startsWith(QLatin1Char(' ')) ? QStringLiteral("Employee# ") + text("EMPCODE") + message : message;
        findings_.append({error, shown});
    }
    // Looks at the last finding alone, so nothing may be added after an error, or the error would
    // no longer stop the check.
    bool stopped() const { return !findings_.isEmpty() && findings_.last().error; }
    QList<Appendix8AFinding> findings() const { return findings_; }

    // Steps 5 to 7, shared by both addresses: the residence and its dates.
    void residence()
    {
        // Each amount that is not zero asks for the address by itself, so a record with two of
        // them and no address lists the message twice.
        for (const char* column : {"NO_OF_DAY", "RESIDENCE_VALUE", "AV/RENT_EMPLOYER"})
            if (!zero(column) && empty("ADDR1"))
                add(false, QStringLiteral(" Address 1 cannot be blank !"));
        // The reverse rule: a given address needs both dates and a day count.
        if (!blank("ADDR1") && !(hasDate("OCCP_FROM") && hasDate("OCCP_TO") && !zero("NO_OF_DAY")))
            add(false, QStringLiteral(" Occp From & Occp To & Day cannot be zero !"));
        // One date is enough to enter. The missing one counts as another year, so a lone OCCP_FROM
        // brings the basis year message.
        if (hasDate("OCCP_FROM") || hasDate("OCCP_TO")) {
            if (otherYear("OCCP_FROM") || otherYear("OCCP_TO"))
                add(false, QStringLiteral(" Occp From & Occp To must be same basis year !"));
            // Both dates must be set before they are compared, since an invalid date sorts before
            // any valid one.
            if (hasDate("OCCP_FROM") && hasDate("OCCP_TO") && date("OCCP_TO") < date("OCCP_FROM"))
                add(false, QStringLiteral(" Occp From Date cannot be greater than Occp To Date !"));
            if (empty("ADDR1"))
                add(false, QStringLiteral(" Address 1 cannot be blank !"));
        }
    }

    // Steps 16 to 18, shared too; the first address counts an address of blanks as none.
    void furniture(bool trimmedAddress)
    {
        // Each return leaves at the first error, which keeps that error the last finding. An
        // employer's rent needs the furniture type first and the number of sharers second.
        if (!zero("AV/RENT_EMPLOYER")) {
            if (empty("FURNITURE_INDICATOR"))
                return add(true, QStringLiteral(" Please select Furniture Type to Partially/Fully Furnished"));
            if (zero("NO_OF_EMP_SHARE"))
                return add(true, QStringLiteral(" Number of employee sharing the Quarter cannot be blank or zero"));
        }
        if (!zero("FURNITURE_RENT") && !empty("FURNITURE_INDICATOR"))
            return add(true, QStringLiteral(" Please select Furniture Type to NA"));
        // An ADDR1 of "  " is no address when trimmed and an address otherwise, so only the
        // untrimmed reading goes on to ask for a furniture amount.
        const bool address = trimmedAddress ? !blank("ADDR1") : !empty("ADDR1");
        if (address && zero("FURNITURE_VALUE") && zero("FURNITURE_RENT"))
            add(true, QStringLiteral(" Employer AV rent or Rent paid to landlord cannot be zero."));
    }

private:
    const QVariantMap& r_;
    const Appendix8ACheckContext& c_;
    QList<Appendix8AFinding> findings_;
};

} // namespace

bool LoadSection45Facts(db::Connection& connection, const QString& userId, const QString& empNo,
                        Appendix8ACheckContext& context, QString* error)
{
    // The statement lives for this one call; a caller with many employees passes its own
    // PreparedQueries to the other overload and reuses it.
    db::PreparedQueries once(connection);
    return LoadSection45Facts(once, userId, empNo, context, error);
}

bool LoadSection45Facts(db::PreparedQueries& queries, const QString& userId, const QString& empNo,
                        Appendix8ACheckContext& context, QString* error)
{
    // The left join keeps the employee's row when the user has no EMPSERV row for the employee;
    // only the occupation is missing then.
    db::Query& q = queries.query(QStringLiteral("SELECT EMPLOYEE.NEW_IC, EMPLOYEE.PASSPORT_NO, "
                                                "(SELECT \"DESC\" FROM CODE WHERE CATEGORY = 'OCU' AND CODE = EMPSERV.OCCUPATION) AS OCU, "
                                                "(SELECT N1CLAIM FROM CODE WHERE CATEGORY = 'NAT' AND CODE = EMPLOYEE.NATIONAL_CODE) AS NAT "
                                                "FROM EMPLOYEE LEFT JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = :USERID "
                                                "WHERE EMPLOYEE.EMP_NO = :EMP_NO"));
    q.bind(QStringLiteral("USERID"), userId);
    q.bind(QStringLiteral("EMP_NO"), empNo);
    // A failed read leaves the facts of the context as they were.
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    // An unknown employee is no failure: the facts are emptied, so those of an employee checked
    // before do not stay in a reused context.
    const bool found = q.first();
    context.NewIc = found ? q.asString(QStringLiteral("NEW_IC")) : QString();
    context.PassportNo = found ? q.asString(QStringLiteral("PASSPORT_NO")) : QString();
    context.OccupationDesc = found ? q.asString(QStringLiteral("OCU")) : QString();
    context.NationalityClaim = found ? q.asString(QStringLiteral("NAT")) : QString();
    return true;
}

QList<Appendix8AFinding> CheckFirstAddressRecord(QVariantMap& record, const Appendix8ACheckContext& context)
{
    Checker c(record, context);
    const QString emp = c.text("EMPCODE");
    // The company is asked for before the employee is compared, and one error at most comes out of
    // the two. The employee numbers must match exactly, case included.
    if (context.MultiCompany && c.empty("COMPANY_CODE"))
        c.add(true, QStringLiteral("CompanyCode is blank!. Please select the company to save the IRAS record."));
    else if (emp != context.LookupEmpNo)
        c.add(true, QStringLiteral("Error 1200. Unable to locate employee# ") + context.LookupEmpNo);
    if (c.stopped())
        return c.findings();
    // Reminds only when there is a director's fee and S45 is still unanswered. The text does not
    // begin with a blank because it names the employee itself.
    if (!c.zero("DIRECTOR_FEE") && c.empty("S45") &&
        NeedsSection45Indicator(context.NewIc, context.PassportNo, context.OccupationDesc, c.amount("DIRECTOR_FEE"),
                                context.NationalityClaim))
        c.add(false, QStringLiteral("Emloyee :") + emp +
                         QStringLiteral(" Please indicate (tick / un-tick) the 'Section 45  applicable indicator' "));
    // A residence value without sharers is an error and ends the check before the residence
    // messages are gathered.
    if (c.zero("NO_OF_EMP_SHARE") && !c.zero("RESIDENCE_VALUE")) {
        c.add(true, QStringLiteral(" Number of employee sharing the Quarter cannot be blank or zero!"));
        return c.findings();
    }
    c.residence();
    // The contribution answer and its dates ask for each other: an answer without both dates is
    // reported here, a date without an answer in the block below.
    if (!c.empty("OVERSEA_CONTRIBUTE") && (!c.hasDate("OVERSEA_FROM") || !c.hasDate("OVERSEA_TO")))
        c.add(false, QStringLiteral(" Oversea From & To date must not be blank !"));
    if (c.hasDate("OVERSEA_FROM") || c.hasDate("OVERSEA_TO")) {
        // As with the occupation dates, a single date is reported too, because the unset one
        // counts as another year.
        if (c.otherYear("OVERSEA_FROM") || c.otherYear("OVERSEA_TO"))
            c.add(false, QStringLiteral(" Oversea From & To must be same basis year !"));
        if (c.hasDate("OVERSEA_FROM") && c.hasDate("OVERSEA_TO") && c.date("OVERSEA_TO") < c.date("OVERSEA_FROM"))
            c.add(false, QStringLiteral(" Oversea From Date cannot be greater than Oversea To Date !"));
        if (c.empty("OVERSEA_CONTRIBUTE"))
            c.add(false, QStringLiteral(" Oversea Voluntary CPF contributions are obligatory by contract of employment must be "
                                        "Yes or No !"));
    }
    if (!c.empty("FUND_DESC") && c.zero("ACCRUED_1") && c.zero("ACCRUED_2"))
        c.add(false, QStringLiteral(" Accured amount cannot be blank !"));
    // The year is compared as text with IncomeYear, so a date in 2023 passes only for "2023". An
    // unset date is not reported.
    if (c.hasDate("DIRECTOR_APPROVAL") && QString::number(c.date("DIRECTOR_APPROVAL").year()) != context.IncomeYear)
        c.add(false, QStringLiteral(" Bonus Declaration Date must within ") + context.IncomeYear + QStringLiteral(" !"));
    // The basis decides which amount must be given: P needs INC_BORNE_ER and H needs INC_BORNE_EE.
    // Other bases need neither.
    const QString taxBasis = c.text("INCOME_TAX");
    if (taxBasis == QLatin1String("P") && c.zero("INC_BORNE_ER"))
        c.add(true, QStringLiteral("zero amount of employment income for which tax is borne by employer not allowed!"));
    else if (taxBasis == QLatin1String("H") && c.zero("INC_BORNE_EE"))
        c.add(true, QStringLiteral("zero Fixed Amount of income tax liability for which tax borne by employee not allowed!"));
    // Must stand before the amounts are cleared, so that a record refused up to here comes back
    // unchanged.
    if (c.stopped())
        return c.findings();
    // Writes to the caller's record. Basis P keeps INC_BORNE_ER and clears INC_BORNE_EE, H does
    // the opposite, and a basis that is neither clears both. The caller has to store the two
    // columns for this to last.
    if (taxBasis != QLatin1String("P"))
        record.insert(QStringLiteral("INC_BORNE_ER"), Currency().toVariant());
    if (taxBasis != QLatin1String("H"))
        record.insert(QStringLiteral("INC_BORNE_EE"), Currency().toVariant());
    // Checked for an original document only. Equal amounts pass: 500 paid of 500 is accepted, 501
    // is not.
    if (context.Original && c.amount("HOTEL_AMT") > c.amount("HOTEL_ACCOMMODATION")) {
        c.add(true, QStringLiteral("Value in Hotel amount paid by the employee cannot larger than Actual Hotel accommodation "
                                   "amount."));
        return c.findings();
    }
    c.furniture(true);
    return c.findings();
}

QList<Appendix8AFinding> CheckSecondAddressRecord(const QVariantMap& record, const Appendix8ACheckContext& context)
{
    // The residence step adds messages only, so the furniture step runs each time and an error it
    // adds is the last finding.
    Checker c(record, context);
    c.residence();
    c.furniture(false);
    return c.findings();
}

} // namespace maintenance
