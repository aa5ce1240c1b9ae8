// The four imports at N rows (default 99,999, the demo builder's largest company) on the demo company
// scaled to N employees, one row per employee (so that no adjustment row is a duplicate), each
// against a bare pass that parses the same file and inserts the same rows in one transaction:
// benefits in kind (workbook), adjustments (workbook, amendment and original), share options
// (workbook, 100 rows per employee) and the value-in-kind CSV. Each import runs in a process of its
// own, so that its peak memory is its own; there it runs once silently and once through the feedback
// its window gives it (the shell's progress window and message list, offscreen, a list shown at its
// end closed by the officer a moment after it opens), one turn each after the bare pass: bare pass,
// silent import, import through the window, the import's table emptied before each. Both imports
// must leave the same summary and the same rows in the table.
//   imports [N] [DATAFOLDER]
// The company is built with kovra-demo into DATAFOLDER (or a temporary folder) and reused on a
// later call with the same folder and N. Prints, per import, the rows, the bare pass's and the silent
// import's times, their ratio (wall and processor time) and the import's own peak memory, then the
// import through its window beside the silent one with both ratios.
#include "BenchStages.h"
#include "common/RunFeedback.h"
#include "maintenance/AdjustmentImport.h"
#include "maintenance/BenefitImport.h"
#include "maintenance/ImportLog.h"
#include "maintenance/ShareImport.h"
#include "maintenance/ValueInKindCsv.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"
#include "platform/xls/Workbook.h"
#include "shell/WorkingContext.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <xlsxwriter.h>

namespace {

QString letters(int index)
{
    QString text;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        text.prepend(QChar(u'A' + (n - 1) % 26));
    return text;
}

const char* const Kinds[] = {"benefits", "adjustments-amendment", "adjustments-original", "shares", "value-in-kind-csv"};
constexpr int SharesPerEmployee = 100;

QStringList employeesOf(db::Connection& conn, int n)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'MASTER' ORDER BY EMP_NO"));
    QStringList employees;
    (void)q.readEach([&](const db::Row& row) {
        employees << row.toString(0);
        return employees.size() < n;
    });
    return employees;
}

bool exec(db::Connection& conn, const QString& sql)
{
    db::Query q(conn);
    q.setSql(sql);
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError()));
    return false;
}

