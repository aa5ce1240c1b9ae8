// The field encodings of the income-tax format files, byte for byte, and the record file.
#include "ErrorLogDatabase.h"
#include "common/TextFunctions.h"
#include "submission/EmployeeFields.h"
#include "submission/IncomeTaxFields.h"
#include "submission/IncomeTaxRecordFile.h"
#include "submission/SubmissionEmployee.h"
#include "engine/RecordCompletion.h"

#include <QFile>
#include <limits>

namespace {

// Amounts are passed as text so that a value such as 2.675 reaches Currency as written, not as the
// nearest double, and the rounding cases stay exact.
Currency Money(const char* text) { return Currency::parse(QString::fromLatin1(text)).value(); }

// A file that cannot be opened yields "<missing>", so a failed comparison tells an absent file
// from an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The short-circuit skips the write when the open fails, and a failed write returns -1, which
// never equals the size. The QFile closes on return, so the bytes are on disk before the caller
// goes on.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Empty on purpose: TEST_F takes the suite name from the class, while the log, the temporary
// folder and loggedRows() come from the base.
class IncomeTaxFields : public ErrorLogDatabase {};

} // namespace

// Runs amounts through the same steps a record field takes: truncate when the field holds whole
// dollars, format by mask, then pad. A negative amount has no minus sign; its last digit becomes a
// letter. With mask "0", -1234.56 is cut to -1234, the final 4 turns into M, and padding to 9
// gives 00000123M.
TEST(IncomeTaxAmounts, WholeDollarsCentsAndFiveDecimalsWithTheSignOnTheLastDigit)
{
    struct Case {
        const char* mask;
        const char* amount;
        int width;
        const char* expected;
    };
    // A width of 0 skips padding and shows the bare formatted text. Halves round away from zero:
    // 0.125 gives 13 cents and -0.125 gives 1L. Truncating -0.99 to dollars leaves a plain zero
    // without a sign, whereas -0.001 rounds to zero cents and still carries the negative mark }.
    const Case cases[] = {
        {"0", "1234.56", 9, "000001234"},      {"0", "-1234.56", 9, "00000123M"}, {"0", "-0.99", 9, "000000000"},
        {"0", "-10", 0, "1}"},                 {"0.00", "1234.56", 11, "00000123456"},
        {"0.00", "-1234.56", 11, "0000012345O"}, {"0.00", "-0.001", 11, "0000000000}"},
        {"0.00", "0", 0, "000"},               {"0.00", "0.125", 9, "000000013"}, {"0.00", "-0.125", 9, "00000001L"},
        {"0.00", "2.675", 9, "000000268"},     {"0.00000", "1.25", 12, "000000125000"},
        {"0.00000", "1000", 12, "000100000000"}, {"0.00", "-10.50", 9, "00000105}"},
    };
    for (const Case& c : cases) {
        const QString mask = QString::fromLatin1(c.mask);
        const Currency amount = Money(c.amount);
        // Whole-dollar fields truncate first, as the record layouts do.
        const QString text = mask == QLatin1String("0") ? FormatIncomeTaxAmount(mask, TruncCurrencyToDollars(amount))
                                                        : FormatIncomeTaxAmount(mask, amount);
        const QString field = c.width > 0 ? PadNumberField(text, c.width) : text;
        EXPECT_EQ(field, QString::fromLatin1(c.expected)) << c.mask << " " << c.amount;
    }
}

