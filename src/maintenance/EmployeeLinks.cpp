/*
 * Links the employee records that share a tax number by writing pairs of employee numbers to
 * EMPMERGE, and prints those pairs as a report. GenerateLinks rebuilds the whole table in one
 * transaction: it empties it, runs linkCeasedRecord for each shared number, then
 * LinkConsecutiveRecords for the numbers still shared by records not ended before the year, and
 * stores the hire dates last. The second pass relies on the rows of the first to avoid linking a
 * pair twice. The report side reads the stored pairs back with the employees' names and hands them
 * to the layout.
 */
#include "maintenance/EmployeeLinks.h"

#include "engine/EmployeeMerge.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace maintenance {

namespace {

// A blank tax number is no identity: records without one are never one person.
const QString kTaxNumberGiven = QStringLiteral("income_tax_ac_no IS NOT NULL AND TRIM(income_tax_ac_no) <> ''");

// One EMPLOYEE row as both passes compare it. rowOf fills it by position, so the order of the
// fields must stay as it is there.
struct EmployeeRow {
    QString empNo;
    QString company;
    QDate hired;
    QDate terminated;
};

EmployeeRow rowOf(const db::Query& q)
{
    return {q.asString(QStringLiteral("emp_no")), q.asString(QStringLiteral("company_code")),
            q.asDate(QStringLiteral("hired_date")), q.asDate(QStringLiteral("termination_date"))};
}

// Reads an EMPLOYEE query into rows; the query must select the four columns rowOf asks for. On
// failure the list keeps its former content and only the error is set. No rows is a success with
// an empty list.
bool readRows(db::Query& q, QList<EmployeeRow>* rows, QString* error)
{
    if (!q.open()) {
        *error = QStringLiteral("SQL Error : ") + q.lastError();
        return false;
    }
    rows->clear();
    for (q.first(); !q.eof(); q.next())
        rows->push_back(rowOf(q));
    return true;
}

// The link's hire date is stored for all links at the end of the run, as the generation stores it.
bool appendLink(db::Connection& connection, const QString& first, const QString& second, QString* error)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("INSERT INTO EMPMERGE (EMP_NO1, EMP_NO2) VALUES (:EMP_NO1, :EMP_NO2)"));
    q.bind(QStringLiteral("EMP_NO1"), first);
    q.bind(QStringLiteral("EMP_NO2"), second);
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    return true;
}

// The first pass for one tax number: the most recently hired record that ceased in the year, linked
// with the most recently hired other record.
bool linkCeasedRecord(db::Connection& connection, const shell::WorkingContext& context, const QString& taxNumber,
                      QString* error)
{
    db::Query q(connection);
    // The hire date must be given because the newest hire is taken from the top of this order.
    q.setSql(QStringLiteral("SELECT emp_no, company_code, hired_date, termination_date FROM EMPLOYEE "
                            "WHERE income_tax_ac_no = :TAX AND termination_date BETWEEN :JAN1 AND :DEC31 "
                            "AND hired_date IS NOT NULL ORDER BY hired_date DESC"));
    q.bind(QStringLiteral("TAX"), taxNumber);
    q.bind(QStringLiteral("JAN1"), context.YearStart());
    q.bind(QStringLiteral("DEC31"), context.YearEnd());
    QList<EmployeeRow> ceased;
    if (!readRows(q, &ceased, error))
        return false;
    // Nobody of this number ceased in the year: nothing to link, which is not an error.
    if (ceased.isEmpty())
        return true;
    const EmployeeRow c = ceased.front();

    q.setSql(QStringLiteral("SELECT emp_no, company_code, hired_date, termination_date FROM EMPLOYEE "
                            "WHERE income_tax_ac_no = :TAX AND hired_date <= :DEC31 ORDER BY hired_date DESC"));
    q.bind(QStringLiteral("TAX"), taxNumber);
    q.bind(QStringLiteral("DEC31"), context.YearEnd());
    QList<EmployeeRow> candidates;
    if (!readRows(q, &candidates, error))
        return false;
    if (candidates.isEmpty())
        return true;
    // The last candidate is only a fallback. The loop replaces it with the newest hire under
    // another employee number; when every candidate is the ceased record itself, the fallback is
    // that record and the test on equal numbers below drops it.
    EmployeeRow k = candidates.back();
    for (const EmployeeRow& row : candidates) {
        if (row.empNo != c.empNo) {
            k = row;
            break;
        }
    }

    // In multi-company mode a link never crosses companies. Only the one candidate chosen above is
    // tested; an older one is not tried in its place.
    if (c.company != k.company && context.MultiCompany)
        return true;
    // A record that ended before 1 January has no part in this year. One without a termination
    // date is still running and passes.
    if (k.terminated.isValid() && k.terminated < context.YearStart())
        return true;
    if (k.empNo == c.empNo)
        return true;
    // EMP_NO1 is the record that ended first. With c ended 31 March and k ended 30 September the
    // row is (c, k); with the dates exchanged it is (k, c). Equal dates, or a k still running,
    // fall through to (c, k).
    if (c.terminated.isValid() && k.terminated.isValid() && c.terminated < k.terminated)
        return appendLink(connection, c.empNo, k.empNo, error);
    if (c.terminated.isValid() && k.terminated.isValid() && k.terminated < c.terminated)
        return appendLink(connection, k.empNo, c.empNo, error);
    return appendLink(connection, c.empNo, k.empNo, error);
}

