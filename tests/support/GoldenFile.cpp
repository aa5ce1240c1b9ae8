/*
 * Compares a test's output with a stored file and, on a difference, builds the failure message and
 * saves the output to disk. fileMatchesGoldenFile() reads a produced file and hands its bytes to
 * matchesGoldenFile(), which decides on the raw bytes. The line report after that works on copies
 * with CR LF turned into LF, so one changed line end does not make every line look different.
 */
#include "support/GoldenFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace testing_support {

namespace {

constexpr int ShownDifferences = 5;

QByteArray withNewlines(QByteArray text) { return text.replace("\r\n", "\n"); }

// Tabs are written out as a backslash and "t", since a tab and blanks look the same in a failure
// message.
QString shown(const QByteArray& line) { return QString::fromUtf8(line).replace(QLatin1Char('\t'), QLatin1String("\\t")); }

} // namespace

QString goldenFilePath(const QString& relativePath)
{
    // The environment variable wins over the folder compiled in, and an empty value counts as not
    // set.
    QString root = qEnvironmentVariable("KOVRA_TEST_DATA");
#ifdef KOVRA_TEST_DATA_DIR
    if (root.isEmpty())
        root = QStringLiteral(KOVRA_TEST_DATA_DIR);
#endif
    return root.isEmpty() ? QString() : QDir(root).filePath(relativePath);
}

QString goldenActualPath(const QString& relativePath)
{
    // A folder for each test case: ctest runs the cases at once, and two of them may check one file.
    QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/golden-actual");
    // Parameterised tests have slashes in their names: "Inst/Suite" and "Case/0" become the single
    // folder "Inst-Suite.Case-0". Outside a running test no such folder is added.
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        folder += QLatin1Char('/') + QStringLiteral("%1.%2")
                                         .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))
                                         .replace(QLatin1Char('/'), QLatin1Char('-'));
    return QDir(folder).filePath(relativePath);
}

::testing::AssertionResult matchesGoldenFile(const QString& relativePath, const QByteArray& actual)
{
    const QString golden = goldenFilePath(relativePath);
    if (golden.isEmpty())
        return ::testing::AssertionFailure() << "KOVRA_TEST_DATA is not set; run the test through ctest.";
    QFile file(golden);
    const bool found = file.open(QIODevice::ReadOnly);
    const QByteArray raw = found ? file.readAll() : QByteArray();
    // Byte for byte: the file formats fix their line ends, so a changed line end is a difference.
    if (found && raw == actual)
        return ::testing::AssertionSuccess();
    const QByteArray expected = withNewlines(raw);
    const QByteArray got = withNewlines(actual);

    const QString actualPath = goldenActualPath(relativePath);
    // QFile does not create missing folders, so this has to come before the open.
    QDir().mkpath(QFileInfo(actualPath).absolutePath());
    QFile out(actualPath);
    // A short write counts as not written, so the message does not point to a cut-off copy.
    const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(actual) == actual.size();
    out.close();

    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (!found) {
        failure << "There is no golden file " << golden.toStdString() << ".";
    } else {
        const QList<QByteArray> want = expected.split('\n');
        const QList<QByteArray> have = got.split('\n');
        failure << relativePath.toStdString() << " differs from its golden file:";
        if (expected == got)
            failure << " only in its line ends (CR LF against LF).";
        int shownCount = 0;
        // Runs to the end of the longer list, so lines that one side lacks are listed too. Text
        // ending in a newline has an empty last piece, which counts as a line here.
        for (qsizetype i = 0; i < std::max(want.size(), have.size()) && shownCount < ShownDifferences; ++i) {
            const bool hasWant = i < want.size();
            const bool hasHave = i < have.size();
            if (hasWant && hasHave && want[i] == have[i])
                continue;
            ++shownCount;
            failure << "\n  line " << (i + 1) << ":\n    expected: "
                    << (hasWant ? "\"" + shown(want[i]).toStdString() + "\"" : std::string("(no line)"))
                    << "\n    actual:   "
                    << (hasHave ? "\"" + shown(have[i]).toStdString() + "\"" : std::string("(no line)"));
        }
    }
    if (written)
        failure << "\nThe actual output is in " << actualPath.toStdString() << " for review.";
    else
        failure << "\nThe actual output could not be written to " << actualPath.toStdString() << ".";
    return failure;
}

::testing::AssertionResult fileMatchesGoldenFile(const QString& relativePath, const QString& actualFile)
{
    QFile file(actualFile);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "The output file " << actualFile.toStdString()
                                             << " cannot be read: " << file.errorString().toStdString();
    return matchesGoldenFile(relativePath, file.readAll());
}

} // namespace testing_support
