/*
 * Checks how display formats turn numbers, dates and field values into report text. Tables of
 * format, input and expected text cover doubles and dates, and single checks cover scaled
 * integers, numeric text and variants whose type decides the treatment. Rounding goes half away
 * from zero on the decimal digits throughout, also where a value is converted to a scaled integer.
 * Results are compared as std::string, so a failure prints readable text.
 */
#include "platform/report/DisplayFormat.h"

#include <gtest/gtest.h>
#include <limits>

using namespace report;

namespace {

struct NumberCase {
    const char* format;
    double value;
    const char* expected;
};

TEST(DisplayFormat, FormatsDoublesLikeTheLayoutsExpect)
{
    // The cases pin down a few rules. A # drops a digit that is not needed, so "#,###.00" shows
    // zero as ".00", and "0.##" shows 3.0 as "3" without a decimal point. A value that rounds to
    // zero loses its sign: -0.004 gives "0.00", while -0.005 still gives "-0.01". Up to three
    // sections parted by semicolons serve positive, negative and zero values, and the negative
    // section supplies its own sign marks. An empty format prints the plain number.
    const NumberCase cases[] = {
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", 0.0, "0.00"},
        {"#,##0.00", 0.5, "0.50"},
        // Half away from zero on the decimal value, not on the binary one (2.675 is 2.67499... as a double).
        {"#,##0.00", 2.675, "2.68"},
        {"#,##0.00", 1.005, "1.01"},
        {"#,##0.00", -0.005, "-0.01"},
        {"#,##0.00", -0.004, "0.00"},
        {"#,##0.00", 999.995, "1,000.00"},
        {"#,##0.00", 1e15, "1,000,000,000,000,000.00"},
        {"##,##0.00", 12345.6, "12,345.60"},
        {"##,##0.00", 123.0, "123.00"},
        {"#,##0", 1234.5, "1,235"},
        {"#,##0", -1234.5, "-1,235"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0", 0.4, "0"},
        {"#,##0 ", 1234.0, "1,234 "},
        {"0.00", 1234.567, "1234.57"},
        {"0.00", -0.5, "-0.50"},
        {"0.##", 3.5, "3.5"},
        {"0.##", 3.0, "3"},
        {"0.##", 3.456, "3.46"},
        {"0.##", 0.004, "0"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 1096.0, "1096"},
        {"#,###.00", 0.0, ".00"},
        {"#,###.00", 1234.5, "1,234.50"},
        {"#,##0.0000", 60.0329, "60.0329"},
        {"#,##0.0000", 1234.56789, "1,234.5679"},
        {"#,##0.00000", 1.5, "1.50000"},
        {"0.00000", 0.123456, "0.12346"},
        {"###0.00", 1234.5, "1234.50"},
        {"####0.00", 12.3, "12.30"},
        {"###,##0.00", 1234567.0, "1,234,567.00"},
        {"#,###0.00", 12345.0, "12,345.00"},
        {"##0", 0.0, "0"},
        {"#,#.#00", 1234.5, "1,234.500"},
        {"#,#.#00", 0.25, ".250"},
        {"$#,##0.00", -5.0, "-$5.00"},
        {"#,##0.00;(#,##0.00)", -5.0, "(5.00)"},
        {"#,##0.00;(#,##0.00);Nil", 0.0, "Nil"},
        {"#,##0.00;(#,##0.00);Nil", 7.0, "7.00"},
        {"", 1234.5, "1234.5"},
        {"", -0.25, "-0.25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumber(QString::fromUtf8(c.format), c.value).toStdString(), c.expected)
            << "format \"" << c.format << "\" value " << c.value;
    }
}

TEST(DisplayFormat, FormatsIntegersScaledValuesAndNumericText)
{
    EXPECT_EQ(formatNumber("#,##0", qint64(1234567)), "1,234,567");
    EXPECT_EQ(formatNumber("0.00", qint64(-42)), "-42.00");
    // A Currency-like amount in ten-thousandths.
    EXPECT_EQ(formatScaled("#,##0.00", 123456789, 4), "12,345.68");
    // The last argument is the number of decimal places in the integer: -123455000 with 4 places
    // is -12345.5.
    EXPECT_EQ(formatScaled("#,##0.00", -123455000, 4), "-12,345.50");
    EXPECT_EQ(formatScaled("0.00", -5000, 4), "-0.50");
    EXPECT_EQ(formatScaled("0.####", 10000, 4), "1");
    // The smallest qint64 has no positive counterpart in the type, so simply negating it to print
    // the digits would overflow.
    EXPECT_EQ(formatScaled("#,##0", std::numeric_limits<qint64>::min(), 0), "-9,223,372,036,854,775,808");
    EXPECT_EQ(formatDecimalText("#,##0.00", "1234.565"), "1,234.57");
    // Surrounding blanks are ignored and -0.125 rounds away from zero, whereas text that is no
    // number, such as "12A" below, comes back unchanged.
    EXPECT_EQ(formatDecimalText("#,##0.00", " -0.125 "), "-0.13");
    EXPECT_EQ(formatDecimalText("#,##0.00", "12A"), "12A");
}

struct DateCase {
    const char* format;
    const char* expected;
};

TEST(DisplayFormat, FormatsDatesAndTimes)
{
    // Day, month, minute and second are single digits, so padded and unpadded forms differ, and
    // the afternoon hour tells the 24-hour clock from the 12-hour one.
    const QDateTime when(QDate(2022, 1, 5), QTime(13, 4, 9));
    // The same mm means the month in a date but the minutes after an hour: "hh:mm" gives 13:04,
    // and in "YYYYMMDDHHMM" the first MM is 01 and the second 04. Quoted text is copied as it
    // stands, so the D in 'Date: ' is not taken for a day.
    const DateCase cases[] = {
        {"dd/mm/yyyy", "05/01/2022"},
        {"DD/MM/YYYY", "05/01/2022"},
        {"d/m/yy", "5/1/22"},
        {"mm/dd/yyyy", "01/05/2022"},
        {"YYYYMMDD", "20220105"},
        {"YYYYMM", "202201"},
        {"dd mmmm yyyy", "05 January 2022"},
        {"ddd dd mmm yyyy", "Wed 05 Jan 2022"},
        {"hh:nn:ss", "13:04:09"},
        {"hh:mm", "13:04"},
        {"YYYYMMDDHHMM", "202201051304"},
        {"YYMMDDHHNNSS", "220105130409"},
        {"YYYYMMDDHHNNSS", "20220105130409"},
        {"dd/mm/yyyy hh:nn am/pm", "05/01/2022 01:04 pm"},
        {"h:nn AM/PM", "1:04 PM"},
        {"'Date: 'dd/mm/yyyy", "Date: 05/01/2022"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.format), when).toStdString(), c.expected) << c.format;
    EXPECT_EQ(formatDate("dd/mm/yyyy", QDate()), "");

    // The 12-hour clock around midnight and noon.
    const struct {
        QTime time;
        const char* expected;
    } clock[] = {{QTime(0, 5), "12:05 am"}, {QTime(11, 59), "11:59 am"}, {QTime(12, 0), "12:00 pm"},
                 {QTime(23, 1), "11:01 pm"}};
    for (const auto& c : clock)
        EXPECT_EQ(formatDateTime("hh:nn am/pm", QDateTime(QDate(2022, 1, 5), c.time)).toStdString(), c.expected);
    // Without an am/pm mark the hour after midnight stays 00 instead of turning into 12.
    EXPECT_EQ(formatDateTime("hh:nn", QDateTime(QDate(2022, 1, 5), QTime(0, 5))).toStdString(), "00:05");
}

TEST(DisplayFormat, FormatsFieldValuesByTheirType)
{
    EXPECT_EQ(formatValue("", QVariant()), "");
    // A variant that has a type but holds null prints as empty text, not as 0.00.
    EXPECT_EQ(formatValue("#,##0.00", QVariant(QMetaType::fromType<double>())), "");
    EXPECT_EQ(formatValue("", QDate(2022, 12, 31)), "31/12/2022");
    // Dates are stored as ISO text; without a format they show as the short date.
    EXPECT_EQ(formatValue("", QString("2022-12-31")), "31/12/2022");
    EXPECT_EQ(formatValue("dd mmmm yyyy", QString("2022-12-31")), "31 December 2022");
    EXPECT_EQ(formatValue("#,##0.00", QString("1234.5")), "1,234.50");
    // Text that is neither a date nor a number passes through a number format untouched.
    EXPECT_EQ(formatValue("#,##0.00", QString("ABC")), "ABC");
    EXPECT_EQ(formatValue("", 1234.5), "1234.5");
    EXPECT_EQ(formatValue("", qlonglong(7)), "7");
    EXPECT_EQ(formatValue("0.00", 7), "7.00");
    EXPECT_EQ(formatValue("", QString("S1234567D")), "S1234567D");
}

TEST(DisplayFormat, ScalesValuesExactly)
{
    qint64 v = 0;
    // 2.675 with two places is 267.5 hundredths, which rounds to 268; cutting off the binary value
    // would give 267.
    ASSERT_TRUE(toScaled(2.675, 2, v));
    EXPECT_EQ(v, 268);
    ASSERT_TRUE(toScaled(QString("12.34567"), 4, v));
    EXPECT_EQ(v, 123457);
    ASSERT_TRUE(toScaled(qlonglong(-3), 4, v));
    EXPECT_EQ(v, -30000);
    // -0.00005 is -0.5 ten-thousandths and rounds away from zero to -1.
    ASSERT_TRUE(toScaled(-0.00005, 4, v));
    EXPECT_EQ(v, -1);
    EXPECT_FALSE(toScaled(QString("x"), 4, v));
    EXPECT_FALSE(toScaled(QVariant(), 4, v));
    // 1e30 with four places would need 1e34, far beyond the qint64 limit of about 9.2e18, so the
    // conversion has to report failure.
    EXPECT_FALSE(toScaled(1e30, 4, v));
}

} // namespace
