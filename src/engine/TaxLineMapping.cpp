/*
 * Turns a year of payroll items into amounts on an employee's income-year record and Appendix 8A
 * main row. LoadTaxLineRunData reads items and setup for the whole run into one TaxLineRunData,
 * and TaxLineSetupProblems uses it to list incomplete setup before the first employee.
 * MapEmployeePayItems then handles the employee in dm.FEmpNo: some amounts go straight to the
 * record or the store, others gather in EmployeeTaxLines. TransferLineTotals comes last and moves
 * the gathered totals into the record. For allowances, MapAllowanceItem decides the effects and
 * the helpers here apply them.
 */
#include "TaxLineMapping.h"

#include "Appendix8AStore.h"
#include "DataModule3.h"
#include "GenerationLog.h"
#include "RowAmounts.h"
#include "TaxLineMessages.h"
#include "TaxLineSetupCheck.h"
#include "common/RunFeedback.h"
#include "platform/db/Admin.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

namespace {

bool failed(const db::Query& q, QString* error)
{
    *error = q.lastError();
    return false;
}

// The detail rows of the run's company only: joined to their pay-history row of the company.
QString companyJoin(const QString& company, const QString& table)
{
    // Without a company there is no join and no :COMPANY parameter in the text, so LoadItemSums
    // binds COMPANY under the same condition; the two tests must stay in step.
    if (company.isEmpty())
        return {};
    return QStringLiteral(" JOIN P_HTRX ON P_HTRX.EMPCODE = %1.EMPCODE AND P_HTRX.CYCLE = %1.CYCLE AND "
                          "P_HTRX.PERIOD = %1.PERIOD AND P_HTRX.COMPANY = :COMPANY")
        .arg(table);
}

// Sums of one pay-detail table per employee and code for the periods, in employee and code order.
bool LoadItemSums(db::Connection& conn, const QString& table, const QString& codeColumn, const QString& amountColumn,
                  const QString& period1, const QString& period2, const QString& company,
                  QHash<QString, std::vector<PayItemSum>>& sums, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT %1.EMPCODE, %1.%2, SUM(%1.%3) FROM %1").arg(table, codeColumn, amountColumn) +
             companyJoin(company, table) +
             QStringLiteral(" WHERE %1.PERIOD >= :PERIOD1 AND %1.PERIOD <= :PERIOD2 GROUP BY %1.EMPCODE, %1.%2 "
                            "ORDER BY %1.EMPCODE, %1.%2")
                 .arg(table, codeColumn));
    q.bind(QStringLiteral("PERIOD1"), period1);
    q.bind(QStringLiteral("PERIOD2"), period2);
    if (!company.isEmpty())
        q.bind(QStringLiteral("COMPANY"), company);
    // Rows arrive sorted by code within an employee and are appended, so each vector keeps code
    // order; a second load into the same hash would add the items again.
    const bool read = q.readEach([&](const db::Row& row) {
        sums[row.toString(0).trimmed()].push_back({row.toString(1).trimmed(), RowAmount(row, 2)});
        return true;
    });
    return read || failed(q, error);
}

// A setup table's tax line by code for the year: the first row of a code counts; NULL reads as empty.
bool LoadSetupLines(db::Connection& conn, const QString& sql, const QString& year, QHash<QString, QString>& lines,
                    std::optional<QString>* first, QString* error)
{
    db::Query q(conn);
    q.setSql(sql);
    q.bind(QStringLiteral("YEAR"), year);
    if (!q.open())
        return failed(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString line = q.value(1).isNull() ? QString() : q.value(1).toString().trimmed();
        // The first row read fills `first` even when its line is empty, so a set optional says
        // that the year has a setup row, not that the row has a tax line.
        if (first && !*first)
            *first = line;
        const QString code = q.value(0).toString().trimmed();
        if (!lines.contains(code))
            lines.insert(code, line);
    }
    return true;
}

// Accepts T, 1, Y and TRUE in either case and with blanks around them, so " y " counts as true;
// anything else, empty text included, is false.
bool IsTrue(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    return t == QLatin1String("T") || t == QLatin1String("1") || t == QLatin1String("Y") || t == QLatin1String("TRUE");
}

