/*
 * Reads the adjustment sheet into memory, checks each row, and only then writes the rows to
 * IR8A_ADJ. ImportAdjustments drives the order and hands the rows to one AdjustmentRun, whose
 * load() must come before check(), because against an unfilled employee set each row would be
 * refused as unknown. Findings go to the log in a transaction of their own, committed before the
 * outcome is decided, so the report outlives a refused import. Saving starts only when nothing was
 * logged and uses a second transaction for the whole file.
 */
#include "maintenance/AdjustmentImport.h"

#include "common/Currency.h"
#include "maintenance/AdjRecord.h"
#include "maintenance/ImportAmounts.h"
#include "platform/db/Dialect.h"
#include "platform/db/PreparedQueries.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/xls/Workbook.h"
#include "shell/UserEmployees.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <iterator>

namespace maintenance {

namespace {

// Rows 1 to 3 are never read, so they count neither as adjustments nor as skipped blanks.
constexpr int kFirstRow = 4;
// Also the width of the blank-row test: a row with nothing but a company code in X is not blank
// and goes on to the checks.
constexpr int kLastColumn = 24;  // X

// Columns B to W in their order.
const char* const kAmountColumns[] = {"GROSSWAGE", "BONUS", "DIRECTORFEE", "TRANSAMT", "ENTERAMT", "OTHERAMT",
                                      "COMMISSIONAMT", "PENSIONAMT", "GRATUITY1", "GRATUITY2", "GRATUITY3", "GRATUITY4",
                                      "GRATUITY5", "VARIANCE", "PROFIT", "PROFIT_BEFORE_2003", "PROFIT_AFTER_2003",
                                      "VALUEINKIND", "CPFEE", "FUNDAMT", "MOSQ", "LIPD"};
// 22 names, so the index runs from 0 for column B to 21 for W. The order alone decides which cell
// lands in which database column: a name put in the middle shifts those after it, and a 23rd would
// read X, the company code.
constexpr int kAmounts = int(std::size(kAmountColumns));

// Only trailing blanks go, so " E01 " becomes " E01". Database values and cell texts both pass
// through here before they are compared; a leading blank still makes a different code.
QString rightTrimmed(QString s)
{
    // The empty test has to come first, since back() must not be called on an empty string.
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

// One sheet row, held as text. The amounts stay unconverted so that a finding can quote the cell
// as typed; check() and save() each convert them through amountOf(). line is the sheet's own row
// number, used in messages.
struct AdjustmentRow {
    int line = 0;
    QString empNo;        // column A as read
    QString companyCode;  // column X as read (multi-company mode only)
    QString amounts[kAmounts];
};

// An empty cell is 0; anything else must be a plain decimal number with ".".
std::optional<Currency> amountOf(const QString& cell)
{
    // Accepts "12", "12.", ".5" and " -3.25 ", but not "1,200", "1e3" or a lone ".". It is static
    // so that the pattern is built once and not for each of a row's 22 cells.
    static const QRegularExpression plain(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    if (cell.trimmed().isEmpty())
        return Currency();
    // nullopt keeps an unreadable cell apart from an empty one, which is a valid 0.
    if (!plain.match(cell).hasMatch())
        return std::nullopt;
    return Currency::parse(cell);
}

// Holds what one import shares between its rows: the batch, the two lookup sets and the prepared
// statements. The connection and the context are kept as references, so both must outlive the run.
class AdjustmentRun {
public:
    AdjustmentRun(db::Connection& connection, const shell::WorkingContext& context, AdjustmentBatch batch)
        : conn_(connection), context_(context), batch_(batch), statements_(connection)
    {
    }

    // What the checks of every row ask, read once: the user's employees with their companies, and
    // for originals the employees whose original was accepted through the API.
    RunResult load()
    {
        db::Query q(conn_);
        q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO, COALESCE(EMPSERV.COMPANY, '') AS COMPANY"));
        shell::AppendUserEmployees(q, context_, {false, true});
        const bool read = q.readEach([this](const db::Row& row) {
            // An employee can come back in several rows with different companies: the first
            // creates the set and later ones add to it. Both parts are trimmed because the lookups
            // trim the cell texts as well.
            employees_[rightTrimmed(row.toString(0))].insert(rightTrimmed(row.toString(1)));
            return true;
        });
        if (!read)
            return RunResult::Failure(q.lastError());
        // Amendments need no more than this. submitted_ stays empty for them, and check() consults
        // it only for originals.
        if (batch_ != AdjustmentBatch::Original)
            return RunResult::Success();
        db::Query api(conn_);
        // In single-company mode the company is read as a constant '', as the lookup then goes by
        // the employee alone.
        api.addLine(QStringLiteral("select IRASAPI_DTL.EMPCODE, ") +
                    (context_.MultiCompany ? QStringLiteral("COALESCE(IRASAPI.Company_Code, '')") : QStringLiteral("''")) +
                    QStringLiteral(" AS COMPANY_CODE from IRASAPI_DTL , IRASAPI  where IRASAPI_DTL.Recordid = IRASAPI.Recordid "));
        // All of these conditions must hold for an original to count as submitted, so a record of
        // another income year does not block the import.
        api.addLine(QStringLiteral("and IRASAPI.DOCUMENTID =:DOCUMENTID and IRASAPI.SUB_STATUS =:SUB_STATUS and IRASAPI.DOCUMENT_IND =:DOCUMENT_IND"));
        api.addLine(QStringLiteral("and IRASAPI.YEAR =:Year "));
        api.bind(QStringLiteral("DOCUMENTID"), QStringLiteral("IR8A"));
        api.bind(QStringLiteral("SUB_STATUS"), QStringLiteral("Y"));
        api.bind(QStringLiteral("DOCUMENT_IND"), QStringLiteral("O"));
        api.bind(QStringLiteral("Year"), context_.IncomeYear);
        const bool submitted = api.readEach([this](const db::Row& row) {
            submitted_[rightTrimmed(row.toString(0))].insert(rightTrimmed(row.toString(1)));
            return true;
        });
        return submitted ? RunResult::Success() : RunResult::Failure(api.lastError());
    }

    // This value is stored in BATCH_IND by inserts and matched by the lookups and the update, so
    // an amendment never overwrites an original of the same employee and year.
    QString batchCode() const { return batch_ == AdjustmentBatch::Amendment ? QStringLiteral("A") : QStringLiteral("O"); }
    // The row's company: column X in multi-company mode, else empty; without trailing blanks.
    QString company(const AdjustmentRow& row) const
    {
        return context_.MultiCompany ? rightTrimmed(row.companyCode) : QString();
    }

    // The sheet the rows come from, for the findings that name a cell.
    QString sheet;

    // The later finding replaces the earlier; an empty text accepts the row.
    RunResult check(const AdjustmentRow& row, QString* finding)
    {
        // Two outcomes are kept apart: a returned Failure means the database could not be asked
        // and ends the import, while a bad row returns Success with its text in finding.
        const QString who = QStringLiteral("Employee# : ") + row.empNo;
        QString result;
        if (row.empNo.isEmpty())
            result = who + QStringLiteral(" missing Employee code. ");
        if (context_.MultiCompany && row.companyCode.isEmpty())
            result = who + QStringLiteral(" missing company code. ");
        bool exists = false;
        if (RunResult found = employeeExists(row, &exists); !found.IsOk())
            return found;
        // An unknown employee ends the check here. Its text is the one reported, even if a missing
        // code was noted in result above.
        if (!exists) {
            *finding = who + QStringLiteral(" Employee not exist");
            return RunResult::Success();
        }
        // An original is refused when it was accepted through the API or when its stored
        // adjustment has a record id. The amounts are judged only if neither holds, so a submitted
        // row reports the submission and not its figures.
        if (batch_ == AdjustmentBatch::Original) {
            bool submitted = false;
            if (RunResult api = submittedThroughApi(row, &submitted); !api.IsOk())
                return api;
            if (submitted) {
                result = who + QStringLiteral(" update fail due to this employee had submitted a original record");
            } else {
                if (RunResult adj = originalAdjustmentSubmitted(row, &submitted); !adj.IsOk())
                    return adj;
                if (submitted)
                    result = who + QStringLiteral(" update fail due to existing adjustment record had submitted to IRASAPI");
                else if (const QString amounts = checkAmounts(row, true); !amounts.isEmpty())
                    result = amounts;
            }
        } else if (const QString amounts = checkAmounts(row, false); !amounts.isEmpty()) {
            // Reached only when an amount is refused; otherwise result keeps what was noted above,
            // so a missing company code is still reported.
            result = amounts;
        }
        *finding = result;
        return RunResult::Success();
    }

    // Inserts or updates the row's adjustment; counts which.
    RunResult save(const AdjustmentRow& row, AdjustmentImportResult* counts)
    {
        // Expects a row that check() accepted: an amount that does not convert would be stored as
        // 0 further down instead of being refused.
        const QString companyCode = company(row);
        // Originals stay at revision 1; only amendments look up the highest revision stored for
        // the key.
        int revision = 1;
        if (batch_ == AdjustmentBatch::Amendment) {
            db::Query& max = statements_.query(QStringLiteral("SELECT MAX(Revision) as Revision FROM IR8A_ADJ WHERE EMPCODE =:EMPCODE "
                                                                    "AND IRYEAR =:IRYEAR and BATCH_IND=:DOCUMENT and Type=:Type ") +
                                                         companyCondition());
            bindKey(max, row, companyCode);
            if (!max.open())
                return RunResult::Failure(max.lastError());
            revision = max.asInt(QStringLiteral("Revision"));
        }
        // Recordid 0 marks an adjustment that has not been submitted. Only such a record may be
        // overwritten; one with an id stays as it is.
        db::Query& pending = statements_.query(QStringLiteral("SELECT Count(*) as ExistingRec FROM IR8A_ADJ WHERE EMPCODE =:EMPCODE AND "
                                                                "IRYEAR =:IRYEAR and BATCH_IND=:DOCUMENT and Recordid = 0 and Revision =:Revision "
                                                                "and Type=:Type") +
                                                     companyCondition());
        bindKey(pending, row, companyCode);
        pending.bind(QStringLiteral("Revision"), revision);
        if (!pending.open())
            return RunResult::Failure(pending.lastError());
        const bool insert = pending.asInt(QStringLiteral("ExistingRec")) < 1;
        // If the highest amendment is revision 2 with Recordid 0, one pending record is found and
        // revision 2 is updated. If revision 2 has an id, the count is 0 and the row is inserted
        // as revision 3.
        if (insert && batch_ == AdjustmentBatch::Amendment)
            ++revision;

        QStringList columns;
        for (const char* column : kAmountColumns)
            columns << QString::fromLatin1(column);
        // Each name serves both as column and as placeholder, so a column added here also needs a
        // bind below.
        QStringList names = {QStringLiteral("IRYEAR"), QStringLiteral("EMPCODE"), QStringLiteral("TYPE"), QStringLiteral("BATCH_IND")};
        names << columns << QStringLiteral("GRATUITYAMT") << QStringLiteral("COMPANY_CODE") << QStringLiteral("Revision")
              << QStringLiteral("Recordid");
        // The update sets only the amounts, their gratuity total and the company; employee, year,
        // type, batch and revision appear in its WHERE clause alone.
        QStringList sets;
        for (const QString& c : columns + QStringList{QStringLiteral("GRATUITYAMT"), QStringLiteral("COMPANY_CODE")})
            sets << c + QStringLiteral(" = :") + c;
        // The join puts ", :" between the names and the text supplies the first colon, so IRYEAR,
        // EMPCODE becomes :IRYEAR, :EMPCODE. No row value is part of the text, so it is the same
        // for each row and the prepared statement can be used again.
        db::Query& write =
            insert ? statements_.query(QStringLiteral("INSERT INTO IR8A_ADJ (%1) VALUES (:%2)").arg(names.join(QStringLiteral(", ")), names.join(QStringLiteral(", :"))))
                   : statements_.query(QStringLiteral("UPDATE IR8A_ADJ SET %1 WHERE EMPCODE =:EMPCODE AND IRYEAR =:IRYEAR  AND batch_ind=:batch_ind "
                                                       "AND Revision =:Revision and Recordid=:Recordid and Type=:Type")
                                            .arg(sets.join(QStringLiteral(", "))) +
                                            companyCondition());
        if (insert) {
            write.bind(QStringLiteral("IRYEAR"), context_.IncomeYear);
            write.bind(QStringLiteral("EMPCODE"), rightTrimmed(row.empNo));
            write.bind(QStringLiteral("TYPE"), QStringLiteral("C"));
            write.bind(QStringLiteral("BATCH_IND"), batchCode());
        } else {
            write.bind(QStringLiteral("EMPCODE"), rightTrimmed(row.empNo));
            write.bind(QStringLiteral("IRYEAR"), context_.IncomeYear);
            write.bind(QStringLiteral("batch_ind"), batchCode());
            write.bind(QStringLiteral("Type"), QStringLiteral("C"));
            // Named apart from COMPANY_CODE because the update uses the company twice, as a new
            // value and as a condition. A stored null matches an empty code this way.
            write.bind(QStringLiteral("KEY_COMPANY"), companyCode);
        }
        // GRATUITYAMT is no column of the sheet but is derived here. With 100 in GRATUITY1, 50 in
        // GRATUITY2 and 25 in GRATUITY3 it becomes 125. The sum is kept in Currency and turned
        // into a double once, at the end.
        Currency gratuity;
        for (int i = 0; i < kAmounts; ++i) {
            const Currency amount = amountOf(row.amounts[i]).value_or(Currency());
            write.bind(columns[i], amount.toDouble());
            // Compensation for loss of office (GRATUITY2) stays out of the total, as on every other road.
            if (columns[i].startsWith(QLatin1String("GRATUITY")) && columns[i] != QLatin1String("GRATUITY2"))
                gratuity += amount;
        }
        write.bind(QStringLiteral("GRATUITYAMT"), gratuity.toDouble());
        write.bind(QStringLiteral("COMPANY_CODE"), companyCode);
        // Revision and Recordid mean different things in the two statements: an insert stores
        // them, marking the new record as not submitted, while an update uses them as conditions
        // and so cannot touch a record that has an id.
        write.bind(QStringLiteral("Revision"), revision);
        write.bind(QStringLiteral("Recordid"), 0);
        if (!write.exec())
            return RunResult::Failure(write.lastError());
        // Counts statements that ran, not rows that are committed; ImportAdjustments sets both
        // counters back to 0 if the transaction fails.
        ++(insert ? counts->Inserted : counts->Updated);
        return RunResult::Success();
    }

private:
    // Empty and null company codes are one key.
    QString companyCondition() const
    {
        // Begins with AND, so it can only follow an existing WHERE clause, and whoever appends it
        // must bind KEY_COMPANY.
        return context_.MultiCompany ? QStringLiteral(" AND COALESCE(COMPANY_CODE, '') = :KEY_COMPANY") : QString();
    }

    // Binds the key shared by the lookups on IR8A_ADJ; Revision is left to the callers that need
    // it. The company is bound in both modes, though only multi-company statements have its
    // placeholder.
    void bindKey(db::Query& q, const AdjustmentRow& row, const QString& companyCode) const
    {
        q.bind(QStringLiteral("EMPCODE"), rightTrimmed(row.empNo));
        q.bind(QStringLiteral("IRYEAR"), context_.IncomeYear);
        q.bind(QStringLiteral("DOCUMENT"), batchCode());
        q.bind(QStringLiteral("Type"), QStringLiteral("C"));
        q.bind(QStringLiteral("KEY_COMPANY"), companyCode);
    }

    // Answers from the set filled by load(), without a query. With an empty company code the
    // employee alone decides, so that check() can report the missing code instead of an unknown
    // employee.
    RunResult employeeExists(const AdjustmentRow& row, bool* exists)
    {
        const auto it = employees_.constFind(rightTrimmed(row.empNo));
        *exists = it != employees_.cend() &&
                  (!context_.MultiCompany || row.companyCode.isEmpty() || it->contains(rightTrimmed(row.companyCode)));
        return RunResult::Success();
    }

    // Follows the same rule as employeeExists(): in multi-company mode an original submitted for
    // one company does not block the same employee's row for another.
    RunResult submittedThroughApi(const AdjustmentRow& row, bool* submitted)
    {
        const auto it = submitted_.constFind(rightTrimmed(row.empNo));
        *submitted = it != submitted_.cend() &&
                     (!context_.MultiCompany || row.companyCode.isEmpty() || it->contains(rightTrimmed(row.companyCode)));
        return RunResult::Success();
    }

    // If several revision 1 records share the key, the last in insertion order decides: it counts
    // as submitted when its Recordid is above 0. Without a company code in the row, the records of
    // all companies are considered.
    RunResult originalAdjustmentSubmitted(const AdjustmentRow& row, bool* submitted)
    {
        db::Query& q = statements_.query(QStringLiteral("SELECT Recordid FROM IR8A_ADJ WHERE EMPCODE =:EMPCODE AND IRYEAR =:IRYEAR and BATCH_IND=:DOCUMENT "
                                                "and Type=:Type and Revision=:Revision ") +
                                     (context_.MultiCompany && !row.companyCode.isEmpty() ? companyCondition() : QString()) +
                                     QStringLiteral(" ORDER BY ") + db::insertionOrder(conn_));
        bindKey(q, row, company(row));
        q.bind(QStringLiteral("Revision"), 1);
        if (!q.open())
            return RunResult::Failure(q.lastError());
        *submitted = q.last() && q.asInt(QStringLiteral("Recordid")) > 0;
        return RunResult::Success();
    }

    // The first amount of B to W that does not convert (or, for originals, is below 0).
    QString checkAmounts(const AdjustmentRow& row, bool original) const
    {
        const QString who = QStringLiteral("Employee# : ") + row.empNo;
        for (int i = 0; i < kAmounts; ++i) {
            const std::optional<Currency> amount = amountOf(row.amounts[i]);
            if (!amount)
                return who + (i == 0 ? QStringLiteral(" inputs wrong format.") : QStringLiteral(" wrong inputs format."));
            // An amendment may be negative; there only the column's bound below limits the amount.
            if (original && amount->sign() < 0)
                return who + QStringLiteral(" inputs less than 0.");
            const QString column = QLatin1String(kAmountColumns[i]);
            // An empty text means that the amount is within the column's bound. All four values go
            // into one arg() call, so a percent sign in the sheet name is not taken for a
            // placeholder. The sheet member must be set before check() is called.
            if (const QString outside = CellOutOfBound(row.amounts[i], *amount, AdjustmentAmountBound(column)); !outside.isEmpty())
                return who + QStringLiteral(" %1 %2 %3 (sheet %4).").arg(column, row.amounts[i].trimmed(), outside, sheet);
        }
        return {};
    }

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    AdjustmentBatch batch_;
    QHash<QString, QSet<QString>> employees_;  // the user's employee -> companies
    QHash<QString, QSet<QString>> submitted_;  // employee -> companies of originals accepted through the API
    db::PreparedQueries statements_;  // every row's statements, prepared once for the run
};

} // namespace

// Works in four stages: read the sheet, clear and open the log, check the rows, save them. A
// return from one of the first three leaves IR8A_ADJ untouched.
AdjustmentImportResult ImportAdjustments(db::Connection& connection, const shell::WorkingContext& context,
                                         const QString& fileName, AdjustmentBatch batch, TDataModule_LOGGER& log,
                                         RunFeedback& feedback)
{
    AdjustmentImportResult result;
    const QString kind = batch == AdjustmentBatch::Amendment ? QStringLiteral("Amendment") : QStringLiteral("Original");
    // Changes the outer result and returns a copy of it, so Logged and the summary gathered so far
    // travel with the error.
    auto fail = [&](const QString& message) {
        result.Status = RunStatus::Error;
        result.Message = message;
        return result;
    };

    xls::Workbook book;
    if (!book.open(fileName))
        return fail(book.errorString());
    QList<AdjustmentRow> rows;
    result.Summary.Sheet = book.sheetName();
    const int lastRow = book.lastRow();
    for (int r = kFirstRow; r <= lastRow; ++r) {
        // Cancelling is possible only while the sheet is read, when neither the log nor IR8A_ADJ
        // has been changed; the later stages do not ask.
        if (!feedback.StepProgress()) {
            result.Status = RunStatus::Cancelled;
            return result;
        }
        // A blank row (A to X) is no end: the rows after it are read as well.
        if (book.isBlankRow(r, kLastColumn)) {
            result.Summary.Skip(kSkippedBlank, r);
            continue;
        }
        AdjustmentRow row;
        row.line = r;
        const QString n = QString::number(r);
        row.empNo = book.cellText(QStringLiteral("A") + n);
        // Offsets 0 to 21 give the letters B to W. One character is enough only because the
        // amounts end before Z.
        for (int i = 0; i < kAmounts; ++i)
            row.amounts[i] = book.cellText(QString(QChar(u'B' + i)) + n);
        if (context.MultiCompany)
            row.companyCode = book.cellText(QStringLiteral("X") + n);
        rows.append(row);
    }

    log.LogUserId = context.UserId;
    // The log is cleared only after the sheet was read, so a workbook that does not open or a
    // cancelled run leaves the earlier lines in place.
    if (RunResult cleared = log.ClearLog(); !cleared.IsOk())
        return fail(cleared.Message);
    if (RunResult opened = log.OpenLog(); !opened.IsOk())
        return fail(opened.Message);

    AdjustmentRun run(connection, context, batch);
    run.sheet = book.sheetName();
    if (RunResult loaded = run.load(); !loaded.IsOk())
        return fail(loaded.Message);
    // The log lines of a large refused file are written together.
    db::Transaction logged(connection);
    if (!logged.isOpen())
        return fail(connection.lastError());
    QSet<QString> seen;  // the keys of the rows before, so a large file is checked in one pass
    // A finding does not end the loop, so one report covers all bad rows; only a database or log
    // error returns early.
    for (const AdjustmentRow& row : rows) {
        const QString line = QStringLiteral("Line# ") + QString::number(row.line) + QLatin1Char(' ');
        QString finding;
        if (RunResult checked = run.check(row, &finding); !checked.IsOk())
            return fail(checked.Message);
        if (!finding.isEmpty()) {
            if (RunResult added = log.AddLogMessage(line + finding); !added.IsOk())
                return fail(added.Message);
            result.Logged = true;
        }
        // The key as written in the file, in either mode.
        const TAdjRecord key(row.empNo, book.cellText(QStringLiteral("X") + QString::number(row.line)));
        // Tested apart from the row's own finding, so one row can add two lines. The first row
        // with a key passes: if rows 5 and 9 share one, only row 9 is logged as duplicate.
        if (seen.contains(key.Key())) {
            if (RunResult added = log.AddLogMessage(line + QStringLiteral(" Employee# ") + row.empNo +
                                                    QStringLiteral(" Duplicate record in the input file"));
                !added.IsOk())
                return fail(added.Message);
            result.Logged = true;
        }
        seen.insert(key.Key());
    }
    // Must be committed before Logged is acted on, because the refusal below sends the user to
    // these lines.
    if (!logged.commit())
        return fail(connection.lastError());
    if (result.Logged)
        return fail(QStringLiteral("Import %1 Adjustment Fail. Please refer to the error report.").arg(kind));

    // A sheet without data rows gets here too and completes with 0 imported.
    db::Transaction tx(connection);
    if (!tx.isOpen())
        return fail(connection.lastError());
    for (const AdjustmentRow& row : rows) {
        if (RunResult saved = run.save(row, &result); !saved.IsOk()) {
            // The counters went up row by row; they are reset so that the result does not report
            // rows the failed transaction did not keep. The new summary drops the sheet name and
            // the skipped rows as well.
            result.Inserted = result.Updated = 0;
            result.Summary = ImportSummary();
            return fail(saved.Message + QStringLiteral("\r\nLine# %1 Employee# %2").arg(row.line).arg(row.empNo));
        }
    }
    if (!tx.commit()) {
        result.Inserted = result.Updated = 0;
        result.Summary = ImportSummary();
        return fail(connection.lastError());
    }
    // Filled in only after the commit, so it counts rows that are really stored.
    result.Summary.Imported = result.Inserted + result.Updated;
    result.Message = QStringLiteral("Import %1 Adjustment Completed").arg(kind);
    return result;
}

} // namespace maintenance
