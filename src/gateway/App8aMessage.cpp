/*
 * Builds the fixed-width lines of the Appendix 8A message and puts them into two files, one for
 * each REC_ID. WriteApp8aFiles looks for a record with benefits in kind, then asks HasRows for
 * each file and calls Write where there is something to send. Write gives RunMessage a callback
 * that fetches an employee's residence rows, sorts them and turns each row it keeps into a Group.
 * One counter is shared across the employees of a file, so LIN numbers run through the whole file.
 * Field helpers get the writer's log along with the employee's name for it.
 */
#include "App8aMessage.h"

#include "IraslineFields.h"
#include "common/TextFunctions.h"
#include "engine/Ir8aRecord.h"
#include "engine/RecordCompletion.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"
#include "submission/DataModule4.h"
#include "submission/EmployeeFields.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/IncomeTaxFields.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace gateway {

namespace {

QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Cuts an amount to whole dollars before it is added to others, so cents are lost column by column
// and not on the sum: 10.90 and 5.90 add up to 15, not 16.
Currency Whole(const Appendix8ARow& row, const char* column)
{
    return Currency::fromWhole(TruncCurrencyToDollars(row.Amount(QLatin1String(column))));
}

// Adds a column and its twin whose name ends in 1, such as CAR_BENEFIT and CAR_BENEFIT1.
Currency Pair(const Appendix8ARow& row, const char* column)
{
    const QString c = QLatin1String(column);
    return row.Amount(c) + row.Amount(c + QLatin1Char('1'));
}

class App8aMessage {
public:
    App8aMessage(const GatewayWriter& w, QString recId, QString path) : w_(w), recId_(std::move(recId)), path_(std::move(path)) {}

    // Whether IRDX8A holds rows of the kind for the year, the batch and the revision.
    bool HasRows(QString& error) const
    {
        db::Query q(w_.dm.Connection());
        // A revision of zero or below matches rows of every revision; a positive one matches only
        // itself.
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM IRDX8A WHERE YEAR = :YEAR AND REC_ID = :REC_ID AND DOCUMENT = :DOCUMENT"
                                " AND (:REV1 <= 0 OR REVISION = :REV2)"));
        q.bind(QStringLiteral("YEAR"), w_.dm.Context().IncomeYear);
        q.bind(QStringLiteral("REC_ID"), recId_);
        q.bind(QStringLiteral("DOCUMENT"), w_.options.Batch);
        q.bind(QStringLiteral("REV1"), w_.options.Revision);
        q.bind(QStringLiteral("REV2"), w_.options.Revision);
        // Failure and "no rows" both return false, so the caller has to look at the error text to
        // tell them apart.
        if (!q.open() || q.eof()) {
            error = q.lastError();
            return false;
        }
        return q.value(0).toInt() > 0;
    }

    IncomeTaxFileResult Write()
    {
        int count = 0;
        MessageLoop loop;
        loop.Kind = GatewayFile::App8a;
        loop.Path = path_;
        loop.ReadyText = QStringLiteral("Ready for writing..........") + path_;
        loop.EmployeeText = QStringLiteral("IRA8A Process Employee ");
        loop.DoneText = QStringLiteral("File(Appendix 8A) have been generated.");
        // Returning true without adding lines leaves the employee out of the file and uses up no
        // LIN number. The callback refers to locals of Write, so it must not outlive this call.
        loop.Employee = [&](const SubmissionEmployee& e, QStringList& lines, QString&) {
            const Ir8aRecord* record = w_.dm.Ir8ar(e.EMP_NO, QStringLiteral("C"));
            if (!record || record->VALUEINKIND == Currency())
                return true;
            std::vector<Appendix8ARow> rows = w_.dm.Irdx8a(e.EMP_NO, recId_, w_.options.Batch, w_.options.Revision);
            // Compares numbers, not text, so 10 comes after 2. Text that is not a number counts as
            // 0, and rows with equal numbers keep the order they were fetched in.
            std::stable_sort(rows.begin(), rows.end(), [](const Appendix8ARow& a, const Appendix8ARow& b) {
                return a.Text(QStringLiteral("REC_COUNT_ID")).toInt() < b.Text(QStringLiteral("REC_COUNT_ID")).toInt();
            });
            for (const Appendix8ARow& row : rows) {
                if (Skipped(row))
                    continue;
                // The counter moves only for rows that pass Skipped, which keeps the LIN numbers
                // free of gaps.
                lines << Group(e, row, ++count);
            }
            return true;
        };
        IncomeTaxFileResult result = RunMessage(w_, loop);
        // Counts groups, not employees: an employee with three kept rows adds three.
        result.Count = count;
        return result;
    }