// Doubles are rounded from their shortest decimal text, not their binary value. 1.005 is stored
// slightly below itself, so rounding the binary value would give 100; the expected result is 101.
// In the same way -2.675 becomes 268 with the 8 overpunched to Q.
TEST(IncomeTaxAmounts, FloatColumnsAreTakenAtTheirShortestDecimalForm)
{
    EXPECT_EQ(FormatIncomeTaxAmount(QStringLiteral("0.00000"), 1000.0), QStringLiteral("100000000"));
    EXPECT_EQ(FormatIncomeTaxAmount(QStringLiteral("0.00"), 1.005), QStringLiteral("101"));
    EXPECT_EQ(FormatIncomeTaxAmount(QStringLiteral("0.00"), -2.675), QStringLiteral("26Q"));
    // The sum is stored as 0.30000000000000004; five decimals drop the tail, and the zero before
    // the point stays, which makes six digits.
    EXPECT_EQ(FormatIncomeTaxAmount(QStringLiteral("0.00000"), 0.1 + 0.2), QStringLiteral("030000"));
    // NaN formats as zero, so a column without a usable number still yields digits for the record.
    EXPECT_EQ(FormatIncomeTaxAmount(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN()),
              QStringLiteral("000"));
}

// Text fields are trimmed on both sides, then cut or filled with blanks on the right. Number
// fields are filled on the left and are not trimmed, so " 12" at width 5 becomes "00 12" with its
// blank inside. Both cut an overlong value on the right: 123456 at width 4 keeps 1234. A text
// width of zero or less gives an empty string.
TEST(IncomeTaxPadding, TextIsTrimmedAndCutNumbersKeepTheirLeadingDigits)
{
    EXPECT_EQ(PadTextField(QStringLiteral("  ab "), 4), QStringLiteral("ab  "));
    EXPECT_EQ(PadTextField(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(PadTextField(QString(), 3), QStringLiteral("   "));
    EXPECT_EQ(PadTextField(QStringLiteral("x"), 0), QString());
    EXPECT_EQ(PadTextField(QStringLiteral("x"), -5), QString());
    EXPECT_EQ(PadNumberField(QStringLiteral("123456"), 4, QLatin1Char('0')), QStringLiteral("1234"));
    EXPECT_EQ(PadNumberField(QString(), 6, QLatin1Char(' ')), QStringLiteral("      "));
    EXPECT_EQ(PadNumberField(QStringLiteral(" 12"), 5, QLatin1Char('0')), QStringLiteral("00 12"));
    EXPECT_EQ(PadTextField(QString(300, QLatin1Char('a')), 300).size(), 300);
}

TEST(IncomeTaxFieldHelpers, OverpunchTruncationBankCodesAndDates)
{
    // The two strings are matched by index: digit 0 gives }, 1 gives J and 9 gives R.
    // FormatIncomeTaxAmount puts these letters on the last digit of negative amounts.
    const QString digits = QStringLiteral("0123456789");
    const QString punches = QStringLiteral("}JKLMNOPQR");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(OverpunchDigit(digits.mid(i, 1)), punches.mid(i, 1));
    // Only a single digit has an overpunch; an empty text, a letter, two digits, a sign or a blank
    // all give an empty string.
    for (const char* other : {"", "A", "12", "-", " "})
        EXPECT_EQ(OverpunchDigit(QString::fromLatin1(other)), QString()) << other;

    EXPECT_EQ(RemoveDecimalPoint(QStringLiteral("1.2.3")), QStringLiteral("123"));
    EXPECT_EQ(TruncCurrencyToDollars(Money("12.99")), 12);
    EXPECT_EQ(TruncCurrencyToDollars(Money("-12.99")), -12);
    EXPECT_EQ(TruncCurrencyToDollars(Money("-0.99")), 0);
    // The first argument is a factor, 100 for two decimals, not a count of decimals. The cut goes
    // toward zero, so -2.679 becomes -2.67 and not -2.68.
    EXPECT_DOUBLE_EQ(TruncToScale(100, 2.679), 2.67);
    EXPECT_DOUBLE_EQ(TruncToScale(100, -2.679), -2.67);
    EXPECT_DOUBLE_EQ(TruncToScale(100, 4.35), 4.35);  // 4.35 is stored just below itself
    EXPECT_EQ(TruncToScale(100, Money("-2.679")), Money("-2.67"));

    // The bank number is trimmed before the lookup, so " 7047 " finds C. A number without an entry
    // of its own, such as 1234, and an empty one both fall back to 4.
    for (const auto& [bank, code] : std::initializer_list<std::pair<const char*, const char*>>{
             {"9812", "1"}, {"7171", "1"}, {"7621", "Q"}, {"7986", "5"}, {"1234", "4"}, {"", "4"}, {" 7047 ", "C"}})
        EXPECT_EQ(BankIdToCode(QString::fromLatin1(bank)), QString::fromLatin1(code)) << bank;

    // Dates are written as yyyyMMdd. An invalid date and 1899-12-30 both count as no date and fill
    // the same eight positions with blanks, so the fields after them do not shift.
    EXPECT_EQ(DateField(QDate(2022, 2, 28)), QStringLiteral("20220228"));
    EXPECT_EQ(DateField(QDate()), QStringLiteral("        "));
    EXPECT_EQ(DateField(QDate(1899, 12, 30)), QStringLiteral("        "));
}

// The value is annual value * days / days of the year / sharers, cut to cents: 10000 * 100 / 365 /
// 3 is 913.242 and gives 913.24. The year decides the divisor, so 36600 over 100 days of leap year
// 2020 gives exactly 10000. Zero or negative sharers give 0 instead of a division.
TEST(IncomeTaxAnnualValue, TheResidenceComputationsShareCutToCents)
{
    struct Case {
        bool overwrite;
        int days;
        const char* annualValue;
        int sharers;
        int year;
        const char* expected;
    };
    const Case cases[] = {
        {false, 100, "10000", 3, 2022, "913.24"},   {false, 100, "36500", 2, 2022, "5000"},
        {false, 100, "36500", 0, 2022, "0"},        {false, 100, "36500", -1, 2022, "0"},
        {false, 100, "36600", 1, 2020, "10000"},    {true, 100, "12000.505", 0, 2022, "12000.50"},
    };
    for (const Case& c : cases) {
        // With OVERWRITE set the amount is taken as entered and only cut to cents: 12000.505 gives
        // 12000.50 even though the sharers are 0, which would otherwise make the result 0.
        const Appendix8ARow row({{QStringLiteral("OVERWRITE"), c.overwrite ? 1 : 0},
                                 {QStringLiteral("NO_OF_DAY"), c.days},
                                 {QStringLiteral("AV/RENT_EMPLOYER"), Money(c.annualValue).toDouble()},
                                 {QStringLiteral("NO_OF_EMP_SHARE"), c.sharers}});
        EXPECT_EQ(ApportionApp8aAnnualValue(row, c.year), Money(c.expected)) << c.annualValue << "/" << c.sharers;
    }
}

// An address becomes three fields of 30 characters, each holding at most 29 characters of text.
// The first 29 characters here end inside "Riverside", so the line breaks at the blank after
// #05-11 and its 22 characters are filled up with 8 blanks.
TEST(IncomeTaxAddress, LinesBreakAtTheLastBlankWithinTwentyNineCharacters)
{
    EXPECT_EQ(AddressFields(QStringLiteral("12 Kampong Lane #05-11 Riverside Garden Tower Singapore")),
              (QStringList{QStringLiteral("12 Kampong Lane #05-11        "), QStringLiteral("Riverside Garden Tower        "),
                           QStringLiteral("Singapore                     ")}));
    // A word without a blank to break at is cut hard after 29 characters, and its thirtieth letter
    // D opens the next line.
    const QString word30 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCD");
    EXPECT_EQ(WrapAddressLines(word30), (QStringList{word30.left(29), QStringLiteral("D")}));
    // A line of exactly 29 characters followed by a blank keeps all 29.
    const QString exact = QString(29, QLatin1Char('x')) + QStringLiteral(" yy");
    EXPECT_EQ(WrapAddressLines(exact), (QStringList{QString(29, QLatin1Char('x')), QStringLiteral("yy")}));
    EXPECT_EQ(WrapAddressLines(QStringLiteral("   ")), QStringList{});
    // This text is 123 characters long and needs more than three lines. The result stays at three
    // fields of 30, so what does not fit is left out and the record keeps its length.
    const QStringList fields = AddressFields(QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h "
                                                            "i j k l m n o p q r s t u v w x y z 1 2 3 4 5 6 7 8 9 0"));
    ASSERT_EQ(fields.size(), 3);
    for (const QString& f : fields)
        EXPECT_EQ(f.size(), 30);
    EXPECT_EQ(AddressFields(QString()), (QStringList{QString(30, ' '), QString(30, ' '), QString(30, ' ')}));
    EXPECT_EQ(EmployeeAddressText(SubmissionEmployee{}), QString());
}

TEST_F(IncomeTaxFields, APayerIdLongerThanTwelveIsWrittenWholeWithItsRow)
{
    EXPECT_EQ(NormalisePayerId(QStringLiteral("1234.AB"), *log), QStringLiteral("1234A"));
    EXPECT_EQ(NormalisePayerId(QStringLiteral("199912345W"), *log), QStringLiteral("199912345W"));
    EXPECT_EQ(NormalisePayerId(QStringLiteral("12345678901.2X"), *log), QStringLiteral("123456789012"));
    EXPECT_TRUE(loggedRows().isEmpty());
    EXPECT_FALSE(log->ErrorsLogged());
    EXPECT_EQ(NormalisePayerId(QStringLiteral("1234567890123"), *log), QStringLiteral("1234567890123"));
    EXPECT_EQ(loggedRows(), QStringList{" Yayer id : 1234567890123 exceeds the Max length 12 chars"});
    EXPECT_TRUE(log->ErrorsLogged());
}

// A field never grows beyond its width: it keeps the leading digits, and the log row shows the
// whole amount with its place and position. 1234567890.75 is cut to 1234567890, ten digits for
// nine, and 123456789 is written. The length is checked after truncation, so 999999999.99 fits and
// adds no row.
TEST_F(IncomeTaxFields, AnAmountTooLongForItsFieldKeepsItsBytesAndIsLogged)
{
    EXPECT_EQ(WholeDollarField(Money("1234567890.75"), 9, DetailPlace(QStringLiteral("E001"), QStringLiteral("IR8A")), 263,
                               *log),
              QStringLiteral("123456789"));
    EXPECT_EQ(CentsField(Money("-12345678901.25"), 12, TrailerPlace(QStringLiteral("IR8A")), 8, *log),
              QStringLiteral("123456789012"));
    EXPECT_EQ(WholeDollarField(Money("999999999.99"), 9, DetailPlace(QStringLiteral("E001"), QStringLiteral("IR8A")), 263,
                               *log),
              QStringLiteral("999999999"));
    EXPECT_EQ(loggedRows(), (QStringList{"Employee E001 IR8A position 263 : amount 1234567890 exceeds 9 digits!",
                                         "IR8A trailer position 8 : amount 123456789012N exceeds 12 digits!"}));

    // Values far beyond any field still give their digits and the row, never a crash.
    const QString huge = FormatIncomeTaxAmount(QStringLiteral("0.00000"), -1e40);
    EXPECT_EQ(huge, QStringLiteral("1") + QString(44, QLatin1Char('0')) + QStringLiteral("}"));
    EXPECT_EQ(NumberField(huge, 12, DetailPlace(QStringLiteral("E002"), QStringLiteral("A8B")), 110, *log),
              QStringLiteral("100000000000"));
    EXPECT_EQ(WholeDollarField(Currency::fromRaw(Currency::MaxRaw), 9, HeaderPlace(QStringLiteral("IR8S")), 1, *log),
              QStringLiteral("922337203"));
    // The two rows checked above plus one each for the huge amount and the largest Currency value.
    EXPECT_EQ(loggedRows().size(), 4);
}

// The euro sign has no Latin-1 byte and is dropped without a replacement; the blank in "Café 5"
// was already in the input. The row shows the value as it was entered and takes the employee from
// the log's current-employee field, which must therefore be set first. "Plain" adds no row.
TEST_F(IncomeTaxFields, ACharacterWithoutALatin1ByteIsLoggedAndLeftOut)
{
    log->IncomeTaxCurrentEmployee = QStringLiteral("E001");
    EXPECT_EQ(Latin1Text(QStringLiteral("Caf\u00e9 \u20ac5"), QStringLiteral("EMP_NAME"), *log), QStringLiteral("Caf\u00e9 5"));
    EXPECT_EQ(Latin1Text(QStringLiteral("Plain"), QStringLiteral("EMP_NAME"), *log), QStringLiteral("Plain"));
    EXPECT_EQ(loggedRows(), QStringList{CheckSpecialChars(QStringLiteral("E001"), QStringLiteral("EMP_NAME"),
                                                          QStringLiteral("Caf\u00e9 \u20ac5"))});
    log->AppendErrorLogOnce(QStringLiteral("DataBase Year not defined !"));
    log->AppendErrorLogOnce(QStringLiteral("DataBase Year not defined !"));
    EXPECT_EQ(loggedRows().count(QStringLiteral("DataBase Year not defined !")), 1);
}

// Each control character becomes one blank, so CR LF turns into two and the text keeps its length.
// The row shows it as two hex digits in angle brackets. 7F and 85 count as control characters too,
// while the no-break space A0 is ordinary text and passes unlogged.
TEST_F(IncomeTaxFields, AControlCharacterIsLoggedByItsCodeAndWrittenAsABlank)
{
    log->IncomeTaxCurrentEmployee = QStringLiteral("E001");
    log->IncomeTaxCurrentFile = QStringLiteral("IR8A.TXT");
    const struct {
        QString value;
        QString written;
        QString shown;  // in the logged row; empty: nothing logged
    } cases[] = {
        {QStringLiteral("Lim\nMei Ling"), QStringLiteral("Lim Mei Ling"), QStringLiteral("Lim<0A>Mei Ling")},
        {QStringLiteral("12\tKampong Lane"), QStringLiteral("12 Kampong Lane"), QStringLiteral("12<09>Kampong Lane")},
        {QStringLiteral("A\r\nB"), QStringLiteral("A  B"), QStringLiteral("A<0D><0A>B")},
        {QStringLiteral("Nul") + QChar(0) + QStringLiteral("x\u007f\u0085"), QStringLiteral("Nul x  "),
         QStringLiteral("Nul<00>x<7F><85>")},
        {QStringLiteral("Tab\t\u20ac"), QStringLiteral("Tab "), QStringLiteral("Tab<09>\u20ac")},
        {QStringLiteral("Caf\u00e9 \u00a0ok"), QStringLiteral("Caf\u00e9 \u00a0ok"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Rows pile up in the log over the cases, so only those added after this count belong to
        // the current one.
        const int before = int(loggedRows().size());
        EXPECT_EQ(Latin1Text(c.value, QStringLiteral("EMP_NAME"), *log), c.written);
        const QStringList rows = loggedRows().mid(before);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(rows.isEmpty());
            continue;
        }
        EXPECT_EQ(rows, QStringList{QStringLiteral("Employee : E001 Fieldname : EMP_NAME Value : %1 - Invalid special "
                                                   "character found! (file IR8A.TXT)")
                                        .arg(c.shown)});
    }
}

// Latin1Text blanks control characters earlier; the file itself refuses any that still arrive,
// because a stray line break would split a record in two. EncodeRecord signals the refusal with an
// empty result, and WriteRecord with false and an error.
TEST_F(IncomeTaxFields, TheRecordFileRefusesAControlCharacterAndWritesNothingOfTheRecord)
{
    const QString path = dir.filePath(QStringLiteral("IR8A.TXT"));
    IncomeTaxRecordFile file;
    QString error;
    ASSERT_TRUE(file.Open(path, &error)) << error.toStdString();
    for (const QString& record : {QStringLiteral("LIM\nMEI"), QStringLiteral("A\tB"), QStringLiteral("END\r")}) {
        EXPECT_FALSE(file.WriteRecord(record, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("a control character at position"))) << error.toStdString();
        EXPECT_TRUE(IncomeTaxRecordFile::EncodeRecord(record).isEmpty());
    }
    // The error is that of the last record, END followed by CR, with positions counted from 1. All
    // three refused records were reported as record 1 because a refusal does not advance the
    // count.
    EXPECT_EQ(error, QStringLiteral("Record 1 of the file %1 holds a control character at position 4.").arg(path));
    ASSERT_TRUE(file.WriteRecord(QStringLiteral("ok"), &error));
    ASSERT_TRUE(file.Commit(&error)) << error.toStdString();
    EXPECT_EQ(ReadAll(path), QByteArray("OK\r\n"));
}

TEST_F(IncomeTaxFields, TheRecordFileWritesUpperCasedLatin1RecordsEndingInCrLf)
{
    const QString path = dir.filePath(QStringLiteral("IR8A.TXT"));
    // The older file is longer than the new one, so leftover bytes would show if the commit
    // overwrote it in place without replacing it.
    ASSERT_TRUE(WriteAll(path, "an older file that is longer than the new one\r\n"));
    IncomeTaxRecordFile file;
    QString error;
    ASSERT_TRUE(file.Open(path, &error)) << error.toStdString();
    SubmissionEmployee employee;
    // The blanks at the end of ADDR1 and the start of ADDR2 must not reach the record: the
    // expected bytes have each part at the start of its own 30-character field.
    employee.ADDR1 = QStringLiteral("12 Kampong Lane #05-11 ");
    employee.ADDR2 = QStringLiteral(" Riverside Garden Tower");
    employee.ADDR3 = QStringLiteral("Singapore");
    const QStringList address = AddressFields(EmployeeAddressText(employee));
    ASSERT_TRUE(file.WriteRecord(address.join(QString()), &error)) << error.toStdString();
    ASSERT_TRUE(file.WriteRecord(QStringLiteral("caf\u00e9 stra\u00dfe"), &error));
    EXPECT_FALSE(file.WriteRecord(QStringLiteral("price \u20ac1"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(file.RecordCount(), 2);
    // Nothing of the new file shows before it is committed.
    EXPECT_TRUE(ReadAll(path).startsWith("an older file"));
    ASSERT_TRUE(file.Commit(&error)) << error.toStdString();

    // Plain letters are upper-cased while é and ß keep their single bytes E9 and DF; ß as SS would
    // lengthen the record. The final E sits in a literal of its own because \xdf directly followed
    // by E would be read as one longer hex escape.
    const QByteArray expected = QByteArray("12 KAMPONG LANE #05-11") + QByteArray(8, ' ') +
                                QByteArray("RIVERSIDE GARDEN TOWER") + QByteArray(8, ' ') + QByteArray("SINGAPORE") +
                                QByteArray(21, ' ') + "\r\n" + QByteArray("CAF\xe9 STRA\xdf") + "E\r\n";
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(IncomeTaxFields, ADiscardedFileLeavesTheOlderOneAndABadFolderIsToldNotThrown)
{
    const QString path = dir.filePath(QStringLiteral("IR8S.TXT"));
    ASSERT_TRUE(WriteAll(path, "kept\r\n"));
    QString error;
    {
        // Leaving the scope destroys the file object without a Commit, which must drop the new
        // record and leave the older file untouched.
        IncomeTaxRecordFile file;
        ASSERT_TRUE(file.Open(path, &error));
        ASSERT_TRUE(file.WriteRecord(QStringLiteral("0 HEADER"), &error));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("kept\r\n"));

    IncomeTaxRecordFile file;
    // A folder that does not exist makes Open return false with a message. The object can still be
    // called afterwards: WriteRecord on a file that is not open returns false as well.
    EXPECT_FALSE(file.Open(dir.filePath(QStringLiteral("no/such/folder/X.TXT")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Cannot create the file")));
    EXPECT_FALSE(file.WriteRecord(QStringLiteral("1"), &error));
}
