// The field functions that read the employee and the data module, and the rows they log.
#include "SubmissionDemo.h"
#include "submission/DataModule4.h"
#include "common/TextFunctions.h"
#include "submission/EmployeeFields.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/IncomeTaxFields.h"
#include "platform/db/Query.h"
#include "submission/SubmissionEmployee.h"
#include "support/RecordingRunFeedback.h"

namespace {

class EmployeeFields : public SubmissionDemo {
protected:
    // Ordered by rowid, which follows insertion, so tests can compare the sequence of messages and
    // not only their texts.
    QStringList loggedRows() { return rows(QStringLiteral("SELECT MSG FROM ERRORLOG WHERE USERID = 'MASTER' ORDER BY rowid")); }

    // Sets the number alone. A test adds the further fields its function reads.
    static SubmissionEmployee Employee(const char* empNo)
    {
        SubmissionEmployee e;
        e.EMP_NO = QString::fromLatin1(empNo);
        return e;
    }

    RecordingRunFeedback feedback;
};

} // namespace

TEST_F(EmployeeFields, TheDesignationLosesItsLineBreakCodesAndAnEmptyOneIsLogged)
{
    // The first text carries the codes #$d and #$a between its words and blanks around them; the
    // second gets a real tab from char(9).
    exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('OCU', 'SMGR', ' Sales#$d#$aManager '), "
                        "('OCU', 'TAB', 'Night' || char(9) || 'Guard')"));
    TDataModule4 dm(*conn, context, feedback);
    ASSERT_TRUE(dm.Created().IsOk()) << dm.Created().Message.toStdString();
    IncomeTaxErrorLog log(*conn, context.UserId);

    SubmissionEmployee e = Employee("E001");
    e.OCCUPATION = QStringLiteral("SMGR");
    // The codes vanish without leaving a blank, so the two words join, and the outer blanks are
    // trimmed. Neither change is logged.
    EXPECT_EQ(GetOccupationDesc(e, dm, log), QStringLiteral("SalesManager"));
    EXPECT_TRUE(loggedRows().isEmpty());

    // No CODE row exists for this occupation, so the description is empty and is logged as blank.
    e.OCCUPATION = QStringLiteral("NOSUCH");
    EXPECT_EQ(GetOccupationDesc(e, dm, log), QString());
    e.OCCUPATION = QStringLiteral("TAB");
    // A control character is logged by its code and written as a blank.
    EXPECT_EQ(GetOccupationDesc(e, dm, log), QStringLiteral("Night Guard"));
    // One row for each of the last two calls, in call order. The tab, code 9, is shown as <09> in
    // the message although the returned text has a blank there.
    EXPECT_EQ(loggedRows(), (QStringList{"Employee E001 Occupation description cannot be blank!",
                                         "Employee : E001 Fieldname : OCCUPATION Value : Night<09>Guard - Invalid special "
                                         "character found!"}));
}

TEST_F(EmployeeFields, IdentityNumbersAreCheckedByTheirColumn)
{
    // The last member is the number of log rows a single check of the value must write.
    struct Case {
        const char* column;
        const char* value;
        int rows;
    };
    // For the tax number, a wrong last letter alone gives one row, while a wrong length or a
    // letter among the digits gives two. The work permit may hold a blank after its first letter,
    // and a passport number is not checked at all.
    const Case cases[] = {
        {"INCOME_TAX_AC_NO", "F1234567N", 0}, {"INCOME_TAX_AC_NO", "F1234567A", 1},
        {"INCOME_TAX_AC_NO", "F123456", 2},   {"INCOME_TAX_AC_NO", "F12A4567N", 2},
        {"NEW_IC", "S1234567Z", 0},           {"NEW_IC", "S12345", 1},
        {"EMP_PASS_AC_NO", "W 123456", 0},    {"EMP_PASS_AC_NO", "X1234567", 1},
        {"EMP_PASS_AC_NO", "G1234567X", 0},   {"PASSPORT_NO", "anything", 0},
    };
    for (const Case& c : cases) {
        // The count below takes in whatever the table holds for the user, so each case must start
        // from an empty log.
        exec(QStringLiteral("DELETE FROM ERRORLOG"));
        IncomeTaxErrorLog log(*conn, context.UserId);
        CheckEmployeeIdNo(QString::fromLatin1(c.column), QString::fromLatin1(c.value), Employee("E001"), log);
        EXPECT_EQ(loggedRows().size(), c.rows) << c.column << " " << c.value;
    }
    exec(QStringLiteral("DELETE FROM ERRORLOG"));
    IncomeTaxErrorLog log(*conn, context.UserId);
    CheckEmployeeIdNo(QStringLiteral("INCOME_TAX_AC_NO"), QStringLiteral("F123456"), Employee("E001"), log);
    CheckEmployeeIdNo(QStringLiteral("EMP_PASS_AC_NO"), QStringLiteral("X1234567"), Employee("E001"), log);
    CheckEmployeeIdNo(QStringLiteral("NEW_IC"), QStringLiteral("S12345"), Employee("E001"), log);
    // The short tax number appears twice with the same text: repeated messages of this check are
    // kept, not merged. The label in each row follows the column that was checked.
    EXPECT_EQ(loggedRows(), (QStringList{"Employee ID: E001 FIN# : F123456 Invalid FIN#",
                                         "Employee ID: E001 FIN# : F123456 Invalid FIN#",
                                         "Employee ID: E001 WP# : X1234567 Invalid WP#",
                                         "Employee ID: E001 NRIC# : S12345 Invalid NRIC#"}));
}

