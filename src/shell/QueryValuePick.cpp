/*
 * Decides which list of values to offer for a query field, and runs the query behind that list.
 * ValuePickFor maps a field name and type to a ValuePick, whose kind then steers both
 * ValuePickColumns and OpenValuePick, so a new kind needs a case in each. PayGroupYearFilter is a
 * separate step for employee rows: it loads the pay groups' year limits once and then tests
 * employees against them in memory.
 */
#include "shell/QueryValuePick.h"

#include "shell/UserEmployees.h"

namespace shell {

namespace {

using Kind = ValuePick::Kind;

// Pairs a field name with the CODE category; both are upper-case literals, since the field is
// compared after upper-casing.
struct CodeField {
    const char* field;
    const char* category;
};

// The code-table fields and the category each one's codes come from.
const CodeField CodeFields[] = {
    {"TENURE_SERV", "TEN"},      {"BENEFIT_SCHEME", "BEN"},   {"LEAVE_SCHEME", "LSC"},
    {"CATEGORY_CODE", "CAT"},    {"CATEGORY", "CAT"},         {"DEPARTMENT_CODE", "DEP"},
    {"DEPARTMENT", "DEP"},       {"LOCATION_CODE", "LOC"},    {"BRANCH_CODE", "BRH"},
    {"DIVISION_CODE", "DIV"},    {"EDUCATION_CODE", "EDU"},   {"JOB_GRADE_CODE", "JOB"},
    {"CLASSIFICATION_CODE", "CLS"}, {"RELIGION_CODE", "REL"}, {"COST_CENTRE_CODE", "CST"},
    {"COST_CENTRE", "CST"},      {"OCCUPATION_CODE", "OCU"},  {"OCCUPATION", "OCU"},
    {"NATIONAL_CODE", "NAT"},    {"RACE_CODE", "RAC"},        {"SECTION_CODE", "SEC"},
    {"COMPANY_CODE", "COM"},
};

// Takes the place of a missing start or end date in PayGroupYearFilter. As a start it shuts out
// practically nobody; as an end it shuts out anyone with a later hire date.
const QDate ZeroDate(1899, 12, 30);

} // namespace

// The type is tested before the names, so a "D" field gets the calendar whatever it is called.
// Otherwise " pay_type " is trimmed and upper-cased to "PAY_TYPE" and gives a List with key
// "PAYTYPE", and "department" gives a Code pick with key "DEP". The last member names one of the
// columns ValuePickColumns returns for that kind.
ValuePick ValuePickFor(const QString& fieldName, const QString& type)
{
    const QString field = fieldName.trimmed().toUpper();
    auto list = [](const char* listType) { return ValuePick{Kind::List, QString::fromLatin1(listType), QStringLiteral("VALUE")}; };
    if (type.trimmed().toUpper() == QLatin1String("D"))
        return {Kind::Calendar, {}, {}};
    if (field == QLatin1String("SOCSO_CLASS"))
        return list("CASUAL");
    if (field == QLatin1String("DAYRATE_FMLR_CODE") || field == QLatin1String("NPLRATE_FMLR_CODE"))
        return list("REP");
    if (field == QLatin1String("PAY_GROUP"))
        return {Kind::PayGroup, {}, QStringLiteral("PAY_GROUP")};
    // A supervisor is an employee, so the supervisor field offers the employee list as well.
    if (field == QLatin1String("EMP_NO") || field == QLatin1String("SUPERVISOR_CODE")
        || field == QLatin1String("SUPERVISOR"))
        return {Kind::EmployeesByNo, {}, QStringLiteral("EMP_NO")};
    if (field == QLatin1String("SEX"))
        return list("SEX");
    if (field == QLatin1String("PAY_TYPE"))
        return list("PAYTYPE");
    if (field == QLatin1String("SEX_TITLE"))
        return list("TITLE");
    if (field == QLatin1String("MARITAL_STATUS"))
        return list("MARITAL");
    if (field == QLatin1String("RFUND_CODE1") || field == QLatin1String("RFUND_CODE2"))
        return list("FUND");
    if (field == QLatin1String("FUND_LEVY"))
        return {Kind::FundClass, {}, QStringLiteral("CLASS")};
    if (field == QLatin1String("BANK_ID"))
        return {Kind::Bank, {}, QStringLiteral("BANK_ID")};
    // Several fields may share a category, as DEPARTMENT_CODE and DEPARTMENT share "DEP"; the
    // field names themselves must be unique, because the first match wins.
    for (const CodeField& c : CodeFields)
        if (field == QLatin1String(c.field))
            return {Kind::Code, QString::fromLatin1(c.category), QStringLiteral("CODE")};
    if (field == QLatin1String("EMP_NAME"))
        return {Kind::EmployeesByName, {}, QStringLiteral("EMP_NAME")};
    return {};
}

std::vector<LookupColumn> ValuePickColumns(const ValuePick& pick)
{
    const LookupColumn empNo{QStringLiteral("EMP_NO"), 12, QStringLiteral("EMPCODE")};
    const LookupColumn empName{QStringLiteral("EMP_NAME"), 30, QStringLiteral("NAME")};
    // Both employee lists end with these two dates; they differ in which column leads, and that is
    // the one OpenValuePick sorts by.
    const std::vector<LookupColumn> dates{{QStringLiteral("HIRED_DATE"), 10, QStringLiteral("HIRE DATE")},
                                          {QStringLiteral("LAST_PAYMENT_DATE"), 10, QStringLiteral("LAST PAYMENT DATE")}};
    switch (pick.kind) {
    case Kind::List:
        return {{QStringLiteral("DESC"), 30, QStringLiteral("DESC")}, {QStringLiteral("VALUE"), 10, QStringLiteral("VALUE")}};
    case Kind::PayGroup:
        return {{QStringLiteral("PAY_GROUP"), 10, QStringLiteral("PAY GROUP")}};
    case Kind::EmployeesByNo:
        return {empNo, empName, dates[0], dates[1]};
    case Kind::EmployeesByName:
        return {empName, empNo, dates[0], dates[1]};
    case Kind::FundClass:
        return {{QStringLiteral("CLASS"), 10, QStringLiteral("CLASS")}, {QStringLiteral("DESC"), 30, QStringLiteral("DESC")}};
    case Kind::Bank:
        return {{QStringLiteral("BANK_ID"), 4, QStringLiteral("BANK_ID")},
                {QStringLiteral("BANK_BRANCH"), 6, QStringLiteral("BANK_BRANCH")},
                {QStringLiteral("BANK_NAME"), 40, QStringLiteral("BANK_NAME")}};
    case Kind::Code:
        return {{QStringLiteral("CODE"), 8, QStringLiteral("CODE")}, {QStringLiteral("DESC"), 30, QStringLiteral("DESCRIPTION")}};
    // These kinds have no list and so no columns. Naming them instead of using a default lets a
    // compiler warn when a new kind is not handled.
    case Kind::None:
    case Kind::Calendar:
        break;
    }
    return {};
}

bool OpenValuePick(db::Query& query, const ValuePick& pick, const WorkingContext& context)
{
    // Each statement has to deliver the columns ValuePickColumns names for the same kind. The key
    // is bound only for List, as the TYPE, and for Code, as the CATEGORY.
    switch (pick.kind) {
    case Kind::List:
        query.setSql(QStringLiteral("SELECT * FROM LIST WHERE TYPE = :TYPE ORDER BY TYPE, ID"));
        query.bind(QStringLiteral("TYPE"), pick.key);
        break;
    case Kind::PayGroup:
        query.setSql(QStringLiteral("SELECT PAY_GROUP FROM PGRP_HDR WHERE \"YEAR\" = :YEAR ORDER BY PAY_GROUP"));
        query.bind(QStringLiteral("YEAR"), context.IncomeYearNo());
        break;
    case Kind::EmployeesByNo:
    case Kind::EmployeesByName:
        query.setSql(QStringLiteral("select EMPLOYEE.PAY_GROUP,EMPLOYEE.HIRED_DATE,EMPLOYEE.LAST_PAYMENT_DATE,"
                                    "employee.emp_no,employee.emp_name"));
        // Continues the statement after its column list, so the ORDER BY can only be added
        // afterwards. Sorting by name adds the employee number, which gives people of the same
        // name a fixed order.
        AppendUserEmployees(query, context, {false, false});
        query.addLine(pick.kind == Kind::EmployeesByNo ? QStringLiteral("ORDER BY EMPLOYEE.EMP_NO")
                                                       : QStringLiteral("ORDER BY EMPLOYEE.EMP_Name, EMPLOYEE.EMP_NO"));
        break;
    case Kind::FundClass:
        query.setSql(QStringLiteral("SELECT CLASS, \"DESC\" FROM FW_LEVY WHERE \"YEAR\" = :YEAR ORDER BY CLASS"));
        query.bind(QStringLiteral("YEAR"), context.IncomeYear);
        break;
    case Kind::Bank:
        query.setSql(QStringLiteral("SELECT BANK_ID, BANK_BRANCH, BANK_NAME FROM PAY_BANK ORDER BY BANK_ID, BANK_BRANCH"));
        break;
    case Kind::Code:
        query.setSql(QStringLiteral("SELECT CODE, \"DESC\" FROM CODE WHERE CATEGORY = :CATEGORY ORDER BY CODE"));
        query.bind(QStringLiteral("CATEGORY"), pick.key);
        break;
    case Kind::None:
    case Kind::Calendar:
        // Nothing is run for a kind without a list.
        return false;
    }
    return query.open();
}

// Collects each pay group's START_DATE from the first period and END_DATE from the last one, keyed
// by the trimmed group name that accepts() looks up.
PayGroupYearFilter::PayGroupYearFilter(db::Connection& conn, const WorkingContext& context)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT PAY_GROUP, PERIOD, START_DATE, END_DATE FROM PGRP_TRX "
                            "WHERE PERIOD = :FIRST OR PERIOD = :LAST"));
    q.bind(QStringLiteral("FIRST"), context.FirstPeriod());
    q.bind(QStringLiteral("LAST"), context.LastPeriod());
    if (!q.open())
        return;
    for (bool on = q.first(); on && !q.eof(); on = q.next()) {
        const QString group = q.asString(QStringLiteral("PAY_GROUP")).trimmed();
        // Two separate tests, not an else: if the first and last period were the same, one row
        // would supply both dates.
        if (q.asString(QStringLiteral("PERIOD")) == context.FirstPeriod())
            starts_.insert(group, q.isNull(QStringLiteral("START_DATE")) ? ZeroDate : q.asDate(QStringLiteral("START_DATE")));
        if (q.asString(QStringLiteral("PERIOD")) == context.LastPeriod())
            ends_.insert(group, q.isNull(QStringLiteral("END_DATE")) ? ZeroDate : q.asDate(QStringLiteral("END_DATE")));
    }
}

