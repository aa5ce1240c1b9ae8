#pragma once
// Reads an IRASLINE gateway file back against segment layouts of its own, tables that share nothing
// with the writers: CR LF after every line, no lower-case letter or control byte, each segment's tag,
// qualifier and field widths and kinds (whole numbers, two-decimal amounts without "-" in an Original
// batch, dates, flag letters, the lengths that fields "as stored" allow), the order of the segments
// up to the closing "RES  ZZ", and the sums: MOA 128 = 776 + 369 + 275 + 340, AWY = the LIN segments,
// the trailer's MOA 353 to 364 = the sums of their columns (supplement: 353 = 355).
#include <QByteArray>
#include <QString>
#include <ostream>
#include <vector>

namespace testing_support {

// IR8S: its months, the TTL sums and three refund blocks, no "MOA  403"; Appendix 8A: its groups
// with 509 = 506 + 507 + 508 and 512 = 510 - 511; Appendix 8B: employee groups, four sections with
// their rows, section totals from the rows (early or later by share type and grant date), 601 to
// 604, and the trailer: AWX = the groups, each total the sum of its employee totals (710 of the
// non-negative 304s).
enum class IraslineKind { Ir8a, Ir8s, App8a, App8b, Ir8aSupplement };

struct IraslineProblem {
    QString file;
    int line = 0;      // 1-based
    int position = 0;  // 1-based, 0 for the whole line
    QString reason;

    QString toString() const;
};

std::vector<IraslineProblem> CheckIraslineFile(IraslineKind kind, const QByteArray& content,
                                               const QString& fileName = QStringLiteral("<file>"));
QString DescribeIraslineProblems(const std::vector<IraslineProblem>& problems);
void PrintTo(const IraslineProblem& problem, std::ostream* os);

} // namespace testing_support
