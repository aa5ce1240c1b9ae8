/*
 * Writes a header, one detail record per employee and a trailer, each padded to 9300 characters,
 * from the share rows that TDataModule4 holds. WriteIncomeTaxApp8bFile walks the employees and has
 * a DetailBuilder make each record. The builder turns share rows into slots, sums them by section
 * and adds the sums to a FileTotals array shared by all builders of the file. The trailer prints
 * that array, so it can only be made after the last detail.
 */
#include "App8bFile.h"

#include "App8aFile.h"
#include "DataModule4.h"
#include "EmployeeFields.h"
#include "IncomeTaxErrorLog.h"
#include "IncomeTaxFields.h"
#include "IncomeTaxRecordFile.h"
#include "SubmissionEmployee.h"
#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "shell/WorkingContext.h"

#include <array>

namespace {

const QString file = QStringLiteral("A8B");
constexpr int Slots = 15;

QString Blanks(int width) { return QString(width, QLatin1Char(' ')); }
QString Zeros(int width) { return QString(width, QLatin1Char('0')); }

struct Section {
    const char* type;
    const char* letter;
    bool hasExempt;
};
// The index is the section number used below: ExemptAmount picks its column by it, and sections 0
// and 3 have rules of their own in Build and Slot. The types must equal the trimmed TYPE of the
// share rows.
const std::array<Section, 4> sections{{{"A_ESOP", "A", false},
                                       {"B_EESOP", "B", true},
                                       {"C_CSOP", "C", true},
                                       {"D_ERIS", "D", true}}};

Currency ExemptAmount(const ShareAcquisition& row, int section)
{
    switch (section) {
    case 1: return row.EESOP;
    case 2: return row.CSOP;
    case 3: return row.ERIS;
    default: return {};
    }
}

// Only an "ESOP" plan granted before 2003 (or on no recorded date) falls under the old rules.
bool Before2003(const ShareAcquisition& row)
{
    // A grant on 31 December 2002 is before 2003, one on 1 January 2003 is not. Other share types
    // count as from 2003 whatever their date.
    return row.SHARE_TYPE == QLatin1String("ESOP") && (IsEmptyDate(row.DATE_SOG) || row.DATE_SOG < QDate(2003, 1, 1));
}

// The sums of one section: exempt, GROSS_NQTE and GROSS_SOG, each from 2003 and before 2003.
struct SectionTotals {
    std::array<Currency, 6> sums{};
    // The two periods lie side by side: amount 1 (GROSS_NQTE) is at index 2 from 2003 and at 3
    // before 2003.
    Currency& at(int amount, bool before) { return sums[static_cast<size_t>(amount * 2 + (before ? 1 : 0))]; }
};

// The file's totals in the trailer's order: 4 of section A, 6 each of B to D, the four employee totals.
using FileTotals = std::array<Currency, 26>;

// Makes the record of one employee for one group range. It keeps references, so writer, employee
// and totals must outlive it, and Build adds to the totals, so a second call would count the
// employee twice.
class DetailBuilder {
public:
    DetailBuilder(const IncomeTaxWriter& w, const SubmissionEmployee& e, int first, int last, FileTotals& totals)
        : w_(w), e_(e), first_(first), last_(last), totals_(totals), place_(DetailPlace(e.EMP_NO, file))
    {
    }

