/*
 * Writes the CPF detail file: a header and one fixed-width record for each employee who passes
 * QualifiesForIr8s, with no trailer. WriteIr8sFile loads the monthly source rows first, then gives
 * each employee's rows to Detail, which asks GetIr8sMonthAmount for 12 months of six columns and
 * sums them. That function chooses between stored IR8S rows and year-to-date sums, and corrects
 * the latter for bonuses. The header shares its employer fields with the IR8A file.
 */
#include "Ir8sFile.h"

#include "DataModule4.h"
#include "EmployeeFields.h"
#include "IncomeTaxErrorLog.h"
#include "IncomeTaxFields.h"
#include "IncomeTaxRecordFile.h"
#include "Ir8aFile.h"
#include "QualifiesForIr8s.h"
#include "SubmissionEmployee.h"
#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "engine/Ir8aRecord.h"
#include "engine/Ir8sSourceRows.h"
#include "engine/RecordCompletion.h"
#include "shell/WorkingContext.h"

namespace {

const QString file = QStringLiteral("IR8S");
// The record has room for three slots of 75 characters, pos 819 to 1043. Another slot would have
// to come out of the closing blanks.
constexpr int RefundSlots = 3;

QString Blanks(int width) { return QString(width, QLatin1Char(' ')); }

// "T" gives "Y", "F" gives "N", anything else a blank.
QString YesNo(const QString& value)
{
    const QString v = TrimStr(value);
    if (v == QLatin1String("T"))
        return QStringLiteral("Y");
    if (v == QLatin1String("F"))
        return QStringLiteral("N");
    return QStringLiteral(" ");
}

// This header has no "08" after the year, unlike the IR8A one, so it ends in 932 blanks instead of
// 930 to reach 1200. The company type is written unchecked.
QString Header(const IncomeTaxWriter& w)
{
    IncomeTaxErrorLog& log = w.log;
    const Appendix8ARow& para = w.dm.ir8apara();
    log.IncomeTaxCurrentEmployee.clear();

    const QString payerIdType = TrimStr(RowText(para, QStringLiteral("PAYER_ID"), log));
    if (payerIdType.isEmpty())
        log.AppendErrorLog(QStringLiteral("Organization ID TYPE cannot be blank !"));
    const QString authorised = AuthorisedPersonField(w);
    const QString registration = EmployerRegistrationField(w.dm, log);
    const QString employer = Latin1Text(GetEmployerName(w.dm, log), QStringLiteral("COMPANY"), log);

    return QStringLiteral("0") + PadTextField(RowText(para, QStringLiteral("COMPANY_TYPE"), log), 1) +
           PadTextField(w.dm.Context().IncomeYear, 4) + PadTextField(payerIdType, 1) +
           EmployerHeaderFields(w, registration, authorised, employer) + Blanks(30) + PadTextField(file, 10) +
           Blanks(932);
}

// Pos 2 to 14: the identity type and number without the IR8A file's checks.
QString Identity(const SubmissionEmployee& e, IncomeTaxErrorLog& log)
{
    const PlainIdentity id = EmployeePlainIdentity(e);
    if (id.type == QLatin1String(" "))
        log.AppendErrorLog(QStringLiteral("Employee ") + e.EMP_NO +
                           QStringLiteral(" NRIC/Fin/Work Permit#/Passport# cannot be blank!"));
    return id.type + PadTextField(Latin1Text(id.number, QStringLiteral("NEW_IC"), log), 12);
}

// One 75-character refund slot. Without a refund the amounts are zero and the dates blank, so the
// width stays the same and later slots do not move. The offsets count from the slot's start: three
// dates of 8 follow the first 7-character amount, which puts ER_REFUND at 31.
QString RefundSlot(const Appendix8ARow* refund, const QString& place, int position, IncomeTaxErrorLog& log)
{
    const auto amount = [&](const QString& column, int offset) {
        const Currency value = refund ? refund->Amount(column) : Currency();
        return NumberField(FormatIncomeTaxAmount(QStringLiteral("0"), value), 7, place, position + offset, log);
    };
    const auto date = [&](const QString& column) { return refund ? DateField(RowDate(*refund, column)) : Blanks(8); };
    return amount(QStringLiteral("ADD_WAGES"), 0) + date(QStringLiteral("ADD_FROM_DATE")) +
           date(QStringLiteral("ADD_TO_DATE")) + date(QStringLiteral("ADD_PAY_DATE")) +
           amount(QStringLiteral("ER_REFUND"), 31) + amount(QStringLiteral("ER_INT"), 38) +
           date(QStringLiteral("REFUND_ER_DATE")) + amount(QStringLiteral("EE_REFUND"), 53) +
           amount(QStringLiteral("EE_INT"), 60) + date(QStringLiteral("REFUND_EE_DATE"));
}

QString Detail(const IncomeTaxWriter& w, const SubmissionEmployee& e, const Ir8aRecord& r, const Appendix8ARow& a8)
{
    IncomeTaxErrorLog& log = w.log;
    const TDataModule4& dm = w.dm;
    const QString& emp = e.EMP_NO;
    const QString place = DetailPlace(emp, file);
    const QString& year = dm.Context().IncomeYear;

    QString rec = QStringLiteral("1") + Identity(e, log);
    rec += EmployeeNameField(e, log);

    // Sums per column over the year. They add the whole-dollar values just written, so the totals
    // agree with the monthly fields.
    std::array<qint64, 6> totals{};
    int position = 95;
    for (int month = 1; month <= 12; ++month) {
        // The month is zero-filled to two digits, as in "202303", because periods are compared as
        // text.
        const QString period = year + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
        for (std::size_t c = 0; c < totals.size(); ++c) {
            const qint64 q = GetIr8sMonthAmount(w.dm.Ir8sSource(), emp, period, Ir8sMonthColumns()[c],
                                                dm.Context().AssessmentYear());
            totals[c] += q;
            rec += CentsField(Currency::fromWhole(q), 9, place, position, log);
            position += 9;
        }
    }
    // The 72 monthly fields of 9 characters end at 742, so the totals start at 743 and end at 784.
    for (const qint64 total : totals) {
        rec += WholeDollarField(Currency::fromWhole(total), 7, place, position, log);
        position += 7;
    }

    rec += DateField(RowDate(a8, QStringLiteral("OVERSEA_FROM")));
    rec += DateField(RowDate(a8, QStringLiteral("OVERSEA_TO")));
    rec += YesNo(a8.Text(QStringLiteral("OVERSEA_CONTRIBUTE")));
    rec += YesNo(a8.Text(QStringLiteral("IS_CAPPING")));
    // For income year 2023 this means approved on or after 1 January 2021.
    const bool recentPr = !IsEmptyDate(e.PR_APPROVE_DATE) && e.PR_APPROVE_DATE >= QDate(year.toInt() - 2, 1, 1);
    if (recentPr) {
        rec += QStringLiteral("Y");
        // The stored status comes first, and an unknown one gives a blank. FUND_LEVY decides only
        // when the status is empty.
        const QString status = TrimStr(a8.Text(QStringLiteral("PR_CONT_STATUS")));
        if (!status.isEmpty())
            rec += YesNo(status);
        else
            rec += TrimStr(e.FUND_LEVY) == QLatin1String("PR_ER") ? QStringLiteral("Y") : QStringLiteral("N");
    } else {
        rec += Blanks(2);
    }
    // Blank only when both amounts are zero. With a variance and no payment in lieu, the field
    // shows a zero amount.
    if (r.VARIANCE == Currency() && r.PAYMENT_IN_LIEU == Currency())
        rec += Blanks(7);
    else
        rec += WholeDollarField(r.PAYMENT_IN_LIEU, 7, place, 805, log);
    rec += WholeDollarField(r.VOLEMPEE, 7, place, 812, log);

    const std::vector<Appendix8ARow>& refunds = dm.Refunds(emp);
    if (refunds.size() > RefundSlots)
        log.AppendErrorLog(QStringLiteral("Employee ") + emp +
                           QStringLiteral(" has more than 3 CPF refund records; the 4th and later are not written!"));
    for (int slot = 0; slot < RefundSlots; ++slot) {
        // The slots are always all written, so a missing refund is passed as null. They start at
        // 819, 894 and 969.
        const Appendix8ARow* refund = slot < static_cast<int>(refunds.size()) ? &refunds[slot] : nullptr;
        rec += RefundSlot(refund, place, 819 + 75 * slot, log);
    }
    return rec + Blanks(107 + 50);
}

} // namespace

