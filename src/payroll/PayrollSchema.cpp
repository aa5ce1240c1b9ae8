/*
 * Describes the payroll database as data and turns that description into SQL. buildTables lists
 * the base tables with their columns, unique keys and indexes, then runs several passes that look
 * tables up by name to append columns and add further tables. The finished list is built once,
 * shared read-only through payrollTables, and searched by findPayrollTable. createTable takes one
 * definition, executes the statement from createTableSql and then creates the indexes, so a column
 * has to be in the definition before an index can name it. E_IRAS is defined apart from the list
 * and has its own accessor.
 */
#include "PayrollSchema.h"

#include "platform/db/Admin.h"
#include "platform/db/Db.h"
#include "platform/db/Query.h"

namespace payroll {

namespace {

using Columns = std::vector<ColumnDef>;

// The type text goes into the CREATE TABLE statement as it stands. SQLite does not enforce a
// declared CHAR length, so there the size documents the field and does not cut longer text short.
ColumnDef ch(const char* name, int size) { return {QString::fromLatin1(name), QStringLiteral("CHAR(%1)").arg(size)}; }
// SQLite picks a column's affinity from the type text. CURDOUBLE contains DOUB, so amounts are
// held as floating-point numbers like the DOUBLE columns, while the different word still lets a
// money column be told from a plain number by its type.
ColumnDef money(const char* name) { return {QString::fromLatin1(name), QStringLiteral("CURDOUBLE")}; }
ColumnDef real(const char* name) { return {QString::fromLatin1(name), QStringLiteral("DOUBLE")}; }
ColumnDef integer(const char* name) { return {QString::fromLatin1(name), QStringLiteral("INTEGER")}; }
ColumnDef logical(const char* name) { return {QString::fromLatin1(name), QStringLiteral("LOGICAL")}; }
ColumnDef date(const char* name) { return {QString::fromLatin1(name), QStringLiteral("DATE")}; }
ColumnDef time(const char* name) { return {QString::fromLatin1(name), QStringLiteral("TIME")}; }
ColumnDef memo(const char* name) { return {QString::fromLatin1(name), QStringLiteral("MEMO TEXT")}; }
ColumnDef blob(const char* name) { return {QString::fromLatin1(name), QStringLiteral("BLOB")}; }
// The type text carries the PRIMARY KEY clause, so a table can have one such column at most. It is
// also why createTableSql writes the unique key as UNIQUE: APPD8B and IRREFUND have both a counter
// and a key, and a second PRIMARY KEY would be refused.
ColumnDef autoInc(const char* name)
{
    return {QString::fromLatin1(name), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")};
}

// Concatenates column groups in the order given, which becomes the column order of the created
// table. Duplicates are not looked for: a name that occurs in two groups ends up in the statement
// twice and makes CREATE TABLE fail.
Columns join(std::initializer_list<Columns> parts)
{
    Columns all;
    for (const Columns& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Columns of one type, one per name.
Columns each(ColumnDef (*make)(const char*), std::initializer_list<const char*> names)
{
    // The maker is a plain function pointer taking just a name, so money, real or integer fit
    // here. ch does not, because it needs a size as well, which is why CHAR columns are written
    // out one by one.
    Columns cols;
    for (const char* n : names)
        cols.push_back(make(n));
    return cols;
}

Columns moneys(std::initializer_list<const char*> names) { return each(money, names); }
Columns reals(std::initializer_list<const char*> names) { return each(real, names); }
Columns integers(std::initializer_list<const char*> names) { return each(integer, names); }

// Turns "EMPCODE;PERIOD;CYCLE" into three names, whose order becomes the column order of the
// UNIQUE constraint. Empty parts are dropped, so an empty list yields no key at all.
QStringList keys(const char* list) { return QString::fromLatin1(list).split(';', Qt::SkipEmptyParts); }

// Quoting is required, not cosmetic: names such as 2%BASE_SALARY, AV/RENT_EMPLOYER,
// 1998_BONUS_DECLARED and S1_ER% are not valid bare identifiers, and DESC is an SQL keyword.
// Hand-written statements on these columns need the quotes too.
QString quoted(const QString& name) { return '"' + name + '"'; }

// The pay-transaction tables share their leading key columns.
Columns payKey() { return {ch("EMPCODE", 12), ch("PERIOD", 6), ch("CYCLE", 1)}; }

// Condition lines of stored selections (QUERY), access queries (PQUERY) and hide-wage queries (CQUERY).
Columns queryLine()
{
    // ID is the primary key and counts over the whole table, not within one CODE. The tables using
    // this layout index CODE;ID, so the lines of one selection can be read back in the order they
    // were inserted. A change here alters QUERY, PQUERY and CQUERY together.
    return {ch("CODE", 8),        autoInc("ID"),      ch("STATUS", 3),   integer("FIELDNO"),
            ch("DESCRIPTION", 30), ch("OP", 2),        ch("VALUE", 40),   ch("STATUS2", 3),
            ch("RELATION", 3),    ch("TYPE", 1),      ch("FIELD", 30),   ch("USERID", 8),
            ch("OPTION", 1)};
}

// The CPF rate tables: one row per rate year, category and age band, five wage bands.
Columns cpfRates()
{
    // YEAR, CPF_CAT and CPF_AGE_TYPE form the unique key of the rate tables built from this list.
    // AGE_FROM and AGE_TO are outside the key, so the database does not stop two age types of a
    // year and category from overlapping.
    Columns cols = {ch("YEAR", 4), ch("CPF_CAT", 6), integer("CPF_AGE_TYPE"), real("AGE_FROM"), real("AGE_TO")};
    for (int i = 1; i <= 5; ++i)
        cols.push_back({QStringLiteral("SALARY_TO%1").arg(i), QStringLiteral("CURDOUBLE")});
    // Bands 1 to 4 share one pattern of six columns; i = 2 gives S2_ER%, S2_EE%, S2_ADD_ER,
    // S2_ADD_EE, S2_MINUS_ER and S2_MINUS_EE. The loop stops at 4 although there are five
    // SALARY_TO columns, because the fifth band has four columns with names of their own, added
    // below.
    for (int i = 1; i <= 4; ++i) {
        // The number is filled in before the suffixes are appended, so the percent sign in "ER%"
        // is plain text and is not read as a place marker.
        const QString s = QStringLiteral("S%1_").arg(i);
        cols.push_back({s + "ER%", QStringLiteral("DOUBLE")});
        cols.push_back({s + "EE%", QStringLiteral("DOUBLE")});
        cols.push_back({s + "ADD_ER", QStringLiteral("CURDOUBLE")});
        cols.push_back({s + "ADD_EE", QStringLiteral("CURDOUBLE")});
        cols.push_back({s + "MINUS_ER", QStringLiteral("CURDOUBLE")});
        cols.push_back({s + "MINUS_EE", QStringLiteral("CURDOUBLE")});
    }
    cols.push_back(real("S5_ER_OW"));
    cols.push_back(real("S5_AW_EE"));
    cols.push_back(money("S5_MAXWAGE_ER"));
    cols.push_back(money("S5_MAXWAGE_EE"));
    return cols;
}

Columns ir8aAdjustmentAmounts()
{
    // Each of these 25 names is also a column of IR8AR, so an adjustment can be matched to a tax
    // record by column name. The order differs (GROSSWAGE comes first here, BONUS there), so
    // copying by position would mix up the amounts. A renamed column has to change in both lists.
    return moneys({"GROSSWAGE", "BONUS", "ENTERAMT", "TRANSAMT", "OTHERAMT", "FUNDAMT", "MOSQ", "COMMISSIONAMT",
                   "VALUEINKIND", "VARIANCE", "PENSIONAMT", "DIRECTORFEE", "GRATUITY1", "GRATUITY2", "GRATUITY3",
                   "GRATUITY4", "GRATUITY5", "GRATUITYAMT", "PROFIT", "PROFIT_BEFORE_2003", "PROFIT_AFTER_2003",
                   "LIPD", "CPFEE", "NSPAMT", "TOTAL"});
}

// One row per income year and company ("9998" is the reference row). The schema upgrade adds NRIC,
// CTEL_NO and DATEOFCOMMENCEMENT.
Columns ir8aParameters()
{
    // COMPANY_CODE can be null in a row, and the table has no unique key of its own. One row per
    // year and company is enforced by the two unique indexes in buildTables, which treat a null
    // code as an empty one.
    return {ch("YEAR", 4),
            ch("CO_REG", 20),
            ch("COMPANY_CODE", 12),
            ch("COMPANY", 40),
            ch("COMPANY_TYPE", 1),
            ch("PAYER_ID", 1),
            ch("COMM_PAYMENT", 1),
            ch("COMM_PERIOD1", 6),
            ch("COMM_PERIOD2", 6),
            ch("BONUS_FROM", 6),
            ch("BONUS_TO", 6),
            date("DIRECTOR_APPROVAL"),
            date("1998_BONUS_DECLARED"),
            date("1997_BONUS_DECLARED"),
            ch("INCOME_TAX", 1),
            ch("AUTHORISED_PERSON", 40),
            ch("DESIGNATION", 40),
            ch("EMAIL_ADDR", 60),
            ch("PAID_1997_1998", 1),
            ch("BONUS_PERIOD", 6),
            ch("INCLUDE1", 1),
            ch("BONUS_PAID_1999", 1),
            ch("INCLUDE2", 1),
            ch("NSP1", 8),
            ch("NSP2", 8),
            ch("IS_CONVERTED", 1),
            ch("CONVERTPERIOD", 6),
            date("ERIS_DATE"),
            logical("RECALCULATE_CPF"),
            logical("IS_OVERWRITE_HLP"),
            integer("BONUS_MTH"),
            ch("1997_BONUS_PAYMENT", 1),
            ch("1998_BONUS_PAYMENT", 1),
            ch("CURYEAR_BONUS_PAYMENT", 1),
            ch("METHOD", 1),
            ch("GROUPID", 1),
            money("ALLW"),
            ch("DESC", 30),
            logical("BOOLEAN1"),
            logical("BOOLEAN2")};
}

// The Appendix 8A record and the additional IR8A answers of an employee, year and document. The
// schema upgrade adds COMPANY_CODE, REVISION, REC_COUNT_ID, RECORDID, SUB_DATE,
// EXAMPT_OVERSEA_POSTING and FUND_PAID_EMPLOYER1.
Columns appendix8aRecord()
{
    // The groups are joined in sequence, mixing types where the fields belong together. REC_ID
    // separates several records of one employee and year, for instance "P" for a second address.
    // Spellings such as EDUCATIOANL_EXPENSE, NON_MONETORY_AWARD and CLUD_FEE are the names the
    // columns are created with, so SQL has to repeat them letter for letter.
    return join({{ch("EMPCODE", 12), ch("YEAR", 4), ch("REC_ID", 1), ch("DOCUMENT", 1), logical("OVERWRITE")},
                 // The additional IR8A answers.
                 {money("DIRECTOR_FEE"), date("DIRECTOR_APPROVAL"), ch("FUND_DESC", 30), money("ACCRUED_1"),
                  money("ACCRUED_2"), money("FUND_PAID_EMPLOYER"), ch("REMARK", 200), ch("IS_MANDATORY", 1),
                  ch("IS_CHARGED", 1), ch("S45", 1), ch("PR_CONT_STATUS", 1), date("RENOUNCEMENT_SPR"),
                  ch("ID_TYPE", 1), money("OTHER_CPFEE"), money("OTHER_CPFER"), ch("RECORD_INDICATOR", 1),
                  money("VARIANCE_ER"), ch("OTHER_CONTRIBUTE", 1), ch("RETRENCH_APPROVED", 1),
                  date("RETRENCH_APPR_DATE"), ch("INCOME_TAX", 1), money("INC_BORNE_ER"), money("INC_BORNE_EE"),
                  ch("ID_NOS", 12), ch("OVERSEA_CONTRIBUTE", 1), date("OVERSEA_FROM"), date("OVERSEA_TO")},
                 // Place of residence and its furniture.
                 {ch("ADDR1", 40), ch("ADDR2", 40), ch("ADDR3", 40), ch("POSTAL", 8), date("OCCP_FROM"),
                  date("OCCP_TO"), integer("OCCP_DAY"), money("NO_OF_DAY"), integer("NO_OF_EMP_SHARE"),
                  money("AV/RENT_EMPLOYER"), money("AV/RENT_EMPLOYEE"), ch("FURNITURE_INDICATOR", 1)},
                 moneys({"FURNITURE_VALUE", "FURNITURE_RENT", "AVRENT_EMPLOYEE1", "RESIDENCE_VALUE",
                         "TOTAL_OF_FURNITURE", "VALUE_OF_FURNITURE", "VALUE_SWIMMING"}),
                 integers({"UNIT_SWIMMING", "DAY_SWIMMING"}),
                 moneys({"PUBLICUTILITIES", "TEL", "PAGER", "SUITCASE", "GOLFBAG", "CAMERA", "SERVANT", "DRIVER",
                         "UPKEEP", "TOTAL_ACCUM"}),
                 // Hotel stays with the persons, days and values per age band, and home leave.
                 moneys({"HOTEL_ACCOMMODATION", "HOTEL_AMT"}),
                 integers({"PERSONSELF", "DAYSELF"}),
                 {money("VALUESELF")},
                 integers({"PERSONL3YEAROLD", "PERSON3TO7YEAROLD", "PETXJO6YH10KELAXEY", "DAYL3YEAROLD",
                           "DAY3TO7YEAROLD", "DAY8TO20YEAROLD"}),
                 moneys({"VALUEL3YEAROLD", "VALUE3TO7YEAROLD", "VAUZP6RJ56YUAFGUO", "2%BASE_SALARY", "COST_OF_HOME",
                         "HOME_LEAVE_PASSAGE"}),
                 integers({"HOME_PASSAGE_SELF", "HOME_PASSAGE_WIFE", "HOME_PASSAGE_CHILD"}),
                 {ch("QHQ_STATUS", 1)},
                 // Other benefits: the columns without "1" are filled outside the record editor.
                 moneys({"INTEREST_PAYMENT", "INTEREST_PAYMENT1", "LIFE_INSURANCE", "LIFE_INSURANCE1", "FREE_HOLIDAY",
                         "FREE_HOLIDAY1", "EDUCATIOANL_EXPENSE", "EDUCATIOANL_EXPENSE1", "NON_MONETORY_AWARD",
                         "NON_MONETORY_AWARD1", "CLUD_FEE", "CLUD_FEE1", "ASSET_GAIN", "ASSET_GAIN1", "VEHICLE_COST",
                         "VEHICLE_COST1", "CAR_BENEFIT", "CAR_BENEFIT1", "OTHER_BENEFIT", "OTHER_BENEFIT1",
                         "TOTAL_BENEFIT"}),
                 // Remarks, supplementary CPF and the exemption indicator.
                 {ch("GRATUITY_REMARK", 200), ch("LUMPSUM_DESC1", 80), ch("LUMPSUM_DESC2", 80), ch("DETAIL_SHARE", 200),
                  ch("RETIRE_NAME", 200), ch("BENEFIT_REMARK", 200), ch("TAX_REMARK", 200)},
                 moneys({"SUPP_EE", "SUPP_ER", "VOL_EE", "VOL_ER"}),
                 {ch("EXEMPT_IND", 1), money("EXEMPT_INCOME"), money("OVERSEA_CONT_EE"), ch("IS_CAPPING", 1)}});
}

// A line of the pay-history report (months in YTD01 to YTD12) or a logged negative tax-line item
// (empty ID, the amount in JAN).
Columns payHistoryLine()
{
    // Gives 41 columns: five leading ones and three for each month. The month names are stored in
    // calendar order and read with m - 1, so m = 3 adds MAR, DESC03 and YTD03.
    Columns cols = {ch("USERID", 8), ch("EMPCODE", 12), ch("ID", 1), ch("ALW_CODE", 12), ch("ALW_DESC", 30)};
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int m = 1; m <= 12; ++m) {
        cols.push_back(money(months[m - 1]));
        // The number is padded to two digits, giving DESC01 rather than DESC1. An index of P_HIST1
        // names DESC01, so the padding and that index expression have to stay in step.
        cols.push_back({QStringLiteral("DESC%1").arg(m, 2, 10, QLatin1Char('0')), QStringLiteral("CHAR(8)")});
        cols.push_back({QStringLiteral("YTD%1").arg(m, 2, 10, QLatin1Char('0')), QStringLiteral("CURDOUBLE")});
    }
    return cols;
}

// The code-mapping columns of ALLOWNCE, the report columns of RTABLE, the running number and the
// general-ledger tables that the tax line setup reads and writes.
void addCodeSetupTables(std::vector<TableDef>& t)
{
    // Extends tables that are already in the list and then adds new ones. The push_back calls
    // stand after the loop on purpose: growing the vector inside it could move the elements and
    // leave the loop's iterators and the reference def dangling.
    for (TableDef& def : t) {
        if (def.name == QLatin1String("ALLOWNCE")) {
            def.columns.insert(def.columns.end(),
                               {ch("IS_FUND", 1), ch("IS_VOL", 1), integer("TRNNO"), ch("GLCODE", 30), ch("GROUPCODE", 8),
                                ch("IS_OT", 1), ch("IS_NSP", 1), ch("IS_SHIFT", 1), ch("IS_NPL", 1), ch("IS_GRP", 1),
                                ch("IS_PCB", 1), ch("IS_GROSS_RATEPAY", 1), ch("IS_RECURRING", 1), ch("IS_PRORATE", 1),
                                ch("IS_ANL", 1)});
        } else if (def.name == QLatin1String("RTABLE")) {
            // NO goes in front of NO2 and becomes the first column of RTABLE, while the other
            // additions go to the end. It gets its own index beside the one on NO2, so the rows
            // can be read in either order.
            def.columns.insert(def.columns.begin(), integer("NO"));
            def.columns.insert(def.columns.end(), {ch("CODE", 30), integer("WIDTH"), ch("HIDE_WAGE", 1),
                                                   integer("QUERYNO"), ch("CAT", 3)});
            def.indexes.push_back({"NO", "NO"});
        }
    }
    // Holds the running number in a single column that bears the table's name. ALLOWNCE also
    // receives a TRNNO column above, so a statement over both tables has to qualify the name. No
    // key is declared, hence the schema itself does not limit the table to one row.
    t.push_back({"TRNNO", {integer("TRNNO")}, {}, {}});
    t.push_back({"GLCODE", {ch("GLCODE", 30), ch("DESC", 30)}, keys("GLCODE"), {}});
    // The key covers category, side and ledger code, so one category can have several debit and
    // several credit accounts. LINE is not part of it; GLBODY repeats DEBIT_CREDIT and LINE beside
    // the pay code, without a key of its own.
    t.push_back({"GLHEADER", {ch("CATEGORY", 4), ch("DEBIT_CREDIT", 1), ch("GLCODE", 30), ch("LINE", 2)},
                 keys("CATEGORY;DEBIT_CREDIT;GLCODE"), {}});
    t.push_back({"GLBODY", {ch("DEBIT_CREDIT", 1), ch("LINE", 2), ch("ALLOW_DED_CODE", 9)}, {},
                 {{"ALLOW_DED_CODE", "ALLOW_DED_CODE"}}});
}

// What the pay-history report reads beside the columns of the CPF and tax modules: the pay row's
// totals and texts, the detail tables' types and quantities, and the non-payroll mark of a pay item.
void addPayHistoryColumns(std::vector<TableDef>& t)
{
    // Appends columns to the table of that name. When no table matches, nothing happens and no
    // error is raised, so a misspelt name, or a call made before the table is in the list, shows
    // up later as missing columns.
    const auto extend = [&](const char* table, const Columns& more) {
        for (TableDef& def : t)
            if (def.name == QLatin1String(table))
                def.columns.insert(def.columns.end(), more.begin(), more.end());
    };
    extend("P_HTRX", join({moneys({"VOLCPFEE", "VOLCPFER", "NVC", "BASICNVC", "NETT_WAGE", "TOTAL_ALLOWANCE",
                                   "TOTAL_DEDUCTION", "TOTAL_CPF"}),
                           reals({"SICKLV_CUR", "ANLV_CUR"}),
                           {ch("DEPARTMENT", 8), ch("COSTCENTE", 8), date("PAYDAY")}}));
    extend("P_DTRXAW", {integer("NO")});
    // OTHRS is a money column added beside the DOUBLE column OTHOURS of the base definition. They
    // are two separate columns, and a writer that fills one leaves the other as it was.
    extend("P_DTRXOT", {ch("OT_DESC", 10), money("OTHRS")});
    extend("P_DTRXSF", {ch("SHIFT_DESC", 10), money("SHIFT_NO")});
    extend("P_DTRXRD", {money("FREQUENCY")});
    extend("ALLOWNCE", {ch("IS_ABSENT", 1)});
    // This index ends in NO, the column appended to P_DTRXAW a few lines above, so the two
    // additions belong together. It leads with the period and finds the items of one pay row in
    // code and number order, while the base index of the table leads with the employee.
    for (TableDef& def : t)
        if (def.name == QLatin1String("P_DTRXAW"))
            def.indexes.push_back({"PAYROW", "PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;NO"});
    // The index name PAYROW recurs on several tables. SQLite index names have to be unique in the
    // whole database, which works out because the name actually created is derived from the table
    // name as well as the index name.
    t.push_back({"P_DTRXND", join({payKey(), {ch("NPL_DAY_TYPE", 10), money("FREQUENCY")}}), {},
                 {{"PAYROW", "PERIOD;CYCLE;EMPCODE"}}});
    t.push_back({"P_DTRXNH", join({payKey(), {ch("NPL_HOUR_TYPE", 10), money("FREQUENCY")}}), {},
                 {{"PAYROW", "PERIOD;CYCLE;EMPCODE"}}});
    t.push_back({"P_DTRXAS", join({payKey(), {ch("ABSENT_TYPE", 10), money("FREQUENCY")}}), {},
                 {{"PAYROW", "PERIOD;CYCLE;EMPCODE"}}});
    t.push_back({"LEAV_TRX", {ch("EMPCODE", 12), ch("LEAVE_CODE", 8), date("DATE"), money("DAY"), logical("APPROVED")},
                 {},
                 {{"EMPCODE", "EMPCODE;LEAVE_CODE;DATE"}}});
}

// What the income-tax submission files read beside the pay data: the employee's addresses and other
// identity numbers, the company telephone, the IR8S form's monthly rows and the authority's
// nationality codes with the older mapping to them.
void addSubmissionTables(std::vector<TableDef>& t)
{
    // EMPLOYEE gets a home and an office style of address column set here, ADDR1 to ADDR3 and
    // ADDRO1 to ADDRO3, with separate postal codes. Names added to EMPLOYEE must not occur in
    // EMPSERV, or statements over both tables that leave out the table name become ambiguous.
    for (TableDef& def : t) {
        if (def.name == QLatin1String("EMPLOYEE")) {
            def.columns.insert(def.columns.end(),
                               {ch("ADDR1", 40), ch("ADDR2", 40), ch("ADDR3", 40), ch("ADDRO1", 40), ch("ADDRO2", 40),
                                ch("ADDRO3", 40), ch("OPOSTAL_CODE", 10), ch("POSTAL_CODE", 10), ch("IS_EA_OLD", 1),
                                ch("EMP_PASS_AC_NO", 20), ch("PASSPORT_NO", 20), date("ORIGINAL_HIRED_DATE")});
        } else if (def.name == QLatin1String("PAYPARA1")) {
            def.columns.push_back(ch("CTEL_NO", 20));
        }
    }
    // The key has no payroll cycle, unlike that of YTDEMPL, so an employee has one row per month
    // here. Where a month had several cycles, their amounts have to be summed before they are
    // stored.
    t.push_back({"IR8S",
                 join({{ch("EMPCODE", 12), ch("PERIOD", 6)},
                       moneys({"CPFOWWAGE", "OWCPFEMPER", "OWCPFEMPEE", "CPFAWWAGE", "AWCPFEMPER", "AWCPFEMPEE",
                               "EMPLOYEECPF", "EMPLOYERCPF"})}),
                 keys("EMPCODE;PERIOD"),
                 {}});
    t.push_back({"IRAS_NAT_2007", {ch("IRAS_NAT_CODE", 3), ch("COUNTRY", 40), ch("NATIONALITY", 40)},
                 keys("IRAS_NAT_CODE"), {}});
    // Maps an employee nationality code of up to 8 characters to a code of 3, the width of
    // IRAS_NAT_CODE. With NATIONAL_CODE as the key a nationality maps to one code, while several
    // nationalities may share the same one.
    t.push_back({"IR8ACODE", {ch("NATIONAL_CODE", 8), ch("CODE", 3)}, keys("NATIONAL_CODE"), {}});
    t.push_back({"IRAS_ADDR",
                 {ch("EMP_NO", 12), ch("ADDR1", 40), ch("ADDR2", 40), ch("ADDR3", 40), ch("POSTAL_CODE", 10)},
                 keys("EMP_NO"),
                 {}});
}

// What the e-mail window reads of an employee: the mail password, the address, the alias of the mail
// templates and the employee's pay company.
void addMailColumns(std::vector<TableDef>& t)
{
    // These columns land before the address columns of EMPLOYEE, because this pass runs before
    // addSubmissionTables. The pay company is called COMPANY_CODE here and COMPANY in EMPSERV,
    // which keeps the rule that the two tables share no column but EMP_NO and CATEGORY.
    for (TableDef& def : t)
        if (def.name == QLatin1String("EMPLOYEE"))
            def.columns.insert(def.columns.end(),
                               {ch("E_PASS", 16), ch("EMAIL_AC_NO", 50), ch("EMP_ALIAS", 40), ch("COMPANY_CODE", 12)});
}

// The employer's address on the printed forms: of the year's company and of each company.
void addEmployerAddressColumns(std::vector<TableDef>& t)
{
    // Both tables get the same four columns, but their rows differ in meaning: PAYPARA1 is keyed
    // by YEAR and PAYPARA2 by company CODE. Code that prints an address has to choose the table
    // first, as the column names do not tell which one was read.
    for (TableDef& def : t)
        if (def.name == QLatin1String("PAYPARA1") || def.name == QLatin1String("PAYPARA2"))
            def.columns.insert(def.columns.end(),
                               {ch("CADDR1", 40), ch("CADDR2", 40), ch("CADDR3", 40), ch("CPOSTAL_CODE", 10)});
}

// An entry lists the table name, its columns, its unique key and its indexes, in that order. The
// key becomes a UNIQUE constraint inside CREATE TABLE, the indexes become statements of their own,
// and empty braces mean there is none. Names have to be unique in the list, because
// findPayrollTable returns the first match.
std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;

    // Parameters, users and rights.
    // The proxy columns are those of the proxy dialog; the submitter reads the credentials.
    t.push_back({"PAYPARA",
                 {money("VERSION"), ch("DBVERSION", 10), ch("COMPUTE_RESIDENCE", 1), ch("PROXY_UID", 50),
                  ch("PROXY_PWD", 50), ch("PROXY_ADDRESS", 100)},
                 {},
                 {}});
    t.push_back({"PAYPARA1",
                 {ch("YEAR", 4), ch("COMPANY", 40), ch("CO_REG", 20), ch("MASTER", 20), ch("ISINCPREFIXS", 1),
                  ch("RESTDAY_FUND", 1), ch("Deduct_MID_CPF", 1), ch("RESTDAY_TAX", 1)},
                 keys("YEAR"),
                 {}});
    t.push_back({"PAYPARA2", {ch("CODE", 8), ch("COMPANY", 40), ch("CO_REG", 20)}, keys("CODE"), {}});
    t.push_back({"PASS",
                 {ch("ID", 8), ch("PASSWORD", 40), integer("UID"), ch("USER_NAME", 40), ch("HIDEWAGE", 1),
                  ch("VIEWDATA", 1), ch("QUERY", 1)},
                 keys("ID"),
                 {}});
    t.push_back({"PASSTBL", {ch("ID", 8), ch("MENU", 30), logical("ACCESS")}, keys("ID;MENU"), {}});
    // Without a unique key a user can have several rows, one for each company and window. The link
    // to PASS runs over the integer UID and not over the character ID that PASSTBL uses.
    t.push_back({"USER_ENTITY",
                 {integer("UID"), ch("WIN_ID", 50), ch("COMPANY_CODE", 8), date("DEACTIVATE_DATE")},
                 {},
                 {{"UID", "UID"}}});
    t.push_back({"CUSTOM", {ch("MODULE", 20), ch("PARAMETER", 30), ch("PARAMETER_VALUE", 60)}, keys("MODULE;PARAMETER"), {}});
    t.push_back({"USERAUDIT",
                 {ch("OPERATION", 10), ch("USERID", 8), ch("TABLE_NAME", 20), ch("FIELD_NAME", 30),
                  ch("OLD_VALUE", 100), ch("NEW_VALUE", 100), date("CREATION_DATE"), time("CREATION_TIMES"),
                  ch("HIDEWAGE", 1), ch("EMP_NAME", 40), ch("EMP_NO", 12), ch("SALARY_FIELD", 1)},
                 {},
                 {}});
    t.push_back({"AUDITDET",
                 {ch("userid", 8), ch("PERIOD", 6), ch("CYCLE", 1), ch("OPERATION", 100), ch("empcode", 12),
                  date("DATE"), time("Time")},
                 {},
                 {}});

    // Stored selections and look-up lists.
    t.push_back({"QUERYHD", {ch("CODE", 8), ch("DESCRIPTION", 30), ch("USERID", 8), ch("OPTION", 1)}, keys("CODE"), {}});
    // The index follows CODE and then the counter ID, which returns the lines of a selection in
    // entry order. That order matters for condition lines, since they carry RELATION and STATUS
    // values that are read in sequence.
    t.push_back({"QUERY", queryLine(), {}, {{"CODE", "CODE;ID"}}});
    t.push_back({"PQUERY", queryLine(), {}, {{"CODE", "CODE;ID"}}});
    t.push_back({"CQUERY", queryLine(), {}, {{"CODE", "CODE;ID"}}});
    t.push_back({"ADHOC", {ch("USERID", 8), memo("MEMO")}, keys("USERID"), {}});
    t.push_back({"RTABLE",
                 {integer("NO2"), ch("HEADING", 40), ch("FIELD", 30), ch("TYPE1", 1), ch("DATABASE1", 10)},
                 {},
                 {{"NO2", "NO2"}}});
    t.push_back({"LIST", {ch("TYPE", 10), integer("ID"), ch("VALUE", 10), ch("DESC", 30)}, {}, {{"TYPE", "TYPE;ID"}}});
    // The same code may occur in two categories, so a look-up needs both columns. The unique key
    // starts with CODE and cannot serve a list of one category well; the second index turns the
    // order round for that, for instance to read the departments under DEP.
    t.push_back({"CODE",
                 {ch("CATEGORY", 3), ch("CODE", 8), ch("DESC", 40), ch("N1CLAIM", 10), ch("APY_MSG", 40),
                  ch("MAPFIELD", 10)},
                 keys("CODE;CATEGORY"),
                 {{"BY_CATEGORY", "CATEGORY;CODE"}}});
    t.push_back({"FW_LEVY", {ch("YEAR", 4), ch("CLASS", 10), ch("DESC", 30), ch("CATEGORY", 1)}, keys("YEAR;CLASS"), {}});
    // YEAR is an INTEGER here but CHAR(4) in the other tables that have it. PGRP_TRX holds a
    // six-character PERIOD instead, so joining header and lines means taking the first four
    // digits, 2022 from 202201, and converting them to a number.
    t.push_back({"PGRP_HDR", {ch("PAY_GROUP", 10), integer("YEAR"), ch("DESCRIPTION", 30)}, keys("PAY_GROUP;YEAR"), {}});
    t.push_back({"PGRP_TRX",
                 {ch("PAY_GROUP", 10), ch("PERIOD", 6), date("START_DATE"), date("MID_DATE"), date("END_DATE"),
                  integer("WORK_DAYS")},
                 keys("PAY_GROUP;PERIOD"),
                 {}});
    t.push_back({"PAY_BANK", {ch("BANK_ID", 4), ch("BANK_BRANCH", 6), ch("BANK_NAME", 40)}, keys("BANK_ID;BANK_BRANCH"), {}});

    // Employees. EMPLOYEE and EMPSERV share no column but EMP_NO and CATEGORY (the actual fund
    // class, and the work row's category code): statements over both name CATEGORY with its table.
    t.push_back({"EMPLOYEE",
                 join({{ch("EMP_NO", 12), ch("EMP_NAME", 40), ch("NEW_IC", 18), ch("SEX", 1), ch("SEX_TITLE", 4),
                        ch("MARITAL_STATUS", 1), date("DOB"), ch("RACE_CODE", 8), ch("RELIGION_CODE", 8),
                        ch("NATIONAL_CODE", 8), date("NTL_DATE"), date("PR_APPROVE_DATE"), date("HIRED_DATE"),
                        date("CONFIRM_DUE_DATE"), date("CONFIRM_ON_DATE"), date("TERMINATION_DATE"),
                        date("LAST_PAYMENT_DATE"), ch("TERMINATION_STATUS", 1), ch("REASON_TERMINATE_CODE", 8),
                        ch("OCCUPATION_CODE", 8), ch("DEPARTMENT_CODE", 8), ch("CATEGORY_CODE", 8),
                        ch("COST_CENTRE_CODE", 8), ch("SECTION_CODE", 8), ch("DIVISION_CODE", 8),
                        ch("LOCATION_CODE", 8), ch("BRANCH_CODE", 8), ch("JOB_GRADE_CODE", 8),
                        ch("CLASSIFICATION_CODE", 8), ch("EDUCATION_CODE", 8), ch("SUPERVISOR_CODE", 12),
                        ch("PAY_GROUP", 10), ch("PAY_TYPE", 1), ch("IS_SEMI_MTH", 1), ch("BANK_ID", 4),
                        ch("BANK_BRANCH_CODE", 6), ch("FUND_LEVY", 10), ch("FUND_CLASS", 1), ch("FUND_AC_NO", 18),
                        ch("FUND_INITIAL", 1),
                        ch("IS_CHG_FUND", 1), date("CHANGE_DATE"), date("FWL_TO_PR_DATE"), ch("RFUND_CODE1", 8),
                        ch("RFUND_CODE2", 8), money("EE_VOLNTRY_FUND"), money("ER_VOLNTRY_FUND"),
                        ch("IS_SOCSO_OLD", 1), ch("SOCSO_CLASS", 1), ch("IS_CP22A_OLD", 1),
                        ch("INCOME_TAX_AC_NO", 20), ch("HIDE_WAGE", 1), ch("LEAVE_SCHEME", 8),
                        ch("BENEFIT_SCHEME", 8), ch("DAYRATE_FMLR_CODE", 8), ch("NPLRATE_FMLR_CODE", 8),
                        real("DAY_WORK_PERWEEK"), real("HRS_WORK_PERYEAR"), real("MID_MTH_PERCENT"),
                        money("MID_MTH_AMT"), real("BONUS_FACTOR"), real("SERVICE_POINT"), money("POINT_AMT"),
                        ch("SERVICE_CODE", 8), integer("SVS_PERIOD"), real("SVS_PERCENT"), money("TOTAL_SERVAMT"),
                        date("EMP_PASS_ISSUE_DATE"), date("EMP_PASS_EXPIRY"), date("EMP_PASS_CANCEL"),
                        ch("WIFE_WORK_STATUS", 1), integer("DEPENDENT_CHILD"), ch("NK_NO", 18), ch("STOP_IND", 1),
                        ch("RENEWAL", 1), ch("CATEGORY", 10)}}),
                 keys("EMP_NO"),
                 {{"NEW_IC", "NEW_IC"}}});
    // The key includes USERID, so different users can each hold a row for the same employee
    // without colliding. The second index reverses the order to reach one user's rows quickly. A
    // statement that leaves out the user would see the rows of others as well.
    t.push_back({"EMPSERV",
                 {ch("EMP_NO", 12), ch("USERID", 8), ch("OCCUPATION", 8), real("AGE"), real("LEN_OF_SVS_MTH"),
                  real("LEN_OF_SVS_YRS"), money("OLD_SALARY"), money("INCREMENT_SALARY"), money("NEW_SALARY"),
                  date("EFFECTIVE_DATE"), date("PAYMENT_DATE"), ch("COST_CENTRE", 8), ch("DEPARTMENT", 8),
                  ch("CATEGORY", 8), ch("SECTION", 8), ch("DIVISION", 8), ch("COMPANY", 8), ch("OLD_COMPANY", 8),
                  ch("JOB_GRADE", 8), ch("SHIFT_WORKER", 1), ch("UNIT", 8), ch("JOBLEVEL", 8),
                  ch("SERVICE_GRADE", 8), ch("FESTIVAL_ADVANCE", 1), ch("TENURE_SERV", 8), ch("EMPSTATUS", 8),
                  ch("EMP_STATUS", 8)},
                 keys("EMP_NO;USERID"),
                 {{"USERID", "USERID;EMP_NO"}}});
    t.push_back({"EMPMISC", {ch("EMP_NO", 12), ch("IR21", 1), ch("CHAR10", 20)}, keys("EMP_NO"), {}});
    t.push_back({"EMPMISC3", {ch("EMP_NO", 12), logical("APP8A_INDICATOR"), logical("APP8B_INDICATOR")}, keys("EMP_NO"), {}});
    // ID is in the key so that one employee can have more than one progression on the same
    // effective date.
    t.push_back({"EMP_PROS",
                 {ch("EMP_CODE", 12), date("PAY_EFFECTIVE_DATE"), integer("ID"), ch("CODE", 8),
                  date("PROGRESSION_DATE"), ch("OCCUPATION", 8), money("OLD_SALARY"), money("INCREMENT_AMT"),
                  money("NEW_SALARY"), ch("COST_CENTRE", 8), ch("DEPARTMENT", 8), ch("CATEGORY", 8),
                  ch("SECTION", 8), ch("COMPANY", 8)},
                 keys("EMP_CODE;PAY_EFFECTIVE_DATE;ID"),
                 {}});
    // The key is EMP_NO1 alone: a number can stand there once and so is linked to one other
    // record, whereas the same EMP_NO2 may occur in several rows. This lets more than one record
    // of a person be joined to a single one.
    t.push_back({"EMPMERGE", {ch("EMP_NO1", 12), ch("EMP_NO2", 12), date("HIRED_DATE")}, keys("EMP_NO1"), {}});
    // One row per employee and month, holding voluntary rates rather than amounts. The demo
    // employee with standing voluntary CPF, for example, has 24 rows for 202201 to 202312 at 2 for
    // the employee and 3 for the employer.
    t.push_back({"EMPVOL", {ch("EMP_NO", 12), ch("PERIOD", 6), money("EE_VOL"), money("ER_VOL")}, keys("EMP_NO;PERIOD"), {}});
    t.push_back({"MEDICAL",
                 {ch("EMPCODE", 12), ch("MEDICAL_CODE", 8), ch("SUBCODE", 8), date("MEDICAL_DATE"),
                  money("EMPLOYER_AMOUNT"), logical("CLAIM_APPROVED")},
                 {},
                 {{"EMPCODE", "EMPCODE;MEDICAL_CODE"}}});

    // Pay history: one row per employee, period and payroll cycle, with its detail items.
    t.push_back({"P_HTRX",
                 join({payKey(),
                       {ch("COMPANY", 8)},
                       moneys({"BASIC", "SHIFTAMT", "GROSS_WAGE", "CPFEMPER", "CPFEMPEE", "CPF_WAGE", "SDF", "FWL",
                               "TOTAL_NPL", "OTAMT", "RESTAMT"}),
                       {real("ANLV_BAL")}}),
                 keys("EMPCODE;PERIOD;CYCLE"),
                 {{"PERIOD", "PERIOD;COMPANY"}}});
    // There is no unique key, so a pay row may carry the same code more than once and readers have
    // to sum the amounts. One index serves the items of an employee, the other a pay code over all
    // employees of a period.
    t.push_back({"P_DTRXAW", join({payKey(), {ch("ALLW_DED_CODE", 10), money("AMOUNT")}}), {},
                 {{"EMPCODE", "EMPCODE;PERIOD;CYCLE;ALLW_DED_CODE"}, {"PERIOD", "PERIOD;ALLW_DED_CODE"}}});
    t.push_back({"P_DTRXOT", join({payKey(), {ch("OTTYPE", 4), real("OTHOURS"), money("OTAMT")}}), {},
                 {{"EMPCODE", "EMPCODE;PERIOD;CYCLE;OTTYPE"}}});
    t.push_back({"P_DTRXSF", join({payKey(), {ch("SHIFT_STATUS", 4), money("SHIFTAMT")}}), {},
                 {{"EMPCODE", "EMPCODE;PERIOD;CYCLE;SHIFT_STATUS"}}});
    t.push_back({"P_DTRXRD", join({payKey(), {ch("RESTDAY_TYPE", 4), money("AMOUNT")}}), {},
                 {{"EMPCODE", "EMPCODE;PERIOD;CYCLE;RESTDAY_TYPE"}}});
    // The names do not reveal where voluntary CPF is kept: NSPDAILY holds the employee's part as a
    // negative amount and NSPRATE the employer's part. BONUSP is an amount in this table but a
    // one-character field in EMPBONUS, so the two cannot be compared or copied across.
    t.push_back({"YTDEMPL",
                 join({payKey(),
                       moneys({"CPFOWWAGE", "CPFAWWAGE", "ACTUAL_AW_PAID", "EMPLOYEECPF", "EMPLOYERCPF", "NSPDAILY",
                               "NSPRATE", "BONUSP", "BONUSPEE", "BONUSPER", "OWCPFEMPEE", "OWCPFEMPER", "AWCPFEMPEE",
                               "AWCPFEMPER"})}),
                 keys("EMPCODE;PERIOD;CYCLE"),
                 {}});
    t.push_back({"EMPBONUS",
                 join({payKey(), {money("BONUS"), ch("BONUSP", 1), money("ACT_AWCPFEMPEE"), money("ACT_AWCPFEMPER")}}),
                 keys("EMPCODE;PERIOD;CYCLE"),
                 {{"EMPCODE", "EMPCODE;PERIOD"}}});
    // Payroll cycles of a period ("L" on a bonus cycle: its recorded CPF stands), CPF paid in later
    // periods for an earlier one, and the recalculation's warning per employee.
    t.push_back({"CYCLE", {ch("Period", 6), ch("Cycle", 1), ch("FLAG", 1)}, keys("Period;Cycle"), {}});
    // A payment carries two periods, PPERIOD and PERIOD, both in the index after the employee. No
    // key is declared, so the same pair may occur in several rows and a total has to add them up.
    t.push_back({"CPFTRX",
                 join({{ch("EMPCODE", 12), ch("PPERIOD", 6), ch("PERIOD", 6)}, moneys({"CPFWAGE", "CPFEE", "CPFER"})}),
                 {},
                 {{"EMPCODE", "EMPCODE;PPERIOD;PERIOD"}}});
    t.push_back({"MEMO", {ch("EMPCODE", 12), memo("MEMO")}, keys("EMPCODE"), {}});
    // USERID leads the key, so two users can work on the same employee and period at once without
    // overwriting each other. CYCLE is missing, unlike in YTDEMPL, which means a row stands for
    // the whole period.
    t.push_back({"WK_YTDEMPL",
                 join({{ch("USERID", 8), ch("EMPCODE", 12), ch("PERIOD", 6)},
                       moneys({"CPFOWWAGE", "CPFAWWAGE", "EMPLOYEECPF", "EMPLOYERCPF", "ACTUAL_AW_PAID"})}),
                 keys("USERID;EMPCODE;PERIOD"),
                 {}});

    // CPF rates and pay-code setup.
    for (const char* name : {"CPF", "CPFNEW", "CPFNEW2"})
        t.push_back({name, cpfRates(), keys("YEAR;CPF_CAT;CPF_AGE_TYPE"), {}});
    // The key includes YEAR, so a pay code can be taxed differently from one year to the next and
    // look-ups must give the year. IS_TAX is text of two characters here, but an integer in
    // PPARA_OT and PPARA_SF. The passes at the end of buildTables append further columns to this
    // table.
    t.push_back({"ALLOWNCE", {ch("ALLOW_CODE", 10), ch("YEAR", 4), ch("DESC", 40), ch("IS_TAX", 2), ch("BFIELD", 30)},
                 keys("ALLOW_CODE;YEAR"), {}});
    // The description is part of the key, so one overtime type can have several rows in a year. A
    // join on YEAR and OTTYPE alone may therefore return a pay item more than once and double its
    // amount. PPARA_SF is keyed the same way, PPARA_RD is not.
    t.push_back({"PPARA_OT", {ch("YEAR", 4), ch("OTTYPE", 4), ch("OT_DESC", 30), integer("IS_TAX"), ch("IS_FUND", 1)},
                 keys("YEAR;OTTYPE;OT_DESC"), {}});
    t.push_back({"PPARA_SF", {ch("YEAR", 4), ch("SHIFT_STATUS", 4), ch("SHIFT_DESC", 30), integer("IS_TAX"), ch("IS_FUND", 1)},
                 keys("YEAR;SHIFT_STATUS;SHIFT_DESC"), {}});
    t.push_back({"PPARA_RD", {ch("YEAR", 4), ch("RESTDAY_TYPE", 4), ch("RESTDAY_DESC", 30), integer("RESTDAY_TAX")},
                 keys("YEAR;RESTDAY_TYPE"), {}});
    t.push_back({"CONTR_FUND",
                 join({{ch("YEAR", 4), ch("EMP_NO", 15), ch("CATEGORY", 4)},
                       moneys({"CODE1_AMT", "CODE2_AMT", "TOTAL_AMT"}),
                       {ch("ADJUST", 1), ch("MODIFIED_BY", 8), date("MODIFIED_DATE"), time("MODIFIED_TIME")}}),
                 keys("YEAR;EMP_NO;CATEGORY"),
                 {}});

    // Tax-year parameters and the tax records.
    t.push_back({"IR8APARA", ir8aParameters(), {},
                 {{"PRIMARY", "YEAR;COMPANY_CODE", true, {"COMPANY_CODE"}},
                  {"COREG", "YEAR;CO_REG;COMPANY_CODE", true, {"COMPANY_CODE"}}}});
    // USERID in the key gives each user a separate set of records for the same employee and TYPE.
    // Statements on this table have to filter by user, or totals would count an employee once per
    // user.
    t.push_back({"IR8AR",
                 join({{ch("USERID", 8), ch("EMPCODE", 12), ch("TYPE", 1), ch("BATCH_IND", 1)},
                       moneys({"BONUS", "GROSSWAGE", "ENTERAMT", "TRANSAMT", "OTHERAMT", "FUNDAMT"}),
                       {ch("ISSINDA", 1), ch("ISCDAC", 1), ch("ISMOSQ", 1), ch("ISEUCF", 1), ch("ISCOMC", 1)},
                       moneys({"NSPAMT", "GRATUITYAMT", "RETIREAMT", "PENSIONAMT", "COMMISSIONAMT", "TOTAL",
                               "VALUEINKIND"}),
                       {ch("PAIDCPF", 1)},
                       moneys({"DIRECTORFEE", "VARIANCE", "CPFEE", "FOOD", "PAYMENT_IN_LIEU", "LEAVEPAY", "VOLEMPEE",
                               "VOLEMPER", "PROFIT", "MOSQ", "GRATUITY1", "GRATUITY2", "GRATUITY3", "GRATUITY4",
                               "GRATUITY5", "OTHER_FUND", "PROFIT_BEFORE_2003", "PROFIT_AFTER_2003", "LIPD",
                               "OVOLEMPEE", "OVOLEMPER"})}),
                 keys("USERID;EMPCODE;TYPE"),
                 {}});
    // The final records of another program of the suite, with the columns of IR8AR.
    {
        // Copies the last entry of the list, which has to be IR8AR; a table inserted between the
        // two would be copied in its place. The copy is a separate value, since a reference into
        // the vector could dangle once push_back makes it grow. The unique key is taken over with
        // the columns.
        TableDef finalRecords = t.back();
        finalRecords.name = QStringLiteral("IR8AR_FINAL");
        t.push_back(finalRecords);
    }
    t.push_back({"IRDX8A", appendix8aRecord(), {}, {{"EMPCODE", "EMPCODE;YEAR;REC_ID;DOCUMENT"}}});
    // An employee can have several adjustments for one year, as the demo employee with amendments
    // of revisions 1 and 2 shows, so no unique key is declared. The year column is called IRYEAR
    // here, not YEAR.
    t.push_back({"IR8A_ADJ",
                 join({{ch("EMPCODE", 12), ch("IRYEAR", 4), ch("TYPE", 1), ch("BATCH_IND", 1), ch("COMPANY_CODE", 12)},
                       ir8aAdjustmentAmounts()}),
                 {},
                 {{"IR8A_ADJ", "IRYEAR;EMPCODE;TYPE"}}});
    // INC_NO is already unique as the primary key, so the longer key cannot reject a row that
    // INC_NO would accept. It serves as a search path, and several share-plan rows of one group
    // and type are allowed. TYPE holds values such as "B_EESOP", "C_CSOP" and "D_ERIS".
    t.push_back({"APPD8B",
                 join({{ch("EMP_NO", 12), ch("YEAR", 4), integer("GRPID"), ch("TYPE", 8), autoInc("INC_NO"),
                        ch("RCB_NO", 15), ch("COMPY_NAME", 40), ch("SHARE_TYPE", 4), date("DATE_SOG"),
                        date("DATE_ESO")},
                       reals({"PRICE_SO", "MKT_VAL_SOG", "MKT_VAL_ESO", "NUM_SHARE_ACQ", "EESOP", "CSOP", "ERIS",
                              "GROSS_NQTE", "GROSS_SOG"}),
                       {ch("REMARK1", 100), ch("REMARK2", 100)}}),
                 keys("EMP_NO;YEAR;GRPID;TYPE;INC_NO"),
                 {{"EMP_NO", "EMP_NO;YEAR"}}});
    // RECNO numbers the refunds, so an employee can have more than one in a year. The employee's
    // and the employer's shares have separate amounts and dates, because a refund may consist of
    // the employee's share only.
    t.push_back({"IRREFUND",
                 {ch("EMPCODE", 12), ch("YEAR1", 4), autoInc("RECNO"), money("ADD_WAGES"), date("ADD_FROM_DATE"),
                  date("ADD_TO_DATE"), date("ADD_PAY_DATE"), money("EE_INT"), money("EE_REFUND"), money("ER_INT"),
                  money("ER_REFUND"), date("REFUND_EE_DATE"), date("REFUND_ER_DATE")},
                 keys("EMPCODE;YEAR1;RECNO"),
                 {}});
    t.push_back({"IR8AREC", {ch("EMPCODE", 12), ch("YEAR", 4), ch("REC_ID", 1), ch("CODE", 8)}, {},
                 {{"EMPCODE", "EMPCODE;YEAR;REC_ID;CODE"}}});
    t.push_back({"IR8ATBL", {ch("CODE", 8), integer("ID"), ch("DESC", 30), money("RATE")}, keys("CODE;ID"), {}});

    // Work and log tables.
    t.push_back({"IRASDIAGNOSTIC", {autoInc("SEQID"), memo("CONTENT")}, {}, {}});
    t.push_back({"P_HIST1", payHistoryLine(), {},
                 {{"PRIMARY", "USERID;EMPCODE;ID;ALW_CODE;DESC01"}, {"PHIST1", "ID"}}});
    // The pay-history archive's log per user, report name and employee.
    t.push_back({"P_HIST4",
                 {ch("USERID", 8), ch("DEPT_CODE", 10), ch("EMP_CODE", 12), ch("COL_DESC_SF", 100),
                  ch("COL_DESC_ALW", 100), ch("DESCR1", 100), ch("DESCR2", 200)},
                 {},
                 {{"USERID", "USERID;DEPT_CODE;EMP_CODE"}}});
    // Settings of the archive modules, one row per module and key.
    t.push_back({"PSPARA",
                 {ch("CODE", 8), integer("ID"), ch("KEY", 20), ch("DESC", 30), ch("PARAMETER", 100), ch("FLAG", 1),
                  ch("FORMAT", 50)},
                 keys("CODE;KEY"),
                 {}});
    t.push_back({"EMAILPROFILE",
                 {ch("USERID", 50), ch("IP", 100), ch("NAME", 100), ch("EMAIL", 100), ch("PWD", 50),
                  ch("DATAPATH", 200), ch("PROTOCAL", 1), ch("DESC1", 100), ch("DESC2", 100), ch("DESC3", 100),
                  memo("MEMO"), memo("MEMO2"), memo("MEMO3"), ch("LOGIN_REQUIRED", 5), integer("SSL_PROTOCAL"),
                  ch("FILETYPE", 10), ch("PASSREAD", 1), ch("LOTUS_FILE_NAME", 100), ch("LOTUS_PASSWORD", 50),
                  ch("LOTUS_USER_NAME", 100), ch("LOTUS_SERVER_NAME", 100)},
                 {},
                 {}});
    // The archive exports' log per user, report name and employee.
    t.push_back({"P_HIST2",
                 {ch("USERID", 8), ch("DEPT_CODE", 10), ch("EMP_NO", 12), ch("COL_DESC1", 100), ch("COL_DESC2", 200),
                  ch("COL_DESC3", 100), real("COL_VAL1")},
                 {},
                 {{"USERID", "USERID;DEPT_CODE;EMP_NO"}}});
        t.push_back({"ERRORLOG", {ch("USERID", 8), memo("MSG"), ch("FILENAME", 200)}, {}, {{"USERID", "USERID"}}});
    // The passes run after the base tables are in the list, since they find their targets by name
    // and skip those that are absent. None of them extends a table that another pass has added, so
    // their sequence decides just the column order, for instance mail columns before addresses in
    // EMPLOYEE.
    addCodeSetupTables(t);
    addPayHistoryColumns(t);
    addMailColumns(t);
    addSubmissionTables(t);
    addEmployerAddressColumns(t);
    return t;
}

} // namespace

// Ignores case, as some columns are declared in mixed case, such as Deduct_MID_CPF, Period and
// userid. Returns null when there is no such column. The pointer refers into this definition's own
// vector and is valid as long as that definition exists unchanged.
const ColumnDef* TableDef::column(const QString& columnName) const
{
    for (const ColumnDef& c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef& c : columns)
        names << c.name;
    return names;
}

// The list is built on the first call, and C++ guarantees that this happens once even with several
// threads. It is const and lives until the program ends, so callers may keep references and
// pointers to its entries.
const std::vector<TableDef>& payrollTables()
{
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

// This table is not in the list of payrollTables, so findPayrollTable returns null for it and a
// loop that creates the listed tables leaves it out. Code that needs it has to call createTable
// with this definition.
const TableDef& freeTableEIras()
{
    static const TableDef table{"E_IRAS",
                                {ch("EMPNO", 15), ch("YEAR", 4), blob("REPORT"), ch("TYPE", 2), ch("USERID", 8),
                                 ch("COMPANY_CODE", 8)},
                                {},
                                {{"EMPNO", "EMPNO;YEAR;TYPE"},
                                 {"EMPNO2", "EMPNO;YEAR;TYPE;COMPANY_CODE"},
                                 {"COMPANY", "EMPNO;YEAR;COMPANY_CODE"}}};
    return table;
}

// The wanted name is normalised, but the table names in the list are compared as written. A new
// table therefore has to be entered in the form db::normaliseTableName returns, or it cannot be
// found. Returns null for an unknown name.
const TableDef* findPayrollTable(const QString& name)
{
    const QString wanted = db::normaliseTableName(name);
    for (const TableDef& table : payrollTables()) {
        if (table.name == wanted)
            return &table;
    }
    return nullptr;
}

// GLCODE, for example, becomes CREATE TABLE "GLCODE" ("GLCODE" CHAR(30), "DESC" CHAR(30), UNIQUE
// ("GLCODE")). There is no IF NOT EXISTS, so running the statement on an existing table fails
// instead of passing over a table with different columns.
QString createTableSql(const TableDef& table)
{
    QStringList parts;
    for (const ColumnDef& c : table.columns)
        parts << quoted(c.name) + ' ' + c.type;
    // SQL counts nulls as different from each other in a UNIQUE constraint, so rows with a null in
    // a key column are not held to be duplicates. Writers have to fill the key columns for the key
    // to protect anything.
    if (!table.uniqueKey.isEmpty()) {
        QStringList cols;
        for (const QString& k : table.uniqueKey)
            cols << quoted(k);
        parts << QStringLiteral("UNIQUE (%1)").arg(cols.join(QStringLiteral(", ")));
    }
    // Both values are filled in by one arg call, which does not search the inserted text for place
    // markers. Column names contain percent signs, so chained calls would scan them again.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), parts.join(QStringLiteral(", ")));
}

// The index COREG of IR8APARA, for example, covers "YEAR", "CO_REG" and COALESCE("COMPANY_CODE",
// ''). With the plain column, two rows of one year without a company code would both be accepted,
// because nulls count as different; replaced by the empty string they clash. SQLite uses such an
// index only for conditions written with the same expression.
QString createIndexSql(const TableDef& table, const IndexDef& index)
{
    QStringList parts;
    for (const QString& c : index.expression.split(';', Qt::SkipEmptyParts)) {
        parts << (index.emptyAsValue.contains(c, Qt::CaseInsensitive) ? QStringLiteral("COALESCE(%1, '')").arg(quoted(c))
                                                                      : quoted(c));
    }
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
             quoted(db::physicalIndexName(table.name, index.name)), quoted(table.name),
             parts.join(QStringLiteral(", ")));
}

// Works in two stages, the table first and then its indexes in declared order, and stops at the
// first failure. A failed index leaves the table and the earlier indexes in place, so a caller
// that needs all or nothing has to provide a transaction. The error pointer may be null, and on
// success its text is left untouched.
bool createTable(db::Connection& conn, const TableDef& table, QString* error)
{
    db::Query query(conn);
    query.setSql(createTableSql(table));
    if (!query.exec()) {
        if (error)
            *error = QStringLiteral("Cannot create table %1: %2").arg(table.name, query.lastError());
        return false;
    }
    for (const IndexDef& index : table.indexes) {
        QString indexError;
        // An index with null-as-empty columns needs an expression in its column list, so its
        // statement is built here and run directly. The IR8APARA indexes take this route; the
        // others pass their semicolon-separated column list to db::createIndex.
        if (!index.emptyAsValue.isEmpty()) {
            query.setSql(createIndexSql(table, index));
            if (!query.exec()) {
                if (error)
                    *error = QStringLiteral("Cannot create index %1 of %2: %3").arg(index.name, table.name, query.lastError());
                return false;
            }
            // The index exists at this point; without the skip it would be created a second time
            // below, from the plain columns.
            continue;
        }
        // The message is collected in a local string, so the call works the same whether or not
        // the caller asked for the error text. It is then combined with the index and table names.
        if (!db::createIndex(conn, table.name, index.name, index.expression, index.unique, &indexError)) {
            if (error)
                *error = QStringLiteral("Cannot create index %1 of %2: %3").arg(index.name, table.name, indexError);
            return false;
        }
    }
    return true;
}

} // namespace payroll