// The tax numbers held by more than one of the records that meet the condition. The condition goes
// into the SQL as text, so values belong in the binds. An empty list means either no shared number
// or a failed query; the caller tells them apart by the error text, which must be empty
// beforehand.
QStringList taxNumbers(db::Connection& connection, const QString& where, const QVariantMap& binds, QString* error)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT income_tax_ac_no FROM EMPLOYEE WHERE ") + where +
             QStringLiteral(" GROUP BY income_tax_ac_no HAVING COUNT(*) > 1 ORDER BY income_tax_ac_no"));
    q.bindAll(binds);
    QStringList result;
    if (!q.open()) {
        *error = q.lastError();
        return result;
    }
    for (q.first(); !q.eof(); q.next())
        result << q.asString(QStringLiteral("income_tax_ac_no"));
    return result;
}

} // namespace

// Looks for the pair in both orders, since the first pass orders a pair by termination date and
// the second by hire date. A failed query also gives false.
bool IsPairLinked(db::Connection& connection, const QString& first, const QString& second)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM EMPMERGE WHERE (EMP_NO1 = :A AND EMP_NO2 = :B) "
                            "OR (EMP_NO1 = :B AND EMP_NO2 = :A)"));
    q.bind(QStringLiteral("A"), first);
    q.bind(QStringLiteral("B"), second);
    return q.open() && q.asInt(QStringLiteral("N")) > 0;
}

QStringList ListSharedTaxNumbers(db::Connection& connection, const shell::WorkingContext& context, QString* error)
{
    // The brackets keep the OR inside the condition; without them a blank tax number with a later
    // termination date would be let in. The filter works before the count: of two records, one
    // ended before 1 January, only one is counted and the number is not listed.
    return taxNumbers(connection, kTaxNumberGiven + QStringLiteral(" AND (termination_date IS NULL OR termination_date >= :JAN1)"),
                      {{QStringLiteral("JAN1"), context.YearStart()}}, error);
}

// Pairs the records of one tax number in order of hire, two at a time. Rows A, B, C, D give A-B
// and C-D but no B-C; of three rows the last stays without a partner. In multi-company mode only
// the selected company's records are read, so a listed number may have a single row here and give
// no link.
bool LinkConsecutiveRecords(db::Connection& connection, const shell::WorkingContext& context, const QString& taxNumber,
                            RunFeedback& feedback, QString* error)
{
    db::Query q(connection);
    q.addLine(QStringLiteral("SELECT emp_no, company_code, hired_date, termination_date FROM EMPLOYEE"));
    q.addLine(QStringLiteral("WHERE income_tax_ac_no = :TAX"));
    if (context.MultiCompany) {
        q.addLine(QStringLiteral("AND company_code = :COMPANY"));
        q.bind(QStringLiteral("COMPANY"), context.SelectedCompany);
    }
    // The employee number settles equal hire dates, so the pairs come out the same on each run.
    q.addLine(QStringLiteral("ORDER BY hired_date, emp_no"));
    q.bind(QStringLiteral("TAX"), taxNumber);
    QList<EmployeeRow> rows;
    if (!readRows(q, &rows, error))
        return false;
    if (rows.isEmpty())
        return true;
    EmployeeRow p = rows.front();
    int at = 0;
    bool ok = true;
    feedback.BeginProgress(100, QStringLiteral("Process income_tax_ac_no "));
    while (at + 1 < rows.size()) {
        // Ending here leaves ok true: the links made so far stand and GenerateLinks goes on with
        // the next number.
        if (!feedback.StepProgress())
            break;
        const EmployeeRow& r = rows.at(++at);
        // A record is not linked to itself; the later row of the same employee number takes over
        // as the first of the pair.
        if (r.empNo == p.empNo) {
            p = r;
            continue;
        }
        if (!IsPairLinked(connection, p.empNo, r.empNo) && !appendLink(connection, p.empNo, r.empNo, error)) {
            // Leaves the loop instead of returning, so that EndProgress() still closes the
            // progress begun above.
            ok = false;
            break;
        }
        // Both rows of the pair are used up, also when it was linked already; the next row starts
        // a new pair.
        if (++at >= rows.size())
            break;
        p = rows.at(at);
    }
    feedback.EndProgress();
    return ok;
}