TEST_F(EmployeeFields, AMergedEmployeeTakesTheHiredDateOfTheMergeRow)
{
    exec(QStringLiteral("INSERT INTO EMPMERGE (EMP_NO1, EMP_NO2, HIRED_DATE) VALUES ('OLD1', 'NEW1', '2015-03-02')"));
    TDataModule4 dm(*conn, context, feedback);
    const QDate own(2022, 9, 1);
    // The merge row is found by its EMP_NO2. NEW1 stands there and takes the row's date; OLD1
    // stands in EMP_NO1 and keeps the date passed in.
    EXPECT_EQ(LinkedEmployeeHiredDate(Employee("NEW1"), own, dm), QDate(2015, 3, 2));
    EXPECT_EQ(LinkedEmployeeHiredDate(Employee("OLD1"), own, dm), own);
}

TEST_F(EmployeeFields, AHeaderWithoutTheYearRowIsBlankAndLogsItOnce)
{
    const QString coReg = context.CoReg;
    {
        TDataModule4 dm(*conn, context, feedback);
        IncomeTaxErrorLog log(*conn, context.UserId);
        EXPECT_EQ(EmployerRegistrationField(dm, log), PadTextField(coReg, 12));
        EXPECT_FALSE(GetEmployerName(dm, log).isEmpty());
        EXPECT_TRUE(loggedRows().isEmpty());
    }
    exec(QStringLiteral("DELETE FROM PAYPARA1 WHERE YEAR = '2022'"));
    TDataModule4 dm(*conn, context, feedback);
    IncomeTaxErrorLog log(*conn, context.UserId);
    // Three headers make six calls that miss the same row, all through one log, and they must
    // leave a single message.
    for (int header = 0; header < 3; ++header) {
        // The registration field stays 12 characters wide when blank, so the header keeps its
        // layout; the name comes back as an empty string.
        EXPECT_EQ(EmployerRegistrationField(dm, log), QString(12, QLatin1Char(' ')));
        EXPECT_EQ(GetEmployerName(dm, log), QString());
    }
    EXPECT_EQ(loggedRows(), QStringList{"DataBase Year not defined !"});
}