// A workbook of text cells: rows[i] goes to row firstRow + i, its cells from column A.
bool writeWorkbook(const QString& path, int firstRow, const std::function<QStringList(int)>& row, int rows)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows; ++r) {
        const QStringList cells = row(r);
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(firstRow - 1 + r), lxw_col_t(c), cells[c].toUtf8().constData(), nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

QString fileOf(const QString& folder, const QString& kind)
{
    if (kind == QLatin1String("value-in-kind-csv"))
        return folder + QStringLiteral("/vik.csv");
    if (kind.startsWith(QLatin1String("adjustments")))
        return folder + QStringLiteral("/adjustments.xlsx");
    return folder + QLatin1Char('/') + kind + QStringLiteral(".xlsx");
}

// Columns A to BE of a benefits row: every other row gives the residence value, the others an
// annual value and a whole year, so that half the rows are recomputed as the editor does.
QStringList benefitRow(const QString& empNo, int r)
{
    QStringList cells(57);
    cells[0] = empNo;
    if (r % 2 == 0)
        cells[1] = QStringLiteral("1200");
    cells[2] = QStringLiteral("1 Orchard Road");
    cells[6] = QStringLiteral("01/01/2022");
    cells[7] = QStringLiteral("31/12/2022");
    cells[8] = QStringLiteral("365");
    cells[9] = QStringLiteral("24000");
    cells[12] = QStringLiteral("100.50");
    cells[34] = QStringLiteral("F");  // fully furnished
    cells[35] = QStringLiteral("1");
    return cells;
}

QStringList adjustmentRow(const QString& empNo)
{
    QStringList cells(23);
    cells[0] = empNo;
    cells[1] = QStringLiteral("1000.50");
    cells[2] = QStringLiteral("200");
    cells[9] = QStringLiteral("10");
    return cells;
}

QStringList shareRow(const QString& empNo, int r)
{
    static const char* const plans[] = {"A_ESOP", "B_EESOP", "C_CSOP", "D_ERIS"};
    return {QString::fromLatin1(plans[r % 4]), empNo, QString(), QStringLiteral("ESOP"), QString(), QStringLiteral("01/01/2020"),
            QStringLiteral("01/06/2022"), QStringLiteral("1.5"), QStringLiteral("2"), QStringLiteral("3.25"), QStringLiteral("100")};
}

bool writeFiles(const QString& folder, const QStringList& employees)
{
    const int n = int(employees.size());
    const auto empOf = [&](int r) { return employees[r % n]; };
    if (!writeWorkbook(fileOf(folder, QStringLiteral("benefits")), 9, [&](int r) { return benefitRow(empOf(r), r); }, n) ||
        !writeWorkbook(fileOf(folder, QStringLiteral("adjustments")), 4, [&](int r) { return adjustmentRow(empOf(r)); }, n) ||
        !writeWorkbook(fileOf(folder, QStringLiteral("shares")), 10,
                       [&](int r) { return shareRow(employees[(r / SharesPerEmployee) % n], r); }, n))
        return false;
    QFile csv(fileOf(folder, QStringLiteral("value-in-kind-csv")));
    if (!csv.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&csv);
    for (int r = 0; r < n; ++r)
        out << empOf(r) << ",3000,100,24000\n";
    return true;
}

// The bare pass: the file parsed as the import parses it, the rows inserted through one prepared
// statement in one transaction. The number of rows inserted, -1 on an error.
int bare(db::Connection& conn, const QString& kind, const QString& file)
{
    db::Transaction tx(conn);
    db::Query insert(conn);
    insert.setKeepPrepared(true);
    int rows = 0;
    const auto run = [&](const QVariantMap& values) {
        insert.bindAll(values);
        if (!insert.exec()) {
            std::fprintf(stderr, "bare insert: %s\n", qPrintable(insert.lastError()));
            return false;
        }
        ++rows;
        return true;
    };
    if (kind == QLatin1String("value-in-kind-csv")) {
        // The rows the import writes for an employee of the list without records: the first-address
        // record with the new record's values, an address, the year's dates and the line's amounts, and
        // the second-address record with its key.
        insert.setSql(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, Revision, REC_COUNT_ID, Recordid, IS_MANDATORY, "
                                     "IS_CHARGED, S45, ID_TYPE, RECORD_INDICATOR, INCOME_TAX, GRATUITY_REMARK, DETAIL_SHARE, REMARK, "
                                     "RETIRE_NAME, BENEFIT_REMARK, LUMPSUM_DESC1, LUMPSUM_DESC2, TAX_REMARK, ADDR1, ADDR2, ADDR3, POSTAL, "
                                     "OCCP_FROM, OCCP_TO, NO_OF_DAY, RESIDENCE_VALUE, AVRENT_EMPLOYEE1, \"AV/RENT_EMPLOYER\") VALUES "
                                     "(:E, '2022', 'O', 'O', 1, 1, 0, 'F', 'F', 'N', 'F', 'F', 'N', :NA, :NA, :NA, :NA, :NA, :NA, :NA, :NA, "
                                     ":A1, :A2, :A3, :P, :F, :T, 365, :A, :B, :C)"));
        db::Query second(conn);
        second.setKeepPrepared(true);
        second.setSql(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, Revision, REC_COUNT_ID, Recordid) "
                                     "VALUES (:E, '2022', 'P', 'O', 1, 2, 0)"));
        QFile csv(file);
        if (!csv.open(QIODevice::ReadOnly | QIODevice::Text))
            return -1;
        QTextStream in(&csv);
        while (!in.atEnd()) {
            const QStringList c = in.readLine().split(QLatin1Char(','));
            if (!run({{"E", c.value(0)}, {"NA", QStringLiteral("NA")}, {"A1", QStringLiteral("1 Orchard Road")},
                      {"A2", QStringLiteral("#01-01")}, {"A3", QStringLiteral("Singapore")}, {"P", QStringLiteral("238800")},
                      {"F", QDate(2022, 1, 1)}, {"T", QDate(2022, 12, 31)}, {"A", c.value(1).toDouble()},
                      {"B", c.value(2).toDouble()}, {"C", c.value(3).toDouble()}}))
                return -1;
            second.bind(QStringLiteral("E"), c.value(0));
            if (!second.exec()) {
                std::fprintf(stderr, "bare insert: %s\n", qPrintable(second.lastError()));
                return -1;
            }
        }
        return tx.commit() ? rows : -1;
    }
    xls::Workbook book;
    if (!book.open(file)) {
        std::fprintf(stderr, "%s\n", qPrintable(book.errorString()));
        return -1;
    }
    const auto cell = [&](int column, int row) { return book.cellText(letters(column) + QString::number(row)); };
    if (kind == QLatin1String("benefits")) {
        // Every cell of B to BD into its column, with the new record's values, as the import writes a
        // row of an employee without a record.
        const QStringList columns = QStringLiteral(
            "RESIDENCE_VALUE ADDR1 ADDR2 ADDR3 POSTAL OCCP_FROM OCCP_TO NO_OF_DAY AV/RENT_EMPLOYER AVRENT_EMPLOYEE1 FURNITURE_VALUE "
            "PUBLICUTILITIES TEL PAGER SUITCASE GOLFBAG CAMERA SERVANT DRIVER TOTAL_ACCUM COST_OF_HOME INTEREST_PAYMENT1 "
            "LIFE_INSURANCE1 FREE_HOLIDAY1 EDUCATIOANL_EXPENSE1 NON_MONETORY_AWARD1 CLUD_FEE1 ASSET_GAIN1 VEHICLE_COST1 CAR_BENEFIT1 "
            "FURNITURE_RENT HOTEL_ACCOMMODATION HOTEL_AMT FURNITURE_INDICATOR NO_OF_EMP_SHARE DIRECTOR_FEE FUND_DESC ACCRUED_1 "
            "ACCRUED_2 FUND_PAID_EMPLOYER REMARK IS_MANDATORY IS_CHARGED PR_CONT_STATUS RENOUNCEMENT_SPR OTHER_CPFEE OTHER_CPFER "
            "VARIANCE_ER OTHER_CONTRIBUTE RETRENCH_APPROVED RETRENCH_APPR_DATE INCOME_TAX INC_BORNE_ER INC_BORNE_EE ID_NOS")
                                        .split(QLatin1Char(' '));
        QStringList names, values;
        for (int i = 0; i < columns.size(); ++i) {
            names << QLatin1Char('"') + columns[i] + QLatin1Char('"');
            values << QStringLiteral(":C%1").arg(i + 1);
        }
        insert.setSql(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, Revision, REC_COUNT_ID, Recordid, S45, ID_TYPE, "
                                     "RECORD_INDICATOR, GRATUITY_REMARK, DETAIL_SHARE, RETIRE_NAME, BENEFIT_REMARK, LUMPSUM_DESC1, "
                                     "LUMPSUM_DESC2, TAX_REMARK, OVERWRITE, %1) VALUES (:C0, '2022', 'O', 'O', 1, 1, 0, 'N', 'F', 'F', "
                                     ":NA, :NA, :NA, :NA, :NA, :NA, :NA, 0, %2)")
                          .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
        const QSet<int> dates = {6, 7, 45, 51};  // OCCP_FROM, OCCP_TO, RENOUNCEMENT_SPR, RETRENCH_APPR_DATE
        for (int r = 9; r <= book.lastRow(); ++r) {
            QVariantMap bound = {{QStringLiteral("NA"), QStringLiteral("NA")}};
            for (int i = 0; i < 57; ++i) {  // every cell the import reads
                const QString text = cell(i, r).trimmed();
                if (i > columns.size())
                    continue;
                if (dates.contains(i))
                    bound.insert(QStringLiteral("C%1").arg(i), text.isEmpty() ? QVariant() : QVariant(book.cellDate(letters(i) + QString::number(r))));
                else
                    bound.insert(QStringLiteral("C%1").arg(i), text);
            }
            if (!run(bound))
                return -1;
        }
    } else if (kind.startsWith(QLatin1String("adjustments"))) {
        insert.setSql(QStringLiteral("INSERT INTO IR8A_ADJ (IRYEAR, EMPCODE, TYPE, BATCH_IND, Revision, Recordid, GROSSWAGE, BONUS, GRATUITY1) "
                                     "VALUES ('2022', :E, 'C', 'A', 1, 0, :B, :C, :J)"));
        for (int r = 4; r <= book.lastRow(); ++r) {
            QStringList c;
            for (int i = 0; i < 24; ++i)
                c << cell(i, r);
            if (!run({{"E", c[0]}, {"B", c[1].toDouble()}, {"C", c[2].toDouble()}, {"J", c[9].toDouble()}}))
                return -1;
        }
    } else {
        insert.setSql(QStringLiteral("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, SHARE_TYPE, DATE_SOG, DATE_ESO, PRICE_SO, MKT_VAL_SOG, "
                                     "MKT_VAL_ESO, NUM_SHARE_ACQ) VALUES (:B, '2022', 1, :A, :D, :F, :G, :H, :I, :J, :K)"));
        for (int r = 10; r <= book.lastRow(); ++r) {
            QStringList c;
            for (int i = 0; i < 17; ++i)
                c << cell(i, r);
            if (!run({{"A", c[0]}, {"B", c[1]}, {"D", c[3]}, {"F", book.cellDate(QStringLiteral("F%1").arg(r))},
                      {"G", book.cellDate(QStringLiteral("G%1").arg(r))}, {"H", c[7].toDouble()}, {"I", c[8].toDouble()},
                      {"J", c[9].toDouble()}, {"K", c[10].toDouble()}}))
                return -1;
        }
    }
    return tx.commit() ? rows : -1;
}