    QString Build()
    {
        IncomeTaxErrorLog& log = w_.log;
        const QString emp = e_.EMP_NO;
        trace(QStringLiteral("Employee ") + emp + QStringLiteral(" groups %1 to %2").arg(first_).arg(last_));
        QString rec = QStringLiteral("1") + App8IdentityField(e_, log);
        rec += EmployeeNameField(e_, log);
        rec += PadTextField(NationClaimCode(e_, w_.dm, false, log).value_or(QStringLiteral("999")), 3);
        rec += SexAndBirthFields(e_, log);

        std::array<Currency, 4> employee{};
        bool erisAmount = false;
        // Index of the section's first total in totals_: 0, 4, 10 and 16 for A to D; the employee
        // totals follow at 22.
        int base = 0;
        for (int s = 0; s < 4; ++s) {
            const Section& section = sections[static_cast<size_t>(s)];
            const std::vector<ShareAcquisition> rows =
                w_.dm.ShareSection(QLatin1String(section.type), emp, first_, last_);
            // The rows past the 15th are missing from the totals too, since only Slot adds to the
            // sums.
            if (rows.size() > Slots)
                log.AppendErrorLog(QStringLiteral("Employee ") + emp + QStringLiteral(" Appendix 8B section ") +
                                   QLatin1String(section.letter) +
                                   QStringLiteral(" groups %1 to %2 : more than 15 records, the 16th and later are not "
                                                  "written!")
                                       .arg(first_)
                                       .arg(last_));
            SectionTotals sums;
            for (size_t n = 0; n < Slots; ++n) {
                if (n < rows.size()) {
                    rec += Slot(rows[n], s, sums, rec.size() + 1);
                    if (s == 3 && rows[n].ERIS != Currency())
                        erisAmount = true;
                } else {
                    // An empty slot is as long as a filled one: 73 characters of text and dates,
                    // then 75 digits for B to D or 66 for A, which lacks the 9-digit exempt
                    // amount.
                    rec += Blanks(73) + Zeros(section.hasExempt ? 75 : 66);
                }
            }
            const int firstAmount = section.hasExempt ? 0 : 1;
            int slot = base;
            for (int amount = firstAmount; amount < 3; ++amount) {
                for (const bool before : {false, true}) {
                    const Currency total = sums.at(amount, before);
                    totals_[static_cast<size_t>(slot++)] += total;
                    Currency written = total;
                    // A negative exempt total of section D from 2003 is written as zero, while the
                    // trailer's total keeps the signed sum.
                    if (s == 3 && amount == 0 && !before && total < Currency())
                        written = Currency();
                    // Ten zeros hold the place of section D's GROSS_SOG before 2003; the sum
                    // itself still goes into the trailer and employee totals.
                    if (s == 3 && amount == 2 && before)
                        rec += Zeros(10);
                    else
                        rec += CentsField(written, 10, place_, static_cast<int>(rec.size()) + 1, log);
                    // Exempt amounts stay out of the employee totals, whose order is GROSS_NQTE
                    // from and before 2003, then GROSS_SOG from and before 2003.
                    if (amount > 0)
                        employee[static_cast<size_t>((amount - 1) * 2 + (before ? 1 : 0))] += total;
                    trace(QStringLiteral("Section %1 total %2 : %3")
                              .arg(QLatin1String(section.letter))
                              .arg(slot - base)
                              .arg(total.toString()));
                }
            }
            base = slot;
        }
        // The date is needed only if a written section D row has an ERIS amount; rows past the
        // 15th do not count.
        if (erisAmount && IsEmptyDate(RowDate(w_.dm.ir8apara(), QStringLiteral("ERIS_DATE"))))
            log.AppendErrorLog(QStringLiteral("Employee ") + emp + QStringLiteral("ERIS Incorporation Date cannot be blank !"));
        for (size_t i = 0; i < employee.size(); ++i) {
            totals_[22 + i] += employee[i];
            rec += CentsField(employee[i], 11, place_, static_cast<int>(rec.size()) + 1, log);
        }
        return rec + Blanks(185);
    }

private:
    // One share row as 139 characters in section A and 148 in the others. Positions in here count
    // from 1 within the slot, and start turns them into record positions: with start 107, the
    // price at 74 lies at 107 + 74 - 1 = 180.
    QString Slot(const ShareAcquisition& row, int section, SectionTotals& sums, qsizetype start)
    {
        IncomeTaxErrorLog& log = w_.log;
        const int at = static_cast<int>(start);
        const auto p5 = [&](const QString& digits, int position) {
            return NumberField(digits, 12, place_, at + position - 1, log);
        };
        const QString five = QStringLiteral("0.00000");
        QString slot = QStringLiteral(" ") + PadTextField(NormalisePayerId(Latin1Text(row.RCB_NO, QStringLiteral("RCB_NO"), log), log), 12) +
                       PadTextField(Latin1Text(row.COMPY_NAME, QStringLiteral("COMPY_NAME"), log), 40) +
                       PadTextField(Latin1Text(row.SHARE_TYPE, QStringLiteral("SHARE_TYPE"), log), 4) +
                       DateField(row.DATE_SOG) + DateField(row.DATE_ESO);
        slot += p5(FormatIncomeTaxAmount(five, row.PRICE_SO), 74);
        slot += section == 0 ? Zeros(12) : p5(FormatIncomeTaxAmount(five, row.MKT_VAL_SOG), 86);
        slot += p5(FormatIncomeTaxAmount(five, row.MKT_VAL_ESO), 98);
        slot += p5(FormatIncomeTaxAmount(five, row.NUM_SHARE_ACQ), 110);
        const bool before = Before2003(row);
        int position = 122;
        if (section > 0) {
            const Currency exempt = ExemptAmount(row, section);
            sums.at(0, before) += exempt;
            slot += CentsField(exempt, 9, place_, at + position - 1, log);
            position += 9;
        }
        sums.at(1, before) += row.GROSS_NQTE;
        sums.at(2, before) += row.GROSS_SOG;
        slot += CentsField(row.GROSS_NQTE, 9, place_, at + position - 1, log);
        // GROSS_SOG follows the 9 digits of GROSS_NQTE, hence position + 9 - 1. It starts at 131
        // in section A and at 140 elsewhere.
        slot += CentsField(row.GROSS_SOG, 9, place_, at + position + 8, log);
        trace(QStringLiteral("Slot %1 %2 %3 %4 %5 %6")
                  .arg(QString::number(row.PRICE_SO, 'f', 5), QString::number(row.NUM_SHARE_ACQ, 'f', 5),
                       ExemptAmount(row, section).toString(), row.GROSS_NQTE.toString(), row.GROSS_SOG.toString(),
                       before ? QStringLiteral("before 2003") : QStringLiteral("from 2003")));
        return slot;
    }

