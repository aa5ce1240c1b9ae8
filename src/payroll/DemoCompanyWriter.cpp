/*
 * Creates one demo payroll company as a database and fills it in a single transaction: the tables
 * first, then the payroll rows, the mail rows, the table rights or encryption, the caller's own
 * step and the commit. The staff list is built once in the constructor, and the pay, CPF and
 * history rows are derived from it through PayrollYear, so they agree with one another.
 * CompanyFiller decides the rows and hands them to RowWriter, which skips every write after a
 * failure, so the error is looked at once, when the filling is over. The filler's steps have a
 * fixed order, since later ones update or select what earlier ones inserted. Once the schema
 * upgrade has added its columns, completeDemoCastAfterUpgrade() fills them in a transaction of its
 * own.
 */
#include "DemoCompanyWriter.h"

#include "payroll/Cpf2022.h"
#include "payroll/DemoMail.h"
#include "payroll/DemoSecrets.h"
#include "payroll/PayrollSchema.h"
#include "payroll/PayrollYear.h"
#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <tuple>
#include <memory>

namespace payroll {

namespace {

// The income year behind the pay periods. Many rows and SQL texts below write the year as the
// literal text 2022 instead, so changing this constant alone would leave the two apart.
constexpr int Year = 2022;
// Ties the rows together: the header and the periods of the pay group and the PAY_GROUP of each
// employee carry this same code.
const char* const PayGroup = "MTHLY";
// Incorporation of the start-up whose options the ERIS (start-ups) row reports.
const QDate ErisStartUpIncorporated(2010, 6, 1);
// The API submission that carried the ex-gratia leaver's original, accepted a week before the deadline.
const QString DemoApiSubmissionId = QStringLiteral("230220101500");
// Bound as the submission date of the IR8A document, the original adjustment and the Appendix 8A
// record alike, so all three show the same moment.
const QDateTime DemoApiAccepted(QDate(2023, 2, 20), QTime(10, 15));

// Amounts go through Currency's own conversion, while the 0.0 that stands beside them in many rows
// is a plain double.
QVariant money(Currency amount) { return amount.toVariant(); }
// The bytes are read as Latin-1, so a literal must stay within that set. text("") is an empty
// string that is not null, unlike the QString() used for some other columns.
QVariant text(const char* value) { return QString::fromLatin1(value); }
// A rate in tenths of a per cent as the per cent the payroll stores (20 is 2.0).
QVariant percent(int tenths) { return tenths / 10.0; }

// Inserts rows through statements prepared once per table and column list; the first failure is
// kept and every later insert is skipped.
class RowWriter {
public:
    // A QSqlDatabase is a handle to a shared connection, so the copy kept here writes on the
    // caller's connection and within its transaction.
    explicit RowWriter(QSqlDatabase database) : database_(std::move(database)) {}

    // Builds the statement from the table and column names, with one mark for each column; the
    // values must come in the order of the columns. Calls with the same table and the same column
    // list give the same text and so share one prepared statement.
    void insert(const QString& table, const QStringList& columns, const QVariantList& values)
    {
        QStringList quoted;
        QStringList marks;
        for (const QString& c : columns) {
            // The quotes are needed because several column names are no plain identifiers, such as
            // S1_ER%, AV/RENT_EMPLOYER and 1998_BONUS_DECLARED.
            quoted << '"' + c + '"';
            marks << QStringLiteral("?");
        }
        // The three texts go in with one arg() call, which replaces all markers in a single pass;
        // a per cent sign inside a column name is then never looked at as a marker.
        run(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, quoted.join(','), marks.join(',')), values,
            QStringLiteral("a row of ") + table);
    }

    // Runs a statement with positional values.
    void exec(const QString& sql, const QVariantList& values = {}) { run(sql, values, sql); }

    // Empty as long as every write has succeeded; otherwise the message of the first failure,
    // which is the cause worth reporting, since nothing was written after it.
    const QString& error() const { return error_; }
    // Drops the prepared statements, so that none stays open on the tables while write() goes on
    // to grant rights on them or mark them encrypted. The error text is kept and can still be
    // read.
    void finish() { statements_.clear(); }

private:
    // Each statement text is prepared once; the first failure stops every later write.
    void run(const QString& sql, const QVariantList& values, const QString& what)
    {
        // Lets the filler run to its end without checks between the rows: after a failure each
        // further call returns here, and the first message is not overwritten.
        if (!error_.isEmpty())
            return;
        // The whole SQL text is the key, so the updates given to exec() are reused in the same way
        // as the inserts.
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            auto query = std::make_unique<QSqlQuery>(database_);
            // A statement that cannot be prepared is not put into the map; error_ is set, so no
            // later call gets as far as looking for it.
            if (!query->prepare(sql)) {
                error_ = QStringLiteral("Cannot prepare %1: %2").arg(what, query->lastError().text());
                return;
            }
            it = statements_.emplace(sql, std::move(query)).first;
        }
        QSqlQuery& query = *it->second;
        // Each run binds its values from position 0 on, which replaces those of the row before.
        // The number of values must equal the number of marks, or a reused statement would still
        // hold a value of the previous row.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, db::toSqlValue(values[i]));
        if (!query.exec())
            error_ = QStringLiteral("Cannot write %1: %2").arg(what, query.lastError().text());
    }

    QSqlDatabase database_;
    // The queries live as long as their entry here, so the reference that run() takes stays valid
    // while other statements are added.
    std::map<QString, std::unique_ptr<QSqlQuery>> statements_;
    QString error_;
};

// Splits at each comma and trims nothing: a blank after a comma would become part of the quoted
// column name. Where a list is spread over several literals, the comma at the joint must be in one
// of them.
QStringList cols(const char* list) { return QString::fromLatin1(list).split(','); }

// Counts Monday to Friday with both end days included, and takes no account of public holidays.
// January 2022 has 31 days with five Saturdays and five Sundays, so it gives 21; a range that ends
// before it starts gives 0.
int weekdays(const QDate& from, const QDate& to)
{
    int n = 0;
    for (QDate d = from; d <= to; d = d.addDays(1))
        n += d.dayOfWeek() <= 5 ? 1 : 0;
    return n;
}

// Skills development levy: 0.25 % of the month's wages, at least 2.00 and at most 11.25.
Currency skillsLevy(Currency wages)
{
    // Without this, a month with no wages would be lifted to the minimum levy by the clamp below.
    if (wages <= Currency())
        return {};
    // The rate is 25 with four decimals, 0.0025. Wages of 3,210.00 give 8.025, which rounds away
    // from zero to 8.03.
    const Currency levy = wages.multiplied(Currency::Rate{25, 4}, 2, RoundingMode::HalfAwayFromZero);
    // Raw units are ten-thousandths, so 20000 is 2.00 and 112500 is 11.25. Wages of 600.00 give
    // 1.50 and are raised to 2.00; wages of 5,000.00 give 12.50 and are cut to 11.25.
    return std::clamp(levy, Currency::fromRaw(20000), Currency::fromRaw(112500));
}

// Writes the payroll rows of one company. It keeps only references to the writer, the company and
// the staff, so these must outlive it, and it is meant for one fill(): a second would insert the
// same rows again.
class CompanyFiller {
public:
    CompanyFiller(RowWriter& rows, const DemoCompany& company, const std::vector<StaffMember>& staff)
        : rows_(rows), company_(company), staff_(staff)
    {
    }

    // The order carries dependencies that no error would reveal, because an UPDATE that finds no
    // row still succeeds. The CPF setup updates rows of parameters() and paySetup(), the history
    // steps change rows of employee(), and submissionDetails() updates the nationality codes of
    // lookups() and the addresses of EMPLOYEE. A step moved too early would leave columns unfilled
    // without a message.
    void fill()
    {
        parameters();
        users();
        lookups();
        paySetup();
        cpfRecalculationSetup();
        for (const StaffMember& s : staff_)
            employee(s);
        // Has to come before submissionDetails(): it adds the year-to-date row of the March 2023
        // bonus, whose CPF must also be split into an ordinary and an additional part.
        taxRecordCast();
        payHistoryItems();
        // Follows payHistoryItems(), because the totals are summed from the detail rows and that
        // step still adds some and splits January's pay.
        payHistoryTotals();
        submissionDetails();
        incomeTaxFileCast();
        archiveSettings();
    }

private:
    void parameters()
    {
        // front() needs at least one pay company; write() turns an empty list away before any
        // filling starts.
        const DemoCompany::PayCompany& main = company_.payCompanies.front();
        rows_.insert("PAYPARA", cols("VERSION,DBVERSION,COMPUTE_RESIDENCE"), {9.28, company_.dbVersion, text("T")});
        // The database as a whole carries the name and registration number of its first pay
        // company. The full list of companies goes to PAYPARA2 below.
        rows_.insert("PAYPARA1", cols("YEAR,COMPANY,CO_REG,MASTER,ISINCPREFIXS"),
                     {text("2022"), main.name, main.coReg, demoMasterPassword(), text("T")});
        // The year's tax parameters as the parameter window leaves them once the user has answered
        // it; a single-company database keeps them under an empty company code.
        const bool single = company_.payCompanies.size() == 1;
        // Names and values are matched by position only, so a column added here needs its value at
        // the same place in the row below. The two BONUS_DECLARED columns, for instance, take 31
        // December 2022 under the name with 1998 and 31 December 2021 under the one with 1997.
        const QStringList para = cols("YEAR,CO_REG,COMPANY_CODE,COMPANY,COMPANY_TYPE,PAYER_ID,COMM_PAYMENT,COMM_PERIOD1,"
                                      "COMM_PERIOD2,BONUS_FROM,BONUS_TO,DIRECTOR_APPROVAL,1998_BONUS_DECLARED,"
                                      "1997_BONUS_DECLARED,INCOME_TAX,AUTHORISED_PERSON,DESIGNATION,EMAIL_ADDR,"
                                      "PAID_1997_1998,BONUS_PERIOD,INCLUDE1,BONUS_PAID_1999,INCLUDE2,NSP1,NSP2,"
                                      "IS_CONVERTED,CONVERTPERIOD,ERIS_DATE,RECALCULATE_CPF,IS_OVERWRITE_HLP,ALLW,"
                                      "GROUPID,METHOD");
        for (const DemoCompany::PayCompany& pc : company_.payCompanies) {
            rows_.insert("PAYPARA2", cols("CODE,COMPANY,CO_REG"), {pc.code, pc.name, pc.coReg});
            // Each pay company gets its own parameter row. The code is left empty for a single
            // company in the same way as in companyOf(), so parameters and adjustment rows carry
            // the same company code.
            rows_.insert("IR8APARA", para,
                         {text("2022"), pc.coReg, single ? QString() : pc.code, pc.name, text("6"), text("8"), text("M"),
                          text("202201"), text("202212"), text("202201"), text("202212"), QDate(2022, 12, 15),
                          QDate(2022, 12, 31), QDate(2021, 12, 31), text("F"), text("Tan Mei Ling"),
                          text("Finance Manager"), QStringLiteral("payroll@%1.demo.invalid").arg(pc.code.toLower()),
                          text("F"), QString(), text("F"), text("T"), text("F"), text("NSP"), QString(), text("F"),
                          text("202212"), ErisStartUpIncorporated, true, true, 0.0, text("Y"), text("H")});
        }
        // The reference row whose INCLUDE2 decides the employer CPF of next-year bonuses.
        rows_.insert("IR8APARA", cols("YEAR,INCLUDE1,INCLUDE2,INCOME_TAX"), {text("9998"), text("T"), text("T"), text("F")});
        const QStringList custom = cols("MODULE,PARAMETER,PARAMETER_VALUE");
        rows_.insert("CUSTOM", custom, {text("IRAS"), text("E-IR8A"), text("T")});
        rows_.insert("CUSTOM", custom, {text("IRAS"), text("E-IRASZIP"), text("T")});
    }

    void users()
    {
        // User numbers are handed out from 1 in the order of demoUsers(), so reordering that list
        // renumbers the users.
        int uid = 1;
        for (const DemoUser& u : demoUsers()) {
            rows_.insert("PASS", cols("ID,PASSWORD,UID,USER_NAME,HIDEWAGE,VIEWDATA,QUERY"),
                         {u.id, u.password, uid++, u.name, u.hideWage, u.viewData, u.query});
            // Granted and denied menus both leave a row, told apart by ACCESS; a menu in neither
            // list has no row at all.
            for (const QString& menu : u.granted)
                rows_.insert("PASSTBL", cols("ID,MENU,ACCESS"), {u.id, menu, true});
            for (const QString& menu : u.denied)
                rows_.insert("PASSTBL", cols("ID,MENU,ACCESS"), {u.id, menu, false});
        }
        // PQUERY, CQUERY and the saved queries of lookups() share this layout. FIELDNO is the
        // number of the field in RTABLE: 3 is Department there, so the two must be changed
        // together.
        const QStringList line = cols("CODE,STATUS,FIELDNO,DESCRIPTION,OP,VALUE,STATUS2,RELATION,TYPE,FIELD");
        // HRUSER sees no management staff; CLERK may not see the wages of finance staff.
        rows_.insert("PQUERY", line, {text("HRUSER"), QString(), 3, text("Department"), text("<>"), text("MGT"),
                                      QString(), QString(), text("A"), text("DEPARTMENT_CODE")});
        // The two filters are written in opposite senses: the PQUERY line above names the staff
        // the user does see (not MGT), this one names the staff whose wages are withheld (FIN).
        rows_.insert("CQUERY", line, {text("CLERK"), QString(), 3, text("Department"), text("="), text("FIN"),
                                      QString(), QString(), text("A"), text("DEPARTMENT_CODE")});
    }