// The periods of overtime, shift and rest-day items: a converted year starts after the conversion month.
QString FirstItemPeriod(const TDataModule3& dm, bool converted)
{
    const QString year = dm.Context().IncomeYear;
    if (!converted)
        return year + QStringLiteral("01");
    // Takes the month from the fifth and sixth characters and adds one: 201806 gives 6 + 1 = 7, so
    // items start at 201807. A December conversion gives 201813, which lies after the last period
    // 201812 and so selects no items.
    const int month = dm.IR8APARA().Text(QStringLiteral("CONVERTPERIOD")).mid(4, 2).toInt() + 1;
    return year + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// Finds the record member for a flag name from CommunityFundFlagColumn. The five names here must
// match the codes listed there, since an unknown name gives null and MapEmployeePayItems then sets
// no flag.
QString* FlagColumn(Ir8aRecord& record, const QString& column)
{
    if (column == QLatin1String("ISCDAC")) return &record.ISCDAC;
    if (column == QLatin1String("ISEUCF")) return &record.ISEUCF;
    if (column == QLatin1String("ISSINDA")) return &record.ISSINDA;
    if (column == QLatin1String("ISMOSQ")) return &record.ISMOSQ;
    if (column == QLatin1String("ISCOMC")) return &record.ISCOMC;
    return nullptr;
}

// Set replaces the amount and Add builds on it, so 100 with a change of 40 becomes 40 or 140. An
// unknown column name ends the mapping with an error.
bool ApplyToRecord(Ir8aRecord& record, const ColumnChange& change, QString* error)
{
    Currency* column = record.Amount(change.column);
    if (!column) {
        *error = QStringLiteral("IR8AR has no amount column %1.").arg(change.column);
        return false;
    }
    *column = change.op == ColumnOp::Set ? change.amount : *column + change.amount;
    return true;
}

// The employee's Appendix 8A main row, appended when missing.
bool MainRow(Appendix8AStore& store, const QString& empNo, Appendix8ARow& row, QString* error)
{
    QString readError;
    std::optional<Appendix8ARow> main = store.FindMain(empNo, &readError);
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    if (!main) {
        if (!store.AppendMain(empNo, error))
            return false;
        main = Appendix8ARow();
    }
    row = *main;
    return true;
}

// Collects the changes in one map and writes them with a single UpdateMain. An item with no
// appendix effect leaves before MainRow, which would otherwise append a main row for an employee
// who needs none.
bool ApplyToAppendix(Appendix8AStore& store, const QString& empNo, const AllowanceEffects& effects, QString* error)
{
    if (effects.appendix.isEmpty() && !effects.markRetrenchment)
        return true;
    Appendix8ARow main;
    if (!MainRow(store, empNo, main, error))
        return false;
    QVariantMap values;
    for (const ColumnChange& change : effects.appendix) {
        // A value already pending in the map goes before the stored one, so that repeated changes
        // to a column build on each other: stored 100 with Add 50 and Add 20 gives 150, then 170.
        const Currency current = values.contains(change.column) ? Currency::fromVariant(values.value(change.column))
                                                                : main.Amount(change.column);
        values.insert(change.column,
                      (change.op == ColumnOp::Set ? change.amount : current + change.amount).toVariant());
    }
    // N is only the starting value; an answer already in the row is kept.
    if (effects.markRetrenchment && main.Text(QStringLiteral("RETRENCH_APPROVED")).trimmed().isEmpty())
        values.insert(QStringLiteral("RETRENCH_APPROVED"), QStringLiteral("N"));
    return store.UpdateMain(empNo, values, error);
}

// The integer tax line of an overtime, shift or rest-day item; nothing when its setup is incomplete.
std::optional<int> IntegerLine(const QHash<QString, QString>& lines, const QString& code)
{
    const auto it = lines.find(code);
    if (it == lines.end() || it->isEmpty())
        return std::nullopt;
    return it->toInt();
}

} // namespace