private:
    // A second residence without value or address is left out of the additional-record file.
    bool Skipped(const Appendix8ARow& row) const
    {
        // All four conditions must hold. A row numbered 3 without value or address is still
        // written, and so is every row of the "O" file. HasRows does not apply this test.
        return recId_ == QLatin1String("P") && row.Amount(QStringLiteral("RESIDENCE_VALUE")) == Currency() &&
               row.Text(QStringLiteral("REC_COUNT_ID")).toInt() == 2 && TrimStr(row.Text(QStringLiteral("ADDR1"))).isEmpty();
    }

    // A zero is written as a bare "0" unless alwaysCents is set, in which case it goes through the
    // same two-decimal format as other amounts. The where text tells the log which employee and
    // field a message belongs to.
    QString Amount(const QString& qualifier, Currency value, const QString& where, bool alwaysCents = false)
    {
        const QString text = value == Currency() && !alwaysCents
                                 ? QStringLiteral("0")
                                 : FormatSubmissionAmount(QStringLiteral("0.00"), value, w_.options.Batch);
        return QStringLiteral("MOA  ") + qualifier +
               NumberFieldLeft(text, 11, where + QStringLiteral(" MOA ") + qualifier, w_.log);
    }

    // Both branches must give 175 characters, or the name after the block would shift: 30 + 5 + 30
    // + 5 + 30 + 75. The address is left blank when the row has no residence value, even if ADDR1
    // is filled.
    QString AddressBlock(const Appendix8ARow& row)
    {
        if (row.Amount(QStringLiteral("RESIDENCE_VALUE")) == Currency() || TrimStr(row.Text(QStringLiteral("ADDR1"))).isEmpty())
            return Blanks(175);
        const QString text = TrimStr(row.Text(QStringLiteral("ADDR1")) + QLatin1Char(',') + row.Text(QStringLiteral("ADDR2")) +
                                     QLatin1Char(',') + row.Text(QStringLiteral("ADDR3"))) +
                             QLatin1Char(',') + TrimStr(row.Text(QStringLiteral("POSTAL")));
        // A text that wraps into fewer than three lines is fine here, because value() gives an
        // empty string for a missing line and the padding fills its place.
        const QStringList lines = WrapAddressLines(Latin1Text(text, QStringLiteral("NAD"), w_.log), 29);
        return FixWidthLeft(lines.value(0), 30) + Blanks(5) + FixWidthLeft(lines.value(1), 30) + Blanks(5) +
               FixWidthLeft(lines.value(2), 30) + Blanks(75);
    }

    QString Date(const QString& qualifier, const Appendix8ARow& row, const char* column)
    {
        // Without a residence value the date gives way to eight blanks, so the closing 102 is
        // still written after them.
        const bool valued = row.Amount(QStringLiteral("RESIDENCE_VALUE")) != Currency();
        return QStringLiteral("DTM  ") + qualifier + (valued ? DateField(RowDate(row, QLatin1String(column))) : Blanks(8)) +
               QStringLiteral("102");
    }

    // Gives 33 lines in a fixed order: five of identity and address, 24 amounts from 500 to 523,
    // two quantities and two dates. Amounts are all worked out before the first is written, since
    // several lines are sums of others.
    QStringList Group(const SubmissionEmployee& e, const Appendix8ARow& row, int sequence)
    {
        const QString where = QStringLiteral("Employee ") + e.EMP_NO;
        QStringList lines;
        lines << QStringLiteral("LIN  ") + NumberFieldLeft(QString::number(sequence), 4, where + QStringLiteral(" LIN"), w_.log);
        lines << QStringLiteral("RFF  AWJ1  ");
        lines << IdentityTypeLine(e, false, w_.log);
        lines << QStringLiteral("RFF  AWF") + Latin1Text(row.Text(QStringLiteral("FURNITURE_INDICATOR")), QStringLiteral("RFF"), w_.log) +
                     Blanks(2);
        lines << QStringLiteral("NAD  PE ") + PayeeIdentity(e, false, w_.log) + Blanks(29) + AddressBlock(row) +
                     FixWidthLeft(Latin1Text(e.EMP_NAME, QStringLiteral("NAD"), w_.log), 35) + Blanks(35 + 10);

        // The residence value of the income year goes only into 500, 502 and 503; 505 is the stored one.
        const Currency r = ApportionApp8aAnnualValue(row, w_.dm.Context().IncomeYearNo());
        const Currency furniture = row.Amount(QStringLiteral("FURNITURE_VALUE"));
        const Currency rent = row.Amount(QStringLiteral("FURNITURE_RENT"));
        const Currency residence = row.Amount(QStringLiteral("RESIDENCE_VALUE"));
        // Each of the six columns loses its cents before the sum. DRIVER below keeps its cents, so
        // 509 can have cents even though 506 and 508 have none.
        const Currency utilities = Whole(row, "PUBLICUTILITIES") + Whole(row, "SUITCASE") + Whole(row, "TEL") +
                                   Whole(row, "PAGER") + Whole(row, "GOLFBAG") + Whole(row, "CAMERA");
        const Currency driver = row.Amount(QStringLiteral("DRIVER"));
        const Currency upkeep = Whole(row, "UPKEEP") + Whole(row, "SERVANT");
        const Currency household = utilities + driver + upkeep;
        // The hotel cost less HOTEL_AMT: 1000 and 200 give 800 in 512, with the two inputs in 510
        // and 511.
        const Currency hotel = row.Amount(QStringLiteral("HOTEL_ACCOMMODATION")) - row.Amount(QStringLiteral("HOTEL_AMT"));
        Currency home = row.Amount(QStringLiteral("COST_OF_HOME"));
        // The column is asked for first, so a row that lacks it still gives its COST_OF_HOME
        // alone.
        if (row.Has(QStringLiteral("HOME_LEAVE_PASSAGE")))
            home += row.Amount(QStringLiteral("HOME_LEAVE_PASSAGE"));
        // The order matters: entry i is written under qualifier 514 + i, so OTHER_BENEFIT ends up
        // in 518. The strings are column names and must keep their spelling.
        const Currency others[] = {Pair(row, "INTEREST_PAYMENT"),
                                   Pair(row, "LIFE_INSURANCE"),
                                   Pair(row, "FREE_HOLIDAY"),
                                   Pair(row, "EDUCATIOANL_EXPENSE"),
                                   Pair(row, "NON_MONETORY_AWARD") + row.Amount(QStringLiteral("OTHER_BENEFIT")),
                                   Pair(row, "CLUD_FEE"),
                                   Pair(row, "ASSET_GAIN"),
                                   Pair(row, "VEHICLE_COST"),
                                   Pair(row, "CAR_BENEFIT")};
        // Starts from the stored residence value, the one in 505, and not from the apportioned
        // one. OTHER_BENEFIT1 enters the total without a line of its own.
        Currency total = residence + household + hotel + home + row.Amount(QStringLiteral("OTHER_BENEFIT1"));
        for (const Currency& other : others)
            total += other;
        const Currency furnished = furniture + r;

        lines << Amount(QStringLiteral("500"), r, where);
        lines << Amount(QStringLiteral("501"), furniture, where);
        // Rent is reported here only when there is no apportioned value. With r 12000 and
        // furniture 4800, 502 is 0 and 503 is 16800; with both zero and a rent of 3000, 502 and
        // 503 are both 3000.
        lines << Amount(QStringLiteral("502"), r == Currency() ? rent : Currency(), where);
        lines << Amount(QStringLiteral("503"), furnished != Currency() ? furnished : rent, where, true);
        // The sign is dropped from the sum, not from its parts: -500 and 200 give 300.
        lines << Amount(QStringLiteral("504"),
                        (row.Amount(QStringLiteral("AV/RENT_EMPLOYEE")) + row.Amount(QStringLiteral("AVRENT_EMPLOYEE1"))).abs(),
                        where);
        lines << Amount(QStringLiteral("505"), residence, where);
        lines << Amount(QStringLiteral("506"), utilities, where);
        lines << Amount(QStringLiteral("507"), driver, where);
        lines << Amount(QStringLiteral("508"), upkeep, where);
        lines << Amount(QStringLiteral("509"), household, where);
        lines << Amount(QStringLiteral("510"), row.Amount(QStringLiteral("HOTEL_ACCOMMODATION")), where);
        lines << Amount(QStringLiteral("511"), row.Amount(QStringLiteral("HOTEL_AMT")), where);
        lines << Amount(QStringLiteral("512"), hotel, where);
        lines << Amount(QStringLiteral("513"), home, where);
        // The bound of 9 is the length of others; a new entry there needs a new bound and would
        // run into 523.
        for (int i = 0; i < 9; ++i)
            lines << Amount(QString::number(514 + i), others[i], where);
        lines << Amount(QStringLiteral("523"), total, where);

        const QString days = QString::number(TruncCurrencyToDollars(row.Amount(QStringLiteral("NO_OF_DAY"))));
        lines << QStringLiteral("QTY  300") + NumberFieldLeft(days, 3, where + QStringLiteral(" QTY 300"), w_.log);
        // A count never entered is no sharing: the field is numeric, never blank.
        const int sharers = TrimStr(row.Text(QStringLiteral("NO_OF_EMP_SHARE"))).toInt();
        lines << QStringLiteral("QTY  329") + FixWidthRight(QString::number(sharers), 3);
        lines << Date(QStringLiteral("600"), row, "OCCP_FROM");
        lines << Date(QStringLiteral("601"), row, "OCCP_TO");
        return lines;
    }

    const GatewayWriter& w_;
    QString recId_;
    QString path_;
};

} // namespace

