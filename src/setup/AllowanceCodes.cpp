/*
 * Keeps the yearly ALLOWNCE rows together with the data tied to them: the running number in TRNNO,
 * the report column in RTABLE, the ledger line in GLBODY and the audit rows in USERAUDIT. Add,
 * Change and Delete each open a transaction, write the audit rows first, then the data, and commit
 * last, so an early return leaves everything uncommitted. PlanDeletion only reads and belongs
 * before Delete, which repeats none of its checks. Rows travel as maps with upper-case keys, and a
 * stored row also carries its row id, which YearRows puts in and Change and Delete need.
 */
#include "setup/AllowanceCodes.h"

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "setup/TableRow.h"
#include "shell/DbHelpers.h"

namespace setup {

namespace {

// YearRows selects the row id under this name; Change and Delete read it back to address exactly
// that row. Because YearRows upper-cases its keys, RowIdKey has to be upper case too.
const QString Rid = QString::fromLatin1(RowIdKey);

// A column missing from the map and a stored NULL both come back as an empty string, so callers
// test for emptiness only.
QString text(const AllowanceRow& row, const QString& column)
{
    const QVariant v = row.value(column);
    return v.isNull() ? QString() : v.toString();
}

// Trims but keeps the case, which matches the trimmed codes that UsedCodes returns.
QString code(const AllowanceRow& row) { return text(row, QStringLiteral("ALLOW_CODE")).trimmed(); }

// An audit failure has already been shown by the audit routine; the store stops without a second box.
bool exec(db::Connection& conn, const QString& sql, const QVariantMap& binds, QString* error)
{
    db::Query q(conn);
    q.setSql(sql);
    q.bindAll(binds);
    if (q.exec())
        return true;
    *error = q.lastError();
    // The text is written on failure only, so a chain of calls joined by && ends with the reason
    // of the first statement that failed.
    return false;
}

} // namespace

const std::vector<ListEntry>& TaxItems()
{
    // The value is what gets stored and need not be the number in the caption: item 63 is stored
    // as 6. The list is built on the first call, and the reference stays valid for the rest of the
    // run.
    static const std::vector<ListEntry> items = {
        {"1", "1. Gross Salary"},
        {"2", "2. Bonus"},
        {"3", "3. Director fees"},
        {"4", "4. Commission"},
        {"41", "41.Commission - Preceeding Year Income"},
        {"5", "5. Pension"},
        {"61", "61. Allowance - Transport"},
        {"62", "62. Allowance - Entertainment"},
        {"6", "63. Allowance - Other"},
        {"9", "9.  Oversea Contribution by Employer"},
        {"71", "71. Gratuity"},
        {"72", "72. Compensation for Loss Office"},
        {"73", "73. Notice Pay$  (By Employer)"},
        {"74", "74. Ex-gratia payment$"},
        {"75", "75. Gratuity - Other payment"},
        {"12", "12. Benefit In Kinds"},
        {"0", "0. Not Taxable"},
        {"98", "98. Life Insurance Premiums"},
        {"99", "99. Other Fund Contribution"},
        {"", "Undefined item"},
    };
    return items;
}

const std::vector<ListEntry>& BenefitColumns()
{
    static const std::vector<ListEntry> columns = {
        {"INTEREST_PAYMENT", "Interest Payment"},
        {"LIFE_INSURANCE", "Life Insurance"},
        {"FREE_HOLIDAY", "Free Holiday"},
        {"DRIVER", "Driver Benefit"},
        {"AV/RENT_EMPLOYEE", "Rent Paid By Employee"},
        {"EDUCATIOANL_EXPENSE", "Education Expenses"},
        {"NON_MONETORY_AWARD", "Non monetory  Award"},
        {"CLUD_FEE", "Club Fees"},
        {"ASSET_GAIN", "Asset Gains"},
        {"VEHICLE_COST", "Vehicle Costs"},
        {"CAR_BENEFIT", "CAR_BENEFIT"},
        {"OTHER_BENEFIT", "OTHER_BENEFIT"},
        {"HOME_LEAVE_PASSAGE", "Home Leave Passage"},
    };
    return columns;
}

bool IsFundCode(const QString& c)
{
    // Spaces around the code are ignored, but case counts: " CDAC " is a fund code, "cdac" is not.
    static const QStringList funds = {"CDAC", "COMC", "EUCF", "SINDA", "MOSQ"};
    return funds.contains(c.trimmed());
}

bool ShowsRed(const AllowanceRow& row, const QStringList& usedCodes)
{
    // Only a blank IS_TAX counts as having no tax line. The item "0" (Not Taxable) is a choice
    // already made, so a used code with "0" is not red.
    const QString c = code(row);
    return usedCodes.contains(c) && text(row, QStringLiteral("IS_TAX")).trimmed().isEmpty() && !IsFundCode(c);
}

// The context is held by reference, so it must outlive the store, and a changed income year takes
// effect at the next call.
AllowanceCodeStore::AllowanceCodeStore(db::Connection& connection, const shell::WorkingContext& context)
    : conn_(connection), ctx_(context)
{
    db::Query q(conn_);
    // The condition is false for every row, so the query brings back column names without data. If
    // it fails, columns_ stays empty, and YearRows then refuses any order.
    q.setSql(QStringLiteral("SELECT * FROM ALLOWNCE WHERE 0"));
    if (q.open())
        columns_ = q.fieldNames();
}

// A failed query also answers false, the same as a missing row.
bool AllowanceCodeStore::HasCompanySetup() const
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT YEAR FROM PAYPARA1 WHERE YEAR = :YEAR"));
    q.bind(QStringLiteral("YEAR"), ctx_.IncomeYear);
    return q.open() && !q.eof();
}

