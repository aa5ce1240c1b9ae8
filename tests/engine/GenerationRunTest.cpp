// RunGeneration over the demo company: a fixture employee's income-year record column by column from
// the Appendix 8A record, claims, share options and refunds, the diagnostic legend, the options that
// pick employees, adjustment records, IR21, the CPF rule of the employee's kind, and setup problems
// that stop the run before it writes anything.
#include "CurrencyPrinter.h"
#include "GenerationFixture.h"
#include "engine/Generation.h"
#include "engine/GenerationLog.h"
#include "engine/GenerationModules.h"
#include "engine/RecordOperations.h"
#include "payroll/DemoStaff.h"
#include "support/RecordingRunFeedback.h"


using generation_test::GenerationDemo;

namespace {

// The order of this list fixes the order of the texts that record() returns. The fixture
// employee's test compares that whole list with one literal, so a column added, removed or moved
// here needs the same change in that literal. The names are split on commas alone, so a space
// after a comma would end up in the labels record() builds.
const QString amountColumns = QStringLiteral(
    "BONUS,GROSSWAGE,ENTERAMT,TRANSAMT,OTHERAMT,FUNDAMT,NSPAMT,GRATUITYAMT,RETIREAMT,PENSIONAMT,COMMISSIONAMT,TOTAL,"
    "VALUEINKIND,DIRECTORFEE,VARIANCE,CPFEE,FOOD,PAYMENT_IN_LIEU,LEAVEPAY,VOLEMPEE,VOLEMPER,PROFIT,MOSQ,GRATUITY1,"
    "GRATUITY2,GRATUITY3,GRATUITY4,GRATUITY5,OTHER_FUND,PROFIT_BEFORE_2003,PROFIT_AFTER_2003,LIPD");

// Each test starts from the demo company with a few setup rows altered in SetUp(), then plants its
// own rows for an employee from the list called ordinary, runs the generation and reads the result
// back from IR8AR through record().
class Generation : public GenerationDemo {
protected:
    void SetUp() override
    {
        GenerationDemo::SetUp();
        // A fatal assertion in the base SetUp() leaves that function alone, not this one. Without
        // the check the queries below would run against a demo that was never set up.
        if (HasFatalFailure())
            return;
        // Ordinary employees of the user with pay in the year: none of the planted CPF variances, no
        // adjustment rows, no merged numbers.
        const QStringList planted = payroll::DemoStaff::plantedCpfVarianceEmpNos();
        // The join gives one row per pay period, hence DISTINCT. The order matters as well: the
        // list ends up ascending by employee number, and the range tests use ordinary[1] and
        // ordinary[2] as lower and upper bound.
        for (const QString& e : rows(QStringLiteral(
                 "SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN P_HTRX H ON H.EMPCODE = S.EMP_NO AND H.PERIOD LIKE "
                 "'2022%' WHERE S.USERID = 'MASTER' AND S.EMP_NO NOT IN (SELECT EMPCODE FROM IR8A_ADJ) AND S.EMP_NO "
                 "NOT IN (SELECT EMP_NO1 FROM EMPMERGE UNION SELECT EMP_NO2 FROM EMPMERGE) ORDER BY S.EMP_NO"))) {
            // The planted numbers come from DemoStaff and not from a table, so they are taken out
            // here instead of in the query.
            if (!planted.contains(e))
                ordinary << e;
        }
        // Tests index up to ordinary[2]. A fatal failure in SetUp() keeps the test body from
        // running, so no test reads past the end of a shorter list.
        ASSERT_GE(ordinary.size(), 3);
        // No pay code of tax line 9: FUND_PAID_EMPLOYER is not rebuilt from pay. Nobody leaves with IR21
        // unless a test says so.
        exec(QStringLiteral("DELETE FROM ALLOWNCE WHERE IS_TAX = '9'"));
        // This reaches employees who already have an EMPMISC row; it creates none for the others.
        // A test that marks somebody must therefore be able to insert the row too.
        exec(QStringLiteral("UPDATE EMPMISC SET IR21 = 'F'"));
    }
    // Columns of the user's row as "COLUMN=0.00" texts.
    QStringList record(const QString& empNo, const QString& type = QStringLiteral("C"))
    {
        // Each column becomes an SQL expression giving a text such as 'BONUS=3000.00', and the
        // expressions are joined with a space into a single text per row. COALESCE is needed
        // because in SQL one NULL operand makes the whole concatenation NULL, which would blank
        // out the other columns as well.
        QStringList parts;
        for (const QString& c : amountColumns.split(QLatin1Char(',')))
            parts << QStringLiteral("'%1=' || printf('%.2f', COALESCE(%1, 0))").arg(c);
        // The type is part of the key: an employee can have a 'C' row and a supplementary 'L' row
        // in the same run, and each is read separately.
        const QString row = rows(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" || ' ' || ")) +
                                     QStringLiteral(" FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE = :E AND TYPE = :T"),
                                 {{"E", empNo}, {"T", type}})
                                .value(0);
        // Splitting an empty text would give a list with one empty entry. Returning an empty list
        // instead lets tests ask record(...).isEmpty() to find out whether the employee has a row
        // at all.
        return row.isEmpty() ? QStringList() : row.split(QLatin1Char(' '));
    }
    // The absolute value is taken of the year's sum, not of each month, so months of opposite sign
    // offset each other first. The two decimals match the format of record(), so the text can be
    // appended to "CPFEE=" and compared directly.
    QString cpfEmpee(const QString& empNo)
    {
        return rows(QStringLiteral("SELECT printf('%.2f', ABS(SUM(CPFEMPEE))) FROM P_HTRX WHERE EMPCODE = :E AND "
                                   "PERIOD LIKE '2022%'"),
                    {{"E", empNo}})
            .value(0);
    }
    // Builds fresh modules for every call, so two runs in one test share the database but no
    // module state. A test that must change data between building the modules and running cannot
    // use this helper and does both steps itself.
    GenerationResult run(const GenerationOptions& options, RecordingRunFeedback& feedback)
    {
        GenerationModules modules(*conn, context, feedback);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions can't be used in a function
        // that returns a value. The run still goes ahead after a failure here.
        EXPECT_TRUE(modules.Created().IsOk()) << modules.Created().Message.toStdString();
        return RunGeneration(modules, options, feedback);
    }

    // Ascending employee numbers with pay in 2022, at least three of them once SetUp() has passed.
    QStringList ordinary;
};

} // namespace