QString AdditionalRecordName(const QString& app8aName)
{
    // The dot is looked for in the file name only, so a dot in a folder name is not taken for an
    // extension. Only the last dot counts: "App8A.v2.txt" becomes "App8A.v2_AdditionalRecord.txt".
    const QFileInfo info(app8aName);
    const QString name = info.fileName();
    const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
    const QString folder = app8aName.left(app8aName.size() - name.size());
    if (dot < 0)
        return app8aName + QStringLiteral("_AdditionalRecord");
    return folder + name.left(dot) + QStringLiteral("_AdditionalRecord") + name.mid(dot);
}

App8aFilesResult WriteApp8aFiles(const GatewayWriter& w)
{
    App8aFilesResult result;
    bool needed = false;
    // One record with benefits in kind is enough, so the search stops at the first.
    for (const Ir8aRecord* record : w.dm.Ir8arRows()) {
        if (record->VALUEINKIND != Currency()) {
            needed = true;
            break;
        }
    }
    // Checked before needed is used, because a failed lookup could otherwise pass for a user
    // without benefits in kind.
    if (!w.dm.LookupError().isEmpty()) {
        result.Status = RunStatus::Error;
        result.Message = w.dm.LookupError();
        return result;
    }

    int written = 0;
    bool any = false;
    const QString additional = AdditionalRecordName(w.options.App8aFile);
    for (const auto& [recId, path] : {std::pair{QStringLiteral("O"), w.options.App8aFile}, std::pair{QStringLiteral("P"), additional}}) {
        // Removed before any test, so a file that is then not needed leaves no older copy behind.
        // A staged run leaves the existing file alone here.
        if (!w.staged)
            QFile::remove(path);
        App8aMessage message(w, recId, path);
        QString error;
        // Asked even when needed is false, so a failing query is reported either way.
        const bool hasRows = message.HasRows(error);
        if (!error.isEmpty()) {
            result.Status = RunStatus::Error;
            result.Message = error;
            return result;
        }
        if (!needed || !hasRows)
            continue;
        // If the second file fails, the first stays listed in FilesWritten, while Count and
        // CountLabel have not been filled yet.
        IncomeTaxFileResult file = message.Write();
        if (!file.IsOk()) {
            result.Status = file.Status;
            result.Message = file.Message;
            return result;
        }
        any = true;
        written += file.Count;
        result.FilesWritten << path;
    }
    result.Count = written;
    // Depends on a file having been written and not on the number, so a written file with no
    // groups still gets its label.
    if (any)
        result.CountLabel = QStringLiteral("Total AP8A Employee Count : ") + QString::number(written);
    return result;
}

} // namespace gateway