std::vector<AllowanceRow> AllowanceCodeStore::YearRows(const QString& orderBy, QString* error) const
{
    std::vector<AllowanceRow> rows;
    // A column name cannot be bound like a value and has to go into the SQL text, so only names
    // found in columns_ get that far.
    if (!columns_.contains(orderBy, Qt::CaseInsensitive)) {
        if (error)
            *error = QStringLiteral("Unknown order ") + orderBy;
        return rows;
    }
    db::Query q(conn_);
    // Rows with equal values in the chosen column fall back to the code and then to insertion
    // order, so the list keeps the same order between calls.
    q.setSql(QStringLiteral("SELECT %1 AS %2, * FROM ALLOWNCE WHERE YEAR = :YEAR ORDER BY \"%3\", ALLOW_CODE, %4")
                 .arg(db::rowId(conn_), Rid, orderBy.toUpper(), db::insertionOrder(conn_)));
    q.bind(QStringLiteral("YEAR"), ctx_.IncomeYear);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return rows;
    }
    for (bool on = q.first(); on && !q.eof(); on = q.next()) {
        AllowanceRow row;
        // Upper-case keys let the fixed names used elsewhere, such as ALLOW_CODE, find their value
        // whatever case the query returns.
        for (const QString& f : q.fieldNames())
            row.insert(f.toUpper(), q.value(f));
        rows.push_back(row);
    }
    return rows;
}

QStringList AllowanceCodeStore::UsedCodes() const
{
    // The codes are trimmed in SQL so that ShowsRed can compare them with a trimmed row code. When
    // the query fails the list is empty, and no row shows red.
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT DISTINCT TRIM(ALLW_DED_CODE) AS CODE FROM P_DTRXAW WHERE PERIOD >= :FROM AND "
                            "PERIOD <= :TO ORDER BY 1"));
    q.bind(QStringLiteral("FROM"), ctx_.FirstPeriod());
    q.bind(QStringLiteral("TO"), ctx_.LastPeriod());
    QStringList out;
    if (q.open())
        for (bool on = q.first(); on && !q.eof(); on = q.next())
            out << q.asString(QStringLiteral("CODE"));
    return out;
}

AllowanceRow AllowanceCodeStore::NewRow() const
{
    // Every column gets an entry, null at first, so the row has the same keys as a stored one
    // apart from the row id.
    AllowanceRow row;
    for (const QString& c : columns_)
        row.insert(c.toUpper(), QVariant());
    // The first four characters of the edit period are its year: "202403" gives "2024".
    row.insert(QStringLiteral("YEAR"), ctx_.EditPeriod().left(4));
    row.insert(QStringLiteral("IS_FUND"), QStringLiteral("N"));
    return row;
}