// One employee gets a fully known set of inputs, so that the whole record can be compared at once.
// Many inputs come with a near twin that must not count, such as a row of 2021, a claim not
// approved or a code without setup; an amount that slips through shows up as a wrong total.
TEST_F(Generation, FixtureEmployeeGetsTheIncomeYearRecordOfItsAppendix8AClaimsSharesAndRefunds)
{
    const QString x = ordinary[0];
    const QVariantMap e{{"E", x}};
    // Kind 'E' makes CPFEE follow the employee CPF of the pay history, which the expected figure
    // below is built on. Another kind would leave the history's CPF out of that column.
    exec(QStringLiteral("UPDATE EMPLOYEE SET IS_SOCSO_OLD = 'E', FUND_CLASS = 'C' WHERE EMP_NO = :E"), e);
    exec(QStringLiteral("UPDATE YTDEMPL SET NSPDAILY = 0, NSPRATE = 0 WHERE EMPCODE = :E"), e);
    exec(QStringLiteral("DELETE FROM IRREFUND WHERE EMPCODE = :E"), e);
    exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :E"), e);
    exec(QStringLiteral("DELETE FROM APPD8B WHERE EMP_NO = :E"), e);
    exec(QStringLiteral("DELETE FROM MEDICAL WHERE EMPCODE = :E"), e);
    exec(QStringLiteral(
             "INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, ACCRUED_2, FUND_PAID_EMPLOYER, "
             "IS_MANDATORY, DIRECTOR_FEE, HOTEL_ACCOMMODATION, HOTEL_AMT, COST_OF_HOME, INTEREST_PAYMENT, LIFE_INSURANCE1, "
             "TEL, TOTAL_BENEFIT, ID_NOS) VALUES (:E, '2022', 'O', 'O', 1, 1, 150, 250, 'F', 1000.60, 1200, 200, 300, 99, "
             "77, 50, 400, 'E'), (:E, '2022', 'O', 'O', 1, 2, 0, 0, NULL, 0, 0, 0, 0, 0, 0, 0, 0, NULL)"),
         e);
    // With the utilities on the second row, VALUEINKIND comes out at 1960 only if the sum covers
    // both rows; reading the main row alone would give 1935.
    exec(QStringLiteral("UPDATE IRDX8A SET PUBLICUTILITIES = 25 WHERE EMPCODE = :E AND REC_COUNT_ID = 2"), e);
    exec(QStringLiteral("DELETE FROM CODE WHERE CATEGORY IN ('MED', 'SUB')"));
    // APY_MSG names the IRDX8A column a claim is added to. GP and DENT name the same column, but
    // DENT also has a MAPFIELD, and its claim stays out of that column. OPT is a subcode with a
    // column of its own.
    exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\", APY_MSG, MAPFIELD) VALUES "
                        "('MED', 'GP', 'Clinic', 'LIFE_INSURANCE1', NULL), ('MED', 'DENT', 'Dental', 'LIFE_INSURANCE1', "
                        "'DENTAL'), ('SUB', 'OPT', 'Optical', 'FREE_HOLIDAY1', NULL)"));
    // Of the five claims, 80 reaches LIFE_INSURANCE1 and 45 reaches FREE_HOLIDAY1, the subcode OPT
    // taking precedence over its code GP. The 50 is not approved, the 30 falls on the last day of
    // the year before, and the 20 of DENT shows in neither column nor in VALUEINKIND.
    exec(QStringLiteral("INSERT INTO MEDICAL (EMPCODE, MEDICAL_CODE, SUBCODE, MEDICAL_DATE, EMPLOYER_AMOUNT, "
                        "CLAIM_APPROVED) VALUES (:E, 'GP', NULL, '2022-03-01', 80, 1), (:E, 'GP', NULL, '2022-04-01', "
                        "50, 0), (:E, 'GP', NULL, '2021-12-31', 30, 1), (:E, 'GP', 'OPT', '2022-05-05', 45, 1), "
                        "(:E, 'DENT', NULL, '2022-06-01', 20, 1)"),
         e);
    // The ESOW row gives PROFIT 500.40 and, cut to whole dollars, PROFIT_AFTER_2003 500. The ESOP
    // row of 300.90 gives PROFIT_BEFORE_2003 300 and does not enter PROFIT or TOTAL. The row with
    // a zero gain and the row of 2021 add nothing.
    exec(QStringLiteral("INSERT INTO APPD8B (EMP_NO, YEAR, GROSS_SOG, DATE_SOG, SHARE_TYPE) VALUES "
                        "(:E, '2022', 500.40, '1999-06-01', 'ESOW'), (:E, '2022', 300.90, '2002-06-01', 'ESOP'), "
                        "(:E, '2022', 0, '2015-01-01', 'ESOP'), (:E, '2021', 70, '2015-01-01', 'ESOP')"),
         e);
    // The employee refund of 10.50 lowers CPFEE by 10, its whole dollars, while the CPF itself
    // keeps its cents. The 99 of 2021 must not be taken off.
    exec(QStringLiteral("INSERT INTO IRREFUND (EMPCODE, YEAR1, EE_REFUND, ER_REFUND) VALUES "
                        "(:E, '2022', 10.50, 20.70), (:E, '2021', 99, 99)"),
         e);
    // The employee's year of pay items, replaced by a known set: the demo's codes (TRANSP 61, MEAL 6,
    // ENTERT 62, COMM 4, BONUS 2, DIRFEE 3, CDAC 0; OT15, N and RD1 on line 1) and codes of this test.
    for (const char* table : {"P_DTRXAW", "P_DTRXOT", "P_DTRXSF", "P_DTRXRD"})
        exec(QStringLiteral("DELETE FROM %1 WHERE EMPCODE = :E").arg(QLatin1String(table)), e);
    exec(QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, \"DESC\", IS_TAX, BFIELD) VALUES "
                        "('NSP', '2022', 'National service', '0', NULL), ('ARREAR', '2022', 'Arrears', '1', NULL), "
                        "('OTHFUND', '2022', 'Other fund', '99', NULL), ('SUPB1', '2022', 'Supplementary', '21', NULL), "
                        "('SUPB2', '2022', 'Supplementary 2', '21', NULL), ('GRAT', '2022', 'Gratuity', '71', NULL), "
                        "('RETR', '2022', 'Retrenchment', '72', NULL), ('LOAN', '2022', 'Loan interest', '12', "
                        "'INTEREST_PAYMENT')"));
    exec(QStringLiteral("INSERT INTO PPARA_OT (YEAR, OTTYPE, OT_DESC, IS_TAX) VALUES ('2022', 'OT30', 'Travel', 6)"));
    exec(QStringLiteral("INSERT INTO PPARA_RD (YEAR, RESTDAY_TYPE, RESTDAY_DESC, RESTDAY_TAX) VALUES "
                        "('2022', 'RD9', 'Insurance', 98)"));
    // TRANSP appears in two months to show that items are summed over the year. UNSET has no
    // ALLOWNCE row and is passed over, unlike a code whose row exists but has no tax line, which
    // stops the run.
    exec(QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
                        "(:E, '202203', 'E', 'TRANSP', 120.50), (:E, '202204', 'E', 'TRANSP', 80), "
                        "(:E, '202203', 'E', 'MEAL', 60.25), (:E, '202203', 'E', 'ENTERT', 45), "
                        "(:E, '202203', 'E', 'COMM', 1000), (:E, '202212', 'B', 'BONUS', 3000), "
                        "(:E, '202212', 'B', 'DIRFEE', 500.75), (:E, '202203', 'E', 'CDAC', -2.40), "
                        "(:E, '202203', 'E', 'NSP', 150), (:E, '202203', 'E', 'ARREAR', 150), "
                        "(:E, '202203', 'E', 'OTHFUND', -50), (:E, '202203', 'E', 'SUPB1', 100), "
                        "(:E, '202203', 'E', 'SUPB2', 200), (:E, '202203', 'E', 'GRAT', 400), "
                        "(:E, '202203', 'E', 'RETR', 1000), (:E, '202203', 'E', 'LOAN', 60), "
                        "(:E, '202203', 'E', 'UNSET', 999)"),
         e);
    // NONE has no setup row but also no amount, and the run accepts it. An overtime type without
    // setup that carries an amount is a setup problem that stops the run.
    exec(QStringLiteral("INSERT INTO P_DTRXOT (EMPCODE, PERIOD, CYCLE, OTTYPE, OTHOURS, OTAMT) VALUES "
                        "(:E, '202203', 'E', 'OT15', 10, 300), (:E, '202203', 'E', 'OT30', 1, 25), "
                        "(:E, '202203', 'E', 'NONE', 0, 0)"),
         e);
    exec(QStringLiteral("INSERT INTO P_DTRXSF (EMPCODE, PERIOD, CYCLE, SHIFT_STATUS, SHIFTAMT) VALUES "
                        "(:E, '202203', 'E', 'N', 40)"),
         e);
    exec(QStringLiteral("INSERT INTO P_DTRXRD (EMPCODE, PERIOD, CYCLE, RESTDAY_TYPE, AMOUNT) VALUES "
                        "(:E, '202203', 'E', 'RD1', 20), (:E, '202203', 'E', 'RD9', -45.50)"),
         e);

    // The modules are built here and not through run(), because the log rows below are planted
    // after the modules exist and before the generation starts.
    RecordingRunFeedback feedback;
    GenerationModules modules(*conn, context, feedback);
    ASSERT_TRUE(modules.Created().IsOk()) << modules.Created().Message.toStdString();
    // Negative items logged for the employee go when the column ends at 0; another's stay.
    exec(QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, ALW_CODE, ALW_DESC, DESC01, JAN) VALUES "
                        "('MASTER', :E, 'TRANSP', 'Transport', '61', -5), ('MASTER', 'NOBODY', 'TRANSP', 'Transport', "
                        "'61', -7)"),
         e);
    // Batch and revision agree with the 'O' and 1 on the IRDX8A rows planted above.
    GenerationOptions options;
    options.Batch = QStringLiteral("O");
    options.Revision = 1;
    // Without the merge pass, whose empty-record rule would list the employees that have no mapped
    // pay yet.
    options.RunPostPasses = false;
    const GenerationResult result = RunGeneration(modules, options, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();

    // The 10 is the whole-dollar part of the 10.50 refund of the year.
    const Currency cpf = *Currency::parse(cpfEmpee(x)) - Currency::fromWhole(10);
    // GROSSWAGE: the pay history's BASIC and TOTAL_NPL plus line 1 (ARREAR 150, OT15 300, shift N 40, rest
    // day RD1 20), cut to whole dollars.
    const Currency gross =
        (*Currency::parse(rows(QStringLiteral("SELECT printf('%.4f', SUM(BASIC) + SUM(TOTAL_NPL)) FROM P_HTRX WHERE "
                                              "EMPCODE = :E AND PERIOD LIKE '2022%'"),
                               e)
                              .value(0)) +
         Currency::fromWhole(510))
            .truncatedWhole();
    // BONUS: the item BONUS 3000 of line 2, taken by the bonus records of the first loop; the mapping adds
    // nothing for an allowance item of line 2. TRANSAMT: TRANSP 120.50 + 80 and overtime OT30 25 (an overtime line 6 is
    // transport). OTHERAMT: MEAL 60.25 (an allowance line 6 is other). ENTERAMT: ENTERT 45.
    // COMMISSIONAMT: COMM 1000. FUNDAMT: CDAC -2.40 rounded up to 3 plus OTHFUND -50 negated. OTHER_FUND: 50.
    // NSPAMT: NSP 150. GRATUITY1 and GRATUITYAMT: GRAT 400; GRATUITY2: RETR 1000, outside GRATUITYAMT.
    // DIRECTORFEE: DIRFEE 500.75 cut to 500, plus the Appendix 8A fee 1000.60 cut to 1000.
    // LIPD: rest day RD9 (line 98) -45.50 as its absolute value, rounded up to 46.
    // VALUEINKIND: hotel 1000, home 300, claims 80 + 45 and LOAN 60 (line 12 into INTEREST_PAYMENT) on the main
    // row; TOTAL_BENEFIT 400, TEL 50 and the second address's utilities 25 of each row: 1960.
    // TOTAL: ACCRUED_2 + contribution 400, commission 1000, gratuity 400, entertainment 45, transport 225.50,
    // other 60.25, VALUEINKIND 1960, PROFIT 500.40: 4591.15, cut to 4591 by the totals pass. UNSET (no setup row) and the zero OT type NONE
    // (no setup row) add nothing.
    const QStringList expected = QStringLiteral(
        "BONUS=3000.00 GROSSWAGE=%2 ENTERAMT=45.00 TRANSAMT=225.50 OTHERAMT=60.25 FUNDAMT=53.00 NSPAMT=150.00 "
        "GRATUITYAMT=400.00 RETIREAMT=0.00 PENSIONAMT=0.00 COMMISSIONAMT=1000.00 TOTAL=4591.00 VALUEINKIND=1960.00 "
        "DIRECTORFEE=1500.00 VARIANCE=0.00 CPFEE=%1 FOOD=0.00 PAYMENT_IN_LIEU=0.00 LEAVEPAY=0.00 VOLEMPEE=0.00 "
        "VOLEMPER=0.00 PROFIT=500.40 MOSQ=0.00 GRATUITY1=400.00 GRATUITY2=1000.00 GRATUITY3=0.00 GRATUITY4=0.00 "
        "GRATUITY5=0.00 OTHER_FUND=50.00 PROFIT_BEFORE_2003=300.00 PROFIT_AFTER_2003=500.00 LIPD=46.00")
                                     .arg(cpf.toString(2), gross.toString(2))
                                     .split(QLatin1Char(' '));
    // The whole list is compared, so the columns expected to be 0.00 are checked too: an amount
    // that lands in the wrong column fails in both places. In the literal, %1 is the CPF and %2
    // the gross wage, although %2 comes first in the text.
    EXPECT_EQ(record(x), expected);
    // The three columns are joined into one text, so a NULL in one of them would turn the whole
    // result into NULL and fail the comparison.
    EXPECT_EQ(rows(QStringLiteral("SELECT BATCH_IND || ISCDAC || PAIDCPF FROM IR8AR WHERE "
                                  "USERID = 'MASTER' AND EMPCODE = :E AND TYPE = 'C'"),
                   e),
              QStringList{"OXT"});
    // Both line-21 items reach the supplementary record.
    const QStringList supplementary = record(x, QStringLiteral("L"));
    EXPECT_TRUE(supplementary.contains(QStringLiteral("BONUS=300.00"))) << supplementary.join(' ').toStdString();
    EXPECT_TRUE(supplementary.contains(QStringLiteral("TOTAL=300.00"))) << supplementary.join(' ').toStdString();
    // The benefit column of pay is rebuilt from pay; the claim columns hold the year's approved claims; the
    // retrenchment item marks the row.
    EXPECT_EQ(rows(QStringLiteral("SELECT printf('%.2f %.2f %.2f ', INTEREST_PAYMENT, LIFE_INSURANCE1, FREE_HOLIDAY1) "
                                  "|| RETRENCH_APPROVED FROM IRDX8A WHERE EMPCODE = :E AND REC_COUNT_ID = 1"),
                   e),
              QStringList{"60.00 80.00 45.00 N"});
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE FROM P_HIST1 WHERE USERID = 'MASTER'")), QStringList{"NOBODY"});
    // The flag is true although the one log row left for the user belongs to NOBODY, who has no
    // record in this run.
    EXPECT_TRUE(result.NegativeItemsLogged);
    EXPECT_EQ(feedback.shownTitles, QStringList());
}

