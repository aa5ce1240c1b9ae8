/*
 * Turns the archive rows that a user has in the history tables into the bytes of a delimited text
 * file and writes them to disk. Two readers, one per kind of run, fill the same row structure
 * through a shared loop. BuildManifest then checks the settings and the values while it lays out
 * the text in memory. Saving is a separate call, so a refused manifest is known before anything
 * reaches the disk. Nothing is remembered between calls: rows and manifest travel in the caller's
 * own variables.
 */
#include "ArchiveManifest.h"
#include "ArchiveKit.h"

#include "platform/db/Query.h"
#include "platform/paths/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace distribution {

namespace {

// The order must match the value list that BuildManifest joins for each row, because only the
// position ties a heading to its value.
const QStringList HeaderColumns = {QStringLiteral("Worker"),       QStringLiteral("Pay_Group"),
                                   QStringLiteral("Pay_Period_End_Date"), QStringLiteral("Payment_Date"),
                                   QStringLiteral("Net_Amount"),   QStringLiteral("Gross_Amount"),
                                   QStringLiteral("Currency"),     QStringLiteral("Check_Number"),
                                   QStringLiteral("Display_Date"), QStringLiteral("File_Name")};

// The consuming system splits on the delimiter and the line end without any quoting, and the file
// is written one byte per character.
bool isWritable(const QString& value, const QString& delimiter)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return false;
    // An empty delimiter skips this test: every string contains the empty string, so each value
    // would be refused.
    if (!delimiter.isEmpty() && value.contains(delimiter))
        return false;
    // Latin-1 ends at 0xFF, and toLatin1 would replace anything beyond it without reporting an
    // error. For example, "é" (0xE9) passes and "€" (0x20AC) is refused.
    for (const QChar c : value) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

QString unwritableText(const QString& value, const QString& delimiter)
{
    return QStringLiteral("\"%1\" holds the delimiter \"%2\", a line break or a character the manifest cannot hold.")
        .arg(value, delimiter);
}

// The two tables hold the same facts under different column names, so the callers pass the names
// in. An empty periodColumn gives each row fixedPeriod instead. When the query cannot be opened,
// `rows` keeps its former content; otherwise it is replaced, and it ends empty when nothing
// matches.
bool readRows(db::Query& q, const QString& empColumn, const QString& workerColumn, const QString& periodColumn,
              const QString& displayColumn, const QString& fileColumn, const QString& fixedPeriod,
              std::vector<ManifestRow>* rows, QString* error)
{
    if (!q.open()) {
        if (error)
            *error = QStringLiteral("Cannot read the archived files: %1").arg(q.lastError());
        return false;
    }
    rows->clear();
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        ManifestRow row;
        row.EmpNo = q.asString(empColumn);
        row.Worker = q.asString(workerColumn);
        row.PeriodEnd = periodColumn.isEmpty() ? fixedPeriod : q.asString(periodColumn);
        row.DisplayDate = q.asString(displayColumn);
        row.FileName = q.asString(fileColumn);
        rows->push_back(row);
    }
    return true;
}

} // namespace

const QStringList& TaxStatementReportNames()
{
    static const QStringList names = {QStringLiteral("EIR8A"), QStringLiteral("EIR8S"), QStringLiteral("EAPP8A"),
                                      QStringLiteral("EIR8ASUP"), QStringLiteral("EAPP8B")};
    return names;
}

bool ReadTaxStatementManifestRows(db::Connection& conn, const QString& userId, const QString& incomeYear,
                                  std::vector<ManifestRow>* rows, QString* error)
{
    QStringList marks;
    db::Query q(conn);
    // One placeholder per report name, ":RPT1" to ":RPT5", so the IN list follows the length of
    // the name list. The binding loop below has to number them the same way.
    for (int i = 0; i < TaxStatementReportNames().size(); ++i)
        marks << QStringLiteral(":RPT%1").arg(i + 1);
    q.setSql(QStringLiteral("SELECT EMP_NO, COL_DESC1, COL_DESC2, COL_DESC3 FROM P_HIST2 WHERE USERID = :USERID "
                            "AND DEPT_CODE IN (%1) ORDER BY EMP_NO, COL_VAL1")
                 .arg(marks.join(QStringLiteral(", "))));
    q.bind(QStringLiteral("USERID"), userId);
    for (int i = 0; i < TaxStatementReportNames().size(); ++i)
        q.bind(QStringLiteral("RPT%1").arg(i + 1), TaxStatementReportNames().at(i));
    // The empty period column selects the fixed text: income year "2023" gives each row
    // "2023-12-31-00:00".
    return readRows(q, QStringLiteral("EMP_NO"), QStringLiteral("COL_DESC3"), {}, QStringLiteral("COL_DESC1"),
                    QStringLiteral("COL_DESC2"), incomeYear + QStringLiteral("-12-31-00:00"), rows, error);
}