namespace {

// The ledger line of a stored code; the notices are for the user afterwards.
bool ledgerStep(db::Connection& conn, const AllowanceRow& row, QStringList* notices, QString* error)
{
    const QString allowCode = text(row, QStringLiteral("ALLOW_CODE")).trimmed();
    const QString account = text(row, QStringLiteral("GLCODE")).trimmed();
    const QVariantMap byCode = {{QStringLiteral("CODE"), allowCode.toUpper()}};
    // Without an account the code may have no ledger line, so clearing GLCODE on an existing code
    // removes what an earlier store wrote.
    if (account.isEmpty())
        return exec(conn, QStringLiteral("DELETE FROM GLBODY WHERE UPPER(TRIM(ALLOW_DED_CODE)) = :CODE"), byCode, error);

    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT GLCODE FROM GLCODE WHERE TRIM(GLCODE) = :GL"));
    q.bind(QStringLiteral("GL"), account);
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    // An account that is not defined does not stop the store; the user is told afterwards and the
    // header lookup still runs.
    if (q.eof())
        *notices << QStringLiteral("GL Account# not defined !");
    QString side;
    QString line;
    // Credit is tried before debit and the first hit ends the loop, so an account with headers on
    // both sides gets the credit line.
    for (const char* dc : {"C", "D"}) {
        db::Query h(conn);
        h.setSql(QStringLiteral("SELECT LINE FROM GLHEADER WHERE CATEGORY = 'CST' AND DEBIT_CREDIT = :DC AND "
                                "UPPER(TRIM(GLCODE)) = :GL"));
        h.bind(QStringLiteral("DC"), QString::fromLatin1(dc));
        h.bind(QStringLiteral("GL"), account.toUpper());
        if (!h.open()) {
            *error = h.lastError();
            return false;
        }
        if (!h.eof()) {
            side = QString::fromLatin1(dc);
            line = h.asString(QStringLiteral("LINE"));
            break;
        }
    }
    // Without a header there is no side or line to write. The step still succeeds, and a GLBODY
    // row the code already has is left as it is.
    if (side.isEmpty()) {
        *notices << QStringLiteral("GL Header not defined yet !");
        return true;
    }
    // If a code has several GLBODY rows, the first inserted one is the row that gets updated.
    db::Query found(conn);
    found.setSql(QStringLiteral("SELECT %1 AS RID FROM GLBODY WHERE UPPER(TRIM(ALLOW_DED_CODE)) = :CODE ORDER BY %2 LIMIT 1")
                     .arg(db::rowId(conn), db::insertionOrder(conn)));
    found.bindAll(byCode);
    if (!found.open()) {
        *error = found.lastError();
        return false;
    }
    // One set of values serves both statements; RID is named in the UPDATE alone and is null when
    // no row was found.
    const QVariantMap values = {{QStringLiteral("DC"), side},
                                {QStringLiteral("CODE"), text(row, QStringLiteral("ALLOW_CODE"))},
                                {QStringLiteral("LINE"), line},
                                {QStringLiteral("RID"), found.eof() ? QVariant() : found.value(QStringLiteral("RID"))}};
    if (found.eof())
        return exec(conn, QStringLiteral("INSERT INTO GLBODY (DEBIT_CREDIT, ALLOW_DED_CODE, LINE) VALUES (:DC, :CODE, :LINE)"),
                    values, error);
    return exec(conn, QStringLiteral("UPDATE GLBODY SET DEBIT_CREDIT = :DC, ALLOW_DED_CODE = :CODE, LINE = :LINE WHERE ")
                          + db::rowId(conn) + QStringLiteral(" = :RID"),
                values, error);
}

} // namespace

