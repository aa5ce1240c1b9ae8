/*
 * Builds the IR8S gateway text, one block of fixed-width segment lines per qualifying employee.
 * WriteIr8sFile runs a short-lived Ir8sMessage, whose Write gives RunMessage a callback that
 * fetches the employee's rows, tests them and has Detail turn them into lines. Detail writes
 * identity and flag fields, twelve months and a total of six amounts, then dates, two yearly
 * amounts and three refund blocks. A failed query inside Detail travels back through the member
 * error_, which the callback copies out straight after the call.
 */
#include "Ir8sMessage.h"

#include "IraslineFields.h"
#include "common/TextFunctions.h"
#include "engine/Ir8aRecord.h"
#include "engine/RecordCompletion.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"
#include "submission/DataModule4.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/IncomeTaxFields.h"
#include "submission/Ir8sFile.h"
#include "submission/QualifiesForIr8s.h"

#include <array>

namespace gateway {

namespace {

QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

const QString RFF = QStringLiteral("RFF  ");
const QString MOA = QStringLiteral("MOA  ");
const QString DTM = QStringLiteral("DTM  ");
const QString LIN = QStringLiteral("LIN  ");

// The monthly columns with their qualifiers; there is no "403".
const std::array<std::pair<const char*, const char*>, 6> Columns = {{{"400", "CPFOWWAGE"},
                                                                      {"401", "OWCPFEMPER"},
                                                                      {"402", "OWCPFEMPEE"},
                                                                      {"404", "CPFAWWAGE"},
                                                                      {"405", "AWCPFEMPER"},
                                                                      {"406", "AWCPFEMPEE"}}};

class Ir8sMessage {
public:
    explicit Ir8sMessage(const GatewayWriter& w) : w_(w) {}

    IncomeTaxFileResult Write()
    {
        // Raised only for employees who pass the test, so it serves both as the gapless sequence
        // number in the LIN line and as the final count.
        int count = 0;
        MessageLoop loop;
        loop.Kind = GatewayFile::Ir8s;
        loop.Path = w_.options.Ir8sFile;
        loop.ReadyText = QStringLiteral("Ready for writing..........") + loop.Path;
        loop.EmployeeText = QStringLiteral("IR8S Process Employee ");
        loop.DoneText = QStringLiteral("File(IR8S) have been generated.");
        loop.RemoveWhenNobody = true;
        // Captures the locals by reference, so it is valid only while Write is running. Returning
        // true with the lines untouched skips the employee; returning false passes the error on.
        loop.Employee = [&](const SubmissionEmployee& e, QStringList& lines, QString& error) {
            // The zero-values option leaves the IR8S answers as they are.
            const std::vector<Appendix8ARow> rows =
                w_.dm.Irdx8a(e.EMP_NO, QStringLiteral("O"), w_.options.Batch, w_.options.Revision);
            // Without an "O" row a default row stands in, and the qualifying test still runs on
            // it; with several rows only the first counts.
            const Appendix8ARow a8 = rows.empty() ? Appendix8ARow() : rows.front();
            const Ir8aRecord* record = w_.dm.Ir8ar(e.EMP_NO, QStringLiteral("C"));
            // Leaving before the count is raised keeps the numbering closed: if the first and
            // third employees qualify, they get 1 and 2.
            if (!record || !QualifiesForIr8s(e, *record, a8, w_.dm))
                return true;
            lines = Detail(e, *record, a8, ++count);
            error = error_;
            return error.isEmpty();
        };
        IncomeTaxFileResult result = RunMessage(w_, loop);
        if (result.IsOk()) {
            result.Count = count;
            result.CountLabel = QStringLiteral("Total IR8S Employee Count : ") + QString::number(count);
        }
        return result;
    }

private:
    QString Amount(const QString& qualifier, const QString& value, const QString& where)
    {
        // The label names employee and field for the log, for example "Employee E001 MOA 400". The
        // field is 7 wide, the same width as the blank and zero fields written by hand further
        // down.
        return MOA + qualifier + NumberFieldLeft(value, 7, where + QStringLiteral(" MOA ") + qualifier, w_.log);
    }

    QString Date(const QString& qualifier, const QDate& date) { return DTM + qualifier + DateField(date) + QStringLiteral("102"); }