TEST_F(Generation, TheCpfRuleOfTheEmployeesKindIsPinnedOnTheDemoStaffOfEachKind)
{
    // Kind "E" keeps the employee CPF of the pay history; any other kind takes the variance (here 0)
    // into CPFEE, VOLEMPER and PAYMENT_IN_LIEU.
    const QString e = payroll::DemoStaff::castMember(payroll::CastRole::SocsoOldE);
    const QString none = payroll::DemoStaff::castMember(payroll::CastRole::SocsoOldNone);
    const QVariantMap both{{"A", e}, {"B", none}};
    // Checks what the test assumes about the demo staff. EMP_NO = :B evaluates to 0 or 1, so
    // sorting by it puts the kind 'E' employee first whatever the two numbers are.
    ASSERT_EQ(rows(QStringLiteral("SELECT COALESCE(IS_SOCSO_OLD, '') FROM EMPLOYEE WHERE EMP_NO IN (:A, :B) ORDER BY "
                                  "EMP_NO = :B"),
                   both),
              (QStringList{"E", ""}));
    exec(QStringLiteral("UPDATE YTDEMPL SET NSPDAILY = 0, NSPRATE = 0 WHERE EMPCODE IN (:A, :B)"), both);
    // With no refunds left, CPFEE of the kind 'E' employee has to equal the CPF sum of the history
    // exactly, with nothing taken off.
    exec(QStringLiteral("DELETE FROM IRREFUND WHERE EMPCODE IN (:A, :B)"), both);
    exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE IN (:A, :B)"), both);
    // Gives the employee of no kind a CPF amount in the history. If it were zero there, the zeros
    // expected further down would prove nothing.
    exec(QStringLiteral("UPDATE P_HTRX SET CPFEMPEE = 123.45 WHERE EMPCODE = :B AND PERIOD = '202206'"), both);
    RecordingRunFeedback feedback;
    // The record of kind none holds no amount the merge pass keeps a record for.
    GenerationOptions options;
    options.RunPostPasses = false;
    const GenerationResult result = run(options, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    const QString cpf = cpfEmpee(e);
    // Guards the comparison that follows: with a zero sum, "CPFEE=0.00" would match even if the
    // rule did nothing.
    ASSERT_NE(cpf, QStringLiteral("0.00"));
    EXPECT_TRUE(record(e).contains(QStringLiteral("CPFEE=") + cpf)) << record(e).join(' ').toStdString();
    EXPECT_TRUE(record(e).contains(QStringLiteral("PAYMENT_IN_LIEU=0.00")));
    ASSERT_NE(cpfEmpee(none), QStringLiteral("0.00"));
    // The history holds CPF for this employee, yet all four columns stay at zero: that amount is
    // not copied, and a variance of 0 gives 0 in each column it feeds.
    for (const char* column : {"CPFEE=0.00", "VOLEMPER=0.00", "PAYMENT_IN_LIEU=0.00", "VARIANCE=0.00"})
        EXPECT_TRUE(record(none).contains(QLatin1String(column))) << column << record(none).join(' ').toStdString();
}

TEST_F(Generation, TheDiagnosticTableHoldsExactlyTheLegend)
{
    // A leftover row, so that the test fails if the run appends the legend without clearing the
    // table first.
    exec(QStringLiteral("INSERT INTO IRASDIAGNOSTIC (CONTENT) VALUES ('left by another run')"));
    RecordingRunFeedback feedback;
    const GenerationResult result = run({}, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    // SEQID gives the order of insertion, so the comparison covers the order of the legend lines
    // as well as their text.
    EXPECT_EQ(rows(QStringLiteral("SELECT CONTENT FROM IRASDIAGNOSTIC ORDER BY SEQID")), DiagnosticHeaderLines());
}

TEST_F(Generation, TheEmployeeRangeOptionLimitsTheRunByKey)
{
    GenerationOptions options;
    // Both ends belong to the range. Employees numbered between the two may be written too even if
    // they are not in the list of ordinary ones, so the test checks the first and last record and
    // not the exact set.
    options.Employees = EmployeeRange{ordinary[1], ordinary[2]};
    RecordingRunFeedback feedback;
    const GenerationResult result = run(options, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    const QStringList written = rows(QStringLiteral("SELECT EMPCODE FROM IR8AR WHERE USERID = 'MASTER' ORDER BY EMPCODE"));
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.first(), ordinary[1]);
    EXPECT_EQ(written.last(), ordinary[2]);
}

TEST_F(Generation, Ir21EmployeesAreSkippedWithTheirLineWhenExcluded)
{
    const QString z = ordinary[0];
    // INSERT OR REPLACE covers both cases, an employee with an EMPMISC row and one without. A
    // plain UPDATE would silently mark nobody in the second case.
    exec(QStringLiteral("INSERT OR REPLACE INTO EMPMISC (EMP_NO, IR21) VALUES (:E, 'T')"), {{"E", z}});
    RecordingRunFeedback feedback;
    // Without the merge pass, whose empty-record rule would list the employees that have no mapped
    // pay yet.
    GenerationOptions firstLoop;
    firstLoop.RunPostPasses = false;
    const GenerationResult skipped = run(firstLoop, feedback);
    ASSERT_TRUE(skipped.IsOk()) << skipped.Message.toStdString();
    // Exactly 1 because SetUp() set the mark to 'F' on the existing rows. ExcludeIR21 was not set
    // for this run, so leaving these employees out is the default.
    EXPECT_EQ(skipped.IR21Count, 1);
    EXPECT_EQ(skipped.Lines, QStringList{Ir21SkippedLine(z)});
    EXPECT_EQ(feedback.shownTitles, QStringList{"IR8A Process Exception Dialog"});
    EXPECT_TRUE(record(z).isEmpty());

    // A copy of the first options, so that the exclusion is the single difference between the two
    // runs.
    GenerationOptions included = firstLoop;
    included.ExcludeIR21 = false;
    RecordingRunFeedback second;
    const GenerationResult kept = run(included, second);
    // The count is of employees left out, not of employees marked: the mark is still there, but
    // the count is 0.
    EXPECT_EQ(kept.IR21Count, 0);
    EXPECT_FALSE(record(z).isEmpty());
}

TEST_F(Generation, AdjustmentRowsDecideWhoIsTakenInOriginalAndAmendmentRuns)
{
    const QString adjusted = ordinary[0];
    const QString amended = ordinary[1];
    // The two rows differ in batch and revision: one belongs to the original batch 'O' at revision
    // 0, the other to amendment 'A' at revision 1. Each run below must treat them differently.
    exec(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION) VALUES "
                        "(:A, '2022', 'C', 'O', 0), (:B, '2022', 'C', 'A', 1)"),
         {{"A", adjusted}, {"B", amended}});
    exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :A"), {{"A", adjusted}});
    // Amounts that can be told apart in the result: OTHER_CPFEE 12.5 appears as VOLEMPEE,
    // OTHER_CPFER 30 as PAYMENT_IN_LIEU and ACCRUED_2 999 as TOTAL. The employee does have pay in
    // the year, so a record computed from pay would show a different TOTAL.
    exec(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, ID_TYPE, "
                        "OTHER_CPFEE, OTHER_CPFER, ACCRUED_2) VALUES (:A, '2022', 'O', 'O', 0, 1, 'T', 12.5, 30, 999)"),
         {{"A", adjusted}});
    GenerationOptions original;
    original.Batch = QStringLiteral("O");
    RecordingRunFeedback feedback;
    const GenerationResult o = run(original, feedback);
    ASSERT_TRUE(o.IsOk()) << o.Message.toStdString();
    // The employee with the amendment row is not counted here.
    EXPECT_EQ(o.AdjustmentAsOriginalCount, 1);
    const QStringList fromAdjustment = record(adjusted);
    EXPECT_TRUE(fromAdjustment.contains(QStringLiteral("PAYMENT_IN_LIEU=30.00")));
    EXPECT_TRUE(fromAdjustment.contains(QStringLiteral("VOLEMPEE=12.50")));
    // Nothing is computed from pay; the adjustment pass adds the main row's accrual to TOTAL.
    EXPECT_TRUE(fromAdjustment.contains(QStringLiteral("TOTAL=999.00")));
    // An amendment row does not keep its employee out of the original run.
    EXPECT_FALSE(record(amended).isEmpty());

    GenerationOptions amendment;
    amendment.Batch = QStringLiteral("A");
    amendment.Revision = 1;
    RecordingRunFeedback second;
    const GenerationResult a = run(amendment, second);
    ASSERT_TRUE(a.IsOk()) << a.Message.toStdString();
    const QStringList written = rows(QStringLiteral("SELECT EMPCODE FROM IR8AR WHERE USERID = 'MASTER'"));
    EXPECT_TRUE(written.contains(amended));
    // The original run wrote a record for this employee, so its absence now shows two things: the
    // amendment run does not take the employee, and it does not leave the user's earlier records
    // standing.
    EXPECT_FALSE(written.contains(adjusted));
    // Nobody without an amendment row of the revision is taken.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR R WHERE R.USERID = 'MASTER' AND NOT EXISTS (SELECT 1 FROM "
                                  "IR8A_ADJ A WHERE A.EMPCODE = R.EMPCODE AND A.IRYEAR = '2022' AND A.BATCH_IND = 'A' "
                                  "AND A.REVISION = 1)")),
              QStringList{"0"});
}