// The row is taken by value because its TRNNO is filled in here. The order is duplicate check,
// number, audit, then the writes, all in one transaction.
CodeStoreResult AllowanceCodeStore::Add(AllowanceRow row)
{
    CodeStoreResult out;
    db::Transaction t(conn_);
    if (!t.isOpen())
        return {RunResult::Failure(conn_.lastError()), {}};
    db::Query dup(conn_);
    // Both sides are trimmed, so "BONUS " and "BONUS" in the same year count as duplicates.
    dup.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM ALLOWNCE WHERE YEAR = :YEAR AND TRIM(ALLOW_CODE) = :CODE"));
    dup.bind(QStringLiteral("YEAR"), ctx_.IncomeYear);
    dup.bind(QStringLiteral("CODE"), code(row));
    if (!dup.open())
        return {RunResult::Failure(dup.lastError()), {}};
    if (dup.asInt(QStringLiteral("N")) > 0)
        return {RunResult::Failure(QStringLiteral("Duplicate Allowance Code found !")), {}};

    db::Query number(conn_);
    number.setSql(QStringLiteral("SELECT %1 AS RID, TRNNO FROM TRNNO ORDER BY %2 LIMIT 1").arg(db::rowId(conn_), db::insertionOrder(conn_)));
    if (!number.open())
        return {RunResult::Failure(number.lastError()), {}};
    // The table holds the last number given out: 41 there makes this row 42, and an empty table
    // starts at 1.
    const int trnno = (number.eof() ? 0 : number.asInt(QStringLiteral("TRNNO"))) + 1;
    // The number must be in the row before the audit call, or the audit row for TRNNO would show
    // it empty.
    row.insert(QStringLiteral("TRNNO"), trnno);

    if (RunResult audited = WriteAllowanceAudit(AuditState::Inserting, {}, row); !audited.IsOk())
        return {audited, {}};
    QString error;
    const QVariantMap numberBinds = {{QStringLiteral("N"), trnno},
                                     {QStringLiteral("RID"), number.eof() ? QVariant() : number.value(QStringLiteral("RID"))}};
    // Each step runs only if the one before succeeded. RTABLE.NO takes the same number as the
    // row's TRNNO, and that is how Change and Delete find the report column later.
    const bool ok =
        WriteTableRow(conn_, QStringLiteral("ALLOWNCE"), row, &error) &&
        exec(conn_, number.eof() ? QStringLiteral("INSERT INTO TRNNO (TRNNO) VALUES (:N)")
                                 : QStringLiteral("UPDATE TRNNO SET TRNNO = :N WHERE ") + db::rowId(conn_) + QStringLiteral(" = :RID"),
             numberBinds, &error) &&
        exec(conn_, QStringLiteral("INSERT INTO RTABLE (NO, HEADING, CODE, DATABASE1, FIELD, WIDTH, TYPE1, HIDE_WAGE) "
                                   "VALUES (:NO, :HEADING, 'AMOUNT', 'ALLW', :FIELD, 12, 'N', 'T')"),
             {{QStringLiteral("NO"), trnno}, {QStringLiteral("HEADING"), text(row, QStringLiteral("DESC"))},
              {QStringLiteral("FIELD"), text(row, QStringLiteral("ALLOW_CODE"))}},
             &error) &&
        ledgerStep(conn_, row, &out.notices, &error);
    // A failure returns an empty notice list, even if ledgerStep had already added one, since
    // notices are meant for a store that happened.
    if (!ok)
        return {RunResult::Failure(error), {}};
    if (!t.commit())
        return {RunResult::Failure(conn_.lastError()), {}};
    return out;
}

// The original supplies the row id and the old values for the audit; the edited row supplies
// everything that is written.
CodeStoreResult AllowanceCodeStore::Change(const AllowanceRow& original, const AllowanceRow& row)
{
    CodeStoreResult out;
    db::Transaction t(conn_);
    if (!t.isOpen())
        return {RunResult::Failure(conn_.lastError()), {}};
    if (RunResult audited = WriteAllowanceAudit(AuditState::Editing, original, row); !audited.IsOk())
        return {audited, {}};
    QString error;
    AllowanceRow target = row;
    // The id comes from the row as it was read, so the write is aimed at that row even if the
    // edited copy lost or changed its id.
    target.insert(Rid, original.value(Rid));
    // The report column is found through TRNNO, so the edited row must still carry the number that
    // Add gave it.
    const bool ok = WriteTableRow(conn_, QStringLiteral("ALLOWNCE"), target, &error) &&
                    exec(conn_, QStringLiteral("UPDATE RTABLE SET HEADING = :HEADING WHERE NO = :NO"),
                         {{QStringLiteral("HEADING"), text(row, QStringLiteral("DESC"))},
                          {QStringLiteral("NO"), row.value(QStringLiteral("TRNNO"))}},
                         &error) &&
                    ledgerStep(conn_, row, &out.notices, &error);
    if (!ok)
        return {RunResult::Failure(error), {}};
    if (!t.commit())
        return {RunResult::Failure(conn_.lastError()), {}};
    return out;
}