    void trace(const QString& line) const
    {
        if (w_.options.TraceLine)
            w_.options.TraceLine(line);
    }

    const IncomeTaxWriter& w_;
    const SubmissionEmployee& e_;
    int first_;
    int last_;
    FileTotals& totals_;
    QString place_;
};

QString Header(const IncomeTaxWriter& w)
{
    const Appendix8ARow& para = w.dm.ir8apara();
    w.log.IncomeTaxCurrentEmployee.clear();
    // 9 characters up to PAYER_ID, 221 of employer fields, 8 of date, 37 blanks, 3 of file and
    // 9022 blanks make 9300. Any COMPANY_TYPE other than 6, even an empty one, is written as 9.
    return QStringLiteral("0") +
           (TrimStr(para.Text(QStringLiteral("COMPANY_TYPE"))) == QLatin1String("6") ? QStringLiteral("6")
                                                                                    : QStringLiteral("9")) +
           PadTextField(w.dm.Context().IncomeYear, 4) + QStringLiteral("13") +
           PadTextField(RowText(para, QStringLiteral("PAYER_ID"), w.log), 1) + App8EmployerFields(w) +
           DateField(RowDate(para, QStringLiteral("ERIS_DATE"))) + Blanks(30) + Blanks(7) + file + Blanks(9022);
}

// 7 characters, 26 totals of 14 and 8929 blanks make 9300; the first total stands at position 8,
// the second at 22.
QString Trailer(const IncomeTaxWriter& w, int count, const FileTotals& totals)
{
    w.log.IncomeTaxCurrentEmployee.clear();
    QString record = QStringLiteral("2") + PadTextField(QString::number(count), 6);
    for (size_t i = 0; i < totals.size(); ++i) {
        if (w.options.TraceLine)
            w.options.TraceLine(QStringLiteral("Trailer total %1 : %2").arg(i + 1).arg(totals[i].toString()));
        record += CentsField(totals[i], 14, TrailerPlace(file), static_cast<int>(record.size()) + 1, w.log);
    }
    return record + Blanks(8929);
}

} // namespace

IncomeTaxFileResult WriteIncomeTaxApp8bFile(const IncomeTaxWriter& w, const QString& path, int firstGroup,
                                            int lastGroup, const QString& kind)
{
    IncomeTaxFileResult result;
    // Tested before the file is opened, so that an existing file of the name is not touched.
    if (w.dm.QueryIR8BCheck(firstGroup, lastGroup) == 0)
        return result;

    IncomeTaxRecordFile out;
    QString error;
    const auto fail = [&](const QString& message) { return DropFile(w, out, path, result, RunStatus::Error, message); };
    w.feedback.SetProgressText(QStringLiteral("Prepare for writing........please wait"));
    w.feedback.SetProgressText(QStringLiteral("Ready for writing..........") + path);
    if (!OpenRunFile(w, out, path, &error))
        return fail(error);
    if (!out.WriteRecord(Header(w), &error))
        return fail(error);

    FileTotals totals{};
    // The API mark is of the chunk's kind.
    IncomeTaxRunOptions marks = w.options;
    // Only this copy gets the kind; the records themselves are built with w.
    marks.Kind = kind;
    const IncomeTaxWriter marking{w.dm, w.employees, marks, w.log, w.feedback};
    const QString label = QStringLiteral("Process Employee ");
    w.feedback.BeginProgress(static_cast<int>(w.employees.size()), label);
    for (const SubmissionEmployee& e : w.employees) {
        if (!StepEmployee(w, label, e.EMP_NO))
            return StopFile(w, out, path, result, RunStatus::Cancelled);
        // Skipped before a record is built, so neither Count nor the totals include the employee.
        if (!w.dm.HasShareAcquisitions(e.EMP_NO, firstGroup, lastGroup))
            continue;
        const auto detail = [&] { return DetailBuilder(w, e, firstGroup, lastGroup, totals).Build(); };
        if (!WriteDetailRecord(marking, out, e.EMP_NO, QStringLiteral("A8B"), detail, result.Count, &error))
            return fail(error);
    }
    w.feedback.EndProgress();
    if (!out.WriteRecord(Trailer(w, result.Count, totals), &error))
        return fail(error);
    if (!w.log.Error().isEmpty())
        return fail(w.log.Error());
    if (!FinishFile(out, path, result.Count > 0, &error))
        return fail(error);
    return result;
}