TEST_F(Generation, HasAdjustmentRecordMatchesYearBatchRevisionAndCompany)
{
    // One original row without a company and one amendment row at revision 2 for CO2. The cases
    // vary one part of the key at a time against these two.
    exec(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, COMPANY_CODE) VALUES "
                        "('E9', '2022', 'C', 'O', 0, NULL), ('E9', '2022', 'C', 'A', 2, 'CO2')"));
    // With multi false the company is ignored, so batch 'A' at revision 2 is found although its
    // row belongs to CO2. With multi true the company must match: CO1 does not find that row, and
    // CO2 does not find the original row, whose company is NULL.
    struct Case {
        const char* batch;
        int revision;
        bool multi;
        const char* company;
        bool expected;
    } cases[] = {
        {"O", 0, false, "", true},   {"A", 0, false, "", true},    // revision 0 matches every revision
        {"A", 2, false, "", true},   {"A", 1, false, "", false},  {"Z", 0, false, "", false},
        {"A", 2, true, "CO2", true}, {"A", 2, true, "CO1", false}, {"O", 0, true, "CO2", false},
    };
    for (const Case& c : cases) {
        QString error;
        const AdjustmentLookup lookup{QStringLiteral("2022"), QString::fromLatin1(c.batch), QStringLiteral("E9"),
                                      c.revision, c.multi, QString::fromLatin1(c.company)};
        EXPECT_EQ(HasAdjustmentRecord(*conn, lookup, &error), c.expected) << c.batch << c.revision << c.company;
        // A failed query could also come back as false. Checking the error text makes sure that
        // each false means no matching row.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    QString error;
    // Batch, revision and employee all match a planted row here, so the year alone makes the
    // lookup fail.
    EXPECT_FALSE(HasAdjustmentRecord(*conn, {QStringLiteral("2021"), QStringLiteral("O"), QStringLiteral("E9"), 0, false, {}},
                                     &error));
}