RunResult AllowanceCodeStore::WriteAllowanceAudit(AuditState state, const AllowanceRow& stored, const AllowanceRow& row)
{
    db::Table audit(conn_, QStringLiteral("USERAUDIT"));
    shell::Notices notices;
    auto log = [&](const char* operation, const QString& field, const QString& newValue, const QString& oldValue) {
        return shell::LogAuditChange(ctx_.UserId, QString::fromLatin1(operation), QStringLiteral("ALLOWNCE"), nullptr,
                                     audit, newValue, oldValue, field, notices);
    };
    // The notices are captured by reference, so the message holds whatever the audit routine had
    // reported up to the failing call.
    const auto failed = [&notices] { return RunResult::Failure(notices.Texts().join(QLatin1Char('\n'))); };
    // An edit first logs one entry with the code in the field position, which shows the entries
    // after it which code was edited.
    if (state == AuditState::Editing) {
        const QString code = text(stored, QStringLiteral("ALLOW_CODE"));
        if (!log("CHANGE", code, QString(), code))
            return failed();
    }
    // The loop follows the table's columns and not the map's keys, so the row id, which is no
    // column, is never logged.
    for (const QString& c : columns_) {
        const QString column = c.toUpper();
        const bool ok = state == AuditState::Inserting ? log("NEW", c, text(row, column), QString())
                        : state == AuditState::Editing ? log("CHANGE", c, text(row, column), text(stored, column))
                                                       : log("DELETE", c, QString(), text(stored, column));
        if (!ok)
            return failed();
    }
    return RunResult::Success();
}

// Both bounds are inclusive. The caller passes a trimmed code, because only the column side is
// trimmed in the query.
bool AllowanceCodeStore::usedBetween(const QString& c, const QString& from, const QString& to) const
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT 1 FROM P_DTRXAW WHERE TRIM(ALLW_DED_CODE) = :CODE AND PERIOD >= :FROM AND "
                            "PERIOD <= :TO LIMIT 1"));
    q.bind(QStringLiteral("CODE"), c);
    q.bind(QStringLiteral("FROM"), from);
    q.bind(QStringLiteral("TO"), to);
    return q.open() && !q.eof();
}

DeletionPlan AllowanceCodeStore::PlanDeletion(const AllowanceRow& row) const
{
    DeletionPlan plan;
    const QString c = code(row);
    // A row without a code cannot have pay items, so both usage queries are skipped for it.
    if (!c.isEmpty()) {
        // Use in the current year is checked before the fund codes, so a fund code that is in use
        // gives the notice and not the error.
        if (usedBetween(c, ctx_.FirstPeriod(), ctx_.LastPeriod())) {
            plan.notice = QStringLiteral("Sorry !,Allowance code existed in Transaction");
            return plan;
        }
        // Earlier use, up to December of the year before, does not block the deletion but keeps
        // the report column: income year 2024 checks 199001 to 202312.
        plan.keepsReportColumn = usedBetween(c, QStringLiteral("199001"), QString::number(ctx_.IncomeYearNo() - 1) + "12");
    }
    if (IsFundCode(c)) {
        plan.error = QStringLiteral("Sorry,delete reserved code not allowed !");
        return plan;
    }
    plan.asksReserved = c.startsWith('&') || c.startsWith('%');
    return plan;
}

// The row must come from YearRows: its row id selects the ALLOWNCE row and its TRNNO the report
// column. The flag is meant to carry the plan's keepsReportColumn.
RunResult AllowanceCodeStore::Delete(const AllowanceRow& row, bool keepReportColumn)
{
    db::Transaction t(conn_);
    if (!t.isOpen())
        return RunResult::Failure(conn_.lastError());
    if (RunResult audited = WriteAllowanceAudit(AuditState::Deleting, row, {}); !audited.IsOk())
        return audited;
    QString error;
    bool ok = exec(conn_, QStringLiteral("DELETE FROM ALLOWNCE WHERE ") + db::rowId(conn_) + QStringLiteral(" = :RID"),
                   {{QStringLiteral("RID"), row.value(Rid)}}, &error);
    if (ok && !keepReportColumn)
        ok = exec(conn_, QStringLiteral("DELETE FROM RTABLE WHERE NO = :NO"),
                  {{QStringLiteral("NO"), row.value(QStringLiteral("TRNNO"))}}, &error);
    if (!ok)
        return RunResult::Failure(error);
    if (!t.commit())
        return RunResult::Failure(conn_.lastError());
    return RunResult::Success();
}

} // namespace setup