// Empties the whole table, whichever way a link came into it. Within GenerateLinks this belongs to
// the run's transaction.
RunResult ClearLinks(db::Connection& connection)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("DELETE FROM EMPMERGE"));
    return q.exec() ? RunResult::Success() : RunResult::Failure(q.lastError());
}

// The number of all stored links; a failed query counts as 0.
int LinkCount(db::Connection& connection)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM EMPMERGE"));
    return q.open() ? q.asInt(QStringLiteral("N")) : 0;
}

LinkRun GenerateLinks(db::Connection& connection, const shell::WorkingContext& context, RunFeedback& feedback)
{
    LinkRun run;
    db::Transaction tx(connection);
    if (!tx.isOpen()) {
        run.result = RunResult::Failure(connection.lastError());
        return run;
    }
    run.result = ClearLinks(connection);
    if (!run.result.IsOk())
        return run;
    QString error;
    const QStringList shared = taxNumbers(connection, kTaxNumberGiven, {}, &error);
    if (!error.isEmpty()) {
        run.result = RunResult::Failure(error);
        return run;
    }
    // The commit is needed here too: the old links have been deleted, and that must last even when
    // there is nothing new to link.
    if (shared.isEmpty()) {
        run.message = QStringLiteral("There is no redundant NRIC / FIN number found in the database. You need not to link anything.");
        if (!tx.commit())
            run.result = RunResult::Failure(connection.lastError());
        return run;
    }
    for (const QString& tax : shared) {
        if (!linkCeasedRecord(connection, context, tax, &error)) {
            run.result = RunResult::Failure(error);
            return run;
        }
    }
    const QStringList active = ListSharedTaxNumbers(connection, context, &error);
    if (!error.isEmpty()) {
        run.result = RunResult::Failure(error);
        return run;
    }
    for (const QString& tax : active) {
        if (!LinkConsecutiveRecords(connection, context, tax, feedback, &error)) {
            run.result = RunResult::Failure(error);
            return run;
        }
    }
    // Has to follow both passes, because appendLink inserts the pairs without a hire date.
    if (!StoreEarlierHireDate(connection, QString(), &error)) {
        run.result = RunResult::Failure(error);
        return run;
    }
    if (!tx.commit()) {
        run.result = RunResult::Failure(connection.lastError());
        return run;
    }
    // Counted from the table after the commit, so it covers the links of both passes.
    run.linked = LinkCount(connection);
    run.message = QStringLiteral("Link process done.\r\nNumber of record(s) linked: ") + QString::number(run.linked);
    return run;
}

// Gives the message for a row that links an employee to itself, else an empty text. Two empty
// numbers pass, as a row not yet filled in.
QString CheckLinkRow(const QString& first, const QString& second)
{
    if (!first.isEmpty() && first == second)
        return QStringLiteral("Duplicated EmployeeNo#! From Employee:") + first + QStringLiteral(" Employee : ") + second;
    return {};
}

QList<LinkReportRow> LinkReportRows(db::Connection& connection, QString* error)
{
    db::Query q(connection);
    // The outer joins keep a link in the report when one of its employees is not in EMPLOYEE.
    q.setSql(QStringLiteral("SELECT M.EMP_NO1, A.EMP_NAME AS NAME1, M.EMP_NO2, B.EMP_NAME AS NAME2, M.HIRED_DATE "
                            "FROM EMPMERGE M LEFT JOIN EMPLOYEE A ON A.EMP_NO = M.EMP_NO1 "
                            "LEFT JOIN EMPLOYEE B ON B.EMP_NO = M.EMP_NO2 ORDER BY M.EMP_NO1"));
    QList<LinkReportRow> rows;
    if (!q.open()) {
        *error = q.lastError();
        return rows;
    }
    for (q.first(); !q.eof(); q.next())
        rows.push_back({q.asString(QStringLiteral("EMP_NO1")), q.asString(QStringLiteral("NAME1")).left(30),
                        q.asString(QStringLiteral("EMP_NO2")), q.asString(QStringLiteral("NAME2")).left(30),
                        q.asDate(QStringLiteral("HIRED_DATE"))});
    return rows;
}