TEST_F(Generation, ABadBenefitColumnIsASetupProblemThatWritesNothing)
{
    // The planted record and the diagnostic line below are what a normal run would clear. Finding
    // them afterwards shows that the setup checks come before the first delete.
    exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, TOTAL) VALUES ('MASTER', 'KEEP', 'C', 1)"));
    exec(QStringLiteral("INSERT INTO IRASDIAGNOSTIC (CONTENT) VALUES ('earlier run')"));
    exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\", APY_MSG) VALUES ('MED', 'BAD', 'Bad', "
                        "'EMP_NAME')"));
    exec(QStringLiteral("UPDATE ALLOWNCE SET BFIELD = 'RESIDENCE_VALUE' WHERE ALLOW_CODE = 'MEAL'"));
    // A code without a tax line as well: both kinds of problem are listed together.
    exec(QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, \"DESC\", IS_TAX, BFIELD) VALUES "
                        "('NOLINE', '2022', 'No line', NULL, NULL)"));
    // The code has to occur in the pay of an employee in the run: undefined tax lines are looked
    // for among the items of the selected employees, not in the setup as a whole.
    exec(QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
                        "(:E, '202203', 'E', 'NOLINE', 1)"),
         {{"E", ordinary[0]}});
    RecordingRunFeedback feedback;
    const GenerationResult result = run({}, feedback);
    ASSERT_TRUE(result.IsError());
    EXPECT_TRUE(result.Message.contains(QStringLiteral("Benefit code BAD"))) << result.Message.toStdString();
    EXPECT_TRUE(result.Message.contains(QStringLiteral("Pay code MEAL"))) << result.Message.toStdString();
    EXPECT_TRUE(result.Message.contains(QStringLiteral("Undefined Tax line# for Allowance/Deductions : NOLINE")))
        << result.Message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE FROM IR8AR WHERE USERID = 'MASTER'")), QStringList{"KEEP"});
    EXPECT_EQ(rows(QStringLiteral("SELECT CONTENT FROM IRASDIAGNOSTIC")), QStringList{"earlier run"});
}

