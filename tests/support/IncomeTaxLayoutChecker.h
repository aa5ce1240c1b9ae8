#pragma once
// Reads an income-tax format file back against its record layouts, on tables of its own that share
// nothing with the file writers, so a writer's mistake cannot hide in a shared helper. It checks the
// line ends, record widths and order, the characters, each field's kind (numbers, overpunched
// amounts, whole dollars in cents, dates, flag letters), the sums inside a record and the trailer.
#include <QByteArray>
#include <QString>
#include <ostream>
#include <vector>

namespace testing_support {

enum class IncomeTaxFile { Ir8a, Ir8s, Ir8aSupplement, App8a, App8b };

struct LayoutProblem {
    int record = 0;    // 1-based line of the file
    QString field;     // the layout's name of the field, or "record"
    int position = 0;  // 1-based position in the record
    QString reason;

    QString toString() const;
};

std::vector<LayoutProblem> CheckIncomeTaxFile(IncomeTaxFile kind, const QByteArray& content);
// The file's problems, or one problem naming a file that cannot be read.
std::vector<LayoutProblem> CheckIncomeTaxFileAt(IncomeTaxFile kind, const QString& path);

// One problem a line, for a test's failure message.
QString DescribeLayoutProblems(const std::vector<LayoutProblem>& problems);

void PrintTo(const LayoutProblem& problem, std::ostream* os);

} // namespace testing_support