// Keeps an employee whose time of employment touches the group's year, limits included. For a year
// from 1 January to 31 December, a last payment on 30 November of the year before is refused, and
// so is a hire on 1 February of the year after, while a hire on 31 December is accepted. An
// invalid date skips its own test.
bool PayGroupYearFilter::accepts(const QString& empNo, const QString& payGroup, const QDate& hired,
                                 const QDate& lastPayment) const
{
    const QString group = payGroup.trimmed();
    // A group without a start is reported but not refused for that: the start stays at ZeroDate
    // and the tests go on.
    QDate start = ZeroDate;
    if (starts_.contains(group))
        start = starts_.value(group);
    else
        notices_.Message(QStringLiteral("Employee#") + empNo + QStringLiteral(" undefined PAY GROUP : ") + payGroup);
    // A missing end also counts as ZeroDate, with no message, so an employee of such a group who
    // was hired after that day is refused.
    const QDate end = ends_.value(group, ZeroDate);
    if (lastPayment.isValid() && lastPayment < start)
        return false;
    return !(hired.isValid() && hired > end);
}

// Takes the four values from the current row of an employee query, which must therefore select
// these columns. The pay group may go in untrimmed, because the other overload trims it for the
// lookup.
bool PayGroupYearFilter::accepts(const db::Query& employee) const
{
    return accepts(employee.asString(QStringLiteral("EMP_NO")).trimmed(),
                   employee.asString(QStringLiteral("PAY_GROUP")), employee.asDate(QStringLiteral("HIRED_DATE")),
                   employee.asDate(QStringLiteral("LAST_PAYMENT_DATE")));
}

} // namespace shell