TEST_F(Generation, UndefinedTaxLinesOfTheSelectedEmployeesStopTheRunWithEveryProblemListed)
{
    const QVariantMap e{{"E", ordinary[0]}};
    exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, TOTAL) VALUES ('MASTER', 'KEEP', 'C', 1)"));
    // OTE has a setup row with no tax line, while OTX, paid below, has no setup row at all. The
    // two cases are reported with different messages.
    exec(QStringLiteral("INSERT INTO PPARA_OT (YEAR, OTTYPE, OT_DESC, IS_TAX) VALUES ('2022', 'OTE', 'No line', NULL)"));
    exec(QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, \"DESC\", IS_TAX, BFIELD) VALUES "
                        "('NOLINE', '2022', 'No line', NULL, NULL), ('PERK', '2022', 'Perk', '12', NULL)"));
    exec(QStringLiteral("INSERT INTO P_DTRXOT (EMPCODE, PERIOD, CYCLE, OTTYPE, OTHOURS, OTAMT) VALUES "
                        "(:E, '202203', 'E', 'OTX', 1, 10), (:E, '202203', 'E', 'OTE', 1, 5)"),
         e);
    // A shift status without setup is reported even with amount 0, whereas the overtime type NONE
    // with amount 0 in the fixture employee's test is accepted.
    exec(QStringLiteral("INSERT INTO P_DTRXSF (EMPCODE, PERIOD, CYCLE, SHIFT_STATUS, SHIFTAMT) VALUES "
                        "(:E, '202203', 'E', 'SX', 0)"),
         e);
    exec(QStringLiteral("INSERT INTO P_DTRXRD (EMPCODE, PERIOD, CYCLE, RESTDAY_TYPE, AMOUNT) VALUES "
                        "(:E, '202203', 'E', 'RDX', 7)"),
         e);
    // NOLINE occurs in two months but must be listed once. PERK has a tax line, 12, but no benefit
    // column to go with it, which is a problem with a message of its own.
    exec(QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
                        "(:E, '202203', 'E', 'NOLINE', 1), (:E, '202204', 'E', 'NOLINE', 2), "
                        "(:E, '202203', 'E', 'PERK', 3)"),
         e);
    // INTEREST_PAYMENT is one of the benefit columns that a run rebuilds from pay, so an unchanged
    // count and sum show that the rebuild had not begun. SQLite's TOTAL gives 0.0 where SUM would
    // give NULL, which keeps the joined text from becoming NULL.
    const QString before = rows(QStringLiteral("SELECT COUNT(*) || '/' || TOTAL(INTEREST_PAYMENT) FROM IRDX8A")).value(0);
    RecordingRunFeedback feedback;
    const GenerationResult result = run({}, feedback);
    ASSERT_TRUE(result.IsError());
    // Compares the complete list and its order: overtime first, then shift, rest day and
    // allowances, one problem per line. Changing the order of the checks breaks this test.
    EXPECT_EQ(result.Message.split(QLatin1Char('\n')),
              (QStringList{"Tax code  Undefined Tax line# for OT type  : OTE", "Undefined Tax line# for OT type 1 : OTX",
                           "Undefined Tax line# for Shift status : SX", "Undefined Tax line# for Restday type : RDX",
                           "Undefined Tax line# for Allowance/Deductions : NOLINE",
                           "Undefined Benefit Code for allw/ded PERK"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE FROM IR8AR WHERE USERID = 'MASTER'")), QStringList{"KEEP"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) || '/' || TOTAL(INTEREST_PAYMENT) FROM IRDX8A")).value(0), before);

    // An employee outside the run's range does not hold it up.
    GenerationOptions others;
    // The faulty setup rows are still in place. The run passes because the range leaves out the
    // employee whose pay uses them.
    others.Employees = EmployeeRange{ordinary[1], ordinary[2]};
    RecordingRunFeedback second;
    const GenerationResult ok = run(others, second);
    EXPECT_TRUE(ok.IsOk()) << ok.Message.toStdString();
}