bool ReadPayHistoryManifestRows(db::Connection& conn, const QString& userId, const QString& reportName,
                                std::vector<ManifestRow>* rows, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT EMP_CODE, COL_DESC_SF, COL_DESC_ALW, DESCR1, DESCR2 FROM P_HIST4 "
                            "WHERE USERID = :USERID AND DEPT_CODE = :RPTNAME ORDER BY EMP_CODE"));
    q.bind(QStringLiteral("USERID"), userId);
    q.bind(QStringLiteral("RPTNAME"), reportName);
    return readRows(q, QStringLiteral("EMP_CODE"), QStringLiteral("COL_DESC_SF"), QStringLiteral("COL_DESC_ALW"),
                    QStringLiteral("DESCR1"), QStringLiteral("DESCR2"), {}, rows, error);
}

// `*out` is assigned only at the very end, so a refusal leaves the caller's manifest as it was.
// The settings are checked once, the values row by row, and the first refusal ends the build.
RunResult BuildManifest(const ArchiveSettings& settings, const QDateTime& runDateTime,
                        const std::vector<ManifestRow>& rows, Manifest* out)
{
    const QString module = settings.Module();
    Manifest manifest;
    manifest.FileName = ManifestFileName(settings, runDateTime);

    qint64 counter = 0;
    const ArchiveSetting rno = settings.Setting(QLatin1String(archive_key::CheckNumber));
    if (rno.Exists) {
        bool ok = false;
        counter = rno.Parameter.trimmed().toLongLong(&ok);
        // The second test keeps the ++counter below from overflowing, as the start plus the number
        // of rows must fit in 64 bits. The counter is raised before use: "100" with two rows gives
        // 101 and 102, and without the setting they are 1 and 2.
        if (!ok || counter > std::numeric_limits<qint64>::max() - qint64(rows.size()))
            return RunResult::Failure(
                QStringLiteral("The RNO setting \"%1\" of module %2 is not a whole number.").arg(rno.Parameter, module));
    }
    const QString delimiter = settings.Has(QLatin1String(archive_key::Delimiter))
                                  ? settings.Parameter(QLatin1String(archive_key::Delimiter))
                                  : QStringLiteral(",");
    // Checked against an empty delimiter, because any other delimiter would be found in itself and
    // refused.
    if (!isWritable(delimiter, QString()))
        return RunResult::Failure(
            QStringLiteral("The DELIMETER setting of module %1 holds a line break or a character the manifest cannot hold.")
                .arg(module));
    const QString group = settings.Parameter(QLatin1String(archive_key::ManifestGroup));
    if (!isWritable(group, delimiter))
        return RunResult::Failure(QStringLiteral("The MANIFESTGROUP setting of module %1: ").arg(module)
                                  + unwritableText(group, delimiter));
    const bool header = settings.Parameter(QLatin1String(archive_key::ManifestHeader)).trimmed().toUpper()
                        == QLatin1String("YES");

    // The texts of the program's own that a delimiter could split.
    const auto ownText = [&](const QString& value) {
        return RunResult::Failure(
            QStringLiteral("The delimiter \"%1\" of module %2 occurs in the manifest's own text \"%3\".").arg(delimiter, module, value));
    };
    QString text;
    // The headings are checked only when they are written: the delimiter "_" would split
    // "Pay_Group", but that does not matter to a file without a header.
    if (header && !rows.empty()) {
        for (const QString& column : HeaderColumns) {
            if (!isWritable(column, delimiter))
                return ownText(column);
        }
        text += HeaderColumns.join(delimiter) + QStringLiteral("\r\n");
    }
    for (const ManifestRow& row : rows) {
        ++counter;
        const QString check = QString::number(counter);
        // The check number changes with each row, so this test belongs inside the loop. With the
        // delimiter "5" and counting from 1, the numbers of rows 1 to 4 pass and that of row 5 is
        // refused.
        for (const QString& fixed : {QStringLiteral("0"), QStringLiteral("SGD"), check}) {
            if (!isWritable(fixed, delimiter))
                return ownText(fixed);
        }
        for (const QString& value : {row.Worker, row.PeriodEnd, row.DisplayDate, row.FileName}) {
            if (!isWritable(value, delimiter))
                return RunResult::Failure(QStringLiteral("Employee %1: the manifest value ").arg(row.EmpNo)
                                          + unwritableText(value, delimiter));
        }
        // Ten values in the order of HeaderColumns. The period end fills both date columns, and
        // both amounts are a fixed "0".
        const QStringList line = {row.Worker,     group, row.PeriodEnd,     row.PeriodEnd, QStringLiteral("0"),
                                  QStringLiteral("0"), QStringLiteral("SGD"), check,     row.DisplayDate, row.FileName};
        text += line.join(delimiter) + QStringLiteral("\r\n");
        ++manifest.Lines;
    }
    manifest.Content = text.toLatin1();
    *out = manifest;
    return RunResult::Success();
}

RunResult SaveManifest(const Manifest& manifest, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath creates missing parent folders as well and also succeeds when the folder already
    // exists.
    if (!QDir().mkpath(folder))
        return RunResult::Failure(QStringLiteral("Cannot create the folder %1.").arg(folder));
    QString error;
    if (!paths::writeWholeFile(manifest.Content, path, &error))
        return RunResult::Failure(error);
    return RunResult::Success();
}

} // namespace distribution
