/*
 * Replaces the year's share option rows in APPD8B with the rows of a workbook or a comma-separated
 * text file. The file is first read whole into ShareRow texts, then every row is checked, and the
 * database is changed only when no check has a finding. Deleting the old rows and writing the new
 * ones share one transaction, so a failure or a cancel part way leaves the year as it was.
 * ShareWriter puts each row into a blank row of the employee's numbered pages, appending a further
 * page when none is free. The order matters: the writer must begin after the delete, because it
 * remembers the pages it finds.
 */
#include "maintenance/ShareImport.h"

#include "common/DecimalNumber.h"
#include "common/RoundingFunctions.h"
#include "common/TextFunctions.h"
#include "maintenance/ImportAmounts.h"
#include "maintenance/ShareOptions.h"
#include "platform/db/Dialect.h"
#include "platform/db/PreparedQueries.h"
#include "platform/db/Transaction.h"
#include "platform/xls/Workbook.h"
#include "shell/UserEmployees.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <limits>
#include <optional>
#include <set>
#include <tuple>

namespace maintenance {

namespace {

// Both readers count from 1, as the user sees the file, so rows 1 to 9 are passed over and the
// numbers in messages match the file.
constexpr int kFirstRow = 10;
constexpr int kColumns = 17;  // A to Q

// The values serve as indexes into ShareRow::cells and as offsets from the letter A, so A must
// stay 0 and the order must stay that of the sheet.
enum Column { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q };

// One row as text, not yet converted. Messages quote text() so that the user sees the cell as it
// was typed, while most checks and conversions use trimmed().
struct ShareRow {
    int line = 0;
    QString cells[kColumns];
    QString text(Column c) const { return cells[c]; }
    QString trimmed(Column c) const { return cells[c].trimmed(); }
};

// Leading spaces are kept, as they may be part of an employee number: "  12 " becomes "  12". The
// database's numbers and the file's must both pass through here, or padding at the end would keep
// them from matching.
QString rightTrimmed(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

// Holds for single-letter columns, so c must be 0 to 25; 9 gives "J".
QString columnName(int c)
{
    return QString(QChar(u'A' + c));
}

// The column as the template's title row shows it.
QString columnTitle(Column c)
{
    // The titles stand in the order of Column. A missing one would shift those after it and leave
    // a null pointer at the end.
    static const char* const titles[kColumns] = {
        "Plan line kind (A_ESOP, B_EESOP, C_CSOP, D_ERIS)", "Employee number", "Not used", "Share type (ESOP, ESOW)",
        "Registration number of the granting company", "Date of grant (dd/mm/yyyy)", "Date of exercise (dd/mm/yyyy)",
        "Exercise price (at most 5 decimals)", "Market value at grant (at most 5 decimals)",
        "Market value at exercise (at most 5 decimals)", "Number of shares (at most 2 decimals)",
        "Gross amount not qualifying (at most 2 decimals)", "Gross amount of the gain (at most 2 decimals)", "Remark 1",
        "Remark 2", "Name of the granting company", "Company code"};
    return QLatin1String(titles[c]);
}

// The rows of the workbook from row 10 to its last row, blank rows skipped.
RunResult readWorkbook(const QString& fileName, RunFeedback& feedback, QList<ShareRow>* rows, ImportSummary* summary)
{
    xls::Workbook book;
    if (!book.open(fileName))
        return RunResult::Failure(book.errorString());
    summary->Sheet = book.sheetName();
    const int lastRow = book.lastRow();
    for (int r = kFirstRow; r <= lastRow; ++r) {
        // Stepped before the blank test, so that a long stretch of blank rows can still be
        // cancelled.
        if (!feedback.StepProgress())
            return RunResult::Cancel();
        if (book.isBlankRow(r, kColumns)) {
            summary->Skip(kSkippedBlank, r);
            continue;
        }
        ShareRow row;
        row.line = r;
        const QString number = QString::number(r);
        row.cells[A] = book.cellText(QStringLiteral("A") + number);
        for (int c = B; c <= Q; ++c) {
            const QString ref = columnName(c) + number;
            row.cells[c] = book.cellText(ref);
            if ((c == F || c == G) && !row.cells[c].isEmpty()) {
                // A date cell may hold a serial number; the rows carry the dd/mm/yyyy text.
                const QDate date = book.cellDate(ref);
                // A cell that gives no valid date keeps its text. It is not refused here but in
                // ShareWriter::write, which accepts dd/MM/yyyy.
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
RunResult readTextFile(const QString& fileName, RunFeedback& feedback, QList<ShareRow>* rows, ImportSummary* summary)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return RunResult::Failure(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    summary->Sheet = QFileInfo(fileName).fileName();
    QTextStream in(&file);
    for (int line = 1; !in.atEnd(); ++line) {
        const QString text = in.readLine();
        if (line < kFirstRow)
            continue;
        if (text.trimmed().isEmpty()) {
            summary->Skip(kSkippedBlank, line);
            continue;
        }
        if (!feedback.StepProgress())
            return RunResult::Cancel();
        // A plain split without quoting: a comma inside a name or a remark starts a new part.
        const QStringList parts = text.split(QLatin1Char(','));
        ShareRow row;
        row.line = line;
        // The last part is left out here because it belongs to P. "A_ESOP,12,,ESOP,R1,Acme" fills
        // A to E with the first five parts, C being empty, and P with "Acme". Q is not filled from
        // a text file, so its company code stays blank.
        for (int i = 0; i + 1 < parts.size() && i < P; ++i)
            row.cells[i] = parts[i];
        row.cells[P] = parts.size() > 1 ? parts.last() : QString();
        // A line without a comma has just one part, which the loop above does not take. It goes to
        // A, and the row then fails the check of the share type, D being empty.
        if (parts.size() == 1)
            row.cells[A] = parts.first();
        rows->append(row);
    }
    return RunResult::Success();
}

// On a failed query the set is empty and *error holds the reason, so the caller must look at the
// error before using the set; otherwise every row would seem to have an invalid employee.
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
                        const QString& sheet, QString* error)
{
    // Findings are gathered so that the user can correct the whole file in one go. With *error
    // set, the caller reports the error alone and drops the findings made so far.
    const QString at = QStringLiteral(" at line ") + QString::number(row.line);
    QStringList findings;
    if (!SharePlanKinds().contains(row.trimmed(A)))
        findings << QStringLiteral("Invalid Type ") + row.text(A) + at;
    if (row.trimmed(D) != QLatin1String("ESOW") && row.trimmed(D) != QLatin1String("ESOP"))
        findings << QStringLiteral("Invalid Share Type ") + row.text(D) + at;
    // The text comes before the cell's own text in the message, hence the space at its end. The
    // decimals must agree with those ShareWriter::write rounds to for the same column.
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
        // An empty number is allowed; the writer stores it as 0.
        if (row.trimmed(limit.column).isEmpty())
            continue;
        bool isNumber = true;
        if (!HasAtMostDecimals(row.text(limit.column), limit.decimals, &isNumber)) {
            if (!isNumber) {
                *error = QStringLiteral("'%1' is not a valid number (column %2)").arg(row.text(limit.column), columnName(limit.column)) + at;
                return findings;
            }
            findings << QString::fromLatin1(limit.text) + row.text(limit.column) + at;
            // One finding is enough for the cell, so its size is not tested as well.
            continue;
        }
        // Prices and the number of shares cannot be negative and keep to the share grid's nine digits
        // before the point; the gross amounts to their field of the Appendix 8B file (cents in 9
        // places).
        const bool amountColumn = limit.column == L || limit.column == M;
        // For L and M, 7 digits before the point and 2 decimals make the 9 places of the file's
        // field.
        const AmountBound bound{amountColumn ? 7 : 9, limit.decimals, amountColumn};
        // The text has already passed as a number, so a failure to parse it as Currency is
        // reported as a matter of size.
        const std::optional<Currency> amount = Currency::parse(row.trimmed(limit.column));
        const QString outside = amount ? AmountOutOfBound(*amount, bound) : QStringLiteral("is too large");
        if (!outside.isEmpty())
            findings << QStringLiteral("Column %1 value %2 %3").arg(columnName(limit.column), row.text(limit.column), outside) + at +
                            QStringLiteral(" of sheet ") + sheet;
    }
    // Compared with trailing spaces cut, as the numbers in the set were.
    if (!employees.contains(rightTrimmed(row.text(B))))
        findings << QStringLiteral("Invalid Employee# ") + row.text(B) + at;
    const std::pair<Column, const char*> texts[] = {{E, "RCB_NO"}, {N, "REMARK1"}, {O, "REMARK2"}, {P, "COMPY_NAME"}};
    for (const auto& [text, field] : texts) {
        // An empty answer means that the text can be used. The field name goes along with the
        // text, so the check can depend on the field.
        if (const QString problem = FileTextProblem(row.text(text), QLatin1String(field)); !problem.isEmpty())
            findings << QStringLiteral("Column \"%1\" %2 %3").arg(columnTitle(text), problem, row.text(text)) + at;
    }
    // A blank code is accepted, because the row then keeps the company given to the blank rows in
    // choosePage. The comparison is exact, spaces included.
    if (context.MultiCompany && !row.text(Q).isEmpty() && row.text(Q) != context.SelectedCompany)
        findings << QStringLiteral("Invalid Company Code ") + row.text(Q) + at;
    return findings;
}

// One run of the saving pass: the page number carried from row to row, and per employee the free
// slots of each kind and the pages held, read once and kept up to date, so that a file of many rows
// for one employee is written in a time that grows with its rows, not with their square.
class ShareWriter {
public:
    // The connection and the context are held by reference and must outlive the writer.
    ShareWriter(db::Connection& connection, const shell::WorkingContext& context)
        : conn_(connection), context_(context), statements_(connection)
    {
    }

    // Stores one row. A failure result ends the whole import, whereas a row for which its page has
    // no free slot is noted in lines and in the summary and counts as success, so that the
    // following rows are still written.
    RunResult write(const ShareRow& row, QStringList* lines, ImportSummary* summary)
    {
        const QString empNo = rightTrimmed(row.text(B));
        const QString kind = row.trimmed(A);
        const QString at = QStringLiteral(" at line ") + QString::number(row.line);
        // Index 0 is the grant date from F, index 1 the exercise date from G. An empty cell leaves
        // the date invalid, which is stored as null further down; a text such as 31/02/2020 ends
        // the import.
        QDate dates[2];
        for (int i = 0; i < 2; ++i) {
            const QString text = row.trimmed(i == 0 ? F : G);
            if (text.isEmpty())
                continue;
            dates[i] = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (!dates[i].isValid())
                return RunResult::Failure(QStringLiteral("Invalid date ") + text + at);
        }
        // Points into the employees_ hash. Inserting another employee may move the entries, so the
        // pointer must not be kept beyond this call.
        Slots* held = nullptr;
        if (RunResult loaded = employeeSlots(empNo, &held); !loaded.IsOk())
            return loaded;
        if (RunResult chosen = choosePage(empNo, kind, *held); !chosen.IsOk())
            return chosen;

        auto& free = held->free[kind];
        // Finds the first free slot on page_ or later, the two minimums sorting before any real
        // INC_NO and rowid. With free slots (1, 4, 70) and (2, 1, 81) and page_ 2, it gives (2, 1,
        // 81).
        const auto slot = free.lower_bound({page_, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()});
        // The search may also stop at a later page, so the page has to be compared too.
        if (slot == free.end() || std::get<0>(*slot) != page_) {
            lines->append(QStringLiteral("Employee# ") + row.text(B) + QStringLiteral(" Record not appended."));
            summary->Skip(kSkippedNoSlot, row.line);
            return RunResult::Success();
        }
        const qint64 rowid = std::get<2>(*slot);
        // Taken out at once, so that the next row of this employee and kind gets another slot.
        free.erase(slot);

        // The slot is a row of this run's own transaction: it is written directly, by its rowid.
        QVariantMap values;
        // The field name becomes both the column and the parameter name of the UPDATE below, so it
        // must be the exact column name.
        const auto set = [&](const char* field, const QVariant& value) { values.insert(QString::fromLatin1(field), value); };
        // Blank texts in E, P and Q are left out of the UPDATE, so the slot keeps what it was
        // created with. Dates and numbers are written even when blank, as null and 0.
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
        if (row.trimmed(D).isEmpty() && kind != kRemarkKind)
            return RunResult::Failure(QStringLiteral("Employee:") + empNo + QStringLiteral(" Invalid blank Share Type!"));
        if (const QString refused = ComputeShareValues(kind, values); !refused.isEmpty())
            return RunResult::Failure(refused + at);
        // The map is walked in key order, so rows with the same fields filled give the same SQL
        // text and can share one prepared statement. The rowid is not in the map and is bound
        // separately.
        QStringList sets;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            sets << QLatin1Char('"') + it.key() + QStringLiteral("\" = :") + it.key();
        db::Query& update = statements_.query(QStringLiteral("UPDATE APPD8B SET ") + sets.join(QStringLiteral(", ")) +
                                              QStringLiteral(" WHERE ") + db::rowId(conn_) + QStringLiteral(" = :KOVRA_ROWID"));
        update.bindAll(values);
        update.bind(QStringLiteral("KOVRA_ROWID"), rowid);
        // Exactly one row must change: a rowid that no longer matches counts as a failure, not as
        // an import.
        if (!update.exec() || update.rowsAffected() != 1)
            return RunResult::Failure(update.lastError() + at);
        ++summary->Imported;

        // The remarks do not go into the row's own slot but into the REM row of the same employee,
        // year and page. Rows sharing a page therefore share them, and a later remark replaces an
        // earlier one.
        if (!row.text(N).isEmpty()) {
            db::Query& remark = statements_.query(QStringLiteral("UPDATE APPD8B SET REMARK1 = :REMARK1, REMARK2 = :REMARK2 WHERE EMP_NO = :EMP_NO "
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
    // An employee's rows of the year as the page choice sees them: the pages held and, per kind,
    // the held without grant date not yet filled by this run (page, INC_NO, rowid, in key order)
    // and the last page holding the kind.
    struct Slots {
        // Pages with no free slot left are held here too; choosePage needs them to tell a page
        // that exists from one still to be appended.
        QSet<int> pages;
        // The set's order makes its first element the lowest page and, within it, the lowest
        // INC_NO, so slots are filled from the front.
        QHash<QString, std::set<std::tuple<int, qint64, qint64>>> free;
        QHash<QString, int> lastPage;
    };

    // A row with a grant date counts as used: its page and kind are recorded, but it is not
    // offered as a slot.
    void add(Slots& held, int page, const QString& type, qint64 incNo, qint64 rowid, bool dated)
    {
        // The kind is trimmed as in write, so that both use the same key even when the column is
        // padded.
        const QString kind = type.trimmed();
        held.pages.insert(page);
        held.lastPage[kind] = qMax(held.lastPage.value(kind, page), page);
        if (!dated)
            held.free[kind].insert({page, incNo, rowid});
    }

    // The rows of (employee, year[, page]) read into the employee's held.
    RunResult read(const QString& empNo, std::optional<int> page, Slots& held)
    {
        // After an append the new page alone must be read. Reading the whole year again would
        // offer as free those slots this run has filled from rows without a grant date, since
        // their DATE_SOG is still null.
        db::Query rows(conn_);
        rows.setSql(QStringLiteral("SELECT GRPID, TYPE, INC_NO, %1 AS RID, DATE_SOG FROM APPD8B WHERE EMP_NO = :EMP_NO AND YEAR = :YEAR")
                        .arg(db::rowId(conn_)) +
                    (page ? QStringLiteral(" AND GRPID = :GRPID") : QString()));
        rows.bind(QStringLiteral("EMP_NO"), empNo);
        rows.bind(QStringLiteral("YEAR"), context_.IncomeYear);
        if (page)
            rows.bind(QStringLiteral("GRPID"), *page);
        // The values are taken by position, so the order of the SELECT list must not change
        // without these indexes.
        const bool ok = rows.readEach([&](const db::Row& r) {
            add(held, int(r.toInt64(0)), r.toString(1), r.toInt64(2), r.toInt64(3), !r.toString(4).isEmpty());
            return true;
        });
        return ok ? RunResult::Success() : RunResult::Failure(rows.lastError());
    }

    RunResult employeeSlots(const QString& empNo, Slots** held)
    {
        // The database is asked at the employee's first row; later rows use the kept entry, which
        // write and choosePage keep in step with what is stored.
        auto it = employees_.find(empNo);
        if (it == employees_.end()) {
            it = employees_.insert(empNo, Slots());
            if (RunResult loaded = read(empNo, std::nullopt, *it); !loaded.IsOk())
                return loaded;
        }
        *held = &*it;
        return RunResult::Success();
    }

    // The group the row goes into: the first group with a free slot of its kind, else a new group.
    RunResult choosePage(const QString& empNo, const QString& kind, Slots& held)
    {
        // page_ still holds the number used for the previous row, possibly another employee's. An
        // employee without any page starts again at 1.
        if (held.pages.isEmpty())
            page_ = 1;
        if (held.pages.contains(page_)) {
            const auto& free = held.free[kind];
            if (!free.empty()) {
                page_ = std::get<0>(*free.begin());
                return RunResult::Success();
            }
            // No slot of this kind is left, so the next number after the last page holding the
            // kind is taken: with pages 1 and 2 used up, page 3 is appended. For a kind not held
            // at all, it is the number after the current page.
            page_ = held.lastPage.value(kind, page_) + 1;
        }
        // In multi-company use the blank rows carry the selected company from the start, which
        // covers rows whose column Q is blank.
        ShareRowDefaults defaults;
        if (context_.MultiCompany)
            defaults.companyCode = context_.SelectedCompany;
        if (RunResult appended = AppendBlankShareRows(conn_, empNo, context_.IncomeYear, page_, defaults); !appended.IsOk())
            return appended;
        // Brings the new rows into held, where write looks for the slot; without this the page
        // just appended would seem to have none.
        return read(empNo, page_, held);
    }

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    int page_ = 1;
    QHash<QString, Slots> employees_;
    db::PreparedQueries statements_;  // every row's statements, prepared once for the run
};

} // namespace

// Tells whether the cell needs no more than n decimals; trailing zeros do not count, so "1.250"
// passes for 2 and "1.255" does not. False alone does not say why: isNumber, which may be null,
// separates a text that is no number from one with too many decimals.
bool HasAtMostDecimals(const QString& cell, int n, bool* isNumber)
{
    if (isNumber)
        *isNumber = true;
    QString text = cell.trimmed();
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    const auto decimal = kovra::detail::decimalFromText(text);
    // A comma is refused even where the conversion itself would accept it.
    if (!decimal || text.contains(QLatin1Char(','))) {
        if (isNumber)
            *isNumber = false;
        return false;
    }
    // The fractional part as "0.0000000000" shows it: ten decimals, rounded.
    constexpr int shown = 10;
    // Digits after the tenth decimal matter only through this rounding: 0.00000000001 becomes 0
    // and passes for any n.
    const auto scaled = kovra::detail::scaleDecimal(*decimal, shown, RoundingMode::HalfAwayFromZero);
    // A value too large to be scaled is reported in the same way as a text that is no number.
    if (!scaled) {
        if (isNumber)
            *isNumber = false;
        return false;
    }
    const kovra::detail::Int128 fraction = *scaled % kovra::detail::powerOfTen128(shown);
    // For "1.255" and n = 2 the fraction is 2550000000; its remainder by 10^8 is 50000000, so a
    // third decimal is in use. For "1.250" the remainder is 0. The first test keeps the exponent
    // from going below zero.
    return n >= shown || fraction % kovra::detail::powerOfTen128(shown - n) == 0;
}

// After BeginProgress each way out must call EndProgress first, and a new early return has to do
// the same.
ShareImportResult ReplaceYearShares(db::Connection& connection, const shell::WorkingContext& context, const QString& fileName,
                            RunFeedback& feedback)
{
    // The extension alone chooses the reader, in either case of letters; anything but xls and xlsx
    // is read as text.
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    const bool workbook = extension == QLatin1String("XLS") || extension == QLatin1String("XLSX");
    QList<ShareRow> rows;
    ShareImportResult result;
    feedback.BeginProgress(100, QStringLiteral("Importing data in progress...!"));
    RunResult read = workbook ? readWorkbook(fileName, feedback, &rows, &result.Summary)
                              : readTextFile(fileName, feedback, &rows, &result.Summary);
    if (!read.IsOk()) {
        feedback.EndProgress();
        return read;
    }
    // Refused before the delete, since a file without rows would otherwise just empty the year.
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
        // Rows are checked to the end even after findings; only a cell that is not a number stops
        // the pass.
        findings << validateRow(row, employees, context, result.Summary.Sheet, &error);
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

    // Opened after reading and checking, so no transaction is held during them. From here on, a
    // return before the commit undoes the delete as well as the rows written.
    db::Transaction tx(connection);
    if (!tx.isOpen()) {
        feedback.EndProgress();
        return RunResult::Failure(connection.lastError());
    }
    // Only the user's employees are replaced: rows of employees outside the user's access stay.
    db::Query clear(connection);
    // With several companies, the selected company's rows alone are cleared; an employee's rows
    // under another company stay and still count among his pages.
    if (context.MultiCompany) {
        clear.addLine(QStringLiteral("delete from APPD8B where COMPANY_CODE=:COMPANY_CODE and year=:year  "));
        clear.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    } else {
        clear.addLine(QStringLiteral("delete from APPD8B  where year=:year  "));
    }
    clear.addLine(QStringLiteral("and EMP_NO IN (SELECT EMPLOYEE.EMP_NO"));
    // The same condition as in userEmployees, so the employees whose rows are deleted are those
    // the file's rows were checked against.
    shell::AppendUserEmployees(clear, context);
    clear.addLine(QStringLiteral(")"));
    clear.bind(QStringLiteral("year"), context.IncomeYear);
    if (!clear.exec()) {
        feedback.EndProgress();
        return RunResult::Failure(clear.lastError());
    }
    ShareWriter writer(connection, context);
    for (const ShareRow& row : rows) {
        feedback.SetProgressText(QStringLiteral("Importing Share Records : ") + row.text(B));
        if (!feedback.StepProgress()) {
            feedback.EndProgress();
            return RunResult::Cancel();
        }
        // The import can succeed and still return Lines: they name the rows for which no slot was
        // found.
        const RunResult written = writer.write(row, &result.Lines, &result.Summary);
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