    QStringList Detail(const SubmissionEmployee& e, const Ir8aRecord& r, const Appendix8ARow& a8, int sequence)
    {
        const QString where = QStringLiteral("Employee ") + e.EMP_NO;
        const int year = w_.dm.Context().IncomeYearNo();
        QStringList lines;
        lines << LIN + NumberFieldLeft(QString::number(sequence), 4, where + QStringLiteral(" LIN"), w_.log);
        lines << RFF + QStringLiteral("AWJ1  ");
        lines << IdentityTypeLine(e, false, w_.log);

        const QString contribute = TrimStr(a8.Text(QStringLiteral("OVERSEA_CONTRIBUTE")));
        // Three outcomes: "T" gives Y, "F" gives N, and anything else, including a missing row,
        // gives three blanks so that the line keeps its length.
        lines << RFF + QStringLiteral("AYA") +
                     (contribute == QLatin1String("T")   ? QStringLiteral("Y  ")
                      : contribute == QLatin1String("F") ? QStringLiteral("N  ")
                                                         : Blanks(3));
        // Unlike AYA this has no blank state: whatever is not "T" becomes N.
        lines << RFF + QStringLiteral("AYB") +
                     (TrimStr(a8.Text(QStringLiteral("IS_CAPPING"))) == QLatin1String("T") ? QStringLiteral("Y  ")
                                                                                          : QStringLiteral("N  "));
        const bool resident = !IsEmptyDate(e.PR_APPROVE_DATE);
        QString ayd = Blanks(3);
        // The limit is 1 January two years before the income year. For income year 2023, an
        // approval on 31 December 2020 gives N and one on 1 January 2021 gives Y; without an
        // approval date the field stays blank.
        if (resident)
            ayd = e.PR_APPROVE_DATE < QDate(year - 2, 1, 1) ? QStringLiteral("N  ") : QStringLiteral("Y  ");
        lines << RFF + QStringLiteral("AYD") + ayd;
        const QString status = TrimStr(a8.Text(QStringLiteral("PR_CONT_STATUS")));
        QString aye = Blanks(3);
        // A filled PR_CONT_STATUS decides alone: a value other than "T" or "F" gives blanks and
        // does not fall back to FUND_LEVY. FUND_LEVY is consulted only when the status is empty
        // and there is an approval date.
        if (!status.isEmpty())
            aye = status == QLatin1String("T") ? QStringLiteral("Y  ") : status == QLatin1String("F") ? QStringLiteral("N  ") : Blanks(3);
        else if (resident)
            aye = TrimStr(e.FUND_LEVY) == QLatin1String("PR_ER") ? QStringLiteral("Y  ") : QStringLiteral("N  ");
        lines << RFF + QStringLiteral("AYE") + aye;
        lines << QStringLiteral("NAD  PE ") + PayeeIdentity(e, false, w_.log) + Blanks(204) +
                     FixWidthLeft(Latin1Text(e.EMP_NAME, QStringLiteral("NAD"), w_.log), 80);

        static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        // One slot per entry of Columns, matched by index, so both must grow together. The sums
        // use the same values that are passed to the month lines.
        std::array<qint64, 6> totals{};
        const QString yearText = w_.dm.Context().IncomeYear;
        const QString assessment = QString::number(year + 1);
        for (int m = 1; m <= 12; ++m) {
            lines << LIN + QLatin1String(months[m - 1]);
            // The month is padded to two digits, so March of 2023 becomes "202303"; the assessment
            // passed with it is then "2024".
            const QString period = yearText + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
            for (size_t c = 0; c < Columns.size(); ++c) {
                const qint64 value = GetIr8sMonthAmount(w_.dm.Ir8sSource(), e.EMP_NO, period,
                                                        QLatin1String(Columns[c].second), assessment);
                totals[c] += value;
                lines << Amount(QLatin1String(Columns[c].first), QString::number(value), where);
            }
        }
        lines << LIN + QStringLiteral("TTL");
        for (size_t c = 0; c < Columns.size(); ++c)
            lines << Amount(QLatin1String(Columns[c].first), QString::number(totals[c]), where);
        lines << Date(QStringLiteral("500"), RowDate(a8, QStringLiteral("OVERSEA_FROM")));
        lines << Date(QStringLiteral("501"), RowDate(a8, QStringLiteral("OVERSEA_TO")));
        // A column without a value gives an empty field, so its NULL is read from the row itself.
        bool noPaymentInLieu = false;
        bool noVoluntary = false;
        // On failure the lines built so far are dropped and an empty list returned; the callback
        // recognises the failure by error_, not by the empty list.
        if (!ReadEmptyColumns(e.EMP_NO, noPaymentInLieu, noVoluntary))
            return {};
        // Tested before the NULL flag, so when both amounts are zero a 0 is written even if the
        // column is NULL. Blanks appear only when this test fails and PAYMENT_IN_LIEU is NULL.
        const bool nothingPaid = r.VARIANCE == Currency() && r.PAYMENT_IN_LIEU == Currency();
        lines << (nothingPaid       ? Amount(QStringLiteral("408"), QStringLiteral("0"), where)
                  : noPaymentInLieu ? MOA + QStringLiteral("408") + Blanks(7)
                                    : Amount(QStringLiteral("408"), QString::number(TruncCurrencyToDollars(r.PAYMENT_IN_LIEU)), where));
        lines << (noVoluntary ? MOA + QStringLiteral("409") + Blanks(7)
                              : Amount(QStringLiteral("409"), QString::number(TruncCurrencyToDollars(r.VOLEMPEE)), where));
        lines << RFF + QStringLiteral("AWJ3");
        lines << Refunds(e, where);
        return lines;
    }