    // Writes one CODE row for each pair, all under the one category. Categories whose rows need
    // further columns, such as N1CLAIM or APY_MSG, are written directly instead.
    void codes(const char* category, std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        for (const auto& [code, desc] : entries)
            rows_.insert("CODE", cols("CATEGORY,CODE,DESC"), {text(category), text(code), text(desc)});
    }

    void lookups()
    {
        // MGT and FIN are more than labels: the user filters of users() and the saved query MGT
        // compare department codes with them.
        codes("DEP", {{"MGT", "Management"}, {"FIN", "Finance"}, {"OPS", "Operations"}, {"SAL", "Sales"},
                      {"HR", "Human Resource"}});
        codes("OCU", {{"DIR", "DIRECTOR"}, {"MGR", "MANAGER"}, {"EXEC", "EXECUTIVE"}, {"CLK", "CLERK"},
                      {"TECH", "TECHNICIAN"}, {"ENG", "ENGINEER"}, {"SALES", "SALES EXECUTIVE"},
                      {"PT", "PART-TIME ASSISTANT"}});
        codes("RAC", {{"C", "Chinese"}, {"M", "Malay"}, {"I", "Indian"}, {"E", "Eurasian"}, {"O", "Others"}});
        codes("CAT", {{"MGMT", "Management"}, {"STAFF", "Staff"}});
        codes("LOC", {{"SG", "Singapore"}});
        codes("BRH", {{"HQ", "Head Office"}});
        codes("NAT", {{"MY", "Malaysian"}, {"IN", "Indian"}, {"CN", "Chinese"}, {"PH", "Filipino"},
                      {"GB", "British"}, {"US", "American"}});
        // Written apart from the other nationalities because it already has its N1CLAIM. The
        // others receive theirs in submissionDetails(), which also sets the same 301 here once
        // more.
        rows_.insert("CODE", cols("CATEGORY,CODE,DESC,N1CLAIM"),
                     {text("NAT"), text("SG"), text("Singaporean"), text("301")});
        // Each pay company is listed as a code as well, under the same code and name as in
        // PAYPARA2.
        for (const DemoCompany::PayCompany& pc : company_.payCompanies)
            rows_.insert("CODE", cols("CATEGORY,CODE,DESC"), {text("COM"), pc.code, pc.name});

        const QStringList list = cols("TYPE,ID,VALUE,DESC");
        // IDs start again at 1 for each list type, so the order of the entries decides their
        // numbers.
        const auto listRows = [&](const char* type, std::initializer_list<std::pair<const char*, const char*>> e) {
            int id = 1;
            for (const auto& [value, desc] : e)
                rows_.insert("LIST", list, {text(type), id++, text(value), text(desc)});
        };
        listRows("SEX", {{"M", "Male"}, {"F", "Female"}});
        listRows("PAYTYPE", {{"M", "Monthly"}, {"D", "Daily"}, {"H", "Hourly"}});
        listRows("CASUAL", {{"0", "Regular"}, {"1", "Casual"}});
        listRows("MARITAL", {{"S", "Single"}, {"M", "Married"}, {"D", "Divorced"}, {"W", "Widowed"}});
        listRows("TITLE", {{"MR", "Mister"}, {"MS", "Miss"}, {"MDM", "Madam"}});
        listRows("FUND", {{"CDAC", "CDAC Fund"}, {"SINDA", "SINDA Fund"}, {"MOSQ", "Mosque and Mendaki Fund"},
                          {"EUCF", "Eurasian Community Fund"}});
        listRows("REP", {{"26", "Basic / 26 days"}, {"22", "Basic / working days"}});

        const QStringList rtable = cols("NO2,HEADING,FIELD,TYPE1,DATABASE1");
        struct Field { int no; const char* heading; const char* field; const char* type; const char* table; };
        // The first number of each entry is what saved queries and user filters store as FIELDNO;
        // 3, 4 and 9 are in use in this way. A new field should take a new number rather than
        // shift these. codeSetup() adds its own rows to the same table from 101 on.
        static const Field fields[] = {
            {1, "Employee No", "EMP_NO", "A", "EMPLOYEE"},      {2, "Employee Name", "EMP_NAME", "A", "EMPLOYEE"},
            {3, "Department", "DEPARTMENT_CODE", "A", "EMPLOYEE"}, {4, "Hired Date", "HIRED_DATE", "D", "EMPLOYEE"},
            {5, "Last Payment Date", "LAST_PAYMENT_DATE", "D", "EMPLOYEE"},
            {6, "Termination Date", "TERMINATION_DATE", "D", "EMPLOYEE"}, {7, "Age", "AGE", "N", "EMPSERV"},
            {8, "Pay Group", "PAY_GROUP", "A", "EMPLOYEE"},     {9, "Fund Class", "FUND_LEVY", "A", "EMPLOYEE"},
            {10, "Nationality", "NATIONAL_CODE", "A", "EMPLOYEE"}, {11, "Company", "COMPANY_CODE", "A", "EMPSERV"},
            {12, "Occupation", "OCCUPATION", "A", "EMPSERV"},   {13, "Sex", "SEX", "A", "EMPLOYEE"},
            {14, "Race", "RACE_CODE", "A", "EMPLOYEE"},
        };
        for (const Field& f : fields)
            rows_.insert("RTABLE", rtable, {f.no, text(f.heading), text(f.field), text(f.type), text(f.table)});

        const QStringList line = cols("CODE,STATUS,FIELDNO,DESCRIPTION,OP,VALUE,STATUS2,RELATION,TYPE,FIELD");
        // A saved query is a header with its lines, joined by the code. This code MGT is the
        // query's own name; the MGT in the line's VALUE is the department it compares with.
        rows_.insert("QUERYHD", cols("CODE,DESCRIPTION"), {text("MGT"), text("Management staff")});
        rows_.insert("QUERY", line, {text("MGT"), QString(), 3, text("Department"), text("="), text("MGT"), QString(),
                                     QString(), text("A"), text("DEPARTMENT_CODE")});
        rows_.insert("QUERYHD", cols("CODE,DESCRIPTION"), {text("PR"), text("Permanent residents")});
        rows_.insert("QUERY", line, {text("PR"), QString(), 9, text("Fund Class"), text("="), text("PR"), QString(),
                                     QString(), text("A"), text("FUND_LEVY")});
        rows_.insert("QUERYHD", cols("CODE,DESCRIPTION"), {text("HIRE22"), text("Hired in 2022")});
        // For this date field the value is the condition YEAR=2022 and not a date to compare with.
        rows_.insert("QUERY", line, {text("HIRE22"), QString(), 4, text("Hired Date"), text("="), text("YEAR=2022"),
                                     QString(), QString(), text("D"), text("HIRED_DATE")});

        // The classes of the year's employees ("F" a CPF fund class, "L" a levy class); 2021 had
        // one that 2022 no longer offers.
        struct FundClass {
            const char* year;
            const char* cls;
            const char* desc;
            const char* category;
        };
        static const FundClass classes[] = {
            {"2022", "CLASS1", "Singapore Citizen", "F"},
            {"2022", "PR", "Singapore Permanent Resident", "F"},
            {"2022", "PR_ER", "PR, full employer share", "F"},
            {"2022", "FOREIGN", "Foreigner (no CPF)", "L"},
            {"2021", "CLASS1", "Singapore Citizen", "F"},
            {"2021", "PR", "Singapore Permanent Resident", "F"},
            {"2021", "VOL1", "Voluntary contributor", "F"},
            {"2021", "FOREIGN", "Foreigner (no CPF)", "L"},
        };
        for (const FundClass& c : classes)
            rows_.insert("FW_LEVY", cols("YEAR,CLASS,DESC,CATEGORY"),
                         {text(c.year), text(c.cls), text(c.desc), text(c.category)});
        rows_.insert("PGRP_HDR", cols("PAY_GROUP,YEAR,DESCRIPTION"), {text(PayGroup), Year, text("Monthly staff")});
        // One period for each month, named with a two-digit month (202201 to 202212), so that
        // sorting them as text keeps them in calendar order. The same names are the PERIOD of the
        // pay rows.
        for (int m = 1; m <= 12; ++m) {
            const QDate first(Year, m, 1);
            const QDate last(Year, m, first.daysInMonth());
            rows_.insert("PGRP_TRX", cols("PAY_GROUP,PERIOD,START_DATE,MID_DATE,END_DATE,WORK_DAYS"),
                         {text(PayGroup), QStringLiteral("%1%2").arg(Year).arg(m, 2, 10, QLatin1Char('0')), first,
                          QDate(Year, m, 15), last, weekdays(first, last)});
        }
        // The first entry with branch 001 is the bank that employee() writes for each member of
        // staff, so it has to stay in this list.
        for (const auto& [id, name] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"7171", "DBS Bank"}, {"7339", "OCBC Bank"}, {"7375", "UOB"}})
            rows_.insert("PAY_BANK", cols("BANK_ID,BANK_BRANCH,BANK_NAME"), {text(id), text("001"), text(name)});
    }

    void paySetup()
    {
        for (const auto& [code, desc, line] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"TRANSP", "Transport Allowance", "61"}, {"MEAL", "Meal Allowance", "6"},
                 {"ENTERT", "Entertainment Allowance", "62"}, {"COMM", "Sales Commission", "4"},
                 {"BONUS", "Annual Bonus", "2"}, {"AWS", "Annual Wage Supplement", "2"},
                 {"DIRFEE", "Director Fee", "3"}, {"CDAC", "CDAC Fund", "0"}, {"SINDA", "SINDA Fund", "0"},
                 {"MOSQ", "Mosque Building and Mendaki Fund", "0"}, {"EUCF", "Eurasian Community Fund", "0"}})
            codeSetup(text(code).toString(), text(desc).toString(), text(line).toString());
        // Stores the last number given out, so it must follow the loop: eleven codes numbered from
        // 101 leave 111.
        rows_.insert("TRNNO", cols("TRNNO"), {lastCodeNumber_});
        // The detail rows of payMonth() refer to OT15, to shift N and to rest day RD1. OT20 is set
        // up as a second overtime type, but payMonth() writes no row with it.
        rows_.insert("PPARA_OT", cols("YEAR,OTTYPE,OT_DESC,IS_TAX"), {text("2022"), text("OT15"), text("Overtime 1.5x"), 1});
        rows_.insert("PPARA_OT", cols("YEAR,OTTYPE,OT_DESC,IS_TAX"), {text("2022"), text("OT20"), text("Overtime 2.0x"), 1});
        rows_.insert("PPARA_SF", cols("YEAR,SHIFT_STATUS,SHIFT_DESC,IS_TAX"), {text("2022"), text("N"), text("Night shift"), 1});
        rows_.insert("PPARA_RD", cols("YEAR,RESTDAY_TYPE,RESTDAY_DESC,RESTDAY_TAX"), {text("2022"), text("RD1"), text("Rest day work"), 1});

        // Wage bands: up to 50.00 nothing, to 500.00 employer only, to 750.00 the employee's share
        // phased in at three times the rate on the wages above 500.00, and the full rates above.
        const QStringList rate = cols("YEAR,CPF_CAT,CPF_AGE_TYPE,AGE_FROM,AGE_TO,SALARY_TO1,SALARY_TO2,SALARY_TO3,"
                                      "SALARY_TO4,SALARY_TO5,S1_ER%,S1_EE%,S2_ER%,S2_EE%,S2_MINUS_EE,S3_ER%,S3_EE%,"
                                      "S4_ER%,S4_EE%,S5_ER_OW,S5_AW_EE");
        for (const cpf::RateBand& b : cpf::cpfRateBands()) {
            // The bands hold tenths of a per cent and the table per cents: 170 becomes 17.0.
            const double er = b.rates.employer / 10.0;
            const double ee = b.rates.employee / 10.0;
            // The third, fourth and fifth wage limits are the same amount, so sections 3 and 4
            // span no wages and have zero rates. With an employee rate of 20 %, S2_EE% is 60:
            // wages of 600.00 give 60 % of the 100.00 above the limit, 60.00. At 750.00 the result
            // is 150.00, exactly 20 % of the wages, so the phase-in meets the full rate without a
            // jump.
            rows_.insert("CPFNEW2", rate,
                         {QString::number(b.year), b.category, b.ageType, double(b.ageFrom), double(b.ageTo),
                          money(cpf::NoContributionLimit), money(cpf::EmployerOnlyLimit), money(cpf::PhaseInLimit),
                          money(cpf::PhaseInLimit), money(cpf::PhaseInLimit), er, 0.0, er, 3 * ee,
                          money(cpf::EmployerOnlyLimit), 0.0, 0.0, 0.0, 0.0, er, ee});
        }
    }

    // What the CPF recalculation reads beside the pay codes: overtime, shift and rest-day pay are
    // ordinary wages, mid-month cycles deduct no CPF, the rate rows' band-5 wage limits and the
    // year's closed payroll cycles.
    void cpfRecalculationSetup()
    {
        // The updates here have no WHERE and set each row of their table; they rely on
        // parameters() and paySetup() having inserted those rows.
        rows_.exec(QStringLiteral("UPDATE PAYPARA1 SET RESTDAY_FUND = 'O', Deduct_MID_CPF = 'F', RESTDAY_TAX = '1'"));
        rows_.exec(QStringLiteral("UPDATE PPARA_OT SET IS_FUND = 'O'"));
        rows_.exec(QStringLiteral("UPDATE PPARA_SF SET IS_FUND = 'O'"));
        // Both shares get the same ordinary-wage ceiling, on the rate rows of every year and age
        // band that paySetup() wrote.
        rows_.exec(QStringLiteral("UPDATE CPFNEW2 SET S5_MAXWAGE_ER = ?, S5_MAXWAGE_EE = ?"),
                   {money(cpf::OrdinaryWageCeiling), money(cpf::OrdinaryWageCeiling)});
        // Two closed cycles a month, 24 rows in all. E and B are the letters that payMonth() gives
        // the month's run and the run of additional wages.
        for (int m = 1; m <= 12; ++m)
            for (const char* cycle : {"E", "B"})
                rows_.insert("CYCLE", cols("Period,Cycle,FLAG"),
                             {QStringLiteral("%1%2").arg(Year).arg(m, 2, 10, QLatin1Char('0')), text(cycle), text("L")});
    }

    // Beside its tax line a code has its CPF wage class, a running number with its report column and,
    // for one code, a ledger account.
    void codeSetup(const QString& code, const QString& desc, const QString& taxLine)
    {
        // A code that is not in this map counts as no CPF wage and is stored with N, as happens to
        // DIRFEE and the four fund codes.
        static const std::map<QString, QString> wageClass = {{"TRANSP", "O"}, {"MEAL", "O"}, {"ENTERT", "O"},
                                                             {"COMM", "O"},   {"BONUS", "A"}, {"AWS", "A"}};
        const auto wc = wageClass.find(code);
        // The number is raised before use, so the first code gets 101. The same number goes to the
        // code's TRNNO and to both number columns of its report column.
        const int trnno = ++lastCodeNumber_;
        const QString ledger = code == QLatin1String("TRANSP") ? QStringLiteral("6100-TRANSPORT") : QString();
        rows_.insert("ALLOWNCE", cols("ALLOW_CODE,YEAR,DESC,IS_TAX,IS_FUND,IS_VOL,TRNNO,GLCODE"),
                     {code, text("2022"), desc, taxLine, wc == wageClass.end() ? text("N") : wc->second, text("F"), trnno, ledger});
        // Makes the pay code selectable as a report column: FIELD holds the pay code itself and
        // CODE the name AMOUNT, unlike the employee fields of lookups(), whose FIELD is a column
        // name.
        rows_.insert("RTABLE", cols("NO,NO2,HEADING,CODE,DATABASE1,FIELD,WIDTH,TYPE1,HIDE_WAGE"),
                     {trnno, trnno, desc, text("AMOUNT"), text("ALLW"), code, 12, text("N"), text("T")});
        if (!ledger.isEmpty()) {
            rows_.insert("GLCODE", cols("GLCODE,DESC"), {ledger, text("Staff transport")});
            rows_.insert("GLHEADER", cols("CATEGORY,DEBIT_CREDIT,GLCODE,LINE"), {text("CST"), text("D"), ledger, text("03")});
            rows_.insert("GLBODY", cols("DEBIT_CREDIT,LINE,ALLOW_DED_CODE"), {text("D"), text("03"), code});
        }
    }

    // The pay company of a member in a month from 1 to 12. A transfer counts from the first day of
    // its month: with transfer month 7, June still gives the old company and July the new one. A
    // transfer month of 0 means none, and month 12 gives the company at the end of the year.
    QString companyAt(const StaffMember& s, int month) const
    {
        return s.terms.transferMonth > 0 && month >= s.terms.transferMonth ? s.terms.transferCompany : s.terms.company;
    }

    // The employee record's employer rate: the voluntary terms, or a standing rate that the
    // payroll never applied.
    static QVariant employerVoluntaryRate(const StaffMember& s)
    {
        // A standing rate of 0 means there is none, and the voluntary rate is used. Only the
        // employee record takes the standing rate; the EMPVOL rows keep the rate of the terms, so
        // the two can differ for a member who has one.
        return percent(s.standingEmployerRate != 0 ? s.standingEmployerRate : s.terms.voluntary.employer);
    }

    // Writes everything kept for one member: the master record, voluntary rates, career and
    // service rows, and then the pay months. The pay itself is computed by PayrollYear from the
    // same terms that fill the master record, so pay and record cannot drift apart.
    void employee(const StaffMember& s)
    {
        const PayTerms& t = s.terms;
        // Foreigners have no CPF account: their account number stays empty and IS_SOCSO_OLD null.
        const bool cpfMember = t.residency != cpf::Residency::Foreigner;
        // Several columns are derived and not taken from the staff list. The marital status is M
        // for a birth year before 1992 and S otherwise, confirmation is due and done three months
        // after hiring, and the department serves as cost centre too. CATEGORY_CODE holds the
        // staff category, whereas the last column, CATEGORY, holds the actual fund class and is
        // null without one.
        rows_.insert("EMPLOYEE",
                     cols("EMP_NO,EMP_NAME,NEW_IC,SEX,SEX_TITLE,MARITAL_STATUS,DOB,RACE_CODE,NATIONAL_CODE,"
                          "PR_APPROVE_DATE,HIRED_DATE,CONFIRM_DUE_DATE,CONFIRM_ON_DATE,TERMINATION_DATE,"
                          "LAST_PAYMENT_DATE,TERMINATION_STATUS,OCCUPATION_CODE,DEPARTMENT_CODE,CATEGORY_CODE,"
                          "COST_CENTRE_CODE,LOCATION_CODE,BRANCH_CODE,PAY_GROUP,PAY_TYPE,BANK_ID,BANK_BRANCH_CODE,FUND_LEVY,"
                          "FUND_AC_NO,SOCSO_CLASS,INCOME_TAX_AC_NO,HIDE_WAGE,LEAVE_SCHEME,BENEFIT_SCHEME,"
                          "DAY_WORK_PERWEEK,HRS_WORK_PERYEAR,RFUND_CODE1,EE_VOLNTRY_FUND,ER_VOLNTRY_FUND,IS_SOCSO_OLD,"
                          "CATEGORY"),
                     {s.empNo, s.name, s.nric, s.sex, s.title, t.dob.year() < 1992 ? text("M") : text("S"), t.dob,
                      s.raceCode, s.nationality, t.prApproved, t.hired, t.hired.addMonths(3), t.hired.addMonths(3),
                      t.terminated, s.lastPaymentDate(), t.terminated.isValid() ? text("R") : QVariant(),
                      s.occupation, s.department, s.category, s.department, text("SG"), text("HQ"), text(PayGroup),
                      text("M"), text("7171"), text("001"), s.fundLevy, cpfMember ? s.nric : QString(), s.socsoClass, s.nric,
                      s.hideWage ? text("T") : text("F"), text("STD"), text("STD"), 5.0, 2288.0, t.fundCode,
                      percent(t.voluntary.employee), employerVoluntaryRate(s),
                       cpfMember ? text("E") : QVariant(),
                      s.actualFundClass.isEmpty() ? QVariant() : QVariant(s.actualFundClass)});
        // The voluntary rates of the income year and the next, in percent, as the setup seeds them.
        if (t.voluntary != cpf::Rates{}) {
            // Gives 24 rows, from 202201 to 202312. Members without voluntary rates have none.
            for (int y = Year; y <= Year + 1; ++y)
                for (int m = 1; m <= 12; ++m)
                    rows_.insert("EMPVOL", cols("EMP_NO,PERIOD,EE_VOL,ER_VOL"),
                                 {s.empNo, QStringLiteral("%1%2").arg(y).arg(m, 2, 10, QLatin1Char('0')),
                                  percent(t.voluntary.employee), percent(t.voluntary.employer)});
        }
        // The employee's GPID of the archive names; one employee has none on record.
        const QString gpid = s.empNo == QLatin1String("E00003") ? QString() : QStringLiteral("G") + s.empNo.mid(1);
        // The archive name replaces the first letter of the employee number, so E00042 becomes
        // G00042. The employee without one gets null here, not an empty text.
        rows_.insert("EMPMISC", cols("EMP_NO,IR21,CHAR10"),
                     {s.empNo, s.ir21 ? text("T") : text("F"), gpid.isEmpty() ? QVariant() : QVariant(gpid)});

        // Career rows: the hire, a raise and a transfer within the year.
        const QStringList career = cols("EMP_CODE,PAY_EFFECTIVE_DATE,ID,CODE,PROGRESSION_DATE,OCCUPATION,OLD_SALARY,"
                                        "INCREMENT_AMT,NEW_SALARY,COST_CENTRE,DEPARTMENT,CATEGORY,COMPANY");
        // Numbers the career rows of this employee from 1: the hire always, then the raise and the
        // transfer where the terms have them.
        int id = 1;
        rows_.insert("EMP_PROS", career,
                     {s.empNo, t.hired, id++, text("NEW"), t.hired, s.occupation, 0.0, money(t.salary), money(t.salary),
                      s.department, s.department, s.category, t.company});
        // Carries the current salary through the rows below. With 4,000 raised to 4,500, the raise
        // row shows 4,000, 500 and 4,500, and a transfer row and the service rows then show 4,500.
        Currency salary = t.salary;
        if (t.raiseMonth > 0) {
            const QDate on(Year, t.raiseMonth, 1);
            rows_.insert("EMP_PROS", career,
                         {s.empNo, on, id++, text("INC"), on, s.occupation, money(salary),
                          money(t.raisedSalary - salary), money(t.raisedSalary), s.department, s.department,
                          s.category, companyAt(s, t.raiseMonth)});
            salary = t.raisedSalary;
        }
        if (t.transferMonth > 0) {
            const QDate on(Year, t.transferMonth, 1);
            rows_.insert("EMP_PROS", career,
                         {s.empNo, on, id++, text("TRF"), on, s.occupation, money(salary), 0.0, money(salary),
                          s.department, s.department, s.category, t.transferCompany});
        }
        const QString latestCompany = companyAt(s, 12);
        // One service row for MASTER and one with the same content for each demo user. The MASTER
        // row is the one completeDemoCastAfterUpgrade() reads to find an employee's company, so it
        // must hold the company at the end of the year. OLD_COMPANY takes the same value, also
        // after a transfer.
        rows_.insert("EMPSERV", cols("EMP_NO,USERID,OCCUPATION,DEPARTMENT,COST_CENTRE,CATEGORY,COMPANY,OLD_COMPANY,NEW_SALARY"),
                     {s.empNo, text("MASTER"), s.occupation, s.department, s.department, s.category, latestCompany,
                      latestCompany, money(salary)});
        for (const DemoUser& u : demoUsers())
            rows_.insert("EMPSERV",
                         cols("EMP_NO,USERID,OCCUPATION,DEPARTMENT,COST_CENTRE,CATEGORY,COMPANY,OLD_COMPANY,NEW_SALARY"),
                         {s.empNo, u.id, s.occupation, s.department, s.department, s.category, latestCompany,
                          latestCompany, money(salary)});

        const PayrollYear year(Year, t);
        for (const PayMonth& pay : year.months())
            payMonth(s, pay);
    }

    // One pay item of a cycle. The amount is stored with the sign it comes with, and
    // payHistoryTotals() sorts items into allowances and deductions by that sign, so a deduction
    // has to arrive negative.
    void item(const StaffMember& s, const PayMonth& pay, const char* cycle, const QString& code, Currency amount)
    {
        // A zero amount leaves no row. This also covers a member with no fund deduction, whose
        // fund code then never reaches the table.
        if (!amount.isZero())
            rows_.insert("P_DTRXAW", cols("EMPCODE,PERIOD,CYCLE,ALLW_DED_CODE,AMOUNT"),
                         {s.empNo, pay.period, text(cycle), code, money(amount)});
    }

    // The planted mistake of the bonus month: CPF paid on more or less additional wages than due,
    // with the contributions the payroll would then have recorded.
    static PayMonth withPlantedMistake(const StaffMember& s, PayMonth pay)
    {
        // Only a month with additional wages under a CPF scheme can carry the mistake; in the
        // other months, and for members without one, the computed month is returned as it is.
        if (s.awPaidChange.isZero() || pay.additionalWages.isZero() || pay.scheme == cpf::Scheme::None)
            return pay;
        // A negative change larger than the wages stops at zero, so the contributions are never
        // computed on negative additional wages.
        pay.additionalSubject = std::max(Currency(), pay.additionalSubject + s.awPaidChange);
        // The contribution is computed on both wages together and the ordinary part taken off, so
        // the two runs of the month add up to one exact total. With 6,000 ordinary, 4,000
        // additional, a change of 1,500 and rates of 20 % and 17 %, the total on 11,500 is 2,300
        // and 1,955; less 1,200 and 1,020 this leaves 1,100 and 935.
        const cpf::Contribution total = cpf::monthlyContribution(pay.ordinarySubject + pay.additionalSubject,
                                                                 cpf::ratesFor(Year, pay.scheme, pay.ageMonths));
        pay.additionalCpf = {total.employee - pay.ordinaryCpf.employee, total.employer - pay.ordinaryCpf.employer};
        return pay;
    }

    // Writes the month's run E with its detail rows, and a second run B when the month has
    // additional wages to pay. Each run has a P_HTRX and a YTDEMPL row under the same employee,
    // period and cycle, which payHistoryTotals() uses to join them.
    void payMonth(const StaffMember& s, const PayMonth& computed)
    {
        // The mistake is applied to a copy and changes only the additional wages under CPF and
        // their contributions. The bonus paid and the wages due stay right, which is what makes
        // the difference detectable.
        const PayMonth pay = withPlantedMistake(s, computed);
        const QStringList history = cols("EMPCODE,PERIOD,CYCLE,COMPANY,BASIC,SHIFTAMT,GROSS_WAGE,CPFEMPER,CPFEMPEE,"
                                         "CPF_WAGE,SDF,FWL,TOTAL_NPL,OTAMT,RESTAMT,ANLV_BAL");
        const QStringList ytd = cols("EMPCODE,PERIOD,CYCLE,CPFOWWAGE,CPFAWWAGE,ACTUAL_AW_PAID,EMPLOYEECPF,EMPLOYERCPF,"
                                     "NSPDAILY,NSPRATE,BONUSP,BONUSPEE,BONUSPER");
        // The employee's CPF and every deduction are stored negative.
        rows_.insert("P_HTRX", history,
                     {s.empNo, pay.period, text("E"), pay.company, money(pay.basic), money(pay.shift),
                      money(pay.ordinaryGross()), money(pay.ordinaryCpf.employer), money(-pay.ordinaryCpf.employee),
                      money(pay.ordinarySubject), money(skillsLevy(pay.grossWage())), 0.0, money(pay.unpaidLeave),
                      money(pay.overtime), money(pay.restDay), 0.0});
        // CPFOWWAGE takes all ordinary wages, while CPF_WAGE in P_HTRX above takes only the part
        // subject to CPF. NSPDAILY and NSPRATE hold the voluntary CPF of employee and employer,
        // the former negative; payHistoryTotals() copies them to P_HTRX.
        rows_.insert("YTDEMPL", ytd,
                     {s.empNo, pay.period, text("E"), money(pay.ordinaryWages), 0.0, 0.0,
                      money(-pay.ordinaryCpf.employee), money(pay.ordinaryCpf.employer),
                      money(-pay.voluntaryCpf.employee), money(pay.voluntaryCpf.employer), 0.0, 0.0, 0.0});
        item(s, pay, "E", QStringLiteral("TRANSP"), pay.transport);
        item(s, pay, "E", QStringLiteral("MEAL"), pay.meal);
        item(s, pay, "E", QStringLiteral("ENTERT"), pay.entertainment);
        item(s, pay, "E", QStringLiteral("COMM"), pay.commission);
        item(s, pay, "E", s.terms.fundCode, pay.fundDeduction);
        // The hours are worked back from the amount at a flat 20.00 an hour, so overtime of 300.00
        // is recorded as 15 hours.
        if (!pay.overtime.isZero())
            rows_.insert("P_DTRXOT", cols("EMPCODE,PERIOD,CYCLE,OTTYPE,OTHOURS,OTAMT"),
                         {s.empNo, pay.period, text("E"), text("OT15"), pay.overtime.toDouble() / 20.0,
                          money(pay.overtime)});
        if (!pay.shift.isZero())
            rows_.insert("P_DTRXSF", cols("EMPCODE,PERIOD,CYCLE,SHIFT_STATUS,SHIFTAMT"),
                         {s.empNo, pay.period, text("E"), text("N"), money(pay.shift)});
        if (!pay.restDay.isZero())
            rows_.insert("P_DTRXRD", cols("EMPCODE,PERIOD,CYCLE,RESTDAY_TYPE,AMOUNT"),
                         {s.empNo, pay.period, text("E"), text("RD1"), money(pay.restDay)});
        if (!pay.hasAdditionalRun())
            return;
        // The gross of this run is the bonus and the director fee alone, with no basic pay. The
        // skills levy stays 0 here because the row of run E already carries it for the month's
        // whole gross wage.
        rows_.insert("P_HTRX", history,
                     {s.empNo, pay.period, text("B"), pay.company, 0.0, 0.0, money(pay.bonus + pay.directorFee),
                      money(pay.additionalCpf.employer), money(-pay.additionalCpf.employee),
                      money(pay.additionalSubject), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        // CPFAWWAGE is the additional wage paid and ACTUAL_AW_PAID the part on which CPF was paid;
        // a planted mistake shows up as a change in the second only. The BONUSP columns stay 0, as
        // they are for the bonus of another year.
        rows_.insert("YTDEMPL", ytd,
                     {s.empNo, pay.period, text("B"), 0.0, money(pay.additionalWages), money(pay.additionalSubject),
                      money(-pay.additionalCpf.employee), money(pay.additionalCpf.employer), 0.0, 0.0, 0.0, 0.0, 0.0});
        item(s, pay, "B", s.bonusCode, pay.bonus);
        item(s, pay, "B", QStringLiteral("DIRFEE"), pay.directorFee);
    }

    // The rows that the payroll's tax-record screens would hold for the cast's tax-record roles;
    // fixed, whatever the number of staff.
    void taxRecordCast()
    {
        // Each of these steps looks up its employees by role and writes nothing for a role that no
        // one holds.
        claims();
        sharePlans();
        appendix8a();
        adjustments();
        refunds();
        const QStringList bonus = cols("EMPCODE,PERIOD,CYCLE,BONUS");
        if (const StaffMember* s = cast(CastRole::NextYearBonus)) {
            // Only the row Period Initialize writes with the demo's parameters: the December bonus is
            // no declared bonus of the year (it is in YTDEMPL already), the March one is BONUSP.
            rows_.insert("EMPBONUS", bonus, {s->empNo, text("202303"), text("B"), amount("8000")});
            // The amount must equal that of the EMPBONUS row above: both describe the same March
            // 2023 payment.
            nextYearBonusRun(*s, Currency::fromWhole(8000));
        }
        // Each link keeps the earlier hire date of its two records, as the links' "Generate" and the
        // generation leave it.
        const auto link = [this](const StaffMember* oldRecord, const StaffMember* newRecord) {
            // A link names two records, so none is written unless both exist.
            if (oldRecord && newRecord)
                rows_.insert("EMPMERGE", cols("EMP_NO1,EMP_NO2,HIRED_DATE"),
                             {oldRecord->empNo, newRecord->empNo,
                              std::min(oldRecord->terms.hired, newRecord->terms.hired)});
        };
        link(cast(CastRole::LeaverRehired), cast(CastRole::RehiredRecord));
        // The later-hired record ceased first: it is merged into the record still active.
        link(cast(CastRole::SharedTaxNumberCeased), cast(CastRole::SharedTaxNumberActive));
    }

    // The result points into the staff list and may be null; callers test it before use.
    const StaffMember* cast(CastRole role) const { return DemoStaff::find(staff_, role); }

    // A foreigner on the payroll all year, in one company, with no planted pay mistake:
    // the pay history's own items go to this member. Without CPF, a month paid in two cycles needs
    // no contributions split between them.
    const StaffMember* payHistoryMember() const
    {
        // Takes the first match in staff order, so the same staff list gives the same member on
        // each call.
        for (const StaffMember& s : staff_) {
            const PayTerms& t = s.terms;
            // Each condition protects a later step. Hired before the year and without unpaid leave
            // means that January holds the full basic salary, half of which payHistoryItems()
            // moves to another cycle; no transfer and no leaving date mean that all twelve months
            // exist under one company.
            if (t.residency == cpf::Residency::Foreigner && t.hired < QDate(Year, 1, 1) && !t.terminated.isValid() &&
                t.transferMonth == 0 && t.unpaidLeaveMonth == 0 && !s.hideWage && !s.ir21 && s.awPaidChange.isZero())
                return &s;
        }
        // A staff without such a member simply goes without the extra pay history; the days of
        // unpaid leave are still written.
        return nullptr;
    }

    // The period text of a month in the income year: 3 gives 202203. A payment of the next year
    // has to build its own.
    static QString periodOf(int month) { return QStringLiteral("%1%2").arg(Year).arg(month, 2, 10, QLatin1Char('0')); }

    // What only the pay history shows: January's basic paid in two cycles (half as a mid-month
    // advance), a loan deduction ("-"), a non-payroll claim ("$"), an "@$" subsidy, the two ISP
    // codes, lateness and no-pay hours, and the days of every unpaid leave. None of these codes
    // has a tax line, so the tax records stay as they were.
    void payHistoryItems()
    {
        const QStringList allowance = cols("ALLOW_CODE,YEAR,DESC,IS_TAX,IS_ABSENT");
        // These codes are inserted directly and not through codeSetup(), so they get no running
        // number and no report column. Their tax line "0" makes payHistoryTotals() count them into
        // the nett pay, except ISPER, which it leaves out by name.
        for (const auto& [code, desc, absent] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"-LOAN", "Staff Loan Repayment", ""}, {"$CLAIM", "Claims Reimbursement", "X"},
                 {"@$PHONE", "Phone Subsidy", ""}, {"ISPEE", "ISP Employee", ""}, {"ISPER", "ISP Employer", ""}})
            rows_.insert("ALLOWNCE", allowance, {text(code), text("2022"), text(desc), text("0"), text(absent)});
        const QStringList custom = cols("MODULE,PARAMETER,PARAMETER_VALUE");
        rows_.insert("CUSTOM", custom, {text("ISP"), text("ISPEE"), text("ISPEE")});
        rows_.insert("CUSTOM", custom, {text("ISP"), text("ISPER"), text("ISPER")});

        for (const StaffMember& s : staff_) {
            // The row is selected from P_HTRX and not simply inserted, so it takes the cycle of
            // the pay row that really has an unpaid-leave amount. A month without such a pay row
            // gets no days.
            if (s.terms.unpaidLeaveMonth > 0 && s.terms.unpaidLeaveDays > 0)
                rows_.exec(QStringLiteral("INSERT INTO P_DTRXND (EMPCODE, PERIOD, CYCLE, NPL_DAY_TYPE, FREQUENCY) "
                                          "SELECT EMPCODE, PERIOD, CYCLE, 'UNPAID', ? FROM P_HTRX WHERE EMPCODE = ? "
                                          "AND PERIOD = ? AND TOTAL_NPL <> 0"),
                           {s.terms.unpaidLeaveDays, s.empNo, periodOf(s.terms.unpaidLeaveMonth)});
        }

        const StaffMember* s = payHistoryMember();
        if (!s)
            return;
        const QString january = periodOf(1);
        // Half the salary, rounded to the cent. An odd cent goes to the advance: of 3,333.33 the
        // advance is 1,666.67, and the month-end run, from which it is subtracted, keeps 1,666.66.
        const Currency advance = s->terms.salary.multiplied(Currency::Rate{5, 1}, 2, RoundingMode::HalfAwayFromZero);
        // Basic and gross are lowered by the same amount that the M row below adds, so the two
        // cycles together still give January's full pay. Without the reduction the half month
        // would count twice.
        rows_.exec(QStringLiteral("UPDATE P_HTRX SET BASIC = BASIC - ?, GROSS_WAGE = GROSS_WAGE - ? WHERE EMPCODE = ? "
                                  "AND PERIOD = ? AND CYCLE = 'E'"),
                   {money(advance), money(advance), s->empNo, january});
        rows_.insert("P_HTRX", cols("EMPCODE,PERIOD,CYCLE,COMPANY,BASIC,SHIFTAMT,GROSS_WAGE,CPFEMPER,CPFEMPEE,CPF_WAGE,"
                                    "SDF,FWL,TOTAL_NPL,OTAMT,RESTAMT,ANLV_BAL"),
                     {s->empNo, january, text("M"), s->terms.company, money(advance), 0.0, money(advance), 0.0, 0.0,
                      0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        // Gives the advance a year-to-date row under the same key, with no wages and no CPF. The
        // voluntary CPF columns are not set, which is why payHistoryTotals() falls back to 0 for
        // them.
        rows_.insert("YTDEMPL", cols("EMPCODE,PERIOD,CYCLE,CPFOWWAGE,CPFAWWAGE,ACTUAL_AW_PAID,EMPLOYEECPF,EMPLOYERCPF"),
                     {s->empNo, january, text("M"), 0.0, 0.0, 0.0, 0.0, 0.0});
        const QStringList item = cols("EMPCODE,PERIOD,CYCLE,ALLW_DED_CODE,AMOUNT");
        // The effect on nett pay is -200 - 50 = -250 a month until May and, with the subsidy of
        // 40, -210 from June; March gets a further 85.50 from the claim. The 50 under ISPER is the
        // employer's and changes nothing for the employee.
        for (int m = 1; m <= 12; ++m) {
            const QString period = periodOf(m);
            rows_.insert("P_DTRXAW", item, {s->empNo, period, text("E"), text("-LOAN"), amount("-200")});
            rows_.insert("P_DTRXAW", item, {s->empNo, period, text("E"), text("ISPEE"), amount("-50")});
            rows_.insert("P_DTRXAW", item, {s->empNo, period, text("E"), text("ISPER"), amount("50")});
            if (m >= 6)
                rows_.insert("P_DTRXAW", item, {s->empNo, period, text("E"), text("@$PHONE"), amount("40")});
        }
        rows_.insert("P_DTRXAW", item, {s->empNo, periodOf(3), text("E"), text("$CLAIM"),
                                        amount("85.5")});
        const QString march = periodOf(3);
        rows_.insert("P_DTRXAS", cols("EMPCODE,PERIOD,CYCLE,ABSENT_TYPE,FREQUENCY"),
                     {s->empNo, march, text("E"), text("LATE"), 2.0});
        rows_.insert("P_DTRXAS", cols("EMPCODE,PERIOD,CYCLE,ABSENT_TYPE,FREQUENCY"),
                     {s->empNo, periodOf(8), text("E"), text("ABSENT"), 1.0});
        rows_.insert("P_DTRXNH", cols("EMPCODE,PERIOD,CYCLE,NPL_HOUR_TYPE,FREQUENCY"),
                     {s->empNo, march, text("E"), text("LATE-HRS"), 1.5});
    }

    // The pay rows' totals and texts and the detail rows' quantities, from what is written: nett
    // pay is the gross less the employee's CPF plus the items outside the gross (deductions are
    // negative; the employer's ISP share is not paid out).
    void payHistoryTotals()
    {
        // The condition that ties a subquery to the pay row being updated. Each subquery has to
        // call its table A; the one arg() call below puts this text at every marker.
        const char* const payRow = "A.EMPCODE = P_HTRX.EMPCODE AND A.PERIOD = P_HTRX.PERIOD AND A.CYCLE = P_HTRX.CYCLE";
        const QString key = QString::fromLatin1(payRow);
        // CPFEMPEE is negative, so adding it lowers the nett and subtracting it raises the CPF
        // total. With a gross of 5,000, contributions of -1,000 and 850 and a fund item of -1.50,
        // the total CPF is 1,850 and the nett 3,998.50. Items inside the gross show in
        // TOTAL_ALLOWANCE but are not added to the nett again. PAYDAY is the last day of the
        // month: 202202 goes to 1 February, a month on, a day back, 28 February. The date
        // modifiers are SQLite's.
        rows_.exec(QStringLiteral(
            "UPDATE P_HTRX SET VOLCPFEE = COALESCE((SELECT A.NSPDAILY FROM YTDEMPL A WHERE %1), 0), "
            "VOLCPFER = COALESCE((SELECT A.NSPRATE FROM YTDEMPL A WHERE %1), 0), "
            "TOTAL_CPF = CPFEMPER - CPFEMPEE, "
            "TOTAL_ALLOWANCE = COALESCE((SELECT SUM(A.AMOUNT) FROM P_DTRXAW A WHERE %1 AND A.AMOUNT > 0 AND "
            "A.ALLW_DED_CODE <> 'ISPER'), 0), "
            "TOTAL_DEDUCTION = COALESCE((SELECT SUM(A.AMOUNT) FROM P_DTRXAW A WHERE %1 AND A.AMOUNT < 0), 0), "
            "NETT_WAGE = ROUND(GROSS_WAGE + CPFEMPEE + COALESCE((SELECT SUM(A.AMOUNT) FROM P_DTRXAW A JOIN ALLOWNCE L ON "
            "L.ALLOW_CODE = A.ALLW_DED_CODE AND L.YEAR = SUBSTR(P_HTRX.PERIOD, 1, 4) WHERE %1 AND L.IS_TAX = '0' AND "
            "A.ALLW_DED_CODE <> 'ISPER'), 0), 4), "
            "NVC = 0, BASICNVC = 0, SICKLV_CUR = 0, ANLV_CUR = 0, "
            "DEPARTMENT = (SELECT E.DEPARTMENT_CODE FROM EMPLOYEE E WHERE E.EMP_NO = P_HTRX.EMPCODE), "
            "COSTCENTE = (SELECT E.COST_CENTRE_CODE FROM EMPLOYEE E WHERE E.EMP_NO = P_HTRX.EMPCODE), "
            "PAYDAY = DATE(SUBSTR(PERIOD, 1, 4) || '-' || SUBSTR(PERIOD, 5, 2) || '-01', '+1 month', '-1 day')")
                       .arg(key));
        rows_.exec(QStringLiteral("UPDATE P_DTRXAW SET NO = 1"));
        // Repeats the hours in a second column and spells out the overtime type; a type other than
        // the two named keeps its code as its text.
        rows_.exec(QStringLiteral("UPDATE P_DTRXOT SET OTHRS = OTHOURS, OT_DESC = CASE OTTYPE WHEN 'OT15' THEN "
                                  "'OT x1.5' WHEN 'OT20' THEN 'OT x2.0' ELSE OTTYPE END"));
        // The number of shifts is worked back from the amount at 25.00 each: 100.00 is 4 shifts. A
        // small amount that rounds to 0 still counts as 1, so no paid row shows zero shifts.
        rows_.exec(QStringLiteral("UPDATE P_DTRXSF SET SHIFT_DESC = 'Night', SHIFT_NO = MAX(1, ROUND(SHIFTAMT / 25.0))"));
        // In the same way at 150.00 a rest day: 300.00 is 2 days, and any smaller amount that was
        // paid is at least 1.
        rows_.exec(QStringLiteral("UPDATE P_DTRXRD SET FREQUENCY = MAX(1, ROUND(AMOUNT / 150.0))"));
    }

    // The year-to-date row of a bonus for 2022 paid in March 2023, as the payroll's CPF run leaves
    // it: additional wages with their CPF, and the bonus with its employee CPF in the BONUSP columns
    // that the next-year pass reads (no employer share there: the run keeps it for income-year
    // BONUSP items). The member's 2022 rates still hold in 2023.
    void nextYearBonusRun(const StaffMember& s, Currency bonus)
    {
        const int month = 3;
        // The scheme is asked for March of the next year, since for a permanent resident it can
        // depend on the time since approval.
        const cpf::Scheme scheme = cpf::schemeFor(s.terms.residency, s.terms.prApproved, Year + 1, month,
                                                   s.terms.prFullEmployerShare);
        // Age is counted to March 2023 but the rates are those of 2022. The bonus stands alone
        // here: the month's ordinary wages are not part of the sum.
        const cpf::Contribution share = cpf::monthlyContribution(
            bonus, cpf::ratesFor(Year, scheme, cpf::completedMonths(s.terms.dob, Year + 1, month)));
        // At 20 % and 17 %, a bonus of 8,000 gives -1,600 and 1,360. The bonus and the -1,600
        // appear a second time in BONUSP and BONUSPEE, while BONUSPER stays 0. The next-year bonus
        // gets this year-to-date row only, with no P_HTRX row.
        rows_.insert("YTDEMPL",
                     cols("EMPCODE,PERIOD,CYCLE,CPFOWWAGE,CPFAWWAGE,ACTUAL_AW_PAID,EMPLOYEECPF,EMPLOYERCPF,NSPDAILY,"
                          "NSPRATE,BONUSP,BONUSPEE,BONUSPER"),
                     {s.empNo, QStringLiteral("%1%2").arg(Year + 1).arg(month, 2, 10, QLatin1Char('0')), text("B"), 0.0,
                      money(bonus), money(bonus), money(-share.employee), money(share.employer), 0.0, 0.0, money(bonus),
                      money(-share.employee), 0.0});
    }

    // What the submission files need beyond the pay data, filled so that a file run over the demo
    // logs nothing: addresses, the company telephone, an authority code for every nationality and
    // each month's CPF split into its ordinary and additional part.
    void submissionDetails()
    {
        // Needs no WHERE, as parameters() writes a single PAYPARA1 row.
        rows_.exec(QStringLiteral("UPDATE PAYPARA1 SET CTEL_NO = ?"), {text("62345678")});
        // Demo values, not the authority's list. "JP" is mapped only through the older IR8ACODE
        // table, which the nationality mapping dialog reads; no employee carries it.
        const struct {
            const char* code;
            const char* iras;
            const char* country;
            const char* nationality;
        } nations[] = {{"SG", "301", "SINGAPORE", "SINGAPORE CITIZEN"}, {"MY", "304", "MALAYSIA", "MALAYSIAN"},
                       {"IN", "305", "INDIA", "INDIAN"},                 {"CN", "306", "CHINA", "CHINESE"},
                       {"PH", "307", "PHILIPPINES", "FILIPINO"},         {"GB", "308", "UNITED KINGDOM", "BRITISH"},
                       {"US", "309", "UNITED STATES", "AMERICAN"},       {"JP", "310", "JAPAN", "JAPANESE"}};
        // Every nation gets its entry in the authority's list; what follows only decides where the
        // payroll's own code finds its number.
        for (const auto& n : nations) {
            rows_.insert("IRAS_NAT_2007", cols("IRAS_NAT_CODE,COUNTRY,NATIONALITY"),
                         {text(n.iras), text(n.country), text(n.nationality)});
            // This is the one nation here that lookups() did not enter, so its code has to be
            // inserted. Its N1CLAIM is left unset on purpose of the older table, where its number
            // is written instead.
            if (qstrcmp(n.code, "JP") == 0) {
                rows_.insert("CODE", cols("CATEGORY,CODE,DESC"), {text("NAT"), text(n.code), text("Japanese")});
                rows_.insert("IR8ACODE", cols("NATIONAL_CODE,CODE"), {text(n.code), text(n.iras)});
            } else {
                // Changes the nationality rows that lookups() inserted. A nation added to the list
                // above but not to lookups() would match nothing and stay without a number.
                rows_.exec(QStringLiteral("UPDATE CODE SET N1CLAIM = ? WHERE CATEGORY = 'NAT' AND CODE = ?"),
                           {text(n.iras), text(n.code)});
            }
        }
        static const char* const streets[] = {"Ang Mo Kio Avenue 3", "Bedok North Road", "Clementi Avenue 2",
                                              "Tampines Street 21", "Yishun Ring Road", "Bukit Batok Street 11"};
        // Makes sure that only the first member of nationality US gets the foreign address; later
        // ones live at a local one.
        bool foreignAddress = false;
        int n = 0;
        for (const StaffMember& s : staff_) {
            // Counts each member, also the one abroad, so the other addresses depend only on the
            // place in the staff list. The first member gets Blk 101 Bedok North Road, #03-11 and
            // postal code 100097.
            ++n;
            // One foreigner lives abroad: his address is a foreign one, his postal code not a local one.
            if (!foreignAddress && s.nationality == QLatin1String("US")) {
                foreignAddress = true;
                rows_.exec(QStringLiteral("UPDATE EMPLOYEE SET ADDR1 = ?, ADDR2 = ?, ADDR3 = ?, IS_EA_OLD = ?, "
                                          "POSTAL_CODE = ? WHERE EMP_NO = ?"),
                           {text("1200 Harbor Boulevard Apt 5C"), text("Weehawken NJ 07086"), text("United States"),
                            text("F"), text("07086"), s.empNo});
                // Goes past the update below, which would otherwise replace the foreign address
                // with a local one.
                continue;
            }
            rows_.exec(QStringLiteral("UPDATE EMPLOYEE SET ADDR1 = ?, ADDR2 = ?, ADDR3 = ?, POSTAL_CODE = ? "
                                      "WHERE EMP_NO = ?"),
                       {QStringLiteral("Blk %1 %2").arg(100 + n).arg(QString::fromLatin1(streets[n % 6])),
                        QStringLiteral("#%1-%2").arg(2 + n % 12, 2, 10, QLatin1Char('0')).arg(10 + n % 80),
                        text("Singapore"), QString::number(100000 + (97 * n) % 800000),
                        s.empNo});
        }
        // A row of the additional-wage run has no ordinary wages; its CPF is the additional part.
        rows_.exec(QStringLiteral(
            "UPDATE YTDEMPL SET "
            "OWCPFEMPEE = CASE WHEN COALESCE(CPFOWWAGE, 0) = 0 AND COALESCE(CPFAWWAGE, 0) <> 0 THEN 0 ELSE EMPLOYEECPF END, "
            "OWCPFEMPER = CASE WHEN COALESCE(CPFOWWAGE, 0) = 0 AND COALESCE(CPFAWWAGE, 0) <> 0 THEN 0 ELSE EMPLOYERCPF END, "
            "AWCPFEMPEE = CASE WHEN COALESCE(CPFOWWAGE, 0) = 0 AND COALESCE(CPFAWWAGE, 0) <> 0 THEN EMPLOYEECPF ELSE 0 END, "
            "AWCPFEMPER = CASE WHEN COALESCE(CPFOWWAGE, 0) = 0 AND COALESCE(CPFAWWAGE, 0) <> 0 THEN EMPLOYERCPF ELSE 0 END"));
    }

    // Identity numbers beyond NRIC and FIN: a work permit of the older form (a blank second character)
    // and a foreign director's passport. Both work on a pass, so each keeps the FIN that the income-tax
    // checks ask of everyone without an NRIC; the identity-number field holds no NRIC.
    void incomeTaxFileCast()
    {
        // Runs after employee() and overrides what that wrote. Only NEW_IC is emptied;
        // INCOME_TAX_AC_NO keeps the number taken from the staff list.
        for (const StaffMember& s : staff_) {
            if (s.has(CastRole::WorkPermitHolder)) {
                rows_.exec(QStringLiteral("UPDATE EMPLOYEE SET NEW_IC = '', EMP_PASS_AC_NO = ? WHERE EMP_NO = ?"),
                           {text("0 8123456"), s.empNo});
            }
            // Tested apart from the work permit, so a member with both roles would get both
            // numbers.
            if (s.has(CastRole::PassportDirector)) {
                rows_.exec(QStringLiteral("UPDATE EMPLOYEE SET NEW_IC = '', PASSPORT_NO = ?, "
                                          "OCCUPATION_CODE = 'DIR' WHERE EMP_NO = ?"),
                           {text("567812345"), s.empNo});
                // The occupation is held in two tables and must be the same in both. This changes
                // the service rows of all users, while the career rows keep the occupation of the
                // staff list.
                rows_.exec(QStringLiteral("UPDATE EMPSERV SET OCCUPATION = 'DIR' WHERE EMP_NO = ?"), {s.empNo});
            }
        }
    }

    // The text has to be a valid amount, since there is no path here for one that cannot be
    // parsed. The arguments are fixed texts in this file.
    static QVariant amount(const char* decimal) { return Currency::parse(QString::fromLatin1(decimal)).value().toVariant(); }

    // The company code of a member's tax rows: empty in a single-company database.
    QString companyOf(const StaffMember& s) const
    {
        // A member transferred during the year has all tax rows under the later company, because
        // month 12 decides and not the month of the payment.
        return company_.payCompanies.size() > 1 ? companyAt(s, 12) : QString();
    }

    // Benefit codes of both claim categories, each naming the Appendix 8A column it fills, and claims
    // approved and not approved under each.
    void claims()
    {
        // APY_MSG holds the name of an Appendix 8A column, so its text must match that column
        // letter by letter. The codes are written even when no employee has claims.
        const QStringList code = cols("CATEGORY,CODE,DESC,APY_MSG");
        rows_.insert("CODE", code, {text("MED"), text("MEDBEN"), text("Medical benefits (taxable)"),
                                    text("NON_MONETORY_AWARD")});
        rows_.insert("CODE", code, {text("SUB"), text("EDUSUB"), text("Education subsidy"), text("EDUCATIOANL_EXPENSE")});
        const StaffMember* s = cast(CastRole::MedicalClaims);
        if (!s)
            return;
        const QStringList claim = cols("EMPCODE,MEDICAL_CODE,SUBCODE,MEDICAL_DATE,EMPLOYER_AMOUNT,CLAIM_APPROVED");
        // Medical claims carry the benefit code in MEDICAL_CODE, the education claims below carry
        // it in SUBCODE under the general code EDU. Approved are 350 and 800; the 120 and 450 are
        // there to be left out.
        rows_.insert("MEDICAL", claim, {s->empNo, text("MEDBEN"), QString(), QDate(2022, 3, 10), amount("350"), true});
        rows_.insert("MEDICAL", claim, {s->empNo, text("MEDBEN"), QString(), QDate(2022, 5, 2), amount("120"), false});
        rows_.insert("MEDICAL", claim, {s->empNo, text("EDU"), text("EDUSUB"), QDate(2022, 8, 15), amount("800"), true});
        rows_.insert("MEDICAL", claim, {s->empNo, text("EDU"), text("EDUSUB"), QDate(2022, 10, 3), amount("450"), false});
    }

    struct Grant {
        CastRole role;
        // Written as GRPID. It tells apart the grants that one employee has in the same section,
        // as the director's 1 and 6.
        int group;
        const char* type;       // section: "A_ESOP", "B_EESOP", "C_CSOP", "D_ERIS"
        const char* shareType;  // "ESOP" or "ESOW"
        QDate granted;
        QDate exercised;
        double price;           // exercise price per share
        // Recorded for the form only; the gain below is the market price at exercise less the
        // exercise price.
        double marketAtGrant;
        double marketAtExercise;
        double shares;
        double exemptShare;     // part of the gain exempt under the section's scheme
    };

    // Share plans in all four sections; the director's second grant on group 6 falls into the
    // second Appendix 8B chunk. The ERIS schemes cover grants of 2000 to 2013.
    void sharePlans()
    {
        const DemoCompany::PayCompany& main = company_.payCompanies.front();
        const Grant grants[] = {
            {CastRole::Director, 1, "A_ESOP", "ESOP", {2019, 4, 1}, {2022, 4, 4}, 1.25, 1.25, 2.10, 20000, 0},
            {CastRole::Director, 6, "A_ESOP", "ESOW", {2021, 3, 1}, {2022, 3, 1}, 0, 1.80, 2.05, 5000, 0},
            {CastRole::EsopBefore2003, 1, "A_ESOP", "ESOP", {2002, 6, 3}, {2022, 9, 12}, 0.80, 0.80, 2.30, 8000, 0},
            {CastRole::EesopSme, 1, "B_EESOP", "ESOP", {2013, 3, 1}, {2022, 3, 10}, 0.90, 0.90, 1.95, 6000, 0.75},
            {CastRole::CsopAllCorporations, 1, "C_CSOP", "ESOP", {2011, 5, 2}, {2022, 6, 20}, 1.10, 1.10, 2.00, 4000,
             0.25},
            {CastRole::ErisStartUp, 1, "D_ERIS", "ESOP", {2012, 4, 2}, {2022, 5, 16}, 0.50, 0.50, 3.20, 2000, 0.75},
        };
        const QStringList columns = cols("EMP_NO,YEAR,GRPID,TYPE,RCB_NO,COMPY_NAME,SHARE_TYPE,DATE_SOG,DATE_ESO,PRICE_SO,"
                                         "MKT_VAL_SOG,MKT_VAL_ESO,NUM_SHARE_ACQ,EESOP,CSOP,ERIS,GROSS_NQTE,GROSS_SOG");
        for (const Grant& g : grants) {
            const StaffMember* s = cast(g.role);
            if (!s)
                continue;
            // The ERIS grant is reported under the start-up's own number and name, the other
            // grants under the first pay company. The start-up's incorporation date stands in the
            // ERIS_DATE of the year's parameters.
            const bool startUp = QLatin1String(g.type) == QLatin1String("D_ERIS");
            // The EESOP grant gives (1.95 - 0.90) x 6,000 = 6,300. Three quarters of it, 4,725,
            // are exempt and 1,575 remain taxable. For the free shares with price 0 the whole
            // value counts: 2.05 x 5,000 = 10,250.
            const double gain = (g.marketAtExercise - g.price) * g.shares;
            const double exempt = gain * g.exemptShare;
            // Puts the exempt part into the column of the grant's own section and 0 into the other
            // two. Section A has no such column, and its grants have an exempt part of 0.
            const auto exemptIn = [&](const char* section) {
                return QLatin1String(g.type) == QLatin1String(section) ? exempt : 0.0;
            };
            // GROSS_NQTE is the taxable rest and GROSS_SOG the whole gain, so the rest and the
            // three exempt columns add up to the last one.
            rows_.insert("APPD8B", columns,
                         {s->empNo, text("2022"), g.group, text(g.type),
                          startUp ? text("201012345W") : main.coReg,
                          startUp ? text("Kovra Labs Pte Ltd") : main.name, text(g.shareType), g.granted, g.exercised,
                          g.price, g.marketAtGrant, g.marketAtExercise, g.shares, exemptIn("B_EESOP"),
                          exemptIn("C_CSOP"), exemptIn("D_ERIS"), gain - exempt, gain});
        }
        // The entry form keeps a group's remarks on its own row.
        if (const StaffMember* s = cast(CastRole::EesopSme))
            rows_.insert("APPD8B", cols("EMP_NO,YEAR,GRPID,TYPE,RCB_NO,COMPY_NAME,REMARK1,REMARK2"),
                         {s->empNo, text("2022"), 1, text("REM"), main.coReg, main.name,
                          text("Shares acquired under the SME scheme"), text("Qualifying company confirmed")});
        // Submission indicators of the checklist: which appendices are expected of a few employees.
        const struct {
            CastRole role;
            bool appendix8a;
            bool appendix8b;
        } indicators[] = {{CastRole::Director, true, true},
                          {CastRole::EesopSme, false, true},
                          {CastRole::OtherBenefit, true, false}};
        // One employee may play several of these roles: its indicators are joined.
        std::map<QString, std::pair<bool, bool>> expected;
        for (const auto& i : indicators)
            if (const StaffMember* s = cast(i.role)) {
                // The entry starts as false for both appendices and each role can only switch one
                // on. An employee with the EESOP grant and the other benefit ends with both true.
                auto& e = expected[s->empNo];
                e = {e.first || i.appendix8a, e.second || i.appendix8b};
            }
        // Written after all roles are joined, so each employee gets a single EMPMISC3 row.
        for (const auto& [empNo, e] : expected)
            rows_.insert("EMPMISC3", cols("EMP_NO,APP8A_INDICATOR,APP8B_INDICATOR"), {empNo, e.first, e.second});
    }

    using Values = std::vector<std::pair<const char*, QVariant>>;

    // One Appendix 8A record with the record editor's new-record defaults under the given values.
    void appendix8aRow(const StaffMember& s, const char* recId, const char* document, const Values& given)
    {
        // The record starts from these defaults, and given values then replace them or are added.
        // REC_ID "O" and "P" separate an employee's first and second address;
        // completeDemoCastAfterUpgrade() turns them into counts 1 and 2.
        Values values = {{"EMPCODE", s.empNo},           {"YEAR", text("2022")},       {"REC_ID", text(recId)},
                         {"DOCUMENT", text(document)},    {"OVERWRITE", false},         {"IS_MANDATORY", text("F")},
                         {"IS_CHARGED", text("F")},       {"S45", text("N")},           {"ID_TYPE", text("F")},
                         {"RECORD_INDICATOR", text("F")}, {"INCOME_TAX", text("N")}};
        for (const char* remark : {"GRATUITY_REMARK", "DETAIL_SHARE", "REMARK", "RETIRE_NAME", "BENEFIT_REMARK",
                                   "LUMPSUM_DESC1", "LUMPSUM_DESC2", "TAX_REMARK"})
            values.emplace_back(remark, text("NA"));
        for (const auto& [column, value] : given) {
            // Replacing instead of appending matters: BENEFIT_REMARK, for one, is both a default
            // and a given value, and a column named twice would make the INSERT fail. The names
            // are compared by content, since equal literals need not share an address.
            const auto at = std::find_if(values.begin(), values.end(),
                                         [&](const auto& v) { return qstrcmp(v.first, column) == 0; });
            if (at != values.end())
                at->second = value;
            else
                values.emplace_back(column, value);
        }
        // Names and values are taken from the same pairs in one pass, so they keep the same order.
        QStringList names;
        QVariantList row;
        for (const auto& [column, value] : values) {
            names << QString::fromLatin1(column);
            row << value;
        }
        rows_.insert("IRDX8A", names, row);
    }

    // A residence: the address, the days of the period of occupation and the values the residence
    // computation gives for them (furniture 50 % of the share when fully, 40 % when partly furnished).
    static Values residence(const char* street, const char* postal, QDate from, QDate to, int sharing,
                            const char* annualValue, const char* furniture, const char* employerRent,
                            const char* employeeRent, const char* furnitureValue, const char* residenceValue)
    {
        // The day count includes the last day: from 1 April to 31 December it is 274 + 1 = 275. It
        // is the only computed value here. Furniture and residence values are passed in ready, so
        // a change of dates, rent or sharers in a call needs new amounts there too.
        return {{"ADDR1", text(street)},
                {"POSTAL", text(postal)},
                {"OCCP_FROM", from},
                {"OCCP_TO", to},
                {"NO_OF_DAY", static_cast<int>(from.daysTo(to)) + 1},
                {"NO_OF_EMP_SHARE", sharing},
                {"AV/RENT_EMPLOYER", amount(annualValue)},
                {"FURNITURE_INDICATOR", text(furniture)},
                {"FURNITURE_RENT", amount(employerRent)},
                {"AVRENT_EMPLOYEE1", amount(employeeRent)},
                {"AV/RENT_EMPLOYEE", amount("0")},
                {"FURNITURE_VALUE", amount(furnitureValue)},
                {"RESIDENCE_VALUE", amount(residenceValue)}};
    }

    // Adds to a copy and looks for no duplicates. A column that is in both lists is settled by
    // appendix8aRow(), where the later value wins.
    static Values plus(Values values, const Values& more)
    {
        values.insert(values.end(), more.begin(), more.end());
        return values;
    }

    void appendix8a()
    {
        const QDate jan1(2022, 1, 1);
        const QDate dec31(2022, 12, 31);
        if (const StaffMember* s = cast(CastRole::Director))
            appendix8aRow(*s, "O", "O",
                          {{"OTHER_BENEFIT1", amount("2400")},
                           {"BENEFIT_REMARK", text("Personal tax filing fees paid by the employer")},
                           {"DIRECTOR_APPROVAL", QDate(2022, 12, 15)}});
        // 60,000 a year, partly furnished: 60,000 + 24,000 furniture less the employee's 12,000.
        if (const StaffMember* s = cast(CastRole::PartlyFurnished))
            appendix8aRow(*s, "O", "O",
                          plus(residence("12 Holland Grove Road", "278790", jan1, dec31, 1, "60000", "P", "0", "12000",
                                         "24000", "72000"),
                               {{"PUBLICUTILITIES", amount("2400")}, {"TEL", amount("600")}, {"ID_NOS", text("E")}}));
        // A flat of 36,000 a year shared by two, fully furnished: 18,000 + 9,000 for the whole year;
        // the second sharer from April (275 days: 13,561.64 + 6,780.82).
        if (const StaffMember* s = cast(CastRole::SharedResidenceFirst))
            appendix8aRow(*s, "O", "O",
                          residence("123 Jurong East Street 13 #08-45", "600123", jan1, dec31, 2, "36000", "F", "0", "0",
                                    "9000", "27000"));
        // The residence value is the sum of the two reduced parts: 13,561.64 + 6,780.82 =
        // 20,342.46. The hotel amount of 3,960 is 220 for each of the eighteen nights.
        if (const StaffMember* s = cast(CastRole::SharedResidenceSecond)) {
            // Eighteen nights in a hotel on arrival, then the shared flat.
            appendix8aRow(*s, "O", "O",
                          plus(residence("123 Jurong East Street 13 #08-45", "600123", QDate(2022, 4, 1), dec31, 2,
                                         "36000", "F", "0", "0", "6780.82", "20342.46"),
                               {{"HOTEL_ACCOMMODATION", amount("3960")}, {"HOTEL_AMT", amount("0")}}));
        }
        // A furnished flat that the employer rents until May, then a second one from June.
        if (const StaffMember* s = cast(CastRole::RentedFlat))
            appendix8aRow(*s, "O", "O",
                          residence("8 Tanjong Rhu Road #05-02", "436887", jan1, QDate(2022, 5, 31), 1, "0", "F",
                                    "19000", "0", "0", "19000"));
        // The first flat covers 151 days and this one 214, together the 365 of the year, with no
        // day counted in both. It has REC_ID "P" so that it stands beside a first record and not
        // in its place.
        if (const StaffMember* s = cast(CastRole::SecondAddress))
            appendix8aRow(*s, "P", "O",
                          residence("21 Meyer Road #10-07", "437906", QDate(2022, 6, 1), dec31, 1, "0", "F", "29400",
                                    "0", "0", "29400"));
        // Saved from the record editor without benefits; the original sent through the API locks it.
        if (const StaffMember* s = cast(CastRole::OriginalAdjustment))
            appendix8aRow(*s, "O", "O", {});
        // A car benefit found after the original submission.
        if (const StaffMember* s = cast(CastRole::AmendedBenefits))
            appendix8aRow(*s, "O", "A", {{"CAR_BENEFIT1", amount("1200")}});
    }

    // One adjustment row for the year, with the batch "O" for an original or "A" for an amendment.
    // Columns that are not given are left out of the statement and so stay unset, which
    // adjustments() depends on.
    void adjustment(const StaffMember& s, const char* batch, const Values& amounts)
    {
        QStringList names = cols("EMPCODE,IRYEAR,TYPE,BATCH_IND,COMPANY_CODE");
        QVariantList row = {s.empNo, text("2022"), text("C"), text(batch), companyOf(s)};
        for (const auto& [column, value] : amounts) {
            names << QString::fromLatin1(column);
            row << value;
        }
        rows_.insert("IR8A_ADJ", names, row);
    }

    void adjustments()
    {
        // An ex-gratia payment of 2022 to an employee who left in 2021, outside the payroll. He had
        // served a company of the group for four years before he was hired here: the form's length of
        // service counts from his original hire.
        if (const StaffMember* s = cast(CastRole::OriginalAdjustment)) {
            // All three columns carry the full 5,000, and the API detail row written after the
            // upgrade copies exactly these three.
            adjustment(*s, "O",
                       {{"GRATUITY4", amount("5000")}, {"GRATUITYAMT", amount("5000")}, {"TOTAL", amount("5000")}});
            rows_.exec(QStringLiteral("UPDATE EMPLOYEE SET ORIGINAL_HIRED_DATE = ? WHERE EMP_NO = ?"),
                       {s->terms.hired.addYears(-4), s->empNo});
        }
        if (const StaffMember* s = cast(CastRole::AmendedBenefits))
            adjustment(*s, "A", {{"VALUEINKIND", amount("1200")}, {"TOTAL", amount("1200")}});
        // December's commission reported late, then a bonus correction: written in that order, so
        // the upgrade's revision numbering can tell them apart.
        if (const StaffMember* s = cast(CastRole::AmendedTwice)) {
            // The two rows are told apart later by the commission alone:
            // completeDemoCastAfterUpgrade() gives revision 2 to the amendment of this employee
            // whose COMMISSIONAMT is null or 0. The bonus row must therefore not name that column.
            adjustment(*s, "A", {{"COMMISSIONAMT", amount("800")}, {"TOTAL", amount("800")}});
            adjustment(*s, "A", {{"BONUS", amount("500")}});
        }
    }

    void refunds()
    {
        // The refunds follow from the excess of 1,500: 20 % of it is the employee's 300 and 17 %
        // the employer's 255. The interest is a fixed figure beside them.
        const QStringList refund = cols("EMPCODE,YEAR1,ADD_WAGES,ADD_FROM_DATE,ADD_TO_DATE,ADD_PAY_DATE,EE_INT,EE_REFUND,"
                                        "ER_INT,ER_REFUND,REFUND_EE_DATE,REFUND_ER_DATE");
        // CPF paid on 1,500 of March's bonus above the additional-wage ceiling, refunded with interest.
        if (const StaffMember* s = cast(CastRole::FullRefund))
            rows_.insert("IRREFUND", refund,
                         {s->empNo, text("2022"), amount("1500"), QDate(2022, 3, 1), QDate(2022, 3, 31),
                          QDate(2022, 3, 31), amount("3.25"), amount("300"), amount("2.76"), amount("255"),
                          QDate(2022, 7, 15), QDate(2022, 7, 15)});
        // Only the employee's refund is set; the wages, dates and employer columns stay unset, to
        // show a refund with one side only.
        if (const StaffMember* s = cast(CastRole::EmployeeRefundOnly))
            rows_.insert("IRREFUND", cols("EMPCODE,YEAR1,EE_REFUND"), {s->empNo, text("2022"), amount("96")});
        // The same employee's IR8S form, entered from January: its figures replace the payroll's.
        if (const StaffMember* s = cast(CastRole::FullRefund)) {
            // Three months of 6,000 with 17 % = 1,020 and 20 % = 1,200. The employee's share is
            // positive in this table, unlike in YTDEMPL, where it is negative.
            for (const char* period : {"202201", "202202", "202203"})
                rows_.insert("IR8S", cols("EMPCODE,PERIOD,CPFOWWAGE,OWCPFEMPER,OWCPFEMPEE"),
                             {s->empNo, text(period), amount("6000"), amount("1020"), amount("1200")});
        }
    }

    // Both archive modules with every key: folders under the mapped C:, the six file-name
    // templates, dated zip and manifest names of the group, a header and the comma.
    void archiveSettings()
    {
        archiveModule("EIRASZIP", "C:\\ARCHIVE\\IRAS", "IRAS", "1000",
                      {{"IR8A", "IR8A file name", "<GPID>_IR8A.pdf"},
                       {"IR8S", "IR8S file name", "<GPID>_IR8S.pdf"},
                       {"APP8A", "Appendix 8A file name", "<GPID>_APP8A.pdf"},
                       {"IR8ASUP", "IR8A supplement file name", "<GPID>_IR8ASUP.pdf"},
                       {"APP8B", "Appendix 8B file name", "<GPID>_APP8B.pdf"}});
        archiveModule("EHISTZIP", "C:\\ARCHIVE\\PAYHIST", "PAYHIST", "0",
                      {{"PHIST", "Pay history file name", "<GPID>_PH_<IRASYEAR>.pdf"}});
    }

    struct ArchiveTemplate { const char* key; const char* desc; const char* parameter; };

    void archiveModule(const char* code, const char* folder, const char* prefix, const char* lastCheckNumber,
                       std::initializer_list<ArchiveTemplate> templates)
    {
        // IDs follow the order of the calls below, so the number of templates shifts the rest:
        // with five templates the last setting has ID 13, with one it has 9. Settings should be
        // looked up by key rather than by ID.
        int id = 1;
        // The format is empty unless given; only the two dated file names pass one.
        const auto setting = [&](const char* key, const char* desc, const QString& parameter, const char* format = "") {
            rows_.insert("PSPARA", cols("CODE,ID,KEY,DESC,PARAMETER,FORMAT"),
                         {text(code), id++, text(key), text(desc), parameter, text(format)});
        };
        setting("ZIPDIR", "Archive folder", text(folder).toString());
        for (const ArchiveTemplate& t : templates)
            setting(t.key, t.desc, text(t.parameter).toString());
        // Only the prefix is filled in here. The markers in angle brackets are stored as they are,
        // so the row reads IRAS_<GROUP>_<DATEFORMAT>.zip, with the date pattern beside it in
        // FORMAT.
        const QString dated = QString::fromLatin1(prefix) + QStringLiteral("_<GROUP>_<DATEFORMAT>");
        setting("ZIPFILE", "Zip file name", dated + QStringLiteral(".zip"), "YYYYMMDD_HHNNSS");
        setting("ZIPGROUP", "Zip group", QStringLiteral("SG01"));
        setting("MANIFESTFILE", "Manifest file name", dated + QStringLiteral(".csv"), "YYYYMMDD_HHNNSS");
        setting("MANIFESTGROUP", "Manifest group", QStringLiteral("SG01"));
        setting("MANIFESTHEADER", "Manifest header", QStringLiteral("YES"));
        setting("DELIMETER", "Manifest delimiter", QStringLiteral(","));
        setting("RNO", "Last check number", text(lastCheckNumber).toString());
    }

    RowWriter& rows_;
    const DemoCompany& company_;
    const std::vector<StaffMember>& staff_;
    // The last running number given to a pay code. Starting at 100 keeps the codes clear of the
    // employee fields 1 to 14, with which they share the RTABLE numbers.
    int lastCodeNumber_ = 100;
};

} // namespace