// The import itself, reporting to `feedback`; its summary in `summary`; false with its message on
// stderr when it did not complete.
bool import(db::Connection& conn, const shell::WorkingContext& context, const QString& kind, const QString& file,
            RunFeedback& feedback, QString& summary)
{
    RunResult result;
    if (kind == QLatin1String("benefits")) {
        const maintenance::BenefitImportResult r = maintenance::ImportBenefitInKind(conn, context, file, feedback);
        result = r;
        summary = r.Summary.Text();
    } else if (kind.startsWith(QLatin1String("adjustments"))) {
        TDataModule_LOGGER log(conn);
        const maintenance::AdjustmentImportResult r = maintenance::ImportAdjustments(
            conn, context, file, kind.endsWith(QLatin1String("original")) ? maintenance::AdjustmentBatch::Original : maintenance::AdjustmentBatch::Amendment,
            log, feedback);
        result = r;
        summary = r.Summary.Text();
        if (!r.IsOk())
            result.Message += QLatin1Char(' ') + log.Messages().mid(0, 3).join(QLatin1Char('|'));
    } else if (kind == QLatin1String("shares")) {
        const maintenance::ShareImportResult r = maintenance::ReplaceYearShares(conn, context, file, feedback);
        result = r;
        summary = r.Summary.Text();
        if (!r.Lines.isEmpty())
            result.Message += QLatin1Char(' ') + r.Lines.mid(0, 3).join(QLatin1Char('|'));
    } else {
        maintenance::ValueInKindEditorState editor;
        const maintenance::ValueInKindImportResult r = maintenance::ImportValueInKindCsv(conn, context, editor, file, feedback);
        result = r;
        summary = r.Summary.Text();
        if (r.LinesFailed > 0)
            result = RunResult::Failure(r.Lines.mid(0, 3).join(QLatin1Char('|')));
    }
    if (!result.IsOk()) {
        std::fprintf(stderr, "%s import failed: %s\n", qPrintable(kind), qPrintable(result.Message));
        return false;
    }
    return true;
}

