// The IRASLINE layout checker on the reviewed gateway files: it accepts them, and each broken copy is
// reported with its line and reason.
#include "support/GoldenFile.h"
#include "support/IraslineLayoutChecker.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::CheckIraslineFile;
using testing_support::IraslineKind;
using testing_support::IraslineProblem;

namespace {

// A file that cannot be opened gives an empty array. Callers must assert that the result is not
// empty before using it, or a missing file would show up as a confusing layout problem.
QByteArray Golden(const char* name)
{
    QFile f(testing_support::goldenFilePath(QStringLiteral("gateway/") + QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The 1-based line of the first occurrence of the text.
int LineOf(const QByteArray& bytes, const QByteArray& text)
{
    const int at = static_cast<int>(bytes.indexOf(text));
    // Counts the newlines ahead of the match, so a text in the first line gives 0 + 1 = 1. A text
    // that spans several lines gives the line where it starts.
    return at < 0 ? -1 : static_cast<int>(bytes.left(at).count('\n')) + 1;
}

// One deliberate fault in an otherwise accepted file. Both texts are looked up by first
// occurrence, so they must be long enough to hit the intended line.
struct Broken {
    const char* name;
    const char* from;  // replaced once
    const char* to;
    const char* lineOf;  // the line the problem is reported on holds this text (before the change)
    const char* reason;  // part of the reported reason
};

// Applies one fault to a copy of the good file and expects a problem with the right line, reason
// and file name. The line number is taken from the good file, so a replacement must not add or
// remove lines ahead of the reported one.
void ExpectReported(IraslineKind kind, const QByteArray& good, const Broken& b)
{
    QByteArray bad = good;
    const int at = static_cast<int>(bad.indexOf(b.from));
    // A fatal assertion leaves only this helper, so the caller's loop goes on with its next case.
    // It also stops a case from going stale unnoticed when the reviewed file changes.
    ASSERT_GE(at, 0) << b.name;
    bad.replace(at, static_cast<int>(std::strlen(b.from)), b.to);
    const int line = LineOf(good, b.lineOf);
    const auto problems = CheckIraslineFile(kind, bad, QStringLiteral("broken.txt"));
    // One fault can break several rules at once, so other problems may be reported beside the
    // expected one.
    const bool found = std::any_of(problems.begin(), problems.end(), [&](const IraslineProblem& p) {
        return p.line == line && p.reason.contains(QLatin1String(b.reason)) && p.file == QLatin1String("broken.txt");
    });
    EXPECT_TRUE(found) << b.name << ": expected line " << line << " \"" << b.reason << "\", got\n"
                       << testing_support::DescribeIraslineProblems(problems).toStdString();
}

} // namespace

TEST(IraslineLayoutChecker, AcceptsTheReviewedFilesAndReportsBrokenIr8aFiles)
{
    const QByteArray good = Golden("ir8a-fixture.txt");
    ASSERT_FALSE(good.isEmpty());
    // The unchanged file must be free of problems first; otherwise a problem found in a broken
    // copy might not come from the change.
    const auto problems = CheckIraslineFile(IraslineKind::Ir8a, good);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeIraslineProblems(problems).toStdString();

    // A segment's code and value stand without a gap: "MOA  12866200" is code 128 with 66200. Most
    // replacements keep the line length so that the intended rule is hit and not the length rule.
    // In the sign case, for instance, the minus takes the place of the trailing blank and both
    // texts have 16 characters.
    const Broken cases[] = {
        {"lower-case letter", "LIM MEI LING", "Lim MEI LING", "LIM MEI LING", "lower-case letter \"i\""},
        {"missing CR", "RFF  AWJ1  \r\n", "RFF  AWJ1  \n", "RFF  AWJ1  ", "does not end with CR LF"},
        {"control byte", "RFF  AWQN  ", "RFF  AWQN \t", "RFF  AWQN  ", "control byte 9"},
        {"MOA 128 not the sum", "MOA  12866200  ", "MOA  12866201  ", "MOA  12866200", "is not 776 + 369 + 275 + 340"},
        {"trailer line too long", "MOA  354", "MOA  354 ", "MOA  354", "length"},
        {"wrong AWY", "RFF  AWY6     ", "RFF  AWY5     ", "RFF  AWY6", "count 5, but 6 details"},
        {"impossible date", "DTM  15520220101", "DTM  15520220230", "DTM  15520220101", "\"20220230\" is no date"},
        {"sign in an Original batch", "MOA  3441200.99 ", "MOA  344-1200.99", "MOA  3441200.99", "has a sign"},
        {"flag letter", "RFF  AWQN  ", "RFF  AWQX  ", "RFF  AWQN  ", "\"X\" is no allowed letter"},
        {"closing segment", "RES  ZZ", "RES  ZY", "RES  ZZ", "does not end with \"RES  ZZ\""},
        {"LIN out of order", "LIN  2   ", "LIN  3   ", "LIN  2   ", "sequence 3, expected 2"},
    };
    for (const Broken& b : cases)
        ExpectReported(IraslineKind::Ir8a, good, b);

    // A trailer total off by one, with the line kept at its length.
    QByteArray bad = good;
    const int at = static_cast<int>(bad.indexOf("MOA  358"));
    ASSERT_GE(at, 0);
    // "MOA  358" is 8 characters long, so the value field starts at offset 8 and is 13 wide. The
    // blanks are trimmed for the conversion to a number.
    const QByteArray total = bad.mid(at + 8, 13).trimmed();
    bad.replace(at + 8, 13, QByteArray::number(total.toLongLong() + 1).leftJustified(13, ' '));
    const auto offByOne = CheckIraslineFile(IraslineKind::Ir8a, bad);
    // Stricter than ExpectReported: a wrong trailer total must give this one problem and no
    // follow-up ones.
    ASSERT_EQ(offByOne.size(), 1u) << testing_support::DescribeIraslineProblems(offByOne).toStdString();
    EXPECT_EQ(offByOne[0].line, LineOf(good, "MOA  358"));
    // Only the trailer was changed, so the details still sum to the old total, and that is the
    // figure the reason must name.
    EXPECT_TRUE(offByOne[0].reason.contains("the MOA 367 column sums to " + QString::fromLatin1(total)))
        << offByOne[0].toString().toStdString();
}

TEST(IraslineLayoutChecker, SupplementTotalsAgree)
{
    const QByteArray good = Golden("ir8a-supplement-fixture.txt");
    ASSERT_FALSE(good.isEmpty());
    const auto problems = CheckIraslineFile(IraslineKind::Ir8aSupplement, good);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeIraslineProblems(problems).toStdString();
    // In the second case "0" becomes "0.00" and three blanks are given up for it, so the length
    // stays right and only the number format is wrong. The AWW line ends directly after its
    // letter, which makes two added blanks a length error.
    const Broken cases[] = {
        {"353 differs from 355", "MOA  3531234 ", "MOA  3531235 ", "MOA  3531234", "differs from MOA 355"},
        {"two decimals where the supplement writes whole dollars", "MOA  3410            ", "MOA  3410.00         ",
         "MOA  3410  ", "is no whole number"},
        {"AWW with blanks", "RFF  AWWN\r\n", "RFF  AWWN  \r\n", "RFF  AWWN", "length"},
    };
    for (const Broken& b : cases)
        ExpectReported(IraslineKind::Ir8aSupplement, good, b);
}

TEST(IraslineLayoutChecker, Ir8sAndAppendix8AFilesWithTheirSums)
{
    const QByteArray ir8s = Golden("ir8s-fixture.txt");
    const QByteArray app8a = Golden("app8a-fixture.txt");
    const QByteArray additional = Golden("app8a-additional-fixture.txt");
    ASSERT_FALSE(ir8s.isEmpty());
    ASSERT_FALSE(app8a.isEmpty());
    // The additional-record file has no kind of its own and must pass the same Appendix 8A rules
    // as the main one.
    for (const auto& [kind, bytes] : {std::pair{IraslineKind::Ir8s, ir8s}, std::pair{IraslineKind::App8a, app8a},
                                      std::pair{IraslineKind::App8a, additional}}) {
        const auto problems = CheckIraslineFile(kind, bytes);
        EXPECT_TRUE(problems.empty()) << testing_support::DescribeIraslineProblems(problems).toStdString();
    }

    // The MOA 403 case carries its text on to "LIN  FEB" to pin the change to the block just
    // before February. The refund case deletes the DTM 506 line, so the MOA 410 line moves up into
    // its place, and the problem is expected at the line where DTM 506 stood.
    const Broken ir8sCases[] = {
        {"TTL off by one", "MOA  40072000  ", "MOA  40072001  ", "MOA  40072000", "TTL: total 72001, but the months sum to 72000"},
        {"MOA 403", "MOA  4040      \r\nMOA  4050      \r\nMOA  4060      \r\nLIN  FEB", "MOA  4030      \r\nMOA  4050      \r\n"
         "MOA  4060      \r\nLIN  FEB", "MOA  4040      \r\nMOA  4050      \r\nMOA  4060      \r\nLIN  FEB", "MOA 403 is never written"},
        {"a refund block short", "DTM  506        102\r\nMOA  4100000000", "MOA  4100000000", "DTM  506        102\r\nMOA  4100000000",
         "DTM 506"},
        {"negative month", "MOA  4006000   ", "MOA  400-6000  ", "MOA  4006000", "is no unsigned whole number"},
    };
    for (const Broken& b : ir8sCases)
        ExpectReported(IraslineKind::Ir8s, ir8s, b);

    // The sharers field is the three characters after "QTY  329". "  2" is right-aligned and
    // accepted, while "2  " and three blanks have the same length and are refused.
    const Broken app8aCases[] = {
        {"509 not the sum", "MOA  50915.00      ", "MOA  50916.00      ", "MOA  50915.00", "MOA 509 is not 506 + 507 + 508"},
        {"512 not the difference", "MOA  5120          ", "MOA  5121.00       ", "MOA  5120 ", "MOA 512 is not 510 - 511"},
        {"sharers left-aligned", "QTY  329  2", "QTY  3292  ", "QTY  329  2", "is no right-aligned number"},
        {"sharers blank", "QTY  329  2", "QTY  329   ", "QTY  329  2", "is no right-aligned number"},
        {"LIN out of order", "LIN  2   ", "LIN  4   ", "LIN  2   ", "sequence 4, expected 2"},
    };
    for (const Broken& b : app8aCases)
        ExpectReported(IraslineKind::App8a, app8a, b);
}

TEST(IraslineLayoutChecker, Appendix8BTotalsFollowTheirRows)
{
    const QByteArray good = Golden("app8b-fixture.txt");
    ASSERT_FALSE(good.isEmpty());
    const auto problems = CheckIraslineFile(IraslineKind::App8b, good);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeIraslineProblems(problems).toStdString();
    // The reasons quote totals in cents: 2210.26 is reported as 221026 against 221025 from the
    // employees. In the MOA 304 case 2150.00 stands in for 400.00, so 215000 is set against 40000.
    // The 604 case lowers 2060.00 to 2010.00, and the rows still give 206000. Month 13 makes the
    // grant date impossible.
    const Broken cases[] = {
        {"trailer total off by a cent", "MOA  7272210.25  ", "MOA  7272210.26  ", "MOA  7272210.25",
         "MOA 727: total 221026, but the employees give 221025"},
        {"710 taking nothing", "MOA  710400.00 ", "MOA  7100.00   ", "MOA  710400.00", "MOA 710: total 0"},
        {"wrong AWX", "RFF  AWX2     ", "RFF  AWX3     ", "RFF  AWX2", "count 3, but 2 employees"},
        {"an early total taking a later row", "MOA  304400.00     ", "MOA  3042150.00    ", "MOA  304400.00",
         "MOA 304: total 215000, but its rows give 40000"},
        {"604 without the NSOP rows", "MOA  6042060.00    ", "MOA  6042010.00    ", "MOA  6042060.00",
         "MOA 604: total 201000, but its rows give 206000"},
        {"a grant date that is no date", "DTM  40120030101", "DTM  40120031301", "DTM  40120030101", "is no date"},
    };
    for (const Broken& b : cases)
        ExpectReported(IraslineKind::App8b, good, b);
}
