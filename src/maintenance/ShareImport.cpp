#include "maintenance/ShareImport.h"

#include "common/DecimalNumber.h"
#include "common/RoundingFunctions.h"
#include "maintenance/ShareOptions.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/RecordSet.h"
#include "platform/db/Transaction.h"
#include "platform/xls/Workbook.h"
#include "shell/UserEmployees.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace maintenance {

namespace {

constexpr int kFirstRow = 10;
constexpr int kColumns = 17;  // A to Q

enum Column { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q };

struct ShareRow {
    int line = 0;
    QString cells[kColumns];
    QString text(Column c) const { return cells[c]; }
    QString trimmed(Column c) const { return cells[c].trimmed(); }
};

QString rightTrimmed(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

QString columnName(int c)
{
    return QString(QChar(u'A' + c));
}

// The rows of the workbook from row 10 until column A is empty.
RunResult readWorkbook(const QString& fileName, RunFeedback& feedback, QList<ShareRow>* rows)
{
    xls::Workbook book;
    if (!book.open(fileName))
        return RunResult::Failure(book.errorString());
    for (int r = kFirstRow;; ++r) {
        if (!feedback.StepProgress())
            return RunResult::Cancel();
        ShareRow row;
        row.line = r;
        const QString number = QString::number(r);
        row.cells[A] = book.cellText(QStringLiteral("A") + number);
        if (row.cells[A].isEmpty())
            break;
        for (int c = B; c <= Q; ++c) {
            const QString ref = columnName(c) + number;
            row.cells[c] = book.cellText(ref);
            if ((c == F || c == G) && !row.cells[c].isEmpty()) {
                // A date cell may hold a serial number; the rows carry the dd/mm/yyyy text.
                const QDate date = book.cellDate(ref);
                if (date.isValid())
                    row.cells[c] = date.toString(QStringLiteral("dd/MM/yyyy"));
            }
        }
        rows->append(row);
    }
    return RunResult::Success();
}

// The lines of a text file from line 10 (blank lines skipped): the parts before the commas fill A,
// B, ... and the text after the last comma goes to column P.
RunResult readTextFile(const QString& fileName, RunFeedback& feedback, QList<ShareRow>* rows)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return RunResult::Failure(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    QTextStream in(&file);
    for (int line = 1; !in.atEnd(); ++line) {
        const QString text = in.readLine();
        if (line < kFirstRow || text.trimmed().isEmpty())
            continue;
        if (!feedback.StepProgress())
            return RunResult::Cancel();
        const QStringList parts = text.split(QLatin1Char(','));
        ShareRow row;
        row.line = line;
        for (int i = 0; i + 1 < parts.size() && i < P; ++i)
            row.cells[i] = parts[i];
        row.cells[P] = parts.size() > 1 ? parts.last() : QString();
        if (parts.size() == 1)
            row.cells[A] = parts.first();
        rows->append(row);
    }
    return RunResult::Success();
}

QSet<QString> userEmployees(db::Connection& connection, const shell::WorkingContext& context, QString* error)
{
    db::Query q(connection);
    q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO"));
    shell::AppendUserEmployees(q, context);
    QSet<QString> employees;
    if (!q.open()) {
        *error = q.lastError();
        return employees;
    }
    for (bool row = !q.eof(); row; row = q.next())
        employees.insert(rightTrimmed(q.asString(QStringLiteral("EMP_NO"))));
    return employees;
}

// The checks of one row; a cell in H to M that is not a number ends the pass with *error.
QStringList validateRow(const ShareRow& row, const QSet<QString>& employees, const shell::WorkingContext& context,
                        QString* error)
{
    const QString at = QStringLiteral(" at line ") + QString::number(row.line);
    QStringList findings;
    if (!SharePlanKinds().contains(row.trimmed(A)))
        findings << QStringLiteral("Invalid Type ") + row.text(A) + at;
    if (row.trimmed(D) != QLatin1String("ESOW") && row.trimmed(D) != QLatin1String("ESOP"))
        findings << QStringLiteral("Invalid Share Type ") + row.text(D) + at;
    const struct {
        Column column;
        int decimals;
        const char* text;
    } limits[] = {
        {H, 5, "Exercise Price of stock option$ exceeded the 5 decimal places "},
        {I, 5, "Mkt Value at Time of stock option$ exceeded the 5 decimal "},
        {J, 5, "Mkt Value at Time of exercise of stock option grant$ exceeded the 5 decimal "},
        {K, 2, "Number of share exceeded the 2 decimal "},
        {L, 2, "Grant Amt Not Qualifying for tax exemption$ exceeded the 2 decimal "},
        {M, 2, "Grant amt of stock option gain$ exceeded the 2 decimal "},
    };
    for (const auto& limit : limits) {
        if (row.trimmed(limit.column).isEmpty())
            continue;
        bool isNumber = true;
        if (!HasAtMostDecimals(row.text(limit.column), limit.decimals, &isNumber)) {
            if (!isNumber) {
                *error = QStringLiteral("'%1' is not a valid number (column %2)").arg(row.text(limit.column), columnName(limit.column)) + at;
                return findings;
            }
            findings << QString::fromLatin1(limit.text) + row.text(limit.column) + at;
        }
    }
    if (!employees.contains(rightTrimmed(row.text(B))))
        findings << QStringLiteral("Invalid Employee# ") + row.text(B) + at;
    if (context.MultiCompany && !row.text(Q).isEmpty() && row.text(Q) != context.SelectedCompany)
        findings << QStringLiteral("Invalid Company Code ") + row.text(Q) + at;
    return findings;
}

// One run of the saving pass: the page number carried from row to row and the candidates filled.
class ShareWriter {
public:
    ShareWriter(db::Connection& connection, const shell::WorkingContext& context)
        : conn_(connection), context_(context)
    {
    }

    RunResult write(const ShareRow& row, QStringList* lines)
    {
        const QString empNo = rightTrimmed(row.text(B));
        const QString kind = row.trimmed(A);
        const QString at = QStringLiteral(" at line ") + QString::number(row.line);
        QDate dates[2];
        for (int i = 0; i < 2; ++i) {
            const QString text = row.trimmed(i == 0 ? F : G);
            if (text.isEmpty())
                continue;
            dates[i] = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (!dates[i].isValid())
                return RunResult::Failure(QStringLiteral("Invalid date ") + text + at);
        }
        if (RunResult chosen = choosePage(empNo, kind); !chosen.IsOk())
            return chosen;

        db::Query candidates(conn_);
        candidates.setSql(QStringLiteral("SELECT %1 AS RID, TYPE, INC_NO, DATE_SOG FROM APPD8B WHERE EMP_NO = :EMP_NO "
                                         "AND YEAR = :YEAR AND GRPID = :GRPID ORDER BY TYPE, INC_NO, %2")
                              .arg(db::rowId(conn_), db::insertionOrder(conn_)));
        candidates.bind(QStringLiteral("EMP_NO"), empNo);
        candidates.bind(QStringLiteral("YEAR"), context_.IncomeYear);
        candidates.bind(QStringLiteral("GRPID"), page_);
        if (!candidates.open())
            return RunResult::Failure(candidates.lastError());
        qint64 slot = -1;
        for (bool more = !candidates.eof(); more && slot < 0; more = candidates.next()) {
            if (isFree(candidates, kind))
                slot = candidates.asInt64(QStringLiteral("RID"));
        }
        if (slot < 0) {
            lines->append(QStringLiteral("Employee# ") + row.text(B) + QStringLiteral(" Record not appended."));
            return RunResult::Success();
        }

        db::RecordSet record(conn_, QStringLiteral("APPD8B"));
        record.table().setFilter(db::rowId(conn_) + QStringLiteral(" = :RID"), {{QStringLiteral("RID"), slot}});
        if (!record.open() || record.recordCount() != 1)
            return RunResult::Failure(record.lastError());
        filled_.insert(record.value(QStringLiteral("INC_NO")).toLongLong());
        const auto set = [&](const char* field, const QVariant& value) { record.setValue(QString::fromLatin1(field), value); };
        if (!row.text(E).isEmpty())
            set("RCB_NO", row.text(E));
        if (!row.text(P).isEmpty())
            set("COMPY_NAME", row.text(P));
        if (!row.text(Q).isEmpty())
            set("COMPANY_CODE", row.text(Q));
        set("SHARE_TYPE", row.trimmed(D));
        set("DATE_SOG", dates[0].isValid() ? QVariant(dates[0]) : QVariant());
        set("DATE_ESO", dates[1].isValid() ? QVariant(dates[1]) : QVariant());
        const struct {
            Column column;
            const char* field;
            int decimals;
        } numbers[] = {{H, "PRICE_SO", 5}, {I, "MKT_VAL_SOG", 5}, {J, "MKT_VAL_ESO", 5},
                       {K, "NUM_SHARE_ACQ", 2}, {L, "GROSS_NQTE", 2}, {M, "GROSS_SOG", 2}};
        for (const auto& n : numbers) {
            const QString text = row.trimmed(n.column);
            set(n.field, text.isEmpty() ? 0.0 : RoundDecimals(n.decimals, text.toDouble()));
        }
        if (record.asString(QStringLiteral("SHARE_TYPE")).isEmpty() && kind != kRemarkKind)
            return RunResult::Failure(QStringLiteral("Employee:") + empNo + QStringLiteral(" Invalid blank Share Type!"));
        record.setBeforePostHook(ComputeShareRow);
        if (!record.post())
            return RunResult::Failure(record.lastError() + at);

        if (!row.text(N).isEmpty()) {
            db::Query remark(conn_);
            remark.setSql(QStringLiteral("UPDATE APPD8B SET REMARK1 = :REMARK1, REMARK2 = :REMARK2 WHERE EMP_NO = :EMP_NO "
                                         "AND YEAR = :YEAR AND GRPID = :GRPID AND TYPE = 'REM'"));
            remark.bind(QStringLiteral("REMARK1"), row.text(N));
            remark.bind(QStringLiteral("REMARK2"), row.text(O));
            remark.bind(QStringLiteral("EMP_NO"), empNo);
            remark.bind(QStringLiteral("YEAR"), context_.IncomeYear);
            remark.bind(QStringLiteral("GRPID"), page_);
            if (!remark.exec())
                return RunResult::Failure(remark.lastError());
        }
        return RunResult::Success();
    }

private:
    bool isFree(const db::Query& row, const QString& kind) const
    {
        return row.asString(QStringLiteral("TYPE")).trimmed() == kind && row.asString(QStringLiteral("DATE_SOG")).isEmpty() &&
               !filled_.contains(row.asInt64(QStringLiteral("INC_NO")));
    }

    // The group the row goes into: the first group with a free slot of its kind, else a new group.
    RunResult choosePage(const QString& empNo, const QString& kind)
    {
        db::Query rows(conn_);
        rows.setSql(QStringLiteral("SELECT GRPID, TYPE, INC_NO, DATE_SOG FROM APPD8B WHERE EMP_NO = :EMP_NO AND YEAR = :YEAR "
                                   "ORDER BY GRPID, TYPE, INC_NO"));
        rows.bind(QStringLiteral("EMP_NO"), empNo);
        rows.bind(QStringLiteral("YEAR"), context_.IncomeYear);
        if (!rows.open())
            return RunResult::Failure(rows.lastError());
        if (rows.recordCount() == 0)
            page_ = 1;
        bool pageExists = false;
        for (bool more = !rows.eof(); more && !pageExists; more = rows.next())
            pageExists = rows.asInt(QStringLiteral("GRPID")) == page_;
        if (pageExists) {
            bool free = false;
            for (bool more = rows.first(); more && !free; more = rows.next()) {
                if (rows.asString(QStringLiteral("TYPE")).trimmed() != kind)
                    continue;
                page_ = rows.asInt(QStringLiteral("GRPID"));
                free = isFree(rows, kind);
            }
            if (free)
                return RunResult::Success();
            ++page_;
        }
        ShareRowDefaults defaults;
        if (context_.MultiCompany)
            defaults.companyCode = context_.SelectedCompany;
        return AppendBlankShareRows(conn_, empNo, context_.IncomeYear, page_, defaults);
    }

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    int page_ = 1;
    QSet<qint64> filled_;
};

} // namespace

bool HasAtMostDecimals(const QString& cell, int n, bool* isNumber)
{
    if (isNumber)
        *isNumber = true;
    QString text = cell.trimmed();
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    const auto decimal = kovra::detail::decimalFromText(text);
    if (!decimal || text.contains(QLatin1Char(','))) {
        if (isNumber)
            *isNumber = false;
        return false;
    }
    // The fractional part as "0.0000000000" shows it: ten decimals, rounded.
    constexpr int shown = 10;
    const auto scaled = kovra::detail::scaleDecimal(*decimal, shown, RoundingMode::HalfAwayFromZero);
    if (!scaled) {
        if (isNumber)
            *isNumber = false;
        return false;
    }
    const kovra::detail::Int128 fraction = *scaled % kovra::detail::powerOfTen128(shown);
    return n >= shown || fraction % kovra::detail::powerOfTen128(shown - n) == 0;
}

RunResult ReplaceYearShares(db::Connection& connection, const shell::WorkingContext& context, const QString& fileName,
                            RunFeedback& feedback)
{
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    const bool workbook = extension == QLatin1String("XLS") || extension == QLatin1String("XLSX");
    QList<ShareRow> rows;
    feedback.BeginProgress(100, QStringLiteral("Importing data in progress...!"));
    RunResult read = workbook ? readWorkbook(fileName, feedback, &rows) : readTextFile(fileName, feedback, &rows);
    if (!read.IsOk()) {
        feedback.EndProgress();
        return read;
    }
    if (rows.isEmpty()) {
        feedback.EndProgress();
        return RunResult::Failure(QStringLiteral("No share option record found in the file."));
    }

    QString error;
    const QSet<QString> employees = userEmployees(connection, context, &error);
    if (!error.isEmpty()) {
        feedback.EndProgress();
        return RunResult::Failure(error);
    }
    QStringList findings;
    for (const ShareRow& row : rows) {
        feedback.SetProgressText(QStringLiteral("Validating Share Records : ") + row.text(B));
        findings << validateRow(row, employees, context, &error);
        if (!error.isEmpty()) {
            feedback.EndProgress();
            return RunResult::Failure(error);
        }
    }
    if (!findings.isEmpty()) {
        feedback.EndProgress();
        RunResult refused = RunResult::Failure(kShareValidationFailed);
        refused.Lines = findings;
        return refused;
    }

    db::Transaction tx(connection);
    if (!tx.isOpen()) {
        feedback.EndProgress();
        return RunResult::Failure(connection.lastError());
    }
    db::Query clear(connection);
    if (context.MultiCompany) {
        clear.setSql(QStringLiteral("delete from APPD8B where COMPANY_CODE=:COMPANY_CODE and year=:year  "));
        clear.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    } else {
        clear.setSql(QStringLiteral("delete from APPD8B  where year=:year  "));
    }
    clear.bind(QStringLiteral("year"), context.IncomeYear);
    if (!clear.exec()) {
        feedback.EndProgress();
        return RunResult::Failure(clear.lastError());
    }
    ShareWriter writer(connection, context);
    RunResult result;
    for (const ShareRow& row : rows) {
        feedback.SetProgressText(QStringLiteral("Importing Share Records : ") + row.text(B));
        if (!feedback.StepProgress()) {
            feedback.EndProgress();
            return RunResult::Cancel();
        }
        const RunResult written = writer.write(row, &result.Lines);
        if (!written.IsOk()) {
            feedback.EndProgress();
            return written;
        }
    }
    feedback.SetProgressText(QStringLiteral("Importing data in progress...!"));
    feedback.EndProgress();
    if (!tx.commit())
        return RunResult::Failure(connection.lastError());
    return result;
}

} // namespace maintenance