    // Whether the employee's "C" row has no PAYMENT_IN_LIEU or no VOLEMPEE at all; false with error_
    // when the row cannot be read.
    bool ReadEmptyColumns(const QString& empNo, bool& noPaymentInLieu, bool& noVoluntary)
    {
        db::Query q(w_.dm.Connection());
        // The flags are read by position, so the order of the two selected expressions must match
        // the value calls below.
        q.setSql(QStringLiteral("SELECT PAYMENT_IN_LIEU IS NULL AS NOPIL, VOLEMPEE IS NULL AS NOVOL FROM IR8AR "
                                "WHERE USERID = :USERID AND EMPCODE = :EMPCODE AND TYPE = 'C'"));
        q.bind(QStringLiteral("USERID"), w_.dm.Context().UserId);
        q.bind(QStringLiteral("EMPCODE"), empNo);
        if (!q.open()) {
            error_ = q.lastError();
            return false;
        }
        // Without a row both flags keep the caller's false, and the amounts come from the record.
        if (!q.eof()) {
            noPaymentInLieu = q.value(0).toInt() != 0;
            noVoluntary = q.value(1).toInt() != 0;
        }
        return true;
    }

    // Three blocks from the employee's refund rows in their order; a missing row gives the zero block
    // with blank dates, and a fourth row is not written.
    QStringList Refunds(const SubmissionEmployee& e, const QString& where)
    {
        // Position sets the qualifier: ADD_WAGES is 410 and EE_INT 414, while the dates below run
        // from 502 to 506. Reordering either list would put values under the wrong qualifier.
        static const char* const amounts[] = {"ADD_WAGES", "ER_REFUND", "ER_INT", "EE_REFUND", "EE_INT"};
        static const char* const dates[] = {"ADD_FROM_DATE", "ADD_TO_DATE", "ADD_PAY_DATE", "REFUND_ER_DATE",
                                            "REFUND_EE_DATE"};
        const std::vector<Appendix8ARow>& refunds = w_.dm.Refunds(e.EMP_NO);
        if (refunds.size() > 3)
            w_.log.AppendErrorLog(QStringLiteral("Employee ") + e.EMP_NO +
                                  QStringLiteral(" has more than 3 CPF refund records; the 4th and later are not written!"));
        QStringList lines;
        for (size_t block = 0; block < 3; ++block) {
            const Appendix8ARow refund = block < refunds.size() ? refunds[block] : Appendix8ARow();
            // One non-zero amount sends all five through Amount, zeros included. The dates do not
            // depend on this flag, so a row with only zero amounts still has its dates written.
            bool zero = true;
            for (const char* column : amounts)
                zero = zero && refund.Amount(QLatin1String(column)) == Currency();
            for (int i = 0; i < 5; ++i) {
                const QString qualifier = QString::number(410 + i);
                lines << (zero ? MOA + qualifier + QStringLiteral("0000000")
                               : Amount(qualifier, refund.Amount(QLatin1String(amounts[i])).toString(0), where));
            }
            for (int i = 0; i < 5; ++i)
                lines << Date(QString::number(502 + i), RowDate(refund, QLatin1String(dates[i])));
        }
        return lines;
    }

    // Held by reference and not owned, so the writer must outlive this object.
    const GatewayWriter& w_;
    // Set by ReadEmptyColumns and not cleared again, so one object serves one run.
    QString error_;
};

} // namespace

IncomeTaxFileResult WriteIr8sFile(const GatewayWriter& writer) { return Ir8sMessage(writer).Write(); }

} // namespace gateway