// The staff is built here, once, from the head count, the company codes and the seed, so write()
// works on a finished list. The codes are read from the member and not from the parameter, which
// has been moved from by then.
DemoCompanyWriter::DemoCompanyWriter(DemoCompany company) : company_(std::move(company))
{
    QStringList codes;
    for (const DemoCompany::PayCompany& pc : company_.payCompanies)
        codes << pc.code;
    staff_ = DemoStaff::build({company_.employees, codes, company_.seed});
}

// For the folder D:/Data and the code DEMO a dictionary gives D:/Data/COMPANY/DEMO/DEMO.ADD and
// any other kind the folder D:/Data/COMPANY/DEMO. It only builds the text and creates nothing.
QString DemoCompanyWriter::connectPath(const QString& dataFolder, const QString& code, db::Kind kind)
{
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("COMPANY/") + code);
    return kind == db::Kind::Dictionary ? folder + '/' + code + QStringLiteral(".ADD") : folder;
}

QString DemoCompanyWriter::adminPassword() const
{
    // The version text chooses between the two demo administrator passwords. write() uses this
    // method both to create the database and to connect to it, so the two cannot differ.
    return company_.dbVersion == QLatin1String("@2019") ? demoPasswords().admin2019 : demoPasswords().admin;
}

// Fails with a message that names the company; error may be null. The caller's step may be empty
// and is then skipped.
bool DemoCompanyWriter::write(const QString& dataFolder, const CompanyStep& afterFill, QString* error)
{
    // Returns false, so a failing step can report and leave in one statement.
    const auto fail = [&](const QString& message) {
        if (error)
            *error = QStringLiteral("Company %1: %2").arg(company_.code, message);
        return false;
    };
    if (company_.payCompanies.empty())
        return fail(QStringLiteral("no company in PAYPARA2"));
    const QString path = connectPath(dataFolder, company_.code, company_.kind);
    QString dbError;
    // Creating the database comes before the transaction and is not part of it: giving up the
    // transaction later does not remove the database itself.
    if (!db::createCompanyDatabase(path, company_.kind, adminPassword(), demoPasswords().payrollUser, &dbError))
        return fail(dbError);

    // The company code is part of the connection name, so each company of a demo has a name of its
    // own.
    db::Connection conn(QStringLiteral("kovra-demo-") + company_.code);
    conn.setConnectPath(path);
    conn.setKind(company_.kind);
    conn.setUserName(QString::fromLatin1(db::AdminUser));
    conn.setPassword(adminPassword());
    if (!conn.connect())
        return fail(conn.lastError());

    // Once the transaction is open, the steps record their result here instead of returning, so
    // that the transaction ends first and the connection is closed after it, on success and
    // failure alike.
    bool ok = true;
    QString message;
    {
        // The block limits the life of the transaction object, which has to be gone before
        // conn.disconnect() below.
        db::Transaction tx(conn);
        if (!tx.isOpen())
            return fail(conn.lastError());
        // Only pointers are collected, so the table definitions must outlast this call. The same
        // list is walked twice, to create the tables and, after the filling, to set rights or
        // encryption.
        std::vector<const TableDef*> tables;
        for (const TableDef& table : payrollTables())
            tables.push_back(&table);
        // Free tables need one table more than the other kinds; adding it to the list lets both
        // loops below treat it like the rest.
        if (company_.kind == db::Kind::FreeTables)
            tables.push_back(&freeTableEIras());
        for (const TableDef* table : tables) {
            if (!createTable(conn, *table, &message)) {
                ok = false;
                break;
            }
        }
        if (ok) {
            RowWriter rows(conn.database());
            CompanyFiller(rows, company_, staff_).fill();
            // The statements are released before the error is read and before the table rights are
            // set; the message survives that.
            rows.finish();
            if (!rows.error().isEmpty()) {
                ok = false;
                message = rows.error();
            }
        }
        if (ok)
            ok = writeDemoMailRows(conn, &message);
        // Comes after all rows are in. In a dictionary the payroll user is granted rights on each
        // table; the other kinds have their tables marked as encrypted instead. The first failure
        // ends the loop with its message.
        for (const TableDef* table : tables) {
            if (!ok)
                break;
            if (company_.kind == db::Kind::Dictionary)
                ok = db::GrantTableRights(conn, table->name, {}, QString::fromLatin1(db::PayrollUser), &message);
            else
                ok = db::markEncrypted(conn, table->name, std::nullopt, &message);
        }
        // Runs inside the same transaction, after the rows and rights are in place, so that an
        // error in it also keeps the company from being committed.
        if (ok && afterFill)
            ok = afterFill(conn, &message);
        if (ok && !tx.commit()) {
            ok = false;
            message = conn.lastError();
        }
    }
    conn.disconnect();
    return ok ? true : fail(message);
}