TEST_F(Generation, InformationalTaxLineMessagesGoToTheMessageListAndTheRunGoesOn)
{
    const QString x = ordinary[0];
    const QVariantMap e{{"E", x}};
    // Clears the allowance items so that the three planted below are the employee's only ones and
    // account for all the messages.
    exec(QStringLiteral("DELETE FROM P_DTRXAW WHERE EMPCODE = :E"), e);
    exec(QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, \"DESC\", IS_TAX, BFIELD) VALUES "
                        "('BADL8', '2022', 'Line 8', '8', NULL), ('EXG', '2022', 'Ex gratia', '74', NULL)"));
    exec(QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
                        "(:E, '202203', 'E', 'BADL8', 10), (:E, '202203', 'E', 'EXG', -20), "
                        "(:E, '202203', 'E', 'MOSQ', -5)"),
         e);
    RecordingRunFeedback feedback;
    GenerationModules modules(*conn, context, feedback);
    ASSERT_TRUE(modules.Created().IsOk()) << modules.Created().Message.toStdString();
    // The fund rows are removed after the modules are built and before the run, a point that run()
    // does not offer.
    exec(QStringLiteral("DELETE FROM CONTR_FUND WHERE EMP_NO = :E"), e);
    const GenerationResult result = RunGeneration(modules, {}, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    // The list belongs to the whole run, so the exact comparison also requires that no other
    // employee of the demo causes a message.
    EXPECT_EQ(result.Lines,
              (QStringList{"Invalid Taxline=8. Employee#" + x, "Employee#" + x + " PAYITEM EXG Invalid negative amount!",
                           "Employee # " + x +
                               " Unable to locate MENDAKI/MOSQ Fund. Please generate MENDAKI/MOSQ Fund in MOSQ Setup."}));
    // The negative ex-gratia item is still taken; the missing fund adds nothing but sets the flag.
    const QStringList r = record(x);
    // The -20 reaches both the single gratuity column and the sum GRATUITYAMT. The MOSQ item of -5
    // appears in neither FUNDAMT nor MOSQ, because its fund row is missing.
    for (const char* column : {"GRATUITY4=-20.00", "GRATUITYAMT=-20.00", "FUNDAMT=0.00", "MOSQ=0.00"})
        EXPECT_TRUE(r.contains(QLatin1String(column))) << column << r.join(' ').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT ISMOSQ FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE = :E AND TYPE = 'C'"), e),
              QStringList{"X"});
}