// Every demo employee passes the checks of the field functions, so a run over the demo logs nothing.
TEST_F(EmployeeFields, TheDemosEmployeesPassTheFieldChecks)
{
    TDataModule4 dm(*conn, context, feedback);
    ASSERT_TRUE(dm.Created().IsOk()) << dm.Created().Message.toStdString();
    IncomeTaxErrorLog log(*conn, context.UserId);
    EXPECT_EQ(EmployerRegistrationField(dm, log).size(), 12);
    db::Query q(*conn);
    // The occupation comes from the EMPSERV row of MASTER, and the join limits the loop to
    // employees that have one.
    q.setSql(QStringLiteral("SELECT EMPLOYEE.*, EMPSERV.OCCUPATION AS OCCUPATION FROM EMPLOYEE JOIN EMPSERV ON "
                            "EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = 'MASTER' ORDER BY EMPLOYEE.EMP_NO"));
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    int employees = 0;
    int foreign = 0;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const SubmissionEmployee e = SubmissionEmployee::FromQuery(q);
        ++employees;
        // Set before the checks, so that the log knows which employee is being worked on.
        log.IncomeTaxCurrentEmployee = e.EMP_NO;
        EXPECT_FALSE(GetOccupationDesc(e, dm, log).isEmpty());
        // The identity the IR8A record takes; a passport has no check.
        if (e.NEW_IC.startsWith(QLatin1Char('S')) || e.NEW_IC.startsWith(QLatin1Char('T')))
            CheckEmployeeIdNo(QStringLiteral("NEW_IC"), e.NEW_IC, e, log);
        else if (!e.INCOME_TAX_AC_NO.isEmpty())
            CheckEmployeeIdNo(QStringLiteral("INCOME_TAX_AC_NO"), e.INCOME_TAX_AC_NO, e, log);
        else if (!e.EMP_PASS_AC_NO.isEmpty())
            CheckEmployeeIdNo(QStringLiteral("EMP_PASS_AC_NO"), e.EMP_PASS_AC_NO, e, log);
        else
            EXPECT_FALSE(e.PASSPORT_NO.isEmpty()) << e.EMP_NO.toStdString();
        // The lookup gives a null pointer for an unknown code, so the pointer is tested before its
        // N1CLAIM is read.
        const Appendix8ARow* nation = dm.Code(QStringLiteral("NAT"), e.NATIONAL_CODE);
        EXPECT_TRUE(nation && !nation->Text(QStringLiteral("N1CLAIM")).isEmpty()) << e.EMP_NO.toStdString();
        EXPECT_FALSE(EmployeeAddressText(e).isEmpty()) << e.EMP_NO.toStdString();
        // An employee marked F is excused from the six-character postal code. The count afterwards
        // makes sure that this exception is used once and does not hide others.
        if (e.IS_EA_OLD.trimmed() == QLatin1String("F"))
            ++foreign;
        else
            EXPECT_EQ(e.POSTAL_CODE.trimmed().size(), 6) << e.EMP_NO.toStdString();
        EXPECT_FALSE(e.SEX.isEmpty());
        EXPECT_TRUE(e.DOB.isValid());
        EXPECT_FALSE(BankIdToCode(e.BANK_ID).isEmpty());
    }
    // Without this, a query that returned no rows would pass, as the loop would check nobody.
    EXPECT_GT(employees, 30);
    EXPECT_EQ(foreign, 1);
    // The identity checks return nothing and report only through the log, so an empty log is what
    // proves that they passed.
    EXPECT_TRUE(loggedRows().isEmpty()) << loggedRows().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EmployeeFields, TheEmployerNameComesFromTheSelectedCompanyOrTheYearRow)
{
    const QString yearCompany = rows(QStringLiteral("SELECT COMPANY FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
    // Two empty names would compare equal below, so the year's row must really hold one.
    ASSERT_FALSE(yearCompany.isEmpty());
    {
        TDataModule4 dm(*conn, context, feedback);
        EXPECT_EQ(GetEmployerName(dm), yearCompany);
    }
    // In multi-company mode the employer row comes from PAYPARA2, found by the selected code.
    exec(QStringLiteral("INSERT INTO PAYPARA2 (CODE, COMPANY, CO_REG) VALUES ('SUB', 'Subsidiary Pte Ltd', '200100001Z')"));
    context.MultiCompany = true;
    context.SelectedCompany = QStringLiteral("SUB");
    {
        TDataModule4 dm(*conn, context, feedback);
        EXPECT_EQ(GetEmployerName(dm), QStringLiteral("Subsidiary Pte Ltd"));
        EXPECT_EQ(dm.EmployerRow().Text(QStringLiteral("CO_REG")), QStringLiteral("200100001Z"));
    }
    context.SelectedCompany = QStringLiteral("NONE");
    TDataModule4 dm(*conn, context, feedback);
    // An unknown company does not fall back to the name in the year's row, which is still there.
    // The message also changes, from the missing year to the missing company.
    EXPECT_EQ(GetEmployerName(dm), QString());
    EXPECT_FALSE(dm.HasEmployerRow());
    EXPECT_EQ(dm.MissingEmployerRowMessage(), QStringLiteral("Company Name not found !"));
}
