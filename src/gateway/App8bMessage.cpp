/*
 * Writes the Appendix 8B message: for each employee with share acquisitions, four plan sections
 * with their rows and sums, and at the end a trailer with the totals of the file. WriteApp8bFile
 * decides first whether there is anything to write and whether duplicate rows stand in the way;
 * only then does App8bMessage run. Its Employee method adds each employee's sums to totals_ as it
 * builds the lines, and the trailer reads them, so the trailer has to come last. Sums are kept
 * apart by grant date, as Early decides.
 */
#include "App8bMessage.h"

#include "IraslineFields.h"
#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "platform/db/Query.h"
#include "platform/paths/StagedFiles.h"
#include "shell/WorkingContext.h"
#include "submission/DataModule4.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/IncomeTaxFields.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <array>

namespace gateway {

namespace {

QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

const char* const DuplicateMessages[] = {
    " Section A (EEBR) - Duplicate sub-record exists. Please combine the same transaction in one record.",
    " Section B (ERIS) - Duplicate sub-record exists. Please combine the same transaction in one record.",
    " Section C (ERIS) - Duplicate sub-record exists. Please combine the same transaction in one record.",
    " Section D (ERIS) - Duplicate sub-record exists. Please combine the same transaction in one record."};
// The position is the section number used throughout: it selects rows in Employee, becomes PART in
// the duplicate query and picks the text in DuplicateMessages, so both arrays must keep the same
// order.
const char* const Types[] = {"A_ESOP", "B_EESOP", "C_CSOP", "D_ERIS"};

// An amount at the pattern's decimals, rounded half away from zero, "-" kept.
QString Pattern(Currency value, int decimals)
{
    // Amounts are printed with at most four decimals, and further places are filled with zeros:
    // 1.25 at five decimals gives "1.25000".
    if (decimals <= 4)
        return value.toString(decimals);
    return value.toString(4) + QString(decimals - 4, QLatin1Char('0'));
}

// The 'f' format keeps large numbers out of exponent notation.
QString Pattern(double value, int decimals) { return QString::number(value, 'f', decimals); }

// The shortest decimal text of an amount: no trailing zeros, no point for whole amounts.
QString General(Currency value)
{
    // Starting from four decimals means there is a point to stop at, so zeros of the whole part
    // survive: 1250.5000 becomes "1250.5" and 100.0000 becomes "100".
    QString text = value.toString(4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Granted under the old rules: an "ESOP" before 2003, or on no recorded date.
bool Early(const ShareAcquisition& row)
{
    // The limit itself is not early: 31 December 2002 is, 1 January 2003 is not. A row of another
    // share type is never early, whatever its date.
    return row.SHARE_TYPE.trimmed() == QLatin1String("ESOP") && (IsEmptyDate(row.DATE_SOG) || row.DATE_SOG < QDate(2003, 1, 1));
}

bool InRun(const GatewayWriter& w, const QString& empNo)
{
    // Employee numbers are compared without regard to case, so "a01" from the database matches
    // "A01" in the run.
    for (const SubmissionEmployee& e : w.employees) {
        if (e.EMP_NO.compare(empNo, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The trailer's totals, MOA 710 to 732.
using Totals = std::array<Currency, 23>;

class App8bMessage {
public:
    explicit App8bMessage(const GatewayWriter& w) : w_(w) {}

    IncomeTaxFileResult Write()
    {
        int count = 0;
        // Cleared at the start so that a second call does not add to the totals of the first.
        totals_ = {};
        MessageLoop loop;
        loop.Kind = GatewayFile::App8b;
        loop.Path = w_.options.App8bFile;
        loop.ReadyText = QStringLiteral("Ready for writing..........") + loop.Path;
        loop.EmployeeText = QStringLiteral("Process Employee ");
        loop.Employee = [&](const SubmissionEmployee& e, QStringList& lines, QString&) {
            // Both are needed: share rows and a "C" record. An employee without either adds no
            // lines and takes no sequence number.
            if (!w_.dm.HasShareAcquisitions(e.EMP_NO, 1, 9999) || !w_.dm.Ir8ar(e.EMP_NO, QStringLiteral("C")))
                return true;
            lines = Employee(e, ++count);
            return true;
        };
        // Reads count and totals_ at the moment it is called, so it is right only after the last
        // employee has been handled.
        loop.Trailer = [&] {
            QStringList lines = {QStringLiteral("RFF  AWW2     "),
                                 QStringLiteral("RFF  AWX") +
                                     NumberFieldLeft(QString::number(count), 6, QStringLiteral("Appendix 8B trailer AWX"), w_.log)};
            // Slot i is written under 710 + i, so the 23 slots fill 710 to 732. Moving a slot
            // changes the qualifier its total appears under.
            for (size_t i = 0; i < totals_.size(); ++i) {
                const QString q = QString::number(710 + static_cast<int>(i));
                lines << QStringLiteral("MOA  ") + q +
                             NumberFieldLeft(Pattern(totals_[i], 2), 15, QStringLiteral("Appendix 8B trailer MOA ") + q, w_.log);
            }
            return lines;
        };
        IncomeTaxFileResult result = RunMessage(w_, loop);
        // The count and its label are set only for a run that succeeded.
        if (result.IsOk()) {
            result.Count = count;
            result.CountLabel = QStringLiteral("Total IR8AB Employee Count : ") + QString::number(count);
        }
        return result;
    }

private:
    // Builds the place name for the log from where_, the tag and the qualifier, for example
    // "Employee 12 MOA 300". Employee must have set where_ before this is used.
    QString Field(const QString& tag, const QString& qualifier, const QString& value, int width)
    {
        return tag + qualifier + NumberFieldLeft(value, width, where_ + QLatin1Char(' ') + tag.trimmed() + QLatin1Char(' ') + qualifier, w_.log);
    }
    QString Moa(const char* q, const QString& value, int width) { return Field(QStringLiteral("MOA  "), QLatin1String(q), value, width); }
    QString Total(const char* q, Currency value) { return Moa(q, Pattern(value, 2), 11); }
    static QString Dtm(const char* q, const QDate& date)
    {
        return QStringLiteral("DTM  ") + QLatin1String(q) + DateField(date) + Blanks(27) + QStringLiteral("102");
    }

    // Builds all lines of one employee and, on the way, adds the employee's sums to totals_. It
    // must therefore run once for each employee written; a second call would count the sums twice.
    QStringList Employee(const SubmissionEmployee& e, int sequence)
    {
        IncomeTaxErrorLog& log = w_.log;
        where_ = QStringLiteral("Employee ") + e.EMP_NO;
        QStringList lines;
        lines << QStringLiteral("LIN  ") + NumberFieldLeft(QString::number(sequence), 4, where_ + QStringLiteral(" LIN"), log) +
                     QStringLiteral("  LN1");
        lines << QStringLiteral("RFF  AWM1  ");
        lines << IdentityTypeLine(e, false, log, QStringLiteral("AWN"));
        const Appendix8ARow* nation = w_.dm.Code(QStringLiteral("NAT"), e.NATIONAL_CODE);
        QString nationality = QStringLiteral("999");
        // An unknown nationality code falls back to 999 without a message. A known one with a
        // blank claim code is logged, and the line is still written.
        if (nation) {
            nationality = Latin1Text(nation->Text(QStringLiteral("N1CLAIM")), QStringLiteral("RFF"), log);
            if (TrimStr(nationality).isEmpty())
                log.AppendErrorLog(QStringLiteral("Employee No : ") + e.EMP_NO + QStringLiteral(" Nationality code cannot be blank !"));
        }
        lines << QStringLiteral("RFF  AWO") + nationality;
        // Logged only; the line follows with blanks, so the group keeps its number of lines. A
        // missing date of birth below is handled in the same way.
        if (TrimStr(e.SEX).isEmpty())
            log.AppendErrorLog(QStringLiteral("Employee No : ") + e.EMP_NO + QStringLiteral(" Sex cannot be blank !"));
        lines << QStringLiteral("RFF  AWP") + Latin1Text(TrimStr(e.SEX), QStringLiteral("RFF"), log) + Blanks(2);
        lines << QStringLiteral("NAD  PE ") + PayeeIdentity(e, false, log) + Blanks(204) +
                     FixWidthLeft(Latin1Text(e.EMP_NAME, QStringLiteral("NAD"), log), 80);
        if (IsEmptyDate(e.DOB))
            log.AppendErrorLog(QStringLiteral("Employee ") + e.EMP_NO + QStringLiteral(" DOB cannot be blank!"));
        lines << Dtm("329", e.DOB);

        // E1..E4, S1..S6, C1..C6, N1..N3 of the employee.
        std::array<Currency, 4> esop{};
        // Slots 0 to 2 hold early grants and 3 to 5 later ones, each as exempt amount, GROSS_NQTE
        // and GROSS_SOG. The ESOP array has no exempt amount, so its later half starts at 2.
        std::array<Currency, 6> eesop{}, csop{};
        std::array<Currency, 3> nsop{};
        const auto rows = [&](int section) { return w_.dm.ShareSection(QLatin1String(Types[section]), e.EMP_NO, 1, 9999); };

        // The section heading and the sums after it are written even when the employee has no rows
        // in the section.
        lines << QStringLiteral("GIS  ESOP ");
        int n = 0;
        for (const ShareAcquisition& r : rows(0)) {
            lines << Head(r, ++n, "   LN2", "AWQESOP ", "AWR8    ", "AWA", "R1 ");
            lines << Moa("300", Pattern(r.PRICE_SO, 5), 9) << Moa("301", Pattern(r.MKT_VAL_ESO, 5), 9)
                  << Moa("302", General(r.GROSS_NQTE), 10) << Moa("303", General(r.GROSS_SOG), 10)
                  << Moa("350", Pattern(r.MKT_VAL_SOG, 2), 9);
            // This section puts DATE_ESO first; the other three put DATE_SOG first.
            lines << Dtm("400", r.DATE_ESO) << Dtm("401", r.DATE_SOG);
            lines << Field(QStringLiteral("QTY  "), QStringLiteral("500"), Pattern(r.NUM_SHARE_ACQ, 5), 9);
            // A row granted on 1 May 2002 adds to slots 0 and 1, one granted on 1 May 2004 to
            // slots 2 and 3.
            const int base = Early(r) ? 0 : 2;
            esop[base] += r.GROSS_NQTE;
            esop[base + 1] += r.GROSS_SOG;
        }
        lines << Total("304", esop[0]) << Total("305", esop[1]) << Total("351", esop[2]) << Total("352", esop[3]);
        // A negative sum is kept out of 710, while 304 and 603 still show it for the employee.
        if (esop[0] >= Currency())
            totals_[0] += esop[0];
        totals_[1] += esop[1];
        totals_[9] += esop[2];
        totals_[10] += esop[3];

        // EESOP and CSOP share their layout: exempt amount, then the two gross amounts.
        const auto plan = [&](int section, const char* name, const char* mark, const char* first, const char* second,
                              const char* third, const char* nad, const std::array<const char*, 6>& moa,
                              const std::array<const char*, 3>& other, std::array<Currency, 6>& sums) {
            // The name is padded to five characters, so "CSOP" gets a blank and "EESOP" none. The
            // moa list holds six amount qualifiers in writing order; other holds two for dates and
            // then one for the quantity.
            lines << QStringLiteral("GIS  ") + FixWidthLeft(QLatin1String(name), 5);
            int k = 0;
            for (const ShareAcquisition& r : rows(section)) {
                // The exempt amount is the only value whose column depends on the section.
                const Currency exempt = section == 1 ? r.EESOP : r.CSOP;
                lines << Head(r, ++k, mark, first, second, third, nad);
                lines << Moa(moa[0], Pattern(r.PRICE_SO, 5), 9) << Moa(moa[1], Pattern(r.MKT_VAL_SOG, 5), 9)
                      << Moa(moa[2], Pattern(r.MKT_VAL_ESO, 5), 9) << Moa(moa[3], General(exempt), 10)
                      << Moa(moa[4], General(r.GROSS_NQTE), 10) << Moa(moa[5], General(r.GROSS_SOG), 10);
                lines << Dtm(other[0], r.DATE_SOG) << Dtm(other[1], r.DATE_ESO);
                lines << Field(QStringLiteral("QTY  "), QLatin1String(other[2]), Pattern(r.NUM_SHARE_ACQ, 0), 7);
                // With three sums for each period, later grants start at slot 3: a GROSS_NQTE of
                // 500 granted in 2005 goes to slot 4.
                const int base = Early(r) ? 0 : 3;
                sums[base] += exempt;
                sums[base + 1] += r.GROSS_NQTE;
                sums[base + 2] += r.GROSS_SOG;
            }
        };
        plan(1, "EESOP", "   LN3", "AWSEESOP", "AWT     ", "AWF", "R2 ", {"311", "312", "313", "314", "315", "316"},
             {"410", "411", "510"}, eesop);
        // 317 to 319 are the early sums and 353 to 355 the later ones.
        lines << Total("317", eesop[0]) << Total("318", eesop[1]) << Total("319", eesop[2]) << Total("353", eesop[3])
              << Total("354", eesop[4]) << Total("355", eesop[5]);
        for (int i = 0; i < 3; ++i) {
            // Slot i of the early half goes to 712 + i and of the later half to 721 + i, so for i
            // = 1 the sum in 318 adds to 713 and the one in 354 to 722.
            totals_[2 + i] += eesop[i];
            totals_[11 + i] += eesop[3 + i];
        }

        plan(2, "CSOP", "   LN4", "AWUCSOP ", "AWV8    ", "AWG", "R3 ", {"331", "332", "333", "334", "335", "336"},
             {"420", "421", "520"}, csop);
        // Needs all three plans, so it can only be worked out after the CSOP call has filled csop.
        // It adds the early GROSS_SOG sums: 100, 50 and 0 give 150.
        const Currency gross601 = esop[1] + eesop[2] + csop[2];
        // 601 stands between the early and the later CSOP sums; the order of the lines is part of
        // the layout.
        lines << Total("337", csop[0]) << Total("338", csop[1]) << Total("339", csop[2]) << Total("601", gross601)
              << Total("356", csop[3]) << Total("357", csop[4]) << Total("358", csop[5]);
        for (int i = 0; i < 3; ++i) {
            // The early sums go to 715 to 717, the later ones to 724 to 726. Slot 8 after the loop
            // is 718.
            totals_[5 + i] += csop[i];
            totals_[14 + i] += csop[3 + i];
        }
        totals_[8] += gross601;

        // Every NSOP row, whatever its grant date, counts in 602 and 604.
        const std::vector<ShareAcquisition> eris = rows(3);
        // These sums come from a pass of their own, because 602 to 604 are written ahead of the
        // NSOP rows. The rows are fetched once and kept for both passes.
        Currency g, q;
        for (const ShareAcquisition& r : eris) {
            g += r.GROSS_SOG;
            q += r.GROSS_NQTE;
        }
        // 602 takes GROSS_SOG and 604 takes GROSS_NQTE, each from the later grants of the three
        // plans plus all NSOP rows. 603 takes GROSS_NQTE from early grants only and has no NSOP
        // part.
        const Currency gross602 = esop[3] + eesop[5] + csop[5] + g;
        const Currency gross603 = esop[0] + eesop[1] + csop[1];
        const Currency gross604 = esop[2] + eesop[4] + csop[4] + q;
        lines << Total("602", gross602) << Total("603", gross603) << Total("604", gross604);
        totals_[17] += gross602;
        totals_[18] += gross603;
        totals_[19] += gross604;

        lines << QStringLiteral("GIS  NSOP ");
        n = 0;
        for (const ShareAcquisition& r : eris) {
            lines << Head(r, ++n, "   LN5", "AWYNSOP ", "AWZ     ", "AWB", "R4 ");
            // NSOP fields are 12 wide, against 9 and 10 for the same values in the sections above,
            // so the Moa calls cannot be shared with plan as it stands.
            lines << Moa("340", Pattern(r.PRICE_SO, 5), 12) << Moa("341", Pattern(r.MKT_VAL_SOG, 5), 12)
                  << Moa("342", Pattern(r.MKT_VAL_ESO, 5), 12) << Moa("343", General(r.ERIS), 12)
                  << Moa("344", General(r.GROSS_NQTE), 12) << Moa("345", General(r.GROSS_SOG), 12);
            lines << Dtm("430", r.DATE_SOG) << Dtm("431", r.DATE_ESO);
            lines << Field(QStringLiteral("QTY  "), QStringLiteral("530"), Pattern(r.NUM_SHARE_ACQ, 2), 12);
            // The lines of an early row have already been added at this point. The row is logged
            // three times and left out of 346 to 348, although 602 and 604 include it.
            if (Early(r)) {
                for (int i = 0; i < 3; ++i)
                    log.AppendErrorLog(QStringLiteral("Employee#") + e.EMP_NO + QStringLiteral(" Invalid date in ERIS record"));
            } else {
                nsop[0] += r.ERIS;
                nsop[1] += r.GROSS_NQTE;
                nsop[2] += r.GROSS_SOG;
            }
        }
        lines << Total("346", nsop[0]) << Total("347", nsop[1]) << Total("348", nsop[2]);
        // The last three slots are 730 to 732.
        for (int i = 0; i < 3; ++i)
            totals_[20 + i] += nsop[i];
        return lines;
    }

    // Gives the five lines that open each share row. The row number starts again at 1 in every
    // section, and the marks passed in tell the sections apart.
    QStringList Head(const ShareAcquisition& r, int row, const char* mark, const char* first, const char* second,
                     const char* third, const char* nad)
    {
        IncomeTaxErrorLog& log = w_.log;
        // Converted as a whole and then cut: characters 1 to 20 go into the first field and 21 to
        // 40 into the second, 15 blanks apart.
        const QString company = Latin1Text(r.COMPY_NAME, QStringLiteral("NAD"), log);
        return {QStringLiteral("LIN  ") + NumberFieldLeft(QString::number(row), 3, where_ + QStringLiteral(" LIN"), log) +
                    QLatin1String(mark),
                QStringLiteral("RFF  ") + QLatin1String(first), QStringLiteral("RFF  ") + QLatin1String(second),
                QStringLiteral("RFF  ") + QLatin1String(third) + Latin1Text(r.SHARE_TYPE, QStringLiteral("RFF"), log) +
                    QLatin1Char(' '),
                QStringLiteral("NAD  ") + QLatin1String(nad) +
                    FixWidthLeft(Latin1Text(CompactRegistrationNo(r.RCB_NO), QStringLiteral("NAD"), log), 12) + Blanks(29) +
                    FixWidthLeft(company.mid(0, 20), 20) + Blanks(15) + FixWidthLeft(company.mid(20, 20), 20)};
    }

    const GatewayWriter& w_;
    Totals totals_{};
    // Names the current employee in log messages; set at the start of Employee and read by Field
    // and Head.
    QString where_;
};

// Empty, replacing an earlier file of the name (in a staged run, under the set's temporary name).
bool WriteEmptyFile(const GatewayWriter& w, const QString& path, QString& error)
{
    // QSaveFile replaces the target only on commit, so if this fails an earlier file is still
    // there. Nothing is written in between, which leaves the new file empty.
    QSaveFile file(w.staged ? w.staged->stage(path) : path);
    if (!file.open(QIODevice::WriteOnly) || !file.commit()) {
        error = QStringLiteral("Cannot create the file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

// Finds share rows that agree in every grouped column and gives one message for each such group,
// so three equal rows make one message. An empty list can also mean a failed query; only the error
// text tells the difference.
QStringList App8bDuplicateMessages(const GatewayWriter& w, QString* error)
{
    const shell::WorkingContext& context = w.dm.Context();
    const bool byCompany = context.MultiCompany;
    db::Query q(w.dm.Connection());
    for (int t = 0; t < 4; ++t) {
        // The section number ends every parameter name, which keeps the four parts of the union
        // apart: TYPE0, TYPE1 and so on. In the text below it also serves as PART, the first sort
        // key.
        const QString n = QString::number(t);
        if (t > 0)
            q.addLine(QStringLiteral("UNION ALL"));
        q.addLine(QStringLiteral("SELECT %1 AS PART, EMP_NO, SHARE_TYPE, COMPY_NAME, RCB_NO, PRICE_SO, MKT_VAL_ESO, MKT_VAL_SOG, "
                                 "DATE_ESO, DATE_SOG, NUM_SHARE_ACQ, TYPE, COUNT(*) AS NOOFREC FROM APPD8B WHERE TYPE = :TYPE%1 AND "
                                 "YEAR = :YEAR%1 AND NUM_SHARE_ACQ <> 0 AND GRPID BETWEEN :ID1_%1 AND :ID2_%1")
                      .arg(n));
        // The clause and its binding further down hang on the same flag; one without the other
        // would leave a parameter unmatched.
        if (byCompany)
            q.addLine(QStringLiteral("AND COMPANY_CODE = :COMPANY%1").arg(n));
        q.addLine(QStringLiteral("GROUP BY EMP_NO, SHARE_TYPE, COMPY_NAME, RCB_NO, PRICE_SO, MKT_VAL_ESO, MKT_VAL_SOG, DATE_ESO, "
                                 "DATE_SOG, NUM_SHARE_ACQ, TYPE HAVING COUNT(*) > 1"));
        q.bind(QStringLiteral("TYPE") + n, QLatin1String(Types[t]));
        q.bind(QStringLiteral("YEAR") + n, context.IncomeYear);
        q.bind(QStringLiteral("ID1_") + n, 1);
        q.bind(QStringLiteral("ID2_") + n, 9999);
        if (byCompany)
            q.bind(QStringLiteral("COMPANY") + n, context.SelectedCompany);
    }
    // The sections in their order, each by its grouping.
    q.addLine(QStringLiteral("ORDER BY PART, EMP_NO, SHARE_TYPE, COMPY_NAME, RCB_NO, PRICE_SO, MKT_VAL_ESO, MKT_VAL_SOG, "
                             "DATE_ESO, DATE_SOG, NUM_SHARE_ACQ"));
    QStringList messages;
    if (!q.open()) {
        // The error pointer may be null, in which case a failed query looks like a list without
        // duplicates.
        if (error)
            *error = q.lastError();
        return messages;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString empNo = q.asString(QStringLiteral("EMP_NO"));
        // The query covers the whole year, so employees who are not part of this run are passed
        // over here.
        if (!InRun(w, empNo))
            continue;
        // Trimmed so that padding in the column does not stop it from matching one of Types.
        const QString type = TrimStr(q.asString(QStringLiteral("TYPE")));
        for (int t = 0; t < 4; ++t) {
            if (type == QLatin1String(Types[t]))
                messages << QStringLiteral("Employee No ") + empNo + QLatin1String(DuplicateMessages[t]);
        }
    }
    return messages;
}

IncomeTaxFileResult WriteApp8bFile(const GatewayWriter& w)
{
    IncomeTaxFileResult result;
    const QString path = w.options.App8bFile;
    // The shared way out on failure: outside a staged run it also removes the file, so neither an
    // older nor a half-finished one remains under that name.
    const auto fail = [&](const QString& message) {
        if (!w.staged)
            QFile::remove(path);
        result.Status = RunStatus::Error;
        result.Message = message;
        return result;
    };
    const shell::WorkingContext& context = w.dm.Context();
    // This only warns and does not end the run. One message is enough, so the search stops at the
    // first share row of an employee in the run.
    if (context.MultiCompany && context.SelectedCompany.isEmpty()) {
        // The share rows belong to the companies; without one chosen none of them is written.
        db::Query q(w.dm.Connection());
        q.setSql(QStringLiteral("SELECT DISTINCT EMP_NO FROM APPD8B WHERE YEAR = :YEAR AND NUM_SHARE_ACQ <> 0 AND "
                                "GRPID BETWEEN 1 AND 9999"));
        q.bind(QStringLiteral("YEAR"), context.IncomeYear);
        if (!q.open())
            return fail(q.lastError());
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            if (InRun(w, q.asString(QStringLiteral("EMP_NO")))) {
                w.log.AppendErrorLog(QStringLiteral("Appendix 8B records are not written: no company is selected!"));
                break;
            }
        }
    }
    // With nothing to write, an older file is removed too, and the result comes back without an
    // error set here.
    if (w.dm.QueryIR8BCheck(1, 9999) == 0) {
        if (!w.staged)
            QFile::remove(path);
        return result;
    }
    w.feedback.SetProgressText(QStringLiteral("Prepare for writing........please wait"));
    QString error;
    // Must come before the message is written, because duplicates lead to an empty file in place
    // of the real one.
    const QStringList duplicates = App8bDuplicateMessages(w, &error);
    if (!error.isEmpty())
        return fail(error);
    // Duplicates are reported through the log and do not by themselves make the result an error.
    if (!duplicates.isEmpty()) {
        for (const QString& message : duplicates)
            w.log.AppendErrorLog(message);
        w.feedback.SetProgressText(QStringLiteral("Ready for writing..........") + path);
        if (!WriteEmptyFile(w, path, error))
            return fail(error);
        // An error held by the log itself does count as failure, and outside a staged run fail
        // then removes the empty file again.
        if (!w.log.Error().isEmpty())
            return fail(w.log.Error());
        return result;
    }
    // The temporary object lives until Write has returned, which the callbacks rely on, since they
    // use its members.
    return App8bMessage(w).Write();
}

} // namespace gateway