// Builds the fixed layout; the rows come later through Load(). The layout holds the address of
// rows_, so Load() refills that same object.
LinkReport::LinkReport(const QString& companyName)
{
    using report::mm;
    const QStringList fields = {QStringLiteral("EMP_NO1"), QStringLiteral("NAME1"), QStringLiteral("EMP_NO2"),
                                QStringLiteral("NAME2"), QStringLiteral("HIRED_DATE")};
    rows_.setFields(fields);
    layout_.page().setPaper(report::Paper::A4, report::Orientation::Portrait).setMargins(6350);
    layout_.setDocumentName(QStringLiteral("Link Employee Report")).setPreviewCaption(QStringLiteral("Link Employee Report"));
    layout_.setMainSource(&rows_);
    auto& title = layout_.title().setHeight(mm(22));
    title.addLabel(QStringLiteral("lblTitle"), QStringLiteral("Link Employee Report"))
        .setGeometry(0, 0, mm(120), mm(8))
        .setFont(QStringLiteral("Arial"), 14)
        .setBold();
    title.addLabel(QStringLiteral("lblCompany"), companyName)
        .setGeometry(0, mm(9), mm(120), mm(6))
        .setFont(QStringLiteral("Arial"), 10);
    title.addSystemVariable(QStringLiteral("sysPage"), report::SystemVariableKind::PageNumberDesc)
        .setGeometry(mm(140), 0, mm(57), mm(5))
        .setFont(QStringLiteral("Arial"), 8)
        .setAlignment(report::Align::Right);
    title.addSystemVariable(QStringLiteral("sysPrinted"), report::SystemVariableKind::PrintDateTime)
        .setGeometry(mm(140), mm(6), mm(57), mm(5))
        .setFont(QStringLiteral("Arial"), 8)
        .setAlignment(report::Align::Right);
    // Positions, widths and headings go by the index of the field list, so a new column needs an
    // entry in each. The columns stand 2 mm apart (0 + 28, next at 30) and end at 174 + 23 = 197
    // mm, the length of the header line.
    const QList<int> left = {0, mm(30), mm(87), mm(117), mm(174)};
    const QList<int> width = {mm(28), mm(55), mm(28), mm(55), mm(23)};
    const QStringList headings = {QStringLiteral("EMP_NO"), QStringLiteral("NAME"), QStringLiteral("LINK TO"),
                                  QStringLiteral("NAME"), QStringLiteral("HIRED_DATE")};
    auto& header = layout_.pageHeader().setHeight(mm(7));
    auto& detail = layout_.detail().setHeight(mm(5));
    for (int i = 0; i < fields.size(); ++i) {
        header.addLabel(QStringLiteral("lbl") + fields.at(i), headings.at(i))
            .setGeometry(left.at(i), 0, width.at(i), mm(5))
            .setFont(QStringLiteral("Arial"), 9)
            .setBold();
        detail.addDataText(QStringLiteral("txt") + fields.at(i), fields.at(i))
            .setGeometry(left.at(i), 0, width.at(i), mm(5))
            .setFont(QStringLiteral("Arial"), 8);
    }
    // A long name is printed in smaller type rather than cut.
    for (const char* name : {"txtNAME1", "txtNAME2"})
        layout_.element(QString::fromLatin1(name)).setShrinkToFit();
    header.addLine(QStringLiteral("lineHeader"), report::LinePosition::Bottom).setGeometry(0, mm(5), mm(197), mm(1));
}

// Replaces the report's rows with the links now stored. The old rows go first, so a failed read
// leaves the report empty. The separate failure text keeps something already in the caller's error
// from being taken for a failure.
bool LinkReport::Load(db::Connection& connection, QString* error)
{
    rows_.clear();
    QString failure;
    const QList<LinkReportRow> rows = LinkReportRows(connection, &failure);
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    for (const LinkReportRow& row : rows)
        rows_.addRow(QVariantList{row.empNo1, row.name1, row.empNo2, row.name2, row.hiredDate});
    return true;
}

} // namespace maintenance
