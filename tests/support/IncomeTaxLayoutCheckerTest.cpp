// The layout checker on hand-made files of the five kinds: each record is typed in here field by
// field from the record layouts, so the checker's own tables are tested against a second reading.
#include "support/IncomeTaxLayoutChecker.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using testing_support::CheckIncomeTaxFile;
using testing_support::CheckIncomeTaxFileAt;
using testing_support::DescribeLayoutProblems;
using testing_support::IncomeTaxFile;
using testing_support::LayoutProblem;

namespace {

// A record of blanks with fields put at their 1-based positions.
class Rec {
public:
    explicit Rec(int width) : b_(width, ' ') {}
    // Replaces as many bytes as it writes, so a field that fits leaves the record's width alone;
    // position 1 is byte 0 of b_. The expectation reports an overrun without stopping, and the
    // replace then lengthens the record, so the checker would see a wrong width as well.
    Rec& set(int pos, const QByteArray& text)
    {
        EXPECT_LE(pos - 1 + text.size(), b_.size()) << "field at " << pos;
        b_.replace(pos - 1, text.size(), text);
        return *this;
    }
    // Fields are written in list order and may overwrite earlier ones. The detail builders rely on
    // this: they lay down zeros first and then the amounts a record carries, so 263 is 000000000
    // at first and 000066234 in the end.
    Rec& set(std::initializer_list<std::pair<int, const char*>> fields)
    {
        for (const auto& [pos, text] : fields)
            set(pos, QByteArray(text));
        return *this;
    }
    const QByteArray& bytes() const { return b_; }

private:
    QByteArray b_;
};

using Records = QList<QByteArray>;

// Ends every record, the last one included, in CR LF. With records of 1200 bytes the header's CR
// is at byte offset 1200 and its LF at 1201, which the line-end test counts on.
QByteArray file(const Records& records)
{
    QByteArray out;
    for (const QByteArray& r : records)
        out += r + "\r\n";
    return out;
}

// Year and company type are parameters because the supplementary file uses the same header with
// 2021 and type 4, and one test tries type 8, which the supplement accepts and the IR8A layout
// refuses.
QByteArray ir8aHeader(const char* year = "2022", const char* companyType = "1")
{
    return Rec(1200)
        .set({{1, "0"}, {2, companyType}, {3, year}, {7, "08"}, {9, "7"}, {10, "199901234K"}, {22, "TAN AH KOW"},
              {52, "DIRECTOR"}, {82, "KOVRA DEMO PTE LTD"}, {142, "62223333"}, {162, "PAYROLL@EXAMPLE.COM"}, {222, "O"},
              {223, "20230105"}, {261, "IR8A"}})
        .bytes();
}

// Every numeric field of an IR8A detail record as zeros; the details then set their own amounts.
Rec ir8aDetailZeros()
{
    // The string lengths follow from the positions: eight 9-digit amounts from 310 end at 381,
    // right before the letter at 382, and twelve 11-digit ones from 428 end at 559. A longer
    // string would overwrite the start of its neighbour without any message.
    Rec r(1200);
    r.set({{1, "1"}, {263, "000000000"}, {288, "00000"}, {293, "00000"}, {298, "0000000"}, {305, "00000"}});
    for (int pos : {310, 319, 328, 337, 346, 355, 364, 373})
        r.set(pos, "000000000");
    for (int pos : {400, 428, 439, 450, 461, 472, 483, 494, 505, 516, 527, 538, 549})
        r.set(pos, "00000000000");
    r.set(560, "0000000");
    return r;
}

// Salary 60000, bonus 5000, others 1234: amount 66234; MBF 2, donation 3, CPF 12000.
QByteArray ir8aDetail1()
{
    // Changing an amount here means changing the amount at 263 and the trailer's totals as well.
    // The tests that spoil this file expect exactly one problem and would otherwise see several.
    return ir8aDetailZeros()
        .set({{2, "1"}, {3, "S1234567D"}, {15, "TAN AH KOW"}, {95, "C"}, {152, "12 KAMPONG LANE #05-11"},
              {182, "RIVERSIDE GARDEN TOWER"}, {212, "SINGAPORE"}, {242, "123456"}, {251, "301"}, {254, "M"},
              {255, "19800101"}, {263, "000066234"}, {272, "20220101"}, {280, "20221231"}, {288, "00002"},
              {293, "00003"}, {298, "0012000"}, {310, "000060000"}, {319, "000005000"}, {337, "000001234"},
              {382, "Y"}, {384, "F"}, {397, "Y"}, {549, "00000150000"}, {567, "MANAGER"},
              {613, "20221130"}, {689, "CENTRAL PROVIDENT FUND"}, {749, "4"}})
        .bytes();
}

// A FIN holder hired in the year: salary 30000, director fee 2000, others -150 (overpunched):
// amount 31850; insurance 100; share-option gains of 500 in whole dollars written as cents.
QByteArray ir8aDetail2()
{
    // Others at 337 is 00000015}, where the closing brace stands for a last digit 0 with a minus
    // sign, so the field reads -150. The 500 dollars at 538 are written 00000050000, which is
    // 50000 cents ending in 00.
    return ir8aDetailZeros()
        .set({{2, "2"}, {3, "F1234567N"}, {15, "LIM MEI LING"}, {95, "N"}, {251, "301"}, {254, "F"},
              {255, "19900215"}, {263, "000031850"}, {272, "20220315"}, {280, "20221231"}, {305, "00100"},
              {310, "000030000"}, {328, "000002000"}, {337, "00000015}"}, {538, "00000050000"}, {567, "CLERK"},
              {597, "20220315"}, {621, "20220401"}, {749, "C"}})
        .bytes();
}

QByteArray ir8aTrailer(const char* count = "2", const char* salary = "000000090000")
{
    // The twelve-digit totals add the two details: 66234 + 31850 = 98084 for the amount and 60000
    // + 30000 = 90000 for the salary. Count and salary are parameters so that a test can spoil one
    // of them alone. The count is left-justified in positions 2 to 7, so a 2 is followed by five
    // blanks.
    return Rec(1200)
        .set({{1, "2"},
              {2, count},
              {8, "000000098084"},   // amount
              {20, salary},          // salary
              {32, "000000005000"},  // bonus
              {44, "000000002000"},  // director fee
              {56, "000000001084"},  // others: 1234 - 150
              {68, "000000000000"},  // exempt income
              {80, "000000000000"},  // borne by employer
              {92, "000000000000"},  // borne by employee
              {104, "000000000003"}, // donation
              {116, "000000012000"}, // CPF
              {128, "000000000100"}, // insurance
              {140, "000000000002"}}) // MBF
        .bytes();
}

Records ir8aFile() { return {ir8aHeader(), ir8aDetail1(), ir8aDetail2(), ir8aTrailer()}; }

// The supplementary file: the previous year, zeros and blanks where its layout fixes them.
Records ir8aSupplementFile()
{
    // The amount of 1500 is bonus 1000 plus others 500; salary and MBF keep the helper's zeros.
    // The MBF at 288 has to stay 00000, since a test writes 00001 there and expects that field to
    // be the one reported.
    const QByteArray detail = ir8aDetailZeros()
                                  .set({{2, "1"}, {3, "S1234567D"}, {15, "TAN AH KOW"}, {95, "N"}, {251, "301"},
                                        {254, "M"}, {255, "19800101"}, {263, "000001500"}, {272, "20210101"},
                                        {280, "20211231"}, {298, "0000300"}, {319, "000001000"}, {337, "000000500"},
                                        {567, "MANAGER"}, {689, "CENTRAL PROVIDENT FUND"}})
                                  .bytes();
    // With one detail the totals repeat its fields: 1500, 1000, 500 and CPF 300. The zero totals
    // are written out too, because a Rec starts as blanks and not as digits.
    const QByteArray trailer = Rec(1200)
                                   .set({{1, "2"}, {2, "1"}, {8, "000000001500"}, {20, "000000000000"},
                                         {32, "000000001000"}, {44, "000000000000"}, {56, "000000000500"},
                                         {68, "000000000000"}, {80, "000000000000"}, {92, "000000000000"},
                                         {104, "000000000000"}, {116, "000000000300"}, {128, "000000000000"},
                                         {140, "000000000000"}})
                                   .bytes();
    return {ir8aHeader("2021", "4"), detail, trailer};
}

Records ir8sFile()
{
    // Position 7 holds one character here where the IR8A header has two at 7 and one at 9, so the
    // following fields sit two positions earlier: 199901234K at 8 instead of 10, and the form code
    // at 259 instead of 261.
    const QByteArray header = Rec(1200)
                                  .set({{1, "0"}, {2, "8"}, {3, "2022"}, {7, "7"}, {8, "199901234K"},
                                        {20, "TAN AH KOW"}, {50, "DIRECTOR"}, {80, "KOVRA DEMO PTE LTD"},
                                        {140, "62223333"}, {160, "PAYROLL@EXAMPLE.COM"}, {220, "O"},
                                        {221, "20230105"}, {259, "IR8S"}})
                                  .bytes();
    Rec detail(1200);
    detail.set({{1, "1"}, {2, "2"}, {3, "F1234567N"}, {15, "LIM MEI LING"}});
    // Ordinary wages 5000 a month with CPF 850 and 1000; additional wages 5000 in December only.
    for (int m = 0; m < 12; ++m) {
        // A month takes 54 positions, six amounts of nine digits in cents, with the additional
        // wages from p + 27. January starts at 95 and December at 95 + 11 * 54 = 689; December
        // ends at 742, right before the year's totals at 743.
        const int p = 95 + m * 54;
        detail.set({{p, "000500000"}, {p + 9, "000085000"}, {p + 18, "000100000"}});
        if (m == 11)
            detail.set({{p + 27, "000500000"}, {p + 36, "000085000"}, {p + 45, "000100000"}});
        else
            detail.set({{p + 27, "000000000"}, {p + 36, "000000000"}, {p + 45, "000000000"}});
    }
    // The year's totals have seven digits in whole dollars although the months are in cents: 12 *
    // 5000 = 60000, 12 * 850 = 10200 and 12 * 1000 = 12000, then December's additional 5000, 850
    // and 1000.
    detail.set({{743, "0060000"}, {750, "0010200"}, {757, "0012000"}, {764, "0005000"}, {771, "0000850"},
                {778, "0001000"}, {801, "Y"}, {802, "N"}, {812, "0000000"}});
    // One refund: slot 1 carries it, slots 2 and 3 are empty.
    detail.set({{819, "0001000"}, {826, "20220101"}, {834, "20221231"}, {842, "20220630"}, {850, "0000170"},
                {857, "0000005"}, {864, "20220815"}, {872, "0000200"}, {879, "0000006"}, {886, "20220815"}});
    // The refund slots are 75 positions apart and start at 819, 894 and 969. An empty one has
    // zeros in its five amounts, at offsets 0, 31, 38, 53 and 60, and leaves the dates between
    // them blank.
    for (int slot = 1; slot < 3; ++slot) {
        const int p = 819 + slot * 75;
        detail.set({{p, "0000000"}, {p + 31, "0000000"}, {p + 38, "0000000"}, {p + 53, "0000000"}, {p + 60, "0000000"}});
    }
    return {header, detail.bytes()};
}

// Appendix 8A detail of zeros in every amount.
Rec app8aDetailZeros()
{
    // The nine-digit list jumps from 206 to 216 because 215 holds a letter, and from 324 to 340
    // because 333 to 338 are three two-digit numbers and 339 is a letter. The letters stay blank
    // unless a detail sets them.
    Rec r(700);
    r.set({{1, "1"}, {201, "000"}, {204, "00"}, {333, "00"}, {335, "00"}, {337, "00"}});
    for (int pos : {206, 216, 225, 234, 243, 252, 261, 270, 279, 288, 297, 306, 315, 324, 340, 349, 358, 367, 376, 385,
                    394, 403, 412, 421, 430})
        r.set(pos, "000000000");
    return r;
}

Records app8aFile()
{
    const QByteArray header = Rec(700)
                                  .set({{1, "0"}, {2, "1"}, {3, "2022"}, {7, "7"}, {8, "199901234K"},
                                        {20, "TAN AH KOW"}, {50, "DIRECTOR"}, {80, "KOVRA DEMO PTE LTD"},
                                        {140, "62223333"}, {160, "PAYROLL@EXAMPLE.COM"}, {220, "O"},
                                        {221, "20230105"}, {259, "A8A"}})
                                  .bytes();
    // Annual value 12000.50 with furniture 3000.00 (no rent, so 225 is blank): 15000.50 at 234;
    // 123.45 + 500.00 + 200.10 = 823.55 at 288; hotel 1000.00 - 200.00 = 800.00 at 315; total
    // 15000.50 + 823.55 + 800.00 + 1500.00 + 10.00 + 2500.00 = 20634.05.
    const QByteArray detail1 =
        app8aDetailZeros()
            .set({{2, "1"}, {3, "S1234567D"}, {15, "TAN AH KOW"}, {95, "12 KAMPONG LANE #05-11"},
                  {125, "RIVERSIDE GARDEN TOWER"}, {155, "SINGAPORE 123456"}, {185, "20220101"}, {193, "20221231"},
                  {201, "365"}, {204, "02"}, {206, "001200050"}, {215, "F"}, {216, "000300000"}, {225, "         "},
                  {234, "001500050"}, {252, "001500050"}, {261, "000012345"}, {270, "000050000"}, {279, "000020010"},
                  {288, "000082355"}, {297, "000100000"}, {306, "000020000"}, {315, "000080000"}, {324, "000150000"},
                  {333, "01"}, {335, "01"}, {337, "02"}, {339, "Y"}, {340, "000001000"}, {412, "000250000"},
                  {430, "002063405"}})
            .bytes();
    // Hotel 100.00 with 150.50 paid by the employee: -50.50, overpunched, also as the total.
    const QByteArray detail2 = app8aDetailZeros()
                                   .set({{2, "2"}, {3, "F1234567N"}, {15, "LIM MEI LING"}, {297, "000010000"},
                                         {306, "000015050"}, {315, "00000505}"}, {430, "00000505}"}})
                                   .bytes();
    return {header, detail1, detail2};
}

// An empty share slot: blank texts and dates, zero amounts.
QByteArray emptySlot(bool sectionA) { return QByteArray(73, ' ') + QByteArray(sectionA ? 66 : 75, '0'); }

Records app8bFile()
{
    const QByteArray header = Rec(9300)
                                  .set({{1, "0"}, {2, "9"}, {3, "2022"}, {7, "13"}, {9, "7"}, {10, "199901234K"},
                                        {22, "TAN AH KOW"}, {52, "DIRECTOR"}, {82, "KOVRA DEMO PTE LTD"},
                                        {142, "62223333"}, {162, "PAYROLL@EXAMPLE.COM"}, {222, "O"},
                                        {223, "20230105"}, {231, "20150101"}, {269, "       A8B"}})
                                  .bytes();
    Rec d(9300);
    d.set({{1, "1"}, {2, "1"}, {3, "S1234567D"}, {15, "TAN AH KOW"}, {95, "301"}, {98, "M"}, {99, "19800101"}});
    // Fifteen slots a section, 139 positions each in section A and 148 in the other three. 107 +
    // 15 * 139 = 2192 and 2232 + 15 * 148 = 4452 are where the section totals begin, so slots and
    // totals meet without a gap.
    for (int n = 0; n < 15; ++n) {
        d.set(107 + n * 139, emptySlot(true));
        for (int section : {2232, 4512, 6792})
            d.set(section + n * 148, emptySlot(false));
    }
    // Section A, slot 1: an ESOP granted 2020, price 1.25, value at exercise 2.50, 1000 shares,
    // 1250.00 not qualifying and 1250.00 gross.
    d.set({{107, " "}, {108, "199901234K"}, {120, "KOVRA HOLDINGS LTD"}, {160, "ESOP"}, {164, "20200101"},
           {172, "20220601"}, {180, "000000125000"}, {192, "000000000000"}, {204, "000000250000"},
           {216, "000100000000"}, {228, "000125000"}, {237, "000125000"}});
    d.set({{2192, "0000125000"}, {2202, "0000000000"}, {2212, "0000125000"}, {2222, "0000000000"}});
    for (int totals : {4452, 6732})
        d.set(totals, QByteArray(60, '0'));
    // Section D, slot 1: an ERIS row with a negative exempt amount of -20.00; its section total
    // shows 0 while the trailer's seventeenth total carries -20.00.
    d.set({{6793, "199901234K"}, {6805, "KOVRA HOLDINGS LTD"}, {6845, "ERIS"}, {6849, "20210301"},
           {6857, "20220301"}, {6865, "000000100000"}, {6877, "000000150000"}, {6889, "000000200000"},
           {6901, "000000500000"}, {6913, "00000200}"}, {6922, "000010000"}, {6931, "000050000"}});
    d.set({{9012, "0000000000"}, {9022, "0000000000"}, {9032, "0000010000"}, {9042, "0000000000"},
           {9052, "0000050000"}, {9062, "0000000000"}});
    // Totals over the sections, eleven digits in cents: 1250.00 from section A plus 100.00 from D
    // is 1350.00, and 1250.00 plus 500.00 is 1750.00. The trailer's totals 23 and 25 repeat them.
    d.set({{9072, "00000135000"}, {9083, "00000000000"}, {9094, "00000175000"}, {9105, "00000000000"}});
    Rec t(9300);
    t.set({{1, "2"}, {2, "1"}});
    // Total number n sits at 8 + (n - 1) * 14, so the 26 totals fill positions 8 to 371. They
    // start as zeros, and the step after this loop writes the ones that the single detail feeds.
    for (int k = 0; k < 26; ++k)
        t.set(8 + k * 14, "00000000000000");
    t.set({{8, "00000000125000"},                                 // 1: A GROSS_NQTE from 2003
           {36, "00000000125000"},                                // 3: A GROSS_SOG from 2003
           {8 + 16 * 14, "0000000000200}"},                       // 17: D ERIS from 2003, unclipped
           {8 + 18 * 14, "00000000010000"},                       // 19: D GROSS_NQTE from 2003
           {8 + 20 * 14, "00000000050000"},                       // 21: D GROSS_SOG from 2003
           {8 + 22 * 14, "00000000135000"},                       // 23: all GROSS_NQTE from 2003
           {8 + 24 * 14, "00000000175000"}});                     // 25: all GROSS_SOG from 2003
    return {header, d.bytes(), t.bytes()};
}

// Builds a new file at each call, so a test may spoil its copy without affecting the next one. The
// empty list at the end is reached only by a value outside the enum.
Records recordsOf(IncomeTaxFile kind)
{
    switch (kind) {
    case IncomeTaxFile::Ir8a: return ir8aFile();
    case IncomeTaxFile::Ir8s: return ir8sFile();
    case IncomeTaxFile::Ir8aSupplement: return ir8aSupplementFile();
    case IncomeTaxFile::App8a: return app8aFile();
    case IncomeTaxFile::App8b: return app8bFile();
    }
    return {};
}

// The enum's numeric value picks the name, so the array must keep the order in which IncomeTaxFile
// declares its kinds. A kind added there without a name here would read past the array.
const char* nameOf(IncomeTaxFile kind)
{
    static const char* const names[] = {"IR8A", "IR8S", "IR8A supplement", "Appendix 8A", "Appendix 8B"};
    return names[int(kind)];
}

// The other tests start from these same files and spoil them, so a failure here should be cleared
// first: a good file that already has a problem makes their problem counts wrong too.
TEST(IncomeTaxLayoutChecker, AcceptsTheHandMadeFilesOfAllFiveKinds)
{
    for (IncomeTaxFile kind : {IncomeTaxFile::Ir8a, IncomeTaxFile::Ir8s, IncomeTaxFile::Ir8aSupplement,
                               IncomeTaxFile::App8a, IncomeTaxFile::App8b}) {
        const auto problems = CheckIncomeTaxFile(kind, file(recordsOf(kind)));
        EXPECT_TRUE(problems.empty()) << nameOf(kind) << ":\n" << DescribeLayoutProblems(problems).toStdString();
    }
}

TEST(IncomeTaxLayoutChecker, KeepsTheFiveLayoutsApart)
{
    // The IR8A file read as its supplement trips over the fields the supplement fixes, and the
    // other way round over the company type the IR8A header restricts.
    EXPECT_FALSE(CheckIncomeTaxFile(IncomeTaxFile::Ir8aSupplement, file(ir8aFile())).empty());
    Records supp = ir8aSupplementFile();
    supp[0] = ir8aHeader("2021", "8");
    EXPECT_TRUE(CheckIncomeTaxFile(IncomeTaxFile::Ir8aSupplement, file(supp)).empty());
    EXPECT_FALSE(CheckIncomeTaxFile(IncomeTaxFile::Ir8a, file(supp)).empty());
    // Appendix 8A records are 700 characters wide and the IR8A ones 1200, so here the width alone
    // already tells the two kinds apart.
    EXPECT_FALSE(CheckIncomeTaxFile(IncomeTaxFile::App8a, file(ir8aFile())).empty());
}

// A case spoils one thing in a good file and names the single problem this must cause. breakIt
// sees the records before they are joined and counts them from 0, while expected.record counts
// lines from 1, so a change in r[1] is reported as record 2.
struct Broken {
    const char* what;
    IncomeTaxFile kind;
    std::function<void(Records&)> breakIt;
    LayoutProblem expected;  // the reason only needs to contain the expected text
};

// Overwrites in place like Rec::set, but without its bounds check. A text running past the end
// would lengthen the record and add a width problem to the case.
void put(QByteArray& record, int pos, const QByteArray& text) { record.replace(pos - 1, text.size(), text); }

TEST(IncomeTaxLayoutChecker, NamesRecordFieldPositionAndReasonOfEachFault)
{
    using K = IncomeTaxFile;
    const std::vector<Broken> cases{
        {"a detail record one short", K::Ir8a, [](Records& r) { r[1].chop(1); },
         {2, "record", 1200, "1199 characters long, 1200 expected"}},
        {"a lower-case letter", K::Ir8a, [](Records& r) { put(r[1], 16, "a"); }, {2, "name", 16, "lower-case letter \"a\""}},
        {"a byte above 126", K::Ir8a, [](Records& r) { put(r[2], 20, "\xE9"); }, {3, "name", 20, "byte 233 is outside 32 to 126"}},
        {"30 February", K::Ir8a, [](Records& r) { put(r[1], 255, "20220230"); },
         {2, "date of birth", 255, "\"20220230\" is not a date"}},
        {"a letter inside an amount", K::Ir8a, [](Records& r) { put(r[1], 314, "A"); },
         {2, "salary", 314, "\"A\" in \"0000A0000\" where a digit belongs"}},
        {"a sign character before the last digit", K::Ir8a, [](Records& r) { put(r[2], 343, "}"); },
         {3, "others", 343, "where a digit belongs"}},
        {"a trailer total off by one", K::Ir8a, [](Records& r) { r[3] = ir8aTrailer("2", "000000090001"); },
         {4, "total salary", 20, "holds 90001, the details add up to 90000"}},
        {"a wrong count", K::Ir8a, [](Records& r) { r[3] = ir8aTrailer("3"); },
         {4, "count", 2, "holds 3, the file has 2 detail records"}},
        {"a count not left-justified", K::Ir8a, [](Records& r) { r[3] = ir8aTrailer(" 2"); },
         {4, "count", 2, "not a count written left-justified"}},
        {"an amount that is not its parts' sum", K::Ir8a,
         [](Records& r) {
             // A detail amount of 66235 would also upset the trailer, so its total goes from 98084
             // to 98085 along with it. The sum inside the record is then the one thing left wrong.
             put(r[1], 263, "000066235");
             put(r[3], 8, "000000098085");
         },
         {2, "amount", 263, "holds 66235, its parts add up to 66234"}},
        {"a flag letter out of its set", K::Ir8a, [](Records& r) { put(r[1], 382, "N"); },
         {2, "benefits in kind", 382, "\"N\" is not one of Y, blank"}},
        {"a blank filler with text", K::Ir8a, [](Records& r) { put(r[1], 800, "X"); }, {2, "blanks", 800, "\"X\" where blanks belong"}},
        {"a trailer before the last detail", K::Ir8a, [](Records& r) { std::swap(r[2], r[3]); },
         {4, "record type", 1, "a detail record after the trailer"}},
        {"no trailer", K::Ir8a, [](Records& r) { r.removeLast(); }, {3, "record type", 1, "ends without its trailer"}},
        {"an MBF in the supplement", K::Ir8aSupplement, [](Records& r) { put(r[1], 288, "00001"); },
         {2, "MBF", 288, "holds \"00001\", \"00000\" expected"}},
        {"a supplement trailer total off by one", K::Ir8aSupplement, [](Records& r) { put(r[2], 116, "000000000301"); },
         {3, "total CPF", 116, "holds 301, the details add up to 300"}},
        {"whole dollars with cents", K::Ir8s, [](Records& r) { put(r[1], 95 + 54 * 3, "000500010"); },
         {2, "April CPFOWWAGE", 102 + 54 * 3, "must end in \"00\""}},
        {"a month total off by one", K::Ir8s, [](Records& r) { put(r[1], 757, "0012001"); },
         {2, "total OWCPFEMPEE", 757, "holds 12001, its parts add up to 12000"}},
        {"a trailer in the IR8S file", K::Ir8s, [](Records& r) { r.append(ir8aTrailer("1")); },
         {3, "record type", 1, "this file has no trailer"}},
        {"a hotel value that is not cost less payment", K::App8a, [](Records& r) {
             // 100.00 less 150.50 is -50.50, that is -5050 cents. Both the hotel value and the
             // total that includes it are moved to -5060, so the total still fits its parts and
             // just the field at 315 is reported.
             put(r[2], 315, "00000506}");
             put(r[2], 430, "00000506}");
         },
         {3, "hotel taxable value", 315, "holds -5060, its parts add up to -5050"}},
        {"a benefits total eight cents off", K::App8a, [](Records& r) { put(r[1], 430, "002063413"); },
         {2, "total benefits", 430, "its parts add up to 2063405"}},
        {"an Appendix 8B total two cents off for one detail", K::App8b, [](Records& r) { put(r[2], 8 + 24 * 14, "00000000175002"); },
         {3, "total 25 all sections GROSS_SOG from 2003", 8 + 24 * 14, "within 1 allowed"}},
        {"a share date of 31 April", K::App8b, [](Records& r) { put(r[1], 164, "20200431"); },
         {2, "section A slot 1 DATE_SOG", 164, "not a date"}},
    };
    for (const Broken& c : cases) {
        Records records = recordsOf(c.kind);
        c.breakIt(records);
        const auto problems = CheckIncomeTaxFile(c.kind, file(records));
        const std::string shown = DescribeLayoutProblems(problems).toStdString();
        // A fatal check, since front() must not run on an empty list. It also leaves the test, so
        // the cases after a failing one are not tried in that run.
        ASSERT_EQ(problems.size(), 1u) << c.what << ":\n" << shown;
        const LayoutProblem& p = problems.front();
        EXPECT_EQ(p.record, c.expected.record) << c.what << ": " << shown;
        EXPECT_EQ(p.field, c.expected.field) << c.what << ": " << shown;
        EXPECT_EQ(p.position, c.expected.position) << c.what << ": " << shown;
        EXPECT_TRUE(p.reason.contains(c.expected.reason)) << c.what << ": " << shown;
    }
}

TEST(IncomeTaxLayoutChecker, WantsCrLfAfterEveryRecord)
{
    QByteArray lfOnly = file(ir8aFile());
    lfOnly.remove(1200, 1);  // the header's CR
    auto problems = CheckIncomeTaxFile(IncomeTaxFile::Ir8a, lfOnly);
    ASSERT_EQ(problems.size(), 1u) << DescribeLayoutProblems(problems).toStdString();
    EXPECT_EQ(problems[0].record, 1);
    // Position 1201 is the place right after the record's 1200 characters, where the CR should be.
    EXPECT_EQ(problems[0].position, 1201);
    EXPECT_EQ(problems[0].reason, "the record ends in LF without CR");

    QByteArray noEnd = file(ir8aFile());
    // Cuts the CR LF after the trailer, the fourth record. Its 1200 characters stay whole, so no
    // width problem joins the one about the line end.
    noEnd.chop(2);
    problems = CheckIncomeTaxFile(IncomeTaxFile::Ir8a, noEnd);
    ASSERT_EQ(problems.size(), 1u) << DescribeLayoutProblems(problems).toStdString();
    EXPECT_EQ(problems[0].record, 4);
    EXPECT_EQ(problems[0].reason, "the last record does not end in CR LF");

    // Empty content has to give a problem and not an empty list, or a writer that produced nothing
    // would pass.
    problems = CheckIncomeTaxFile(IncomeTaxFile::Ir8a, QByteArray());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "record type");
}