// The order is the column order in the file, for each month and again for the totals. Detail
// indexes this array with its own six totals, so both must keep the same size.
const std::array<QString, 6>& Ir8sMonthColumns()
{
    static const std::array<QString, 6> columns{QStringLiteral("CPFOWWAGE"),  QStringLiteral("OWCPFEMPER"),
                                                QStringLiteral("OWCPFEMPEE"), QStringLiteral("CPFAWWAGE"),
                                                QStringLiteral("AWCPFEMPER"), QStringLiteral("AWCPFEMPEE")};
    return columns;
}

// Bonuses of the income year are subtracted and later ones added. December also takes in the
// following months up to the assessment year's December; another month takes only its own. With
// income year 2023 and assessment year 2024, 500.75 in 202312 and 300 in 202403 give -500 + 300 =
// -200 for December.
qint64 GetBonusAwAdjustment(const Ir8sSourceRows& rows, const QString& empNo, const QString& period,
                            const QString& assessmentYear)
{
    qint64 r = 0;
    const bool december = period.mid(4, 2) == QLatin1String("12");
    const QString last = assessmentYear + QStringLiteral("12");
    for (const EmployeeBonusRow& bonus : rows.Bonuses(empNo)) {
        if (bonus.PERIOD < period)
            continue;
        // Leaving the loop here relies on the rows being in ascending period order; unsorted rows
        // would lose bonuses.
        if (bonus.PERIOD > last || (!december && bonus.PERIOD != period))
            break;
        const qint64 amount = TruncCurrencyToDollars(bonus.BONUS);
        r += bonus.PERIOD.left(4) == rows.IncomeYear() ? -amount : amount;
    }
    return r;
}

