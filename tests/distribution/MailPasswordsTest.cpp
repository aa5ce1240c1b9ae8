// Mail passwords: generation gives every employee of the user's work rows a new eight-digit password
// and leaves everybody else's alone; the password editor's filter by termination month and mode.
#include "distribution/EmailList.h"
#include "distribution/MailDemoFixture.h"
#include "support/SqlHelpers.h"

#include <QRegularExpression>
#include <memory>

namespace {

using namespace distribution;
using testing_support::column;
using testing_support::exec;

using MailPasswords = mail_demo::MailDemo<>;

// P1 and P2 get work rows under PWUSER and P3 gets one under another user, so P3 and the demo's
// own staff act as the control group that must come out unchanged.
TEST_P(MailPasswords, GenerationGivesEightDigitsToTheUsersEmployeesOnly)
{
    for (const char* no : {"P1", "P2", "P3"})
        exec(*conn, QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, E_PASS) VALUES (:N, :N, 'keep')"), {{"N", no}});
    exec(*conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('P1', 'PWUSER'), ('P2', 'PWUSER'), "
                               "('P3', 'OTHER')"));
    // Taken before the call and compared with the same query afterwards. COALESCE matters because
    // joining text to NULL gives NULL, which would hide the employee number and any change from
    // NULL to an empty password.
    const QStringList before = column(*conn, QStringLiteral("SELECT EMP_NO || '=' || COALESCE(E_PASS, '') FROM EMPLOYEE "
                                                            "WHERE EMP_NO NOT IN ('P1', 'P2') ORDER BY EMP_NO"));

    // The fixture logs on as MAILT; generation picks its employees by the context's user, so this
    // switch is what makes the expected count 2.
    context.UserId = QStringLiteral("PWUSER");
    const MailPasswordsResult result = GenerateMailPasswords(*conn, context);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.Count, 2);
    EXPECT_EQ(MailPasswordsMessage(result.Count), QStringLiteral("2 Mail Passwords generated."));

    const QStringList generated =
        column(*conn, QStringLiteral("SELECT E_PASS FROM EMPLOYEE WHERE EMP_NO IN ('P1', 'P2') ORDER BY EMP_NO"));
    ASSERT_EQ(generated.size(), 2);
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    for (const QString& p : generated)
        EXPECT_TRUE(eightDigits.match(p).hasMatch()) << p.toStdString();
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT EMP_NO || '=' || COALESCE(E_PASS, '') FROM EMPLOYEE "
                                           "WHERE EMP_NO NOT IN ('P1', 'P2') ORDER BY EMP_NO")),
              before);
}

TEST_P(MailPasswords, TheDemoHasAPasswordForEveryEmployeeAndAnAddressForAllButOne)
{
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE LENGTH(E_PASS) <> 8")).value(0), "0");
    // NULL and an empty string both count as having no address here.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE COALESCE(EMAIL_AC_NO, '') = ''")).value(0),
              "1");
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE EMAIL_AC_NO <> '' AND "
                                           "EMAIL_AC_NO <> EMP_NO || '@demo.test'")).value(0),
              "0");
    // The whole column is compared with a one-item list, so a second profile row fails the test as
    // surely as a wrong value.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT PROTOCAL || ' ' || IP || ' ' || PORT_NO || ' ' || SSLMODE || ' ' || "
                                           "LOGIN_REQUIRED FROM EMAILPROFILE")),
              QStringList{"2 127.0.0.1 2525 None FALSE"});
}

// Runs the TEST_P bodies of this suite once per demo kind; the plain TEST cases below need no
// database and run once.
INSTANTIATE_TEST_SUITE_P(BothKinds, MailPasswords, KOVRA_BOTH_DEMO_KINDS);

// The month of leaving is compared with the month of today, 10 February 2023. Someone who left on
// 1 February is still shown although that day has passed, while 31 January is hidden. 20 February
// 2022 is hidden too, which proves that the year counts and not just the month number. Edit mode
// looks the employee up in the first set and the other mode in the second, so E1 and E2 swap
// visibility when the mode flips.
TEST(PasswordFilter, ALeaverOfAnEarlierMonthIsHiddenAndTheModeChoosesTheList)
{
    const QDate today(2023, 2, 10);
    const QSet<QString> grid{"E1"};
    const QSet<QString> sent{"E2"};
    const struct {
        const char* empNo;
        QDate left;
        bool editMode;
        bool shown;
    } cases[] = {{"E1", QDate(), true, true},
                 {"E1", QDate(2023, 1, 31), true, false},
                 {"E1", QDate(2023, 2, 1), true, true},
                 {"E1", QDate(2022, 2, 20), true, false},
                 {"E1", QDate(2023, 3, 1), true, true},
                 {"E2", QDate(), true, false},
                 {"E2", QDate(), false, true},
                 {"E1", QDate(), false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PasswordRowVisible(QString::fromLatin1(c.empNo), c.left, today, c.editMode, grid, sent), c.shown)
            << c.empNo << " " << c.left.toString(Qt::ISODate).toStdString() << " " << c.editMode;
}

// Dash, slash and space are dropped, so "E-00/1 x" becomes "E001x". A type without a name, such as
// "6", gives an empty string rather than an error.
TEST(DocumentNames, AttachmentNamesKeepLettersAndDigits)
{
    EXPECT_EQ(KeepAlphanumeric(QStringLiteral("E-00/1 x")), "E001x");
    EXPECT_EQ(DocumentTypeName(QStringLiteral("1")), "IR8A");
    EXPECT_EQ(DocumentTypeName(QStringLiteral("4")), "PAYHIS");
    EXPECT_EQ(DocumentTypeName(QStringLiteral("5")), "AP8B");
    EXPECT_EQ(DocumentTypeName(QStringLiteral("6")), "");
}

} // namespace