TEST(IncomeTaxLayoutChecker, AppendixEightBTotalsAllowACentPerDetailAndLeaveSeventeenAndTwentyTwoOut)
{
    Records r = app8bFile();
    // One detail allows one cent, so 135001 against 135000 passes, while the fault table has
    // 175002 against 175000 refused.
    put(r[2], 8 + 22 * 14, "00000000135001");  // total 23, a cent over for one detail
    // The good file has -20.00 here and passes in the first test; zeros must pass too. A
    // comparison with the detail's section total, which shows 0, would refuse one of the two.
    put(r[2], 8 + 16 * 14, "00000000000000");  // total 17 does not follow the clipped detail field
    put(r[2], 8 + 21 * 14, "00000000099900");  // nor does total 22
    const auto problems = CheckIncomeTaxFile(IncomeTaxFile::App8b, file(r));
    EXPECT_TRUE(problems.empty()) << DescribeLayoutProblems(problems).toStdString();
}

TEST(IncomeTaxLayoutChecker, AppendixEightAInnerSumsAllowTheRoundingOfTheirFields)
{
    // 288 adds three fields each rounded on its own: a cent apart is rounding, three cents are not.
    Records r = app8aFile();
    // 12345 + 50000 + 20010 = 82355, so 82356 is one cent over. The total at 430 moves along from
    // 2063405 to 2063406 to stay equal to its parts.
    put(r[1], 288, "000082356");
    put(r[1], 430, "002063406");
    EXPECT_TRUE(CheckIncomeTaxFile(IncomeTaxFile::App8a, file(r)).empty());
    // 82358 is three cents over and must be refused. The total stays 2063406 while its parts now
    // give 2063408; as one problem is expected, those two cents have to be tolerated at 430.
    put(r[1], 288, "000082358");
    const auto problems = CheckIncomeTaxFile(IncomeTaxFile::App8a, file(r));
    ASSERT_EQ(problems.size(), 1u) << DescribeLayoutProblems(problems).toStdString();
    EXPECT_EQ(problems[0].field, "utilities, driver and upkeep");
}

TEST(IncomeTaxLayoutChecker, ReadsAFileFromDiskAndNamesOneItCannotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("IR8A.TXT");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file(ir8aFile()));
    // Closing writes out QFile's buffer, without which the checker could read a shorter file. The
    // file was opened without the Text flag, so the CR LF bytes reach the disk unchanged.
    f.close();
    EXPECT_TRUE(CheckIncomeTaxFileAt(IncomeTaxFile::Ir8a, path).empty());
    const auto missing = CheckIncomeTaxFileAt(IncomeTaxFile::Ir8a, dir.filePath("NONE.TXT"));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_TRUE(missing[0].reason.startsWith("cannot be read"));
}

} // namespace