qint64 GetIr8sMonthAmount(const Ir8sSourceRows& rows, const QString& empNo, const QString& period,
                          const QString& column, const QString& assessmentYear)
{
    qint64 q = 0;
    // A January row switches the employee to the stored IR8S rows for the whole year. A month
    // missing there then counts as 0 and does not fall back to the year-to-date sums.
    if (rows.HasIr8sJanuary(empNo)) {
        if (const Ir8sMonthRow* row = rows.Ir8sRow(empNo, period); row && row->Column(column))
            q = TruncCurrencyToDollars(*row->Column(column));
    } else if (const Ir8sMonthAmounts* row = rows.YtdSums(empNo, period); row && row->Column(column)) {
        q = TruncCurrencyToDollars(*row->Column(column));
        // Only additional wages from the year-to-date sums are corrected: 1000 with an adjustment
        // of -200 gives 800. Without a sum for the month no adjustment is made.
        if (column.compare(QLatin1String("CPFAWWAGE"), Qt::CaseInsensitive) == 0)
            q += GetBonusAwAdjustment(rows, empNo, period, assessmentYear);
    }
    // The sign is dropped, so a net -200 is reported as 200, and Detail's totals add it as
    // positive.
    return q < 0 ? -q : q;
}

IncomeTaxFileResult WriteIr8sFile(const IncomeTaxWriter& w)
{
    IncomeTaxFileResult result;
    const QString path = w.options.Ir8sFile;
    w.feedback.SetProgressText(QStringLiteral("Ready for writing..........") + path);

    IncomeTaxRecordFile out;
    QString error;
    const auto stop = [&](RunStatus status, const QString& message) {
        return StopFile(w, out, path, result, status, message);
    };
    if (TrimStr(path).isEmpty())
        return stop(RunStatus::Error, QStringLiteral("The IR8S file has no name."));
    // The figures' rows are read here, after the run's generation; a failed read stops the file.
    (void)w.dm.Ir8sSource();
    // Done before the file is opened, so a failed read is caught before any output is started.
    if (!w.dm.LookupError().isEmpty())
        return stop(RunStatus::Error, w.dm.LookupError());
    if (!OpenRunFile(w, out, path, &error))
        return stop(RunStatus::Error, error);
    if (!out.WriteRecord(Header(w), &error))
        return stop(RunStatus::Error, error);

    const QString label = QStringLiteral("IR8S Process Employee ");
    w.feedback.BeginProgress(static_cast<int>(w.employees.size()), label);
    for (const SubmissionEmployee& e : w.employees) {
        if (!StepEmployee(w, label, e.EMP_NO))
            return stop(RunStatus::Cancelled, {});
        Appendix8ARow a8;
        FindRunIrdx8a(w, e.EMP_NO, a8);
        const Ir8aRecord* record = w.dm.Ir8ar(e.EMP_NO, QStringLiteral("C"));
        // Read before the null test, so that a failed lookup stops the run instead of looking like
        // an employee without a row.
        if (!w.dm.LookupError().isEmpty())
            return stop(RunStatus::Error, w.dm.LookupError());
        // Employees without a type "C" row are skipped without a message, just like those who do
        // not qualify.
        if (!record || !QualifiesForIr8s(e, *record, a8, w.dm))
            continue;
        const auto detail = [&] { return Detail(w, e, *record, a8); };
        if (!WriteDetailRecord(w, out, e.EMP_NO, QStringLiteral("IR8S"), detail, result.Count, &error))
            return stop(RunStatus::Error, error);
    }
    w.feedback.EndProgress();

    w.feedback.SetProgressText(QStringLiteral("File(IR8S) have been generated."));
    // The file is kept only when at least one detail was written.
    if (!FinishFile(out, path, result.Count > 0, &error))
        return stop(RunStatus::Error, error);
    result.CountLabel = QStringLiteral("Total IR8S Employee Count : ") + QString::number(result.Count);
    return result;
}