// Needs an open connection to a company whose schema has been upgraded. It finds its employees
// through the fixed cast roles and so needs no staff list.
bool completeDemoCastAfterUpgrade(db::Connection& conn, QString* error)
{
    // Checked before anything is written, so a company that has not been upgraded gets a clear
    // message and not a failing UPDATE.
    for (const auto& [table, column] :
         {std::pair{"IRDX8A", "REC_COUNT_ID"}, std::pair{"IR8A_ADJ", "REVISION"}, std::pair{"IRDX8A", "REVISION"},
          std::pair{"IRDX8A", "COMPANY_CODE"}, std::pair{"APPD8B", "COMPANY_CODE"}}) {
        if (!db::hasColumn(conn, QString::fromLatin1(table), QString::fromLatin1(column))) {
            if (error)
                *error = QStringLiteral("%1 has no column %2: the schema upgrade has not run.").arg(table, column);
            return false;
        }
    }
    struct Step {
        const char* sql;
        // Every table that the statement reads or writes, since each gets its password before the
        // run. The table to be updated must stand first where a step is tested for a column.
        QStringList tables;
        // Matters only for a statement that contains :EMPCODE; the others ignore it.
        CastRole member = CastRole::AmendedTwice;  // the employee of :EMPCODE
    };
    // With several pay companies each row belongs to the employee's company at the end of the year.
    const Step steps[] = {
        {"UPDATE IRDX8A SET REC_COUNT_ID = CASE WHEN REC_ID = 'P' THEN 2 ELSE 1 END WHERE REC_COUNT_ID IS NULL",
         {"IRDX8A"}},
        // Every row is of revision 1, as the upgrade numbers every row it finds; here they get it also
        // where the column was added without that numbering, or the originals stay unseen by the files.
        {"UPDATE IR8A_ADJ SET REVISION = 1 WHERE REVISION IS NULL", {"IR8A_ADJ"}},
        {"UPDATE IRDX8A SET REVISION = 1 WHERE REVISION IS NULL", {"IRDX8A"}},
        {"UPDATE IR8A_ADJ SET REVISION = 2 WHERE EMPCODE = :EMPCODE AND IRYEAR = '2022' AND BATCH_IND = 'A' "
         "AND COALESCE(COMMISSIONAMT, 0) = 0",
         {"IR8A_ADJ"}},
        {"UPDATE IRDX8A SET COMPANY_CODE = (SELECT S.COMPANY FROM EMPSERV S WHERE S.EMP_NO = IRDX8A.EMPCODE "
         "AND S.USERID = 'MASTER') WHERE COALESCE(COMPANY_CODE, '') = '' AND (SELECT COUNT(*) FROM PAYPARA2) > 1",
         {"IRDX8A", "EMPSERV", "PAYPARA2"}},
        {"UPDATE APPD8B SET COMPANY_CODE = (SELECT S.COMPANY FROM EMPSERV S WHERE S.EMP_NO = APPD8B.EMP_NO "
         "AND S.USERID = 'MASTER') WHERE COALESCE(COMPANY_CODE, '') = '' AND (SELECT COUNT(*) FROM PAYPARA2) > 1",
         {"APPD8B", "EMPSERV", "PAYPARA2"}},
    };
    // The ex-gratia leaver's original went through the API and was accepted: the IR8A document, its
    // detail row with the tax record as sent (the original adjustment), and the employee's Appendix 8A
    // record and original adjustment locked by the document's number, as the submitter leaves them.
    const Step apiSteps[] = {
        {"INSERT INTO IRASAPI (COMPANY_CODE, YEAR, SUBMISSIONID, BATCH, DOCUMENT_IND, DOCUMENTID, REVISION, SUB_STATUS, "
         "IRAS_STATUSCODE, USERID, SUB_DATE, IR8ATYPE, TOTAL) SELECT CASE WHEN (SELECT COUNT(*) FROM PAYPARA2) > 1 THEN "
         "S.COMPANY ELSE '' END, '2022', :SUBMISSIONID, '0001', 'O', 'IR8A', 1, 'Y', '200', 'MASTER', :SUB_DATE, 'C', 1 "
         "FROM EMPSERV S WHERE S.EMP_NO = :EMPCODE AND S.USERID = 'MASTER' "
         "AND NOT EXISTS (SELECT 1 FROM IRASAPI WHERE SUBMISSIONID = :SUBMISSIONID)",
         {"IRASAPI", "EMPSERV", "PAYPARA2"}, CastRole::OriginalAdjustment},
        {"INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE, ID, ACTIVE, TYPE, USERID_IR8AR, BATCH_IND, REVISION, GRATUITY4, "
         "GRATUITYAMT, TOTAL) SELECT (SELECT RECORDID FROM IRASAPI WHERE SUBMISSIONID = :SUBMISSIONID), A.EMPCODE, "
         "E.NEW_IC, 'Y', 'C', 'MASTER', 'O', 1, A.GRATUITY4, A.GRATUITYAMT, A.TOTAL FROM IR8A_ADJ A JOIN EMPLOYEE E ON "
         "E.EMP_NO = A.EMPCODE WHERE A.EMPCODE = :EMPCODE AND A.IRYEAR = '2022' AND A.BATCH_IND = 'O' AND NOT EXISTS "
         "(SELECT 1 FROM IRASAPI_DTL D WHERE D.RECORDID = (SELECT RECORDID FROM IRASAPI WHERE SUBMISSIONID = :SUBMISSIONID))",
         {"IRASAPI_DTL", "IRASAPI", "IR8A_ADJ", "EMPLOYEE"}, CastRole::OriginalAdjustment},
        {"UPDATE IR8A_ADJ SET RECORDID = (SELECT RECORDID FROM IRASAPI WHERE SUBMISSIONID = :SUBMISSIONID), "
         "SUB_DATE = :SUB_DATE WHERE EMPCODE = :EMPCODE AND IRYEAR = '2022' AND BATCH_IND = 'O' AND REVISION = 1 "
         "AND COALESCE(RECORDID, 0) = 0",
         {"IR8A_ADJ", "IRASAPI"}, CastRole::OriginalAdjustment},
        {"UPDATE IRDX8A SET RECORDID = (SELECT RECORDID FROM IRASAPI WHERE SUBMISSIONID = :SUBMISSIONID), "
         "SUB_DATE = :SUB_DATE WHERE EMPCODE = :EMPCODE AND YEAR = '2022' AND DOCUMENT = 'O' AND REVISION = 1 "
         "AND COALESCE(RECORDID, 0) = 0",
         {"IRDX8A", "IRASAPI"}, CastRole::OriginalAdjustment},
    };
    // All three are needed together, because the API steps insert into the API tables and then
    // write the record number into both RECORDID columns.
    const bool apiTables = db::tableExists(conn, QStringLiteral("IRASAPI")) &&
                           db::hasColumn(conn, QStringLiteral("IRDX8A"), QStringLiteral("RECORDID")) &&
                           db::hasColumn(conn, QStringLiteral("IR8A_ADJ"), QStringLiteral("RECORDID"));
    // The upgrade leaves the rows it numbers unlocked by any submission.
    const Step recordIdSteps[] = {
        {"UPDATE IRDX8A SET RECORDID = 0 WHERE RECORDID IS NULL", {"IRDX8A"}},
        {"UPDATE IR8A_ADJ SET RECORDID = 0 WHERE RECORDID IS NULL", {"IR8A_ADJ"}},
    };
    // The order counts. The revision numbers are set first, since the API steps look for rows with
    // REVISION = 1, and empty record numbers become 0 before the accepted submission locks its two
    // rows. The pointers refer to the local arrays above, which live until the function returns.
    std::vector<const Step*> run;
    for (const Step& step : steps)
        run.push_back(&step);
    // Tested for each table by itself, because a statement on a column that does not exist would
    // stop the whole run.
    for (const Step& step : recordIdSteps)
        if (db::hasColumn(conn, step.tables.front(), QStringLiteral("RECORDID")))
            run.push_back(&step);
    // The API tables come with the program's own upgrade; a company upgraded only as far as the
    // columns above has no API history.
    if (apiTables)
        for (const Step& step : apiSteps)
            run.push_back(&step);
    // Makes the steps and the mail profile one unit. The steps can be repeated: they fill only
    // what is still empty, set the same revision again, and add the submission only if its number
    // is not there yet.
    db::Transaction tx(conn);
    if (!tx.isOpen()) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    for (const Step* step : run) {
        db::Query q(conn);
        q.setSql(QString::fromLatin1(step->sql));
        // A value is bound only where the text names it, which lets one loop serve statements with
        // different parameters.
        if (q.sql().contains(QLatin1String(":EMPCODE")))
            q.bind(QStringLiteral("EMPCODE"), DemoStaff::castMember(step->member));
        if (q.sql().contains(QLatin1String(":SUBMISSIONID")))
            q.bind(QStringLiteral("SUBMISSIONID"), DemoApiSubmissionId);
        if (q.sql().contains(QLatin1String(":SUB_DATE")))
            q.bind(QStringLiteral("SUB_DATE"), DemoApiAccepted);
        // The passwords are set for each statement, as each uses a new query; a table missing from
        // the step's list would go without one.
        for (const QString& table : step->tables)
            q.setTablePassword(table, demoPasswords().admin);
        if (!q.exec()) {
            if (error)
                *error = q.lastError();
            // Leaves before the commit, with the connection still open and in the caller's hands.
            return false;
        }
    }
    // Belongs to the same transaction, after the steps. It writes its own message to error, so
    // nothing is added here.
    if (!completeDemoMailProfile(conn, error))
        return false;
    if (!tx.commit()) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    return true;
}

} // namespace payroll