// The table the import writes.
QString tableOf(const QString& kind)
{
    if (kind.startsWith(QLatin1String("adjustments")))
        return QStringLiteral("IR8A_ADJ");
    return kind == QLatin1String("shares") ? QStringLiteral("APPD8B") : QStringLiteral("IRDX8A");
}

bool reset(db::Connection& conn, const QString& kind)
{
    if (!exec(conn, QStringLiteral("DELETE FROM ") + tableOf(kind)))
        return false;
    // The demo's original accepted through the API would refuse its employee's original row.
    return !kind.startsWith(QLatin1String("adjustments")) ||
           (exec(conn, QStringLiteral("DELETE FROM ERRORLOG")) && exec(conn, QStringLiteral("DELETE FROM IRASAPI_DTL")));
}

// The rows the import left in its table, -1 (printed) when they cannot be counted.
qint64 rowsIn(db::Connection& conn, const QString& kind)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + tableOf(kind));
    if (q.open())
        return q.value(0).toLongLong();
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError()));
    return -1;
}

// One import's bare pass, the import silent and the import through its window, in this process.
int runOne(const QString& kind, const QString& folder, int rowsWanted)
{
    db::Connection conn(QStringLiteral("bench"));
    if (!ConnectDemo(conn, folder))
        return 1;
    shell::WorkingContext context;
    context.IncomeYear = QStringLiteral("2022");
    context.UserId = QStringLiteral("MASTER");
    const QString file = fileOf(folder + QStringLiteral("/imports"), kind);

    Timing bareTime, silentTime, windowTime;
    bench::StagePeak silentPeak, windowPeak;
    int rows = 0;
    int listsClosed = 0;
    QString silentSummary, windowSummary;
    auto bareRun = [&] { return (rows = bare(conn, kind, file)) >= 0; };
    auto silentRun = [&] {
        SilentRunFeedback feedback;
        return import(conn, context, kind, file, feedback, silentSummary);
    };
    auto windowRun = [&] {
        bench::RunWindows shown;
        // Each import window gives its import a feedback of the shell's windows, made for the run.
        ShellRunFeedback feedback;
        const bool done = import(conn, context, kind, file, feedback, windowSummary);
        listsClosed = shown.ListsClosed();
        return done;
    };
    if (!reset(conn, kind) || !TimeRun(bareRun, bareTime, nullptr) || !reset(conn, kind) ||
        !silentPeak([&] { return TimeRun(silentRun, silentTime, nullptr); }))
        return 1;
    const qint64 silentRows = rowsIn(conn, kind);
    if (silentRows < 0 || !reset(conn, kind) || !windowPeak([&] { return TimeRun(windowRun, windowTime, nullptr); }))
        return 1;
    const qint64 windowRows = rowsIn(conn, kind);
    std::printf("%s summary: %s\n%s rows %d (of %d)\n%s bare pass seconds %.3f (cpu %.3f)\n%s import seconds %.3f (cpu %.3f)\n"
                "%s ratio %.1f (cpu %.1f)\n%s peak memory MB %.1f\n",
                qPrintable(kind), qPrintable(silentSummary), qPrintable(kind), rows, rowsWanted, qPrintable(kind), bareTime.wall,
                bareTime.cpu, qPrintable(kind), silentTime.wall, silentTime.cpu, qPrintable(kind), silentTime.wall / bareTime.wall,
                silentTime.cpu / bareTime.cpu, qPrintable(kind), silentPeak.Mb());
    bench::PrintThroughWindows(qPrintable(kind + QStringLiteral(" through its window")), silentTime, windowTime, windowPeak.Mb());
    std::printf("    message lists closed by the officer %d, rows in %s %lld (silent %lld)\n", listsClosed,
                qPrintable(tableOf(kind)), static_cast<long long>(windowRows), static_cast<long long>(silentRows));
    std::fflush(stdout);
    if (windowSummary != silentSummary || windowRows != silentRows) {
        std::fprintf(stderr, "%s: the import through its window left another result than the silent one: %s\n", qPrintable(kind),
                     qPrintable(windowSummary));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Headless();
    QApplication app(argc, argv);
    // A run's message list is shown modally, as in the program, and closed by the RunWindows.
    bench::InstallBenchUi();
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--one")) {
        paths::setProgramFolder(args[3] + QStringLiteral("/program"));
        return runOne(args[2], args[3], args[4].toInt());
    }
    const int n = args.size() > 1 ? args[1].toInt() : 99999;
    QTemporaryDir temporary;
    const QString folder = args.size() > 2 ? QDir(args[2]).absolutePath() : temporary.filePath(QStringLiteral("data"));
    if (n <= 0 || !BuildScaledDemo(folder, n))
        return 1;
    {
        db::Connection conn(QStringLiteral("bench"));
        if (!ConnectDemo(conn, folder))
            return 1;
        const QStringList employees = employeesOf(conn, n);
        if (employees.isEmpty() || !QDir().mkpath(folder + QStringLiteral("/imports")) ||
            !writeFiles(folder + QStringLiteral("/imports"), employees)) {
            std::fprintf(stderr, "cannot write the import files\n");
            return 1;
        }
        std::printf("rows %d, employees %lld\n", n, static_cast<long long>(employees.size()));
        std::fflush(stdout);
    }
    int failed = 0;
    for (const char* kind : Kinds) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--one"), QString::fromLatin1(kind), folder, QString::number(n)});
        if (!one.waitForFinished(-1) || one.exitStatus() != QProcess::NormalExit || one.exitCode() != 0) {
            std::fprintf(stderr, "%s: the run failed\n", kind);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