// Stops at the first statement that fails. It does not touch data.allowances or data.history; the
// allowances must be in place before TaxLineSetupProblems and MapEmployeePayItems read them. Pass
// a new TaxLineRunData, because the item sums are appended.
bool LoadTaxLineRunData(TDataModule3& dm, const Appendix8AStore& store, TaxLineRunData& data, QString* error)
{
    db::Connection& conn = dm.Connection();
    const QString& year = dm.FYear;
    const QString& company = dm.FCompanyCode;
    const Appendix8ARow& para = dm.IR8APARA();
    data.isConverted = para.Text(QStringLiteral("IS_CONVERTED")).trimmed() == QLatin1String("T");
    data.nsp1 = para.Text(QStringLiteral("NSP1")).trimmed();
    data.nsp2 = para.Text(QStringLiteral("NSP2")).trimmed();
    data.benefit.batch = dm.FBatch;
    // Both the setting and the column must be there; if either is absent, BenefitRule drops home
    // leave items.
    data.benefit.homeLeaveColumnsExist =
        para.Has(QStringLiteral("IS_OVERWRITE_HLP")) && store.HasColumn(QStringLiteral("HOME_LEAVE_PASSAGE"));
    data.benefit.overwriteHomeLeave = IsTrue(para.Text(QStringLiteral("IS_OVERWRITE_HLP")));

    // A converted year is split into two ranges that must not overlap: items by code from the
    // month after the conversion, and employee sums from P_HTRX up to the conversion month. For
    // 201806 that is 201807 to 201812 here and up to 201806 further down.
    const QString firstItemPeriod = FirstItemPeriod(dm, data.isConverted);
    const QString lastItemPeriod = dm.Context().IncomeYear + QStringLiteral("12");
    if (!LoadItemSums(conn, QStringLiteral("P_DTRXOT"), QStringLiteral("OTTYPE"), QStringLiteral("OTAMT"),
                      firstItemPeriod, lastItemPeriod, company, data.overtime, error) ||
        !LoadItemSums(conn, QStringLiteral("P_DTRXSF"), QStringLiteral("SHIFT_STATUS"), QStringLiteral("SHIFTAMT"),
                      firstItemPeriod, lastItemPeriod, company, data.shift, error))
        return false;
    // The payroll keeps rest-day pay apart from 2018 on.
    if (dm.Context().IncomeYearNo() >= 2018 &&
        !LoadItemSums(conn, QStringLiteral("P_DTRXRD"), QStringLiteral("RESTDAY_TYPE"), QStringLiteral("AMOUNT"),
                      firstItemPeriod, lastItemPeriod, company, data.restDay, error))
        return false;

    db::Query q(conn);
    if (data.isConverted) {
        q.setSql(QStringLiteral("SELECT EMPCODE, SUM(OTAMT), SUM(SHIFTAMT) FROM P_HTRX WHERE PERIOD >= :PERIOD1 AND "
                                "PERIOD <= :PERIOD2") +
                 (company.isEmpty() ? QString() : QStringLiteral(" AND COMPANY = :COMPANY")) +
                 QStringLiteral(" GROUP BY EMPCODE ORDER BY EMPCODE"));
        q.bind(QStringLiteral("PERIOD1"), dm.FPeriod1);
        q.bind(QStringLiteral("PERIOD2"), para.Text(QStringLiteral("CONVERTPERIOD")).trimmed());
        if (!company.isEmpty())
            q.bind(QStringLiteral("COMPANY"), company);
        if (!q.open())
            return failed(q, error);
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            data.convertedMonths.insert(q.value(0).toString().trimmed(),
                                        {Currency::fromVariant(q.value(1)), Currency::fromVariant(q.value(2))});
    }

    // The sort orders fix two choices in LoadSetupLines: which of several rows of a code counts
    // and which row is the year's first. Rest days pass nullptr because the converted months hold
    // only overtime and shift sums.
    if (!LoadSetupLines(conn,
                        QStringLiteral("SELECT OTTYPE, IS_TAX FROM PPARA_OT WHERE YEAR = :YEAR ORDER BY OTTYPE, OT_DESC"),
                        year, data.overtimeLines, &data.firstOvertimeLine, error) ||
        !LoadSetupLines(conn,
                        QStringLiteral("SELECT SHIFT_STATUS, IS_TAX FROM PPARA_SF WHERE YEAR = :YEAR ORDER BY "
                                       "SHIFT_STATUS, SHIFT_DESC"),
                        year, data.shiftLines, &data.firstShiftLine, error) ||
        !LoadSetupLines(conn,
                        QStringLiteral("SELECT RESTDAY_TYPE, RESTDAY_TAX FROM PPARA_RD WHERE YEAR = :YEAR ORDER BY "
                                       "RESTDAY_TYPE"),
                        year, data.restDayLines, nullptr, error))
        return false;

    // DESC is a reserved word in SQL, hence the quotes. BFIELD is brought to upper case since
    // BenefitRule compares it with upper-case names and uses it as the column name.
    q.setSql(QStringLiteral("SELECT ALLOW_CODE, IS_TAX, \"DESC\", BFIELD FROM ALLOWNCE WHERE YEAR = :YEAR"));
    q.bind(QStringLiteral("YEAR"), year);
    if (!q.open())
        return failed(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.allowanceSetup.insert(q.value(0).toString().trimmed(),
                                   {q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                                    q.value(3).toString().trimmed().toUpper()});

    q.setSql(QStringLiteral("SELECT MAPFIELD FROM CODE WHERE CATEGORY = :CATEGORY AND APY_MSG IS NOT NULL AND "
                            "COALESCE(TRIM(CODE), '') <> ''"));
    q.bind(QStringLiteral("CATEGORY"), QStringLiteral("MED"));
    if (!q.open())
        return failed(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        data.medicalBenefitCodes.insert(q.value(0).toString().trimmed());

    q.setSql(QStringLiteral("SELECT EMP_NO, CODE1_AMT, CODE2_AMT FROM CONTR_FUND WHERE YEAR = :YEAR ORDER BY EMP_NO, "
                            "CATEGORY"));
    q.bind(QStringLiteral("YEAR"), year);
    if (!q.open())
        return failed(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString empNo = q.value(0).toString().trimmed();
        if (!data.mosqFunds.contains(empNo))
            data.mosqFunds.insert(empNo, {Currency::fromVariant(q.value(1)), Currency::fromVariant(q.value(2))});
    }

    QString why;
    const QStringList appendixColumns = db::columnNames(conn, QStringLiteral("IRDX8A"), &why);
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    for (const QString& name : appendixColumns)
        data.appendixColumns << name.toUpper();
    return true;
}

// Walks the items in the same order and with the same skips as MapEmployeePayItems, so the two
// must be changed together; a check that skips more would let the mapping stop in the middle of a
// run.
QStringList TaxLineSetupProblems(const TaxLineRunData& data, const QStringList& empNos)
{
    QList<UsedPayCode> used;
    QSet<QString> seen;
    auto use = [&](PayItemKind kind, const QString& code, std::optional<QString> line, const QString& benefitField,
                   bool medical) {
        // The kind is part of the key, so an overtime code and a shift code with the same text are
        // checked separately, while a code shared by many employees is taken once.
        const QString key = QString::number(static_cast<int>(kind)) + QLatin1Char('|') + code;
        if (seen.contains(key))
            return;
        seen.insert(key);
        used.append({kind, code, std::move(line), benefitField, medical});
    };
    auto lineOf = [](const QHash<QString, QString>& lines, const QString& code) -> std::optional<QString> {
        const auto it = lines.find(code);
        return it == lines.end() ? std::nullopt : std::optional<QString>(*it);
    };
    for (const QString& empNo : empNos) {
        for (const PayItemSum& item : data.overtime.value(empNo)) {
            if (!item.amount.isZero())
                use(PayItemKind::Overtime, item.code, lineOf(data.overtimeLines, item.code), {}, false);
        }
        for (const PayItemSum& item : data.shift.value(empNo))
            use(PayItemKind::Shift, item.code, lineOf(data.shiftLines, item.code), {}, false);
        for (const PayItemSum& item : data.restDay.value(empNo))
            use(PayItemKind::RestDay, item.code, lineOf(data.restDayLines, item.code), {}, false);
        for (const PayItemSum& item : data.allowances.value(empNo)) {
            const auto setup = data.allowanceSetup.find(item.code);
            if (setup == data.allowanceSetup.end())
                continue;
            use(PayItemKind::Allowance, item.code, setup->taxLine, setup->benefitField,
                data.medicalBenefitCodes.contains(item.code));
        }
    }
    return CheckTaxLineSetup(used, data.appendixColumns);
}

// Works in a fixed order: converted months, coded overtime, shift and rest-day items, allowances,
// then the sums over them. A false return does not undo changes already made here, which is why
// the setup check belongs before it.
bool MapEmployeePayItems(TDataModule3& dm, Appendix8AStore& store, const TaxLineRunData& data, RunFeedback& feedback,
                         EmployeeTaxLines& lines, QString* error)
{
    const QString empNo = dm.FEmpNo;
    db::Connection& conn = dm.Connection();
    Ir8aRecord& record = dm.Records().FindOrAppend(empNo, QStringLiteral("C"));
    lines = {};
    Currency fundPaidByEmployer;
    bool nspSeen = false;
    auto setupIncomplete = [&](const QString& message) {
        *error = message;
        return false;
    };

    if (data.isConverted && data.convertedMonths.contains(empNo)) {
        // The whole sum goes to one line. Without any setup row a nonzero sum is only reported and
        // the mapping goes on; a zero sum passes without a message.
        const auto [overtime, shift] = data.convertedMonths.value(empNo);
        if (data.firstOvertimeLine)
            lines.totals.AddToTaxLine(data.firstOvertimeLine->toInt(), overtime);
        else if (!overtime.isZero())
            feedback.AddMessage(TaxLineMessages::ConvertedOvertimeWithoutSetup(empNo, overtime.toString(2), dm.FYear));
        if (data.firstShiftLine)
            lines.totals.AddToTaxLine(data.firstShiftLine->toInt(), shift);
        else if (!shift.isZero())
            feedback.AddMessage(TaxLineMessages::ConvertedShiftWithoutSetup(empNo, shift.toString(2), dm.FYear));
    }

    for (const PayItemSum& item : data.overtime.value(empNo)) {
        // The zero test comes before the lookup, so an overtime type whose amounts cancel out
        // needs no tax line. Shift and rest-day items below have no such test and need one even at
        // zero.
        if (item.amount.isZero())
            continue;
        const std::optional<int> line = IntegerLine(data.overtimeLines, item.code);
        if (!line)
            return setupIncomplete(TaxLineMessages::OvertimeTypeUndefined(item.code));
        lines.totals.AddToTaxLine(*line, item.amount);
    }
    for (const PayItemSum& item : data.shift.value(empNo)) {
        const std::optional<int> line = IntegerLine(data.shiftLines, item.code);
        if (!line)
            return setupIncomplete(TaxLineMessages::ShiftStatusUndefined(item.code));
        lines.totals.AddToTaxLine(*line, item.amount);
    }
    for (const PayItemSum& item : data.restDay.value(empNo)) {
        const std::optional<int> line = IntegerLine(data.restDayLines, item.code);
        if (!line)
            return setupIncomplete(TaxLineMessages::RestDayTypeUndefined(item.code));
        lines.totals.AddToTaxLine(*line, item.amount);
    }

    AllowanceContext context;
    context.empNo = empNo;
    context.nsp1 = data.nsp1;
    context.nsp2 = data.nsp2;
    context.noRoundFund = dm.FNoRoundFund;
    if (data.mosqFunds.contains(empNo))
        context.mosqFund = data.mosqFunds.value(empNo);
    context.benefit = data.benefit;
    for (const PayItemSum& pay : data.allowances.value(empNo)) {
        const auto setup = data.allowanceSetup.find(pay.code);
        // A code with no ALLOWNCE row is passed over without a message, as in
        // TaxLineSetupProblems.
        if (setup == data.allowanceSetup.end())
            continue;
        const AllowanceItem item{pay.code, setup->taxLine, setup->benefitField, pay.amount,
                                 data.medicalBenefitCodes.contains(pay.code)};
        const AllowanceEffects effects = MapAllowanceItem(item, context);
        if (effects.cancelEdit)
            return setupIncomplete(effects.messages.join(QLatin1Char('\n')));
        for (const QString& message : effects.messages)
            feedback.AddMessage(message);
        if (effects.supplementaryBonus) {
            lines.supplementaryBonus += *effects.supplementaryBonus;
            continue;
        }
        nspSeen = nspSeen || effects.nspItem;
        if (effects.lineTotal)
            lines.totals.Add(*effects.lineTotal, item.amount);
        // Gathered over the items because the write after the loop sets the column to one value
        // and does not add to it.
        fundPaidByEmployer += effects.fundPaidByEmployer;
        for (const ColumnChange& change : effects.record) {
            if (!ApplyToRecord(record, change, error))
                return false;
        }
        for (const QString& flag : effects.recordFlags) {
            if (QString* column = FlagColumn(record, flag))
                *column = QStringLiteral("X");
        }
        if (!ApplyToAppendix(store, empNo, effects, error))
            return false;
        if (effects.logItem) {
            if (!LogNegativeItem(conn, dm.Context().UserId, empNo, item.code, setup->desc, item.amount, item.taxLine,
                                 error))
                return false;
            lines.negativeLogged = lines.negativeLogged || (IsLoggedNegativeLine(item.taxLine) && item.amount < Currency());
        }
    }

    // Rebuilds the total from its parts and so replaces the running sum the items added. GRATUITY2
    // stays out, as in GratuityRule: with 1000 in GRATUITY1, 5000 in GRATUITY2 and zero elsewhere
    // the result is 1000. This must come before TransferLineTotals, whose Line7 amount would
    // otherwise be lost.
    record.GRATUITYAMT = record.GRATUITY1 + record.GRATUITY3 + record.GRATUITY4 + record.GRATUITY5;

    // The overseas employer contribution of an original document goes to its Appendix 8A main row.
    if (dm.FBatch == QLatin1String("O") && !fundPaidByEmployer.isZero()) {
        Appendix8ARow main;
        if (!MainRow(store, empNo, main, error) ||
            !store.UpdateMain(empNo, {{QStringLiteral("FUND_PAID_EMPLOYER"), fundPaidByEmployer.toVariant()}}, error))
            return false;
    }

    // The record may have been found with an amount from before, so having no NSP item among the
    // allowances means zero, not unchanged.
    if (!nspSeen)
        record.NSPAMT = Currency();
    return true;
}

Currency FixedAllowanceOf(const TDataModule3& dm, const QString& socsoClass, const QDate& hired,
                          const QDate& terminated)
{
    const Appendix8ARow& para = dm.IR8APARA();
    FixedAllowanceInput input;
    input.ALLW = para.Amount(QStringLiteral("ALLW"));
    input.METHOD = para.Text(QStringLiteral("METHOD")).trimmed();
    input.GROUPID = para.Text(QStringLiteral("GROUPID")).trimmed();
    input.SOCSO_CLASS = socsoClass;
    input.HIRED_DATE = hired;
    input.TERMINATION_DATE = terminated;
    input.year = dm.Context().IncomeYearNo();
    input.daysInYear = dm.FDaysInYear;
    input.formE = dm.FFormE;
    return GetProRatedAllowance(input);
}

// Call it once per employee and after MapEmployeePayItems: it adds to most columns, so a second
// call would count the totals twice.
void TransferLineTotals(Ir8aRecord& record, const EmployeeTaxLines& lines, Currency fixedAllowance,
                        const std::optional<PayHistorySums>& history, bool roundDown, bool noRoundFund)
{
    const TaxLineTotals& t = lines.totals;
    // Allowances on lines such as 3, 4 and 5 went straight into the columns, while overtime, shift
    // and rest-day items on the same lines wait in the totals, so += joins both.
    record.BONUS += t.Total(LineTotal::Line2);
    record.COMMISSIONAMT += t.Total(LineTotal::Line4);
    record.PENSIONAMT += t.Total(LineTotal::Line5);
    record.TRANSAMT += t.Total(LineTotal::Line6And61);
    record.ENTERAMT += t.Total(LineTotal::Line62);
    // Rounded by itself before it is added, so the cents of the other amounts in OTHERAMT stay as
    // they are.
    record.OTHERAMT += RoundAmount(fixedAllowance, roundDown);
    record.OTHERAMT += t.Total(LineTotal::Line63);
    record.GRATUITYAMT += t.Total(LineTotal::Line7);
    record.DIRECTORFEE += t.Total(LineTotal::Line3);
    // The sign is dropped after the sum: 0 with a total of -300 becomes 300.
    record.LIPD = (record.LIPD + t.Total(LineTotal::Line98)).abs();

    record.DIRECTORFEE = RoundAmount(record.DIRECTORFEE, roundDown);
    record.LIPD = RoundFundAmount(record.LIPD, noRoundFund);

    if (history) {
        record.PAIDCPF = history->CPFEMPEE.isZero() ? QStringLiteral("F") : QStringLiteral("T");
        // GROSSWAGE is set, not added to: 36000 BASIC, -500 TOTAL_NPL and 1200 on Line1 give 36700
        // before rounding.
        record.GROSSWAGE = RoundAmount(history->BASIC + history->TOTAL_NPL + t.Total(LineTotal::Line1), roundDown);
    }
}