TEST_F(Generation, AConvertedYearTakesTheMonthsBeforeTheConversionUnderTheFirstSetupRows)
{
    const QString x = ordinary[0];
    const QVariantMap e{{"E", x}};
    exec(QStringLiteral("UPDATE IR8APARA SET IS_CONVERTED = 'T', CONVERTPERIOD = '202203' WHERE YEAR = '2022'"));
    for (const char* table : {"P_DTRXAW", "P_DTRXOT", "P_DTRXSF", "P_DTRXRD"})
        exec(QStringLiteral("DELETE FROM %1 WHERE EMPCODE = :E").arg(QLatin1String(table)), e);
    // Clears the year's overtime and shift totals first, so that February, set in the next
    // statement, is the one month that can contribute through them.
    exec(QStringLiteral("UPDATE P_HTRX SET OTAMT = 0, SHIFTAMT = 0 WHERE EMPCODE = :E"), e);
    exec(QStringLiteral("UPDATE P_HTRX SET OTAMT = 70, SHIFTAMT = 30 WHERE EMPCODE = :E AND PERIOD = '202202'"), e);
    // Overtime items count from the month after the conversion only: 500 in February is in the 70 already.
    exec(QStringLiteral("INSERT INTO P_DTRXOT (EMPCODE, PERIOD, CYCLE, OTTYPE, OTHOURS, OTAMT) VALUES "
                        "(:E, '202202', 'E', 'OT15', 1, 500), (:E, '202205', 'E', 'OT15', 1, 11)"),
         e);
    // Kept at four decimals, because the run cuts to whole dollars after everything is added.
    // Cutting the base first could give a result one dollar lower.
    const Currency base = *Currency::parse(
        rows(QStringLiteral("SELECT printf('%.4f', SUM(BASIC) + SUM(TOTAL_NPL)) FROM P_HTRX WHERE EMPCODE = :E AND "
                            "PERIOD LIKE '2022%'"),
             e)
            .value(0));
    GenerationOptions options;
    // A range of one employee keeps the messages of other employees out of result.Lines, which is
    // compared exactly below.
    options.Employees = EmployeeRange{x, x};
    {
        // OT15 and N, the first overtime and shift rows of the year, are both line 1: 70 + 30 + 11.
        RecordingRunFeedback feedback;
        const GenerationResult result = run(options, feedback);
        ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
        // When both setups exist, the converted months are taken without a message.
        EXPECT_TRUE(result.Lines.isEmpty()) << result.Lines.join('|').toStdString();
        EXPECT_TRUE(record(x).contains(
            QStringLiteral("GROSSWAGE=") + (base + Currency::fromWhole(111)).truncatedWhole().toString(2)));
    }
    // Without an overtime or a shift setup of the year, that part of the converted months is left out
    // and reported with the employee and the amount.
    const struct {
        const char* table;
        const char* items;  // the employee's items of the table's kind, which no setup could map now
        QString message;
        // What is left of the 111 in each case. Without overtime setup both the 70 and the item of
        // 11 are gone, leaving 30; without shift setup the 30 is gone, leaving 81.
        int grossAdded;
    } missing[] = {
        {"PPARA_OT", "P_DTRXOT",
         "Employee#" + x + " OT of the months before the payroll conversion (70.00) left out: no OT setup for year 2022",
         30},
        {"PPARA_SF", "P_DTRXSF",
         "Employee#" + x +
             " Shift of the months before the payroll conversion (30.00) left out: no Shift setup for year 2022",
         70 + 11},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(m.table);
        // Each case works in its own transaction, which is never committed here. The second case
        // depends on that: its 70 + 11 needs the overtime setup and the overtime item that the
        // first case deleted.
        db::Transaction scenario(*conn);
        exec(QStringLiteral("DELETE FROM %1 WHERE YEAR = '2022'").arg(QLatin1String(m.table)));
        // Without this the remaining items would have no setup row, and an undefined tax line
        // would stop the run before the message under test could appear.
        exec(QStringLiteral("DELETE FROM %1 WHERE EMPCODE = :E").arg(QLatin1String(m.items)), e);
        RecordingRunFeedback feedback;
        const GenerationResult result = run(options, feedback);
        ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
        EXPECT_EQ(result.Lines, QStringList{m.message});
        EXPECT_TRUE(record(x).contains(QStringLiteral("GROSSWAGE=") +
                                       (base + Currency::fromWhole(m.grossAdded)).truncatedWhole().toString(2)));
    }
}

TEST_F(Generation, StoppingTheLoopKeepsNoEmployeeDoneAndSaysCancelled)
{
    RecordingRunFeedback feedback;
    // The fifth opening step and two employees of the first loop.
    feedback.stopAtStep = 8;
    const GenerationResult result = run({}, feedback);
    // Cancelling is a state of its own, separate from the error that a setup problem gives.
    EXPECT_TRUE(result.IsCancelled());
    // The stop comes after employees of the first loop have been worked on, so a count of 0 means
    // their records were taken back and not merely that no more were added.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'")), QStringList{"0"});
}

TEST_F(Generation, NegativeItemsAreLoggedOnlyForTheListedLinesAndRemovedByLine)
{
    QString error;
    const Currency minus5 = -Currency::fromWhole(5);
    for (const char* line : {"4", "6", "61", "62", "63", "1", "2"})
        ASSERT_TRUE(LogNegativeItem(*conn, QStringLiteral("U1"), QStringLiteral("E1"), QStringLiteral("C"),
                                    QStringLiteral("Item"), minus5, QString::fromLatin1(line), &error));
    // A positive amount on a listed line also succeeds without logging, which is why 61 appears
    // once in the list and not twice.
    ASSERT_TRUE(LogNegativeItem(*conn, QStringLiteral("U1"), QStringLiteral("E1"), QStringLiteral("C"),
                                QStringLiteral("Item"), Currency::fromWhole(5), QStringLiteral("61"), &error));
    EXPECT_EQ(rows(QStringLiteral("SELECT DESC01 FROM P_HIST1 WHERE USERID = 'U1' ORDER BY DESC01")),
              (QStringList{"4", "6", "61", "62", "63"}));
    // The line is matched as a whole text, not as a prefix: removing "6" leaves 61, 62 and 63 in
    // place.
    ASSERT_TRUE(DeleteNegativeLog(*conn, QStringLiteral("U1"), QStringLiteral("E1"), QStringLiteral("6"), &error));
    EXPECT_EQ(rows(QStringLiteral("SELECT DESC01 FROM P_HIST1 WHERE USERID = 'U1' ORDER BY DESC01")),
              (QStringList{"4", "61", "62", "63"}));
}
